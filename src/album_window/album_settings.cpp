#include "album_window/album_settings.h"

#include "album_window/album_intake.h"
#include "album_window/album_list_edit.h"
#include "album_window/album_preferences.h"
#include "album_window/album_window.h"
#include "core/program_state.h"
#include "core/units.h"

#include <cmath>

namespace album_ui {

namespace {

// The pages that fit along one side: the first count whose extent reaches `room`, less
// one (but at least one). -1 when no count ever reaches it (nothing is added per page).
long long pages_along(double extent, double gap, double extra, double room)
{
    constexpr long long most = 1'000'000;
    if (extent + gap + extra <= 0 && extent + extra < room)
        return -1;
    for (long long k = 1; k <= most; ++k) {
        const double kd = static_cast<double>(k);
        const double sum = kd * extent + (kd - 1) * gap + kd * extra;
        if (sum >= room)
            return k == 1 ? 1 : k - 1;
    }
    return -1;
}

} // namespace

sheet_fit fit_album_to_sheets(const sheet_fit_input& in)
{
    sheet_fit r;
    if (!(in.album_wd > 0) || !(in.album_ht > 0))
        return r; // no page to lay out
    double dm = 0, tdm = 0;
    switch (in.desc_loc) {
    case 0: dm = in.desc_margin; break;
    case 1: tdm = in.desc_margin; break;
    case 2: dm = tdm = in.desc_margin; break;
    case 3: dm = in.desc_margin; break;
    default: break;
    }
    double bm = in.bind_margin;
    if (in.desc_loc == 3) {
        // The description sits in the binding margin, which is at least as wide as it.
        if (dm > bm)
            bm = dm;
        dm = 0;
    }
    const double ps_w = in.hor ? in.album_wd + bm : in.album_wd;
    const double ps_h = in.hor ? in.album_ht : in.album_ht + bm;
    const double sides = in.both_sides ? 2 : 1;
    const double target = in.pages / (in.sheets * sides);
    double img_scale = 1.0;
    long long rows = 1, columns = 1;
    for (;;) {
        if (static_cast<double>(columns * rows) >= target)
            break;
        const double wa = in.sheet_wd - in.allowance;
        const double ha = in.sheet_ht - in.allowance;
        const long long across = pages_along(ps_w * img_scale, in.gutter_x, in.hor ? 0 : dm + tdm, wa);
        const long long down = pages_along(ps_h * img_scale, in.gutter_y, in.hor ? dm + tdm : 0, ha);
        if (across < 0 || down < 0)
            return r; // these settings fit nothing
        columns = across;
        rows = down;
        img_scale -= 0.01;
        if (img_scale <= 0.01)
            break;
    }
    // Fewer pages than the counts hold: one row or column less, never none.
    if (rows > 1 && rows <= columns && static_cast<double>((rows - 1) * columns) > target)
        --rows;
    if (columns > 1 && rows > columns && static_cast<double>((columns - 1) * rows) > target)
        --columns;
    r.fitted = true;
    r.rows = rows;
    r.columns = columns;
    r.scale = img_scale;
    return r;
}

QString description_room(const QString& font_size)
{
    const double size = leading_number(font_size);
    const double room = std::floor(size * 1.4 / 72 * 25.4 + 2);
    return core::convert_measure_text(QString::number(static_cast<long long>(room)) + "mm");
}

// ---- the window's SETTINGS handlers -------------------------------------------------------

void album_window::wire_settings()
{
    check_box("head")->on_action = [this] { head_Action(); };
    check_box("centre_page")->on_action = [this] { centre_page_Action(); };
    check_box("cut_stack")->on_action = [this] { cut_stack_Action(); };
    check_box("centre_image")->on_action = [this] { centre_image_Action(); };
    check_box("auto_fit")->on_action = [this] { auto_fit_Action(); };
    text_field("fit_page")->on_got_focus = [this] { fit_page_GotFocus(); };
    text_field("fit_page")->on_text_change = [this] { fit_page_TextChange(); };
    text_field("font_size")->on_text_change = [this] { font_size_TextChange(); };
    text_field("desc")->on_text_change = [this] { desc_TextChange(); };
    popup("font_name")->on_change = [this] { font_name_Change(); };
    push_button("PushButton21")->on_action = [this] { PushButton21_Action(); };
}

void album_window::head_Action()
{
    popup("row_col")->setEnabled(check_box("head")->value());
}

void album_window::centre_page_Action()
{
    if (!check_box("centre_page")->value())
        return;
    text_field("gutter_x")->set_text({});
    text_field("gutter_y")->set_text({});
}

void album_window::cut_stack_Action()
{
    auto* cut_stack = check_box("cut_stack");
    if (!cut_stack->value() || check_box("duplex")->value())
        return;
    // Cutting a stack needs two sheets at least.
    if (leading_number(text_field("fit_page")->text()) < 2)
        cut_stack->set_value(false);
}

void album_window::centre_image_Action()
{
    if (!check_box("centre_image")->value())
        return;
    auto* place = popup("desc_loc");
    if (place->list_index() != 3)
        place->set_list_index(2); // top and bottom, unless it sits in the binding margin
}

void album_window::auto_fit_Action()
{
    auto* fit = check_box("auto_fit");
    if (!fit->value())
        return;
    if (leading_number(text_field("rows")->text()) == 0 || leading_number(text_field("columns")->text()) == 0) {
        ui::message("Rows and Columns must be specified");
        fit->set_value(false);
    }
}

void album_window::fit_page_GotFocus()
{
    if (!text_field("fit_page")->text().isEmpty())
        return;
    old_wd = text_field("alb_wd")->text();
    old_ht = text_field("alb_ht")->text();
    old_bm = text_field("bind_margin")->text();
    old_ext = text_field("extend_image")->text();
    scale_change = true;
}

void album_window::refresh_list_sizes()
{
    auto* list = list_box("file_list");
    const bool hor = popup("hor_ver")->text() == "Hor";
    const QString wd = text_field("alb_wd")->text(), ht = text_field("alb_ht")->text();
    for (int r = 0; r < list->row_count(); ++r) {
        const double n = leading_number(list->cell(r, c_split));
        if (hor) {
            list->set_cell(r, c_width, two_decimals(n * leading_number(wd)));
            list->set_cell(r, c_height, ht);
        } else {
            list->set_cell(r, c_width, wd);
            list->set_cell(r, c_height, two_decimals(n * leading_number(ht)));
        }
    }
}

void album_window::fit_page_TextChange()
{
    const QString text = text_field("fit_page")->text();
    label("Label38")->set_text(text == "1" ? "Page" : "Pages");
    // Emptying the field changes the caption only: the sizes stay as the last fitting left
    // them. Every number starts again from the sizes kept.
    if (text.isEmpty())
        return;
    if (scale_change) {
        text_field("alb_wd")->set_text(old_wd);
        text_field("alb_ht")->set_text(old_ht);
        text_field("bind_margin")->set_text(old_bm);
        text_field("extend_image")->set_text(old_ext);
    }
    refresh_list_sizes();

    sheet_fit_input in;
    in.pages = static_cast<double>(total_pages);
    in.sheets = leading_number(text);
    in.both_sides = check_box("duplex")->value() && !check_box("one_side")->value();
    in.hor = popup("hor_ver")->text() == "Hor";
    in.album_wd = leading_number(text_field("alb_wd")->text());
    in.album_ht = leading_number(text_field("alb_ht")->text());
    in.bind_margin = leading_number(text_field("bind_margin")->text());
    in.gutter_x = leading_number(text_field("gutter_x")->text());
    in.gutter_y = leading_number(text_field("gutter_y")->text());
    in.desc_loc = popup("desc_loc")->list_index();
    in.desc_margin = leading_number(text_field("desc_margin")->text());
    in.sheet_wd = leading_number(text_field("sh_wd")->text());
    in.sheet_ht = leading_number(text_field("sh_ht")->text());
    in.allowance = leading_number(core::convert_measure_text("1in"));
    const sheet_fit fit = fit_album_to_sheets(in);
    if (!fit.fitted)
        return; // no album size to scale: the fields stay as typed
    text_field("rows")->set_text(QString::number(fit.rows));
    text_field("columns")->set_text(QString::number(fit.columns));
    text_field("alb_wd")->set_text(two_decimals(in.album_wd * fit.scale));
    text_field("alb_ht")->set_text(two_decimals(in.album_ht * fit.scale));
    refresh_list_sizes();
    for (const char* name : {"bind_margin", "extend_image"})
        if (const double value = leading_number(text_field(name)->text()); value != 0)
            text_field(name)->set_text(two_decimals(value * fit.scale));
}

void album_window::font_size_TextChange()
{
    if (!text_field("font_size")->text().isEmpty() && !text_field("desc")->text().isEmpty())
        text_field("desc_margin")->set_text(description_room(text_field("font_size")->text()));
}

void album_window::desc_TextChange()
{
    auto* margin = text_field("desc_margin");
    if (!text_field("desc")->text().isEmpty()) {
        if (margin->text().isEmpty() || leading_number(margin->text()) == 0)
            margin->set_text(description_room(text_field("font_size")->text()));
    } else {
        margin->set_text({});
        popup("desc_loc")->set_list_index(0);
    }
}

void album_window::font_name_Change()
{
    if (popup("font_name")->list_index() >= 0)
        core::default_font = popup("font_name")->text();
}

void album_window::PushButton21_Action()
{
    if (ui::ask_yes_no("Delete all descriptions ?"))
        text_field("desc")->set_text({});
}

} // namespace album_ui
