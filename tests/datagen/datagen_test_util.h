#pragma once
// Helpers for the data generator's tests: files made from text, read back as text.
#include "common/test_support.h"

#include <QString>

#include <fstream>
#include <string>
#include <vector>

namespace datagen_test {

inline void write_text(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline QString q(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

/// Lines joined by CR LF, as the generator writes them (no line end after the last).
inline std::string crlf(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\r\n" : "") + lines[i];
    return text;
}

/// The file's lines split at CR LF (the file read back as the generator wrote it).
inline std::vector<std::string> lines_of(const std::filesystem::path& path)
{
    const std::string text = vexa_test::read_file(path);
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 2;
    }
}

} // namespace datagen_test
