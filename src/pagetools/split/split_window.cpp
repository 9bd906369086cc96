/*
 * Turns the Split Pages form into settings for the writer, and into a script record and back.
 * wire() binds the controls to handlers that keep dependent fields in step: the value type decides
 * the default rows, the count and the rows follow each other, and the axis decides the direction
 * captions. settings() reads the controls through split_table() and adds the parts list
 * separately, as the record methods do. increase() fills that list from measured lengths in core
 * and leaves scale percentages there. Setting a control in code can run its handler, so the order
 * of assignments matters.
 */
#include "pagetools/split/split_window.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "core/length_fields.h"
#include "core/page_list_fields.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "engine/pdf_engine.h"
#include "ui/focus_order.h"
#include "ui/list_columns.h"
#include "pagetools/split/split_writer.h"

namespace pagetools {

using ui::align;
using ui::kind;
using ui::record;

split::split()
    : page_tool_window({.word = "split",
                        .open_dialog_title = "Select PDF files to split",
                        .progress_bar = "progress",
                        .current_file = "pdf_file"})
{
    build({.title = "Split Pages"}, layout());
}

const std::vector<ui::control_record>& split::layout()
{
    static const QString page = "TabPanel1";
    // Rows that share a name form one group, and member() gives the index that the handlers and
    // the settings enums use. It does not follow the order of the rows: hor_ver lists member 1
    // before member 0, and sides begins with member 3.
    static const std::vector<ui::control_record> rows = {
        help_row(),
        copyright_row(),
        record(kind::tab_panel, "TabPanel1", 50, 30, 800, 525).items({"SPLIT PAGES"}),
        record(kind::bevel_button, "action_button", 252, 453, 396, 78).caption("Split Pages").inside(page),
        record(kind::progress_bar, "progress", 263, 506, 374, 20).range(0, 100, 0).inside("action_button"),
        record(kind::text_field, "pdf_file", 349, 425, 299, 22).disabled().inside(page),
        record(kind::label, "Label1", 238, 426, 100, 20).caption("PDF Filename").align(align::right).inside(page),
        drop_note_row(252, 534, page),
        record(kind::radio_button, "hor_ver", 452, 96, 79, 20).member(1).caption("Vertical").inside(page),
        record(kind::radio_button, "hor_ver", 351, 96, 93, 20).member(0).caption("Horizontal").selected(1).inside(page),
        record(kind::label, "olap_mlabel", 457, 272, 32, 20).caption("mm").inside(page),
        record(kind::text_field, "olap", 401, 271, 51, 22).caption("0").align(align::right).inside(page),
        record(kind::label, "olap_label", 342, 272, 54, 20).caption("Overlap").align(align::right).inside(page),
        record(kind::push_button, "del_part", 551, 192, 26, 20).caption("-").inside(page),
        record(kind::push_button, "add_part", 512, 192, 26, 20).caption("+").inside(page),
        record(kind::list_box, "parts", 400, 192, 100, 75).caption("Parts").inside(page),
        record(kind::label, "Label12", 295, 190, 100, 20).caption("Split into").align(align::right).inside(page),
        record(kind::check_box, "direction", 378, 124, 56, 20).member(0).caption("L-R").ticked().inside(page),
        record(kind::check_box, "direction", 442, 124, 56, 20).member(1).caption("R-L").inside(page),
        record(kind::group_box, "GroupBox1", 336, 156, 227, 30).inside(page),
        record(kind::radio_button, "val_type_button", 342, 163, 60, 20)
            .member(0)
            .caption("Parts")
            .selected(1)
            .inside("GroupBox1"),
        record(kind::radio_button, "val_type_button", 409, 163, 39, 20).member(1).caption("%").inside("GroupBox1"),
        record(kind::radio_button, "val_type_button", 457, 163, 98, 20)
            .member(2)
            .caption("Value (mm)")
            .inside("GroupBox1"),
        record(kind::push_button, "clear_parts", 589, 192, 26, 20).caption("C").inside(page),
        record(kind::text_field, "split_into", 341, 212, 54, 22).caption("2").align(align::right).locked().inside(page),
        record(kind::text_field, "pg_no", 254, 379, 396, 22).inside(page),
        record(kind::label, "pg_label", 254, 401, 396, 20)
            .caption("e.g. 1,5-10,12")
            .align(align::centre)
            .form_font(10)
            .inside(page),
        record(kind::group_box, "GroupBox2", 254, 344, 395, 30).inside(page),
        record(kind::radio_button, "sides", 265, 350, 83, 20).member(3).caption("Selected").inside("GroupBox2"),
        record(kind::radio_button, "sides", 352, 350, 94, 20).member(0).caption("Odd Pages").inside("GroupBox2"),
        record(kind::radio_button, "sides", 447, 350, 100, 20).member(1).caption("Even Pages").inside("GroupBox2"),
        record(kind::radio_button, "sides", 559, 350, 100, 20)
            .member(2)
            .caption("All Pages")
            .selected(1)
            .inside("GroupBox2"),
        record(kind::check_box, "ignore_other_pages", 660, 380, 143, 20).caption("Delete other pages").inside(page),
        record(kind::label, "unit_label", 229, 302, 32, 20).caption("mm").inside(page),
        record(kind::text_field, "margin", 175, 301, 51, 22).caption("0").align(align::right).inside(page),
        record(kind::label, "margin_label", 68, 302, 98, 20).caption("Bottom Margin").align(align::right).inside(page),
        record(kind::text_field, "desc", 403, 302, 432, 22).inside(page),
        record(kind::label, "olap_label2", 370, 302, 27, 20).caption("Text").align(align::right).inside(page),
        record(kind::label, "Label13", 401, 324, 433, 20)
            .caption("[filename], [page], [date] for substitution")
            .align(align::centre)
            .form_font(12)
            .inside(page),
        record(kind::text_field, "font_size", 329, 302, 37, 22).caption("10").align(align::right).inside(page),
        record(kind::label, "margin_label1", 254, 302, 68, 20).caption("Font Size").align(align::right).inside(page),
        record(kind::label, "ignore_label", 512, 232, 226, 20)
            .caption("Negative values will not be included")
            .inside(page),
        record(kind::check_box, "cover", 543, 96, 141, 20).caption("Begins with Cover").inside(page),
        record(kind::label, "ignore_label1", 512, 213, 282, 20)
            .caption("For Value type, a \"?\" means remaining part")
            .inside(page),
        record(kind::text_field, "total_size", 737, 192, 57, 22).inside(page),
        record(kind::label, "total_size_label", 803, 192, 32, 20).caption("mm").inside(page),
        record(kind::push_button, "split_load", 637, 192, 80, 20).caption("Memory").inside(page),
        timer_row(),
        record(kind::push_button, "script_button", 50, 7, 80, 20).caption("OK").hidden(),
    };
    return rows;
}

void split::wire()
{
    page_tool_window::wire();
    core::measure::attach(olap());
    core::page_list::attach(pg_no());
    // The index is captured by value, so each handler keeps its own member number after the loop
    // has ended.
    for (int i = 0; i < 2; ++i) {
        hor_ver(i)->on_action = [this, i] { hor_ver_Action(i); };
        direction(i)->on_action = [this, i] { direction_Action(i); };
    }
    for (int i = 0; i < 3; ++i)
        val_type_button(i)->on_action = [this, i] { val_type_button_Action(i); };
    for (int i = 0; i < 4; ++i)
        sides(i)->on_action = [this, i] { sides_Action(i); };
    del_part()->on_action = [this] { del_part_Action(); };
    add_part()->on_action = [this] { add_part_Action(); };
    clear_parts()->on_action = [this] { clear_parts_Action(); };
    split_load()->on_action = [this] { split_load_Action(); };
    parts()->on_cell_click = [this](int row, int column, int, int) { return parts_CellClick(row, column); };
    parts()->on_cell_text_change = [this](int, int) { parts_CellTextChange(); };
    // The count follows the parts at each keystroke in a cell, not only once it is left.
    parts()->report_typing = true;
    parts()->on_cell_background_paint = [this](QPainter& g, int row, int column, const QRect& cell) {
        return parts_CellBackgroundPaint(g, row, column, cell);
    };
    parts()->setShowGrid(false); // the cells draw their own lines
    split_into()->on_text_change = [this] { split_into_TextChange(); };
    // Margin and font size share one handler because emptying either of them clears the stamped
    // text.
    margin()->on_text_change = [this] { margin_TextChange(margin()); };
    font_size()->on_text_change = [this] { margin_TextChange(font_size()); };
    desc()->on_text_change = [this] { desc_TextChange(); };
    // Tab starts at the action button and leads through the page in the form's order, then
    // to HELP and the hidden OK.
    action_button()->setFocusPolicy(Qt::StrongFocus);
    ui::set_focus_order({help_button(), script_button()});
}

void split::open_tool()
{
    page_tool_window::open_tool();
    core::pdf_delimiters = core::pdf_delimiter_text();
    sides(2)->set_value(true);
    val_type_button(2)->setText("Value (" + core::pref_unit + ")");
    olap_mlabel()->set_text(core::pref_unit);
    unit_label()->set_text(core::pref_unit);
    ui::align_list_column(*parts(), 0, Qt::AlignRight);
    // The action of this button gives the list its two rows of "1" and the count "2".
    val_type_button(0)->set_value(true);
    // No scale percentage is handed over until increase() has worked one out.
    core::split_scale_h = 0;
    core::split_scale_v = 0;
    // Either axis having data is enough to enable the button; increase() checks the list of the
    // chosen axis again, since the axis can change afterwards.
    split_load()->setEnabled(!core::measured_parts_1.isEmpty() || !core::measured_parts_2.isEmpty());
}

// ---- the parts list -------------------------------------------------------------------

QStringList split::part_texts() const
{
    QStringList rows;
    for (int r = 0; r < parts()->row_count(); ++r)
        rows << parts()->cell(r, 0);
    return rows;
}

void split::set_rows(const QStringList& rows)
{
    // Replaces the rows only. The count in split_into and the current row in crow are left alone,
    // so a caller that needs the count sets it itself, and del_part_Action has to cope with a crow
    // beyond the new end.
    parts()->delete_all_rows();
    for (const QString& row : rows)
        parts()->add_row(row);
}

void split::cover_rule()
{
    // Every call unticks the box, also when it stays enabled, so a tick does not survive a change
    // of the count or type. A cover spread can be chosen only for exactly two equal parts;
    // val_type must therefore be up to date before this runs.
    cover()->set_value(false);
    cover()->setEnabled(core::number_value(split_into()->text()) == 2 && val_type == 0);
}

void split::show_overlap_for_rows()
{
    // The overlap can be entered only while the list has exactly two rows; with one, three or more
    // its field, caption and unit are hidden together.
    const bool two = parts()->row_count() == 2;
    olap_label()->setVisible(two);
    olap()->setVisible(two);
    olap_mlabel()->setVisible(two);
}

void split::val_type_button_Action(int index)
{
    // Stored first because cover_rule() at the end reads it.
    val_type = index;
    static const char* const headings[] = {"Parts", "Percentage", "Value"};
    parts()->set_headings(headings[index]);
    if (index == 0)
        set_rows({"1", "1"});
    else if (index == 1)
        set_rows({"50", "50"});
    else
        parts()->delete_all_rows();
    // The rows are already in place, so in Parts the "2" agrees with the row count and
    // split_into_TextChange does not rebuild them. A list of lengths starts empty, hence no count.
    split_into()->set_text(index == 2 ? QString() : QString("2"));
    // Only equal parts can be made from a count alone. For percentages and lengths the rows lead,
    // and the field just shows how many there are.
    split_into()->setReadOnly(index != 0);
    ignore_label()->setVisible(index != 0);
    cover_rule();
}

void split::add_part_Action()
{
    QString text;
    if (val_type_button(0)->value()) {
        text = "1";
    } else if (val_type_button(2)->value()) {
        text = "?";
    } else {
        // Offers what the other rows leave of 100, cut to a whole number after each subtraction.
        // Rows 33.5 and 33.5 give 66.5, cut to 66, then 32.5, cut to 32; rows 50 and 50 offer 0.
        qint64 rest = 100;
        for (const QString& row : part_texts())
            rest = qint64(std::trunc(double(rest) - core::number_value(row)));
        text = QString::number(rest);
    }
    parts()->add_row(text);
    // The new row becomes the current one, so "-" pressed next removes it, and its cell opens for
    // typing over the suggested text.
    crow = parts()->row_count() - 1;
    parts()->set_list_index(int(crow));
    // An overlap typed for two parts is dropped, so it does not linger in the field once a third
    // row hides it.
    olap()->set_text("0");
    show_overlap_for_rows();
    parts()->edit_cell(int(crow), 0);
}

void split::del_part_Action()
{
    const int rows = parts()->row_count();
    if (rows == 0)
        return;
    // The current row, or the selected one when the list was rebuilt since.
    int row = int(crow);
    // crow can be stale, as set_rows() does not update it. With no selection to fall back on, the
    // last row is taken.
    if (row < 0 || row >= rows)
        row = parts()->list_index() >= 0 ? parts()->list_index() : rows - 1;
    parts()->remove_row(row);
    if (parts()->row_count() > 0) {
        // The last row becomes current after each removal, so repeated presses take rows off the
        // end whichever row went first.
        crow = parts()->row_count() - 1;
        parts()->set_list_index(int(crow));
    }
    show_overlap_for_rows();
}

void split::clear_parts_Action()
{
    // Has no reset of its own: choosing the current type's button again is meant to run
    // val_type_button_Action, which holds the default rows of each type.
    val_type_button(int(val_type))->set_value(true);
}

// A thin grid: each cell's left and top edge in a quarter-point black line; the list
// paints the rest.
bool split::parts_CellBackgroundPaint(QPainter& g, int, int, const QRect& cell)
{
    return ui::paint_cell_hairlines(g, cell);
}

bool split::parts_CellClick(int row, int column)
{
    // Remembered because the click goes straight into editing, and del_part_Action needs to know
    // which row was meant.
    crow = row;
    parts()->edit_cell(row, column);
    return false;
}

void split::parts_CellTextChange()
{
    // In Parts this can lead into split_into_TextChange, but the count then equals the number of
    // rows, so the cell being typed in is not deleted under the user.
    split_into()->set_text(QString::number(parts()->row_count()));
}

void split::split_into_TextChange()
{
    if (val_type_button(0)->value()) {
        // The upper limit keeps a large typed number from filling the list with that many rows.
        const double count = std::min<double>(core::number_value(split_into()->text()), max_parts);
        // A count that only catches up with the rows ("+", then a cell edited) keeps
        // them, so a part typed as "-1" is not turned back into "1".
        if (count < 1 || int(count) != parts()->row_count()) {
            parts()->delete_all_rows();
            // Rebuilding discards typed rows: a count of 3 over the rows "1" and "-1" gives three
            // rows of "1". A count of 2.7 makes two rows, and one below 1 leaves the list empty.
            for (int i = 1; i <= count; ++i)
                parts()->add_row("1");
        }
    }
    // Runs for every type, since the cover option depends on the count as well as on the type.
    cover_rule();
}

void split::direction_Action(int index)
{
    const bool ticked = direction(index)->value();
    // The two boxes act as a pair with exactly one ticked: unticking L-R ticks R-L, so the tool is
    // not left without a direction.
    direction(1 - index)->set_value(!ticked);
}

void split::hor_ver_Action(int index)
{
    const bool horizontal = index == 0;
    direction(0)->setText(horizontal ? "L-R" : "B-T");
    direction(1)->setText(horizontal ? "R-L" : "T-B");
    // Each axis starts from its usual reading order: L-R for horizontal, which is member 0, but
    // T-B for vertical, which is member 1. A direction chosen earlier is lost, so code that sets
    // both must set the axis first.
    direction(horizontal ? 0 : 1)->set_value(true);
    direction(horizontal ? 1 : 0)->set_value(false);
    margin_label()->set_text(horizontal ? "Bottom Margin" : "Side Margin");
}

// ---- options -------------------------------------------------------------------------------

void split::sides_Action(int index)
{
    // Starts every choice with the option off, so that a tick made for one page set does not
    // delete pages under another. With all pages chosen there are no others, and the box is
    // disabled below.
    ignore_other_pages()->set_value(false);
    ignore_other_pages()->setEnabled(true);
    switch (index) {
    case 0:
        // The page field carries the choice as a word, locked against typing; only the Selected
        // choice opens it for a page list.
        pg_no()->set_text("Odd");
        pg_no()->setEnabled(false);
        break;
    case 1:
        pg_no()->set_text("Even");
        pg_no()->setEnabled(false);
        break;
    case 2:
        pg_no()->set_text("");
        pg_no()->setEnabled(false);
        ignore_other_pages()->setEnabled(false);
        break;
    default:
        pg_no()->set_text("");
        pg_no()->setEnabled(true);
        pg_no()->focus_and_select();
        break;
    }
}

void split::margin_TextChange(ui::text_field* field)
{
    // Only an empty field clears the text, not a "0". The resulting call of desc_TextChange finds
    // an empty text and does nothing, so the two handlers do not chase each other.
    if (field->text().isEmpty())
        desc()->set_text("");
}

void split::desc_TextChange()
{
    // Text needs a strip to stand in, so the first character typed with no margin sets one of 5
    // mm, written in the program's unit. A margin other than zero is kept.
    if (!desc()->text().isEmpty() && (margin()->text().isEmpty() || core::number_value(margin()->text()) == 0))
        margin()->set_text(core::convert_measure_text("5mm"));
}

void split::split_load_Action()
{
    increase();
}

// ---- Memory: measured parts and the hand-over to the scale tool ---------------------------

void split::increase()
{
    // Comes before the rows are filled because the action of this button empties the list and the
    // count; done later, it would wipe the measured lengths.
    val_type_button(2)->set_value(true);
    parts()->delete_all_rows();
    const bool horizontal = hor_ver(0)->value();
    const QList<double>& measured = horizontal ? core::measured_parts_1 : core::measured_parts_2;
    if (measured.isEmpty()) {
        ui::message("No data available");
        return;
    }
    QStringList rows;
    // Without a total size the lengths go in with their signs, so a negative one becomes a part
    // that is cut off but not written. With a total size the minus sign instead marks a part to be
    // scaled, and the rows are stored without it.
    if (total_size()->text().isEmpty()) {
        for (double length : measured)
            rows << core::fixed_decimal_text(length, 2);
        set_rows(rows);
        split_into()->set_text(QString::number(rows.size()));
        return;
    }
    double fixed = 0, scaled = 0;
    QStringList marked;
    for (int i = 0; i < measured.size(); ++i) {
        if (measured[i] < 0) {
            scaled += std::abs(measured[i]);
            // Numbered from 1, in the order of the parts, for both the message and the hand-over.
            marked << QString::number(i + 1);
        } else {
            fixed += measured[i];
        }
        rows << core::fixed_decimal_text(std::abs(measured[i]), 2);
    }
    set_rows(rows);
    split_into()->set_text(QString::number(rows.size()));
    // Leaves before the division by zero below. The rows filled in above stay in the list, so the
    // user can work on from them.
    if (scaled == 0) {
        // Nothing is marked to take up the rest: no percentage can be worked out.
        ui::message("Please mark the parts to be scaled with a negative length.");
        return;
    }
    // What the fixed parts leave of the total, as a percentage of the marked lengths. For lengths
    // 100, -50 and -50 with a total of 180, fixed is 100 and scaled is 100, so parts 2 and 3 are
    // to be scaled by (180 - 100) / 100 * 100 = 80%.
    const double percentage = (core::number_value(total_size()->text()) - fixed) / scaled * 100;
    ui::message("Please scale pages " + marked.join(",") + (horizontal ? " horizontally by " : " vertically by ") +
                QString::number(percentage) + "% after splitting");
    // The axis that was not cut gets 100, which leaves its size unchanged.
    core::split_scale_h = horizontal ? percentage : 100;
    core::split_scale_v = horizontal ? 100 : percentage;
    core::split_scale_pages = marked.join(",");
}

// ---- the run ----------------------------------------------------------------------------

void split::count_rest_parts()
{
    const QStringList rows = part_texts();
    nun = std::count_if(rows.begin(), rows.end(), [](const QString& r) { return r == "?" || r == "-?"; });
}

split_settings split::settings() const
{
    split_settings s;
    toolkit::read_controls(*this, split_table(), s, core::pref_unit);
    s.pdf_in = pdf_in;
    // Needs s.val_type, so it must follow read_controls: the same row "50" is a percentage under
    // one type and a length under another.
    s.parts = split_parts(part_texts(), s.val_type, core::pref_unit);
    s.pref_unit = core::pref_unit;
    // With no default font set, the one from split_settings stays in force.
    if (!core::default_font.isEmpty())
        s.font = core::default_font;
    return s;
}

toolkit::write_result split::write_pdf(const toolkit::reporter& report, const QStringList& inputs) const
{
    // The settings are read anew at each call, so they carry the pdf_in of that moment and the
    // controls as they then stand.
    return write_split(settings(), core::shared_pdf_engine(), report, inputs);
}

void split::do_action()
{
    count_rest_parts();
    if (val_type_button(2)->value()) {
        for (int r = 0; r < parts()->row_count(); ++r) {
            // A row typed with in, mm or cm is rewritten in the list before the settings are read,
            // so the list, the writer and the record work from the same text. "?" and plain
            // numbers do not match and stay as typed.
            const QString text = parts()->cell(r, 0);
            const QString unit = text.right(2).toLower();
            if (unit == "in" || unit == "mm" || unit == "cm")
                parts()->set_cell(r, 0, core::convert_typed_length(text));
        }
    }
    run_files([this](const toolkit::reporter& report, const QStringList& inputs) { return write_pdf(report, inputs); },
              [](int files, const QString& output) {
        // One input is answered with the name of its output, several with their number, as in "3
        // split files created."
        return files == 1 ? "Split " + output + " file created." : QString::number(files) + " split files created.";
    },
              // The summary comes while the writer's last stage still shows; a script's run
              // leaves that stage to the end.
              {.missing_files_fail = true,
               .summary_needs_last_file = true,
               .last_stage_stays_when_scripted = true,
               .summary_before_rest = true,
               .view = toolkit::viewed_output::last_named});
}

// ---- the script record ---------------------------------------------------------------------

void split::write_record(toolkit::script_record& r) const
{
    // The parts list, which the table cannot hold, goes before "cover". Lengths go
    // with their unit ("50.00mm"), so a replay under any unit reads the same.
    const toolkit::script_record table_items = toolkit::record_from_controls(*this, split_table(), core::pref_unit);
    // Taken as shown in the list, so a leading "-" and "?" are part of the record.
    QStringList rows = part_texts();
    if (val_type_button(2)->value())
        for (QString& row : rows)
            row = toolkit::recorded_length(row, core::pref_unit);
    for (const toolkit::record_item& item : table_items.items()) {
        // The place matters on replay: val_type_button comes earlier in the table, and its action
        // resets the list. Rows recorded before it would be lost again.
        if (item.key == "cover")
            r.add("parts", rows.join(","));
        r.add(item.key, item.value);
    }
}

void split::read_record(const toolkit::script_record& r)
{
    // Items are applied in the order of the record, each through its control, so handlers run as
    // they do for a user and later items override what earlier ones reset.
    for (const toolkit::record_item& item : r.items()) {
        if (item.key.compare("parts", Qt::CaseInsensitive) == 0) {
            // An empty item means no rows; split() alone would return one empty row for it.
            const QStringList rows = item.value.isEmpty() ? QStringList() : item.value.split(',');
            // The count first (its handler rebuilds a Parts list as rows "1"), then the
            // recorded rows, so rows left out with "-" come back as they were.
            split_into()->set_text(QString::number(rows.size()));
            set_rows(rows);
        } else {
            toolkit::apply_item(*this, split_table(), item);
        }
    }
}

} // namespace pagetools
