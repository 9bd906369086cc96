// The n-up window's construction, opening and script record.
#include "imposition/nup/ups_window.h"

#include "core/color_pickers.h"
#include "core/length_fields.h"
#include "core/program_state.h"
#include "core/script_values.h"
#include "core/text_helpers.h"
#include "imposition/nup/nup_script.h"
#include "toolkit/length_controls.h"

namespace imposition {

ups::ups()
    : toolkit::tool_window({.word = "ups",
                            .open_dialog_title = "Select PDF files to be modified",
                            .progress_bar = "progress",
                            .current_file = "pdf_file",
                            .record_end = toolkit::line_end::bar})
{
    build({.title = "MULTIPLE COPIES", .width = 900, .height = 600}, layout());
}

void ups::wire()
{
    tool_window::wire();

    // The length fields and colour menus get their class's behaviour before any
    // handler of the window is hooked, so filling them runs none.
    // Every field the record holds as a length is one (the signed ones keep their sign).
    toolkit::attach_length_fields(*this, nup_table());
    core::color_picker::attach(menu("cut_color_picker"));
    core::color_picker::attach(menu("job_color_picker"));

    descriptions_ = std::make_unique<description_panel>(
        job_desc(), plate_desc(), [this] { return plate_names()->text().compare("None", Qt::CaseInsensitive) != 0; });

    // The action button checks the sheet before it takes files.
    action_button()->on_action = [this] { action_button_Action(); };
    action_button()->on_drop_object = [this](const QStringList& files) { action_button_DropObject(files); };

    rows()->on_text_change = [this] { rows_TextChange(); };
    columns()->on_text_change = [this] { columns_TextChange(); };
    auto_()->on_action = [this] { auto_Action(); };
    box("fit_page")->on_action = [this] { fit_page_Action(); };
    bevel_button("BevelButton1")->on_action = [this] { BevelButton1_Action(); };
    box("equal_margins")->on_action = [this] { equal_margins_Action(); };
    box("c_hor")->on_action = [this] { c_hor_Action(); };
    box("c_ver")->on_action = [this] { c_ver_Action(); };
    label("Label41")->on_mouse_down = [this](int, int) { return Label41_MouseDown(); };
    box("flexible_height")->on_action = [this] { flexible_height_Action(); };
    box("percent")->on_action = [this] { percent_Action(); };
    set_names()->on_change = [this] { set_names_Change(); };
    unit()->on_change = [this] { unit_Change(); };
    plate_names()->on_change = [this] { plate_names_Change(); };
    box("mixed")->on_action = [this] { mixed_Action(); };
    box("turn")->on_action = [this] { turn_Action(); };
    box("tumble")->on_action = [this] { tumble_Action(); };
    box("head")->on_action = [this] { head_Action(); };
    box("duplex")->on_action = [this] { duplex_Action(); };
    box("circle")->on_action = [this] { circle_Action(); };
    box("lmark")->on_action = [this] { lmark_Action(); };
    box("toyo")->on_action = [this] { toyo_Action(); };
    box("rect")->on_action = [this] { rect_Action(); };
    box("top_strip")->on_action = [this] { top_strip_Action(); };
    box("cut_marks")->on_action = [this] { cut_marks_Action(); };
    menu("cut_color_picker")->on_change = [this] { cut_color_picker_Change(); };
    menu("job_color_picker")->on_change = [this] { job_color_picker_Change(); };
    label("Label37")->on_mouse_down = [this](int, int) { return Label37_MouseDown(); };
    label("Label38")->on_mouse_down = [this](int, int) { return Label38_MouseDown(); };
    push_button("PushButton6")->on_action = [this] { PushButton6_Action(); };
    push_button("PushButton7")->on_action = [this] { PushButton7_Action(); };
}

void ups::open_tool()
{
    // The unit menu switches the preferred unit while the window is open; the one the
    // user chose is put back when it closes.
    start_unit = core::pref_unit;
    // The colour menus opened on "None" before their handlers were hooked: the hidden
    // colour texts take it now, as the menus' own opening gives it them.
    cut_color_picker_Change();
    job_color_picker_Change();
    label("copyright_label")->set_text(core::copyright_text);
    core::pdf_delimiters = core::pdf_delimiter_text();

    for (const char* name : {"rows", "columns", "xg", "yg", "left_margin", "bottom_margin"})
        field(name)->set_text(QString());
    field("fold_h")->set_text("0");
    field("fold_v")->set_text("0");
    field("r_offset")->set_text("3mm");
    for (const char* name : {"r_mark", "lmark", "toyo", "circle", "rect"})
        box(name)->set_value(false);
    field("opa_dia")->set_text("4mm");
    field("s_margin")->set_text("3mm");
    field("t_margin")->set_text("12.5mm");
    field("w_margin")->set_text("2mm");
    box("place_template")->set_value(true);

    init_defaults();

    box("duplex")->set_value(true);
    box("mixed")->set_value(false);
    box("auto_rotate")->set_value(true);
    box("duplex")->set_value(true);
    box("sheet_centre")->setVisible(false);
    box("fill_blanks")->set_value(false);
    box("fill_blanks")->setVisible(false);
    label("cg_label")->setVisible(false);
    field("cg")->set_text(QString());
    field("cg")->setVisible(false);
    progress()->setVisible(false);
    core::color_picker::of(menu("job_color_picker"))->set_color("None");
    for (ui::label* l : members<ui::label>("unit_label"))
        l->set_text(core::pref_unit);
}

void ups::close_tool()
{
    if (!start_unit.isEmpty())
        core::pref_unit = start_unit;
}

// ---- the script record -------------------------------------------------------------------

void ups::write_record(toolkit::script_record& record) const
{
    const toolkit::script_record items = nup_record(*this, core::pref_unit);
    for (const toolkit::record_item& item : items.items())
        record.add(item.key, item.value);
}

// The items are applied in the order of the line, each running its control's
// handlers as a user's change would (a preset fills the fields, a unit converts
// them). Some handlers change controls that stand earlier in the line ("Auto
// Sheet Size" needs the rows and columns that follow it; Flexible Height copies
// the sheet size over the print size; Work & Turn unticks the centring), so the
// line is applied again until every control holds its recorded value. The unit
// menu is a command, applied once, and what stands before it is not set again.
// No check message is shown meanwhile; a recorded "Auto Sheet Size" that the step's
// counts cannot carry is dropped with the check's message as the step's warning.
void ups::read_record(const toolkit::script_record& record)
{
    // A unit change converts the lengths set before it: those are not set again.
    const QList<toolkit::record_item>& items = record.items();
    qsizetype again_from = 0;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].key.compare("unit", Qt::CaseInsensitive) == 0)
            again_from = i + 1;
    const toolkit::script_record again = record_tail(record, again_from);
    applying_record_ = true;
    for (int pass = 0; pass < 3; ++pass)
        toolkit::apply_to_controls(*this, nup_table(), pass == 0 ? record : again);
    applying_record_ = false;
    bool auto_recorded = false; // the last "auto" item wins
    for (const toolkit::record_item& item : items)
        if (item.key.compare("auto", Qt::CaseInsensitive) == 0)
            auto_recorded = core::true_false(item.value);
    if (auto_recorded && !auto_()->value())
        warn("Rows and Columns should be more than 0", {});
}

} // namespace imposition
