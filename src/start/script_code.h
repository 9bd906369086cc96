#pragma once
// The source text of a tool's script routines, drawn up from the controls of a
// tool window: the items its write_record() adds and the body of a routine that
// reads a record line back into the controls. A developer's aid behind the start
// window's "Write" and "Load" buttons; the program never reads the text back.
#include <QStringList>
#include <vector>

namespace ui {
class window;
}

namespace start {

enum class code_kind {
    text,   // text fields, length and page-list fields
    on_off, // check boxes
    radio,  // radio buttons (on/off as well)
    menu,   // popup menus and colour pickers
    list,   // list boxes
    none,   // every other control
};

struct code_control {
    QString name;
    int index; // ui::no_index for a control that is no member of a set
    code_kind kind;
};

/// The window's controls in creation order with their kinds.
std::vector<code_control> code_controls(const ui::window& w);

/// One line per control: the statement that adds its record item; a list box
/// gives the marker line "name<TAB>R"; other controls give nothing.
QStringList write_script_code(const std::vector<code_control>& controls);

/// The reading routine: nine head lines, for each control its case line and the
/// statements that set and refresh it, then the two closing lines.
QStringList load_script_code(const std::vector<code_control>& controls);

} // namespace start
