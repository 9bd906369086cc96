#pragma once
// The gradient list editor the text and shapes windows share: a list of colour stops
// ("Color", "Loc") with its buttons "+" (adds the colour chosen now), "-" (removes the
// selected stop) and "C" (clears the list), the "Linear" and "Radial" boxes, and the
// angle menu or the radius field. The list is "gradient_box"; its stops are also kept
// in a hidden text field, "gradient_stops", in the text of the window's record, so the
// settings table reads and a replay sets them like any other field.
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

#include "pagetools/common/paint.h"
#include "ui/control_record.h"

namespace ui {
class window;
class list_box;
class check_box;
class popup_menu;
class text_field;
class label;
} // namespace ui

namespace pagetools {

class gradient_editor {
public:
    struct style {
        QChar rows, fields;     // the record's separators
        QString radial_default; // the radius factor "Radial" puts in
        // With neither box ticked the angle or radius is emptied and the angle menu
        // set back to its first row (which writes its angle again), not only hidden.
        bool clears_angle = false;
    };

    /// Where the editor's controls stand on its window (window coordinates), and the
    /// names of its caption and of its "+" and "-" buttons, which the windows name apart.
    /// A caption with an empty place is left out.
    struct placement {
        QString caption_name, add_name, del_name;
        QRect caption, clear, add, del, list, linear, radial, ang_label, ang_rad, ang_menu;
        bool hidden = false; // the whole editor hidden as the window opens
    };

    /// The editor's rows on `tab`.
    static std::vector<ui::control_record> rows(const placement& where, const QString& tab);
    /// The row named `name` among the editor's `rows`, for a form that makes the editor's
    /// controls apart from one another.
    static const ui::control_record& row(const std::vector<ui::control_record>& rows, const QString& name);

    /// Wires the editor's controls in `window` (laid out by rows(where, ...)); `colour`
    /// gives the colour "+" adds.
    gradient_editor(ui::window& window, style s, const placement& where, std::function<QString()> colour);

    /// Shows or hides the whole editor (the angle or radius row as its boxes ask).
    void show(bool visible);
    gradient_stops stops() const;

    void add_stop();
    void remove_stop();
    void clear();
    void linear_Action();
    void radial_Action();
    /// The angle menu's row chosen: its angle goes into the angle field.
    void ang_menu_Change();
    /// A click in the stop list: a "Loc" cell opens for typing. True when handled.
    bool cell_click(int row, int column);
    /// Sends "C", the boxes, the angle menu and a click in the stop list on to the
    /// window's handlers of those controls' names.
    template <class window_type>
    void answer_through(window_type& w)
    {
        bind([&w] { w.PushButton3_Action(); }, [&w] { w.linear_Action(); }, [&w] { w.Radial_Action(); },
             [&w] { w.ang_menu_Change(); }, [&w](int row, int column) { return w.gradient_box_CellClick(row, column); });
    }

    ui::list_box* list() const;
    ui::check_box* linear() const;
    ui::check_box* radial() const;
    ui::popup_menu* ang_menu() const;
    ui::text_field* ang_rad() const;
    ui::text_field* box() const; // the hidden "gradient_stops"

private:
    void bind(std::function<void()> clear, std::function<void()> linear_action, std::function<void()> radial_action,
              std::function<void()> angle_change, std::function<bool(int, int)> cell_click);
    void list_to_box();
    void box_to_list();
    void set_stops(const gradient_stops& stops);

    void show_angle_row();
    /// With neither box ticked, empties the angle or radius (style.clears_angle).
    void angle_off();
    /// After a stop was added or removed: with two or more stops the boxes can be
    /// ticked ("Linear" is ticked when both were off limits), with fewer they are
    /// unticked and disabled. `angle` enables or disables the angle row with them.
    void allow_types(std::size_t stops, bool angle);

    ui::window& w_;
    style style_;
    QString caption_name_, add_name_, del_name_;
    std::function<QString()> colour_;
    bool syncing_ = false;
};

} // namespace pagetools
