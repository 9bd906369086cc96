#include "toolkit/writer_frame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

namespace toolkit {

namespace {

QString file_name_of(const QString& path)
{
    return QFileInfo(path).fileName();
}

std::filesystem::path native(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

bool same_file(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
    const QString cb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
    return QDir::cleanPath(ca) == QDir::cleanPath(cb);
}

// The temporary files of the frames open in this program, which no other frame removes as
// left over.
std::mutex live_mutex;
std::set<QString> live_temporaries;

void hold_temporary(const QString& path)
{
    const std::lock_guard lock(live_mutex);
    live_temporaries.insert(path);
}

void release_temporary(const QString& path)
{
    const std::lock_guard lock(live_mutex);
    live_temporaries.erase(path);
}

constexpr int temporary_id_length = 12;

/// The frame's temporary file for the output named `output_name` (".NAME.<id>.tmp"),
/// hidden beside it; the engine writes it through "<that>.part" and rewrites it through
/// "<that>.group".

QString temporary_name(const QString& output_name)
{
    const QString id = QUuid::createUuid().toString(QUuid::Id128).left(temporary_id_length);
    return QStringLiteral(".") + output_name + QStringLiteral(".") + id + QStringLiteral(".tmp");
}

/// Removes what a run for the same output that was killed left behind: only regular files
/// whose names are exactly those temporary_name and the engine make for this output, and
/// none that belongs to a frame of this program open now.
void remove_left_over_temporaries(const QFileInfo& output)
{
    const QRegularExpression made_here(QStringLiteral("^(\\.") + QRegularExpression::escape(output.fileName()) +
                                       QStringLiteral("\\.[0-9a-f]{%1}\\.tmp)(\\.part|\\.group)?$")
                                           .arg(temporary_id_length));
    const QDir folder = output.dir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    const std::lock_guard lock(live_mutex);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = made_here.match(name);
        if (match.hasMatch() && !live_temporaries.count(folder.absoluteFilePath(match.captured(1))))
            QFile::remove(folder.absoluteFilePath(name));
    }
}

/// Why the system refused to write a file, as the user is told: a full disk in plain
/// words, any other refusal in the system's own.
QString write_refused(std::error_code why)
{
    if (why == std::errc::no_space_on_device)
        return QStringLiteral("the disk is full.");
    return QString::fromStdString(why.message()) + QStringLiteral(".");
}

} // namespace

QString output_file_name(const QString& input, const QString& suffix)
{
    const QFileInfo info(input);
    QString name = info.fileName();
    if (name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        name.chop(4);
    return info.dir().filePath(name + suffix);
}

QString page_limit_error(qint64 pages)
{
    if (pages <= max_output_pages)
        return {};
    const QLocale english(QLocale::English);
    return QStringLiteral("The output would have ") + english.toString(pages) +
           QStringLiteral(" pages; an output may have at most ") + english.toString(max_output_pages) +
           QStringLiteral(" pages.");
}

writer_frame::writer_frame(engine::pdf_engine& pdf, QString input, QString output)
    : pdf_(pdf), input_(std::move(input)), output_(std::move(output))
{
}

writer_frame::~writer_frame()
{
    abandon();
}

int writer_frame::open(const QStringList& run_inputs, QString& error)
{
    const QString name = file_name_of(output_);
    if (same_file(output_, input_)) {
        error = QStringLiteral("Unable to write ") + name +
                QStringLiteral(": it is the input file itself.");
        return 0;
    }
    for (const QString& other : run_inputs) {
        if (!other.isEmpty() && same_file(output_, other)) {
            error = QStringLiteral("Unable to write ") + name +
                    QStringLiteral(": it is an input file of this run.");
            return 0;
        }
    }
    const QFileInfo input_info(input_);
    if (!input_info.isFile()) {
        error = QStringLiteral("Unable to open ") + file_name_of(input_) +
                QStringLiteral(": the file does not exist.");
        return 0;
    }
    const QFileInfo out_info(output_);
    if (out_info.exists() && (!out_info.isFile() || !QFileInfo(out_info.absolutePath()).isWritable())) {
        error = QStringLiteral("Unable to delete existing ") + name + QStringLiteral("\r") +
                QStringLiteral("I/O Error Code : ") +
                QString::number(static_cast<int>(QFileDevice::RemoveError));
        return 0;
    }
    remove_left_over_temporaries(out_info);
    temporary_ = out_info.dir().absoluteFilePath(temporary_name(out_info.fileName()));
    hold_temporary(temporary_);
    if (!pdf_.create_document(native(temporary_))) {
        error = QStringLiteral("Unable to create ") + name + QStringLiteral(": ") +
                QString::fromStdString(pdf_.last_error());
        return 0;
    }
    open_ = true;
    pdf_.set_import_flags(0x0FFFFFFEu | 0x80000000u);
    pdf_.set_global_import_files(true);
    pdf_.set_gstate_flags(0x400, false);
    const bool opened = pdf_.open_import_file(native(input_)) >= 0;
    input_open_ = opened;
    const bool no_pages = opened ? pdf_.in_page_count() < 1
                                 : pdf_.last_error().find("has no pages") != std::string::npos;
    if (!opened && !no_pages) {
        const bool unrepaired = pdf_.last_error().find("could not be repaired") != std::string::npos;
        error = QStringLiteral("Unable to open ") + file_name_of(input_) +
                (unrepaired ? QStringLiteral(": the file is damaged and could not be repaired.")
                            : QStringLiteral(": it is not a readable PDF file."));
        abandon();
        return 0;
    }
    const int pages = opened ? pdf_.in_page_count() : 0;
    if (no_pages) {
        error = file_name_of(input_) + QStringLiteral(" has no pages.");
        abandon();
        return 0;
    }
    return pages;
}

bool writer_frame::finish(int expected_pages, QString& error, const written_step& after_write)
{
    const QString name = file_name_of(output_);
    if (const QString too_many = page_limit_error(expected_pages); !too_many.isEmpty()) {
        error = too_many;
        abandon();
        return false;
    }
    if (pdf_.page_count() < 1) {
        error = QStringLiteral("No pages to write for ") + file_name_of(input_) + QStringLiteral(".");
        abandon();
        return false;
    }
    const bool written = pdf_.close_document();
    const std::string why = pdf_.last_error();
    pdf_.free_document();
    open_ = false;
    if (!written) {
        const std::error_code refused = pdf_.last_write_error();
        abandon();
        error = QStringLiteral("Unable to write ") + name + QStringLiteral(": ") +
                (refused ? write_refused(refused) : QString::fromStdString(why));
        return false;
    }
    if (after_write) {
        QString step_error;
        if (!after_write(temporary_, step_error)) {
            const std::error_code refused = pdf_.last_write_error();
            abandon();
            error = QStringLiteral("Unable to write ") + name + QStringLiteral(": ") +
                    (refused ? write_refused(refused) : step_error);
            return false;
        }
    }
    // The written file opens as a PDF and holds the pages it should.
    if (pdf_.read_back_page_count(native(temporary_)) != expected_pages) {
        abandon();
        error = QStringLiteral("Unable to write ") + name +
                QStringLiteral(": the written file does not read back as a PDF.");
        return false;
    }
    // One rename puts the new file in place of an existing output: the old one stays
    // whole until the new one is there.
    std::error_code failed;
    std::filesystem::rename(native(temporary_), native(output_), failed);
    if (failed) {
        abandon();
        error = QStringLiteral("Unable to replace existing ") + name + QStringLiteral("\r") +
                QString::fromStdString(failed.message());
        return false;
    }
    release_temporary(temporary_);
    temporary_.clear();
    abandon();
    return true;
}

void writer_frame::abandon()
{
    if (open_) {
        pdf_.free_document();
        open_ = false;
    }
    if (input_open_) {
        pdf_.close_import_file();
        input_open_ = false;
    }
    if (!temporary_.isEmpty()) {
        QFile::remove(temporary_);
        release_temporary(temporary_);
        temporary_.clear();
    }
}

} // namespace toolkit
