#include "toolkit/settings_table.h"

#include <QRegularExpression>
#include <QWidget>
#include <cmath>

#include "core/script_values.h"
#include "core/text_helpers.h"
#include "core/units.h"

namespace toolkit {

namespace {

using core::begins_with_number;

// A text that ends in a unit word is converted into `unit` first, as the length fields do.
double length_number(const QString& text, const QString& unit)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() > 2 && core::is_unit_word(trimmed.right(2)))
        return core::number_value(core::convert_measure_text_decimals(trimmed, 6, unit));
    return core::number_value(trimmed);
}

bool is_length(setting_kind kind)
{
    return kind == setting_kind::length || kind == setting_kind::signed_length ||
           kind == setting_kind::signed_length_or_zero;
}

// The members of a set of radio buttons or check boxes, by index.
std::vector<ui::control*> set_members(const ui::window& w, const QString& name)
{
    std::vector<ui::control*> out;
    for (ui::control* c : w.members<ui::control>(name))
        if (dynamic_cast<ui::radio_button*>(c) != nullptr || dynamic_cast<ui::check_box*>(c) != nullptr)
            out.push_back(c);
    return out;
}

bool member_value(const ui::control* c)
{
    if (auto* button = dynamic_cast<const ui::radio_button*>(c))
        return button->value();
    return dynamic_cast<const ui::check_box*>(c)->value();
}

// Whether a flag of a record sets its member.
bool flag_on(const QString& flag, setting_kind kind)
{
    return kind == setting_kind::flags_exact ? flag == QLatin1String("1") : core::true_false(flag);
}

void set_member_value(ui::control* c, bool on)
{
    if (auto* button = dynamic_cast<ui::radio_button*>(c))
        button->set_value(on);
    else
        dynamic_cast<ui::check_box*>(c)->set_value(on);
}

} // namespace

bool recorded_with_unit(setting_kind kind)
{
    return is_length(kind) || kind == setting_kind::typed_length || kind == setting_kind::unit_number;
}

int parse_row(const QString& text)
{
    const double row = std::trunc(core::number_value(text));
    return row > 1e6 || row < -1e6 ? -2 : static_cast<int>(row);
}

std::optional<double> parse_length(const QString& text, const QString& unit, bool keep_sign)
{
    if (!begins_with_number(text))
        return std::nullopt;
    const double value = length_number(text, unit);
    const QString points = keep_sign ? core::to_points_signed_text(value, unit) : core::to_points_text(value, unit);
    return core::number_value(points);
}

std::optional<double> parse_length_in_unit(const QString& text, const QString& unit)
{
    if (!begins_with_number(text))
        return std::nullopt;
    return length_number(text, unit);
}

std::optional<double> parse_number(const QString& text)
{
    if (!begins_with_number(text))
        return std::nullopt;
    return core::number_value(text);
}

std::optional<std::int64_t> parse_count(const QString& text)
{
    if (!begins_with_number(text))
        return std::nullopt;
    const double n = std::trunc(core::number_value(text));
    if (!std::isfinite(n))
        return 0;
    if (n > 9.0e18)
        return INT64_MAX;
    if (n < -9.0e18)
        return INT64_MIN;
    return static_cast<std::int64_t>(n);
}

QString recorded_length(const QString& text, const QString& unit)
{
    static const QRegularExpression number(QStringLiteral("^\\s*-?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (unit.isEmpty() || !number.match(text).hasMatch())
        return text;
    return text.trimmed() + unit;
}

QString length_text(double points, const QString& unit)
{
    return core::to_pref_unit_text(points, unit);
}

namespace {
passed_over_rows* current_passed_over = nullptr;
} // namespace

passed_over_rows::passed_over_rows() : outer_(current_passed_over)
{
    current_passed_over = this;
}

passed_over_rows::~passed_over_rows()
{
    current_passed_over = outer_;
}

QStringList passed_over_rows::items() const
{
    QStringList out;
    for (const QString& key : order_)
        if (pending_.contains(key))
            out << pending_.value(key);
    return out;
}

QList<std::pair<QString, int>> passed_over_rows::menus() const
{
    QList<std::pair<QString, int>> out;
    for (const QString& key : order_)
        if (pending_.contains(key))
            out << menus_.value(key);
    return out;
}

void passed_over_rows::note(const QString& control, int index, const QString& value, bool passed_over)
{
    passed_over_rows* rows = current_passed_over;
    // The sheet and plate preset menus: their rows are the presets of "defaults.txt". A
    // row another menu lacks is a choice of an older program and keeps the default.
    if (rows == nullptr || (control != QLatin1String("set_names") && control != QLatin1String("plate_names")))
        return;
    const QString key = index == ui::no_index ? control : control + "(" + QString::number(index) + ")";
    if (!passed_over) {
        rows->pending_.remove(key);
        return;
    }
    if (!rows->order_.contains(key))
        rows->order_ << key;
    rows->pending_.insert(key, key + "~" + value);
    rows->menus_.insert(key, {control, index});
}

namespace detail {

value_text control_text(const ui::window& w, const char* control, int index, setting_kind kind)
{
    const QString name = QLatin1String(control);
    switch (kind) {
    case setting_kind::flags:
    case setting_kind::flag_picks:
    case setting_kind::flags_exact: {
        QStringList flags;
        for (const ui::control* c : set_members(w, name))
            flags << core::one_zero(member_value(c));
        return {kind, flags.join(u',')};
    }
    case setting_kind::check:
    case setting_kind::check_exact:
        if (auto* box = w.find<ui::check_box>(name, index))
            return {kind, core::one_zero(box->value())};
        break;
    case setting_kind::radio:
        if (auto* button = w.find<ui::radio_button>(name, index))
            return {kind, core::one_zero(button->value())};
        break;
    case setting_kind::menu_row:
    case setting_kind::menu_text:
        if (auto* menu = w.find<ui::popup_menu>(name, index))
            return {kind, kind == setting_kind::menu_row ? QString::number(menu->list_index()) : menu->text()};
        break;
    default:
        if (auto* field = w.find<ui::text_field>(name, index))
            return {kind, field->text()};
        if (auto* area = w.find<ui::text_area>(name, index)) // a text of several lines
            return {kind, area->text()};
        break;
    }
    return {kind, QString()};
}

void set_control(ui::window& w, const char* control, int index, setting_kind kind, const QString& value)
{
    const QString name = QLatin1String(control);
    if (is_flags(kind)) {
        // Each flag sets its member in turn; flags past the last member are passed over.
        const std::vector<ui::control*> members = set_members(w, name);
        const QStringList parts = value.split(u',');
        for (qsizetype j = 0; j < parts.size() && j < qsizetype(members.size()); ++j) {
            const bool on = flag_on(parts[j], kind);
            if (on || kind != setting_kind::flag_picks)
                set_member_value(members[size_t(j)], on);
            if (QWidget* widget = members[size_t(j)]->widget())
                widget->update();
        }
        return;
    }
    ui::control* c = w.find(name, index);
    if (c == nullptr)
        return;
    switch (kind) {
    case setting_kind::check:
        if (auto* box = dynamic_cast<ui::check_box*>(c))
            box->set_value(core::true_false(value));
        break;
    case setting_kind::check_exact:
        if (auto* box = dynamic_cast<ui::check_box*>(c))
            box->set_value(value == QLatin1String("1"));
        break;
    case setting_kind::radio:
        if (auto* button = dynamic_cast<ui::radio_button*>(c))
            button->set_value(core::true_false(value));
        break;
    case setting_kind::menu_row:
    case setting_kind::menu_text:
        if (auto* menu = dynamic_cast<ui::popup_menu*>(c)) {
            const int row = parse_row(value);
            // A row that no longer exists is passed over (and noted for a replay).
            const bool exists = row >= -1 && row < menu->row_count();
            if (exists)
                menu->set_list_index(row);
            passed_over_rows::note(name, index, value, !exists);
        }
        break;
    default:
        if (auto* field = dynamic_cast<ui::text_field*>(c))
            field->set_text(value);
        else if (auto* area = dynamic_cast<ui::text_area*>(c))
            area->set_text(value);
        break;
    }
    if (QWidget* widget = c->widget())
        widget->update();
}

void parse_into(bool& out, const value_text& v, const QString&)
{
    out = v.kind == setting_kind::check_exact ? v.text == QLatin1String("1") : core::true_false(v.text);
}

void parse_into(int& out, const value_text& v, const QString&)
{
    if (is_flags(v.kind)) {
        // The member a replay leaves selected: the last one set.
        out = -1;
        const QStringList parts = v.text.split(u',');
        for (qsizetype j = 0; j < parts.size(); ++j)
            if (flag_on(parts[j], v.kind))
                out = int(j);
        return;
    }
    out = parse_row(v.text);
}

void parse_into(QString& out, const value_text& v, const QString&)
{
    out = v.text;
}

void parse_into(std::optional<std::int64_t>& out, const value_text& v, const QString&)
{
    if (v.kind == setting_kind::number_or_zero && !v.text.isEmpty()) {
        out = parse_count(v.text).value_or(0);
        return;
    }
    out = parse_count(v.text);
}

void parse_into(std::optional<double>& out, const value_text& v, const QString& unit)
{
    if (v.kind == setting_kind::number_or_zero || v.kind == setting_kind::signed_length_or_zero) {
        if (v.text.isEmpty())
            out = std::nullopt;
        else if (v.kind == setting_kind::number_or_zero)
            out = parse_number(v.text).value_or(0.0);
        else {
            // A text that begins with "-" counts from the far edge: "-0", or a "-" with no
            // number after it, is the far edge itself.
            const double value = parse_length(v.text, unit, true).value_or(0.0);
            out = value == 0 && v.text.startsWith(u'-') ? -0.0 : value;
        }
        return;
    }
    if (v.kind == setting_kind::typed_number || v.kind == setting_kind::typed_length) {
        // Only an empty field is "none": any other text was filled in, and reads 0
        // when it is no number.
        if (v.text.isEmpty())
            out = std::nullopt;
        else if (v.kind == setting_kind::typed_number)
            out = core::number_value(v.text);
        else
            out = parse_length(v.text, unit).value_or(0);
        return;
    }
    if (is_length(v.kind))
        out = parse_length(v.text, unit, v.kind == setting_kind::signed_length);
    else
        out = parse_number(v.text);
}

QString flags_text(int chosen, int members)
{
    QStringList flags;
    for (int j = 0; j < members; ++j)
        flags << core::one_zero(j == chosen);
    return flags.join(u',');
}

bool is_length_kind(setting_kind kind)
{
    return is_length(kind);
}

QString record_text(bool value, setting_kind, const QString&)
{
    return core::one_zero(value);
}

QString record_text(int value, setting_kind, const QString&)
{
    return QString::number(value);
}

QString record_text(const QString& value, setting_kind kind, const QString& unit)
{
    return recorded_with_unit(kind) ? recorded_length(value, unit) : value;
}

QString record_text(const std::optional<std::int64_t>& value, setting_kind, const QString&)
{
    return value ? QString::number(*value) : QString();
}

QString record_text(const std::optional<double>& value, setting_kind kind, const QString& unit)
{
    if (!value)
        return QString();
    if (is_length(kind) || kind == setting_kind::typed_length)
        return length_text(*value, unit) + unit;
    if (kind == setting_kind::unit_number)
        return core::short_number_text(*value) + unit;
    return core::short_number_text(*value);
}

} // namespace detail

} // namespace toolkit
