/*
 * Works out how many cards fit a sheet, where the grid sits and how large the sheet must be, and
 * ties that arithmetic to the controls of one window page. The free functions take a grid_values
 * snapshot and return counts and ready field texts without touching the window. The print_layout
 * handlers read the fields, call those functions and write the texts back. The object stores
 * nothing but its window reference, so the fields carry the state from one handler to the next,
 * and a handler that changes them must read them again before it calculates on. wire() comes
 * first: it connects the handlers and attaches the unit conversion that set_unit later looks up.
 */
#include "variable_data_window/print_layout.h"

#include "core/file_types.h"
#include "core/length_fields.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "imposition/nup/nup_presets.h"
#include "ui/list_columns.h"
#include "toolkit/page_sizes.h"
#include "toolkit/writer_frame.h"
#include "variable_data_window/variable_data_window.h"

#include <QFileInfo>
#include <QHeaderView>
#include <cmath>

namespace vd {

namespace {

// The length carries its own unit word, as in "3mm", so the defaults are written once in
// millimetres and come out as text in the window's unit with two decimals.
QString in_unit(const char* length, const QString& unit)
{
    return core::convert_measure_text_decimals(QLatin1String(length), 2, unit);
}

bool is_pdf_name(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

// wire() attaches core::measure_n to these fields and core::measure to those of the next list, and
// set_unit() walks both. A new length field needs an entry in one of them, or it will not follow
// the window's unit.
const char* const signed_lengths[] = {"sheetx", "sheety",  "printx",  "printy",  "cardx",
                                      "cardy",  "gutterx", "guttery", "marginl", "marginb"};
const char* const lengths[] = {"bleed", "rm_width", "rm_height", "rm_offset", "rm_stroke"};

// The free length is shared among the gaps, one fewer than the cards: a print width of 310 with 3
// cards of 90 leaves 40 for 2 gaps, so 20. A count of 1 or less has no gap, and the test also
// keeps the division away from zero. The result is negative when the cards alone are longer than
// the print area.
double gutter_hint(double print, double card, double count)
{
    return count > 1 ? (print - count * card) / (count - 1) : 0;
}

} // namespace

// One gap is added to the length because the last card needs none after it. With length 100, size
// 20 and gap 5 this is 105 / 25 = 4.2, so 4 cards.
long long fit_count(double length, double size, double gap)
{
    // A negative gap may cancel the size, so the sum is tested before it becomes the divisor. A
    // card longer than the sheet is turned away here, before the tolerance below can count it.
    if (size + gap <= 0 || size > length)
        return 0;
    // The small addition keeps an exact fit from being lost to binary rounding: 0.3 / 0.1 comes
    // out just under 3 and would be cut to 2.
    const double n = std::floor((length + gap) / (size + gap) + 1e-9);
    // NaN passes both comparisons above, since they are false for it, and is caught here together
    // with infinity before the conversion to an integer.
    if (!std::isfinite(n) || n < 0)
        return 0;
    return std::min<long long>(max_fit_count, static_cast<long long>(n));
}

// A mark of 2 with an offset of 1 takes 2 * (2 + 1) = 6 from the print length. A size of 0.2 with
// the same offset gives 0.8, which is cut to 0, and negative sums end at 0 too, so the allowance
// never enlarges the print area.
double registration_allowance(double size, double offset)
{
    const double a = std::trunc(2 * (size + offset));
    return a < 1 ? 0 : a;
}

// The margins come from the sheet and the hints from the print area, so the two can disagree about
// whether a grid fits. With a sheet of 320, 3 columns of 90 and a gutter of 5, the grid takes 280
// and each side gets 20.00. A grid wider than the sheet gives a negative margin, which is passed
// on as it is.
centring centre_grid(const grid_values& g)
{
    centring c;
    c.marginl = core::fixed_decimal_text((g.sheetx - g.cardx * g.cols - g.gutterx * (g.cols - 1)) / 2);
    c.marginb = core::fixed_decimal_text((g.sheety - g.cardy * g.rows - g.guttery * (g.rows - 1)) / 2);
    c.max_x = core::fixed_decimal_text(gutter_hint(g.printx, g.cardx, g.cols));
    c.max_y = core::fixed_decimal_text(gutter_hint(g.printy, g.cardy, g.rows));
    return c;
}

// Instead of turning the sheet it swaps the card's sides against the unturned print area. For a
// print area of 300 x 200 and cards of 90 x 60, without gutters or marks, the count is 3 * 3 = 9
// now and 5 * 2 = 10 turned, so the result is true. A tie is false, which leaves the sheet as the
// user set it.
bool turned_holds_more(const grid_values& g)
{
    const double across = g.printx - registration_allowance(g.rm_width, g.rm_offset);
    const double up = g.printy - registration_allowance(g.rm_height, g.rm_offset);
    const long long now = fit_count(across, g.cardx, g.gutterx) * fit_count(up, g.cardy, g.guttery);
    const long long turned = fit_count(across, g.cardy, g.gutterx) * fit_count(up, g.cardx, g.guttery);
    return now < turned;
}

maximum_grid_result fixed_sheet_maximum(const grid_values& g)
{
    maximum_grid_result r;
    r.cols = fit_count(g.printx - registration_allowance(g.rm_width, g.rm_offset), g.cardx, g.gutterx);
    r.rows = fit_count(g.printy - registration_allowance(g.rm_height, g.rm_offset), g.cardy, g.guttery);
    // The counts in the fields are still the old ones, so the grid is centred from a copy that
    // holds the new counts.
    grid_values counted = g;
    counted.cols = double(r.cols);
    counted.rows = double(r.rows);
    r.texts = centre_grid(counted);
    return r;
}

// Counts against the whole sheet, with no allowance for a registration mark. Take a sheet height
// of 215, cards 50 high, a gutter of 3, a bleed of 2 and a margin of -0.5: 4 rows fit, the margin
// becomes -0.5 + 1.5 + 2 = 3.00, and the height is 6 + 200 + 9 = 215.00. Called again with that
// margin, it gives 6.50 and 222.00.
variable_height_result variable_height_maximum(const grid_values& g, double margin_from)
{
    variable_height_result r;
    r.cols = fit_count(g.sheetx, g.cardx, g.gutterx);
    r.rows = fit_count(g.sheety, g.cardy, g.guttery);
    const double c = double(r.cols), n = double(r.rows);
    r.marginl = core::fixed_decimal_text((g.sheetx - c * g.cardx - (c - 1) * g.gutterx) / 2);
    r.marginb = core::fixed_decimal_text(margin_from + g.guttery / 2 + g.bleed);
    // The sheet height follows the margin as the field shows it.
    r.sheety = core::fixed_decimal_text(2 * r.marginb.toDouble() + n * g.cardy + (n - 1) * g.guttery);
    return r;
}

// A margin text stays empty when the present margin already holds the mark, which tells the caller
// to leave that field alone. A mark of 4 with an offset of 2 needs 2 + 4 / 2 = 4, so a margin of 3
// is raised and one of 5 is kept.
sheet_around_grid sheet_around(const grid_values& g, double card_w, double card_h, const QString& unit)
{
    sheet_around_grid s;
    double marginl = g.marginl, marginb = g.marginb;
    const double need_l = g.rm_offset + g.rm_width / 2;
    const double need_b = g.rm_offset + g.rm_height / 2;
    s.marginl = need_l > marginl ? core::fixed_decimal_text(need_l) : QString();
    s.marginb = need_b > marginb ? core::fixed_decimal_text(need_b) : QString();
    // A raised margin is read back from its rounded text, so that the sheet size adds up with the
    // margin the user sees.
    if (!s.marginl.isEmpty())
        marginl = s.marginl.toDouble();
    if (!s.marginb.isEmpty())
        marginb = s.marginb.toDouble();
    // The grid's extent is converted as one length, not as the count times the rounded card.
    s.sheetx =
        core::fixed_decimal_text(g.gutterx * (g.cols - 1) + core::to_pref_unit(g.cols * card_w, unit) + 2 * marginl);
    // In millimetres, ten cards of 100 points make 352.78, while ten times the rounded 35.28 would
    // give 352.80.
    s.sheety =
        core::fixed_decimal_text(g.guttery * (g.rows - 1) + core::to_pref_unit(g.rows * card_h, unit) + 2 * marginb);
    return s;
}

// There are two ways to get nothing, and only a failed open writes to `why`. A first page without
// a positive width and height returns nothing and leaves `why` as the caller passed it.
std::optional<card_size> template_card_size(const QString& pdf, std::string* why)
{
    // An engine object of its own: measuring a card never closes what the template view
    // or a run holds open.
    engine::pdf_engine engine;
    if (engine.open_import_file(pdf.toStdString()) < 0) {
        if (why)
            *why = engine.last_error();
        return std::nullopt;
    }
    const toolkit::page_size size = toolkit::read_page_size(engine, 1);
    if (size.width <= 0 || size.height <= 0)
        return std::nullopt;
    return card_size{size.width, size.height};
}

// An element that is present but empty clears its field, while an absent element leaves the field
// as it is. "Custom" therefore returns four present, empty texts, and it is answered before the
// lists are searched.
std::optional<preset_sizes> sheet_preset_sizes(const QString& name, const QString& unit)
{
    if (name.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0)
        return preset_sizes{QString(), QString(), QString(), QString()};
    const auto setting = imposition::find_preset(core::sheet_names, core::sheet_settings, name);
    if (!setting)
        return std::nullopt;
    // The position of a key here is its index in preset_sizes, and load_defaults() pairs the same
    // index with a field. Both orders must change together. Keys not listed here are passed over
    // below.
    static const QStringList keys = {"sh_wd", "sh_ht", "prt_wd", "prt_ht"};
    preset_sizes sizes;
    for (const imposition::preset_item& item : imposition::sheet_preset_values(*setting, name, unit)) {
        const qsizetype k = keys.indexOf(item.key);
        if (k >= 0)
            sizes[k] = item.value;
    }
    return sizes;
}

// The table is built on the first call and kept for the life of the program, so the returned
// reference stays valid. The record names matter beyond the table: wire(), text() and set_text()
// look fields up by these strings, so a renamed field must be renamed there too.
const std::vector<ui::control_record>& print_layout_records()
{
    using ui::kind;
    using ui::record;
    const auto right = ui::align::right;
    const auto centre = ui::align::centre;
    auto on = [](ui::control_record r) { return r.inside(QStringLiteral("TabPanel1"), 4); };
    static const std::vector<ui::control_record> rows = {
        on(record(kind::push_button, "orient_button", 70, 94, 95, 20).caption("Orientation")),
        on(record(kind::list_box, "orientation", 70, 126, 108, 187).caption("No.\tAngle").columns(2, "30,60")),
        on(record(kind::check_box, "layout", 296, 104, 77, 20).caption("LAYOUT")),
        on(record(kind::popup_menu, "set_names", 456, 104, 140, 20)),
        on(record(kind::check_box, "variable_height", 646, 126, 119, 20).caption("Variable Height")),
        on(record(kind::label, "Label24", 328, 135, 71, 20).caption("Sheet Size").align(centre)),
        on(record(kind::label, "Label4", 488, 136, 71, 20).caption("Print Size").align(centre)),
        on(record(kind::check_box, "auto_rotate", 190, 157, 100, 20).caption("Auto Rotate")),
        on(record(kind::text_field, "sheetx", 296, 157, 60, 22).align(right)),
        on(record(kind::text_field, "sheety", 376, 157, 60, 22).align(right)),
        on(record(kind::text_field, "printx", 456, 157, 60, 22).align(right)),
        on(record(kind::text_field, "printy", 536, 157, 60, 22).align(right)),
        on(record(kind::label, "lunits1", 608, 157, 34, 20).caption("mm")),
        on(record(kind::push_button, "switch_button", 646, 157, 100, 20).caption("Switch")),
        // Every file may be dropped: the drop itself passes over one that is not a PDF.
        on(record(kind::bevel_button, "template_button", 646, 190, 100, 63).caption("Template").accepts({"*"})),
        on(record(kind::label, "Label5", 296, 190, 60, 20).caption("Columns").align(centre)),
        on(record(kind::label, "Label42", 376, 190, 60, 20).caption("Rows").align(centre)),
        on(record(kind::label, "Label8", 456, 190, 60, 20).caption("X").align(centre)),
        on(record(kind::label, "Label9", 536, 190, 60, 20).caption("Y").align(centre)),
        on(record(kind::push_button, "max_button", 190, 209, 80, 20).caption("Maximum")),
        on(record(kind::text_field, "cols", 296, 211, 60, 22).caption("1").align(right)),
        on(record(kind::text_field, "rows", 376, 211, 60, 22).caption("1").align(right)),
        on(record(kind::text_field, "cardx", 456, 211, 60, 22).align(right)),
        on(record(kind::text_field, "cardy", 536, 211, 60, 22).align(right)),
        on(record(kind::label, "lunits2", 608, 211, 34, 20).caption("mm")),
        on(record(kind::label, "Label10", 296, 245, 60, 20).caption("Gutter X").align(centre)),
        on(record(kind::label, "Label29", 376, 245, 60, 20).caption("Gutter Y").align(centre)),
        on(record(kind::label, "Label30", 456, 245, 60, 20).caption("Margin L").align(centre)),
        on(record(kind::label, "Label31", 536, 245, 60, 20).caption("Margin B").align(centre)),
        on(record(kind::text_field, "gutterx", 296, 267, 60, 22).align(right)),
        on(record(kind::text_field, "guttery", 376, 267, 60, 22).align(right)),
        on(record(kind::text_field, "marginl", 456, 267, 60, 22).align(right)),
        on(record(kind::text_field, "marginb", 536, 267, 60, 22).align(right)),
        on(record(kind::push_button, "centrebutton", 608, 267, 34, 20).caption("<>")),
        on(record(kind::label, "max_x", 296, 284, 60, 20).align(centre).color(QColor(204, 9, 32))),
        on(record(kind::label, "max_y", 376, 284, 60, 20).align(centre).color(QColor(204, 9, 32))),
        on(record(kind::label, "Label52", 296, 308, 60, 20).caption("Bleed").align(centre)),
        on(record(kind::text_field, "bleed", 296, 330, 60, 22).align(right)),
        on(record(kind::check_box, "cut_stack", 409, 330, 100, 20).caption("Cut && Stack")),
        on(record(kind::label, "card_label", 511, 330, 77, 20).caption("Pages / Set").align(right)),
        on(record(kind::text_field, "pg_set", 594, 330, 48, 22).align(right)),
        on(record(kind::label, "card_label1", 563, 357, 121, 20)
               .caption("Blank for all pages")
               .align(centre)
               .form_font(9)),
        on(record(kind::label, "Label43", 296, 385, 33, 20).caption("Start").align(right)),
        on(record(kind::popup_menu, "start", 340, 385, 46, 20).items(start_corner_names()).selected(0).disabled()),
        on(record(kind::popup_menu, "colrow", 396, 385, 110, 20).items(fill_order_names()).selected(0).disabled()),
        on(record(kind::label, "Label51", 87, 442, 118, 20).caption("Registration Mark").align(right)),
        on(record(kind::popup_menu, "reg_mark", 224, 442, 98, 20).items(reg_mark_names()).selected(0)),
        on(record(kind::label, "Label49", 332, 442, 96, 20).caption("Width & Height").align(right)),
        on(record(kind::text_field, "rm_width", 440, 442, 41, 22).align(right)),
        on(record(kind::text_field, "rm_height", 491, 442, 41, 22).align(right)),
        on(record(kind::label, "lunits3", 543, 442, 34, 20).caption("mm")),
        on(record(kind::label, "Label50", 581, 442, 50, 20).caption("Offset").align(right)),
        on(record(kind::text_field, "rm_offset", 635, 442, 41, 22).align(right)),
        on(record(kind::popup_menu, "rm_align", 685, 442, 128, 20).items(rm_align_names()).selected(0)),
        on(record(kind::label, "Label59", 332, 474, 96, 20).caption("Stroke").align(right)),
        on(record(kind::text_field, "rm_stroke", 440, 474, 41, 22).caption("1").align(right)),
        on(record(kind::label, "Label60", 488, 474, 29, 20).caption("Pts.")),
    };
    return rows;
}

// ---- the window half -------------------------------------------------------------------

QString print_layout::text(const char* name) const
{
    return w_.text_field(QLatin1String(name))->text();
}

void print_layout::set_text(const char* name, const QString& value)
{
    w_.text_field(QLatin1String(name))->set_text(value);
}

// A cleared count field reads 0 here, not the 1 that a fresh grid_values starts with.
grid_values print_layout::values() const
{
    auto n = [](const ui::text_field* f) { return core::number_value(f->text()); };
    grid_values g;
    g.sheetx = n(w_.sheetx());
    g.sheety = n(w_.sheety());
    g.printx = n(w_.printx());
    g.printy = n(w_.printy());
    g.cardx = n(w_.cardx());
    g.cardy = n(w_.cardy());
    g.gutterx = n(w_.gutterx());
    g.guttery = n(w_.guttery());
    g.marginl = n(w_.marginl());
    g.marginb = n(w_.marginb());
    g.bleed = n(w_.bleed());
    g.rm_width = n(w_.rm_width());
    g.rm_height = n(w_.rm_height());
    g.rm_offset = n(w_.rm_offset());
    g.cols = n(w_.cols());
    g.rows = n(w_.rows());
    return g;
}

// The handlers capture this object's address, so it must stay in place for as long as the controls
// can call them.
void print_layout::wire()
{
    // Lengths in the window's unit, typed with or without a unit word.
    for (const char* name : signed_lengths)
        core::measure_n::attach(w_.text_field(QLatin1String(name)));
    for (const char* name : lengths)
        core::measure::attach(w_.text_field(QLatin1String(name)));

    // The angle list's columns keep their widths.
    w_.orientation()->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    w_.orientation()->on_cell_background_paint = [this](QPainter& g, int row, int column, const QRect& cell) {
        return orientation_CellBackgroundPaint(g, row, column, cell);
    };
    w_.orientation()->setShowGrid(false); // the cells draw their own lines
    w_.layout()->on_action = [this] { layout_Action(); };
    w_.set_names()->on_change = [this] { set_names_Change(); };
    w_.centrebutton()->on_action = [this] { centrebutton_Action(); };
    w_.switch_button()->on_action = [this] { switch_button_Action(); };
    w_.max_button()->on_action = [this] { max_button_Action(); };
    w_.variable_height()->on_action = [this] { variable_height_Action(); };
    w_.reg_mark()->on_change = [this] { reg_mark_Change(); };
    w_.cut_stack()->on_action = [this] { cut_stack_Action(); };
    w_.orient_button()->on_action = [this] { orient_button_Action(); };
    // A click on an angle opens it for typing; the card numbers stay as they are.
    w_.orientation()->on_cell_click = [this](int row, int column, int, int) {
        return orientation_CellClick(row, column);
    };
    w_.reverse()->on_action = [this] { reverse_Action(); };
    w_.pg_set()->on_text_change = [this] { pg_set_TextChange(); };
    w_.pg_set()->on_got_focus = [this] { pg_set_GotFocus(); };
    w_.template_button()->on_action = [this] { template_button_Action(); };
    ui::bevel_button* button = w_.template_button();
    button->on_drop_object = [this](const QStringList& files) { template_button_DropObject(files); };
    // The caption tells whether the file dragged over the button is a PDF; the file does
    // not change while the drag lasts, so it is told once, as the drag comes over.
    button->on_drag_enter = [this](const QStringList& files) { return template_button_DragOver(files); };
    button->on_drag_exit = [this] { template_button_DragExit(); };
}

bool print_layout::orientation_CellClick(int row, int column)
{
    return ui::location_cell_click(*w_.orientation(), row, column);
}

bool print_layout::orientation_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell)
{
    return w_.variable_box_CellBackgroundPaint(g, row, column, cell);
}

// A drop of several files counts as a drop of the first one. template_dropped() decides whether
// that file is used.
void print_layout::template_button_DropObject(const QStringList& files)
{
    if (!files.isEmpty())
        template_dropped(files.first());
}

bool print_layout::template_button_DragOver(const QStringList& files)
{
    if (w_.layout()->value() && !files.isEmpty())
        w_.template_button()->set_text_color(is_pdf_name(files.first()) ? QColor(0, 255, 0) : QColor(255, 0, 0));
    return false;
}

void print_layout::template_button_DragExit()
{
    if (w_.layout()->value())
        w_.template_button()->set_text_color(Qt::black);
}

// Changes how the fields convert what is typed from now on. A field with no converter attached is
// skipped.
void print_layout::set_unit(const QString& unit)
{
    const auto follow = [&](const char* name) {
        if (core::measure* field = core::measure::of(w_.text_field(QLatin1String(name))))
            field->set_unit(unit);
    };
    for (const char* name : signed_lengths)
        follow(name);
    for (const char* name : lengths)
        follow(name);
}

void print_layout::init_defaults()
{
    ui::popup_menu* names = w_.set_names();
    names->delete_all_rows();
    names->add_row(QStringLiteral("Custom"));
    for (const QString& name : std::as_const(core::sheet_names))
        names->add_row(name);
    // Row 0 is "Custom", so the first real preset is row 1. With no presets in the lists, "Custom"
    // is chosen and the four sizes are emptied.
    names->set_list_index(names->row_count() > 1 ? 1 : 0);
    set_names_Change(); // also when the row was already shown
}

void print_layout::set_names_Change()
{
    ui::popup_menu* names = w_.set_names();
    if (names->list_index() < 0)
        return;
    load_defaults(names->text());
}

void print_layout::load_defaults(const QString& preset_name)
{
    // The fields hold the window's unit, which a loaded settings file may have set.
    const std::optional<preset_sizes> sizes = sheet_preset_sizes(preset_name, w_.unit());
    if (!sizes)
        return; // removed from the lists since the menu was filled
    const char* fields[] = {"sheetx", "sheety", "printx", "printy"};
    // A size the preset does not name keeps what its field holds. Card size, gutters and margins
    // are not touched here, so they outlive a change of preset.
    for (int k = 0; k < 4; ++k)
        if ((*sizes)[k])
            set_text(fields[k], *(*sizes)[k]);
    w_.cols()->set_text(QStringLiteral("1"));
    set_text("rows", QStringLiteral("1"));
    if (!w_.no_disp)
        w_.sheetx()->focus_and_select();
}

// Runs for ticking and for unticking, and both reset the counts, card size, gutters, margins and
// hints. Values for those fields must therefore be written after this handler has run. Sheet size,
// print size and bleed keep their texts both ways.
void print_layout::layout_Action()
{
    const bool on = w_.layout()->value();
    for (ui::text_field* f : {w_.sheetx(), w_.sheety(), w_.printx(), w_.printy(), w_.cols(), w_.rows(),
                              w_.cardx(), w_.cardy(), w_.gutterx(), w_.guttery(), w_.marginl(), w_.marginb(),
                              w_.bleed(), w_.rm_width(), w_.rm_height(), w_.rm_offset()})
        f->setEnabled(on);
    for (ui::popup_menu* m : {w_.reg_mark(), w_.rm_align(), w_.start(), w_.colrow()})
        m->setEnabled(on);
    for (ui::push_button* b : {w_.max_button(), w_.orient_button()})
        b->setEnabled(on);
    w_.template_button()->setEnabled(on);
    w_.auto_rotate()->setEnabled(on);
    w_.variable_height()->setEnabled(on);
    w_.orientation()->setEnabled(on);
    // This box stays enabled even without a layout, because cut_stack_Action() itself takes the
    // tick back while LAYOUT is off.
    w_.cut_stack()->setEnabled(true);
    w_.pg_set()->setEnabled(false);
    // A settings line holds the start corner and the order ahead of LAYOUT: they keep
    // what it stored.
    if (!on && !w_.no_disp) {
        w_.start()->set_list_index(0);
        w_.colrow()->set_list_index(0);
    }
    w_.variable_height()->set_value(false);
    w_.cols()->set_text(QStringLiteral("1"));
    set_text("rows", QStringLiteral("1"));
    w_.cardx()->set_text(QString());
    w_.cardy()->set_text(QString());
    const QString zero = on ? QStringLiteral("0.00") : QString();
    for (const char* name : {"gutterx", "guttery", "marginl", "marginb"})
        set_text(name, zero);
    w_.max_x()->set_text(zero);
    w_.max_y()->set_text(zero);
    if (!on)
        w_.reg_mark()->set_list_index(0);
    w_.cut_stack()->set_value(false);
    w_.pg_set()->set_text(QString());
    w_.pg_set()->setEnabled(false);
    // The angles belong to the cards of a grid, so they go when the layout does.
    if (!on)
        w_.orientation()->delete_all_rows();
}

// Works with the counts as they stand in the fields and leaves them unchanged, unlike "Maximum",
// which counts anew.
void print_layout::centrebutton_Action()
{
    const centring c = centre_grid(values());
    w_.marginl()->set_text(c.marginl);
    w_.marginb()->set_text(c.marginb);
    w_.max_x()->set_text(c.max_x);
    w_.max_y()->set_text(c.max_y);
}

// The first text of each pair is saved before it is overwritten. Texts are moved rather than
// numbers, so nothing is rounded and a second press restores the first state. The card keeps its
// sides, which is what makes the count differ after the turn.
void print_layout::switch_button_Action()
{
    const QString sx = w_.sheetx()->text(), px = w_.printx()->text();
    w_.sheetx()->set_text(w_.sheety()->text());
    w_.sheety()->set_text(sx);
    w_.printx()->set_text(w_.printy()->text());
    w_.printy()->set_text(px);
}

// Both branches end by writing texts the functions prepared. The fixed sheet also refreshes the
// gutter hints, while the variable height changes the sheet instead and leaves the hints alone.
void print_layout::max_button_Action()
{
    // Empty fields count as 0: a grid that does not fit gets 0 columns or rows, which the
    // fields then show.
    grid_values g = values();
    if (w_.auto_rotate()->value() && turned_holds_more(g)) {
        // Pushing the button swaps the fields, not the snapshot, so the values are read again
        // before counting.
        w_.switch_button()->push();
        g = values();
    }
    if (!w_.variable_height()->value()) {
        const maximum_grid_result r = fixed_sheet_maximum(g);
        w_.cols()->set_text(QString::number(r.cols));
        set_text("rows", QString::number(r.rows));
        w_.marginl()->set_text(r.texts.marginl);
        w_.marginb()->set_text(r.texts.marginb);
        w_.max_x()->set_text(r.texts.max_x);
        w_.max_y()->set_text(r.texts.max_y);
        return;
    }
    // The bottom margin grows from what the field holds, on every press.
    const variable_height_result r = variable_height_maximum(g, g.marginb);
    w_.cols()->set_text(QString::number(r.cols));
    set_text("rows", QString::number(r.rows));
    w_.marginl()->set_text(r.marginl);
    w_.marginb()->set_text(r.marginb);
    w_.sheety()->set_text(r.sheety);
    // The print area keeps the full height of the sheet, as variable_height_Action() set it up.
    w_.printy()->set_text(r.sheety);
}

// The starting margin of -0.5 mm is meant for the sum that "Maximum" makes: with half of the 3 mm
// gutter added, the first press gives the bleed plus 1 mm. The print area is set to the whole
// sheet.
void print_layout::variable_height_Action()
{
    if (!w_.variable_height()->value())
        return; // the fields keep what ticking set
    w_.printx()->set_text(w_.sheetx()->text());
    w_.printy()->set_text(w_.sheety()->text());
    w_.gutterx()->set_text(in_unit("3mm", w_.unit()));
    w_.guttery()->set_text(in_unit("3mm", w_.unit()));
    w_.marginb()->set_text(in_unit("-.5mm", w_.unit()));
}

// The first entry empties the mark's size and offset, which then read as 0 and take nothing from
// the print area. Entries 1 and 2 get 2 mm with an offset of 1 mm, later ones 4 mm with 2 mm.
// Sizes typed by hand are replaced at each change.
void print_layout::reg_mark_Change()
{
    const int mark = w_.reg_mark()->list_index();
    const char* size = mark == 0 ? nullptr : mark == 1 || mark == 2 ? "2mm" : "4mm";
    const char* offset = mark == 0 ? nullptr : mark == 1 || mark == 2 ? "1mm" : "2mm";
    w_.rm_width()->set_text(size ? in_unit(size, w_.unit()) : QString());
    w_.rm_height()->set_text(size ? in_unit(size, w_.unit()) : QString());
    w_.rm_offset()->set_text(offset ? in_unit(offset, w_.unit()) : QString());
}

// The number of pages per set is emptied on ticking and on unticking, and its field is open only
// while the box is ticked.
void print_layout::cut_stack_Action()
{
    ui::check_box* box = w_.cut_stack();
    if (box->value() && !w_.layout()->value()) {
        box->set_value(false); // raises this handler again, which disables the field
        return;
    }
    ui::text_field* pg_set = w_.pg_set();
    pg_set->set_text(QString());
    pg_set->setEnabled(box->value());
    if (box->value() && !w_.no_disp)
        pg_set->focus_and_select();
}

// Builds one row for each card, numbered from 1 with angle 0: 3 columns and 4 rows give 12. The
// old rows go first, so angles already typed are lost. An empty count reads 0 and leaves the list
// empty.
void print_layout::orient_button_Action()
{
    ui::list_box* o = w_.orientation();
    o->delete_all_rows();
    const double n = core::number_value(w_.cols()->text()) * core::number_value(text("rows"));
    // The cap keeps a mistyped count from filling the list without end.
    for (long long j = 1; j <= n && j <= max_fit_count; ++j)
        o->add_row(QStringList{QString::number(j), QStringLiteral("0")});
}

// The table pairs 0 with 1 and 2 with 3, so applying it twice gives the first corner back. The
// menu is locked while the box is ticked, so unticking mirrors the same corner the user started
// from.
void print_layout::reverse_Action()
{
    // Back mirrors the start corner between left and right; the same both ways.
    static const int mirrored[] = {1, 0, 3, 2};
    ui::popup_menu* start = w_.start();
    const int i = start->list_index();
    if (i >= 0 && i < 4)
        start->set_list_index(mirrored[i]);
    start->setEnabled(!w_.reverse()->value());
}

// Each set fills the whole grid: 5 on a grid of 3 x 4 makes 60 cards. An empty text or 0 leaves
// the quantity alone, so clearing this field from cut_stack_Action() does not wipe it.
void print_layout::pg_set_TextChange()
{
    const double sets = core::number_value(w_.pg_set()->text());
    if (sets <= 0)
        return;
    const double cards = sets * core::number_value(w_.cols()->text()) * core::number_value(text("rows"));
    // Fifteen digits keep large quantities in plain notation; the default of six would show
    // 1000000 as 1e+06.
    w_.qty_per_file()->set_text(QString::number(cards, 'g', 15));
}

void print_layout::pg_set_GotFocus()
{
    w_.pg_set()->selectAll();
}

// On success `size` takes the exact size in points, while the card fields get it converted and
// rounded. A caller that multiplies the card should use `size`. On failure neither is changed.
bool print_layout::read_card_size(const QString& pdf, card_size* size)
{
    std::string why;
    const std::optional<card_size> s = template_card_size(pdf, &why);
    if (!s) {
        // The card keeps its size, and the user learns why it was not measured.
        ui::message(toolkit::open_refusal(QFileInfo(pdf).fileName(), why));
        return false;
    }
    *size = *s;
    w_.cardx()->set_text(core::fixed_decimal_text(core::to_pref_unit(s->width, w_.unit())));
    w_.cardy()->set_text(core::fixed_decimal_text(core::to_pref_unit(s->height, w_.unit())));
    return true;
}

// Takes one of two paths once the card is measured. With all four sheet and print sizes filled and
// the grid still 1 x 1, it fills the sheet with cards; otherwise it keeps the grid and fits the
// sheet to it. With a size missing, even a single card gets a sheet made around it.
void print_layout::template_dropped(const QString& pdf)
{
    if (!w_.layout()->value() || !is_pdf_name(pdf))
        return;
    // The drag is over: the caption is black again, also when the file cannot be read.
    w_.template_button()->set_text_color(Qt::black);
    card_size size;
    if (!read_card_size(pdf, &size))
        return;
    bool sized = true;
    for (const char* name : {"printx", "printy", "sheetx", "sheety"})
        sized = sized && !text(name).isEmpty();
    // The counts are compared as texts with the "1" that load_defaults() and layout_Action()
    // write, so 1 x 1 stands for a grid nobody has set yet.
    if (sized && text("rows") == QLatin1String("1") && w_.cols()->text() == QLatin1String("1")) {
        w_.max_button()->push();
        return;
    }
    // A grid is set: the sheet is sized around it, the print area being the whole sheet.
    const sheet_around_grid s = sheet_around(values(), size.width, size.height, w_.unit());
    if (!s.marginl.isEmpty())
        w_.marginl()->set_text(s.marginl);
    if (!s.marginb.isEmpty())
        w_.marginb()->set_text(s.marginb);
    w_.sheetx()->set_text(s.sheetx);
    w_.sheety()->set_text(s.sheety);
    // Copied after the sheet fields are written, so the print area matches what those fields now
    // show.
    w_.printx()->set_text(w_.sheetx()->text());
    w_.printy()->set_text(w_.sheety()->text());
}

// Unlike a drop, this presses "Maximum" whatever grid is set, so existing counts are replaced. The
// press reads the card size from the fields, and the local `size` only serves the call. Cancelling
// the dialog changes nothing.
void print_layout::template_button_Action()
{
    if (!w_.layout()->value())
        return;
    const QStringList files = ui::open_files({.types = {{core::pdf_file_type().name, {QStringLiteral("pdf")}}}});
    if (files.isEmpty())
        return;
    card_size size;
    if (is_pdf_name(files.first()))
        read_card_size(files.first(), &size);
    w_.template_button()->set_text_color(Qt::black);
    w_.max_button()->push();
}

} // namespace vd
