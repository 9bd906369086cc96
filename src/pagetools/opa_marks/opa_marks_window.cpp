#include "pagetools/opa_marks/opa_marks_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>

#include "core/color_pickers.h"
#include "core/page_list_fields.h"
#include "core/program_state.h"
#include "core/script_values.h"
#include "core/text_helpers.h"
#include "dialogs/defaults_file.h"
#include "pagetools/common/stamp_form.h"
#include "pagetools/opa_marks/opa_marks_writer.h"
#include "ui/focus_order.h"
#include "ui/list_columns.h"

namespace pagetools {

opa_marks::opa_marks()
    : page_tool_window({.word = "opa_marks",
                        .open_dialog_title = "Select PDF files to add OPA/CNC marks",
                        .progress_bar = "progress",
                        .current_file = "pdf_file"})
{
    build({.title = "OPA & CNC Registration Marks", .width = 900, .height = 600}, layout());
}

const std::vector<ui::control_record>& opa_marks::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    const QString tab = "TabPanel1";
    const auto field = [&](const char* name, int left, int top, const char* text, int width = 60) {
        return record(kind::text_field, name, left, top, width, 22).caption(text).align(align::right).inside(tab);
    };
    const auto beside = [&](const char* name, int left, int top, int width, const char* text) {
        return record(kind::label, name, left, top, width, 20).caption(text).align(align::right).inside(tab);
    };
    const auto caption = [&](const char* name, int left, int top, const char* text) {
        return beside(name, left, top, 120, text);
    };
    const auto unit = [&](const char* name, int top) {
        return record(kind::label, name, 266, top, 30, 20).caption("mm").inside(tab);
    };
    // Made in the form's order (cnc_color before the OPA colours, which lie over it);
    // Tab takes its own order (wire).
    static const std::vector<ui::control_record> rows = {
        help_row(),
        record(kind::tab_panel, tab, 50, 29, 796, 525).items({"OPA && CNC REGISTRATION MARKS"}),
        record(kind::bevel_button, "action_button", 252, 400, 396, 78).caption("Add OPA Marks").no_focus().inside(tab),
        record(kind::progress_bar, "progress", 263, 453, 374, 20).range(0, 100, 0).inside("action_button"),
        record(kind::text_field, "pdf_file", 349, 376, 297, 22).disabled().inside(tab),
        record(kind::label, "Label1", 240, 376, 100, 20).caption("PDF Filename").align(align::right).inside(tab),
        drop_note_row(252, 481, tab),
        record(kind::text_field, "opa_value", 320, 230, 90, 22).caption("0 0 0 1").hidden().inside(tab),
        record(kind::popup_menu, "cnc_color", 200, 230, 110, 22).inside(tab),
        caption("Label3", 70, 230, "OPA Color"),
        unit("Label4", 200),
        field("white", 200, 200, "2"),
        caption("Label13", 70, 200, "White Space"),
        unit("Label5", 170),
        field("side_margin", 200, 170, "3"),
        caption("Label6", 70, 170, "Side Margin"),
        unit("Label14", 140),
        field("top_margin", 200, 140, "13.5"),
        caption("Label15", 70, 140, "Top Margin"),
        record(kind::push_button, "PushButton17", 300, 110, 110, 22).caption("Save Default").inside(tab),
        unit("Label16", 110),
        field("opa_dia", 200, 110, "4"),
        caption("Label17", 70, 110, "OPA Diameter"),
        record(kind::radio_button, "opa_cnc", 160, 66, 60, 20).member(1).caption("CNC").inside(tab),
        record(kind::radio_button, "opa_cnc", 90, 66, 60, 20).member(0).caption("OPA").selected(1).inside(tab),
        record(kind::popup_menu, "opa_color", 200, 230, 110, 22).items({"Black", "Scodix"}).selected(0).inside(tab),
        record(kind::check_box, "bar_code", 450, 66, 100, 20).caption("Bar Code").inside(tab),
        // The batch text and its first number, the barcode table, then the sheet size,
        // which lies under Bar Code.
        beside("Label18", 440, 126, 50, "Batch"),
        field("batch_string", 500, 126, "01-", 80),
        beside("Label19", 580, 126, 40, "Start"),
        field("batch_no", 630, 126, "1"),
        record(kind::list_box, "bar_box", 450, 156, 244, 144)
            .columns(3, "80,80,80")
            .caption("Parameter\tBarcode 1\tBarcode 2")
            .inside(tab),
        record(kind::popup_menu, "align_menu", 700, 270, 80, 22)
            .items({"Left", "Centre", "Right"})
            .selected(0)
            .inside(tab),
        record(kind::push_button, "default_button", 700, 156, 70, 22).caption("Default").inside(tab),
        beside("Label20", 440, 96, 50, "Width"),
        field("sheet_width", 500, 96, "320"),
        beside("Label21", 570, 96, 50, "Height"),
        field("sheet_height", 630, 96, "475"),
        record(kind::label, "Label23", 250, 306, 396, 20).caption("Select Pages").align(align::centre).inside(tab),
        record(kind::label, "Label22", 250, 350, 396, 20)
            .caption("e.g. 1,5-7,10 or Odd or Even or blank for all")
            .align(align::centre)
            .form_font(10)
            .inside(tab),
        record(kind::text_field, "ex_pages", 250, 326, 396, 22).inside(tab),
        record(kind::push_button, "PushButton18", 240, 64, 110, 22).caption("Load Default").inside(tab),
        copyright_row(),
        record(kind::push_button, "script_button", 50, 7, 80, 20).caption("SCRIPT"),
        timer_row(),
    };
    return rows;
}

void opa_marks::wire()
{
    page_tool_window::wire();
    core::page_list::attach(ex_pages());
    ex_pages()->on_got_focus = [this] { ex_pages_GotFocus(); };
    core::color_picker::attach(cnc_color());
    for (int i = 0; i <= 1; ++i)
        opa_cnc(i)->on_action = [this, i] { opa_cnc_Action(i); };
    bar_code()->on_action = [this] { bar_code_Action(); };
    opa_color()->on_change = [this] { opa_color_Change(); };
    cnc_color()->on_change = [this] { cnc_color_Change(); };
    bar_box()->on_cell_click = [this](int row, int column, int, int) { return bar_box_CellClick(row, column); };
    bar_box()->on_cell_background_paint = [this](QPainter& g, int row, int column, const QRect& cell) {
        return bar_box_CellBackgroundPaint(g, row, column, cell);
    };
    bar_box()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // its six rows show whole
    bar_box()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // and its three columns
    bar_box()->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed); // the user sizes no column
    default_button()->on_action = [this] { default_button_Action(); };
    push_button("PushButton17")->on_action = [this] { PushButton17_Action(); };
    push_button("PushButton18")->on_action = [this] { PushButton18_Action(); };
    side_margin()->on_text_change = [this] { side_margin_TextChange(); };
    top_margin()->on_text_change = [this] { top_margin_TextChange(); };
    opa_dia()->on_text_change = [this] { opa_dia_TextChange(); };
    sheet_width()->on_text_change = [this] { sheet_width_TextChange(); };
    // Tab reads the tab as the user does: the mode and the defaults buttons, the mark
    // sizes and colour, the barcode side, the pages, then the window's own buttons.
    const auto at = [this](const char* name) { return find<QWidget>(name); };
    ui::set_focus_order({opa_cnc(0), opa_cnc(1), at("PushButton18"), at("PushButton17"), opa_dia(), top_margin(),
                         side_margin(), white(), cnc_color(), opa_color(), opa_value(), bar_code(), sheet_width(),
                         sheet_height(), batch_string(), batch_no(), bar_box(), default_button(), align_menu(),
                         ex_pages(), pdf_file(), at("help_button"), at("script_button")});
}

QString opa_marks::defaults_path() const
{
    return core::opa_defaults_file;
}

void opa_marks::open_tool()
{
    page_tool_window::open_tool();
    // Every length of this window is in millimetres, whatever the program's preferred
    // unit, which it leaves as it is.
    // The stream filters the marks reader takes (LZW is not among them from now on).
    core::filter_names = {"FlateDecode", "ASCIIHexDecode", "ASCII85Decode"};
    default_value = default_bar_box_rows(); // the table as laid out, which "Default" puts back
    set_table_rows(default_value);
    ui::align_list_column(*bar_box(), 1, Qt::AlignRight);
    ui::align_list_column(*bar_box(), 2, Qt::AlignRight);
    bar_code()->set_value(false); // the barcode controls change only with a changed tick
    // The tool's defaults file in the data folder, named afresh at every opening; it keeps
    // its name after the window closes.
    core::opa_defaults_file =
        core::defaults_file.isEmpty() ? QString() : QFileInfo(core::defaults_file).dir().filePath("opa_defaults.txt");
    read_defaults();
    sheet_width()->set_text("320");
    sheet_height()->set_text("475");
    show_resting_caption();
    opa_dia()->setFocus();
}

void opa_marks::show_resting_caption()
{
    action_button()->set_caption(opa != 0 ? "Add CNC Marks" : "Add OPA Marks");
}

QList<QStringList> opa_marks::table_rows() const
{
    QList<QStringList> rows;
    for (int r = 0; r < bar_box()->row_count(); ++r)
        rows << QStringList{bar_box()->cell(r, 0), bar_box()->cell(r, 1), bar_box()->cell(r, 2)};
    return rows;
}

void opa_marks::set_table_rows(const QList<QStringList>& rows)
{
    bar_box()->delete_all_rows();
    for (const QStringList& row : rows)
        bar_box()->add_row(row);
}

void opa_marks::opa_cnc_Action(int index)
{
    opa = index;
    set_defaults();
}

void opa_marks::set_defaults()
{
    const bool cnc = opa != 0;
    label("Label17")->set_text(cnc ? "CNC Mark Length" : "OPA Diameter");
    label("Label13")->set_text(cnc ? "Bottom Margin" : "White Space");
    label("Label3")->set_text(cnc ? "MARK Color" : "OPA Color");
    opa_dia()->set_text(cnc ? "5" : "4");
    top_margin()->set_text(cnc ? "12.5" : "13.5");
    side_margin()->set_text(cnc ? "5" : "3");
    white()->set_text(cnc ? "12.5" : "2");
    opa_color()->set_list_index(0);
    opa_value()->set_text("0 0 0 1");
    opa_color()->setVisible(!cnc);
    cnc_color()->setVisible(cnc);
    if (cnc) {
        cnc_color()->set_list_index(0);
        bar_code()->set_value(false);
        bar_code()->setEnabled(false);
        opa_value()->set_text("0 0 0 1");
    } else {
        bar_code()->setEnabled(true);
        sheet_width()->set_text("320");
        sheet_height()->set_text("475");
        set_barcode();
    }
    show_resting_caption();
}

void opa_marks::set_barcode()
{
    if (bar_box()->row_count() < 6)
        return;
    const auto table = pdf_reader::placed_barcode_table(
        sheet_width()->text().toStdString(), side_margin()->text().toStdString(), top_margin()->text().toStdString(),
        opa_dia()->text().toStdString());
    set_table_rows(rows_of(table));
}

// The margins and the mark size move the barcode only while it is asked for; the sheet
// width moves it always.
void opa_marks::side_margin_TextChange()
{
    if (bar_code()->value())
        set_barcode();
}

void opa_marks::top_margin_TextChange()
{
    side_margin_TextChange();
}

void opa_marks::opa_dia_TextChange()
{
    side_margin_TextChange();
}

void opa_marks::sheet_width_TextChange()
{
    set_barcode();
}

// Each cell's left and top edge in a quarter-point black line; the list paints the rest.
bool opa_marks::bar_box_CellBackgroundPaint(QPainter& g, int, int, const QRect& cell)
{
    return ui::paint_cell_hairlines(g, cell);
}

void opa_marks::bar_code_Action()
{
    const bool on = bar_code()->value();
    for (QWidget* w : std::initializer_list<QWidget*>{sheet_width(), sheet_height(), batch_string(), batch_no(),
                                                      bar_box(), default_button(), align_menu()})
        w->setEnabled(on);
    if (on)
        set_barcode();
}

void opa_marks::opa_color_Change()
{
    // Any row but "Black" is the Scodix separation (also no row at all), as the writer reads it.
    opa_value()->set_text(opa_color()->text().compare("Black", Qt::CaseInsensitive) == 0 ? "0 0 0 1" : "0 1 0 0");
}

void opa_marks::cnc_color_Change()
{
    if (core::color_picker::of(cnc_color()))
        stamp_form::take_colour(cnc_color(), opa_value());
}

bool opa_marks::bar_box_CellClick(int row, int column)
{
    // A click on a parameter name or an Align cell selects its row as any click does.
    if (column == 0)
        return false;
    if (row == 4) {
        bar_box()->set_cell(row, column, align_menu()->text());
        return false;
    }
    bar_box()->edit_cell(row, column);
    return true;
}

void opa_marks::default_button_Action()
{
    set_table_rows(default_value);
}

void opa_marks::PushButton18_Action()
{
    set_defaults();
}

void opa_marks::PushButton17_Action()
{
    write_defaults();
}

void opa_marks::read_defaults()
{
    const QString path = defaults_path();
    QFile opa_in(path);
    if (opa_in.open(QIODevice::ReadOnly)) {
        // The first line as stored: the record drops its line end, and blanks are part of
        // the values.
        const QString line = QString::fromUtf8(opa_in.readAll()).section('\n', 0, 0);
        if (!line.isEmpty())
            apply_settings_record(toolkit::script_record::parse(line));
    } else if (!path.isEmpty()) {
        QFile opa_out(path); // made empty the first time, as the other settings files
        opa_out.open(QIODevice::WriteOnly);
    }
}

void opa_marks::write_defaults()
{
    // Through a temporary file: a write that fails (a full disk) keeps the saved defaults.
    if (!dialogs::write_text_file(defaults_path(), settings_record().line() + "\n")) // no "|" after its last item
        tell("The file " + QFileInfo(defaults_path()).fileName() + " could not be written.");
}

toolkit::script_record opa_marks::settings_record() const
{
    toolkit::script_record r;
    r.add("opa_cnc", opa_cnc(0)->value());
    r.add("opa_dia", opa_dia()->text());
    r.add("top_margin", top_margin()->text());
    r.add("side_margin", side_margin()->text());
    r.add("white", white()->text());
    r.add("opa_color", opa_color()->list_index());
    r.add("opa_value", opa_value()->text());
    r.add("bar_code", bar_code()->value());
    r.add("sheet_width", sheet_width()->text());
    r.add("sheet_height", sheet_height()->text());
    r.add("batch_string", batch_string()->text());
    r.add("batch_no", batch_no()->text());
    r.add("bar_box", encode_bar_box(table_rows()));
    return r;
}

void opa_marks::apply_settings_record(const toolkit::script_record& record)
{
    for (const toolkit::record_item& item : record.items()) {
        const QString key = item.key.toLower();
        const QString& v = item.value;
        if (key == "opa_cnc") {
            // Only a change of mode applies that mode's built-in values.
            const int index = core::true_false(v) ? 0 : 1;
            if (!opa_cnc(index)->value())
                opa_cnc(index)->set_value(true);
        } else if (key == "opa_color") {
            opa_color()->set_list_index(static_cast<int>(core::number_value(v)));
        } else if (key == "bar_code") {
            bar_code()->set_value(core::true_false(v)); // CNC marks are drawn without barcodes all the same
        } else if (key == "bar_box") {
            set_table_rows(decode_bar_box(v, 3));
        } else if (opa_record_keys().contains(key)) {
            text_field(key)->set_text(v);
        }
    }
}

void opa_marks::write_record(toolkit::script_record& record) const
{
    // Kept whole while it is read: the items belong to it.
    const toolkit::script_record settings = settings_record();
    for (const toolkit::record_item& item : settings.items())
        record.add(item.key, item.value);
}

void opa_marks::read_record(const toolkit::script_record& record)
{
    apply_settings_record(record);
}

pdf_reader::marks_settings opa_marks::settings() const
{
    pdf_reader::marks_settings s;
    s.opa = opa;
    s.opa_dia = opa_dia()->text().toStdString();
    s.top_margin = top_margin()->text().toStdString();
    s.side_margin = side_margin()->text().toStdString();
    s.white = white()->text().toStdString();
    s.opa_color = opa_color()->text().toStdString();
    s.opa_value = opa_value()->text().toStdString();
    s.bar_code = opa == 0 && bar_code()->value();
    s.sheet_width = sheet_width()->text().toStdString();
    s.sheet_height = sheet_height()->text().toStdString();
    s.batch_string = batch_string()->text().toStdString();
    s.batch_no = batch_no()->text().toStdString();
    s.bar_box = barcode_table_of(table_rows());
    // The stream filters this window's opening left for the reader.
    s.filter_names.clear();
    for (const QString& name : std::as_const(core::filter_names))
        s.filter_names.push_back(name.toStdString());
    return s;
}

toolkit::write_result opa_marks::write_pdf(const toolkit::reporter& report, const QStringList& inputs) const
{
    return write_opa_marks(settings(), ex_pages()->text(), pdf_in, report, inputs);
}

void opa_marks::do_action()
{
    // The marked files do not take the inputs' place: a later script step works
    // on the same files (stored scripts rely on it); the runner is told of them.
    toolkit::run_context context = program_run_context();
    run_files(
        context,
        [this](const toolkit::reporter& report, const QStringList& run_inputs) {
        show_stage("Reading PDF");
        return write_pdf(report, run_inputs);
        },
        [](int files, const QString& output) {
        return files == 1 ? output + " file created." : QString::number(files) + " files marked.";
    },
        {.summary_needs_last_file = true,
         .tell_empty_errors = false,
         // The window stays open while a script records: it rests after each file and
         // its field is emptied after the run in every mode.
         .rest_in_every_mode = true,
         .field_empties_in_every_mode = true,
         // The summary comes while the writer's last stage still shows.
         .summary_before_rest = true,
         .view = toolkit::viewed_output::last_named_once_open});
    hand_aside(context);
}

void opa_marks::help_button_Action()
{
    show_help_window(dialogs::help_opa_instance());
}

} // namespace pagetools
