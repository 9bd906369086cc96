/*
 * Measures rendered pages: white margins, bands of one colour, inked blocks and the angle of a
 * drawn line, and reads and writes margin tables as text. The picture functions first bring the
 * image to 8-bit RGB and then test three bytes per pixel, where white means exactly 255 in all
 * three. scan_page_margins() renders a range of pages on several threads and applies
 * scan_margins() to each picture. The margin tables keep their four measures in cells 1 to 4 of a
 * row, a layout that range_of() and the two text functions share.
 */
#include "pdftools/view_measure.h"

#include <QRegularExpression>
#include <QSize>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "core/text_helpers.h"
#include "engine/cores.h"
#include "core/units.h"
#include "engine/render.h"
#include "pdftools/page_view_queue.h"

namespace pdftools {

namespace {

// Rows of 8-bit RGB, the format the viewer renders to.
QImage rgb(const QImage& page)
{
    return page.format() == QImage::Format_RGB888 ? page : page.convertToFormat(QImage::Format_RGB888);
}

bool white(const uchar* p)
{
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

// Asks for each row's start, because QImage may pad its rows. Stops at the first pixel that fails
// the test.
bool column_all(const QImage& page, int x, const std::function<bool(const uchar*)>& test)
{
    for (int y = 0; y < page.height(); ++y)
        if (!test(page.constScanLine(y) + 3 * x))
            return false;
    return true;
}

bool row_all(const QImage& page, int y, const std::function<bool(const uchar*)>& test)
{
    const uchar* line = page.constScanLine(y);
    for (int x = 0; x < page.width(); ++x)
        if (!test(line + 3 * x))
            return false;
    return true;
}

} // namespace

// Finds the outermost pixels that are not white. With a width of 10 and ink in columns 3 to 6,
// left is 3 and right is 10 - 6 - 1 = 3. A page without ink returns m as constructed.
pixel_margins scan_margins(const QImage& picture)
{
    const QImage page = rgb(picture);
    pixel_margins m;
    const int w = page.width(), h = page.height();
    int first_x = w, last_x = -1, first_y = -1, last_y = -1;
    for (int y = 0; y < h; ++y) {
        const uchar* line = page.constScanLine(y);
        int x = 0;
        while (x < w && white(line + 3 * x))
            ++x;
        if (x == w)
            continue; // a white row
        int x2 = w - 1;
        // Needs no lower bound: the row holds a pixel at x that is not white, and the loop stops
        // there at the latest.
        while (white(line + 3 * x2))
            --x2;
        first_x = std::min(first_x, x);
        last_x = std::max(last_x, x2);
        if (first_y < 0)
            first_y = y;
        last_y = y;
    }
    if (first_y < 0)
        return m;
    m.content = true;
    m.left = first_x;
    m.right = w - last_x - 1;
    m.top = first_y;
    m.bottom = h - last_y - 1;
    return m;
}

// Returns one entry per page in page order, whichever thread finishes first: for pages 3 to 7
// there are five entries, and index 2 is page 5. A page that fails keeps its place and carries an
// error text.
std::vector<page_scan> scan_page_margins(const std::filesystem::path& pdf, int first, int last, double dpi)
{
    std::vector<page_scan> scans;
    if (last < first)
        return scans;
    scans.resize(static_cast<std::size_t>(last - first + 1));
    // The early return above guarantees at least one entry, so the upper limit is never below 1.
    // Three pages on 16 usable cores give 3 workers.
    const int workers = std::clamp(engine::usable_cores(), 1,
                                   std::min(8, static_cast<int>(scans.size())));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // Each worker opens the file with a renderer of its own, so no renderer is shared between
        // threads.
        engine::page_renderer renderer;
        const bool opened = renderer.open(pdf);
        // The atomic counter gives each index to one worker, and scans is not resized any more, so
        // the entries can be written without a lock. A worker that could not open the file still
        // takes indexes and records the reason in them.
        for (std::size_t i = next++; i < scans.size(); i = next++) {
            page_scan& scan = scans[i];
            scan.page = first + static_cast<int>(i);
            if (!opened) {
                scan.error = QString::fromStdString(renderer.last_error());
                continue;
            }
            const auto picture = renderer.render_within(scan.page, dpi, view_pixel_cap, &scan.dpi);
            if (!picture) {
                scan.error = QString::fromStdString(renderer.last_error());
                continue;
            }
            scan.width = picture->width;
            scan.height = picture->height;
            // The image wraps the renderer's pixels without copying, so picture must outlive it.
            // The row length is given because QImage would otherwise assume rows padded to 4
            // bytes: 16 instead of 15 for a width of 5.
            const QImage image(picture->pixels.data(), picture->width, picture->height, picture->width * 3,
                               QImage::Format_RGB888);
            scan.margins = scan_margins(image);
        }
    };
    // The calling thread works too, so one thread fewer is started. All must be joined before the
    // return, since they write into this function's locals.
    std::vector<std::thread> threads;
    for (int t = 1; t < workers; ++t)
        threads.emplace_back(work);
    work();
    for (auto& t : threads)
        t.join();
    return scans;
}

double pixels_to_unit(double pixels, double dpi)
{
    // Dividing by dpi and multiplying by 72 turns pixels into points: 300 pixels at 150 dpi make
    // 144. A dpi of 0 or less gives 0 instead of a division by zero.
    return dpi > 0 ? core::to_pref_unit(pixels) / dpi * 72.0 : 0.0;
}

// Gives degrees from 0 up to but not including 360, growing from the x axis towards larger y. From
// (0,0), the point (1,1) lies at 45, (-1,1) at 135, (-1,-1) at 225 and (1,-1) at 315; two equal
// points give 0.
double angle_between(double x1, double y1, double x2, double y2)
{
    const double dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    // A vertical line (dx 0) points straight along y.
    double theta = dx == 0 ? (dy == 0 ? 0.0 : 90.0) : std::atan(dy / dx) * 180.0 / core::pi_value;
    if (x2 >= x1)
        theta = y1 > y2 ? 360.0 - theta : theta;
    else
        theta = y2 > y1 ? 180.0 - theta : 180.0 + theta;
    // A slope so slight that 360 - theta rounds to 360 is brought back to 0.
    return theta >= 360.0 ? theta - 360.0 : theta;
}

// Here `a` is an angle in degrees for the same two points. A steep line is measured from 90: 80
// gives 10 and 100 gives -10. Others are measured from the x axis: 350 gives 10 and 10 gives -10.
// An exact diagonal counts as not steep.
double stored_angle(double x1, double y1, double x2, double y2, double a)
{
    const double dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    if (dy > dx)
        return 90.0 - a;
    if (a > 270.0)
        return 360.0 - a;
    return 0.0 - a;
}

// Width and height are found independently, and a column or row counts when every pixel in it has
// the colour. With columns 8 to 12 matching and a click in 10, j ends at 13 and n at 7, so the
// width is 13 - 7 - 1 = 5. A position outside the page gives 0.
QSize band_of_colour(const QImage& picture, int column, int row, QRgb reference)
{
    const QImage page = rgb(picture);
    const int w = page.width(), h = page.height();
    const auto matches = [reference](const uchar* p) {
        return p[0] == qRed(reference) && p[1] == qGreen(reference) && p[2] == qBlue(reference);
    };
    int width = 0, height = 0;
    if (column >= 0 && column < w) {
        int j = column;
        while (j <= w - 1 && column_all(page, j, matches))
            ++j;
        int n = column;
        while (n >= 0 && column_all(page, n, matches))
            --n;
        // The columns between the first that does not match on either side; none when
        // the clicked column itself is not wholly in the colour.
        width = j == column ? 0 : j - n - 1;
    }
    if (row >= 0 && row < h) {
        int i = row;
        while (i <= h - 1 && row_all(page, i, matches))
            ++i;
        int n = row;
        while (n >= 0 && row_all(page, n, matches))
            --n;
        height = i == row ? 0 : i - n - 1;
    }
    return {width, height};
}

// The width is the run of columns around the click that hold some ink. The height is the span
// between the outermost inked rows, white gaps included: with ink in rows 20 to 30 and 60 to 70, a
// click in row 40 gives 70 - 20 + 1 = 51.
QSize inked_block(const QImage& picture, int column, int row)
{
    const QImage page = rgb(picture);
    const int w = page.width(), h = page.height();
    int width = 0, height = 0;
    if (column >= 0 && column < w) {
        int j = column;
        while (j <= w - 1 && !column_all(page, j, white))
            ++j;
        int n = column;
        while (n >= 0 && !column_all(page, n, white))
            --n;
        width = j == column ? 0 : j - n - 1;
    }
    if (row >= 0 && row < h) {
        // From the page's edges inwards to the first inked row at or beyond the click; a
        // side without ink ends at the clicked row.
        int j = h - 1;
        while (j >= row && row_all(page, j, white))
            --j;
        const bool below = j >= row;
        int k = 0;
        while (k <= row && row_all(page, k, white))
            ++k;
        const bool above = k <= row;
        if (below || above)
            height = (below ? j : row) - (above ? k : row) + 1;
    }
    return {width, height};
}

margin_range range_of(const QList<QStringList>& rows, int page_set)
{
    margin_range r;
    bool first = true;
    // Set 1 takes row indexes 1, 3, 5 and so on, set 2 takes every row, and any other value takes
    // 0, 2, 4 and so on.
    const int start = page_set == 1 ? 1 : 0;
    const int step = page_set == 2 ? 1 : 2;
    for (int i = start; i < rows.size(); i += step) {
        for (int side = 0; side < 4; ++side) {
            const double v = core::number_value(rows[i].value(side + 1));
            if (first) {
                r.minimum[side] = v;
                r.maximum[side] = v;
            } else {
                r.minimum[side] = std::min(r.minimum[side], v);
                r.maximum[side] = std::max(r.maximum[side], v);
            }
        }
        // Cleared after all four sides of the first row have been taken over; done inside the
        // inner loop, the other three sides would be compared with values not yet read.
        first = false;
    }
    return r;
}

QString margin_file_text(const QString& document, const QList<QStringList>& rows, const QString& unit)
{
    // Matches bare numbers such as "12", "-3.5" or ".5", so that a cell that is empty or already
    // carries a unit does not get one added.
    static const QRegularExpression plain(QStringLiteral("^\\s*-?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    QStringList joined;
    for (QStringList row : rows) {
        for (int c = 1; c <= 4 && c < row.size(); ++c)
            if (plain.match(row[c]).hasMatch())
                row[c] = row[c].trimmed() + unit;
        joined.append(row.join('^'));
    }
    return document + "\r\n" + joined.join('~');
}

margin_file read_margin_file_text(const QString& text, const QString& unit)
{
    margin_file file;
    const qsizetype end = text.indexOf('\n');
    QString first = end < 0 ? text : text.left(end);
    // The line may end in LF or CR LF. Text without any line break is all document name and yields
    // no rows.
    if (first.endsWith('\r'))
        first.chop(1);
    file.document = first;
    const QString rest = end < 0 ? QString() : text.mid(end + 1);
    if (rest.isEmpty())
        return file;
    for (const QString& row : rest.split('~')) {
        QStringList cells = row.split('^');
        // Makes cells 1 to 4 exist before they are changed below. With the cut to seven at the
        // end, each row has exactly seven cells.
        while (cells.size() < 7)
            cells.append(QString());
        for (int c = 1; c <= 4; ++c) {
            QString& cell = cells[c];
            const QString written = cell.trimmed().right(2);
            // Leaves a cell alone when nothing stands before the last two characters or they are
            // no unit: "12.5" ends in ".5" and stays. With the unit "mm", "12.5mm" becomes "12.5",
            // while a cell in another unit is converted.
            if (cell.trimmed().size() <= 2 || !core::is_unit_word(written))
                continue;
            if (written.compare(unit, Qt::CaseInsensitive) == 0)
                cell = cell.trimmed().chopped(2);
            else
                cell = core::convert_measure_text_decimals(cell.trimmed(), 2, unit);
        }
        file.rows.append(cells.mid(0, 7));
    }
    return file;
}

} // namespace pdftools
