#pragma once
// Small PDF and image fixtures for the media tests, made with qpdf and by hand.
#include "engine/zlib_codec.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <zlib.h>

namespace media_test {

struct fixture_page {
    double width = 200;
    double height = 100;
    std::string content; // page content stream
    std::string resources = "<< >>";
    int rotate = 0;
    std::string crop = {}; // a /CropBox array, when not empty
};

// The bytes of a document qpdf writes.
inline std::string written(QPDF& pdf)
{
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// Builds a PDF whose pages hold the given content streams.
inline std::string make_pdf(const std::vector<fixture_page>& pages)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    for (const auto& p : pages) {
        auto page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " + std::to_string(p.width) + " " +
                                            std::to_string(p.height) + "] >>");
        page.replaceKey("/Resources", QPDFObjectHandle::parse(p.resources));
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, p.content));
        if (p.rotate)
            page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(p.rotate));
        if (!p.crop.empty())
            page.replaceKey("/CropBox", QPDFObjectHandle::parse(p.crop));
        helper.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
    return written(pdf);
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

inline std::string png_chunk(const std::string& type, const std::string& data)
{
    std::string out;
    const auto put32 = [&out](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out += static_cast<char>((v >> s) & 0xff);
    };
    put32(static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    put32(static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    return out;
}

// A 2 x 1 RGBA PNG: an opaque red pixel and a half-transparent blue one.
inline std::string rgba_png()
{
    const std::string header("\x00\x00\x00\x02\x00\x00\x00\x01\x08\x06\x00\x00\x00", 13);
    const std::string row("\x00\xff\x00\x00\xff\x00\x00\xff\x80", 9);
    return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) +
           png_chunk("IDAT", engine::zlib_codec::compress(row).data) + png_chunk("IEND", "");
}

// A page with red Helvetica text, a blue square and a 400 x 400 pixel picture drawn 50 pt
// wide (576 dpi).
inline std::string text_and_image_pdf()
{
    QPDF pdf;
    pdf.emptyPDF();
    std::string pixels;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            pixels += static_cast<char>(x * 255 / 399);
            pixels += static_cast<char>(y * 255 / 399);
            pixels += static_cast<char>(128);
        }
    auto image = QPDFObjectHandle::newStream(&pdf, pixels);
    image.replaceDict(
        QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width 400 /Height 400 /ColorSpace /DeviceRGB "
                                "/BitsPerComponent 8 >>"));
    auto resources =
        QPDFObjectHandle::parse("<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
    resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    resources.getKey("/XObject").replaceKey("/Im1", image);
    auto page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 100] >>");
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "BT /F1 24 Tf 1 0 0 rg 10 60 Td (Press) Tj ET "
                                                                   "0 0 1 rg 10 10 30 30 re f "
                                                                   "q 50 0 0 50 140 40 cm /Im1 Do Q"));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    return written(pdf);
}

} // namespace media_test
