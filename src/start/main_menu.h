#pragma once
// The start window: sets the program up (data folder, engine, preferences and
// the program-wide lists), offers the grid of tool buttons, the buttons that add
// non-tool steps to a script being recorded, the preferences, and QUIT.
#include <QString>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ui/ui.h"
#include "dialogs/defaults_window.h"
#include "toolkit/tool_registry.h"

class QAction;
class QMenuBar;

namespace engine {
class pdf_engine;
}

namespace start {

class main_menu : public ui::window {
public:
    main_menu();
    ~main_menu() override;
    static const std::vector<ui::control_record>& layout();

    // ---- controls ----
    ui::tab_panel* menu_panel() const { return tab_panel("menu_panel"); }
    /// A tool button by index; nullptr for an index the set lacks.
    ui::bevel_button* menu(int index) const { return find<ui::bevel_button>("menu", index); }
    ui::push_button* wait_button() const { return push_button("wait_button"); }
    ui::push_button* save_button() const { return push_button("save_button"); }
    ui::push_button* recall_button() const { return push_button("recall_button"); }
    ui::push_button* info_button() const { return push_button("info_button"); }
    ui::push_button* base_button() const { return push_button("base_button"); }
    ui::push_button* new_button() const { return push_button("new_button"); }
    ui::popup_menu* unit_menu() const { return popup("unit_menu"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::text_field* tolerance() const { return text_field("tolerance"); }
    ui::label* Label2() const { return label("Label2"); }
    ui::label* Label3() const { return label("Label3"); }
    ui::push_button* PushButton1() const { return push_button("PushButton1"); }
    ui::label* copyright_label() const { return label("copyright_label"); }
    /// The engine start-up thread: started by the open step, runs Thread1_Run once.
    std::thread& Thread1() { return thread1_; }
    ui::check_box* view_imposed_pdf() const { return check_box("view_imposed_pdf"); }
    ui::push_button* PushButton3() const { return push_button("PushButton3"); }
    ui::push_button* PushButton4() const { return push_button("PushButton4"); }
    QMenuBar* menu_bar() const { return menu_bar_; }
    // The items of the window's menu bar, each looked up there by its name.
    QAction* EditMenu() const { return menu_item("EditMenu"); }
    QAction* EditSelectAll() const { return menu_item("EditSelectAll"); }
    QAction* UntitledMenu0() const { return menu_item("UntitledMenu0"); }
    QAction* EditClear() const { return menu_item("EditClear"); }
    QAction* EditPaste() const { return menu_item("EditPaste"); }
    QAction* EditCopy() const { return menu_item("EditCopy"); }
    QAction* EditCut() const { return menu_item("EditCut"); }
    QAction* UntitledMenu1() const { return menu_item("UntitledMenu1"); }
    QAction* EditUndo() const { return menu_item("EditUndo"); }

    // ---- handlers ----
    void menu_Action(int index);
    void wait_button_Action();
    void save_button_Action();
    void recall_button_Action();
    void info_button_Action();
    void base_button_Action();
    void new_button_Action();
    void unit_menu_Change();
    void tolerance_TextChange();
    void PushButton1_Action();
    /// The engine start-up step, run on Thread1: makes the engine, opens the warm-up
    /// file on it (whatever the result) and hands the engine to the window, which
    /// stores it in shared_pdf and fills the font lists. Touches no control.
    void Thread1_Run();
    void view_imposed_pdf_Action();
    void PushButton3_Action();
    void PushButton4_Action();

    /// True when the user kept the open tools (the close is cancelled).
    bool close_app();
    /// Ends the program without asking anyone (the system asked it to end): every
    /// window closes, the preferences are left as they are on disk.
    void end_program();
    /// Arranges the tool grid and hides the recorder buttons.
    void do_variant();
    /// Shows or hides the six script-recorder buttons (the script window shows
    /// them when a recording starts).
    void show_recorder_buttons(bool shown);
    /// True once the engine start-up step has finished and the font lists are
    /// filled; tool buttons work from then on.
    bool engine_ready() const { return engine_ready_; }

protected:
    void wire() override;
    void Event_Open() override;
    bool Event_CancelClose() override;
    void Event_Close() override;

private:
    /// The menu or menu entry of that name on this window's menu bar; nullptr when none.
    QAction* menu_item(const QString& name) const;
    void start_engine();
    void engine_started(std::shared_ptr<engine::pdf_engine> engine, std::vector<std::string> families);
    /// The preferences set_up_program took, in this window's controls.
    void show_preferences();
    void record_message(const QString& word);
    void ask_for_wait();
    void write_script_text(bool load);
    void join_engine_thread();

    QMenuBar* menu_bar_ = nullptr;
    std::thread thread1_;
    std::filesystem::path warm_up_file_; // start_pdfo.pdf, set before Thread1 starts
    bool engine_ready_ = false;
    bool quitting_ = false;
    bool ending_unasked_ = false; // QUIT was answered Yes while a script ran: it closes when the run ends
};

/// The start window: the open one, or a new one made and opened.
main_menu* main_menu_instance();

/// Registers the windows of the tool buttons this library builds ("SET DEFAULTS").
inline void register_start_tools()
{
    toolkit::register_tool({"defaults", "SET DEFAULTS", [] { return dialogs::defaults_instance(); }});
}

} // namespace start
