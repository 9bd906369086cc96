#pragma once
// What every tool window shares: the action button that takes PDF files from an
// open dialog or a drop and starts the run, the progress shown while the run
// works, HELP, and the tool's side of scripts (reading its record line when a
// replay opens it, the timer that presses OK as soon as the replay has opened the
// window, "RESUME" while a replay waits, replacing each processed input by its
// output, recording its step).
//
// A tool derives from tool_window, puts the kit's controls in its layout under
// their usual names (`action_button`, `help_button`, and for script-capable
// tools `script_button` and `Timer1`; optionally a progress bar and a
// current-file field named in tool_settings), and supplies:
//   do_action()        the run over core::input_files
//   open_tool()        its own opening (defaults); the kit then loads the record
//   write_record()     its record items, read_record() to set its controls
//
// do_action() takes the program's state into a run context (program_run_context())
// and hands it to the kit's run loop with the tool's writer call (run_files()); the
// loop shows the run in this window, which is its run_view. While it runs, Escape or
// a press on the action button cancels it.
//
//   void blank_page::do_action()
//   {
//       toolkit::run_context context = program_run_context();
//       run_files(context, [this](const toolkit::reporter& report, const QString& input,
//                                 const QStringList& run_inputs) {
//           return write_blank_pages(settings(), core::shared_pdf_engine(), input, report, run_inputs);
//       }, [](int files, const QString& output) { return ...; });
//       hand_back(context);
//   }
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/run_loop.h"
#include "toolkit/script_record.h"
#include "toolkit/tool_registry.h"
#include "ui/ui.h"

namespace toolkit {

struct tool_settings {
    QString word;                  // the tool's name in open_windows and its script step word
    QString open_dialog_title;     // "Select PDF files to insert blank pages"
    QString progress_bar{};        // name of the progress bar control; empty: none
    QString current_file{};        // name of the current-file field; empty: none
    bool needs_input_files = true; // false: OK runs the tool without input files
    bool opens_file_dialog = true; // false: the action button runs at once (on files listed in the window)
    bool decode_variables = true;  // replace "{name}" in record values when loading
    QStringList plain_keys{};      // record keys whose values are taken as written, never decoded
    bool script_step = true;       // false: no step of a script; opened during a replay it
                                   // reads no record line, and a recording writes none
    line_end record_end = line_end::value; // what follows the last item of its step line
};

class tool_window : public ui::window, public run_view {
public:
    const tool_settings& tool() const { return tool_; }

    // The action button.
    void action_button_Action();
    bool action_button_DragEnter(const QStringList& files);
    void action_button_DragExit();
    void action_button_DropObject(const QStringList& files);

    // HELP and the script protocol.
    /// Shows the tool's help window and returns when it has closed.
    virtual void help_button_Action();
    void Timer1_Action();
    void script_button_Action();
    void load_script();
    void write_script();

    /// The run over core::input_files.
    virtual void do_action() = 0;

    ui::bevel_button* action_button() const { return bevel_button("action_button"); }

    /// True when the last run of this window reported a file it could not process.
    bool last_run_failed() const { return run_failed_; }

    /// A note about `file` (empty: the run as a whole) that did not stop the run (see
    /// reporter::warning): by hand a message box; in a replay it is kept for the script
    /// runner in step_warnings(), which tells it after the runs.
    void warn(const QString& text, const QString& file) override;

    /// True while run_files() runs.
    bool running() const { return active_run_ != nullptr; }
    /// True when `key` names a setting of this tool's record line (letter case ignored):
    /// one its record holds as the window now stands, or one it writes only at times or
    /// reads from older records (other_record_keys()).
    bool reads_record_key(const QString& key) const;
    /// Stops the running run at the writer's next page; nothing more is written.
    void cancel_run();

protected:
    explicit tool_window(tool_settings settings);

    /// Hooks the kit's controls; a tool that overrides it calls it first.
    void wire() override;
    /// Calls open_tool(), then during a replay reads the tool's record line and lets
    /// Timer1 fire without waiting its period.
    void Event_Open() final;
    /// Calls close_tool(), removes the tool from open_windows, closes its help.
    void Event_Close() final;

    virtual void open_tool() {}
    virtual void close_tool() {}
    /// Makes `files` the program's input files, the events that came meanwhile handled
    /// file by file; false when that closed this window (nothing is to run from it then).
    bool take_input_files(const QStringList& files);
    /// The tool's record items in their order.
    virtual void write_record(script_record&) const {}
    /// Sets the tool's controls from a record; unknown keys are passed over.
    virtual void read_record(const script_record&) {}
    /// The keys read_record takes that write_record does not always write.
    virtual QStringList other_record_keys() const { return {}; }

    // ---- what a run uses ----------------------------------------------------
    bool replaying() const;
    bool recording() const;
    /// The program's input files, preferred unit and script mode, for a run.
    run_context program_run_context() const;
    /// Puts the run's files (outputs in place of inputs during a replay or a recording,
    /// each input the writer made several files of by all of them, in order) back as the
    /// program's input files, for the next script step.
    void hand_back(const run_context& context);
    /// For a tool whose outputs do not take their inputs' place (the next script step
    /// works on the same input files): core::input_files stays as it is, and in a replay
    /// every file the run wrote (write_result::handed_on) is told to the script runner
    /// (step_outputs_aside()).
    void hand_aside(const run_context& context);
    /// The kit's run loop over context.files in this window; it can be cancelled while
    /// it runs (cancel_run()).
    void run_files(run_context& context, const run_loop::file_writer& write, const run_loop::summary_text& summary,
                   run_rules rules = {});
    /// The input at `index` of core::input_files was processed into `output`: during a
    /// replay or a recording the entry is replaced by it (for a run that does not use
    /// run_files()).
    void output_written(int index, const QString& output);

    // ---- the run's view (run_view) -------------------------------------------
    /// The input `file` could not be processed: the run counts as failed, and a
    /// replay stops its batch after this step (see last_step_failure()).
    void file_failed(const QString& file) override;
    /// Ends a run: shows `message` unless replaying (and it is not empty), opens
    /// `output_to_view` when view_imposed is set, records the step while
    /// recording, and after a run started with RESUME clears wait_flag and closes
    /// the window.
    void run_finished(const QString& message, const QString& output_to_view = {}) override;
    /// Shows the run's summary, unless replaying (and it is not empty).
    void tell_summary(const QString& text) override;
    /// The run's stage in the action button's caption ("Reading page sizes.").
    void show_stage(const QString& caption) override;
    /// Puts the action button's resting caption back.
    void show_ready();
    /// The action button's caption once a run has ended, before its message is shown
    /// (the resting caption; a tool may rest on a caption of its own).
    virtual void show_caption_after_run() { show_ready(); }
    /// The progress bar named in tool_settings (none: nothing is shown).
    void show_progress(int value, int maximum);
    /// The same, shown or hidden, for the run loop.
    void show_bar(qint64 value, qint64 maximum, bool visible) override;
    void show_current_file(const QString& path) override;
    void tell(const QString& text) override;
    bool ask(const QString& question) override;
    /// The action button's resting caption again.
    void file_done() override { show_ready(); }
    void run_stopped() override { show_ready(); }
    void keep_last_stage() override { keep_last_stage_ = true; }
    void keep_responsive() override;

    /// Starts a run: clears the failure of the previous one, then do_action(). A replay
    /// whose record names a menu row the window does not have (load_script) is refused:
    /// told, and each input reported as failed. A paused replay (RESUME) is the user's to
    /// correct: it is refused, told and left waiting only while such a menu still holds
    /// the row the replay left it on and the user has not chosen a row of it.
    void run();

private:
    /// Hands the user's input held back during an unattended run to its windows.
    void deliver_held_input();
    /// True while a menu that the replayed record named a missing row of is as the replay
    /// left it: its row unchanged, and no row of it chosen by hand.
    bool replay_rows_unset() const;

    tool_settings tool_;
    QString replay_problem_; // why the replayed record cannot run (load_script); empty: none
    // The menus behind replay_problem_, each with the row the replay left it on.
    struct unset_menu {
        QPointer<ui::popup_menu> menu;
        int row;
        bool chosen = false; // the user has chosen a row of it since
    };
    std::vector<unset_menu> unset_menus_;
    // The user's input that arrived for other windows while this window's run worked
    // unattended: it waits for the run's end instead of being lost.
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_input_;
    bool run_failed_ = false;
    run_loop* active_run_ = nullptr;
    QString resting_caption_;
    bool keep_last_stage_ = false; // the run ending now leaves its last stage caption
};

/// The failure that a tool run reported last (through file_failed), kept apart
/// from the window so that the runner can read it after the window has gone.
/// The runner clears it before each tool step.
struct step_failure {
    bool failed = false;
    QString word; // the tool's script word
    QString file; // the first input it could not process
    QStringList files{}; // every input it could not process, in order
};
step_failure& last_step_failure();

/// The outputs a replayed tool step wrote without handing them on (hand_aside): the
/// script runner lists them among the run's results and warns the step after it, which
/// works on the files without them. The runner clears it before each tool step.
QStringList& step_outputs_aside();

/// A warning a tool step gave while a script replayed (tool_window::warn).
struct step_warning {
    QString word; // the tool's script word
    QString file; // the input it is about; empty: the run as a whole
    QString text; // as the tool gave it
};
/// The warnings of the tool step that runs, in order, kept apart from the window for
/// the runner as last_step_failure() is. The runner clears it before each tool step.
QList<step_warning>& step_warnings();

} // namespace toolkit
