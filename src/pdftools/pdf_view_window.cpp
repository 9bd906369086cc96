/*
 * Shows the pages of one PDF in a canvas with zoom, scrolling and page buttons, and lists a row of
 * margins per page on a second tab. A file chosen or dropped goes through load and do_view_action,
 * which count the pages, reset the per-page lists and press the first-page button. The navigation
 * handlers change the page field and call page_display, which notes the wanted page and resolution
 * and asks queue_ for a picture. The picture comes back at once from the cache or later through
 * the constructor's callback, and picture_ready accepts it only if it is still wanted. scale_pic
 * then fits the canvas, and painting cuts out the part that zoom and scroll bars select.
 */
#include "pdftools/pdf_view_window.h"

#include <QAbstractItemView>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <cmath>

#include "core/file_types.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "dialogs/help_window.h"
#include "engine/render.h"
#include "pdftools/view_measure.h"
#include "ui/press_filter.h"

namespace pdftools {

namespace {

// Must equal the name given to the tab panel's own record in layout(), because the other records
// use it to say which panel they sit in.
const QString page_tab = "TabPanel1";

} // namespace

// The callback given to the queue only posts a call, so the page state and the widgets are changed
// on the window's thread and need no lock here.
pdf_view::pdf_view()
{
    // Pictures arrive from the renderer's thread; the window takes them on its own.
    queue_ = std::make_unique<page_view_queue>([this](const page_picture& picture) {
        // The picture is captured by value because the call runs later, when the reference passed
        // to the callback may no longer be valid. With this as the context object, Qt discards a
        // call still pending when the window is destroyed.
        QMetaObject::invokeMethod(
            this, [this, picture] { dispatch([this, picture] { picture_ready(picture); }); }, Qt::QueuedConnection);
    });
    build({.title = "PDF VIEW"}, layout());
    ui::attach_menu_bar(frame());
}

pdf_view::~pdf_view() = default;

// Describes the window as a table of controls, built on the first call and kept for the life of
// the program, so the returned reference stays good. Records that share a name, such as Frame and
// o_e, are told apart by their member number. The second argument of inside counts tabs from 1: 1
// is PDF VIEW, 2 is MARGINS.
const std::vector<ui::control_record>& pdf_view::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    const QString t = page_tab;
    // First content of the two alignment menus only: Event_Open deletes these rows and fills both
    // menus from core::positions, the list scale_pic searches. A change to the choices therefore
    // belongs there.
    const QStringList positions = {"TOP LEFT",     "TOP CENTRE",  "TOP RIGHT",     "CENTRE LEFT", "CENTRE CENTRE",
                                   "CENTRE RIGHT", "BOTTOM LEFT", "BOTTOM CENTRE", "BOTTOM RIGHT"};
    static const std::vector<ui::control_record> rows = {
        record(kind::push_button, "help_button", 785, 20, 50, 19).caption("HELP"),
        record(kind::label, "copyright_label", 705, 560, 141, 20).align(align::right),
        record(kind::tab_panel, "TabPanel1", 50, 29, 796, 519).items({"PDF VIEW", "MARGINS"}),
        record(kind::slider, "zoom", 410, 322, 171, 23).range(100, 1000, 100).steps(1, 50).with_ticks().inside(t, 1),
        record(kind::check_box, "live", 453, 293, 100, 20).caption("LIve Zoom").ticked().inside(t, 1),
        record(kind::text_field, "px_1", 665, 385, 60, 22).locked().align(align::right).inside(t, 1),
        record(kind::text_field, "py_1", 740, 385, 60, 22).locked().align(align::right).inside(t, 1),
        record(kind::text_field, "px_2", 665, 410, 60, 22).locked().align(align::right).inside(t, 1),
        record(kind::text_field, "py_2", 740, 410, 60, 22).locked().align(align::right).inside(t, 1),
        record(kind::text_field, "px_3", 665, 435, 60, 22).locked().align(align::right).inside(t, 1),
        record(kind::text_field, "py_3", 740, 435, 60, 22).locked().align(align::right).inside(t, 1),
        record(kind::label, "p1_label", 553, 385, 96, 20).caption("Point 1").align(align::right).inside(t, 1),
        record(kind::label, "p2_label", 553, 410, 96, 20).caption("Point 2").align(align::right).inside(t, 1),
        record(kind::label, "Label6", 582, 435, 67, 20).caption("Distance").align(align::right).inside(t, 1),
        record(kind::text_field, "px_0", 665, 360, 60, 22).locked().align(align::right).inside(t, 1),
        record(kind::text_field, "py_0", 740, 360, 60, 22).locked().align(align::right).inside(t, 1),
        record(kind::label, "Label7", 582, 360, 67, 20).caption("Paper Size").align(align::right).inside(t, 1),
        record(kind::push_button, "clear_button", 807, 435, 35, 20).caption("C").inside(t, 1),
        record(kind::scroll_bar, "hor", 60, 529, 321, 15).range(0, 100, 0).steps(5, 1).inside(t, 1),
        record(kind::scroll_bar, "ver", 382, 67, 15, 460).range(0, 100, 0).steps(5, 20).inside(t, 1),
        record(kind::text_field, "view_res", 525, 257, 38, 22).caption("150").align(align::right).inside(t, 1),
        record(kind::label, "Label13", 453, 259, 68, 20).caption("Resolution").inside(t, 1),
        record(kind::text_field, "pdf_file1", 590, 125, 170, 22).disabled().inside(t, 1),
        record(kind::label, "Label2", 477, 126, 100, 20).caption("PDF Filename").align(align::right).inside(t, 1),
        record(kind::text_field, "page_field", 691, 257, 40, 22).caption("1").align(align::right).inside(t, 1),
        record(kind::push_button, "Prev_button", 645, 258, 40, 20).caption("<").inside(t, 1),
        record(kind::push_button, "first_button", 593, 256, 40, 20).caption("<<").inside(t, 1),
        record(kind::push_button, "next_button", 737, 258, 40, 20).caption(">").inside(t, 1),
        record(kind::push_button, "last_button", 782, 256, 40, 20).caption(">>").inside(t, 1),
        record(kind::push_button, "go_button", 692, 285, 40, 20).caption("GO").inside(t, 1),
        record(kind::label, "unit_label", 669, 317, 134, 20).caption("Units : mm").align(align::centre).inside(t, 1),
        record(kind::canvas, "pdf_canvas", 61, 67, 320, 460).no_focus().inside(t, 1),
        // Two pixels wider than the button on either side: what the sentence needs at 11 points.
        record(kind::label, "Label28", 432, 225, 400, 20)
            .caption("Drop pdf files into the above button or Click the button to select pdf files")
            .align(align::centre)
            .form_font(11)
            .inside(t, 1),
        record(kind::bevel_button, "pdf_view_button", 434, 151, 396, 78)
            .caption("Select PDF")
            .no_focus()
            .color(Qt::black)
            .inside(t, 1),
        record(kind::label, "Label1", 665, 338, 60, 20).caption("X").align(align::centre).inside(t, 1),
        record(kind::label, "Label14", 740, 338, 60, 20).caption("Y").align(align::centre).inside(t, 1),
        record(kind::check_box, "successive", 405, 465, 100, 20).caption("Successive").inside(t, 1),
        record(kind::popup_menu, "measure_mode", 409, 435, 139, 20)
            .items({"1 Point", "Centre - 2 Points", "Distance - 2 Points", "Ang.Dist - 2 Points", "Angle - 2 Points",
                    "White Space", "Color Space", "margins"})
            .selected(0)
            .inside(t, 1),
        record(kind::popup_menu, "anchor", 410, 385, 120, 20)
            .items({"Top Left", "Top Right", "Bottom Left", "Bottom Right"})
            .selected(0)
            .inside(t, 1),
        // Hidden until a page is fitted, which puts them along the canvas's left, bottom,
        // right and top edges.
        record(kind::line, "Frame", 599, 47).member(0).to(659, 107).hidden().inside(t, 1),
        record(kind::line, "Frame", 587, 47).member(1).to(647, 107).hidden().inside(t, 1),
        record(kind::line, "Frame", 565, 47).member(3).to(625, 107).hidden().inside(t, 1),
        record(kind::line, "Frame", 575, 47).member(2).to(635, 107).hidden().inside(t, 1),
        record(kind::check_box, "all_pages", 405, 495, 85, 20).caption("All Pages").inside(t, 1),
        record(kind::push_button, "copy_margins", 555, 520, 90, 24).caption("Copy").inside(t, 1),
        record(kind::check_box, "bounding", 499, 495, 133, 20).caption("Bounding Margin").inside(t, 1),
        record(kind::push_button, "clear_margins", 645, 520, 90, 24).caption("Clear").inside(t, 1),
        record(kind::list_box, "margin_box", 176, 119, 618, 366)
            .caption("Page\tLeft Margin\tRight Margin\tTop Margin\tBottom Margin\tAlignment\tAngle")
            .columns(7, "50,100,100,100,100,100,50")
            .inside(t, 2),
        record(kind::text_field, "min_lm", 228, 489, 99, 22).locked().align(align::right).inside(t, 2),
        record(kind::text_field, "min_rm", 328, 489, 99, 22).locked().align(align::right).inside(t, 2),
        record(kind::text_field, "min_tm", 429, 489, 99, 22).locked().align(align::right).inside(t, 2),
        record(kind::text_field, "min_bm", 529, 489, 99, 22).locked().align(align::right).inside(t, 2),
        record(kind::text_field, "max_lm", 228, 513, 99, 22).locked().align(align::right).inside(t, 2),
        record(kind::text_field, "max_rm", 328, 513, 99, 22).locked().align(align::right).inside(t, 2),
        record(kind::text_field, "max_tm", 429, 513, 99, 22).locked().align(align::right).inside(t, 2),
        record(kind::text_field, "max_bm", 529, 513, 99, 22).locked().align(align::right).inside(t, 2),
        record(kind::label, "Label15", 171, 490, 49, 20).caption("MIN").align(align::centre).inside(t, 2),
        record(kind::label, "Label16", 171, 513, 49, 20).caption("MAX").align(align::centre).inside(t, 2),
        record(kind::group_box, "GroupBox1", 54, 391, 109, 149).caption("Margin Range").inside(t, 2),
        record(kind::bevel_button, "get_range", 66, 487, 86, 42)
            .caption("Get Range")
            .color(Qt::black)
            .inside("GroupBox1"),
        record(kind::radio_button, "o_e", 74, 438, 56, 20).member(1).caption("Even").inside("GroupBox1"),
        record(kind::radio_button, "o_e", 74, 458, 56, 20).member(2).caption("All").inside("GroupBox1"),
        record(kind::radio_button, "o_e", 74, 419, 56, 20).member(0).caption("Odd").inside("GroupBox1"),
        record(kind::push_button, "read_margins", 465, 520, 90, 24).caption("Measure").inside(t, 1),
        record(kind::popup_menu, "align_menu", 649, 494, 146, 20).items(positions).selected(0).inside(t, 1),
        record(kind::push_button, "PushButton1", 625, 94, 108, 20).caption("Change").inside(t, 2),
        record(kind::popup_menu, "align_change", 626, 69, 146, 20).items(positions).selected(0).inside(t, 2),
        record(kind::check_box, "snap_edge", 407, 410, 111, 20).caption("Snap to Edge").inside(t, 1),
        record(kind::check_box, "copy_color", 407, 359, 96, 20).caption("Copy Color").inside(t, 1),
        record(kind::rectangle, "copied_color", 506, 360, 20, 20).fill(Qt::white).border(Qt::black, 1).inside(t, 1),
        record(kind::push_button, "reset_margins", 735, 520, 90, 24).caption("Reset").inside(t, 1),
        record(kind::label, "Label29", 410, 519, 60, 20).caption("Margins").inside(t, 1),
        record(kind::popup_menu, "ssign", 513, 465, 47, 20).items({"++", "-+", "+-"}).selected(0).inside(t, 1),
        record(kind::push_button, "last_part", 582, 465, 45, 20).caption("?").inside(t, 1),
        record(kind::push_button, "save_data", 680, 490, 114, 20).caption("SAVE DATA").inside(t, 2),
        record(kind::push_button, "load_data", 680, 514, 114, 20).caption("LOAD DATA").inside(t, 2),
        record(kind::push_button, "script_button", 50, 10, 80, 20).caption("SCRIPT").hidden(),
        record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),
        // Listed with the window's controls but never used: kept, out of the way.
        record(kind::progress_bar, "progress1", 140, 10, 100, 12).hidden(),
    };
    return rows;
}

// Gives the lower-limit field for a side, numbered 0 to 3 in the order of the names. That is also
// the order of margin columns 1 to 4 in margin_box, under which these fields are placed: the first
// column after Page starts at 176 + 50 = 226 and min_lm at 228. side indexes the array directly,
// so it must stay within 0 to 3.
ui::text_field* pdf_view::min_field(int side) const
{
    static const char* const names[] = {"min_lm", "min_rm", "min_tm", "min_bm"};
    return text_field(names[side]);
}

// The counterpart of min_field for the upper limits, with the same side numbers and the same range
// for side.
ui::text_field* pdf_view::max_field(int side) const
{
    static const char* const names[] = {"max_lm", "max_rm", "max_tm", "max_bm"};
    return text_field(names[side]);
}

// Ties the controls to this class's handlers and sets the widget properties that the records in
// layout() do not carry. The closures hold a bare this, so they are only good while the window
// exists.
void pdf_view::wire()
{
    help_button()->on_action = [this] { help_button_Action(); };
    pdf_view_button()->on_action = [this] { pdf_view_button_Action(); };
    pdf_view_button()->on_drop_object = [this](const QStringList& f) { pdf_view_button_DropObject(f); };
    pdf_view_button()->on_drag_enter = [this](const QStringList& f) { return pdf_view_button_DragEnter(f); };
    pdf_view_button()->on_drag_exit = [this] { pdf_view_button_DragExit(); };
    pdf_canvas()->on_drop_object = [this](const QStringList& f) { pdf_canvas_DropObject(f); };
    pdf_canvas()->on_paint = [this](QPainter& p) { pdf_canvas_Paint(p); };
    pdf_canvas()->on_mouse_down = [this](int x, int y) { return pdf_canvas_MouseDown(x, y); };
    pdf_canvas()->on_mouse_drag = [this](int x, int y) { pdf_canvas_MouseDrag(x, y); };
    pdf_canvas()->on_mouse_up = [this](int x, int y) { pdf_canvas_MouseUp(x, y); };
    zoom()->on_value_changed = [this] { zoom_ValueChanged(); };
    zoom()->setTracking(false); // reported when released; the ticked LIve Zoom turns it on at opening
    live()->on_action = [this] { live_Action(); };
    hor()->on_value_changed = [this] { hor_ValueChanged(); };
    ver()->on_value_changed = [this] { ver_ValueChanged(); };
    page_field()->on_key_up = [this](const QString& key) { page_field_KeyUp(key); };
    first_button()->on_action = [this] { first_button_Action(); };
    Prev_button()->on_action = [this] { Prev_button_Action(); };
    next_button()->on_action = [this] { next_button_Action(); };
    last_button()->on_action = [this] { last_button_Action(); };
    go_button()->on_action = [this] { go_button_Action(); };
    p1_label()->on_mouse_down = [this](int, int) { return p1_label_MouseDown(); };
    p2_label()->on_mouse_down = [this](int, int) { return p2_label_MouseDown(); };
    Label6()->on_mouse_down = [this](int, int) { return Label6_MouseDown(); };
    clear_button()->on_action = [this] { clear_button_Action(); };
    measure_mode()->on_change = [this] { measure_mode_Change(); };
    anchor()->on_change = [this] { anchor_Change(); };
    successive()->on_action = [this] { successive_Action(); };
    ssign()->on_change = [this] { ssign_Change(); };
    last_part()->on_action = [this] { last_part_Action(); };
    read_margins()->on_action = [this] { read_margins_Action(); };
    copy_margins()->on_action = [this] { copy_margins_Action(); };
    clear_margins()->on_action = [this] { clear_margins_Action(); };
    reset_margins()->on_action = [this] { reset_margins_Action(); };
    align_menu()->on_change = [this] { align_menu_Change(); };
    PushButton1()->on_action = [this] { PushButton1_Action(); };
    // The last two arguments of the click are dropped; the handler needs just the row and column,
    // and its result is passed back to the list.
    margin_box()->on_cell_click = [this](int row, int column, int, int) { return margin_box_CellClick(row, column); };
    // The drop note's text sits at the foot of its line, clear of the bevel button that
    // overlaps the line's top.
    label("Label28")->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    margin_box()->on_cell_background_paint = [this](QPainter& p, int row, int column, const QRect& cell) {
        return margin_box_CellBackgroundPaint(p, row, column, cell);
    };
    margin_box()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    margin_box()->setShowGrid(false); // the cells draw their own lines
    margin_box()->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed); // the user cannot drag them
    margin_box()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);            // shown also while every row fits
    get_range()->on_action = [this] { get_range_Action(); };
    // Tab stops in the two scroll bars and in Get Range too (the view button and the page do not).
    for (QWidget* w : std::initializer_list<QWidget*>{hor(), ver(), get_range()})
        w->setFocusPolicy(Qt::TabFocus);
    // i is captured by value, so each radio button reports its own member number: 0 for Odd, 1 for
    // Even, 2 for All.
    for (int i = 0; i < 3; ++i)
        o_e(i)->on_action = [this, i] { o_e_Action(i); };
    save_data()->on_action = [this] { save_data_Action(); };
    load_data()->on_action = [this] { load_data_Action(); };
    timer("Timer1")->on_action = [this] { Timer1_Action(); };
    script_button()->on_action = [this] { script_button_Action(); };
    // The colour swatch is a plain rectangle, so its presses are caught by a filter and sent
    // through dispatch, the same route the rendered pictures take.
    new ui::press_filter(copied_color(), [this] { dispatch([this] { copied_color_MouseDown(); }); });
    // Pairs the eight range fields with their press handlers so that one loop can install the
    // filters. The handlers return bool, but the filter's closure ignores the result.
    const std::pair<ui::text_field*, bool (pdf_view::*)()> range_fields[] = {
        {min_lm(), &pdf_view::min_lm_MouseDown}, {min_rm(), &pdf_view::min_rm_MouseDown},
        {min_tm(), &pdf_view::min_tm_MouseDown}, {min_bm(), &pdf_view::min_bm_MouseDown},
        {max_lm(), &pdf_view::max_lm_MouseDown}, {max_rm(), &pdf_view::max_rm_MouseDown},
        {max_tm(), &pdf_view::max_tm_MouseDown}, {max_bm(), &pdf_view::max_bm_MouseDown}};
    for (const auto& [field, handler] : range_fields)
        new ui::press_filter(field, [this, handler] { dispatch([this, handler] { (this->*handler)(); }); });
}

// ---- opening and closing ----------------------------------------------------------------

void pdf_view::Event_Open()
{
    copyright_label()->set_text(core::copyright_text);
    pdf_view_button()->accept_files(core::drop_extensions(core::pdf_file_type().name));
    pdf_canvas()->accept_files(core::drop_extensions(core::pdf_file_type().name));
    // The largest size in pixels that a fitted page may take on the canvas. scale_pic shrinks one
    // of the two sides to keep the page's proportions.
    cmax_w = 325;
    cmax_h = 460;
    anchor()->set_list_index(2);
    live()->set_value(true);
    // Called directly so that the slider's tracking, which wire() switched off, surely follows the
    // box just ticked.
    live_Action();
    zoom()->set_value(100);
    unit_label()->set_text("Units : " + core::pref_unit);
    measure_mode()->set_list_index(0);
    o_e(2)->set_value(true);
    for (ui::popup_menu* menu : {align_menu(), align_change()}) {
        menu->delete_all_rows();
        for (const QString& position : core::positions)
            menu->add_row(position);
        // Set after the rows are added, because the index refers to the new list and deleting the
        // old rows leaves nothing to select.
        menu->set_list_index(1);
    }
    disable_nav();
}

// Clears viewing_ first, so a picture already posted to this window's event queue is turned away
// by picture_ready when it arrives. Then the render queue is given an empty file with no pages.
void pdf_view::Event_Close()
{
    viewing_ = false;
    queue_->set_file({}, 0);
    disable_nav();
    core::open_windows.removeOne("pdf_view");
    dialogs::close_help("pdf_view");
}

void pdf_view::help_button_Action()
{
    dialogs::show_help("pdf_view");
}

void pdf_view::Timer1_Action()
{
    // The viewer takes no part in scripts: the replay's press does nothing.
    if (core::script_mode == "r")
        script_button()->push();
}

void pdf_view::script_button_Action() {}

// The dialog lets the user pick several files, but the viewer holds one document and loads the
// first.
void pdf_view::pdf_view_button_Action()
{
    const QStringList chosen =
        ui::open_files({.types = core::dialog_types(core::pdf_file_type().name), .multiple = true});
    if (chosen.isEmpty())
        return; // cancelled: what is shown stays
    load(chosen.first(), true);
}

void pdf_view::pdf_view_button_DropObject(const QStringList& files)
{
    // The colour set by DragEnter is put back here as well as in DragExit, since a drop ends the
    // drag without the pointer leaving the button.
    pdf_view_button()->set_text_color(Qt::black);
    if (!files.isEmpty())
        load(files.first(), true);
}

// Colours the button's text by the first file, the one a drop would load: green for the extension
// pdf in upper or lower case, red for another. Only the name is looked at; whether the file can be
// opened is found out in do_view_action.
bool pdf_view::pdf_view_button_DragEnter(const QStringList& files)
{
    if (!files.isEmpty())
        pdf_view_button()->set_text_color(QFileInfo(files.first()).suffix().compare("pdf", Qt::CaseInsensitive) == 0
                                              ? QColor(0, 255, 0)
                                              : QColor(255, 0, 0));
    return false;
}

void pdf_view::pdf_view_button_DragExit()
{
    pdf_view_button()->set_text_color(Qt::black);
}

void pdf_view::pdf_canvas_DropObject(const QStringList& files)
{
    if (!files.isEmpty())
        load(files.first(), false);
}

// Common entry for the button and the canvas. The result is viewing_ after the attempt, which
// do_view_action sets to false when the file cannot be opened or has no pages.
bool pdf_view::load(const QString& file, bool from_button)
{
    viewing_ = true;
    view_pdf = std::filesystem::path(file.toStdString());
    // Matters when opening fails: a file from the button then leaves core::view_file empty, while
    // one dropped on the canvas leaves the former path. After a successful load both hold the new
    // path.
    if (from_button)
        core::view_file.clear();
    zoom()->set_value(100);
    // Set here too because zoom_ValueChanged returns early while there is no picture, and would
    // then leave the old factor in place.
    z_value_ = 1;
    do_view_action();
    return viewing_;
}

// Opens view_pdf and rebuilds what depends on the document. The order counts: the queue must have
// the file and the margin rows must exist before the first page is asked for, because scale_pic
// reads the page's alignment from its row.
void pdf_view::do_view_action()
{
    // The notice about a reduced resolution is given once per file, so a new file may give it
    // again.
    cap_told_ = false;
    shown_page_ = 0; // the old picture stays until page 1 of this file arrives

    // The window's thread only opens the file and counts its pages; pages are rendered
    // by the queue's worker.
    engine::page_renderer probe;
    page_count_ = probe.open(view_pdf) ? probe.page_count() : 0;
    // Done before the page count is tested, so the repair record already belongs to this file
    // whichever way the attempt ends.
    repair_.opened(QString::fromStdString(view_pdf.filename().string()), probe.repaired());
    // No usable document: the former picture, page numbers and queue are dropped together, so
    // nothing of the previous file can be shown or navigated. The canvas is refreshed before the
    // message so that it is empty behind it.
    if (page_count_ < 1) {
        viewing_ = false;
        page_count_ = 0;
        wanted_page_ = shown_page_ = 0;
        pdf_page_ = QImage();
        queue_->set_file({}, 0);
        disable_nav();
        pdf_view_button()->set_caption("Select PDF");
        pdf_canvas()->refresh();
        ui::message("The PDF file " + QString::fromStdString(view_pdf.filename().string()) +
                    " cannot be shown: it is damaged or protected by a password.");
        return;
    }
    queue_->set_file(view_pdf, page_count_);
    pdf_view_button()->set_caption(page_count_ == 1 ? QString("PDF Loaded - 1 page")
                                                    : "PDF Loaded - " + QString::number(page_count_) + " pages");
    enable_nav();
    take_view_sizes();

    // One default row per page in the margin table and its list.
    core::view_margins_1.clear();
    core::view_margins_2.clear();
    core::view_margins_3.clear();
    core::view_margins_4.clear();
    core::view_page_align.clear();
    core::view_page_value.clear();
    margin_box()->delete_all_rows();
    const QString align = align_menu()->text();
    // Keeps the five lists and margin_box in step: page i has index i - 1 in each of them, so page
    // 1 is row 0. Code that adds or removes a page's entry must do so in all six places.
    for (int i = 1; i <= page_count_; ++i) {
        // The loop goes over pointers because a braced list of the QLists themselves would hold
        // copies, and the appends would be lost.
        for (QList<double>* list : {&core::view_margins_1, &core::view_margins_2, &core::view_margins_3,
                                    &core::view_margins_4, &core::view_page_value})
            list->append(0);
        core::view_page_align.append(align);
        // The cells follow the column titles in layout(), which puts the alignment in column 5,
        // where scale_pic looks for it.
        add_margin_row({QString::number(i), "0", "0", "0", "0", align, ""});
    }
    empty_range_fields();
    first_button()->push();
    core::view_file = QString::fromStdString(view_pdf.string());
}

// Keeps the canvas size and the typed resolution as they are when a file is opened. It runs before
// the first page is requested, so before scale_pic resizes the canvas for that page.
void pdf_view::take_view_sizes()
{
    pcw = pdf_canvas()->width();
    pch = pdf_canvas()->height();
    pres = core::number_value(view_res()->text());
}

void pdf_view::set_nav_enabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{first_button(), Prev_button(), next_button(), last_button(),
                                                      go_button(), page_field()})
        w->setEnabled(on);
}

void pdf_view::enable_nav()
{
    set_nav_enabled(true);
}

void pdf_view::disable_nav()
{
    set_nav_enabled(false);
}

// ---- navigation ----------------------------------------------------------------------------

int pdf_view::field_page() const
{
    const double n = core::number_value(page_field()->text());
    // Converting a double outside the range of int is undefined in C++, so large numbers become 0,
    // and NaN too because the comparison fails. page_display then raises 0 to page 1. A fraction
    // is cut off: 2.7 means page 2.
    return std::abs(n) < 1e9 ? static_cast<int>(n) : 0;
}

// The row of margin_box that belongs to the typed page, one less than its number: page 3 is row 2.
// An unusable number gives -1, which callers must test for, together with the row count.
int pdf_view::field_row() const
{
    const double n = core::number_value(page_field()->text()) - 1;
    return std::abs(n) < 1e9 ? static_cast<int>(n) : -1;
}

void pdf_view::page_field_KeyUp(const QString& key)
{
    // Return, once it is released, goes to the page typed.
    if (key == "\r")
        go_button()->push();
}

void pdf_view::first_button_Action()
{
    page_field()->set_text("1");
    page_display();
}

void pdf_view::Prev_button_Action()
{
    const double n = core::number_value(page_field()->text());
    if (n > 1)
        page_field()->set_text(core::short_number_text(n - 1));
    page_display();
}

// Steps from the number in the field, not from the page on view: with 7 typed but not yet shown,
// this goes to 8. On the last page the number stays and the page is simply requested again.
void pdf_view::next_button_Action()
{
    const double n = core::number_value(page_field()->text());
    if (page_count_ > n)
        page_field()->set_text(core::short_number_text(n + 1));
    page_display();
}

void pdf_view::last_button_Action()
{
    page_field()->set_text(QString::number(page_count_));
    page_display();
}

void pdf_view::go_button_Action()
{
    page_display();
}

// Turns the page and resolution fields into a request. Nothing on the canvas changes here unless
// the picture is already cached; until a new one arrives the old picture remains.
void pdf_view::page_display()
{
    if (!viewing_ || page_count_ < 1)
        return;
    // A page outside the document (typed, or "<" from "1.5") shows the nearest one.
    const int typed = field_page();
    const int n = std::clamp(typed, 1, page_count_);
    if (n != typed)
        page_field()->set_text(QString::number(n));
    const std::optional<double> resolution = typed_resolution();
    if (!resolution)
        return; // the page shown stays
    // Limits what is asked of the renderer. wanted_res_ keeps the limited figure, since
    // picture_ready compares it with the dpi that was requested, not with the text in the field.
    const double r = std::min(*resolution, max_requested_dpi);
    // Both wanted values must be set before the queue is asked, because a cached picture is handed
    // to picture_ready at once and would otherwise be compared with the previous request.
    wanted_page_ = n;
    wanted_res_ = r;
    if (const auto cached = queue_->show(n, r))
        picture_ready(*cached);
}

// Reads the resolution field, and tells the user itself when the number is not above 0, so a
// caller only has to stop on an empty result.
std::optional<double> pdf_view::typed_resolution() const
{
    const double dpi = core::number_value(view_res()->text());
    if (dpi > 0)
        return dpi;
    ui::message("Please enter a resolution greater than 0.");
    return std::nullopt;
}

// Single entry for finished pictures, cached or freshly rendered.
void pdf_view::picture_ready(const page_picture& picture)
{
    // Going quickly from page 1 to page 3 asks for pages 2 and 3; when page 2 arrives the wanted
    // page is 3, so it is passed over. The resolutions are doubles and are compared with a small
    // tolerance.
    if (!viewing_ || picture.page != wanted_page_ || std::abs(picture.requested_dpi - wanted_res_) > 1e-9)
        return; // the user has moved on; the picture stays cached
    if (picture.image.isNull()) {
        // The picture on the canvas is kept, so the wanted page goes back to the one it shows, or
        // to 0 if this file has shown none yet.
        wanted_page_ = shown_page_;
        ui::message("Page " + QString::number(picture.page) + " cannot be shown: " + picture.error);
        tell_repair(picture);
        return;
    }
    pdf_page_ = picture.image;
    picture_dpi_ = picture.dpi;
    shown_page_ = picture.page;
    // Must come before the refresh, since painting uses the fitted size and the page centre set
    // here, and after picture_dpi_ is stored, which the paper size needs.
    scale_pic();
    pdf_canvas()->refresh();
    if (picture.capped() && !cap_told_) {
        cap_told_ = true;
        ui::message("This page is too large to show at " + core::short_number_text(picture.requested_dpi) +
                    " dpi; it is shown at " + QString::number(std::floor(picture.dpi)) + " dpi.");
    }
    tell_repair(picture);
}

// Called for failed pictures as well as good ones, after the other messages, so a repair warning
// is not lost when the page cannot be drawn. An empty text means there is nothing to tell.
void pdf_view::tell_repair(const page_picture& picture)
{
    if (const QString warning = repair_.take(picture); !warning.isEmpty())
        ui::message(warning);
}

// Fits the canvas to the picture's proportions, then places what hangs on its size: scroll bars,
// edge lines, paper size and the alignment menu. An empty picture returns early, which also avoids
// a division by zero, and leaves the former layout.
void pdf_view::scale_pic()
{
    pdf_width = pdf_page_.width();
    pdf_height = pdf_page_.height();
    const double w = pdf_width, h = pdf_height;
    if (w < 1 || h < 1)
        return;
    // The height the page would have at full width. A picture of 1000 by 2000 gives 650, more than
    // 460, so the height becomes 460 and the width 230. One of 2000 by 1000 gives 162.5 and keeps
    // the width of 325.
    const double t = h / w * cmax_w;
    if (cmax_h > t) {
        img_width = cmax_w;
        img_height = t;
    } else {
        img_height = cmax_h;
        img_width = w / h * cmax_h;
    }
    ui::canvas* c = pdf_canvas();
    c->resize(static_cast<int>(img_width), static_cast<int>(img_height));
    hor()->setGeometry(c->x(), c->y() + c->height() + 5, c->width(), hor()->height());
    ver()->setGeometry(c->x() + c->width() + 5, c->y(), ver()->width(), c->height());
    // The view starts at the middle of the page, in picture pixels. pic_x and pic_y stay there as
    // the fixed point to which the scroll bars add their offsets; pc_x and pc_y move.
    pc_x = pic_x = w / 2;
    pc_y = pic_y = h / 2;
    p_x = p_y = 0;
    // Uses the dpi of the picture received, not the one requested, so a page rendered at a reduced
    // resolution still gives its true paper size.
    px(0)->set_text(core::fixed_decimal_text(pixels_to_unit(w, picture_dpi_)));
    py(0)->set_text(core::fixed_decimal_text(pixels_to_unit(h, picture_dpi_)));
    const int row = field_row();
    // Shows the alignment stored for this page. With no such row, or a text not in
    // core::positions, the index is -1 and the menu falls back to TOP CENTRE.
    const qsizetype at =
        row >= 0 && row < margin_box()->row_count() ? core::positions.indexOf(margin_box()->cell(row, 5)) : -1;
    align_menu()->set_list_index(static_cast<int>(at >= 0 ? at : core::positions.indexOf("TOP CENTRE")));
    // The edge lines are set in the window's coordinates, so the canvas's corner is translated
    // from its own to those of the frame.
    const QPoint o = c->mapTo(frame(), QPoint(0, 0));
    const int l = o.x(), tp = o.y(), cw = c->width(), ch = c->height();
    Frame(0)->set_points(l, tp, l, tp + ch);
    Frame(0)->show();
    Frame(1)->set_points(l, tp + ch, l + cw, tp + ch);
    Frame(1)->show();
    Frame(2)->set_points(l + cw, tp + ch, l + cw, tp);
    Frame(2)->show();
    Frame(3)->set_points(l + cw, tp, l, tp);
    Frame(3)->show();
}

// Draws the page and also recomputes p_x, p_y, pw_width and pw_height, which therefore describe
// the visible part as of the latest paint. Without a picture only a white sheet with a black
// border appears.
void pdf_view::pdf_canvas_Paint(QPainter& p)
{
    p.fillRect(QRectF(0, 0, cmax_w, cmax_h), frame()->palette().window());
    p.fillRect(QRectF(0, 0, img_width, img_height), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(QRectF(0, 0, img_width, img_height));
    if (!pdf_page_.isNull()) {
        // The part of the page that is visible, in picture pixels. For a picture 1000 wide at zoom
        // 2 it is 500 wide; centred on 500 it starts at 250, and pixels 250 to 750 are stretched
        // over img_width.
        pw_width = pdf_page_.width() / z_value_;
        pw_height = pdf_page_.height() / z_value_;
        p_x = pc_x - pw_width / 2;
        p_y = pc_y - pw_height / 2;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, img_width, img_height), pdf_page_, QRectF(p_x, p_y, pw_width, pw_height));
    }
    const QPoint o = pdf_canvas()->mapTo(frame(), QPoint(0, 0));
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // o_x and o_y are in window coordinates while the painter works in the canvas's, hence the
    // subtraction of the canvas's corner.
    p.drawRect(o_x - o.x(), o_y - o.y(), drect_width, drect_height);
}

// ---- zoom and scrolling --------------------------------------------------------------------

void pdf_view::zoom_ValueChanged()
{
    if (!viewing_ || pdf_page_.isNull())
        return;
    z_value_ = zoom()->value() / 100.0;
    const double w = pdf_page_.width(), h = pdf_page_.height();
    // Set to 0 before the limits change, because 0 lies inside both the old and the new range and
    // Qt then has no need to move the value to fit.
    hor()->set_value(0);
    // Half of the hidden width lies on either side of the centre. A picture 1000 wide at zoom 2
    // shows 500, so the bar runs from -250 to 250; at zoom 1 both ends are 0 and there is nothing
    // to scroll.
    hor()->setMaximum(static_cast<int>((w - w / z_value_) / 2));
    hor()->setMinimum(static_cast<int>((w - w / z_value_) / -2));
    ver()->set_value(0);
    ver()->setMaximum(static_cast<int>((h - h / z_value_) / 2));
    ver()->setMinimum(static_cast<int>((h - h / z_value_) / -2));
    pdf_canvas()->refresh();
}

void pdf_view::live_Action()
{
    // With tracking on, Qt reports the value while the slider is being dragged; with it off, only
    // on release.
    zoom()->setTracking(live()->value());
}

void pdf_view::hor_ValueChanged()
{
    // The bar's value is an offset in picture pixels from the page centre. In a picture 1000 wide
    // at zoom 2, the value 250 moves the centre from 500 to 750, and the visible part becomes 500
    // to 1000, ending at the right edge.
    pc_x = pic_x + hor()->value();
    pdf_canvas()->refresh();
}

void pdf_view::ver_ValueChanged()
{
    // Counted from pic_y rather than added to pc_y, so repeated scrolling does not accumulate and
    // the value 0 returns to the middle.
    pc_y = pic_y + ver()->value();
    pdf_canvas()->refresh();
}

pdf_view* pdf_view_instance()
{
    return ui::instance<pdf_view>();
}

} // namespace pdftools
