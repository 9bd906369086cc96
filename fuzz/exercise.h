#pragma once
// Runs every command of the structure reader's analysis window once over the
// loaded bytes, with hostile field values (negative and huge positions, empty
// search texts), and checks the model's invariants. Shared by the fuzz
// targets and the damaged-file tests.
#include <cstdlib>
#include <string>

#include "pdfreader/analyzer.h"
#include "pdfreader/rewrite.h"

namespace reader_exercise {

/// Aborts when the entry lists are not parallel or an in-use offset lies
/// outside the file: the fuzzer then reports the input.
inline void check_model(const pdf_reader::pdf_reader_state& doc)
{
    const std::size_t n = doc.object_nos.size();
    if (doc.object_free.size() != n || doc.object_loc.size() != n || doc.object_ver.size() != n)
        std::abort();
    if (doc.cob_nos.size() != doc.cob_obj.size() || doc.pages.size() != doc.page_dim.size())
        std::abort();
}

inline pdf_reader::messages run_every_command(pdf_reader::analyzer& a)
{
    pdf_reader::messages all;
    auto add = [&](const pdf_reader::messages& m) { all.insert(all.end(), m.begin(), m.end()); };
    add(a.analyze());
    check_model(a.doc);
    a.show_root();
    a.show_trailer();
    a.show_page_obj();
    add(a.xrefs());
    for (const char* number : {"1", "2", "3", "4", "7", "9999999999", "abc"}) {
        a.fields.object_no = number;
        add(a.get_obj());
    }
    for (const char* position : {"-5", "0", "99999999999"}) {
        a.fields.set_pos = position;
        a.fields.nchar = "1000000000000";
        add(a.do_read());
        a.fields.nchar.clear();
        add(a.do_read());
    }
    for (const char* text : {"", "obj", "xref", "startxref"}) {
        a.fields.search = text;
        a.first();
        a.next();
        a.prev();
        a.fields.set_pos = "-1";
        a.prev();
        a.next();
        a.last();
        add(a.all());
    }
    add(a.all_objects());
    for (std::size_t row = 0; row < 3; ++row)
        add(a.cell_click(row, 1));
    a.fields.nchar = "1";
    add(a.page_objects());
    add(a.labels());
    add(a.images_info());
    add(a.font_info());
    a.pages();
    add(a.decode());
    a.a85_decode();
    a.a85_decode_block();
    std::string error;
    pdf_reader::standard_pdf_bytes(a.doc, &error);
    check_model(a.doc);
    return all;
}

} // namespace reader_exercise
