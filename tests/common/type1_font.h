#pragma once
// A Type 1 font of the system's URW fonts (those Ghostscript comes with) as a PDF embeds
// it: the font file's bytes and the lengths of its clear, encrypted and trailing parts.
#include "common/test_support.h"

#include <string>

namespace vexa_test {

struct type1_font {
    std::string bytes;
    std::size_t clear = 0, encrypted = 0, trailer = 0; // /Length1, /Length2, /Length3
};

/// The URW font `name` ("NimbusSans-Regular"); empty bytes where it is not installed.
inline type1_font urw_type1_font(const std::string& name)
{
    type1_font font;
    const std::string file = read_file("/usr/share/fonts/type1/urw-base35/" + name + ".t1");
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

} // namespace vexa_test
