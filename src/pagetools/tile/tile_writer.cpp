#include "pagetools/tile/tile_writer.h"

#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_helpers.h"
#include "core/units.h"
#include "engine/pdf_engine.h"
#include "toolkit/page_sizes.h"
#include "toolkit/placement_check.h"

namespace pagetools {

namespace {

// Lengths come as points to two decimals; a count that is a whole number but for the
// rounding of those decimals is taken as that number.
constexpr double count_slack = 1e-6;

struct tile_counts {
    std::int64_t columns = 0, rows = 0;
    std::int64_t total() const
    {
        return columns > max_tile_sheets || rows > max_tile_sheets ? max_tile_sheets + 1
                                                                   : std::min(columns * rows, max_tile_sheets + 1);
    }
};

tile_counts counts_on(double tile_width, double opy, double overlap, double w, double h)
{
    return {tiles_across(w, tile_width, overlap), tiles_across(h, opy, overlap)};
}

double points_of_mm(double mm)
{
    return core::number_value(core::mm_to_points_text(mm));
}

// The caption's text as tile_caption() words it, in UTF-8, made without a QString: it is
// made once for every tile.
void append_number(std::string& out, std::int64_t v)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}

std::string caption_text(int page, std::int64_t row, std::int64_t column, std::string_view side)
{
    std::string text = "PAGE : ";
    append_number(text, page);
    text += "     ROW : ";
    append_number(text, row);
    text += "     COLUMN : ";
    append_number(text, column);
    if (!side.empty()) {
        text += "     ";
        text += side;
    }
    return text;
}

class tile_run {
public:
    tile_run(const tile_settings& s, engine::pdf_engine& pdf)
        : s_(s), pdf_(pdf), overlap_(s.overlap.value_or(0)), info_(s.info_space.value_or(0)),
          font_(s.font.toStdString())
    {
    }

    // The sheets of one page: fronts, and with duplex each followed by its back.
    void write_front(int page, const tile_sheet& t, engine::template_id front, double w, double h,
                     std::int64_t orow, std::int64_t ocol)
    {
        begin_sheet(t);
        tiles_.add({t.plm, t.pbm, t.tile_width, t.opy}, t.osx, t.osy);
        pdf_.save_state();
        pdf_.translate(t.plm, t.pbm);
        clip_to_tile(t);
        pdf_.place_template(front, -double(ocol - 1) * (t.tile_width - overlap_),
                            -double(orow - 1) * (t.opy - overlap_), w, h);
        pdf_.rectangle(0, 0, t.tile_width, t.opy, engine::paint::stroke);
        // Dashed 30 % black lines where the tile to the right and the one above begin,
        // for pasting the tiles up.
        // The width is set before the path: no state may change inside a path.
        pdf_.set_stroke_color({0, 0, 0, .3});
        pdf_.set_dash(dash_, 0);
        pdf_.set_line_width(0.25);
        const bool right = ocol < t.columns, above = orow < t.rows;
        // The line beside runs up as far as the page is high (the tile area cuts it).
        if (right) {
            pdf_.move_to(t.tile_width - overlap_, 0);
            pdf_.line_to(t.tile_width - overlap_, h);
        }
        if (above) {
            pdf_.move_to(0, t.opy - overlap_);
            pdf_.line_to(t.tile_width, t.opy - overlap_);
        }
        if (right || above)
            pdf_.paint_path(engine::paint::stroke);
        pdf_.restore_state();
        caption(t.plm + t.tile_width + caption_gap_, caption_text(page, orow, ocol, s_.duplex ? "FRONT" : ""), t);
    }

    // The back page's part behind the front tile: turned over the vertical axis, the
    // front's tile area lies behind the right part of the print area, and the front's
    // column j shows behind it the back page's strip counted from its right edge.
    void write_back(int page, const tile_sheet& t, engine::template_id back, double w, double h,
                    std::int64_t orow, std::int64_t ocol)
    {
        begin_sheet(t);
        tiles_.add({t.plm + info_, t.pbm, t.tile_width, t.opy}, t.osx, t.osy);
        pdf_.save_state();
        pdf_.translate(t.plm + info_, t.pbm);
        clip_to_tile(t);
        pdf_.place_template(back, t.tile_width - w + double(ocol - 1) * (t.tile_width - overlap_),
                            -double(orow - 1) * (t.opy - overlap_), w, h);
        pdf_.restore_state();
        // Behind the front's caption: in the info space, now at the left.
        caption(t.plm + info_ - caption_gap_, caption_text(page, orow, ocol, "BACK"), t);
    }

private:
    void begin_sheet(const tile_sheet& t)
    {
        pdf_.append_page();
        pdf_.set_color_space(engine::device_space::cmyk);
        pdf_.set_page_width(t.osx);
        pdf_.set_page_height(t.osy);
    }

    void clip_to_tile(const tile_sheet& t)
    {
        pdf_.rectangle(0, 0, t.tile_width, t.opy, engine::paint::none);
        pdf_.clip(engine::clip_rule::nonzero);
    }

    // The caption runs upwards from 5 mm above the print area's bottom.
    void caption(double x, const std::string& line, const tile_sheet& t)
    {
        pdf_.save_state();
        pdf_.translate(x, t.pbm + caption_rise_);
        pdf_.rotate(90, 0, 0);
        pdf_.set_font(font_, 419430400, caption_size, true, 39);
        // Turned a quarter, the line runs up from its start and its letters stand to the
        // left of it.
        check_.add({x - caption_size, t.pbm + caption_rise_, 1.25 * caption_size, pdf_.text_width(line)},
                   t.osx, t.osy);
        pdf_.write_text(0, 0, line);
        pdf_.restore_state();
    }

public:
    /// The tiles (a print area larger than the sheet) and the captions that lie off their
    /// sheets, as the user is told; empty when none does.
    QString placement_warning() const
    {
        QStringList told;
        for (const toolkit::placement_check* check : {&tiles_, &check_})
            if (!check->fits())
                told << check->warning();
        return told.join(QStringLiteral("; "));
    }

private:
    static constexpr double caption_size = 10;
    toolkit::placement_check check_{QStringLiteral("caption"), QStringLiteral("captions")};
    // A print area larger than its sheet is centred on it all the same: each tile runs off
    // the sheet's edges, and what lies beyond them does not print.
    toolkit::placement_check tiles_{QStringLiteral("tile"), QStringLiteral("tiles")};

    const tile_settings& s_;
    engine::pdf_engine& pdf_;
    double overlap_;
    double info_;
    std::string font_;
    static constexpr double dash_[] = {5, 5};
    // A caption stands 4 mm beside its tile and begins 5 mm above the print area's bottom.
    const double caption_gap_ = points_of_mm(4), caption_rise_ = points_of_mm(5);
};

} // namespace

std::int64_t tiles_across(double length, double tile, double overlap)
{
    if (length <= tile)
        return 1;
    // Tiles no longer than the overlap never get further: no count covers the length.
    if (tile <= overlap)
        return max_tile_sheets + 1;
    const double k = std::ceil((length - overlap) / (tile - overlap) - count_slack);
    return k > double(max_tile_sheets) ? max_tile_sheets + 1 : std::max<std::int64_t>(1, std::int64_t(k));
}

QString tile_settings_problem(const tile_settings& s)
{
    const auto negative = [](const std::optional<double>& v) { return v && *v < 0; };
    if (negative(s.sh_wd) || negative(s.sh_ht) || negative(s.prt_wd) || negative(s.prt_ht) || negative(s.overlap) ||
        negative(s.info_space))
        return QStringLiteral("Sizes, overlap and info space cannot be negative.");
    if (s.sh_wd.value_or(0) <= 0 || s.sh_ht.value_or(0) <= 0 || s.prt_wd.value_or(0) <= 0 || s.prt_ht.value_or(0) <= 0)
        return QStringLiteral("Please specify Sheet size and Print area");
    // An info space as wide as the print area leaves the tiles no width: no count of them
    // covers a page. A print area larger than the sheet is laid out, and its tiles cut at
    // the sheet's edges are told.
    if (s.info_space.value_or(0) >= *s.prt_wd)
        return QStringLiteral("Improper Print area");
    const double tile_width = *s.prt_wd - s.info_space.value_or(0);
    const double overlap = s.overlap.value_or(0);
    // Each tile must show something the one before it did not, or the tiling never ends.
    // The sheet turned need not allow it: Auto Rotate never takes a sheet that cannot
    // cover the page (tiles_across counts it above the cap).
    if (overlap >= std::min(tile_width, *s.prt_ht))
        return QStringLiteral("The overlap must be smaller than the tile (the print area less the info space).");
    return {};
}

namespace {

// The tiles a sheet is judged by when Auto Rotate weighs turning it: the least k for
// which k tiles with the overlap added between them reach beyond the length.
std::int64_t reaching_count(double length, double tile, double overlap)
{
    if (tile + overlap <= 0)
        return max_tile_sheets + 1;
    const double q = (length + overlap) / (tile + overlap);
    if (q < 0)
        return 0;
    const double k = std::floor(q + count_slack) + 1;
    return k > double(max_tile_sheets) ? max_tile_sheets + 1 : std::int64_t(k);
}

} // namespace

tile_sheet lay_out_tiles(const tile_settings& s, double w, double h, bool& turned)
{
    const double overlap = s.overlap.value_or(0), info = s.info_space.value_or(0);
    const auto sheet = [&](bool across) {
        tile_sheet t;
        t.turned = across;
        t.osx = across ? *s.sh_ht : *s.sh_wd;
        t.osy = across ? *s.sh_wd : *s.sh_ht;
        t.opx = across ? *s.prt_ht : *s.prt_wd;
        t.opy = across ? *s.prt_wd : *s.prt_ht;
        t.tile_width = t.opx - info;
        t.plm = (t.osx - t.opx) / 2;
        t.pbm = (t.osy - t.opy) / 2;
        const tile_counts c = counts_on(t.tile_width, t.opy, overlap, w, h);
        t.columns = c.columns;
        t.rows = c.rows;
        return t;
    };
    tile_sheet now = sheet(turned);
    if (s.auto_rotate) {
        const tile_sheet other = sheet(!turned);
        const auto weighed = [&](const tile_sheet& t) {
            return tile_counts{reaching_count(w, t.tile_width, overlap), reaching_count(h, t.opy, overlap)};
        };
        // A turned sheet whose tiles cannot cover the page is never taken.
        const bool covers = tile_counts{other.columns, other.rows}.total() <= max_tile_sheets;
        if (covers && weighed(other).total() < weighed(now).total()) {
            turned = !turned;
            return other;
        }
    }
    return now;
}

QString tile_caption(int page, std::int64_t row, std::int64_t column, const QString& side)
{
    return QString::fromStdString(caption_text(page, row, column, side.toStdString()));
}

tile_result write_tiled(const tile_settings& s, engine::pdf_engine& pdf, const QString& input,
                        const toolkit::reporter& report, const QStringList& run_inputs)
{
    tile_result result;
    result.output = toolkit::output_file_name(input, tile_suffix);
    // Settings that make no tiling are refused before anything is begun.
    result.error = tile_settings_problem(s);
    if (!result.error.isEmpty())
        return result;
    // Each tile shows a part of one page: the output keeps the input's document data, its
    // outlines and named destinations pointing at the first tile of their page, its links
    // and page boxes where they fall on a tile.
    toolkit::writer_frame frame(pdf, input, result.output);
    const int n = frame.open(run_inputs, result.error);
    if (n < 1)
        return result;
    frame.keep_input_pages();
    // Each sheet goes to the file as soon as it is drawn: a tiling makes several sheets of
    // every page, and the document need not hold them all to write them at the end. Where
    // the file cannot be written so, the document is written at the end as usual.
    frame.write_pages_as_made();
    const QString name = QFileInfo(input).fileName();
    if (s.duplex && n % 2 != 0) {
        result.error = QStringLiteral("Page count is not even.");
        return result;
    }

    // First the sizes and the sheet of every page, so that a tiling too large for one
    // output, or one with nothing to tile, is refused before a sheet is written. The
    // button's caption and the progress bar are the window's: the tiling leaves them be.
    tile_page_table& table = result.page_table.emplace();
    for (int p = 1; p <= n; ++p) {
        const toolkit::page_size size = toolkit::read_page_size(pdf, p);
        const auto w = size.width, h = size.height, r = double(size.rotation);
        if (s.duplex && p % 2 == 0 && (w != table.p_w[size_t(p - 1)] || h != table.p_h[size_t(p - 1)] ||
                                       r != table.p_r[size_t(p - 1)])) {
            result.error = QStringLiteral("Cannot impose pages with different page sizes. Please use Scale of "
                                          "Resize module to set it right.");
            return result;
        }
        table.p_w.push_back(w);
        table.p_h.push_back(h);
        table.p_r.push_back(r);
    }
    const int step = s.duplex ? 2 : 1;
    bool turned = false;
    std::int64_t sheets = 0;
    // The typed print area and overlap may make at most max_tile_sheets sheets, or one a
    // page of the input when that is more.
    const std::int64_t most_sheets = std::max<std::int64_t>(max_tile_sheets, n);
    std::vector<tile_sheet> laid(size_t(n) + 1);
    for (int p = 1; p <= n; p += step) {
        tile_sheet& sheet = laid[size_t(p)];
        sheet = lay_out_tiles(s, table.p_w[size_t(p)], table.p_h[size_t(p)], turned);
        const std::int64_t tiles = tile_counts{sheet.columns, sheet.rows}.total();
        if (tiles > 1)
            sheets = std::min(sheets + tiles * step, most_sheets + 1);
    }
    if (sheets == 0) {
        result.error = "No page of " + name + " is larger than the print area: there is nothing to tile.";
        return result;
    }
    if (sheets > most_sheets) {
        result.error = "Tiling " + name + " would take more than " + QString::number(most_sheets) +
                       " sheets. Please use a larger print area or a smaller overlap.";
        return result;
    }

    tile_run run(s, pdf);
    for (int p = 1; p <= n; p += step) {
        const tile_sheet& t = laid[size_t(p)];
        const double w = table.p_w[size_t(p)], h = table.p_h[size_t(p)];
        if (t.columns * t.rows == 1) {
            report.warn("Page " + QString::number(p) + " does not need tiling.");
            continue;
        }
        const engine::template_id front = pdf.import_page_upright(p);
        const engine::template_id back = s.duplex ? pdf.import_page_upright(p + 1) : front;
        if (front < 0 || back < 0) {
            result.error = "Unable to copy the pages of the input.\r" + QString::fromStdString(pdf.last_error());
            return result;
        }
        for (std::int64_t orow = 1; orow <= t.rows; ++orow) {
            for (std::int64_t ocol = 1; ocol <= t.columns; ++ocol) {
                if (report.cancelled()) {
                    result.cancelled = true;
                    return result;
                }
                run.write_front(p, t, front, w, h, orow, ocol);
                if (s.duplex)
                    run.write_back(p + 1, t, back, w, h, orow, ocol);
            }
        }
    }
    result.ok = frame.finish(static_cast<int>(sheets), result.error);
    result.warnings = frame.warnings();
    if (const QString outside = run.placement_warning(); result.ok && !outside.isEmpty())
        result.warnings.prepend(outside);
    return result;
}

} // namespace pagetools
