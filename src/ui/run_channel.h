#pragma once
// Background runs of a window (variable-data and album runs): the worker never
// touches a widget and never shows anything; it reports through a run_channel,
// and the window's repeating `thread_timer` (1 second) turns the channel into
// what the user sees. The end of a run is not left to that tick: when the worker
// returns, background_run::on_end runs on the window's thread at once (the window
// hands it the same handler), so a short run ends as soon as its work is done.
//
// Worker side                          Window side (thread_timer handler)
//   ch.progress = n                      if (ch.answer_pending()) return;  // asked this tick
//   if (!ch.ask("Continue ?")) {          switch on ch.status(): "START" -> progress bar,
//       ch.fail("Job Aborted by user.");  "ERROR" -> timer off, ui::message(ch.message()),
//       return;                           "END" -> timer off, the report
//   }
//   if (ch.cancelled()) ...
//   ch.finish();                        // "END", the very last step
//
// A question blocks the worker on a condition variable (no busy waiting) until
// the window's timer has asked the user through ui::services and handed the
// answer back, or until the run is cancelled (then ask() answers No).
// Texts are standard C++ strings (UTF-8): Qt's strings are not for threads.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ui {

class window;

class run_channel {
public:
    // ---- written by the worker, read by the window ----------------------
    std::atomic<long long> progress{0}; // items done (the progress bar's value)
    std::atomic<long long> error_count{0};

    /// Sets the status word ("START", "ERROR", "END").
    void set_status(const std::string& status);
    /// The message, then "ERROR": the window never sees "ERROR" before its text.
    void fail(const std::string& message);
    /// "END".
    void finish() { set_status("END"); }
    std::string status() const;
    std::string message() const;

    /// Asks the user a Yes/No question and waits for the answer; false for No
    /// and when the run is cancelled meanwhile.
    bool ask(const std::string& question);
    /// Shows a message with one OK button and waits until it is closed (or the
    /// run is cancelled).
    void tell(const std::string& text);

    // ---- the window's side ----------------------------------------------
    /// When the worker waits for the user: asks or tells through
    /// ui::current_services(), hands the answer back and returns true.
    /// Returns false when nothing waits. User-interface thread only.
    bool answer_pending();
    /// Asks the run to stop: cancelled() turns true and a wait ends at once.
    void cancel();
    bool cancelled() const { return cancel_job.load(); }
    /// Before a new run: "START", no message, counters 0, not cancelled.
    void restart();

private:
    enum class pending { none, question, message };
    enum class reply { none, yes, no };
    bool wait_for_user(pending what, const std::string& text);

    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::string job_status; // "START", "ERROR" or "END"
    std::string m_message;  // the text shown with "ERROR" or a question/notice
    pending pending_ = pending::none; // a question or message waits to be shown
    bool shown_ = false;              // the window has taken it (asking now)
    reply reply_ = reply::none;
    std::atomic<bool> cancel_job{false};
};

/// One background run of a window at a time. Registered with its window:
/// closing the window cancels the run and waits for the worker; so does
/// destroying this object.
class background_run {
public:
    explicit background_run(window& owner);
    ~background_run();
    background_run(const background_run&) = delete;
    background_run& operator=(const background_run&) = delete;

    /// How much of the processor the worker takes: `normal`, or `low` so that the
    /// window's event loop (its progress and questions) is served first.
    enum class priority { normal, low };
    /// Starts `work` on a new thread after restarting the channel ("START").
    /// Refused (false) while a run is still going.
    bool start(std::function<void(run_channel&)> work, priority p = priority::normal);
    bool running() const { return running_.load(); }
    /// Run on the window's thread (as one of its handlers) as soon as the worker of a
    /// run has returned: the channel then holds the run's last status.
    std::function<void()> on_end;
    run_channel& channel() { return *channel_; }
    /// Cancels the run and waits for the worker to return.
    void stop_and_wait();
    /// Waits for the worker to return, without cancelling it: for a window that has seen
    /// the run's last status ("END" or "ERROR"), after which the worker only returns. The
    /// window's next press then finds no run going on.
    void wait_for_worker();

private:
    window* owner_;
    std::shared_ptr<run_channel> channel_ = std::make_shared<run_channel>();
    std::thread thread_;
    std::atomic<bool> running_{false};
    // What a worker's end is posted to; emptied when this run goes, so an end still
    // queued then calls nothing.
    std::shared_ptr<background_run*> self_ = std::make_shared<background_run*>(this);
};

} // namespace ui
