#pragma once
// What the signature writer reads of the "Folded Signatures" window: one member per
// control, named after the control, and the one table that ties each member to its
// control and its script-record key (the record's 38 items, in their order). Lengths are
// points; a length field that holds no number reads nullopt. Colours are CMYK texts.
#include <QString>

#include <cstdint>
#include <optional>

#include "toolkit/settings_table.h"

namespace imposition {

struct signature_settings {
    // ---- program-wide values the run passes in
    QString unit = "mm";  // the window's unit
    double tolerance = 0; // page-size tolerance in points
    QString default_font = "Helvetica";

    // ---- plate and sheet
    int plate_names = 0;                // plate preset row; 0 = "None"
    int set_names = 0;                  // sheet preset row (the sizes below are what counts)
    std::optional<double> sh_wd, sh_ht; // both empty: the sheet is sized from the grid
    std::optional<double> prt_wd, prt_ht;
    double pl_x = 0, pl_y = 0, pl_o = 0, pl_g = 0; // the plate preset's values, in `unit`

    // ---- cut marks and colours
    std::optional<double> bleed, bleed_length;
    std::optional<double> bleed_offset; // sign kept
    int cut_color_picker = 0;
    QString cut_mark_color = "0 0 0 1";
    int sec_color_picker = 0;
    QString sec_color = "None"; // "None": no section marks are stroked
    bool draw_sheet = false;    // "Sheet Reference"

    // ---- the template
    int signature_type = 1; // template menu row; 0 = "Custom"
    std::optional<std::int64_t> sides, rows, columns, sec_pages;
    // Rows and Cols as typed, a fraction kept: the sheet sized from the grid takes them.
    std::optional<double> rows_typed, columns_typed;
    bool last_section = false;          // "Last": lay out only the odd section laid aside
    QString odd_section;                // "M", "L", a number, or empty
    QString custom;                     // the side lines, one per line ("^" also ends a line)
    std::optional<double> h_gap, v_gap; // section gaps, sign kept
    bool align_gripper = false;

    // ---- sheet marks and texts
    bool r_mark = false;                  // "Side Reg. Mark"
    std::optional<double> r_offset = 8.5; // sign kept
    bool top_strip = false;
    QString job_desc = "[filename] Plate : [pagefb]";
    std::optional<double> job_desc_size = 6;
    QString plate_desc;
    std::optional<double> plate_desc_size = 36;
    bool cut_marks = true;
    bool inner = true;
    bool pageno = false;
    QString sec_width = "3.00,12.00,F"; // mark width, mark length, "F" for the form label
    bool side_lay = false;
    bool add_blanks = false; // "Add blank pages at end"

    bool operator==(const signature_settings&) const = default;
};

/// The signature tool's settings table, in the order of its script record.
const toolkit::settings_table<signature_settings>& signature_table();

/// The section-mark text "width,length[,F]" read in `unit` (an item holding "in", "mm"
/// or "cm" in that unit, "pt" is not a unit here), each into points, sign dropped;
/// a missing item reads 0.
struct section_mark_size {
    double sec_mark_width = 0, sec_mark_height = 0; // line width, mark length
    bool form_label = false;                        // third item "F" (either case)
};
section_mark_size read_section_marks(const QString& text, const QString& unit);

} // namespace imposition
