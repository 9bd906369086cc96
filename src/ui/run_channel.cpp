// The hand-over between a worker and its window. Every text and the question
// state sit under one mutex; the worker waits on the condition variable, and
// the window asks the user outside the lock, so a box left open never blocks
// the worker's other reports.
#include "ui/run_channel.h"

#include <algorithm>

#include "ui/services.h"
#include "ui/window.h"

#include <QMetaObject>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace ui {

void run_channel::set_status(const std::string& status)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    job_status = status;
}

void run_channel::fail(const std::string& message)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    m_message = message;
    job_status = "ERROR";
}

std::string run_channel::status() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return job_status;
}

std::string run_channel::message() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return m_message;
}

bool run_channel::wait_for_user(pending what, const std::string& text)
{
    std::unique_lock<std::mutex> lock(mutex_);
    m_message = text;
    reply_ = reply::none;
    shown_ = false;
    pending_ = what; // last: the text is in place when the window sees it
    answered_.wait(lock, [this] { return reply_ != reply::none || cancel_job.load(); });
    const bool yes = reply_ == reply::yes && !cancel_job.load();
    pending_ = pending::none;
    shown_ = false;
    reply_ = reply::none;
    return yes;
}

bool run_channel::ask(const std::string& question)
{
    return wait_for_user(pending::question, question);
}

void run_channel::tell(const std::string& text)
{
    wait_for_user(pending::message, text);
}

bool run_channel::answer_pending()
{
    pending what = pending::none;
    std::string text;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (pending_ == pending::none || shown_)
            return false; // nothing waits, or its box is open already
        what = pending_;
        text = m_message;
        shown_ = true;
    }
    bool yes = true;
    if (what == pending::question)
        yes = ui::ask_yes_no(QString::fromStdString(text));
    else
        ui::message(QString::fromStdString(text));
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (pending_ == what && shown_)
            reply_ = yes ? reply::yes : reply::no;
    }
    answered_.notify_all();
    return true;
}

void run_channel::cancel()
{
    cancel_job.store(true);
    {
        const std::lock_guard<std::mutex> lock(mutex_); // no wake-up lost between test and wait
    }
    answered_.notify_all();
}

void run_channel::restart()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    job_status = "START";
    m_message.clear();
    pending_ = pending::none;
    shown_ = false;
    reply_ = reply::none;
    progress.store(0);
    error_count.store(0);
    cancel_job.store(false);
}

// ---- background_run --------------------------------------------------------

background_run::background_run(window& owner) : owner_(&owner)
{
    owner.runs_.push_back(this);
}

background_run::~background_run()
{
    stop_and_wait();
    *self_ = nullptr;
    auto& runs = owner_->runs_;
    runs.erase(std::remove(runs.begin(), runs.end(), this), runs.end());
}

namespace {

// The worker's own scheduling priority: the lowest a thread can have in the normal class
// (a thread may always lower its own, and the next run's thread starts at normal again).
void lower_this_thread()
{
#ifdef __linux__
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
}

} // namespace

bool background_run::start(std::function<void(run_channel&)> work, priority p)
{
    if (running_.load())
        return false;
    if (thread_.joinable())
        thread_.join();
    channel_->restart();
    running_.store(true);
    thread_ = std::thread([this, channel = channel_, work = std::move(work), self = std::weak_ptr(self_), p] {
        if (p == priority::low)
            lower_this_thread();
        work(*channel);
        running_.store(false);
        // The end is told to the window's thread rather than left for its next tick.
        QMetaObject::invokeMethod(
            owner_,
            [self] {
                const auto run = self.lock();
                if (!run || !*run || !(*run)->on_end)
                    return;
                background_run& r = **run;
                r.owner_->dispatch([&r] {
                    if (r.on_end)
                        r.on_end();
                });
            },
            Qt::QueuedConnection);
    });
    return true;
}

void background_run::stop_and_wait()
{
    channel_->cancel();
    if (thread_.joinable())
        thread_.join();
}

void background_run::wait_for_worker()
{
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

} // namespace ui
