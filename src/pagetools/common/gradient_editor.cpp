/*
 * Builds the control records of a gradient stop editor, wires the controls of a window made from
 * them, and keeps the stop list and a hidden text field in step. The list holds the stops being
 * edited: adding or removing one reads them into a copy, changes the copy and writes it back
 * through set_stops(), which also renews the field. Text set in the field from elsewhere refills
 * the list, and syncing_ stops the two directions from setting each other off. The type boxes
 * decide whether the angle menu or the radius field shows. The controls are looked up by name in
 * the window on each use, so the records must exist there before the constructor runs.
 */
#include "pagetools/common/gradient_editor.h"

#include <QHeaderView>
#include <algorithm>

#include "ui/controls.h"
#include "ui/list_columns.h"
#include "ui/window.h"

namespace pagetools {

std::vector<ui::control_record> gradient_editor::rows(const placement& p, const QString& tab)
{
    using ui::kind;
    using ui::record;
    // Common base of the visible rows: places a control on the tab and starts it hidden when the
    // whole editor does.
    const auto at = [&tab, &p](kind k, const QString& name, const QRect& r) {
        ui::control_record row = record(k, name, r.left(), r.top(), r.width(), r.height()).inside(tab);
        if (p.hidden)
            row.hidden();
        return row;
    };
    std::vector<ui::control_record> out;
    if (!p.caption.isEmpty())
        out.push_back(at(kind::label, p.caption_name, p.caption).caption("Gradient").align(ui::align::left));
    out.push_back(at(kind::push_button, "PushButton3", p.clear).caption("C"));
    out.push_back(at(kind::push_button, p.add_name, p.add).caption("+"));
    out.push_back(at(kind::push_button, p.del_name, p.del).caption("-"));
    // The first column takes 110 and the second what is left: a list 260 wide gives "110,150".
    out.push_back(at(kind::list_box, "gradient_box", p.list).columns(2, QString("110,%1").arg(p.list.width() - 110))
                      .caption("Color\tLoc"));
    out.push_back(at(kind::check_box, "linear", p.linear).caption("Linear"));
    out.push_back(at(kind::check_box, "Radial", p.radial).caption("Radial"));
    // The angle row starts hidden whatever `p.hidden` says, as it depends on the type boxes;
    // show_angle_row() brings it up.
    out.push_back(at(kind::label, "ang_rad_label", p.ang_label).caption("Angle").align(ui::align::left).hidden());
    out.push_back(at(kind::text_field, "ang_rad", p.ang_rad).caption("0").align(ui::align::right).hidden());
    out.push_back(at(kind::popup_menu, "ang_menu", p.ang_menu).items({"0", "90", "180", "270"}).selected(0).hidden());
    // The stops as the record holds them, for the settings table.
    out.push_back(record(kind::text_field, "gradient_stops", p.list.left(), p.list.top(), 10, 10).hidden().inside(tab));
    return out;
}

// The name must be among `rows`, since the search result is dereferenced unchecked; a caption with
// an empty place, for one, has no row. The reference points into `rows` and lasts no longer than
// that vector.
const ui::control_record& gradient_editor::row(const std::vector<ui::control_record>& rows, const QString& name)
{
    return *std::find_if(rows.begin(), rows.end(), [&name](const ui::control_record& r) { return r.name == name; });
}

// An empty caption place leaves caption_name_ empty, which tells show() that there is no label to
// look up. The handlers capture `this`, so the editor must stay at its address for as long as the
// controls can call them.
gradient_editor::gradient_editor(ui::window& window, style s, const placement& where, std::function<QString()> colour)
    : w_(window), style_(std::move(s)), caption_name_(where.caption.isEmpty() ? QString() : where.caption_name),
      add_name_(where.add_name), del_name_(where.del_name), colour_(std::move(colour))
{
    w_.push_button(add_name_)->on_action = [this] { add_stop(); };
    w_.push_button(del_name_)->on_action = [this] { remove_stop(); };
    w_.push_button("PushButton3")->on_action = [this] { clear(); };
    linear()->on_action = [this] { linear_Action(); };
    radial()->on_action = [this] { radial_Action(); };
    ang_menu()->on_change = [this] { ang_menu_Change(); };
    list()->on_cell_click = [this](int row, int column, int, int) { return cell_click(row, column); };
    list()->on_cell_text_change = [this](int, int) { list_to_box(); };
    list()->show_thin_grid();
    // The user does not resize the columns: "Color" keeps its width, "Loc" the rest.
    list()->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); // also while every stop shows
    box()->on_text_change = [this] { box_to_list(); };
}

// The field holds the number for both gradient types, so the chosen angle is copied there even
// while the field is hidden.
void gradient_editor::ang_menu_Change()
{
    ang_rad()->set_text(ang_menu()->text());
}

bool gradient_editor::cell_click(int row, int column)
{
    return ui::location_cell_click(*list(), row, column);
}

// Replaces five of the handlers the constructor set. "+", "-" and the two that keep list and field
// in step stay with the editor, so stops remain synchronised whoever answers the other controls.
void gradient_editor::bind(std::function<void()> clear, std::function<void()> linear_action,
                           std::function<void()> radial_action, std::function<void()> angle_change,
                           std::function<bool(int, int)> cell_click)
{
    w_.push_button("PushButton3")->on_action = std::move(clear);
    linear()->on_action = std::move(linear_action);
    radial()->on_action = std::move(radial_action);
    ang_menu()->on_change = std::move(angle_change);
    list()->on_cell_click = [click = std::move(cell_click)](int row, int column, int, int) {
        return click(row, column);
    };
}

ui::list_box* gradient_editor::list() const
{
    return w_.list_box("gradient_box");
}
ui::check_box* gradient_editor::linear() const
{
    return w_.check_box("linear");
}
ui::check_box* gradient_editor::radial() const
{
    return w_.check_box("Radial");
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
    return w_.text_field("gradient_stops");
}

void gradient_editor::show(bool visible)
{
    list()->setVisible(visible);
    for (const QString& name : {add_name_, del_name_, QStringLiteral("PushButton3")})
        w_.push_button(name)->setVisible(visible);
    if (!caption_name_.isEmpty())
        w_.label(caption_name_)->setVisible(visible);
    linear()->setVisible(visible);
    radial()->setVisible(visible);
    if (visible) {
        show_angle_row();
    } else {
        // Hidden one by one: show_angle_row() goes by the ticks alone and would show the row again
        // under a ticked box.
        w_.label("ang_rad_label")->setVisible(false);
        ang_menu()->setVisible(false);
        ang_rad()->setVisible(false);
    }
}

// The angle menu for a linear gradient, the radius field for a radial one, the label
// with either; nothing with neither.
void gradient_editor::show_angle_row()
{
    const bool lin = linear()->value(), rad = radial()->value();

    w_.label("ang_rad_label")->setVisible(lin || rad);
    ang_menu()->setVisible(lin);
    // Linear wins should both boxes be ticked: the menu shows and the field stays hidden.
    ang_rad()->setVisible(!lin && rad);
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

void gradient_editor::allow_types(std::size_t stops, bool angle)
{
    std::vector<QWidget*> controls = {linear(), radial()};
    if (angle) {
        controls.push_back(ang_menu());
        controls.push_back(ang_rad());
    }
    // `stops` is the count after the change. The enabled state is read before the loop below
    // alters it: going from one stop to two finds both boxes disabled and ticks "Linear", while a
    // third stop leaves the user's choice alone.
    if (stops > 1) {
        if (!linear()->isEnabled() && !radial()->isEnabled())
            linear()->set_value(true);
    } else {
        linear()->set_value(false);
        radial()->set_value(false);
    }
    for (QWidget* c : controls)
        c->setEnabled(stops > 1);
}

void gradient_editor::add_stop()
{
    // Read first, because set_stops() empties the list before refilling it.
    const int selected = list()->list_index();
    gradient_stops s = stops();
    s.push_back({colour_(), QString()});
    allow_types(s.size(), true);
    spread_stops(s, QStringLiteral("1"));
    set_stops(s);
    // The stop is added at the end: the stop selected before stays selected.
    if (selected >= 0)
        list()->set_list_index(selected);
}

void gradient_editor::remove_stop()
{
    const int row = list()->list_index();
    gradient_stops s = stops();
    if (row < 0 || row >= int(s.size()))
        return; // no stop selected: nothing to remove
    s.erase(s.begin() + row);
    allow_types(s.size(), false);
    spread_stops(s, QStringLiteral("1.00"));
    set_stops(s);
    // With three stops and the first removed, two remain and row 1 is selected. An emptied list
    // has no row to select.
    if (!s.empty())
        list()->set_list_index(int(s.size()) - 1); // "-" again removes the last stop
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
        w_.label("ang_rad_label")->set_text(QStringLiteral("Angle"));
        // The menu goes to its first row before its text is copied, so the field gets that row's
        // angle and not the one chosen earlier.
        ang_menu()->set_list_index(0);
        ang_rad()->set_text(ang_menu()->text());
    }
    // Acts only when the box was just unticked and the other is off too; after a tick it returns
    // at once.
    angle_off();
    show_angle_row();
}

void gradient_editor::radial_Action()
{
    const bool on = radial()->value();
    if (on) {
        linear()->set_value(false);
        w_.label("ang_rad_label")->set_text(QStringLiteral("Radius"));
        ang_menu()->set_list_index(0); // the radius is set last, after the menu's reset
        ang_rad()->set_text(style_.radial_default);
        ang_rad()->setEnabled(true);
    }
    angle_off();
    show_angle_row();
}

void gradient_editor::angle_off()
{
    if (!style_.clears_angle || linear()->value() || radial()->value())
        return;
    ang_rad()->set_text(QString());
    ang_menu()->set_list_index(0); // a menu on another angle writes "0" again
}

void gradient_editor::list_to_box()
{
    if (syncing_)
        return;
    // Setting the text can call box_to_list() through the field's change handler; the flag makes
    // that call return, so the list is not rebuilt from its own text.
    syncing_ = true;
    box()->set_text(stops_text(stops(), style_.rows, style_.fields));
    syncing_ = false;
}

void gradient_editor::box_to_list()
{
    if (syncing_)
        return;
    // Held over the whole refill: a cell change reported midway would otherwise write a
    // half-filled list back over the text being read.
    syncing_ = true;
    list()->delete_all_rows();
    for (const gradient_stop& s : parse_stops(box()->text(), style_.rows, style_.fields))
        list()->add_row(QStringList{s.colour, s.loc});
    syncing_ = false;
}

} // namespace pagetools
