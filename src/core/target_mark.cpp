#include "core/target_mark.h"

#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace core {

namespace {

// The four numbers of a CMYK text, each read by its number value.
std::array<double, 4> cmyk_of(const QString& text)
{
    const QStringList parts = text.split(u' ');
    std::array<double, 4> values{};
    for (int i = 0; i < 4; ++i)
        values[static_cast<std::size_t>(i)] = number_value(parts.value(i));
    return values;
}

// Millimetres as the marks pass them: rounded to two decimals in points.
double mm_points(double mm)
{
    return number_value(mm_to_points_text(mm));
}

double mm_points_fixed(double mm)
{
    return number_value(mm_to_points_fixed(mm));
}

} // namespace

void draw_target_mark(engine::pdf_engine& pdf, double x, double y, double angle, double margin)
{
    static const char* const patch_colours[12] = {"1 0 0 0",       "0 1 0 0",  ".65 .57 .5 0", "0 0 0 .7",
                                                  "0 0 1 0",       "0 0 0 1",  ".5 0 0 0",     "0 .5 0 0",
                                                  ".27 .20 .18 0", "0 0 0 .3", "0 0 .5 0",     "0 0 0 .5"};

    pdf.save_state();
    pdf.translate(x, y);
    double reach_base = x;
    if (angle == 90.0 || angle == 180.0) {
        pdf.rotate(angle, 0, 0);
        reach_base = y;
    }
    // A reach that is no number draws no patch; a huge one is held to a strip of a few
    // hundred metres so that a wrong margin cannot run the loop forever.
    double reach = reach_base - margin;
    if (!std::isfinite(reach))
        reach = 0;
    reach = std::min(reach, 1.0e6);
    const engine::device_space old_space = pdf.color_space();
    if (old_space != engine::device_space::cmyk)
        pdf.set_color_space(engine::device_space::cmyk);

    const auto registration = cmyk_of(QStringLiteral("1 1 1 1"));
    pdf.set_stroke_color(std::span<const double>(registration));
    pdf.set_line_width(0.25);
    pdf.circle(0, 0, mm_points(1.5), engine::paint::stroke);
    const double arm = mm_points(2);
    pdf.move_to(-arm, 0);
    pdf.line_to(arm, 0);
    pdf.move_to(0, -arm);
    pdf.line_to(0, arm);
    pdf.paint_path(engine::paint::stroke);

    const double size = mm_points(4);
    const double py = mm_points_fixed(-2);
    // Left row: the outer (left) edge of each patch is tested against the reach.
    double px = mm_points_fixed(-9);
    for (int i = 0; std::fabs(px) <= reach; i = (i + 1) % 12) {
        const auto colour = cmyk_of(QLatin1String(patch_colours[i]));
        pdf.set_fill_color(std::span<const double>(colour));
        pdf.rectangle(px, py, size, size, engine::paint::fill);
        px -= size;
    }
    // Right row: the outer (right) edge is px + size.
    px = mm_points_fixed(5);
    for (int i = 0; std::fabs(px + size) <= reach; i = (i + 1) % 12) {
        const auto colour = cmyk_of(QLatin1String(patch_colours[i]));
        pdf.set_fill_color(std::span<const double>(colour));
        pdf.rectangle(px, py, size, size, engine::paint::fill);
        px += size;
    }
    pdf.set_color_space(old_space);
    pdf.restore_state();
}

void draw_target_mark(double x, double y, double angle, double margin)
{
    if (shared_pdf)
        draw_target_mark(*shared_pdf, x, y, angle, margin);
}

void rotate_page_coords(engine::pdf_engine& pdf, std::int64_t angle, double width, double height)
{
    switch (angle) {
    case 90: pdf.rotate(90, height, 0); break;
    case 180: pdf.rotate(180, width, height); break;
    case 270: pdf.rotate(270, 0, width); break;
    default: break;
    }
}

void rotate_page_coords(std::int64_t angle, double width, double height)
{
    if (shared_pdf)
        rotate_page_coords(*shared_pdf, angle, width, height);
}

} // namespace core
