#include "pagetools/combine/combine_window.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>

#include "core/file_types.h"
#include "core/length_fields.h"
#include "core/page_list_fields.h"
#include "core/program_state.h"
#include "ui/list_columns.h"

namespace pagetools {

combine::combine()
    : page_tool_window({.word = "combine",
                        .open_dialog_title = "Select PDF files to combine",
                        .progress_bar = "progress",
                        .opens_file_dialog = false,
                        .record_end = toolkit::line_end::bar})
{
    build({.title = "Combine PDF", .width = 900, .height = 600}, layout());
}

const QStringList& combine::options()
{
    static const QStringList boxes = {"add_blank", "odd_even",   "last_pdf",    "join_hor",
                                      "join_ver",  "left_side",  "top_side",    "right_side",
                                      "bottom_side", "last_insert", "last_replace", "place"};
    return boxes;
}

const std::vector<ui::control_record>& combine::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    const QString tab = "TabPanel1";
    // In the order the controls are made: the tab and its action button first, HELP,
    // the notice, the replay's button and its timer last.
    static const std::vector<ui::control_record> rows = {
        record(kind::tab_panel, tab, 50, 29, 800, 525).items({"COMBINE PDF"}),
        record(kind::bevel_button, "action_button", 252, 462, 396, 64).caption("Combine PDF").no_focus().inside(tab),
        record(kind::progress_bar, "progress", 263, 500, 374, 20).range(0, 100, 0).inside("action_button"),
        record(kind::list_box, "file_list", 70, 90, 500, 150)
            .caption("Files to combine\t")
            .columns(2, "482,*")
            .accepts({"pdf"})
            .inside(tab),
        record(kind::push_button, "PushButton1", 580, 90, 30, 22).caption("-").inside(tab),
        record(kind::push_button, "PushButton2", 580, 116, 30, 22).caption("^").inside(tab),
        record(kind::push_button, "PushButton3", 580, 142, 30, 22).caption("v").inside(tab),
        record(kind::push_button, "PushButton4", 290, 58, 200, 22).caption("Select files to combine").inside(tab),
        record(kind::push_button, "PushButton5", 500, 58, 30, 22).caption("C").inside(tab),
        record(kind::check_box, "name_sort", 70, 60, 200, 20).caption("Sort by File name").font(0, true).inside(tab),
        record(kind::check_box, "constant", 620, 60, 140, 20).caption("Constant Files").inside(tab),
        record(kind::check_box, "odd_even", 70, 278, 150, 20).caption("Interleave Files").inside(tab),
        record(kind::check_box, "last_insert", 70, 362, 230, 20).caption("Insert Second PDF after page").inside(tab),
        record(kind::text_field, "after", 305, 362, 50, 22).inside(tab),
        record(kind::text_field, "replace_page", 545, 362, 70, 22).inside(tab),
        record(kind::check_box, "last_replace", 420, 362, 120, 20).caption("Replace pages").inside(tab),
        record(kind::label, "Label1", 620, 362, 120, 20).caption("with Second PDF").inside(tab),
        record(kind::check_box, "last_pdf", 230, 278, 260, 20).caption("Combine each PDF with last PDF").inside(tab),
        record(kind::label, "Label2", 545, 386, 150, 16).caption("e.g. 5 or 10-15").form_font(10).inside(tab),
        record(kind::check_box, "left_side", 195, 306, 100, 20).caption("Left side").inside(tab),
        record(kind::check_box, "top_side", 545, 306, 100, 20).caption("Top side").inside(tab),
        record(kind::label, "Label3", 70, 306, 120, 20).caption("Join Last PDF on").inside(tab),
        record(kind::check_box, "right_side", 300, 306, 100, 20).caption("Right side").inside(tab),
        record(kind::check_box, "bottom_side", 650, 306, 110, 20).caption("Bottom side").inside(tab),
        record(kind::label, "Label4", 420, 306, 120, 20).caption("Join Last PDF on").inside(tab),
        record(kind::check_box, "join_hor", 70, 334, 130, 20).caption("Join PDFs Hor.").inside(tab),
        record(kind::check_box, "join_ver", 205, 334, 130, 20).caption("Join PDFs Ver.").inside(tab),
        record(kind::check_box, "add_blank", 70, 250, 370, 20)
            .caption("Add blanks to PDFs to make page count in multiples of")
            .inside(tab),
        record(kind::text_field, "multiples", 445, 250, 50, 22).disabled().inside(tab),
        record(kind::check_box, "place", 70, 404, 150, 20).caption("Place last PDF at").inside(tab),
        record(kind::text_field, "plx", 225, 404, 55, 22).inside(tab),
        record(kind::text_field, "ply", 285, 404, 55, 22).inside(tab),
        record(kind::popup_menu, "align", 535, 404, 130, 22)
            .items({"Left Bottom", "Centre Bottom", "Right Bottom", "Left Centre", "Centre Centre", "Right Centre",
                    "Left Top", "Centre Top", "Right Top"})
            .selected(0)
            .inside(tab),
        record(kind::label, "Label5", 490, 404, 40, 20).caption("Align").align(align::right).inside(tab),
        record(kind::text_field, "scale_factor", 720, 404, 40, 22).caption("100").align(align::right).inside(tab),
        record(kind::label, "Label6", 670, 404, 45, 20).caption("Scale").align(align::right).inside(tab),
        record(kind::label, "Label7", 763, 404, 20, 20).caption("%").inside(tab),
        record(kind::popup_menu, "top_bottom", 350, 404, 130, 22)
            .items({"as Foreground", "as Background"})
            .selected(0)
            .inside(tab),
        record(kind::check_box, "alternate", 470, 334, 100, 20).caption("Alternate").inside(tab),
        record(kind::check_box, "reverse", 575, 334, 100, 20).caption("Reverse").inside(tab),
        record(kind::text_field, "gx", 395, 334, 60, 22).inside(tab),
        record(kind::label, "Label8", 340, 334, 50, 20).caption("Gutter").align(align::right).inside(tab),
        record(kind::text_field, "pages", 155, 432, 200, 22).inside(tab),
        record(kind::label, "Label9", 70, 432, 80, 20).caption("In pages").align(align::right).inside(tab),
        record(kind::label, "Label13", 360, 432, 120, 20).caption("e.g. 1,5-7,10").form_font(10).inside(tab),
        help_row(),
        copyright_row(),
        record(kind::push_button, "script_button", 50, 10, 80, 20).caption("SCRIPT").hidden(),
        timer_row(),
    };
    return rows;
}

void combine::wire()
{
    tool_window::wire();
    // The run button runs over the list; files reach the list alone.
    action_button()->accept_files({});
    for (const char* name : {"gx", "plx", "ply"})
        core::measure_n::attach(field(name));
    core::page_list::attach(field("pages"));
    file_list()->on_drop_object = [this](const QStringList& files) { file_list_DropObject(files); };
    file_list()->on_cell_click = [this](int row, int column, int, int) { return file_list_CellClick(row, column); };
    file_list()->on_cell_background_paint = [this](QPainter& g, int row, int column, const QRect& cell) {
        return file_list_CellBackgroundPaint(g, row, column, cell);
    };
    // The path column is the narrow rest that the names leave of the list.
    QHeaderView* header = file_list()->horizontalHeader();
    header->setMinimumSectionSize(0);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Fixed); // the user cannot drag them
    PushButton1()->on_action = [this] { PushButton1_Action(); };
    PushButton2()->on_action = [this] { PushButton2_Action(); };
    PushButton3()->on_action = [this] { PushButton3_Action(); };
    PushButton4()->on_action = [this] { PushButton4_Action(); };
    PushButton5()->on_action = [this] { PushButton5_Action(); };
    // One handler for each option box, in the order of options().
    using handler = void (combine::*)();
    static const handler handlers[] = {
        &combine::add_blank_Action,   &combine::odd_even_Action,     &combine::last_pdf_Action,
        &combine::join_hor_Action,    &combine::join_ver_Action,     &combine::left_side_Action,
        &combine::top_side_Action,    &combine::right_side_Action,   &combine::bottom_side_Action,
        &combine::last_insert_Action, &combine::last_replace_Action, &combine::place_Action};
    for (qsizetype i = 0; i < options().size(); ++i)
        option(options()[i].toLatin1().constData())->on_action = [this, h = handlers[i]] { (this->*h)(); };
}

void combine::open_tool()
{
    page_tool_window::open_tool();
    constant()->set_value(false);
    for (const QString& name : options())
        option(name.toLatin1().constData())->set_value(false);
    // Constant files are marked only while a step is recorded.
    constant()->setVisible(recording());
}

void combine::show_resting_caption()
{
    show_stage("Combine PDF");
}

// ---- the file list ---------------------------------------------------------------

QStringList combine::listed_files() const
{
    QStringList files;
    for (int r = 0; r < file_list()->row_count(); ++r)
        files << file_list()->cell(r, 1);
    return files;
}

void combine::add_file(const QString& file)
{
    file_list()->add_row({QFileInfo(file).fileName(), QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())});
}

bool combine::bold(int row, int column) const
{
    const QTableWidgetItem* cell = file_list()->item(row, column);
    return cell && cell->font().bold();
}

void combine::end_addition()
{
    if (name_sort()->value())
        file_list()->sortItems(0, Qt::AscendingOrder);
    do_clear();
}

void combine::file_list_DropObject(const QStringList& files)
{
    if (files.isEmpty())
        return;
    for (const QString& file : files)
        add_file(file);
    crow = file_list()->row_count() - 1;
    end_addition();
}

bool combine::file_list_CellBackgroundPaint(QPainter& g, int, int, const QRect& cell)
{
    return ui::paint_cell_hairlines(g, cell);
}

bool combine::file_list_CellClick(int row, int column)
{
    crow = row;
    if (constant()->value()) {
        if (QTableWidgetItem* cell = file_list()->item(row, column)) {
            QFont font = cell->font();
            font.setBold(!font.bold());
            cell->setFont(font);
            file_count += font.bold() ? 1 : -1;
        }
    }
    return false;
}

void combine::PushButton1_Action()
{
    if (crow >= 0 && crow < file_list()->row_count())
        file_list()->remove_row(crow);
}

void combine::move_row(int from, int to)
{
    // Only the texts move: a constant mark stays with its place in the list.
    for (int c = 0; c < 2; ++c) {
        const QString moving = file_list()->cell(from, c);
        file_list()->set_cell(from, c, file_list()->cell(to, c));
        file_list()->set_cell(to, c, moving);
    }
    crow = to;
    file_list()->set_list_index(crow);
}

void combine::PushButton2_Action()
{
    if (crow >= 1 && crow < file_list()->row_count())
        move_row(crow, crow - 1);
}

void combine::PushButton3_Action()
{
    if (crow >= 0 && crow < file_list()->row_count() - 1)
        move_row(crow, crow + 1);
}

void combine::PushButton4_Action()
{
    const auto& pdf = core::pdf_file_type();
    for (const QString& file : ui::open_files({.title = tool().open_dialog_title,
                                               .types = {{pdf.name, {"pdf"}}},
                                               .multiple = true}))
        add_file(file);
    end_addition();
}

void combine::PushButton5_Action()
{
    file_list()->delete_all_rows();
    option("odd_even")->set_value(false);
    option("last_pdf")->set_value(false);
    option("last_insert")->set_value(false);
    field("after")->set_text("");
    option("last_replace")->set_value(false);
    field("replace_page")->set_text("");
}

void combine::do_clear()
{
    for (const char* name : {"odd_even", "last_pdf", "join_hor", "join_ver", "alternate", "reverse", "left_side",
                             "right_side", "top_side", "bottom_side", "last_insert", "last_replace"})
        option(name)->set_value(false);
    for (const char* name : {"gx", "after", "replace_page"})
        field(name)->set_text("");
}

// ---- the options -----------------------------------------------------------------

namespace {

// The fields of an option, enabled while it is ticked.
QStringList fields_of(const QString& option)
{
    if (option == "add_blank")
        return {"multiples"};
    if (option == "last_insert")
        return {"after"};
    if (option == "last_replace")
        return {"replace_page"};
    if (option == "place")
        return {"plx", "ply", "scale_factor"};
    return {};
}

// Why the option cannot be ticked with `files` listed; empty when it can.
QString refusal(const QString& option, int files, bool each_with_last)
{
    if (option == "add_blank")
        return files < 1 ? "Atleast one file should be selected." : QString();
    if (option == "last_pdf")
        return files < 2 ? "Atlease two files should be selected." : QString();
    if (each_with_last)
        return {};
    if (option == "last_insert" || option == "last_replace")
        return files != 2 ? "Two files should be selected." : QString();
    if (files >= 2)
        return {};
    return option == "place" ? "At least two files should be selected." : "Atleast two files should be selected.";
}

} // namespace

void combine::add_blank_Action()
{
    option_Action("add_blank");
}

void combine::odd_even_Action()
{
    option_Action("odd_even");
}

void combine::last_pdf_Action()
{
    option_Action("last_pdf");
}

void combine::join_hor_Action()
{
    option_Action("join_hor");
}

void combine::join_ver_Action()
{
    option_Action("join_ver");
}

void combine::left_side_Action()
{
    option_Action("left_side");
}

void combine::top_side_Action()
{
    option_Action("top_side");
}

void combine::right_side_Action()
{
    option_Action("right_side");
}

void combine::bottom_side_Action()
{
    option_Action("bottom_side");
}

void combine::last_insert_Action()
{
    option_Action("last_insert");
}

void combine::last_replace_Action()
{
    option_Action("last_replace");
}

void combine::place_Action()
{
    option_Action("place");
}

void combine::option_Action(const QString& name)
{
    // A replay sets the options exactly as recorded.
    if (replaying())
        return;
    ui::check_box* box = option(name.toLatin1().constData());
    if (!box->value()) {
        for (const QString& f : fields_of(name)) {
            field(f.toLatin1().constData())->set_text("");
            field(f.toLatin1().constData())->setEnabled(false);
        }
        return;
    }
    if (const QString why = refusal(name, file_list()->row_count(), option("last_pdf")->value()); !why.isEmpty()) {
        ui::message(why);
        box->set_value(false);
        return;
    }
    // A join in a row keeps a side piece on the left, a column one on the right.
    const QString kept = name == "join_hor" ? "left_side" : name == "join_ver" ? "right_side" : QString();
    for (const QString& other : options())
        if (other != name && other != kept)
            option(other.toLatin1().constData())->set_value(false);
    const QStringList fields = fields_of(name);
    for (const QString& f : fields)
        field(f.toLatin1().constData())->setEnabled(true);
    if (name == "add_blank")
        field("multiples")->set_text("2");
    if (name == "place") {
        field("plx")->set_text("0");
        field("ply")->set_text("0");
        field("scale_factor")->set_text("100");
    }
    // The placing position is a length field, which selects its text as it takes the
    // focus; the others keep the caret where the user left it.
    if (name == "place")
        field("plx")->focus_and_select();
    else if (!fields.isEmpty())
        field(fields.first().toLatin1().constData())->setFocus(Qt::OtherFocusReason);
}

combine_settings combine::settings() const
{
    combine_settings s;
    toolkit::read_controls(*this, combine_table(), s, core::pref_unit);
    // Only a text whose first character is the minus sign counts from the far edge.
    s.plx_far = field("plx")->text().startsWith(u'-');
    s.ply_far = field("ply")->text().startsWith(u'-');
    return s;
}

void combine::help_button_Action()
{
    show_help_window(dialogs::help_combine_instance());
}

} // namespace pagetools
