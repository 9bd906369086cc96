#pragma once
// Hot folders: the folder "hot folders" on the Desktop with "hot1_in" (files
// waiting), "hot_temp" (the work folder), "hot1_out" (results) and "hot1_ok" (a
// copy of each file taken). The program does not create them.
//
// Each tick of the script window's timer runs one cycle: it takes one file of
// "hot1_in" that is ready (below), copies it into "hot1_ok", moves it into a work
// folder of its own in "hot_temp", runs the script on it alone, moves the results
// into "hot1_out" and removes its work folder. Names already taken in "hot1_ok",
// "hot_temp" or "hot1_out" get " (2)", " (3)" ... so nothing there is replaced.
//
// A file is ready when it has been still (the same size and time) for a quiet
// period, no process holds it open for writing, and, for a PDF, it begins and ends
// as a PDF does. A PDF that does not is waited for until it changes; when it stays
// as it is past a bound it is taken as it is, with a log line. Hidden files are never
// taken. A file that could not be copied or moved is tried again only once it changes.
//
// A work folder holds a journal of its cycle (".hot_cycle": the file's name, its copy
// in "hot1_ok" and how often it was started), so a run that was killed is found again:
// the first tick takes it up again before any new file, and a file whose run was
// killed twice is not started a third time. A run that is stopped (the program is
// ending) puts the file back in "hot1_in".
//
// Nobody watches a cycle: while it runs, nothing modal is shown (the tools' and
// Execute's messages are kept, not shown). A file whose run failed leaves no result;
// its copy in "hot1_ok" is what is kept of it. Each failure, each copy, move or
// delete that failed, and each processed file whose run had something to tell, is
// one line of "hot_log.txt" in "hot folders" (time, file and reason, separated by
// tabs), and the next cycle goes on. Only missing folders are
// told in a message box, once: there is then no folder to keep a log in.
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace script {

struct hot_folder_paths {
    QString hot_input;  // "hot1_in": files waiting
    QString hot_temp;   // "hot_temp": the work folders
    QString hot_output; // "hot1_out": the results
    QString hot_ok;     // "hot1_ok": a copy of each file as it was taken
    /// The folders under the Desktop's "hot folders".
    static hot_folder_paths on_desktop();
};

/// What the script did with one file: whether it succeeded, and its results
/// (core::input_files after the run: the file itself when no step replaced it).
struct hot_run_result {
    bool ok = false;
    QStringList outputs{};
    bool stopped = false; // the run was stopped before its end: the file goes back to wait
};

/// Hands the heap's free memory back to the system. A file's run frees what it used, but
/// the allocator keeps freed memory in the arenas of the threads that used it (the engine's
/// workers, those that open and write files) for their next allocations: hot folders left
/// running overnight would hold hundreds of megabytes they no longer use. Each cycle calls
/// it when its file is done. What one arena keeps of its free top is bounded by the
/// engine's heap policy (engine/heap.h), which also keeps the arenas few.
void give_back_free_memory();

class hot_folder_cycle {
public:
    /// Milliseconds on a steady clock.
    using clock_function = std::function<qint64()>;
    /// `clock`: empty for the system's steady clock (tests give one of their own).
    explicit hot_folder_cycle(hot_folder_paths paths, clock_function clock = {});
    using run_function = std::function<hot_run_result(const QString& file)>;

    /// How long a file must stay as it is before it is taken.
    static constexpr qint64 quiet_period_ms = 5000;
    /// How long a PDF that does not end as a PDF does is waited for before it is
    /// taken as it is.
    static constexpr qint64 incomplete_wait_ms = 120000;
    /// How often a file's run may be started; a run killed that often is not started again.
    static constexpr int most_starts = 2;

    /// One cycle; true when a file was taken and run.
    bool tick(const run_function& run);
    /// True while a cycle runs (a tick then does nothing).
    bool busy() const { return busy_; }
    /// The four folders that do not exist.
    QStringList missing_folders() const;
    /// The log of failures: "hot_log.txt" in the folder that holds "hot1_in".
    QString log_path() const;
    const hot_folder_paths& paths() const { return paths_; }

    /// Called after each file's run, whatever its end, and again at the first tick after
    /// it that finds nothing to take.
    std::function<void()> hand_back_memory = give_back_free_memory;
    /// Copies a file taken into its place in "hot1_ok" (true when it did). It runs on a
    /// thread of its own while the event loop goes on; tests give one of their own.
    std::function<bool(const QString& from, const QString& to)> copy_file = [](const QString& from, const QString& to) {
        return QFile::copy(from, to);
    };

private:
    struct seen_file {
        qint64 size = -1;
        QDateTime modified;
        qint64 since = 0;     // clock when it was first seen so
        bool held = false;    // seen open for writing: once closed, the quiet period starts anew
    };
    struct work {
        QString folder;  // the work folder in hot_temp
        QString name;    // the file's name as it came
        QString ok_copy; // its copy in hot1_ok
        int starts = 0;
    };
    QString ready_file();
    bool looks_incomplete(const QString& path) const;
    /// Looks for work folders of runs that ended without finishing.
    void recover();
    bool take(const QString& path, work& w);
    /// copy_file, with the event loop running until it is done.
    bool copy_beside_events(const QString& from, const QString& to) const;
    void process(const work& w, const run_function& run);
    bool write_journal(const work& w) const;
    /// Where `name` is now, for a log line: "it was left in hot1_in", ...
    QString where_is(const QString& original, const QString& name) const;
    /// After a file's run: hands the freed memory back, and again once the folders are idle.
    void files_done();
    void report(const QString& key, const QString& text);
    /// Appends a line to the log: once per key, every time with an empty key.
    void log(const QString& key, const QString& file, const QString& reason);

    hot_folder_paths paths_;
    clock_function clock_;
    QMap<QString, seen_file> seen_;
    QMap<QString, seen_file> given_up_; // files not tried again until they change
    QSet<QString> reported_;
    QList<work> recovered_;
    bool looked_for_left_work_ = false;
    bool busy_ = false;
    bool memory_to_hand_back_ = false;
};

/// `folder`/`name`, or with " (2)", " (3)" ... before the extension when that is taken.
QString unused_path(const QString& folder, const QString& name);

/// The files of `paths` that a process (this one included) holds open for writing.
/// Empty where the system does not tell.
QSet<QString> held_open_for_writing(const QStringList& paths);

} // namespace script
