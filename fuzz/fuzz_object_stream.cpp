// The object-stream reader, structure-aware: the first bytes give /N and
// /First, the rest is the decoded stream (header and objects), which the
// harness compresses into an object stream named by a cross-reference stream.
#include <cstdint>
#include <string>

#include "exercise.h"
#include "fuzz_limits.h"

namespace {

std::string row(int type, uint32_t field2, int field3)
{
    std::string out;
    out.push_back(static_cast<char>(type));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((field2 >> shift) & 0xFF));
    out.push_back(static_cast<char>(field3));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const uint32_t n = data[0] == 255 ? 1000000000u : data[0];
    const uint32_t first = (data[1] << 8) | data[2];
    const int members = data[3] % 8;
    const std::string decoded(reinterpret_cast<const char*>(data) + 4, size - 4);
    const std::string packed = pdf_reader::deflate_stream(decoded);

    std::string file = "%PDF-1.5\n";
    const std::size_t objstm = file.size();
    file += "5 0 obj\n<< /Type /ObjStm /N " + std::to_string(n) + " /First " + std::to_string(first) + " /Length " +
            std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream\nendobj\n";
    // Objects 1..4 and 6.. are said to live in stream 5; 5 itself is direct.
    std::string rows = row(0, 0, 255);
    for (int k = 1; k <= 4 + members; ++k)
        rows += k == 5 ? row(1, static_cast<uint32_t>(objstm), 0) : row(2, 5, k);
    const std::string packed_rows = pdf_reader::deflate_stream(rows);
    const std::size_t xref = file.size();
    file += "99 0 obj\n<< /Type /XRef /Root 1 0 R /W [1 4 1] /Length " + std::to_string(packed_rows.size()) +
            " >>\nstream\n" + packed_rows + "\nendstream\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    pdf_reader::analyzer a(fuzz_limits());
    a.doc.set_bytes(file);
    reader_exercise::run_every_command(a);
    return 0;
}
