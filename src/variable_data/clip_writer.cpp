// The "Clip" field: adds an ellipse (or pie slices), a rectangle, a triangle, a regular
// polygon or a free path to the outline that a later "Set Clip" cuts the page to. It
// paints nothing.
#include "variable_data/graphic_writers.h"
#include "variable_data/template_eval.h"
#include "variable_data/text_field_common.h"
#include "variable_data/text_number.h"

#include <cmath>

namespace vd {

namespace {

// A position cell: empty is the middle, only a value below 0 counts from the far edge.
double clip_position(const field_call& f, const QString& cell, double extent)
{
    if (cell.isEmpty())
        return extent / 2;
    const double v = f.length(cell);
    return v < 0 ? v + extent : v;
}

void add_arcs(field_call& f, double x, double y, double w, double h)
{
    QStringList items = f.cell(7).split(u'|');
    for (QString& item : items)
        item = f.evaluated_text(item);
    for (const QString& item : items) {
        const double a = number_value(item.section(u',', 0, 0));
        const double b = number_value(item.section(u',', 1, 1));
        const double from = b == 0 ? 0 : a, to = b == 0 ? a : b;
        if (from == 0 && to == 360) {
            f.pdf.move_to(x + w / 2, y);
            f.pdf.arc(x, y, w, h, 0, 360);
        } else {
            f.pdf.move_to(x, y);
            f.pdf.arc(x, y, w, h, from, to);
            f.pdf.line_to(x, y);
        }
    }
}

void add_polygon(field_call& f, double x, double y)
{
    const double n = number_value(f.cell(5));
    // A side count past the bound draws that many edges and says so.
    const std::int64_t edges = bounded_count(f, n, QStringLiteral("Sides"));
    const double side = f.length(f.cell(6));
    const double turn = n != 0 ? 360 / n : 0;
    f.pdf.move_to(x, y);
    double heading = 0;
    for (std::int64_t k = 1; k <= edges; ++k) {
        x += core::cos_degrees(heading) * side;
        y += core::sin_degrees(heading) * side;
        f.pdf.line_to(x, y);
        heading += turn;
    }
}

// "M x y", "L x y", "RM dx dy", "RL dx dy", "AL angle length", "B1", "B2", "B3": items
// separated by "," and fields by single blanks, in page coordinates from (0, 0).
void add_path(field_call& f)
{
    double pen_x = 0, pen_y = 0;
    for (const QString& item : f.cell(7).split(u',')) {
        const QStringList fields = item.split(u' ');
        const QString word = fields.value(0).toUpper();
        auto p = [&](int i) { return f.length(fields.value(i)); };
        if (word == QLatin1String("M") || word == QLatin1String("L") || word == QLatin1String("RM") ||
            word == QLatin1String("RL")) {
            const bool relative = word.startsWith(u'R');
            const double x = (relative ? pen_x : 0) + p(1), y = (relative ? pen_y : 0) + p(2);
            if (word.endsWith(u'M'))
                f.pdf.move_to(x, y);
            else
                f.pdf.line_to(x, y);
            pen_x = x, pen_y = y;
        } else if (word == QLatin1String("AL")) {
            const double a = number_value(fields.value(1));
            pen_x += core::cos_degrees(a) * p(2);
            pen_y += core::sin_degrees(a) * p(2);
            f.pdf.line_to(pen_x, pen_y);
        } else if (word == QLatin1String("B1")) {
            f.pdf.curve_to_y(p(1), p(2), p(3), p(4));
            pen_x = p(3), pen_y = p(4);
        } else if (word == QLatin1String("B2")) {
            f.pdf.curve_to_v(p(1), p(2), p(3), p(4));
            pen_x = p(3), pen_y = p(4);
        } else if (word == QLatin1String("B3")) {
            f.pdf.curve_to(p(1), p(2), p(3), p(4), p(5), p(6));
            pen_x = p(5), pen_y = p(6);
        }
    }
}

} // namespace

void write_var_clip(field_call& f)
{
    const double w = std::abs(f.length(f.cell(5))), h = std::abs(f.length(f.cell(6)));
    double x = clip_position(f, f.cell(1), f.pw), y = clip_position(f, f.cell(2), f.ph);
    const QString shape = f.cell(9).toUpper();
    const QString align = f.cell(3).toUpper();
    const QChar a1 = align.isEmpty() ? QChar() : align.front(), a2 = align.isEmpty() ? QChar() : align.back();
    if (shape == QLatin1String("R") || shape == QLatin1String("T")) {
        x -= a1 == u'C' ? w / 2 : a1 == u'R' ? w : 0;
        y -= a2 == u'C' ? h / 2 : a2 == u'T' ? h : 0;
    } else if (shape == QLatin1String("C")) {
        x += a1 == u'L' ? w / 2 : a1 == u'R' ? -w / 2 : 0;
        y += a2 == u'B' ? h / 2 : a2 == u'T' ? -h / 2 : 0;
    }
    if (shape == QLatin1String("C")) {
        add_arcs(f, x, y, w, h);
    } else if (shape == QLatin1String("R")) {
        const double r = std::abs(f.length(f.cell(4)));
        if (r == 0)
            f.pdf.rectangle(x, y, w, h, engine::paint::none);
        else
            f.pdf.rounded_rectangle(x, y, w, h, r, engine::paint::none);
    } else if (shape == QLatin1String("T")) {
        f.pdf.move_to(x, y);
        f.pdf.line_to(x + w, y);
        f.pdf.line_to(x + w / 2, y + h);
        f.pdf.line_to(x, y);
    } else if (shape == QLatin1String("P")) {
        add_polygon(f, x, y);
    } else if (shape == QLatin1String("D")) {
        add_path(f);
    }
}

} // namespace vd
