#include "toolkit/tool_window.h"

#include "toolkit/output_viewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <utility>
#include <vector>

#include "core/file_types.h"
#include "core/program_state.h"
#include "core/script_values.h"
#include "dialogs/help_window.h"
#include "toolkit/settings_table.h"

namespace toolkit {

tool_window::tool_window(tool_settings settings) : tool_(std::move(settings)) {}

void tool_window::wire()
{
    ui::attach_menu_bar(frame()); // the program's Edit menu, as on the start window
    if (auto* button = find<ui::bevel_button>("action_button")) {
        resting_caption_ = button->text();
        button->accept_files({"pdf"});
        button->on_action = [this] { action_button_Action(); };
        button->on_drag_enter = [this](const QStringList& files) { return action_button_DragEnter(files); };
        button->on_drag_exit = [this] { action_button_DragExit(); };
        button->on_drop_object = [this](const QStringList& files) { action_button_DropObject(files); };
    }
    if (auto* help = find<ui::push_button>("help_button"))
        help->on_action = [this] { help_button_Action(); };
    if (auto* ok = find<ui::push_button>("script_button"))
        ok->on_action = [this] { script_button_Action(); };
    if (auto* t = find<ui::timer>("Timer1"))
        t->on_action = [this] { Timer1_Action(); };
}

void tool_window::Event_Open()
{
    open_tool();
    if (tool_.script_step && replaying()) {
        load_script();
        // The replayed step starts as soon as the window is ready: its timer presses OK
        // on the event loop's first pass after the opening instead of after its period.
        if (auto* t = find<ui::timer>("Timer1"))
            t->fire_when_open();
    }
}

void tool_window::Event_Close()
{
    close_tool();
    core::open_windows.removeAll(tool_.word);
    dialogs::close_help(tool_.word);
}

// ---- action button ------------------------------------------------------------------

void tool_window::action_button_Action()
{
    if (running()) {
        cancel_run();
        return;
    }
    if (core::wait_flag || !tool_.opens_file_dialog) {
        run();
        return;
    }
    const auto& pdf = core::pdf_file_type();
    const QStringList chosen =
        ui::open_files({.title = tool_.open_dialog_title, .types = {{pdf.name, {"pdf"}}}, .multiple = true});
    if (chosen.isEmpty())
        return;
    if (take_input_files(chosen))
        run();
}

bool tool_window::action_button_DragEnter(const QStringList& files)
{
    if (!files.isEmpty()) {
        const bool pdf = QFileInfo(files.first()).suffix().compare("pdf", Qt::CaseInsensitive) == 0;
        action_button()->set_text_color(pdf ? QColor(0, 255, 0) : QColor(255, 0, 0));
    }
    return false;
}

void tool_window::action_button_DragExit()
{
    action_button()->set_text_color(QColor(0, 0, 0));
}

void tool_window::action_button_DropObject(const QStringList& files)
{
    action_button()->set_text_color(QColor(0, 0, 0));
    if (files.isEmpty())
        return;
    if (take_input_files(files))
        run();
}

bool tool_window::take_input_files(const QStringList& files)
{
    // The events handled between the files may close this window (a replay's timer
    // pressing OK runs the step and closes it): then nothing more is run from here.
    const QPointer<tool_window> self(this);
    core::input_files.clear();
    for (const QString& file : files) {
        core::input_files << file;
        QCoreApplication::processEvents();
        if (!self || self->is_closed())
            return false;
    }
    return true;
}

// ---- HELP and scripts -----------------------------------------------------------------

void tool_window::help_button_Action()
{
    dialogs::show_help(tool_.word);
}

void tool_window::Timer1_Action()
{
    if (replaying()) {
        if (auto* ok = find<ui::push_button>("script_button"))
            ok->push();
    }
}

void tool_window::script_button_Action()
{
    if (running())
        return;
    if (tool_.needs_input_files && core::input_files.isEmpty())
        return;
    if (core::wait_flag) {
        action_button()->setText("RESUME");
        if (replay_rows_unset())
            tell(replay_problem_ + " Choose that setting, then press RESUME.");
        return;
    }
    run();
    close();
}

void tool_window::load_script()
{
    const QString line = core::fin ? core::fin->read_line() : QString();
    script_record record = script_record::parse(line);
    if (tool_.decode_variables) {
        script_record decoded;
        for (const record_item& item : record.items())
            decoded.add(item.key, tool_.plain_keys.contains(item.key, Qt::CaseInsensitive)
                                      ? item.value
                                      : core::decode_desc(item.value));
        record = decoded;
    }
    const passed_over_rows passed;
    read_record(record);
    const QStringList rows = passed.items();
    replay_problem_ = rows.isEmpty() ? QString()
                                     : "The step names a menu row that does not exist: " + rows.join(", ") +
                                           " (a sheet or plate preset missing from defaults.txt, say).";
    unset_menus_.clear();
    for (const auto& [name, index] : passed.menus()) {
        auto* menu = find<ui::popup_menu>(name, index);
        if (menu == nullptr)
            continue;
        unset_menus_.push_back({menu, menu->list_index()});
        QObject::connect(menu, &QComboBox::activated, this, [this, menu] {
            for (unset_menu& m : unset_menus_)
                if (m.menu == menu)
                    m.chosen = true;
        });
    }
}

bool tool_window::replay_rows_unset() const
{
    if (replay_problem_.isEmpty())
        return false;
    for (const unset_menu& m : unset_menus_)
        if (m.menu && !m.chosen && m.menu->list_index() == m.row)
            return true;
    return false;
}

bool tool_window::reads_record_key(const QString& key) const
{
    script_record record;
    write_record(record);
    return record.value(key).has_value() || other_record_keys().contains(key, Qt::CaseInsensitive);
}

void tool_window::write_script()
{
    if (!core::script_file_out)
        return;
    script_record record;
    write_record(record);
    core::script_file_out->write_line(tool_.word);
    core::script_file_out->write_line(record.line(tool_.record_end));
}

// ---- runs -------------------------------------------------------------------------------

bool tool_window::replaying() const
{
    return core::script_mode == "r";
}

bool tool_window::recording() const
{
    return core::script_mode == "n";
}

void tool_window::output_written(int index, const QString& output)
{
    if ((replaying() || recording()) && index >= 0 && index < core::input_files.size())
        core::input_files[index] = output;
}

run_context tool_window::program_run_context() const
{
    return {core::input_files, core::pref_unit, core::script_mode, core::script_run_inputs};
}

void tool_window::hand_back(const run_context& context)
{
    // An input the writer made several files of hands all of them on, in its place.
    core::input_files = context.expanded(context.files);
}

void tool_window::hand_aside(const run_context& context)
{
    if (!replaying())
        return;
    // The run put each written output in its input's place in its own list; the other
    // files written for that input go with it.
    for (qsizetype i = 0; i < context.files.size() && i < core::input_files.size(); ++i) {
        if (context.files[i] == core::input_files[i] || !QFileInfo(context.files[i]).isFile())
            continue;
        for (const QString& file : context.expanded({context.files[i]}))
            if (QFileInfo(file).isFile() && !step_outputs_aside().contains(file))
                step_outputs_aside() << file;
    }
}

void tool_window::run()
{
    if (running() || is_closed())
        return;
    run_failed_ = false;
    if (replaying() && core::wait_flag) {
        // A paused step: the user, who is here, may correct it before the run.
        if (replay_rows_unset()) {
            tell(replay_problem_ + " Choose that setting, then press RESUME.");
            return;
        }
    } else if (replaying() && !replay_problem_.isEmpty()) {
        tell(replay_problem_ + " Nothing was written.");
        if (core::input_files.isEmpty())
            file_failed({});
        for (const QString& file : core::input_files)
            file_failed(file);
        return;
    }
    do_action();
}

namespace {

// While a run holds the program, its windows show it: the busy cursor over them, every
// other window greyed, and in the running window every control but the action button
// (which cancels, as Escape does). Everything greyed here is enabled again at the end.
class busy_look {
public:
    busy_look(ui::window& running, QWidget* cancel)
    {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != running.frame() && top->isVisible() && top->isEnabled())
                greyed_.emplace_back(top);
        for (ui::control* c : running.controls()) {
            QWidget* w = c->widget();
            const bool container = c->kind() == ui::kind::tab_panel || c->kind() == ui::kind::group_box ||
                                   c->kind() == ui::kind::placard;
            // The control with the keyboard focus keeps it (greying it would move the
            // focus, and a field that loses it tidies its text); the run takes no input.
            if (w == nullptr || container || !w->isEnabled() || w == QApplication::focusWidget() ||
                (cancel != nullptr && (w == cancel || cancel->isAncestorOf(w))))
                continue;
            greyed_.emplace_back(w);
        }
        for (const QPointer<QWidget>& w : greyed_)
            w->setEnabled(false);
    }
    ~busy_look()
    {
        for (const QPointer<QWidget>& w : greyed_)
            if (w)
                w->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    busy_look(const busy_look&) = delete;
    busy_look& operator=(const busy_look&) = delete;

private:
    std::vector<QPointer<QWidget>> greyed_;
};

// The look of the run in progress; one run holds the program at a time.
std::unique_ptr<busy_look> busy;

} // namespace

void tool_window::run_files(run_context& context, const run_loop::file_writer& write,
                            const run_loop::summary_text& summary, run_rules rules)
{
    run_loop loop(*this, context);
    active_run_ = &loop;
    if (!busy)
        busy = std::make_unique<busy_look>(*this, find<ui::bevel_button>("action_button"));
    loop.run(write, summary, rules);
    busy.reset();
    active_run_ = nullptr;
    deliver_held_input();
}

void tool_window::deliver_held_input()
{
    auto held = std::move(held_input_);
    held_input_.clear();
    for (auto& [target, event] : held)
        if (target)
            QCoreApplication::postEvent(target, event.release());
}

void tool_window::cancel_run()
{
    if (active_run_ != nullptr)
        active_run_->cancel();
}

namespace {

// While a run works on the user-interface thread, the events that arrive between its
// updates are handled (timers, painting), but the user's input is held back: Escape, or
// a press on the action button, cancels the run; every other key, click, drop or close
// waits for no one and is dropped, so nothing starts or closes under the run.
//
// A run nobody watches (a hot-folder step, `held` given) is not the user's to cancel:
// their clicks, keys and closes on other windows wait for the run's end in `held`
// instead of being lost, and input for the run's own window is dropped.
class run_guard : public QObject {
public:
    using held_events = std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>>;
    run_guard(QWidget* own_frame, QObject* button, std::function<void()> cancel, held_events* held)
        : own_frame_(own_frame), button_(button), cancel_(std::move(cancel)), held_(held)
    {
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Close:
            if (held_ != nullptr && !is_own(target))
                held_->emplace_back(QPointer<QObject>(target), std::unique_ptr<QEvent>(event->clone()));
            else if (held_ == nullptr && cancels(target, event))
                cancel_();
            return true;
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::InputMethod: return true;
        default: return false;
        }
    }

private:
    bool cancels(QObject* target, QEvent* event) const
    {
        if (event->type() == QEvent::KeyPress)
            return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        return event->type() == QEvent::MouseButtonPress && target == button_;
    }
    bool is_own(QObject* target) const
    {
        if (own_frame_ == nullptr)
            return false;
        if (auto* widget = qobject_cast<QWidget*>(target))
            return widget == own_frame_ || own_frame_->isAncestorOf(widget);
        return target == own_frame_->windowHandle();
    }

    QWidget* own_frame_;
    QObject* button_;
    std::function<void()> cancel_;
    held_events* held_;
};

} // namespace

void tool_window::keep_responsive()
{
    if (!running())
        return;
    run_guard guard(frame(), find<ui::bevel_button>("action_button"), [this] { cancel_run(); },
                    unattended() ? &held_input_ : nullptr);
    QCoreApplication::instance()->installEventFilter(&guard);
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&guard);
}

void tool_window::file_failed(const QString& file)
{
    step_failure& f = last_step_failure();
    if (!run_failed_ && !f.failed)
        f = {true, tool_.word, file};
    if (f.failed && f.word == tool_.word && !f.files.contains(file))
        f.files << file;
    run_failed_ = true;
}

void tool_window::run_finished(const QString& message, const QString& output_to_view)
{
    busy.reset(); // the run has ended: what it tells is read with the program usable
    // The button rests again, unless nothing came back after the last file (the run
    // loop's keep_last_stage): then it keeps the caption its writer last showed.
    if (!std::exchange(keep_last_stage_, false))
        show_caption_after_run();
    tell_summary(message);
    if (core::view_imposed && !output_to_view.isEmpty())
        show_output(output_to_view);
    if (tool_.script_step && recording())
        write_script();
    if (replaying() && core::wait_flag) {
        core::wait_flag = false;
        close();
    }
}

void tool_window::tell_summary(const QString& text)
{
    busy.reset(); // the run's work is over: its summary is read with the program usable
    // A replay runs unattended: its steps tell nothing. A tool that is no step tells the
    // user who opened it.
    if ((!replaying() || !tool_.script_step) && !text.isEmpty())
        ui::message(text);
}

void tool_window::show_stage(const QString& caption)
{
    if (auto* button = find<ui::bevel_button>("action_button")) {
        button->setText(caption);
        button->repaint();
    }
}

void tool_window::show_ready()
{
    show_stage(resting_caption_);
}

void tool_window::show_progress(int value, int maximum)
{
    if (tool_.progress_bar.isEmpty())
        return;
    if (auto* bar = find<ui::progress_bar>(tool_.progress_bar)) {
        // A new value repaints the bar by itself when the change shows: it is painted
        // here once, whether or not the change shows.
        bar->setUpdatesEnabled(false);
        bar->set_maximum(maximum);
        bar->set_value(value);
        bar->setUpdatesEnabled(true);
        bar->repaint();
    }
}

void tool_window::show_bar(qint64 value, qint64 maximum, bool visible)
{
    if (tool_.progress_bar.isEmpty())
        return;
    if (auto* bar = find<ui::progress_bar>(tool_.progress_bar)) {
        bar->setVisible(visible);
        if (value < 0)
            bar->repaint();
        else
            show_progress(static_cast<int>(value), static_cast<int>(std::max<qint64>(1, maximum)));
    }
}

void tool_window::show_current_file(const QString& path)
{
    if (tool_.current_file.isEmpty())
        return;
    if (auto* field = find<ui::text_field>(tool_.current_file)) {
        field->set_text(path);
        field->repaint();
    }
}

void tool_window::tell(const QString& text)
{
    ui::message(text);
}

bool tool_window::ask(const QString& question)
{
    return ui::ask_yes_no(question);
}

void tool_window::warn(const QString& text, const QString& file)
{
    if (text.isEmpty())
        return;
    // A replay runs unattended: the runner tells the step's warnings after the run.
    if (replaying() && tool_.script_step)
        step_warnings().append({tool_.word, file, text});
    else
        tell(text);
}

step_failure& last_step_failure()
{
    static step_failure failure;
    return failure;
}

QStringList& step_outputs_aside()
{
    static QStringList outputs;
    return outputs;
}

QList<step_warning>& step_warnings()
{
    static QList<step_warning> warnings;
    return warnings;
}

QString no_viewer_message(const QString& output)
{
    return "No viewer is set up on this computer for " + QFileInfo(output).fileName() + ", so it could not be shown.";
}

std::function<bool(const QString& pdf)>& own_pdf_viewer()
{
    static std::function<bool(const QString&)> viewer;
    return viewer;
}

void show_output(const QString& output)
{
    if (ui::open_in_viewer(output))
        return;
    const bool pdf = QFileInfo(output).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
    if (pdf && own_pdf_viewer() && own_pdf_viewer()(output))
        return;
    ui::message(no_viewer_message(output));
}

} // namespace toolkit
