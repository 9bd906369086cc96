// The manual imposition window's construction, opening and closing, and the handlers
// of its settings column and page grid.
#include "imposition/manual/manual_window.h"

#include "core/file_types.h"
#include "core/length_fields.h"
#include "core/program_state.h"
#include "core/saved_file.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "imposition/nup/nup_presets.h"
#include "toolkit/writer_frame.h"
#include "ui/list_columns.h"

#include <QFile>
#include <QHeaderView>
#include <QKeySequence>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace imposition {

namespace {

// The fields that hold the layout's texts, by control name, and the handler a change of
// the text runs (none: the preview is redrawn).
struct field_binding {
    // The control's name, which field() uses to find the text field on the form.
    const char* name;
    // A pointer to the layout's member, so one loop can copy texts either way: wire() stores typed
    // text through it and show_fields() reads it back.
    QString manual_layout::*text;
    void (manual::*on_change)() = nullptr;
};
// Both wire() and show_fields() walk this table, so a row added here is stored and shown without
// further code. right_m and bottom_m have no handler because they are results: typing in the left
// or top margin derives them again through left_m_TextChange and top_m_TextChange.
const field_binding bound_fields[] = {
    {"sh_wd", &manual_layout::sh_wd, &manual::sh_wd_TextChange},
    {"sh_ht", &manual_layout::sh_ht, &manual::sh_ht_TextChange},
    {"prt_wd", &manual_layout::prt_wd, &manual::prt_wd_TextChange},
    {"prt_ht", &manual_layout::prt_ht, &manual::prt_ht_TextChange},
    {"left_m", &manual_layout::left_m, &manual::left_m_TextChange},
    {"top_m", &manual_layout::top_m, &manual::top_m_TextChange},
    {"g_x", &manual_layout::g_x},
    {"g_y", &manual_layout::g_y},
    {"bleed", &manual_layout::bleed},
    {"bleed_offset", &manual_layout::bleed_offset},
    {"right_m", &manual_layout::right_m},
    {"bottom_m", &manual_layout::bottom_m},
};

// The placement options and the boxes each unticks when it is ticked, in that order.
struct option_rule {
    // Looked up by option_Action, and also the name box() finds the tick box by, so it must match
    // the control.
    const char* name;
    std::vector<const char*> unticks;
    // Set for the two options that fill whole sheets. page_details_CellClick hands the state of
    // centre_page to fill_sheets, so ticking one of them also turns centring on.
    bool ticks_centre;
    void (manual::*handler)();
};
// The lists are not symmetrical. Ticking auto_fill clears the four sides, but ticking a side
// leaves auto_fill alone, so the two are combined by ticking auto_fill first and then, say, rside.
// Making the lists symmetrical would make that combination impossible.
const option_rule option_rules[] = {
    {"auto_fill_pages", {"auto_fill_sheet", "lside", "rside", "below", "above", "arbitrary"}, true,
     &manual::auto_fill_pages_Action},
    {"auto_fill_sheet", {"auto_fill_pages", "lside", "rside", "below", "above", "arbitrary"}, true,
     &manual::auto_fill_sheet_Action},
    {"auto_fill", {"auto_fill_pages", "lside", "rside", "below", "above", "arbitrary"}, false,
     &manual::auto_fill_Action},
    {"arbitrary", {"auto_fill_pages", "auto_fill_sheet", "lside", "rside", "below", "above"}, false,
     &manual::arbitrary_Action},
    {"lside", {"rside", "below", "above", "auto_fill_pages", "auto_fill_sheet"}, false, &manual::lside_Action},
    {"rside", {"lside", "below", "above", "auto_fill_pages", "auto_fill_sheet"}, false, &manual::rside_Action},
    {"below", {"lside", "rside", "above", "auto_fill_pages", "auto_fill_sheet"}, false, &manual::below_Action},
    {"above", {"lside", "rside", "below", "auto_fill_pages", "auto_fill_sheet"}, false, &manual::above_Action},
};

// The layout file's type in the save and open dialogs.
ui::file_type text_files()
{
    return {core::text_file_type().name, {QStringLiteral("txt")}};
}

} // namespace

manual::manual()
    : toolkit::tool_window({.word = "manual",
                            .open_dialog_title = "Select PDF file to impose",
                            // "PDF Filename" stays empty: the window names no file in it
                            .script_step = false})
{
    // bounded() excludes its upper end, so hi + 1 lets hi itself be drawn: draw(0, 360) can return
    // 360. It needs lo <= hi, which scatter ensures by ordering its bounds, and scatter's limit of
    // one million keeps hi + 1 far from overflow.
    random_draw = [](int lo, int hi) { return static_cast<int>(QRandomGenerator::global()->bounded(lo, hi + 1)); };
    build({.title = "Manual Imposition", .width = 900, .height = 600}, layout());
}

manual::~manual() = default;

void manual::wire()
{
    // The base class wires first, so where both assign the same handler the one set below stays.
    tool_window::wire();
    // A press reads "Impose Pages" (choose and load a PDF) or "Create PDF" (write).
    action_button()->on_action = [this] {
        // While a run is going the same button cancels it, and load_next_ keeps the value that run
        // started with.
        if (running()) {
            cancel_run();
            return;
        }
        // The decision rests on ready_caption_ and not on the text the button shows, which may
        // differ during a run. do_action() reads load_next_ later to choose between loading and
        // writing, so it must be set before either call below.
        load_next_ = ready_caption_ != u"Create PDF";
        if (load_next_)
            action_button_Action();
        else
            run();
    };
    // A drop loads the file while the button reads "Impose Pages", and writes the
    // loaded one while it reads "Create PDF".
    action_button()->on_drop_object = [this](const QStringList& files) {
        load_next_ = ready_caption_ != u"Create PDF";
        action_button_DropObject(files);
    };
    for (const field_binding& b : bound_fields) {
        ui::text_field* f = field(b.name);
        // The binding is captured by copy, since b is the loop's own variable and the handler
        // outlives the loop.
        f->on_text_change = [this, f, b] {
            if (showing_)
                return;
            // The model takes the text before the handler runs, because the handlers and the
            // redraw work from the model.
            model_.*b.text = f->text();
            if (b.on_change)
                (this->*b.on_change)();
            else
                sheets()->refresh();
        };
    }
    // The sheet number is not in bound_fields, so it needs its own showing_ test. The navigation
    // arrows set this field without the flag and rely on this handler to bring the number into the
    // model.
    sheet_no()->on_text_change = [this] {
        if (!showing_)
            sheet_no_TextChange();
    };
    loc_x()->on_key_up = [this](const QString& key) { loc_x_KeyUp(key); };
    loc_y()->on_key_up = [this](const QString& key) { loc_y_KeyUp(key); };
    page_details()->on_change = [this] { page_details_Change(); };
    page_details()->on_cell_click = [this](int row, int column, int, int) {
        return page_details_CellClick(row, column);
    };
    page_details()->on_cell_text_change = [this](int row, int column) { page_details_CellTextChange(row, column); };
    page_details()->on_cell_text_paint = [this](QPainter& p, int row, int column, const QRect& cell) {
        return page_details_CellTextPaint(p, row, column, cell);
    };
    page_details()->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed); // the user cannot drag them
    page_details()->setShowGrid(false); // the cells draw their own lines
    // The handler is copied into the closure by name, as rule belongs to the loop.
    for (const option_rule& rule : option_rules)
        box(rule.name)->on_action = [this, handler = rule.handler] { (this->*handler)(); };
    cut_mark()->on_action = [this] { cut_mark_Action(); };
    centre_page()->on_action = [this] { centre_page_Action(); };
    free()->on_action = [this] { free_Action(); };
    overlap()->on_action = [this] { overlap_Action(); };
    set_names()->on_change = [this] { set_names_Change(); };
    rep_button()->on_action = [this] { rep_button_Action(); };
    PushButton4()->on_action = [this] { PushButton4_Action(); };
    PopupMenu1()->on_change = [this] { PopupMenu1_Change(); };
    sort_order()->on_mouse_down = [this](int, int) {
        sort_order_MouseDown();
        return false;
    };
    sheets_Open();
    sheets()->on_paint = [this](QPainter& p) { sheets_Paint(p); };
    sheets()->on_mouse_down = [this](int x, int y) { return sheets_MouseDown(x, y); };
    sheets()->on_mouse_drag = [this](int x, int y) { sheets_MouseDrag(x, y); };
    navigate()->on_up = [this] { navigate_Up(); };
    navigate()->on_down = [this] { navigate_Down(); };
    del_button()->on_action = [this] { del_button_Action(); };
    hor_shift()->on_up = [this] { hor_shift_Up(); };
    hor_shift()->on_down = [this] { hor_shift_Down(); };
    ver_shift()->on_up = [this] { ver_shift_Up(); };
    ver_shift()->on_down = [this] { ver_shift_Down(); };
    layer()->on_up = [this] { layer_Up(); };
    layer()->on_down = [this] { layer_Down(); };
    add_button()->on_action = [this] { add_button_Action(); };
    new_button()->on_action = [this] { new_button_Action(); };
    PushButton1()->on_action = [this] { PushButton1_Action(); };
    PushButton2()->on_action = [this] { PushButton2_Action(); };
    PushButton3()->on_action = [this] { PushButton3_Action(); };
    back_side()->on_action = [this] { back_side_Action(); };
    duplex()->on_action = [this] { duplex_Action(); };
    // "C" is the window's cancel button: Escape presses it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), frame());
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, frame(), [this] { PushButton1()->push(); });
    Label34()->on_mouse_down = [this](int x, int y) { return Label34_MouseDown(x, y); };
    Label17()->on_mouse_down = [this](int x, int y) { return Label17_MouseDown(x, y); };
    lm_label()->on_mouse_down = [this](int x, int y) { return lm_label_MouseDown(x, y); };
    bm_label()->on_mouse_down = [this](int x, int y) { return bm_label_MouseDown(x, y); };
    shift_label()->on_mouse_down = [this](int, int) { return shift_label_MouseDown(); };
    all_label()->on_mouse_down = [this](int, int) { return all_label_MouseDown(); };
}

void manual::open_tool()
{
    // The window's lengths are millimetres whatever the program's preferred unit, which
    // it leaves as it is: it converts into millimetres itself.
    copyright_label()->set_text(core::copyright_text);
    // A fresh layout drops whatever an earlier opening left. The fields are shown at once, so that
    // the preset chosen in init_defaults() does not work over old texts on the form.
    model_ = manual_layout{};
    show_fields();
    init_defaults();
    model_.sheet_count = 1;
    model_.sheet_no = QStringLiteral("1");
    // A starting scale for the case that change_sheet() finds no usable sheet size and keeps the
    // scale it has. The built-in 320 x 475 sheet gives the same 1.0.
    zoom_ = 1.0;
    free()->set_value(false);
    // The grid is made without a bar across; opening it gives it one, so its later
    // columns (X, Y, Scale) are reached by scrolling.
    page_details()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The sheet number was put straight into the model, so this second pass is what brings the "1"
    // into its field.
    show_fields();
    show_rows();
}

// ---- sheet presets -----------------------------------------------------------------------

void manual::init_defaults()
{
    // The order of the rows matters: "Custom" must stay at index 0, where new_button_Action
    // selects it, and "None" must stay last, where the selection below looks for it. The named
    // presets lie between them.
    ui::popup_menu* sets = set_names();
    sets->delete_all_rows();
    sets->add_row("Custom");
    for (const QString& name : std::as_const(core::sheet_names))
        sets->add_row(name);
    sets->add_row("None");
    sets->set_list_index(sets->row_count() - 1);
}

void manual::do_switch()
{
    // The width is kept aside because the next line overwrites its field. showing_ is not set, so
    // both writes pass through the change handlers as if typed, and for a moment the sheet is
    // square: 320 x 475 becomes 475 x 475 and then 475 x 320.
    const QString width = sh_wd()->text();
    sh_wd()->set_text(sh_ht()->text());
    sh_ht()->set_text(width);
}

void manual::load_defaults(const QString& set_name)
{
    // Read at the start because the labels are set to mm further down, after this unit has served
    // the conversion of the sizes.
    const QString unit = unit_label(0)->text();
    // "Custom" and "None" share one built-in sheet. A named preset replaces the four sizes below
    // but leaves bleed and bleed offset as they were, and a name that is not found changes no
    // size, though the margins are still worked out again.
    if (set_name == u"Custom" || set_name == u"None") {
        model_.sh_wd = QStringLiteral("320.00mm");
        model_.sh_ht = QStringLiteral("475.00mm");
        model_.prt_wd = QStringLiteral("315.00mm");
        model_.prt_ht = QStringLiteral("450.00mm");
        model_.bleed = QStringLiteral("0.00");
        model_.bleed_offset = QStringLiteral("1.00mm");
    } else if (const auto setting = find_preset(core::sheet_names, core::sheet_settings, set_name, Qt::CaseSensitive)) {
        // Only the sheet and print sizes of a preset apply here, in millimetres. Names and
        // keys match exactly, so of "A4" and "a4" each row loads its own preset.
        for (const preset_item& item :
             sheet_preset_values(*setting, set_name, QStringLiteral("mm"), Qt::CaseSensitive)) {
            if (item.key == u"sh_wd")
                model_.sh_wd = item.value;
            else if (item.key == u"sh_ht")
                model_.sh_ht = item.value;
            else if (item.key == u"prt_wd")
                model_.prt_wd = item.value;
            else if (item.key == u"prt_ht")
                model_.prt_ht = item.value;
        }
    }
    // The print area is centred on the sheet. For the built-in sizes the left margin is (320 -
    // 315) / 2 = 2.50 and the top margin (475 - 450) / 2 = 12.50.
    model_.left_m = core::fixed_decimal_text((manual_layout::value(model_.sh_wd) - manual_layout::value(model_.prt_wd)) / 2, 2);
    model_.top_m = core::fixed_decimal_text((manual_layout::value(model_.sh_ht) - manual_layout::value(model_.prt_ht)) / 2, 2);
    // The sizes become plain millimetres.
    for (QString* size : {&model_.sh_wd, &model_.sh_ht, &model_.prt_wd, &model_.prt_ht})
        *size = core::convert_typed_length(*size + unit, 2, QStringLiteral("mm"));
    // The right and bottom margins come last, once the sizes and the left and top margins they
    // depend on have their final texts.
    model_.derive_right_margin();
    model_.derive_bottom_margin();
    show_fields();
    unit_label(0)->set_text(QStringLiteral("mm"));
    unit_label(1)->set_text(QStringLiteral("mm"));
    sh_wd()->focus_and_select();
}

void manual::set_names_Change()
{
    // An index below 0 means no row is chosen, as can happen while the menu is emptied and filled,
    // and then the sizes stay.
    if (set_names()->list_index() < 0)
        return;
    load_defaults(set_names()->text());
}

// ---- showing the model ---------------------------------------------------------------

void manual::show_fields()
{
    // While showing_ is set, the change handlers return at once. Without it, writing sh_wd would
    // run sh_wd_TextChange, which copies all four size fields back into the model, so the old
    // height still on the form would overwrite the new one before it was shown.
    showing_ = true;
    for (const field_binding& b : bound_fields)
        field(b.name)->set_text(model_.*b.text);
    sheet_no()->set_text(model_.sheet_no);
    duplex()->set_value(model_.duplex);
    back_side()->set_value(model_.back_side);
    // The flag is a plain bool and not a count. A method that sets it must not call another one
    // that does the same and still expect to be silent afterwards, which is why change_sheet()
    // follows only after the reset.
    showing_ = false;
    // The handlers that would have rescaled the preview were silenced above, so it is done here
    // once for all the fields.
    change_sheet();
}

// Writes the two derived margins only. It is called while the user types in left_m or top_m, and
// rewriting the field being typed in would disturb the input.
void manual::show_margins()
{
    showing_ = true;
    right_m()->set_text(model_.right_m);
    bottom_m()->set_text(model_.bottom_m);
    showing_ = false;
}

void manual::show_row(int row)
{
    // Callers pass current_page without testing it, so a row outside the model is ignored here.
    // The grid is tested as well because it can hold fewer rows than the model until show_rows()
    // has rebuilt it.
    if (row < 0 || row >= static_cast<int>(model_.rows.size()) || row >= page_details()->row_count())
        return;
    const manual_row& r = model_.rows[static_cast<std::size_t>(row)];
    for (int c = 0; c < column_count; ++c)
        if (page_details()->cell(row, c) != r[static_cast<std::size_t>(c)])
            page_details()->set_cell(row, c, r[static_cast<std::size_t>(c)]);
}

// Brings the grid in line with the model. With equal row counts the cells are updated in place and
// the selection is not touched; otherwise the grid is rebuilt and the current row selected again.
// With redraw false the preview is left as it stands.
void manual::show_rows(bool redraw)
{
    ui::list_box* list = page_details();
    if (list->row_count() == static_cast<int>(model_.rows.size())) {
        // The same rows: only the changed cells are written.
        for (int i = 0; i < list->row_count(); ++i)
            show_row(i);
        if (redraw)
            sheets()->refresh();
        return;
    }
    list->setUpdatesEnabled(false);
    // Keeps page_details_Change from passing the list's passing selections to model_.select()
    // while rows are removed and added, which would lose the current page.
    showing_ = true;
    list->delete_all_rows();
    for (const manual_row& r : model_.rows)
        list->add_row(QStringList(r.begin(), r.end()));
    if (model_.current())
        list->set_list_index(model_.current_page);
    showing_ = false;
    list->setUpdatesEnabled(true);
    if (redraw)
        sheets()->refresh();
}

void manual::change_sheet()
{
    const double w = manual_layout::value(model_.sh_wd), h = manual_layout::value(model_.sh_ht);
    // A size of 0 on one side gives a preview of no width (or height); a negative size,
    // or none on either side, keeps the last scale.
    if (w < 0 || h < 0 || (w == 0 && h == 0))
        return;
    // The sheet is fitted into 320 x 475 pixels, by width first and by height if it is then too
    // tall. A sheet of 200 x 400 starts at 1.6, would be 640 high, and ends at 475 / 400 = 1.1875.
    // A width of 0 makes this infinite, and the height test then replaces it.
    zoom_ = 320.0 / w;
    if (h * zoom_ > 475)
        zoom_ = 475.0 / h;
    // Fractions of a pixel are cut off: the 200 x 400 sheet at 1.1875 is 237.5 wide and gets 237
    // pixels.
    const int cw = static_cast<int>(w * zoom_), ch = static_cast<int>(h * zoom_);
    sheets()->resize(cw, ch);
    find("Rectangle1")->widget()->resize(cw + 2, ch + 2);
    sheets()->refresh();
}

// The caption is also the window's state: the next press loads a PDF or writes one according to
// the text kept here. Changing the button's own caption directly would leave that state behind.
void manual::set_caption(const QString& caption)
{
    ready_caption_ = caption;
    action_button()->set_caption(caption);
}

void manual::file_done()
{
    // Puts back the caption set_caption() stored last, without changing what the next press does.
    action_button()->set_caption(ready_caption_);
}

// ---- page grid -----------------------------------------------------------------------

void manual::page_details_Change()
{
    if (showing_)
        return;
    model_.select(page_details()->list_index());
    sheets()->refresh();
}

// The first case that applies takes the click: the sheet column, scattering, filling of sheets,
// typing in free mode, the R cell, and last placing beside another page. Each one returns, so
// their order decides which option wins when several are ticked.
bool manual::page_details_CellClick(int row, int column)
{
    if (row < 0 || row >= static_cast<int>(model_.rows.size()))
        return false;
    if (column == col_sheet) {
        model_.sheet_cell_click(row, [](const QString& question) { return ui::ask_yes_no(question); });
        show_row(row);
        sheets()->refresh();
        return true;
    }
    // Undoes the disabling done further down when a cell was opened for typing.
    layer()->setEnabled(true);
    loc_x()->set_text(model_.rows[static_cast<std::size_t>(row)][col_x]);
    loc_y()->set_text(model_.rows[static_cast<std::size_t>(row)][col_y]);
    // Scatters the clicked row and every row after it, apart from rows marked X. The box is then
    // unticked, so the option serves one click and the next one does not scatter again.
    if (arbitrary()->value()) {
        model_.scatter(row, random_draw);
        show_rows();
        arbitrary()->set_value(false);
        return false;
    }
    const bool all_pages = auto_fill_pages()->value();
    if (all_pages || auto_fill_sheet()->value()) {
        const bool filled = model_.fill_sheets(row, all_pages, centre_page()->value(), [] {
            return ui::ask_yes_no(QStringLiteral("This sheet has contents. Clear its contents ?"));
        });
        // Nothing was filled, so the boxes stay ticked and the same choice can be tried on another
        // row.
        if (!filled)
            return true;
        auto_fill_pages()->set_value(false);
        auto_fill_sheet()->set_value(false);
        // fill_sheets works on the model's sheet number, so the field only has to follow it; the
        // flag stops the text from being stored a second time.
        showing_ = true;
        sheet_no()->set_text(model_.sheet_no);
        showing_ = false;
        show_rows();
        return false;
    }
    const bool free_rotate = free()->value();
    // In free mode scale and angle are typed in the cell itself. The layer arrows stay disabled
    // until a click outside the sheet column gets past the line that enables them.
    if ((column == col_scale || column == col_r) && free_rotate) {
        page_details()->edit_cell(row, column);
        layer()->setEnabled(false);
        return false;
    }
    if (column == col_r) {
        if (model_.r_cell_click(row, [](const QString& question) { return ui::ask_yes_no(question); })) {
            show_row(row);
            sheets()->refresh();
        }
        return false;
    }
    using side = manual_layout::side;
    // If more than one side is ticked, the order here decides: right, left, above, below.
    const side direction = rside()->value()   ? side::right
                           : lside()->value() ? side::left
                           : above()->value() ? side::above
                           : below()->value() ? side::below
                                                   : side::none;
    const bool fill_on = auto_fill()->value();
    // current_page must still be the reference row at this call, as place_beside reads it before
    // moving it to the clicked row. With rside, an upright reference at X 10 with a scaled width
    // of 100, a gutter of 5 and an upright new page, the new X is 10 + 100 + 5 = 115.00 and Y is
    // copied.
    model_.place_beside(row, direction, direction != side::none && fill_on);
    show_rows();
    // A filled run of pages ends the option, so the next click does not start another one.
    if (direction != side::none && fill_on) {
        auto_fill()->set_value(false);
        rside()->set_value(false);
    }
    return false;
}

void manual::page_details_CellTextChange(int row, int column)
{
    if (row < 0 || row >= static_cast<int>(model_.rows.size()) || column < 0 || column >= column_count)
        return;
    const QString text = page_details()->cell(row, column);
    // The layout file keeps rows with "^" between them and cells with "~".
    if (text.contains(u'~') || text.contains(u'^')) {
        ui::message(QStringLiteral("A cell cannot hold \"~\" or \"^\"."));
        // The model still has the old text, so showing the row again puts it back in the refused
        // cell.
        show_row(row);
        return;
    }
    // The text is stored as typed, with no check that it is a number; it is read as one when the
    // page is drawn or placed.
    model_.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    sheets()->refresh();
}

void manual::centre_page_Action()
{
    // Unticking moves no page back; it only ends the choice.
    if (!centre_page()->value())
        return;
    model_.centre();
    show_rows();
}

void manual::option_Action(const QString& name)
{
    // Rules apply when a box is ticked. Unticking it leaves the other options as they are.
    if (!box(name)->value())
        return;
    for (const option_rule& rule : option_rules) {
        if (name != QLatin1String(rule.name))
            continue;
        for (const char* other : rule.unticks)
            box(other)->set_value(false);
        if (rule.ticks_centre)
            centre_page()->set_value(true);
    }
}

// Takes all four sizes from the form and not just the width, so the fields must agree with the
// model whenever this runs. show_fields() silences it for that reason.
void manual::sh_wd_TextChange()
{
    model_.sh_wd = sh_wd()->text();
    model_.sh_ht = sh_ht()->text();
    model_.prt_wd = prt_wd()->text();
    model_.prt_ht = prt_ht()->text();
    change_sheet();
    // change_sheet() returns without drawing when the size is negative or zero on both sides, so
    // the redraw is asked for here too.
    sheets()->refresh();
}

void manual::left_m_TextChange()
{
    // The margin must be in the model before the right one is derived from it.
    model_.left_m = left_m()->text();
    model_.derive_right_margin();
    show_margins();
    sheets()->refresh();
}

void manual::top_m_TextChange()
{
    model_.top_m = top_m()->text();
    model_.derive_bottom_margin();
    show_margins();
    sheets()->refresh();
}

// The label's text is the switch between the two margins, of which one field is visible at a time.
// Label34_MouseDown reads the same text to choose the side it aligns to, so the wording must match
// in both places.
bool manual::lm_label_MouseDown(int, int)
{
    ui::label* l = lm_label();
    const bool to_right = l->text() == u"L M";
    l->set_text(to_right ? QStringLiteral("R M") : QStringLiteral("L M"));
    right_m()->setVisible(to_right);
    left_m()->setVisible(!to_right);
    return false;
}

bool manual::bm_label_MouseDown(int, int)
{
    ui::label* l = bm_label();
    const bool to_top = l->text() == u"B M";
    l->set_text(to_top ? QStringLiteral("T M") : QStringLiteral("B M"));
    top_m()->setVisible(to_top);
    bottom_m()->setVisible(!to_top);
    return false;
}

bool manual::Label34_MouseDown(int, int)
{
    // The argument is true when the label names the far margin, here the right one.
    // Label17_MouseDown follows the same rule, with true for "B M", the bottom.
    if (model_.align_x(lm_label()->text() != u"L M"))
        show_row(model_.current_page);
    sheets()->refresh();
    return false;
}

bool manual::Label17_MouseDown(int, int)
{
    if (model_.align_y(bm_label()->text() == u"B M"))
        show_row(model_.current_page);
    sheets()->refresh();
    return false;
}

void manual::sheet_no_TextChange()
{
    model_.sheet_no = sheet_no()->text();
    sheets()->refresh();
}

bool manual::page_details_CellTextPaint(QPainter& p, int, int, const QRect& cell)
{
    return ui::paint_cell_hairlines(p, cell);
}

void manual::sheets_Open()
{
    // Tells Qt not to erase the background before painting, which avoids flicker. It obliges
    // sheets_Paint to cover the whole area itself, as it does with its white fill at the start.
    sheets()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void manual::free_Action()
{
    // The options below are unticked whether free mode goes on or off; only their being enabled
    // depends on the direction.
    const bool on = free()->value();
    for (const char* name : {"auto_fill_sheet", "auto_fill_pages", "auto_fill", "lside", "rside", "above", "below"}) {
        box(name)->set_value(false);
        box(name)->setEnabled(!on);
    }
    for (const char* name : {"g_x", "g_y"}) {
        // Clearing the gutter passes through the field's change handler, so the model's gutter is
        // emptied too and not just the form's.
        field(name)->set_text(QString());
        field(name)->setEnabled(!on);
    }
    // With this label the horizontal arrows turn the page, which is allowed in free mode only.
    // shift_label_MouseDown applies the same rule when the label changes.
    if (shift_label()->text() == u"Angle/Scale")
        hor_shift()->setEnabled(on);
    arbitrary()->setEnabled(on);
    centre_page()->setEnabled(!on);
}

// ---- sheets and rows -------------------------------------------------------------------

void manual::navigate_Up()
{
    const double now = manual_layout::value(model_.sheet_no);
    // The number can be typed, so it may lie beyond the last sheet. With 3 sheets and 7 in the
    // field, a yes adds sheet 4 and shows 4, not 8.
    if (now < model_.sheet_count) {
        sheet_no()->set_text(core::short_number_text(now + 1));
    } else if (ui::ask_yes_no(QStringLiteral("Add one more sheet ?"))) {
        // No output holds more sheets.
        if (model_.sheet_count >= toolkit::max_output_pages)
            ui::message(QStringLiteral("No sheet was added: an output has at most %1 sheets.")
                            .arg(toolkit::max_output_pages));
        else
            ++model_.sheet_count;
        // Reached after a refusal at the limit as well, and then it goes to the last sheet there
        // is.
        sheet_no()->set_text(QString::number(model_.sheet_count));
    }
    centre_page()->set_value(false);
}

void manual::navigate_Down()
{
    const double now = manual_layout::value(model_.sheet_no);
    if (now > 1)
        sheet_no()->set_text(core::short_number_text(now - 1));
    centre_page()->set_value(false);
}

void manual::del_button_Action()
{
    model_.clear_sheet();
    show_rows();
}

void manual::loc_x_KeyUp(const QString& key)
{
    // Only Return applies the typed position, so half-typed numbers do not move the page. X and Y
    // are then taken together from both fields.
    if (key != u"\r")
        return;
    if (model_.set_position(loc_x()->text(), loc_y()->text()))
        show_row(model_.current_page);
    sheets()->refresh();
}

// The two labels choose the effect: the first between shifting and turning or scaling, the second
// between all pages and one.
void manual::shift_arrow(bool horizontal, bool up)
{
    const double step = manual_layout::value(shift_amt()->text());
    // The sign differs by command. Y grows downwards, so an up arrow with a step of 5 shifts by
    // -5, while for the scale it adds the step.
    if (shift_label()->text() == u"Hor/Ver Shift")
        model_.shift(horizontal, up ? -step : step, all_label()->text() == u"All");
    else if (horizontal)
        model_.turn(up ? -step : step, free()->value());
    else
        model_.rescale(up ? step : -step);
    show_rows();
}

bool manual::shift_label_MouseDown()
{
    ui::label* l = shift_label();
    const bool to_angle = l->text() == u"Hor/Ver Shift";
    l->set_text(to_angle ? QStringLiteral("Angle/Scale") : QStringLiteral("Hor/Ver Shift"));
    // Leaving the angle mode always enables the arrows again; entering it enables them in free
    // mode only.
    hor_shift()->setEnabled(!to_angle || free()->value());
    return false;
}

bool manual::all_label_MouseDown()
{
    ui::label* l = all_label();
    l->set_text(l->text() == u"All" ? QStringLiteral("One") : QStringLiteral("All"));
    return false;
}

void manual::layer_arrow(bool up)
{
    // layer() moves the current page to another row, so the old index is kept to rewrite both rows
    // involved. Later rows are drawn on top, which is how a change of row changes the layer.
    const int before = model_.current_page;
    if (!model_.layer(up)) {
        sheets()->refresh();
        return;
    }
    show_row(before);
    show_row(model_.current_page);
    // The model already has the new current row, so the list follows it without running
    // page_details_Change.
    showing_ = true;
    page_details()->set_list_index(model_.current_page);
    showing_ = false;
    sheets()->refresh();
}

void manual::add_button_Action()
{
    const QString count_text = times()->text();
    const int added = model_.add_copies(count_text);
    if (added > 0)
        show_rows();
    // The typed count is cut to a whole number first, so 2.7 with two copies added is no shortfall
    // and brings no message.
    if (const double typed = std::trunc(manual_layout::value(count_text)); added > 0 && typed > added)
        ui::message(QStringLiteral("%1 copies were added, not %2: \"+\" adds at most %1 at a time.")
                        .arg(added)
                        .arg(core::short_number_text(typed)));
}

void manual::new_button_Action()
{
    // Read before start_new() can reset it, since the caption at the end depends on the side that
    // was shown before.
    const bool was_back_side = model_.back_side;
    model_.start_new(ui::ask_yes_no(QStringLiteral("Clear page details also ?")));
    for (const char* name : {"auto_fill_pages", "auto_fill_sheet", "auto_fill", "lside", "rside", "below", "above"})
        box(name)->set_value(false);
    show_fields();
    showing_ = true;
    loc_x()->set_text(QString());
    loc_y()->set_text(QString());
    showing_ = false;
    show_margins();
    // The built-in sheet again, unless it is already chosen.
    set_names()->set_list_index(0);
    show_rows();
    set_caption(QStringLiteral("Impose Pages"));
    // Back Side goes off last; as on every untick, rows still in the table are ready to
    // be written.
    if (was_back_side && !model_.rows.empty())
        set_caption(QStringLiteral("Create PDF"));
}

void manual::PushButton1_Action()
{
    // The model is emptied before the grid, and the grid under showing_, so no selection change
    // reaches the layout while its rows disappear. Escape comes here too.
    model_.clear_pages();
    page_count_ = 0;
    showing_ = true;
    page_details()->delete_all_rows();
    showing_ = false;
    set_caption(QStringLiteral("Impose Pages"));
}

void manual::duplex_Action()
{
    // Nothing changes on the form: the layout only keeps the choice.
    model_.duplex = duplex()->value();
}

void manual::back_side_Action()
{
    // show_fields() sets this box from the model, and that must not count as the user's choice.
    if (showing_)
        return;
    model_.back_side = back_side()->value();
    // With duplex the backs come from the layout itself, so no second PDF is loaded and the next
    // press writes.
    if (model_.back_side && model_.duplex) {
        model_.pass_to_backs();
        show_rows();
        set_caption(QStringLiteral("Create PDF"));
    } else if (model_.back_side) {
        // The next PDF chosen holds the backs: it takes the layout already in the table.
        set_caption(QStringLiteral("Impose Pages"));
    } else if (!model_.rows.empty()) {
        // Back on the front side, the rows in the table can be written at once. With an empty
        // table the caption stays as it was.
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
    // The commands of this group answer with a message when they refuse and with an empty text
    // when they have done their work.
    const QString refused = model_.repeat_every(every()->text());
    if (!refused.isEmpty()) {
        ui::message(refused);
        return;
    }
    sheet_no()->set_text(model_.sheet_no);
    show_rows();
}

void manual::PopupMenu1_Change()
{
    const int choice = PopupMenu1()->list_index();
    // Entry 0 is the resting position. Ignoring it also makes the reset to 0 at the end harmless,
    // should that run this handler again.
    if (choice != 1 && choice != 2)
        return;
    const QString every_text = every()->text();
    const QString refused = choice == 1 ? model_.cut_stack(every_text) : model_.centre_pin(every_text);
    if (!refused.isEmpty()) {
        // A refused command leaves the menu on it.
        ui::message(refused);
        return;
    }
    show_rows(false); // renumbering leaves the preview as it stands
    PopupMenu1()->set_list_index(0);
}

void manual::sort_order_MouseDown()
{
    // With fewer than two rows there is nothing to sort, and the label does not move on either.
    if (model_.rows.size() < 2)
        return;
    ui::label* l = sort_order();
    const QString now = l->text();
    // The label steps through page, height and width and back to page. It is changed first because
    // sort_data() reads the order from its text.
    l->set_text(now == u"Page Wise"     ? QStringLiteral("Height Wise")
                : now == u"Height Wise" ? QStringLiteral("Width Wise")
                : now == u"Width Wise"  ? QStringLiteral("Page Wise")
                                        : now);
    sort_data();
}

void manual::sort_data()
{
    using key = manual_layout::sort_key;
    const QString order = sort_order()->text();
    if (order == u"Page Wise")
        model_.sort_rows(key::page);
    else if (order == u"Width Wise")
        model_.sort_rows(key::width);
    else if (order == u"Height Wise")
        model_.sort_rows(key::height);
    else
        return; // the label shows no other order
    show_rows(false); // the preview is not drawn again
}

// ---- the layout file -------------------------------------------------------------------

void manual::PushButton2_Action()
{
    const QString path =
        ui::save_file({.types = {text_files()}, .default_name = QStringLiteral("layout.txt"), .own_folder = true});
    if (path.isEmpty())
        return;
    // Such a file would load back with its cells in the wrong columns and rows.
    if (const int row = model_.row_with_separator()) {
        ui::message(QStringLiteral("The layout cannot be saved: row %1 holds \"~\" or \"^\", which the layout file "
                                   "keeps between cells and rows.")
                        .arg(row));
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an earlier layout of that name intact.
    QSaveFile file(path);
    const QByteArray bytes = model_.save_text().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !core::commit_saved(file))
        ui::message(QStringLiteral("Unable to save the layout to ") + path);
}

void manual::PushButton3_Action()
{
    const QStringList chosen = ui::open_files({.types = {text_files()}, .own_folder = true});
    if (chosen.isEmpty())
        return;
    QFile file(chosen.first());
    // A layout file is 13 short lines; anything far larger is not one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024 * 1024) {
        ui::message(QStringLiteral("Unable to read the layout ") + chosen.first());
        return;
    }
    // On an error the method stops before the form is touched, so fields and grid keep what they
    // showed.
    const QString error = model_.load_text(QString::fromUtf8(file.readAll()));
    if (!error.isEmpty()) {
        ui::message(error);
        return;
    }
    show_fields();
    // The rows are replaced, not rewritten in place: no row stays selected.
    showing_ = true;
    // Emptying the grid makes its row count differ from the model's, which sends show_rows() down
    // its rebuilding path even when the new layout has as many rows as the old one.
    page_details()->delete_all_rows();
    showing_ = false;
    show_rows();
}

// ---- registration ----------------------------------------------------------------------

} // namespace imposition
