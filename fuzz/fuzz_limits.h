#pragma once
// Smaller ceilings for fuzzing, so each input stays well inside the memory
// and time a fuzzer allows.
#include "pdfreader/document.h"

inline pdf_reader::limits fuzz_limits()
{
    pdf_reader::limits l;
    l.max_stream_output = int64_t{8} << 20;
    l.max_total_decoded = int64_t{32} << 20;
    l.max_entries = 200'000;
    l.max_shown_text = int64_t{4} << 20;
    // The rewrite's table runs to the largest object number: keep it small
    // enough that writing and re-reading it stays quick under the sanitizers.
    l.max_standard_object_number = 100'000;
    return l;
}
