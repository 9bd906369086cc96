#include "toolkit/writer_frame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include <filesystem>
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
    temporary_ = out_info.dir().filePath(
        QStringLiteral(".") + out_info.fileName() + QStringLiteral(".") +
        QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".tmp"));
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
        error = QStringLiteral("Unable to open ") + file_name_of(input_) +
                QStringLiteral(": it is not a readable PDF file.");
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
        abandon();
        error = QStringLiteral("Unable to write ") + name + QStringLiteral(": ") +
                QString::fromStdString(why);
        return false;
    }
    if (after_write) {
        QString step_error;
        if (!after_write(temporary_, step_error)) {
            abandon();
            error = QStringLiteral("Unable to write ") + name + QStringLiteral(": ") + step_error;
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
        temporary_.clear();
    }
}

} // namespace toolkit
