// A window with a background run in the manner of the album and variable-data
// windows: the worker reports and asks through the channel, the window's
// 1-second thread_timer (shortened here) shows progress, asks and reports.
#include <QTest>

#include <atomic>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ui_test.h"

using ui::kind;
using ui::record;

namespace {

class run_window : public ui::window {
public:
    ui::background_run run{*this};
    int ask_at_page = 5;    // 0: no question
    bool tell_at_3 = false; // the worker reports something itself

    run_window()
    {
        build({.title = "RUN"},
              {record(kind::bevel_button, "action_button", 100, 100, 300, 80).caption("Create"),
               record(kind::progress_bar, "progress", 110, 150, 280, 20).range(0, 100, 0).inside("action_button"),
               record(kind::push_button, "PushButton23", 100, 200, 80, 20).caption("CANCEL"),
               record(kind::timer, "thread_timer").runs(ui::timer_mode::repeating, 1000)});
    }
    ui::progress_bar* progress() const { return progress_bar("progress"); }
    ui::timer* thread_timer() const { return timer("thread_timer"); }

protected:
    void wire() override
    {
        bevel_button("action_button")->on_action = [this] { start_job(); };
        push_button("PushButton23")->on_action = [this] { run.channel().cancel(); };
        thread_timer()->on_action = [this] { thread_timer_Action(); };
    }
    void Event_Open() override
    {
        thread_timer()->set_mode(ui::timer_mode::off);
        progress()->hide();
    }

private:
    void start_job()
    {
        progress()->set_maximum(10);
        progress()->set_value(0);
        progress()->show();
        const int ask_at = ask_at_page;
        const bool tell = tell_at_3;
        if (run.start([ask_at, tell](ui::run_channel& ch) { work(ch, ask_at, tell); }))
            thread_timer()->set_mode(ui::timer_mode::repeating);
        else
            ui::message("A job is running.");
    }

    // The worker: sees only the channel and its own copies of the settings.
    static void work(ui::run_channel& ch, int ask_at, bool tell)
    {
        for (int page = 1; page <= 10; ++page) {
            if (ch.cancelled()) {
                ch.fail("Process aborted.");
                return;
            }
            if (tell && page == 3)
                ch.tell("Unable to delete /tmp/split");
            if (page == ask_at && !ch.ask("Pages already printed. Continue ?")) {
                ch.fail(ch.cancelled() ? "Process aborted." : "Job Aborted by user.");
                return;
            }
            ch.progress = page;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ch.finish();
    }

    void thread_timer_Action()
    {
        ui::run_channel& ch = run.channel();
        if (ch.answer_pending())
            return;
        const std::string status = ch.status();
        if (status == "START") {
            progress()->set_value(int(ch.progress));
            return;
        }
        if (status == "ERROR") {
            thread_timer()->set_mode(ui::timer_mode::off);
            ui::message(QString::fromStdString(ch.message()));
        } else if (status == "END") {
            progress()->set_value(int(ch.progress));
            thread_timer()->set_mode(ui::timer_mode::off);
            ui::message(QString("%1 PDFs created.").arg(ch.progress.load()));
        }
        progress()->set_value(0);
        progress()->hide();
    }
};

/// Scripted answers that also note how far the worker had got when asked.
class watching_services : public ui::scripted_services {
public:
    std::function<long long()> progress_now;
    std::vector<long long> progress_when_asked;
    bool ask_yes_no(const QString& question) override
    {
        progress_when_asked.push_back(progress_now());
        QTest::qWait(30); // the worker must still be waiting meanwhile
        progress_when_asked.push_back(progress_now());
        return scripted_services::ask_yes_no(question);
    }
};

class run_test : public ui_test {
protected:
    watching_services watching;
    void SetUp() override
    {
        ui_test::SetUp();
        ui::set_services(&watching);
        watching.on_unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
        ui::timer::time_scale = 0.02; // the 1-second timer ticks every 20 ms
    }
};

} // namespace

TEST_F(run_test, worker_question_answered_yes_while_the_worker_waits)
{
    auto* w = open<run_window>();
    watching.progress_now = [w] { return w->run.channel().progress.load(); };
    watching.yes_no_answers.push_back(true);
    w->bevel_button("action_button")->push();
    QTRY_COMPARE_WITH_TIMEOUT(watching.messages(), QStringList{"10 PDFs created."}, 5000);
    EXPECT_EQ(watching.texts("yes_no"), QStringList{"Pages already printed. Continue ?"});
    EXPECT_EQ(watching.progress_when_asked, (std::vector<long long>{4, 4})) << "blocked at the question";
    EXPECT_EQ(w->thread_timer()->mode(), ui::timer_mode::off);
    EXPECT_TRUE(w->progress()->isHidden());
    EXPECT_FALSE(w->run.running());
}

TEST_F(run_test, the_end_of_a_run_is_taken_as_soon_as_the_worker_returns)
{
    // The 1-second tick is stretched past the test's life: only the run's own end can
    // report it, and it does so once.
    ui::timer::time_scale = 1000;
    auto* w = open<run_window>();
    w->ask_at_page = 0;
    int ends = 0;
    w->run.on_end = [w, &ends] {
        ++ends;
        w->thread_timer()->on_action();
    };
    w->bevel_button("action_button")->push();
    QTRY_COMPARE_WITH_TIMEOUT(watching.messages(), QStringList{"10 PDFs created."}, 30000);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(w->thread_timer()->mode(), ui::timer_mode::off);
    EXPECT_TRUE(w->progress()->isHidden());
    flush();
    EXPECT_EQ(watching.messages(), QStringList{"10 PDFs created."});
}

TEST_F(run_test, worker_question_answered_no_ends_the_run)
{
    auto* w = open<run_window>();
    watching.progress_now = [w] { return w->run.channel().progress.load(); };
    watching.yes_no_answers.push_back(false);
    w->bevel_button("action_button")->push();
    QTRY_COMPARE_WITH_TIMEOUT(watching.messages(), QStringList{"Job Aborted by user."}, 5000);
    EXPECT_EQ(w->run.channel().progress.load(), 4) << "no page after the question";
}

TEST_F(run_test, worker_message_is_shown_by_the_window_and_the_worker_goes_on)
{
    auto* w = open<run_window>();
    w->ask_at_page = 0;
    w->tell_at_3 = true;
    w->bevel_button("action_button")->push();
    QTRY_COMPARE_WITH_TIMEOUT(watching.messages(), (QStringList{"Unable to delete /tmp/split", "10 PDFs created."}),
                              5000);
}

TEST_F(run_test, a_second_start_while_running_is_refused)
{
    auto* w = open<run_window>();
    watching.progress_now = [w] { return w->run.channel().progress.load(); };
    w->ask_at_page = 2;
    w->bevel_button("action_button")->push();
    w->bevel_button("action_button")->push(); // the worker waits for its question
    EXPECT_EQ(watching.messages(), QStringList{"A job is running."});
    watching.yes_no_answers.push_back(true);
    QTRY_COMPARE_WITH_TIMEOUT(watching.messages().size(), 2, 5000);
    EXPECT_EQ(watching.messages().last(), "10 PDFs created.");
}

TEST_F(run_test, cancel_ends_a_waiting_worker)
{
    auto* w = open<run_window>();
    w->bevel_button("action_button")->push();
    w->thread_timer()->set_period(100000);
    QTRY_COMPARE_WITH_TIMEOUT(w->run.channel().progress.load(), 4LL, 5000);
    w->push_button("PushButton23")->push();
    QTRY_VERIFY_WITH_TIMEOUT(!w->run.running(), 5000);
    EXPECT_EQ(w->run.channel().status(), "ERROR");
    EXPECT_EQ(w->run.channel().message(), "Process aborted.");
}

TEST_F(run_test, closing_the_window_cancels_the_run_and_waits_for_the_worker)
{
    QPointer<run_window> w = open<run_window>();
    w->bevel_button("action_button")->push();
    w->thread_timer()->set_period(100000);
    QTRY_COMPARE_WITH_TIMEOUT(w->run.channel().progress.load(), 4LL, 5000);
    w->close();
    EXPECT_FALSE(w->run.running()) << "joined by the close";
    EXPECT_EQ(w->run.channel().message(), "Process aborted.");
    flush();
    EXPECT_FALSE(w);
    EXPECT_TRUE(watching.calls().empty()) << "a closed window tells nothing";
}

// A low-priority run's worker gives way to the window (the lowest nice value of its
// class); a normal run's keeps the program's own, also after a low one.
TEST_F(run_test, a_low_priority_worker_runs_at_the_lowest_priority_and_the_next_normal_one_does_not)
{
    ui::window owner;
    ui::background_run run(owner);
    const auto nice_of_worker = [&run](ui::background_run::priority p) {
        std::atomic<int> nice{-100};
        EXPECT_TRUE(run.start([&nice](ui::run_channel&) { nice = getpriority(PRIO_PROCESS, syscall(SYS_gettid)); }, p));
        run.stop_and_wait();
        return nice.load();
    };
    const int own = getpriority(PRIO_PROCESS, syscall(SYS_gettid));
    EXPECT_EQ(nice_of_worker(ui::background_run::priority::low), 19);
    EXPECT_EQ(nice_of_worker(ui::background_run::priority::normal), own);
    EXPECT_EQ(getpriority(PRIO_PROCESS, syscall(SYS_gettid)), own) << "the window's thread is not touched";
}

TEST(run_channel, question_state_is_handed_over_once)
{
    ui::scripted_services answers;
    ui::services_scope use(answers);
    answers.yes_no_answers = {true};
    ui::run_channel ch;
    ch.restart();
    EXPECT_FALSE(ch.answer_pending()) << "nothing waits";
    bool answer = false;
    std::thread worker([&] { answer = ch.ask("Go on ?"); });
    while (!ch.answer_pending())
        std::this_thread::yield();
    worker.join();
    EXPECT_TRUE(answer);
    EXPECT_FALSE(ch.answer_pending());
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Go on ?"});
    ch.fail("Unable to delete existing a.pdf\rI/O Error Code : 5");
    EXPECT_EQ(ch.status(), "ERROR");
    EXPECT_EQ(ch.message(), "Unable to delete existing a.pdf\rI/O Error Code : 5");
}
