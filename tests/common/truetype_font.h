#pragma once
// A TrueType font of the system's (Liberation, as the test packages install it) embedded
// whole, as a PDF embeds a simple TrueType font. Header-only, for the tests.
#include "numbered_objects_pdf.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vexa_test {

/// The objects that embed /usr/share/fonts/truetype/liberation2/`name`.ttf in a PDF of
/// numbered objects, numbered from `at`: the font dictionary (`more`, its encoding for one,
/// added to it), its descriptor (`flags`: 32 a font of the standard Latin set, 4 a symbolic
/// one) and the font file; none where the font is not installed.
inline std::vector<pdf_object> embedded_truetype_objects(const std::string& name, int at, int flags = 32,
                                                         const std::string& more = " /Encoding /WinAnsiEncoding")
{
    std::ifstream in("/usr/share/fonts/truetype/liberation2/" + name + ".ttf", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string file = bytes.str();
    if (file.empty())
        return {};
    return {
        {"<< /Type /Font /Subtype /TrueType /BaseFont /" + name + more + " /FontDescriptor " +
         std::to_string(at + 1) + " 0 R >>"},
        {"<< /Type /FontDescriptor /FontName /" + name + " /Flags " + std::to_string(flags) +
         " /FontBBox [-543 -303 1301 979] /ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight 716 /StemV 80 "
         "/FontFile2 " +
         std::to_string(at + 2) + " 0 R >>"},
        {"<< /Length1 " + std::to_string(file.size()) + " >>", file},
    };
}

} // namespace vexa_test
