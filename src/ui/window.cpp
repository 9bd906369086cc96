// A window keeps three promises to its handlers: building runs none of them,
// none runs once the window is closing, and the window object outlives every
// handler that is still on the stack (busy_ counts them; a close during one
// defers the deletion until the outermost has returned).
#include "ui/window.h"
#include "ui/window_order.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ui/run_channel.h"
#include "ui/services.h"

namespace ui {

namespace {

// Every window with the number of the last time it came to the front (larger: nearer
// the front). Never destroyed: a window may outlive the program's static objects.
std::map<window*, quint64>& front_orders()
{
    static auto* orders = new std::map<window*, quint64>;
    return *orders;
}

// The number grows by one with each call, starting at 1, so the 0 that the constructor stores
// sorts a window behind each one that has been shown or activated.
void came_to_front(window* w)
{
    static quint64 last = 0;
    front_orders()[w] = ++last;
}

} // namespace

// The top-level widget behind a window. It turns Qt's close, key and activation events into calls
// on its owner; the raw owner pointer holds because the window deletes its frame in its own
// destructor.
class window_frame : public QWidget {
public:
    explicit window_frame(ui::window* owner) : owner_(owner) {}

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // Both the user's close box and window::close() arrive here. The owner tells them apart
        // and sets the answer; an event that is not accepted leaves the frame open.
        bool accept = true;
        owner_->frame_close_requested(accept);
        e->setAccepted(accept);
    }

    // A Return or Enter that no control took (a text area keeps its own) presses the
    // window's default button, as a dialog's does.
    void keyPressEvent(QKeyEvent* e) override
    {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier
            && owner_->press_default_button()) {
            e->accept();
            return;
        }
        QWidget::keyPressEvent(e);
    }

    bool event(QEvent* e) override
    {
        // A click on the frame changes the order without passing through show(), so activation is
        // recorded here as well. The event still goes on to QWidget.
        if (e->type() == QEvent::WindowActivate)
            came_to_front(owner_);
        return QWidget::event(e);
    }

private:
    ui::window* owner_;
};

// The unattended state is read once, at construction, and dispatch() applies it to each later
// handler, even when that handler runs after the unattended run has ended.
window::window() : frame_(new window_frame(this)), unattended_(unattended_now())
{
    front_orders()[this] = 0;
}

window::~window()
{
    // Cleared first, so that a dispatch() reached while the frame and its controls are torn down
    // runs nothing.
    alive_ = false;
    front_orders().erase(this);
    delete frame_;
}

// Keeps the open, visible windows and sorts them by descending number. For example, A shown (1), B
// shown (2), then A activated (3) gives A, B.
std::vector<window*> windows_front_to_back()
{
    std::vector<std::pair<quint64, window*>> shown;
    for (const auto& [w, order] : front_orders())
        if (w->is_open() && w->alive() && w->frame()->isVisible())
            shown.emplace_back(order, w);
    std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<window*> out;
    for (const auto& entry : shown)
        out.push_back(entry.second);
    return out;
}

namespace {

// Makes a control of the stock class for a row without its own maker. The final return covers a
// value outside the enumeration; build() reports a null result as a problem.
control* make_control(kind k, QWidget* parent)
{
    switch (k) {
    case kind::push_button: return new push_button(parent);
    case kind::bevel_button: return new bevel_button(parent);
    case kind::check_box: return new check_box(parent);
    case kind::radio_button: return new radio_button(parent);
    case kind::popup_menu: return new popup_menu(parent);
    case kind::text_field: return new text_field(parent);
    case kind::text_area: return new text_area(parent);
    case kind::label: return new label(parent);
    case kind::list_box: return new list_box(parent);
    case kind::tab_panel: return new tab_panel(parent);
    case kind::progress_bar: return new progress_bar(parent);
    case kind::slider: return new slider(parent);
    case kind::scroll_bar: return new scroll_bar(parent);
    case kind::up_down_arrows: return new up_down_arrows(parent);
    case kind::canvas: return new canvas(parent);
    case kind::group_box: return new group_box(parent);
    case kind::placard: return new placard(parent);
    case kind::rectangle: return new shape(false, parent);
    case kind::oval: return new shape(true, parent);
    case kind::line: return new line(parent);
    case kind::timer: return nullptr; // made by build() with the window as parent
    }
    return nullptr;
}

/// Whether `c` is of the class that rows of kind `k` make (or derived from it).
bool is_of_kind(control* c, kind k)
{
    switch (k) {
    case kind::push_button: return dynamic_cast<push_button*>(c) != nullptr;
    case kind::bevel_button: return dynamic_cast<bevel_button*>(c) != nullptr;
    case kind::check_box: return dynamic_cast<check_box*>(c) != nullptr;
    case kind::radio_button: return dynamic_cast<radio_button*>(c) != nullptr;
    case kind::popup_menu: return dynamic_cast<popup_menu*>(c) != nullptr;
    case kind::text_field: return dynamic_cast<text_field*>(c) != nullptr;
    case kind::text_area: return dynamic_cast<text_area*>(c) != nullptr;
    case kind::label: return dynamic_cast<label*>(c) != nullptr;
    case kind::list_box: return dynamic_cast<list_box*>(c) != nullptr;
    case kind::tab_panel: return dynamic_cast<tab_panel*>(c) != nullptr;
    case kind::progress_bar: return dynamic_cast<progress_bar*>(c) != nullptr;
    case kind::slider: return dynamic_cast<slider*>(c) != nullptr;
    case kind::scroll_bar: return dynamic_cast<scroll_bar*>(c) != nullptr;
    case kind::up_down_arrows: return dynamic_cast<up_down_arrows*>(c) != nullptr;
    case kind::canvas: return dynamic_cast<canvas*>(c) != nullptr;
    case kind::group_box: return dynamic_cast<group_box*>(c) != nullptr;
    case kind::placard: return dynamic_cast<placard*>(c) != nullptr;
    case kind::rectangle:
    case kind::oval: return dynamic_cast<shape*>(c) != nullptr;
    case kind::line: return dynamic_cast<line*>(c) != nullptr;
    case kind::timer: return dynamic_cast<timer*>(c) != nullptr;
    }
    return false;
}

// The name used in problem messages: "auto" for a row without an index, "unit_label(0)" for member
// 0 of a set.
QString row_name(const control_record& r)
{
    return r.index == no_index ? r.name : QString("%1(%2)").arg(r.name).arg(r.index);
}

} // namespace

// Finds the widget a row's control is placed in: the frame, a tab page or the parent control's own
// widget. The parent is looked up in the registry without an index, so its row must come earlier
// in the table and must not be a set member. A null result comes with the reason in problem.
QWidget* window::container_for(const control_record& r, QString& problem) const
{
    if (r.parent.isEmpty())
        return frame_;
    control* parent = find(r.parent);
    if (parent == nullptr || parent->widget() == nullptr) {
        problem = QString("%1: parent %2 is not made before it").arg(row_name(r), r.parent);
        return nullptr;
    }
    if (auto* panel = dynamic_cast<ui::tab_panel*>(parent)) {
        // A row that names no page (0 or less) goes on page 1.
        QWidget* page = panel->page(r.page > 0 ? r.page : 1);
        if (page == nullptr)
            problem = QString("%1: %2 has no page %3").arg(row_name(r), r.parent).arg(r.page);
        return page;
    }
    return parent->widget();
}

// Call it from the constructor of the window's own class: the virtual wire() then reaches that
// class's override. A row that fails is left out and the loop goes on, so rows placed inside it
// fail too, because their parent was never registered.
void window::build(const window_record& settings, const std::vector<control_record>& rows)
{
    settings_ = settings;
    rows_ = rows;
    frame_->setWindowTitle(settings.title);
    // CustomizeWindowHint switches off the platform's default title bar buttons, so just the ones
    // added below appear.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (settings.close_box)
        flags |= Qt::WindowCloseButtonHint;
    if (settings.minimise_box)
        flags |= Qt::WindowMinimizeButtonHint;
    if (settings.resizable)
        flags |= Qt::WindowMaximizeButtonHint;
    frame_->setWindowFlags(flags);
    if (settings.resizable) {
        // The controls keep their places; the window opens at its own size.
        frame_->setMinimumSize(64, 64);
        frame_->setMaximumSize(32000, 32000);
        frame_->resize(settings.width, settings.height);
    } else {
        frame_->setFixedSize(settings.width, settings.height);
    }

    for (const control_record& r : rows_) {
        const std::pair<QString, int> key{r.name, r.index};
        // The first row with a given name and index wins; a later one is reported and makes no
        // control.
        if (registry_.count(key) != 0) {
            problems_ << QString("%1: name and index used twice").arg(row_name(r));
            continue;
        }
        control* c = nullptr;
        if (r.kind == kind::timer) {
            auto* t = new ui::timer(this);
            // Held until open() releases it after Event_Open(), so that no timer handler runs on a
            // window that is only half set up.
            t->hold();
            c = t;
        } else {
            QString problem;
            QWidget* parent = container_for(r, problem);
            if (parent == nullptr) {
                problems_ << problem;
                continue;
            }
            c = r.make != nullptr ? r.make(parent) : make_control(r.kind, parent);
            // Checked before registration, because the typed look-ups abort on a control of
            // another class. Deleting a null control below does nothing.
            if (c == nullptr || c->widget() == nullptr || !is_of_kind(c, r.kind)) {
                problems_ << QString("%1: its maker does not make a %2").arg(row_name(r), kind_name(r.kind));
                delete c;
                continue;
            }
            // Rows give window coordinates, but setGeometry() takes coordinates within the parent.
            // With the parent's corner at (100, 50), a control at (130, 80) is placed at (30, 30).
            const QPoint origin = parent->mapTo(frame_, QPoint(0, 0));
            c->widget()->setGeometry(r.left - origin.x(), r.top - origin.y(), r.width, r.height);
        }
        // Owner and record are set before apply(), so both are in place when the row's settings
        // take effect.
        c->owner_ = this;
        c->record_ = r;
        registry_[key] = c;
        controls_.push_back(c);
        c->apply(r);
        if (auto* radio = dynamic_cast<ui::radio_button*>(c)) {
            // Radio buttons are grouped by name alone: rows "size" 0, 1 and 2 share one group, and
            // a QButtonGroup is exclusive by default. The window is the group's parent and deletes
            // it.
            QButtonGroup*& group = radio_sets_[r.name];
            if (group == nullptr)
                group = new QButtonGroup(this);
            group->addButton(radio);
            radio->group_ = group;
        }
    }
    // Runs last so that a handler can be hooked to any control of the table.
    wire();
}

// Takes the first match in creation order. A default button on a tab page that is not showing is
// not visible and is passed over. The result tells the frame whether to consume the key.
bool window::press_default_button()
{
    for (control* c : controls_) {
        auto* button = dynamic_cast<ui::push_button*>(c);
        if (button != nullptr && c->record_.is_default && button->isVisible() && button->isEnabled()) {
            button->push();
            return true;
        }
    }
    return false;
}

QString window::title() const
{
    return frame_->windowTitle();
}

void window::set_title(const QString& title)
{
    frame_->setWindowTitle(title);
}

control* window::find(const QString& name, int index) const
{
    auto it = registry_.find({name, index});
    return it == registry_.end() ? nullptr : it->second;
}

void window::missing(const QString& name, int index) const
{
    // Looks the control up again without the type, to tell a wrong kind from a name that is not
    // registered at all.
    const control* c = find(name, index);
    const QString what = index == no_index ? name : QString("%1(%2)").arg(name).arg(index);
    std::fprintf(stderr, "window \"%s\": %s %s\n", qPrintable(settings_.title), qPrintable(what),
                 c ? (QString("is a ") + kind_name(c->kind()) + ", not the kind asked for").toUtf8().constData()
                   : "is not in its layout");
    std::abort();
}

// The count decides when the window may go. Say a handler (busy_ 1) waits in a message box and the
// user presses the close box: Event_CancelClose() and then Event_Close() each raise it to 2 and
// back to 1, so finish_close() only sets dispose_pending_. When the first handler returns, busy_
// falls to 0 and the deletion is queued.
void window::dispatch(const std::function<void()>& handler)
{
    if (!alive_)
        return;
    ++busy_;
    {
        const unattended_context context(unattended_);
        handler();
    }
    if (--busy_ == 0 && dispose_pending_) {
        dispose_pending_ = false;
        deleteLater();
    }
}

void window::open()
{
    if (state_ != state::built)
        return;
    // Set before Event_Open() runs, so that a second open() from inside the handler does nothing.
    state_ = state::open;
    dispatch([this] { Event_Open(); });
    if (state_ != state::open)
        return; // closed by its own open handler
    if (settings_.visible)
        show();
    // Timers start last, after Event_Open() and show(), and also for a window whose settings keep
    // it hidden.
    for (control* c : controls_)
        if (auto* t = dynamic_cast<ui::timer*>(c))
            t->release();
}

void window::show()
{
    if (state_ == state::closed)
        return;
    frame_->show();
    frame_->raise();
    frame_->activateWindow();
    // Recorded at once, since the activation event may come later or, if the system refuses the
    // focus, not at all.
    came_to_front(this);
}

void window::show_blocking()
{
    if (state_ == state::closed)
        return;
    QEventLoop loop;
    // Connected before open(), but a quit sent before exec() has no effect on the loop. That is
    // why the state is tested again before the wait: a window closed by its own open handler would
    // otherwise leave the loop running with nothing to end it.
    connect(this, &window::closed, &loop, &QEventLoop::quit);
    if (state_ == state::built)
        open();
    if (state_ != state::closed)
        show();
    if (state_ != state::closed)
        loop.exec();
    // `this` may be gone by now: touch nothing.
}

void window::close()
{
    if (state_ == state::closed || !alive_)
        return;
    if (frame_->isVisible()) {
        // Let Qt close the frame too (last-window bookkeeping); its close
        // event comes back through frame_close_requested().
        closing_frame_ = true;
        frame_->close();
        closing_frame_ = false;
        // Covers a frame close that did not come back through frame_close_requested(). Reading
        // members is still possible here because deleteLater() only queues the deletion.
        if (state_ != state::closed)
            finish_close();
        return;
    }
    finish_close();
}

void window::frame_close_requested(bool& accept)
{
    if (closing_frame_) {
        accept = true;
        finish_close();
        return;
    }
    // The close box: the window may refuse.
    bool keep = false;
    dispatch([&] { keep = Event_CancelClose(); });
    // If Event_CancelClose() itself closed the window, alive_ is already false and the closing is
    // complete, so it is not run a second time.
    accept = !keep && alive_;
    if (accept)
        finish_close();
}

void window::finish_close()
{
    if (state_ == state::closed || !alive_)
        return;
    // Must come before alive_ is cleared, since dispatch() drops handlers after that.
    dispatch([this] { Event_Close(); });
    alive_ = false;
    state_ = state::closed;
    // Background runs are stopped and joined while the window still exists, and with alive_
    // already false, so dispatch() runs no handler during the wait.
    for (background_run* run : runs_)
        run->stop_and_wait();
    for (control* c : controls_)
        if (auto* t = dynamic_cast<ui::timer*>(c))
            t->stop();
    frame_->hide();
    // Ends the wait in show_blocking(); state_ already reads closed for whoever receives it.
    emit closed();
    if (busy_ == 0)
        deleteLater();
    else
        dispose_pending_ = true;
}

namespace {

std::function<void(QWidget*)>& menu_bar_maker()
{
    static std::function<void(QWidget*)> maker;
    return maker;
}

} // namespace

void set_menu_bar_maker(std::function<void(QWidget* frame)> maker)
{
    menu_bar_maker() = std::move(maker);
}

void attach_menu_bar(QWidget* frame)
{
    // Without a frame or before a maker is set this does nothing, so windows can be built with no
    // menu in place.
    if (frame != nullptr && menu_bar_maker())
        menu_bar_maker()(frame);
}

} // namespace ui
