// The "Rectangle", "Circle", "Line" and "Tick" fields: a shape placed at its anchor, turned
// by the field's angle and aligned, painted in plain colours or filled with a gradient.
//
// The gradient's points are worked out on the page around the anchor, then carried into
// the shape's own frame (the one its outline is drawn in) before the shadings are made,
// so that every writer's gradient lands on its shape whatever the anchor and angle.
#include "variable_data/graphic_writers.h"
#include "variable_data/template_eval.h"
#include "variable_data/text_field_common.h"
#include "variable_data/text_measure.h"
#include "variable_data/text_number.h"

#include "core/units.h"
#include "imposition/common/text_values.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace vd {

namespace {

// Where one copy of a shape stands and what it repeats.
struct shape_frame {
    double shape_w = 0, shape_h = 0;
    double pos_x = 0, pos_y = 0;
    std::int64_t rep_count = 1;
    double rep_dx = 0, rep_dy = 0;
};

// Size, text widening, anchor and the writer's own repeat "X+n,dx,dy".
shape_frame read_frame(field_call& f, bool widen_by_text)
{
    shape_frame s;
    s.shape_w = f.length(f.cell(5));
    s.shape_h = f.length(f.cell(6));
    const QString text_cell = f.cell(7);
    if (widen_by_text && !text_cell.isEmpty()) {
        const QString font = f.cell(8);
        const QString shape_font = font.section(u'*', 0, 0);
        const std::int64_t shape_font_style = shape_style(font.section(u'*', 1, 1));
        const double shape_font_size = number_value(f.cell(9).section(u',', 0, 0));
        f.pdf.set_font(shape_font.toStdString(), shape_font_style, shape_font_size);
        const QString shape_text = f.unbracketed_text(text_cell);
        s.shape_w += f.pdf.text_width(shape_text.toStdString());
    }
    const QString y_cell = f.cell(2);
    if (y_cell.isEmpty()) {
        s.pos_y = f.ph / 2;
    } else {
        s.pos_y = f.length(y_cell);
        if (s.pos_y < 0 || y_cell.startsWith(u'-'))
            s.pos_y += f.ph;
    }
    const QString x_cell = f.cell(1);
    const QString x_part = x_cell.section(u'+', 0, 0);
    if (x_part.isEmpty()) {
        s.pos_x = f.pw / 2;
    } else {
        s.pos_x = f.length(x_part);
        if (s.pos_x < 0 || x_part.startsWith(u'-'))
            s.pos_x += f.pw;
    }
    const QString repeat = x_cell.section(u'+', 1, 1);
    if (!repeat.isEmpty()) {
        const QStringList parts = repeat.split(u',');
        s.rep_count = bounded_count(f, std::trunc(number_value(parts.value(0))), QStringLiteral("Copies"));
        s.rep_dx = f.length(parts.value(1));
        s.rep_dy = f.length(parts.value(2));
    }
    return s;
}

// The shifts of the box shapes (rectangle, line, tick): first letter C/R, the rest C/T.
field_frame box_placement(const field_call& f, const shape_frame& s, bool vertical_too)
{
    field_frame p{s.pos_x, s.pos_y, number_value(f.cell(4)), 0, 0};
    const QString align = f.cell(3);
    const QChar first = align.isEmpty() ? QChar() : align.front().toUpper();
    if (first == u'C')
        p.shift_x = -s.shape_w / 2;
    else if (first == u'R')
        p.shift_x = -s.shape_w;
    if (vertical_too) {
        const QString rest = align.mid(1);
        if (rest.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0)
            p.shift_y = -s.shape_h / 2;
        else if (rest.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0)
            p.shift_y = -s.shape_h;
    }
    return p;
}

// How the writers differ in their gradients.
enum class radius_rule { width_factor, half_diagonal };

// The shadings of one copy, made in the frame `p` sets up.
std::vector<engine::shading_id> make_shadings(field_call& f, const gradient_items& g, const shape_frame& s,
                                              const field_frame& p, radius_rule radius, bool extend_first_ring)
{
    const double a = number_value(f.cell(4));
    const double c = core::cos_degrees(a), sn = core::sin_degrees(a);
    const double W = s.shape_w, H = s.shape_h, X = s.pos_x, Y = s.pos_y;
    const QString code = f.cell(3).toUpper();
    static const QStringList codes = {"LB", "CB", "RB", "LC", "CC", "RC", "LT", "CT", "RT"};
    const bool known = codes.contains(code);
    auto fraction = [](QChar ch, QChar low, QChar high) { return ch == low ? 0.0 : ch == high ? 1.0 : 0.5; };
    const double fx = known ? fraction(code[0], u'L', u'R') : 0;
    const double fy = known ? fraction(code[1], u'B', u'T') : 0;

    // The axis: along the bottom edge for "0"/"180", across the shape otherwise.
    const QString angle_text = g.value(3);
    const bool horizontal = angle_text == QLatin1String("0") || angle_text == QLatin1String("180");
    double sX = 0, sY = 0, eX = 0, eY = 0;
    if (horizontal && known) {
        sX = X - fx * W * c + fy * H * sn;
        sY = Y - fx * W * sn - fy * H * c;
        eX = sX + W * c;
        eY = sY + W * sn;
    } else if (!horizontal) {
        const QString rest = code.mid(1);
        if (rest == QLatin1String("B") || rest == QLatin1String("C") || rest == QLatin1String("T")) {
            const double ry = fraction(rest[0], u'B', u'T');
            sX = X + ry * H * sn;
            sY = Y - ry * H * c;
            eX = sX - H * sn;
            eY = sY + H * c;
        }
    }

    QList<gradient_stop> stops = read_stops(g);
    if (g.linear()) {
        if (!linear_sequence(angle_text, stops))
            return {};
        page_point start{sX, sY};
        return axial_chain(f.pdf, stops, start, {eX - sX, eY - sY}, p, false);
    }

    // Radial: rings about the middle of the box the code names, inwards from R.
    double cx = sX, cy = sY;
    if (known) {
        const double u = (0.5 - fx) * W, v = (0.5 - fy) * H;
        cx = X + u * c - v * sn;
        cy = Y + u * sn + v * c;
    }
    const double R = radius == radius_rule::half_diagonal ? std::sqrt(W * W + H * H) / 2
                                                          : number_value(angle_text) * W / 2;
    return radial_chain(f.pdf, stops, {cx, cy}, R, p, extend_first_ring);
}

void paint_shadings(field_call& f, const std::vector<engine::shading_id>& shadings)
{
    for (const engine::shading_id id : shadings)
        f.pdf.apply_shading(id);
}

void set_opacity(field_call& f, double fill_alpha, double stroke_alpha, std::optional<bool> overprint)
{
    engine::ext_gstate g;
    g.fill_alpha = fill_alpha;
    g.stroke_alpha = stroke_alpha;
    if (overprint) {
        g.overprint_fill = *overprint;
        g.overprint_stroke = *overprint;
        g.overprint_mode = *overprint ? 1 : 0;
    }
    f.pdf.set_ext_gstate(f.pdf.create_ext_gstate(g));
}

// The gradient's outline colour ("None" or four components) and whether it is drawn.
bool set_outline_colour(field_call& f, const gradient_items& g)
{
    const QString outline = g.value(6);
    if (is_none(outline))
        return false;
    f.pdf.set_stroke_color(imposition::cmyk_from_text(outline));
    return true;
}

// The plain colours of a copy: "None", a spot colour, "Random" (fill drawn first) or CMYK.
void set_plain_colours(field_call& f, const colour_items& c, std::mt19937_64& rng)
{
    for (const bool fill : {true, false}) {
        const QString& text = fill ? c.fill : c.stroke;
        if (!is_random(text)) {
            apply_colour(f, text, fill);
            continue;
        }
        const auto v = random_cmyk(rng);
        if (fill)
            f.pdf.set_fill_color(v);
        else
            f.pdf.set_stroke_color(v);
    }
}

engine::paint plain_paint(const colour_items& c)
{
    const bool fill = !is_none(c.fill), stroke = !is_none(c.stroke);
    if (fill && stroke)
        return engine::paint::fill_stroke;
    if (fill)
        return engine::paint::fill;
    if (stroke)
        return engine::paint::stroke;
    return engine::paint::none;
}

// The colours of a shape's Outline cell. Only "None" leaves a side unpainted: a cell that
// names no stroke colour outlines (or strokes) the shape in no ink ("0 0 0 0"), not in the
// colour in force.
colour_items shape_colours(field_call& f)
{
    return colours_of(f, f.cell(10));
}

std::mt19937_64 field_rng(field_call& f)
{
    return std::mt19937_64(f.ctx.rng.in_range(0, std::numeric_limits<std::int64_t>::max()));
}

double corner_radius(field_call& f)
{
    return f.length(f.cell(9).section(u',', 1, 1));
}

enum class shape_kind { rectangle, circle };

void write_box_shape(field_call& f, shape_kind kind)
{
    shape_frame s = read_frame(f, true);
    const colour_items c = shape_colours(f);
    std::mt19937_64 color_random = field_rng(f);
    for (std::int64_t rep_no = 1; rep_no <= s.rep_count; ++rep_no) {
        f.pdf.save_state();
        field_frame p{s.pos_x, s.pos_y, number_value(f.cell(4)), 0, 0};
        if (kind == shape_kind::rectangle) {
            p = box_placement(f, s, true);
        } else {
            // A circle stands centred on its anchor unless the cell names a side.
            const QString align = f.cell(3);
            const QChar first = align.isEmpty() ? QChar() : align.front().toUpper();
            p.shift_x = first == u'L' ? s.shape_w / 2 : first == u'R' ? -s.shape_w / 2 : 0;
            const QString rest = align.mid(1);
            if (rest.compare(QLatin1String("B"), Qt::CaseInsensitive) == 0)
                p.shift_y = s.shape_h / 2;
            else if (rest.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0)
                p.shift_y = -s.shape_h / 2;
        }
        const double radius = corner_radius(f);
        auto outline = [&](engine::paint mode) {
            if (kind == shape_kind::rectangle)
                f.pdf.rounded_rectangle(0, 0, s.shape_w, s.shape_h, radius, mode);
            else
                f.pdf.chord(0, 0, s.shape_w, s.shape_h, 0, 360, mode);
        };
        if (is_gradient(c.fill)) {
            const gradient_items g(c.fill);
            const auto shadings = make_shadings(f, g, s, p, radius_rule::width_factor, true);
            const bool overprint = g.value(10) == QLatin1String("1");
            if (kind == shape_kind::rectangle)
                set_opacity(f, g.written_opacity(8), g.written_opacity(9), overprint);
            p.apply(f.pdf);
            // The outline colour goes before the path, which a colour change would end.
            const bool stroked = set_outline_colour(f, g);
            outline(engine::paint::none);
            f.pdf.clip(engine::clip_rule::nonzero, stroked ? engine::paint::fill_stroke : engine::paint::none);
            if (kind == shape_kind::circle)
                set_opacity(f, g.written_opacity(8), g.written_opacity(9), std::nullopt);
            paint_shadings(f, shadings);
        } else {
            set_plain_colours(f, c, color_random);
            p.apply(f.pdf);
            set_opacity(f, c.fill_alpha, c.stroke_alpha, c.overprint);
            f.pdf.set_line_width(c.line_width);
            const engine::paint mode = plain_paint(c);
            if (mode != engine::paint::none)
                outline(mode);
        }
        f.pdf.restore_state();
        s.pos_x += s.rep_dx;
        s.pos_y += s.rep_dy;
    }
}

// A Line's or Tick's gradient: a W x H box filled with the shadings.
void write_gradient_box(field_call& f, const shape_frame& s, const gradient_items& g, bool line)
{
    const field_frame p = box_placement(f, s, true);
    const auto shadings =
        make_shadings(f, g, s, p, line ? radius_rule::half_diagonal : radius_rule::width_factor, !line);
    // As every gradient: an opacity item written empty is 0 %, one the setting lacks 100 %.
    const double fill_alpha = g.written_opacity(8), stroke_alpha = g.written_opacity(9);
    if (!line)
        set_opacity(f, fill_alpha, stroke_alpha, g.value(10) == QLatin1String("1"));
    p.apply(f.pdf);
    const bool stroked = line && set_outline_colour(f, g);
    f.pdf.rounded_rectangle(0, 0, s.shape_w, s.shape_h, corner_radius(f), engine::paint::none);
    if (line) {
        // Without an outline colour the bar is filled in the fill colour in force.
        f.pdf.clip(engine::clip_rule::nonzero, stroked ? engine::paint::fill_stroke : engine::paint::fill);
        set_opacity(f, fill_alpha, stroke_alpha, std::nullopt);
    } else {
        f.pdf.clip(engine::clip_rule::nonzero, engine::paint::none);
    }
    paint_shadings(f, shadings);
}

void set_dash(field_call& f)
{
    const QString cell = f.cell(6);
    if (cell.isEmpty()) {
        f.pdf.set_dash(std::string_view(), 0);
        return;
    }
    const QString pattern = cell.section(u',', 0, 0);
    const QString unit = f.job.pref_unit;
    const QString dash = core::to_points_text(number_value(pattern.section(u' ', 0, 0)), unit);
    const QString gap_word = pattern.section(u' ', 1, 1);
    // "?" leaves the rest of the page height after two dashes.
    const QString gap = gap_word == QLatin1String("?") ? number_text(f.ph - 2 * number_value(dash))
                                                        : core::to_points_text(number_value(gap_word), unit);
    const double phase = static_cast<double>(
        whole_number(number_value(core::to_points_text(number_value(cell.section(u',', 1, 1)), unit))));
    f.pdf.set_dash((dash + u' ' + gap).toStdString(), phase);
}

void write_line_or_tick(field_call& f, bool line)
{
    shape_frame s = read_frame(f, line);
    const colour_items c = shape_colours(f);
    std::mt19937_64 color_random = field_rng(f);
    const QString mark = f.cell(7);
    for (std::int64_t rep_no = 1; rep_no <= s.rep_count; ++rep_no) {
        f.pdf.save_state();
        if (is_gradient(c.fill)) {
            write_gradient_box(f, s, gradient_items(c.fill), line);
        } else {
            set_plain_colours(f, c, color_random);
            box_placement(f, s, !line).apply(f.pdf);
            set_opacity(f, c.fill_alpha, c.stroke_alpha, c.overprint);
            if (line && is_none(c.stroke)) {
                // A line is only its stroke: "None" draws nothing (it would be stroked in
                // whatever colour is in force).
            } else if (line) {
                // Width and dash go before the path: a state change inside a path would
                // end it unpainted.
                f.pdf.set_line_width(c.line_width);
                set_dash(f);
                f.pdf.move_to(0, 0);
                f.pdf.line_to(s.shape_w, 0);
                f.pdf.paint_path(engine::paint::stroke);
            } else {
                f.pdf.set_line_width(c.line_width);
                const bool filled_mark = mark.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0 ||
                                         mark.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0;
                if (is_none(filled_mark ? c.fill : c.stroke)) {
                    // A square or disc is only its fill, a cross or check mark only its
                    // stroke: "None" there puts no ink (not the colour in force).
                } else if (mark.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0) {
                    f.pdf.move_to(0, 0);
                    f.pdf.line_to(s.shape_w, s.shape_h);
                    f.pdf.move_to(0, s.shape_h);
                    f.pdf.line_to(s.shape_w, 0);
                    f.pdf.paint_path(engine::paint::stroke);
                } else if (mark.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0) {
                    f.pdf.rectangle(0, 0, s.shape_w, s.shape_h, engine::paint::fill);
                } else if (mark.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0) {
                    f.pdf.circle(s.shape_w / 2, s.shape_h / 2, s.shape_w / 2, engine::paint::fill);
                } else {
                    // A check mark: from half the width up the left edge, down, then up
                    // to the top-right corner.
                    f.pdf.move_to(0, s.shape_w / 2);
                    f.pdf.line_to(s.shape_w / 3, 0);
                    f.pdf.line_to(s.shape_w, s.shape_h);
                    f.pdf.paint_path(engine::paint::stroke);
                }
            }
        }
        f.pdf.restore_state();
        s.pos_x += s.rep_dx;
        s.pos_y += s.rep_dy;
    }
}

} // namespace

void write_var_rect(field_call& f)
{
    write_box_shape(f, shape_kind::rectangle);
}

void write_var_circle(field_call& f)
{
    write_box_shape(f, shape_kind::circle);
}

void write_var_line(field_call& f)
{
    write_line_or_tick(f, true);
}

void write_var_tick(field_call& f)
{
    write_line_or_tick(f, false);
}

} // namespace vd
