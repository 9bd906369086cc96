#pragma once
// The one run over a tool's input files: each file in turn through the tool's writer,
// the current file, the writer's stage and progress shown while it works, a failure told
// and reported to the script runner, each output handed on to the next script step, one
// summary at the end, and a cancel flag the writer polls.
//
// What the writer reports reaches the window at most about 30 times a second (a stage
// change, a hidden bar and everything pending at the end of a file are shown at once),
// so a long run shows a moving bar and a short one costs nothing measurable.
//
//   toolkit::run_context context = window.program_run_context();
//   toolkit::run_loop loop(window, context);
//   loop.run([&](const toolkit::reporter& report, const QString& input, const QStringList& run_inputs) {
//       return write_something(settings, pdf, input, report, run_inputs);
//   }, [](int files, const QString& output_name) { return ...; });
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

#include "toolkit/reporter.h"
#include "toolkit/write_result.h"

namespace toolkit {

/// What a run works on, handed over by the window that starts it.
struct run_context {
    QStringList files;             // the inputs; in a replay or a recording each written one is
                                   // replaced by its output, for the next step of the script
    QString unit;                  // the preferred unit of length
    QString script_mode;           // empty by hand, "r" while a script replays, "n" while one records
    QStringList protected_files{}; // inputs of the whole script run (every batch and step),
                                   // which no output may replace either
    QHash<QString, QStringList> handed_on{}; // per output written, every file written for its
                                             // input when there were several
                                             // (write_result::handed_on), which go on in its place

    /// `files` with each output that stands for several files written for its input
    /// replaced by all of them, in order: what goes on to the next step.
    QStringList expanded(const QStringList& files) const;

    bool replaying() const { return script_mode == QStringLiteral("r"); }
    bool recording() const { return script_mode == QStringLiteral("n"); }
    bool by_hand() const { return script_mode.isEmpty(); }
};

/// The output a run opens at its end, when that file exists.
enum class viewed_output {
    /// The last output written.
    last_written,
    /// The one the last file was to get, written or not: a last file that failed after
    /// its output was named views an older output of that name or nothing. A writer that
    /// named no output leaves the one named before it; one that reports nothing_to_view
    /// leaves none.
    last_named,
    /// As last_named, but a file whose input could not be opened names none either.
    last_named_once_open,
    /// Nothing: the run writes several files for each input and names no one output.
    nothing,
};

/// Where the tools' runs differ.
struct run_rules {
    /// Only an empty entry ends the run, and a missing file goes to the writer, which
    /// tells why it cannot be opened. Otherwise an entry that names no file ends the
    /// run without a message.
    bool missing_files_fail = false;
    /// No summary when the last file failed. Otherwise there is one whenever a file
    /// was written.
    bool summary_needs_last_file = false;
    /// A failure with no reason still shows its (empty) message box.
    bool tell_empty_errors = true;
    /// Each written output takes its input's place in the list by hand as well, not
    /// only in a replay or a recording.
    bool hand_on_by_hand = false;
    /// By hand a file that failed (and did not end the run) leaves the action button and
    /// the progress bar as the writer left them. Otherwise by hand the resting state
    /// comes back after every file, written or not.
    bool failure_keeps_stage = false;
    /// While a script records or replays each file ends as by hand: the window's resting
    /// state comes back (file_done) after it, or, where a failure keeps the writer's stage
    /// (failure_keeps_stage), after a written one, and a failed last file keeps it to the end.
    bool rest_in_every_mode = false;
    /// The current-file field is emptied after the last file while a script records or
    /// replays as well; otherwise it keeps the last name there (by hand it is emptied).
    bool field_empties_in_every_mode = false;
    /// A run that ends with nothing brought back after its last file (a script records
    /// or replays, and the resting state does not come back in every mode) leaves the
    /// writer's last stage on the action button and the bar as the writer left it.
    /// Otherwise the tool's caption comes back at the end (by hand, and in every mode where
    /// files end as by hand, a failed last file keeps the stage where the tool keeps it then,
    /// see failure_keeps_stage).
    bool last_stage_stays_when_scripted = false;
    /// The summary is told right after the last file is written, while the button and the
    /// bar still show the writer's last stage, before anything rests. Otherwise it is told
    /// at the end of the run, after the resting state or the tool's caption came back.
    bool summary_before_rest = false;
    /// The writer shows the current file's name itself (reporter::show_file) at the step
    /// its tool names, so a file refused before it leaves the field empty. Otherwise the
    /// run shows it before the writer starts.
    bool writer_shows_file = false;
    /// Which output the run opens at its end when the user asked to view it.
    viewed_output view = viewed_output::last_written;
};

/// The window's side of a run: what it shows and whom it tells.
class run_view {
public:
    virtual ~run_view() = default;
    /// A file is taken from the list (before it is checked).
    virtual void file_started(const QString& input) { (void)input; }
    virtual void show_current_file(const QString& name) = 0;
    virtual void show_stage(const QString& caption) = 0;
    /// The progress bar: `value` of `maximum`; `visible` false hides it.
    virtual void show_bar(qint64 value, qint64 maximum, bool visible) = 0;
    /// A message box, and a yes/no question.
    virtual void tell(const QString& text) = 0;
    virtual bool ask(const QString& question) = 0;
    /// A note that did not stop the run (a writer's reporter::warn, or one of its
    /// write_result::warnings), about `input`. By hand it is told like any message; a
    /// tool window in a replay hands it to the script runner instead (tool_window::warn).
    virtual void warn(const QString& text, const QString& input)
    {
        (void)input;
        tell(text);
    }
    /// The input could not be processed (a replay stops its batch after this step).
    virtual void file_failed(const QString& input) = 0;
    /// After a file that did not end the run, by hand (unless it failed and the tool keeps
    /// the writer's stage then) or in every mode (see run_rules): the resting state again.
    virtual void file_done() = 0;
    /// A failure or the user's cancel ended the run.
    virtual void run_stopped() = 0;
    /// Just before run_finished, when nothing came back after the last file and the tool
    /// keeps its stage then (a failed last file, see failure_keeps_stage; while a script
    /// runs, last_stage_stays_when_scripted): the action button keeps the writer's
    /// last stage caption, as the window left it.
    virtual void keep_last_stage() {}
    /// The summary of the run, where the tool tells it before its last file rests (see
    /// summary_before_rest); run_finished then has none.
    virtual void tell_summary(const QString& text) { tell(text); }
    /// The end of a run through every file: the summary (empty: none, or told already)
    /// and the output to open when the user asked to view it.
    virtual void run_finished(const QString& summary, const QString& output_to_view) = 0;
    /// Called at most about 30 times a second while a writer works: a chance for the
    /// user's cancel to arrive.
    virtual void keep_responsive() {}
};

class run_loop {
public:
    /// Writes one input; `run_inputs` are the inputs as the run began, which no output
    /// may replace.
    using file_writer =
        std::function<write_result(const reporter& report, const QString& input, const QStringList& run_inputs)>;
    /// The summary after the run: for one file written the output's name (of the last
    /// one written), for several their count.
    using summary_text = std::function<QString(int files, const QString& output_name)>;

    /// Shortest time between two updates shown, in milliseconds.
    static constexpr qint64 update_interval_ms = 33;

    run_loop(run_view& view, run_context& context);
    run_loop(const run_loop&) = delete;
    run_loop& operator=(const run_loop&) = delete;

    /// The run over context.files. An entry that ends it (see run_rules) ends it at once,
    /// with no summary; so does a writer result with stop_run, or a cancel. An entry whose
    /// name is not valid UTF-8 is told as such and fails (and ends the run unless missing
    /// files fail). The writer frames of the run open their inputs off this thread, and a
    /// cancel stops an open in progress.
    void run(const file_writer& write, const summary_text& summary, run_rules rules = {});

    /// Asks the run to stop: the writer gives up at its next page, nothing more is written.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }

    /// What writers report through; valid as long as the loop.
    const reporter& report() const { return report_; }
    /// Shows whatever is still pending.
    void flush();

private:
    void stage(const QString& caption);
    void progress(qint64 value, qint64 maximum, bool visible);
    bool poll_cancel();
    void tick();
    void push();

    run_view& view_;
    run_context& context_;
    reporter report_;
    bool cancelled_ = false;
    QString current_input_; // the input being written, which a warning is about

    // What the writer reported and the window has not shown yet.
    bool progress_pending_ = false;
    qint64 value_ = 0, maximum_ = 0;
    bool visible_ = false;
    QElapsedTimer since_update_; // invalid until the first update of a run
};

} // namespace toolkit
