#include "pagetools/shapes/shapes_writer.h"

#include <QFileInfo>
#include <cmath>

#include "core/text_helpers.h"
#include "engine/pdf_engine.h"
#include "pagetools/common/page_choice.h"

namespace pagetools {

namespace {

// A place typed from the near edge, or from the far edge when its text begins with "-"
// ("-0" is the far edge itself; a blank before the sign keeps the near edge); nothing
// typed is the page's middle.
// A line goes by its angle when the angle field holds anything (a text without a number
// is the angle 0), else to its end point.
bool line_has_angle(const shapes_settings& s)
{
    return s.p_a || !s.p_a_text.isEmpty();
}

double edge_place(const std::optional<double>& v, const QString& typed, double extent)
{
    if (typed.isEmpty())
        return !v ? extent / 2 : std::signbit(*v) ? extent + *v : *v;
    const double d = v.value_or(0);
    return typed.startsWith(u'-') ? extent + d : d;
}

} // namespace

shape_frame shape_geometry(const shapes_settings& s, double page_w, double page_h)
{
    shape_frame f;
    f.x = edge_place(s.p_x1, s.p_x1_text, page_w);
    f.y = edge_place(s.p_y1, s.p_y1_text, page_h);
    f.r = s.p_r.value_or(0);
    const double x2 = s.p_x2.value_or(0), y2 = s.p_y2.value_or(0);
    switch (s.line_box) {
    case shape_kind::line:
        if (line_has_angle(s)) {
            // The end point's offsets from the origin, signed, in the turned frame.
            f.w = x2;
            f.h = y2;
            f.angle = s.p_a.value_or(0);
        } else {
            // Along the way to the end point; the box is as high as the line is thick.
            const double dx = edge_place(s.p_x2, s.p_x2_text, page_w) - f.x,
                         dy = edge_place(s.p_y2, s.p_y2_text, page_h) - f.y;
            f.w = std::hypot(dx, dy);
            f.h = s.p_t.value_or(0);
            f.angle = std::atan2(dy, dx) * 180 / M_PI;
        }
        break;
    case shape_kind::box:
        f.w = x2;
        f.h = y2;
        f.angle = s.p_a.value_or(0);
        break;
    case shape_kind::circle: f.w = f.h = 2 * std::abs(x2); break;
    case shape_kind::oval:
        f.w = std::abs(x2);
        f.h = std::abs(y2);
        break;
    case shape_kind::triangle:
        f.w = std::abs(x2);
        f.h = std::abs(y2);
        f.angle = s.p_a.value_or(0);
        break;
    case shape_kind::none: break;
    }
    return f;
}

namespace {

class shape_painter {
public:
    shape_painter(const shapes_settings& s, engine::pdf_engine& pdf) : s_(s), pdf_(pdf) {}
    void draw(const shape_frame& f, double page_h);

private:
    void outline(const shape_frame& f, engine::paint mode);
    void set_dash(double page_h);

    const shapes_settings& s_;
    engine::pdf_engine& pdf_;
};

void shape_painter::outline(const shape_frame& f, engine::paint mode)
{
    switch (s_.line_box) {
    case shape_kind::line:
        if (mode == engine::paint::none) { // a gradient line fills its box
            pdf_.rounded_rectangle(0, 0, f.w, f.h, f.r, mode);
            return;
        }
        pdf_.move_to(0, 0);
        pdf_.line_to(f.w, line_has_angle(s_) ? f.h : 0); // a line to its end point runs along the frame
        pdf_.paint_path(engine::paint::stroke);
        break;
    case shape_kind::box: pdf_.rounded_rectangle(0, 0, f.w, f.h, f.r, mode); break;
    case shape_kind::circle: pdf_.circle(f.w / 2, f.w / 2, f.w / 2, mode); break;
    case shape_kind::oval: pdf_.chord(f.w / 2, f.h / 2, f.w, f.h, 0, 360, mode); break;
    case shape_kind::triangle: pdf_.triangle(0, 0, f.w, 0, f.w / 2, f.h, mode); break;
    case shape_kind::none: break;
    }
}

// A dash that would draw nothing or is not a dash (no length, a negative gap) draws solid.
void shape_painter::set_dash(double page_h)
{
    if (!s_.dash)
        return;
    const dash_style& d = s_.dash_string;
    const double gap = d.gap_fills_page ? page_h - 2 * d.dash : d.gap;
    if (d.dash < 0 || gap < 0 || d.dash + gap <= 0)
        return;
    const double pattern[] = {d.dash, gap};
    pdf_.set_dash(pattern, std::max(0.0, std::trunc(d.phase))); // the phase in whole points
}

void shape_painter::draw(const shape_frame& f, double page_h)
{
    const bool is_line = s_.line_box == shape_kind::line;
    const bool gradient = s_.fill_col.what == paint_colour::kind::gradient;
    const bool fill = !is_line && s_.fill_col.painted() && !gradient;
    // A line is always stroked: outlined in "None", in no ink (it knocks out what is under it).
    const bool stroke = s_.stroke_col.painted() || is_line;
    if (!gradient && !fill && !stroke)
        return; // nothing would show
    pdf_.save_state();
    pdf_.translate(f.x, f.y);
    pdf_.rotate(f.angle);
    // The anchor: the first letter across the width, the second across the height.
    static const char* codes[] = {"LB", "CB", "RB", "LC", "CC", "RC", "LT", "CT", "RT"};
    const int row = s_.anchor;
    const QString code = is_line ? QString(row == 1   ? "CB"
                                           : row == 2 ? "RB"
                                                      : "LB")
                                 : QString(row >= 0 && row < 9 ? codes[row] : "LB");
    const double h = s_.line_box == shape_kind::circle ? f.w : f.h;
    pdf_.translate(code[0] == u'C'   ? -f.w / 2
                   : code[0] == u'R' ? -f.w
                                     : 0,
                   code[1] == u'C'   ? -h / 2
                   : code[1] == u'T' ? -h
                                     : 0);
    // An empty opacity field is no opacity at all.
    set_paint_opacity(pdf_, fill || gradient, s_.fill_opacity.value_or(0), stroke && !gradient,
                      s_.stroke_opacity.value_or(0));
    pdf_.set_line_width(s_.p_t.value_or(0));
    if (gradient) {
        // The gradient is laid out in the shape's own coordinates and painted through its
        // outline, so it turns with the shape.
        outline(f, engine::paint::none);
        pdf_.clip(engine::clip_rule::nonzero);
        const gradient_stops& stops = s_.gradient_box;
        if (!s_.linear) {
            // Radial unless Linear is ticked: rings of a radius the field's factor of half
            // the width (an empty field gives none).
            paint_radial(pdf_, stops, f.w / 2, h / 2, std::max(0.0, s_.ang_rad.value_or(0)) * f.w / 2);
        } else {
            // The angle as typed: 0 and 180 along the bottom edge, 90 and 270 up the
            // height, the last two with the stops mirrored; any other text paints nothing.
            const QString angle = s_.ang_text;
            if (angle == u"0")
                paint_axial(pdf_, stops, 0, 0, f.w, 0, false);
            else if (angle == u"90")
                paint_axial(pdf_, stops, 0, 0, 0, h, false);
            else if (angle == u"180")
                paint_axial(pdf_, reversed_stops(stops), 0, 0, f.w, 0, false);
            else if (angle == u"270")
                paint_axial(pdf_, reversed_stops(stops), 0, 0, 0, h, false);
        }
        pdf_.restore_state();
        return;
    }
    // Any word but "None" ("Random", "Gradient" for the outline) is no colour: no ink.
    const auto ink = [](const paint_colour& c) {
        return c.what == paint_colour::kind::cmyk ? c.cmyk : std::array<double, 4>{};
    };
    if (fill)
        pdf_.set_fill_color(ink(s_.fill_col));
    if (stroke)
        pdf_.set_stroke_color(ink(s_.stroke_col));
    set_dash(page_h);
    outline(f, fill && stroke ? engine::paint::fill_stroke : fill ? engine::paint::fill : engine::paint::stroke);
    pdf_.restore_state();
}

} // namespace

namespace {

// The shape and its repeated copies on the page just placed, of pg_width by pg_height
// points.
void draw_shapes(const shapes_settings& s, engine::pdf_engine& pdf, std::int64_t copies, double pg_width,
                 double pg_height)
{
    const shape_frame first = shape_geometry(s, pg_width, pg_height);
    shape_painter painter(s, pdf);
    for (std::int64_t k = 0; k < copies; ++k) {
        shape_frame f = first;
        f.x += double(k) * s.r_x.value_or(0);
        f.y += double(k) * s.r_y.value_or(0);
        painter.draw(f, pg_height);
    }
}

} // namespace

toolkit::write_result write_shapes(const shapes_settings& s, engine::pdf_engine& pdf, const QString& input,
                                   const toolkit::reporter& report, const QStringList& run_inputs)
{
    return toolkit::write_output(pdf, input, shapes_suffix, run_inputs,
                                 [&](engine::pdf_engine& pdf, int n, toolkit::build_result& out) {
        // The whole part of the repeat count gives the extra copies; a count below 0 draws
        // none at all, not even the first.
        const std::int64_t extra = std::max<std::int64_t>(0, s.r_n.value_or(0));
        const std::int64_t copies = s.r_count.value_or(0) < 0 ? 0 : extra + 1;
        if (extra >= max_shape_copies) {
            out.error = "At most " + QString::number(max_shape_copies) + " copies of a shape can be drawn on a page.";
            return false;
        }
        // A list of none of the pages copies them all without shapes, told.
        const page_choice chosen(false, s.pg_no, n);
        chosen.tells(input, out, QStringLiteral("no shape is drawn"));
        // The window shows "Reading PDF" for the whole file and no progress bar.
        for (int page = 1; page <= n; ++page) {
            if (toolkit::cancelled(report, out))
                return false;
            toolkit::page_size shown;
            const engine::template_id t = begin_shown_page(pdf, page, shown);
            if (t < 0)
                return copy_failed(pdf, out);
            pdf.place_template(t, 0, 0, shown.width, shown.height);
            if (!chosen(page))
                continue;
            const double pg_width = shown.width, pg_height = shown.height;
            draw_shapes(s, pdf, copies, pg_width, pg_height);
        }
        out.pages = n;
        return true;
    });
}

} // namespace pagetools
