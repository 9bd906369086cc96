#pragma once
// A Type 1 font of the system's URW fonts (those Ghostscript comes with) as a PDF embeds
// it: the font file's bytes and the lengths of its clear, encrypted and trailing parts.
// Header-only, for the tests and the benchmarks.
#include "numbered_objects_pdf.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vexa_test {

struct type1_font {
    std::string bytes;
    std::size_t clear = 0, encrypted = 0, trailer = 0; // /Length1, /Length2, /Length3
};

/// The URW font `name` ("NimbusSans-Regular"); empty bytes where it is not installed.
inline type1_font urw_type1_font(const std::string& name)
{
    type1_font font;
    std::ifstream in("/usr/share/fonts/type1/urw-base35/" + name + ".t1", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string file = bytes.str();
    const std::size_t eexec = file.find("eexec");
    const std::size_t zeros = file.find(std::string(64, '0'), eexec == std::string::npos ? 0 : eexec);
    if (eexec == std::string::npos || zeros == std::string::npos)
        return font;
    std::size_t clear = eexec + 5;
    while (clear < file.size() && (file[clear] == '\r' || file[clear] == '\n'))
        ++clear;
    font.bytes = file;
    font.clear = clear;
    font.encrypted = zeros - clear;
    font.trailer = file.size() - zeros;
    return font;
}

/// The objects that embed the URW font `name` in a PDF of numbered objects, numbered from
/// `at`: the font dictionary (WinAnsi encoding), its descriptor and the font file; none where
/// the font is not installed.
inline std::vector<pdf_object> embedded_type1_objects(const std::string& name, int at)
{
    const type1_font font = urw_type1_font(name);
    if (font.bytes.empty())
        return {};
    return {
        {"<< /Type /Font /Subtype /Type1 /BaseFont /" + name + " /Encoding /WinAnsiEncoding /FontDescriptor " +
         std::to_string(at + 1) + " 0 R >>"},
        {"<< /Type /FontDescriptor /FontName /" + name +
         " /Flags 34 /FontBBox [-200 -300 1100 1000] /ItalicAngle 0 /Ascent 700 /Descent -200 /CapHeight 700 "
         "/StemV 80 /FontFile " +
         std::to_string(at + 2) + " 0 R >>"},
        {"<< /Length1 " + std::to_string(font.clear) + " /Length2 " + std::to_string(font.encrypted) + " /Length3 " +
             std::to_string(font.trailer) + " >>",
         font.bytes},
    };
}

} // namespace vexa_test
