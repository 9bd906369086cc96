#include "imposition/common/printer_marks.h"

#include "imposition/common/text_values.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace imposition {

namespace {

struct sides {
    bool left = false, right = false, bottom = false, top = false;
};

sides marked_sides(const cut_mark_style& style, cut_block block, const cut_cell& c)
{
    if (style.inner)
        return {true, true, true, true};
    const bool first = c.column == 1, last = c.column == c.columns;
    sides s;
    switch (block) {
    case cut_block::main_grid:
        // On a back side column 1 is the rightmost.
        s.left = c.back ? last : first;
        s.right = c.back ? first : last;
        s.bottom = c.row == 1;
        break;
    case cut_block::added_columns:
        // Right of the grid on a front, left of it on a back, column 1 leftmost on both:
        // the side facing the grid is never marked.
        s.left = c.back && first;
        s.right = !c.back && last;
        s.bottom = c.row == 1;
        break;
    case cut_block::added_rows:
        // Above the grid: the bottom faces it. Columns run from the right on a back.
        s.left = c.back ? last : first;
        s.right = c.back ? first : last;
        s.bottom = false;
        break;
    }
    s.top = c.row == c.rows;
    return s;
}

// Positions along one side of length `span`: both trim lines, then the fold lines that
// divide the trimmed length into equal parts, then the spine's edges and the marks 8 mm
// outside them.
std::vector<double> positions(double span, double bleed, std::int64_t folds, double half_spine)
{
    std::vector<double> at{bleed, span - bleed};
    if (folds > 0) {
        const double step = (span - bleed - bleed) / static_cast<double>(folds + 1);
        double p = bleed;
        for (std::int64_t k = 0; k < folds; ++k) {
            p += step;
            at.push_back(p);
        }
    }
    if (half_spine > 0) {
        const double outer = half_spine + mm_points(8);
        for (double d : {-half_spine, half_spine, -outer, outer})
            at.push_back(span / 2 + d);
    }
    return at;
}

// One mark: a straight line from (x1, y1) to (x2, y2).
using segment = std::array<double, 4>;

// Adds the marks of one cell, its lower-left corner at (ox, oy) in the current
// coordinates, to `out`.
void add_cut_marks(std::vector<segment>& out, const cut_mark_style& style, cut_block block, const cut_cell& cell,
                   double ox, double oy)
{
    const double w = cell.width, h = cell.height;
    const double o = style.offset, len = style.length;
    // Upright pages of the main grid: "V" counts up the height, "Folds H" across the
    // width; turned pages and the added blocks (turned against the grid) swap them.
    const bool swap = (block == cut_block::main_grid) == style.turned;
    const std::int64_t count_sides = swap ? style.fold_h : style.fold_v;
    const std::int64_t count_ends = swap ? style.fold_v : style.fold_h;
    const bool main = block == cut_block::main_grid;
    const double spine_sides = main && style.turned ? style.half_spine : 0;
    const double spine_ends = main && !style.turned ? style.half_spine : 0;
    const sides s = marked_sides(style, block, cell);
    const auto add = [&](double x1, double y1, double x2, double y2) {
        out.push_back({ox + x1, oy + y1, ox + x2, oy + y2});
    };
    if (style.order == cut_stroke_order::by_corner) {
        const auto across = positions(h, style.bleed, count_sides, spine_sides);
        const auto along = positions(w, style.bleed, count_ends, spine_ends);
        // The left trim line is the first position along the width; every other one
        // belongs to the right column.
        for (bool right : {false, true}) {
            if (right ? s.right : s.left)
                for (double p : across)
                    right ? add(w + o, p, w + o + len, p) : add(-o, p, -o - len, p);
            for (std::size_t i = right ? 1 : 0; i < (right ? along.size() : 1); ++i) {
                if (s.bottom)
                    add(along[i], -o, along[i], -o - len);
                if (s.top)
                    add(along[i], h + o, along[i], h + o + len);
            }
        }
        return;
    }
    if (s.left || s.right) {
        const auto at = positions(h, style.bleed, count_sides, spine_sides);
        if (s.left)
            for (double p : at)
                add(-o, p, -o - len, p);
        if (s.right)
            for (double p : at)
                add(w + o, p, w + o + len, p);
    }
    if (s.bottom || s.top) {
        const auto at = positions(w, style.bleed, count_ends, spine_ends);
        if (s.bottom)
            for (double p : at)
                add(p, -o, p, -o - len);
        if (s.top)
            for (double p : at)
                add(p, h + o, p, h + o + len);
    }
}

// Strokes the marks as one path. A mark that lies exactly on an earlier one (neighbouring
// cells mark the same trim line where no gutter parts them) is left out: stroked in the
// same path it adds nothing to what is painted.
void stroke_marks(engine::pdf_engine& pdf, const std::vector<segment>& marks)
{
    if (marks.empty())
        return;
    std::set<segment> drawn;
    for (const segment& m : marks) {
        const segment reversed{m[2], m[3], m[0], m[1]};
        if (drawn.contains(m) || drawn.contains(reversed))
            continue;
        drawn.insert(m);
        pdf.move_to(m[0], m[1]);
        pdf.line_to(m[2], m[3]);
    }
    pdf.paint_path(engine::paint::stroke);
}

} // namespace

void draw_cut_marks(engine::pdf_engine& pdf, const cut_mark_style& style, cut_block block, const cut_cell& cell)
{
    if (style.set_color)
        pdf.set_stroke_color(style.color);
    pdf.save_state();
    pdf.translate(cell.x, cell.y);
    if (style.line_width > 0)
        pdf.set_line_width(style.line_width);
    std::vector<segment> marks;
    add_cut_marks(marks, style, block, cell, 0, 0);
    stroke_marks(pdf, marks);
    pdf.restore_state();
    if (style.width_after > 0)
        pdf.set_line_width(style.width_after);
}

void draw_cut_marks(engine::pdf_engine& pdf, const cut_mark_style& style, cut_block block,
                    std::span<const cut_cell> cells)
{
    pdf.set_stroke_color(style.color);
    std::vector<segment> marks;
    for (const cut_cell& cell : cells)
        add_cut_marks(marks, style, block, cell, cell.x, cell.y);
    stroke_marks(pdf, marks);
}

void cut_mark_batch::add(const cut_cell& cell)
{
    if (style_.inner)
        draw_cut_marks(pdf_, style_, block_, cell);
    else
        cells_.push_back(cell);
}

void cut_mark_batch::flush()
{
    if (!cells_.empty())
        draw_cut_marks(pdf_, style_, block_, cells_);
    cells_.clear();
}

void draw_side_lay(engine::pdf_engine& pdf, const std::optional<cmyk>& color, double sheet_width,
                   double grid_bottom, const QString& font, bool black_labels)
{
    const double step = 2.83, shift = 1.42;
    const double long_tick = 70.87, short_tick = 56.69;
    const double axis_end = -24.09, label_y = 72.28;
    const double upper_x[3] = {0, -11.34, -22.68};
    const double lower_x[3] = {-1.42, -12.76, -24.09};
    const char* const left_upper[3] = {"0.0", "4.0", "8.0"};
    const char* const left_lower[3] = {"0.5", "4.5", "8.5"};
    const char* const right_upper[3] = {"8.0", "4.0", "0.0"};
    const char* const right_lower[3] = {"8.5", "4.5", "0.5"};

    if (color)
        pdf.set_stroke_color(*color);
    pdf.save_state();
    // Each scale's ticks, axis and diagonal are one path, stroked once at 0.5 pt (a width
    // cannot change inside a path).
    pdf.set_line_width(0.5);
    pdf.translate(mm_points(4), mm_points(30) + grid_bottom);
    pdf.set_font(font.toStdString(), 0, 5);
    for (int pass = 0; pass < 2; ++pass) {
        if (color) {
            // The ticks step by the rounded millimetre, 2.83 pt, each downward tick 1.42 pt
            // left of its upper one: the ninth stands at 22.64 pt, beside the "8.0" label's 22.68.
            double x = 0;
            for (int k = 1; k <= 9; ++k) {
                const bool odd = k % 2 == 1;
                pdf.move_to(x, 0);
                pdf.line_to(x, odd ? long_tick : short_tick);
                pdf.move_to(x - shift, 0);
                pdf.line_to(x - shift, odd ? -long_tick : -short_tick);
                x -= step;
            }
            pdf.move_to(0, 0);
            pdf.line_to(axis_end, 0);
            pdf.move_to(-22.68, long_tick);
            pdf.line_to(-shift, -long_tick);
            pdf.paint_path(engine::paint::stroke);
        }
        if (black_labels)
            pdf.set_fill_color({0, 0, 0, 1});
        const char* const* upper = pass == 0 ? left_upper : right_upper;
        const char* const* lower = pass == 0 ? left_lower : right_lower;
        for (int i = 0; i < 3; ++i)
            pdf.write_text(upper_x[i] - pdf.text_width(upper[i]) / 2, label_y, upper[i]);
        for (int i = 0; i < 3; ++i)
            pdf.write_text(lower_x[i] - pdf.text_width(lower[i]) / 2, -label_y - pdf.ascent(), lower[i]);
        pdf.translate(sheet_width, 0);
    }
    pdf.restore_state();
}

namespace {

// The five open paths of the L marks: the four corners' Ls and the dash that continues
// the top-left one's top arm after a 5 mm gap, 5 mm long.
std::vector<std::vector<std::array<double, 2>>> l_mark_paths(const opa_spec& s)
{
    const double sw = s.sheet_width, sh = s.sheet_height;
    const double sm = s.side_margin, tm = s.top_margin, l = 2 * s.half_size;
    const double f = mm_points(5);
    return {{{sm, tm + l}, {sm, tm}, {sm + l, tm}},
            {{sw - sm - l, tm}, {sw - sm, tm}, {sw - sm, tm + l}},
            {{sm, sh - tm - l}, {sm, sh - tm}, {sm + l, sh - tm}},
            {{sm + l + f, sh - tm}, {sm + l + 2 * f, sh - tm}},
            {{sw - sm - l, sh - tm}, {sw - sm, sh - tm}, {sw - sm, sh - tm - l}}};
}

void draw_l_marks(engine::pdf_engine& pdf, const opa_spec& s)
{
    pdf.set_line_width(s.white_margin);
    pdf.set_stroke_color({0, 0, 0, 1});
    for (const auto& path : l_mark_paths(s)) {
        bool first = true;
        for (const auto& p : path) {
            if (first)
                pdf.move_to(p[0], p[1]);
            else
                pdf.line_to(p[0], p[1]);
            first = false;
        }
        pdf.paint_path(engine::paint::stroke);
    }
}

// The Toyo marks' eight white clearance patches {x, y, width, height}: two to a corner,
// an L 5 mm wide whose arms run 12 mm in along both edges.
std::array<std::array<double, 4>, 8> toyo_patches(const opa_spec& s)
{
    const double a = mm_points(5), b = mm_points(7), c = mm_points(12);
    const double sm = s.side_margin, tm = s.top_margin;
    const double sw = s.sheet_width, sh = s.sheet_height;
    return {{{sm, tm, a, c},
             {sm + a, tm, b, a},
             {sw - sm - c, tm, c, a},
             {sw - sm - a, tm + a, a, b},
             {sm, sh - tm - c, a, c},
             {sm + a, sh - tm - a, b, a},
             {sw - sm - c, sh - tm - a, c, a},
             {sw - sm - a, sh - tm - c, a, b}}};
}

// The lower-left corners of the rectangle marks' white boxes (each `box` square; the
// coloured square stands the white margin inside it), pair by pair in drawing order:
// first the left and right columns, then the bottom and top rows between the corners.
struct rectangle_layout {
    double box = 0;
    std::vector<std::array<double, 4>> columns, rows; // {x1, y1, x2, y2}
};

rectangle_layout rectangle_positions(const opa_spec& s)
{
    rectangle_layout out;
    out.box = 2 * s.half_size + 2 * s.white_margin;
    const double box = out.box;
    const double hm = (s.sheet_width - s.print_width) / 2;
    const double vm = (s.sheet_height - s.print_height) / 2;
    // Left and right edges: the first box on the print area's bottom edge, the last
    // ending at its top edge (one box stands at the bottom alone).
    const double v = s.up > 1 ? (s.print_height - box) / static_cast<double>(s.up - 1) : 0;
    const double left_x = hm, right_x = s.sheet_width - hm - box;
    for (std::int64_t k = 1; k <= s.up; ++k) {
        const double y = vm + static_cast<double>(k - 1) * v;
        out.columns.push_back({left_x, y, right_x, y});
    }
    // Bottom and top edges: the corner positions are already taken.
    if (s.across <= 2)
        return out;
    const double u = (s.print_width - box) / static_cast<double>(s.across - 1);
    const double bottom_y = vm, top_y = s.sheet_height - vm - box;
    for (std::int64_t k = 2; k <= s.across - 1; ++k) {
        const double x = hm + static_cast<double>(k - 1) * u;
        out.rows.push_back({x, bottom_y, x, top_y});
    }
    return out;
}

void draw_rectangles(engine::pdf_engine& pdf, const opa_spec& s)
{
    const double side = 2 * s.half_size, wm = s.white_margin;
    const rectangle_layout layout = rectangle_positions(s);
    const double box = layout.box;
    const auto fill = engine::paint::fill;
    // Every box stands on a white one the margin wider (when there is a margin): the
    // white boxes of a run go down first, then the black ones.
    const auto boxes = [&](const std::vector<std::array<double, 4>>& pairs) {
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 0 && wm <= 0)
                continue;
            pdf.set_fill_color(pass == 0 ? s.margin_colour : s.mark_colour);
            const double in = pass == 0 ? 0 : wm, size = pass == 0 ? box : side;
            const auto mark = [&](double x, double y) {
                if (s.round)
                    pdf.circle(x + box / 2, y + box / 2, size / 2, fill);
                else
                    pdf.rectangle(x + in, y + in, size, size, fill);
            };
            for (const std::array<double, 4>& c : pairs) {
                mark(c[0], c[1]);
                mark(c[2], c[3]);
            }
        }
    };
    boxes(layout.columns);
    if (s.across > 2)
        boxes(layout.rows);
}

std::array<std::array<double, 2>, 4> circle_centres(const opa_spec& s)
{
    const double r = s.half_size, sm = s.side_margin, tm = s.top_margin;
    const double sw = s.sheet_width, sh = s.sheet_height;
    return {{{sm + r, tm + r}, {sw - sm - r, tm + r}, {sm + r, sh - tm - r}, {sw - sm - r, sh - tm - r}}};
}

void draw_circles(engine::pdf_engine& pdf, const opa_spec& s)
{
    const double r = s.half_size;
    const std::array<std::array<double, 2>, 4> centres = circle_centres(s);
    if (s.white_margin > 0) {
        pdf.set_fill_color({0, 0, 0, 0});
        for (std::size_t i = 0; i < centres.size(); ++i)
            if (s.corners[i])
                pdf.circle(centres[i][0], centres[i][1], r + s.white_margin, engine::paint::fill);
    }
    pdf.set_fill_color({0, 0, 0, 1});
    for (std::size_t i = 0; i < centres.size(); ++i)
        if (s.corners[i])
            pdf.circle(centres[i][0], centres[i][1], r, engine::paint::fill);
}

void draw_toyo(engine::pdf_engine& pdf, const opa_spec& s)
{
    pdf.set_fill_color({0, 0, 0, 0});
    for (const auto& p : toyo_patches(s))
        pdf.rectangle(p[0], p[1], p[2], p[3], engine::paint::fill);
    draw_l_marks(pdf, s);
}

// The box a stroked segment from `a` to `b` covers, `width` wide (a hairline counts
// as a line of no width).
toolkit::sheet_box stroke_box(const std::array<double, 2>& a, const std::array<double, 2>& b, double width)
{
    const double half = std::max(width, 0.0) / 2;
    const double x0 = std::min(a[0], b[0]), x1 = std::max(a[0], b[0]);
    const double y0 = std::min(a[1], b[1]), y1 = std::max(a[1], b[1]);
    return {x0 - half, y0 - half, x1 - x0 + 2 * half, y1 - y0 + 2 * half};
}

void add_l_mark_extent(const opa_spec& s, std::vector<toolkit::sheet_box>& out)
{
    for (const auto& path : l_mark_paths(s))
        for (std::size_t k = 1; k < path.size(); ++k)
            out.push_back(stroke_box(path[k - 1], path[k], s.white_margin));
}

} // namespace

QString mark_count_problem(const QString& label, std::int64_t count)
{
    if (count <= max_mark_count)
        return {};
    return label + QStringLiteral(" asks for more than ") + QString::number(max_mark_count) + QStringLiteral(" marks.");
}

QString fold_count_problem(std::int64_t fold_h, std::int64_t fold_v)
{
    const QString across = mark_count_problem(QStringLiteral("Folds H"), fold_h);
    return across.isEmpty() ? mark_count_problem(QStringLiteral("Folds V"), fold_v) : across;
}

void cross_hair(engine::pdf_engine& pdf, double x, double y, double width, double height)
{
    pdf.move_to(x - width / 2, y);
    pdf.line_to(x + width / 2, y);
    pdf.move_to(x, y - height / 2);
    pdf.line_to(x, y + height / 2);
    pdf.paint_path(engine::paint::stroke);
}

void draw_opa(engine::pdf_engine& pdf, const opa_spec& spec)
{
    switch (spec.kind) {
    case opa_kind::rectangle: draw_rectangles(pdf, spec); break;
    case opa_kind::circle: draw_circles(pdf, spec); break;
    case opa_kind::l_marks: draw_l_marks(pdf, spec); break;
    case opa_kind::toyo: draw_toyo(pdf, spec); break;
    }
}

std::vector<toolkit::sheet_box> opa_extent(const opa_spec& spec)
{
    std::vector<toolkit::sheet_box> out;
    switch (spec.kind) {
    case opa_kind::rectangle: {
        const rectangle_layout layout = rectangle_positions(spec);
        for (const auto* pairs : {&layout.columns, &layout.rows})
            for (const std::array<double, 4>& c : *pairs) {
                out.push_back({c[0], c[1], layout.box, layout.box});
                out.push_back({c[2], c[3], layout.box, layout.box});
            }
        break;
    }
    case opa_kind::circle: {
        const double r = spec.half_size + std::max(spec.white_margin, 0.0);
        const auto centres = circle_centres(spec);
        for (std::size_t i = 0; i < centres.size(); ++i)
            if (spec.corners[i])
                out.push_back({centres[i][0] - r, centres[i][1] - r, 2 * r, 2 * r});
        break;
    }
    case opa_kind::l_marks: add_l_mark_extent(spec, out); break;
    case opa_kind::toyo:
        for (const auto& p : toyo_patches(spec))
            out.push_back({p[0], p[1], p[2], p[3]});
        add_l_mark_extent(spec, out);
        break;
    }
    return out;
}

} // namespace imposition
