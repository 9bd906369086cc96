/*
 * Converts lengths between the four units and points, and normalises lengths typed by the user.
 * Unit words are first turned into an enum value; numbers then go through points, or straight from
 * unit to unit for typed text, and are rounded and written out by the text helpers. The forms
 * without a unit argument pass `pref_unit` on to the forms that take one, so both give the same
 * results. An unknown unit word ends in empty text or 0, never in an error.
 */
#include "core/units.h"

#include "core/program_state.h"
#include "core/text_helpers.h"

#include <cmath>

namespace core {

namespace {

enum class unit { none, in, mm, cm, pt };

// The whole word must match, letter case aside: "MM" is found, but " mm" with its blank gives
// `none`, so callers trim where blanks are allowed.
unit unit_of(const QString& word)
{
    if (word.compare(QLatin1String("in"), Qt::CaseInsensitive) == 0)
        return unit::in;
    if (word.compare(QLatin1String("mm"), Qt::CaseInsensitive) == 0)
        return unit::mm;
    if (word.compare(QLatin1String("cm"), Qt::CaseInsensitive) == 0)
        return unit::cm;
    if (word.compare(QLatin1String("pt"), Qt::CaseInsensitive) == 0)
        return unit::pt;
    return unit::none;
}

double to_points(unit u, double v)
{
    switch (u) {
    case unit::in: return v * 72.0;
    case unit::mm: return v / 25.4 * 72.0;
    case unit::cm: return v / 2.54 * 72.0;
    case unit::pt: return v;
    case unit::none: break;
    }
    // Reached only for `none`; points_text turns that unit away beforehand, so this 0 is not
    // mistaken for a length there.
    return 0.0;
}

double from_points(unit u, double p)
{
    switch (u) {
    case unit::in: return p / 72.0;
    case unit::mm: return p / 72.0 * 25.4;
    case unit::cm: return p / 72.0 * 2.54;
    case unit::pt: return p;
    case unit::none: break;
    }
    return 0.0;
}

// A number typed in `from` expressed in `to`, with the factors of the conversion table.
double convert_between(unit from, unit to, double n)
{
    // Each pair has its own factor instead of a detour through points, so a number already in the
    // wanted unit comes back unchanged and 5 in becomes 5 * 25.4 = 127 mm.
    switch (to) {
    case unit::mm:
        switch (from) {
        case unit::mm: return n;
        case unit::cm: return n * 10.0;
        case unit::in: return n * 25.4;
        case unit::pt: return n / 72.0 * 25.4;
        default: return 0.0;
        }
    case unit::cm:
        switch (from) {
        case unit::mm: return n / 10.0;
        case unit::cm: return n;
        case unit::in: return n * 2.54;
        case unit::pt: return n / 72.0 * 2.54;
        default: return 0.0;
        }
    case unit::in:
        switch (from) {
        case unit::mm: return n / 25.4;
        case unit::cm: return n / 2.54;
        case unit::in: return n;
        case unit::pt: return n / 72.0;
        default: return 0.0;
        }
    case unit::pt:
        switch (from) {
        case unit::mm: return n / 25.4 * 72.0;
        case unit::cm: return n / 2.54 * 72.0;
        case unit::in: return n * 72.0;
        case unit::pt: return n;
        default: return 0.0;
        }
    case unit::none: break;
    }
    return 0.0;
}

QString points_text(double length, bool keep_sign, const QString& unit_word)
{
    const unit u = unit_of(unit_word);
    if (u == unit::none)
        return {};
    // With "mm", a length of -10 is -28.346... points, rounded to -28.35; the text is "28.35", or
    // "-28.35" when the sign is kept.
    double points = round_to(to_points(u, length), 2);
    if (!keep_sign)
        points = std::fabs(points);
    return short_number_text(points, 2);
}

} // namespace

bool is_unit_word(const QString& text)
{
    return unit_of(text) != unit::none;
}

double round_to(double value, std::int64_t decimals)
{
    // A negative count rounds before the point: 1234 with -2 is scaled to 12.34, rounded to 12 and
    // scaled back to 1200.
    const double scale = std::pow(10.0, static_cast<double>(decimals));
    return std::round(value * scale) / scale;
}

QString to_points_text(double length)
{
    return points_text(length, false, pref_unit);
}

QString to_points_signed_text(double length)
{
    return points_text(length, true, pref_unit);
}

QString to_points_text(double length, const QString& unit)
{
    return points_text(length, false, unit);
}

QString to_points_signed_text(double length, const QString& unit)
{
    return points_text(length, true, unit);
}

QString mm_to_points_text(double mm)
{
    return short_number_text(round_to(mm / 25.4 * 72.0, 2), 2);
}

QString mm_to_points_fixed(double mm)
{
    // Trailing zeros stay: 25.4 mm gives "72.00" here and "72" from mm_to_points_text.
    return fixed_decimal_text(mm / 25.4 * 72.0, 2);
}

double to_pref_unit(double points)
{
    return to_pref_unit(points, pref_unit);
}

QString to_pref_unit_text(double points)
{
    return to_pref_unit_text(points, pref_unit);
}

double to_pref_unit(double points, const QString& unit_word)
{
    const unit u = unit_of(unit_word);
    if (u == unit::none)
        return 0.0;
    return round_to(from_points(u, points), 2);
}

QString to_pref_unit_text(double points, const QString& unit_word)
{
    const unit u = unit_of(unit_word);
    // Empty text lets a caller tell an unknown unit from a length of zero, which is written
    // "0.00"; the numeric form returns 0 for both.
    if (u == unit::none)
        return {};
    return fixed_decimal_text(round_to(from_points(u, points), 2), 2);
}

QString convert_measure_text_decimals(const QString& text, std::int64_t decimals)
{
    return convert_measure_text_decimals(text, decimals, pref_unit);
}

QString convert_measure_text_decimals(const QString& text, std::int64_t decimals, const QString& unit_word)
{
    // Clamped while still 64 bits wide, so a huge count cannot change its value in the cast to
    // int.
    const int places = static_cast<int>(std::clamp<std::int64_t>(decimals, 0, 15));
    // back() needs a text that is not empty, hence the first test. Only the last character
    // decides, so "x7" also lands here and gives "0.00" with two decimals.
    if (!text.isEmpty() && text.back() >= u'0' && text.back() <= u'9')
        return fixed_decimal_text(number_value(text), places);
    // Must come before the suffix step, where a lone "mm" would count as a number part of nothing
    // and give a zero.
    if (is_unit_word(text.trimmed()))
        return {};
    const unit preferred = unit_of(unit_word);
    // Tested after the plain number, which needs no conversion and is therefore still normalised
    // when the unit is unknown.
    if (preferred == unit::none)
        return {};
    const unit suffix = unit_of(text.right(2));
    if (text.size() < 2 || suffix == unit::none)
        return QStringLiteral("0");
    // "1.5 cm" leaves "1.5", which becomes 15 and "15.00" for mm with two decimals. A part that
    // begins with no number counts as 0.
    const double n = number_value(text.left(text.size() - 2).trimmed());
    return fixed_decimal_text(convert_between(suffix, preferred, n), places);
}

QString convert_measure_text(const QString& text)
{
    return convert_measure_text_decimals(text, 2);
}

} // namespace core
