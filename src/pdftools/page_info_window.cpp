#include "pdftools/page_info_window.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QTextOption>

#include "core/file_types.h"
#include "core/program_state.h"
#include "dialogs/help_window.h"
#include "pdftools/page_info_widgets.h"
#include "ui/end_signals.h"

namespace pdftools {

namespace {

const QString select_first = "Please select a PDF file first.";

} // namespace

pdf_info::pdf_info()
{
    build({.title = "PDF Information"}, layout());
    ui::attach_menu_bar(frame());
}

const std::vector<ui::control_record>& pdf_info::layout()
{
    using ui::kind;
    using ui::record;
    static const std::vector<ui::control_record> rows = {
        record(kind::push_button, "help_button", 785, 19, 50, 20).caption("HELP"),
        record(kind::label, "copyright_label", 705, 560, 141, 20).align(ui::align::right),
        record(kind::tab_panel, "TabPanel1", 50, 29, 800, 525).items({"PDF INFO"}),
        record(kind::push_button, "PushButton16", 568, 117, 80, 20).caption("Select").inside("TabPanel1", 1),
        record(kind::text_field, "pdf_file", 349, 116, 203, 22).disabled().inside("TabPanel1", 1),
        record(kind::label, "Label1", 231, 116, 100, 20)
            .caption("PDF Filename")
            .align(ui::align::right)
            .inside("TabPanel1", 1),
        record(kind::label, "Label11", 252, 237, 396, 20)
            .caption("Drop pdf files in the above box or Select pdf files")
            .align(ui::align::centre)
            .form_font(10)
            .inside("TabPanel1", 1),
        record(kind::label, "Label14", 252, 341, 396, 20)
            .caption("PDF Properties")
            .align(ui::align::centre)
            .form_font(10)
            .inside("TabPanel1", 1),
        record(kind::text_area, "content", 200, 373, 500, 165)
            .locked()
            .no_focus()
            .align(ui::align::centre)
            .inside("TabPanel1", 1),
        record(kind::bevel_button, "action_button", 252, 156, 396, 78)
            .caption("Analyze PDF")
            .no_focus()
            .color(Qt::black)
            .inside("TabPanel1", 1),
        record(kind::label, "image_count", 708, 482, 132, 20).align(ui::align::centre).inside("TabPanel1", 1),
        record(kind::push_button, "view_bbox", 712, 416, 110, 20).caption("Bounding Box").inside("TabPanel1", 1),
        record(kind::push_button, "view_page", 712, 373, 110, 20).caption("View Page").inside("TabPanel1", 1),
        record(kind::list_box, "property_list", 200, 373, 500, 173)
            .caption("Property\tPage\tLeft\tBottom\tWidth\tHeight")
            .columns(6, "100")
            .inside("TabPanel1", 1),
        record(kind::text_field, "page_no", 736, 448, 60, 22)
            .caption("1")
            .align(ui::align::right)
            .inside("TabPanel1", 1),
    };
    return rows;
}

void pdf_info::wire()
{
    help_button()->on_action = [this] { help_button_Action(); };
    PushButton16()->on_action = [this] { PushButton16_Action(); };
    action_button()->on_drop_object = [this](const QStringList& f) { action_button_DropObject(f); };
    action_button()->on_drag_enter = [this](const QStringList& f) { return action_button_DragEnter(f); };
    action_button()->on_drag_exit = [this] { action_button_DragExit(); };
    view_bbox()->on_action = [this] { view_bbox_Action(); };
    view_page()->on_action = [this] { view_page_Action(); };
    property_list()->on_cell_background_paint = [this](QPainter& p, int row, int column, const QRect& cell) {
        return property_list_CellBackgroundPaint(p, row, column, cell);
    };

    // The five columns after "Property" share the rest of the list's width equally,
    // with the scroll bar shown or not; the user cannot drag any of them.
    ui::list_box* list = property_list();
    list->setShowGrid(false);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(false); // the last is one of the five
    list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    list->setColumnWidth(0, 100);
    for (int c = 1; c < 6; ++c)
        list->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
    set_text_alignment(*content(), Qt::AlignHCenter);
}

void pdf_info::Event_Open()
{
    copyright_label()->set_text(core::copyright_text);
    action_button()->accept_files(core::drop_extensions(core::pdf_file_type().name));
    content()->show();
    property_list()->hide();
}

void pdf_info::Event_Close()
{
    core::open_windows.removeOne("pdf_info");
    dialogs::close_help("pdf_info");
}

void pdf_info::help_button_Action()
{
    dialogs::show_help("pdf_info");
}

void pdf_info::PushButton16_Action()
{
    const QStringList chosen =
        ui::open_files({.types = core::dialog_types(core::all_file_types()), .own_folder = true});
    pdf_in_ = chosen.isEmpty() ? std::filesystem::path() : std::filesystem::path(chosen.first().toStdString());
    pdf_file()->set_text({});
    if (pdf_in_.empty())
        return; // cancelled: the report stays
    pdf_file()->set_text(QFileInfo(chosen.first()).fileName());
    analyze();
}

void pdf_info::show_drop_note(bool asking)
{
    Label11()->set_text(asking ? select_first : "Drop pdf files in the above box or Select pdf files");
    Label11()->set_text_color(asking ? QColor(255, 0, 0) : QColor(0, 0, 0));
}

void pdf_info::note_when_nothing_read()
{
    // View Page and Bounding Box still show their (empty) view; the note under the
    // drop box says why it is empty. A report kept after a cancelled Select is shown.
    show_drop_note(pdf_in_.empty() && info_.pg_w.empty());
}

void pdf_info::action_button_DropObject(const QStringList& files)
{
    action_button()->set_text_color(Qt::black);
    if (files.isEmpty())
        return;
    content()->show();
    content()->set_text({});
    content()->refresh_now();
    box_view_ = false; // a drop shows the page report
    // Only the first file of a drop is read.
    pdf_in_ = std::filesystem::path(files.first().toStdString());
    pdf_file()->set_text({});
    pdf_file()->set_text(QFileInfo(files.first()).fileName());
    analyze();
}

bool pdf_info::action_button_DragEnter(const QStringList& files)
{
    colour_drop_caption(*action_button(), files);
    return false;
}

void pdf_info::action_button_DragExit()
{
    action_button()->set_text_color(Qt::black);
}

bool pdf_info::analyze()
{
    // A reader of its own, so the user-interface thread's shared engine keeps
    // its documents and settings.
    engine::pdf_engine pdf;
    show_drop_note(false);
    // The program asked to end (logout, kill -TERM) stops the read of a large file.
    pdf.set_open_cancel(ui::end_signals::arrived_flag());
    const QString problem = read_page_info(pdf, pdf_in_, info_, [] { return ui::end_signals::arrived(); });
    show_current_view();
    image_count()->set_text({});
    if (!problem.isEmpty())
        ui::message(problem);
    return true;
}

void pdf_info::display_pages()
{
    bool differing = false;
    const QString report = page_report(info_, core::pref_unit, &differing);
    // A report of differing pages turns the area to left alignment for good.
    if (differing)
        set_text_alignment(*content(), Qt::AlignLeft);
    content()->set_text(ui::shown_text(report));
}

void pdf_info::show_current_view()
{
    if (box_view_)
        view_bbox_Action();
    else
        view_page_Action();
}

void pdf_info::view_page_Action()
{
    note_when_nothing_read();
    box_view_ = false;
    property_list()->hide();
    content()->show();
    content()->set_text({});
    content()->refresh_now();
    display_pages();
}

void pdf_info::view_bbox_Action()
{
    // An empty page field asks for every page: before any file is read that is an empty
    // table, with nothing to tell. A page named then is one the file does not have.
    if (page_no()->text().isEmpty())
        show_drop_note(false);
    else
        note_when_nothing_read();
    box_view_ = true;
    property_list()->show();
    content()->hide();
    property_list()->delete_all_rows();
    for (const QStringList& row : box_rows(info_, page_no()->text(), core::pref_unit))
        property_list()->add_row(row);
    // An empty table is explained: the page asked for is not in the file.
    const QString name = pdf_in_.empty() ? QStringLiteral("the file")
                                         : QString::fromStdString(pdf_in_.filename().string());
    if (const QString problem = page_no_problem(info_, page_no()->text(), name); !problem.isEmpty())
        ui::message(problem);
}

bool pdf_info::property_list_CellBackgroundPaint(QPainter& p, int, int, const QRect& cell)
{
    draw_cell_grid(p, cell);
    return false;
}

pdf_info* pdf_info_instance()
{
    return ui::instance<pdf_info>();
}

} // namespace pdftools
