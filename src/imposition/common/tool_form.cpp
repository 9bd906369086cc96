/*
 * Builds the rows of a tool window's form and serves the reactions its controls share. The row
 * functions each make one kind of control record and pass it through on_tab, which puts it on the
 * panel's tab. The rest works on a live window's controls or converts a plate length.
 */
#include "imposition/common/tool_form.h"

#include "core/color_pickers.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"

namespace imposition::form {

using ui::kind;
using ui::record;

ui::control_record on_tab(ui::control_record r)
{
    return r.inside("TabPanel1", 1);
}

ui::control_record row_label(const QString& name, int l, int t, int w, int h, const QString& caption, ui::align a)
{
    return on_tab(record(kind::label, name, l, t, w, h).caption(caption).align(a));
}

ui::control_record row_field(const QString& name, int l, int t, int w, int h, const QString& text, ui::align a)
{
    return on_tab(record(kind::text_field, name, l, t, w, h).caption(text).align(a));
}

ui::control_record row_box(const QString& name, int l, int t, int w, int h, const QString& caption, bool ticked)
{
    return on_tab(record(kind::check_box, name, l, t, w, h).caption(caption).ticked(ticked));
}

ui::control_record row_menu(const QString& name, int l, int t, int w, int h, const QStringList& rows, int selected)
{
    return on_tab(record(kind::popup_menu, name, l, t, w, h).items(rows).selected(selected));
}

const QStringList& eight_colours()
{
    static const QStringList colours = {"Black", "White", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow"};
    return colours;
}

void color_picker_changed(ui::popup_menu* menu, ui::text_field* color_text)
{
    const int row = menu->list_index();
    if (row < 0)
        return;
    const QString value = core::color_picker::of(menu)->color_value(row);
    // An empty value on the "Custom" row counts as a cancelled choice, so the old text stays; when
    // script_mode is "r" the empty value is written all the same.
    if (value.isEmpty() && menu->text() == "Custom" && core::script_mode.compare("r", Qt::CaseInsensitive) != 0)
        return;
    color_text->set_text(value);
}

void switch_sheet_sides(ui::window& window)
{
    for (const auto& [a, b] : {std::pair{"sh_wd", "sh_ht"}, std::pair{"prt_wd", "prt_ht"}}) {
        // The first text is kept aside before it is overwritten. Nothing is parsed: "700" and
        // "500" simply become "500" and "700".
        const QString kept = window.text_field(a)->text();
        window.text_field(a)->set_text(window.text_field(b)->text());
        window.text_field(b)->set_text(kept);
    }
    window.text_field("sh_wd")->focus_and_select();
}

double plate_length_now(double value, const QString& read_unit)
{
    if (read_unit.isEmpty())
        return value;
    // The converter takes a measure as text, so the unit is joined to the number, as in 210 with
    // "mm".
    return core::number_value(core::convert_measure_text(core::fixed_decimal_text(value, 6) + read_unit));
}

} // namespace imposition::form
