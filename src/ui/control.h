#pragma once
// The base every control shares: its table row, its window, and the one path by
// which it raises its window's handlers (only while the window is alive, and
// counted, so a window is never deleted under a running handler).
#include <functional>
#include <utility>

#include "ui/control_record.h"

class QWidget;

namespace ui {

class window;

class control {
public:
    virtual ~control() = default;

    const QString& name() const { return record_.name; }
    int index() const { return record_.index; }
    ui::kind kind() const { return record_.kind; }
    const control_record& record() const { return record_; }
    ui::window* owner() const { return owner_; }

    /// The Qt widget, or nullptr for controls that are not widgets (timers).
    virtual QWidget* widget() = 0;

    /// Redraws the control before returning, also while a handler still runs
    /// (a stage caption during a run on the user-interface thread).
    void refresh_now();

    /// Puts the row's settings on a new control; build() calls it before any
    /// handler is wired. Subclasses add their kind's own settings.
    virtual void apply(const control_record& r);

protected:
    /// Runs `handler(args...)` through the window when it is set and the window
    /// is alive; a handler that returns bool hands its answer back (false when
    /// it did not run).
    template <class... P, class... A>
    void notify(const std::function<void(P...)>& handler, A&&... args) const
    {
        if (handler)
            run([&] { handler(args...); });
    }
    template <class... P, class... A>
    bool notify(const std::function<bool(P...)>& handler, A&&... args) const
    {
        bool result = false;
        if (handler)
            run([&] { result = handler(args...); });
        return result;
    }

private:
    friend class window;
    friend class file_drops;
    void run(const std::function<void()>& call) const;

    ui::window* owner_ = nullptr;
    control_record record_;
};

} // namespace ui
