#pragma once
// The settings of one single-copy run, typed: every length in points, every choice an
// enum or a flag. The grid's settings are the planner's; what follows them is what the
// writer draws around the pages.
#include "imposition/common/printer_marks.h"
#include "imposition/single_copy/single_copy_plan.h"

#include "toolkit/settings_table.h"

#include <QString>

#include <optional>

namespace imposition {

struct single_copy_settings {
    single_copy_geometry geometry;
    bool unattended = false; // a replay: Repeat Off adds its blank cells unasked

    QString default_font = "Helvetica";
    QString cut_mark_color = "0 0 0 1"; // "None": no cut marks drawn
    bool inner = false;                 // mark every side of every cell
    std::int64_t fold_h = 0, fold_v = 0; // fold lines across an upright page's width and up its height
    double spine = 0;                    // spine width: marks either side of the page's middle

    // Placement.
    bool top_down = false;
    bool flip_back = false, rotate_alternate = false, head_to_head = false;
    bool place_template = true;

    // Sheet furniture.
    QString job_color = "None"; // the colour strip along the right edge
    bool sheet_outline = false, sheet_centre = false;
    bool r_mark = false;
    double r_offset = 8.5;
    bool top_strip = false;
    bool side_lay = false;
    QString job_desc;
    double job_desc_size = 10;
    bool job_below = false; // "Bottom Right": under the grid; else up its right edge

    // OPA register marks.
    bool opa = false;
    opa_kind opa_type = opa_kind::circle;
    double s_margin = 0, t_margin = 0, opa_half = 0, w_margin = 0;
    std::int64_t opa_across = 4, opa_up = 4;

    // The plate the sheet lies on (width 0: none) and its line of text with colour patches.
    double pl_x = 0, pl_y = 0, pl_o = 0;
    QString plate_desc;
    double plate_desc_size = 36;

    // Cut-and-stack files: one file per stack of `pages_per_stack` sheets.
    bool stack_files = false;
    QString stack_size; // the stack size as typed, for "[stackpage]"
};

// The form's values as its controls and its "single_copy" script step hold them: lengths
// in points, lists, counts and scales as typed (they are read when the run begins).
// Copied from the window through the table before a run; a record is read into it the
// same way.
struct single_copy_form {
    QString unit = "mm"; // the window's unit: "mm", "in", "cm" or "pt"
    QString default_font = "Helvetica";
    double tolerance = 0; // the program's page-size tolerance, in points

    int plate_names = 0; // plate preset row; 0 = "None"
    int set_names = 0;   // sheet preset row; 0 = "Custom"
    int unit_menu = 0;
    bool auto_ = false; // "Auto Sheet Size"
    std::optional<double> sh_wd, sh_ht, prt_wd, prt_ht;
    std::optional<double> bleed = 0;
    bool ext_bleed = false;
    QString fold_h = "0", fold_v = "0";
    std::optional<double> bleed_length = 2.83;
    std::optional<double> bleed_offset = 2.83; // sign kept
    std::optional<double> spine;               // sign kept
    int cut_color_picker = 0;
    QString cut_mark_color = "0 0 0 1";
    int job_color_picker = 0; // 0 = "None": no job colour strip
    QString job_color = "0 0 0 1";
    QString rows, columns;
    bool fit_page = false, fit_to_page = false;
    QString no_pg;
    bool cut_stack = false;
    QString pages_per_stack;
    bool c_hor = false, c_ver = false, equal_margins = false;
    QString scale_x, scale_y;
    bool percent = false;
    QString xg, yg; // one gutter, or one per gap ("5,8")
    std::optional<double> left_margin, bottom_margin;
    bool r_mark = false;
    std::optional<double> r_offset = 8.5;
    bool top_strip = false;
    QString plate_desc;
    std::optional<double> plate_desc_size = 36;
    QString job_desc;
    std::optional<double> job_desc_size = 10;
    int job_location = 0; // "Right Bottom", "Bottom Right"
    int repeat = 0;       // "Repeat Off", "Repeat On", "Page Wise", "Column Wise", "Row Wise"
    bool flip_back = false, auto_rotate = true, duplex = true, cut_marks = true, inner = false;
    bool top_down = false, rotate_alternate = false, head_to_head = false;
    bool rect = false, circle = false, lmark = false, toyo = false;
    std::optional<double> opa_dia = 4; // the number typed, in `unit`
    std::optional<double> s_margin = 8.5, t_margin = 35.43, w_margin = 5.67;
    // The side and top fields read as counts, for rectangle marks (not recorded again).
    std::optional<std::int64_t> s_marks = 4, t_marks = 4;
    bool place_template = true, side_lay = false, sheet_outline = false, sheet_centre = false;
    bool align_gripper = false;
    QString layout;

    // The chosen plate, in `unit` (not in the record: the plate menu sets them).
    double pl_x = 0, pl_y = 0, pl_o = 0, pl_g = 0;

    bool operator==(const single_copy_form&) const = default;
};

/// The form's one table: the 67 items of a "single_copy" step, in their order.
const toolkit::settings_table<single_copy_form>& single_copy_table();

/// What the writer takes, the typed text fields read: gutter lists split at ",", counts,
/// scales and the stack size as numbers, lengths typed in the window's unit into points.
/// `unattended`: a replay, which asks nothing.
single_copy_settings writer_settings(const single_copy_form& f, bool unattended);

} // namespace imposition
