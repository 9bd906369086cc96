#include "pagetools/add_text/add_text_window.h"


#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "core/color_pickers.h"
#include "core/file_types.h"
#include "core/length_fields.h"
#include "core/page_list_fields.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "pagetools/common/stamp_form.h"
#include "ui/focus_order.h"
#include "ui/services.h"

namespace pagetools {

namespace {
using stamp_form::caption_label;
using stamp_form::colour_menu;
using stamp_form::field_row;
using stamp_form::number_row;
using stamp_form::plain_label;
using stamp_form::tab;
} // namespace

add_text::add_text()
    : page_tool_window({.word = "add_text",
                        .open_dialog_title = "Select PDF files to add text",
                        .current_file = "pdf_file"})
{
    build({.title = "Add Text", .width = 900, .height = 600}, layout());
}

add_text::~add_text() = default;

namespace {

// The gradient editor stands hidden at the left of the tab: its stops and boxes come from
// a replayed step, and only the angle or radius shows, once a box is ticked.
const gradient_editor::placement& gradient_place()
{
    static const gradient_editor::placement p = {
        .caption_name = "Label35",
        .add_name = "gr_add",
        .del_name = "gr_del",
        .caption = {58, 226, 58, 20},
        .clear = {124, 226, 30, 20},
        .add = {166, 226, 30, 20},
        .del = {208, 226, 30, 20},
        .list = {58, 251, 183, 82},
        .linear = {74, 168, 70, 20},
        .radial = {144, 168, 70, 20},
        .ang_label = {74, 192, 43, 20},
        .ang_rad = {125, 194, 52, 22},
        .ang_menu = {124, 194, 52, 20},
        .hidden = true,
    };
    return p;
}

} // namespace

const std::vector<ui::control_record>& add_text::layout()
{
    using ui::kind;
    using ui::record;
    static const std::vector<ui::control_record> rows = [] {
        // The gradient editor's rows, taken by name where the form makes them.
        const std::vector<ui::control_record> editor = gradient_editor::rows(gradient_place(), tab);
        const auto g = [&editor](const char* name) { return gradient_editor::row(editor, name); };
        return std::vector<ui::control_record>{
            help_row(),
            copyright_row(),
            record(kind::tab_panel, tab, 46, 23, 800, 525).items({"ADD TEXT"}),
            record(kind::bevel_button, "action_button", 248, 448, 396, 78).caption("Add Text").no_focus().inside(tab),
            record(kind::progress_bar, "progress", 259, 501, 374, 20).range(0, 100, 0).inside("action_button"),
            field_row("pdf_file", 345, 423, 299).disabled(),
            caption_label("Label1", 234, 423, 100, "PDF Filename"),
            drop_note_row(248, 528, tab).reaches_panel_edge(), // down to the panel's lower edge
            colour_menu("text_color_picker", 328, 286),
            caption_label("Label12", 248, 286, 71, "Text Color"),
            number_row("text_size", 654, 250, 31, "10"),
            caption_label("Label13", 615, 250, 32, "Size"),
            record(kind::popup_menu, "font_name", 328, 250, 173, 20)
                .items({"OpenSans-Regular", "OpenSans-Italic", "OpenSans-Bold", "OpenSans-Bold Italic",
                        "TimesRoman-Regular", "TimesRoman-Italic", "TimesRoman-Bold", "TimesRoman-Bold Italic"})
                .selected(0)
                .inside(tab),
            caption_label("Label14", 213, 250, 100, "Text Font"),
            record(kind::label, "Label15", 325, 195, 261, 16)
                .caption("Blank-centre, Negative-distance from right/top")
                .form_font(10)
                .inside(tab),
            record(kind::popup_menu, "text_align", 590, 171, 80, 20)
                .items({"Left", "Centre", "Right"})
                .selected(0)
                .inside(tab),
            plain_label("Label16", 517, 172, 69, "Alignment"),
            number_row("p_y", 407, 171, 50),
            caption_label("Label17", 379, 172, 21, "Y"),
            number_row("p_x", 325, 171, 50),
            caption_label("Label18", 213, 172, 100, "Location X"),
            field_row("suffix_text", 325, 137, 345),
            caption_label("Label19", 218, 138, 100, "Suffix Text"),
            field_row("prefix_text", 325, 111, 345, "Page "),
            caption_label("Label20", 218, 112, 100, "Prefix Text"),
            number_row("num_start", 325, 81, 67, "1"),
            caption_label("Label23", 192, 82, 126, "Number Start"),
            field_row("field", 794, 345, 40),
            plain_label("field_label", 794, 325, 40, "Field").align(ui::align::centre),
            record(kind::push_button, "data_file", 752, 304, 80, 20).caption("Data File").inside(tab),
            record(kind::radio_button, "odd_even", 345, 347, 94, 20).member(0).caption("Odd Pages").inside(tab),
            record(kind::radio_button, "odd_even", 449, 347, 100, 20).member(1).caption("Even Pages").inside(tab),
            record(kind::radio_button, "odd_even", 244, 347, 85, 20).member(2).caption("All Pages").selected(1).inside(tab),
            caption_label("Label24", 676, 172, 48, "Rotate"),
            plain_label("qty_label", 658, 345, 27, "Qty"),
            number_row("pg_qty", 686, 345, 54),
            number_row("digits", 553, 81, 40, "1"),
            plain_label("Label22", 481, 82, 70, "Min. Digits"),
            number_row("rot", 736, 171, 43),
            plain_label("Label21", 463, 172, 28, "mm"),
            field_row("pg_no", 270, 373, 345),
            field_row("text_col", 721, 480, 80, "0 0 0 1").hidden(),
            number_row("p_lead", 325, 215, 50),
            caption_label("Label25", 213, 216, 100, "Leading"),
            plain_label("Label26", 380, 216, 28, "mm"),
            record(kind::check_box, "first_page", 109, 347, 121, 20).caption("Skip First Page").hidden().inside(tab),
            caption_label("Label27", 427, 287, 55, "Opacity"),
            number_row("fill_opacity", 491, 287, 38, "100"),
            stamp_form::slider_row("fill_opacity_slider", 534, 289, 81),
            colour_menu("stroke_color_picker", 328, 316),
            caption_label("Label28", 244, 316, 75, "Stroke Color"),
            caption_label("Label29", 427, 316, 55, "Opacity"),
            number_row("stroke_opacity", 491, 316, 38, "100"),
            stamp_form::slider_row("stroke_opacity_slider", 534, 318, 81),
            field_row("stroke_col", 721, 514, 80, "0 0 0 1").hidden(),
            caption_label("Label30", 619, 316, 42, "Width"),
            number_row("stroke_width", 666, 315, 43, "0.25"),
            plain_label("Label31", 716, 317, 28, "pt."),
            record(kind::check_box, "of_pages", 398, 82, 77, 20).caption("of pages").inside(tab),
            record(kind::radio_button, "odd_even", 562, 347, 84, 20).member(3).caption("Selected").inside(tab),
            // Three pixels wider than its form size on either side: what the example needs at 10 points.
            stamp_form::hint_label("pg_label", 342, 395, 209, "e.g. 1,5-10,12 or Right,Left or Bottom,Top"),
            number_row("increase_by", 782, 250, 36, "0"),
            caption_label("Label32", 697, 250, 77, "Increase by"),
            number_row("p_kern", 475, 215, 50),
            caption_label("Label33", 421, 216, 42, "Kern"),
            plain_label("Label34", 530, 216, 28, "mm"),
            record(kind::popup_menu, "kern_align", 564, 215, 80, 20)
                .items({"Left", "Centre", "Right"})
                .selected(0)
                .inside(tab),
            field_row("d_page", 752, 345, 40),
            plain_label("page_label", 752, 325, 40, "Pages").align(ui::align::centre),
            g("gradient_box"),
            g("gradient_stops"),
            g("Label35"),
            g("PushButton3"),
            g("linear"),
            g("Radial"),
            g("ang_rad_label"),
            record(kind::push_button, "PushButton4", 752, 374, 80, 20).caption("Clear Data").inside(tab),
            record(kind::check_box, "only_selected", 613, 81, 116, 20).caption("Only Selected").inside(tab),
            record(kind::popup_menu, "font_type", 510, 250, 97, 20)
                .items({"Normal", "Bold", "Italic", "BoldItalic"})
                .selected(0)
                .inside(tab),
            g("ang_rad"),
            g("ang_menu"),
            g("gr_del"),
            g("gr_add"),
            plain_label("Label36", 682, 112, 152, "[filename] [outfile] [date]"),
            plain_label("Label37", 682, 138, 152, "[page], $ for line break"),
            record(kind::push_button, "script_button", 50, 10, 80, 20).caption("SCRIPT").hidden(),
            timer_row(),
        };
    }();
    return rows;
}

void add_text::wire()
{
    tool_window::wire();
    core::page_list::attach(pg_no());
    pg_no()->on_text_change = [this] { pg_no_TextChange(); };
    fill_opacity()->on_text_change = [this] { fill_opacity_TextChange(); };
    fill_opacity_slider()->on_value_changed = [this] { fill_opacity_slider_ValueChanged(); };
    stroke_opacity()->on_text_change = [this] { stroke_opacity_TextChange(); };
    stroke_opacity_slider()->on_value_changed = [this] { stroke_opacity_slider_ValueChanged(); };
    core::color_picker::attach(text_color_picker());
    core::color_picker::attach(stroke_color_picker());
    gradient_ = std::make_unique<gradient_editor>(*this, gradient_editor::style{u'^', u',', QStringLiteral("1"), true},
                                                  gradient_place(), [this] { return text_col()->text(); });
    gr_add()->on_action = [this] { gr_add_Action(); };
    gr_del()->on_action = [this] { gr_del_Action(); };
    gradient_->answer_through(*this);
    for (int i = 0; i <= 3; ++i)
        odd_even(i)->on_action = [this] { odd_even_Action(); };
    num_start()->on_text_change = [this] { num_start_TextChange(); };
    p_x()->on_text_change = [this] { p_x_TextChange(); };
    p_y()->on_text_change = [this] { p_y_TextChange(); };
    p_lead()->on_text_change = [this] { p_lead_TextChange(); };
    p_kern()->on_text_change = [this] { p_kern_TextChange(); };
    p_y()->on_got_focus = [this] { p_y_GotFocus(); };
    p_x()->on_got_focus = [this] { p_x_GotFocus(); };
    prefix_text()->on_got_focus = [this] { prefix_text_GotFocus(); };
    num_start()->on_got_focus = [this] { num_start_GotFocus(); };
    pg_qty()->on_got_focus = [this] { pg_qty_GotFocus(); };
    digits()->on_got_focus = [this] { digits_GotFocus(); };
    p_lead()->on_got_focus = [this] { p_lead_GotFocus(); };
    p_kern()->on_got_focus = [this] { p_kern_GotFocus(); };
    text_color_picker()->on_change = [this] { text_color_picker_Change(); };
    stroke_color_picker()->on_change = [this] { stroke_color_picker_Change(); };
    data_file()->on_action = [this] { data_file_Action(); };
    PushButton4()->on_action = [this] { PushButton4_Action(); };
    // Tab leads through the tab's controls, then to HELP.
    const auto at = [this](const char* name, int index = ui::no_index) { return find<QWidget>(name, index); };
    ui::set_focus_order({at("pdf_file"), text_color_picker(), at("text_size"), font_name(), at("text_align"),
                         at("p_y"), at("p_x"), at("suffix_text"), at("prefix_text"), digits(), num_start(), field(),
                         at("data_file"), odd_even(0), odd_even(1), odd_even(2), pg_qty(), at("rot"), pg_no(),
                         text_col(), at("p_lead"), at("first_page"), fill_opacity(), fill_opacity_slider(),
                         stroke_color_picker(), stroke_opacity(), stroke_opacity_slider(), stroke_col(),
                         stroke_width(), at("of_pages"), odd_even(3), at("increase_by"), at("p_kern"),
                         at("kern_align"), d_page(), gradient_->list(), at("PushButton3"), gradient_->linear(),
                         gradient_->radial(), gradient_->ang_menu(), gradient_->ang_rad(), at("PushButton4"),
                         at("only_selected"), font_type(), at("gr_del"), at("gr_add"), at("help_button")});
}

void add_text::open_tool()
{
    page_tool_window::open_tool();
    core::pdf_delimiters = core::pdf_delimiter_text();
    // The program's font families, in their order (the start window hands them over
    // before any tool opens).
    font_name()->delete_all_rows();
    for (const QString& family : std::as_const(core::font_names))
        font_name()->add_row(family);
    // The default font's row; none when the list lacks it (the stamp is then set in the
    // system's default face).
    font_name()->set_list_index(int(core::font_names.indexOf(core::default_font)));
    // The styles the program knows, the first of them chosen.
    font_type()->delete_all_rows();
    for (const QString& style : std::as_const(core::style_names))
        font_type()->add_row(style);
    font_type()->set_list_index(core::style_names.isEmpty() ? -1 : 0);
    core::color_picker::of(text_color_picker())->set_color("Black");
    core::color_picker::of(stroke_color_picker())->set_color("None");
    stroke_color_picker_Change(); // "None" is the menu's first row, chosen already: no change is raised
    for (const char* unit : {"Label21", "Label26", "Label34"})
        label(unit)->set_text(core::pref_unit);
    field_label()->setEnabled(false);
    filedata.clear();
    filepage.clear();
    datacount = 0;
    num_start()->focus_and_select();
}

void add_text::odd_even_Action()
{
    // The choice that stands now counts, whichever member raised the event.
    const auto chosen = [this](int member) { return odd_even(member)->value(); };
    // The skip box goes with all or odd pages only.
    if (!chosen(0) && !chosen(2)) {
        first_page()->set_value(false);
        first_page()->setVisible(false);
    }
    // Only a chosen page takes copies: the three page words empty and disable Qty after
    // the word's own change of the page field has run.
    for (const auto& [member, word] : {std::pair{2, "All"}, std::pair{0, "Odd"}, std::pair{1, "Even"}}) {
        if (!chosen(member))
            continue;
        pg_no()->set_text(word);
        pg_no()->setEnabled(false);
        pg_qty()->set_text("");
        pg_qty()->setEnabled(false);
        return;
    }
    pg_qty()->setEnabled(true);
    if (!chosen(3)) {
        // No page choice at all (a step that clears every button): no copies, no pages
        // to type.
        qty_label()->setVisible(false);
        pg_qty()->setVisible(false);
        pg_no()->setEnabled(false);
        return;
    }
    const QString t = pg_no()->text();
    for (const char* word : {"All", "Odd", "Even"})
        if (t.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
            // A list the user typed or a data file put there stays as it is.
            pg_no()->set_text("1");
            pg_no()->setVisible(true);
            pg_no()->setEnabled(true);
            pg_no()->focus_and_select();
            break;
        }
}

void add_text::pg_no_TextChange()
{
    const QString t = pg_no()->text();
    if (t.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("L"), Qt::CaseInsensitive) == 0) {
        pg_no()->set_text("Right,Left"); // runs this handler again on the new text
        return;
    }
    if (t.compare(QLatin1String("B"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0) {
        pg_no()->set_text("Bottom,Top");
        return;
    }
    // Copies go with one page: a list, a range or nothing empties and disables Qty.
    const bool one = !t.isEmpty() && !t.contains(u',') && !t.contains(u'-');
    if (!one)
        pg_qty()->set_text("");
    pg_qty()->setEnabled(one);
}

void add_text::select_whole(ui::text_field* field)
{
    field->selectAll();
}

void add_text::fill_opacity_TextChange()
{
    stamp_form::opacity_to_slider(fill_opacity(), fill_opacity_slider());
}

void add_text::stroke_opacity_TextChange()
{
    stamp_form::opacity_to_slider(stroke_opacity(), stroke_opacity_slider());
}

void add_text::fill_opacity_slider_ValueChanged()
{
    stamp_form::slider_to_opacity(fill_opacity_slider(), fill_opacity());
}

void add_text::stroke_opacity_slider_ValueChanged()
{
    stamp_form::slider_to_opacity(stroke_opacity_slider(), stroke_opacity());
}

void add_text::length_TextChange(ui::text_field* field)
{
    // A length typed with "in", "mm" or "cm" becomes the same length in the program's
    // unit; one typed in "pt" stays as typed.
    const QString tail = field->text().right(2).toLower();
    if (tail == QLatin1String("in") || tail == QLatin1String("mm") || tail == QLatin1String("cm"))
        field->set_text(core::convert_typed_length(field->text()));
}

void add_text::num_start_TextChange()
{
    // A start number asks for at least as many digits as it has ("007" keeps its zeros);
    // "Data" leaves the digits alone, an empty start empties them. A Roman "R" in the
    // digits is therefore typed after the start number.
    const QString t = num_start()->text();
    if (t.compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0)
        return;
    if (core::number_value(digits()->text()) < t.size())
        digits()->set_text(QString::number(t.size()));
    else if (t.isEmpty())
        digits()->set_text("");
}

void add_text::text_color_picker_Change()
{
    const int row = text_color_picker()->list_index();
    const QString value = core::color_picker::of(text_color_picker())->color_value(row);
    // A cancelled custom colour keeps the colour chosen before.
    if (!value.isEmpty())
        text_col()->set_text(value);
    stamp_form::colour_opacity(fill_opacity(), fill_opacity_slider(), text_color_picker()->text() == "None");
}

void add_text::stroke_color_picker_Change()
{
    const int row = stroke_color_picker()->list_index();
    const QString value = core::color_picker::of(stroke_color_picker())->color_value(row);
    // A cancelled custom colour keeps the colour chosen before; the row chosen decides
    // the opacity and the width.
    if (!value.isEmpty())
        stroke_col()->set_text(value);
    const bool none = stroke_color_picker()->text() == "None";
    stamp_form::colour_opacity(stroke_opacity(), stroke_opacity_slider(), none);
    // Every outline colour puts the width back to 0.25, whatever was typed.
    stroke_width()->set_text(none ? "0" : "0.25");
    stroke_width()->setEnabled(!none);
}

void add_text::data_file_Action()
{
    filedata.clear();
    filepage.clear();
    const QStringList files = ui::open_files({.types = core::dialog_types(core::text_file_type().name)});
    if (files.isEmpty()) {
        num_start()->focus_and_select();
        return;
    }
    QFile file(files.front());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The records loaded before are gone already: the user hears why none came.
        ui::message("Unable to open " + QFileInfo(files.front()).fileName() + ": " + file.errorString());
        return;
    }
    QTextStream in(&file);
    std::vector<QStringList> records;
    while (!in.atEnd())
        records.push_back(in.readLine().split(u'\t'));
    take_records(std::move(records));
    field_label()->setVisible(false);
    field()->setVisible(false);
    field()->set_text("");
    if (filedata.empty())
        return;
    pg_qty()->set_text(QString::number(datacount));
    pg_qty()->setVisible(true);
    pg_qty()->setEnabled(true);
    const QString by_page = d_page()->text();
    // An empty first line has no field to offer: the Field box stays hidden and empty.
    const QStringList& first = filedata.front();
    if (!(first.size() == 1 && first.front().isEmpty())) {
        field_label()->setVisible(true);
        field()->setVisible(true);
        field()->set_text(by_page == "1" ? QString::number(first.size()) : QStringLiteral("1"));
    }
    if (by_page.isEmpty()) {
        pg_no()->setEnabled(true);
    } else {
        // A column that is no number, or below 1, gives every record an empty page.
        const auto k = toolkit::parse_count(by_page).value_or(0);
        QStringList pages;
        for (const QStringList& record : filedata)
            pages << (k >= 1 && k <= record.size() ? record.value(qsizetype(k - 1)) : QString());
        // Empty page texts leave no comma in front of the first one.
        while (!pages.isEmpty() && pages.front().isEmpty())
            pages.removeFirst();
        pg_no()->set_text(pages.join(u','));
        pg_no()->setEnabled(false);
    }
    odd_even(3)->set_value(true); // raises the page choice also when "Selected" stood already
    prefix_text()->focus_and_select();
}

void add_text::take_records(std::vector<QStringList> records)
{
    filedata = std::move(records);
    datacount = std::int64_t(filedata.size());
    filepage.clear();
    const QString by_page = d_page()->text();
    if (by_page.isEmpty())
        return;
    const auto k = toolkit::parse_count(by_page).value_or(0);
    for (const QStringList& record : filedata)
        filepage.push_back(k >= 1 && k <= record.size()
                               ? std::int64_t(core::number_value(record.value(qsizetype(k - 1))))
                               : 0);
}

void add_text::PushButton4_Action()
{
    pg_qty()->set_text("");
    d_page()->set_text("");
    pg_no()->set_text("");
    field()->set_text("");
    filedata.clear();
    filepage.clear();
    // "All Pages" again; the page choice runs only when another choice stood.
    if (!odd_even(2)->value())
        odd_even(2)->set_value(true);
}

add_text_settings add_text::settings() const
{
    add_text_settings s;
    toolkit::read_controls(*this, add_text_table(), s, core::pref_unit);
    s.font_type = font_type()->text();
    s.records = filedata;
    s.record_pages = filepage;
    return s;
}

} // namespace pagetools
