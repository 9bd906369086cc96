#include "album_window/album_preferences.h"

#include "album_window/album_window.h"
#include "core/page_list_fields.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"

#include <cmath>
#include "dialogs/defaults_file.h"

namespace album_ui {

namespace {

const char* const length_fields[] = {"opa_dia", "s_margin", "t_margin", "w_margin"};

// A menu row from its field: the whole part of its number, 0 for a row the menu lacks.
int stored_row(const QString& field)
{
    const double row = std::trunc(core::number_value(field));
    return row >= 0 && row <= 2 ? static_cast<int>(row) : 0;
}

} // namespace

mark_preferences default_marks(int type)
{
    if (type == 1)
        return {"4.00mm", "3.00mm", "12.50mm", "2.00mm", 0, 0};
    return {"4.00mm", "3.00mm", "13.50mm", ".35mm", 0, 0};
}

QString mark_line(const mark_preferences& p, const QString& unit)
{
    return QStringList{"1",
                       p.opa_dia + unit,
                       p.s_margin + unit,
                       p.t_margin + unit,
                       p.w_margin + unit,
                       QString::number(p.left_right),
                       QString::number(p.top_bottom)}
        .join(',');
}

mark_preferences parse_mark_line(const QString& line)
{
    const QStringList f = line.split(',');
    const auto field = [&f](int i) { return i < f.size() ? f[i] : QString(); };
    return mark_preferences{field(1), field(2), field(3), field(4), stored_row(field(5)), stored_row(field(6))};
}

QString mark_preferences_text(const QString& opa, const QString& l_mark, const QString& plus_mark)
{
    return opa + "\r\n" + l_mark + "\r\n" + plus_mark;
}

QString* preference_line(int type)
{
    switch (type) {
    case 1: return &core::opa_pref_1;
    case 2: return &core::opa_pref_2;
    case 3: return &core::opa_pref_3;
    default: return nullptr;
    }
}

QString first_length_caption(int type)
{
    return type == 1 ? "OPA Diameter" : type == 2 ? "L Mark Length" : "PLUS Mark Len";
}

QString fourth_length_caption(int type)
{
    return type == 1 ? "White Margin" : "Line Thickness";
}

// ---- the tab ---------------------------------------------------------------------------

namespace {

void convert_typed_length(ui::text_field* field)
{
    const QString text = field->text();
    if (text.size() >= 2 && core::is_unit_word(text.right(2)))
        field->set_text(core::convert_measure_text(text)); // runs the field's handler once more
}

} // namespace

void album_window::s_margin_TextChange(ui::text_field* field)
{
    convert_typed_length(field);
}

void album_window::save_opa_button_Action()
{
    save_marks(*this);
}

void album_window::ex_pages_TextChange()
{
    ex_pages_changed(*this);
}

void album_window::ex_pages_GotFocus()
{
    // The page field takes the focus with its whole text selected: typing replaces it.
    text_field("ex_pages")->selectAll();
}

// Sides chosen while an album is written are the ones its following sheets' marks take.
void album_window::left_right_Change()
{
    lr->set(std::max(0, popup("left_right")->list_index()));
}

void album_window::top_bottom_Change()
{
    tb->set(std::max(0, popup("top_bottom")->list_index()));
}

void wire_marks_tab(album_window& w)
{
    // The four mark lengths, and the lengths of the layout that no other rule converts.
    using length_handler = void (album_window::*)(ui::text_field*);
    const std::pair<const char*, length_handler> lengths[] = {
        {"opa_dia", &album_window::opa_dia_TextChange},
        {"s_margin", &album_window::s_margin_TextChange},
        {"t_margin", &album_window::t_margin_TextChange},
        {"w_margin", &album_window::w_margin_TextChange},
        {"gutter_x", &album_window::gutter_x_TextChange},
        {"gutter_y", &album_window::gutter_y_TextChange},
        {"desc_margin", &album_window::desc_margin_TextChange},
        {"extend_image", &album_window::extend_image_TextChange},
        {"rows", &album_window::rows_TextChange},
        {"columns", &album_window::columns_TextChange},
        {"left_margin", &album_window::left_margin_TextChange},
        {"top_margin", &album_window::top_margin_TextChange},
    };
    for (const auto& [name, member] : lengths) {
        ui::text_field* field = w.text_field(name);
        field->on_text_change = [&w, field, member] { (w.*member)(field); };
    }
    w.push_button("save_opa_button")->on_action = [&w] { w.save_opa_button_Action(); };
    w.text_field("ex_pages")->on_text_change = [&w] { w.ex_pages_TextChange(); };
    core::page_list::attach(w.text_field("ex_pages")); // the keys o, e, r and b give their words
    w.text_field("ex_pages")->on_got_focus = [&w] { w.ex_pages_GotFocus(); };
}

void mark_type_chosen(album_window& w)
{
    const int type = w.chosen_mark_kind();
    for (const char* name : length_fields)
        w.text_field(name)->setEnabled(true);
    // The fourth caption is written in black from the first choice on (the window's opening
    // makes one), though it stays disabled like the other three.
    w.label("opalabel3")->set_text_color(Qt::black);
    if (type == 0) {
        for (const char* name : length_fields)
            w.text_field(name)->set_text({});
        w.text_field("ex_pages")->set_text({});
        for (const char* name : length_fields)
            w.text_field(name)->setEnabled(false);
        w.text_field("ex_pages")->setEnabled(false);
        w.popup("left_right")->set_list_index(0);
        w.popup("top_bottom")->set_list_index(0);
        w.push_button("save_opa_button")->setEnabled(false);
    } else {
        w.load_opa(); // the lengths saved for the type, or its defaults
        // The marks start on every side of the sheet whatever sides were saved.
        w.popup("left_right")->set_list_index(0);
        w.popup("top_bottom")->set_list_index(0);
        w.push_button("save_opa_button")->setEnabled(true);
        w.text_field("ex_pages")->setEnabled(true);
    }
    // The captions and unit labels keep the enabled state the tab is laid out with.
}

void album_window::load_opa()
{
    album_window& w = *this;
    const int type = w.chosen_mark_kind();
    const QString* line = preference_line(type);
    if (line == nullptr)
        return;
    w.label("opalabel6")->set_text(first_length_caption(type));
    w.label("opalabel1")->set_text("Side Margin");
    w.label("opalabel2")->set_text("Top & Bottom Margin"); // a label shows "&" as typed
    w.label("opalabel3")->set_text(fourth_length_caption(type));
    const mark_preferences p = line->isEmpty() ? default_marks(type) : parse_mark_line(*line);
    // Each length passes through the length-field rule, which converts the stored unit.
    w.text_field("opa_dia")->set_text(p.opa_dia);
    w.text_field("s_margin")->set_text(p.s_margin);
    w.text_field("t_margin")->set_text(p.t_margin);
    w.text_field("w_margin")->set_text(p.w_margin);
    w.popup("left_right")->set_list_index(p.left_right);
    w.popup("top_bottom")->set_list_index(p.top_bottom);
}

bool save_marks(album_window& w)
{
    const int type = w.chosen_mark_kind();
    QString* line = preference_line(type);
    if (line == nullptr)
        return false;
    // The lengths go in as they stand; a "," would split the line, so that the fields
    // after it would be read back as other values.
    for (const auto& [name, caption] : {std::pair{"opa_dia", "opalabel6"}, std::pair{"s_margin", "opalabel1"},
                                        std::pair{"t_margin", "opalabel2"}, std::pair{"w_margin", "opalabel3"}}) {
        if (w.text_field(name)->text().contains(u',')) {
            ui::message(QString(w.label(caption)->text()).replace("&&", "&") + " must be a number.");
            return false;
        }
    }
    mark_preferences p;
    p.opa_dia = w.text_field("opa_dia")->text();
    p.s_margin = w.text_field("s_margin")->text();
    p.t_margin = w.text_field("t_margin")->text();
    p.w_margin = w.text_field("w_margin")->text();
    p.left_right = std::max(0, w.popup("left_right")->list_index());
    p.top_bottom = std::max(0, w.popup("top_bottom")->list_index());
    // The lengths are in the unit their labels show (the preferred unit when the window
    // opened), whatever another window has made the preferred unit since.
    const QString saved = mark_line(p, w.cunit);
    QString lines[3] = {core::opa_pref_1, core::opa_pref_2, core::opa_pref_3};
    lines[type - 1] = saved;
    if (core::opa_pref_file.isEmpty() ||
        !dialogs::write_text_file(core::opa_pref_file, mark_preferences_text(lines[0], lines[1], lines[2]))) {
        ui::message("Unable to save OPA Preferences");
        return false;
    }
    *line = saved;
    ui::message("REGISTRATION MARKS preferences saved.");
    return true;
}

void ex_pages_changed(album_window& w)
{
    auto* pages = w.text_field("ex_pages");
    if (pages->text().startsWith('a', Qt::CaseInsensitive) && pages->text() != "All")
        pages->set_text("All");
}

} // namespace album_ui
