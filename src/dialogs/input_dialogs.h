#pragma once
// The small dialogs that hand one text back to their caller through a
// program-wide value: the caller stores the starting text, shows the dialog with
// ui::run_modal and reads the value back. OK stores the edited text; CANCEL and
// the close box leave the value as it was.
#include <QStringList>

#include "ui/ui.h"

namespace dialogs {

/// "Text Input": edits `input_text`, with a bracket check and a file-path picker.
class get_input : public ui::window {
public:
    get_input();
    static const std::vector<ui::control_record>& layout();

    ui::text_area* TextArea1() const { return text_area("TextArea1"); }
    ui::push_button* PushButton1() const { return push_button("PushButton1"); }
    ui::push_button* PushButton2() const { return push_button("PushButton2"); }
    ui::check_box* brackets() const { return check_box("brackets"); }
    ui::push_button* PushButton3() const { return push_button("PushButton3"); }

    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();

protected:
    void wire() override;
    void Event_Open() override;
};

/// "Variable Input Form": fills in the "{name}" variables of `variables_text`.
class get_variables : public ui::window {
public:
    get_variables();
    static const std::vector<ui::control_record>& layout();

    ui::list_box* var_list() const { return list_box("var_list"); }
    ui::text_area* TextArea1() const { return text_area("TextArea1"); }
    ui::push_button* PushButton1() const { return push_button("PushButton1"); }
    ui::push_button* PushButton2() const { return push_button("PushButton2"); }

    /// The distinct names, in the order of their first appearance; entry i is row i.
    QStringList v;

    bool var_list_CellClick(int row, int column);
    /// Each cell's left and top edge in a quarter-point black line: the list's grid.
    bool var_list_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    void PushButton1_Action();
    void PushButton2_Action();

protected:
    void wire() override;
    void Event_Open() override;
};

/// "User Text": edits `user_text`.
class get_user_input : public ui::window {
public:
    get_user_input();
    static const std::vector<ui::control_record>& layout();

    ui::push_button* PushButton1() const { return push_button("PushButton1"); }
    ui::text_area* input_string() const { return text_area("input_string"); }
    ui::push_button* PushButton2() const { return push_button("PushButton2"); }

    void PushButton1_Action();
    void PushButton2_Action();

protected:
    void wire() override;
    void Event_Open() override;
};

/// The "User Text" dialog's one instance: the open one, or a new one made and opened
/// (its open step reads `user_text`). OK and CANCEL close it, so each showing is new.
get_user_input* get_user_input_instance();
/// The "Text Input" dialog's one instance, made and opened (reading `input_text`) when none is.
get_input* get_input_instance();
/// The "Variable Input Form"'s one instance, made and opened (reading `variables_title` and
/// `variables_text`) when none is.
get_variables* get_variables_instance();

/// The variable names of a text: for every "{" that a "}" follows, the text
/// between it and the first "}" after it; each name once, in order of first
/// appearance. A "{" with no "}" after it starts no variable.
QStringList variable_names(const QString& text);

/// The text with every variable, braces included, replaced by the value of its
/// name (`values[i]` belongs to `names[i]`); values are put in unchanged and not
/// searched again.
QString fill_variables(const QString& text, const QStringList& names, const QStringList& values);

/// True when the text holds as many "(" as ")".
bool brackets_balanced(const QString& text);

/// The start window's WAIT and INFO conversion of a typed message for a script
/// line: every line feed and carriage return becomes "|", then each "||" "|".
QString message_to_script_line(const QString& text);

} // namespace dialogs
