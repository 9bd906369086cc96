#include "pagetools/common/page_tool_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <filesystem>
#include <system_error>

#include "engine/pdf_engine.h"

namespace pagetools {

namespace {

std::filesystem::path native(const QString& path)
{
    return std::filesystem::path(path.toStdString());
}

QString name_of(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString reason(const engine::pdf_engine& pdf)
{
    return QString::fromStdString(pdf.last_error());
}

// Leaves the engine without a document or an import file, whatever happened.
struct engine_cleanup {
    engine::pdf_engine& pdf;
    bool input_open = false;
    ~engine_cleanup()
    {
        pdf.free_document();
        if (input_open)
            pdf.close_import_file();
    }
};

bool same_file(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

} // namespace

QString output_path(const QString& input, const QString& suffix)
{
    const QFileInfo info(input);
    return info.dir().filePath(info.completeBaseName() + suffix);
}

bool turned_on_side(int rotation)
{
    return rotation == 90 || rotation == -90 || rotation == 270 || rotation == -270;
}

page_size displayed_size(const engine::pdf_engine& pdf, int page)
{
    page_size size;
    if (auto crop = pdf.in_box(page, engine::box_kind::crop)) {
        size.width = crop->width();
        size.height = crop->height();
    }
    if (size.width < 1) {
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

int readable_page_count(const QString& file)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(file.toStdString().c_str());
        return static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size());
    } catch (...) {
        return -1;
    }
}

write_result write_output(engine::pdf_engine& pdf, const QString& input, const QString& suffix,
                          const page_builder& build, const written_step& after_write)
{
    write_result result;
    result.output = output_path(input, suffix);
    const QString output_name = name_of(result.output);
    if (same_file(input, result.output)) {
        result.error = "Unable to write " + output_name + " over its input.";
        return result;
    }

    // The new output goes to a temporary file beside the old one first.
    QTemporaryFile temp(QFileInfo(result.output).dir().filePath("." + output_name + ".XXXXXX"));
    if (!temp.open()) {
        result.error = "Unable to write " + output_name + "\r" + temp.errorString();
        return result;
    }
    temp.close();
    const QString temp_path = temp.fileName();

    engine_cleanup cleanup{pdf};
    if (!pdf.create_document(native(temp_path))) {
        result.error = "Unable to write " + output_name + "\r" + reason(pdf);
        return result;
    }
    if (pdf.open_import_file(native(input), 0, "") < 0) {
        result.error = "Unable to open " + name_of(input) + "\r" + reason(pdf);
        return result;
    }
    cleanup.input_open = true;
    const int pages = pdf.in_page_count();
    if (pages < 1) {
        result.error = name_of(input) + " has no pages.";
        return result;
    }

    build_result built;
    if (!build(pdf, pages, built)) {
        result.error = built.error;
        result.stop_run = built.stop_run;
        return result;
    }
    if (!pdf.close_document()) {
        result.error = "Unable to write " + output_name + "\r" + reason(pdf);
        return result;
    }
    if (after_write) {
        QString error;
        if (!after_write(temp_path, error)) {
            result.error = "Unable to write " + output_name + "\r" + error;
            return result;
        }
    }
    if (readable_page_count(temp_path) != built.pages) {
        result.error = "Unable to write " + output_name + "\r" + "The written file does not read back as a PDF.";
        return result;
    }
    std::error_code ec;
    std::filesystem::rename(native(temp_path), native(result.output), ec);
    if (ec) {
        result.error = "Unable to replace existing " + output_name + "\r" + QString::fromStdString(ec.message());
        return result;
    }
    temp.setAutoRemove(false);
    result.ok = true;
    return result;
}

} // namespace pagetools
