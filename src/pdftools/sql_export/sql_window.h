#pragma once
// "SQL to TSV": connects to a MySQL or MariaDB server, lists the tables of one database
// and writes a chosen table as a tab-separated data file for variable-data printing.
// The variable-data window opens it as a dialog; nothing comes back but the file.
#include <memory>

#include "pdftools/sql_export/sql_source.h"
#include "ui/ui.h"

namespace pdftools {

class get_sql : public ui::window {
public:
    get_sql();
    static const std::vector<ui::control_record>& layout();

    ui::label* Label1() const { return label("Label1"); }
    ui::text_field* sql_host() const { return text_field("sql_host"); }
    ui::label* Label2() const { return label("Label2"); }
    ui::text_field* sql_port() const { return text_field("sql_port"); }
    ui::label* Label3() const { return label("Label3"); }
    ui::text_field* sql_user() const { return text_field("sql_user"); }
    ui::label* Label4() const { return label("Label4"); }
    ui::text_field* sql_pass() const { return text_field("sql_pass"); }
    ui::push_button* connect_button() const { return push_button("connect_button"); }
    ui::popup_menu* sql_table() const { return popup("sql_table"); }
    ui::label* Label5() const { return label("Label5"); }
    ui::push_button* convert_button() const { return push_button("convert_button"); }
    ui::push_button* close_button() const { return push_button("close_button"); }
    ui::label* Label6() const { return label("Label6"); }
    ui::text_field* sql_db() const { return text_field("sql_db"); }
    ui::push_button* disconnect_button() const { return push_button("disconnect_button"); }

    /// Connect is possible once all five connection fields hold something; the five
    /// fields' handlers share that one body.
    void sql_host_TextChange() { connection_TextChange(); }
    void sql_port_TextChange() { connection_TextChange(); }
    void sql_user_TextChange() { connection_TextChange(); }
    void sql_pass_TextChange() { connection_TextChange(); }
    void sql_db_TextChange() { connection_TextChange(); }
    void connect_button_Action();
    void sql_table_Change();
    void convert_button_Action();
    void disconnect_button_Action();
    void close_button_Action();

    /// The connection values as the fields give them (the port: the whole number the
    /// text begins with, 0 when none).
    sql_login login() const;
    const sql_connection& connection() const { return *db01; }

protected:
    void wire() override;
    void Event_Open() override;

private:
    /// Back to the state after a disconnect: no tables, only Connect offered.
    void show_disconnected();
    void connection_TextChange();

    std::unique_ptr<sql_connection> db01; // closed with the window object, not by its close box
};

/// The window's one instance: the open one, or a new one built and opened (not yet
/// shown; its opener shows it as a dialog).
get_sql* get_sql_instance();

} // namespace pdftools
