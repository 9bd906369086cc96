/*
 * Runs the dialog that exports one database table to a text file. Text changes in the five
 * connection fields decide whether Connect is enabled; a successful connect fills the table list,
 * and the chosen row decides whether Convert is enabled. The handlers share one sql_connection,
 * db01, which stays open between connecting and exporting. The export itself is left to
 * export_table(), and its result is turned into a message.
 */
#include "pdftools/sql_export/sql_window.h"

#include <QFileInfo>

#include <cmath>

#include "core/file_types.h"
#include "core/text_helpers.h"

namespace pdftools {

// The connection object exists from the start but is not open, so the handlers can use db01
// without testing for null.
get_sql::get_sql() : db01(std::make_unique<sql_connection>())
{
    build({.title = "SQL to TSV", .width = 600, .height = 390, .visible = false, .resizable = true}, layout());
}

const std::vector<ui::control_record>& get_sql::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    // Labels in a column ending 10 pixels left of the fields; rows 30 pixels apart.
    const auto row = [](int n) { return 50 + 30 * (n - 1); };
    // Built once and shared by later calls. The names must match the strings that the accessors in
    // the header look up. row(1) is 50 and row(10) is 320, so the lowest button ends at 340 in a
    // window 390 high.
    static const std::vector<ui::control_record> rows = {
        record(kind::label, "Label1", 140, row(1), 100, 20).caption("MySQL Host").align(align::right),
        record(kind::text_field, "sql_host", 250, row(1), 104, 22).caption("127.0.0.1"),
        record(kind::label, "Label2", 140, row(2), 100, 20).caption("MySQL Port").align(align::right),
        record(kind::text_field, "sql_port", 250, row(2), 104, 22).caption("8889"),
        record(kind::label, "Label3", 140, row(4), 100, 20).caption("Username").align(align::right),
        record(kind::text_field, "sql_user", 250, row(4), 104, 22),
        record(kind::label, "Label4", 140, row(5), 100, 20).caption("Password").align(align::right),
        record(kind::text_field, "sql_pass", 250, row(5), 104, 22),
        record(kind::push_button, "connect_button", 250, row(6), 200, 20).caption("Connect to Database"),
        record(kind::popup_menu, "sql_table", 250, row(7), 200, 20),
        record(kind::label, "Label5", 140, row(7), 100, 20).caption("Table Name").align(align::right),
        record(kind::push_button, "convert_button", 250, row(8), 200, 20).caption("Convert to TSV"),
        record(kind::push_button, "close_button", 250, row(10), 200, 20).caption("Close"),
        record(kind::label, "Label6", 140, row(3), 100, 20).caption("Database").align(align::right),
        record(kind::text_field, "sql_db", 250, row(3), 200, 22),
        record(kind::push_button, "disconnect_button", 250, row(9), 200, 20).caption("Disconnect Database"),
    };
    return rows;
}

void get_sql::wire()
{
    // The user name is shown masked like the password.
    sql_user()->setEchoMode(QLineEdit::Password);
    sql_pass()->setEchoMode(QLineEdit::Password);
    sql_host()->on_text_change = [this] { sql_host_TextChange(); };
    sql_port()->on_text_change = [this] { sql_port_TextChange(); };
    sql_user()->on_text_change = [this] { sql_user_TextChange(); };
    sql_pass()->on_text_change = [this] { sql_pass_TextChange(); };
    sql_db()->on_text_change = [this] { sql_db_TextChange(); };
    connect_button()->on_action = [this] { connect_button_Action(); };
    sql_table()->on_change = [this] { sql_table_Change(); };
    convert_button()->on_action = [this] { convert_button_Action(); };
    close_button()->on_action = [this] { close_button_Action(); };
    disconnect_button()->on_action = [this] { disconnect_button_Action(); };
}

// Blanks the five fields, so the host and port given in layout() do not remain once this has run.
// If clearing a field reports a text change, connection_TextChange() still leaves Connect
// disabled, because that field is then empty.
void get_sql::Event_Open()
{
    connect_button()->setEnabled(false);
    for (ui::text_field* field : {sql_host(), sql_port(), sql_db(), sql_user(), sql_pass()})
        field->set_text("");
    disconnect_button()->setEnabled(false);
    convert_button()->setEnabled(false);
}

// Tests for empty text and nothing more: a single blank counts as filled, and an empty password
// keeps Connect disabled.
void get_sql::connection_TextChange()
{
    bool filled = true;
    for (ui::text_field* field : {sql_host(), sql_port(), sql_user(), sql_pass(), sql_db()})
        filled = filled && !field->text().isEmpty();
    connect_button()->setEnabled(filled);
}

sql_login get_sql::login() const
{
    sql_login l;
    l.host = sql_host()->text();
    const double port = core::number_value(sql_port()->text());
    // Clamping first keeps the cast within the range of int while a bad port stays bad: -5 becomes
    // -1 and 70000 stays 70000, both refused by sql_connection::connect(). 3306.9 is cut to 3306.
    l.port = std::isfinite(port) ? static_cast<int>(std::trunc(std::clamp(port, -1.0, 1e6))) : 0;
    l.user = sql_user()->text();
    l.password = sql_pass()->text();
    l.database = sql_db()->text();
    return l;
}

// Changes the controls and nothing else; the caller closes the connection itself.
void get_sql::show_disconnected()
{
    sql_table()->delete_all_rows();
    connect_button()->setEnabled(true);
    convert_button()->setEnabled(false);
    disconnect_button()->setEnabled(false);
}

void get_sql::connect_button_Action()
{
    QString error;
    if (!db01->connect(login(), error)) {
        // The list and the buttons stay as they were; the failed connection is closed.
        ui::message("Error in Database connection : " + error);
        db01->close();
        return;
    }
    ui::message("Database Connected");
    const auto tables = db01->tables(error);
    sql_table()->delete_all_rows();
    // Row 0 is a prompt, so real tables start at index 1; the tests of list_index() against 0
    // depend on it.
    sql_table()->add_row("Select a Table");
    for (const QString& table : tables.value_or(QStringList{}))
        sql_table()->add_row(table);
    sql_table()->set_list_index(0);
    // Called directly so that Convert is disabled again for the prompt row, whether or not setting
    // the index reports a change.
    sql_table_Change();
    disconnect_button()->setEnabled(true);
    // A failed listing does not undo the connection: it stays open with the prompt alone in the
    // list, and Disconnect is enabled.
    if (!tables)
        ui::message("Unable to list the tables of " + sql_db()->text() + ": " + error);
}

void get_sql::sql_table_Change()
{
    convert_button()->setEnabled(sql_table()->list_index() > 0);
}

void get_sql::convert_button_Action()
{
    // Repeats the condition that enables the button, so that the prompt's text can never be taken
    // for a table name.
    if (sql_table()->list_index() <= 0)
        return;
    const QString table = sql_table()->text();
    const QString file = ui::save_file({.types = core::text_save_types(), .default_name = table + ".txt"});
    if (file.isEmpty()) {
        db01->close(); // a cancelled export ends the connection
        return;
    }
    const tsv_export done = export_table(*db01, table, file);
    if (!done.ok) {
        ui::message("Unable to export the table " + table + ": " + done.error + "\rNo file was written.");
        return;
    }
    QString told = "Tab Separated Vaule file named " + QFileInfo(file).fileName() + " created.";
    if (done.replaced > 0)
        told += "\r" + QString::number(done.replaced) +
                (done.replaced == 1 ? " tab or line break inside a value was written as a blank."
                                    : " tabs or line breaks inside values were written as blanks.");
    ui::message(told);
}

void get_sql::disconnect_button_Action()
{
    db01->close();
    show_disconnected();
}

void get_sql::close_button_Action()
{
    // The connection has to be ended here, since db01 is otherwise closed when the window object
    // is destroyed; the second close() is the window's own.
    db01->close();
    close();
}

get_sql* get_sql_instance()
{
    return ui::instance<get_sql>();
}

} // namespace pdftools
