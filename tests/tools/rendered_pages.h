#pragma once
// Every page of a PDF rendered with pdftoppm at 50 dpi, the pages' pixels one after the
// other: two outputs that draw the same give the same text. Empty when it fails.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "engine/pdf_engine.h"

namespace tools_test {

// A picture of a page in RGB, as pdftoppm and mutool write it (P6).
struct picture {
    int width = 0, height = 0;
    std::string rgb;
    const unsigned char* at(int x, int y) const
    {
        return reinterpret_cast<const unsigned char*>(rgb.data()) + (static_cast<std::size_t>(y) * width + x) * 3;
    }
};

inline picture read_ppm(const std::filesystem::path& file)
{
    std::istringstream in(vexa_test::read_file(file));
    std::string magic;
    int maxval = 0;
    picture p;
    in >> magic >> p.width >> p.height >> maxval;
    in.get();
    p.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
    in.read(p.rgb.data(), static_cast<std::streamsize>(p.rgb.size()));
    return p;
}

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

// The turn (/Rotate) of each page of `file`, in order; empty when it cannot be opened.
inline std::vector<int> page_turns(const std::filesystem::path& file)
{
    std::vector<int> found;
    engine::pdf_engine pdf;
    if (pdf.open_import_file(file.string()) < 0)
        return found;
    for (int p = 1; p <= pdf.in_page_count(); ++p)
        found.push_back(pdf.in_rotation(p));
    return found;
}

} // namespace tools_test
