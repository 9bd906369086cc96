/*
 * Holds the split tool's list of stored settings and turns parts rows and script records into
 * typed values. A record is read in two passes: the table fills the plain fields, then the rows
 * are parsed with the value type found by the first pass.
 */
#include "pagetools/split/split_settings.h"

#include <cmath>

namespace pagetools {

std::vector<split_part> split_parts(const QStringList& rows, split_value type, const QString& unit)
{
    std::vector<split_part> parts;
    for (const QString& row : rows) {
        split_part part;
        part.left_out = row.startsWith(u'-');
        // For "?" and "-?" the value stays nullopt, which marks a share of the rest, unlike 0 for
        // an unreadable row.
        if (row != "?" && row != "-?") {
            // The parts and percentage lists hold plain numbers; any other type reads lengths.
            if (type == split_value::parts || type == split_value::percent) {
                // The sign only sets left_out: "-50" as a percentage gives value 50 with left_out
                // true.
                part.value = std::abs(toolkit::parse_number(row).value_or(0.0));
            } else {
                part.value = toolkit::parse_length(row, unit).value_or(0.0);
                part.in_unit = std::abs(toolkit::parse_length_in_unit(row, unit).value_or(0.0));
            }
        }
        parts.push_back(part);
    }
    return parts;
}

const toolkit::settings_table<split_settings>& split_table()
{
    using k = toolkit::setting_kind;
    using s = split_settings;
    // The order also serves a replay in the window, where the hor_ver handler resets direction and
    // the sides handler resets pg_no and ignore_other_pages: the controlling item has to come
    // first.
    static const toolkit::settings_table<s> table = {
        {"hor_ver", "hor_ver", k::flag_picks, toolkit::choice<&s::hor_ver>(), ui::no_index, 2},
        {"direction", "direction", k::flags, toolkit::choice<&s::direction>(), ui::no_index, 2},
        {"val_type_button", "val_type_button", k::flag_picks, toolkit::choice<&s::val_type>(), ui::no_index, 3},
        {"cover", "cover", k::check, &s::cover},
        {"olap", "olap", k::length, &s::olap},
        {"font_size", "font_size", k::number, &s::font_size},
        {"margin", "margin", k::length, &s::margin},
        {"desc", "desc", k::text, &s::desc},
        {"sides", "sides", k::flag_picks, toolkit::choice<&s::sides>(), ui::no_index, 4},
        {"pg_no", "pg_no", k::text, &s::pg_no},
        {"ignore_other_pages", "ignore_other_pages", k::check, &s::ignore_other_pages},
    };
    return table;
}

split_settings split_settings_from_record(const toolkit::script_record& record, const QString& unit)
{
    split_settings s;
    s.pref_unit = unit;
    toolkit::settings_from_record(split_table(), record, s, unit);
    QStringList rows;
    // Splitting an empty string would give one empty row, so an empty item is kept out and yields
    // no parts.
    if (const auto parts = record.value("parts"); parts && !parts->isEmpty())
        rows = parts->split(u',');
    s.parts = split_parts(rows, s.val_type, unit);
    return s;
}

} // namespace pagetools
