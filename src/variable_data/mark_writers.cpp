// The "OPA", "L MARK" and "TOYO" fields: register marks in the four corners of the area,
// drawn by the imposition tools' own routine so both place them alike (the L mark's dash
// is 5 mm there). Side and Top are distances from the edges, their signs dropped.
#include "variable_data/graphic_writers.h"

#include "imposition/common/printer_marks.h"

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

} // namespace

void write_opa(field_call& f)
{
    write_corner_marks(f, imposition::opa_kind::circle);
}

void write_l_mark(field_call& f)
{
    write_corner_marks(f, imposition::opa_kind::l_marks);
}

void write_toyo(field_call& f)
{
    write_corner_marks(f, imposition::opa_kind::toyo);
}

} // namespace vd
