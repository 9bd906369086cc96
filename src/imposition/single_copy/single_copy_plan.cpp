#include "imposition/single_copy/single_copy_plan.h"

#include "imposition/common/copy_count.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace imposition {

namespace {

const QString sheet_small = QStringLiteral("Sheet size is small.");

// A typed number's whole part, held within what a count of pages or sheets may be.
int whole(double v)
{
    const double n = std::trunc(v);
    return std::isfinite(n) ? static_cast<int>(std::clamp(n, -1e9, 1e9)) : 0;
}

// The factor at which `count` cells of `size` with `gutter` between them fill `room`.
double fill_factor(double room, double gutter, int count, double size)
{
    return ((room - (count - 1) * gutter) / count) / size;
}

// The sheet-count fit: the scale at which `pages` need no more than `sheets` sheets,
// searched by columns and then by rows; the larger whole percentage wins. Nothing when
// one cell per sheet already suffices (the pages keep their size) or when no scale fits.
std::optional<int> sheet_count_percent(double pages, double sheets, const single_copy_grid& g, bool& too_small)
{
    constexpr int max_steps = 10000;
    if (sheets >= pages)
        return std::nullopt;
    double fit_scale = 0;
    std::int64_t cols = 1, rows = 1;
    for (int step = 0; sheets * static_cast<double>(cols * rows) < pages; ++step) {
        ++cols;
        fit_scale = fill_factor(g.opx, g.ogx, cols, g.placed_w);
        if (fit_scale <= 0 || step > max_steps) {
            too_small = true;
            return std::nullopt;
        }
        rows = fitting(g.opy, fit_scale * g.placed_h, g.ogy);
    }
    int percent = static_cast<int>(std::floor(100 * fit_scale));
    fit_scale = 0;
    cols = rows = 1;
    for (int step = 0; sheets * static_cast<double>(cols * rows) < pages; ++step) {
        ++rows;
        fit_scale = fill_factor(g.opy, g.ogy, rows, g.placed_h);
        if (fit_scale <= 0 || step > max_steps)
            break;
        cols = fitting(g.opx, fit_scale * g.placed_w, g.ogx);
    }
    if (fit_scale > percent / 100.0)
        percent = static_cast<int>(std::floor(100 * fit_scale));
    return percent;
}

// "Scale X" and "Scale Y": one field scales both sides in proportion, two scale each side
// by its own value; a percentage with `percent`, else the size in points.
void apply_scale(double& w, double& h, const std::optional<double>& sx, const std::optional<double>& sy, bool percent)
{
    if (sx) {
        if (percent) {
            w = *sx / 100 * w;
            if (!sy)
                h = *sx / 100 * h;
        } else {
            if (!sy)
                h = *sx / w * h;
            w = *sx;
        }
    }
    if (sy) {
        if (percent) {
            h = *sy / 100 * h;
            if (!sx)
                w = *sy / 100 * w;
        } else {
            if (!sx)
                w = *sy / h * w;
            h = *sy;
        }
    }
}

// One gutter per gap: item k of the list, the last item for gaps past its end.
std::vector<double> gap_list(const std::vector<double>& items, int gaps)
{
    std::vector<double> out;
    for (int k = 0; k < gaps && !items.empty(); ++k)
        out.push_back(k < static_cast<int>(items.size()) ? items[k] : items.back());
    return out;
}

double sum(const std::vector<double>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0);
}

void place_margins(single_copy_grid& r, const single_copy_geometry& g)
{
    // The grid comes centred; the fields and boxes below override it in this order.
    const auto back_margin = [&](double gaps) { return g.duplex ? r.osx - r.ocol * r.cw - gaps - r.plm : r.plm; };
    if (g.left_margin)
        r.plm = *g.left_margin;
    r.plmb = back_margin((r.ocol - 1) * r.ogx);
    if (g.bottom_margin)
        r.pbm = *g.bottom_margin;
    if (g.plate && g.align_gripper)
        r.pbm = g.gripper + r.bll + r.blo;
    if (g.c_hor) {
        r.ogx = (r.osx - r.ocol * r.cw) / r.ocol;
        r.plm = r.plmb = r.ogx / 2;
    }
    if (g.c_ver) {
        r.ogy = (r.osy - r.orow * r.ch) / r.orow;
        r.pbm = r.ogy / 2;
    }
    if (g.equal_margins) {
        r.ogx = (r.osx - r.ocol * r.cw) / (r.ocol + 1);
        r.plm = r.plmb = r.ogx;
        r.ogy = (r.osy - r.orow * r.ch) / (r.orow + 1);
        r.pbm = r.ogy;
    }
    // A typed list gives every gap its own gutter and re-centres the grid where no
    // margin was typed; the column list always means columns, turned pages or not.
    if (g.xg_list) {
        r.gax = gap_list(g.xg, r.ocol - 1);
        r.gutter_x = sum(r.gax);
        if (!g.left_margin)
            r.plm = (r.osx - r.ocol * r.cw - r.gutter_x) / 2;
        r.plmb = back_margin(r.gutter_x);
    }
    if (g.yg_list) {
        r.gay = gap_list(g.yg, r.orow - 1);
        r.gutter_y = sum(r.gay);
        if (!g.bottom_margin)
            r.pbm = (r.osy - r.orow * r.ch - r.gutter_y) / 2;
    }
}

} // namespace

double single_copy_grid::cell_x(int col, bool back) const
{
    double x = (back ? plmb : plm) + (col - 1) * cw;
    for (int k = 1; k < col; ++k) {
        if (gax.empty())
            x += ogx;
        else
            x += back ? gax[ocol - k - 1] : gax[k - 1]; // a back reads the list from its far end
    }
    return x;
}

double single_copy_grid::cell_y(int row, bool top_down) const
{
    const auto gap = [&](int k) { return gay.empty() ? ogy : gay[k - 1]; };
    if (!top_down) {
        double y = pbm + (row - 1) * ch;
        for (int k = 1; k < row; ++k)
            y += gap(k);
        return y;
    }
    double y = pbm + (orow - 1) * ch;
    for (int k = 1; k < orow; ++k)
        y += gap(k);
    for (int k = 1; k < row; ++k)
        y -= ch + gap(k);
    return y;
}

single_copy_grid plan_grid(double page_w, double page_h, int pages, const single_copy_geometry& g)
{
    return plan_grid(page_w, page_h, page_w, page_h, pages, g);
}

single_copy_grid plan_grid(double page_w, double page_h, double read_w, double read_h, int pages,
                           const single_copy_geometry& g)
{
    single_copy_grid r;
    if (g.cut_marks) {
        r.bl = g.bleed;
        r.bll = g.bleed_length;
        r.blo = g.bleed_offset;
    }
    r.ebl = g.ext_bleed;
    r.page_w = r.ebl ? page_w - 2 * r.bl : page_w;
    r.page_h = r.ebl ? page_h - 2 * r.bl : page_h;
    r.ogx = g.xg.empty() ? 0 : g.xg.front();
    r.ogy = g.yg.empty() ? 0 : g.yg.front();

    const double m = g.cut_marks && r.bll + r.blo > 0 ? r.bll + r.blo : 0;
    if (g.auto_sheet) {
        // The sheet hugs the grid of the pages as read (with their bleed, if they carry it).
        const double c = g.columns.value_or(0), rr = g.rows.value_or(0);
        r.osx = r.opx = c * read_w + (c - 1) * r.ogx + 2 * m;
        r.osy = r.opy = rr * read_h + (rr - 1) * r.ogy + 2 * m;
    } else {
        r.osx = g.sheet_w;
        r.osy = g.sheet_h;
        r.opx = g.print_w + g.tolerance;
        r.opy = g.print_h + g.tolerance;
    }
    r.opx -= m;
    r.opy -= m;

    r.placed_w = r.page_w;
    r.placed_h = r.page_h;
    if (g.fit_to_page) {
        if (!g.columns && !g.rows) {
            r.error = QStringLiteral("Please enter the number of rows and/or columns");
            return r;
        }
        const double fx = g.columns ? r.opx / (*g.columns * r.placed_w + (*g.columns - 1) * r.ogx) : 100;
        const double fy = g.rows ? r.opy / (*g.rows * r.placed_h + (*g.rows - 1) * r.ogy) : 100;
        const double f = std::min(fx, fy);
        r.placed_w *= f;
        r.placed_h *= f;
    }

    std::optional<double> sx = g.scale_x, sy = g.scale_y;
    bool percent = g.percent;
    if (g.fit_sheets) {
        // An empty or non-positive sheet count would search for ever: one sheet is meant.
        const double sheets = std::max(1.0, g.no_pg.value_or(1));
        const double side_count = g.duplex ? 2 : 1;
        bool too_small = false;
        r.written_percent = sheet_count_percent(pages / side_count, sheets, r, too_small);
        if (too_small) {
            r.error = sheet_small;
            return r;
        }
        if (r.written_percent) {
            // The form now shows the percentage with "%" ticked, and so reads Scale Y
            // as a percentage too.
            sx = *r.written_percent;
            if (!percent)
                sy = g.scale_y_typed;
            percent = true;
        }
    }
    apply_scale(r.placed_w, r.placed_h, sx, sy, percent);
    if (!(r.placed_w > 0) || !(r.placed_h > 0)) {
        r.error = sheet_small;
        return r;
    }

    // Counts in 64 bits, each at most one past the bound: a tiny page divides the sheet
    // into more cells than any 32-bit count holds.
    std::int64_t ocol = g.columns ? typed_count(g.columns) : fitting(r.opx, r.placed_w, r.ogx);
    std::int64_t orow = g.rows ? typed_count(g.rows) : fitting(r.opy, r.placed_h, r.ogy);
    r.cw = r.placed_w;
    r.ch = r.placed_h;
    if (g.auto_rotate && !g.columns && !g.rows) {
        // Turned pages: their columns are parted by the row gutter and their rows by the
        // column gutter. Only strictly more cells turn the grid.
        const std::int64_t rocol = fitting(r.opx, r.placed_h, r.ogy);
        const std::int64_t rorow = fitting(r.opy, r.placed_w, r.ogx);
        r.rocol = static_cast<int>(rocol);
        r.rorow = static_cast<int>(rorow);
        if (rocol * rorow > ocol * orow) {
            r.pmode = QStringLiteral("l");
            ocol = rocol;
            orow = rorow;
            std::swap(r.ogx, r.ogy);
            std::swap(r.cw, r.ch);
        }
    } else if (g.auto_rotate) {
        r.forced_turn = true;
        std::swap(r.cw, r.ch);
    }
    if (ocol <= 0 || orow <= 0) {
        r.error = sheet_small;
        return r;
    }
    if (ocol * orow > max_copies) {
        r.error = too_many_copies_message();
        return r;
    }
    r.ocol = static_cast<int>(ocol);
    r.orow = static_cast<int>(orow);
    // A typed grid may reach beyond the print area into the sheet's margins, or beyond the
    // sheet itself: it is centred all the same, and the writer tells the copies off it.
    r.plm = (r.osx - r.ocol * r.cw - (r.ocol - 1) * r.ogx) / 2;
    r.pbm = (r.osy - r.orow * r.ch - (r.orow - 1) * r.ogy) / 2;
    place_margins(r, g);
    return r;
}

QString blanks_question(int blanks)
{
    return QStringLiteral("Add %1 pages at end and proceed ?").arg(blanks);
}

QStringList sheet_texts(const std::vector<single_copy_side>& sheets)
{
    QStringList out;
    for (const single_copy_side& side : sheets) {
        QStringList cells;
        for (int page : side.cells)
            cells << QString::number(page);
        out << cells.join(' ');
    }
    return out;
}

namespace {

// The back of a side whose cells, in walk order, hold `front_of(k)` for walk number k
// (from 0): each row mirrored, so that every back cell lies behind its front cell.
template <class Entry>
std::vector<int> mirrored(int ocol, int orow, Entry entry)
{
    std::vector<int> cells;
    for (int i = 0; i < orow; ++i)
        for (int c = 0; c < ocol; ++c)
            cells.push_back(entry(i * ocol + ocol - 1 - c));
    return cells;
}

void lines_sequence(std::vector<int>& e, int pages, int ocol, int orow, const single_copy_geometry& g,
                    single_copy_sequence& out)
{
    const bool columns = g.repeat == repeat_mode::column_wise;
    const int lines = columns ? ocol : orow;
    const int side_count = g.duplex ? 2 : 1;
    // Pages, or whole front-and-back pairs. Where the sheets those make would leave the
    // last page of an odd duplex job out of the run, that page counts as a pair of its own.
    const auto sheets_for = [&](int units) { return std::lcm(lines, units) / lines; };
    int sheets = sheets_for(pages / side_count);
    if (sheets * lines * side_count < pages)
        sheets = sheets_for((pages + side_count - 1) / side_count);
    const int length = sheets * lines * side_count;
    for (int k = pages; k < length; ++k)
        e.push_back(e[k % pages]);
    for (int t = 0; t < sheets; ++t) {
        const int b = t * lines * side_count;
        single_copy_side front, back;
        back.back = true;
        for (int i = 0; i < orow; ++i)
            for (int c = 0; c < ocol; ++c) {
                const int line = columns ? c : i;
                front.cells.push_back(e[b + line * side_count]);
                if (g.duplex)
                    back.cells.push_back(e[b + 1 + (columns ? ocol - 1 - c : i) * 2]);
            }
        out.sheet_list.push_back(front);
        if (g.duplex)
            out.sheet_list.push_back(back);
    }
}

} // namespace

single_copy_sequence plan_sequence(int pages, int ocol, int orow, const single_copy_geometry& g)
{
    single_copy_sequence out;
    std::vector<int> e(pages);
    std::iota(e.begin(), e.end(), 1);
    if (pages <= 0 || ocol <= 0 || orow <= 0)
        return out;
    const auto keep_sequence = [&] { out.p_p.insert(out.p_p.end(), e.begin(), e.end()); };
    if (g.repeat == repeat_mode::column_wise || g.repeat == repeat_mode::row_wise) {
        lines_sequence(e, pages, ocol, orow, g, out);
        keep_sequence();
        return out;
    }

    const int cells = ocol * orow;
    const int side_count = g.duplex ? 2 : 1;
    const int press = cells * side_count;
    const int rest = pages % press;
    if (rest != 0) {
        const int missing = press - rest;
        switch (g.repeat) {
        case repeat_mode::off:
            out.ask_blanks = missing;
            e.insert(e.end(), missing, 0);
            break;
        case repeat_mode::page_wise: {
            if (press < pages) {
                out.error = QStringLiteral("Invalid Repeat option");
                return out;
            }
            // A few pages spread over one press sheet; the last page (or pair) fills the
            // rest. A duplex pair past the last page has a blank back.
            const int copies = press / pages;
            e.clear();
            int page = 1;
            while (static_cast<int>(e.size()) < press) {
                for (int n = 0; n < copies && static_cast<int>(e.size()) < press; ++n) {
                    e.push_back(page);
                    if (g.duplex && static_cast<int>(e.size()) < press)
                        e.push_back(page + 1 <= pages ? page + 1 : 0);
                }
                page += side_count;
                if (page > pages)
                    page -= side_count;
            }
            break;
        }
        default:
            for (int k = 0; k < missing; ++k)
                e.push_back(k % pages + 1);
            break;
        }
    }

    keep_sequence();
    const int length = static_cast<int>(e.size());
    const int total = length / cells; // sheet sides
    if (!g.cut_stack) {
        for (int b = 0; b < length; b += press) {
            single_copy_side front;
            for (int k = 0; k < cells; ++k)
                front.cells.push_back(e[b + k * side_count]);
            out.sheet_list.push_back(front);
            if (g.duplex)
                out.sheet_list.push_back({mirrored(ocol, orow, [&](int k) { return e[b + 1 + k * 2]; }), true});
        }
        return out;
    }

    // Cut and stack: a stack size below one means one stack of every sheet.
    int k_size = g.pages_per_stack ? whole(*g.pages_per_stack) : total;
    if (k_size < 1)
        k_size = total;
    for (int first = 0; first < total; first += k_size) {
        const int size = std::min(k_size, total - first);
        const int o = first * cells;
        for (int s = 1; s <= size; ++s) {
            const auto entry = [&](int k) { return e[o + s - 1 + k * size]; };
            single_copy_side side;
            side.back = g.duplex && s % 2 == 0;
            if (side.back)
                side.cells = mirrored(ocol, orow, entry);
            else
                for (int k = 0; k < cells; ++k)
                    side.cells.push_back(entry(k));
            out.sheet_list.push_back(side);
        }
    }
    return out;
}

} // namespace imposition
