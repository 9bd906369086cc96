// The "OPA", "L MARK", "TOYO" and "VERTEX" fields: register marks in the corners or round
// the edges of the area, drawn by the imposition tools' own routine so both place them
// alike (the L mark's dash is 5 mm there). Side and Top are distances from the edges,
// their signs dropped.
#include "variable_data/graphic_writers.h"
#include "variable_data/text_field_common.h"

#include "core/units.h"
#include "imposition/common/printer_marks.h"
#include "imposition/common/text_values.h"
#include "variable_data/text_number.h"

namespace vd {

namespace {

void write_corner_marks(field_call& f, imposition::opa_kind kind)
{
    imposition::opa_spec s;
    s.kind = kind;
    s.sheet_width = s.print_width = f.pw;
    s.sheet_height = s.print_height = f.ph;
    s.side_margin = f.length(f.cell(1), false);
    s.top_margin = f.length(f.cell(2), false);
    // OPA: the dot's diameter and its white ring; L MARK and TOYO: the arm and line width.
    s.half_size = f.length(f.cell(5), false) / 2;
    s.white_margin = f.length(f.cell(6), false);
    imposition::draw_opa(f.pdf, s);
}

imposition::cmyk four_numbers(const QString& text)
{
    return imposition::cmyk_from_text(text);
}

} // namespace

// A frame of marks: "HxV" across and down, squares ("R") or discs ("C") of Size, each on
// a margin White wide; the mark and margin colours are the Color cell's two items. A
// header row of a layout frames the sheet's print area; any other row its own area.
void draw_vertex(field_call& f)
{
    const QString type = f.cell(9);
    imposition::opa_spec s;
    s.kind = imposition::opa_kind::rectangle;
    if (type.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0)
        s.round = true;
    else if (type.compare(QLatin1String("R"), Qt::CaseInsensitive) != 0)
        return;
    s.sheet_width = f.pw;
    s.sheet_height = f.ph;
    if (f.header && f.job.m_layout) {
        s.print_width = f.length(f.job.m_printx, false);
        s.print_height = f.length(f.job.m_printy, false);
    } else {
        s.print_width = f.pw - 2 * f.length(f.cell(1), false);
        s.print_height = f.ph - 2 * f.length(f.cell(2), false);
    }
    // A count above the marks' bound is logged and cut to it.
    const QString grid = f.cell(7);
    const auto count = [&f](const QString& t, const QString& what) {
        return bounded_count(f, static_cast<double>(whole_number(t)), what, imposition::max_mark_count);
    };
    s.across = count(grid.section(u'x', 0, 0, QString::SectionCaseInsensitiveSeps), QStringLiteral("Grid H"));
    s.up = count(grid.section(u'x', 1, 1, QString::SectionCaseInsensitiveSeps), QStringLiteral("Grid V"));
    // The Size is halved before it is converted: a square's side is twice the rounded half.
    s.half_size = number_value(core::to_points_text(number_value(f.cell(5)) / 2, f.job.pref_unit));
    s.white_margin = f.length(f.cell(6), false);
    const QString colours = f.cell(10);
    s.mark_colour = four_numbers(colours.section(u',', 0, 0));
    s.margin_colour = four_numbers(colours.section(u',', 1, 1));
    imposition::draw_opa(f.pdf, s);
}

void draw_opa(field_call& f)
{
    write_corner_marks(f, imposition::opa_kind::circle);
}

void draw_lmark(field_call& f)
{
    write_corner_marks(f, imposition::opa_kind::l_marks);
}

void draw_toyo(field_call& f)
{
    write_corner_marks(f, imposition::opa_kind::toyo);
}

} // namespace vd
