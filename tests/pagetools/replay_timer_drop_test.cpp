// A replay's timer that presses OK while files dropped on a page tool are being taken
// (the events between the files are handled): the step runs once and closes the window,
// and the drop runs nothing more from the closed window.
#include <QDir>
#include <QPointer>

#include "common/run_in_mode.h"
#include "core/program_state.h"
#include "page_tool_fixtures.h"
#include "pagetools/scale/scale_window.h"
#include "ui/timer.h"

namespace {

using namespace pagetools_test;

class ReplayTimerDrop : public built_in_sizes_test {};

TEST_F(ReplayTimerDrop, TheStepRunsOnceAndTheClosedWindowRunsNothingMore)
{
    const struct {
        const char* name;
        bool through_the_window; // the drop comes as a real one does, through the window's handler guard
    } cases[] = {{"a drop the window dispatches", true}, {"a drop called straight", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(c.through_the_window ? "dispatched" : "straight");
        QDir().mkpath(folder);
        const QString a = make_pdf(folder + "/a.pdf", 2, {.width = 1190.55, .height = 1683.78});
        const QString b = make_pdf(folder + "/b.pdf", 2, {.width = 1190.55, .height = 1683.78});
        ui::timer::time_scale = 0; // the window's timer is due at the first events handled
        auto* w = open<pagetools::scale>();
        w->s_width()->set_text("100");
        w->s_height()->set_text("150");
        const QPointer<pagetools::scale> alive(w);
        int runs = 0;
        vexa_test::run_in_mode("r", path("rec.sts"), [&] {
            const auto drop = [&] { w->action_button_DropObject({a, b}); };
            if (c.through_the_window)
                w->dispatch(drop);
            else
                drop();
            flush();
        });
        for (const QString& f : QDir(folder).entryList({"*.pdf"}, QDir::Files))
            if (f != "a.pdf" && f != "b.pdf")
                ++runs;
        // The timer's OK ran the step on the file taken so far, once, and closed the window.
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(!alive || alive->is_closed());
        ui::timer::time_scale = 1.0;
    }
}

} // namespace
