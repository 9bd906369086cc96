#include "album_window/album_preferences.h"

#include "album_window/album_window.h"
#include "core/program_state.h"
#include "core/units.h"
#include "dialogs/defaults_file.h"

namespace album_ui {

namespace {

const char* const length_fields[] = {"opa_dia", "s_margin", "t_margin", "w_margin"};

QString unit_name()
{
    return core::pref_unit.isEmpty() ? QStringLiteral("mm") : core::pref_unit;
}

// A stored length: a number, then the unit it was saved in (or none).
bool stored_length(const QString& text)
{
    QString number = text.trimmed();
    if (number.size() > 2 && core::is_unit_word(number.right(2)))
        number.chop(2);
    bool ok = false;
    number.trimmed().toDouble(&ok);
    return ok;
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

std::optional<mark_preferences> parse_mark_line(const QString& line)
{
    const QStringList f = line.split(',');
    if (f.size() != 7)
        return std::nullopt;
    for (int i = 1; i <= 4; ++i)
        if (!stored_length(f[i]))
            return std::nullopt;
    bool lr_ok = false, tb_ok = false;
    const int lr = f[5].trimmed().toInt(&lr_ok);
    const int tb = f[6].trimmed().toInt(&tb_ok);
    if (!lr_ok || !tb_ok || lr < 0 || lr > 2 || tb < 0 || tb > 2)
        return std::nullopt;
    return mark_preferences{f[1].trimmed(), f[2].trimmed(), f[3].trimmed(), f[4].trimmed(), lr, tb};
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

int chosen_type(const album_window& w)
{
    for (int i = 0; i < 4; ++i)
        if (w.radio_button("opa_cnc", i)->value())
            return i;
    return 0;
}

} // namespace

void attach_length_rule(ui::text_field* field)
{
    field->on_text_change = [field] {
        const QString text = field->text();
        if (text.size() >= 2 && core::is_unit_word(text.right(2)))
            field->set_text(core::convert_measure_text(text)); // runs this handler once more
    };
}

void wire_marks_tab(album_window& w)
{
    // The four mark lengths, and the lengths of the layout that no other rule converts.
    for (const char* name : length_fields)
        attach_length_rule(w.text_field(name));
    for (const char* name : {"rows", "columns", "gutter_x", "gutter_y", "left_margin", "top_margin", "desc_margin",
                             "extend_image"})
        attach_length_rule(w.text_field(name));
    w.push_button("save_opa_button")->on_action = [&w] { save_marks(w); };
    w.text_field("ex_pages")->on_text_change = [&w] { ex_pages_changed(w); };
}

void mark_type_chosen(album_window& w)
{
    const int type = chosen_type(w);
    for (const char* name : length_fields)
        w.text_field(name)->setEnabled(true);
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
        load_marks(w);
        w.push_button("save_opa_button")->setEnabled(true);
        w.text_field("ex_pages")->setEnabled(true);
    }
    // The captions and unit labels keep the state the tab is laid out with.
}

void load_marks(album_window& w)
{
    const int type = chosen_type(w);
    const QString* line = preference_line(type);
    if (line == nullptr)
        return;
    w.label("opalabel6")->set_text(first_length_caption(type));
    w.label("opalabel1")->set_text("Side Margin");
    w.label("opalabel2")->set_text("Top & Bottom Margin"); // a label shows "&" as typed
    w.label("opalabel3")->set_text(fourth_length_caption(type));
    std::optional<mark_preferences> saved;
    if (!line->isEmpty()) {
        saved = parse_mark_line(*line);
        // A damaged line is said once and left in place: the file keeps it until the
        // user saves this type again.
        if (!saved)
            ui::message(damaged_mark_preferences);
    }
    const mark_preferences p = saved ? *saved : default_marks(type);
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
    const int type = chosen_type(w);
    QString* line = preference_line(type);
    if (line == nullptr)
        return false;
    // A length that is no number would spoil its line (a "," splits it in two).
    for (const auto& [name, caption] : {std::pair{"opa_dia", "opalabel6"}, std::pair{"s_margin", "opalabel1"},
                                        std::pair{"t_margin", "opalabel2"}, std::pair{"w_margin", "opalabel3"}}) {
        bool ok = false;
        w.text_field(name)->text().trimmed().toDouble(&ok);
        if (!ok) {
            ui::message(QString(w.label(caption)->text()).replace("&&", "&") + " must be a number.");
            return false;
        }
    }
    mark_preferences p;
    p.opa_dia = w.text_field("opa_dia")->text().trimmed();
    p.s_margin = w.text_field("s_margin")->text().trimmed();
    p.t_margin = w.text_field("t_margin")->text().trimmed();
    p.w_margin = w.text_field("w_margin")->text().trimmed();
    p.left_right = std::max(0, w.popup("left_right")->list_index());
    p.top_bottom = std::max(0, w.popup("top_bottom")->list_index());
    const QString saved = mark_line(p, unit_name());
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
