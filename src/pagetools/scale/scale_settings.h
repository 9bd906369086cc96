#pragma once
// The scale tool's settings: the target size (typed, the largest or smallest page, or
// a percentage), how pages are fitted, the border fill and the pages concerned, listed
// once for its controls, its writer and its script step "scale".
#include <QString>
#include <array>
#include <optional>

#include "toolkit/settings_table.h"

namespace pagetools {

/// The `sides` buttons of the scale window.
enum class scale_pages : int { none = -1, all, even, odd, selected };

/// A percentage field: its number (nullopt when the field is empty, 0 when its text
/// holds no number) and its text, which the size fields show after a run.
struct percent_field {
    std::optional<double> value;
    QString text;

    bool operator==(const percent_field&) const = default;
};
percent_field percent_from_text(const QString& text);
QString percent_text(const percent_field& field);

/// The border colour `fill_col`: four values "c m y k" (missing or non-numeric parts
/// are 0), or "Random": four new random draws for every page.
struct border_colour {
    bool random = false;
    std::array<double, 4> cmyk{};
    QString text; // as recorded

    bool operator==(const border_colour&) const = default;
};
border_colour border_colour_from_text(const QString& text);
QString border_colour_text(const border_colour& colour);

/// The scale window's controls as the writer reads them.
struct scale_settings {
    QString pdf_in;
    bool max = false;
    bool min = false;
    bool values = true; // the sizes are lengths (else Percentage)
    bool Percentage = false;
    std::optional<double> s_width, s_height; // points, sign kept; nullopt: no target that side
    percent_field p_width, p_height;         // percentages of each page's own size
    bool exact_size = false;
    bool crop_size = false;
    bool stretch_size = false;
    int fill_color_picker = white_row; // the row of the colour menu
    border_colour fill_col = border_colour_from_text("0 0 0 0");
    bool repeat_size = false;
    bool stretch_side = false;
    scale_pages sides = scale_pages::all; // all: every page is scaled
    QString pg_no;                        // the page list otherwise
    QString pref_unit = "mm";             // the program's unit: sizes found are rounded in it

    /// Rows of the colour menu, whose order never changes: "None" and "White" fill nothing.
    static constexpr int none_row = 0;
    static constexpr int white_row = 2;
    bool fills_border() const { return fill_color_picker != none_row && fill_color_picker != white_row; }

    bool operator==(const scale_settings&) const = default;
};

/// The tool's settings table, in the order of its record.
const toolkit::settings_table<scale_settings>& scale_table();

} // namespace pagetools
