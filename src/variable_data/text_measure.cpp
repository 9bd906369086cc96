/*
 * Turns style words into the engine's numeric style codes and measures a line whose "~"-separated
 * pieces may switch font on the way. The line is split, and the piece reader either updates the
 * running font or colour or reports the piece as text. Only text pieces reach the caller's width
 * callback, which supplies the actual widths. The style lookups share constant tables that are
 * built on first use.
 */
#include "variable_data/text_measure.h"

#include "variable_data/template_eval.h"
#include "variable_data/text_number.h"

#include <QHash>
#include <QStringList>

namespace vd {

// An unknown word and "none" both give 0, so a caller cannot tell them apart, while "normal" is
// 1280. The code of "bolditalic" is the sum of "bold" and "italic": 734003200 + 1.
int64_t font_style(const QString& name)
{
    static const QHash<QString, int64_t> styles = {{"black", 943718400},
                                                   {"bold", 734003200},
                                                   {"bolditalic", 734003201},
                                                   {"condensed", 768},
                                                   {"dbunderline", 32},
                                                   {"demibold", 629145600},
                                                   {"expanded", 1792},
                                                   {"extrabold", 838860800},
                                                   {"extracondensed", 512},
                                                   {"extraexpanded", 2048},
                                                   {"extralight", 209715200},
                                                   {"italic", 1},
                                                   {"light", 314572800},
                                                   {"medium", 524288000},
                                                   {"none", 0},
                                                   {"normal", 1280},
                                                   {"regular", 419430400},
                                                   {"semicondensed", 1024},
                                                   {"semiexpanded", 1536},
                                                   {"striked", 8},
                                                   {"thin", 104857600},
                                                   {"ultrablack", 1048576000},
                                                   {"ultracondensed", 256},
                                                   {"ultraexpanded", 2304},
                                                   {"underlined", 4},
                                                   {"verticalmode", 16}};
    return styles.value(name.toLower(), 0);
}

// The inline code "$ft" knows only the four styles of the window's style menu.
bool inline_style(const QString& name, int64_t& style)
{
    static const QHash<QString, int64_t> known = {
        {"normal", 1280}, {"bold", 734003200}, {"italic", 1}, {"bolditalic", 734003201}};
    // A find instead of a default value, so that an unknown word leaves the caller's style
    // untouched; the other readers here depend on that.
    const auto it = known.constFind(name.toLower());
    if (it == known.constEnd())
        return false;
    style = it.value();
    return true;
}

int64_t menu_style(const QString& name)
{
    int64_t style = 0;
    inline_style(name, style);
    return style;
}

int64_t shape_style(const QString& name)
{
    int64_t style = 0;
    if (name.compare(QLatin1String("bolditalic"), Qt::CaseInsensitive) != 0)
        inline_style(name, style);
    return style;
}

inline_piece read_inline_piece(const QString& piece, font_choice& font, const font_choice& defaults, QString& colour)
{
    if (!piece.startsWith(u'$')) // every code starts with "$"
        return inline_piece::text;
    // The code is matched in any case but the value keeps its own: "$FNTimes" selects the family
    // "Times". A piece such as "$5.00" matches no code and is reported as text.
    const QString code = piece.left(3).toLower();
    const QString value = piece.mid(3);
    if (code == QLatin1String("$fn"))
        font.family = value;
    else if (code == QLatin1String("$fs"))
        font.size = number_value(value);
    else if (code == QLatin1String("$ft"))
        inline_style(value, font.style);
    else if (code == QLatin1String("$df"))
        font = defaults;
    else if (code == QLatin1String("$cc"))
        colour = value;
    else
        return code == QLatin1String("$dc") ? inline_piece::default_colour : inline_piece::text;
    // Reached only after one of the five codes above matched. An unknown "$ft" word also ends here
    // as a font piece, with the style unchanged.
    return code == QLatin1String("$cc") ? inline_piece::colour : inline_piece::font;
}

// Example: start size 10, fscale 0.8 and "ab~$fs20~cd" measure "ab" at 8 and "cd" at 16, giving
// str_len 4 and last_font.size 16. Without any text piece the width stays 0, font_selected stays
// false and last_font is left at its defaults.
string_width get_string_width(const font_choice& start, const font_choice& defaults, double& fscale,
                              const QString& text, const text_width_fn& width_of)
{
    if (fscale == 0)
        fscale = 1;
    string_width result;
    font_choice font = start;
    bool pending = true;
    // Text without inline codes is one piece.
    const QStringList parts = text.contains(u'~') ? text.split(u'~') : QStringList{text};
    for (const QString& part : parts) {
        // A "~" at either end of the line, or two in a row, yields empty pieces; they must not
        // count as text and select a font.
        if (part.isEmpty())
            continue;
        QString unused;
        const inline_piece kind = read_inline_piece(part, font, defaults, unused);
        if (kind == inline_piece::font) {
            pending = true;
        } else if (kind != inline_piece::text) {
            // colour codes take no width
        } else {
            // The font is taken over only when text follows, so several codes in a row cost one
            // update and a code at the end of the line does not change last_font.
            if (pending) {
                result.last_font = font;
                // The factor goes on the copy. Were it applied to the running font, a later "$fn"
                // would scale the size again: 10 to 8, then to 6.4.
                result.last_font.size = font.size * fscale;
                result.font_selected = true;
                pending = false;
            }
            result.width += width_of(result.last_font, drawn_text(part));
            qsizetype characters = part.size();
        // A surrogate pair is two QChars but one character: a letter and an emoji have size 3 and
        // count as 2. The extra step of i passes over the low half.
        for (qsizetype i = 0; i + 1 < part.size(); ++i)
            if (part[i].isHighSurrogate() && part[i + 1].isLowSurrogate())
                --characters, ++i;
        result.str_len += static_cast<int64_t>(characters);
        }
    }
    return result;
}

} // namespace vd
