// "SQL to TSV" against a real MariaDB server started for these tests in a temporary
// folder (no root, no system service, nothing outside the folder): the table list, the
// exported bytes, quoted names, a table name that tries to be SQL, wrong logins, the
// dialog's states, and a cancelled save dialog that keeps the connection.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <mysql.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <pwd.h>
#include <unistd.h>

#include "common/focus_chain.h"
#include "common/screenshots.h"
#include "common/window_test.h"
#include "pdftools/sql_export/sql_window.h"

namespace {

using namespace pdftools;

// A TCP port nobody listens on just now.
int free_port()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    // The port in a is still 0 from the zero initialisation, which asks the system to pick an
    // unused one; getsockname then tells which it was, in network byte order. If either call fails
    // the result is 0.
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    // The port must be let go here, or the server could not bind it itself.
    close(s);
    return port;
}

// One throw-away server for the whole suite.
class throwaway_server {
public:
    // Builds a fresh data folder, starts the server on it and returns true once a root login
    // works. On false, why holds the reason, which ends up in server_problem.
    bool start(QString& why)
    {
        const QString install = QStandardPaths::findExecutable("mariadb-install-db");
        QString server = QStandardPaths::findExecutable("mariadbd");
        // Given a list of folders, findExecutable looks in those instead of PATH; the sbin folder
        // is often absent from an ordinary user's PATH.
        if (server.isEmpty())
            server = QStandardPaths::findExecutable("mariadbd", {"/usr/sbin", "/usr/libexec"});
        if (install.isEmpty() || server.isEmpty()) {
            // SetUp searches for the words "not installed" to skip the tests instead of failing
            // them, so the two texts have to change together.
            why = "the MariaDB server programs are not installed";
            return false;
        }
        // A short path: a socket's path holds about 100 characters.
        dir_ = std::make_unique<QTemporaryDir>("/tmp/vxdb-XXXXXX");
        const QString d = dir_->path();
        // Both server programs are told to run as the user who runs the tests, who owns the
        // temporary folder. A user id without a passwd entry gives a null pointer, and the name
        // root is used.
        const passwd* pw = getpwuid(geteuid());
        const QString user = pw ? QString::fromLocal8Bit(pw->pw_name) : QString("root");
        // A temporary folder of its own: servers set up at the same time in /tmp collide
        // on the names of their temporary tables.
        QDir(d).mkpath("tmp");
        QProcess init;
        // The option --no-defaults has to come first and keeps the machine's own option files out.
        // The "normal" root method creates a root account with an empty password, which is what
        // root() logs in with.
        init.start(install,
                   {"--no-defaults", "--datadir=" + d + "/data", "--auth-root-authentication-method=normal",
                    "--skip-test-db", "--user=" + user, "--innodb-log-file-size=4M", "--tmpdir=" + d + "/tmp"});
        // Allows two minutes. The wait also returns false when the program could not be started at
        // all.
        if (!init.waitForFinished(120000) || init.exitCode() != 0) {
            why = "mariadb-install-db failed: " + QString::fromLocal8Bit(init.readAllStandardError());
            return false;
        }
        port_ = free_port();
        socket_ = d + "/sock";
        // The process is a member, so it goes on running after this method returns. It listens
        // twice: on the socket for root(), and on the loopback port for the window under test. Its
        // errors go to err.log, which is read below if it never answers.
        server_.start(server, {"--no-defaults", "--user=" + user, "--datadir=" + d + "/data", "--socket=" + socket_,
                               "--port=" + QString::number(port_), "--bind-address=127.0.0.1",
                               "--pid-file=" + d + "/pid", "--log-error=" + d + "/err.log", "--skip-log-bin",
                               "--innodb-log-file-size=4M", "--tmpdir=" + d + "/tmp"});
        // A started process is not yet a server that accepts logins, so a login is tried up to 300
        // times with a pause of 100 ms, about 30 seconds in all. The first success ends the wait.
        for (int i = 0; i < 300; ++i) {
            if (MYSQL* db = root()) {
                mysql_close(db);
                return true;
            }
            QThread::msleep(100);
        }
        QFile log(d + "/err.log");
        log.open(QIODevice::ReadOnly);
        why = "the server did not answer: " + QString::fromLocal8Bit(log.readAll());
        return false;
    }
    void stop()
    {
        // Asks for an orderly shutdown first and kills the process only after 30 seconds without
        // an end. The last wait collects a killed process; after a normal end it returns at once.
        // Nothing happens if the server never started.
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(30000))
                server_.kill();
            server_.waitForFinished(5000);
        }
    }
    // A connection as root over the socket; nullptr when the server does not answer.
    MYSQL* root() const
    {
        // The caller owns the returned handle and closes it with mysql_close. A handle from
        // mysql_init has to be closed even when the connection fails, hence the call in the
        // failure branch.
        MYSQL* db = mysql_init(nullptr);
        const QByteArray socket = socket_.toUtf8();
        // No database is selected, so statements given to run() name theirs, as in jobs.orders.
        // The host "localhost" together with a socket path makes the client use the socket, not
        // TCP.
        if (!mysql_real_connect(db, "localhost", "root", "", nullptr, 0, socket.constData(), 0)) {
            mysql_close(db);
            return nullptr;
        }
        // The statements carry UTF-8 bytes, such as \xC3\x87 in the third order, and the server
        // has to read them as such.
        mysql_set_character_set(db, "utf8mb4");
        return db;
    }
    // Runs the statements in order over one connection and stops at the first that fails, with
    // that statement and the server's message in why. When no connection can be made, why is left
    // as it was; SetUpTestSuite then puts in a general text.
    bool run(const std::vector<std::string>& statements, QString& why) const
    {
        MYSQL* db = root();
        if (!db)
            return false;
        for (const std::string& s : statements)
            if (mysql_query(db, s.c_str()) != 0) {
                why = QString::fromStdString(s) + ": " + mysql_error(db);
                mysql_close(db);
                return false;
            }
        mysql_close(db);
        return true;
    }
    int port() const { return port_; }

private:
    // Declared before server_ and therefore destroyed after it, so the folder is removed only once
    // the process object is gone.
    std::unique_ptr<QTemporaryDir> dir_;
    QProcess server_;
    QString socket_;
    int port_ = 0;
};

// Shared by all tests of the SqlExport suite: made in SetUpTestSuite, deleted in
// TearDownTestSuite. An empty server_problem means the server is up and filled.
throwaway_server* server = nullptr;
QString server_problem;

// Tests that need the server. They share its data and do not change it, while each has a fixture
// object, and so an output folder, of its own.
class SqlExport : public window_test {
protected:
    static void SetUpTestSuite()
    {
        // The statements run only if the start succeeded. A failure is just noted here, and SetUp
        // reports it for each test. The rows are chosen for the export's special cases: a tab and
        // a line break inside values, NULL, letters outside ASCII, a backtick in a table name, a
        // table without rows, and binary columns.
        server = new throwaway_server;
        QString why;
        if (!server->start(why) ||
            !server->run(
                {"CREATE DATABASE jobs CHARACTER SET utf8mb4", "CREATE DATABASE nothing",
                 "CREATE USER 'vexa'@'127.0.0.1' IDENTIFIED BY 'Secret-42'",
                 "GRANT SELECT ON jobs.* TO 'vexa'@'127.0.0.1'", "GRANT SELECT ON nothing.* TO 'vexa'@'127.0.0.1'",
                 "CREATE TABLE jobs.orders (id INT PRIMARY KEY, name VARCHAR(40), note TEXT, price "
                 "DECIMAL(8,2))",
                 "INSERT INTO jobs.orders VALUES (1, 'Anna', 'a\tb', 12.50), (2, 'Bo', NULL, 0), "
                 "(3, '\xC3\x87\xC3\xA9', 'line1\nline2', 3)",
                 "CREATE TABLE jobs.`we``ird` (x INT)", "INSERT INTO jobs.`we``ird` VALUES (7)",
                 "CREATE TABLE jobs.empty_t (a INT, b INT)",
                 "CREATE TABLE jobs.files (id INT, data BLOB, code VARBINARY(4), bits BIT(8))",
                 "INSERT INTO jobs.files VALUES (1, X'00FF0A09', X'41', b'00000101'), (2, NULL, X'', b'0')"},
                why))
            server_problem = why.isEmpty() ? QString("the server could not be set up") : why;
    }
    static void TearDownTestSuite()
    {
        // Stopping comes before the delete because the destructor of a running QProcess kills it,
        // which would leave the server no time to shut down.
        if (server)
            server->stop();
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        window_test::SetUp();
        if (!server_problem.isEmpty()) {
            // Only a machine without the server programs skips; one that has them and
            // cannot start a server fails.
            if (server_problem.contains("not installed"))
                GTEST_SKIP() << server_problem.toStdString();
            // A fatal failure in SetUp, like a skip, keeps the test body from running, so no test
            // goes on without its server.
            FAIL() << server_problem.toStdString();
        }
    }
    get_sql* open_filled(const QString& password = "Secret-42", const QString& database = "jobs")
    {
        auto* w = open<get_sql>();
        w->sql_host()->set_text("127.0.0.1");
        w->sql_port()->set_text(QString::number(server->port()));
        w->sql_user()->set_text("vexa");
        w->sql_pass()->set_text(password);
        w->sql_db()->set_text(database);
        return w;
    }
    // The list's texts in their order, the prompt "Select a Table" included, so a position in this
    // result is also the index for set_list_index.
    static QStringList rows(get_sql* w)
    {
        QStringList r;
        for (int i = 0; i < w->sql_table()->row_count(); ++i)
            r << w->sql_table()->itemText(i);
        return r;
    }
    QTemporaryDir out_;
};

// The window alone, no server needed: Tab follows the order the controls are made in, so
// the database field, third on the form, comes after Close.
class SqlWindow : public window_test {};

TEST_F(SqlWindow, TabFollowsTheOrderTheControlsAreMadeIn)
{
    auto* w = open<get_sql>();
    vexa_test::expect_focus_order({w->sql_host(), w->sql_port(), w->sql_user(), w->sql_pass(), w->connect_button(),
                                   w->sql_table(), w->convert_button(), w->close_button(), w->sql_db(),
                                   w->disconnect_button()});
}

// One window at a time: asked for twice it is the same window; once closed, the next one
// is new, with empty fields and no tables.
TEST_F(SqlWindow, TheWindowHasOneInstance)
{
    get_sql* first = pdftools::get_sql_instance();
    keep(first);
    EXPECT_EQ(pdftools::get_sql_instance(), first);
    // Leaves something in the first window, so that the empty fields and list of the second show
    // that nothing was carried over.
    first->sql_host()->set_text("db.example");
    first->sql_table()->add_row("Select a Table");
    // A QPointer turns null when its object is destroyed, which makes the end of the window
    // visible without touching freed memory.
    QPointer<get_sql> gone = first;
    first->close_button()->push();
    flush();
    EXPECT_TRUE(gone.isNull());
    get_sql* second = pdftools::get_sql_instance();
    keep(second);
    EXPECT_EQ(second->sql_host()->text(), "");
    EXPECT_EQ(second->sql_table()->row_count(), 0);
    EXPECT_FALSE(second->connect_button()->isEnabled());
}

// Each label has its accessor, with its caption, right-aligned beside its field.
TEST_F(SqlWindow, EachLabelHasItsAccessorAndCaption)
{
    auto* w = open<get_sql>();
    const struct {
        ui::label* label;
        const char* caption;
        QWidget* field;
    } labels[] = {{w->Label1(), "MySQL Host", w->sql_host()}, {w->Label2(), "MySQL Port", w->sql_port()},
                  {w->Label3(), "Username", w->sql_user()},   {w->Label4(), "Password", w->sql_pass()},
                  {w->Label5(), "Table Name", w->sql_table()}, {w->Label6(), "Database", w->sql_db()}};
    for (const auto& l : labels) {
        EXPECT_EQ(l.label->text(), l.caption);
        EXPECT_TRUE(l.label->alignment() & Qt::AlignRight) << l.caption;
        // QRect::right() is the last column inside the rectangle, so one is added to get the edge.
        // A label at x 20 with width 100 has right() 119 and its edge at 120; its field then has
        // to start at 130, leaving a gap of 10.
        EXPECT_EQ(l.label->geometry().right() + 1, l.field->x() - 10) << l.caption;
        EXPECT_EQ(l.label->y(), l.field->y()) << l.caption;
    }
}

// Each connection field's change reaches the window's handler of its name; the five share
// one body: Connect is offered once all five hold something.
TEST_F(SqlWindow, EachConnectionFieldAnswersThroughItsNamedHandler)
{
    auto* w = open<get_sql>();
    const struct {
        ui::text_field* field;
        void (get_sql::*handler)();
    } fields[] = {{w->sql_host(), &get_sql::sql_host_TextChange},
                  {w->sql_port(), &get_sql::sql_port_TextChange},
                  {w->sql_user(), &get_sql::sql_user_TextChange},
                  {w->sql_pass(), &get_sql::sql_pass_TextChange},
                  {w->sql_db(), &get_sql::sql_db_TextChange}};
    for (const auto& f : fields) {
        // Without this, set_text would run the handler itself and the direct calls below would
        // prove nothing.
        f.field->on_text_change = nullptr; // the handlers alone, called by name
        f.field->set_text("x");
    }
    for (const auto& f : fields) {
        f.field->set_text("");
        // Sets the opposite state first, so the check passes only if the handler really disables
        // the button. The second half starts from the disabled state for the same reason.
        w->connect_button()->setEnabled(true);
        (w->*f.handler)();
        EXPECT_FALSE(w->connect_button()->isEnabled()) << f.field->name().toStdString();
        f.field->set_text("x");
        (w->*f.handler)();
        EXPECT_TRUE(w->connect_button()->isEnabled()) << f.field->name().toStdString();
    }
}

TEST_F(SqlExport, ExportsATableAsTheDataFileTheVariableDataToolReads)
{
    get_sql* w = open_filled();
    answers.modal_actions.clear();
    w->connect_button()->push();
    EXPECT_EQ(answers.messages(), QStringList{"Database Connected"});
    // The prompt comes first, then the tables by name. While no table has been chosen, Convert
    // stays disabled.
    EXPECT_EQ(rows(w), (QStringList{"Select a Table", "empty_t", "files", "orders", "we`ird"}));
    EXPECT_FALSE(w->convert_button()->isEnabled());
    EXPECT_TRUE(w->disconnect_button()->isEnabled());

    // Expected files: a heading line, tabs between cells, CRLF between lines and none after the
    // last. In orders, the tab in 'a\tb' and the break in 'line1\nline2' make the 2 replacements
    // reported, and NULL becomes an empty cell. In files, b'00000101' is written as 0x05 and b'0'
    // as 0x00, while an empty binary value looks the same as NULL.
    const struct {
        const char* table;
        QByteArray bytes;
        const char* told;
    } cases[] = {
        {"orders",
         "id\tname\tnote\tprice\r\n1\tAnna\ta b\t12.50\r\n2\tBo\t\t0.00\r\n3\t\xC3\x87\xC3\xA9\tline1 line2\t3.00",
         "Tab Separated Vaule file named orders.txt created.\r2 tabs or line breaks inside values were written as "
         "blanks."},
        {"empty_t", "a\tb", "Tab Separated Vaule file named empty_t.txt created."},
        {"we`ird", "x\r\n7", "Tab Separated Vaule file named we`ird.txt created."},
        // Bytes are written as hexadecimal: no NUL, tab or line break of theirs reaches the file.
        {"files", "id\tdata\tcode\tbits\r\n1\t0x00FF0A09\t0x41\t0x05\r\n2\t\t\t0x00",
         "Tab Separated Vaule file named files.txt created."},
    };
    for (const auto& c : cases) {
        w->sql_table()->set_list_index(rows(w).indexOf(c.table));
        ASSERT_TRUE(w->convert_button()->isEnabled()) << c.table;
        const QString file = out_.filePath(QString(c.table) + ".txt");
        // The answer has to be queued before Convert is pushed, since the save dialog is answered
        // during the push.
        answers.save_answers.push_back(file);
        w->convert_button()->push();
        EXPECT_EQ(answers.calls().back().kind, "message");
        EXPECT_EQ(answers.messages().last(), c.told) << c.table;
        // Opened without the Text flag, which would turn CRLF into a bare line feed and spoil the
        // comparison of bytes.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.table;
        EXPECT_EQ(f.readAll(), c.bytes) << c.table;
    }
    // One file for each of the four cases. Hidden files are counted too, so a leftover whose name
    // starts with a dot would show.
    EXPECT_EQ(QDir(out_.path()).entryList(QDir::Files | QDir::Hidden).size(), 4) << "no temporary file is left";
    // The first save request belongs to orders, the first case, and proposes the table's name with
    // .txt.
    const auto save = std::find_if(answers.calls().begin(), answers.calls().end(),
                                   [](const auto& call) { return call.kind == "save"; });
    ASSERT_NE(save, answers.calls().end());
    EXPECT_EQ(save->request.default_name, "orders.txt");
}

TEST_F(SqlExport, ATableNameThatTriesToBeSqlIsOnlyEverAName)
{
    get_sql* w = open_filled();
    w->connect_button()->push();
    // No such table exists; the name is put into the list by hand so that the window exports it
    // like a chosen one. Being the last row, its index is row_count() - 1.
    w->sql_table()->add_row("orders`; DROP TABLE orders; --");
    w->sql_table()->set_list_index(w->sql_table()->row_count() - 1);
    const QString file = out_.filePath("bad.txt");
    answers.save_answers.push_back(file);
    w->convert_button()->push();
    EXPECT_TRUE(answers.messages().last().startsWith("Unable to export the table orders`; DROP TABLE orders; --"))
        << answers.messages().last().toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    QString error;
    // A connection apart from the window's, with the same login, asks the server itself whether
    // the table is still there.
    sql_connection check;
    ASSERT_TRUE(check.connect(w->login(), error)) << error.toStdString();
    EXPECT_TRUE(check.columns("orders", error).has_value()) << "orders still exists";
    // A backtick inside a name is doubled, so it cannot end the quoting. A name with a NUL
    // character gets no quoted form but an empty text.
    EXPECT_EQ(quoted_identifier("a`b"), "`a``b`");
    EXPECT_EQ(quoted_identifier(QString("a") + QChar(0)), "");
}

// Close closes the connection; the close box closes the window alone, and the connection
// goes with the window once it is gone.
TEST_F(SqlExport, TheCloseBoxLeavesTheConnectionToTheWindowsEnd)
{
    for (const bool by_button : {true, false}) {
        get_sql* w = open_filled();
        w->connect_button()->push();
        ASSERT_TRUE(w->connection().is_open()) << answers.messages().join(" | ").toStdString();
        QPointer<get_sql> alive = w;
        if (by_button)
            w->close_button()->push();
        else
            w->frame()->close();
        // The window object outlives the push or the close until flush() runs, which is what
        // allows its connection to be looked at in between. After Close it is already shut; after
        // the close box it is still open.
        ASSERT_FALSE(alive.isNull());
        EXPECT_EQ(w->connection().is_open(), !by_button) << (by_button ? "Close" : "the close box");
        flush();
        EXPECT_TRUE(alive.isNull());
    }
}

// Takes one window through a whole sequence of states. The order matters, as each part starts from
// the fields, list and connection the one before it left.
TEST_F(SqlExport, ConnectionStatesAndMessages)
{
    auto* w = open<get_sql>();
    EXPECT_EQ(w->frame()->windowTitle(), "SQL to TSV");
    EXPECT_TRUE(w->frame()->windowFlags() & Qt::WindowMaximizeButtonHint) << "the dialog can be resized";
    EXPECT_EQ(w->sql_host()->text(), "") << "the fields open empty";
    EXPECT_EQ(w->sql_user()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->sql_pass()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(w->connect_button()->isEnabled());
    vexa_test::save_screenshot(w->frame(), "sql_to_tsv_window");
    w->sql_host()->set_text("127.0.0.1");
    w->sql_port()->set_text("3306.7");
    w->sql_user()->set_text("vexa");
    w->sql_db()->set_text("jobs");
    EXPECT_FALSE(w->connect_button()->isEnabled()) << "the password is needed";
    w->sql_pass()->set_text(" ");
    EXPECT_TRUE(w->connect_button()->isEnabled()) << "a blank counts";
    // The number before the point is taken, so "3306.7" gives 3306; a text that is no number gives
    // 0.
    EXPECT_EQ(w->login().port, 3306);
    w->sql_port()->set_text("abc");
    EXPECT_EQ(w->login().port, 0);

    // A wrong password: the reason told, the password nowhere in it, no tables.
    w->sql_port()->set_text(QString::number(server->port()));
    w->sql_pass()->set_text("Wrong-Secret-99");
    w->connect_button()->push();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages()[0].startsWith("Error in Database connection : Access denied for user 'vexa'"))
        << answers.messages()[0].toStdString();
    EXPECT_FALSE(answers.messages()[0].contains("Wrong-Secret-99"));
    EXPECT_EQ(w->sql_table()->row_count(), 0);
    EXPECT_FALSE(w->connection().is_open());

    // A database without tables, then a cancelled save dialog ends the connection.
    w->sql_pass()->set_text("Secret-42");
    // The user may read this database, but it has no tables, so the connection succeeds and the
    // list holds just the prompt.
    w->sql_db()->set_text("nothing");
    w->connect_button()->push();
    EXPECT_EQ(rows(w), QStringList{"Select a Table"});
    EXPECT_FALSE(w->convert_button()->isEnabled());
    w->sql_db()->set_text("jobs");
    w->connect_button()->push();
    // The rows are the prompt, empty_t, files, orders and we`ird, so index 2 is files.
    w->sql_table()->set_list_index(2);
    // An empty path stands for a cancelled dialog.
    answers.save_answers.push_back({});
    w->convert_button()->push();
    EXPECT_FALSE(w->connection().is_open());
    EXPECT_TRUE(w->convert_button()->isEnabled()) << "the controls keep their state";
    // A failed connect leaves the list and the buttons as they were.
    const QStringList listed = rows(w);
    w->sql_pass()->set_text("Wrong-Secret-99");
    w->connect_button()->push();
    EXPECT_EQ(rows(w), listed);
    EXPECT_TRUE(w->disconnect_button()->isEnabled());
    EXPECT_FALSE(w->connection().is_open());
    w->sql_pass()->set_text("Secret-42");
    // After the cancelled save and the refused login, the same window can connect and export
    // again.
    w->connect_button()->push();
    w->sql_table()->set_list_index(2);
    const QString file = out_.filePath("again.txt");
    answers.save_answers.push_back(file);
    w->convert_button()->push();
    EXPECT_TRUE(QFileInfo::exists(file));

    // Disconnect empties the list and swaps the buttons back. Connect is enabled because all five
    // fields still hold text.
    w->disconnect_button()->push();
    EXPECT_EQ(w->sql_table()->row_count(), 0);
    EXPECT_TRUE(w->connect_button()->isEnabled());
    EXPECT_FALSE(w->convert_button()->isEnabled());
    EXPECT_FALSE(w->disconnect_button()->isEnabled());
    EXPECT_FALSE(w->connection().is_open());
}

} // namespace
