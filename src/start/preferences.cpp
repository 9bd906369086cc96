#include "start/preferences.h"

#include <QFile>
#include <QSaveFile>

#include "core/saved_file.h"
#include "core/script_values.h"
#include "core/text_helpers.h"

namespace start {

namespace {

const QStringList unit_words = {"mm", "in", "cm", "pt"};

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
    return v > 0 ? v : 0;
}

preferences parse_preferences_line(const QString& line)
{
    preferences p;
    for (const QString& item : line.split('|')) {
        const QString key = item.section('~', 0, 0);
        const QString value = item.section('~', 1, 1);
        if (key == "view_imposed") {
            p.view_imposed = core::true_false(value);
        } else if (key == "pref_unit") {
            if (unit_words.contains(value))
                p.unit = value;
        } else if (key == "tolerance") {
            if (!value.isEmpty()) {
                p.tolerance = tolerance_value(value);
                p.tolerance_text = value;
            }
        }
    }
    return p;
}

QString preferences_line(const preferences& p)
{
    const QString tolerance = is_tolerance_text(p.tolerance_text) ? p.tolerance_text
                                                                  : core::short_number_text(p.tolerance);
    return "pref_unit~" + p.unit + "|tolerance~" + tolerance + "|view_imposed~" + core::one_zero(p.view_imposed);
}

std::optional<preferences> read_preferences(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    return parse_preferences_line(core::split_lines(text).value(0));
}

bool write_preferences(const QString& path, const preferences& p)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write((preferences_line(p) + "\r\n").toUtf8());
    return core::commit_saved(out);
}

} // namespace start
