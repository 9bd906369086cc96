/*
 * Shows and edits the default font and the named presets, keeping the program-wide lists in core
 * and the two list boxes in step. Control runs mostly through change handlers: choosing a row sets
 * the name, the name's change handler finds the preset, and load_defaults spreads its record over
 * the fields. The way back is add_setting, which joins the fields into one record and puts it in
 * the list for its kind. List box rows, names and settings share one index, so each edit must
 * change them together. The Save button's enabled state doubles as the mark for unsaved changes,
 * which closing the window checks.
 */
#include "dialogs/defaults_window.h"

#include <QFileInfo>
#include <cmath>

#include "core/color_pickers.h"
#include "core/file_types.h"
#include "core/length_fields.h"
#include "core/program_state.h"
#include "core/script_values.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "dialogs/defaults_file.h"
#include "dialogs/help_window.h"
#include "ui/focus_order.h"

namespace dialogs {

namespace {

// Preset names, record keys, style names and the import heading are compared through this, so "A4"
// and "a4" count as the same preset.
bool same_text(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Gives the position of the first match, or -1 when there is none. The result also indexes the
// settings list that runs parallel to a names list.
qsizetype index_of(const QStringList& list, const QString& name)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (same_text(list[i], name))
            return i;
    return -1;
}

// One ready-made sheet preset. The texts stand in the order of sheet_fields(), because
// standard_sizes_Change copies them across by index.
struct standard_size {
    const char* name;
    const char* texts[7]; // sh_wd, sh_ht, prt_wd, prt_ht, bleed, bleed_length, bleed_offset
};

// The names must equal the items of the standard_sizes menu in layout(), letter for letter: the
// handler looks a row up by its text and does nothing when no entry matches.
const standard_size standard_size_table[] = {
    {"A5", {"148.50mm", "210.00mm", "148.50mm", "210.00mm", "0.00", "1.00mm", "1.00mm"}},
    {"A4", {"210.00mm", "297.00mm", "210.00mm", "297.00mm", "0.00", "1.00mm", "1.00mm"}},
    {"A3", {"297.00mm", "420.00mm", "297.00mm", "420.00mm", "0.00", "1.00mm", "1.00mm"}},
    {"19x26", {"660.00mm", "480.00mm", "635.00mm", "455.00mm", "0.00", "1.00mm", "1.00"}},
};

} // namespace

defaults::defaults()
{
    build({.title = "DEFAULTS", .width = 900, .height = 600}, layout());
}

// The names given here are the keys by which the accessors in the class find their controls, so a
// renamed record needs its accessor changed too. Controls sharing one name, such as unit_label,
// are told apart by their member number.
const std::vector<ui::control_record>& defaults::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    // Built once, on the first call, and then shared by reference, so callers may hold on to the
    // returned vector.
    static const std::vector<ui::control_record> rows = [] {
        const QString tab = "TabPanel1";
        std::vector<ui::control_record> r = {
            record(kind::tab_panel, "TabPanel1", 50, 29, 800, 525).items({"DEFAULTS"}),
            // font
            record(kind::label, "Label6", 100, 87, 100, 20).caption("Default Font").align(align::right).inside(tab),
            record(kind::popup_menu, "font_menu", 210, 86, 194, 20).selected(-1).inside(tab),
            record(kind::label, "Label7", 70, 119, 130, 20)
                .caption("Default Style & Size")
                .align(align::right)
                .inside(tab),
            record(kind::popup_menu, "style_menu", 212, 118, 116, 20).selected(-1).inside(tab),
            record(kind::text_field, "font_size", 340, 118, 43, 22).align(align::right).inside(tab),
            // lists
            record(kind::list_box, "paper_names", 95, 156, 140, 263).caption("Paper Size").inside(tab),
            record(kind::up_down_arrows, "UpDownArrows1", 76, 168, 13, 23).no_focus().inside(tab),
            record(kind::push_button, "del_paper", 95, 431, 140, 20).caption("Delete Paper Size").inside(tab),
            record(kind::list_box, "plate_names", 250, 156, 140, 263).caption("Plate Size").inside(tab),
            record(kind::up_down_arrows, "UpDownArrows2", 398, 168, 13, 23).no_focus().inside(tab),
            record(kind::push_button, "del_plate", 250, 431, 140, 20).caption("Delete Plate Size").inside(tab),
            record(kind::bevel_button, "clear_button", 180, 470, 140, 30)
                .caption("Clear Defaults")
                .no_focus()
                .inside(tab),
            record(kind::bevel_button, "export_button", 95, 512, 140, 30)
                .caption("Export Defaults")
                .no_focus()
                .inside(tab),
            record(kind::bevel_button, "import_button", 250, 512, 140, 30)
                .caption("Import Defaults")
                .no_focus()
                .inside(tab),
            // setting
            record(kind::popup_menu, "standard_sizes", 550, 85, 150, 23)
                .items({"Add Standard Sizes", "A5", "A4", "A3", "19x26"})
                .selected(0)
                .inside(tab),
            record(kind::label, "Label1", 440, 120, 100, 20).caption("Name").align(align::right).inside(tab),
            record(kind::text_field, "set_name", 550, 119, 150, 22).align(align::left).inside(tab),
            record(kind::label, "Label3", 501, 154, 39, 20).caption("Units").align(align::right).inside(tab),
            record(kind::popup_menu, "unit", 552, 152, 150, 20).items({"mm", "in", "cm"}).selected(0).inside(tab),
            // plate
            record(kind::label, "Label33", 472, 189, 68, 20).caption("Plate Size").align(align::right).inside(tab),
            record(kind::text_field, "pl_wd", 550, 186, 65, 22).align(align::right).inside(tab),
            record(kind::label, "xlabel1", 616, 187, 20, 20).caption("x").align(align::centre).inside(tab),
            record(kind::text_field, "pl_ht", 635, 186, 65, 22).align(align::right).inside(tab),
            record(kind::label, "unit_label", 702, 187, 31, 20)
                .member(4)
                .caption("mm")
                .align(align::centre)
                .inside(tab),
            record(kind::label, "Label5", 438, 217, 110, 20)
                .caption("Offset / Gripper")
                .align(align::centre)
                .inside(tab),
            record(kind::text_field, "pl_o", 550, 217, 63, 22).align(align::right).inside(tab),
            record(kind::text_field, "pl_g", 635, 217, 63, 22).align(align::right).inside(tab),
            record(kind::label, "unit_label", 702, 217, 31, 20)
                .member(5)
                .caption("mm")
                .align(align::centre)
                .inside(tab),
            // paper
            record(kind::label, "Label32", 472, 251, 68, 20).caption("Sheet Size").align(align::right).inside(tab),
            record(kind::text_field, "sh_wd", 550, 248, 65, 22).caption("320.00").align(align::right).inside(tab),
            record(kind::label, "xlabel", 616, 249, 20, 20).caption("x").align(align::centre).inside(tab),
            record(kind::text_field, "sh_ht", 635, 248, 65, 22).caption("475.00").align(align::right).inside(tab),
            record(kind::label, "unit_label", 702, 249, 31, 20)
                .member(0)
                .caption("mm")
                .align(align::centre)
                .inside(tab),
            record(kind::push_button, "PushButton4", 745, 249, 80, 20).caption("Switch").inside(tab),
            record(kind::label, "Label30", 472, 282, 68, 20).caption("Print Size").align(align::right).inside(tab),
            record(kind::text_field, "prt_wd", 550, 279, 65, 22).caption("315.00").align(align::right).inside(tab),
            record(kind::label, "xlabel2", 615, 280, 20, 20).caption("x").align(align::centre).inside(tab),
            record(kind::text_field, "prt_ht", 635, 279, 65, 22).caption("450.00").align(align::right).inside(tab),
            record(kind::label, "unit_label", 702, 280, 31, 20)
                .member(1)
                .caption("mm")
                .align(align::centre)
                .inside(tab),
            record(kind::label, "Label28", 438, 331, 100, 20).caption("Bleed").align(align::right).inside(tab),
            record(kind::text_field, "bleed", 550, 329, 65, 22).caption("0.00").align(align::right).inside(tab),
            record(kind::label, "unit_label", 619, 330, 31, 20).member(2).caption("mm").align(align::left).inside(tab),
            record(kind::label, "Label26", 422, 366, 118, 20)
                .caption("Cut Mark Length")
                .align(align::right)
                .inside(tab),
            record(kind::text_field, "bleed_length", 550, 363, 65, 22).caption("1.00").align(align::right).inside(tab),
            record(kind::label, "unit_label", 619, 364, 31, 20).member(3).caption("mm").align(align::left).inside(tab),
            record(kind::text_field, "bleed_offset", 649, 363, 65, 22).caption("1.00").align(align::right).inside(tab),
            record(kind::label, "Label24", 718, 364, 43, 20).caption("offset").align(align::left).inside(tab),
            record(kind::label, "Label23", 429, 400, 111, 20).caption("Cut Mark Color").align(align::right).inside(tab),
            record(kind::popup_menu, "cut_color_picker", 550, 397, 97, 20)
                .items({"Black", "White", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow"})
                .selected(0)
                .inside(tab),
            record(kind::text_field, "cut_mark_color", 654, 397, 60, 22)
                .caption("0 0 0 1")
                .align(align::left)
                .hidden()
                .inside(tab),
            // commands
            record(kind::push_button, "add_button", 501, 447, 250, 20).caption("Add/Update Setting").inside(tab),
            record(kind::bevel_button, "save_button", 550, 492, 145, 50)
                .caption("Save Defaults")
                .no_focus()
                .inside(tab),
            // on the window
            record(kind::push_button, "help_button", 785, 19, 50, 20).caption("HELP"),
            record(kind::label, "Label2", 705, 560, 141, 20).align(align::right),
        };
        return r;
    }();
    return rows;
}

// Ties the controls to their behaviour. Handlers that several controls share, such as the one for
// the four plate fields, are given the control that changed, so one body can work on the right
// field.
void defaults::wire()
{
    // The sheet lengths get their unit handling from this helper. The four plate fields are not
    // attached, because pl_wd_TextChange converts a unit typed into them itself.
    core::measure::attach(sh_wd());
    core::measure::attach(sh_ht());
    core::measure::attach(prt_wd());
    core::measure::attach(prt_ht());
    core::measure::attach(bleed());
    core::measure::attach(bleed_length());
    // The offset gets a different helper from the other lengths. It is also the one field whose
    // minus sign load_defaults keeps.
    core::measure_n::attach(bleed_offset());
    core::color_picker::attach(cut_color_picker());

    // The focus order of the tab page.
    ui::set_focus_order({
        sh_wd(),        sh_ht(),          prt_wd(),         prt_ht(),      bleed(),      bleed_length(),
        bleed_offset(), cut_mark_color(), set_name(),       paper_names(), add_button(), cut_color_picker(),
        unit(),         del_paper(),      standard_sizes(), pl_wd(),       pl_ht(),      pl_o(),
        pl_g(),         plate_names(),    del_plate(),      font_menu(),   style_menu(), font_size(),
        PushButton4()});

    save_button()->on_action = [this] { save_button_Action(); };
    set_name()->on_text_change = [this] { set_name_TextChange(); };
    paper_names()->on_change = [this] { paper_names_Change(paper_names()); };
    plate_names()->on_change = [this] { plate_names_Change(plate_names()); };
    UpDownArrows1()->on_up = [this] { UpDownArrows1_Up(); };
    UpDownArrows1()->on_down = [this] { UpDownArrows1_Down(); };
    UpDownArrows2()->on_up = [this] { UpDownArrows2_Up(); };
    UpDownArrows2()->on_down = [this] { UpDownArrows2_Down(); };
    add_button()->on_action = [this] { add_button_Action(); };
    cut_color_picker()->on_change = [this] { cut_color_picker_Change(); };
    unit()->on_change = [this] { unit_Change(); };
    del_paper()->on_action = [this] { del_paper_Action(); };
    del_plate()->on_action = [this] { del_plate_Action(); };
    standard_sizes()->on_change = [this] { standard_sizes_Change(); };
    pl_wd()->on_text_change = [this] { pl_wd_TextChange(pl_wd()); };
    pl_ht()->on_text_change = [this] { pl_ht_TextChange(pl_ht()); };
    pl_o()->on_text_change = [this] { pl_o_TextChange(pl_o()); };
    pl_g()->on_text_change = [this] { pl_g_TextChange(pl_g()); };
    cut_mark_color()->on_got_focus = [this] { cut_mark_color_GotFocus(); };
    clear_button()->on_action = [this] { clear_button_Action(); };
    export_button()->on_action = [this] { export_button_Action(); };
    import_button()->on_action = [this] { import_button_Action(); };
    font_menu()->on_change = [this] { font_menu_Change(); };
    style_menu()->on_change = [this] { style_menu_Change(); };
    font_size()->on_text_change = [this] { font_size_TextChange(); };
    PushButton4()->on_action = [this] { PushButton4_Action(); };
    help_button()->on_action = [this] { help_button_Action(); };
}

// The order is a contract with preset_keys(): these 11 fields are keys 2 to 12 of a record.
// load_defaults picks a field by key index minus 2, and add_setting writes the texts in this same
// order, so a swap here would mix up stored values.
std::vector<ui::text_field*> defaults::length_fields() const
{
    return {pl_wd(),  pl_ht(),  pl_o(),  pl_g(),         sh_wd(),       sh_ht(),
            prt_wd(), prt_ht(), bleed(), bleed_length(), bleed_offset()};
}

// The last seven of length_fields(), the ones a plate preset leaves empty. The size texts in
// standard_size_table and enable_sheet are matched to them by position.
std::vector<ui::text_field*> defaults::sheet_fields() const
{
    return {sh_wd(), sh_ht(), prt_wd(), prt_ht(), bleed(), bleed_length(), bleed_offset()};
}

// ---- opening and closing ----------------------------------------------------------

void defaults::Event_Open()
{
    // Taken before any preset is loaded, since loading one chooses its unit and thereby overwrites
    // core::pref_unit. Event_Close puts this value back.
    start_unit = core::pref_unit;
    Label2()->set_text(core::copyright_text);
    // Every unit is a row before the first preset chooses its own unit in the menu
    // (the menu as built lacks "pt"); the row shown stays as it is.
    for (const QString& u : core::unit_names)
        if (unit()->findText(u) < 0)
            unit()->add_row(u);

    // Reading the file afresh also drops preset changes that an earlier opening of the window left
    // in the lists without saving.
    read_defaults();
    if (paper_names()->row_count() > 0) {
        // Choosing the row is enough to fill the form: paper_names_Change sets the name, and the
        // name's change handler loads the preset.
        paper_names()->set_list_index(0);
    } else {
        set_name()->set_text({});
        load_defaults({});
        if (plate_names()->row_count() > 0) {
            plate_names()->set_list_index(0);
        } else {
            // No preset at all: the new-preset form holds its cut-mark lengths in the
            // preferred unit already, so the labels say so and filling the unit menu
            // below converts nothing.
            for (int i = 0; ui::label* l = unit_label(i); ++i)
                l->set_text(core::pref_unit);
        }
    }

    font_menu()->delete_all_rows();
    for (const QString& f : core::font_names)
        font_menu()->add_row(f);
    // The row of the default font, or the first row (which then becomes the default font)
    // when the list has no family of exactly that name.
    const qsizetype font_row = core::font_names.indexOf(core::default_font);
    font_menu()->set_list_index(font_row >= 0 ? int(font_row) : 0);

    style_menu()->delete_all_rows();
    for (const QString& s : core::style_names)
        style_menu()->add_row(s);
    // Styles are matched without regard to letter case, unlike the font above. With no match, row
    // 0 is chosen and style_menu_Change makes it the default style.
    const qsizetype style_row = index_of(core::style_names, core::default_font_style);
    style_menu()->set_list_index(style_row >= 0 ? int(style_row) : 0);

    // A size of 0 is taken as not set and replaced before it reaches the field.
    if (core::default_font_size == 0)
        core::default_font_size = 10;
    font_size()->set_text(core::short_number_text(core::default_font_size));

    // Filling the menu anew and choosing the preferred unit shows the form in it.
    unit()->delete_all_rows();
    for (const QString& u : core::unit_names)
        unit()->add_row(u);
    // core::pref_unit may by now be the unit of the preset loaded above, because load_units stores
    // each unit chosen in the menu.
    unit()->set_list_index(int(index_of(core::unit_names, core::pref_unit)));
    // Must stay last: filling the font, style and size controls runs their change handlers, and
    // each of those enables the button, so a window just opened would claim unsaved changes.
    save_button()->setEnabled(false);
}

// Returning true keeps the window open. With changes pending, Yes gives false and the window
// closes, while No gives true and it stays; with nothing to save it closes without asking.
bool defaults::Event_CancelClose()
{
    if (save_button()->isEnabled())
        return !core::ask_yes_no("Quit without saving changes ?");
    return false;
}

void defaults::Event_Close()
{
    core::open_windows.removeOne("defaults");
    core::pref_unit = start_unit;
    close_help("defaults");
}

// ---- the file ---------------------------------------------------------------------

void defaults::fill_list_boxes()
{
    // Both boxes are rebuilt in list order, so that row i shows names[i]. delete_row and move_row
    // use the row number directly as an index into the core lists and rely on this.
    paper_names()->delete_all_rows();
    plate_names()->delete_all_rows();
    for (const QString& n : core::sheet_names)
        paper_names()->add_row(n);
    for (const QString& n : core::plate_names)
        plate_names()->add_row(n);
}

void defaults::read_defaults()
{
    // Applying empty content first means that a missing or unreadable file leaves no presets from
    // before. It carries no font line, so the default font values stay as they are.
    apply_defaults(defaults_content{});
    fill_list_boxes();
    if (!QFileInfo::exists(core::defaults_file))
        return;
    QStringList lines;
    if (!read_text_lines(core::defaults_file, lines)) {
        ui::message("Unable to open defaults folder");
        return;
    }
    apply_defaults(parse_defaults(lines));
    fill_list_boxes();
}

// The text comes from the program-wide lists, not from the form. Field edits that were not put in
// with the add button are therefore not written.
bool defaults::save_defaults()
{
    if (write_text_file(core::defaults_file, defaults_text(false)))
        return true;
    ui::message("Unable to save " + QFileInfo(core::defaults_file).fileName());
    return false;
}

void defaults::save_button_Action()
{
    if (!save_defaults())
        return; // the changes are still unsaved
    save_button()->setEnabled(false);
    // add_button_Action switches the paper arrows off after a preset is added or replaced; a
    // successful save switches them on again.
    UpDownArrows1()->setEnabled(true);
}

void defaults::export_button_Action()
{
    const QString path = ui::save_file(
        {.title = "Export Defaults", .types = core::text_save_types(), .default_name = "vexa_pdf_pro defaults.txt"});
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    // The heading written here is what import_button_Action demands as the first line, so a plain
    // defaults file without it is refused on import.
    if (!write_text_file(path, defaults_text(true))) {
        ui::message("Unable to save " + name);
        return;
    }
    ui::message("Defaults saved as " + name);
}

void defaults::import_button_Action()
{
    const QStringList chosen =
        ui::open_files({.title = "Import Defaults", .types = core::dialog_types(core::text_file_type().name)});
    if (chosen.isEmpty())
        return;
    QStringList lines;
    // A file that is not an exported defaults file changes nothing.
    if (!read_text_lines(chosen.first(), lines) || lines.isEmpty() || !same_text(lines.first(), export_heading)) {
        ui::message("Invalid Default File");
        return;
    }
    // The heading is cut off so that the font line becomes the first line, the only place where
    // parse_defaults looks for it.
    apply_defaults(parse_defaults(lines.mid(1)));
    fill_list_boxes();
    // The import has changed only the lists in memory; the defaults file keeps its old content
    // until the user saves.
    save_button()->setEnabled(true);
    ui::message("Defaults imported.\rClick the Save Defaults Button to confirm.");
}

void defaults::clear_button_Action()
{
    if (!core::ask_yes_no("Clear all Defaults sizes ?"))
        return;
    // The file is emptied before the lists are. If the write fails, the method returns with every
    // preset still in memory and on screen.
    if (!write_text_file(core::defaults_file, {})) {
        ui::message("Unable to save " + QFileInfo(core::defaults_file).fileName());
        return;
    }
    core::sheet_names.clear();
    core::sheet_settings.clear();
    core::plate_names.clear();
    core::plate_settings.clear();
    fill_list_boxes();
    clear_fields();
    set_name()->focus_and_select();
}

// ---- showing a preset -------------------------------------------------------------

void defaults::set_name_TextChange()
{
    const QString name = set_name()->text();
    if (index_of(core::sheet_names, name) < 0 && index_of(core::plate_names, name) < 0)
        load_new();
    else
        load_defaults(name);
}

void defaults::paper_names_Change(ui::list_box* list)
{
    // A row of -1 means nothing is chosen. delete_row passes through that state on purpose, and
    // the form must not change for it.
    const int row = list->list_index();
    if (row < 0)
        return;
    set_name()->set_text(list->cell(row, 0));
}

// Spreads a record over the controls line by line, and the order of the lines matters. The unit
// comes before the lengths, so the conversion in unit_Change touches the old field texts and not
// the new ones. The plate lengths come before the sheet lengths, because their change handler may
// write starting values into the sheet fields, which the later lines then replace.
void defaults::load_defaults(const QString& preset_name)
{
    if (preset_name.isEmpty()) {
        set_name()->set_text({});
        load_new();
    } else {
        QString record;
        if (const qsizetype i = index_of(core::sheet_names, preset_name); i >= 0)
            record = core::sheet_settings.value(i);
        else if (const qsizetype j = index_of(core::plate_names, preset_name); j >= 0)
            record = core::plate_settings.value(j);
        const QStringList keys = preset_keys();
        for (const QString& line : core::split_lines(record)) {
            // Parts are read with value(), which gives an empty string for a missing one, so a
            // short line does no harm. "A4:pl_wd:" splits into "A4", "pl_wd" and an empty value,
            // and that empties the field.
            const QStringList items = line.split(':');
            if (!same_text(items.value(0), preset_name))
                continue;
            const QString key = items.value(1);
            const QString value = items.value(2);
            if (same_text(key, "pref_unit")) {
                // A unit the menu lacks leaves it without a row; the labels and the
                // preferred unit keep the unit they show.
                unit()->set_list_index(int(index_of(core::unit_names, value)));
            } else if (same_text(key, "cut_mark_color")) {
                core::color_picker::of(cut_color_picker())->set_color(value);
            } else if (const qsizetype k = index_of(keys, key); k >= 2 && k <= 12) {
                // Key 2 (pl_wd) goes to field 0 and key 12 (bleed_offset) to field 10. Keys 0 and
                // 13 are outside the range, and the unit and colour keys are handled above; "type"
                // needs no control.
                ui::text_field* field = length_fields()[std::size_t(k - 2)];
                // Only bleed_offset may be negative: a stored -3 loads as 3 in any other length
                // field but stays -3 there.
                const double v = core::number_value(value);
                if (value.isEmpty())
                    field->set_text({});
                else
                    field->set_text(core::fixed_decimal_text(field == bleed_offset() ? v : std::fabs(v)));
            }
        }
    }
    // The focus goes to the first field worth editing: the name when it is empty, the sheet width
    // for a sheet preset, or the plate width when disable_sheet has switched the sheet fields off.
    sh_wd()->selectAll();
    if (set_name()->text().isEmpty())
        set_name()->setFocus();
    else if (sh_wd()->isEnabled())
        sh_wd()->setFocus();
    else
        pl_wd()->setFocus();
}

void defaults::load_units()
{
    const QString u = unit()->text();
    if (u.isEmpty())
        return; // no unit chosen: the fields keep the one they show
    // The loop ends at the first index without a label. layout() numbers the unit labels 0 to 5
    // without a gap; a gap would leave the labels after it showing the old unit.
    for (int i = 0; ui::label* l = unit_label(i); ++i)
        l->set_text(u);
    core::pref_unit = u;
}

void defaults::unit_Change()
{
    // The label still shows the unit the numbers are in, so it must be read before load_units
    // overwrites it. Going from mm to in, a field holding "25.40" is handed over as "25.40mm",
    // which is 1 inch.
    last_units = unit_label(0)->text();
    load_units();
    for (ui::text_field* f : length_fields())
        f->set_text(core::convert_measure_text(f->text() + last_units));
}

// The hidden field carries the colour value of the chosen row, while a preset record stores the
// name shown in the menu.
void defaults::cut_color_picker_Change()
{
    cut_mark_color()->set_text(
        core::color_picker::of(cut_color_picker())->color_value(cut_color_picker()->list_index()));
}

// ---- editing ------------------------------------------------------------------------

void defaults::add_setting()
{
    // A filled plate width alone makes the preset a plate. add_button_Action repeats this test, so
    // that its question about replacing looks in the same list; the two must stay alike.
    const bool plate = !pl_wd()->text().isEmpty();
    const QString name = set_name()->text();
    // The values are gathered in the order of preset_keys(): kind, unit, 11 lengths and the colour
    // make 14. The loop below indexes values by key position, so a new key needs its value at the
    // same place.
    QStringList values = {plate ? "plate" : "sheet", core::pref_unit};
    for (ui::text_field* f : length_fields())
        values << f->text();
    values << cut_color_picker()->text();
    QStringList lines;
    const QStringList& keys = preset_keys();
    for (qsizetype i = 0; i < keys.size(); ++i)
        lines << name + ":" + keys[i] + ":" + values[i];
    const QString record = lines.join('\r');

    QStringList& names = plate ? core::plate_names : core::sheet_names;
    QStringList& settings = plate ? core::plate_settings : core::sheet_settings;
    const qsizetype i = index_of(names, name);
    // Replacing a record keeps its row. The list also keeps the name as first written, even when
    // the new record spells it with other letter case; lookups ignore the difference.
    if (i >= 0) {
        settings[i] = record;
        return;
    }
    // Name, row and record are all appended at the end, which keeps their indexes equal.
    names.append(name);
    (plate ? plate_names() : paper_names())->add_row(name);
    settings.append(record);
}

void defaults::add_button_Action()
{
    const QString name = set_name()->text();
    // A preset is stored under its name on every line, cut at ":" when read back.
    if (name.isEmpty()) {
        ui::message("Please enter a Name.");
        return;
    }
    if (name.contains(':')) {
        ui::message("A Name may not contain \":\".");
        return;
    }
    const bool plate = !pl_wd()->text().isEmpty();
    if (index_of(plate ? core::plate_names : core::sheet_names, name) >= 0 &&
        !core::ask_yes_no("Replace existing " + name + " ?"))
        return;
    add_setting();
    save_button()->setEnabled(true);
    UpDownArrows1()->setEnabled(false);
}

void defaults::delete_row(ui::list_box* list, QStringList& names, QStringList& settings)
{
    // The chosen row serves as the index into both core lists, so it is taken once, before
    // anything is removed.
    const int i = list->list_index();
    if (i < 0)
        return;
    if (!core::ask_yes_no("Delete " + list->cell(i, 0) + " ?"))
        return;
    settings.removeAt(i);
    names.removeAt(i);
    list->remove_row(i);
    clear_fields();
    if (list->row_count() > 0) {
        // Going through -1 makes row 0 a fresh choice even if the box already stands on it, so its
        // preset is loaded into the form that clear_fields has just emptied.
        list->set_list_index(-1);
        list->set_list_index(0);
    } else {
        set_name()->setFocus();
    }
}

void defaults::del_paper_Action()
{
    delete_row(paper_names(), core::sheet_names, core::sheet_settings);
}

void defaults::del_plate_Action()
{
    delete_row(plate_names(), core::plate_names, core::plate_settings);
}

// Swaps the chosen row with its neighbour in the box, the names and the settings; step is -1 for
// up and +1 for down. With the second row chosen, up gives i = 1 and j = 0.
void defaults::move_row(ui::list_box* list, QStringList& names, QStringList& settings, int step)
{
    const int i = list->list_index();
    const int j = i + step;
    // Up on the first row gives j = -1, and down on the last gives j = row_count(); both do
    // nothing. With no row chosen, down would give j = 0, a valid row, so i needs its own test.
    if (i < 0 || j < 0 || j >= list->row_count() || j >= names.size() || i >= names.size())
        return;
    const QString kept = list->cell(j, 0);
    list->set_cell(j, 0, list->cell(i, 0));
    list->set_cell(i, 0, kept);
    names.swapItemsAt(i, j);
    settings.swapItemsAt(i, j);
    // The selection follows the moved preset, so repeated clicks carry it further.
    list->set_list_index(j);
    save_button()->setEnabled(true);
}

void defaults::UpDownArrows1_Up()
{
    move_row(paper_names(), core::sheet_names, core::sheet_settings, -1);
}

void defaults::UpDownArrows1_Down()
{
    move_row(paper_names(), core::sheet_names, core::sheet_settings, +1);
}

void defaults::UpDownArrows2_Up()
{
    move_row(plate_names(), core::plate_names, core::plate_settings, -1);
}

void defaults::UpDownArrows2_Down()
{
    move_row(plate_names(), core::plate_names, core::plate_settings, +1);
}

void defaults::load_new()
{
    // The plate fields go first. Emptying the last filled one makes pl_wd_TextChange call
    // enable_sheet, which writes starting sizes into the sheet fields; the next loop then clears
    // those.
    for (ui::text_field* f : {pl_wd(), pl_ht(), pl_o(), pl_g()})
        f->set_text({});
    for (ui::text_field* f : {sh_wd(), sh_ht(), prt_wd(), prt_ht(), bleed()})
        f->set_text({});
    // The unit is written out because the form may be showing another one; a bare 1 would not say
    // which unit it is in.
    bleed_length()->set_text("1mm");
    bleed_offset()->set_text("1mm");
    core::color_picker::of(cut_color_picker())->set_color("Black");
}

void defaults::clear_fields()
{
    set_name()->set_text({});
    for (ui::text_field* f : length_fields())
        f->set_text({});
    cut_color_picker()->set_list_index(0);
    // Both callers, deleting a row and clearing all presets, have just changed the lists, so the
    // form reset also marks unsaved changes.
    save_button()->setEnabled(true);
}

// A plate preset has no sheet sizes. The fields are emptied as well as switched off, because
// add_setting writes the text of every length field whether it is enabled or not.
void defaults::disable_sheet()
{
    for (ui::text_field* f : sheet_fields())
        f->set_text({});
    cut_color_picker()->set_list_index(0);
    for (ui::text_field* f : sheet_fields())
        f->setEnabled(false);
    cut_color_picker()->setEnabled(false);
}

// Undoes disable_sheet once no plate field holds text. The sizes equal the captions these fields
// have in layout() and are matched to sheet_fields() by position.
void defaults::enable_sheet()
{
    const char* const texts[] = {"320.00", "475.00", "315.00", "450.00", "0.00", "1.00", "1.00"};
    const auto fields = sheet_fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i]->set_text(texts[i]);
    core::color_picker::of(cut_color_picker())->set_color("Black");
    for (ui::text_field* f : fields)
        f->setEnabled(true);
    cut_color_picker()->setEnabled(true);
}

void defaults::pl_wd_TextChange(ui::text_field* sender)
{
    // Any text in one of the four plate fields turns the form into a plate form; only when all
    // four are empty does it go back to a sheet.
    const bool any = !pl_wd()->text().isEmpty() || !pl_ht()->text().isEmpty() || !pl_o()->text().isEmpty() ||
                     !pl_g()->text().isEmpty();
    if (!any) {
        load_new();
        enable_sheet();
        return;
    }
    disable_sheet();
    // Conversion waits until a whole unit has been typed: "10" and "10i" are left alone, and
    // "10in" is converted. Lowering the case lets "10IN" work too.
    const QString suffix = sender->text().right(2).toLower();
    if (suffix == "in" || suffix == "mm" || suffix == "cm")
        sender->set_text(core::convert_measure_text(sender->text()));
}

void defaults::standard_sizes_Change()
{
    const int row = standard_sizes()->list_index();
    // Row 0 is the menu's own title, not a size. This also ends the call that setting the menu
    // back to row 0 causes further down.
    if (row <= 0)
        return;
    const QString name = standard_sizes()->row(row);
    if (!core::ask_yes_no("Are you sure you want to add standard size : " + name + " ?"))
        return;
    const standard_size* size = nullptr;
    for (const standard_size& s : standard_size_table)
        if (name == s.name)
            size = &s;
    if (size == nullptr)
        return;
    // Setting the name loads the preset of that name or the blank form, so it has to come before
    // the sizes are filled in; done later, it would wipe them.
    set_name()->set_text(name);
    unit()->set_list_index(int(core::unit_names.indexOf(core::pref_unit)));
    const auto fields = sheet_fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i]->set_text(size->texts[i]);
    core::color_picker::of(cut_color_picker())->set_color("Black");
    // Pushing the button takes the same path as a click, so an existing preset of this name is
    // replaced only after the user agrees.
    add_button()->push();
    standard_sizes()->set_list_index(0);
    paper_names()->set_list_index(paper_names()->row_count() - 1);
}

// ---- default font and the rest ------------------------------------------------------

void defaults::font_menu_Change()
{
    core::default_font = font_menu()->text();
    save_button()->setEnabled(true);
}

void defaults::style_menu_Change()
{
    core::default_font_style = style_menu()->text();
    save_button()->setEnabled(true);
}

void defaults::font_size_TextChange()
{
    // The value is stored at every change of the text, so typing 12 stores 1 and then 12. A stored
    // 0 is turned into 10 by Event_Open.
    core::default_font_size = core::number_value(font_size()->text());
    save_button()->setEnabled(true);
}

void defaults::PushButton4_Action()
{
    // Both texts are read before either field is written, since the first write would otherwise
    // destroy the value the second one needs. A sheet of 320.00 x 475.00 becomes 475.00 x 320.00;
    // the print size is turned in the same way.
    const QString w = sh_wd()->text(), h = sh_ht()->text();
    sh_wd()->set_text(h);
    sh_ht()->set_text(w);
    const QString pw = prt_wd()->text(), ph = prt_ht()->text();
    prt_wd()->set_text(ph);
    prt_ht()->set_text(pw);
}

void defaults::help_button_Action()
{
    show_help("defaults");
}

defaults* defaults_instance()
{
    return ui::instance<defaults>();
}

} // namespace dialogs
