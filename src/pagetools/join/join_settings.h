#pragma once
// The Join Pages tool's settings: which pages go onto each joined page (the page text and
// the option boxes), side by side, one above the other or overlaid, with gutters, a gutter
// fill and cut marks; listed once for its controls, its writer and its script step "join".
#include <QString>

#include <array>
#include <optional>

#include "imposition/common/page_groups.h"
#include "toolkit/settings_table.h"

namespace pagetools {

/// The `hor_ver` buttons.
enum class join_layout : int { none = -1, horizontal, vertical, merge };

/// A colour text of the cut-mark or fill picker: "None" (or empty) draws nothing,
/// "Random" a colour of its own for every mark or strip, anything else "c m y k".
struct join_colour {
    enum class kind { none, random, cmyk };
    kind is = kind::none;
    std::array<double, 4> cmyk{};
    QString text{}; // as the control holds it, so a record gives it back

    bool operator==(const join_colour&) const = default;
};
join_colour join_colour_from_text(const QString& text);
QString join_colour_text(const join_colour& colour);

/// The window's choices, as the writer reads them; lengths in points.
struct join_settings {
    QString jpages{}; // the page text ("1,2;3,4", "3", "1,2...")
    bool left_right = false;
    bool right_left = false;
    bool facing = false;
    bool cover = false;
    bool constant_start = false; // the last page before each page
    bool constant_end = false;   // ... after each page
    bool template_oe = false;    // the last two pages behind odd / even pages
    bool template_oe_f = false;  // ... in front of them
    bool template_bg = false;    // the last page behind the chosen pages
    bool template_f = false;     // ... in front of them
    QString mpages{};            // the chosen pages; empty: every page
    join_layout hor_ver = join_layout::horizontal;
    // The hor_ver button acted on last (the window's sindex; not recorded): the layout
    // while no button is selected, as a replayed record may leave them.
    join_layout sindex = join_layout::horizontal;
    std::optional<double> g_x{}; // gutters, sign kept (negative: pages overlap)
    std::optional<double> g_y{};
    std::optional<double> bleed{};     // the cut marks sit this far inside the page edges
    std::optional<double> bleed_len{}; // the mark length and the margin kept for it
    int stroke_color_picker = 0;       // the cut-mark colour menu's row; 0 "None": no marks, no margin
    join_colour stroke_col{};          // the cut-mark colour; none: no marks
    int fill_color_picker = 0;         // the fill menu's row
    join_colour fill_col{};            // the gutter fill

    bool operator==(const join_settings&) const = default;

    /// The option boxes and layout as the page-group reader takes them.
    imposition::page_group_options group_options() const;
};

/// The tool's settings table, in the order of its record.
const toolkit::settings_table<join_settings>& join_table();

} // namespace pagetools
