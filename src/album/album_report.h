#pragma once
// How an album run reaches whoever runs it: the window (which relays it to the user from
// its own thread), the bench, the tests. The run calls these on its own thread; it never
// shows anything and never asks: the window asks the run's questions before it starts
// (ask_before_run in album_run.h) and the job carries the answers.
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace album {

class run_report {
public:
    virtual ~run_report() = default;
    /// Cells of sheets drawn so far, empty ones included (the progress bar's value).
    virtual void progress(std::int64_t cells) = 0;
    /// The run stopped; the text the user is told (the outputs finished before it named).
    /// Its last call.
    virtual void failed(const QString& message) = 0;
    /// The run went through; its result is complete. Its last call.
    virtual void finished() = 0;
    /// A message the user is shown while the run waits (the item of an old Split_Jpegs
    /// folder that could not be deleted, before the failure that follows it).
    virtual void tell(const QString& text) { (void)text; }
    /// True once the run is to stop.
    virtual bool cancelled() const = 0;
};

/// A report that keeps what it was told, for a caller that waits for the run (the bench,
/// tests). Every member may be read and cancel() called from any thread.
class kept_report : public run_report {
public:
    enum class state { running, finished, failed };

    void progress(std::int64_t cells) override { cells_ = cells; }
    void failed(const QString& text) override
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            message_ = text;
        }
        status_ = state::failed;
    }
    void finished() override { status_ = state::finished; }
    void tell(const QString& text) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        told_ << text;
    }
    bool cancelled() const override { return stop_.load(); }

    void cancel() { stop_ = true; }
    state status() const { return status_.load(); }
    std::int64_t cells() const { return cells_.load(); }
    QString message() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return message_;
    }
    QStringList told() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return told_;
    }

private:
    std::atomic<std::int64_t> cells_{0};
    std::atomic<state> status_{state::running};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    QString message_;
    QStringList told_;
};

} // namespace album
