/*
 * Turns preferences into one line of text and back, and reads or writes that line as UTF-8.
 * Reading starts from the default values and replaces only what an item validly supplies, so a
 * missing or unusable item costs just that one setting. Paths pass through path_value on the way
 * out and path_of on the way in; the two must stay each other's inverse.
 */
#include "start/preferences.h"

#include <QFile>
#include <QSaveFile>

#include "core/saved_file.h"
#include "core/script_values.h"
#include "core/shared_stock.h"
#include "core/text_helpers.h"

namespace start {

namespace {

const QStringList unit_words = {"mm", "in", "cm", "pt"};

// A path as an item's value: the characters that would end the value or the line as
// "%XX" (and "%" itself, so that the text reads back whole).
QString path_value(const QString& path)
{
    // For example "/a|b" becomes "/a%7Cb"; the padding makes a carriage return "%0D", as path_of
    // needs exactly two digits.
    QString value;
    for (const QChar c : path) {
        if (c == u'%' || c == u'|' || c == u'~' || c == u'\r' || c == u'\n')
            value += QStringLiteral("%") + QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
        else
            value += c;
    }
    return value;
}

// The path an item's value holds, when it is a full one. A "%" without two hexadecimal
// digits after it (a file edited by hand) stands for itself.
QString path_of(const QString& value)
{
    const auto digit = [](QChar c) {
        return (c >= u'0' && c <= u'9') ? c.unicode() - u'0'
               : (c >= u'a' && c <= u'f') ? c.unicode() - u'a' + 10
               : (c >= u'A' && c <= u'F') ? c.unicode() - u'A' + 10
                                          : -1;
    };
    QString path;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%7" is kept as it is. For "%7C",
        // high is 7 and low is 12, giving 7 * 16 + 12 = 124, the "|".
        const int high = i + 2 < value.size() && value[i] == u'%' ? digit(value[i + 1]) : -1;
        const int low = high >= 0 ? digit(value[i + 2]) : -1;
        if (low >= 0) {
            path += QChar(static_cast<char16_t>(high * 16 + low));
            i += 2;
        } else {
            path += value[i];
        }
    }
    return core::full_path_or_none(path);
}

} // namespace

bool is_tolerance_text(const QString& text)
{
    for (const QChar c : text)
        if (c == u'|' || c == u'~' || c == u'\r' || c == u'\n')
            return false;
    return true;
}

double tolerance_value(const QString& text)
{
    const double v = core::number_value(text);
    // Written as v > 0 so that a NaN also ends up as 0.
    return v > 0 ? v : 0;
}

preferences parse_preferences_line(const QString& line)
{
    preferences p;
    for (const QString& item : line.split('|')) {
        const QString key = item.section('~', 0, 0);
        // Empty when the item has no "~"; anything after a second "~" is dropped.
        const QString value = item.section('~', 1, 1);
        if (key == "view_imposed") {
            p.view_imposed = core::true_false(value);
        } else if (key == "pref_unit") {
            // The comparison is case-sensitive, so "MM" leaves the unit as it was. When a key is
            // repeated, the last accepted value wins.
            if (unit_words.contains(value))
                p.unit = value;
        } else if (key == "tolerance") {
            // An empty value keeps the number and its text at their defaults together. A text such
            // as "-2" is kept for the field while the number becomes 0.
            if (!value.isEmpty()) {
                p.tolerance = tolerance_value(value);
                p.tolerance_text = value;
            }
        } else if (key == "shared_jobs_volume") {
            p.shared_jobs_volume = path_of(value);
        } else if (key == "shared_stock_folder") {
            p.shared_stock_folder = path_of(value);
        }
    }
    return p;
}

QString preferences_line(const preferences& p)
{
    const QString tolerance = is_tolerance_text(p.tolerance_text) ? p.tolerance_text
                                                                  : core::short_number_text(p.tolerance);
    QString line = "pref_unit~" + p.unit + "|tolerance~" + tolerance + "|view_imposed~" + core::one_zero(p.view_imposed);
    if (!p.shared_jobs_volume.isEmpty())
        line += "|shared_jobs_volume~" + path_value(p.shared_jobs_volume);
    if (!p.shared_stock_folder.isEmpty())
        line += "|shared_stock_folder~" + path_value(p.shared_stock_folder);
    return line;
}

std::optional<preferences> read_preferences(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    // An empty file gives an empty line and so the defaults, not nullopt.
    return parse_preferences_line(core::split_lines(text).value(0));
}

bool write_preferences(const QString& path, const preferences& p)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The result needs no test here: QSaveFile remembers a write error and its commit then fails.
    out.write((preferences_line(p) + "\r\n").toUtf8());
    return core::commit_saved(out);
}

} // namespace start
