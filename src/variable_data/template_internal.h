#pragma once
// Pieces shared by the marker scan, the function evaluator and the conditions.
#include "variable_data/eval_context.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>

namespace vd::detail {

/// Literal values are held as code points U+100000 + c while a text is evaluated.
inline constexpr char32_t held_base = 0x100000;

/// The held form of a value: ASCII punctuation and the characters of the markers.
QString hold(const QString& value, const QString& v_start, const QString& v_end);

/// Text comparison of the template language: ignores letter case, character order.
int compare_text(const QString& a, const QString& b);

/// The argument text cut at every "~" (held "~" does not cut), each piece in plain text.
QStringList plain_pieces(const QString& held_args);

/// Piece n (from 1) of a list, the empty text when missing.
QString piece(const QStringList& pieces, qsizetype n);

/// A comparison "left op right": the operator found by trying the given operators in
/// order anywhere in the held text; the sides trimmed and in plain text.
struct comparison {
    QString op;
    QString left;
    QString right;
};
std::optional<comparison> split_comparison(const QString& held, const char* const* operators, int count);

/// Whether the comparison holds; with alternatives, "=" and "<>" read the right side as
/// "^"-separated values.
bool compare_holds(const comparison& c, bool alternatives);

/// A name of a small table whose entries hold their `name` as a QLatin1String: the entry
/// whose name the text (in lower case) is, or nullptr. Only names of the same length are
/// compared: hashing a short text costs more than that, and names are looked up for every
/// record.
template <typename Entry, std::size_t N>
const Entry* find_named(const Entry (&table)[N], const QString& lower)
{
    for (const Entry& e : table)
        if (e.name.size() == lower.size() && lower == e.name)
            return &e;
    return nullptr;
}

/// One template function by name (ignoring case); nullopt when the call stays as written.
std::optional<QString> run_function(eval_context& ctx, const QString& name, const QString& held_args, bool* known);

} // namespace vd::detail
