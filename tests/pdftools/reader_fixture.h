#pragma once
// Builders of small PDF byte strings for the structure reader's tests.
#include <map>
#include <memory>
#include <set>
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

/// How xref_stream_file lays out its cross-reference data.
struct stream_layout {
    bool flate_objstm = true; // the object stream compressed, else stored
    bool flate_xref = true;   // the cross-reference stream compressed, else stored
    /// A hybrid file: a classic table lists the objects outside the object stream
    /// and its trailer's /XRefStm names the stream that lists the packed ones.
    bool hybrid = false;
    std::string trailer_extra; // inside the trailer dictionary (hybrid) or the stream's
};

/// A file whose objects in `packed` sit in one object stream, the others in the
/// file, with a cross-reference stream (rows of /W [1 4 2]) over all of them.
inline std::string xref_stream_file(const std::map<int64_t, std::string>& objects, const std::set<int64_t>& packed,
                                    const stream_layout& layout = {}, int64_t root = 1)
{
    const auto stream_object = [](int64_t number, const std::string& dict, const std::string& data, bool flate) {
        const std::string stored = flate ? pdf_reader::deflate_stream(data) : data;
        return std::to_string(number) + " 0 obj\n<< " + dict + (flate ? " /Filter /FlateDecode" : "") + " /Length " +
               std::to_string(stored.size()) + " >>\nstream\n" + stored + "\nendstream\nendobj\n";
    };
    std::string out = "%PDF-1.5\n";
    struct row {
        int type;
        int64_t field2, field3;
    };
    std::map<int64_t, row> rows;
    for (const auto& [number, body] : objects) {
        if (packed.count(number))
            continue;
        rows[number] = {1, static_cast<int64_t>(out.size()), 0};
        out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    int64_t next = objects.empty() ? 1 : objects.rbegin()->first + 1;
    if (!packed.empty()) {
        const int64_t objstm = next++;
        std::string header, body;
        int64_t k = 0;
        for (const int64_t number : packed) {
            header += std::to_string(number) + " " + std::to_string(body.size()) + " ";
            body += objects.at(number) + "\n";
            rows[number] = {2, objstm, k++};
        }
        rows[objstm] = {1, static_cast<int64_t>(out.size()), 0};
        out += stream_object(
            objstm,
            "/Type /ObjStm /N " + std::to_string(packed.size()) + " /First " + std::to_string(header.size() + 1),
            header + "\n" + body, layout.flate_objstm);
    }
    const int64_t xref = next++;
    const int64_t xref_at = static_cast<int64_t>(out.size());
    rows[xref] = {1, xref_at, 0};
    std::string data;
    for (int64_t n = 0; n < next; ++n) {
        const auto found = rows.find(n);
        const row r = found == rows.end() ? row{0, 0, n == 0 ? 65535 : 0} : found->second;
        if (layout.hybrid && r.type == 1 && n != xref)
            continue; // listed by the classic table
        data.push_back(static_cast<char>(r.type));
        for (int b = 3; b >= 0; --b)
            data.push_back(static_cast<char>((r.field2 >> (8 * b)) & 0xFF));
        data.push_back(static_cast<char>((r.field3 >> 8) & 0xFF));
        data.push_back(static_cast<char>(r.field3 & 0xFF));
    }
    std::string dict = "/Type /XRef /Size " + std::to_string(next) + " /W [1 4 2]";
    if (layout.hybrid) {
        // The hidden stream lists the packed objects and itself only.
        std::string index;
        for (const int64_t number : packed)
            index += std::to_string(number) + " 1 ";
        dict += " /Index [" + index + std::to_string(xref) + " 1]";
        data.clear();
        for (const int64_t number : packed) {
            const row& r = rows[number];
            data += std::string(1, '\2') + std::string(1, '\0') + std::string(1, '\0') +
                    std::string(1, static_cast<char>(r.field2 >> 8)) + std::string(1, static_cast<char>(r.field2)) +
                    std::string(1, static_cast<char>(r.field3 >> 8)) + std::string(1, static_cast<char>(r.field3));
        }
        data += std::string(1, '\1') + std::string(1, static_cast<char>(xref_at >> 24)) +
                std::string(1, static_cast<char>(xref_at >> 16)) + std::string(1, static_cast<char>(xref_at >> 8)) +
                std::string(1, static_cast<char>(xref_at)) + std::string(2, '\0');
        out += stream_object(xref, dict, data, layout.flate_xref);
        const std::size_t table = out.size();
        out += "xref\n0 1\n0000000000 65535 f \n";
        for (const auto& [number, r] : rows) {
            if (r.type != 1 || number == xref)
                continue;
            char line[48];
            std::snprintf(line, sizeof line, "%lld 1\n%010lld 00000 n \n", static_cast<long long>(number),
                          static_cast<long long>(r.field2));
            out += line;
        }
        out += "trailer\n<< /Size " + std::to_string(next) + " /Root " + std::to_string(root) + " 0 R /XRefStm " +
               std::to_string(xref_at) + layout.trailer_extra + " >>\nstartxref\n" + std::to_string(table) +
               "\n%%EOF\n";
        return out;
    }
    out += stream_object(xref, dict + " /Root " + std::to_string(root) + " 0 R" + layout.trailer_extra, data,
                         layout.flate_xref);
    out += "startxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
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
