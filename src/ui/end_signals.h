#pragma once
// The system's request to end a process (logout, shutdown, kill -TERM, Ctrl+C) arrives as
// a signal; its handler only writes a byte to a socket, and the event loop calls the
// program's own handler, once, where it may do anything.
//
//   ui::end_signals ending([] { script::stop_script_run(); });
#include <QSocketNotifier>

#include <atomic>
#include <functional>
#include <memory>

namespace ui {

class end_signals {
public:
    /// Takes SIGTERM, SIGHUP and SIGINT for the process while it lives; `handler` runs on
    /// the event loop's thread at the first of them. Only one may live at a time.
    explicit end_signals(std::function<void()> handler);
    ~end_signals(); // the signals' default actions again
    end_signals(const end_signals&) = delete;
    end_signals& operator=(const end_signals&) = delete;

    /// Whether one of the signals has arrived.
    bool requested() const { return requested_; }

    /// Whether one of the signals has arrived, known at once: a loop that keeps the event
    /// loop waiting (a window reading a large file) asks it and gives up its work, so that
    /// the handler runs when the loop is back.
    static bool arrived();
    /// The same, as a flag another part of the program may watch (never null).
    static const std::atomic<bool>* arrived_flag();

private:
    std::function<void()> handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool requested_ = false;
};

} // namespace ui
