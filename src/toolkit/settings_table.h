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
//   flags      a set of radio buttons or     int (the last set  "1,0,0", one flag a
//              check boxes (control = the    member, -1 none)   member in index order;
//              set's name)                   or choice<>        "1" selects, "0" clears
//   flag_picks as flags, but a "0" leaves    int or choice<>    likewise
//              its member as it is
//   flags_exact  as flags, but only the      int or choice<>    likewise
//              flag "1" itself sets a member
//   number_or_zero  as number, but only an   optional<double>   the text
//              empty text is nullopt: any    (or optional<int64_t>,
//              other text reads as a number  the fraction dropped)
//              (0 when it begins with none)
//   signed_length_or_zero  likewise for a    optional<double>   the text, the unit
//              signed length (-0 when it                        after a plain number
//              begins with "-" and no number)
//
// An enum member is listed as toolkit::choice<&S::member>() and held as its int value
// (a flags set gives the index of its member, -1 none). A member of a type of the
// tool's own is listed as toolkit::converted<&S::member, parse, text>(): parse(QString)
// makes it from the control's or record's text, text(member) gives the record's text.
//
// A length or number whose text does not begin with a number ("", "?", "Auto", "max")
// is nullopt; the text itself stays in the control and the record, so a replay gives
// back exactly what was recorded. The typed_ kinds serve fields where an empty field
// means "none" and any other text was filled in: a text that does not begin with a
// number reads 0 there.
//
// A row marked `reading::second` reads a control that an earlier row already records,
// into another member (one field read both as a count and as a length, say, the
// writer choosing by another setting): it is read from the controls and from a record,
// but never written to a record nor applied to a control a second time.
#include <QString>
#include <QMap>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/script_record.h"
#include "ui/window.h"

namespace toolkit {

enum class setting_kind {
    check,
    check_exact, // a check box that a record ticks only with the value "1" itself
    radio,
    menu_row,
    menu_text,
    text,
    count,
    number,
    length,
    signed_length,
    flags,
    flag_picks,
    flags_exact, // a set whose members a record sets only with the flag "1" itself
    number_or_zero,
    signed_length_or_zero,
    typed_number,
    typed_length,
    unit_number
};

/// An enum member of S, read and written as its int value.
template <class S>
struct choice_member {
    int (*get)(const S&);
    void (*set)(S&, int);
};

namespace detail {
template <class M>
struct member_of;
template <class S, class T>
struct member_of<T S::*> {
    using owner = S;
    using type = T;
};
} // namespace detail

/// The table's entry for an enum member: {"key", "control", kind, choice<&S::member>()}.
template <auto M>
choice_member<typename detail::member_of<decltype(M)>::owner> choice()
{
    using S = typename detail::member_of<decltype(M)>::owner;
    using E = typename detail::member_of<decltype(M)>::type;
    static_assert(std::is_enum_v<E>, "choice<> is for enum members");
    return {[](const S& s) { return static_cast<int>(s.*M); }, [](S& s, int v) { s.*M = static_cast<E>(v); }};
}

/// A member of a type of the tool's own, made from a text and written back as one.
template <class S>
struct converted_member {
    void (*set)(S&, const QString&);
    QString (*get)(const S&);
};

/// The table's entry for such a member: converted<&S::member, parse, text>().
template <auto M, auto Parse, auto Text>
converted_member<typename detail::member_of<decltype(M)>::owner> converted()
{
    using S = typename detail::member_of<decltype(M)>::owner;
    return {[](S& s, const QString& text) { s.*M = Parse(text); }, [](const S& s) { return QString(Text(s.*M)); }};
}

template <class S>
using setting_member = std::variant<bool S::*, int S::*, QString S::*, std::optional<std::int64_t> S::*,
                                    std::optional<double> S::*, choice_member<S>, converted_member<S>>;

/// Whether a row is a control's own reading, or a second reading of a control that an
/// earlier row records (see above).
enum class reading { own, second };

template <class S>
struct setting {
    const char* key;     // the record key
    const char* control; // the control's registered name
    setting_kind kind;
    setting_member<S> member;
    int index = ui::no_index;    // the member of a set (radio buttons)
    int members = 0;             // flags: how many members the set has (for a record made from settings)
    reading read = reading::own; // reading::second: another reading of a control an earlier row records
};

template <class S>
using settings_table = std::vector<setting<S>>;

// ---- the parsing every kind shares (one length reader for every tool) -------------------

/// A length typed in `unit` into points, rounded to two decimals; a text ending in a
/// unit word ("12pt", "5 mm", "1in") is read in that unit. nullopt when the text does
/// not begin with a number. `keep_sign` false drops the sign.
std::optional<double> parse_length(const QString& text, const QString& unit, bool keep_sign = false);
/// A length in `unit` as typed, not rounded, sign kept; a text ending in a unit word is
/// converted from it. nullopt when the text does not begin with a number.
/// parse_length() is this in points, rounded.
std::optional<double> parse_length_in_unit(const QString& text, const QString& unit);
/// The number a text begins with, or nullopt.
std::optional<double> parse_number(const QString& text);
/// The whole number a text begins with (fraction cut toward zero, clamped to the int64
/// range), or nullopt.
std::optional<std::int64_t> parse_count(const QString& text);
/// A length as a record holds it: a plain number followed by `unit` ("320.00" in "mm"
/// -> "320.00mm"); any other text unchanged.
QString recorded_length(const QString& text, const QString& unit);
/// Points back into `unit` as a plain two-decimal text ("907.09" pt in "mm" -> "320.00").
QString length_text(double points, const QString& unit);
/// A menu row as a record holds it: the number the text begins with, its fraction dropped
/// toward zero; 0 when it does not begin with a number, -2 (no menu's row) when it is
/// out of every menu's range.
int parse_row(const QString& text);
/// True for the kinds whose record holds the text with the unit after a plain number.
bool recorded_with_unit(setting_kind kind);

/// While one lives, each sheet or plate preset menu ("set_names", "plate_names") that
/// set_control could not set because the menu has no such row (a preset a record names
/// that "defaults.txt" does not hold) is kept, until a later item sets that menu after
/// all. A replay reports them
/// (tool_window::load_script) rather than run with a choice nobody made.
class passed_over_rows {
public:
    passed_over_rows();
    ~passed_over_rows();
    passed_over_rows(const passed_over_rows&) = delete;
    passed_over_rows& operator=(const passed_over_rows&) = delete;
    /// "control~value" of each, in the order first passed over.
    QStringList items() const;
    /// The same menus as (control, index) pairs, in the same order.
    QList<std::pair<QString, int>> menus() const;

    /// set_control's side: the menu `control` was set, or (`value` given) passed over.
    static void note(const QString& control, int index, const QString& value, bool passed_over);

private:
    QStringList order_;               // control keys, first passed over first
    QMap<QString, QString> pending_;  // control key -> "control~value"
    QMap<QString, std::pair<QString, int>> menus_; // control key -> (control, index)
    passed_over_rows* outer_;
};

// ---- the three copies, driven by the table ----------------------------------------------

namespace detail {

struct value_text {
    setting_kind kind;
    QString text; // a field's text, or "1"/"0", or a row number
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
// Flags "0,1,0" of a set of `members` with member `chosen` set.
QString flags_text(int chosen, int members);
bool is_length_kind(setting_kind kind);
// The kinds that record a set of members as flags "1,0,0".
inline bool is_flags(setting_kind kind)
{
    return kind == setting_kind::flags || kind == setting_kind::flag_picks || kind == setting_kind::flags_exact;
}

template <class S, class T>
void parse_member(S& s, T S::*member, const value_text& v, const QString& unit)
{
    parse_into(s.*member, v, unit);
}

template <class S>
void parse_member(S& s, const choice_member<S>& member, const value_text& v, const QString& unit)
{
    int value = -1;
    parse_into(value, v, unit);
    member.set(s, value);
}

template <class S>
void parse_member(S& s, const converted_member<S>& member, const value_text& v, const QString&)
{
    member.set(s, v.text);
}

// A member's value as record text.
QString record_text(bool value, setting_kind kind, const QString& unit);
QString record_text(int value, setting_kind kind, const QString& unit);
QString record_text(const QString& value, setting_kind kind, const QString& unit);
QString record_text(const std::optional<std::int64_t>& value, setting_kind kind, const QString& unit);
QString record_text(const std::optional<double>& value, setting_kind kind, const QString& unit);

template <class S, class T>
QString member_text(const S& s, T S::*member, const setting<S>& row, const QString& unit)
{
    if constexpr (std::is_same_v<T, int>)
        if (is_flags(row.kind))
            return flags_text(s.*member, row.members);
    return record_text(s.*member, row.kind, unit);
}

template <class S>
QString member_text(const S& s, const choice_member<S>& member, const setting<S>& row, const QString& unit)
{
    const int value = member.get(s);
    if (is_flags(row.kind))
        return flags_text(value, row.members);
    return record_text(value, row.kind, unit);
}

template <class S>
QString member_text(const S& s, const converted_member<S>& member, const setting<S>&, const QString&)
{
    return member.get(s);
}

} // namespace detail

/// The window's controls into the settings struct; `unit` is the window's unit.
template <class S>
void read_controls(const ui::window& w, const settings_table<S>& table, S& s, const QString& unit)
{
    for (const setting<S>& row : table) {
        const detail::value_text v = detail::control_text(w, row.control, row.index, row.kind);
        std::visit([&](const auto& member) { detail::parse_member(s, member, v, unit); }, row.member);
    }
}

/// The record of a settings struct, in table order.
template <class S>
script_record record_from_settings(const settings_table<S>& table, const S& s, const QString& unit)
{
    script_record record;
    for (const setting<S>& row : table)
        if (row.read == reading::own)
            std::visit([&](const auto& member) { record.add(row.key, detail::member_text(s, member, row, unit)); },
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
        if (row.read == reading::second)
            continue;
        const detail::value_text v = detail::control_text(w, row.control, row.index, row.kind);
        record.add(row.key, recorded_with_unit(row.kind) ? recorded_length(v.text, unit) : v.text);
    }
    return record;
}

/// Adds the window's controls to `record` in table order, each text exactly as it
/// stands (no unit added to a length): the record of a tool whose lengths were always
/// recorded as typed.
template <class S>
void add_control_texts(const ui::window& w, const settings_table<S>& table, script_record& record)
{
    for (const setting<S>& row : table)
        if (row.read == reading::own)
            record.add(row.key, detail::control_text(w, row.control, row.index, row.kind).text);
}

/// A record into a settings struct: items of unknown keys are passed over, keys not in
/// the record keep the value `s` already has.
template <class S>
void settings_from_record(const settings_table<S>& table, const script_record& record, S& s, const QString& unit)
{
    for (const record_item& item : record.items())
        for (const setting<S>& row : table)
            if (item.key.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0)
                std::visit(
                    [&](const auto& member) {
                    detail::parse_member(s, member, {row.kind, item.value}, unit);
                    },
                    row.member);
}

/// Sets the control of one record item; returns the number of table rows it applied
/// to (0 when its key is not in the table).
template <class S>
int apply_item(ui::window& w, const settings_table<S>& table, const record_item& item)
{
    int applied = 0;
    for (const setting<S>& row : table)
        if (row.read == reading::own && item.key.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0) {
            detail::set_control(w, row.control, row.index, row.kind, item.value);
            ++applied;
        }
    return applied;
}

/// Sets the window's controls from a record, in the record's order; unknown keys are
/// passed over. Returns the number of items applied.
template <class S>
int apply_to_controls(ui::window& w, const settings_table<S>& table, const script_record& record)
{
    int applied = 0;
    for (const record_item& item : record.items())
        applied += apply_item(w, table, item);
    return applied;
}

/// The row a record key names (letter case ignored; second readings passed over), or
/// nullptr.
template <class S>
const setting<S>* find_setting(const settings_table<S>& table, const QString& key)
{
    for (const setting<S>& row : table)
        if (row.read == reading::own && key.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

/// The keys a record of the table holds, in order.
template <class S>
QStringList record_keys(const settings_table<S>& table)
{
    QStringList keys;
    for (const setting<S>& row : table)
        if (row.read == reading::own)
            keys << QLatin1String(row.key);
    return keys;
}

} // namespace toolkit
