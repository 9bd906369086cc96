#pragma once
// What the gang-run writers read of the `gang` window: one member per control, named
// after the control (a C++ keyword gets a trailing "_"), and the one table that ties each
// member to its control and its script-record key. The window copies its controls into
// this struct through the table before a run, a script record is read into it through
// the same table, and the writers never touch a widget nor parse a text.
//
// Lengths are in points, read from the control's text in the window's unit (a field that
// holds no number reads as nullopt, which the writers take as 0). Colours are CMYK texts
// "c m y k" (0..1). Several controls are kept only so that the record carries them as
// the window shows them (rows, columns, scale and the like): a gang run does not use them.
#include <QString>

#include <cstdint>
#include <optional>

#include "core/text_helpers.h"
#include "toolkit/settings_table.h"

namespace imposition {

struct gang_settings {
    // ---- program-wide values the run passes in
    QString unit = "mm"; // the window's unit: "mm", "in", "cm" or "pt"
    QString default_font = "Helvetica";
    // Today's date for "[date]", read again for every side: a run that passes midnight
    // shows the new date on its later sides.
    QString (*today)() = &core::date_stamp;

    // ---- menus
    int plate_names = 0; // plate preset row; 0 = "None"
    int set_names = 0;   // sheet preset row; 0 = "Custom"
    int unit_menu = 0;   // the unit command menu

    // ---- sheet and print area
    bool auto_ = false; // "Auto Sheet Size": refused in a gang run
    std::optional<double> sh_wd, sh_ht, prt_wd, prt_ht;

    // ---- cut marks
    std::optional<double> bleed, bleed_length;
    std::optional<double> bleed_offset; // sign kept
    QString fold_h = "0", fold_v = "0"; // kept for the record
    int cut_color_picker = 0;
    QString cut_mark_color = "0 0 0 1";

    // ---- sheet marks
    int job_color_picker = 0; // 0 = "None": no job colour strip
    QString job_color = "0 0 0 1";

    // ---- grid controls the window keeps hidden (kept for the record)
    QString rows, columns;
    bool fit_page = false, fit_to_page = false;
    QString no_pg;
    bool centre_page = false, equal_margins = false;
    QString scale_x, scale_y;
    bool percent = false;

    // ---- gutters and margins (margins are not used by a gang run)
    std::optional<double> xg, yg;
    std::optional<double> left_margin, bottom_margin;

    bool r_mark = false;
    std::optional<double> r_offset; // signed: a negative offset moves the marks inwards
    bool top_strip = false;

    // ---- descriptions
    QString plate_desc;
    std::optional<double> plate_desc_size = 36;
    QString job_desc;
    std::optional<double> job_desc_size = 10; // kept for the record: the job line is 10 pt

    // ---- packing and sides
    bool repeat = false;
    bool height_wise = true;
    bool width_wise = false;
    bool reverse = false;
    bool back = false;
    bool auto_rotate = true;
    bool duplex = true;

    bool cut_marks = true;
    bool inner = false;

    // ---- OPA dots and L marks
    bool opa = false, lmark = false;
    std::optional<double> s_margin, t_margin, w_margin;
    std::optional<double> opa_dia = 4; // the number typed, in `unit` (halved before conversion)

    bool side_lay = false;
    bool sheet_outline = false;
    bool sheet_centre = false;

    // ---- the plate's sizes in `unit`, as the plate preset left them
    double pl_x = 0, pl_y = 0, pl_o = 0, pl_g = 0;

    bool operator==(const gang_settings&) const = default;
};

/// The gang tool's one list of settings in the order of its script record: the 54 keys
/// of the step, then "opa_dia" and "sheet_centre", which a run uses as well.
const toolkit::settings_table<gang_settings>& gang_table();

} // namespace imposition
