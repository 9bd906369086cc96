/*
 * Reads a table from a MySQL or MariaDB server through a client library loaded at run time, and
 * writes it out as tab-separated text. client() resolves the library's functions once into a table
 * of pointers, through which the calls to the server go. sql_connection keeps one MYSQL handle,
 * null while disconnected; connect() sets it and the reading methods refuse to work without it.
 * export_table() asks columns() for the names, lets read_rows() hand it one row at a time, and
 * commits the file after the whole read has succeeded.
 */
#include "pdftools/sql_export/sql_source.h"

#include "core/saved_file.h"
#include "engine/shared_library.h"

#include <QSaveFile>

#include <mysql.h>

#include <cstring>
#include <vector>

namespace pdftools {

namespace {

// How long a connect or a read may wait for the server, in seconds: a wrong host must
// not freeze the window.
constexpr unsigned int wait_seconds = 10;

// The MariaDB client library is opened the first time a connection is made: it brings
// OpenSSL with it, which every start of the program paid for when it was linked, and only
// the SQL export speaks to a server. Never closed.
#define VEXA_CLIENT_CALLS(X) \
    X(mysql_close) \
    X(mysql_errno) \
    X(mysql_error) \
    X(mysql_fetch_fields) \
    X(mysql_fetch_lengths) \
    X(mysql_fetch_row) \
    X(mysql_free_result) \
    X(mysql_init) \
    X(mysql_num_fields) \
    X(mysql_options) \
    X(mysql_query) \
    X(mysql_real_connect) \
    X(mysql_real_query) \
    X(mysql_stmt_bind_param) \
    X(mysql_stmt_bind_result) \
    X(mysql_stmt_close) \
    X(mysql_stmt_error) \
    X(mysql_stmt_execute) \
    X(mysql_stmt_fetch) \
    X(mysql_stmt_init) \
    X(mysql_stmt_prepare) \
    X(mysql_store_result) \
    X(mysql_use_result)

// Holds one pointer for each name in the call list, typed by decltype from the declaration in
// mysql.h, so a pointer cannot disagree with its function's signature. decltype does not use the
// function itself, so these members create no need to link the library.
struct client_library {
#define VEXA_CLIENT_ENTRY(name) decltype(&::name) name = nullptr;
    VEXA_CLIENT_CALLS(VEXA_CLIENT_ENTRY)
#undef VEXA_CLIENT_ENTRY
    QString error; // why it could not be opened
};

// The static's initialiser runs once, on the first call, even when several threads arrive
// together. A failed load is therefore not tried again: error keeps its text for the rest of the
// run. connect() tests error before it uses a pointer, and the other methods get past their null
// check only with a handle that connect() stored.
const client_library& client()
{
    static const client_library opened = [] {
        client_library c;
        engine::shared_library library(VEXA_MARIADB_LIBRARY);
#define VEXA_CLIENT_FIND(name) library.find(#name, c.name);
        VEXA_CLIENT_CALLS(VEXA_CLIENT_FIND)
#undef VEXA_CLIENT_FIND
        c.error = QString::fromStdString(library.error());
        return c;
    }();
    return opened;
}

QString error_of(MYSQL* db)
{
    return QString::fromUtf8(client().mysql_error(db));
}

QString error_of(MYSQL_STMT* statement)
{
    return QString::fromUtf8(client().mysql_stmt_error(statement));
}

// A column of bytes: BINARY, VARBINARY, the BLOBs, BIT and GEOMETRY. Numbers and dates
// also have the binary character set, but come as text.
bool is_binary(const MYSQL_FIELD& field)
{
    constexpr unsigned int binary_charset = 63;
    switch (field.type) {
    case MYSQL_TYPE_BIT:
    case MYSQL_TYPE_GEOMETRY: return true;
    // These type codes serve text and bytes alike: a TEXT and a BLOB column both arrive as a blob
    // type, so the character set has to decide. A utf8mb4 TEXT column gives false, a BLOB column
    // true.
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB: return field.charsetnr == binary_charset;
    default: return false;
    }
}

} // namespace

QString quoted_identifier(const QString& name)
{
    // An empty result is an unmistakable refusal, since an accepted name has at least three
    // characters with its quotes. read_rows() tests for it before it builds a statement.
    if (name.isEmpty() || name.contains(QChar(0)))
        return {};
    QString quoted = name;
    // Doubling keeps a backquote in the name from ending the identifier early: a name of three
    // characters with one backquote in the middle comes out six characters long.
    quoted.replace(QStringLiteral("`"), QStringLiteral("``"));
    return QStringLiteral("`") + quoted + QStringLiteral("`");
}

// Defined here so that the header need not include mysql.h. A non-null db is a fully connected
// handle that this object must close.
struct sql_connection::impl {
    MYSQL* db = nullptr;
};

sql_connection::sql_connection() : d_(new impl) {}

sql_connection::~sql_connection()
{
    // The handle is reached through d_, so it has to be closed before d_ is deleted.
    close();
    delete d_;
}

bool sql_connection::is_open() const
{
    return d_->db != nullptr;
}

void sql_connection::close()
{
    if (d_->db != nullptr) {
        client().mysql_close(d_->db);
        // Null marks the connection as closed, so a second close(), such as the destructor's, does
        // nothing.
        d_->db = nullptr;
    }
}

// Works on a local handle and stores it in d_ once the server has accepted the login. Until then
// each return after mysql_init() must close the handle itself. As the earlier connection is closed
// first, a failure always leaves the object disconnected.
bool sql_connection::connect(const sql_login& login, QString& error)
{
    close();
    if (!client().error.isEmpty()) {
        error = QStringLiteral("the MariaDB client library cannot be loaded: ") + client().error;
        return false;
    }
    MYSQL* db = client().mysql_init(nullptr);
    if (db == nullptr) {
        error = QStringLiteral("out of memory");
        return false;
    }
    // Options take effect only when set between mysql_init() and mysql_real_connect(). The
    // character set makes text arrive as UTF-8, which the fromUtf8() calls in this file count on.
    client().mysql_options(db, MYSQL_OPT_CONNECT_TIMEOUT, &wait_seconds);
    client().mysql_options(db, MYSQL_OPT_READ_TIMEOUT, &wait_seconds);
    client().mysql_options(db, MYSQL_OPT_WRITE_TIMEOUT, &wait_seconds);
    client().mysql_options(db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray host = login.host.toUtf8(), user = login.user.toUtf8(), password = login.password.toUtf8(),
                     database = login.database.toUtf8();
    // Tested while the port is still signed: cast to unsigned int, -1 would turn into 4294967295.
    // Port 0 is let through and leaves the choice of the default port to the client library.
    if (login.port < 0 || login.port > 65535) {
        error = QStringLiteral("the port must be a number from 0 to 65535.");
        client().mysql_close(db);
        return false;
    }
    if (client().mysql_real_connect(db, host.constData(), user.constData(), password.constData(), database.constData(),
                           static_cast<unsigned int>(login.port), nullptr, 0) == nullptr) {
        // The message belongs to the handle, so it is copied into a QString before mysql_close()
        // frees it.
        error = error_of(db);
        // The server's text never holds the password; never let it through if it did.
        if (!login.password.isEmpty())
            error.replace(login.password, QStringLiteral("*****"));
        client().mysql_close(db);
        return false;
    }
    d_->db = db;
    return true;
}

// An empty list means a database without tables; nullopt means the query failed and `error` says
// why.
std::optional<QStringList> sql_connection::tables(QString& error)
{
    if (d_->db == nullptr) {
        error = QStringLiteral("not connected.");
        return std::nullopt;
    }
    // FULL lists views with the tables and adds a second column with their type; the loop reads
    // row[0], the name.
    if (client().mysql_query(d_->db, "SHOW FULL TABLES") != 0) {
        error = error_of(d_->db);
        return std::nullopt;
    }
    // Fetches the whole list to the client at once, so the loop below no longer waits for the
    // server.
    MYSQL_RES* result = client().mysql_store_result(d_->db);
    if (result == nullptr) {
        error = error_of(d_->db);
        return std::nullopt;
    }
    QStringList names;
    while (MYSQL_ROW row = client().mysql_fetch_row(result)) {
        const unsigned long* lengths = client().mysql_fetch_lengths(result);
        names << QString::fromUtf8(row[0], static_cast<qsizetype>(lengths[0]));
    }
    client().mysql_free_result(result);
    return names;
}

std::optional<QStringList> sql_connection::columns(const QString& table, QString& error)
{
    if (d_->db == nullptr) {
        error = QStringLiteral("not connected.");
        return std::nullopt;
    }
    // The table's name is a bound value here, never part of the statement's text.
    static const char query[] = "SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                "AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION";
    MYSQL_STMT* statement = client().mysql_stmt_init(d_->db);
    if (statement == nullptr) {
        error = error_of(d_->db);
        return std::nullopt;
    }
    const QByteArray name = table.toUtf8();
    MYSQL_BIND parameter{};
    // Binding stores addresses, not values: name, name_length, value, value_length and is_null
    // must all stay alive and in place until the last fetch.
    unsigned long name_length = static_cast<unsigned long>(name.size());
    parameter.buffer_type = MYSQL_TYPE_STRING;
    parameter.buffer = const_cast<char*>(name.constData());
    parameter.buffer_length = name_length;
    parameter.length = &name_length;

    // Ample room: 64 characters of at most 4 bytes in utf8mb4 take 256 bytes.
    std::vector<char> value(1024);
    unsigned long value_length = 0;
    my_bool is_null = 0;
    MYSQL_BIND column{};
    column.buffer_type = MYSQL_TYPE_STRING;
    column.buffer = value.data();
    column.buffer_length = static_cast<unsigned long>(value.size());
    column.length = &value_length;
    column.is_null = &is_null;

    QStringList names;
    // The chain stops at the first step that fails, so the statement's error text describes that
    // step and the loop is skipped. The length passed leaves out the query's closing NUL.
    bool ok = client().mysql_stmt_prepare(statement, query, sizeof query - 1) == 0 &&
              client().mysql_stmt_bind_param(statement, &parameter) == 0 && client().mysql_stmt_execute(statement) == 0 &&
              client().mysql_stmt_bind_result(statement, &column) == 0;
    while (ok) {
        const int fetched = client().mysql_stmt_fetch(statement);
        if (fetched == MYSQL_NO_DATA)
            break;
        if (fetched == 1) {
            ok = false;
            break;
        }
        // Column names are at most 64 characters; a truncated one cannot happen.
        names << QString::fromUtf8(value.data(),
                                   static_cast<qsizetype>(std::min<unsigned long>(value_length, value.size())));
    }
    // The statement owns its error text, so it is read before mysql_stmt_close().
    if (!ok)
        error = error_of(statement);
    client().mysql_stmt_close(statement);
    if (!ok)
        return std::nullopt;
    // An unknown table is no SQL error here: information_schema just returns no rows, so the
    // message has to be made by hand.
    if (names.isEmpty()) {
        error = QStringLiteral("the table ") + table + QStringLiteral(" does not exist or has no columns.");
        return std::nullopt;
    }
    return names;
}

// Builds one SELECT from quoted names and passes each row on as it arrives. The list given to
// `row` is reused, so a callback that wants to keep it must copy it. When `row` returns false the
// read stops and `error` is left as it was; export_table() relies on that to tell a failed write
// from a failed read.
bool sql_connection::read_rows(const QString& table, const QStringList& columns,
                               const std::function<bool(const QStringList& values)>& row, QString& error)
{
    if (d_->db == nullptr) {
        error = QStringLiteral("not connected.");
        return false;
    }
    QStringList quoted;
    for (const QString& c : columns)
        quoted << quoted_identifier(c);
    const QString table_name = quoted_identifier(table);
    if (table_name.isEmpty() || columns.isEmpty() || quoted.contains(QString())) {
        error = QStringLiteral("the name of the table or of a column cannot be used.");
        return false;
    }
    const QByteArray query =
        (QStringLiteral("SELECT ") + quoted.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table_name)
            .toUtf8();
    if (client().mysql_real_query(d_->db, query.constData(), static_cast<unsigned long>(query.size())) != 0) {
        error = error_of(d_->db);
        return false;
    }
    // Rows come from the server one at a time: a large table does not fill the memory.
    MYSQL_RES* result = client().mysql_use_result(d_->db);
    if (result == nullptr) {
        error = error_of(d_->db);
        return false;
    }
    const unsigned int fields = client().mysql_num_fields(result);
    // Binary columns hold bytes, not text: they are written as hexadecimal ("0x00FF"), so a
    // NUL or a byte that is no UTF-8 never reaches the file.
    std::vector<bool> binary(fields, false);
    if (const MYSQL_FIELD* described = client().mysql_fetch_fields(result))
        for (unsigned int i = 0; i < fields; ++i)
            binary[i] = is_binary(described[i]);
    bool ok = true;
    QStringList values;
    while (MYSQL_ROW r = client().mysql_fetch_row(result)) {
        const unsigned long* lengths = client().mysql_fetch_lengths(result);
        values.clear();
        for (unsigned int i = 0; i < fields; ++i) {
            // A NULL, an empty text and an empty binary value all come out as an empty text;
            // without the length test an empty binary value would be written as a bare "0x".
            if (r[i] == nullptr || (binary[i] && lengths[i] == 0))
                values << QString();
            else if (binary[i])
                values << QStringLiteral("0x") +
                              QString::fromLatin1(QByteArray(r[i], static_cast<qsizetype>(lengths[i])).toHex().toUpper());
            else
                values << QString::fromUtf8(r[i], static_cast<qsizetype>(lengths[i]));
        }
        if (!row(values)) {
            ok = false;
            break;
        }
    }
    // mysql_fetch_row() returns null both after the last row and when the connection breaks, so
    // the error number has to tell them apart. Without this test a cut-off table would pass as
    // complete.
    if (ok && client().mysql_errno(d_->db) != 0) {
        error = error_of(d_->db);
        ok = false;
    }
    // After an early stop this also reads off the rows still on their way, which must be gone
    // before the connection can take another query.
    client().mysql_free_result(result);
    return ok;
}

tsv_export export_table(sql_connection& db, const QString& table, const QString& file)
{
    tsv_export out;
    const auto columns = db.columns(table, out.error);
    if (!columns)
        return out;
    QSaveFile saved(file);
    if (!saved.open(QIODevice::WriteOnly)) {
        out.error = saved.errorString();
        return out;
    }
    // Replaces character for character and counts each one: a CR LF inside a value becomes two
    // blanks and adds 2 to replaced. Column names go through it too, so they count as well.
    const auto clean = [&](QString value) {
        for (QChar& c : value)
            if (c == u'\t' || c == u'\r' || c == u'\n') {
                c = u' ';
                ++out.replaced;
            }
        return value;
    };
    QStringList header;
    for (const QString& c : *columns)
        header << clean(c);
    // Written without a line end, because each row puts CR LF in front of itself; that is how the
    // file ends without one.
    saved.write(header.join(u'\t').toUtf8());
    QStringList line;
    const bool read = db.read_rows(
        table, *columns,
        [&](const QStringList& values) {
        line.clear();
        for (const QString& v : values)
            line << clean(v);
        saved.write("\r\n");
        saved.write(line.join(u'\t').toUtf8());
        ++out.rows;
        // The file remembers a failed write, so one test per row covers both writes above and ends
        // the read early, for instance on a full disk.
        return saved.error() == QFileDevice::NoError;
        },
        out.error);
    if (!read) {
        // An empty error means that the callback stopped the read, so the reason lies with the
        // file.
        if (out.error.isEmpty())
            out.error = saved.errorString();
        saved.cancelWriting();
        return out;
    }
    if (!core::commit_saved(saved)) {
        out.error = saved.errorString();
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace pdftools
