#pragma once
// Every page of a PDF rendered with pdftoppm at 50 dpi, the pages' pixels one after the
// other: two outputs that draw the same give the same text. Empty when it fails.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <string>

#include "common/test_support.h"
#include "engine/pdf_engine.h"

namespace tools_test {

inline std::string render(const QString& pdf, const QString& prefix)
{
    const auto r = vexa_test::run_command({"pdftoppm", "-r", "50", pdf.toStdString(), prefix.toStdString()});
    if (r.exit_code != 0)
        return {};
    std::string all;
    QDir dir(QFileInfo(prefix).path());
    for (const QString& name : dir.entryList({QFileInfo(prefix).fileName() + "*.ppm"}, QDir::Files, QDir::Name))
        all += vexa_test::read_file((dir.filePath(name)).toStdString());
    return all;
}

// An input of A4 pages, each with a blue square.
inline void write_square_pages(const std::string& file, int pages)
{
    engine::pdf_engine pdf;
    pdf.create_document(file);
    for (int p = 0; p < pages; ++p) {
        pdf.append_page();
        pdf.set_page_width(595);
        pdf.set_page_height(842);
        pdf.set_fill_color({0.0, 0.0, 1.0});
        pdf.rectangle(50, 700, 100, 100, engine::paint::fill);
    }
    pdf.close_document();
}

} // namespace tools_test
