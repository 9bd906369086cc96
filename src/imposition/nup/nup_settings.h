#pragma once
// What the n-up writers read of the `ups` window: one member per control, named after the
// control (a C++ keyword gets a trailing "_"), and the one table that ties each member to
// its control and its script-record key. The window copies its controls into this struct
// through the table before a run, a script record is read into it through the same table,
// and the writers never touch a widget nor parse a text.
//
// Lengths are in points, read from the control's text in the window's unit; a length
// whose field holds no number reads as nullopt, which the writers take as 0, except
// where an empty field means "none" (columns, rows, margins, centre gap, scale): there
// only an empty field is nullopt and any other text that is no number reads 0, as the
// fields have always been read. Colours are CMYK texts "c m y k" (0..1).
//
// New members are only ever added at the end of a group; existing ones keep their meaning.
#include <QString>

#include <cstdint>
#include <optional>

#include "toolkit/settings_table.h"

namespace imposition {

struct nup_settings {
    // ---- program-wide values the run passes in (never read from core inside a writer)
    QString unit = "mm";  // the window's unit: "mm", "in", "cm" or "pt"
    double tolerance = 0; // page-size tolerance in points
    QString default_font = "Helvetica";

    // ---- the window's menus that only the record keeps (rows)
    int set_names = 0;        // sheet preset
    int unit_menu = 0;        // the unit command menu
    int cut_color_picker = 0; // the cut colour's menu (the colour is cut_mark_color)

    // ---- sheet and print area
    bool auto_ = false;                   // "Auto Sheet Size" (`auto`)
    std::optional<double> sh_wd, sh_ht;   // "Sheet Size"
    std::optional<double> prt_wd, prt_ht; // "Print Size"
    bool flexible_height = false;         // "Flexible Height"

    // ---- grid
    std::optional<double> columns, rows; // "Cols", "Rows" as typed, fraction kept;
                                         // nullopt (empty) = as many as fit
    std::optional<double> xg, yg;        // "Gutter X", "Y"
    bool fit_page = false;               // "Fit to Page"
    // Page width / height: with "%" the percentage, else the length (the field read both
    // ways, the writer taking the one `percent` asks for); nullopt when the field is empty.
    std::optional<double> scale_x, scale_y;
    std::optional<double> scale_x_pt, scale_y_pt;
    bool percent = false;                       // "%"
    bool auto_rotate = false;                   // "Auto Rotate"
    bool mixed = false;                         // "Mixed Layout"
    std::optional<double> left_margin;          // nullopt (empty) = centred
    std::optional<double> bottom_margin;        // likewise
    std::optional<double> bottom_margin_signed; // the same field, sign kept (flexible height)
    bool c_hor = false, c_ver = false;          // centring "Hor.", "Ver."
    bool equal_margins = false;                 // "Equal Margins"

    // ---- plate (values in `unit`, as the plate preset loader left them)
    int plate_names = 0; // selected row; 0 = "None"
    double pl_x = 0, pl_y = 0, pl_o = 0, pl_g = 0;
    bool align_gripper = false; // "Align to Gripper"

    // ---- sides and turns
    bool duplex = false;           // "Duplex"
    bool flip_back = false;        // "Flip Back Side"
    bool head = false;             // "Head-Head"
    bool rotate_alternate = false; // "Rotate Alt."
    bool place_template = true;    // "Place Template"

    // ---- cut marks
    bool cut_marks = true;                              // "Cut Marks"
    std::optional<double> bleed;                        // "Bleed"
    std::optional<double> bleed_length;                 // "Cut Mark": the marks' length
    std::optional<double> bleed_offset;                 // "offset", sign kept
    QString cut_mark_color = "0 0 0 1";                 // "Cut Mark Color"
    bool inner = false;                                 // "Inner"
    std::optional<std::int64_t> fold_h = 0, fold_v = 0; // "Folds H", "V"
    std::optional<double> spine;                        // "Spine", sign kept

    // ---- sheet marks
    int job_color_picker = 0;             // the job colour menu's row; 0 = "None"
    QString job_color;                    // job colour strip, CMYK text
    bool sheet_outline = false;           // "Sheet Outline"
    bool sheet_centre = false;            // "Sheet Centre Mark"
    bool r_mark = false;                  // "Side Reg. Mark Offset"
    std::optional<double> r_offset = 8.5; // its length
    bool top_strip = false;               // "Top Color Strip"
    bool side_lay = false;                // "Side Lay Marks"

    // ---- OPA register marks (at most one kind ticked)
    bool rect = false, circle = false, lmark = false, toyo = false;
    std::optional<double> opa_dia; // the number typed, in `unit` (halved before conversion)
    // With Rectangle ticked the two margin fields hold numbers of marks: each is read both
    // as a length and as a count.
    std::optional<double> s_margin, t_margin, w_margin;
    std::optional<std::int64_t> s_marks, t_marks;

    // ---- descriptions ("[filename]", "[date]", "[page]", "[pageof]" are replaced)
    QString job_desc;
    std::optional<double> job_desc_size = 10;
    int job_location = 0; // 0 "Right Bottom", 1 "Bottom Right"
    QString plate_desc;
    std::optional<double> plate_desc_size = 10;

    // ---- work and turn / work and tumble
    bool turn = false;        // "Work && Turn"
    bool tumble = false;      // "Work && Tumble"
    std::optional<double> cg; // centre gap; nullopt (empty) = what is left between the halves
    bool fill_blanks = false; // "Fill Blanks"

    bool operator==(const nup_settings&) const = default;
};

/// The n-up tool's one list of settings: record key, control, kind and member, in the
/// order of its script record (65 keys). Order matters on replay: the preset menus come
/// before the fields they fill, each colour menu before its colour text, the mark-type
/// boxes before the four mark values.
const toolkit::settings_table<nup_settings>& nup_table();

} // namespace imposition
