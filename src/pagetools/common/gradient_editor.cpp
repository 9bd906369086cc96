#include "pagetools/common/gradient_editor.h"

#include "ui/controls.h"
#include "ui/window.h"

namespace pagetools {

std::vector<ui::control_record> gradient_editor::rows(int left, int top, const QString& tab)
{
    using ui::kind;
    using ui::record;
    return {
        record(kind::list_box, "gradient_list", left, top, 170, 100)
            .columns(2, "110,55")
            .caption("Color\tLoc")
            .hidden()
            .inside(tab),
        record(kind::push_button, "gr_add", left + 176, top, 26, 22).caption("+").hidden().inside(tab),
        record(kind::push_button, "gr_del", left + 176, top + 26, 26, 22).caption("-").hidden().inside(tab),
        record(kind::push_button, "PushButton3", left + 176, top + 52, 26, 22).caption("C").hidden().inside(tab),
        record(kind::check_box, "linear", left, top + 106, 66, 20).caption("Linear").inside(tab),
        record(kind::check_box, "radial", left + 68, top + 106, 66, 20).caption("Radial").inside(tab),
        record(kind::label, "ang_label", left + 136, top + 106, 48, 20).caption("Angle").hidden().inside(tab),
        record(kind::popup_menu, "ang_menu", left + 186, top + 106, 56, 20)
            .items({"0", "90", "180", "270"})
            .selected(0)
            .hidden()
            .inside(tab),
        record(kind::text_field, "ang_rad", left + 186, top + 106, 56, 22).caption("0").hidden().inside(tab),
        record(kind::text_field, "gradient_box", left, top + 130, 10, 10).hidden().inside(tab),
    };
}

gradient_editor::gradient_editor(ui::window& window, style s, std::function<QString()> colour)
    : w_(window), style_(std::move(s)), colour_(std::move(colour))
{
    w_.push_button("gr_add")->on_action = [this] { add_stop(); };
    w_.push_button("gr_del")->on_action = [this] { remove_stop(); };
    w_.push_button("PushButton3")->on_action = [this] { clear(); };
    linear()->on_action = [this] { linear_Action(); };
    radial()->on_action = [this] { radial_Action(); };
    ang_menu()->on_change = [this] {
        if (linear()->value())
            ang_rad()->set_text(ang_menu()->text());
    };
    list()->on_cell_click = [this](int row, int column, int, int) {
        if (column != 1)
            return false;
        list()->edit_cell(row, column);
        return true;
    };
    list()->on_cell_text_change = [this](int, int) { list_to_box(); };
    box()->on_text_change = [this] { box_to_list(); };
}

ui::list_box* gradient_editor::list() const
{
    return w_.list_box("gradient_list");
}
ui::check_box* gradient_editor::linear() const
{
    return w_.check_box("linear");
}
ui::check_box* gradient_editor::radial() const
{
    return w_.check_box("radial");
}
ui::popup_menu* gradient_editor::ang_menu() const
{
    return w_.popup("ang_menu");
}
ui::text_field* gradient_editor::ang_rad() const
{
    return w_.text_field("ang_rad");
}
ui::text_field* gradient_editor::box() const
{
    return w_.text_field("gradient_box");
}

void gradient_editor::show(bool visible)
{
    list()->setVisible(visible);
    for (const char* name : {"gr_add", "gr_del", "PushButton3"})
        w_.push_button(name)->setVisible(visible);
}

gradient_stops gradient_editor::stops() const
{
    gradient_stops out;
    for (int r = 0; r < list()->row_count(); ++r)
        out.push_back({list()->cell(r, 0), list()->cell(r, 1)});
    return out;
}

void gradient_editor::set_stops(const gradient_stops& stops)
{
    list()->delete_all_rows();
    for (const gradient_stop& s : stops)
        list()->add_row(QStringList{s.colour, s.loc});
    list_to_box();
}

void gradient_editor::add_stop()
{
    gradient_stops s = stops();
    s.push_back({colour_(), QString()});
    spread_stops(s, QStringLiteral("1"));
    set_stops(s);
    // Two stops make a gradient: it runs along the line unless one was chosen.
    if (s.size() >= 2 && !linear()->value() && !radial()->value())
        linear()->set_value(true);
}

void gradient_editor::remove_stop()
{
    gradient_stops s = stops();
    if (s.empty())
        return;
    const int row = list()->list_index();
    s.erase(s.begin() + (row >= 0 && row < int(s.size()) ? row : int(s.size()) - 1));
    spread_stops(s, QStringLiteral("1.00"));
    set_stops(s);
}

void gradient_editor::clear()
{
    set_stops({});
}

void gradient_editor::linear_Action()
{
    const bool on = linear()->value();
    if (on) {
        radial()->set_value(false);
        w_.label("ang_label")->set_text(QStringLiteral("Angle"));
        ang_menu()->set_list_index(0);
        ang_rad()->set_text(ang_menu()->text());
    }
    w_.label("ang_label")->setVisible(on || radial()->value());
    ang_menu()->setVisible(on);
    ang_rad()->setVisible(!on && radial()->value());
}

void gradient_editor::radial_Action()
{
    const bool on = radial()->value();
    if (on) {
        linear()->set_value(false);
        w_.label("ang_label")->set_text(QStringLiteral("Radius"));
        ang_menu()->set_list_index(0); // the radius is set last, after the menu's reset
        ang_rad()->set_text(style_.radial_default);
    }
    w_.label("ang_label")->setVisible(on || linear()->value());
    ang_rad()->setVisible(on);
    ang_menu()->setVisible(!on && linear()->value());
}

void gradient_editor::list_to_box()
{
    if (syncing_)
        return;
    syncing_ = true;
    box()->set_text(stops_text(stops(), style_.rows, style_.fields));
    syncing_ = false;
}

void gradient_editor::box_to_list()
{
    if (syncing_)
        return;
    syncing_ = true;
    list()->delete_all_rows();
    for (const gradient_stop& s : parse_stops(box()->text(), style_.rows, style_.fields))
        list()->add_row(QStringList{s.colour, s.loc});
    syncing_ = false;
}

} // namespace pagetools
