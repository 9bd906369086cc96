#include "imposition/nup/nup_marks.h"

#include "imposition/common/text_values.h"

namespace imposition {

nup_cut_values read_cut_values(const nup_settings& s)
{
    nup_cut_values v;
    if (!s.cut_marks)
        return v;
    v.bl = length_points(s.bleed, s.unit);
    v.bll = length_points(s.bleed_length, s.unit);
    v.blo = signed_length_points(s.bleed_offset, s.unit);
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
    style.fold_h = text_count(s.fold_h);
    style.fold_v = text_count(s.fold_v);
    style.half_spine = text_number(s.spine) > 0 ? length_points(s.spine, s.unit) / 2 : 0;
    style.turned = turned;
    return style;
}

bool opa_wanted(const nup_settings& s)
{
    return s.rect || s.circle || s.lmark || s.toyo;
}

opa_spec opa_from_settings(const nup_settings& s, double sheet_width, double sheet_height,
                           double print_width, double print_height)
{
    opa_spec o;
    o.kind = s.rect     ? opa_kind::rectangle
             : s.circle ? opa_kind::circle
             : s.lmark  ? opa_kind::l_marks
                        : opa_kind::toyo;
    o.sheet_width = sheet_width;
    o.sheet_height = sheet_height;
    o.print_width = print_width;
    o.print_height = print_height;
    o.side_margin = length_points(s.s_margin, s.unit);
    o.top_margin = length_points(s.t_margin, s.unit);
    o.across = text_count(s.s_margin);
    o.up = text_count(s.t_margin);
    o.half_size = number_points(text_number(s.opa_dia) / 2, s.unit);
    o.white_margin = length_points(s.w_margin, s.unit);
    return o;
}

plate_spec plate_from_settings(const nup_settings& s)
{
    plate_spec p;
    if (s.plate_names <= 0)
        return p;
    p.width = number_points(s.pl_x, s.unit);
    p.height = number_points(s.pl_y, s.unit);
    p.offset = number_points(s.pl_o, s.unit);
    p.gripper = number_points(s.pl_g, s.unit);
    return p;
}

QString check_mark_counts(const nup_settings& s)
{
    const auto too_many = [](const QString& label) {
        return label + QStringLiteral(" asks for more than ") + QString::number(max_mark_count) +
               QStringLiteral(" marks.");
    };
    if (s.cut_marks) {
        if (text_count(s.fold_h) > max_mark_count)
            return too_many(QStringLiteral("Folds H"));
        if (text_count(s.fold_v) > max_mark_count)
            return too_many(QStringLiteral("Folds V"));
    }
    if (s.rect) {
        if (text_count(s.s_margin) > max_mark_count)
            return too_many(QStringLiteral("Hor. Marks"));
        if (text_count(s.t_margin) > max_mark_count)
            return too_many(QStringLiteral("Ver. Marks"));
    }
    return {};
}

} // namespace imposition
