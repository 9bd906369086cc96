#pragma once
// Books made for the centre-pin and reading-order tests, and ways to read sheets back:
// each input page is filled with a colour of its own (so a half-sheet rendered at any
// size names its page) and carries a black 30 pt square at its lower-left corner as it is
// shown (so a turned page shows). Edges are measured on strips rendered at 720 dpi
// (a tenth of a point a pixel).
#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "engine/pdf_engine.h"

namespace centre_pin_test {

constexpr double a5_w = 419.53, a5_h = 595.28;

struct book_page {
    double width = a5_w, height = a5_h;
    int rotate = 0;
};

// Page p's colour: red p/64, green 0.25, blue 0.5; far from white and from black.
inline double page_red(int page)
{
    return page / 64.0;
}

inline QString make_book(const QString& path, const std::vector<book_page>& pages)
{
    engine::pdf_engine pdf;
    pdf.create_document(path.toStdString());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const book_page& p = pages[i];
        const bool quarter = p.rotate == 90 || p.rotate == 270;
        const double w = quarter ? p.height : p.width, h = quarter ? p.width : p.height;
        pdf.append_page();
        pdf.set_page_width(w);
        pdf.set_page_height(h);
        pdf.set_page_rotation(p.rotate);
        pdf.set_fill_color({page_red(static_cast<int>(i) + 1), 0.25, 0.5});
        pdf.rectangle(0, 0, w, h, engine::paint::fill);
        pdf.set_fill_color({0.0, 0.0, 0.0});
        // The square's place in the stored page, so that it shows at the lower left.
        const double mx = p.rotate == 90 || p.rotate == 180 ? w - 30 : 0;
        const double my = p.rotate == 180 || p.rotate == 270 ? h - 30 : 0;
        pdf.rectangle(mx, my, 30, 30, engine::paint::fill);
    }
    pdf.close_document();
    return path;
}

inline QString make_book(const QString& path, int count, const book_page& page = {})
{
    return make_book(path, std::vector<book_page>(static_cast<std::size_t>(count), page));
}

// Part of a page rendered: x, y, w, h in points from the page's lower-left corner.
inline QImage render_area(const QString& pdf, int page, double dpi, double x, double y, double w, double h,
                          double page_height)
{
    vexa_test::temp_dir out;
    const std::string prefix = (out / "area").string();
    const double px = dpi / 72.0;
    const auto r = vexa_test::run_command(
        {"pdftoppm", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l", std::to_string(page), "-x",
         std::to_string(std::lround(x * px)), "-y", std::to_string(std::lround((page_height - y - h) * px)), "-W",
         std::to_string(std::max(1L, std::lround(w * px))), "-H", std::to_string(std::max(1L, std::lround(h * px))),
         "-singlefile", "-png", pdf.toStdString(), prefix});
    if (r.exit_code != 0)
        return {};
    return QImage(QString::fromStdString(prefix + ".png"));
}

inline bool inked(const QColor& c)
{
    return c.red() < 235 || c.green() < 235 || c.blue() < 235;
}

inline bool black(const QColor& c)
{
    return c.red() < 60 && c.green() < 60 && c.blue() < 60;
}

// Where ink starts and ends along a row at height y (points), or a column at x: the
// first and last inked point, in points from the page's left or bottom edge; -1 for none.
struct span {
    double first = -1, last = -1;
};

inline span row_ink(const QString& pdf, int page, double y, double page_width, double page_height)
{
    const QImage row = render_area(pdf, page, 720, 0, y, page_width, 0.1, page_height);
    span s;
    for (int x = 0; x < row.width(); ++x)
        if (inked(row.pixelColor(x, 0))) {
            if (s.first < 0)
                s.first = x / 10.0;
            s.last = (x + 1) / 10.0;
        }
    return s;
}

inline span column_ink(const QString& pdf, int page, double x, double page_height, bool (*test)(const QColor&) = inked)
{
    const QImage col = render_area(pdf, page, 720, x, 0, 0.1, page_height, page_height);
    span s;
    for (int y = col.height() - 1; y >= 0; --y)
        if (test(col.pixelColor(0, y))) {
            const double from_bottom = (col.height() - 1 - y) / 10.0;
            if (s.first < 0)
                s.first = from_bottom;
            s.last = from_bottom + 0.1;
        }
    return s;
}

// The input page whose colour a rendered point has: 0 for white (a blank slot), -1 for
// anything else.
inline int page_of(const QColor& c)
{
    if (c.red() > 245 && c.green() > 245 && c.blue() > 245)
        return 0;
    if (std::abs(c.green() - 64) > 6 || std::abs(c.blue() - 128) > 6)
        return -1;
    return static_cast<int>(std::lround(c.redF() * 64));
}

} // namespace centre_pin_test
