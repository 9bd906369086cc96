/*
 * Turns the user's choices into one split per input file and keeps what the last split produced.
 * The binding and cut handlers show, hide and reset the controls that depend on them, and
 * open_tool runs both once to set the starting state. do_action gives run_files a callback that
 * leaves the reporter and input list in members, calls the split for the chosen cut and returns
 * split_result_. Script steps go through the same controls by way of the settings table.
 */
#include "pagetools/ss_perfect/ss_perfect_window.h"

#include <QFileInfo>

#include <limits>

#include "core/program_state.h"

namespace pagetools {

// "progress" and "pdf_file" must stay equal to the names of their records in layout().
ss_perfect::ss_perfect()
    : page_tool_window({.word = "ss_perfect",
                        .open_dialog_title = "Select PDF files to be modified",
                        .progress_bar = "progress",
                        .current_file = "pdf_file"})
{
    build({.title = "Saddle Stitch to Perfect", .width = 900, .height = 600}, layout());
}

// Records that share a name form a group told apart by member(); that number is the index the
// accessors and handlers take, and it equals the enum value (0 is saddle_stitch or horizontal).
// Nested controls are placed in window coordinates, not relative to their parent: the button spans
// 366 to 444 downwards and the bar inside it 419 to 439.
const std::vector<ui::control_record>& ss_perfect::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    const QString tab = "TabPanel1";
    static const std::vector<ui::control_record> rows = {
        copyright_row(),
        record(kind::tab_panel, tab, 46, 23, 800, 525).items({"SADDLE STITCH TO PERFECT"}),
        record(kind::bevel_button, "action_button", 251, 366, 396, 78)
            .caption("Saddle Stitch to Perfect")
            .no_focus()
            .inside(tab),
        record(kind::progress_bar, "progress", 262, 419, 374, 20).range(0, 100, 0).inside("action_button"),
        record(kind::text_field, "pdf_file", 345, 334, 302, 22).disabled().inside(tab),
        record(kind::label, "Label1", 237, 334, 100, 20).caption("PDF Filename").align(align::right).inside(tab),
        record(kind::label, "Label11", 248, 447, 396, 20)
            .caption("Drop pdf files in the above box or Select pdf files")
            .align(align::centre)
            .form_font(10)
            .inside(tab),
        record(kind::radio_button, "ss_or_perfect", 309, 116, 109, 20).member(0).caption("Saddle Stitch").inside(tab),
        record(kind::radio_button, "ss_or_perfect", 422, 116, 176, 20)
            .member(1)
            .caption("Section Sewed Perfect")
            .inside(tab),
        record(kind::canvas, "Placard1", 356, 226, 181, 34).inside(tab),
        record(kind::radio_button, "hor_ver", 363, 234, 86, 20).member(0).caption("Horizontal").inside("Placard1"),
        record(kind::radio_button, "hor_ver", 460, 234, 72, 20).member(1).caption("Vertical").inside("Placard1"),
        record(kind::text_field, "ex_pages", 327, 172, 238, 22).inside(tab),
        record(kind::label, "Label13", 327, 194, 238, 20)
            .caption("e.g. 8x16,1x8+4,1x8")
            .align(align::centre)
            .form_font(10)
            .inside(tab),
        record(kind::label, "Label14", 370, 148, 153, 20).caption("Section Breakup").align(align::centre).inside(tab),
        record(kind::check_box, "last_rotate", 459, 265, 131, 20).caption("Last Page Rotate").inside(tab),
        record(kind::push_button, "help_button", 785, 19, 50, 15).caption("HELP"), // no higher than the tab strip
        record(kind::push_button, "script_button", 46, 10, 80, 20).caption("SCRIPT").hidden(),
        timer_row(),
    };
    return rows;
}

void ss_perfect::wire()
{
    tool_window::wire();
    for (int i = 0; i <= 1; ++i) {
        // The index is captured by value, since the handlers outlive the loop variable.
        ss_or_perfect(i)->on_action = [this, i] { ss_or_perfect_Action(i); };
        hor_ver(i)->on_action = [this, i] { hor_ver_Action(i); };
    }
}

void ss_perfect::open_tool()
{
    page_tool_window::open_tool();
    ss_or_perfect(0)->set_value(true);
    // Called directly, so the dependent controls are right whether or not set_value raises an
    // action.
    ss_or_perfect_Action(0);
    hor_ver(0)->set_value(true);
    hor_ver_Action(0);
}

void ss_perfect::ss_or_perfect_Action(int index)
{
    const bool sections = index != 0;
    // Emptied on every call, so choosing either binding drops a list already typed.
    ex_pages()->set_text(QString());
    ex_pages()->setVisible(sections);
    Label13()->set_text(sections ? "e.g. 8x16,1x8+4,1x8" : QString());
    Label13()->setVisible(sections);
    Label14()->setVisible(sections);
    show_resting_caption();
    if (sections)
        ex_pages()->focus_and_select();
}

void ss_perfect::hor_ver_Action(int index)
{
    last_rotate()->setVisible(index != 0);
    // Vertical ticks the box each time it is chosen, overriding an earlier untick; horizontal only
    // hides it and leaves its value alone.
    if (index != 0)
        last_rotate()->set_value(true);
}

void ss_perfect::file_done()
{
    // While a script runs the caption comes back; the bar stays as the writer left it.
    if (replaying() || recording())
        show_resting_caption();
    else
        page_tool_window::file_done();
}

void ss_perfect::show_resting_caption()
{
    show_stage(ss_or_perfect(0)->value() ? "Saddle Stitch to Perfect" : "Section Sewed Perfect to Perfect");
}

// split_objects calls this for each file, so the controls count as they stand when that file is
// split.
ss_perfect_settings ss_perfect::settings() const
{
    ss_perfect_settings s;
    toolkit::read_controls(*this, ss_perfect_table(), s, core::pref_unit);
    return s;
}

void ss_perfect::do_action()
{
    run_files(
        [this](const toolkit::reporter& report, const QStringList& inputs) {
        report.show_stage("Reading PDF");
        // The split methods take no arguments, so the reporter and inputs reach them through
        // members. The pointer is good only during this callback and is reset before it returns.
        run_report_ = &report;
        run_inputs_ = inputs;
        if (hor_ver(0)->value())
            split_objects_hor();
        else
            split_objects_ver();
        run_report_ = nullptr;
        run_inputs_.clear();
        return split_result_;
        },
        [](int files, const QString& output) {
        // One file gives its name without the folder, as in "book_perfect.pdf file created"; any
        // other number gives just the count.
        return files == 1 ? QFileInfo(output).fileName() + " file created with pages in Perfect Order."
                          : QString::number(files) + " files created in Perect Order.";
    },
        // The summary comes while the writer's last stage still shows; the caption comes
        // back after every file in every mode (the bar only by hand, see file_done).
        {.summary_needs_last_file = true,
         .rest_in_every_mode = true,
         .summary_before_rest = true,
         .view = toolkit::viewed_output::last_named});
}

bool ss_perfect::split_objects_hor()
{
    return split_objects(sheet_cut::horizontal);
}

bool ss_perfect::split_objects_ver()
{
    return split_objects(sheet_cut::vertical);
}

bool ss_perfect::split_objects(sheet_cut cut)
{
    perfect_split lists{cut};
    // Outside a run run_report_ is null, so a default reporter and an empty input list are used;
    // pdf_in must already name the file.
    split_result_ = write_perfect(settings(), core::shared_pdf_engine(), pdf_in,
                                  run_report_ ? *run_report_ : toolkit::reporter{}, run_inputs_, &lists);
    pdf_out = split_result_.output;
    // The lists are replaced even when the write failed, so they never remain from an earlier
    // file.
    ipage = std::move(lists.ipage);
    p_w = std::move(lists.p_w);
    p_h = std::move(lists.p_h);
    p_r = std::move(lists.p_r);
    return split_result_.ok;
}

void ss_perfect::write_record(toolkit::script_record& record) const
{
    // Table order matters on replay: ss_or_perfect precedes ex_pages and hor_ver precedes
    // last_rotate, so a handler's reset comes before the recorded value and does not overwrite it.
    toolkit::add_control_texts(*this, ss_perfect_table(), record);
}

// Items apply in the line's order: a binding choice empties the section list, so a list
// that stands before it in a line is emptied again, as the step was written.
void ss_perfect::read_record(const toolkit::script_record& record)
{
    toolkit::apply_to_controls(*this, ss_perfect_table(), record);
}

} // namespace pagetools
