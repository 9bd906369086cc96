#pragma once
// How a writer or a data operation reaches the user while it runs: its stage, its
// progress, notes, yes/no questions, and whether the user has cancelled. Every member
// may be left empty: nothing is shown, a question counts as "No", nothing cancels.
// The run loop (toolkit/run_loop.h) gives a writer one that shows what it reports at
// most about 30 times a second; calls are cheap enough to make for every page.
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>

namespace toolkit {

struct reporter {
    /// The stage, in the action button's caption ("Reading page sizes.").
    std::function<void(const QString& caption)> stage;
    /// Progress: `value` of `maximum` (a maximum of -1 when the total is not known);
    /// `visible` false hides the bar. A `value` of -1 shows or hides the bar and leaves
    /// its value and maximum as they are.
    std::function<void(qint64 value, qint64 maximum, bool visible)> progress;
    /// A note that does not stop the run: the output is written, but the user must know
    /// (pages left out, content off the sheet). A warning is never silent, and takes one
    /// path whoever runs the tool:
    ///   writer: reporter::warn(text), or text added to write_result::warnings
    ///   -> run loop (run_loop.h) -> the tool window's run_view::warn
    ///   -> by hand: a message box;
    ///      in a replay: toolkit::step_warnings() (tool_window.h), which the script
    ///      runner collects after the step (script::run_outcome::warnings) and Execute
    ///      tells after its runs as "Step N (word), FILE: TEXT" (a message box by
    ///      hand, a line of "hot_log.txt" in a hot folder), and run_script prints as
    ///      "warning: TEXT".
    /// A window that warns outside the run loop calls tool_window::warn the same way.
    std::function<void(const QString& text)> warning;
    /// A yes/no question (a carriage return in the text breaks the line); true for Yes.
    std::function<bool(const QString& question)> ask_yes_no;
    /// The name of the file being worked on, in the window's current-file field, for a
    /// tool whose writer shows it itself (run_rules::writer_shows_file).
    std::function<void(const QString& name)> file;
    /// True once the user has cancelled the run. Writers ask once per page or sheet and,
    /// when it is true, give up the output (the writer frame removes what was begun).
    std::function<bool()> cancel_check;
    /// Set once the system asks the program to end (kill -TERM, a logout). Unlike
    /// cancel_check it may be read from any thread, so work that runs off the event loop's
    /// thread (a page being drawn) can give up at once. Null where no such request can come.
    const std::atomic<bool>* end_requested = nullptr;

    void show_stage(const QString& caption) const
    {
        if (stage)
            stage(caption);
    }
    void show_progress(qint64 value, qint64 maximum, bool visible = true) const
    {
        if (progress)
            progress(value, maximum, visible);
    }
    void hide_progress(qint64 value, qint64 maximum) const { show_progress(value, maximum, false); }
    void show_bar_as_it_is(bool visible) const { show_progress(-1, -1, visible); }
    void show_file(const QString& name) const
    {
        if (file)
            file(name);
    }
    void warn(const QString& text) const
    {
        if (warning)
            warning(text);
    }
    bool ask(const QString& question) const { return ask_yes_no ? ask_yes_no(question) : false; }
    bool cancelled() const { return cancel_check ? cancel_check() : false; }
    bool ending() const { return end_requested && end_requested->load(std::memory_order_relaxed); }
};

} // namespace toolkit
