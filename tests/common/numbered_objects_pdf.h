#pragma once
// A PDF file from numbered objects (1 the catalogue), written with a classic
// cross-reference table: for fixtures that the tests and the benchmarks make by hand.
// Header-only, with no other part of the tests' support.
#include <cstdio>
#include <string>
#include <vector>

namespace vexa_test {

/// An object: its dictionary and, where `stream` is not empty, its stream (the /Length is
/// filled in).
struct pdf_object {
    std::string dict;
    std::string stream{};
};

inline std::string numbered_objects_pdf(const std::vector<pdf_object>& objects)
{
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n";
        if (objects[i].stream.empty()) {
            out += objects[i].dict + "\nendobj\n";
        } else {
            std::string dict = objects[i].dict;
            dict.insert(dict.rfind(">>"), " /Length " + std::to_string(objects[i].stream.size()) + " ");
            out += dict + "\nstream\n" + objects[i].stream + "\nendstream\nendobj\n";
        }
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

} // namespace vexa_test
