#pragma once
// What the centre-pin writer reads of the `centre_pin` window: one member per control,
// named after the control, and the one table that ties each member to its control and
// its script-record key (the record's 25 items in their order).
//
// The section fields stay texts: the section summary repeats them as typed, and an empty
// field means something else than one holding 0. Lengths are points, read in the window's
// unit. Colours are CMYK texts "c m y k", or "None" for no colour.
#include <QString>

#include <optional>

#include "toolkit/settings_table.h"

namespace imposition {

/// The `hor` buttons: the two pages of a sheet side side by side (the fold runs up the
/// sheet) or one above the other (the fold runs across it).
enum class fold_layout : int { none = -1, horizontal, vertical };

struct centre_pin_settings {
    // ---- program-wide values the run passes in (never read from core inside a writer)
    QString unit = "mm";
    double tolerance = 0; // page-size tolerance in points
    QString default_font = "Helvetica";

    // ---- the record's items, in its order
    fold_layout hor = fold_layout::horizontal;
    bool last_rotate = false; // "Rotate Last Page" (vertical only)
    bool add_blanks = false;  // "Blanks at last"
    bool before_last = false; // "Blanks before last page" (wins over add_blanks)
    QString sec_pages;        // "Pages / section"; empty: a saddle-stitched booklet
    QString custom_sec;       // "Custom Sections", e.g. "8x16,1x8,1x16"; wins when filled
    bool right_binding = false;
    bool sec_mark = false; // "Section marker"
    int scut_color_picker = 0;
    QString scut_color = "0 0 0 1";
    std::optional<double> sm_width; // the marker's line width
    QString min_pages;              // "Min. pages in the odd section"
    QString odd_sec_no = "1";       // full sections after the small ones; empty: none after them
    QString desc;                   // slug text, with "[filename]" and "[date]"
    std::optional<double> bleed;
    // The bleed as typed, sign kept: side by side, a bleed above 0 puts the slug and the
    // cut marks on the sheet even without "Cut Marks".
    std::optional<double> bleed_typed;
    bool centre_bleed = false; // the bleed is cut away at the fold
    std::optional<double> extra;
    std::optional<double> thick; // creep per sheet
    bool creep_scale = false;    // the creep narrows the pages instead of moving them
    bool cut_marks = false;
    int cut_color_picker = 0;
    QString cut_color = "0 0 0 1";
    bool ecut_marks = false;
    int ecut_color_picker = 0;
    QString ecut_color = "0 0 0 1";

    bool operator==(const centre_pin_settings&) const = default;
};

/// The tool's settings table, in the order of its record.
const toolkit::settings_table<centre_pin_settings>& centre_pin_table();

} // namespace imposition
