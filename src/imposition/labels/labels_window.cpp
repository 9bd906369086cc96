#include "imposition/labels/labels_window.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QLineEdit>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>

#include "core/file_types.h"
#include "core/length_fields.h"
#include "core/program_state.h"
#include "core/raster_picture.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "imposition/labels/labels_writer.h"
#include "imposition/nup/nup_presets.h"
#include "pdftools/page_view_queue.h"

namespace imposition {

namespace {

const QString width_warning = QStringLiteral("Warning : Total width exceeds sheet width.");

// The preview box: pdf_canvas as laid out.
constexpr double max_w = 100, max_h = 100, max_x = 120, max_y = 352;

QString two_decimals(double value)
{
    return QString::number(value, 'f', 2);
}


} // namespace

labels::labels()
    : tool_window({.word = "labels",
                   .open_dialog_title = "Select PDF files to combine",
                   .progress_bar = "progress",
                   .script_step = false})
{
    build({.title = "Impose Labels", .width = 900, .height = 600}, layout());
}

void labels::wire()
{
    tool_window::wire();
    // The action button runs the list; files dropped on it are not taken.
    action_button()->accept_files({});
    action_button()->on_action = [this] { action_button_Action(); };
    action_button()->on_drop_object = nullptr;
    for (const char* name : {"sh_wd", "sh_ht", "xg", "yg", "bottom_margin", "left_margin", "bleed", "rm_width",
                             "rm_height", "rm_offset"})
        core::measure::attach(text_field(name));
    file_list()->on_drop_object = [this](const QStringList& files) { file_list_DropObject(files); };
    file_list()->on_cell_click = [this](int row, int column, int, int) { return file_list_CellClick(row, column); };
    file_list()->on_cell_text_change = [this](int row, int column) { file_list_CellTextChange(row, column); };
    file_list()->on_change = [this] { file_list_Change(); };
    file_list()->setGridStyle(Qt::DotLine); // thin dotted lines across and down
    file_list()->setColumnHidden(path_column, true); // the path is kept, not shown
    file_list()->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed); // the user cannot drag them
    file_list()->horizontalHeader()->setStretchLastSection(false); // "Rotate" stays 46 wide, scroll bar or none
    PushButton1()->on_action = [this] { PushButton1_Action(); };
    PushButton2()->on_action = [this] { PushButton2_Action(); };
    PushButton3()->on_action = [this] { PushButton3_Action(); };
    PushButton4()->on_action = [this] { PushButton4_Action(); };
    PushButton5()->on_action = [this] { PushButton5_Action(); };
    set_names()->on_change = [this] { set_names_Change(); };
    BevelButton1()->on_action = [this] { BevelButton1_Action(); };
    // The row is measured again whenever the caret or the selection of these fields moves,
    // typing included: once for each new state of text, caret and selection.
    const std::pair<ui::text_field*, void (labels::*)()> measured[] = {
        {xg(), &labels::xg_SelChange},
        {rm_width(), &labels::rm_width_SelChange},
        {rm_offset(), &labels::rm_offset_SelChange}};
    for (const auto& [f, handler] : measured) {
        auto seen = std::make_shared<std::tuple<QString, int, int, int>>(QString(), -1, -1, -1);
        const auto moved = [this, f, handler, seen](bool caret) {
            // Out of focus only the text can change: a text set from here puts the caret
            // back at its start, which is no move of the user's.
            if (caret && !f->hasFocus())
                return;
            const std::tuple<QString, int, int, int> now{f->text(), f->cursorPosition(), f->selectionStart(),
                                                         f->selectionLength()};
            if (now == *seen)
                return;
            *seen = now;
            (this->*handler)();
        };
        QObject::connect(f, &QLineEdit::textChanged, f, [moved] { moved(false); });
        QObject::connect(f, &QLineEdit::cursorPositionChanged, f, [moved] { moved(true); });
        QObject::connect(f, &QLineEdit::selectionChanged, f, [moved] { moved(true); });
    }
    row_align()->on_change = [this] { row_align_Change(); };
    reg_mark()->on_change = [this] { reg_mark_Change(); };
    pdf_canvas()->on_paint = [this](QPainter& p) { pdf_canvas_Paint(p); };
    max_button()->on_action = [this] { max_button_Action(); };
}

void labels::open_tool()
{
    copyright_label()->set_text(core::copyright_text);
    for (int column : {repeat_column, width_column, height_column})
        if (QTableWidgetItem* h = file_list()->horizontalHeaderItem(column))
            h->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    init_defaults();
    for (int i = 0; i <= 5; ++i)
        unit_label(i)->set_text(core::pref_unit);
}

void labels::action_button_Action()
{
    if (running())
        cancel_run();
    else
        run();
}

// ---- the list ---------------------------------------------------------------------------

void labels::add_rows(const QStringList& files, bool select)
{
    for (const QString& file : files) {
        const QString path = QFileInfo(file).absoluteFilePath();
        file_list()->add_row({QFileInfo(path).fileName(), "1", {}, {}, {}, path});
        const int row = file_list()->row_count() - 1;
        for (int column : {repeat_column, width_column, height_column})
            if (QTableWidgetItem* cell = file_list()->item(row, column))
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    crow = file_list()->row_count() - 1;
    if (select && crow >= 0)
        file_list()->set_list_index(crow);
    do_check();
}

void labels::file_list_DropObject(const QStringList& files)
{
    if (!files.isEmpty())
        add_rows(files, true);
}

void labels::PushButton4_Action()
{
    const auto& pdf = core::pdf_file_type();
    const QStringList chosen =
        ui::open_files({.title = tool().open_dialog_title, .types = {{pdf.name, {"pdf"}}}, .multiple = true});
    add_rows(chosen, false);
}

void labels::PushButton1_Action()
{
    if (crow >= 0 && crow < file_list()->row_count()) {
        const bool selected = file_list()->list_index() == crow;
        file_list()->remove_row(crow);
        // Removing the selected row changes the selection (the list tells no change then).
        if (selected)
            file_list_Change();
    }
    do_check();
}

void labels::swap_rows(int a, int b)
{
    for (int c = name_column; c <= path_column; ++c) {
        const QString t = file_list()->cell(a, c);
        file_list()->set_cell(a, c, file_list()->cell(b, c));
        file_list()->set_cell(b, c, t);
    }
}

void labels::PushButton2_Action()
{
    if (crow <= 0 || crow >= file_list()->row_count())
        return;
    swap_rows(crow - 1, crow);
    --crow;
    file_list()->set_list_index(crow);
    do_check(); // the sizes follow the rows' new order
}

void labels::PushButton3_Action()
{
    if (crow < 0 || crow >= file_list()->row_count() - 1)
        return;
    swap_rows(crow, crow + 1);
    ++crow;
    file_list()->set_list_index(crow);
    do_check();
}

void labels::PushButton5_Action()
{
    remove_all_rows();
}

void labels::remove_all_rows()
{
    const bool selected = file_list()->list_index() >= 0;
    file_list()->delete_all_rows();
    if (selected)
        file_list_Change(); // a selection was cleared (the list tells no change then)
}

bool labels::file_list_CellClick(int row, int column)
{
    crow = row;
    switch (column) {
    case name_column: preview_row(row); break;
    case repeat_column: file_list()->edit_cell(row, column); break;
    case rotate_column: {
        static const QStringList turns = {"", "90", "180", "270"};
        const qsizetype next = (turns.indexOf(file_list()->cell(row, column)) + 1) % turns.size();
        file_list()->set_cell(row, column, turns[next]);
        show_row_size(row);
        refresh_total_width();
        break;
    }
    default: break;
    }
    return false;
}

void labels::file_list_CellTextChange(int, int column)
{
    if (column == repeat_column)
        refresh_total_width();
}

void labels::file_list_Change()
{
    max_button()->setEnabled(file_list()->row_count() == 1);
}

void labels::show_row_size(int row)
{
    if (row < 0 || std::size_t(row) >= sizes.size())
        return;
    const design_size& d = sizes[std::size_t(row)];
    const bool turned = rotate_angle(file_list()->cell(row, rotate_column)) % 180 == 90;
    file_list()->set_cell(row, width_column, two_decimals(core::to_pref_unit(turned ? d.height : d.width)));
    file_list()->set_cell(row, height_column, two_decimals(core::to_pref_unit(turned ? d.width : d.height)));
}

void labels::refresh_total_width()
{
    // The row as the list shows it: each design's Width cell (its turned width when
    // turned) Repeat times, and a gutter between every two labels (none without two);
    // the label count is cut to a whole number as each row's Repeat is added.
    double sum = 0, count = 0;
    for (int r = 0; r < file_list()->row_count(); ++r) {
        const double repeat = core::number_value(file_list()->cell(r, repeat_column));
        sum += repeat * core::number_value(file_list()->cell(r, width_column));
        count = std::trunc(count + repeat);
    }
    total_width()->set_text(two_decimals(sum + core::number_value(xg()->text()) * std::max(count - 1, 0.0)));
    if (core::number_value(total_width()->text()) > core::number_value(sh_wd()->text()))
        ui::message(width_warning);
}

void labels::do_check()
{
    QStringList files;
    for (int r = 0; r < file_list()->row_count(); ++r)
        files << file_list()->cell(r, path_column);
    sizes = measure_designs(view_pdf_, files);
    for (int r = 0; r < file_list()->row_count(); ++r)
        show_row_size(r);
    refresh_total_width();
}

// ---- the preview ------------------------------------------------------------------------

void labels::preview_row(int row)
{
    if (row < 0 || std::size_t(row) >= sizes.size())
        return;
    const design_size& d = sizes[std::size_t(row)];
    pdf_page = {};
    const QString file = file_list()->cell(row, path_column);
    bool repaired = false;
    if (d.width >= 1 && d.height >= 1 && view_pdf_.create_document()) {
        const engine::import_id id = view_pdf_.open_import_file(file.toStdString());
        if (id >= 0 && view_pdf_.import_file_page(1) > 0)
            if (const auto r = view_pdf_.render_page(1, int(d.width), int(d.height)))
                pdf_page = core::picture_of(*r);
        repaired = id >= 0 && !view_pdf_.in_repair_note().empty();
        view_pdf_.free_document();
        if (id >= 0)
            view_pdf_.close_import_file(id);
    }
    // A design read only by repairing it may lack parts: said once for each file.
    const bool tell = repaired && !repair_told_.contains(file);
    if (tell)
        repair_told_ << file;
    const auto shown = qScopeGuard([&] {
        if (tell)
            ui::message(pdftools::repair_notice::text(QFileInfo(file).fileName()));
    });
    if (pdf_page.isNull()) {
        pdf_canvas()->refresh();
        return;
    }
    // Fitted into the square box, keeping the picture's proportions, centred on it.
    canvas_w = max_w;
    canvas_h = double(pdf_page.height()) / pdf_page.width() * max_h;
    if (canvas_h > max_h) {
        canvas_h = max_h;
        canvas_w = double(pdf_page.width()) / pdf_page.height() * max_w;
    }
    // Window coordinates, as the layout places controls.
    const QPoint origin = pdf_canvas()->parentWidget()->mapTo(frame(), QPoint(0, 0));
    pdf_canvas()->setGeometry(int(max_x - canvas_w / 2) - origin.x(), int(max_y - canvas_h / 2) - origin.y(),
                              int(canvas_w), int(canvas_h));
    pdf_canvas()->refresh();
}

void labels::pdf_canvas_Paint(QPainter& p)
{
    if (!pdf_page.isNull())
        p.drawImage(QRectF(0, 0, canvas_w, canvas_h), pdf_page);
}

// ---- sheet, gutters and marks -----------------------------------------------------------

void labels::init_defaults()
{
    set_names()->delete_all_rows();
    set_names()->add_row("Custom");
    for (const QString& name : core::sheet_names)
        set_names()->add_row(name);
    set_names()->set_list_index(set_names()->row_count() > 1 ? 1 : 0);
}

void labels::load_defaults(const QString& name)
{
    if (name == QLatin1String("Custom")) {
        sh_wd()->set_text("320.00mm");
        sh_ht()->set_text("475.00mm");
    } else if (const auto setting = find_preset(core::sheet_names, core::sheet_settings, name, Qt::CaseSensitive)) {
        // Names match exactly, so of "A4" and "a4" each row loads its own preset.
        QString unit;
        for (const preset_item& item : preset_items(*setting, name, Qt::CaseSensitive)) {
            if (item.key == QLatin1String("pref_unit"))
                unit = item.value;
            else if (item.key == QLatin1String("sh_wd") || item.key == QLatin1String("sh_ht"))
                text_field(item.key)->set_text(core::convert_typed_length(item.value + unit));
        }
    }
    sh_wd()->focus_and_select();
}

void labels::set_names_Change()
{
    if (set_names()->list_index() >= 0)
        load_defaults(set_names()->currentText());
}

void labels::BevelButton1_Action()
{
    const QString width = sh_wd()->text();
    sh_wd()->set_text(sh_ht()->text());
    sh_ht()->set_text(width);
    sh_wd()->focus_and_select();
}

void labels::xg_SelChange()
{
    // With a single design the field keeps what the list last set.
    if (file_list()->row_count() >= 2)
        refresh_total_width();
}

void labels::rm_width_SelChange()
{
    xg_SelChange();
}

void labels::rm_offset_SelChange()
{
    xg_SelChange();
}

void labels::row_align_Change()
{
    if (row_align()->currentText() == QLatin1String("Random"))
        reg_mark()->set_list_index(1);
}

void labels::reg_mark_Change()
{
    QString w, h, o;
    if (reg_mark()->list_index() == 1) {
        w = h = "2mm";
        o = "1mm";
    } else if (reg_mark()->list_index() > 1) {
        w = h = "4mm";
        o = "2mm";
    }
    const auto set = [](ui::text_field* f, const QString& mm) {
        f->set_text(mm.isEmpty() ? QString() : core::convert_measure_text(mm));
    };
    set(rm_width(), w);
    set(rm_height(), h);
    set(rm_offset(), o);
}

void labels::max_button_Action()
{
    if (file_list()->row_count() != 1) {
        ui::message("Not applicable for more than one PDF");
        return;
    }
    // A current row that was removed meanwhile means the one row listed.
    const int row = crow < 0 ? -1 : 0;
    if (row < 0)
        return;
    using core::number_value;
    // The most labels whose lengths and gutters fit a sheet length (equality fits);
    // bounded, so a label of no size cannot count for ever.
    const auto fit = [](double sheet, double label, double gap) {
        std::int64_t n = 0;
        while (n < max_labels && gap * double(n) + label * double(n + 1) <= sheet)
            ++n;
        return n;
    };
    const double w = number_value(file_list()->cell(row, width_column));
    const double gx = number_value(xg()->text());
    const std::int64_t columns = fit(number_value(sh_wd()->text()), w, gx);
    const std::int64_t rows =
        fit(number_value(sh_ht()->text()), number_value(file_list()->cell(row, height_column)), number_value(yg()->text()));
    file_list()->set_cell(row, repeat_column, QString::number(columns));
    total_width()->set_text(two_decimals(gx * double(columns - 1) + w * double(columns)));
    ui::message(QString::number(columns * rows) + " Ups\r" + QString::number(rows) + " rows x " +
                QString::number(columns) + " columns");
}

labels_settings labels::settings() const
{
    labels_settings s;
    s.unit = core::pref_unit;
    toolkit::read_controls(*this, labels_table(), s, s.unit);
    // Only an empty Y gutter shares the free length out; a typed text without a number
    // is a gutter of 0.
    if (!s.yg && !yg()->text().isEmpty())
        s.yg = 0.0;
    for (int r = 0; r < file_list()->row_count(); ++r)
        s.designs.push_back({file_list()->cell(r, path_column), repeat_count(file_list()->cell(r, repeat_column)),
                             rotate_angle(file_list()->cell(r, rotate_column))});
    return s;
}

} // namespace imposition
