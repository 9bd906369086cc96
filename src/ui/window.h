#pragma once
// ui::window: one window of the program. A QObject that owns its QWidget frame
// (composition keeps names such as `layout`, `rect` or `frame` free for the
// program's controls), builds its controls from a table of rows, finds them by
// name and index, and runs the window's handlers with the lifetime rules below.
//
// Life of a window
//   construct -> build(): controls made in table order, registered under
//                (name, index), then wire() hooks the handlers (building runs none)
//   open()    -> Event_Open(), then the frame is shown, then the window's timers
//                may fire
//   close()   -> Event_Close(), background runs cancelled and joined, frame
//                hidden, closed() emitted, the object deleted later (deferred)
// The close box asks Event_CancelClose() first (true keeps the window open).
//
// Deletion guard: every handler runs through dispatch(), which counts it. A
// window closed while one of its handlers is still on the stack (for example a
// handler waiting in show_blocking() or in a message box, whose nested event
// loop lets the user close the window) is deleted only after that handler has
// returned.
#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "ui/controls.h"
#include "ui/timer.h"

class QButtonGroup;

namespace ui {

class background_run;

class window : public QObject {
    Q_OBJECT
public:
    window();
    ~window() override;
    window(const window&) = delete;
    window& operator=(const window&) = delete;

    /// The top-level widget with the window's content area.
    QWidget* frame() const { return frame_; }
    QString title() const;
    void set_title(const QString& title);

    /// Makes the controls from `rows` in order, then calls wire(). Call once,
    /// from the constructor of the window's class. Problems in the table
    /// (duplicate name and index, unknown parent, wrong made class) are
    /// collected in build_problems() and the row is skipped.
    void build(const window_record& settings, const std::vector<control_record>& rows);

    /// Runs Event_Open, then shows the window (unless its record says not) and
    /// lets its timers run. Does nothing for a window already opened.
    void open();
    /// Shows and raises the frame.
    void show();
    /// Shows the window (opening it first when needed) and returns when it has
    /// closed; other windows stay usable meanwhile (a nested event loop).
    void show_blocking();
    /// Closes the window (see above). Safe from the window's own handlers.
    void close();

    bool is_open() const { return state_ == state::open; }
    bool is_closed() const { return state_ == state::closed; }
    /// False once closing has begun: handlers are no longer run.
    bool alive() const { return alive_; }

    // ---- the control registry -------------------------------------------
    /// The control registered under (name, index), or nullptr. Names compare
    /// exactly, as the tables give them.
    control* find(const QString& name, int index = no_index) const;
    template <class T>
    T* find(const QString& name, int index = no_index) const
    {
        return dynamic_cast<T*>(find(name, index));
    }
    /// The members of a set, by ascending index.
    template <class T>
    std::vector<T*> members(const QString& name) const
    {
        std::vector<T*> out;
        for (auto it = registry_.lower_bound({name, INT_MIN}); it != registry_.end() && it->first.first == name; ++it)
            if (auto* c = dynamic_cast<T*>(it->second))
                out.push_back(c);
        return out;
    }
    /// Every control, in creation order.
    const std::vector<control*>& controls() const { return controls_; }
    const std::vector<control_record>& rows() const { return rows_; }
    const window_record& settings() const { return settings_; }
    const QStringList& build_problems() const { return problems_; }

    // Typed look-ups for the windows' accessors. A missing control or one of
    // another kind is a programming error: these abort with its name. Use
    // find<T>() where absence is an answer (the first index a set lacks).
    ui::push_button* push_button(const QString& n, int i = no_index) const { return get<ui::push_button>(n, i); }
    ui::bevel_button* bevel_button(const QString& n, int i = no_index) const { return get<ui::bevel_button>(n, i); }
    ui::check_box* check_box(const QString& n, int i = no_index) const { return get<ui::check_box>(n, i); }
    ui::radio_button* radio_button(const QString& n, int i) const { return get<ui::radio_button>(n, i); }
    ui::popup_menu* popup(const QString& n, int i = no_index) const { return get<ui::popup_menu>(n, i); }
    ui::text_field* text_field(const QString& n, int i = no_index) const { return get<ui::text_field>(n, i); }
    ui::text_area* text_area(const QString& n, int i = no_index) const { return get<ui::text_area>(n, i); }
    ui::label* label(const QString& n, int i = no_index) const { return get<ui::label>(n, i); }
    ui::list_box* list_box(const QString& n, int i = no_index) const { return get<ui::list_box>(n, i); }
    ui::tab_panel* tab_panel(const QString& n, int i = no_index) const { return get<ui::tab_panel>(n, i); }
    ui::progress_bar* progress_bar(const QString& n, int i = no_index) const { return get<ui::progress_bar>(n, i); }
    ui::slider* slider(const QString& n, int i = no_index) const { return get<ui::slider>(n, i); }
    ui::scroll_bar* scroll_bar(const QString& n, int i = no_index) const { return get<ui::scroll_bar>(n, i); }
    ui::up_down_arrows* up_down(const QString& n, int i = no_index) const { return get<ui::up_down_arrows>(n, i); }
    ui::canvas* canvas(const QString& n, int i = no_index) const { return get<ui::canvas>(n, i); }
    ui::group_box* group_box(const QString& n, int i = no_index) const { return get<ui::group_box>(n, i); }
    ui::placard* placard(const QString& n, int i = no_index) const { return get<ui::placard>(n, i); }
    ui::shape* shape(const QString& n, int i = no_index) const { return get<ui::shape>(n, i); }
    ui::line* line(const QString& n, int i = no_index) const { return get<ui::line>(n, i); }
    ui::timer* timer(const QString& n, int i = no_index) const { return get<ui::timer>(n, i); }

    /// Runs a handler of this window: not at all once the window is closing,
    /// else counted so that the window outlives it. A window made during an unattended
    /// run (ui::unattended_now()) runs its handlers as part of it, every other window
    /// as the user's.
    void dispatch(const std::function<void()>& handler);
    /// True when the window was made during an unattended run.
    bool unattended() const { return unattended_; }

signals:
    void closed();

protected:
    /// Hooks the handlers; build() calls it after the last control is made.
    virtual void wire() {}
    virtual void Event_Open() {}
    virtual void Event_Close() {}
    /// The close box was pressed: true keeps the window open.
    virtual bool Event_CancelClose() { return false; }

private:
    friend class window_frame;
    friend class background_run;
    enum class state { built, open, closed };

    template <class T>
    T* get(const QString& name, int index) const
    {
        T* c = find<T>(name, index);
        if (c == nullptr)
            missing(name, index);
        return c;
    }
    [[noreturn]] void missing(const QString& name, int index) const;
    QWidget* container_for(const control_record& r, QString& problem) const;
    void frame_close_requested(bool& accept);
    void finish_close();
    /// Presses the shown, enabled default button (control_record::default_button());
    /// false when there is none.
    bool press_default_button();

    QWidget* frame_ = nullptr;
    window_record settings_;
    std::vector<control_record> rows_;
    std::vector<control*> controls_;
    std::map<std::pair<QString, int>, control*> registry_;
    std::map<QString, QButtonGroup*> radio_sets_;
    std::vector<background_run*> runs_;
    QStringList problems_;
    state state_ = state::built;
    bool alive_ = true;
    bool closing_frame_ = false;
    int busy_ = 0;
    bool dispose_pending_ = false;
    bool unattended_ = false;
};

/// The program's menu bar for a window's frame: the start-up code, which owns the
/// menu, sets how it is put on a frame; until then (and in most tests) a window gets
/// none.
void set_menu_bar_maker(std::function<void(QWidget* frame)> maker);
void attach_menu_bar(QWidget* frame);

template <class W>
QPointer<W>& instance_slot()
{
    static QPointer<W> current;
    return current;
}

/// The window's one instance: the open one, or a new one made and opened.
template <class W>
W* instance()
{
    QPointer<W>& current = instance_slot<W>();
    if (!current || current->is_closed()) {
        current = new W();
        current->open();
    }
    return current;
}

/// The open instance of W, or nullptr; makes none.
template <class W>
W* existing_instance()
{
    QPointer<W>& current = instance_slot<W>();
    return current && !current->is_closed() ? current.data() : nullptr;
}

} // namespace ui
