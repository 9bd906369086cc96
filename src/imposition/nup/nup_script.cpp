#include "imposition/nup/nup_script.h"

#include <QRegularExpression>
#include <cmath>

#include "core/text_helpers.h"

namespace imposition {

const std::vector<nup_item>& nup_record_items()
{
    using k = nup_item_kind;
    static const std::vector<nup_item> items = {
        {"plate_names", k::menu},      {"set_names", k::menu},         {"unit", k::menu},
        {"auto", k::check},            {"sh_wd", k::length},           {"sh_ht", k::length},
        {"prt_wd", k::length},         {"prt_ht", k::length},          {"flexible_height", k::check},
        {"bleed", k::length},          {"fold_h", k::text},            {"fold_v", k::text},
        {"bleed_length", k::length},   {"bleed_offset", k::length},    {"spine", k::length},
        {"cut_color_picker", k::menu}, {"cut_mark_color", k::text},    {"job_color_picker", k::menu},
        {"job_color", k::text},        {"rows", k::text},              {"columns", k::text},
        {"fit_page", k::check},        {"c_hor", k::check},            {"c_ver", k::check},
        {"equal_margins", k::check},   {"scale_x", k::text},           {"scale_y", k::text},
        {"percent", k::check},         {"xg", k::length},              {"yg", k::length},
        {"left_margin", k::length},    {"bottom_margin", k::length},   {"r_mark", k::check},
        {"r_offset", k::length},       {"top_strip", k::check},        {"plate_desc", k::text},
        {"plate_desc_size", k::text},  {"job_desc", k::text},          {"job_location", k::menu},
        {"job_desc_size", k::text},    {"mixed", k::check},            {"flip_back", k::check},
        {"auto_rotate", k::check},     {"head", k::check},             {"rotate_alternate", k::check},
        {"turn", k::check},            {"tumble", k::check},           {"duplex", k::check},
        {"fill_blanks", k::check},     {"cg", k::length},              {"cut_marks", k::check},
        {"inner", k::check},           {"rect", k::check},             {"circle", k::check},
        {"lmark", k::check},           {"toyo", k::check},             {"opa_dia", k::length},
        {"s_margin", k::length},       {"t_margin", k::length},        {"w_margin", k::length},
        {"place_template", k::check},  {"sheet_outline", k::check},    {"side_lay", k::check},
        {"sheet_centre", k::check},    {"align_gripper", k::check},
    };
    return items;
}

const nup_item* find_nup_item(const QString& key)
{
    for (const nup_item& item : nup_record_items())
        if (key.compare(QLatin1String(item.key), Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

QString recorded_length(const QString& text, const QString& unit)
{
    static const QRegularExpression number(QStringLiteral("^\\s*-?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (unit.isEmpty() || !number.match(text).hasMatch())
        return text;
    return text.trimmed() + unit;
}

int recorded_row(const QString& value)
{
    const double row = std::trunc(core::number_value(value));
    if (row > 1e6 || row < -1e6)
        return -2; // out of every menu's range
    return static_cast<int>(row);
}

} // namespace imposition
