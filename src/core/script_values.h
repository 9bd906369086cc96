#pragma once
// Values of script records: booleans as "1"/"0", and script variables written as a
// name in curly braces.
#include <QString>

namespace core {

/// Asks a question in a modal box with "Yes" and "No"; true for Yes. Every yes/no
/// question of the program goes through here (and so through the ui services).
bool ask_yes_no(const QString& message);

/// "1" for true, "0" for false.
QString one_zero(bool flag);
/// True when the text's number value is exactly 1 ("1", "1abc"), or the text is "1".
bool true_false(const QString& value);
/// Replaces every "{name}" by the value of the script variable of that name (letter
/// case ignored; `script_var_names` / `script_var_values`). An unknown name is replaced
/// by nothing, a stray "{" is dropped, a stray "}" stays; inserted values are not
/// scanned again.
QString decode_desc(const QString& text);

} // namespace core
