#include "pagetools/tile/tile_window.h"

#include "core/length_fields.h"
#include "core/program_state.h"
#include "imposition/nup/nup_presets.h"

namespace pagetools {

tile::tile()
    : page_tool_window({.word = "tile",
                        .open_dialog_title = "Select PDF files to tile",
                        .progress_bar = "progress",
                        .current_file = "pdf_file"})
{
    build({.title = "Tile Pages", .width = 900, .height = 600}, layout());
}

const std::vector<ui::control_record>& tile::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    const QString tab = "TabPanel1";
    auto length = [&](const char* name, int left, int top, const QString& text) {
        return record(kind::text_field, name, left, top, 60, 22).caption(text).align(align::right).inside(tab);
    };
    auto unit = [&](int index, int left, int top) {
        return record(kind::label, "unit_label", left, top, 31, 20)
            .member(index)
            .caption("mm")
            .align(align::centre)
            .inside(tab);
    };
    static const std::vector<ui::control_record> rows = {
        help_row(),
        copyright_row(),
        record(kind::tab_panel, tab, 46, 23, 800, 525).items({"TILE PAGES"}),
        record(kind::bevel_button, "action_button", 248, 390, 396, 78).caption("Tile Pages").no_focus().inside(tab),
        record(kind::progress_bar, "progress", 259, 443, 374, 20).range(0, 100, 0).inside("action_button"),
        record(kind::text_field, "pdf_file", 345, 358, 299, 22).disabled().inside(tab),
        record(kind::label, "Label1", 233, 359, 100, 20).caption("PDF Filename").align(align::right).inside(tab),
        drop_note_row(248, 471, tab),
        unit(2, 459, 252),
        length("overlap", 395, 251, ""),
        record(kind::label, "Label25", 283, 253, 100, 20).caption("Overlap").align(align::right).inside(tab),
        length("prt_ht", 496, 219, "450"),
        unit(1, 460, 219),
        length("prt_wd", 395, 219, "315"),
        record(kind::label, "Label27", 317, 222, 68, 20).caption("Print Size").align(align::right).inside(tab),
        length("sh_ht", 496, 188, "475"),
        unit(0, 459, 189),
        length("sh_wd", 395, 188, "320"),
        record(kind::label, "Label29", 317, 191, 68, 20).caption("Sheet Size").align(align::right).inside(tab),
        record(kind::label, "Label30", 294, 124, 88, 20).caption("Sheet Size").align(align::right).inside(tab),
        record(kind::popup_menu, "set_names", 392, 123, 164, 20).inside(tab),
        record(kind::bevel_button, "BevelButton1", 567, 188, 57, 22).caption("Switch").no_focus().inside(tab),
        record(kind::check_box, "duplex", 395, 288, 69, 20).caption("Duplex").ticked().inside(tab),
        record(kind::check_box, "auto_rotate", 395, 320, 100, 20).caption("Auto Rotate").ticked().inside(tab),
        length("info_space", 496, 252, ""),
        record(kind::label, "Label26", 568, 252, 100, 20).caption("Info Space").inside(tab),
        record(kind::push_button, "script_button", 50, 10, 80, 20).caption("SCRIPT").hidden(),
        timer_row(),
    };
    return rows;
}

void tile::wire()
{
    tool_window::wire();
    for (ui::text_field* field : {sh_wd(), sh_ht(), prt_wd(), prt_ht(), overlap(), info_space()})
        core::measure::attach(field);
    set_names()->on_change = [this] { set_names_Change(); };
    bevel_button("BevelButton1")->on_action = [this] { BevelButton1_Action(); };
}

void tile::set_names_Change()
{
    if (set_names()->list_index() >= 0)
        load_defaults(set_names()->currentText());
}

void tile::BevelButton1_Action()
{
    do_switch();
}

void tile::open_tool()
{
    page_tool_window::open_tool();
    init_defaults();
    for (int i = 0; unit_label(i) != nullptr; ++i)
        unit_label(i)->set_text(core::pref_unit);
    duplex()->set_value(false);
    auto_rotate()->set_value(true);
}

void tile::init_defaults()
{
    set_names()->delete_all_rows();
    for (const QString& name : core::sheet_names)
        set_names()->add_row(name);
    if (set_names()->row_count() > 0)
        set_names()->set_list_index(0);
    else
        load_defaults({});
}

void tile::load_defaults(const QString& name)
{
    if (name.isEmpty() || name == "Custom") {
        sh_wd()->set_text("320.00mm");
        sh_ht()->set_text("475.00mm");
        prt_wd()->set_text("315.00mm");
        prt_ht()->set_text("450.00mm");
    } else if (const auto preset = imposition::find_preset(core::sheet_names, core::sheet_settings, name)) {
        // Only the sizes a preset names change; the others keep their texts.
        for (const imposition::preset_item& item : imposition::sheet_preset_values(*preset, name))
            if (item.key == "sh_wd" || item.key == "sh_ht" || item.key == "prt_wd" || item.key == "prt_ht")
                text_field(item.key)->set_text(item.value);
    }
    overlap()->set_text("10mm");
    sh_wd()->focus_and_select();
}

void tile::do_switch()
{
    const QString sheet_width = sh_wd()->text(), print_width = prt_wd()->text();
    sh_wd()->set_text(sh_ht()->text());
    sh_ht()->set_text(sheet_width);
    prt_wd()->set_text(prt_ht()->text());
    prt_ht()->set_text(print_width);
    sh_wd()->focus_and_select();
}

tile_settings tile::settings() const
{
    tile_settings s;
    toolkit::read_controls(*this, tile_table(), s, core::pref_unit);
    if (!core::default_font.isEmpty())
        s.font = core::default_font;
    return s;
}

toolkit::write_result tile::write_pdf(const toolkit::reporter& report, const QStringList& inputs)
{
    tile_result result = write_tiled(settings(), core::shared_pdf_engine(), pdf_in, report, inputs);
    if (result.page_table) {
        p_w = result.page_table->p_w;
        p_h = result.page_table->p_h;
        p_r = result.page_table->p_r;
    }
    return result;
}

void tile::do_action()
{
    run_files(
        [this](const toolkit::reporter& report, const QStringList& inputs) {
        return write_pdf(report, inputs);
        },
        [](int files, const QString& output) {
        return files == 1 ? "Tiled " + output + " file created." : QString::number(files) + " files tiled.";
        },
        // The run is summed up only when its last file was tiled. While a script records
        // or replays the button and the bar stay as the writer left them.
        {.summary_needs_last_file = true,
         .last_stage_stays_when_scripted = true,
         .view = toolkit::viewed_output::last_named});
}

void tile::write_record(toolkit::script_record& record) const
{
    // Lengths with the unit they were typed in, so that a replay under another unit
    // gives the same sheets.
    const toolkit::script_record lengths = toolkit::record_from_controls(*this, tile_table(), core::pref_unit);
    for (const toolkit::record_item& item : lengths.items())
        record.add(item.key, item.value);
}

void tile::read_record(const toolkit::script_record& record)
{
    // In the record's order: the preset first, whose sizes the recorded ones replace.
    for (const toolkit::record_item& item : record.items())
        toolkit::apply_item(*this, tile_table(), item);
}

void tile::help_button_Action()
{
    show_help_window(dialogs::help_tile_instance());
}

} // namespace pagetools
