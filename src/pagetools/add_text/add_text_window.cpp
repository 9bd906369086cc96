#include "pagetools/add_text/add_text_window.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "core/color_pickers.h"
#include "core/length_fields.h"
#include "core/page_list_fields.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "pagetools/common/stamp_form.h"
#include "engine/pdf_engine.h"
#include "ui/services.h"

namespace pagetools {

namespace {
using stamp_form::caption_label;
using stamp_form::field_row;
using stamp_form::tab;
} // namespace

add_text::add_text()
    : page_tool_window({.word = "add_text",
                        .open_dialog_title = "Select PDF files to add text",
                        .progress_bar = "progress",
                        .current_file = "pdf_file"})
{
    build({.title = "Add Text", .width = 900, .height = 600}, layout());
}

add_text::~add_text() = default;

const std::vector<ui::control_record>& add_text::layout()
{
    using ui::kind;
    using ui::record;
    static const std::vector<ui::control_record> rows = [] {
        std::vector<ui::control_record> r = {
            help_row(),
            copyright_row(),
            timer_row(),
            record(kind::push_button, "script_button", 50, 7, 80, 20).caption("OK").hidden(),
            record(kind::tab_panel, tab, 50, 29, 796, 525).items({"ADD TEXT"}),
            // The stamp's text.
            caption_label("Label1", 60, 70, 90, "Prefix Text"),
            field_row("prefix_text", 155, 70, 170, "Page "),
            record(kind::label, "Label2", 155, 94, 200, 16)
                .caption("[filename] [outfile] [date]")
                .form_font(10)
                .inside(tab),
            caption_label("Label3", 60, 115, 90, "Number Start"),
            field_row("num_start", 155, 115, 60, "1"),
            caption_label("Label4", 215, 115, 70, "Min. Digits"),
            field_row("digits", 290, 115, 35, "1"),
            record(kind::check_box, "of_pages", 155, 142, 90, 20).caption("of pages").inside(tab),
            caption_label("Label5", 60, 170, 90, "Suffix Text"),
            field_row("suffix_text", 155, 170, 170),
            record(kind::label, "Label6", 155, 194, 200, 16)
                .caption("[page], $ for line break")
                .form_font(10)
                .inside(tab),
            record(kind::push_button, "data_file", 80, 220, 90, 22).caption("Data File").inside(tab),
            record(kind::push_button, "clear_data", 175, 220, 90, 22).caption("Clear Data").inside(tab),
            caption_label("Label7", 60, 250, 90, "Pages"),
            field_row("d_page", 155, 250, 40),
            caption_label("Label8", 195, 250, 50, "Field"),
            field_row("field", 250, 250, 40).hidden(),
            // Place and font.
            caption_label("Label9", 340, 70, 80, "Location X"),
            field_row("p_x", 425, 70, 55),
            caption_label("Label10", 480, 70, 20, "Y"),
            field_row("p_y", 505, 70, 55),
            record(kind::label, "unit_label", 565, 70, 30, 20).caption("mm").inside(tab),
            record(kind::label, "Label26", 340, 94, 260, 16)
                .caption("Blank-centre, Negative-distance from right/top")
                .form_font(10)
                .inside(tab),
            caption_label("Label12", 340, 115, 80, "Alignment"),
            record(kind::popup_menu, "text_align", 425, 115, 90, 20)
                .items({"Left", "Centre", "Right"})
                .selected(0)
                .inside(tab),
            caption_label("Label13", 340, 142, 80, "Rotate"),
            field_row("rot", 425, 142, 55),
            caption_label("Label14", 480, 142, 60, "Leading"),
            field_row("p_lead", 545, 142, 50),
            caption_label("Label15", 340, 170, 80, "Kern"),
            field_row("p_kern", 425, 170, 55),
            record(kind::popup_menu, "kern_align", 485, 170, 90, 20)
                .items({"Left", "Centre", "Right"})
                .selected(0)
                .inside(tab),
            caption_label("Label16", 340, 198, 80, "Text Font"),
            record(kind::popup_menu, "font_name", 425, 198, 170, 20).inside(tab),
            record(kind::popup_menu, "font_type", 425, 224, 110, 20)
                .items({"Normal", "Bold", "Italic", "BoldItalic"})
                .selected(0)
                .inside(tab),
            caption_label("Label17", 340, 250, 80, "Size"),
            field_row("text_size", 425, 250, 45, "10"),
            caption_label("Label18", 470, 250, 80, "Increase by"),
            field_row("increase_by", 555, 250, 40, "0"),
            // Colours.
            caption_label("Label19", 600, 70, 70, "Text Color"),
            record(kind::popup_menu, "text_color_picker", 675, 70, 100, 20).inside(tab),
            field_row("text_col", 675, 70, 10, "0 0 0 1").hidden(),
            caption_label("Label20", 600, 96, 70, "Opacity"),
            field_row("fill_opacity", 675, 96, 40, "100"),
            stamp_form::slider_row("fill_opacity_slider", 720, 96, 110),
            caption_label("Label21", 600, 122, 70, "Stroke"),
            record(kind::popup_menu, "stroke_color_picker", 675, 122, 100, 20).inside(tab),
            field_row("stroke_col", 675, 122, 10, "0 0 0 1").hidden(),
            caption_label("Label22", 600, 148, 70, "Opacity"),
            field_row("stroke_opacity", 675, 148, 40, "100"),
            stamp_form::slider_row("stroke_opacity_slider", 720, 148, 110),
            caption_label("Label23", 600, 174, 70, "Width"),
            field_row("stroke_width", 675, 174, 40, "0.25"),
            record(kind::label, "Label24", 717, 174, 25, 20).caption("pt.").inside(tab),
            // The pages, beside the shared page buttons.
            record(kind::check_box, "only_selected", 490, 300, 110, 20).caption("Only Selected").inside(tab),
            caption_label("Label25", 420, 326, 35, "Qty"),
            field_row("pg_qty", 460, 326, 60).disabled(),
            field_row("first_page", 120, 326, 10).hidden(),
            drop_note_row(252, 493, tab),
        };
        for (ui::control_record& p :
             stamp_form::page_and_action_rows("e.g. 1,5-10,12 or Right,Left or Bottom,Top", "Add Text"))
            r.push_back(p);
        for (ui::control_record& g : gradient_editor::rows(600, 204, tab))
            r.push_back(g);
        return r;
    }();
    return rows;
}

void add_text::wire()
{
    tool_window::wire();
    core::page_list::attach(pg_no());
    pg_no()->on_text_change = [this] { pg_no_TextChange(); };
    stamp_form::pair_opacity(fill_opacity(), fill_opacity_slider());
    stamp_form::pair_opacity(stroke_opacity(), stroke_opacity_slider());
    core::color_picker::attach(text_color_picker());
    core::color_picker::attach(stroke_color_picker());
    gradient_ = std::make_unique<gradient_editor>(*this, gradient_editor::style{u'^', u',', QStringLiteral("1")},
                                                  [this] { return text_col()->text(); });
    for (int i = 0; i <= 3; ++i)
        odd_even(i)->on_action = [this, i] { odd_even_Action(i); };
    num_start()->on_text_change = [this] { num_start_TextChange(); };
    for (const char* name : {"p_x", "p_y", "p_lead", "p_kern"}) {
        ui::text_field* f = text_field(name);
        f->on_text_change = [this, f] { length_TextChange(f); };
    }
    text_color_picker()->on_change = [this] { text_color_picker_Change(); };
    stroke_color_picker()->on_change = [this] { stroke_color_picker_Change(); };
    push_button("data_file")->on_action = [this] { data_file_Action(); };
    push_button("clear_data")->on_action = [this] { clear_data_Action(); };
    gradient_->linear()->on_action = [this] {
        gradient_->linear_Action();
        show_gradient();
    };
    gradient_->radial()->on_action = [this] {
        gradient_->radial_Action();
        show_gradient();
    };
}

void add_text::open_tool()
{
    page_tool_window::open_tool();
    // The fonts the start window found; a script run without it asks the engine.
    QStringList families = core::font_names;
    if (families.isEmpty())
        for (const std::string& f : engine::pdf_engine::system_font_families())
            families << QString::fromStdString(f);
    font_name()->delete_all_rows();
    for (const QString& family : std::as_const(families))
        font_name()->add_row(family);
    const int row = font_name()->findText(core::default_font.isEmpty() ? QStringLiteral("DejaVu Sans")
                                                                       : core::default_font);
    font_name()->set_list_index(row >= 0 ? row : (font_name()->row_count() > 0 ? 0 : -1));
    core::color_picker::of(text_color_picker())->set_color("Black");
    core::color_picker::of(stroke_color_picker())->set_color("None");
    stroke_color_picker_Change(); // "None" is the menu's first row, chosen already: no change is raised
    label("unit_label")->set_text(core::pref_unit);
    filedata.clear();
    filepage.clear();
    show_gradient();
    num_start()->focus_and_select();
}

void add_text::odd_even_Action(int index)
{
    // Only a chosen page takes copies: the three page words empty and disable Qty after
    // the word's own change of the page field has run.
    if (index <= 2) {
        pg_no()->set_text(index == 0 ? "Odd" : index == 1 ? "Even" : "All");
        pg_no()->setEnabled(false);
        pg_qty()->set_text("");
        pg_qty()->setEnabled(false);
        return;
    }
    pg_qty()->setEnabled(true);
    const QString t = pg_no()->text();
    for (const char* word : {"All", "Odd", "Even"})
        if (t.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
            // A list the user typed or a data file put there stays as it is.
            pg_no()->set_text("1");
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
    show_gradient();
}

void add_text::stroke_color_picker_Change()
{
    const int row = stroke_color_picker()->list_index();
    const QString value = core::color_picker::of(stroke_color_picker())->color_value(row);
    if (value.isEmpty())
        return;
    stroke_col()->set_text(value);
    const bool none = parse_colour(value).what == paint_colour::kind::none;
    stamp_form::colour_opacity(stroke_opacity(), stroke_opacity_slider(), none);
    // Every outline colour puts the width back to 0.25, whatever was typed.
    stroke_width()->set_text(none ? "0" : "0.25");
    stroke_width()->setEnabled(!none);
}

// The gradient editor shows while the fill is "Gradient" or a gradient is ticked, so a
// gradient chosen in the picker can be made (it would otherwise fill nothing).
void add_text::show_gradient()
{
    const bool on = parse_colour(text_col()->text()).what == paint_colour::kind::gradient ||
                    gradient_->linear()->value() || gradient_->radial()->value();
    gradient_->show(on);
}

void add_text::data_file_Action()
{
    filedata.clear();
    filepage.clear();
    const QStringList files = ui::open_files({.title = "Select a data file"});
    if (files.isEmpty()) {
        num_start()->focus_and_select();
        return;
    }
    QFile file(files.front());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    std::vector<QStringList> records;
    while (!in.atEnd())
        records.push_back(in.readLine().split(u'\t'));
    take_records(std::move(records));
    label("Label8")->setVisible(false);
    field()->setVisible(false);
    field()->set_text("");
    if (filedata.empty())
        return;
    pg_qty()->set_text(QString::number(filedata.size()));
    pg_qty()->setVisible(true);
    pg_qty()->setEnabled(true);
    const QString by_page = d_page()->text();
    label("Label8")->setVisible(true);
    field()->setVisible(true);
    field()->set_text(by_page == "1" ? QString::number(filedata.front().size()) : QStringLiteral("1"));
    if (by_page.isEmpty()) {
        pg_no()->setEnabled(true);
    } else {
        const auto k = std::max<std::int64_t>(1, toolkit::parse_count(by_page).value_or(1));
        QStringList pages;
        for (const QStringList& record : filedata)
            pages << record.value(qsizetype(k - 1));
        // Empty page texts leave no comma in front of the first one.
        while (!pages.isEmpty() && pages.front().isEmpty())
            pages.removeFirst();
        pg_no()->set_text(pages.join(u','));
        pg_no()->setEnabled(false);
    }
    odd_even(3)->set_value(true);
    odd_even_Action(3);
    text_field("prefix_text")->focus_and_select();
}

void add_text::take_records(std::vector<QStringList> records)
{
    filedata = std::move(records);
    filepage.clear();
    const QString by_page = d_page()->text();
    if (by_page.isEmpty())
        return;
    const auto k = std::max<std::int64_t>(1, toolkit::parse_count(by_page).value_or(1));
    for (const QStringList& record : filedata)
        filepage.push_back(std::int64_t(core::number_value(record.value(qsizetype(k - 1)))));
}

void add_text::clear_data_Action()
{
    pg_qty()->set_text("");
    d_page()->set_text("");
    pg_no()->set_text("");
    field()->set_text("");
    filedata.clear();
    filepage.clear();
    odd_even(2)->set_value(true);
    odd_even_Action(2);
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
