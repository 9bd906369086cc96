#pragma once
// A tool run started by hand (""), while a script records ("n", into a script file made
// for it) or while one replays ("r"), and the captions its action button showed meanwhile.
#include <QPushButton>
#include <QString>
#include <functional>
#include <string>
#include <gtest/gtest.h>

#include "common/window_test.h"
#include "core/program_state.h"
#include "toolkit/tool_window.h"
#include "ui/timer.h"

namespace vexa_test {

/// Runs `start` with core::script_mode set to `mode`; while recording, the step goes to a
/// script file `script` that is closed afterwards.
inline void run_in_mode(const QString& mode, const QString& script, const std::function<void()>& start)
{
    if (mode == "n")
        core::script_file_out = core::text_file_stream::open_write(script);
    core::script_mode = mode;
    start();
    core::script_mode.clear();
    if (mode == "n") {
        EXPECT_TRUE(core::script_file_out->close());
        core::script_file_out.reset();
    }
}

/// The captions `button` showed while `run` ran (see caption_log), "(told)" where a message
/// was shown; every question is answered yes (an earlier output is replaced, say).
inline std::string captions_told(QPushButton* button, const std::function<void()>& run)
{
    caption_log log(button);
    watching_services watch;
    watch.before_message = [&] { log.note("(told)"); };
    watch.yes_no_answers = {true, true, true, true};
    ui::services_scope use(watch);
    run();
    return log.captions();
}

/// A row of a table of runs: a tool's window, the files dropped on its action button in a
/// script mode, and what the window shows.
struct run_case {
    const char* name;
    std::function<toolkit::tool_window*()> open_tool; // opened and set up
    QString mode;                                     // script_mode of the run
    QStringList inputs;                               // made in the test folder
    std::string captions; // the captions the button showed, one after another; "(told)" a message
    bool bar_shown;       // the progress bar at the end
    QString field;        // the current-file field at the end
};

/// Runs `c` on the files `path` names and checks the captions, the bar and the field;
/// the window is closed afterwards.
inline void expect_run_case(const run_case& c, const std::function<QString(const QString&)>& path)
{
    SCOPED_TRACE(c.name);
    toolkit::tool_window* w = c.open_tool();
    // The test drops the files itself: the window's timer, due a moment after the opening,
    // must not press OK meanwhile (in a replay it would run the step and close the window).
    if (auto* t = w->find<ui::timer>("Timer1"))
        t->set_mode(ui::timer_mode::off);
    QStringList inputs;
    for (const QString& name : c.inputs)
        inputs << path(name);
    const std::string captions = captions_told(w->action_button(), [&] {
        run_in_mode(c.mode, path("rec.sts"), [&] { w->action_button_DropObject(inputs); });
    });
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(!w->progress_bar("progress")->isHidden(), c.bar_shown);
    EXPECT_EQ(w->text_field("pdf_file")->text(), c.field);
    w->close();
}

} // namespace vexa_test
