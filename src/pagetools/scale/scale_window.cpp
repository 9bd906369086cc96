/*
 * Builds the "Scale Pages" window from a table of control rows and keeps its options consistent
 * while a user or a replayed record changes them. The handlers tied in wire() switch between
 * lengths and percentages, offer the fitting boxes once the target size is complete, and untick
 * choices that exclude each other. A run reads the controls through scale_table() into a
 * scale_settings, stops if scale_refusal gives a reason, and otherwise hands the settings to
 * write_scale. Sizes the writer reports come back into the window's fields.
 */
#include "pagetools/scale/scale_window.h"

#include <QFileInfo>
#include <cmath>

#include "core/color_pickers.h"
#include "core/length_fields.h"
#include "core/page_list_fields.h"
#include "core/program_state.h"
#include "core/script_values.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "engine/pdf_engine.h"
#include "pagetools/common/stamp_form.h"
#include "pagetools/scale/scale_writer.h"

namespace pagetools {

using ui::align;
using ui::kind;
using ui::record;

// The names "progress" and "pdf_file" must match rows of layout(), which make the bar and the file
// field.
scale::scale()
    : page_tool_window({.word = "scale",
                        .open_dialog_title = "Select PDF files to scale",
                        .progress_bar = "progress",
                        .current_file = "pdf_file"})
{
    build({.title = "Scale Pages"}, layout());
}

const std::vector<ui::control_record>& scale::layout()
{
    static const QString page = "TabPanel1";
    // The header's accessors find a control by the name in its row, and scale_table() uses the
    // same names, so a rename has to be made in all three places. s_width and p_width share one
    // position, as do s_height and p_height; the handlers decide which pair is in view. The member
    // numbers of `sides` follow scale_pages: 0 all, 1 even, 2 odd, 3 selected.
    static const std::vector<ui::control_record> rows = {
        help_row(),
        copyright_row(),
        record(kind::tab_panel, "TabPanel1", 50, 29, 800, 525).items({"SCALE PAGES"}),
        record(kind::bevel_button, "action_button", 252, 420, 396, 78).caption("Scale Pages").inside(page),
        record(kind::progress_bar, "progress", 263, 473, 374, 20).range(0, 100, 0).inside("action_button"),
        record(kind::text_field, "pdf_file", 349, 388, 299, 22).disabled().inside(page),
        record(kind::label, "Label1", 238, 389, 100, 20).caption("PDF Filename").align(align::right).inside(page),
        drop_note_row(252, 501, page),
        record(kind::check_box, "exact_size", 252, 236, 170, 20)
            .caption("Increase to Exact Size")
            .hidden()
            .inside(page),
        record(kind::label, "Label14", 436, 198, 40, 20).caption("mm").inside(page),
        record(kind::label, "Label15", 250, 198, 95, 20).caption("Page Height").align(align::right).inside(page),
        record(kind::label, "Label16", 436, 166, 40, 20).caption("mm").inside(page),
        record(kind::label, "Label17", 250, 166, 95, 20).caption("Page Width").align(align::right).inside(page),
        record(kind::text_field, "s_width", 351, 165, 80, 22).align(align::right).inside(page),
        record(kind::check_box, "max", 351, 95, 95, 20).caption("Maximum").inside(page),
        record(kind::check_box, "min", 455, 95, 95, 20).caption("Minimum").inside(page),
        record(kind::radio_button, "sides", 555, 305, 90, 20).member(0).caption("All Pages").selected(1).inside(page),
        record(kind::radio_button, "sides", 445, 305, 105, 20).member(1).caption("Even Pages").inside(page),
        record(kind::radio_button, "sides", 345, 305, 95, 20).member(2).caption("Odd Pages").inside(page),
        record(kind::radio_button, "sides", 254, 305, 86, 20).member(3).caption("Selected").inside(page),
        record(kind::text_field, "pg_no", 252, 329, 396, 22).inside(page),
        record(kind::label, "pg_label", 252, 351, 396, 20)
            .caption("e.g. 1,5-10,12")
            .align(align::centre)
            .form_font(10)
            .inside(page),
        record(kind::check_box, "values", 351, 134, 75, 20).caption("Value").inside(page),
        record(kind::check_box, "Percentage", 430, 134, 105, 20).caption("Percentage").inside(page),
        record(kind::check_box, "crop_size", 425, 236, 150, 20).caption("Crop to Exact Size").hidden().inside(page),
        record(kind::check_box, "stretch_size", 580, 236, 130, 20).caption("Stretch to size").inside(page),
        record(kind::check_box, "repeat_size", 560, 174, 140, 20).caption("Repeat to size").inside(page),
        record(kind::check_box, "stretch_side", 560, 196, 140, 20).caption("Stretch Side").inside(page),
        record(kind::popup_menu, "fill_color_picker", 351, 267, 130, 22).inside(page),
        record(kind::text_field, "fill_col", 490, 267, 120, 22).caption("0 0 0 1").hidden().inside(page),
        record(kind::text_field, "s_height", 351, 196, 80, 22).align(align::right).inside(page),
        record(kind::label, "fill_label", 250, 268, 95, 20).caption("Fill Colour").align(align::right).inside(page),
        record(kind::text_field, "p_height", 351, 196, 80, 22).align(align::right).inside(page),
        record(kind::push_button, "scale_load", 545, 134, 80, 20).caption("Memory").inside(page),
        record(kind::text_field, "p_width", 351, 165, 80, 22).align(align::right).inside(page),
        // Shown: pressed by hand it runs the tool on the program's input files and closes.
        record(kind::push_button, "script_button", 50, 10, 80, 20).caption("SCRIPT"),
        timer_row(),
    };
    return rows;
}

void scale::wire()
{
    page_tool_window::wire();
    core::page_list::attach(pg_no());
    core::color_picker::attach(fill_color_picker());
    exact_size()->on_action = [this] { exact_size_Action(); };
    crop_size()->on_action = [this] { crop_size_Action(); };
    stretch_size()->on_action = [this] { stretch_size_Action(); };
    repeat_size()->on_action = [this] { repeat_size_Action(); };
    stretch_side()->on_action = [this] { stretch_side_Action(); };
    max()->on_action = [this] { max_Action(); };
    min()->on_action = [this] { min_Action(); };
    values()->on_action = [this] { values_Action(); };
    Percentage()->on_action = [this] { Percentage_Action(); };
    s_width()->on_text_change = [this] { s_width_TextChange(); };
    s_height()->on_text_change = [this] { s_height_TextChange(); };
    p_width()->on_text_change = [this] { p_width_TextChange(); };
    p_height()->on_text_change = [this] { p_height_TextChange(); };
    // The index is captured by value: the handlers run long after the loop variable is gone, and
    // each must pass its own member number.
    for (int i = 0; i < 4; ++i)
        sides(i)->on_action = [this, i] { sides_Action(i); };
    fill_color_picker()->on_change = [this] { fill_color_picker_Change(); };
    scale_load()->on_action = [this] { scale_load_Action(); };
}

void scale::open_tool()
{
    page_tool_window::open_tool();
    values()->set_value(true);
    sides(0)->set_value(true);
    // The rows in layout() say "mm" whatever the program's unit is, so both unit labels are set
    // again here.
    Label16()->set_text(core::pref_unit);
    Label14()->set_text(core::pref_unit);
    core::color_picker::of(fill_color_picker())->set_color("White");
    s_width()->focus_and_select();
    // One percentage other than 0 is enough: 50 and 0 enable the button, 0 and 0 do not.
    scale_load()->setEnabled(core::split_scale_h != 0 || core::split_scale_v != 0);
}

// ---- size fields and fitting options -----------------------------------------------------

void scale::show_fitting(bool shown)
{
    // This changes visibility only. A hidden box keeps its tick, so callers clear ticks
    // separately.
    exact_size()->setVisible(shown);
    crop_size()->setVisible(shown);
    stretch_size()->setVisible(shown);
}

void scale::set_fill_shown(bool shown)
{
    fill_label()->setVisible(shown);
    fill_color_picker()->setVisible(shown);
}

void scale::field_refresh(ui::text_field* width, ui::text_field* height, bool keep_crop_tick)
{
    // Maximum or Minimum stands in for both sizes, so empty fields can still count as complete.
    // With neither ticked, "210" and "" are incomplete: the fitting boxes go and "Repeat to size"
    // and "Stretch Side" appear. Once the second field holds "297" the size is complete and the
    // two groups change places.
    const bool complete = max()->value() || min()->value() || (!width->text().isEmpty() && !height->text().isEmpty());
    if (complete) {
        // A complete size needs a way of fitting, so "Increase to Exact Size" is the default; a
        // crop or stretch already chosen is left standing.
        if (!crop_size()->value() && !stretch_size()->value())
            exact_size()->set_value(true);
        show_fitting(true);
        set_fill_shown(true);
    } else {
        exact_size()->set_value(false);
        // The flag is true only for a change in s_height, where a crop tick outlasts an incomplete
        // size. A change in the other size fields drops it.
        if (!keep_crop_tick)
            crop_size()->set_value(false);
        show_fitting(false);
        set_fill_shown(false);
    }
    // True when exactly one field is filled; two empty or two filled fields give false.
    const bool one_empty = width->text().isEmpty() != height->text().isEmpty();
    repeat_size()->setVisible(one_empty);
    stretch_side()->setVisible(one_empty);
}

void scale::size_field_TextChange(ui::text_field* field)
{
    // The last two characters decide, in any letter case: "210m" is left alone, while "210MM" is
    // converted as soon as the second letter is typed. With "Value" unticked the text stays as
    // typed. Converting comes first so that field_refresh sees the final text.
    const QString unit = field->text().right(2).toLower();
    if (values()->value() && (unit == "in" || unit == "mm" || unit == "cm"))
        field->set_text(core::convert_typed_length(field->text()));
    field_refresh(s_width(), s_height(), field == s_height());
}

void scale::percentage_field_TextChange(ui::text_field*)
{
    field_refresh(p_width(), p_height(), false);
}

void scale::box_refresh()
{
    // Completeness is judged by the s_ pair alone, never by the percentages. Unlike field_refresh,
    // an incomplete size here also unticks stretch_size, and the fill controls and the two
    // one-sided options are not touched.
    const bool complete = max()->value() || min()->value() ||
                          (!s_width()->text().isEmpty() && !s_height()->text().isEmpty());
    if (complete) {
        if (!crop_size()->value() && !stretch_size()->value())
            exact_size()->set_value(true);
    } else {
        exact_size()->set_value(false);
        crop_size()->set_value(false);
        stretch_size()->set_value(false);
    }
    show_fitting(complete);
}

// Lets at most one of Maximum and Minimum be ticked, with neither also allowed. `changed` is the
// box whose handler is running, `other` the one to give way. Ticking Maximum over "210" by "297"
// empties and locks both fields, yet the size stays complete because max itself counts.
void scale::max_min_changed(ui::check_box* changed, ui::check_box* other)
{
    if (changed->value()) {
        other->set_value(false);
        s_width()->set_text("");
        s_width()->setEnabled(false);
        s_height()->set_text("");
        s_height()->setEnabled(false);
    }
    // Both boxes are tested, not just `changed`, because the fields may open only when neither box
    // supplies the size.
    if (!max()->value() && !min()->value()) {
        s_width()->setEnabled(true);
        s_height()->setEnabled(true);
        s_width()->focus_and_select();
    }
    // This comes last because it reads the final state of both boxes and both texts.
    box_refresh();
}

void scale::max_Action()
{
    max_min_changed(max(), min());
}

void scale::min_Action()
{
    max_min_changed(min(), max());
}

// Value and Percentage work as a pair with one of them ticked, so unticking Value turns Percentage
// on. Only the p_ fields are shown or hidden here; Percentage_Action switches both pairs.
void scale::values_Action()
{
    if (values()->value()) {
        Percentage()->set_value(false);
        p_width()->hide();
        p_height()->hide();
        Label14()->set_text(core::pref_unit);
        Label16()->set_text(core::pref_unit);
    } else {
        Percentage()->set_value(true);
        p_width()->show();
        p_height()->show();
        Label14()->set_text("%");
        Label16()->set_text("%");
    }
    // Lengths are dropped in either direction, so one typed before the switch does not linger as a
    // target.
    s_width()->set_text("");
    s_height()->set_text("");
}

void scale::Percentage_Action()
{
    const bool percent = Percentage()->value();
    values()->set_value(!percent);
    p_width()->setVisible(percent);
    p_height()->setVisible(percent);
    s_width()->setVisible(!percent);
    s_height()->setVisible(!percent);
    Label14()->set_text(percent ? QString("%") : core::pref_unit);
    Label16()->set_text(percent ? QString("%") : core::pref_unit);
    (percent ? p_width() : s_width())->focus_and_select();
    // Percentages are taken of each page's own size, so a common largest or smallest page has no
    // part in them: both boxes are cleared, and stay locked until Percentage is unticked.
    max()->set_value(false);
    min()->set_value(false);
    max()->setEnabled(!percent);
    min()->setEnabled(!percent);
    // Only the lengths are emptied; p_width and p_height keep their texts through the switch.
    s_width()->set_text("");
    s_height()->set_text("");
}

void scale::exact_size_Action()
{
    // Unticking has no side effects. The other fitting handlers untick this box themselves, and
    // without this return such a change could clear the very box that was just ticked.
    if (!exact_size()->value())
        return;
    crop_size()->set_value(false);
    stretch_size()->set_value(false);
    repeat_size()->set_value(false);
    set_fill_shown(true);
}

void scale::crop_size_Action()
{
    if (!crop_size()->value())
        return;
    exact_size()->set_value(false);
    stretch_size()->set_value(false);
    repeat_size()->set_value(false);
    // The fill controls are only hidden for cropping; the colour chosen in them is kept.
    set_fill_shown(false);
}

void scale::stretch_size_Action()
{
    if (!stretch_size()->value())
        return;
    // stretch_side is left ticked here, although stretch_side_Action unticks stretch_size. Replay
    // depends on this difference, see read_record.
    exact_size()->set_value(false);
    crop_size()->set_value(false);
    repeat_size()->set_value(false);
    set_fill_shown(false);
}

void scale::repeat_size_Action()
{
    if (!repeat_size()->value())
        return;
    // The three whole-page fittings and stretch_side all give way, but the fill controls stay as
    // they were.
    exact_size()->set_value(false);
    crop_size()->set_value(false);
    stretch_size()->set_value(false);
    stretch_side()->set_value(false);
}

void scale::stretch_side_Action()
{
    if (!stretch_side()->value())
        return;
    exact_size()->set_value(false);
    crop_size()->set_value(false);
    stretch_size()->set_value(false);
    repeat_size()->set_value(false);
}

// ---- page options, fill colour, Memory ---------------------------------------------------

void scale::sides_Action(int index)
{
    static const char* const words[] = {"All", "Even", "Odd"};
    // Members 0 to 2 index `words`, and member 3 must not reach the array. Member 2 writes "Odd"
    // and locks the field; member 3 starts a list at "1" and opens it for typing.
    if (index < 3) {
        pg_no()->set_text(words[index]);
        pg_no()->setEnabled(false);
    } else {
        pg_no()->set_text("1");
        pg_no()->setEnabled(true);
        pg_no()->focus_and_select();
    }
}

void scale::fill_color_picker_Change()
{
    stamp_form::take_colour(fill_color_picker(), fill_col());
}

void scale::scale_load_Action()
{
    // The split window withdraws its percentages each time it opens, also while this
    // window, whose button was enabled at its opening, stays open.
    if (core::split_scale_h == 0 && core::split_scale_v == 0) {
        ui::message("Data not available");
        return;
    }
    // The mode is switched before the percentages are written, so that the p_ fields are the ones
    // in view and in use.
    Percentage()->set_value(true);
    p_width()->set_text(core::fixed_decimal_text(core::split_scale_h, 2));
    p_height()->set_text(core::fixed_decimal_text(core::split_scale_v, 2));
    // Ticked after both percentages, because a completed size ticks exact_size when no crop or
    // stretch is chosen; stretching then replaces that default.
    stretch_size()->set_value(true);
    if (!sides(3)->value())
        sides(3)->set_value(true);
    // The page list goes in last: sides_Action(3) writes "1" into pg_no and would overwrite it.
    pg_no()->set_text(core::split_scale_pages);
}

// ---- the run ------------------------------------------------------------------------------

scale_settings scale::settings() const
{
    scale_settings s;
    toolkit::read_controls(*this, scale_table(), s, core::pref_unit);
    // pdf_in and pref_unit are not controls and have no row in the table, so read_controls cannot
    // supply them.
    s.pdf_in = pdf_in;
    s.pref_unit = core::pref_unit;
    return s;
}

toolkit::write_result scale::write_pdf(const toolkit::reporter& report, const QStringList& inputs)
{
    const scale_result result = write_scale(settings(), core::shared_pdf_engine(), report, inputs);
    // Without this flag max_wd to min_ht keep the values of an earlier file and the size fields
    // keep what they held. Texts written here are seen by the next call of settings().
    if (result.size_fields_changed) {
        max_wd = result.max_wd;
        max_ht = result.max_ht;
        min_wd = result.min_wd;
        min_ht = result.min_ht;
        s_width()->set_text(result.s_width);
        s_height()->set_text(result.s_height);
    }
    // The caller gets a plain write_result, so the page sizes found live on only in the window's
    // fields.
    return result;
}

void scale::do_action()
{
    // The typed texts go along because the settings hold only numbers, or nullopt for no target.
    // The check stands before run_files, so a refusal stops the whole run and not just one file.
    if (const QString refused = scale_refusal(settings(), s_width()->text(), s_height()->text()); !refused.isEmpty()) {
        // Nothing would change, or no page could take the size: no copy is written, and
        // a script run stops here.
        ui::message(refused);
        // first() needs a list that is not empty, and the message above is shown with or without
        // input files.
        if (!core::input_files.isEmpty())
            file_failed(core::input_files.first());
        return;
    }
    run_files([this](const toolkit::reporter& report, const QStringList& inputs) { return write_pdf(report, inputs); },
        [](int files, const QString& output) {
        // Only a single file is named: 1 with "a_scaled.pdf" gives "Scaled a_scaled.pdf file
        // created.", while 3 gives "3 files scaled."
        return files == 1 ? "Scaled " + output + " file created." : QString::number(files) + " files scaled.";
        },
        // While a script records or replays the button and the bar stay as the writer
        // left them.
        {.missing_files_fail = true,
         .summary_needs_last_file = true,
         .last_stage_stays_when_scripted = true,
         .view = toolkit::viewed_output::last_named});
}

// ---- the script record -----------------------------------------------------------------------

void scale::write_record(toolkit::script_record& r) const
{
    // Lengths with their unit ("210.00mm"), so a replay under any unit reads the same.
    r = toolkit::record_from_controls(*this, scale_table(), core::pref_unit);
}

// Items apply in the line's order, each running its control's handlers as a user's change
// would. "Stretch Side" and "Repeat to size" untick boxes that stand earlier in the line
// ("Stretch to size" ticked after "Stretch Side" leaves both ticked), so the line is applied
// a second time: then every control holds its recorded value.
void scale::read_record(const toolkit::script_record& r)
{
    // The second pass can tick "Stretch to size" again without losing "Stretch Side", because
    // stretch_size_Action does not touch that box.
    for (int pass = 0; pass < 2; ++pass)
        toolkit::apply_to_controls(*this, scale_table(), r);
}

} // namespace pagetools
