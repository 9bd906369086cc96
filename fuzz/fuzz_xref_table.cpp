// The classic cross-reference reader: the input is the table section itself,
// placed after a header so that the reader starts on it, then every listed
// object is looked up.
#include <cstdint>

#include "exercise.h"
#include "fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pdf_reader::pdf_reader_state doc(fuzz_limits());
    doc.set_bytes("%PDF-1.4\n" + std::string(reinterpret_cast<const char*>(data), size));
    doc.xref_start = 9;
    doc.get_xrefs();
    reader_exercise::check_model(doc);
    doc.object_end.assign(doc.object_loc.size(), 0);
    for (std::size_t i = 0; i < doc.object_nos.size() && i < 1000; ++i)
        doc.get_object(doc.object_nos[i]);
    doc.take_messages();
    return 0;
}
