#pragma once
// Evaluation of field texts: markers ("[Name]", "[$number]"), the "@@" template
// functions and conditions.
//
// Values that come from a record (and file names) are inserted as literal text: the
// characters that mean something to the template language are held in a private form
// while a text is evaluated, so a value is never read as a marker, a call, an
// argument break or a comparison operator. `evaluate` and `get_filter` return plain
// text; `get_text` and `call_function` return the held form, which `plain_text`
// turns back into plain text.
#include "variable_data/eval_context.h"

#include <QString>

namespace vd {

/// Replaces every marker of the text (variables, system variables, konstants,
/// fields of the current record). Some system variables change the numbering state.
QString get_text(eval_context& ctx, const QString& text);

/// Evaluates the "@@name{args}" calls of a text, innermost and leftmost first.
QString call_function(eval_context& ctx, const QString& text);

/// True when the condition holds; an empty condition or one without an operator holds.
bool get_filter(eval_context& ctx, const QString& condition);

/// get_text, then call_function when "@@" remains, then plain_text.
QString evaluate(eval_context& ctx, const QString& text);

/// A "~" that came from a record or another value: drawn as "~", never read as the edge
/// of an inline code ("~$fs40~"). Only the template's own text carries codes.
inline constexpr char16_t data_tilde = 0xE07E;

/// evaluate for the text writers that read inline codes: the tildes of values come back
/// as data_tilde, which drawn_text turns into "~".
QString evaluate_text(eval_context& ctx, const QString& text);

/// A text's markers filled in (values in their held form) and the result split at "|", a
/// "|" of a value too. With `close_up` the bars that open the text go and a double bar
/// closes up to one (empty values leave no empty lines), before the split. No function
/// evaluated.
QStringList marked_lines(eval_context& ctx, const QString& text, bool close_up);

/// Lines as marked_lines gives them (or a text cut as typed), each line's template
/// functions run on their own; the lines stay in the held form.
QStringList line_functions_run(eval_context& ctx, QStringList lines);

/// A held line filled in again as it is drawn: a marker a function formed is replaced
/// (and a counter it names moves), and the result is plain text.
QString line_text(eval_context& ctx, const QString& held_line);
/// line_text for a writer that reads inline codes (see evaluate_text).
QString code_line_text(eval_context& ctx, const QString& held_line);

/// A piece of text as it is drawn: every data_tilde a "~" again.
inline QString drawn_text(QString piece)
{
    return piece.replace(QChar(data_tilde), u'~');
}

/// What a "Variable" field stores in `vars`: its text evaluated, kept in the held form
/// so that record values in it stay literal wherever the variable is used.
QString variable_value(eval_context& ctx, const QString& text);

/// The held form of a literal value, and back.
QString literal_text(const QString& value);
QString plain_text(const QString& held);

/// The writers draw "((" as "[" and "))" as "]" (the data reader holds brackets so).
QString restore_brackets(const QString& text);

/// The names of the template functions that the evaluator knows.
const QStringList& function_names();

} // namespace vd
