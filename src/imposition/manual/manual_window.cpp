// The manual imposition window's construction, opening and closing, and the handlers
// of its settings column and page grid.
#include "imposition/manual/manual_window.h"

#include "core/file_types.h"
#include "core/program_state.h"
#include "pdftools/page_view_queue.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace imposition {

namespace {

// The fields that hold the layout's texts, by control name.
struct field_binding {
    const char* name;
    QString manual_layout::*text;
};
const field_binding bound_fields[] = {
    {"sh_wd", &manual_layout::sh_wd},   {"sh_ht", &manual_layout::sh_ht},   {"prt_wd", &manual_layout::prt_wd},
    {"prt_ht", &manual_layout::prt_ht}, {"left_m", &manual_layout::left_m}, {"top_m", &manual_layout::top_m},
    {"g_x", &manual_layout::g_x},       {"g_y", &manual_layout::g_y},       {"bleed", &manual_layout::bleed},
    {"bleed_offset", &manual_layout::bleed_offset},
};

// The layout file's type in the save and open dialogs.
ui::file_type text_files()
{
    return {core::text_file_type().name, {QStringLiteral("txt")}};
}

} // namespace

manual::manual()
    : toolkit::tool_window({.word = "manual",
                            .open_dialog_title = "Select the PDF file to impose",
                            .progress_bar = "progress"})
{
    // Page pictures arrive from the renderer's threads; the window takes them on its own.
    thumbnails_ = std::make_unique<pdftools::page_view_queue>(
        [this](const pdftools::page_picture& picture) {
            QMetaObject::invokeMethod(
                this, [this, picture] { dispatch([this, picture] { picture_ready(picture); }); },
                Qt::QueuedConnection);
        },
        96, 2);
    build({.title = "Manual Imposition", .width = 1150, .height = 630}, layout());
}

manual::~manual() = default;

void manual::wire()
{
    tool_window::wire();
    // A press reads "Impose Pages" (choose and load a PDF) or "Create PDF" (write).
    action_button()->on_action = [this] {
        if (running()) {
            cancel_run();
            return;
        }
        load_next_ = ready_caption_ != u"Create PDF";
        if (load_next_)
            action_button_Action();
        else
            run();
    };
    action_button()->on_drop_object = [this](const QStringList& files) {
        load_next_ = true;
        action_button_DropObject(files);
    };
    sheets()->on_drop_object = action_button()->on_drop_object;
    for (const field_binding& b : bound_fields) {
        ui::text_field* f = field(b.name);
        f->on_text_change = [this, f, b] {
            if (showing_)
                return;
            model_.*b.text = f->text();
            update_zoom();
        };
    }
    page_details()->on_change = [this] { page_details_Change(); };
    page_details()->on_cell_click = [this](int row, int column, int, int) {
        return page_details_CellClick(row, column);
    };
    box("centre_page")->on_action = [this] { centre_page_Action(); };
    push_button("rep_button")->on_action = [this] { rep_button_Action(); };
    push_button("PushButton4")->on_action = [this] { PushButton4_Action(); };
    popup("PopupMenu1")->on_change = [this] { PopupMenu1_Change(); };
    label("sort_order")->on_mouse_down = [this](int, int) {
        sort_order_MouseDown();
        return false;
    };
    box("auto_fill_pages")->on_action = [this] { auto_fill_pages_Action(); };
    sheets()->on_paint = [this](QPainter& p) { sheets_Paint(p); };
    sheets()->on_mouse_down = [this](int x, int y) { return sheets_MouseDown(x, y); };
    sheets()->on_mouse_drag = [this](int x, int y) { sheets_MouseDrag(x, y); };
    up_down("sheet_arrows")->on_up = [this] { sheet_arrows_Up(); };
    up_down("sheet_arrows")->on_down = [this] { sheet_arrows_Down(); };
    up_down("hor_shift")->on_up = [this] { hor_shift(true); };
    up_down("hor_shift")->on_down = [this] { hor_shift(false); };
    up_down("ver_shift")->on_up = [this] { ver_shift(true); };
    up_down("ver_shift")->on_down = [this] { ver_shift(false); };
    up_down("layer")->on_up = [this] { layer(true); };
    up_down("layer")->on_down = [this] { layer(false); };
    push_button("add_button")->on_action = [this] { add_button_Action(); };
    push_button("new_button")->on_action = [this] { new_button_Action(); };
    push_button("PushButton2")->on_action = [this] { PushButton2_Action(); };
    push_button("PushButton3")->on_action = [this] { PushButton3_Action(); };
    box("back_side")->on_action = [this] { back_side_Action(); };
    box("duplex")->on_action = [this] { model_.duplex = box("duplex")->value(); };
    label("Label34")->on_mouse_down = [this](int, int) {
        if (model_.align_x(label("lm_label")->text() == u"R M"))
            changed();
        return false;
    };
    label("Label17")->on_mouse_down = [this](int, int) {
        if (model_.align_y(label("bm_label")->text() == u"B M"))
            changed();
        return false;
    };
    // The margin labels choose the margin the "X" and "Y" buttons align to.
    label("lm_label")->on_mouse_down = [this](int, int) {
        ui::label* l = label("lm_label");
        l->set_text(l->text() == u"L M" ? QStringLiteral("R M") : QStringLiteral("L M"));
        return false;
    };
    label("bm_label")->on_mouse_down = [this](int, int) {
        ui::label* l = label("bm_label");
        l->set_text(l->text() == u"T M" ? QStringLiteral("B M") : QStringLiteral("T M"));
        return false;
    };
    label("shift_label")->on_mouse_down = [this](int, int) {
        ui::label* l = label("shift_label");
        const bool to_angle = l->text() == u"Hor/Ver Shift";
        l->set_text(to_angle ? QStringLiteral("Angle/Scale") : QStringLiteral("Hor/Ver Shift"));
        up_down("hor_shift")->setEnabled(!to_angle || box("free")->value());
        return false;
    };
    label("all_label")->on_mouse_down = [this](int, int) {
        ui::label* l = label("all_label");
        l->set_text(l->text() == u"All" ? QStringLiteral("One") : QStringLiteral("All"));
        return false;
    };
    box("free")->on_action = [this] {
        if (label("shift_label")->text() != u"Hor/Ver Shift")
            up_down("hor_shift")->setEnabled(box("free")->value());
    };
}

void manual::open_tool()
{
    // Lengths are millimetres while the window is open; the unit goes to millimetres
    // before any field is filled, so the defaults are never read in another unit.
    old_pref_unit_ = core::pref_unit;
    core::pref_unit = QStringLiteral("mm");
    model_ = manual_layout{};
    show_fields();
    show_rows();
    progress_bar("progress")->setVisible(false);
}

void manual::run_finished(const QString& message, const QString& output_to_view)
{
    tool_window::run_finished(message, output_to_view);
    file_done();
}

void manual::close_tool()
{
    core::pref_unit = old_pref_unit_;
}

// ---- showing the model ---------------------------------------------------------------

void manual::show_fields()
{
    showing_ = true;
    for (const field_binding& b : bound_fields)
        field(b.name)->set_text(model_.*b.text);
    field("sheet_no")->set_text(model_.sheet_no);
    box("duplex")->set_value(model_.duplex);
    box("back_side")->set_value(model_.back_side);
    showing_ = false;
    update_zoom();
}

void manual::show_row(int row)
{
    if (row < 0 || row >= static_cast<int>(model_.rows.size()) || row >= page_details()->row_count())
        return;
    const manual_row& r = model_.rows[static_cast<std::size_t>(row)];
    for (int c = 0; c < column_count; ++c)
        if (page_details()->cell(row, c) != r[static_cast<std::size_t>(c)])
            page_details()->set_cell(row, c, r[static_cast<std::size_t>(c)]);
    if (row == model_.current_page) {
        showing_ = true;
        field("loc_x")->set_text(r[col_x]);
        field("loc_y")->set_text(r[col_y]);
        showing_ = false;
    }
}

void manual::show_rows()
{
    ui::list_box* list = page_details();
    list->setUpdatesEnabled(false);
    showing_ = true;
    list->delete_all_rows();
    for (const manual_row& r : model_.rows)
        list->add_row(QStringList(r.begin(), r.end()));
    if (model_.current())
        list->set_list_index(model_.current_page);
    showing_ = false;
    list->setUpdatesEnabled(true);
    if (model_.current())
        show_row(model_.current_page);
    sheets()->refresh();
}

void manual::update_zoom()
{
    const double w = manual_layout::value(model_.sh_wd), h = manual_layout::value(model_.sh_ht);
    // Sizes of 0 keep the last scale.
    if (w <= 0 || h <= 0)
        return;
    zoom_ = std::min(320.0 / w, 475.0 / h);
    sheets()->refresh();
}

void manual::changed()
{
    show_row(model_.current_page);
    sheets()->refresh();
}

void manual::set_caption(const QString& caption)
{
    ready_caption_ = caption;
    action_button()->set_caption(caption);
}

void manual::file_done()
{
    action_button()->set_caption(ready_caption_);
    progress_bar("progress")->set_value(0);
    progress_bar("progress")->setVisible(false);
}

// ---- page grid -----------------------------------------------------------------------

void manual::page_details_Change()
{
    if (showing_)
        return;
    model_.current_page = page_details()->list_index();
    if (model_.current())
        show_row(model_.current_page);
    sheets()->refresh();
}

bool manual::page_details_CellClick(int row, int column)
{
    if (column == col_sheet) {
        model_.sheet_cell_click(row, [](const QString& question) { return ui::ask_yes_no(question); });
        show_row(row);
        sheets()->refresh();
        return true;
    }
    const bool all_pages = box("auto_fill_pages")->value();
    if (!(all_pages || box("auto_fill_sheet")->value()))
        return false;
    const bool filled = model_.fill_sheets(row, all_pages, box("centre_page")->value(), [] {
        return ui::ask_yes_no(QStringLiteral("This sheet has contents. Clear its contents ?"));
    });
    if (!filled)
        return true;
    box("auto_fill_pages")->set_value(false);
    box("auto_fill_sheet")->set_value(false);
    field("sheet_no")->set_text(model_.sheet_no);
    show_rows();
    return false;
}

void manual::centre_page_Action()
{
    if (!box("centre_page")->value())
        return;
    model_.centre();
    show_rows();
}

void manual::auto_fill_pages_Action()
{
    // Filling every page is asked for a press-ready sheet: the group is centred as well.
    if (box("auto_fill_pages")->value())
        box("centre_page")->set_value(true);
}

// ---- sheets and rows -------------------------------------------------------------------

void manual::sheet_arrows_Up()
{
    const int next = static_cast<int>(manual_layout::value(model_.sheet_no)) + 1;
    if (next > model_.sheet_count) {
        if (!ui::ask_yes_no(QStringLiteral("Add one more sheet ?")))
            return;
        model_.sheet_count = next;
    }
    model_.sheet_no = QString::number(next);
    field("sheet_no")->set_text(model_.sheet_no);
    sheets()->refresh();
}

void manual::sheet_arrows_Down()
{
    const int previous = static_cast<int>(manual_layout::value(model_.sheet_no)) - 1;
    if (previous < 1)
        return;
    model_.sheet_no = QString::number(previous);
    field("sheet_no")->set_text(model_.sheet_no);
    sheets()->refresh();
}

void manual::hor_shift(bool up)
{
    const double step = manual_layout::value(field("shift_amt")->text());
    if (label("shift_label")->text() == u"Hor/Ver Shift") {
        model_.shift(up ? -step : step, 0, label("all_label")->text() == u"All");
        for (int i = 0; i < static_cast<int>(model_.rows.size()); ++i)
            show_row(i);
    } else {
        model_.turn_and_scale(up ? -step : step, 0, box("free")->value());
        show_row(model_.current_page);
    }
    sheets()->refresh();
}

void manual::ver_shift(bool up)
{
    const double step = manual_layout::value(field("shift_amt")->text());
    if (label("shift_label")->text() == u"Hor/Ver Shift") {
        model_.shift(0, up ? -step : step, label("all_label")->text() == u"All");
        for (int i = 0; i < static_cast<int>(model_.rows.size()); ++i)
            show_row(i);
    } else {
        model_.turn_and_scale(0, up ? step : -step, true);
        show_row(model_.current_page);
    }
    sheets()->refresh();
}

void manual::layer(bool up)
{
    const int before = model_.current_page;
    if (!model_.layer(up)) {
        sheets()->refresh();
        return;
    }
    show_row(before);
    show_row(model_.current_page);
    showing_ = true;
    page_details()->set_list_index(model_.current_page);
    showing_ = false;
    sheets()->refresh();
}

void manual::add_button_Action()
{
    if (model_.add_copies(field("times")->text()) > 0)
        show_rows();
}

void manual::new_button_Action()
{
    model_.start_new(ui::ask_yes_no(QStringLiteral("Clear page details also ?")));
    show_fields();
    show_rows();
    set_caption(QStringLiteral("Impose Pages"));
}

void manual::back_side_Action()
{
    if (showing_)
        return;
    model_.back_side = box("back_side")->value();
    if (model_.back_side && model_.duplex) {
        model_.pass_to_backs();
        show_rows();
        set_caption(QStringLiteral("Create PDF"));
    } else if (model_.back_side) {
        // The next PDF chosen holds the backs: it takes the layout already in the table.
        set_caption(QStringLiteral("Impose Pages"));
    } else if (!model_.rows.empty()) {
        set_caption(QStringLiteral("Create PDF"));
    }
    sheets()->refresh();
}

// ---- repeating and renumbering ---------------------------------------------------------

void manual::rep_button_Action()
{
    model_.copy_rotations(page_details()->list_index());
    show_rows();
}

void manual::PushButton4_Action()
{
    const QString refused = model_.repeat_every(field("every")->text());
    if (!refused.isEmpty()) {
        ui::message(refused);
        return;
    }
    field("sheet_no")->set_text(model_.sheet_no);
    show_rows();
}

void manual::PopupMenu1_Change()
{
    const int choice = popup("PopupMenu1")->list_index();
    if (choice != 1 && choice != 2)
        return;
    const QString every = field("every")->text();
    const QString refused = choice == 1 ? model_.cut_stack(every) : model_.centre_pin(every);
    if (!refused.isEmpty())
        ui::message(refused);
    else
        show_rows();
    popup("PopupMenu1")->set_list_index(0);
}

void manual::sort_order_MouseDown()
{
    if (model_.rows.size() < 2)
        return;
    ui::label* l = label("sort_order");
    using key = manual_layout::sort_key;
    static const std::pair<const char*, key> cycle[] = {
        {"Height Wise", key::height}, {"Width Wise", key::width}, {"Page Wise", key::page}};
    const QString now = l->text();
    const int at = now == u"Page Wise" ? 0 : now == u"Height Wise" ? 1 : now == u"Width Wise" ? 2 : -1;
    if (at < 0)
        return;
    l->set_text(cycle[at].first);
    model_.sort_rows(cycle[at].second);
    show_rows();
}

// ---- the layout file -------------------------------------------------------------------

void manual::PushButton2_Action()
{
    const QString path = ui::save_file({.title = QStringLiteral("Save the layout"),
                                        .types = {text_files()},
                                        .default_name = QStringLiteral("layout.txt")});
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    const QByteArray bytes = model_.save_text().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        ui::message(QStringLiteral("Unable to save the layout to ") + path);
}

void manual::PushButton3_Action()
{
    const QStringList chosen =
        ui::open_files({.title = QStringLiteral("Load a layout"), .types = {text_files()}});
    if (chosen.isEmpty())
        return;
    QFile file(chosen.first());
    // A layout file is 13 short lines; anything far larger is not one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024 * 1024) {
        ui::message(QStringLiteral("Unable to read the layout ") + chosen.first());
        return;
    }
    const QString error = model_.load_text(QString::fromUtf8(file.readAll()), page_count_);
    if (!error.isEmpty()) {
        ui::message(error);
        return;
    }
    show_fields();
    show_rows();
}

// ---- registration ----------------------------------------------------------------------

void register_manual_tool()
{
    toolkit::register_tool_window<manual>("manual", "MANUAL");
}

} // namespace imposition
