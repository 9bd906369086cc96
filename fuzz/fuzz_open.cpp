// Whole files: analysis, every window command, the standard rewrite, and the
// analysis of the rewrite's output.
#include <cstdint>

#include "exercise.h"
#include "fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pdf_reader::analyzer a(fuzz_limits());
    a.doc.set_bytes(std::string(reinterpret_cast<const char*>(data), size));
    reader_exercise::run_every_command(a);

    std::string error;
    const std::string copy = pdf_reader::standard_pdf_bytes(a.doc, &error);
    if (!copy.empty()) {
        pdf_reader::analyzer again(fuzz_limits());
        again.doc.set_bytes(copy);
        again.analyze();
        reader_exercise::check_model(again.doc);
        for (std::size_t i = 0; i < again.doc.object_loc.size(); ++i)
            if (again.doc.object_free[i] == "n" && again.doc.object_loc[i] >= static_cast<int64_t>(copy.size()))
                std::abort(); // the rewrite wrote an offset past its own end
    }
    return 0;
}
