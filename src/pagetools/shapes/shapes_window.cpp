#include "pagetools/shapes/shapes_window.h"

#include "core/color_pickers.h"
#include "core/page_list_fields.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "pagetools/common/stamp_form.h"

namespace pagetools {

namespace {
using stamp_form::caption_label;
using stamp_form::field_row;
using stamp_form::tab;

const QStringList anchor_names = {"Left Bottom",  "Centre Bottom", "Right Bottom", "Left Centre", "Centre Centre",
                                  "Right Centre", "Left Top",      "Centre Top",   "Right Top"};
const QStringList anchor_codes = {"LB", "CB", "RB", "LC", "CC", "RC", "LT", "CT", "RT"};
} // namespace

shapes::shapes()
    : page_tool_window({.word = "shapes",
                        .open_dialog_title = "Select PDF files to add shapes",
                        .progress_bar = "progress",
                        .current_file = "pdf_file"})
{
    build({.title = "Add Lines, Boxes or Circles", .width = 900, .height = 600}, layout());
}

shapes::~shapes() = default;

const std::vector<ui::control_record>& shapes::layout()
{
    using ui::kind;
    using ui::record;
    static const std::vector<ui::control_record> rows = [] {
        std::vector<ui::control_record> r = {
            help_row(),
            copyright_row(),
            timer_row(),
            record(kind::push_button, "script_button", 50, 7, 80, 20).caption("OK").hidden(),
            record(kind::tab_panel, tab, 50, 29, 796, 525).items({"ADD SHAPES"}),
            record(kind::radio_button, "line_box", 80, 70, 60, 20).member(0).caption("Line").selected(1).inside(tab),
            record(kind::radio_button, "line_box", 145, 70, 60, 20).member(1).caption("Box").inside(tab),
            record(kind::radio_button, "line_box", 210, 70, 70, 20).member(2).caption("Circle").inside(tab),
            record(kind::radio_button, "line_box", 285, 70, 60, 20).member(3).caption("Oval").inside(tab),
            record(kind::radio_button, "line_box", 350, 70, 80, 20).member(4).caption("Triangle").inside(tab),
            caption_label("Label1", 60, 100, 110, "Origin X"),
            field_row("p_x1", 175, 100, 55),
            caption_label("Label2", 230, 100, 25, "Y"),
            field_row("p_y1", 260, 100, 55),
            caption_label("Label3", 60, 128, 110, "End Point X"),
            field_row("p_x2", 175, 128, 55),
            caption_label("Label4", 230, 128, 25, "Y"),
            field_row("p_y2", 260, 128, 55),
            caption_label("Label5", 60, 156, 110, "Angle"),
            field_row("p_a", 175, 156, 55),
            caption_label("Label6", 230, 156, 25, "Rad"),
            field_row("p_r", 260, 156, 55, "0").hidden(),
            record(kind::popup_menu, "anchor", 330, 100, 120, 20)
                .items({"Left", "Centre", "Right"})
                .selected(0)
                .inside(tab),
            caption_label("Label7", 60, 184, 110, "Repeat"),
            field_row("r_n", 175, 184, 40, "0"),
            record(kind::label, "Label8", 220, 184, 40, 20).caption("Times").inside(tab),
            // The steps' captions show with their fields, once a repeat is typed.
            caption_label("Label9", 260, 184, 40, "X mm").hidden(),
            field_row("r_x", 305, 184, 45, "0").hidden(),
            caption_label("Label10", 350, 184, 40, "Y mm").hidden(),
            field_row("r_y", 395, 184, 45, "0").hidden(),
            record(kind::label, "Label30", 80, 212, 470, 16)
                .caption("Leave fields blank for centre of page, negative values for distances from right or top")
                .form_font(10)
                .inside(tab),
            caption_label("Label31", 600, 70, 70, "Stroke"),
            record(kind::popup_menu, "stroke_color_picker", 675, 70, 100, 20).inside(tab),
            field_row("stroke_col", 675, 70, 10, "0 0 0 1").hidden(),
            caption_label("Label12", 600, 96, 70, "Opacity"),
            field_row("stroke_opacity", 675, 96, 40, "100"),
            stamp_form::slider_row("stroke_opacity_slider", 720, 96, 110),
            caption_label("Label13", 600, 122, 70, "Fill"),
            record(kind::popup_menu, "fill_color_picker", 675, 122, 100, 20).inside(tab),
            field_row("fill_col", 675, 122, 10, "None").hidden(),
            caption_label("Label14", 600, 148, 70, "Opacity"),
            field_row("fill_opacity", 675, 148, 40, "0"),
            stamp_form::slider_row("fill_opacity_slider", 720, 148, 110),
            caption_label("Label15", 460, 128, 60, "Thick"),
            field_row("p_t", 525, 128, 40, "0.25"),
            record(kind::label, "Label16", 567, 128, 20, 20).caption("pt").inside(tab),
            record(kind::check_box, "dash", 460, 156, 60, 20).caption("Dash").inside(tab),
            field_row("dash_string", 525, 156, 60, "0").disabled(),
            drop_note_row(252, 493, tab),
        };
        for (ui::control_record& p : stamp_form::page_and_action_rows("e.g. 1,5-7,10", "Add Lines, Boxes or Circles"))
            r.push_back(p);
        for (ui::control_record& g : gradient_editor::rows(600, 180, tab))
            r.push_back(g);
        return r;
    }();
    return rows;
}

void shapes::wire()
{
    tool_window::wire();
    core::page_list::attach(pg_no());
    stamp_form::pair_opacity(fill_opacity(), fill_opacity_slider());
    stamp_form::pair_opacity(stroke_opacity(), stroke_opacity_slider());
    core::color_picker::attach(fill_color_picker());
    core::color_picker::attach(stroke_color_picker());
    gradient_ = std::make_unique<gradient_editor>(*this, gradient_editor::style{u'$', u'^', QStringLiteral("1.02")},
                                                  [this] { return fill_col()->text(); });
    for (int i = 0; i <= 4; ++i)
        line_box(i)->on_action = [this, i] { line_box_Action(i); };
    for (int i = 0; i <= 3; ++i)
        odd_even(i)->on_action = [this, i] { odd_even_Action(i); };
    anchor()->on_change = [this] { anchor_Change(); };
    text_field("r_n")->on_text_change = [this] { r_n_TextChange(); };
    text_field("p_a")->on_text_change = [this] { p_a_TextChange(); };
    dash()->on_action = [this] { dash_Action(); };
    fill_color_picker()->on_change = [this] { fill_color_picker_Change(); };
    stroke_color_picker()->on_change = [this] { stroke_color_picker_Change(); };
}

void shapes::open_tool()
{
    page_tool_window::open_tool();
    // The shapes window works in millimetres; the program's unit is left as it is.
    for (const char* name : {"Label9", "Label10"})
        label(name)->set_text(QLatin1String(name) == QLatin1String("Label9") ? "X mm" : "Y mm");
    gradient_->show(true);
    blank();
}

void shapes::blank()
{
    line_box(0)->set_value(true);
    line_box_Action(0);
    for (const char* name : {"p_x1", "p_y1", "p_x2", "p_y2", "p_a", "p_r"})
        text_field(name)->set_text("");
    text_field("p_t")->set_text("0.25");
    text_field("r_n")->set_text("0");
    dash()->set_value(false);
    dash_Action();
    gradient_->clear();
    gradient_->linear()->setEnabled(false);
    gradient_->radial()->setEnabled(false);
    gradient_->ang_rad()->set_text("0");
    gradient_->ang_menu()->set_list_index(0);
    odd_even(2)->set_value(true);
    odd_even_Action(2);
}

void shapes::run_finished(const QString& message, const QString& output_to_view)
{
    page_tool_window::run_finished(message, output_to_view);
    // A recorded step is written; the next one starts from the defaults.
    if (recording())
        blank();
}

void shapes::line_box_Action(int index)
{
    lbc = index;
    static const char* labels[5][3] = {{"Origin X", "End Point X", "Y"},
                                       {"Origin X", "Width", "Ht"},
                                       {"Circle Centre X", "Circle Radius", "mm"},
                                       {"Oval Centre X", "Oval Wd.", "Ht."},
                                       {"Triangle Centre X", "Triangle Base", "Ht."}};
    label("Label1")->set_text(labels[index][0]);
    label("Label3")->set_text(labels[index][1]);
    label("Label4")->set_text(labels[index][2]);
    text_field("p_y2")->setVisible(index != 2);
    text_field("p_r")->set_text("0");
    text_field("p_r")->setVisible(index == 1);
    label("Label6")->setVisible(index == 1);
    anchor()->delete_all_rows();
    if (index == 0) {
        for (const char* row : {"Left", "Centre", "Right"})
            anchor()->add_row(row);
        anchor()->set_list_index(0);
        anchor()->setEnabled(!text_field("p_a")->text().isEmpty());
    } else {
        for (const QString& row : index <= 2 ? anchor_names : anchor_codes)
            anchor()->add_row(row);
        anchor()->set_list_index(index == 1 ? 0 : 4);
        anchor()->setEnabled(true);
    }
    core::color_picker::of(fill_color_picker())->set_color("None");
    fill_color_picker_Change();
    core::color_picker::of(stroke_color_picker())->set_color("Black");
    stroke_color_picker_Change();
}

void shapes::odd_even_Action(int index)
{
    stamp_form::choose_pages(pg_no(), index);
}

void shapes::anchor_Change()
{
    const int row = anchor()->list_index();
    if (row >= 0 && row < anchor_codes.size())
        ali = anchor_codes[row];
}

void shapes::r_n_TextChange()
{
    const bool none = core::number_value(text_field("r_n")->text()) == 0;
    for (const char* name : {"r_x", "r_y"})
        text_field(name)->setVisible(!none);
    for (const char* name : {"Label9", "Label10"})
        label(name)->setVisible(!none);
    const QString step = text_field("p_x2")->text();
    text_field("r_x")->set_text(none ? "0" : core::number_value(step) == 0 ? "5" : step);
    text_field("r_y")->set_text("0");
}

void shapes::p_a_TextChange()
{
    if (lbc == 0) {
        anchor()->setEnabled(!text_field("p_a")->text().isEmpty());
        label("Label3")->set_text(text_field("p_a")->text().isEmpty() ? "End Point X" : "Length");
    }
}

void shapes::dash_Action()
{
    const bool on = dash()->value();
    text_field("dash_string")->set_text(on ? "1 1,0" : "0");
    text_field("dash_string")->setEnabled(on);
}

void shapes::fill_color_picker_Change()
{
    const QString value = core::color_picker::of(fill_color_picker())->color_value(fill_color_picker()->list_index());
    if (!value.isEmpty()) // a cancelled custom colour keeps the colour before
        fill_col()->set_text(value);
    stamp_form::colour_opacity(fill_opacity(), fill_opacity_slider(), fill_color_picker()->text() == "None");
}

void shapes::stroke_color_picker_Change()
{
    const QString value =
        core::color_picker::of(stroke_color_picker())->color_value(stroke_color_picker()->list_index());
    if (value.isEmpty())
        return;
    stroke_col()->set_text(value);
    const bool none = parse_colour(value).what == paint_colour::kind::none;
    stamp_form::colour_opacity(stroke_opacity(), stroke_opacity_slider(), none);
    text_field("p_t")->set_text(none ? (lbc == 0 ? ".25" : "0") : "0.25");
    text_field("p_t")->setEnabled(true);
}

/// The gradient settings text: ten "key@value" items joined by "%", the values as the
/// controls hold them.
QString shapes::get_gradient() const
{
    const auto one_zero = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    QStringList stops;
    for (int row = 0; row < gradient_->list()->row_count(); ++row)
        stops << gradient_->list()->cell(row, 0) + u'*' + gradient_->list()->cell(row, 1);
    return QStringList{"linear@" + one_zero(gradient_->linear()->value()),
                       "radial@" + one_zero(gradient_->radial()->value()),
                       "ang_menu@" + QString::number(gradient_->ang_menu()->list_index()),
                       "ang_rad@" + gradient_->ang_rad()->text(),
                       "gradient_box@" + stops.join(u'$'),
                       QStringLiteral("text_col@Gradient"),
                       "stroke_col@" + stroke_col()->text(),
                       "stroke_width@" + text_field("p_t")->text(),
                       "fill_opacity@" + fill_opacity()->text(),
                       "stroke_opacity@" + stroke_opacity()->text()}
        .join(u'%');
}

shapes_settings shapes::settings() const
{
    shapes_settings s;
    toolkit::read_controls(*this, shapes_table(), s, shapes_unit);
    return s;
}

} // namespace pagetools
