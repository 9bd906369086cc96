/*
 * Turns the settings and one page size into a sheet's geometry: cell size, grid counts, margins
 * and gutters. nup_values first reduces the optional settings to plain numbers. lay_out_sheet then
 * sets the sheet and its usable area, has fit_and_scale size the page, picks an upright or turned
 * grid and passes it to place_single or place_pairs. These steps share one sheet_grid and
 * overwrite its fields as they go, so their order matters. On a false return error holds the text
 * and the grid is only partly filled.
 */
#include "imposition/nup/nup_writer_layout.h"

#include "imposition/common/text_values.h"

#include <algorithm>
#include <cmath>

namespace imposition {

// Completes the register marks on a copy of v.opa. The constructor builds them with four zero
// sizes, because the sheet is known only once lay_out_sheet has run.
opa_spec opa_on_sheet(const nup_values& v, const sheet_grid& g)
{
    opa_spec opa = v.opa;
    opa.sheet_width = g.osx;
    opa.sheet_height = g.osy;
    opa.print_width = g.print_w;
    opa.print_height = g.print_h;
    return opa;
}

// An empty field and a typed 0 both become 0 here, so code that must tell them apart also asks the
// optional in nup_settings, as fit_and_scale does.
nup_values::nup_values(const nup_settings& s)
{
    xg = s.xg.value_or(0);
    yg = s.yg.value_or(0);
    sh_wd = s.sh_wd.value_or(0);
    sh_ht = s.sh_ht.value_or(0);
    prt_wd = s.prt_wd.value_or(0);
    prt_ht = s.prt_ht.value_or(0);
    columns = s.columns.value_or(0);
    rows = s.rows.value_or(0);
    column_count = typed_count(s.columns);
    row_count = typed_count(s.rows);
    scale_x = s.scale_x.value_or(0);
    scale_y = s.scale_y.value_or(0);
    scale_x_pt = s.scale_x_pt.value_or(0);
    scale_y_pt = s.scale_y_pt.value_or(0);
    left_margin = s.left_margin.value_or(0);
    bottom_margin = s.bottom_margin.value_or(0);
    bottom_margin_signed = s.bottom_margin_signed.value_or(0);
    r_offset = s.r_offset.value_or(0);
    cg = s.cg.value_or(0);
    job_desc_size = s.job_desc_size.value_or(0);
    plate_desc_size = s.plate_desc_size.value_or(0);
    if (!draws_no_mark(s.cut_mark_color))
        cut_color = cmyk_from_text(s.cut_mark_color);
    job_color = cmyk_from_text(s.job_color);
    plate = plate_from_settings(s);
    // The cut values must be read before the two mark styles, which are built from them.
    cut = read_cut_values(s);
    upright_marks = cut_style(s, cut, false);
    turned_marks = cut_style(s, cut, true);
    if (opa_wanted(s))
        opa = opa_from_settings(s, 0, 0, 0, 0);
}

// page_w and page_h come in as the page's own size and leave as the scaled one; they may already
// be changed when the result is false.
bool fit_and_scale(const nup_settings& s, const nup_values& v, double opx, double opy, double ogx, double ogy,
                   double& page_w, double& page_h, QString& error, const QString& no_size)
{
    if (s.fit_page) {
        if (!s.rows && !s.columns) {
            error = QStringLiteral("Please enter the number of rows and/or columns");
            return false;
        }
        // 100 stands in for a side without a count. The smaller factor scales both sides, which
        // keeps the page's proportions. With opx 640, three columns, a gutter of 10 and pages 100
        // wide, fit_x is 640 / (20 + 300) = 2.
        double fit_x = 100, fit_y = 100;
        if (s.columns) {
            const double n = v.columns;
            fit_x = opx / ((n - 1) * ogx + n * page_w);
        }
        if (s.rows) {
            const double m = v.rows;
            fit_y = opy / ((m - 1) * ogy + m * page_h);
        }
        const double f = fit_x <= fit_y ? fit_x : fit_y;
        page_w *= f;
        page_h *= f;
    }
    // A percentage multiplies the fitted size; a length replaces it, the other side in
    // proportion when only one is given.
    const bool has_x = s.scale_x.has_value(), has_y = s.scale_y.has_value();
    const double w0 = page_w, h0 = page_h;
    if (s.percent) {
        const double x = v.scale_x, y = v.scale_y;
        if (has_x || has_y) {
            // An empty side follows the other: 50 typed for the width alone turns 200 by 100 into
            // 100 by 50.
            page_w = w0 * ((has_x ? x : y) / 100);
            page_h = h0 * ((has_y ? y : x) / 100);
        }
    } else {
        const double x = v.scale_x_pt, y = v.scale_y_pt;
        if (has_x && has_y) {
            page_w = x;
            page_h = y;
        } else if (has_x) {
            page_h = h0 * (x / w0);
            page_w = x;
        } else if (has_y) {
            page_w = w0 * (y / h0);
            page_h = y;
        }
    }
    // Negated comparisons also catch NaN, which a plain "<= 0" would let through. Infinity can
    // come from a division by zero above.
    if (!(page_w > 0) || !(page_h > 0) || !std::isfinite(page_w) || !std::isfinite(page_h)) {
        error = no_size;
        return false;
    }
    return true;
}

} // namespace imposition

namespace imposition {

namespace {

QString refusal(work_style style)
{
    return style == work_style::turn ? QStringLiteral("Cannot impose for Work and Turn on this sheet size.")
                                     : QStringLiteral("Cannot impose for Work and Tumble on this sheet size.");
}

// A count across the pair line loses its odd copy.
void make_even(std::int64_t& count)
{
    // 5 becomes 4, and 1 becomes 0, which lay_out_sheet then refuses.
    if (count % 2 == 1)
        --count;
}

// The grid's place on an n-up sheet: centred (with any mixed block), then the margins,
// the gripper and the centring boxes as ticked.
bool place_single(const nup_settings& s, const nup_values& v, sheet_grid& g, QString& error)
{
    const nup_cut_values& cut = v.cut;
    g.plm = (g.osx - g.grid_w()) / 2;
    g.pbm = (g.osy - g.grid_h()) / 2;
    g.total = g.ocol * g.orow;

    // Mixed layout: turned cells right of the grid, else above it.
    g.mixed_cols_flag = g.mixed_rows_flag = false;
    g.aocol = g.aorow = 0;
    if (s.mixed) {
        // A cell turned against the grid is as wide as a grid cell is high, so height and its
        // gutter are measured across.
        const double across = g.ch + g.ogy, up = g.cw + g.ogx;
        // Clamping comes before the cast, since a double too large for the integer has no defined
        // result. The lower bound of -1 keeps a grid wider than the area apart from one that just
        // leaves no room: only 0 goes on to try rows above. A leftover of 100 with across at 85
        // gives one turned column.
        g.aocol = across > 0 ? static_cast<std::int64_t>(
                                   std::clamp(std::floor((g.opx - g.grid_w()) / across), -1.0, double(max_copies)))
                             : 0;
        if (g.aocol > 0) {
            g.mixed_cols_flag = true;
            g.aorow = std::min(fitting(g.opy, g.cw, g.ogx), max_copies);
            g.plm = (g.osx - g.grid_w() - double(g.aocol) * across) / 2;
            g.total += g.aorow * g.aocol;
        } else if (g.aocol == 0) {
            g.aorow = up > 0 ? static_cast<std::int64_t>(
                                   std::clamp(std::floor((g.opy - g.grid_h()) / up), 0.0, double(max_copies)))
                             : 0;
            if (g.aorow > 0) {
                g.mixed_rows_flag = true;
                g.aocol = std::min(fitting(g.opx, g.ch, g.ogy), max_copies);
                g.pbm = (g.osy - g.grid_h() - double(g.aorow) * up) / 2;
            }
            g.total += g.aorow * g.aocol;
        }
        // The grid alone was checked before this call; only the added cells can pass the limit
        // here.
        if (g.total > max_copies) {
            error = too_many_copies_message();
            return false;
        }
    }
    // From here on each later setting overwrites the earlier ones: a typed margin replaces
    // centring, the gripper replaces the bottom margin, and equal margins win over everything.
    if (s.left_margin)
        g.plm = v.left_margin;
    if (s.bottom_margin)
        g.pbm = v.bottom_margin;
    if (s.plate_names > 0 && s.align_gripper)
        g.pbm = v.plate.gripper + cut.bll + cut.blo;
    if (s.c_hor) {
        // Spreads the free width as one gutter per column, half of it at each edge: a 1000 sheet
        // with four 200 columns gets gutters of 50 and a margin of 25. The typed gutter is
        // dropped.
        g.ogx = (g.osx - double(g.ocol) * g.cw) / double(g.ocol);
        g.plm = g.ogx / 2;
    }
    if (s.c_ver) {
        g.ogy = (g.osy - double(g.orow) * g.ch) / double(g.orow);
        g.pbm = g.ogy / 2;
    }
    if (s.equal_margins) {
        // One more gap than columns, so edges and gutters match: 200 free over four columns gives
        // 40 each.
        g.ogx = (g.osx - double(g.ocol) * g.cw) / double(g.ocol + 1);
        g.plm = g.ogx;
        g.ogy = (g.osy - double(g.orow) * g.ch) / double(g.orow + 1);
        g.pbm = g.ogy;
    }
    return true;
}

// The grid's place on a sheet of pairs: centred, the halves parted by the centre gap
// (what is left between them unless one is typed), then the margins and the gripper.
void place_pairs(const nup_settings& s, const nup_values& v, work_style style, sheet_grid& g)
{
    const nup_cut_values& cut = v.cut;
    const double cols = double(g.ocol), rows = double(g.orow);
    g.plm = ((g.osx - cols * g.cw) - (cols - 1) * g.ogx) / 2;
    g.pbm = ((g.osy - rows * g.ch) - (rows - 1) * g.ogy) / 2;
    g.total = g.ocol * g.orow;
    if (s.left_margin)
        g.plm = v.left_margin;
    if (style == work_style::turn) {
        // Only cols - 2 gutters count, because the middle one is the centre gap. With a 1000
        // sheet, four 200 columns and gutters of 10, plm is 85, free_x is 180 and the gap becomes
        // 10, the same as a gutter.
        const double free_x = (g.osx - cols * g.cw) - (cols - 2) * g.ogx;
        if (!s.cg) {
            g.centre_gap = free_x - g.plm - g.plm;
        } else {
            // A typed gap, 0 included, recentres the halves and so overrides a typed left margin.
            g.centre_gap = v.cg;
            g.plm = (free_x - g.centre_gap) / 2;
        }
        if (s.bottom_margin)
            g.pbm = v.bottom_margin;
        if (s.plate_names > 0 && s.align_gripper)
            g.pbm = v.plate.gripper + cut.bll + cut.blo;
    } else {
        // For tumble the gap lies between rows, so the bottom margin must be set before the gap is
        // worked out from it.
        if (s.bottom_margin)
            g.pbm = v.bottom_margin;
        const double free_y = (g.osy - rows * g.ch) - (rows - 2) * g.ogy;
        if (!s.cg) {
            g.centre_gap = free_y - g.pbm - g.pbm;
        } else {
            g.centre_gap = v.cg;
            g.pbm = (free_y - g.centre_gap) / 2;
        }
    }
}

} // namespace

bool lay_out_sheet(const nup_settings& s, const nup_values& v, std::optional<work_style> pairs,
                   const toolkit::page_size& page, sheet_grid& g, QString& error,
                   const std::optional<toolkit::page_size>& sheet_page)
{
    const double mark_zone = v.cut.zone();
    g.ogx = v.xg;
    g.ogy = v.yg;
    if (s.auto_) {
        // The sheet is sized to the grid of its sizing page, the cut marks' room around it.
        const toolkit::page_size& sizing = sheet_page ? *sheet_page : page;
        const double c = v.columns, r = v.rows;
        // Two 200 columns, a gutter of 10 and a mark zone of 20 give 450; taking the zone off both
        // sides below leaves 410, exactly the grid at unscaled size.
        g.osx = c * sizing.width + (c - 1) * g.ogx + 2 * mark_zone;
        g.osy = r * sizing.height + (r - 1) * g.ogy + 2 * mark_zone;
        g.opx = g.print_w = g.osx;
        g.opy = g.print_h = g.osy;
    } else {
        g.osx = v.sh_wd;
        g.osy = v.sh_ht;
        g.print_w = v.prt_wd;
        g.print_h = v.prt_ht;
        // The tolerance widens only the area used for fitting; print_w keeps the print area as
        // given. Sheets of pairs get none.
        g.opx = pairs ? g.print_w : g.print_w + s.tolerance;
        g.opy = pairs ? g.print_h : g.print_h + s.tolerance;
    }
    g.opx -= 2 * mark_zone;
    g.opy -= 2 * mark_zone;

    g.page_w = page.width;
    g.page_h = page.height;
    // Pages scaled to no size leave a sheet of pairs no grid, which it refuses as such.
    if (!fit_and_scale(s, v, g.opx, g.opy, g.ogx, g.ogy, g.page_w, g.page_h, error,
                       pairs ? refusal(*pairs) : QStringLiteral("Sheet size is small.")))
        return false;

    // A typed count is taken as it stands, without a test against the space; only an empty field
    // is fitted.
    g.ocol = s.columns ? v.column_count : fitting(g.opx, g.page_w, g.ogx);
    g.orow = s.rows ? v.row_count : fitting(g.opy, g.page_h, g.ogy);
    g.cw = g.page_w;
    g.ch = g.page_h;
    g.pmode = pairs ? 'P' : 'p';
    if (!pairs) {
        // A turned grid when it holds more, fitted afresh with the gutters swapped.
        std::int64_t rocol = 0, rorow = 0;
        if (s.auto_rotate) {
            rocol = fitting(g.opx, g.page_h, g.ogy);
            rorow = fitting(g.opy, g.page_w, g.ogx);
        }
        // A tie keeps the upright grid. Without auto rotate both turned counts stay 0.
        if (rocol * rorow > g.ocol * g.orow) {
            g.pmode = 'l';
            g.ocol = rocol;
            g.orow = rorow;
            std::swap(g.ogx, g.ogy);
            g.cw = g.page_h;
            g.ch = g.page_w;
        }
    } else {
        // The paired count made even; a turned grid (typed counts holding) only when it
        // holds more.
        const bool turn = *pairs == work_style::turn;
        // Both grids are made even before they are compared: for turn, 3 by 3 counts as 2 by 3 = 6
        // and loses to a turned 4 by 2 = 8.
        make_even(turn ? g.ocol : g.orow);
        if (s.auto_rotate) {
            std::int64_t rocol = s.columns ? v.column_count : fitting(g.opx, g.page_h, g.ogx);
            std::int64_t rorow = s.rows ? v.row_count : fitting(g.opy, g.page_w, g.ogy);
            make_even(turn ? rocol : rorow);
            if (g.ocol * g.orow < rocol * rorow) {
                g.pmode = 'L';
                g.ocol = rocol;
                g.orow = rorow;
                g.cw = g.page_h;
                g.ch = g.page_w;
            }
        }
    }
    // Each count is tested by itself, as two negative counts would have a positive product.
    // place_single also divides by both.
    if (g.ocol < 1 || g.orow < 1) {
        error = pairs ? refusal(*pairs) : QStringLiteral("Sheet size is small.");
        return false;
    }
    if (g.ocol * g.orow > max_copies) {
        error = too_many_copies_message();
        return false;
    }
    if (pairs) {
        place_pairs(s, v, *pairs, g);
        return true;
    }
    return place_single(s, v, g, error);
}

} // namespace imposition
