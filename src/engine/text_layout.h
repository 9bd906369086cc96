#pragma once
// Formatted paragraphs: the command language of the engine's paragraph output, and the
// line breaker that lays a paragraph into a width. Pure functions over measuring callbacks,
// so the layout can be tested without a document.
//
// Commands inside the text (two letters, a value in brackets or a "#"):
//   \FT[name: style]  font family and style bits (an empty name keeps the family)
//   \FS[size]         font size in points
//   \LD[leading]      distance between baselines in points (0 = 1.2 x the line's largest size)
//   \CS[spacing]      extra space after every character, in points
//   \FC[values]       fill colour as percentages: one value (black, or the tint of an active
//                     spot colour), three (RGB) or four (CMYK), separated by blanks or commas
//   \TL[width]        outline width in points, for outlined text
//   \TR[percent]      horizontal scaling of the characters (100 = as designed)
//   \le# \ce# \re# \ju#  alignment from the current line on: left, centred, right, justified
//   \ul# \st# \us#    underline on, strike-out on, both off
// A carriage return, a line feed or both end a line. Other two-letter commands of the same
// shape are dropped; a backslash that starts no command is printed.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class paragraph_align { left = 0, center = 1, right = 2, justify = 3 };

struct text_style {
    std::string family;
    std::int64_t font_style = 0;
    double size = 12;
    double char_spacing = 0;
    double leading = 0;
    std::vector<double> fill; // \FC as given (percent); empty = the colour in force
    double line_width = -1;   // < 0 = the line width in force
    double horizontal_scale = 100;
    bool underline = false;
    bool strikeout = false;
    paragraph_align align = paragraph_align::left;

    bool same_font(const text_style& o) const { return family == o.family && font_style == o.font_style; }
};

// One piece of a laid-out line, in one style, at its baseline position.
struct paragraph_run {
    text_style style;
    std::u32string text;
    double x = 0;
    double baseline = 0;
    double width = 0; // advance as drawn (spacing and scaling included)
};

struct paragraph_layout {
    std::vector<paragraph_run> runs;
    int line_count = 0;
    double bottom = 0;    // lowest descent of the lines laid out
    bool complete = true; // false when the height cut lines off
};

struct paragraph_metrics {
    // Advance width in points of a text at style.size, without spacing or scaling.
    std::function<double(const text_style&, std::u32string_view)> width;
    std::function<double(const text_style&)> ascent;  // points, > 0
    std::function<double(const text_style&)> descent; // points, <= 0
};

// The width of a text as drawn in a style (character spacing and scaling included).
double styled_width(const paragraph_metrics& metrics, const text_style& style, std::u32string_view text);

// Splits a formatted text into characters with their styles (commands applied) and line ends.
struct styled_text {
    std::u32string chars;              // U'\n' ends a line
    std::vector<std::size_t> style_of; // index into styles, one per character
    std::vector<text_style> styles;
};
styled_text parse_formatted(std::u32string_view formatted, const text_style& start);

// Lays a paragraph out from its top edge at y: the first baseline sits one ascent below it and
// each next baseline one leading lower. With width > 0 lines wrap within [x, x + width]; a
// negative width is the box [x + width, x]. With width 0 lines only break at line ends and are
// aligned on x. height > 0 limits the lines to those that fit above y - height.
paragraph_layout layout_paragraph(std::u32string_view formatted, const text_style& start, double x, double y,
                                  double width, double height, paragraph_align align, const paragraph_metrics& metrics);

} // namespace engine
