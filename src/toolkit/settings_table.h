#pragma once
// A tool lists its settings once: one table of (record key, control, kind, member)
// drives the three copies a tool needs —
//
//   controls -> settings   read_controls(): a run copies its window into the typed
//                          settings struct that its writer takes (values parsed here,
//                          once, never inside a writer);
//   settings -> record     record_from_settings(): the script step a recording writes;
//   record   -> settings   settings_from_record(): a replayed or headless step, parsed
//                          the same way a window's controls are.
//
// A window that replays a record sets its controls from it with apply_to_controls(),
// in the record's order (each control's handler runs as for a user's change).
//
//   struct blank_settings { std::optional<std::int64_t> fblanks; ... };
//   const toolkit::settings_table<blank_settings>& blank_table()
//   {
//       using k = toolkit::setting_kind;
//       static const toolkit::settings_table<blank_settings> t = {
//           {"fblanks", "fblanks", k::count, &blank_settings::fblanks},
//           ...
//       };
//       return t;
//   }
//
// Kinds and what a member holds:
//   check      check box                     bool            "1" / "0"
//   radio      one button of a set (index)   bool            "1" / "0"
//   menu_row   popup menu: the row           int (-1 none)   the row number
//   menu_text  popup menu: the row's text    QString         the row number
//   text       text field as typed           QString         the text
//   count      text field: a whole number    optional<int64> the text; empty or no
//                                                            number -> nullopt
//   number     text field: a number          optional<double> likewise
//   length     text field in the window's    optional<double> points; the record holds
//              unit, sign dropped                              the text with the unit
//   signed_length  as length, sign kept      optional<double>   after a plain number
//   typed_number   as number, but only an    optional<double> the text
//                  empty field is nullopt
//   typed_length   as length, but only an    optional<double> as length
//                  empty field is nullopt
//   unit_number    text field in the window's optional<double> as length
//                  unit, kept as the number typed (not converted to points)
//
// A length or number whose text does not begin with a number ("", "?", "Auto", "max")
// is nullopt; the text itself stays in the control and the record, so a replay gives
// back exactly what was recorded. The typed_ kinds serve fields where an empty field
// means "none" and any other text was filled in: a text that does not begin with a
// number reads 0 there.
//
// A row marked `second_reading` reads a control that an earlier row already records,
// into another member (one field read both as a count and as a length, say, the
// writer choosing by another setting): it is read from the controls and from a record,
// but never written to a record nor applied to a control a second time.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "toolkit/script_record.h"
#include "ui/window.h"

namespace toolkit {

enum class setting_kind {
    check, radio, menu_row, menu_text, text, count, number, length, signed_length,
    typed_number, typed_length, unit_number
};

template <class S>
using setting_member = std::variant<bool S::*, int S::*, QString S::*, std::optional<std::int64_t> S::*,
                                    std::optional<double> S::*>;

template <class S>
struct setting {
    const char* key;     // the record key
    const char* control; // the control's registered name
    setting_kind kind;
    setting_member<S> member;
    int index = ui::no_index; // the member of a set (radio buttons)
    bool second_reading = false; // another reading of a control an earlier row records
};

template <class S>
using settings_table = std::vector<setting<S>>;

// ---- the parsing every kind shares (one length reader for every tool) -------------------

/// A length typed in `unit` into points, rounded to two decimals; a text ending in a
/// unit word ("12pt", "5 mm", "1in") is read in that unit. nullopt when the text does
/// not begin with a number. `keep_sign` false drops the sign.
std::optional<double> parse_length(const QString& text, const QString& unit, bool keep_sign = false);
/// The number a text begins with, or nullopt.
std::optional<double> parse_number(const QString& text);
/// The whole number a text begins with (fraction cut toward zero, clamped to the int64
/// range), or nullopt.
std::optional<std::int64_t> parse_count(const QString& text);
/// A menu row as a record holds it: the number the text begins with, its fraction dropped
/// toward zero; 0 when it does not begin with a number, -2 (no menu's row) when it is
/// out of every menu's range.
int parse_row(const QString& text);
/// A length as a record holds it: a plain number followed by `unit` ("320.00" in "mm"
/// -> "320.00mm"); any other text unchanged.
QString recorded_length(const QString& text, const QString& unit);
/// Points back into `unit` as a plain two-decimal text ("907.09" pt in "mm" -> "320.00").
QString length_text(double points, const QString& unit);
/// True for the kinds whose record holds the text with the unit after a plain number.
bool recorded_with_unit(setting_kind kind);

// ---- the three copies, driven by the table ----------------------------------------------

namespace detail {

struct value_text {
    setting_kind kind;
    QString text;  // a field's text, or "1"/"0", or a row number
};

// One control's value as text (the field's text, "1"/"0", a row number).
value_text control_text(const ui::window& w, const char* control, int index, setting_kind kind);
// Sets a control from a value text; a menu row out of range is passed over.
void set_control(ui::window& w, const char* control, int index, setting_kind kind, const QString& value);
// A value text into a member's type.
void parse_into(bool& out, const value_text& v, const QString& unit);
void parse_into(int& out, const value_text& v, const QString& unit);
void parse_into(QString& out, const value_text& v, const QString& unit);
void parse_into(std::optional<std::int64_t>& out, const value_text& v, const QString& unit);
void parse_into(std::optional<double>& out, const value_text& v, const QString& unit);
// A member's value as record text.
QString record_text(bool value, setting_kind kind, const QString& unit);
QString record_text(int value, setting_kind kind, const QString& unit);
QString record_text(const QString& value, setting_kind kind, const QString& unit);
QString record_text(const std::optional<std::int64_t>& value, setting_kind kind, const QString& unit);
QString record_text(const std::optional<double>& value, setting_kind kind, const QString& unit);

} // namespace detail

/// The window's controls into the settings struct; `unit` is the window's unit.
template <class S>
void read_controls(const ui::window& w, const settings_table<S>& table, S& s, const QString& unit)
{
    for (const setting<S>& row : table) {
        const detail::value_text v = detail::control_text(w, row.control, row.index, row.kind);
        std::visit([&](auto member) { detail::parse_into(s.*member, v, unit); }, row.member);
    }
}

/// The record of a settings struct, in table order.
template <class S>
script_record record_from_settings(const settings_table<S>& table, const S& s, const QString& unit)
{
    script_record record;
    for (const setting<S>& row : table)
        if (!row.second_reading)
            std::visit([&](auto member) { record.add(row.key, detail::record_text(s.*member, row.kind, unit)); },
                       row.member);
    return record;
}

/// The record a window's controls give, in table order: each control's text as it
/// stands (a length field's plain number with `unit` after it).
template <class S>
script_record record_from_controls(const ui::window& w, const settings_table<S>& table, const QString& unit)
{
    script_record record;
    for (const setting<S>& row : table) {
        if (row.second_reading)
            continue;
        const detail::value_text v = detail::control_text(w, row.control, row.index, row.kind);
        record.add(row.key, recorded_with_unit(row.kind) ? recorded_length(v.text, unit) : v.text);
    }
    return record;
}

/// A record into a settings struct: items of unknown keys are passed over, keys not in
/// the record keep the value `s` already has.
template <class S>
void settings_from_record(const settings_table<S>& table, const script_record& record, S& s, const QString& unit)
{
    for (const record_item& item : record.items())
        for (const setting<S>& row : table)
            if (item.key.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0)
                std::visit([&](auto member) { detail::parse_into(s.*member, {row.kind, item.value}, unit); },
                           row.member);
}

/// Sets the window's controls from a record, in the record's order; unknown keys are
/// passed over. Returns the number of items applied.
template <class S>
int apply_to_controls(ui::window& w, const settings_table<S>& table, const script_record& record)
{
    int applied = 0;
    for (const record_item& item : record.items())
        for (const setting<S>& row : table)
            if (!row.second_reading && item.key.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0) {
                detail::set_control(w, row.control, row.index, row.kind, item.value);
                ++applied;
            }
    return applied;
}

/// The row a record key names (letter case ignored; second readings passed over), or
/// nullptr.
template <class S>
const setting<S>* find_setting(const settings_table<S>& table, const QString& key)
{
    for (const setting<S>& row : table)
        if (!row.second_reading && key.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

/// The keys a record of the table holds, in order.
template <class S>
QStringList record_keys(const settings_table<S>& table)
{
    QStringList keys;
    for (const setting<S>& row : table)
        if (!row.second_reading)
            keys << QLatin1String(row.key);
    return keys;
}

} // namespace toolkit
