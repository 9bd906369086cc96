#pragma once
// Measuring a line of field text that may switch font, size and style part way with
// inline codes ("~$fnTimes~$fs12~$ftBold~"), and the engine's font style codes.
#include <QString>
#include <cstdint>
#include <functional>

namespace vd {

/// The engine's font style code for a style name of the Font column (0 when unknown).
int64_t font_style(const QString& name);

/// The style of the inline code "$ft": "Normal", "Bold", "Italic" or "BoldItalic"; any
/// other name leaves `style` as it was and returns false.
bool inline_style(const QString& name, int64_t& style);

/// A Font cell's style word as the formatted text writers read it: the style menu's four
/// words; any other word (one with a blank, "Bold Italic", too) is 0.
int64_t menu_style(const QString& name);

/// A Font cell's style word as the shape writers measure their text with it: "Normal",
/// "Bold" or "Italic" in any case; any other word, "BoldItalic" too, is 0.
int64_t shape_style(const QString& name);

struct font_choice {
    QString family;
    int64_t style = 0;
    double size = 0; // points, before the fitting factor
};

/// What one "~"-separated piece of a line is.
enum class inline_piece { font, colour, default_colour, text };
/// Reads one piece: "$fn", "$fs", "$ft" change `font`, "$df" sets it to `defaults`,
/// "$cc" puts its CMYK text into `colour`, "$dc" asks for the field's colour; any other
/// piece is text.
inline_piece read_inline_piece(const QString& piece, font_choice& font, const font_choice& defaults, QString& colour);

/// Width in points of one text piece in a font at a size (already scaled).
using text_width_fn = std::function<double(const font_choice& font, const QString& piece)>;

struct string_width {
    double width = 0;
    int64_t str_len = 0; // characters of the measured pieces
    bool font_selected = false;
    font_choice last_font; // the font of the last measured piece (size scaled)
};

/// Measures text as drawn: codes "$fn", "$fs", "$ft", "$df" change the font for the
/// pieces after them, "$cc" and "$dc" take no width. `fscale` multiplies every size
/// and is set to 1 when it is 0. `defaults` is the font that "$df" returns to.
string_width get_string_width(const font_choice& start, const font_choice& defaults, double& fscale,
                              const QString& text, const text_width_fn& width_of);

} // namespace vd
