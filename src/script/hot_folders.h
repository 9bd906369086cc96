#pragma once
// Hot folders: the folder "hot folders" on the Desktop with "hot1_in" (files
// waiting), "hot_temp" (the work folder), "hot1_out" (results) and "hot1_ok" (a
// copy of each file taken). The program does not create them.
//
// Each tick of the script window's timer runs one cycle: it takes one file of
// "hot1_in" that has stopped growing (the same size and time as at the previous
// tick; hidden files are never taken), copies it into "hot1_ok", moves it into
// "hot_temp", runs the script on it alone, moves the results into "hot1_out"
// and removes from "hot_temp" what the cycle put there. Names already taken in
// "hot1_ok", "hot_temp" or "hot1_out" get " (2)", " (3)" ... so nothing there
// is replaced. A file that could not be taken is not tried again.
//
// Nobody watches a cycle: while it runs, nothing modal is shown (the tools' and
// Execute's messages are kept, not shown). A file whose run failed leaves no result;
// its copy in "hot1_ok" is what is kept of it. Each failure, each copy, move or
// delete that failed, and each processed file whose run had something to tell, is
// one line of "hot_log.txt" in "hot folders" (time, file and reason, separated by
// tabs), and the next cycle goes on. Only missing folders are
// told in a message box, once: there is then no folder to keep a log in.
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace script {

struct hot_folder_paths {
    QString in, temp, out, ok;
    /// The folders under the Desktop's "hot folders".
    static hot_folder_paths on_desktop();
};

/// What the script did with one file: whether it succeeded, and its results
/// (core::input_files after the run: the file itself when no step replaced it).
struct hot_run_result {
    bool ok = false;
    QStringList outputs;
};

class hot_folder_cycle {
public:
    explicit hot_folder_cycle(hot_folder_paths paths) : paths_(std::move(paths)) {}
    using run_function = std::function<hot_run_result(const QString& file)>;

    /// One cycle; true when a file was taken and run.
    bool tick(const run_function& run);
    /// True while a cycle runs (a tick then does nothing).
    bool busy() const { return busy_; }
    /// The four folders that do not exist.
    QStringList missing_folders() const;
    /// The log of failures: "hot_log.txt" in the folder that holds "hot1_in".
    QString log_path() const;
    const hot_folder_paths& paths() const { return paths_; }

private:
    struct seen_file {
        qint64 size = -1;
        QDateTime modified;
    };
    QString ready_file();
    void report(const QString& key, const QString& text);
    /// Appends a line to the log: once per key, every time with an empty key.
    void log(const QString& key, const QString& file, const QString& reason);

    hot_folder_paths paths_;
    QMap<QString, seen_file> seen_;
    QSet<QString> given_up_;
    QSet<QString> reported_;
    bool busy_ = false;
};

/// `folder`/`name`, or with " (2)", " (3)" ... before the extension when that is taken.
QString unused_path(const QString& folder, const QString& name);

} // namespace script
