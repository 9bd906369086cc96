/*
 * Reads each page's boxes and rotation into a page_info, then makes the report, the box table and
 * the page field's message from it. read_page_info fills the record; the other functions only read
 * it. Sizes stay in points there and are converted to the user's unit only when a text is made.
 */
#include "pdftools/page_info.h"

#include <cmath>

#include "core/text_helpers.h"
#include "core/units.h"
#include "engine/file_reasons.h"
#include "pdftools/page_view_queue.h"

namespace pdftools {

namespace {

// Only these four values turn a page on its side; at 0, 180 or anything else width and height stay
// as they are.
bool quarter_turn(double r)
{
    return r == 90 || r == -90 || r == 270 || r == -270;
}

// A length in points written in the unit with three decimals. The points go in as plain
// digits: a tiny or huge length written with an exponent would be read as its mantissa.
QString length(double points, const QString& unit)
{
    return core::convert_measure_text_decimals(QString::number(points, 'f', 17) + "pt", 3, unit);
}

QString whole(double value)
{
    return QString::number(static_cast<long long>(std::llround(value)));
}

} // namespace

// An empty result means either a normal read or one given up through `stop`; a caller that must
// tell them apart has to know whether it asked for the stop.
QString read_page_info(engine::pdf_engine& pdf, const std::filesystem::path& file, page_info& info,
                       const std::function<bool()>& stop)
{
    // Every analysis starts from nothing, so a file that cannot be read never
    // shows the sizes of the one before.
    const auto start_empty = [&info] {
        // The zero at element 0 lets page n sit at element n. page_report relies on it: fewer than
        // two elements means no page was read.
        info = page_info{};
        info.pg_w.push_back(0);
        info.pg_h.push_back(0);
        info.pg_r.push_back(0);
    };
    start_empty();
    // `stop` may be empty, and calling an empty std::function throws, so it is tested first.
    const auto stopped = [&] { return stop && stop(); };

    pdf.set_import_flags(0x0FFFFFFEu | 0x80000000u);
    pdf.set_global_import_files(true);
    if (pdf.open_import_file(file, 0, "") < 0) {
        // Asked before a reason is looked for, so a read the user gave up shows no error message.
        if (stopped())
            return {};
        const QString name = QString::fromStdString(file.filename().string());
        if (QString::fromStdString(pdf.last_error()).contains("password", Qt::CaseInsensitive))
            return name + " is protected by a password; no page sizes are shown.";
        // A file the user may not read, or a folder, is told as such.
        if (const std::string why = engine::unreadable_reason(file); !why.empty())
            return name + " could not be opened (" + QString::fromStdString(why) + "); no page sizes are shown.";
        return name + " could not be opened as a PDF file; no page sizes are shown.";
    }
    const int count = pdf.in_page_count();
    info.pc = count > 0 ? count : 0;
    info.page_count = info.pc;

    double first_w = 0, first_h = 0, first_r = 0;
    for (int p = 1; p <= info.pc; ++p) {
        // Asked at pages 256, 512 and so on. Lists filled halfway are thrown away, so `info` never
        // describes part of a document.
        if (p % 256 == 0 && stopped()) {
            pdf.close_import_file();
            start_empty();
            return {};
        }
        // An element is added even when the page lacks the box; otherwise the boxes of later pages
        // would move to wrong numbers.
        info.mediabox.push_back(pdf.in_box(p, engine::box_kind::media));
        info.cropbox.push_back(pdf.in_box(p, engine::box_kind::crop));
        info.artbox.push_back(pdf.in_box(p, engine::box_kind::art));
        info.trimbox.push_back(pdf.in_box(p, engine::box_kind::trim));
        info.bleedbox.push_back(pdf.in_box(p, engine::box_kind::bleed));
        const double r = pdf.in_rotation(p);

        double w = 0, h = 0;
        if (const page_rect& crop = info.cropbox.back()) {
            w = crop->width();
            h = crop->height();
        }
        // A missing crop box, or one under a point wide, gives way to the media box.
        if (w < 1) {
            const page_rect& media = info.mediabox.back();
            w = media ? media->width() : 0;
            h = media ? media->height() : 0;
        }
        // A 595 x 842 page turned by 90 is recorded as 842 x 595. The swap comes before the
        // comparisons below, so these work on sizes as displayed.
        if (quarter_turn(r))
            std::swap(w, h);
        info.pg_w.push_back(w);
        info.pg_h.push_back(h);
        info.pg_r.push_back(r);

        // Page 1 sets the starting values; a minimum left at its initial 0 would never rise.
        if (p == 1) {
            info.min_wd = info.max_wd = first_w = w;
            info.min_ht = info.max_ht = first_h = h;
            first_r = r;
            continue;
        }
        // Comparing with page 1 alone is enough: if no page differs from it, all are alike. The
        // comparison is exact, so even a tiny difference counts.
        if (w != first_w || h != first_h)
            info.diff_size = true;
        if (r != first_r)
            info.diff_rot = true;
        // Widths and heights are tracked apart, so the largest size need not belong to a real
        // page: 200 x 300 and 300 x 200 give 300 x 300.
        info.max_wd = std::max(info.max_wd, w);
        info.max_ht = std::max(info.max_ht, h);
        info.min_wd = std::min(info.min_wd, w);
        info.min_ht = std::min(info.min_ht, h);
    }
    // Pages, or their boxes, of a file read only by repairing it may be missing.
    const bool repaired = !pdf.in_repair_note().empty();
    pdf.close_import_file();
    return repaired ? repair_notice::text(QString::fromStdString(file.filename().string())) : QString();
}

QString page_report(const page_info& info, const QString& unit, bool* differing)
{
    const bool differ = info.diff_size || info.diff_rot;
    // Set before the early return below, so the caller gets an answer for an empty document too.
    if (differing)
        *differing = differ;
    const auto count = info.page_count;
    // No page to report (nothing read yet, or a document without pages).
    if (count <= 0 || info.pg_r.size() < 2)
        return "Page Count : 0";
    // With all pages alike, the maximum and page 1's rotation speak for every page.
    if (!differ) {
        return "Page Size : " + length(info.max_wd, unit) + " x " + length(info.max_ht, unit) + " " + unit +
               "     Rotation : " + whole(info.pg_r[1]) + "\r\rPage Count : " + QString::number(count);
    }
    QString text = "Page Size - Min : " + length(info.min_wd, unit) + " x " + length(info.min_ht, unit) + " " + unit +
                   "     Max : " + length(info.max_wd, unit) + " x " + length(info.max_ht, unit) + " " + unit + "\r";
    text += "Page Count : " + QString::number(count) + (info.diff_rot ? "     Different Page Orientation" : "") + "\r";
    text += "\r";
    text += "Page\tSize (" + unit + ")" + (info.diff_rot ? " & Orientation" : "") + "\r";
    // One element is the placeholder, hence the size less 1; the smaller number keeps the loop
    // inside the list.
    const auto pages = std::min<std::size_t>(static_cast<std::size_t>(count), info.pg_w.size() - 1);
    for (std::size_t i = 1; i <= pages; ++i) {
        text += QString::number(i) + "\t\t" + length(info.pg_w[i], unit) + " x " + length(info.pg_h[i], unit);
        if (info.diff_rot)
            text += "\t" + whole(info.pg_r[i]);
        text += "\r";
    }
    return text;
}

namespace {

// The page the field chooses: the number it begins with, fraction dropped (0 for none).
std::int64_t chosen_page(const QString& page_no)
{
    const double n = std::trunc(core::number_value(page_no));
    // Converting a double outside the integer's range is undefined, so huge numbers become page 0,
    // which no document has. "2.7" gives page 2.
    return std::fabs(n) < 1e15 ? static_cast<std::int64_t>(n) : 0;
}

} // namespace

QString page_no_problem(const page_info& info, const QString& page_no, const QString& file_name)
{
    // An empty field means every page, and with no pages read there is nothing to check the number
    // against.
    if (page_no.isEmpty() || info.pc < 1)
        return {};
    const std::int64_t page = chosen_page(page_no);
    if (page >= 1 && page <= info.pc)
        return {};
    const QString count = QString::number(info.pc);
    return "The page field reads \"" + page_no + "\", but " + file_name + " has " + count +
           (info.pc == 1 ? " page" : " pages") + ": type a page from 1 to " + count +
           ", or leave the field empty for every page.";
}

std::vector<QStringList> box_rows(const page_info& info, const QString& page_no, const QString& unit)
{
    std::int64_t first = 1, last = info.pc;
    // One chosen page makes the range a single number. With 5 pages, "9" fails the loop's upper
    // limit at once, and "0" leaves the start, raised to 1, above the end; both give no rows.
    if (!page_no.isEmpty())
        first = last = chosen_page(page_no);
    const struct {
        const char* name;
        const std::vector<page_rect>* boxes;
    } kinds[] = {{"Media Box", &info.mediabox},
                 {"Crop Box", &info.cropbox},
                 {"Art Box", &info.artbox},
                 {"Trim Box", &info.trimbox},
                 {"Bleed Box", &info.bleedbox}};
    std::vector<QStringList> rows;
    for (std::int64_t p = std::max<std::int64_t>(first, 1); p <= last && p <= info.pc; ++p) {
        const auto k = static_cast<std::size_t>(p - 1);
        for (const auto& box : kinds) {
            // A box the page lacks is left out of the table, not shown as zeros.
            if (k >= box.boxes->size() || !(*box.boxes)[k])
                continue;
            const engine::rect& r = *(*box.boxes)[k];
            // Width and height come from the box's own edges. Rotation is not applied, so on a
            // turned page they can be the other way round from the report's size.
            rows.push_back({box.name, QString::number(p), core::to_pref_unit_text(r.left, unit),
                            core::to_pref_unit_text(r.bottom, unit), core::to_pref_unit_text(r.right - r.left, unit),
                            core::to_pref_unit_text(r.top - r.bottom, unit)});
        }
        // The empty row closes each page's group, even when the page had no box to list.
        rows.push_back(QStringList(6, QString()));
    }
    return rows;
}

} // namespace pdftools
