/*
 * Drives the script window: it lists the script files, shows and edits the steps of the chosen
 * one, runs it on listed files or on files from hot folders, and starts recordings. Choosing a
 * menu row runs scripts_Change, which calls load_script to fill seq_name and seq_params, two lists
 * that share their indexes with the step list on screen. Edits travel in two stages:
 * mod_params_Action puts the shown rows back into seq_params, and modify_script_Action writes the
 * steps to the file and loads it again. running_ bars a second run and postpones closing until
 * run_ended.
 */
#include "script/script_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QMouseEvent>
#include <QSaveFile>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

#include "core/file_types.h"
#include "core/program_state.h"
#include "core/saved_file.h"
#include "core/text_helpers.h"
#include "dialogs/help_window.h"
#include "dialogs/input_dialogs.h"
#include "script/script_file.h"
#include "toolkit/script_record.h"
#include "ui/focus_order.h"

namespace script {

// Hook for the code that carries on once recording is set up. It may be empty, and
// record_button_Action calls it after the path, the stream and the mode are in place, just before
// this window closes.
std::function<void()> recording_started;

namespace {

const QColor red(255, 0, 0);
const QColor black(0, 0, 0);
// Stands in the description field when a script has no description line. modify_script_Action
// compares the field with this same text to decide that no line is written, so both uses must
// share the constant.
const QString no_description = "No description available";

/// A press in the step list below its last row is a click on row -1: the editor
/// remembers it as the row last clicked and may show the description; then the list
/// handles the press as usual.
class click_below_rows : public QObject {
public:
    // The list is the parent, so the filter created in wire() without a kept pointer is deleted
    // together with it.
    click_below_rows(ui::list_box* list, std::function<void(int column)> clicked)
        : QObject(list), list_(list), clicked_(std::move(clicked))
    {
        // Mouse presses on an item view arrive at its viewport, so a filter on the list itself
        // would not see them.
        list->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
            // columnAt gives -1 to the right of the last column; max turns that into column 0.
            if (!list_->indexAt(pos).isValid())
                clicked_(std::max(0, list_->columnAt(pos.x())));
        }
        return false;
    }

private:
    ui::list_box* list_;
    std::function<void(int column)> clicked_;
};

} // namespace

script_window::script_window()
{
    build({.title = "SCRIPTS", .width = 900, .height = 600}, layout());
    ui::attach_menu_bar(frame());
}

const std::vector<ui::control_record>& script_window::layout()
{
    using ui::kind;
    using ui::record;
    static const std::vector<ui::control_record> rows = [] {
        const QString page = "TabPanel1";
        std::vector<ui::control_record> r;
        r.push_back(record(kind::tab_panel, "TabPanel1", 55, 20, 800, 525).items({"SCRIPTS"}));
        r.push_back(record(kind::popup_menu, "scripts", 85, 113, 182, 20)
                        .items({"Select a Script"})
                        .selected(0)
                        .inside(page, 1));
        r.push_back(
            record(kind::push_button, "add_button", 279, 81, 80, 20).caption("Add Script").disabled().inside(page, 1));
        r.push_back(record(kind::text_field, "new_script", 85, 80, 182, 22).inside(page, 1));
        r.push_back(record(kind::list_box, "sequence", 85, 152, 182, 195).caption("Script Sequence").inside(page, 1));
        // Wider than the form's 268 pixels, to the panel's edge, so that the longest
        // caption ("Execute Script - 12 Files, 10 files at a time.") keeps a margin.
        r.push_back(record(kind::push_button, "execute_button", 538, 370, 310, 20)
                        .caption("Execute Script")
                        .font(0, true)
                        .disabled()
                        .inside(page, 1));
        r.push_back(record(kind::push_button, "delete_button", 279, 113, 80, 20).caption("Delete").inside(page, 1));
        r.push_back(record(kind::bevel_button, "record_button", 85, 362, 182, 40)
                        .caption("Record Script")
                        .font(0, true)
                        .color(red)
                        .disabled()
                        .inside(page, 1));
        // The name column is 250 pixels wide; the path column, without a heading, has the rest.
        auto files = record(kind::list_box, "file_list", 538, 184, 267, 163)
                         .caption("Files to Process\t")
                         .accepts(core::drop_extensions(core::pdf_file_type().name + ";" +
                                                        core::jpeg_file_type().name))
                         .inside(page, 1);
        // Column 0 shows the file name and column 1 holds the full path, which is what do_script
        // and hot_action read.
        files.column_count = 2;
        files.column_widths = "250,15"; // the path column: what the name column leaves inside the frame
        r.push_back(files);
        r.push_back(record(kind::push_button, "PushButton4", 538, 152, 267, 20)
                        .caption("Select files to Process")
                        .inside(page, 1));
        r.push_back(record(kind::push_button, "PushButton3", 813, 259, 30, 20).caption("v").inside(page, 1));
        r.push_back(record(kind::push_button, "PushButton2", 813, 227, 30, 20).caption("^").inside(page, 1));
        r.push_back(record(kind::push_button, "PushButton1", 813, 195, 30, 20).caption("-").inside(page, 1));
        r.push_back(record(kind::push_button, "PushButton5", 813, 151, 30, 20).caption("C").inside(page, 1));
        auto params =
            record(kind::list_box, "params", 271, 152, 250, 195).caption("Parameter\tValues").hidden().inside(page, 1);
        params.column_count = 2;
        params.column_widths = "75,175";
        r.push_back(params);
        r.push_back(record(kind::bevel_button, "write_script", 85, 462, 182, 38)
                        .caption("Export Script")
                        .font(0, true)
                        .disabled()
                        .inside(page, 1));
        r.push_back(
            record(kind::push_button, "import_button", 371, 81, 80, 20).caption("Import").disabled().inside(page, 1));
        r.push_back(record(kind::push_button, "PushButton6", 58, 173, 25, 20).caption("X").inside(page, 1));
        r.push_back(record(kind::bevel_button, "modify_script", 85, 414, 182, 40)
                        .caption("Modify Existing Script")
                        .font(0, true)
                        .color(red)
                        .disabled()
                        .inside(page, 1));
        r.push_back(record(kind::push_button, "PushButton8", 58, 208, 25, 20).caption("^").inside(page, 1));
        r.push_back(record(kind::push_button, "PushButton7", 58, 233, 25, 20).caption("v").inside(page, 1));
        r.push_back(record(kind::label, "no_files_label", 725, 424, 88, 20)
                        .caption("files at a time")
                        .disabled()
                        .inside(page, 1));
        r.push_back(record(kind::text_field, "no_files", 685, 424, 28, 22).disabled().inside(page, 1));
        r.push_back(record(kind::label, "c_script_label", 563, 402, 90, 20)
                        .caption("Continue with")
                        .disabled()
                        .inside(page, 1));
        r.push_back(record(kind::text_field, "c_script", 537, 424, 141, 22).disabled().inside(page, 1));
        r.push_back(
            record(kind::push_button, "PushButton9", 371, 113, 156, 20).caption("Delete all Scripts").inside(page, 1));
        r.push_back(record(kind::bevel_button, "mod_params", 271, 362, 250, 40)
                        .caption("Modify Params")
                        .font(0, true)
                        .disabled()
                        .inside(page, 1));
        // Takes the same place as the "params" list, 250 wide at 271, 152; show_description and
        // sequence_CellClick show one and hide the other.
        r.push_back(record(kind::text_area, "description", 271, 152, 250, 197).hidden().inside(page, 1));
        auto vars = record(kind::list_box, "var_list", 271, 414, 250, 114).caption("Key\tValue").inside(page, 1);
        vars.column_count = 2;
        vars.column_widths = "80,170";
        r.push_back(vars);
        r.push_back(
            record(kind::push_button, "PushButton10", 584, 113, 164, 20).caption("Enable Hot Folders").inside(page, 1));
        r.push_back(record(kind::push_button, "help_button", 785, 19, 50, 20).caption("HELP"));
        r.push_back(record(kind::label, "copyright_label", 705, 560, 141, 20).align(ui::align::right));
        r.push_back(record(kind::timer, "check_input").runs(ui::timer_mode::off, 1000));
        return r;
    }();
    return rows;
}

void script_window::wire()
{
    scripts()->on_change = [this] { scripts_Change(); };
    add_button()->on_action = [this] { add_button_Action(); };
    new_script()->on_text_change = [this] { new_script_TextChange(); };
    sequence()->on_cell_click = [this](int row, int column, int, int) { return sequence_CellClick(row, column); };
    sequence()->on_header_pressed = [this](int column) { sequence_HeaderPressed(column); };
    new click_below_rows(sequence(), [this](int column) { sequence_CellClick(-1, column); });
    execute_button()->on_action = [this] { execute_button_Action(); };
    delete_button()->on_action = [this] { delete_button_Action(); };
    record_button()->on_action = [this] { record_button_Action(); };
    file_list()->on_drop_object = [this](const QStringList& files) { file_list_DropObject(files); };
    file_list()->on_cell_click = [this](int row, int column, int, int) { return file_list_CellClick(row, column); };
    file_list()->on_change = [this] { file_list_Change(); };
    PushButton4()->on_action = [this] { PushButton4_Action(); };
    PushButton3()->on_action = [this] { PushButton3_Action(); };
    PushButton2()->on_action = [this] { PushButton2_Action(); };
    PushButton1()->on_action = [this] { PushButton1_Action(); };
    PushButton5()->on_action = [this] { PushButton5_Action(); };
    params()->on_cell_click = [this](int row, int column, int, int) { return params_CellClick(row, column); };
    params()->on_cell_text_change = [this](int row, int column) { params_CellTextChange(row, column); };
    write_script()->on_action = [this] { write_script_Action(); };
    import_button()->on_action = [this] { import_button_Action(); };
    PushButton6()->on_action = [this] { PushButton6_Action(); };
    modify_script()->on_action = [this] { modify_script_Action(); };
    PushButton8()->on_action = [this] { PushButton8_Action(); };
    PushButton7()->on_action = [this] { PushButton7_Action(); };
    no_files()->on_text_change = [this] { no_files_TextChange(); };
    PushButton9()->on_action = [this] { PushButton9_Action(); };
    mod_params()->on_action = [this] { mod_params_Action(); };
    description()->on_text_change = [this] { description_TextChange(); };
    var_list()->on_cell_click = [this](int row, int column, int, int) { return var_list_CellClick(row, column); };
    PushButton10()->on_action = [this] { PushButton10_Action(); };
    help_button()->on_action = [this] { help_button_Action(); };
    check_input()->on_action = [this] { check_input_Action(); };
    // A long path shows its start and its file name, the middle left out.
    file_list()->setTextElideMode(Qt::ElideMiddle);
    // The path column is as narrow as the name column leaves it: no wider minimum, no stretch.
    file_list()->horizontalHeader()->setMinimumSectionSize(0);
    file_list()->horizontalHeader()->setStretchLastSection(false);
    file_list()->set_column_widths(file_list()->record().column_widths);
    // Only the parameter list can be scrolled sideways and have its columns widened; the
    // description shows no scroll bars.
    for (ui::list_box* list : {sequence(), file_list(), var_list()})
        list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    params()->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    description()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    description()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The Escape key removes the selected step, as "X" does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), frame());
    connect(escape, &QShortcut::activated, this, [this] { dispatch([this] { PushButton6()->push(); }); });
    // The four large buttons are tab stops too; the description, made late, is reached
    // by Tab right after Import.
    for (QWidget* w : std::initializer_list<QWidget*>{record_button(), write_script(), modify_script(), mod_params()})
        w->setFocusPolicy(Qt::TabFocus);
    ui::set_focus_order({import_button(), description(), PushButton6()});
}

void script_window::Event_Open()
{
    copyright_label()->set_text(core::copyright_text);
    for (QWidget* w : std::initializer_list<QWidget*>{execute_button(), modify_script(), c_script_label(), c_script(),
                                                      no_files(), no_files_label()})
        w->setEnabled(false);
    // Choosing row 0 at the end of this call runs scripts_Change, which resets the controls tied
    // to a script. The lines below also cover what that handler leaves alone, such as the params
    // list, the two buttons for new names and the timer.
    get_scripts();
    params()->setVisible(false);
    description()->setVisible(false);
    old_sequence = -1;
    write_script()->setVisible(true);
    add_button()->setEnabled(false);
    import_button()->setEnabled(false);
    mod_params()->setEnabled(false);
    check_input()->set_mode(ui::timer_mode::off);
}

void script_window::Event_Close()
{
    core::open_windows.removeAll("script");
    dialogs::close_help("script");
}

script_window* script_instance()
{
    return ui::instance<script_window>();
}

void script_window::help_button_Action()
{
    dialogs::show_help("script");
}

// ---- the list of scripts and the loader -------------------------------------------------

void script_window::get_scripts()
{
    core::scripts_folder = scripts_folder_path();
    // script_array and the menu are refilled together: row 0 is the prompt, so script_array[i]
    // belongs to menu row i + 1. select_script counts on that offset.
    script_array.clear();
    scripts()->delete_all_rows();
    scripts()->add_row("Select a Script");
    // Every item of the folder, hidden ones too.
    for (const QString& item : QDir(core::scripts_folder)
                                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::Name)) {
        // Cuts the four characters of ".sts": "cards.sts" has 9, so 5 are kept. The lower bound
        // matters because left() with a negative count returns the whole string.
        const QString name = item.left(std::max<qsizetype>(0, item.size() - 4)); // a shorter name leaves nothing
        scripts()->add_row(name);
        script_array << name;
    }
    scripts()->set_list_index(0); // the menu had no row chosen: this runs scripts_Change
}

QString script_window::chosen_script() const
{
    const int row = scripts()->list_index();
    // Row 0 is the prompt; it and a negative index give an empty name, which callers test to see
    // that no script is chosen.
    return row >= 1 ? scripts()->row(row) : QString();
}

void script_window::scripts_Change()
{
    sequence()->delete_all_rows();
    params()->delete_all_rows();
    // The params rows are gone, so no step owns them; a leftover index would let mod_params_Action
    // overwrite that step with an empty line.
    shown_step_ = -1;
    if (scripts()->list_index() >= 1) {
        load_script();
        record_button()->setEnabled(true);
        modify_script()->setEnabled(false);
        write_script()->setEnabled(true);
        description()->setVisible(true);
        c_script_label()->setEnabled(true);
        c_script()->setEnabled(true);
        no_files()->setEnabled(true);
        // Has to follow load_script, which empties this field. The text change runs
        // no_files_TextChange and so update_execute.
        no_files()->set_text("1");
        no_files_label()->setEnabled(true);
    } else {
        record_button()->setEnabled(false);
        modify_script()->setEnabled(false);
        write_script()->setEnabled(false);
        description()->setVisible(false);
        c_script_label()->setEnabled(false);
        c_script()->setEnabled(false);
        no_files()->setEnabled(false);
        no_files()->set_text("");
        no_files_label()->setEnabled(false);
        seq_name.clear();
        seq_params.clear();
    }
    update_execute();
}

void script_window::load_script()
{
    const QString name = chosen_script();
    const QString path = script_path(name);
    // isFile turns away folders, which the menu lists too because it shows every item. An unusable
    // name, a missing file and an unreadable one all end in the same message.
    const auto text = script_name_problem(name).isEmpty() && QFileInfo(path).isFile() ? read_script(path)
                                                                                      : std::nullopt;
    if (!text) {
        ui::message("This script does not exist.");
        return;
    }
    // Remembered for hot_action, which falls back on this path when the menu has gone back to its
    // prompt.
    core::script_file = path;
    seq_name.clear();
    seq_params.clear();
    var_list()->delete_all_rows();
    sequence()->delete_all_rows();
    description()->setVisible(true);
    // Setting the text runs description_TextChange; the flag keeps that from counting as the
    // user's edit.
    loading_ = true;
    description()->set_text(text->has_description ? description_to_text(text->description) : no_description);
    c_script()->set_text("");
    // scripts_Change puts "1" here afterwards, but a reload from modify_script_Action leaves the
    // count empty.
    no_files()->set_text("");
    // One pass adds to the list on screen, seq_name and seq_params together, which keeps index i
    // the same step in all three.
    for (const script_step& step : text->steps) {
        sequence()->add_row(step.word);
        seq_name << step.word;
        seq_params << step.line;
    }
    for (const QString& variable : text->variables)
        var_list()->add_row(QStringList{variable, QString()});
    loading_ = false;
    modify_script()->setEnabled(false);
    mod_params()->setEnabled(false);
    mod_params()->set_text_color(black);
    // Comes before the test below, since it disables Execute while no file is listed and would
    // undo the exception.
    update_execute();
    // A script that begins by waiting for the user or by making blank PDF files can run
    // without input files: Execute is enabled until the file list or the count changes
    // next (choosing the script from the menu sets the count, which does).
    if (!seq_name.isEmpty() && !running_ &&
        (seq_name.first().compare("wait", Qt::CaseInsensitive) == 0 ||
         seq_name.first().compare("blank_pdf", Qt::CaseInsensitive) == 0))
        execute_button()->setEnabled(true);
}

void script_window::select_script(const QString& name)
{
    for (int i = 0; i < script_array.size(); ++i) {
        if (script_array[i].compare(name, Qt::CaseInsensitive) == 0) {
            // The chosen row may be asked for again, as when a script continues with itself.
            // Calling the handler directly reloads it without waiting for a change of row.
            if (scripts()->list_index() == i + 1)
                scripts_Change();
            else
                scripts()->set_list_index(i + 1);
            return;
        }
    }
}

// ---- files, variables and Execute -----------------------------------------------------------

void script_window::add_file(const QString& path)
{
    file_list()->add_row(QStringList{QFileInfo(path).fileName(), path});
}

void script_window::PushButton4_Action()
{
    const auto& pdf = core::pdf_file_type();
    const QStringList chosen =
        ui::open_files({.title = "Select PDF files to combine", .types = {{pdf.name, {"pdf"}}}, .multiple = true});
    if (chosen.isEmpty())
        return;
    for (const QString& file : chosen)
        add_file(file);
    // crow is the row that the "^", "v" and "-" buttons act on. It is kept apart from the list's
    // own selection, so a method that selects a row sets both.
    crow = file_list()->row_count() - 1;
    file_list()->set_list_index(crow);
}

void script_window::file_list_DropObject(const QStringList& files)
{
    for (const QString& file : files)
        add_file(file);
    if (file_list()->row_count() > 0) {
        crow = file_list()->row_count() - 1;
        file_list()->set_list_index(crow);
    }
    update_execute();
}

bool script_window::file_list_CellClick(int row, int)
{
    crow = row;
    return false;
}

void script_window::PushButton3_Action()
{
    auto* list = file_list();
    // The last row has nothing below it: with three rows, crow 0 and 1 pass and 2 returns.
    if (crow < 0 || crow >= list->row_count() - 1)
        return;
    // Both columns are swapped, or a name would end up beside another file's path.
    for (int c = 0; c < 2; ++c) {
        const QString here = list->cell(crow, c);
        list->set_cell(crow, c, list->cell(crow + 1, c));
        list->set_cell(crow + 1, c, here);
    }
    ++crow;
    list->set_list_index(crow);
}

void script_window::PushButton2_Action()
{
    auto* list = file_list();
    if (crow <= 0 || crow >= list->row_count())
        return;
    for (int c = 0; c < 2; ++c) {
        const QString here = list->cell(crow, c);
        list->set_cell(crow, c, list->cell(crow - 1, c));
        list->set_cell(crow - 1, c, here);
    }
    --crow;
    list->set_list_index(crow);
}

void script_window::PushButton1_Action()
{
    auto* list = file_list();
    // crow can be older than the current rows, for instance after PushButton5_Action emptied the
    // list, so it is checked against the count.
    if (list->row_count() == 0 || crow < 0 || crow >= list->row_count())
        return;
    list->remove_row(crow);
    if (list->row_count() == 0) {
        crow = -1;
        update_execute();
        return;
    }
    // Removing the last of three rows leaves crow at 2 with two rows, so it steps back to 1.
    if (crow > list->row_count() - 1)
        crow = list->row_count() - 1;
    list->set_list_index(crow);
    update_execute();
}

void script_window::PushButton5_Action()
{
    file_list()->delete_all_rows();
    update_execute();
}

void script_window::file_list_Change()
{
    update_execute();
}

void script_window::no_files_TextChange()
{
    no_files_label()->set_text(core::number_value(no_files()->text()) == 1 ? "file at at time" : "files at a time");
    update_execute();
}

// Works out the button's state and caption afresh from the menu, the file rows, the count and
// running_, so it can be called after a change to any of them, in any order.
void script_window::update_execute()
{
    const int rows = file_list()->row_count();
    // Execute needs a chosen script and files to run it on.
    execute_button()->setEnabled(!chosen_script().isEmpty() && rows > 0 && !running_);
    const double v = core::number_value(no_files()->text());
    // Only a positive count adds to the caption, with the text as typed: three files and "1" read
    // "Execute Script - 3 Files, 1 file at a time."
    QString suffix;
    if (v > 0)
        suffix = ", " + no_files()->text() + (v == 1 ? " file at a time." : " files at a time.");
    if (rows == 0)
        execute_button()->setText("Execute Script");
    else if (rows == 1)
        execute_button()->setText("Execute Script - 1 File" + suffix);
    else
        execute_button()->setText("Execute Script - " + QString::number(rows) + " Files" + suffix);
}

bool script_window::var_list_CellClick(int row, int column)
{
    if (row < 0 || row >= var_list()->row_count())
        return false;
    if (column == 0) {
        // core::input_text carries the value into the dialog and the answer out of it, so it must
        // be set before the dialog runs.
        core::input_text = var_list()->cell(row, 1);
        auto* dialog = new dialogs::get_input();
        ui::run_modal(*dialog);
        var_list()->set_cell(row, 1, core::input_text);
    } else {
        var_list()->edit_cell(row, 1);
    }
    return false;
}

void script_window::execute_button_Action()
{
    // The steps tell their own failures; a run that went through ends without a word.
    do_script();
}

execute_result script_window::do_script()
{
    // A second run is refused while one is at work; the caller gets ok = false and nothing has
    // been touched.
    if (running_ || chosen_script().isEmpty()) {
        execute_result nothing;
        nothing.ok = false;
        return nothing;
    }
    // The request copies the rows, so chain_to can empty and refill the lists while execute is
    // still at work.
    execute_request request{.script = chosen_script(), .per_run = no_files()->text()};
    for (int i = 0; i < file_list()->row_count(); ++i)
        request.files << file_list()->cell(i, 1);
    for (int i = 0; i < var_list()->row_count(); ++i) {
        request.var_names << var_list()->cell(i, 0);
        request.var_values << var_list()->cell(i, 1);
    }
    // Set before update_execute so that the button is disabled for the whole run, and cleared only
    // in run_ended.
    running_ = true;
    update_execute();
    const execute_result result = execute(request, [this](const execute_request& next) { chain_to(next); });
    run_ended();
    return result;
}

void script_window::chain_to(const execute_request& request)
{
    // Goes first: loading the script refills the variables, and through scripts_Change sets the
    // count to "1". The count, the files and the values below then replace those defaults.
    select_script(request.script);
    no_files()->set_text(request.per_run);
    file_list()->delete_all_rows();
    for (const QString& file : request.files)
        add_file(file);
    // Values are matched by position and not by name. The double bound covers a script with more
    // or fewer variables than values: with three rows and two values the third row is left as
    // loaded.
    for (int i = 0; i < var_list()->row_count() && i < request.var_values.size(); ++i)
        var_list()->set_cell(i, 1, request.var_values[i]);
    update_execute();
}

// ---- hot folders --------------------------------------------------------------------------------

void script_window::PushButton10_Action()
{
    if (check_input()->mode() == ui::timer_mode::off) {
        if (chosen_script().isEmpty()) {
            ui::message("First select a script to run on the hot folders.");
            return;
        }
        check_input()->set_mode(ui::timer_mode::repeating);
        PushButton10()->setText("Disable Hot Folders");
    } else {
        check_input()->set_mode(ui::timer_mode::off);
        PushButton10()->setText("Enable Hot Folders");
    }
}

void script_window::check_input_Action()
{
    hot_action();
}

void script_window::hot_action()
{
    // The files go on to the script chosen last: choosing "Select a Script" (as typing the
    // name of a new script does) leaves the script file as it was.
    execute_request request{.script = chosen_script(), .per_run = no_files()->text()};
    if (request.script.isEmpty() && !core::script_file.isEmpty()) {
        // completeBaseName drops only the last suffix, so "v1.2.sts" gives "v1.2".
        request.script = QFileInfo(core::script_file).completeBaseName();
        request.script_file = core::script_file;
    }
    // Tested after the fallback, so a cycle is skipped only when there is no script to fall back
    // on or a run is at work.
    if (running_ || request.script.isEmpty())
        return;
    for (int i = 0; i < var_list()->row_count(); ++i) {
        request.var_names << var_list()->cell(i, 0);
        request.var_values << var_list()->cell(i, 1);
    }
    running_ = true;
    update_execute();
    // Polling pauses while the cycle runs; a press of the button meanwhile turns it on
    // again (a tick then finds the cycle at work and does nothing).
    check_input()->set_mode(ui::timer_mode::off);
    // The lambda runs once for each file that tick hands over. It uses request by reference, so
    // the variables gathered above go with each file while the file list is replaced.
    hot.tick([&](const QString& file) {
        // The file at work is the list's last row while its run lasts; the user's own
        // rows are neither run nor removed.
        add_file(file);
        update_execute();
        request.files = {file};
        request.per_run.clear(); // the one file in one run
        request.unattended = true;
        const execute_result result = execute(request);
        // Searched from the end, since the row added above is the last one with this path; a row
        // the user added earlier for the same file stays.
        for (int row = file_list()->row_count() - 1; row >= 0; --row) {
            if (file_list()->cell(row, 1) == file) {
                file_list()->remove_row(row);
                break;
            }
        }
        return hot_run_result{result.ok, result.outputs, result.stopped};
    });
    // Polling goes on after the cycle whatever was pressed meanwhile, and the button says so.
    if (!close_pending_) {
        // Not reached when closing was asked for during the cycle, so the timer that
        // close_when_idle switched off stays off.
        check_input()->set_mode(ui::timer_mode::repeating);
        PushButton10()->setText("Disable Hot Folders");
    }
    run_ended();
}

void script_window::run_ended()
{
    running_ = false;
    update_execute();
    // The zero timer fires from the event loop, after do_script or hot_action has returned, so the
    // window is not closed under a method that is still at work.
    if (close_pending_)
        QTimer::singleShot(0, this, [this] { close_when_idle(); });
}

void script_window::close_when_idle(const std::function<void()>& then)
{
    // Callbacks pile up here; one given during a run waits until run_ended calls this method again
    // without an argument.
    if (then)
        after_close_.push_back(then);
    check_input()->set_mode(ui::timer_mode::off);
    PushButton10()->setText("Enable Hot Folders");
    // During a run only the wish to close is noted; run_ended comes back here once the run is
    // over.
    if (running_) {
        close_pending_ = true;
        return;
    }
    close_pending_ = false;
    // Moved to a local list before close(), so the calls below do not read a member after the
    // window has closed, and a callback added meanwhile is not run in this round.
    const auto calls = std::move(after_close_);
    after_close_.clear();
    close();
    for (const auto& call : calls)
        call();
}

bool script_window::Event_CancelClose()
{
    if (!running_)
        return false;
    // While running_ is set this only marks the wish to close, and returning true keeps the window
    // open for now. By the time close_when_idle calls close(), running_ is false and this method
    // lets it pass.
    close_when_idle();
    return true;
}

// ---- the library ---------------------------------------------------------------------------------

void script_window::new_script_TextChange()
{
    const bool named = !new_script()->text().isEmpty();
    add_button()->setEnabled(named);
    import_button()->setEnabled(named);
    description()->setVisible(false);
    params()->setVisible(false);
    // Typing a name returns the menu to its prompt, and scripts_Change then clears the editor. The
    // test for row 0 avoids repeating that at each letter.
    if (named && scripts()->list_index() != 0)
        scripts()->set_list_index(0);
}

void script_window::add_button_Action()
{
    const QString name = new_script()->text();
    if (const QString problem = script_name_problem(name); !problem.isEmpty()) {
        ui::message(problem);
        return;
    }
    // Letter case is ignored, so "Cards" is refused when "cards" is listed.
    if (script_array.contains(name, Qt::CaseInsensitive)) {
        ui::message(name + " script already exists.");
        return;
    }
    const QString path = script_path(name);
    // The scripts folder may not exist yet on first use; mkpath makes missing parents too and
    // succeeds when the folder is there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // exists() catches a file that appeared after the menu was filled. The empty list of lines
    // makes an empty file.
    if (QFileInfo::exists(path) || !write_lines(path, {})) {
        ui::message("Unable to create script file.");
        return;
    }
    core::script_file = path;
    script_array << name;
    scripts()->add_row(name);
    scripts()->set_list_index(scripts()->row_count() - 1);
}

void script_window::import_button_Action()
{
    const QString name = new_script()->text();
    if (const QString problem = script_name_problem(name); !problem.isEmpty()) {
        ui::message(problem);
        return;
    }
    const QString target = script_path(name);
    const QString chosen =
        ui::open_files({.types = core::dialog_types(core::text_file_type().name)}).value(0);
    if (chosen.isEmpty())
        return;
    // A script of that name is never overwritten: the copy fails and the script stays.
    QFile source(chosen);
    QSaveFile copy(target);
    // The tests run from left to right and stop at the first failure, so an existing target is
    // found before anything is opened.
    bool ok = !QFileInfo::exists(target) && source.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly);
    if (ok) {
        // QSaveFile writes to a temporary file, so a short write or a failed commit leaves no half
        // script under the target name.
        const QByteArray bytes = source.readAll();
        ok = copy.write(bytes) == bytes.size() && core::commit_saved(copy);
    }
    if (!ok) {
        ui::message("Unable to import script file " + QFileInfo(chosen).fileName());
        return;
    }
    ui::message("Script file " + name + " imported.");
    // The imported script is the menu's new last row, also where a script of that
    // name is listed already (the next filling of the menu lists it once).
    script_array << name;
    scripts()->add_row(name);
    // Emptied before the new row is chosen: new_script_TextChange hides the description, and
    // loading the script then shows it again.
    new_script()->set_text("");
    scripts()->set_list_index(scripts()->row_count() - 1);
}

void script_window::delete_button_Action()
{
    if (chosen_script().isEmpty()) {
        ui::message("Please select a script to delete.");
        return;
    }
    if (!ui::ask_yes_no("Delete this script ?"))
        return;
    // The menu is filled from the folder again afterwards, so a file that could not be removed is
    // still listed.
    QFile::remove(script_path(chosen_script()));
    sequence()->delete_all_rows();
    description()->setVisible(false);
    get_scripts();
}

void script_window::PushButton9_Action()
{
    if (!ui::ask_yes_no("Delete all available scritps ?"))
        return;
    // Every item the menu lists goes, files that are not scripts too (the menu lists
    // them as scripts). A folder goes only when it is empty: what it holds is not asked
    // about and stays, listed again.
    core::scripts_folder = scripts_folder_path();
    QDir folder(core::scripts_folder);
    // entryInfoList returns a finished list, so deleting items inside the loop does not disturb
    // it.
    for (const QFileInfo& item :
         folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // isDir is also true for a link to a folder; the second test sends such a link to
        // remove(), which deletes the link and leaves the folder it points to.
        if (item.isDir() && !item.isSymLink())
            folder.rmdir(item.fileName());
        else
            folder.remove(item.fileName());
    }
    ui::message("All scripts deleted.");
    get_scripts();
}

void script_window::PushButton6_Action()
{
    const int row = sequence()->list_index();
    if (row < 0 || row >= seq_name.size())
        return;
    // No other step is chosen in its place (the list would move its current row on to the
    // next step and select it): a second "X" or Escape removes nothing until a step is chosen.
    sequence()->selectionModel()->clear();
    sequence()->remove_row(row);
    seq_name.removeAt(row);
    seq_params.removeAt(row);
    // The params rows still belong to the same step, whose number drops when an earlier one goes:
    // shown 3 and removed 1 gives 2. If the shown step itself goes, -1 stops mod_params_Action
    // from writing its rows into the step that moved up.
    if (shown_step_ == row)
        shown_step_ = -1;
    else if (shown_step_ > row)
        --shown_step_;
    show_description();
    modify_script()->setEnabled(true);
}

// ---- recording ----------------------------------------------------------------------------------

void script_window::record_button_Action()
{
    if (chosen_script().isEmpty()) {
        ui::message("First select a script to record.");
        return;
    }
    bool replace = true;
    // An empty script is replaced without asking. "No" to both questions leaves the file as it is.
    if (sequence()->row_count() > 0 && !ui::ask_yes_no("Replace existing script ?")) {
        if (!ui::ask_yes_no("Append to existing script ?"))
            return;
        replace = false;
    }
    // The stream is opened first: a recording without its file never starts.
    const QString path = script_path(chosen_script());
    QStringList kept;
    if (!replace) {
        // The old lines are read before the file is opened for writing, and are written back first
        // so that recorded steps follow them.
        const auto in = core::text_file_stream::open_read(path);
        while (in && !in->at_end())
            kept << in->read_line();
    }
    auto out = core::text_file_stream::open_write(path);
    if (!out) {
        ui::message("Unable to create script file.");
        return;
    }
    // When appending, any old description line is already among the kept lines, so none is written
    // here.
    if (replace)
        out->write_line("Description~" + description_to_line(description()->text()));
    for (const QString& line : kept)
        out->write_line(line);
    core::script_file = path;
    // The stream is not closed here: it is handed on through core, still open, for the steps
    // recorded after this window has closed.
    core::script_file_out = out;
    core::script_mode = "n";
    if (recording_started)
        recording_started();
    close();
}

// ---- the editor ---------------------------------------------------------------------------------

namespace {

/// Steps whose further line is one text, not record items.
bool is_message_step(const QString& word)
{
    // sequence_CellClick and mod_params_Action both ask this, so a line shown as one "Info" row
    // also goes back as one text, without being split or escaped.
    return word.compare("wait", Qt::CaseInsensitive) == 0 || word.compare("info", Qt::CaseInsensitive) == 0 ||
           word.compare("continue", Qt::CaseInsensitive) == 0;
}

} // namespace

void script_window::show_description()
{
    description()->setVisible(true);
    params()->setVisible(false);
}

bool script_window::sequence_CellClick(int row, int)
{
    scrow = row;
    // A second click on the same row goes back to the description and forgets the row, so a third
    // click shows the parameters again. A press below the rows comes in as -1 and shows the
    // description when old_sequence is -1.
    if (row == old_sequence) {
        show_description();
        old_sequence = -1;
        return false;
    }
    if (row < 0 || row >= seq_name.size())
        return false;
    params()->delete_all_rows();
    params()->setVisible(true);
    description()->setVisible(false);
    if (is_message_step(seq_name[row])) {
        params()->add_row(QStringList{"Info", seq_params[row]});
    } else if (!is_bare_step(seq_name[row])) {
        // One row per item, values as the tool reads them (escapes undone); an empty
        // item, as after a closing "|", is an empty row.
        for (const QString& piece : seq_params[row].split('|')) {
            const toolkit::script_record item = toolkit::script_record::parse(piece);
            if (item.items().isEmpty())
                params()->add_row(QStringList{QString(), QString()});
            else
                params()->add_row(QStringList{item.items().first().key, item.items().first().value});
        }
    }
    // old_sequence only serves the second-click test and is reset by it; shown_step_ keeps saying
    // whose rows the params list holds, which mod_params_Action needs even after the description
    // was shown.
    old_sequence = row;
    shown_step_ = row;
    return false;
}

bool script_window::sequence_HeaderPressed(int)
{
    params()->setVisible(false);
    return true;
}

bool script_window::params_CellClick(int row, int column)
{
    if (row < 0 || row >= params()->row_count())
        return false;
    if (column == 0) {
        core::input_text = params()->cell(row, 1);
        auto* dialog = new dialogs::get_input();
        ui::run_modal(*dialog);
        // Compared with its letter case: an edit that only changes the case of a value
        // ("auto" to "Auto", a file name) is an edit too, and is kept.
        if (core::input_text != params()->cell(row, 1)) {
            params()->set_cell(row, 1, core::input_text);
            mark_pending_edit();
        }
    } else {
        params()->edit_cell(row, 1);
    }
    return false;
}

void script_window::params_CellTextChange(int, int)
{
    mark_pending_edit();
}

void script_window::description_TextChange()
{
    if (!loading_)
        mark_pending_edit();
}

void script_window::mark_pending_edit()
{
    // Enabled and red means that the rows or the description hold changes not yet taken over;
    // mod_params_Action and load_script turn the button back to disabled and black.
    mod_params()->setEnabled(true);
    mod_params()->set_text_color(red);
}

void script_window::mod_params_Action()
{
    // The rows go back to the step they were taken from.
    if (shown_step_ >= 0 && shown_step_ < seq_params.size()) {
        if (is_message_step(seq_name[shown_step_])) {
            QStringList texts;
            for (int i = 0; i < params()->row_count(); ++i)
                texts << params()->cell(i, 1);
            seq_params[shown_step_] = texts.join('|');
        } else if (!is_bare_step(seq_name[shown_step_])) {
            // The rows joined by "|", none after the last; an "Info" row gives its value alone.
            QStringList pieces;
            for (int i = 0; i < params()->row_count(); ++i) {
                const QString key = params()->cell(i, 0);
                // escape is undone by parse when the step is shown again; a "|" or "~" typed into
                // a value would otherwise be taken for a separator.
                const QString value = toolkit::script_record::escape(params()->cell(i, 1));
                pieces << (key.compare("Info", Qt::CaseInsensitive) == 0 ? value : key + "~" + value);
            }
            // Rows a / 1 and b / 2 give "a~1|b~2", the form that sequence_CellClick splits.
            seq_params[shown_step_] = pieces.join('|');
        }
    }
    // Done also when only the description was edited: its text is not copied here but read from
    // the field when the script is written.
    modify_script()->setEnabled(true);
    mod_params()->setEnabled(false);
    mod_params()->set_text_color(black);
}

void script_window::PushButton8_Action()
{
    // Needs a step above. The swap is made in both lists and then copied to the two rows on
    // screen.
    if (scrow <= 0 || scrow >= seq_name.size())
        return;
    seq_name.swapItemsAt(scrow, scrow - 1);
    seq_params.swapItemsAt(scrow, scrow - 1);
    sequence()->set_cell(scrow, 0, seq_name[scrow]);
    sequence()->set_cell(scrow - 1, 0, seq_name[scrow - 1]);
    // Follows the step whose rows are shown: with scrow 2, a shown step 2 becomes 1 and 1 becomes
    // 2, while others keep their number.
    if (shown_step_ == scrow || shown_step_ == scrow - 1)
        shown_step_ = shown_step_ == scrow ? scrow - 1 : scrow;
    --scrow;
    sequence()->set_list_index(scrow);
    show_description();
    modify_script()->setEnabled(true);
}

void script_window::PushButton7_Action()
{
    // The last step cannot go lower: of four steps, 0 to 2 can move. For an empty script the bound
    // is -1, so nothing passes.
    if (scrow < 0 || scrow >= seq_name.size() - 1)
        return;
    seq_name.swapItemsAt(scrow, scrow + 1);
    seq_params.swapItemsAt(scrow, scrow + 1);
    sequence()->set_cell(scrow, 0, seq_name[scrow]);
    sequence()->set_cell(scrow + 1, 0, seq_name[scrow + 1]);
    if (shown_step_ == scrow || shown_step_ == scrow + 1)
        shown_step_ = shown_step_ == scrow ? scrow + 1 : scrow;
    ++scrow;
    sequence()->set_list_index(scrow);
    show_description();
    modify_script()->setEnabled(true);
}

QList<script_step> script_window::editor_steps() const
{
    QList<script_step> steps;
    // value(i) gives an empty line where seq_params is shorter, instead of failing as an index
    // would.
    for (int i = 0; i < seq_name.size(); ++i)
        steps.append({seq_name[i], seq_params.value(i)});
    return steps;
}

void script_window::modify_script_Action()
{
    if (chosen_script().isEmpty())
        return;
    if (!ui::ask_yes_no("Modify existing script ?")) {
        load_script();
        return;
    }
    if (!c_script()->text().isEmpty()) {
        // The name goes in as typed, blanks too; one that would reach outside the scripts
        // folder or break the step's line is refused.
        const QString name = c_script()->text();
        if (const QString problem = script_name_problem(name); !problem.isEmpty() && !name.trimmed().isEmpty()) {
            ui::message(problem);
            return;
        }
        seq_name << "continue";
        // The name "cards" with count "5" gives the line "cards|5"; an empty count leaves
        // "cards|".
        seq_params << c_script()->text() + "|" + no_files()->text();
        sequence()->add_row("continue");
        // Emptied so that writing again does not add the same step twice.
        c_script()->set_text("");
        no_files()->set_text("");
    }
    const QString text = description()->text();
    // An untouched placeholder gives an empty string, for which script_lines leaves the line out;
    // an emptied field still gives "description~".
    const QString description_line =
        text == no_description ? QString() : "description~" + description_to_rewritten_line(text);
    // On failure the method returns before the reload, so the editor keeps its changes for another
    // try.
    if (!write_lines(script_path(chosen_script()), script_lines(description_line, editor_steps()))) {
        ui::message("Unable to write script file " + chosen_script() + ".sts; the script was not changed.");
        return;
    }
    // Loaded again: the description shows; the list of a step's items stays as it was.
    load_script();
}

void script_window::write_script_Action()
{
    if (chosen_script().isEmpty())
        return;
    const QString file_name = chosen_script() + ".sts";
    const QString path = ui::save_file({.types = core::dialog_types(core::text_file_type().name),
                                        .default_name = file_name});
    if (path.isEmpty())
        return;
    // Each line break becomes one "|" and a typed "||" stays, unlike the folding in
    // modify_script_Action.
    const QString line = "Description~" + description_to_line(description()->text());
    // Takes the steps from the editor, not from the script's file, so changes that
    // modify_script_Action has not written yet are exported too.
    if (!write_lines(path, script_lines(line, editor_steps()))) {
        ui::message("Unable to create " + QFileInfo(path).fileName());
        return;
    }
    ui::message("Modified script file " + file_name + " created.");
}

} // namespace script
