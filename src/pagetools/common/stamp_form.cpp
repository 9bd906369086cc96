#include "pagetools/common/stamp_form.h"

#include "core/text_helpers.h"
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

std::vector<ui::control_record> page_and_action_rows(const QString& hint, const QString& action)
{
    using ui::kind;
    using ui::record;
    return {
        record(kind::radio_button, "odd_even", 120, 300, 90, 20).member(0).caption("Odd Pages").inside(tab),
        record(kind::radio_button, "odd_even", 215, 300, 95, 20).member(1).caption("Even Pages").inside(tab),
        record(kind::radio_button, "odd_even", 315, 300, 85, 20).member(2).caption("All Pages").selected(1).inside(tab),
        record(kind::radio_button, "odd_even", 405, 300, 80, 20).member(3).caption("Selected").inside(tab),
        field_row("pg_no", 120, 326, 300, "All").disabled(),
        record(kind::label, "pages_hint", 120, 350, 400, 16).caption(hint).form_font(10).inside(tab),
        record(kind::text_field, "pdf_file", 349, 380, 297, 22).disabled().inside(tab),
        record(kind::label, "file_label", 240, 380, 100, 20)
            .caption("PDF Filename")
            .align(ui::align::right)
            .inside(tab),
        record(kind::bevel_button, "action_button", 252, 412, 396, 78).caption(action).no_focus().inside(tab),
        record(kind::progress_bar, "progress", 263, 465, 374, 20).range(0, 100, 0).inside("action_button"),
    };
}

ui::control_record slider_row(const QString& name, int left, int top, int width)
{
    return ui::record(ui::kind::slider, name, left, top, width, 23).range(0, 100, 100).steps(1, 20).inside(tab);
}

void pair_opacity(ui::text_field* field, ui::slider* slider)
{
    field->on_text_change = [field, slider] {
        const double v = std::trunc(core::number_value(field->text()));
        slider->set_value(static_cast<int>(std::clamp(v, -1000.0, 1000.0)));
    };
    slider->on_value_changed = [field, slider] { field->set_text(QString::number(slider->value())); };
}

void colour_opacity(ui::text_field* field, ui::slider* slider, bool none)
{
    if (none)
        field->set_text("0");
    else if (field->text() == QLatin1String("0"))
        field->set_text("100");
    field->setEnabled(!none);
    slider->setEnabled(!none);
}

void choose_pages(ui::text_field* pg_no, int index)
{
    if (index == 3) {
        pg_no->setEnabled(true);
        pg_no->set_text("");
        pg_no->focus_and_select();
        return;
    }
    pg_no->setEnabled(false);
    pg_no->set_text(index == 0 ? "Odd" : index == 1 ? "Even" : "All");
}

} // namespace pagetools::stamp_form
