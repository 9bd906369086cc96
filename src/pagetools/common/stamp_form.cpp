/*
 * Builds the control rows of the stamp windows' tab and keeps their fields consistent as the user
 * works. The row builders hand back records already placed on the tab. An opacity lives in both a
 * field and a slider, copied either way by opacity_to_slider and slider_to_opacity, while
 * colour_opacity enables or disables the pair together.
 */
#include "pagetools/common/stamp_form.h"

#include "core/color_pickers.h"
#include "core/text_helpers.h"
#include "imposition/common/tool_form.h"
#include "ui/controls.h"

#include <cmath>

namespace pagetools::stamp_form {

ui::control_record caption_label(const QString& name, int left, int top, int width, const QString& caption)
{
    return ui::record(ui::kind::label, name, left, top, width, 20).caption(caption).align(ui::align::right).inside(tab);
}

ui::control_record field_row(const QString& name, int left, int top, int width, const QString& text)
{
    return ui::record(ui::kind::text_field, name, left, top, width, 22).caption(text).inside(tab);
}

ui::control_record number_row(const QString& name, int left, int top, int width, const QString& text)
{
    return field_row(name, left, top, width, text).align(ui::align::right);
}

ui::control_record plain_label(const QString& name, int left, int top, int width, const QString& caption, ui::align a)
{
    return ui::record(ui::kind::label, name, left, top, width, 20).caption(caption).align(a).inside(tab);
}

ui::control_record hint_label(const QString& name, int left, int top, int width, const QString& caption)
{
    return ui::record(ui::kind::label, name, left, top, width, 20)
        .caption(caption)
        .align(ui::align::centre)
        .form_font(10)
        .inside(tab);
}

ui::control_record colour_menu(const QString& name, int left, int top)
{
    return ui::record(ui::kind::popup_menu, name, left, top, 97, 20)
        .items(imposition::form::eight_colours())
        .selected(0)
        .inside(tab);
}

ui::control_record slider_row(const QString& name, int left, int top, int width)
{
    return ui::record(ui::kind::slider, name, left, top, width, 23).range(0, 100, 100).steps(1, 20).inside(tab);
}

void opacity_to_slider(const ui::text_field* field, ui::slider* slider)
{
    // The number is cut toward zero, so 50.5 moves the slider to 50. It is held to -1000..1000
    // before the cast because converting a double outside the range of int is undefined.
    const double v = std::trunc(core::number_value(field->text()));
    slider->set_value(static_cast<int>(std::clamp(v, -1000.0, 1000.0)));
}

void slider_to_opacity(const ui::slider* slider, ui::text_field* field)
{
    field->set_text(QString::number(slider->value()));
}

void colour_opacity(ui::text_field* field, ui::slider* slider, bool none)
{
    // Only the exact text "0" is taken for the mark None leaves behind: "35" survives a change of
    // colour, and so does "0.0".
    if (none)
        field->set_text("0");
    else if (field->text() == QLatin1String("0"))
        field->set_text("100");
    field->setEnabled(!none);
    slider->setEnabled(!none);
}

void take_colour(ui::popup_menu* picker, ui::text_field* colour)
{
    const QString value = core::color_picker::of(picker)->color_value(picker->list_index());
    if (!value.isEmpty())
        colour->set_text(value);
}

void choose_pages(ui::text_field* pg_no, int index)
{
    if (index == 3) {
        // Enabled first, since a disabled field cannot take the focus.
        pg_no->setEnabled(true);
        pg_no->set_text("");
        pg_no->focus_and_select();
        return;
    }
    pg_no->setEnabled(false);
    // An index other than 0, 1 or 3 ends up as All, including -1 for no button.
    pg_no->set_text(index == 0 ? "Odd" : index == 1 ? "Even" : "All");
}

} // namespace pagetools::stamp_form
