// Cross-reference tables, cross-reference streams, object streams and object
// lookup of the structure reader.
#include <gtest/gtest.h>

#include "pdfreader/marks_writer.h"
#include "pdfreader/raw_object.h"
#include "pdfreader/text_helpers.h"
#include "reader_fixture.h"

using namespace pdf_reader;
using reader_test::analysed;
using reader_test::classic_file;
using reader_test::stream_layout;
using reader_test::xref_stream_file;

namespace {

struct entry {
    int64_t number;
    std::string kind;
    int64_t loc;
    int64_t ver;
    bool operator==(const entry&) const = default;
};

std::ostream& operator<<(std::ostream& os, const entry& e)
{
    return os << e.number << "/" << e.kind << "/" << e.loc << "/" << e.ver;
}

std::vector<entry> entries(const pdf_reader_state& doc)
{
    std::vector<entry> out;
    for (std::size_t i = 0; i < doc.object_nos.size(); ++i)
        out.push_back({doc.object_nos[i], doc.object_free[i], doc.object_loc[i], doc.object_ver[i]});
    return out;
}

// Runs the classic reader over `bytes` from the section at `xref`.
std::vector<entry> read_table(pdf_reader_state& doc, const std::string& bytes, int64_t xref)
{
    doc.set_bytes(bytes);
    doc.xref_start = xref;
    doc.get_xrefs();
    return entries(doc);
}

} // namespace

TEST(reader_xref, classic_sections)
{
    const std::string head = "0000000000 65535 f \n0000000010 00000 n \n0000000020 00000 n \n"
                             "0000000030 00000 n \n0000000040 00000 n \n0000000050 00000 n \n";
    struct table_case {
        std::string name, table;
        std::vector<entry> expected;
    };
    const std::vector<entry> zero_to_five{{0, "f", 0, 65535}, {1, "n", 10, 0}, {2, "n", 20, 0},
                                          {3, "n", 30, 0},    {4, "n", 40, 0}, {5, "n", 50, 0}};
    const table_case cases[] = {
        {"0 6", "xref\n0 6\n" + head + "trailer\n<< /Size 6 >>\n", zero_to_five},
        {"1 6 without Prev is renumbered", "xref\n1 6\n" + head + "trailer\n<< /Size 6 >>\n", zero_to_five},
        {"two subsections",
         "xref\n0 1\n0000000000 65535 f \n7 2\n0000000070 00000 n \n0000000080 00001 n \ntrailer <<>>",
         {{0, "f", 0, 65535}, {7, "n", 70, 0}, {8, "n", 80, 1}}},
        {"CR line ends",
         "xref\r0 2\r0000000000 65535 f\r0000000010 00000 n\rtrailer <<>>",
         {{0, "f", 0, 65535}, {1, "n", 10, 0}}},
        {"CR LF line ends",
         "xref\r\n0 2\r\n0000000000 65535 f\r\n0000000010 00000 n\r\ntrailer <<>>",
         {{0, "f", 0, 65535}, {1, "n", 10, 0}}},
        {"blank CR line ends",
         "xref\n0 2\n0000000000 65535 f \r0000000010 00000 n \rtrailer <<>>",
         {{0, "f", 0, 65535}, {1, "n", 10, 0}}},
        {"free entries other than 0 are left out",
         "xref\n0 3\n0000000000 65535 f \n0000000000 00001 f \n0000000020 00000 n \ntrailer <<>>",
         {{0, "f", 0, 65535}, {2, "n", 20, 0}}},
        {"a count larger than the lines",
         "xref\n0 999999999\n0000000000 65535 f \n0000000010 00000 n \ntrailer <<>>",
         {{0, "f", 0, 65535}, {1, "n", 10, 0}}},
    };
    for (const auto& c : cases) {
        pdf_reader_state doc;
        EXPECT_EQ(read_table(doc, c.table, 0), c.expected) << c.name;
    }
}

TEST(reader_xref, prev_chain_newest_entry_wins)
{
    // The older section covers 0..5; the newer one replaces 4, frees 3 and
    // holds the free head; its trailer names the older section.
    const std::string older = "xref\n0 6\n0000000000 65535 f \n0000000010 00000 n \n0000000020 00000 n \n"
                              "0000000030 00000 n \n0000000040 00000 n \n0000000050 00000 n \ntrailer\n<< /Size 6 >>\n";
    const std::string newer_at = std::to_string(older.size());
    const std::string newer = "xref\n0 1\n0000000000 65535 f \n3 2\n0000000000 00001 f \n0000000444 00000 n \n"
                              "trailer\n<< /Size 6 /Prev 0 >>\n";
    pdf_reader_state doc;
    const auto got = read_table(doc, older + newer, static_cast<int64_t>(older.size()));
    const std::vector<entry> expected{{0, "f", 0, 65535}, {4, "n", 444, 0}, {1, "n", 10, 0},
                                      {2, "n", 20, 0},    {3, "n", 30, 0},  {5, "n", 50, 0}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(doc.trailer_object, "<< /Size 6 /Prev 0 >>");

    // "1 6" with a Prev keeps its numbers: the free head becomes object 1, dropped.
    const std::string shifted = "xref\n1 6\n0000000000 65535 f \n0000000010 00000 n \ntrailer\n<< /Prev 0 >>\n";
    const auto numbered = read_table(doc, older + shifted, static_cast<int64_t>(older.size()));
    EXPECT_EQ(numbered.front(), (entry{2, "n", 10, 0}));

    // A Prev that leads back to the same section ends the chain.
    const std::string loop = "xref\n0 2\n0000000000 65535 f \n0000000010 00000 n \ntrailer\n<< /Prev 0 >>\n";
    EXPECT_EQ(read_table(doc, loop, 0).size(), 2u);
    // A nested dictionary before Prev ends the trailer cut and the chain.
    const std::string nested = "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Info << /A 1 >> /Prev 0 >>\n";
    EXPECT_EQ(read_table(doc, older + nested, static_cast<int64_t>(older.size())).size(), 1u);
}

namespace {

std::string bytes_of(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// A file whose newest cross-reference section is a stream at offset 9 + pad.
std::string stream_file(const std::string& rows, const std::string& dict_extra, const std::string& before = "")
{
    const std::string data = deflate_stream(rows);
    std::string out = "%PDF-1.5\n" + before;
    const std::size_t at = out.size();
    out += "99 0 obj\n<< /Type /XRef /W [1 2 1] " + dict_extra + " /Length " + std::to_string(data.size()) +
           " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
    return out;
}

} // namespace

TEST(reader_xref, stream_rows_plain_and_with_predictor)
{
    // The object stream 3 lies at offset 64 of the file.
    const std::string header = "10 0 11 15 12 40    ";
    const std::string packed = header + "<< /Ten 10 >>  " + "<< /Eleven 11 >>         " + "<< /Twelve 12 >>";
    const std::string packed_z = deflate_stream(packed);
    std::string objstm = "3 0 obj\n<< /Type /ObjStm /N 3 /First 20 /Length " + std::to_string(packed_z.size()) +
                         " >>\nstream\n" + packed_z + "\nendstream\nendobj\n";
    const std::string pad = std::string(64 - 9, ' ');

    const std::string plain = bytes_of({0, 0, 0, 255, 1, 0, 15, 0, 2, 0, 3, 0, 1, 0, 64, 0});
    const std::string predicted = bytes_of({2, 0, 0, 0, 255, 2, 1, 0, 15, 1, 2, 1, 0, 0xF4, 0, 2, 0xFF, 0, 0x3D, 0});
    for (const auto& [rows, extra] :
         {std::pair{plain, std::string()},
          std::pair{predicted, std::string("/DecodeParms << /Columns 4 /Predictor 12 >>")}}) {
        pdf_reader_state doc;
        doc.set_bytes(stream_file(rows, extra, pad + objstm));
        doc.xref_start = static_cast<int64_t>(doc.mb.find("99 0 obj"));
        ASSERT_TRUE(doc.get_xref_stream());
        const std::vector<entry> expected{{0, "f", 0, 0}, {1, "n", 15, 0}, {2, "c", 3, 0}, {3, "n", 64, 0}};
        EXPECT_EQ(entries(doc), expected);
        EXPECT_EQ(doc.cobjects, std::vector<int64_t>{3});
        EXPECT_EQ(doc.cob_nos, (std::vector<int64_t>{10, 11, 12}));
        ASSERT_EQ(doc.cob_obj.size(), 3u);
        EXPECT_EQ(doc.cob_obj[0], "10 0 obj\r<< /Ten 10 >>  \rendobj");
        EXPECT_EQ(doc.cob_obj[2], "12 0 obj\r<< /Twelve 12 >>\rendobj");
        EXPECT_TRUE(doc.take_messages().empty());
    }
}

TEST(reader_xref, stream_index_tags_and_refusals)
{
    const std::string three = bytes_of({1, 0, 10, 0, 1, 0, 20, 0, 1, 0, 30, 0});
    pdf_reader_state doc;
    doc.set_bytes(stream_file(three, "/Index [3 2 10 1]"));
    doc.xref_start = 9;
    ASSERT_TRUE(doc.get_xref_stream());
    EXPECT_EQ(doc.object_nos, (std::vector<int64_t>{3, 4, 10}));

    doc.set_bytes(stream_file(bytes_of({2, 1, 0, 10, 0, 7, 1, 0, 20, 0}), "/DecodeParms << >>"));
    doc.xref_start = 9;
    doc.begin_command();
    EXPECT_TRUE(doc.get_xref_stream());
    EXPECT_EQ(doc.object_nos, std::vector<int64_t>{0});
    EXPECT_EQ(doc.take_messages(), std::vector<std::string>{"Error in Row 2"});

    for (const char* prev : {"/Prev -5", "/Prev 99999999", "/Prev 9"}) {
        doc.set_bytes(stream_file(three, prev));
        doc.xref_start = 9;
        doc.begin_command();
        const bool read = doc.get_xref_stream();
        EXPECT_EQ(read, std::string(prev) == "/Prev 9") << prev; // a Prev to itself ends the chain
        EXPECT_EQ(doc.object_nos.size(), 3u) << prev;
    }

    doc.set_bytes(stream_file(three, "/Encrypt 5 0 R"));
    doc.xref_start = 9;
    EXPECT_FALSE(doc.get_xref_stream());
    EXPECT_TRUE(doc.object_nos.empty());
    EXPECT_EQ(doc.take_messages(), std::vector<std::string>{"This is an encrypted file."});

    doc.set_bytes(replace_all(stream_file(three, ""), "/Type /XRef", "/Type /ObjStm"));
    doc.xref_start = 9;
    EXPECT_FALSE(doc.get_xref_stream());
    EXPECT_EQ(doc.take_messages(), std::vector<std::string>{"Not a standard PDF file."});
}

TEST(reader_xref, stream_chain_keeps_the_newest_row)
{
    // Older stream at 9: rows for 0..1 and object 7 via Index; newer names it by Prev.
    const std::string older_rows = bytes_of({1, 0, 10, 0, 1, 0, 70, 0});
    const std::string older_data = deflate_stream(older_rows);
    std::string file = "%PDF-1.5\n";
    file += "98 0 obj\n<< /Type /XRef /W [1 2 1] /Index [1 1 7 1] /Length " + std::to_string(older_data.size()) +
            " >>\nstream\n" + older_data + "\nendstream\nendobj\n";
    const std::string newer_data = deflate_stream(bytes_of({1, 0, 77, 0, 0, 0, 0, 0}));
    const std::size_t newer_at = file.size();
    file += "99 0 obj\n<< /Type /XRef /W [1 2 1] /Index [7 1 9 1] /Prev 9 /Length " +
            std::to_string(newer_data.size()) + " >>\nstream\n" + newer_data + "\nendstream\nendobj\n";
    pdf_reader_state doc;
    doc.set_bytes(file);
    doc.xref_start = static_cast<int64_t>(newer_at);
    ASSERT_TRUE(doc.get_xref_stream());
    const std::vector<entry> expected{{7, "n", 77, 0}, {9, "f", 0, 0}, {1, "n", 10, 0}, {0, "n", 70, 0}};
    EXPECT_EQ(entries(doc), expected);
    doc.object_end.assign(doc.object_loc.size(), 0);
    EXPECT_TRUE(doc.get_object(9).empty());
    EXPECT_EQ(doc.take_messages(), std::vector<std::string>{"Object 9. This obect is free."});
}

namespace {

// Catalog, pages node and one page with its content, all but the content
// packable into an object stream.
const std::map<int64_t, std::string> one_page_objects{
    {1, "<< /Type /Catalog /Pages 2 0 R >>"},
    {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 400] >>"},
    {3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Vexa (not endstream, not endobj) >>"},
    {4, "<< /Length 21 >>\nstream\n0 0 1 rg 0 0 9 9 re f\nendstream"},
};

/// The page numbers the marks writer's reading finds, or the error it gives.
std::string marks_pages(const std::string& bytes, bool* trailers_as_pdf = nullptr)
{
    pdf_reader_state doc;
    doc.set_bytes(bytes);
    marks_input input;
    std::string error;
    if (!analyze_for_marks(doc, input, &error))
        return error;
    if (trailers_as_pdf)
        *trailers_as_pdf = doc.trailers_as_pdf;
    std::string out;
    for (const auto& page : input.pages)
        out += (out.empty() ? "" : " ") + std::to_string(page.number);
    return out;
}

} // namespace

// Object streams and cross-reference streams may be stored without a filter:
// their data are then read as they stand, in both readings of the file.
TEST(reader_xref, streams_stored_without_a_filter_are_read_as_stored)
{
    struct layout_case {
        const char* name;
        bool flate_objstm, flate_xref;
    };
    const layout_case cases[] = {
        {"both compressed", true, true},
        {"object stream stored", false, true},
        {"cross-reference stream stored", true, false},
        {"both stored", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stream_layout layout;
        layout.flate_objstm = c.flate_objstm;
        layout.flate_xref = c.flate_xref;
        const std::string bytes = xref_stream_file(one_page_objects, {1, 2, 3}, layout);
        messages m;
        const auto a = analysed(bytes, &m);
        EXPECT_TRUE(m.empty()) << (m.empty() ? "" : m.front());
        EXPECT_EQ(a->doc.cob_nos, (std::vector<int64_t>{1, 2, 3}));
        EXPECT_EQ(a->doc.pages, std::vector<std::string>{"3 0 R"});
        EXPECT_EQ(a->doc.page_dim, std::vector<std::string>{"0 0 300 400"});
        // The string holding "endstream" stays whole: a stored stream ends at its /Length.
        a->doc.begin_command();
        EXPECT_EQ(
            a->doc.get_object(3),
            "3 0 obj\r<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Vexa (not endstream, not endobj) >>\n\rendobj");
        EXPECT_EQ(marks_pages(bytes), "3");
    }
}

// A hybrid file's /XRefStm names the stream that lists the objects its table
// leaves out, in both readings. The marks writer reads a classic trailer as the
// dictionary it is, so its /Prev after a nested dictionary is followed too; the
// analysis window keeps its reading of the trailer text, which stops there.
TEST(reader_xref, the_marks_reading_follows_the_whole_trailer)
{
    stream_layout hybrid;
    hybrid.hybrid = true;
    const std::string hybrid_file = xref_stream_file(one_page_objects, {2, 3}, hybrid);

    // An update of the page after a first section with all four objects; its
    // trailer holds the document information directly, before /Prev.
    const std::string first = classic_file(one_page_objects);
    const std::string first_xref = first.substr(first.rfind("startxref\n") + 10);
    std::string updated = first;
    const std::size_t page_at = updated.size();
    updated += "3 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Rotate 90 >>\nendobj\n";
    const std::size_t xref_at = updated.size();
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", page_at);
    updated += "xref\n3 1\n" + std::string(entry) +
               "trailer\n<< /Size 5 /Info << /Title (a >> b) >> /Root 1 0 R /Prev " +
               std::to_string(std::stoll(first_xref)) + " >>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";

    struct trailer_case {
        const char* name;
        std::string bytes;
        std::vector<int64_t> window_numbers; // what the analysis window's reading lists
        std::vector<int64_t> marks_numbers;  // what the marks reading lists
    };
    const trailer_case cases[] = {
        {"hybrid", hybrid_file, {0, 1, 4, 5, 2, 3, 6}, {0, 1, 4, 5, 2, 3, 6}},
        {"nested dictionary before Prev", updated, {3}, {3, 0, 1, 2, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.bytes.compare(0, 5, "%PDF-"), 0);
        for (const bool as_pdf : {false, true}) {
            pdf_reader_state doc;
            doc.set_bytes(c.bytes);
            doc.trailers_as_pdf = as_pdf;
            ASSERT_TRUE(doc.read_cross_references());
            EXPECT_EQ(doc.object_nos, as_pdf ? c.marks_numbers : c.window_numbers) << as_pdf;
        }
        bool as_pdf = false;
        EXPECT_EQ(marks_pages(c.bytes, &as_pdf), "3");
        EXPECT_TRUE(as_pdf);
    }
    // The analysis window reads the hybrid file's page from its object stream.
    messages m;
    const auto a = analysed(hybrid_file, &m);
    EXPECT_TRUE(m.empty()) << (m.empty() ? "" : m.front());
    EXPECT_EQ(a->doc.pages, std::vector<std::string>{"3 0 R"});
    EXPECT_EQ(a->doc.page_dim, std::vector<std::string>{"0 0 300 400"});
    EXPECT_EQ(a->doc.get_object(2), "2 0 obj\r" + one_page_objects.at(2) + "\n\rendobj");
}

TEST(reader_object, lookup_and_messages)
{
    const auto a = analysed(classic_file({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                          {2, "<< /Type /Pages /Kids [3 0 R] >>"},
                                          {3, "<< /Type /Page /Parent 2 0 R >>"},
                                          {5, "[1 2 3]"}}));
    pdf_reader_state& doc = a->doc;
    doc.begin_command();
    EXPECT_TRUE(doc.get_object(0).empty());
    EXPECT_TRUE(doc.take_messages().empty());
    EXPECT_EQ(doc.get_object(5), "5 0 obj\n[1 2 3]\nendobj");
    EXPECT_EQ(doc.current_object(), "5 0 obj\n[1 2 3]\nendobj");
    EXPECT_EQ(doc.get_object(5), "5 0 obj\n[1 2 3]\nendobj"); // remembered end
    EXPECT_TRUE(doc.get_object(4).empty());                   // free in a classic table: not listed
    EXPECT_EQ(doc.take_messages(), std::vector<std::string>{"4 Object not found"});
    // blank() empties the entry lists and the page list, not the texts.
    doc.blank();
    EXPECT_TRUE(doc.object_nos.empty() && doc.pages.empty() && doc.current_object().empty());
    EXPECT_FALSE(doc.root_object.empty());
    EXPECT_TRUE(doc.get_object(5).empty());
    doc.take_messages();
    // Several missing objects in one command make one message.
    for (int n : {40, 41, 42, 40})
        doc.get_object(n);
    EXPECT_EQ(doc.take_messages(), std::vector<std::string>{"Objects not found: 40, 41, 42"});
}

TEST(reader_object, analyze_refusals)
{
    struct refusal_case {
        std::string name, bytes, message;
    };
    const std::string good = classic_file({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages >>"}});
    const refusal_case cases[] = {
        {"PostScript", "%!PS-Adobe-3.0\n", "Not a valid pdfo."},
        {"empty", "", "Not a valid pdfo."},
        {"no startxref", replace_all(good, "startxref", "startxreF"), "Not a standard PDF file."},
        {"offset past the end", good.substr(0, good.rfind("startxref")) + "startxref\n99999999\n%%EOF",
         "Not a standard PDF file."},
        {"no root", replace_all(good, "/Root 1 0 R", "/Root 7 0 R"), "Root Object not found. Aborting."},
    };
    // Blanks and punctuation before the offset are passed over; a letter there
    // starts the offset's text, which then names no section.
    struct before_case {
        const char* before;
        bool read;
    };
    for (const auto& c : {before_case{"", true}, before_case{" / ", true}, before_case{"x", false},
                          before_case{" ab ", false}}) {
        messages m;
        analysed(replace_all(good, "startxref\n", std::string("startxref\n") + c.before), &m);
        if (c.read)
            EXPECT_TRUE(m.empty()) << c.before << (m.empty() ? "" : m.back());
        else
            EXPECT_EQ(m, messages{"Not a standard PDF file."}) << c.before;
    }
    for (const auto& c : cases) {
        messages m;
        const auto a = analysed(c.bytes, &m);
        ASSERT_FALSE(m.empty()) << c.name;
        EXPECT_EQ(m.back(), c.message) << c.name;
        EXPECT_FALSE(a->fields.std_pdf_visible) << c.name;
    }
}
