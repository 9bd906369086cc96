#pragma once
// The "SCRIPTS" window: the library of scripts (choose, add, import, delete),
// recording, the editor of the chosen script (steps, parameters, description,
// export and rewrite), the files to run it on, how many go into one run, the
// script variables, Execute, and the hot folders.
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "script/hot_folders.h"
#include "script/runner.h"
#include "script/script_file.h"
#include "ui/ui.h"

namespace script {

/// Called when "Record Script" has started a recording: the start window turns
/// its SCRIPT button into "STOP SCRIPT" and shows its recorder buttons.
extern std::function<void()> recording_started;

class script_window : public ui::window {
public:
    script_window();
    static const std::vector<ui::control_record>& layout();

    // Controls.
    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::popup_menu* scripts() const { return popup("scripts"); }
    ui::push_button* add_button() const { return push_button("add_button"); }
    ui::text_field* new_script() const { return text_field("new_script"); }
    ui::list_box* sequence() const { return list_box("sequence"); }
    ui::push_button* execute_button() const { return push_button("execute_button"); }
    ui::push_button* delete_button() const { return push_button("delete_button"); }
    ui::bevel_button* record_button() const { return bevel_button("record_button"); }
    ui::list_box* file_list() const { return list_box("file_list"); }
    ui::push_button* PushButton4() const { return push_button("PushButton4"); }
    ui::push_button* PushButton3() const { return push_button("PushButton3"); }
    ui::push_button* PushButton2() const { return push_button("PushButton2"); }
    ui::push_button* PushButton1() const { return push_button("PushButton1"); }
    ui::push_button* PushButton5() const { return push_button("PushButton5"); }
    ui::list_box* params() const { return list_box("params"); }
    ui::bevel_button* write_script() const { return bevel_button("write_script"); }
    ui::push_button* import_button() const { return push_button("import_button"); }
    ui::push_button* PushButton6() const { return push_button("PushButton6"); }
    ui::bevel_button* modify_script() const { return bevel_button("modify_script"); }
    ui::push_button* PushButton8() const { return push_button("PushButton8"); }
    ui::push_button* PushButton7() const { return push_button("PushButton7"); }
    ui::label* no_files_label() const { return label("no_files_label"); }
    ui::text_field* no_files() const { return text_field("no_files"); }
    ui::label* c_script_label() const { return label("c_script_label"); }
    ui::text_field* c_script() const { return text_field("c_script"); }
    ui::push_button* PushButton9() const { return push_button("PushButton9"); }
    ui::bevel_button* mod_params() const { return bevel_button("mod_params"); }
    ui::text_area* description() const { return text_area("description"); }
    ui::list_box* var_list() const { return list_box("var_list"); }
    ui::push_button* PushButton10() const { return push_button("PushButton10"); }
    ui::push_button* help_button() const { return push_button("help_button"); }
    ui::label* copyright_label() const { return label("copyright_label"); }
    ui::timer* check_input() const { return timer("check_input"); }

    // Fields.
    QStringList script_array;
    QStringList seq_name;
    QStringList seq_params;
    int old_sequence = -1;
    int crow = 0;
    int scrow = 0;
    hot_folder_cycle hot{hot_folder_paths::on_desktop()};

    // The list of scripts and the editor's loader.
    void get_scripts();
    void scripts_Change();
    void load_script();
    /// The chosen script's name; empty while "Select a Script" is chosen.
    QString chosen_script() const;

    // Files, variables and Execute.
    void PushButton4_Action();
    void file_list_DropObject(const QStringList& files);
    bool file_list_CellClick(int row, int column);
    void PushButton3_Action();
    void PushButton2_Action();
    void PushButton1_Action();
    void PushButton5_Action();
    void file_list_Change();
    void no_files_TextChange();
    bool var_list_CellClick(int row, int column);
    void execute_button_Action();
    /// Execute: the chosen script over the file list; the result of the runs.
    execute_result do_script();
    /// Appends a row for a file (name, full path).
    void add_file(const QString& path);

    // Hot folders.
    void PushButton10_Action();
    void check_input_Action();
    void hot_action();

    // The library.
    void new_script_TextChange();
    void add_button_Action();
    void import_button_Action();
    void delete_button_Action();
    void PushButton9_Action();
    void PushButton6_Action();

    // Recording.
    void record_button_Action();

    // The editor.
    bool sequence_CellClick(int row, int column);
    bool sequence_HeaderPressed(int column);
    bool params_CellClick(int row, int column);
    void params_CellTextChange(int row, int column);
    void description_TextChange();
    void mod_params_Action();
    void PushButton8_Action();
    void PushButton7_Action();
    void modify_script_Action();
    void write_script_Action();

    void help_button_Action();

    /// True while Execute or a hot-folder cycle runs.
    bool running() const { return running_; }
    /// Switches the hot folders off and closes the window once the run at work
    /// (Execute or a hot-folder cycle) has ended with its file, then calls `then`; at
    /// once when nothing runs.
    void close_when_idle(const std::function<void()>& then = {});

protected:
    void wire() override;
    void Event_Open() override;
    void Event_Close() override;
    /// The close box during a run: the window closes when the run has ended.
    bool Event_CancelClose() override;

private:
    void update_execute();
    void mark_pending_edit();
    void show_description();
    void chain_to(const execute_request& request);
    QList<script_step> editor_steps() const;
    void select_script(const QString& name);

    void run_ended();

    bool running_ = false;
    bool close_pending_ = false;
    std::vector<std::function<void()>> after_close_;
    bool loading_ = false;
    int shown_step_ = -1; // the step whose items the parameter list holds
};

/// The script window's one instance: the open one, or a new one.
script_window* script_instance();

} // namespace script
