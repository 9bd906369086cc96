/*
 * Converts between flags and script text, asks yes-or-no questions, and replaces names in braces
 * with script variable values.
 */
#include "core/script_values.h"

#include "core/program_state.h"
#include "core/text_helpers.h"
#include "ui/services.h"

namespace core {

bool ask_yes_no(const QString& message)
{
    return ui::ask_yes_no(message);
}

QString one_zero(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

bool true_false(const QString& value)
{
    return number_value(value) == 1.0 || value == QLatin1String("1");
}

QString decode_desc(const QString& text)
{
    QString result;
    QString rest = text;
    for (;;) {
        const qsizetype open = rest.indexOf(u'{');
        if (open < 0)
            return result + rest;
        // Finished text is never scanned again, so braces inside a variable's value stay as they
        // are.
        result += rest.left(open);
        const QString tail = rest.mid(open + 1);
        const qsizetype close = tail.indexOf(u'}');
        // Without a closing brace the name is empty; if no variable matches, "a{b" becomes "ab".
        const QString name = close < 0 ? QString() : tail.left(close);
        // The first match wins; an unknown name disappears together with its braces.
        for (qsizetype i = 0; i < script_var_names.size(); ++i) {
            if (script_var_names[i].compare(name, Qt::CaseInsensitive) == 0) {
                result += script_var_values.value(i);
                break;
            }
        }
        rest = close < 0 ? tail : tail.mid(close + 1);
    }
}

} // namespace core
