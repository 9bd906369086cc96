/*
 * Drives the "PDF Analyze" window: it turns clicks, key presses and dropped files into commands of
 * the reader it owns, and shows what the reader holds afterwards. A command goes through run(),
 * where pull() copies the editable fields into the reader, the command works on them, and push()
 * copies the results back and shows the messages. Texts that belong to the PDF file pass through
 * file_text_converter in both directions, while the other texts are plain UTF-8. The shown_
 * members remember what the content area and the objects list display, so that pull() can tell
 * typed text from shown text and push() redraws only what has changed.
 */
#include "pdftools/analysis_window.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QStringDecoder>
#include <QStringEncoder>
#include <type_traits>

#include "core/file_types.h"
#include "core/program_state.h"
#include "pdftools/page_info_widgets.h"
#include "toolkit/tool_registry.h"
#include "ui/end_signals.h"
#include "ui/focus_order.h"

namespace pdftools {

namespace {

using pdf_reader::messages;

// File text shows each byte as its Mac Roman character.
constexpr const char* file_encoding = "macintosh";

} // namespace

// The length is passed along with the pointer, so zero bytes inside the file data do not cut the
// text short. Where Qt has no decoder of that name, Latin-1 steps in, which also gives one
// character per byte, though other characters for the bytes above 127.
QString pdf_analyzer::file_text_converter::text(const std::string& bytes) const
{
    QStringDecoder decode(file_encoding);
    if (!decode.isValid())
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The inverse of text(), and its fallback has to stay the same: text decoded as Latin-1 but
// encoded as Mac Roman would come back as different bytes. Characters the encoding lacks cannot be
// kept.
std::string pdf_analyzer::file_text_converter::bytes(const QString& text) const
{
    QStringEncoder encode(file_encoding);
    if (!encode.isValid())
        return text.toLatin1().toStdString();
    const QByteArray bytes = encode(text);
    return bytes.toStdString();
}

namespace {

QString plain(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// Gives reader commands with and without a result one common type for run(): a void command is
// wrapped so that it returns an empty message list. The callable is copied into the wrapper, but
// what it captures by reference is not, so the result should be run at once, as the handlers here
// do.
template <class F>
std::function<messages()> command(F f)
{
    return [f] {
        // The choice has to be made at compile time, because returning f() from a void command
        // would not compile where messages are expected.
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            return messages{};
        } else {
            return f();
        }
    };
}

// Cells can hold raw file bytes and so go through the converter, unlike the headings in
// show_list(), which are UTF-8. An empty row adds a row without cell texts.
void add_list_row(ui::list_box& list, const std::vector<std::string>& row,
                  const pdf_analyzer::file_text_converter& text_converter)
{
    QStringList cells;
    for (const std::string& cell : row)
        cells << text_converter.text(cell);
    list.add_row(cells);
}

// Rebuilds the list from nothing: old rows go first, then the column count, headings and widths
// are set, and the new rows come last, when the columns they fill exist.
void show_list(ui::list_box& list, const pdf_reader::list_box& rows,
               const pdf_analyzer::file_text_converter& text_converter)
{
    list.delete_all_rows();
    list.setColumnCount(rows.columns);
    QStringList headings;
    for (const std::string& h : rows.headings)
        headings << plain(h);
    // Headings go in as one string with tabs between them, the same form the layout uses in
    // "Object No.\tLocation".
    list.set_headings(headings.join('\t'));
    list.set_column_widths(plain(rows.widths));
    list.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed); // the user cannot drag them
    // Painting is held back while the rows go in, so a list of many objects is drawn once and not
    // once per row. Every way out of the loop has to reach the line that turns it on again, or the
    // list stays frozen.
    list.setUpdatesEnabled(false);
    for (const auto& row : rows.rows)
        add_list_row(list, row, text_converter);
    list.setUpdatesEnabled(true);
}

// A list as the window's lists are laid out: no row numbers, the grid drawn
// by the cell painter, columns the user cannot resize, the last column taking
// the width that is left.
void prepare_list(ui::list_box& list)
{
    list.verticalHeader()->hide();
    list.setShowGrid(false);
    list.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list.horizontalHeader()->setStretchLastSection(true);
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

} // namespace

pdf_analyzer::pdf_analyzer()
{
    build({.title = "PDF Analyze"}, layout());
    ui::attach_menu_bar(frame());
    // The program asked to end (logout, kill -TERM) stops a command at work on a large
    // file, so that it ends.
    reader_.doc.stop = [] { return ui::end_signals::arrived(); };
}

// The table is built on the first call and shared by all later ones. The names in it are the keys
// by which the accessors in the header find their controls, so a control must be renamed in both
// places. The second argument of inside() is the tab page counted from 1: page 1 is "PDF FILE",
// page 2 is "Analyze".
const std::vector<ui::control_record>& pdf_analyzer::layout()
{
    using ui::kind;
    using ui::record;
    // Has to match the name of the tab panel in the first record, which is the parent of the
    // controls placed with inside().
    const QString tabs = "TabPanel1";
    static const std::vector<ui::control_record> rows = {
        record(kind::tab_panel, "TabPanel1", 50, 29, 800, 525).items({"PDF FILE", "Analyze"}).selected(0),
        record(kind::push_button, "PushButton16", 571, 276, 80, 20).caption("Select").inside(tabs, 1),
        record(kind::text_field, "pdf_file", 349, 276, 203, 22).disabled().inside(tabs, 1),
        record(kind::label, "Label1", 231, 276, 100, 20)
            .caption("PDF Filename")
            .align(ui::align::right)
            .inside(tabs, 1),
        record(kind::label, "Label11", 252, 389, 396, 20)
            .caption("Drop pdf files in the above box or Select pdf files")
            .align(ui::align::centre)
            .form_font(10)
            .inside(tabs, 1),
        record(kind::push_button, "PushButton1", 733, 517, 80, 20).caption("Page Obj").inside(tabs, 2),
        record(kind::push_button, "PushButton2", 626, 473, 80, 20).caption("Root").inside(tabs, 2),
        record(kind::push_button, "PushButton3", 628, 441, 80, 20).caption("Trailer").inside(tabs, 2),
        record(kind::push_button, "PushButton4", 628, 409, 80, 20).caption("Analyze").inside(tabs, 2),
        record(kind::push_button, "PushButton6", 733, 409, 80, 20).caption("xrefs").inside(tabs, 2),
        record(kind::push_button, "PushButton7", 535, 408, 80, 20).caption("Get Obj").inside(tabs, 2),
        record(kind::text_field, "object_no", 445, 408, 80, 22).inside(tabs, 2),
        record(kind::push_button, "PushButton18", 329, 409, 80, 20).caption("Read").inside(tabs, 2),
        record(kind::text_field, "nchar", 237, 408, 80, 22).inside(tabs, 2),
        record(kind::check_box, "all", 175, 408, 49, 20).caption("All").inside(tabs, 2),
        record(kind::push_button, "PushButton19", 637, 93, 60, 20).caption("Last").inside(tabs, 2),
        record(kind::push_button, "PushButton20", 493, 93, 60, 20).caption("Prev").inside(tabs, 2),
        record(kind::push_button, "PushButton21", 565, 93, 60, 20).caption("Next").inside(tabs, 2),
        record(kind::push_button, "PushButton22", 421, 94, 60, 20).caption("First").inside(tabs, 2),
        record(kind::text_field, "search", 237, 93, 154, 22).caption("xref").inside(tabs, 2),
        record(kind::text_field, "set_pos", 298, 123, 93, 22).inside(tabs, 2),
        record(kind::text_area, "content", 236, 441, 379, 100).inside(tabs, 2),
        record(kind::bevel_button, "action_button", 252, 310, 396, 78)
            .caption("Analyze PDF")
            .no_focus()
            .color(Qt::black)
            .inside(tabs, 1),
        record(kind::label, "Label12", 237, 123, 55, 20).caption("Position").align(ui::align::right).inside(tabs, 2),
        record(kind::list_box, "objects_list", 220, 158, 477, 237)
            .caption("Object No.\tLocation")
            .columns(2, "100")
            .inside(tabs, 2),
        record(kind::push_button, "PushButton23", 144, 440, 80, 20).caption("Decode").inside(tabs, 2),
        record(kind::text_field, "decode_length", 144, 466, 80, 22).inside(tabs, 2),
        record(kind::label, "Label13", 73, 467, 59, 20).caption("Length").align(ui::align::right).inside(tabs, 2),
        record(kind::bevel_button, "std_pdf", 381, 482, 139, 49)
            .caption("Create Standard PDF")
            .align(ui::align::left)
            .no_focus()
            .inside(tabs, 1),
        record(kind::push_button, "PushButton24", 709, 93, 60, 20).caption("All").inside(tabs, 2),
        record(kind::push_button, "PushButton25", 421, 127, 132, 20).caption("All Objects").inside(tabs, 2),
        record(kind::check_box, "only_open", 662, 333, 94, 20).caption("Open PDF").inside(tabs, 1),
        record(kind::push_button, "PushButton26", 100, 350, 99, 20).caption("Page Objects").inside(tabs, 2),
        record(kind::label, "Label14", 252, 421, 396, 20)
            .caption("PDF Properties")
            .align(ui::align::centre)
            .form_font(10)
            .inside(tabs, 1),
        record(kind::text_field, "display", 252, 441, 396, 22)
            .locked()
            .no_focus()
            .align(ui::align::centre)
            .inside(tabs, 1),
        record(kind::push_button, "PushButton27", 733, 473, 80, 20).caption("Labels").inside(tabs, 2),
        record(kind::push_button, "PushButton29", 60, 517, 80, 20).caption("ASCII85 E").inside(tabs, 2),
        record(kind::push_button, "PushButton30", 144, 517, 80, 20).caption("ASCII85 D").inside(tabs, 2),
        record(kind::push_button, "PushButton32", 144, 492, 80, 20).caption("ASCII85 D").inside(tabs, 2),
        record(kind::push_button, "PushButton31", 60, 492, 80, 20).caption("ASCII85 E").inside(tabs, 2),
        record(kind::list_box, "page_box", 252, 64, 363, 204)
            .caption("Page\tAccount\tOrder")
            .columns(3, "60,200,100")
            .inside(tabs, 1),
        record(kind::push_button, "PushButton33", 708, 172, 132, 20).caption("Get Images Info").inside(tabs, 2),
        record(kind::push_button, "PushButton35", 626, 517, 80, 20).caption("Pages").inside(tabs, 2),
        record(kind::label, "no_of_objects", 565, 127, 45, 20).align(ui::align::left).inside(tabs, 2),
        record(kind::push_button, "PushButton34", 706, 235, 132, 20).caption("Get Font Info").inside(tabs, 2),
        record(kind::label, "font_count", 765, 259, 45, 20).align(ui::align::left).inside(tabs, 2),
        record(kind::push_button, "PushButton36", 70, 514, 80, 20).caption("PDF INFO").inside(tabs, 1),
        record(kind::label, "image_count", 709, 199, 130, 20).align(ui::align::left).inside(tabs, 2),
        record(kind::label, "Label2", 705, 560, 141, 20)
            .caption(QString::fromUtf8("\u00a9 2026 Vexa Software"))
            .align(ui::align::right),
    };
    return rows;
}

// Connects the controls with their handlers, then finishes what the layout table does not express:
// scroll bars, column behaviour and the focus order. The lambdas hold this, so they are valid only
// as long as the window lives.
void pdf_analyzer::wire()
{
    PushButton1()->on_action = [this] { PushButton1_Action(); };
    PushButton2()->on_action = [this] { PushButton2_Action(); };
    PushButton3()->on_action = [this] { PushButton3_Action(); };
    PushButton4()->on_action = [this] { PushButton4_Action(); };
    PushButton6()->on_action = [this] { PushButton6_Action(); };
    PushButton7()->on_action = [this] { PushButton7_Action(); };
    PushButton18()->on_action = [this] { PushButton18_Action(); };
    PushButton19()->on_action = [this] { PushButton19_Action(); };
    PushButton20()->on_action = [this] { PushButton20_Action(); };
    PushButton21()->on_action = [this] { PushButton21_Action(); };
    PushButton22()->on_action = [this] { PushButton22_Action(); };
    PushButton23()->on_action = [this] { PushButton23_Action(); };
    PushButton24()->on_action = [this] { PushButton24_Action(); };
    PushButton25()->on_action = [this] { PushButton25_Action(); };
    PushButton26()->on_action = [this] { PushButton26_Action(); };
    PushButton27()->on_action = [this] { PushButton27_Action(); };
    PushButton29()->on_action = [this] { PushButton29_Action(); };
    PushButton30()->on_action = [this] { PushButton30_Action(); };
    PushButton31()->on_action = [this] { PushButton31_Action(); };
    PushButton32()->on_action = [this] { PushButton32_Action(); };
    PushButton33()->on_action = [this] { PushButton33_Action(); };
    PushButton34()->on_action = [this] { PushButton34_Action(); };
    PushButton35()->on_action = [this] { PushButton35_Action(); };
    PushButton16()->on_action = [this] { PushButton16_Action(); };
    std_pdf()->on_action = [this] { std_pdf_Action(); };
    PushButton36()->on_action = [this] { PushButton36_Action(); };
    set_pos()->on_key_down = [this](const QString& key) { return set_pos_KeyDown(key); };
    action_button()->on_drop_object = [this](const QStringList& f) { action_button_DropObject(f); };
    action_button()->on_drag_enter = [this](const QStringList& f) { return action_button_DragEnter(f); };
    action_button()->on_drag_exit = [this] { action_button_DragExit(); };
    objects_list()->on_cell_click = [this](int row, int column, int x, int y) {
        return objects_list_CellClick(row, column, x, y);
    };
    objects_list()->on_cell_background_paint = [this](QPainter& p, int row, int column, const QRect& cell) {
        return objects_list_CellBackgroundPaint(p, row, column, cell);
    };
    page_box()->on_cell_background_paint = [this](QPainter& p, int row, int column, const QRect& cell) {
        return page_box_CellBackgroundPaint(p, row, column, cell);
    };

    content()->hide_selection_without_focus();
    prepare_list(*objects_list());
    objects_list()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    prepare_list(*page_box());
    // Undoes what prepare_list() has just set, so it must come after it. The three columns of this
    // list have fixed widths of 60, 200 and 100, together 360 of the 363 the list is wide, and
    // need no stretching.
    page_box()->horizontalHeader()->setStretchLastSection(false);
    // Takes the reader's starting list as already shown, so the first push() leaves the headings
    // and widths of the layout alone until a command changes the list.
    shown_list_ = reader_.fields.objects_list;

    // Keyboard focus moves through each page in its own order.
    const std::vector<QWidget*> file_page = {PushButton16(), only_open(), page_box(), PushButton36()};
    // The order is the one in which Tab walks through the page, not the numeric one: PushButton32
    // comes before PushButton31. A new control on this page has to be added here to get its place.
    const std::vector<QWidget*> analyze_page = {
        PushButton1(),  PushButton2(),  PushButton3(),  PushButton4(),  PushButton6(),  PushButton7(),   object_no(),
        PushButton18(), nchar(),        all(),          objects_list(), PushButton19(), PushButton20(),  PushButton21(),
        PushButton22(), search(),       set_pos(),      content(),      PushButton23(), decode_length(), PushButton24(),
        PushButton25(), PushButton26(), PushButton27(), PushButton29(), PushButton30(), PushButton32(),  PushButton31(),
        PushButton33(), PushButton35(), PushButton34()};
    ui::set_focus_order(file_page);
    ui::set_focus_order(analyze_page);
}

// The pattern of the button handlers that follow: r refers to the window's own reader, so the
// command changes the state that push() shows next. This command returns nothing, and command()
// supplies the empty messages.
void pdf_analyzer::PushButton1_Action()
{
    auto& r = reader_;
    run(command([&r] { r.show_page_obj(); }));
}

void pdf_analyzer::PushButton2_Action()
{
    auto& r = reader_;
    run(command([&r] { r.show_root(); }));
}

void pdf_analyzer::PushButton3_Action()
{
    auto& r = reader_;
    run(command([&r] { r.show_trailer(); }));
}

// Here the lambda returns the messages of the reader. Without the return it would still compile as
// a void command, and the user would no longer see them.
void pdf_analyzer::PushButton4_Action()
{
    auto& r = reader_;
    run(command([&r] { return r.analyze(); }));
}

void pdf_analyzer::PushButton6_Action()
{
    auto& r = reader_;
    run(command([&r] { return r.xrefs(); }));
}

void pdf_analyzer::PushButton7_Action()
{
    auto& r = reader_;
    run(command([&r] { return r.get_obj(); }));
}

void pdf_analyzer::PushButton18_Action()
{
    auto& r = reader_;
    run(command([&r] { return r.do_read(); }));
}

void pdf_analyzer::PushButton19_Action()
{
    auto& r = reader_;
    run(command([&r] { r.last(); }));
}

void pdf_analyzer::PushButton20_Action()
{
    auto& r = reader_;
    run(command([&r] { r.prev(); }));
}

void pdf_analyzer::PushButton21_Action()
{
    auto& r = reader_;
    run(command([&r] { r.next(); }));
}

void pdf_analyzer::PushButton22_Action()
{
    auto& r = reader_;
    run(command([&r] { r.first(); }));
}

void pdf_analyzer::PushButton23_Action()
{
    auto& r = reader_;
    run(command([&r] { return r.decode(); }));
}

// Despite the like name, this runs the reader's all() and has nothing to do with the window's
// all(), which is the check box.
void pdf_analyzer::PushButton24_Action()
{
    auto& r = reader_;
    run(command([&r] { r.all(); }));
}

void pdf_analyzer::PushButton25_Action()
{
    auto& r = reader_;
    run(command([&r] { return r.all_objects(); }));
}

void pdf_analyzer::PushButton26_Action()
{
    auto& r = reader_;
    run(command([&r] { return r.page_objects(); }));
}

void pdf_analyzer::PushButton27_Action()
{
    auto& r = reader_;
    run(command([&r] { return r.labels(); }));
}

// Two pairs of buttons carry the same captions. This one and PushButton30, in the lower row, run
// the plain ASCII85 commands; PushButton31 and PushButton32, in the row above, run the block
// variants.
void pdf_analyzer::PushButton29_Action()
{
    auto& r = reader_;
    run(command([&r] { r.a85_encode(); }));
}

void pdf_analyzer::PushButton30_Action()
{
    auto& r = reader_;
    run(command([&r] { r.a85_decode(); }));
}

void pdf_analyzer::PushButton31_Action()
{
    auto& r = reader_;
    run(command([&r] { r.a85_encode_block(); }));
}

void pdf_analyzer::PushButton32_Action()
{
    auto& r = reader_;
    run(command([&r] { r.a85_decode_block(); }));
}

void pdf_analyzer::PushButton33_Action()
{
    auto& r = reader_;
    // The image rows show as the scan finds them.
    run(command([this, &r] {
        // Declared inside the command, so each scan starts with a full redraw that also brings the
        // new headings, and later calls only append rows. The callback refers to this local
        // variable, so the reader must not keep it after images_info() returns.
        bool first = true;
        return r.images_info([this, &first] {
            show_added_rows(first);
            first = false;
        });
    }));
}

void pdf_analyzer::PushButton34_Action()
{
    auto& r = reader_;
    run(command([&r] { return r.font_info(); }));
}

void pdf_analyzer::PushButton35_Action()
{
    auto& r = reader_;
    run(command([&r] { r.pages(); }));
}

// Limits the drop button to the extensions of the PDF file type. The std_pdf button starts hidden,
// and from then on push() shows or hides it by the reader's std_pdf_visible.
void pdf_analyzer::Event_Open()
{
    action_button()->accept_files(core::drop_extensions(core::pdf_file_type().name));
    std_pdf()->hide();
}

// Takes the window's name out of the program-wide list of open windows. removeOne() removes a
// single entry and does nothing if there is none.
void pdf_analyzer::Event_Close()
{
    core::open_windows.removeOne("pdf_analyzer");
}

// Numbers are handed over as typed, as text, so judging them is left to the reader. The content
// area is copied only if its text differs from what push() last put there: otherwise the reader
// keeps its exact bytes, which a trip through the displayed text and back might change.
void pdf_analyzer::pull()
{
    auto& f = reader_.fields;
    f.object_no = object_no()->text().toStdString();
    f.nchar = nchar()->text().toStdString();
    // Search text becomes file bytes, not UTF-8: a typed "é" gives the single Mac Roman byte 0x8E,
    // where UTF-8 would give two bytes.
    f.search = text_converter.bytes(search()->text());
    f.set_pos = set_pos()->text().toStdString();
    f.decode_length = decode_length()->text().toStdString();
    f.only_open = only_open()->value();
    // Without a unit in the preferences the reader works in millimetres.
    f.pref_unit = core::pref_unit.isEmpty() ? std::string("mm") : core::pref_unit.toStdString();
    // Text typed or pasted into the area replaces what the reader showed there.
    if (content()->text() != shown_content_text_)
        f.content = text_converter.bytes(content()->text());
}

// Fields come first and the message box last, so the window already shows the outcome when the box
// appears. It sets the editable fields too, which is why run() and take_file() call pull() before
// it: typed text not yet copied would be overwritten.
void pdf_analyzer::push(const messages& said)
{
    const auto& f = reader_.fields;
    pdf_file()->set_text(plain(f.pdf_file));
    display()->set_text(plain(f.display));
    object_no()->set_text(plain(f.object_no));
    nchar()->set_text(plain(f.nchar));
    // The counterpart of the conversion in pull(); using plain() here would garble any search text
    // beyond ASCII.
    search()->set_text(text_converter.text(f.search));
    set_pos()->set_text(plain(f.set_pos));
    decode_length()->set_text(plain(f.decode_length));
    no_of_objects()->set_text(plain(f.no_of_objects));
    image_count()->set_text(plain(f.image_count));
    font_count()->set_text(plain(f.font_count));
    // Redraws if the reader has new content or if the user has changed the text. In the second
    // case the typed text was taken over by pull() and is shown again in its converted form.
    if (f.content != shown_content_ || content()->text() != shown_content_text_) {
        shown_content_ = f.content;
        content()->set_text(ui::shown_text(text_converter.text(f.content)));
        // Read back from the control and not taken from the string just set, because the control
        // may hold the text in a slightly different form. Otherwise pull() would mistake that
        // difference for typing.
        shown_content_text_ = content()->text();
    }
    // Filling the list again deletes its rows, and with them the selection, so it is done only
    // when columns, widths, headings or cells differ from what is shown.
    const auto& list = f.objects_list;
    if (list.columns != shown_list_.columns || list.widths != shown_list_.widths ||
        list.headings != shown_list_.headings || list.rows != shown_list_.rows) {
        show_list(*objects_list(), list, text_converter);
        shown_list_ = list;
    }
    std_pdf()->setVisible(f.std_pdf_visible);

    // A damaged file can give a message for every object it lacks: the user
    // gets them in one box. A command stopped for the program's end tells nothing.
    if (reader_.doc.stopped())
        return;
    // Empty messages are left out, so a command that returns only empty strings opens no box. With
    // "a", "" and "b" the box shows two lines.
    QStringList lines;
    for (const std::string& m : said)
        if (!m.empty())
            lines << plain(m);
    if (!lines.isEmpty())
        ui::message(lines.join('\r'));
}

// Called while a command is still running, before push(). Appending relies on the reader only
// adding rows at the end: with 3 rows shown and 5 in the reader, rows 3 and 4, counted from 0, are
// added. A change to an earlier row would not be noticed here.
void pdf_analyzer::show_added_rows(bool whole_list)
{
    const auto& list = reader_.fields.objects_list;
    if (whole_list) {
        show_list(*objects_list(), list, text_converter);
    } else {
        for (std::size_t r = shown_list_.rows.size(); r < list.rows.size(); ++r)
            add_list_row(*objects_list(), list.rows[r], text_converter);
    }
    // Keeps the record in step with the control. The next call then starts after these rows, and
    // push() does not fill the list again at the end of the scan unless it has changed since.
    shown_list_ = list;
    // Paints immediately. update() would only queue the painting until control is back in the
    // event loop, which is after the scan.
    objects_list()->repaint();
}

// The order is fixed: the command must see the fields as they are now, and its messages must exist
// before push() starts.
void pdf_analyzer::run(const std::function<messages()>& f)
{
    pull();
    push(f());
}

// The common end of the dialog and the drop. pull() runs first so that the reader has the current
// "Open PDF" choice and page unit when it takes the file in.
void pdf_analyzer::take_file(const QString& path)
{
    pull();
    push(reader_.intake(std::filesystem::path(path.toStdString())));
}

// The dialog offers all file types, while a drop is limited to PDF extensions, so the reader's
// intake can get a file that is not a PDF. Only the first chosen file is used. A cancelled dialog
// is reported to the reader, and its fields are shown without messages.
void pdf_analyzer::PushButton16_Action()
{
    const QStringList chosen = ui::open_files({.types = core::dialog_types(core::all_file_types())});
    if (chosen.isEmpty()) {
        reader_.intake_cancelled();
        push();
        return;
    }
    take_file(chosen.first());
}

// The caption colour set during the drag is put back even when the drop brings no files. Name,
// properties and page rows of the previous file are cleared before the new one is read. Of several
// dropped files only the first is taken.
void pdf_analyzer::action_button_DropObject(const QStringList& files)
{
    action_button()->set_text_color(Qt::black);
    if (files.isEmpty())
        return;
    pdf_file()->set_text({});
    display()->set_text({});
    page_box()->delete_all_rows();
    // The caption tells that a file was read in; it stays until the window closes.
    action_button()->set_caption("Reading PDF");
    take_file(files.first());
    action_button()->set_text_color(Qt::black);
}

// Changes nothing but the look of the caption. A drag ends in DropObject or DragExit, and both set
// the colour back to black.
bool pdf_analyzer::action_button_DragEnter(const QStringList& files)
{
    colour_drop_caption(*action_button(), files);
    return false;
}

void pdf_analyzer::action_button_DragExit()
{
    action_button()->set_text_color(Qt::black);
}

// Only Return, which arrives as "\r", starts the command; pull() inside run() hands it the
// position just typed. Other keys pass with the same result, false.
bool pdf_analyzer::set_pos_KeyDown(const QString& key)
{
    if (key != "\r")
        return false;
    run(command([this] { reader_.set_pos_return(); }));
    return false;
}

// One painter draws the grid of both lists.
bool pdf_analyzer::objects_list_CellBackgroundPaint(QPainter& p, int, int, const QRect& cell)
{
    draw_cell_grid(p, cell);
    return false;
}

bool pdf_analyzer::objects_list_CellClick(int row, int column, int, int)
{
    // Has to come before the casts below: -1 turned into std::size_t would become a huge index.
    if (row < 0 || column < 0)
        return false;
    const auto& rows = reader_.fields.objects_list.rows;
    // Worked out before the command runs, because the command may replace the rows. A row of 4
    // cells counts as having an empty fifth one, and the size test keeps [4] from being read
    // there. A row past the end gives false. The empty box must be opened here, since push() drops
    // empty messages.
    const bool fifth_empty = static_cast<std::size_t>(row) < rows.size() &&
                             (rows[static_cast<std::size_t>(row)].size() < 5 || rows[static_cast<std::size_t>(row)][4].empty());
    run([this, row, column] {
        return reader_.cell_click(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
    });
    // A click in the first column shows the row's fifth cell, also when it holds nothing.
    if (column == 0 && fifth_empty)
        ui::message(QString());
    return false;
}

// No command() wrapper is needed, because the lambda already returns messages.
void pdf_analyzer::std_pdf_Action()
{
    run([this] { return reader_.create_standard_pdf(); });
}

// Closes this window before the info tool opens. Nothing after close() uses a member, which should
// stay so in case closing destroys the window.
void pdf_analyzer::PushButton36_Action()
{
    close();
    toolkit::open_tool("pdf_info");
}

pdf_analyzer* pdf_analyzer_instance()
{
    return ui::instance<pdf_analyzer>();
}

} // namespace pdftools
