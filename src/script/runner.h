#pragma once
// Replaying scripts: one run of a script over core::input_files (replay), and
// Execute (execute): the script variables, the runs of a file list a batch at a
// time, and the scripts chained by "continue" steps, one after another.
//
//   script::execute_result r = script::execute({.script = "trim", .files = files, .per_run = "2"});
//   if (!r.ok) ...   // the failures have been shown to the user already
#include <QString>
#include <QStringList>
#include <functional>

namespace toolkit {
class tool_window;
}

namespace script {

/// Called when a tool step's window has opened, before the runner waits for it to
/// close (the run_script test driver acts as the user on windows that wait).
extern std::function<void(toolkit::tool_window&)> tool_step_opened;

/// A warning a tool step gave during a replay (see toolkit::reporter::warning).
struct replay_warning {
    QString text; // as the tool gave it
    QString line; // as Execute tells it: "Step 2 (signature), book.pdf: TEXT"
};

/// What one run of a script did.
struct run_outcome {
    bool opened = true;  // false: the script file could not be read, nothing ran
    bool failed = false; // a tool step reported a file it could not process
    int failed_step = 0; // that step, counted from 1
    QString failed_word;
    QString failed_file;
    QStringList failed_files; // every input that step could not process
    QStringList written;      // the files that step wrote all the same, from its other inputs
    QStringList aside;        // what steps that hand on their inputs instead wrote (the OPA
                              // marks: the next step works on the unmarked files), in order
    bool ends_aside = false;  // the last tool step was such a step: the file list holds its
                              // inputs, which are no result of the run
    QList<replay_warning> warnings; // of every tool step, in order
    QStringList notes;    // lines passed over, tools not built, steps with nothing to act on
    bool has_continue = false;
    QString next_script;        // the further line of the last "continue" step
    QStringList continue_files; // input_files as they were at that step
    bool stopped = false;       // stop_script_run() ended it before its end
    bool waits_for_person = false; // unattended: a step would have waited for someone
};

/// Runs the script file once over core::input_files: reads it line by line as
/// core::fin, opens the tool window of each tool step and waits until it has
/// closed, acts on the other steps. A tool step that reports a failed file ends
/// the run there. A tool step without a whole record line runs all the same on what
/// the line it reads gives (the settings its window sets up on opening for the rest),
/// with a warning; lines that are not steps are noted, the first few one by one and
/// the rest as a count. The tool steps' warnings are collected, not shown. script_mode
/// is "r" and view_imposed off while it runs. Shows the "info" and "wait" messages,
/// nothing else. `unattended`: nobody watches (a hot folder), so a step that would wait
/// for a person (a "wait" step, a tool step left with no file to work on) ends the run
/// there, noted, instead of waiting.
run_outcome replay(const QString& path, bool unattended = false);

/// The text that tells the user about a failed run.
QString failure_text(const run_outcome& outcome);

struct execute_request {
    QString script;        // the script's name in the scripts folder
    QString script_file{}; // its file when it lies elsewhere; empty: the scripts folder's
    QStringList files{};   // the file list, in run order
    QString per_run{};     // files at a time; empty: all in one run
    QStringList var_names{};
    QStringList var_values{}; // as typed ("repeat(A4,3)" is expanded here)
    bool unattended = false;  // nobody watches the runs (see replay())
};

struct execute_result {
    bool ok = true; // every run of every script succeeded
    int runs = 0;
    QStringList outputs;  // core::input_files after each run of the last script, in order,
                          // after the marked files of a step that hands on its inputs instead
                          // (run_outcome::aside; without the inputs when it was the last
                          // step); for a run that failed, the files its failed step wrote
                          // all the same; for a run that was stopped, the files it had
                          // finished (the tool at work removes what it had begun)
    QStringList messages; // what was told to the user, each once
    QStringList warnings; // the tools' warnings as they gave them, in order, each once
                          // per step and file (told as messages too: replay_warning::line)
    bool stopped = false; // stop_script_run() ended it
};

/// A "continue" step is about to start the next script on `request.files`.
using chain_hook = std::function<void(const execute_request& request)>;

/// Execute: runs the script over the files a batch at a time, each batch the next rows
/// as listed (only full batches: the files left over after the last one are not run, and
/// the user is told which; a file not found is told and its batch runs on the others of
/// its rows, or not at all when none is found), then the script named by a "continue" step
/// over the outputs, and so on; a chain that comes back to one of its scripts
/// stops. The chained script has its own variables, with no values. Every input of the whole
/// Execute, in every batch, step and chained script, is kept in
/// core::script_run_inputs while it runs, so that no output replaces one. A script
/// that holds no step (empty, only a description) is valid: its runs end at once and
/// hand the files on as they are, with a warning; a script of UTF-16 text, which cannot
/// be read, fails without a run.
/// Failures, notes and the tools' warnings are shown once each, after the runs (in a hot
/// folder's cycle they go to its log).
execute_result execute(const execute_request& request, const chain_hook& on_chain = {});

/// Asks the script run in progress to end: the tool step at work cancels its run (what
/// it began is removed), the step that waits for the user is closed, and no further
/// step, batch or chained script starts. Does nothing when no script runs.
void stop_script_run();
/// True while execute() runs.
bool script_run_in_progress();

} // namespace script
