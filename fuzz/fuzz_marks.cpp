// Whole files through the OPA and CNC marks writer: the last byte also picks
// the kind of marks, the colour, the barcodes and the pages marked. A write
// that succeeds must have kept the page count: the marked file must analyse
// again with the input's pages, and every in-use entry of its table must point
// inside it.
#include <cstdint>
#include <cstdlib>

#include "exercise.h"
#include "fuzz_limits.h"
#include "pdfreader/marks_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[size - 1];
    pdf_reader::marks_settings settings;
    settings.opa = choice & 1;
    settings.opa_color = (choice & 2) ? "Scodix" : "Black";
    settings.bar_code = (choice & 4) != 0;
    if (choice & 8)
        settings.selected_pages = [](int64_t count) { return std::vector<int64_t>{1, count, count + 1, -3}; };
    if (choice & 16)
        settings.batch_string = "Job 1234-";

    pdf_reader::pdf_reader_state doc(fuzz_limits());
    doc.set_bytes(std::string(reinterpret_cast<const char*>(data), size));
    pdf_reader::marks_input input;
    std::string error;
    if (!pdf_reader::analyze_for_marks(doc, input, &error))
        return 0;
    if (input.cxstream.size() != input.pages.size() || doc.pages.size() != input.pages.size())
        std::abort();
    const pdf_reader::marked_bytes out = pdf_reader::checked_marked_pdf_bytes(doc, input, settings);
    if (!out.ok)
        return 0;
    pdf_reader::pdf_reader_state again(fuzz_limits());
    again.set_bytes(out.pdf);
    pdf_reader::marks_input found;
    if (!pdf_reader::analyze_for_marks(again, found, &error) || found.pages.size() != input.pages.size())
        std::abort(); // a write reported as done that lost or gained pages
    reader_exercise::check_model(again);
    for (std::size_t i = 0; i < again.object_loc.size(); ++i)
        if (again.object_free[i] == "n" && again.object_loc[i] >= static_cast<int64_t>(out.pdf.size()))
            std::abort();
    return 0;
}
