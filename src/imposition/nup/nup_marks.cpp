/*
 * Turns one nup_settings value into the cut-mark, OPA and plate descriptions, and checks the mark
 * counts. The settings are only read, and optional numbers left empty become 0. The result of
 * read_cut_values is handed to cut_style, so it has to be made first.
 */
#include "imposition/nup/nup_marks.h"

#include "imposition/common/text_values.h"

namespace imposition {

nup_cut_values read_cut_values(const nup_settings& s)
{
    nup_cut_values v;
    // With cut marks off the bleed is dropped too, even when the settings still hold one.
    if (!s.cut_marks)
        return v;
    v.bl = s.bleed.value_or(0);
    v.bll = s.bleed_length.value_or(0);
    v.blo = s.bleed_offset.value_or(0);
    return v;
}

cut_mark_style cut_style(const nup_settings& s, const nup_cut_values& cut, bool turned)
{
    cut_mark_style style;
    style.color = cmyk_from_text(s.cut_mark_color);
    style.bleed = cut.bl;
    style.length = cut.bll;
    style.offset = cut.blo;
    style.inner = s.inner;
    style.fold_h = s.fold_h.value_or(0);
    style.fold_v = s.fold_v.value_or(0);
    const double spine = s.spine.value_or(0);
    // A negative spine counts as none; a spine of 12 gives 6 on either side.
    style.half_spine = spine > 0 ? spine / 2 : 0;
    style.turned = turned;
    return style;
}

bool opa_wanted(const nup_settings& s)
{
    return s.rect || s.circle || s.lmark || s.toyo;
}

opa_spec opa_from_settings(const nup_settings& s, double sheet_width, double sheet_height, double print_width,
                           double print_height)
{
    opa_spec o;
    // Toyo is also what comes out when nothing is ticked, so opa_wanted has to be asked first.
    o.kind = s.rect ? opa_kind::rectangle : s.circle ? opa_kind::circle : s.lmark ? opa_kind::l_marks : opa_kind::toyo;
    o.sheet_width = sheet_width;
    o.sheet_height = sheet_height;
    o.print_width = print_width;
    o.print_height = print_height;
    o.side_margin = s.s_margin.value_or(0);
    o.top_margin = s.t_margin.value_or(0);
    o.across = s.s_marks.value_or(0);
    o.up = s.t_marks.value_or(0);
    // The diameter is halved, then converted from s.unit; the margins above are passed on as
    // stored.
    o.half_size = number_points(s.opa_dia.value_or(0) / 2, s.unit);
    o.white_margin = s.w_margin.value_or(0);
    return o;
}

plate_spec plate_from_settings(const nup_settings& s)
{
    if (s.plate_names <= 0)
        return {};
    return plate_in_points(s.pl_x, s.pl_y, s.pl_o, s.pl_g, s.unit);
}

QString check_mark_counts(const nup_settings& s)
{
    QString problem;
    if (s.cut_marks)
        problem = fold_count_problem(s.fold_h.value_or(0), s.fold_v.value_or(0));
    // These counts are tested only for the rectangle kind, and an earlier fold message stands.
    if (problem.isEmpty() && s.rect) {
        problem = mark_count_problem(QStringLiteral("Hor. Marks"), s.s_marks.value_or(0));
        if (problem.isEmpty())
            problem = mark_count_problem(QStringLiteral("Ver. Marks"), s.t_marks.value_or(0));
    }
    return problem;
}

} // namespace imposition
