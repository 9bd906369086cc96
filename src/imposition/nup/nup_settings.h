#pragma once
// What the n-up writers read of the `ups` window: one member per control, named after the
// control (a C++ keyword gets a trailing "_"). The window copies its controls into this
// struct before a run; the writers never touch a widget.
//
// Lengths are kept as typed (the control's text) and read by the writer in `unit`; a text
// that does not begin with a number reads as 0. Counts, percentages and sizes in points
// are texts too, read the same way. Colours are CMYK texts "c m y k" (0..1).
//
// New members are only ever added at the end of a group; existing ones keep their meaning.
#include <QString>

namespace imposition {

struct nup_settings {
    // ---- program-wide values the run copies (never read from core inside a writer)
    QString unit = "mm";             // the window's unit: "mm", "in", "cm" or "pt"
    double tolerance = 0;            // page-size tolerance in points
    QString default_font = "Helvetica";

    // ---- sheet and print area
    bool auto_ = false;              // "Auto Sheet Size" (`auto`)
    QString sh_wd, sh_ht;            // "Sheet Size"
    QString prt_wd, prt_ht;          // "Print Size"
    bool flexible_height = false;    // "Flexible Height"

    // ---- grid
    QString columns, rows;           // "Cols", "Rows": empty = as many as fit
    QString xg, yg;                  // "Gutter X", "Y"
    bool fit_page = false;           // "Fit to Page"
    QString scale_x, scale_y;        // page width / height: a length, or percent
    bool percent = false;            // "%"
    bool auto_rotate = false;        // "Auto Rotate"
    bool mixed = false;              // "Mixed Layout"
    QString left_margin, bottom_margin;   // empty = centred
    bool c_hor = false, c_ver = false;    // centring "Hor.", "Ver."
    bool equal_margins = false;      // "Equal Margins"

    // ---- plate (values in `unit`, as the plate preset loader left them)
    int plate_names = 0;             // selected row; 0 = "None"
    double pl_x = 0, pl_y = 0, pl_o = 0, pl_g = 0;
    bool align_gripper = false;      // "Align to Gripper"

    // ---- sides and turns
    bool duplex = false;             // "Duplex"
    bool flip_back = false;          // "Flip Back Side"
    bool head = false;               // "Head-Head"
    bool rotate_alternate = false;   // "Rotate Alt."
    bool place_template = true;      // "Place Template"

    // ---- cut marks
    bool cut_marks = true;           // "Cut Marks"
    QString bleed;                   // "Bleed"
    QString bleed_length;            // "Cut Mark"
    QString bleed_offset;            // "offset" (sign kept)
    QString cut_mark_color = "0 0 0 1";   // "Cut Mark Color"
    bool inner = false;              // "Inner"
    QString fold_h = "0", fold_v = "0";   // "Folds H", "V"
    QString spine;                   // "Spine"

    // ---- sheet marks
    QString job_color_picker = "None";    // the row text the job colour menu shows
    QString job_color;               // job colour strip, CMYK text
    bool sheet_outline = false;      // "Sheet Outline"
    bool sheet_centre = false;       // "Sheet Centre Mark"
    bool r_mark = false;             // "Side Reg. Mark Offset"
    QString r_offset = "3";          // its length
    bool top_strip = false;          // "Top Color Strip"
    bool side_lay = false;           // "Side Lay Marks"

    // ---- OPA register marks (at most one kind ticked)
    bool rect = false, circle = false, lmark = false, toyo = false;
    QString opa_dia, s_margin, t_margin, w_margin;

    // ---- descriptions ("[filename]", "[date]", "[page]", "[pageof]" are replaced)
    QString job_desc;
    QString job_desc_size = "10";
    int job_location = 0;            // 0 "Right Bottom", 1 "Bottom Right"
    QString plate_desc;
    QString plate_desc_size = "10";

    // ---- work and turn / work and tumble
    bool turn = false;               // "Work && Turn"
    bool tumble = false;             // "Work && Tumble"
    QString cg;                      // centre gap; empty = what is left between the halves
    bool fill_blanks = false;        // "Fill Blanks"
};

} // namespace imposition
