#pragma once
// The Resize Pages tool's settings: the margins (or, in "Set Size" mode, the common width
// and height), the mode, the fill, cut marks and slug text of the margin mode, the anchor
// of the common size, the bleed modes and the pages, listed once for its controls, its
// writers and its script step "resize".
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "pagetools/scale/scale_settings.h"
#include "toolkit/settings_table.h"

namespace pagetools {

/// The `sides` buttons of the resize window.
enum class resize_pages : int { none = -1, odd, even, all, selected };

/// Which writer the window's boxes select.
enum class resize_mode { margins, set_size, bleed_pdf, bleed_jpeg };

/// One page of the PDF viewer's margin table: what it measured (points, never negative)
/// and the page's alignment word ("TOP LEFT" ... "BOTTOM RIGHT", "NONE", "ROTATE") with
/// the angle stored together with "ROTATE".
struct view_page {
    double left = 0, right = 0, top = 0, bottom = 0;
    QString align;
    double angle = 0;

    bool operator==(const view_page&) const = default;
};

/// The four sides of a page, in the order the window lists its margin fields.
enum class side { left, right, top, bottom };

/// The resize window's controls as the writers read them.
struct resize_settings {
    QString pdf_in;
    QString unit = "mm"; // the window's unit: the extra of "W+5" is read in it

    // Margins as typed ("10", "-5", "W+3", "M", "R", "max", "min", "") and as points,
    // sign kept (0 for a text that begins with no number, nullopt when empty).
    QString topm_text, bottomm_text, leftm_text, rightm_text;
    std::optional<double> topm, bottomm, leftm, rightm;
    std::optional<double> cut_mark_length; // points
    int fill_color_picker = 2;             // the colour menu's row (White)
    border_colour fill_col = border_colour_from_text("0 0 0 0");
    QString desc; // the slug: [filename], [page], [date]
    std::optional<double> font_size = 10;
    QString default_font = "Arial";
    QString date; // what "[date]" stands for

    bool crop_page = false; // the window puts "M" in the margins for it
    bool set_size = false;
    bool as_bleed_pdf = false;
    bool as_bleed_jpeg = false;
    bool common = false;           // the rendered bleed: page 1's rendering for every page
    bool mixed_alignments = false; // the common size: each page's anchor from the viewer
    int anchor_index = 4;          // 0 top left ... 8 bottom right, row by row
    resize_pages sides = resize_pages::all;
    QString pg_no;

    // Not recorded: the viewer's margin table for this input (one entry per page), read by
    // the letter codes and by "Mixed"; and a seed for the "Random" fill (tests).
    std::vector<view_page> view_table;
    std::optional<std::uint64_t> seed;

    resize_mode mode() const;
    /// The margin field of a side, as typed and as points.
    const QString& text(side s) const;
    double points(side s) const;
    /// The extra of a "W+5" or "M+5" field: the text after its first "+" (up to a second),
    /// in the window's unit, sign dropped; 0 when there is none.
    double extra(side s) const;
    /// The fill paints bands: not "None" nor "White" (the colour menu's White, "0 0 0 0",
    /// paints white bands).
    bool fills() const;

    bool operator==(const resize_settings&) const = default;
};

/// The tool's settings table, in the order of its record.
const toolkit::settings_table<resize_settings>& resize_table();

} // namespace pagetools
