#pragma once
// Helpers shared by the font and text tests.
#include <string>
#include <vector>

namespace fonts_test {

// The non-empty lines of a tool's output (form feeds between pages dropped).
inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find('\n', i);
        if (j == std::string::npos)
            j = text.size();
        std::string line = text.substr(i, j - i);
        if (!line.empty() && line != "\f")
            out.push_back(line);
        i = j + 1;
    }
    return out;
}

} // namespace fonts_test
