/*
 * Finds a preset by name, splits its setting text into key and value items, and applies them to a
 * window's fields or to a plate. For a sheet, control runs from apply_sheet_preset through
 * sheet_values, find_preset and sheet_preset_values to apply_sheet_values, while a plate's setting
 * goes straight to apply_plate_items. Both paths read their items through preset_items and carry
 * the last unit seen along the walk, so the order of the items matters.
 */
#include "imposition/nup/nup_presets.h"

#include "core/color_pickers.h"
#include "core/length_fields.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "ui/ui.h"

namespace imposition {

namespace {

bool same(const QString& a, const QString& b, Qt::CaseSensitivity cs = Qt::CaseInsensitive)
{
    return a.compare(b, cs) == 0;
}

// A preset value with its unit appended, in the window's unit: "320" in "mm"
// gives "320.00"; a value with no unit before it is taken as it stands.
QString preset_length(const QString& value, const QString& unit, const QString& into)
{
    return core::convert_typed_length(value + unit, 2, into);
}

} // namespace

std::optional<QString> find_preset(const QStringList& names, const QStringList& settings, const QString& name,
                                   Qt::CaseSensitivity cs)
{
    // The two lists are paired by index. Stopping at the shorter one makes a name without a
    // setting count as not found.
    for (qsizetype i = 0; i < names.size() && i < settings.size(); ++i)
        if (same(names[i], name, cs))
            return settings[i];
    return std::nullopt;
}

QList<preset_item> preset_items(const QString& setting, const QString& name, Qt::CaseSensitivity cs)
{
    QList<preset_item> items;
    for (const QString& line : core::split_lines(setting)) {
        const QStringList fields = line.split(QLatin1Char(':'));
        // A line without a colon is skipped, blank ones included. For the name "A", the line
        // "A:bleed:3:9" gives key "bleed" and value "3", and "A:bleed" gives an empty value.
        if (fields.size() < 2 || !same(fields[0], name, cs))
            continue;
        items.append({fields[1], fields.size() > 2 ? fields[2] : QString()});
    }
    return items;
}

QList<preset_item> sheet_preset_values(const QString& setting, const QString& name, const QString& into,
                                       Qt::CaseSensitivity cs)
{
    static const QStringList lengths = {"sh_wd", "sh_ht", "prt_wd", "prt_ht", "bleed", "bleed_length", "bleed_offset"};
    QList<preset_item> out;
    QString unit;
    for (const preset_item& item : preset_items(setting, name, cs)) {
        // The lower-case key is also what goes out, so "SH_WD" both matches the list above and
        // names the field "sh_wd" that apply_sheet_values looks up.
        const QString key = cs == Qt::CaseSensitive ? item.key : item.key.toLower();
        if (key == "pref_unit")
            unit = item.value;
        else if (lengths.contains(key))
            out.append({key, preset_length(item.value, unit, into)});
        else if (key == "left_margin" || key == "bottom_margin")
            out.append({key, item.value.isEmpty() ? QString() : preset_length(item.value, unit, into)});
        else if (key == "cut_mark_color")
            out.append({key, item.value});
    }
    return out;
}

QList<preset_item> custom_sheet_values(custom_print print)
{
    // These texts do not pass through preset_length: apart from the bleed and the empty margins,
    // they keep their unit attached.
    const QString print_width = print == custom_print::nup ? QStringLiteral("310.00mm") : QStringLiteral("315.00mm");
    return {{"sh_wd", "320.00mm"},      {"sh_ht", "475.00mm"},      {"prt_wd", print_width}, {"prt_ht", "450.00mm"},
            {"left_margin", ""},        {"bottom_margin", ""},      {"bleed", "0.00"},      {"bleed_length", "1.00mm"},
            {"bleed_offset", "1.00mm"}, {"cut_mark_color", "Black"}};
}

plate_items_applied apply_plate_items(plate_values& plate, const QString& setting, const QString& name,
                                      Qt::CaseSensitivity cs)
{
    plate_items_applied applied;
    // The width waits here for the height item. With mm throughout, "pl_wd" 510 and then "pl_ht"
    // 400 give the caption "510.00x400.00"; with the height first, the caption starts at the "x".
    QString unit, width;
    for (const preset_item& item : preset_items(setting, name, cs)) {
        const QString key = cs == Qt::CaseSensitive ? item.key : item.key.toLower();
        if (key == "pref_unit") {
            unit = item.value;
            continue;
        }
        double* const target = key == "pl_wd"   ? &plate.pl_x
                               : key == "pl_ht" ? &plate.pl_y
                               : key == "pl_o"  ? &plate.pl_o
                               : key == "pl_g"  ? &plate.pl_g
                                                : nullptr;
        // Unknown keys leave before anything is written or flagged, so applied.lengths means that
        // at least one of the four lengths was set.
        if (!target)
            continue;
        const QString length = preset_length(item.value, unit, {});
        *target = core::number_value(length);
        applied.lengths = true;
        // The caption shows two decimals, also for a replay's finer lengths.
        const QString shown = length.isEmpty() ? length : core::fixed_decimal_text(*target, 2);
        if (key == "pl_wd") {
            width = shown;
        } else if (key == "pl_ht") {
            plate.caption = width + "x" + shown;
            applied.caption = true;
        }
    }
    return applied;
}

std::optional<QList<preset_item>> sheet_values(const QString& name, Qt::CaseSensitivity cs)
{
    // Tested before the lists, so a listed preset called "Custom" is not reached from here.
    if (same(name, "Custom", cs))
        return custom_sheet_values();
    const auto setting = find_preset(core::sheet_names, core::sheet_settings, name, cs);
    if (!setting)
        return std::nullopt;
    // The name is needed again because a setting text can also hold items of other presets, which
    // preset_items filters out.
    return sheet_preset_values(*setting, name, {}, cs);
}

bool apply_sheet_preset(ui::window& window, const QString& name, Qt::CaseSensitivity cs)
{
    // The values are complete before the window is touched, so an unknown name leaves its fields
    // as they were.
    const auto values = sheet_values(name, cs);
    if (!values)
        return false;
    apply_sheet_values(window, *values);
    return true;
}

void apply_sheet_values(ui::window& window, const QList<preset_item>& values)
{
    for (const preset_item& item : values) {
        if (item.key == "cut_mark_color")
            core::color_picker::of(window.popup("cut_color_picker"))->set_color(item.value);
        else if (ui::text_field* f = window.find<ui::text_field>(item.key))
            f->set_text(item.value);
    }
}

} // namespace imposition
