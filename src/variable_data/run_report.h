#pragma once
// How a variable-data run reaches whoever runs it: the window (which relays it to the
// user from its own thread), the bench, the tests. The run calls these on its own thread;
// it never shows anything itself and never asks: the window asks its questions before a
// run starts, and shows what the run tells it.
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace vd {

struct run_outcome {
    QStringList outputs; // the files written, in order (empty after a failure or a cancel)
    QString error_log;
    std::int64_t error_count = 0;
    // What the outputs could not keep as the template and the other PDFs had it (damaged
    // dictionaries, differing output intents ...): each told once, after the run.
    QStringList warnings;
};

class run_report {
public:
    virtual ~run_report() = default;
    /// The item being worked on, from 1 (the progress bar's value).
    virtual void item(std::int64_t number) = 0;
    /// A line was written to the error log; `count` lines so far.
    virtual void logged(std::int64_t count) = 0;
    /// A message for the user with one OK button; the run goes on once it has been seen.
    virtual void tell(const QString& text) = 0;
    /// The run ended without its output; the text the user is told. Its last call.
    virtual void failed(const QString& message) = 0;
    /// Every output written and in place. Its last call.
    virtual void finished(const run_outcome& outcome) = 0;
    /// True once the run is to stop.
    virtual bool cancelled() const = 0;
};

/// A report that keeps what it was told, for a caller that waits for the run (the bench,
/// tests). cancel() may be called from any thread.
class kept_report : public run_report {
public:
    enum class state { running, finished, failed };

    void item(std::int64_t number) override { progress = number; }
    void logged(std::int64_t count) override { errors = count; }
    void tell(const QString& text) override { told << text; }
    void failed(const QString& text) override
    {
        message = text;
        status = state::failed;
    }
    void finished(const run_outcome& result) override
    {
        outcome = result;
        status = state::finished;
    }
    bool cancelled() const override { return stop.load(); }
    void cancel() { stop.store(true); }

    std::atomic<std::int64_t> progress{0};
    std::int64_t errors = 0;
    QStringList told; // the messages, in order
    state status = state::running;
    QString message;
    run_outcome outcome;

private:
    std::atomic<bool> stop{false};
};

} // namespace vd
