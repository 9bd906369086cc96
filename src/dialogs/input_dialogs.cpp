/*
 * Fills three dialogs from shared values in core as they open, and writes the edited text back
 * when OK is pressed. Each constructor hands its window settings and its table of controls to
 * build, wire ties the controls to their handlers, and Event_Open loads the starting text. The
 * variable form also uses the text dialog to edit a single value, passing it through
 * core::input_text, so whatever that held before is overwritten. Its text is scanned for braces
 * twice, by variable_names on opening and by fill_variables on OK, and the two scans must agree on
 * what a name is.
 */
#include "dialogs/input_dialogs.h"

#include <QDir>
#include <QHeaderView>
#include <QTextCursor>

#include "core/file_types.h"
#include "core/program_state.h"
#include "ui/list_columns.h"

namespace dialogs {

using ui::kind;
using ui::record;

// ----- get_input ---------------------------------------------------------------------

get_input::get_input()
{
    build({.title = "Text Input", .width = 490, .height = 226, .minimise_box = false, .visible = false}, layout());
}

const std::vector<ui::control_record>& get_input::layout()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The header's accessors look controls up by these same name strings, so a row and its
    // accessor have to be renamed together.
    static const std::vector<ui::control_record> rows = {
        record(kind::text_area, "TextArea1", 20, 20, 450, 150),
        record(kind::push_button, "PushButton1", 390, 182, 80, 20).caption("OK"),
        record(kind::push_button, "PushButton2", 289, 182, 80, 20).caption("CANCEL"),
        record(kind::check_box, "brackets", 20, 182, 136, 20).caption("Validate Brackets").ticked(),
        record(kind::push_button, "PushButton3", 180, 182, 80, 20).caption("File Path"),
    };
    return rows;
}

void get_input::wire()
{
    PushButton1()->on_action = [this] { PushButton1_Action(); };
    PushButton2()->on_action = [this] { PushButton2_Action(); };
    PushButton3()->on_action = [this] { PushButton3_Action(); };
    TextArea1()->hide_selection_without_focus();
}

void get_input::Event_Open()
{
    TextArea1()->set_text(core::input_text);
}

bool brackets_balanced(const QString& text)
{
    // Compares counts only, not order or nesting: "(a" gives 1 against 0 and is refused, "(a)(b)"
    // gives 2 against 2, and a text without brackets gives 0 against 0 and is accepted.
    return text.count('(') == text.count(')');
}

void get_input::PushButton1_Action()
{
    const QString text = TextArea1()->text();
    // The count matters only while the box is ticked, as it is at first. On a mismatch the early
    // return keeps the dialog open with the typed text in place and core::input_text unchanged.
    if (brackets()->value() && !brackets_balanced(text)) {
        ui::message("Brackets are not balanced.");
        return;
    }
    core::input_text = text;
    close();
}

void get_input::PushButton2_Action()
{
    close();
}

void get_input::PushButton3_Action()
{
    const auto& pdf = core::pdf_file_type();
    QStringList extensions;
    // The first character of each extension is dropped before it goes into the picker's type list.
    for (const QString& e : pdf.extension_list())
        extensions << e.mid(1);
    const QStringList chosen = ui::open_files({.types = {{pdf.name, extensions}}, .own_folder = true});
    if (chosen.isEmpty())
        return;
    // Only the first chosen file is used. On Windows this turns "/" into "\"; where "/" is the
    // native separator the path stays as it is.
    const QString path = QDir::toNativeSeparators(chosen.first());
    QTextCursor cursor = TextArea1()->textCursor();
    const int start = cursor.selectionStart();
    const int length = cursor.selectionEnd() - start;
    const QString text = TextArea1()->text();
    // The path takes the place of the selection, or goes in at the cursor when nothing is
    // selected, as start and end are then equal. With "ab cd" and "cd" selected, start is 3 and
    // length 2, giving "ab " plus the path. Only the text area changes here; core::input_text
    // waits for OK.
    TextArea1()->set_text(text.left(start) + path + text.mid(start + length));
}

// ----- get_variables -------------------------------------------------------------------

get_variables::get_variables()
{
    build({.title = "Variable Input Form", .width = 600, .height = 294, .visible = false, .resizable = true}, layout());
}

const std::vector<ui::control_record>& get_variables::layout()
{
    static const std::vector<ui::control_record> rows = {
        // Made in the order the keyboard goes: the list first, then the text, OK and Cancel.
        record(kind::list_box, "var_list", 107, 96, 387, 141).columns(2, "80,*").caption("Key\tValue"),
        record(kind::text_area, "TextArea1", 107, 20, 387, 64).locked(),
        record(kind::push_button, "PushButton1", 414, 254, 80, 20).caption("OK"),
        record(kind::push_button, "PushButton2", 322, 254, 80, 20).caption("Cancel"),
    };
    return rows;
}

void get_variables::wire()
{
    var_list()->on_cell_click = [this](int row, int column, int, int) { return var_list_CellClick(row, column); };
    var_list()->on_cell_background_paint = [this](QPainter& g, int row, int column, const QRect& cell) {
        return var_list_CellBackgroundPaint(g, row, column, cell);
    };
    var_list()->setShowGrid(false); // the cells draw their own lines
    // Key keeps its 80 pixels and Value the rest: the user sizes no column.
    var_list()->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    PushButton1()->on_action = [this] { PushButton1_Action(); };
    PushButton2()->on_action = [this] { PushButton2_Action(); };
}

bool get_variables::var_list_CellBackgroundPaint(QPainter& g, int, int, const QRect& cell)
{
    return ui::paint_cell_hairlines(g, cell);
}

QStringList variable_names(const QString& text)
{
    QStringList names;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf('{', from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf('}', open + 1);
        if (close < 0)
            break;
        // The name runs to the first "}", so a second "{" before it is part of the name: "{a{b}"
        // gives "a{b". "{}" gives an empty name, which is listed like any other.
        const QString name = text.mid(open + 1, close - open - 1);
        if (!names.contains(name))
            names << name;
        // Searching on from the "}" cannot find the same "{" again, so the loop always moves
        // forward. "{a}-{b}{a}" gives a, then b, and the second a is skipped as already listed.
        from = close;
    }
    return names;
}

QString fill_variables(const QString& text, const QStringList& names, const QStringList& values)
{
    QString result;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf('{', from);
        // A missing "{" also sets close to -1, so both ways of running out of variables leave
        // through the one exit below, which copies the rest of the text unchanged.
        const qsizetype close = open < 0 ? -1 : text.indexOf('}', open + 1);
        if (close < 0) {
            result += text.mid(from);
            return result;
        }
        result += text.mid(from, open - from);
        const qsizetype at = names.indexOf(text.mid(open + 1, close - open - 1));
        // A name that is not listed, or has no value at its index, adds nothing, so its braces and
        // name vanish from the result. With a=1 and b empty, "x{a}y{b}z" becomes "x1yz".
        if (at >= 0 && at < values.size())
            result += values[at];
        from = close + 1;
    }
}

void get_variables::Event_Open()
{
    frame()->setWindowTitle(core::variables_title);
    TextArea1()->set_text(core::variables_text);
    v.clear();
    // Rows and names are added in the same pass, which keeps v[i] and row i together; the OK
    // handler depends on that pairing. Each value starts out empty.
    for (const QString& name : variable_names(core::variables_text)) {
        var_list()->add_row(QStringList{name, QString()});
        v << name;
    }
}

bool get_variables::var_list_CellClick(int row, int column)
{
    if (column == 0) {
        // The value has to be in core::input_text before the instance is asked for, because the
        // text dialog reads it while opening.
        core::input_text = var_list()->cell(row, 1);
        ui::run_modal(*get_input_instance());
        // Runs after CANCEL too: input_text then still holds the cell's own value, so the cell
        // keeps its text.
        var_list()->set_cell(row, 1, core::input_text);
    } else {
        var_list()->edit_cell(row, 1);
    }
    return false;
}

void get_variables::PushButton1_Action()
{
    QStringList values;
    for (int row = 0; row < v.size(); ++row)
        values << var_list()->cell(row, 1);
    // Works from the stored text, not from the locked text area. A value left blank removes its
    // variable, and braces inside a typed value stay as typed, since inserted values are not
    // scanned.
    core::variables_text = fill_variables(core::variables_text, v, values);
    close();
}

void get_variables::PushButton2_Action()
{
    close();
}

// ----- get_user_input ------------------------------------------------------------------

get_user_input::get_user_input()
{
    // Closed by OK or CANCEL only, so every close is one of the two.
    build({.title = "User Text", .width = 394, .height = 164, .minimise_box = false, .close_box = false,
           .visible = false},
          layout());
}

const std::vector<ui::control_record>& get_user_input::layout()
{
    static const std::vector<ui::control_record> rows = {
        record(kind::push_button, "PushButton1", 294, 111, 80, 20).caption("OK").default_button(),
        record(kind::text_area, "input_string", 20, 20, 354, 79).align(ui::align::centre),
        record(kind::push_button, "PushButton2", 202, 111, 80, 20).caption("CANCEL"),
    };
    return rows;
}

void get_user_input::wire()
{
    PushButton1()->on_action = [this] { PushButton1_Action(); };
    PushButton2()->on_action = [this] { PushButton2_Action(); };
    input_string()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    input_string()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    input_string()->hide_selection_without_focus();
}

void get_user_input::Event_Open()
{
    input_string()->set_text(core::user_text);
}

void get_user_input::PushButton1_Action()
{
    // Stored exactly as typed with no check, so an empty box stores an empty text.
    core::user_text = input_string()->text();
    close();
}

void get_user_input::PushButton2_Action()
{
    close();
}

get_user_input* get_user_input_instance()
{
    return ui::instance<get_user_input>();
}

get_input* get_input_instance()
{
    return ui::instance<get_input>();
}

get_variables* get_variables_instance()
{
    return ui::instance<get_variables>();
}

QString message_to_script_line(const QString& text)
{
    QString line = text;
    line.replace('\n', '|');
    line.replace('\r', '|');
    // A Windows line end has become "||" by now and shrinks to one "|": "a\r\nb" gives "a|b". The
    // replacement makes a single pass and does not look again at what it wrote, so "a\r\n\r\nb"
    // becomes "a||||b" and ends as "a||b". A "||" the user typed is shortened as well.
    line.replace("||", "|");
    return line;
}

} // namespace dialogs
