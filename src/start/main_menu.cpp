#include "start/main_menu.h"

#include <QCoreApplication>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QResizeEvent>
#include <QTabBar>
#include <QSaveFile>
#include <filesystem>

#include "core/file_types.h"
#include "core/program_state.h"
#include "core/script_values.h"
#include "core/shared_stock.h"
#include "dialogs/defaults_file.h"
#include "dialogs/defaults_window.h"
#include "dialogs/input_dialogs.h"
#include "engine/loader_tables.h"
#include "engine/pdf_engine.h"
#include "pdfreader/filters.h"
#include "script/script_window.h"
#include "start/menu_bar.h"
#include "start/preferences.h"
#include "start/script_code.h"
#include "start/start_files.h"
#include "start/tool_grid.h"
#include "toolkit/tool_registry.h"
#include "ui/window_order.h"

namespace start {

namespace {

// Where each tool button is created (the arrangement of do_variant puts the
// members of the tool order at the same places).
struct button_place {
    int index, left, top;
};

const button_place button_places[] = {
    {101, 535, 480}, {102, 85, 150},  {103, 235, 150}, {104, 385, 150}, {105, 535, 150}, {106, 685, 205},
    {107, 385, 260}, {108, 535, 260}, {109, 85, 205},  {110, 385, 205}, {111, 85, 260},  {112, 235, 260},
    {113, 85, 315},  {114, 535, 205}, {115, 685, 480}, {116, 535, 95},  {117, 235, 315}, {118, 685, 260},
    {119, 685, 150}, {120, 385, 315}, {123, 535, 315}, {125, 235, 370}, {126, 85, 370},  {127, 685, 370},
    {128, 685, 315}, {129, 535, 370}, {130, 85, 425},  {131, 235, 205}, {132, 385, 370}, {133, 535, 425},
    {134, 235, 425}, {135, 385, 425}, {199, 385, 480}, {200, 685, 95},
};

const int tool_order[] = {102, 103, 104, 105, 119, 109, 131, 110, 114, 106, 111, 112, 107, 108, 118,
                          113, 117, 120, 123, 128, 126, 125, 132, 129, 127, 130, 134, 135, 133};

const QColor script_blue(0, 0, 255);

// Renames a page of a tab panel, keeping the page and the controls on it
// (set_captions makes new pages).
void set_tab_caption(ui::tab_panel* panel, int page, const QString& caption)
{
    auto* bar = panel->findChild<QTabBar*>();
    if (bar == nullptr || page >= bar->count())
        return;
    bar->setTabText(page, caption);
    QResizeEvent resized(panel->size(), panel->size()); // the strip and its mask follow
    QCoreApplication::sendEvent(panel, &resized);
}

} // namespace

main_menu::main_menu()
{
    build({.title = "Vexa PDF PRO Utilities", .width = 900, .height = 600}, layout());
    menu_bar_ = MenuBar1_instance().attach_to(frame());
}

main_menu::~main_menu()
{
    join_engine_thread();
}

QAction* main_menu::menu_item(const QString& name) const
{
    if (menu_bar_ == nullptr)
        return nullptr;
    for (QAction* menu_action : menu_bar_->actions()) {
        QMenu* menu = menu_action->menu();
        if (menu == nullptr)
            continue;
        if (menu->objectName() == name)
            return menu_action;
        for (QAction* entry : menu->actions())
            if (entry->objectName() == name)
                return entry;
    }
    return nullptr;
}

const std::vector<ui::control_record>& main_menu::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    static const std::vector<ui::control_record> rows = [] {
        const QString panel = "menu_panel";
        std::vector<ui::control_record> r;
        r.push_back(record(kind::tab_panel, "menu_panel", 47, 46, 800, 508).items({"Vexa PDF PRO Utilities"}));
        for (const button_place& p : button_places) {
            auto row = record(kind::bevel_button, "menu", p.left, p.top, 125, 40)
                           .member(p.index)
                           .caption(tool_button_at(p.index)->caption)
                           .inside(panel);
            if (p.index == 199)
                row.font(0, true).color(script_blue);
            row.no_focus();
            r.push_back(row);
        }
        r.push_back(record(kind::push_button, "wait_button", 322, 526, 60, 20).caption("WAIT").inside(panel));
        r.push_back(record(kind::push_button, "save_button", 386, 526, 60, 20).caption("SAVE").inside(panel));
        r.push_back(record(kind::push_button, "recall_button", 450, 526, 63, 20).caption("RECALL").inside(panel));
        r.push_back(record(kind::push_button, "info_button", 257, 526, 60, 20).caption("INFO").inside(panel));
        r.push_back(record(kind::push_button, "base_button", 516, 526, 60, 20).caption("BASE").inside(panel));
        r.push_back(record(kind::push_button, "new_button", 581, 526, 60, 20).caption("NEW").inside(panel));
        r.push_back(record(kind::popup_menu, "unit_menu", 122, 106, 63, 20)
                        .items({"mm", "in", "cm"})
                        .selected(0)
                        .inside(panel));
        r.push_back(record(kind::label, "Label1", 76, 106, 39, 20).caption("Units").align(align::right).inside(panel));
        r.push_back(
            record(kind::text_field, "tolerance", 287, 106, 36, 22).caption("0").align(align::right).inside(panel));
        r.push_back(record(kind::label, "Label2", 188, 106, 96, 20)
                        .caption("Size Tolerance")
                        .align(align::right)
                        .inside(panel));
        r.push_back(record(kind::label, "Label3", 328, 106, 44, 20).caption("points").align(align::left).inside(panel));
        r.push_back(record(kind::push_button, "PushButton1", 748, 22, 100, 20).caption("QUIT").font(0, true));
        r.push_back(record(kind::label, "copyright_label", 705, 560, 141, 20).align(align::right));
        r.push_back(record(kind::check_box, "view_imposed_pdf", 47, 566, 147, 20).caption("View Imposed PDF"));
        r.push_back(record(kind::push_button, "PushButton3", 297, 566, 80, 20).caption("Write"));
        r.push_back(record(kind::push_button, "PushButton4", 389, 566, 80, 20).caption("Load"));
        return r;
    }();
    return rows;
}

void main_menu::wire()
{
    for (const tool_button& b : tool_buttons()) {
        const int index = b.index;
        menu(index)->on_action = [this, index] { menu_Action(index); };
    }
    wait_button()->on_action = [this] { wait_button_Action(); };
    save_button()->on_action = [this] { save_button_Action(); };
    recall_button()->on_action = [this] { recall_button_Action(); };
    info_button()->on_action = [this] { info_button_Action(); };
    base_button()->on_action = [this] { base_button_Action(); };
    new_button()->on_action = [this] { new_button_Action(); };
    unit_menu()->on_change = [this] { unit_menu_Change(); };
    tolerance()->on_text_change = [this] { tolerance_TextChange(); };
    tolerance()->setFocusPolicy(Qt::ClickFocus); // the Tab key passes it by
    menu(200)->setFocusPolicy(Qt::StrongFocus);   // PDF VIEW: the one tool button Tab stops at
    PushButton1()->on_action = [this] { PushButton1_Action(); };
    PushButton1()->setAutoDefault(false);
    view_imposed_pdf()->on_action = [this] { view_imposed_pdf_Action(); };
    PushButton3()->on_action = [this] { PushButton3_Action(); };
    PushButton4()->on_action = [this] { PushButton4_Action(); };
}

// ---- start-up -----------------------------------------------------------------------

void main_menu::Event_Open()
{
    if (core::copyright_text.isEmpty())
        core::copyright_text = QString::fromUtf8("\u00a9 2026 Vexa Software");
    copyright_label()->set_text(core::copyright_text);
    core::product_name = "Vexa PDF PRO";
    core::version_text = core::app().version_numbers_text();
    core::bitness_text = " - 64 Bit";
    const QString title = window_title();
    frame()->setWindowTitle(title);
    set_tab_caption(menu_panel(), 0, title);

    // The program-wide values first (the font families follow when the engine has
    // started: engine_started), then this window's controls.
    // Whether this copy may run is known first: a second copy leaves the data folder of the
    // one that runs as it is (only the folder itself is made, to hold the lock).
    if (!QDir().mkpath(data_folder())) {
        ui::message("Unable to install application.");
        close();
        return;
    }
    if (!hold_data_folder(data_folder())) {
        ui::message(already_running_message());
        close();
        return;
    }
    if (!set_up_program(data_folder())) {
        ui::message("Unable to install application.");
        close();
        return;
    }
    start_engine();
    show_preferences();
    unit_menu()->delete_all_rows();
    for (const QString& u : core::unit_names)
        unit_menu()->add_row(u);
    unit_menu()->set_list_index(int(core::unit_names.indexOf(core::pref_unit)));
    do_variant();
}

void main_menu::start_engine()
{
    warm_up_file_ = core::start_pdf_file.toStdString();
    thread1_ = std::thread([this] { Thread1_Run(); });
}

void main_menu::Thread1_Run()
{
    // The worker makes the engine, opens the warm-up file on it and reads the font
    // families; it hands both to the user-interface thread, which stores the engine
    // in shared_pdf and fills the font lists. No widget and no program-wide value is
    // touched from here; the window outlives the thread (it waits for it when it goes).
    auto engine = std::make_shared<engine::pdf_engine>();
    engine->open_import_file(warm_up_file_, 0, "");
    std::vector<std::string> families = engine::pdf_engine::system_font_families();
    QMetaObject::invokeMethod(
        this,
        [this, engine, families = std::move(families)]() mutable {
        engine_started(std::move(engine), std::move(families));
        },
        Qt::QueuedConnection);
    // The start-up is over: the loader's tables, read while the libraries were
    // loaded, and the code only the start-up ran go back to the system.
    engine::release_start_up_code();
}

void main_menu::join_engine_thread()
{
    if (thread1_.joinable())
        thread1_.join();
}

void main_menu::engine_started(std::shared_ptr<engine::pdf_engine> engine, std::vector<std::string> families)
{
    join_engine_thread();
    core::shared_pdf = std::move(engine);
    take_font_families(families);
    engine_ready_ = true;
    for (const tool_button& b : tool_buttons())
        menu(b.index)->setEnabled(has_tool_button(b.tool));
}

void main_menu::do_variant()
{
    for (int i = 101; i <= 131; ++i)
        if (ui::bevel_button* b = menu(i))
            b->setVisible(false);
    int left = 85, top = 150;
    for (int index : tool_order) {
        ui::bevel_button* b = menu(index);
        b->setVisible(true);
        b->move(left - 47, top - 46); // window coordinates less the panel's origin
        left += 150;
        if (left > 700) {
            left = 85;
            top += 55;
        }
    }
    menu(101)->setVisible(true);
    menu(101)->move(535 - 47, 480 - 46);
    menu(116)->setVisible(true);
    menu(115)->setVisible(true);
    menu(115)->move(685 - 47, 480 - 46);
    show_recorder_buttons(false);
    // No tool opens before the engine has started.
    for (const tool_button& b : tool_buttons())
        menu(b.index)->setEnabled(false);
}

void main_menu::show_recorder_buttons(bool shown)
{
    for (ui::push_button* b :
         {info_button(), wait_button(), save_button(), recall_button(), base_button(), new_button()})
        b->setVisible(shown);
}

// ---- preferences -----------------------------------------------------------------------

void main_menu::show_preferences()
{
    // The tolerance as typed in the file (set_up_program took its value).
    const std::optional<preferences> p = start::read_preferences(core::pref_file);
    if (p)
        tolerance()->set_text(p->tolerance_text);
    core::tolerance = core::saved_tolerance;
    view_imposed_pdf()->set_value(core::view_imposed);
}

void main_menu::unit_menu_Change()
{
    const QString chosen = unit_menu()->text();
    if (chosen != core::pref_unit && !core::open_windows.isEmpty()) {
        ui::message("Please close all open windows before changing units.");
        unit_menu()->set_list_index(int(core::unit_names.indexOf(core::pref_unit)));
        return;
    }
    if (!chosen.isEmpty())
        core::pref_unit = chosen;
}

void main_menu::tolerance_TextChange()
{
    core::tolerance = tolerance_value(tolerance()->text());
}

void main_menu::view_imposed_pdf_Action()
{
    core::view_imposed = view_imposed_pdf()->value();
}

// ---- closing ----------------------------------------------------------------------------

bool main_menu::close_app()
{
    if (core::open_windows.isEmpty())
        return false;
    if (!quitting_ && !core::ask_yes_no("There are Open Windows. Do you wish to close them and logout?"))
        return true;
    if (auto* scripts = ui::existing_instance<script::script_window>(); scripts != nullptr && scripts->running()) {
        // A script is at work on a file (Execute, or a hot-folder cycle): it ends that
        // file first, then everything closes as answered.
        quitting_ = true;
        QPointer<main_menu> self(this);
        scripts->close_when_idle([self] {
            if (self && self->alive())
                self->PushButton1_Action();
        });
        return true;
    }
    quitting_ = false;
    for (qsizetype i = core::open_windows.size() - 1; i >= 0; --i) {
        if (i >= core::open_windows.size())
            continue;
        const QString tool = core::open_windows[i];
        ui::window* w = tool_window_of(tool);
        if (w == nullptr || w->is_closed()) {
            core::open_windows.removeAt(i); // nothing left to close
            continue;
        }
        // As by its close box: a window with unsaved changes may ask and stay.
        w->frame()->close();
    }
    // A tool that chose to stay open keeps the program running.
    return !core::open_windows.isEmpty();
}

void main_menu::end_program()
{
    ending_unasked_ = true;
    for (qsizetype i = core::open_windows.size() - 1; i >= 0; --i) {
        if (i >= core::open_windows.size())
            continue;
        ui::window* w = tool_window_of(core::open_windows[i]);
        if (w == nullptr || w->is_closed())
            core::open_windows.removeAt(i);
        else
            w->close();
    }
    close();
}

void main_menu::PushButton1_Action()
{
    if (!close_app())
        close();
}

bool main_menu::Event_CancelClose()
{
    return close_app();
}

void main_menu::Event_Close()
{
    const bool changed = !ending_unasked_ && (core::pref_unit != core::saved_pref_unit ||
                         view_imposed_pdf()->value() != core::saved_view_imposed ||
                         core::tolerance != core::saved_tolerance ||
                         core::shared_jobs_volume != core::saved_shared_jobs_volume ||
                         core::shared_stock_folder != core::saved_shared_stock_folder);
    if (changed)
        core::save_prefs_answer = core::ask_yes_no("Save Preferences ?");
    if (changed && core::save_prefs_answer) {
        preferences p;
        p.unit = core::pref_unit;
        p.tolerance = core::tolerance;
        p.tolerance_text = tolerance()->text();
        p.view_imposed = view_imposed_pdf()->value();
        // The shared stock's place is kept where it is not the default.
        if (core::shared_jobs_volume != core::default_shared_jobs_volume)
            p.shared_jobs_volume = core::shared_jobs_volume;
        if (core::shared_stock_folder != core::default_shared_stock_folder)
            p.shared_stock_folder = core::shared_stock_folder;
        if (!write_preferences(core::pref_file, p))
            ui::message("Unable to save " + QFileInfo(core::pref_file).fileName());
    }
    join_engine_thread();
    release_data_folders();
}

// ---- tool buttons -------------------------------------------------------------------------

void main_menu::menu_Action(int index)
{
    pdf_reader::clear_filter_warned();
    if (!engine_ready_)
        return;
    if (index == 199 && menu(199)->text() != "SCRIPT") {
        // Ends the recording.
        core::script_mode.clear();
        bool stored = true;
        QString file;
        if (core::script_file_out) {
            file = QFileInfo(core::script_file_out->path()).fileName();
            stored = core::script_file_out->close();
            core::script_file_out.reset();
        }
        show_recorder_buttons(false);
        menu(199)->setText("SCRIPT");
        menu(199)->set_text_color(script_blue);
        // The steps recorded are written when the recording ends; a file that cannot take
        // them leaves the script as it was, and the user is told.
        if (!stored)
            ui::message("Unable to save script file " + file);
        return;
    }
    const tool_button* b = tool_button_at(index);
    if (b == nullptr)
        return;
    open_tool(b->tool);
}

// ---- script-recorder buttons ----------------------------------------------------------------

void main_menu::record_message(const QString& word)
{
    // Whichever button closes the dialog, the step is recorded: after CANCEL with the
    // message the text held before.
    ui::run_modal(*dialogs::get_user_input_instance());
    if (!core::script_file_out)
        return;
    core::script_file_out->write_line(word);
    // The text area's line breaks count as the pairs of carriage return and line feed
    // that the script's "|" stands for, so a blank line keeps its "||"; a carriage
    // return of its own is one character, as the conversion takes it.
    QString typed = core::user_text;
    typed.replace("\r\n", "\n").replace("\n", "\r\n");
    core::user_text = dialogs::message_to_script_line(typed);
    core::script_file_out->write_line(core::user_text);
}

void main_menu::ask_for_wait()
{
    if (core::ask_yes_no("Wait for user input ?"))
        wait_button()->push();
}

void main_menu::wait_button_Action()
{
    if (core::script_mode == "r")
        core::wait_flag = true;
    else if (core::script_mode == "n")
        record_message("wait");
}

void main_menu::info_button_Action()
{
    if (core::script_mode == "n")
        record_message("info");
}

void main_menu::save_button_Action()
{
    if (core::script_mode == "r") {
        core::saved_files.append(core::input_files);
        core::input_files.clear();
    } else if (core::script_mode == "n") {
        if (core::script_file_out)
            core::script_file_out->write_line("save");
        ask_for_wait();
    }
}

void main_menu::recall_button_Action()
{
    if (core::script_mode == "r") {
        core::input_files = core::saved_files + core::input_files;
        core::saved_files.clear();
        core::wait_flag = false;
    } else if (core::script_mode == "n") {
        if (core::script_file_out)
            core::script_file_out->write_line("recall");
        ask_for_wait();
    }
}

void main_menu::base_button_Action()
{
    if (core::script_mode == "r") {
        // With no base file there is nothing to put in front.
        if (!core::base_file.isEmpty())
            core::input_files.prepend(core::base_file);
        core::wait_flag = false;
    } else if (core::script_mode == "n") {
        if (core::script_file_out)
            core::script_file_out->write_line("base");
        ask_for_wait();
    }
}

void main_menu::new_button_Action()
{
    if (core::script_mode == "r") {
        if (!core::input_files.isEmpty())
            core::base_file = core::input_files.first();
        core::wait_flag = false;
    } else if (core::script_mode == "n") {
        if (core::script_file_out)
            core::script_file_out->write_line("new");
    }
}

// ---- script code generator ------------------------------------------------------------------

void main_menu::write_script_text(bool load)
{
    // The window directly behind the start window.
    ui::window* target = nullptr;
    for (ui::window* w : ui::windows_front_to_back())
        if (w != this) {
            target = w;
            break;
        }
    if (target == nullptr)
        return;
    const QString title = target->frame()->windowTitle();
    const QString path = ui::save_file({.types = core::dialog_types(core::text_file_type().name),
                                        .default_name = title + (load ? "_loadscript" : "_writescript")});
    if (path.isEmpty())
        return;
    const std::vector<code_control> controls = code_controls(*target);
    const QStringList lines = load ? load_script_code(controls) : write_script_code(controls);
    QString text;
    for (const QString& line : lines)
        text += line + "\r\n";
    if (!dialogs::write_text_file(path, text))
        ui::message("Unable to save " + QFileInfo(path).fileName());
}

void main_menu::PushButton3_Action()
{
    write_script_text(false);
}

void main_menu::PushButton4_Action()
{
    write_script_text(true);
}

main_menu* main_menu_instance()
{
    return ui::instance<main_menu>();
}

} // namespace start
