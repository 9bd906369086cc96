// The structure reader on whole files: the committed fixtures (a classic file
// with an incremental update, its object-stream version and encrypted
// versions, made with qpdf) and small page trees built by the tests.
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "pdfreader/raw_object.h"
#include "pdfreader/text_helpers.h"
#include "reader_fixture.h"

using namespace pdf_reader;
using reader_test::analysed;
using reader_test::classic_file;

namespace {

// Every fixture goes through intake here, and what intake reports is lost unless the caller passes
// m. The assignment replaces what m held, so one messages object can serve several files in a row.
std::unique_ptr<analyzer> opened(const std::string& name, messages* m = nullptr)
{
    auto a = std::make_unique<analyzer>();
    const messages got = a->intake(vexa_test::test_data("pdf_reader/" + name));
    if (m)
        *m = got;
    return a;
}

// Shared by the a.pdf, b.pdf and e.pdf checks, which all expect the same page count and size. The
// runs of spaces are part of the compared text.
const char* const a4_summary = "Page size : 210.00 x 297.00 mm     Pages : 3";

} // namespace

TEST(reader_document, classic_file_with_an_update)
{
    messages m;
    const auto a = opened("a.pdf", &m);
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(a->fields.display, a4_summary);
    // The summary, an empty line, then one row per page: page number, tab, reference. Lines end in
    // a bare \r, so a \n anywhere would fail the comparison.
    EXPECT_EQ(a->fields.content, std::string(a4_summary) + "\r\r1\t3 0 R\r2\t4 0 R\r3\t5 0 R\r");
    EXPECT_FALSE(a->fields.std_pdf_visible);
    EXPECT_EQ(a->fields.search, "");

    // The update's object 4 is served; the raw object list holds both versions.
    a->fields.object_no = "4";
    EXPECT_TRUE(a->get_obj().empty());
    EXPECT_NE(a->fields.content.find("/Contents 15 0 R"), std::string::npos);
    a->all_objects();
    int versions_of_4 = 0;
    for (const auto& row : a->fields.objects_list.rows)
        versions_of_4 += row[0] == "4";
    // Column 0 holds the object number as text, and each matching row adds 1. A list that kept
    // only the newest version would give 1 here.
    EXPECT_EQ(versions_of_4, 2);
    EXPECT_EQ(a->fields.no_of_objects, std::to_string(a->fields.objects_list.rows.size()));

    a->xrefs();
    // The length is summed line by line, each with its \r: "xref" 5, "0 1" 4, the free entry 19,
    // "4 1" 4, so 32 characters. The next subsection must start at object 4, the one the update
    // replaced.
    EXPECT_EQ(a->fields.content.substr(0, 5 + 4 + 19 + 4), "xref\r0 1\r0000000000 65535 f\r4 1\r");

    a->images_info();
    ASSERT_EQ(a->fields.objects_list.rows.size(), 1u);
    EXPECT_EQ(a->fields.objects_list.rows[0], (std::vector<std::string>{"8", "/DeviceRGB", "2", "2", "1, 3"}));
    EXPECT_EQ(a->fields.image_count, "Image Count : 1");
    // Clicking the image's row returns its page list, the same text as the row's last column. It
    // reads the list images_info just filled, so it has to run before font_info replaces the rows.
    EXPECT_EQ(a->cell_click(0, 0), std::vector<std::string>{"1, 3"});

    a->font_info();
    ASSERT_EQ(a->fields.objects_list.rows.size(), 1u);
    EXPECT_EQ(a->fields.objects_list.rows[0], (std::vector<std::string>{"10", "Helvetica"}));
    EXPECT_EQ(a->fields.font_count, "1");
    // images_info set this to "Image Count : 1" above; font_info must clear it so that a stale
    // count does not stay beside the font list.
    EXPECT_EQ(a->fields.image_count, "");

    a->labels();
    EXPECT_EQ(a->fields.content, "<< /Nums [0<< /S /D >> 2<< /S /r /St 1 >>] >>");

    // nchar takes an object number here, not a page number: 3 is the object of page 1, while page
    // 3 would be 5 0 R. The result starts with that object itself, and the order of the rest is
    // checked too.
    a->fields.nchar = "3";
    a->page_objects();
    std::vector<std::string> reached;
    for (const auto& row : a->fields.objects_list.rows)
        reached.push_back(row[0]);
    EXPECT_EQ(reached, (std::vector<std::string>{"3", "9", "8", "6", "10"}));
}

TEST(reader_document, object_stream_file_matches_qpdf)
{
    const auto a = opened("b.pdf");
    EXPECT_EQ(a->fields.display, a4_summary);
    EXPECT_TRUE(a->fields.std_pdf_visible);
    // Every object the reader serves has qpdf's body for the same number.
    int compared = 0;
    // object_nos and object_free are parallel, so one index reads both. Number 0 and entries not
    // marked "c" are left out of the comparison.
    for (std::size_t i = 0; i < a->doc.object_nos.size(); ++i) {
        const int64_t n = a->doc.object_nos[i];
        if (n == 0 || a->doc.object_free[i] != "c")
            continue;
        // The expected bodies come from running qpdf during the test, so the program has to be
        // installed. Both sides have their spaces squeezed, since only the layout of the text may
        // differ.
        const auto shown = vexa_test::run_command(
            {"qpdf", "--show-object=" + std::to_string(n), vexa_test::test_data("pdf_reader/b.pdf").string()});
        EXPECT_EQ(squeeze_spaces(object_body(a->doc.get_object(n))), squeeze_spaces(shown.output)) << n;
        ++compared;
    }
    // Without this floor the test would pass even if the loop skipped every entry and compared
    // nothing.
    EXPECT_GE(compared, 10);
    a->images_info();
    ASSERT_EQ(a->fields.objects_list.rows.size(), 1u);
    EXPECT_EQ(a->fields.objects_list.rows[0].back(), "1, 3");
    // Font descriptors sit inside object streams, which the raw scan does not enter.
    a->font_info();
    EXPECT_EQ(a->fields.font_count, "0");
    a->labels();
    EXPECT_NE(a->fields.content.find("/S /D"), std::string::npos);
}

TEST(reader_document, encrypted_files)
{
    messages m;
    const auto classic = opened("e.pdf", &m);
    EXPECT_EQ(m, std::vector<std::string>{"Encrypted File."});
    EXPECT_EQ(classic->fields.display, a4_summary);
    // Dictionaries stay readable: images, fonts and labels as in the plain file.
    classic->images_info();
    ASSERT_EQ(classic->fields.objects_list.rows.size(), 1u);
    EXPECT_EQ(classic->fields.objects_list.rows[0].back(), "1, 3");
    classic->font_info();
    ASSERT_EQ(classic->fields.objects_list.rows.size(), 1u);
    EXPECT_EQ(classic->fields.objects_list.rows[0].back(), "Helvetica");
    classic->labels();
    EXPECT_NE(classic->fields.content.find("/S /r"), std::string::npos) << classic->fields.content;
    // Stream data is encrypted: Decode shows what inflating it gives, no crash.
    classic->fields.object_no = std::to_string(classic->doc.object_nos.back());
    // get_obj has to load the object before decode works on it. Nothing is checked afterwards: the
    // test only needs both calls to return.
    classic->get_obj();
    classic->decode();

    const auto streamed = opened("e_stream.pdf", &m);
    // opened overwrote m, so the message from e.pdf is gone and only this file's remains. Unlike
    // e.pdf, this one yields no summary at all.
    EXPECT_EQ(m, std::vector<std::string>{"This is an encrypted file."});
    EXPECT_FALSE(streamed->fields.std_pdf_visible);
    EXPECT_EQ(streamed->fields.display, "");
}

TEST(reader_document, page_tree_boxes_and_rotation)
{
    const auto a = analysed(classic_file({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 7 0 R] /MediaBox [0 0 595 842] >>"},
        {3, "<< /Type /Page /Parent 2 0 R /CropBox [10 10 585 832] /BleedBox [-9 -9 604 851] >>"},
        {4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Rotate 90 >>"},
        {5, "<< /Type /Page /Parent 4 0 R /MediaBox 9 0 R >>"},
        {6, "<< /Type /Page /Parent 4 0 R /Rotate 0 /BleedBox [-9 -9 604 851] >>"},
        {7, "<< /Type /Page /Parent 2 0 R /Rotate 8 0 R >>"},
        {8, "90"},
        {9, "[0 0 612 792]"},
    }));
    pdf_reader_state& doc = a->doc;
    // Kids are expanded in place: node 4 gives way to its pages 5 and 6, which therefore come
    // before 7.
    EXPECT_EQ(doc.pages, (std::vector<std::string>{"3 0 R", "5 0 R", "6 0 R", "7 0 R"}));
    // Page 3's CropBox wins over the inherited MediaBox, and BleedBox plays no part. Page 5 takes
    // 612 x 792 through 9 0 R and swaps the sides for the 90 inherited from node 4. Page 6's own
    // Rotate 0 overrides that 90, with the MediaBox coming from node 2. Page 7 finds its 90
    // through 8 0 R.
    EXPECT_EQ(doc.page_dim, (std::vector<std::string>{"10 10 585 832", "0 0 792 612", "0 0 595 842", "0 0 842 595"}));
    EXPECT_TRUE(doc.diff_size);
    // Width and height are maximised separately: 842 wide comes from page 7 and 842 high from page
    // 6, though no page is 842 x 842. In the summary, 842 / 72 * 25.4 gives 297.04 mm.
    EXPECT_DOUBLE_EQ(doc.max_wd, 842);
    EXPECT_DOUBLE_EQ(doc.max_ht, 842);
    // A value reached through a reference keeps the object's closing word, while a direct one
    // comes back bare. A key found neither on the page nor on its ancestors gives an empty string.
    EXPECT_EQ(doc.get_page_dimension(7, "Rotate"), "90 endobj");
    EXPECT_EQ(doc.get_page_dimension(6, "Rotate"), "0");
    EXPECT_EQ(doc.get_page_dimension(5, "CropBox"), "");
    EXPECT_EQ(a->fields.display, "Max. Size : 297.04 x 297.04 mm     Pages : 4");
    a->fields.pref_unit = "in";
    a->pages();
    // The size is that of the CropBox: (585 - 10) / 72 = 7.99 and (832 - 10) / 72 = 11.42. The
    // unit must be set before pages() writes the rows.
    EXPECT_NE(a->fields.content.find("1\t3 0 R\t\t7.99 x 11.42 in\r"), std::string::npos);

    // No boxes anywhere: the starting rectangle, counted as the largest page.
    const auto bare = analysed(classic_file(
        {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [3 0 R] >>"}, {3, "<< /Type /Page >>"}}));
    EXPECT_EQ(bare->doc.page_dim, std::vector<std::string>{"0 0 9999999999 9999999999"});
    // No pages at all.
    const auto none = analysed(classic_file({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages >>"}}));
    // With no page to measure, the size is zero and not the huge starting rectangle of the case
    // above.
    EXPECT_EQ(none->fields.display, "Page size : 0.00 x 0.00 mm     Pages : 0");
}

TEST(reader_document, a_kids_reference_to_an_array_object_lists_its_pages)
{
    // Object 5 is a bare array with no /Type, so the walk must read its elements as kids instead
    // of treating it as a node.
    const auto a = analysed(classic_file({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                          {2, "<< /Type /Pages /Kids 5 0 R >>"},
                                          {3, "<< /Type /Page /MediaBox [0 0 10 10] >>"},
                                          {4, "<< /Type /Page /MediaBox [0 0 10 10] >>"},
                                          {5, "[3 0 R 4 0 R]"}}));
    EXPECT_EQ(a->doc.pages, (std::vector<std::string>{"3 0 R", "4 0 R"}));

    // Two nodes naming the same array: its pages are listed once.
    const auto shared = analysed(classic_file({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                               {2, "<< /Type /Pages /Kids [6 0 R 7 0 R] >>"},
                                               {3, "<< /Type /Page >>"},
                                               {4, "<< /Type /Page >>"},
                                               {5, "[3 0 R 4 0 R]"},
                                               {6, "<< /Type /Pages /Kids 5 0 R >>"},
                                               {7, "<< /Type /Pages /Kids 5 0 R >>"}}));
    EXPECT_EQ(shared->doc.pages, (std::vector<std::string>{"3 0 R", "4 0 R"}));
}

TEST(reader_document, references_contents_and_resources)
{
    // The three pages cover the forms of each key. Contents is a reference (12), an array (16) and
    // a reference to an array (17); Resources is direct, behind a reference and inherited from
    // node 3.
    const auto a = analysed(classic_file({
        {1, "<< /Type /Catalog /Pages 3 0 R >>"},
        {3, "<< /Type /Pages /Kids [12 0 R 16 0 R 17 0 R] /Resources << /Font << /F9 9 0 R >> >> >>"},
        {12, "<< /Type /Page /Parent 3 0 R /Contents 13 0 R /Resources << /Font << /F1 14 0 R >> >> >>"},
        {13, "<< /Length 15 0 R >>\nstream\n99 0 R\nendstream"},
        {14, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /W 14 1 R >>"},
        {15, "42"},
        {16, "<< /Type /Page /Parent 3 0 R /Contents [13 0 R 18 0 R] /Resources 20 0 R >>"},
        {17, "<< /Type /Page /Parent 3 0 R /Contents 19 0 R >>"},
        {18, "<< /Length 0 >>\nstream\n\nendstream"},
        {19, "[13 0 R 18 0 R]"},
        {20, "<< /XObject << /Im1 112 0 R >> >>"},
    }));
    pdf_reader_state& doc = a->doc;
    doc.get_page_objects(12);
    // 15 is reached only through the /Length of 13, and follows 14, which the page names itself.
    // The parent 3 is not listed, nor is 99, which appears only in stream data, and the font's
    // reference to its own number adds no second 14.
    EXPECT_EQ(doc.page_objects, (std::vector<int64_t>{12, 13, 14, 15}));
    EXPECT_EQ(pdf_reader_state::get_obj_refs("[12 0 R 13 0 R]"), (std::vector<std::string>{"[12", " 13"}));
    // The plain numbers 0 and 4 are not taken for references, and a line break or double space
    // inside a reference is accepted.
    EXPECT_EQ(pdf_reader_state::get_obj_refs("<< /Nums [0 12 0 R 4 13\n0  R] >>"), (std::vector<std::string>{" 12", " 13"}));
    EXPECT_TRUE(pdf_reader_state::get_obj_refs("").empty());
    // The leading "0 R" has no object number in front of it and is skipped without spoiling the
    // reference that follows.
    EXPECT_EQ(pdf_reader_state::get_obj_refs(" 0 R 7 0 R"), std::vector<std::string>{" 7"});
    // On object texts as they are fetched: the element is the character just in front of
    // the number and the number's digits.
    struct refs_case {
        const char* object;
        std::vector<std::string> refs;
    };
    // The "3 0 obj" header yields no element, repeated references are kept, and a number glued to
    // a name still counts: "/B30 0 R" gives "B30".
    const refs_case refs_cases[] = {
        {"19 0 obj\r[12 0 R 13 0 R]\rendobj", {"[12", " 13"}},
        {"3 0 obj\n<< /Kids [4 0 R 5 0 R] /Count 2 >>\nendobj", {"[4", " 5"}},
        {"3 0 obj << /Nums [0 12 0 R 4 13 0 R] >> endobj", {" 12", " 13"}},
        {"3 0 obj << /P 5 0 R /Q 5 0 R >> endobj", {" 5", " 5"}},
        {"3 0 obj << /P [[7 0 R]] /B30 0 R >> endobj", {"[7", "B30"}},
    };
    for (const refs_case& c : refs_cases)
        EXPECT_EQ(pdf_reader_state::get_obj_refs(c.object), c.refs) << c.object;

    // All three forms come out as plain references without brackets. 18 is listed although its
    // stream is empty.
    EXPECT_EQ(doc.get_contents(doc.get_object(12)), "13 0 R");
    EXPECT_EQ(doc.get_contents(doc.get_object(16)), "13 0 R 18 0 R");
    EXPECT_EQ(doc.get_contents(doc.get_object(17)), "13 0 R 18 0 R");

    // The key is put directly before the dictionary. For 16 the reference is replaced by the body
    // of object 20, and 17 has no entry of its own, so the parent's is used.
    EXPECT_EQ(doc.get_resource(doc.get_object(12)), "/Resources<< /Font << /F1 14 0 R >> >>");
    EXPECT_EQ(doc.get_resource(doc.get_object(16)), "/Resources<< /XObject << /Im1 112 0 R >> >>");
    EXPECT_EQ(doc.get_resource(doc.get_object(17)), "/Resources<< /Font << /F9 9 0 R >> >>");
    // Page 16 uses image 112, whose number ends in 12. A plain text search for "12 0 R" would
    // wrongly report that page.
    EXPECT_EQ(doc.get_image_pages("12"), "");
    EXPECT_TRUE(doc.take_messages().empty());
}

TEST(reader_document, image_pages_through_forms)
{
    const auto a = analysed(classic_file({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] >>"},
        {3, "<< /Type /Page /Resources << /XObject << /Im0 12 0 R >> >> >>"},
        {4, "<< /Type /Page /Resources << /XObject << /Im0 112 0 R >> >> >>"},
        {5, "<< /Type /Page /Resources << /XObject << /Im0 12 0 R /Fm0 20 0 R >> >> >>"},
        {20, "<< /Type /XObject /Subtype /Form /Resources << /XObject << /I 12 0 R >> >> /Length 0 "
             ">>\nstream\n\nendstream"},
    }));
    // The form's number is put in by hand, and must be there before get_image_pages looks for
    // images used inside forms.
    a->doc.xobjects = {20};
    // The third page counts twice, once for its own /Im0 and once through form 20, as repeats are
    // not merged. The second page stays out because it names 112, not 12.
    EXPECT_EQ(a->doc.get_image_pages("12"), "1, 3, 3");
}
