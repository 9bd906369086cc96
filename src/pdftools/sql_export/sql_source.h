#pragma once
// A connection to a MySQL or MariaDB server for exporting a table: the tables of the
// connected database, a table's columns in their order, and its rows streamed one at a
// time. Connection values go to the client library as arguments and a table name is
// only ever written as a quoted identifier, never pasted into SQL as it was typed.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pdftools {

struct sql_login {
    QString host;
    int port = 0;
    QString user;
    QString password; // kept in memory only, never written anywhere
    QString database;
};

/// `name` as an SQL identifier: in backquotes, each backquote inside doubled. Empty when
/// the name cannot be an identifier (it holds a NUL character or is empty).
QString quoted_identifier(const QString& name);

class sql_connection {
public:
    sql_connection();
    ~sql_connection(); // closes the connection
    sql_connection(const sql_connection&) = delete;
    sql_connection& operator=(const sql_connection&) = delete;

    /// Connects (closing any earlier connection first). False with the server's or the
    /// client library's reason in `error`, which never holds the password.
    bool connect(const sql_login& login, QString& error);
    void close();
    bool is_open() const;

    /// The tables (and views) of the connected database, in the server's order.
    std::optional<QStringList> tables(QString& error);
    /// The columns of `table` in their order; nullopt when it cannot be read or has none.
    std::optional<QStringList> columns(const QString& table, QString& error);
    /// Reads every row of `table`, the values of `columns` in their order, one row at a
    /// time into `row` (NULL as an empty text). False with `error` set when the read
    /// failed or `row` returned false.
    bool read_rows(const QString& table, const QStringList& columns,
                   const std::function<bool(const QStringList& values)>& row, QString& error);

private:
    struct impl;
    impl* d_;
};

/// What an export did.
struct tsv_export {
    bool ok = false;
    QString error;
    qint64 rows = 0;
    qint64 replaced = 0; // tabs and line breaks inside values written as blanks
};

/// Writes `table` as a tab-separated file: the column names, then each row on a line of
/// its own, lines separated by CR LF with none after the last; UTF-8. Tabs and line
/// breaks inside a value would break the file apart and are written as blanks. The file
/// is written under a temporary name and takes the old file's place only when complete.
tsv_export export_table(sql_connection& db, const QString& table, const QString& file);

} // namespace pdftools
