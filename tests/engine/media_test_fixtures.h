#pragma once
// Small PDF and image fixtures for the media tests, made with qpdf and by hand.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace media_test {

struct fixture_page {
    double width = 200;
    double height = 100;
    std::string content;     // page content stream
    std::string resources = "<< >>";
    int rotate = 0;
};

// Builds a PDF whose pages hold the given content streams.
inline std::string make_pdf(const std::vector<fixture_page>& pages)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    for (const auto& p : pages) {
        auto page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " + std::to_string(p.width)
                                            + " " + std::to_string(p.height) + "] >>");
        page.replaceKey("/Resources", QPDFObjectHandle::parse(p.resources));
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, p.content));
        if (p.rotate)
            page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(p.rotate));
        helper.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

inline void write_bytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The test page: 200 x 100 pt, left half red, upper right quarter blue, the rest white.
inline std::string colour_page_content()
{
    return "1 0 0 rg 0 0 100 100 re f 0 0 1 rg 100 50 100 50 re f";
}

} // namespace media_test
