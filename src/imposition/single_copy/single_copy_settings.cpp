/*
 * Links the single-copy form to the settings its writer works from. One function returns a shared
 * table that ties each setting's key to a form member and a kind of value; the other turns a
 * filled form into the writer's settings, including the geometry the planner reads. Members of the
 * length kinds are copied across as they stand, while numbers still held as text or in the
 * window's unit are parsed or converted here. A change of kind in the table therefore needs a
 * matching change in the conversion.
 */
#include "imposition/single_copy/single_copy_settings.h"

#include "core/text_helpers.h"
#include "core/units.h"
#include "imposition/common/text_values.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace imposition {

// The form's unit, tolerance, default font and plate measurements have no row here although
// writer_settings reads them, so the form must get them another way. The "unit" row fills
// unit_menu, the menu's row, and not the unit that the conversions use.
const toolkit::settings_table<single_copy_form>& single_copy_table()
{
    using k = toolkit::setting_kind;
    using s = single_copy_form;
    // Fills the position before the trailing 0 and reading, which only the second "s_margin" and
    // "t_margin" rows need to spell out.
    constexpr int none = ui::no_index;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The keys "s_margin" and "t_margin" have two rows each: the same setting is read once
    // as a length and once as a count, into separate members. Rectangles use the counts, so
    // dropping the second row of a pair would lose their number.
    static const toolkit::settings_table<s> table = {
        {"plate_names", "plate_names", k::menu_row, &s::plate_names},
        {"set_names", "set_names", k::menu_row, &s::set_names},
        {"unit", "unit", k::menu_row, &s::unit_menu},
        {"auto", "auto", k::check, &s::auto_},
        {"sh_wd", "sh_wd", k::length, &s::sh_wd},
        {"sh_ht", "sh_ht", k::length, &s::sh_ht},
        {"prt_wd", "prt_wd", k::length, &s::prt_wd},
        {"prt_ht", "prt_ht", k::length, &s::prt_ht},
        {"bleed", "bleed", k::length, &s::bleed},
        {"ext_bleed", "ext_bleed", k::check, &s::ext_bleed},
        {"fold_h", "fold_h", k::text, &s::fold_h},
        {"fold_v", "fold_v", k::text, &s::fold_v},
        {"bleed_length", "bleed_length", k::length, &s::bleed_length},
        {"bleed_offset", "bleed_offset", k::signed_length, &s::bleed_offset},
        {"spine", "spine", k::signed_length, &s::spine},
        {"cut_color_picker", "cut_color_picker", k::menu_row, &s::cut_color_picker},
        {"cut_mark_color", "cut_mark_color", k::text, &s::cut_mark_color},
        {"job_color_picker", "job_color_picker", k::menu_row, &s::job_color_picker},
        {"job_color", "job_color", k::text, &s::job_color},
        {"rows", "rows", k::text, &s::rows},
        {"columns", "columns", k::text, &s::columns},
        {"fit_page", "fit_page", k::check, &s::fit_page},
        {"fit_to_page", "fit_to_page", k::check, &s::fit_to_page},
        {"no_pg", "no_pg", k::text, &s::no_pg},
        {"cut_stack", "cut_stack", k::check, &s::cut_stack},
        {"pages_per_stack", "pages_per_stack", k::text, &s::pages_per_stack},
        {"c_hor", "c_hor", k::check, &s::c_hor},
        {"c_ver", "c_ver", k::check, &s::c_ver},
        {"equal_margins", "equal_margins", k::check, &s::equal_margins},
        {"scale_x", "scale_x", k::text, &s::scale_x},
        {"scale_y", "scale_y", k::text, &s::scale_y},
        {"percent", "percent", k::check, &s::percent},
        {"xg", "xg", k::text, &s::xg},
        {"yg", "yg", k::text, &s::yg},
        {"left_margin", "left_margin", k::typed_length, &s::left_margin},
        {"bottom_margin", "bottom_margin", k::typed_length, &s::bottom_margin},
        {"r_mark", "r_mark", k::check, &s::r_mark},
        {"r_offset", "r_offset", k::length, &s::r_offset},
        {"top_strip", "top_strip", k::check, &s::top_strip},
        {"plate_desc", "plate_desc", k::text, &s::plate_desc},
        {"plate_desc_size", "plate_desc_size", k::number, &s::plate_desc_size},
        {"job_desc", "job_desc", k::text, &s::job_desc},
        {"job_desc_size", "job_desc_size", k::number, &s::job_desc_size},
        {"job_location", "job_location", k::menu_row, &s::job_location},
        {"repeat", "repeat", k::menu_row, &s::repeat},
        {"flip_back", "flip_back", k::check, &s::flip_back},
        {"auto_rotate", "auto_rotate", k::check, &s::auto_rotate},
        {"duplex", "duplex", k::check, &s::duplex},
        {"cut_marks", "cut_marks", k::check, &s::cut_marks},
        {"inner", "inner", k::check, &s::inner},
        {"top_down", "top_down", k::check, &s::top_down},
        {"rotate_alternate", "rotate_alternate", k::check, &s::rotate_alternate},
        {"head_to_head", "head_to_head", k::check, &s::head_to_head},
        {"rect", "rect", k::check, &s::rect},
        {"circle", "circle", k::check, &s::circle},
        {"lmark", "lmark", k::check, &s::lmark},
        {"toyo", "toyo", k::check, &s::toyo},
        {"opa_dia", "opa_dia", k::unit_number, &s::opa_dia},
        {"s_margin", "s_margin", k::length, &s::s_margin},
        {"s_margin", "s_margin", k::count, &s::s_marks, none, 0, toolkit::reading::second},
        {"t_margin", "t_margin", k::length, &s::t_margin},
        {"t_margin", "t_margin", k::count, &s::t_marks, none, 0, toolkit::reading::second},
        {"w_margin", "w_margin", k::length, &s::w_margin},
        {"place_template", "place_template", k::check, &s::place_template},
        {"side_lay", "side_lay", k::check, &s::side_lay},
        {"sheet_outline", "sheet_outline", k::check, &s::sheet_outline},
        {"sheet_centre", "sheet_centre", k::check, &s::sheet_centre},
        {"align_gripper", "align_gripper", k::check, &s::align_gripper},
        {"layout", "layout", k::text, &s::layout},
    };
    return table;
}

namespace {

// Keeps an empty field apart from a typed 0: empty gives no value, "0" gives the value 0. The
// planner's optional fields depend on that difference.
std::optional<double> typed_number(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return core::number_value(text);
}

// A gutter field: one length, or one per gap when it holds a ",".
void read_gutters(const QString& text, const QString& unit, QStringList& typed, std::vector<double>& items,
                  bool& list)
{
    // Values are appended below, so whatever the vector held must go first.
    items.clear();
    // The comma alone decides, not the number of values: "5" gives one value and no list, "5,8"
    // gives two and a list. A trailing comma, as in "5,", also makes a list, whose second item is
    // empty text.
    list = text.contains(',');
    // For an empty field the typed items hold a single "0" while the values stay empty, so the two
    // lists differ in length in that case only.
    typed = text.isEmpty() ? QStringList{QStringLiteral("0")} : text.split(',');
    if (text.isEmpty())
        return;
    for (const QString& item : typed)
        items.push_back(number_points(core::number_value(item), unit));
}

} // namespace

// Builds the settings from the form alone and changes nothing in it. The unattended flag is passed
// through unchanged: do_action hands in whether the run is a replay, and write_pdf called without
// a run hands in false.
single_copy_settings writer_settings(const single_copy_form& f, bool unattended)
{
    single_copy_settings s;
    single_copy_geometry& g = s.geometry;
    g.cut_marks = f.cut_marks;
    g.bleed = f.bleed.value_or(0);
    // An empty field becomes 0 here; the 2.83 that the geometry starts with does not survive for
    // the mark length or the offset.
    g.bleed_length = f.bleed_length.value_or(0);
    g.bleed_offset = f.bleed_offset.value_or(0);
    g.ext_bleed = f.ext_bleed;
    read_gutters(f.xg, f.unit, g.gsx, g.xg, g.xg_list);
    read_gutters(f.yg, f.unit, g.gsy, g.yg, g.yg_list);
    g.auto_sheet = f.auto_;
    // Empty sizes become 0. With the automatic sheet off, do_action has already refused a sheet or
    // print size of 0 before it calls this.
    g.sheet_w = f.sh_wd.value_or(0);
    g.sheet_h = f.sh_ht.value_or(0);
    g.print_w = f.prt_wd.value_or(0);
    g.print_h = f.prt_ht.value_or(0);
    g.tolerance = f.tolerance;
    g.columns = typed_number(f.columns);
    g.rows = typed_number(f.rows);
    g.fit_to_page = f.fit_to_page;
    g.duplex = f.duplex;
    // The names cross over: the form's fit_page is the fit to a number of sheets, counted by
    // no_pg, while fit_to_page above is a separate choice.
    g.fit_sheets = f.fit_page;
    g.no_pg = typed_number(f.no_pg);
    // A percentage is a plain number; a size is typed in the window's unit.
    const auto scale = [&](const QString& text) -> std::optional<double> {
        const std::optional<double> v = typed_number(text);
        // With the percent box ticked, "50" stays 50; without it, 50 is taken as a length in the
        // form's unit and converted to points.
        if (!v || f.percent)
            return v;
        return number_points(*v, f.unit);
    };
    g.scale_x = scale(f.scale_x);
    g.scale_y = scale(f.scale_y);
    // Kept unconverted because the fit to a number of sheets can turn percent on later, when
    // g.scale_y may already hold points.
    g.scale_y_typed = typed_number(f.scale_y);
    g.percent = f.percent;
    g.auto_rotate = f.auto_rotate;
    // The margins stay optional, so an empty field is not mistaken for a margin of 0.
    g.left_margin = f.left_margin;
    g.bottom_margin = f.bottom_margin;
    g.plate = f.plate_names > 0;
    g.align_gripper = f.align_gripper;
    g.gripper = number_points(f.pl_g, f.unit);
    g.c_hor = f.c_hor;
    g.c_ver = f.c_ver;
    g.equal_margins = f.equal_margins;
    constexpr repeat_mode modes[] = {repeat_mode::off, repeat_mode::on, repeat_mode::page_wise,
                                     repeat_mode::column_wise, repeat_mode::row_wise};
    // The array follows the order of the menu's rows, and the bound 5 is its length; both must
    // change with the menu. A row outside it, such as -1 or 5, gives plain repeat and not off.
    g.repeat = f.repeat >= 0 && f.repeat < 5 ? modes[f.repeat] : repeat_mode::on;
    g.cut_stack = f.cut_stack;
    g.pages_per_stack = typed_number(f.pages_per_stack);

    s.unattended = unattended;
    s.default_font = f.default_font;
    s.cut_mark_color = f.cut_mark_color;
    s.inner = f.inner;
    // A fold count is the whole part of the number typed; anything else, or a count
    // below 1, asks for no fold lines (the writer refuses one above the most a run draws).
    const auto folds = [](const QString& text) {
        return std::max<std::int64_t>(toolkit::parse_count(text).value_or(0), 0);
    };
    s.fold_h = folds(f.fold_h);
    s.fold_v = folds(f.fold_v);
    s.spine = std::max(0.0, f.spine.value_or(0)); // a spine of 0 or less marks none
    s.top_down = f.top_down;
    s.flip_back = f.flip_back;
    s.rotate_alternate = f.rotate_alternate;
    s.head_to_head = f.head_to_head;
    s.place_template = f.place_template;
    // Row 0 of the picker wins over any colour text still in the form.
    s.job_color = f.job_color_picker == 0 ? QStringLiteral("None") : f.job_color;
    s.sheet_outline = f.sheet_outline;
    s.sheet_centre = f.sheet_centre;
    s.r_mark = f.r_mark;
    s.r_offset = f.r_offset.value_or(0);
    s.top_strip = f.top_strip;
    s.side_lay = f.side_lay;
    s.job_desc = f.job_desc;
    s.job_desc_size = f.job_desc_size.value_or(0); // no number: size 0
    s.job_below = f.job_location != 0; // "Right Bottom" is row 0; any other lays the line under the grid
    s.opa = f.rect || f.circle || f.lmark || f.toyo;
    // If several boxes are ticked the first in this order counts: rectangle and circle together
    // give rectangles. With none ticked the type still reads toyo, so it means something only
    // while s.opa is true.
    s.opa_type = f.rect     ? opa_kind::rectangle
                 : f.circle ? opa_kind::circle
                 : f.lmark  ? opa_kind::l_marks
                            : opa_kind::toyo;
    s.s_margin = f.s_margin.value_or(0);
    s.t_margin = f.t_margin.value_or(0);
    s.w_margin = f.w_margin.value_or(0);
    // The form holds the full diameter, and the writer gets half: 6 becomes 3, then points.
    s.opa_half = number_points(f.opa_dia.value_or(0) / 2, f.unit);
    if (f.rect) {
        // Rectangles are counted: the side and top fields hold the numbers of marks
        // across and up, the whole part of the number typed (a count below 1 draws none;
        // the writer refuses one above the most a run draws).
        const auto count = [](std::optional<std::int64_t> typed) { return std::max<std::int64_t>(typed.value_or(0), 0); };
        s.opa_across = count(f.s_marks);
        s.opa_up = count(f.t_marks);
    }
    // Without a plate these offsets keep their initial values, though the gripper above is
    // converted either way.
    if (f.plate_names > 0) {
        s.pl_x = number_points(f.pl_x, f.unit);
        s.pl_y = number_points(f.pl_y, f.unit);
        s.pl_o = number_points(f.pl_o, f.unit);
    }
    s.plate_desc = f.plate_desc;
    s.plate_desc_size = f.plate_desc_size.value_or(0);
    // Folder mode goes with any text in the stack size, whatever it holds.
    s.stack_files = !f.pages_per_stack.isEmpty();
    // The raw text travels beside the parsed number in the geometry, so a stack size of "0" still
    // selects folder mode.
    s.stack_size = f.pages_per_stack;
    return s;
}

} // namespace imposition
