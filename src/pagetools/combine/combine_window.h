#pragma once
// The Combine PDF window: a list of PDF files in the order they are used, and the
// option boxes that choose what is done with them (combined one after another, with
// blanks to a multiple; interleaved; each with the last; the last joined on a side;
// joined in a row or a column; inserted; replacing pages; placed on pages). The action
// button runs the chosen operation over the whole list at once.
#include "pagetools/combine/combine_writer.h"
#include "dialogs/help_window.h"
#include "pagetools/common/page_tool_window.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

class combine : public page_tool_window {
public:
    combine();
    static const std::vector<ui::control_record>& layout();

    // The controls, in the order they are made.
    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::list_box* file_list() const { return find<ui::list_box>("file_list"); }
    ui::push_button* PushButton1() const { return push_button("PushButton1"); }
    ui::push_button* PushButton2() const { return push_button("PushButton2"); }
    ui::push_button* PushButton3() const { return push_button("PushButton3"); }
    ui::push_button* PushButton4() const { return push_button("PushButton4"); }
    ui::push_button* PushButton5() const { return push_button("PushButton5"); }
    ui::check_box* name_sort() const { return check_box("name_sort"); }
    ui::check_box* constant() const { return check_box("constant"); }
    ui::check_box* odd_even() const { return check_box("odd_even"); }
    ui::check_box* last_insert() const { return check_box("last_insert"); }
    ui::text_field* after() const { return text_field("after"); }
    ui::text_field* replace_page() const { return text_field("replace_page"); }
    ui::check_box* last_replace() const { return check_box("last_replace"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::check_box* last_pdf() const { return check_box("last_pdf"); }
    ui::label* Label2() const { return label("Label2"); }
    ui::check_box* left_side() const { return check_box("left_side"); }
    ui::check_box* top_side() const { return check_box("top_side"); }
    ui::label* Label3() const { return label("Label3"); }
    ui::check_box* right_side() const { return check_box("right_side"); }
    ui::check_box* bottom_side() const { return check_box("bottom_side"); }
    ui::label* Label4() const { return label("Label4"); }
    ui::check_box* join_hor() const { return check_box("join_hor"); }
    ui::check_box* join_ver() const { return check_box("join_ver"); }
    ui::check_box* add_blank() const { return check_box("add_blank"); }
    ui::text_field* multiples() const { return text_field("multiples"); }
    ui::check_box* place() const { return check_box("place"); }
    ui::text_field* plx() const { return text_field("plx"); }
    ui::text_field* ply() const { return text_field("ply"); }
    ui::popup_menu* align() const { return popup("align"); }
    ui::label* Label5() const { return label("Label5"); }
    ui::text_field* scale_factor() const { return text_field("scale_factor"); }
    ui::label* Label6() const { return label("Label6"); }
    ui::label* Label7() const { return label("Label7"); }
    ui::popup_menu* top_bottom() const { return popup("top_bottom"); }
    ui::check_box* alternate() const { return check_box("alternate"); }
    ui::check_box* reverse() const { return check_box("reverse"); }
    ui::text_field* gx() const { return text_field("gx"); }
    ui::label* Label8() const { return label("Label8"); }
    ui::text_field* pages() const { return text_field("pages"); }
    ui::label* Label9() const { return label("Label9"); }
    ui::label* Label13() const { return label("Label13"); }

    /// An option box or a field by its name, for the code that walks them by name.
    ui::check_box* option(const char* name) const { return check_box(name); }
    ui::text_field* field(const char* name) const { return text_field(name); }

    // The file list.
    void file_list_DropObject(const QStringList& files);
    bool file_list_CellClick(int row, int column);
    /// Draws the cell's left and top hairlines under the list's own background.
    bool file_list_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    void PushButton1_Action(); // "-": removes the current row
    void PushButton2_Action(); // "^": moves it up
    void PushButton3_Action(); // "v": moves it down
    void PushButton4_Action(); // "Select files to combine"
    void PushButton5_Action(); // "C": empties the list
    /// The listed files' paths, in list order.
    QStringList listed_files() const;
    /// Appends a row for `file` (name, full path).
    void add_file(const QString& file);
    /// The options that every addition of files resets.
    void do_clear();

    // The option boxes: each keeps the options apart and fills or empties its fields.
    void add_blank_Action();
    void odd_even_Action();
    void last_pdf_Action();
    void join_hor_Action();
    void join_ver_Action();
    void left_side_Action();
    void top_side_Action();
    void right_side_Action();
    void bottom_side_Action();
    void last_insert_Action();
    void last_replace_Action();
    void place_Action();

    /// "HELP": the tool's help window, until it closes.
    void help_button_Action() override;
    /// The run of the chosen operation over the listed files.
    void do_action() override;
    /// The choices as the writers take them.
    combine_settings settings() const;

    int choice = 0;     // the operation of the last run (combine_choice)
    int crow = 0;       // the row the row buttons act on
    int file_count = 0; // constant marks made minus those taken away
    QStringList file_names; // the list as the recorded step keeps it

    /// The option boxes, in the order every option unticks the others.
    static const QStringList& options();

protected:
    void wire() override;
    void open_tool() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;
    // "file_list": written only while files of the list are marked constant.
    QStringList other_record_keys() const override { return {QStringLiteral("file_list")}; }
    void show_resting_caption() override;

private:
    /// The shared body of the option boxes' handlers.
    void option_Action(const QString& name);
    void end_addition();
    void move_row(int from, int to);
    bool bold(int row, int column) const;
};

/// The message after a successful run of the operation `settings` choose over `files`
/// listed files, `output` naming (the last) output written.
QString combine_summary(const combine_settings& settings, int files, const QString& output);
/// The message after a failed run.
QString combine_failure(const combine_settings& settings);

/// The window's one instance: the open one, or a new one made and opened.
inline combine* combine_instance()
{
    return ui::instance<combine>();
}

/// Registers the tool: the start window's COMBINE button opens it, and the script runner
/// opens it for a step "combine".
inline void register_combine_tool()
{
    toolkit::register_tool({"combine", "COMBINE", [] { return combine_instance(); }, true});
}

} // namespace pagetools
