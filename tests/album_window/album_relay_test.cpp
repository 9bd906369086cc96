// The window's side of an album run: the run's report carried over the run channel, and
// what the window's timer shows of it.
#include "album_window/album_relay.h"

#include <gtest/gtest.h>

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

} // namespace
