#include "script/hot_folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/file_types.h"
#include "ui/ui.h"

namespace script {

hot_folder_paths hot_folder_paths::on_desktop()
{
    const QDir root(QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)).filePath("hot folders"));
    return {root.filePath("hot1_in"), root.filePath("hot_temp"), root.filePath("hot1_out"), root.filePath("hot1_ok")};
}

QString unused_path(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = dir.filePath(base + " (" + QString::number(n) + ")" + suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QStringList hot_folder_cycle::missing_folders() const
{
    QStringList missing;
    for (const QString& folder : {paths_.in, paths_.temp, paths_.out, paths_.ok})
        if (!QFileInfo(folder).isDir())
            missing << folder;
    return missing;
}

QString hot_folder_cycle::log_path() const
{
    return QDir(QFileInfo(paths_.in).absolutePath()).filePath("hot_log.txt");
}

void hot_folder_cycle::report(const QString& key, const QString& text)
{
    if (reported_.contains(key))
        return;
    reported_.insert(key);
    ui::message(text);
}

void hot_folder_cycle::log(const QString& key, const QString& file, const QString& reason)
{
    if (!key.isEmpty()) {
        if (reported_.contains(key))
            return;
        reported_.insert(key);
    }
    QString text = reason;
    text.replace('\t', ' ').replace('\r', ' ').replace('\n', ' ');
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + '\t' + file + '\t' + text + "\r\n";
    QFile out(log_path());
    if (out.open(QIODevice::WriteOnly | QIODevice::Append))
        out.write(line.toUtf8());
}

QString hot_folder_cycle::ready_file()
{
    QMap<QString, seen_file> now;
    QString ready;
    for (const QFileInfo& info : QDir(paths_.in).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = info.absoluteFilePath();
        const seen_file current{info.size(), info.lastModified()};
        now.insert(path, current);
        const auto before = seen_.constFind(path);
        const bool settled = before != seen_.constEnd() && before->size == current.size &&
                             before->modified == current.modified;
        if (ready.isEmpty() && settled && !given_up_.contains(path))
            ready = path;
    }
    seen_ = now;
    return ready;
}

bool hot_folder_cycle::tick(const run_function& run)
{
    if (busy_)
        return false;
    const QStringList missing = missing_folders();
    if (!missing.isEmpty()) {
        report("missing", "Hot folder not found: " + missing.join(", "));
        return false;
    }
    for (const QString& name : core::undecodable_names(paths_.in))
        log("name:" + name, name,
            "The name is not valid UTF-8 text, so the file cannot be taken; it was left in "
            "hot1_in. Rename it to have it processed.");
    const QString taken = ready_file();
    if (taken.isEmpty())
        return false;
    busy_ = true;
    const QString name = QFileInfo(taken).fileName();
    const QString copy = unused_path(paths_.ok, name);
    if (!QFile::copy(taken, copy)) {
        given_up_.insert(taken);
        log("copy:" + taken, name, "Unable to copy " + name + " into hot1_ok; the file was left in hot1_in.");
        busy_ = false;
        return false;
    }
    const QSet<QString> before = [&] {
        const QStringList list = QDir(paths_.temp).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        return QSet<QString>(list.begin(), list.end());
    }();
    const QString work = unused_path(paths_.temp, name);
    if (!QFile::rename(taken, work)) {
        given_up_.insert(taken);
        log("move:" + taken, name, "Unable to move " + name + " into hot_temp; the file was left in hot1_in.");
        busy_ = false;
        return false;
    }
    hot_run_result result;
    {
        const ui::unattended_scope unattended;
        result = run(work);
        const QString told = unattended.told().join(" / ");
        if (!result.ok) {
            log({}, name,
                (told.isEmpty() ? QString("The script did not succeed.") : told) +
                    " No result was made; the file is kept in hot1_ok as " + QFileInfo(copy).fileName() + ".");
        } else if (!told.isEmpty()) {
            // Processed, but the run had something to tell (a step passed over, an
            // "info" step): nobody saw it, so the log keeps it.
            log({}, name, "Processed. " + told);
        }
    }
    QSet<QString> kept;
    if (result.ok) {
        for (const QString& output : result.outputs) {
            if (!QFileInfo(output).isFile())
                continue;
            const QString out_name = QFileInfo(output).fileName();
            if (!QFile::rename(output, unused_path(paths_.out, out_name))) {
                kept.insert(QFileInfo(output).fileName());
                log("out:" + output, name, "Unable to move " + out_name + " into hot1_out; it was left in hot_temp.");
            }
        }
    }
    for (const QString& entry : QDir(paths_.temp).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (before.contains(entry) || kept.contains(entry))
            continue;
        const QString path = QDir(paths_.temp).filePath(entry);
        if (!QFile::remove(path))
            log("delete:" + path, name, "Unable to delete " + entry + " in hot_temp.");
    }
    busy_ = false;
    return true;
}

} // namespace script
