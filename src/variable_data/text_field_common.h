#pragma once
// What the transformed, repeated and formatted text writers share: reading a field's
// anchor and font, its characters, its paint, and the guards that keep a degenerate
// cell (a zero size, a huge count, a number that is no number) from reaching the engine.
#include "variable_data/field_writers.h"
#include "variable_data/text_measure.h"
#include "variable_data/text_number.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <random>
#include <string>

namespace vd {

/// Whether a coordinate cell counts from the far edge.
enum class far_edge {
    minus_sign,      // the cell begins with "-" ("-0" is the far edge)
    below_zero,      // the converted value is below 0 ("-0" stays at the near edge)
    either,          // either of the two
};

/// A coordinate in points from a cell: empty is the middle of `extent`, a far-edge value
/// is measured back from the right (top) edge.
double field_anchor(const field_call& f, const QString& cell, double extent, far_edge rule);

/// The font an inline "$df" returns to: the base font the last Text field left or, before
/// any Text field has set one, the field's own (at no size the rest would print as nothing).
font_choice base_font(const field_call& f, const font_choice& own);

/// The characters of a text (a character outside the basic plane is one).
QStringList text_characters(const QString& text);

inline std::string to_utf8(const QString& s)
{
    return s.toStdString();
}

/// The family and style of the Font cell ("family*style").
struct field_font {
    QString family;
    std::int64_t style = 0;
};
field_font font_of_cell(const QString& font_cell);

/// Logs each character of `text` that `font` (of `family`) lacks, once per run for each
/// family and character: such a character prints as nothing or as the font's empty box.
/// A family that is not installed is logged too (see log_missing_font).
void log_missing_glyphs(const field_call& f, engine::font_id font, const QString& family, const QString& text);

/// Logs, once per run, a font family the system does not have: its text prints in the
/// engine's default font instead.
void log_missing_font(const field_call& f, const QString& family);

/// True when a font size can go to the engine; otherwise logs the field once and
/// returns false.
bool usable_size(const field_call& f, double size, const QString& what = QStringLiteral("Font size"));

/// A count the field asks for, bounded: not a number or below 0 gives 0, more than
/// `bound` (max_count unless given) is logged and cut to it.
std::int64_t bounded_count(const field_call& f, double wanted, const QString& what,
                           std::int64_t bound = max_count);

/// Takes `characters` more from the card's bound; when they do not fit, logs the field
/// once per card and returns false (the field draws nothing, and nor do later repeats).
bool fits_on_card(const field_call& f, std::int64_t characters);

/// The field's own generator for random colours and swings, drawn from the run's source.
std::mt19937_64 field_random(field_call& f);

/// A whole number from `a` to `b` (either order), both cut toward zero.
std::int64_t random_between(std::mt19937_64& rng, double a, double b);

/// The fixed colours (a "Random" side is left to the letters), the draw mode, opacity,
/// overprint and line width of a Color cell.
void set_field_paint(field_call& f, const colour_items& c);
/// The same step as the Text Transform, Text Fill and Text Repeat writers take it.
inline void set_text_colours(field_call& f, const colour_items& c)
{
    set_field_paint(f, c);
}
/// The per-letter random colours of a Color cell.
void random_letter_colours(field_call& f, const colour_items& c, std::mt19937_64& rng);

/// The field's text: the Text cell with markers and functions evaluated, or the running
/// number when the cell is empty.
QString field_text(const field_call& f);
/// field_text for a writer that reads inline codes (see evaluated_code_text).
QString field_code_text(const field_call& f);
/// The field's lines, the Text cut at "|" once its markers are filled in and before its
/// template functions run, each line's functions on their own and then each line made
/// ready by prepare_field_line (the running number for an empty Text). Without records
/// the Text is cut as typed, so a line's functions run before its markers.
QStringList get_field_lines(const field_call& f);
/// The last evaluation of one line of get_field_lines: its markers filled in again (a
/// marker a function formed is replaced as well), then "((" and "))" made brackets.
QString prepare_field_line(const field_call& f, const QString& line);
/// The running number as the field's markers write it.
QString running_number(const field_call& f);

} // namespace vd
