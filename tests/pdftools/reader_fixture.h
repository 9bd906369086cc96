#pragma once
// Builders of small PDF byte strings for the structure reader's tests.
#include <map>
#include <memory>
#include <string>
#include <zlib.h>

#include "pdfreader/analyzer.h"
#include "pdfreader/filters.h"

namespace reader_test {

/// A file with one classic table over `objects` (number -> body), trailer
/// extra text appended inside the trailer dictionary.
inline std::string classic_file(const std::map<int64_t, std::string>& objects, const std::string& trailer_extra = "",
                                int64_t root = 1)
{
    std::string out = "%PDF-1.4\n";
    std::map<int64_t, std::size_t> offsets;
    for (const auto& [number, body] : objects) {
        offsets[number] = out.size();
        out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    const int64_t size = objects.empty() ? 1 : objects.rbegin()->first + 1;
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
    for (int64_t n = 1; n < size; ++n) {
        char line[32];
        if (offsets.count(n))
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[n]);
        else
            std::snprintf(line, sizeof line, "0000000000 00000 f \n");
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(size) + " /Root " + std::to_string(root) + " 0 R" + trailer_extra +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

/// An analysed document over the bytes; messages of the analysis in `messages`.
inline std::unique_ptr<pdf_reader::analyzer> analysed(const std::string& bytes,
                                                      pdf_reader::messages* messages = nullptr)
{
    auto a = std::make_unique<pdf_reader::analyzer>();
    a->doc.set_bytes(bytes);
    auto m = a->analyze();
    if (messages)
        *messages = m;
    return a;
}

} // namespace reader_test
