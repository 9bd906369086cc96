// The window's side of an album run: the run's report carried over the run channel, and
// what the window's timer shows of it.
#include "album_window/album_relay.h"
#include "album_window/album_window.h"
#include "common/window_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

TEST(AlbumRelay, TheChannelCarriesTheReportAndTheTimerShowsIt)
{
    struct step {
        const char* name;
        void (*report)(album::run_report&);
        album_ui::tick::kind shown;
        long long value;
        const char* text;
    };
    const step steps[] = {
        {"nothing yet", [](album::run_report&) {}, album_ui::tick::progress, 0, ""},
        {"cells drawn", [](album::run_report& r) { r.progress(7); }, album_ui::tick::progress, 7, ""},
        {"more cells than the bar holds", [](album::run_report& r) { r.progress(40); }, album_ui::tick::progress, 12,
         ""},
        {"the end", [](album::run_report& r) { r.finished(); }, album_ui::tick::end, 0, ""},
        {"a stop with its message",
         [](album::run_report& r) { r.failed(QStringLiteral("Job Aborted by user.")); }, album_ui::tick::error, 0,
         "Job Aborted by user."},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.name);
        ui::run_channel channel;
        channel.restart();
        album_ui::channel_report report(channel);
        s.report(report);
        const album_ui::tick t = album_ui::timer_tick(channel, 12);
        EXPECT_EQ(t.what, s.shown);
        if (t.what == album_ui::tick::progress) {
            EXPECT_EQ(t.value, s.value);
        }
        EXPECT_EQ(t.text, QString::fromUtf8(s.text));
    }
    // The window's cancel reaches the run.
    ui::run_channel channel;
    channel.restart();
    album_ui::channel_report report(channel);
    EXPECT_FALSE(report.cancelled());
    channel.cancel();
    EXPECT_TRUE(report.cancelled());
}

// "Update Frequency": HIGH gives the album's worker the lowest priority, so that the window
// (its bar and questions) is served first; LOW leaves it the normal one.
class AlbumPriority : public window_test {};

TEST_F(AlbumPriority, HighUpdateFrequencyRunsTheWorkerAtTheLowestPriority)
{
    auto* w = open<album_ui::image_pdf>();
    auto* menu = w->popup("update_frequency");
    ASSERT_EQ(menu->text(), "HIGH");
    const int own = getpriority(PRIO_PROCESS, syscall(SYS_gettid));
    struct frequency_case {
        const char* shown;
        int priority, nice;
    };
    for (const frequency_case& c : {frequency_case{"HIGH", 1, 19}, frequency_case{"LOW", 5, own}}) {
        SCOPED_TRACE(c.shown);
        menu->setCurrentText(c.shown);
        const album::album_job job = w->job_from_controls();
        EXPECT_EQ(job.priority, c.priority);
        // The run of that job (an album of nothing, over at once) reads its worker's priority
        // as it ends, on the worker.
        ui::window owner;
        ui::background_run run(owner);
        std::atomic<int> nice{-100};
        ASSERT_TRUE(album_ui::start_album_run(run, job, std::make_shared<album::album_result>(), {},
                                              [&nice] { nice = getpriority(PRIO_PROCESS, syscall(SYS_gettid)); }));
        run.stop_and_wait();
        EXPECT_EQ(nice.load(), c.nice);
    }
}

} // namespace
