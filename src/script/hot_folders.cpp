/*
 * Carries files through the hot folders one per tick, on disk state that outlives the process. A
 * tick first looks for work folders left by runs that ended early and queues them; while that
 * queue holds anything, it is served before new files. Otherwise ready_file chooses a file that
 * has settled, take copies it and moves it into a work folder, and process runs the script there
 * and moves the results out. The records of seen and given-up files persist between ticks, and the
 * journal in each work folder is what a later start of the program reads. The busy flag matters
 * because the event loop runs during the copy, so the timer can call tick again.
 */
#include "script/hot_folders.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "core/file_types.h"
#include "engine/heap.h"
#include "ui/ui.h"

namespace script {

namespace {

// The journal marks a folder as a cycle's own: recover passes over folders without one. The
// leading dot hides it, so a listing must ask for hidden entries to see it.
const QString journal_name = QStringLiteral(".hot_cycle");

// Whole minutes gone by: two and a half minutes are "2 minutes", never more than have passed.
QString minutes_text(qint64 ms)
{
    // Integer division rounds down: 150000 ms gives 2, and 60000 to 119999 ms gives "1 minute". A
    // negative time counts as 0.
    const qint64 minutes = std::max<qint64>(ms, 0) / 60000;
    return QString::number(minutes) + (minutes == 1 ? " minute" : " minutes");
}

/// The executable of a process, as /proc tells it; empty when it cannot be read.
QString executable_of(const QString& pid)
{
    return QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget();
}

/// True when the process `pid` (not this one) runs this program.
bool other_copy_alive(qint64 pid)
{
    // A journal without a readable pid yields 0, and kill() takes 0 and negative values as process
    // groups, so they stop here. A journal may also bear this process's own number, since the
    // system reuses pids.
    if (pid <= 0 || pid == qint64(getpid()))
        return false;
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it
    // exists but belongs to another user, so it still counts as alive.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    const QString theirs = executable_of(QString::number(pid));
    const QString ours = executable_of(QStringLiteral("self"));
    // The pid may by now belong to an unrelated program, so the executables' file names are
    // compared. When either cannot be read the answer is true, which makes recover leave the work
    // folder alone.
    return theirs.isEmpty() || ours.isEmpty() || QFileInfo(theirs).fileName() == QFileInfo(ours).fileName();
}

} // namespace

void give_back_free_memory()
{
    engine::hand_back_free_heap();
}

hot_folder_paths hot_folder_paths::on_desktop()
{
    const QDir root(QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)).filePath("hot folders"));
    // The values are matched to the fields by position: input, temp, output, ok. Reordering the
    // struct's fields would silently swap folders.
    return {root.filePath("hot1_in"), root.filePath("hot_temp"), root.filePath("hot1_out"), root.filePath("hot1_ok")};
}

// The name is found free but not reserved, so callers use it straight away.
QString unused_path(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QFileInfo info(name);
    // Only the last extension is split off: "a.b.pdf" becomes "a.b (2).pdf", and "README", which
    // has none, becomes "README (2)".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = dir.filePath(base + " (" + QString::number(n) + ")" + suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// Matches every descriptor listed under /proc against the given files. The result holds the path
// strings as they were passed in, so the caller can look them up unchanged.
QSet<QString> held_open_for_writing(const QStringList& paths)
{
    QSet<QString> held;
    // The files by device and inode: a descriptor points at the file, whatever name it
    // was opened under.
    std::map<std::pair<dev_t, ino_t>, QString> wanted;
    for (const QString& path : paths) {
        struct stat st {};
        // A path that cannot be examined, such as a file just removed, is left out and so is not
        // reported as held.
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            wanted[{st.st_dev, st.st_ino}] = path;
    }
    if (wanted.empty())
        return held;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return held;
    while (const dirent* process = ::readdir(proc)) {
        const char* pid = process->d_name;
        // Only the entries of /proc that begin with a digit are processes.
        if (pid[0] < '0' || pid[0] > '9')
            continue;
        const std::string fd_folder = std::string("/proc/") + pid + "/fd";
        DIR* fds = ::opendir(fd_folder.c_str());
        if (fds == nullptr)
            continue; // gone, or another user's
        while (const dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] < '0' || fd->d_name[0] > '9')
                continue;
            struct stat st {};
            // stat follows the descriptor's link to the open file itself. It fails when the
            // descriptor was closed since the listing, which is then passed over.
            if (::stat((fd_folder + "/" + fd->d_name).c_str(), &st) != 0)
                continue;
            const auto match = wanted.find({st.st_dev, st.st_ino});
            if (match == wanted.end())
                continue;
            QFile info(QString::fromLatin1((std::string("/proc/") + pid + "/fdinfo/" + fd->d_name).c_str()));
            bool writing = true; // when the mode cannot be read, the file counts as written
            if (info.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : info.readAll().split('\n')) {
                    if (!line.startsWith("flags:"))
                        continue;
                    bool ok = false;
                    // The flags are printed in octal. For "flags:" followed by 0100001, the access
                    // bits are 1, which is write-only, so the file counts as written; 0100000 has
                    // access bits 0, read-only.
                    const int flags = line.mid(6).trimmed().toInt(&ok, 8);
                    if (ok)
                        writing = (flags & O_ACCMODE) != O_RDONLY;
                }
            }
            if (writing)
                held.insert(match->second);
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return held;
}

hot_folder_cycle::hot_folder_cycle(hot_folder_paths paths, clock_function clock)
    : paths_(std::move(paths)), clock_(std::move(clock))
{
    // The timer is monotonic, so setting the system's date does not shorten or lengthen the waits.
    // Shared ownership keeps it alive as long as any copy of the function.
    if (!clock_) {
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        clock_ = [started] { return started->elapsed(); };
    }
}

QStringList hot_folder_cycle::missing_folders() const
{
    QStringList missing;
    for (const QString& folder : {paths_.hot_input, paths_.hot_temp, paths_.hot_output, paths_.hot_ok})
        if (!QFileInfo(folder).isDir())
            missing << folder;
    return missing;
}

QString hot_folder_cycle::log_path() const
{
    return QDir(QFileInfo(paths_.hot_input).absolutePath()).filePath("hot_log.txt");
}

void hot_folder_cycle::report(const QString& key, const QString& text)
{
    if (reported_.contains(key))
        return;
    // The key is recorded before the message is shown: should the message run an event loop, a
    // tick arriving meanwhile finds the key and shows no second one.
    reported_.insert(key);
    ui::message(text);
}

// Keys share one set with report and are not cleared while the object lives, so prefixes such as
// "copy:" and "move:" keep different failures of one file apart.
void hot_folder_cycle::log(const QString& key, const QString& file, const QString& reason)
{
    if (!key.isEmpty()) {
        if (reported_.contains(key))
            return;
        reported_.insert(key);
    }
    QString text = reason;
    // Tabs and line ends inside the reason would split the entry into further fields or lines.
    text.replace('\t', ' ').replace('\r', ' ').replace('\n', ' ');
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + '\t' + file + '\t' + text + "\r\n";
    QFile out(log_path());
    if (out.open(QIODevice::WriteOnly | QIODevice::Append))
        out.write(line.toUtf8());
}

// True means "wait". Files that are not PDFs are never held back here; an empty file named "x.pdf"
// is, because it has no header.
bool hot_folder_cycle::looks_incomplete(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false; // the copy will tell why it cannot be read
    const QByteArray head = f.read(1024);
    // Either sign is enough: the header within the first 1024 bytes, whatever the name, or the
    // extension, whatever the content.
    const bool pdf = head.contains("%PDF-") || QFileInfo(path).suffix().compare("pdf", Qt::CaseInsensitive) == 0;
    if (!pdf)
        return false;
    // A whole PDF ends with its end-of-file marker (blanks, line ends or zero bytes may
    // follow); a copy cut short, or an update still being appended, does not.
    const qint64 size = f.size();
    if (size > 1024 && !f.seek(size - 1024))
        return true;
    // For a file of up to 1024 bytes the head already is the whole file and serves as the tail.
    // For one of 5000 bytes the tail starts at 3976.
    QByteArray tail = size > 1024 ? f.read(1024) : head;
    while (!tail.isEmpty() && (tail.back() == '\r' || tail.back() == '\n' || tail.back() == ' ' ||
                               tail.back() == '\t' || tail.back() == '\0'))
        tail.chop(1);
    return !head.contains("%PDF-") || !tail.endsWith("%%EOF");
}

// Works in two passes: the first compares each waiting file with the previous tick's record and
// collects those still long enough, the second rules out files being written and cut-off PDFs. The
// first to pass, by name order, is returned; the others wait for later ticks.
QString hot_folder_cycle::ready_file()
{
    const qint64 now = clock_();
    QMap<QString, seen_file> seen;
    QStringList quiet;
    for (const QFileInfo& info : QDir(paths_.hot_input).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = info.absoluteFilePath();
        // A new or changed file starts its quiet period now. An unchanged one takes over its old
        // record below, with the original start time: first seen at 1000 ms, it is quiet from 6000
        // ms on.
        seen_file current{info.size(), info.lastModified(), now};
        const auto before = seen_.constFind(path);
        const bool unchanged = before != seen_.constEnd() && before->size == current.size &&
                               before->modified == current.modified;
        if (unchanged)
            current = *before;
        seen.insert(path, current);
        const auto gave_up = given_up_.constFind(path);
        if (gave_up != given_up_.constEnd()) {
            // Only size and time are compared. As soon as one differs, the mark is dropped and the
            // file is considered again.
            if (gave_up->size == current.size && gave_up->modified == current.modified)
                continue;
            given_up_.remove(path);
        }
        if (unchanged && now - current.since >= quiet_period_ms)
            quiet << path;
    }
    // Replacing the whole map forgets files that have left the folder. It must happen before the
    // loop below, which edits these records in place.
    seen_ = seen;
    if (quiet.isEmpty())
        return {};
    // Walking every process's descriptors is costly, so it is done only once some file has been
    // still long enough.
    const QSet<QString> written = held_open_for_writing(quiet);
    for (const QString& path : quiet) {
        seen_file& s = seen_[path];
        // A file found closed after being held passes through here once more: held turns false and
        // the time restarts. Closed at 21000 ms, it can be taken from 26000 ms on.
        if (written.contains(path) || s.held) {
            // Being written: the quiet period starts when it is first seen closed.
            s.held = written.contains(path);
            s.since = now;
            continue;
        }
        if (looks_incomplete(path)) {
            // Going on to the next file keeps one unfinished PDF from blocking the others. Any
            // change to it restarts this wait, since it resets the start time.
            if (now - s.since < incomplete_wait_ms)
                continue;
            // The size in the key lets a later file of the same name but another size be logged
            // again.
            log("incomplete:" + path + ":" + QString::number(s.size), QFileInfo(path).fileName(),
                "The file does not end as a PDF does and has not changed for " + minutes_text(now - s.since) +
                    "; it is taken as it is.");
        }
        return path;
    }
    return {};
}

QString hot_folder_cycle::where_is(const QString& original, const QString& name) const
{
    // Looks at the disk at the time of the call, because someone may have moved the file while it
    // was being copied.
    if (QFileInfo::exists(original))
        return "the file was left in hot1_in";
    return "the file is no longer in hot1_in (" + name + " was taken away meanwhile)";
}

// The copy is stored by name alone and recover joins it to the hot_ok folder again. The pid lets
// another running copy of the program see that this folder is in use.
bool hot_folder_cycle::write_journal(const work& w) const
{
    QFile f(QDir(w.folder).filePath(journal_name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QString text = "name=" + w.name + "\nok=" + QFileInfo(w.ok_copy).fileName() +
                         "\nstarts=" + QString::number(w.starts) + "\npid=" + QString::number(getpid()) + "\n";
    return f.write(text.toUtf8()) > 0 && f.flush();
}

bool hot_folder_cycle::copy_beside_events(const QString& from, const QString& to) const
{
    // The copy ends by syncing it to the disk, which takes seconds while the disk is busy
    // with other work: the window goes on answering meanwhile. The cycle is busy until the
    // file is done, so no tick starts another one.
    QEventLoop loop;
    bool copied = false;
    // The quit call is queued to the loop's own thread. If the copy ends before exec() starts, the
    // event waits in the queue, so the loop still ends.
    std::thread copier([&] {
        copied = copy_file(from, to);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // Joining comes before reading the result and before returning, since the thread uses this
    // function's locals by reference.
    copier.join();
    return copied;
}

// The order is copy, work folder with journal, then move. The file leaves hot1_in only when its
// copy and journal exist, and each failure undoes the earlier steps. `w` is meaningful only when
// this returns true.
bool hot_folder_cycle::take(const QString& path, work& w)
{
    const QString name = QFileInfo(path).fileName();
    const QFileInfo stamp(path);
    // Notes the file's size and time so that ready_file passes it over until one differs. The
    // third value is not read for these records.
    auto give_up = [&] { given_up_.insert(path, {stamp.size(), stamp.lastModified(), 0}); };
    const QString copy = unused_path(paths_.hot_ok, name);
    if (!copy_beside_events(path, copy)) {
        give_up();
        log("copy:" + path, name, "Unable to copy " + name + " into hot1_ok; " + where_is(path, name) + ".");
        return false;
    }
    QString folder = QDir(paths_.hot_temp).filePath(name + ".work");
    for (int n = 2; QFileInfo::exists(folder); ++n)
        folder = QDir(paths_.hot_temp).filePath(name + " (" + QString::number(n) + ").work");
    // The run about to begin is already counted as the first start, so a kill during it needs no
    // further write to be known.
    w = {folder, name, copy, 1};
    if (!QDir().mkdir(folder) || !write_journal(w)) {
        QDir(folder).removeRecursively();
        QFile::remove(copy);
        give_up();
        log("work:" + path, name, "Unable to make a work folder for " + name + " in hot_temp; " +
                                      where_is(path, name) + ".");
        return false;
    }
    if (!QFile::rename(path, QDir(folder).filePath(name))) {
        // Not ours to process: its copy would tell of a file that was never taken.
        QDir(folder).removeRecursively();
        QFile::remove(copy);
        give_up();
        log("move:" + path, name, "Unable to move " + name + " into hot_temp; " + where_is(path, name) + ".");
        return false;
    }
    return true;
}

void hot_folder_cycle::recover()
{
    // The search is made once per object; what it finds waits in recovered_, and tick runs one of
    // them at a time.
    looked_for_left_work_ = true;
    for (const QFileInfo& folder : QDir(paths_.hot_temp).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile journal(QDir(folder.absoluteFilePath()).filePath(journal_name));
        if (!journal.open(QIODevice::ReadOnly))
            continue; // not a work folder of a cycle
        QMap<QString, QString> items;
        // Everything after the first "=" is the value, so "name=a=b.pdf" gives back "a=b.pdf".
        for (const QString& line : QString::fromUtf8(journal.readAll()).split('\n', Qt::SkipEmptyParts))
            items.insert(line.section('=', 0, 0), line.section('=', 1));
        journal.close();
        if (other_copy_alive(items.value("pid").toLongLong()))
            continue; // another copy of the program is working on it
        work w{folder.absoluteFilePath(), items.value("name"), QDir(paths_.hot_ok).filePath(items.value("ok")),
               items.value("starts").toInt()};
        const QString file = QDir(w.folder).filePath(w.name);
        // This happens when the run ended after the journal was written but before the file was
        // moved in, or after the file had been moved out as a result.
        if (w.name.isEmpty() || !QFileInfo(file).isFile()) {
            log({}, w.name, "A run that ended without finishing left its work folder " + folder.fileName() +
                                " in hot_temp without the file; the folder was removed.");
            QDir(w.folder).removeRecursively();
            continue;
        }
        // take writes 1; after one kill the count becomes 2 and the file runs again; after a
        // second kill 2 is found here and the file is given up.
        if (w.starts >= most_starts) {
            log({}, w.name, "The program ended " + QString::number(w.starts) + " times while it processed " + w.name +
                                "; it is not started again. No result was made; the file is kept in hot1_ok as " +
                                QFileInfo(w.ok_copy).fileName() + ".");
            QDir(w.folder).removeRecursively();
            continue;
        }
        // What the unfinished run wrote beside the file goes; the file runs again.
        for (const QFileInfo& entry :
             QDir(w.folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (entry.fileName() == w.name || entry.fileName() == journal_name)
                continue;
            // A link to a folder is removed as a link, because going into it would delete the
            // contents of its target.
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(entry.absoluteFilePath());
        }
        // The count is raised on disk before the run, so a run that kills the program is counted.
        // Rewriting the journal also puts this process's pid in it.
        ++w.starts;
        write_journal(w);
        log({}, w.name, "The program ended while it processed " + w.name + "; it is processed again.");
        recovered_ << w;
    }
}

// Deals with a file already in its work folder, whether new or recovered. A stopped run returns
// early; a failed one skips the moving of results; unless a result is stuck in it, the work folder
// is removed at the end.
void hot_folder_cycle::process(const work& w, const run_function& run)
{
    const QString& name = w.name;
    const QString file = QDir(w.folder).filePath(name);
    const QString ok_name = QFileInfo(w.ok_copy).fileName();
    const QString folder_name = "hot_temp/" + QFileInfo(w.folder).fileName();
    hot_run_result result;
    {
        const ui::unattended_scope unattended;
        result = run(file);
        const QString told = unattended.told().join(" / ");
        if (result.stopped) {
            // Nothing of it is kept: the file waits in hot1_in again.
            const QString back = unused_path(paths_.hot_input, name);
            // The copy in hot1_ok goes only after the file is back in hot1_in. If the move fails,
            // the copy stays, since the work folder is removed either way.
            if (QFileInfo(file).isFile() && QFile::rename(file, back)) {
                QFile::remove(w.ok_copy);
                log({}, name, "Processing was stopped before its end; the file was put back in hot1_in" +
                                  (QFileInfo(back).fileName() == name ? QString() : " as " + QFileInfo(back).fileName()) +
                                  ".");
            } else {
                log({}, name, "Processing was stopped before its end and the file could not be put back in "
                              "hot1_in; it is kept in hot1_ok as " + ok_name + ".");
            }
            QDir(w.folder).removeRecursively();
            return;
        }
        if (!result.ok) {
            log({}, name,
                (told.isEmpty() ? QString("The script did not succeed.") : told) +
                    " No result was made; the file is kept in hot1_ok as " + ok_name + ".");
        } else {
            // A result that is not there (removed meanwhile) means no result: the file
            // was not processed.
            QStringList missing;
            // One absent result is enough to fail the file: clearing ok skips the moves below, so
            // the other results are not delivered either.
            for (const QString& output : result.outputs)
                if (!QFileInfo(output).isFile())
                    missing << QFileInfo(output).fileName();
            if (!missing.isEmpty()) {
                result.ok = false;
                log({}, name, (told.isEmpty() ? QString() : told + " / ") + "The result " + missing.join(", ") +
                                  " no longer exists; the file was not processed. It is kept in hot1_ok as " +
                                  ok_name + ".");
            } else if (!told.isEmpty()) {
                // Processed, but the run had something to tell (a step passed over, an
                // "info" step): nobody saw it, so the log keeps it.
                log({}, name, "Processed. " + told);
            }
        }
    }
    bool keep_folder = false;
    if (result.ok) {
        for (const QString& output : result.outputs) {
            const QString out_name = QFileInfo(output).fileName();
            if (!QFile::rename(output, unused_path(paths_.hot_output, out_name))) {
                // Only a result lying directly in the work folder is a reason to keep that folder;
                // one written elsewhere is not touched by removing it.
                const bool in_work = QFileInfo(output).absolutePath() == QFileInfo(w.folder).absoluteFilePath();
                keep_folder = keep_folder || in_work;
                log("out:" + output, name,
                    "Unable to move " + out_name + " into hot1_out; it was left in " +
                        (in_work ? folder_name : QDir::toNativeSeparators(QFileInfo(output).absolutePath())) + ".");
            }
        }
    }
    if (keep_folder) {
        // Without its journal the kept folder is no longer taken for an unfinished run, so a later
        // start neither reruns the file nor clears the result away.
        QFile::remove(QDir(w.folder).filePath(journal_name));
        return;
    }
    if (!QDir(w.folder).removeRecursively())
        log("delete:" + w.folder, name, "Unable to delete all of " + folder_name + ".");
}

// The order of the steps counts: the folders are checked first, then left work is served, then new
// files. At most one file is run per call.
bool hot_folder_cycle::tick(const run_function& run)
{
    if (busy_)
        return false;
    const QStringList missing = missing_folders();
    if (!missing.isEmpty()) {
        report("missing", "Hot folder not found: " + missing.join(", "));
        return false;
    }
    // Done only once all four folders exist. Searching earlier would find nothing in an absent
    // hot_temp and yet mark the search as made.
    if (!looked_for_left_work_)
        recover();
    if (!recovered_.isEmpty()) {
        busy_ = true;
        process(recovered_.takeFirst(), run);
        busy_ = false;
        files_done();
        return true;
    }
    // Looked up at every tick, but the key limits the log to one line per name.
    for (const QString& name : core::undecodable_names(paths_.hot_input))
        log("name:" + name, name,
            "The name is not valid UTF-8 text, so the file cannot be taken; it was left in "
            "hot1_in. Rename it to have it processed.");
    const QString taken = ready_file();
    // The flag is read and cleared in one step, so only the first idle tick after a run hands
    // memory back.
    if (taken.isEmpty()) {
        // What the event loop freed after the last run (its step windows go then) is
        // handed back too, once the folders have fallen idle.
        if (std::exchange(memory_to_hand_back_, false) && hand_back_memory)
            hand_back_memory();
        return false;
    }
    // Set before take, not just before the run, because copying lets the event loop deliver
    // further ticks.
    busy_ = true;
    work w;
    if (!take(taken, w)) {
        busy_ = false;
        return false;
    }
    // Forgetting the record makes a file that returns under this name wait a full quiet period. A
    // stopped file put back with the same size and time would otherwise count as long settled.
    seen_.remove(taken);
    process(w, run);
    busy_ = false;
    files_done();
    return true;
}

void hot_folder_cycle::files_done()
{
    // The function may be empty, in which case nothing is called here or at the idle tick.
    if (hand_back_memory)
        hand_back_memory();
    memory_to_hand_back_ = true;
}

} // namespace script
