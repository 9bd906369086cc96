// The cross-reference stream reader, structure-aware: the first bytes give the
// field widths, the predictor and /Index, the rest are the rows, which the
// harness compresses and wraps in a file so that the row reader is reached.
#include <cstdint>
#include <string>

#include "exercise.h"
#include "fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const int w1 = data[0] % 10, w2 = data[1] % 10, w3 = data[2] % 10;
    const bool predictor = data[3] & 1;
    const int pairs = (data[3] >> 1) % 4;
    std::size_t at = 4;
    std::string index;
    for (int p = 0; p < pairs && at + 4 <= size; ++p, at += 4) {
        const uint32_t first = (data[at] << 8) | data[at + 1];
        const uint32_t count = data[at + 2] == 255 ? 4000000000u : ((data[at + 2] << 8) | data[at + 3]);
        index += std::to_string(first) + " " + std::to_string(count) + " ";
    }
    const std::string rows(reinterpret_cast<const char*>(data) + at, size - at);
    const std::string packed = pdf_reader::deflate_stream(rows);
    std::string file = "%PDF-1.5\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                       "2 0 obj\n<< /Type /Pages /Kids [3 0 R] >>\nendobj\n"
                       "3 0 obj\n<< /Type /Page /MediaBox [0 0 10 10] >>\nendobj\n";
    const std::size_t xref = file.size();
    file += "9 0 obj\n<< /Type /XRef /Root 1 0 R /W [" + std::to_string(w1) + " " + std::to_string(w2) + " " +
            std::to_string(w3) + "]";
    if (!index.empty())
        file += " /Index [" + index + "]";
    if (predictor)
        file += " /DecodeParms << /Predictor 12 >>";
    if (data[3] & 0x80) // a Prev to itself, before the file or past its end
        file += data[0] & 0x80 ? " /Prev " + std::to_string(xref) : data[1] & 0x80 ? " /Prev -5" : " /Prev 99999";
    file += " /Length " + std::to_string(packed.size()) + " >>\nstream\n" + packed +
            "\nendstream\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    pdf_reader::analyzer a(fuzz_limits());
    a.doc.set_bytes(file);
    a.analyze();
    reader_exercise::check_model(a.doc);
    for (std::size_t i = 0; i < a.doc.object_nos.size() && i < 1000; ++i)
        a.doc.get_object(a.doc.object_nos[i]);
    std::string error;
    pdf_reader::standard_pdf_bytes(a.doc, &error);
    return 0;
}
