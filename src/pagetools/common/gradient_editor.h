#pragma once
// The gradient list editor the text and shapes windows share: a list of colour stops
// ("Color", "Loc") with its buttons "+" (adds the colour chosen now), "-" (removes the
// selected stop) and "C" (clears the list), the "Linear" and "Radial" boxes, and the
// angle menu or the radius field. The stops are kept in a hidden text field,
// "gradient_box", in the text of the window's record, so the settings table reads and
// a replay sets them like any other field.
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
    };

    /// The editor's rows, at (left, top) on `tab`, about 245 by 150 points.
    static std::vector<ui::control_record> rows(int left, int top, const QString& tab);

    /// Wires the editor's controls in `window`; `colour` gives the colour "+" adds.
    gradient_editor(ui::window& window, style s, std::function<QString()> colour);

    /// Shows or hides the whole editor.
    void show(bool visible);
    gradient_stops stops() const;

    void add_stop();
    void remove_stop();
    void clear();
    void linear_Action();
    void radial_Action();

    ui::list_box* list() const;
    ui::check_box* linear() const;
    ui::check_box* radial() const;
    ui::popup_menu* ang_menu() const;
    ui::text_field* ang_rad() const;
    ui::text_field* box() const; // the hidden "gradient_box"

private:
    void list_to_box();
    void box_to_list();
    void set_stops(const gradient_stops& stops);

    ui::window& w_;
    style style_;
    std::function<QString()> colour_;
    bool syncing_ = false;
};

} // namespace pagetools
