#pragma once
// The window kit every page tool shares: the controls each of them has, its opening,
// and the run over core::input_files through the kit's run loop (toolkit/run_loop.h) —
// every file in turn through the tool's writer, the current file, stage and progress
// shown while it works, a failure told and not handed on to the next script step, one
// summary after a run whose last file was written. A tool keeps only its controls, its
// writer call, its summary text and the two points where the tools' runs differ
// (run_rules).
#include <functional>

#include "pagetools/common/page_choice.h"
#include "toolkit/tool_window.h"

namespace dialogs {
class help_window;
}

namespace pagetools {

/// Where the page tools' runs differ: the kit's run rules.
using run_rules = toolkit::run_rules;

class page_tool_window : public toolkit::tool_window {
public:
    ui::push_button* help_button() const { return push_button("help_button"); }
    ui::label* copyright_label() const { return label("copyright_label"); }
    ui::push_button* script_button() const { return push_button("script_button"); }
    ui::timer* Timer1() const { return timer("Timer1"); }
    ui::progress_bar* progress() const { return progress_bar("progress"); }
    ui::text_field* pdf_file() const { return text_field("pdf_file"); }

    QString pdf_in;  // the input being processed
    QString pdf_out; // its output

protected:
    /// The drop note under the action button, in the form's points.
    static constexpr int drop_note_size = 11;
    static constexpr int drop_note_spill = 2; // pixels it reaches past the button each side

    // Rows every page tool's layout has: HELP and the copyright line in the same place,
    // the script timer, and the drop note "Label11" at (left, top) on `page`.
    static ui::control_record help_row();
    static ui::control_record copyright_row();
    static ui::control_record timer_row();
    static ui::control_record drop_note_row(int left, int top, const QString& page);

    /// HELP of a tool that reaches its help window through its own accessor: shows it and
    /// returns when it has closed.
    static void show_help_window(dialogs::help_window* help);

    using toolkit::tool_window::tool_window;

    /// Writes one input (pdf_in) and returns what was written; `run_inputs` are the
    /// inputs of the run as it began, which no output may replace.
    using file_writer =
        std::function<toolkit::write_result(const toolkit::reporter& report, const QStringList& run_inputs)>;
    /// The summary after the run: for one file written the output's name (of the last
    /// one written), for several their count.
    using summary_text = toolkit::run_loop::summary_text;

    /// The run over core::input_files: the program's state taken into a run context at
    /// this edge, the run over it, the files handed back.
    void run_files(const file_writer& write, const summary_text& summary, run_rules rules = {});
    /// The run over context.files. An entry that ends it (see run_rules) ends it at once,
    /// with no summary and no record; so does a writer result with stop_run, or a cancel.
    /// Warnings of the writer are shown except during a replay.
    void run_files(toolkit::run_context& context, const file_writer& write, const summary_text& summary,
                   run_rules rules = {});

    /// What every page tool does on opening: the copyright text, the progress bar hidden.
    /// A tool with defaults of its own calls it first.
    void open_tool() override;

    /// The action button's caption between files and after the run.
    virtual void show_resting_caption() { show_ready(); }
    /// By hand the caption's text is black again after each file, as a drag over the
    /// button leaves it.
    bool black_after_file_by_hand = false;

    // The run's view: the resting caption between files and after a run, the bar hidden
    // between files by hand.
    void file_started(const QString& input) override { pdf_in = input; }
    void file_done() override;
    void run_stopped() override { show_resting_caption(); }
    void show_caption_after_run() override { show_resting_caption(); }
};

} // namespace pagetools
