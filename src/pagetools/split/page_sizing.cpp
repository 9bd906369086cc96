/*
 * Measures input pages and runs the write cycle around a caller's page builder. write_through
 * opens the input as the engine's import file, lets the callback add pages to a document begun
 * under a temporary name, closes it, counts its pages again through a second engine and renames it
 * over the output. Failures from opening the input to closing the output leave through one lambda
 * that releases the engine; later ones come when it is already released.
 */
#include "pagetools/split/page_sizing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#include "engine/pdf_engine.h"

namespace pagetools::sizing {

namespace {

std::filesystem::path fs_path(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

bool turned_on_side(int rotation)
{
    return rotation == 90 || rotation == -90 || rotation == 270 || rotation == -270;
}

/// A fresh, unused name in `folder` for the file being written.
QString temporary_name(const QString& folder)
{
    QTemporaryFile file(QDir(folder).filePath(".vexa_XXXXXX.pdf"));
    if (!file.open())
        return {};
    // Without this the destructor would delete the file on return. The empty file stays and
    // reserves the name, so each failure after this point has to remove it.
    file.setAutoRemove(false);
    const QString name = file.fileName();
    file.close();
    return name;
}

} // namespace

QString output_beside(const QString& input, const QString& suffix)
{
    const QFileInfo info(input);
    // Only the last extension is dropped: "report.v2.pdf" with "_shapes.pdf" gives
    // "report.v2_shapes.pdf".
    return info.dir().filePath(info.completeBaseName() + suffix);
}

page_extent shown_size(const engine::pdf_engine& pdf, int page)
{
    page_extent size;
    if (auto crop = pdf.in_box(page, engine::box_kind::crop)) {
        size.width = crop->width();
        size.height = crop->height();
    }
    if (size.width < 1) {
        // Both sides are reset, so a crop box without a usable width leaves no stray height when
        // the media box is missing too; the result is then 0 x 0.
        size = {};
        if (auto media = pdf.in_box(page, engine::box_kind::media)) {
            size.width = media->width();
            size.height = media->height();
        }
    }
    if (turned_on_side(pdf.in_rotation(page)))
        std::swap(size.width, size.height);
    return size;
}

written_file write_through(engine::pdf_engine& pdf, const QString& input, const QString& output,
                           const page_builder& build)
{
    written_file result;
    result.output = output;
    const QString input_name = QFileInfo(input).fileName();
    const QString output_name = QFileInfo(output).fileName();
    if (QFileInfo(input).absoluteFilePath() == QFileInfo(output).absoluteFilePath()) {
        result.error = "Unable to write " + output_name + " : it is the input file.";
        return result;
    }

    // result.ok is still false here, so every return through this lambda reports a failure, with
    // the output path already filled in.
    const auto finish = [&](const QString& error) {
        pdf.free_document();
        pdf.close_import_file();
        result.error = error;
        return result;
    };

    if (pdf.open_import_file(fs_path(input)) < 0)
        return finish("Unable to open " + input_name + " : it is missing or not a readable PDF file.");
    const int pages = pdf.in_page_count();
    if (pages < 1)
        return finish("Unable to read the pages of " + input_name + ".");

    // The temporary file lies in the output's own folder, which keeps the final rename within one
    // directory.
    const QString temporary = temporary_name(QFileInfo(output).absolutePath());
    if (temporary.isEmpty())
        return finish("Unable to write " + output_name + " in its folder.");
    if (!pdf.create_document(fs_path(temporary))) {
        QFile::remove(temporary);
        return finish("Unable to write " + output_name + ".");
    }
    pdf.set_gstate_flags(1024, false);

    QString error;
    if (!build(pdf, pages, error)) {
        QFile::remove(temporary);
        return finish(error);
    }
    // Taken while the document is still open; the read-back below must find the same number.
    const int written_pages = pdf.page_count();
    if (written_pages < 1) {
        QFile::remove(temporary);
        return finish("No pages to write for " + input_name + ".");
    }
    if (!pdf.close_document()) {
        QFile::remove(temporary);
        return finish("Unable to write " + output_name + ".");
    }
    pdf.free_document();
    pdf.close_import_file();

    {
        engine::pdf_engine check;
        const bool readable = check.open_import_file(fs_path(temporary)) >= 0 &&
                              check.in_page_count() == written_pages;
        // Closed before the file is removed or renamed: Windows can refuse both while a file is
        // held open.
        check.close_import_file();
        if (!readable) {
            QFile::remove(temporary);
            result.error = "Unable to write " + output_name + " : the written file does not read back.";
            return result;
        }
    }
    // One rename puts the new file in place of an existing output: the old one stays
    // whole until the new one is there.
    std::error_code failed;
    std::filesystem::rename(fs_path(temporary), fs_path(output), failed);
    if (failed) {
        QFile::remove(temporary);
        result.error = "Unable to replace the existing " + output_name + ".";
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace pagetools::sizing
