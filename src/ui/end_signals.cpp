/*
 * Turns termination signals into one ordinary call on the Qt event loop. The signal handler only
 * sets a flag and writes a byte to a socket pair; a notifier reads it and runs the callback, where
 * any code is allowed. The flag can be polled before the loop gets that far.
 */
#include "ui/end_signals.h"

#include <atomic>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ui {

namespace {

constexpr int end_signal_numbers[] = {SIGTERM, SIGHUP, SIGINT};
int request[2] = {-1, -1};
std::atomic<bool> signal_arrived{false};
// A lock could deadlock if the signal interrupted its holder.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void on_signal(int)
{
    signal_arrived.store(true, std::memory_order_relaxed);
    const char byte = 1;
    (void)!::write(request[1], &byte, 1);
}

} // namespace

end_signals::end_signals(std::function<void()> handler) : handler_(std::move(handler))
{
    // The pair outlives the object and is reused by the next; if creation fails, signal
    // dispositions stay untouched.
    if (request[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, request) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(request[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        char byte = 0;
        (void)!::read(request[0], &byte, 1);
        if (requested_)
            return;
        // Set before the call, so SIGINT after SIGTERM is read but cannot re-enter a handler
        // running a nested event loop.
        requested_ = true;
        if (handler_)
            handler_();
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : end_signal_numbers)
        ::sigaction(number, &action, nullptr);
}

bool end_signals::arrived()
{
    return signal_arrived.load(std::memory_order_relaxed);
}

const std::atomic<bool>* end_signals::arrived_flag()
{
    return &signal_arrived;
}

end_signals::~end_signals()
{
    if (!notifier_)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : end_signal_numbers)
        ::sigaction(number, &action, nullptr);
}

} // namespace ui
