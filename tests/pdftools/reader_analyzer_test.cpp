// The analysis window's commands, run headless on their fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "common/test_support.h"
#include "pdfreader/text_helpers.h"
#include "reader_fixture.h"

using namespace pdf_reader;
using reader_test::analysed;
using reader_test::classic_file;

// The steps share one analyzer on purpose: a refused file can leave something stale only if an
// earlier one was loaded, so a good file goes in before each refusal.
TEST(reader_analyzer, intake_replaces_the_summary_and_keeps_bytes_on_failure)
{
    vexa_test::temp_dir dir;
    analyzer a;
    EXPECT_TRUE(a.intake(vexa_test::test_data("pdf_reader/a.pdf")).empty());
    // The field holds the file's name without its directory, although a whole path was passed in.
    EXPECT_EQ(a.fields.pdf_file, "a.pdf");

    // A file that cannot be read: a message, no stale summary, old bytes kept,
    // and no rewrite offered for a model that is not the named file's.
    a.intake(vexa_test::test_data("pdf_reader/b.pdf"));
    EXPECT_TRUE(a.fields.std_pdf_visible);
    // A copy taken before the failing call, so the later comparison is against bytes that the call
    // cannot have touched.
    const std::string b_bytes = a.doc.mb;
    EXPECT_EQ(a.intake(dir / "missing.pdf"), messages{"The file could not be read."});
    EXPECT_EQ(a.fields.display, "");
    EXPECT_EQ(a.doc.mb, b_bytes);
    EXPECT_FALSE(a.fields.std_pdf_visible);

    // Not a PDF: refused, and the summary is not the previous file's.
    std::ofstream(dir / "x.ps") << "%!PS-Adobe-3.0\n";
    // Loads a good file again so that there is a summary for the refused one to clear; after the
    // missing file the display was already empty.
    a.intake(vexa_test::test_data("pdf_reader/a.pdf"));
    EXPECT_EQ(a.intake(dir / "x.ps"), messages{"Not a valid pdfo."});
    EXPECT_EQ(a.fields.display, "");
    // The name field moves on to the refused file, so the window names the file that the message
    // is about.
    EXPECT_EQ(a.fields.pdf_file, "x.ps");

    // "Open PDF" loads without analysing: the model keeps the earlier file's lists.
    a.intake(vexa_test::test_data("pdf_reader/a.pdf"));
    // Copied before the next intake, since the check below compares b.pdf's load with the list
    // that a.pdf left behind.
    const auto entries = a.doc.object_nos;
    a.fields.only_open = true;
    a.intake(vexa_test::test_data("pdf_reader/b.pdf"));
    EXPECT_EQ(a.doc.object_nos, entries);
    a.fields.search = "xref";
    // The search runs on the loaded bytes and not on the model: the bytes are b.pdf's by now,
    // while object_nos is still a.pdf's.
    a.first();
    EXPECT_EQ(a.fields.set_pos, "-1"); // b.pdf has no classic table

    // Analysing a loaded file that is not a PDF changes nothing: the range read last
    // is still what "Decode" works on.
    std::ofstream(dir / "y.ps", std::ios::binary) << "%!PS\n5 0 obj\n<< /Filter /LZWDecode >>\nendobj\n";
    // only_open is still set from above, so this intake loads the PostScript text without the
    // refusal that x.ps met; the refusal comes from analyze() below.
    a.intake(dir / "y.ps");
    // "%!PS" and its newline take bytes 0 to 4, so offset 5 is where "5 0 obj" starts. With nchar
    // empty the read runs from there to the end of "endobj".
    a.fields.set_pos = "5";
    a.fields.nchar = "";
    a.do_read();
    EXPECT_EQ(a.doc.current_object(), "5 0 obj\n<< /Filter /LZWDecode >>\nendobj");
    EXPECT_EQ(a.analyze(), messages{"Not a valid pdfo."});
    EXPECT_EQ(a.doc.current_object(), "5 0 obj\n<< /Filter /LZWDecode >>\nendobj");
    // The message can name the filter only because the refused analysis left the current object in
    // place; had it been dropped, the answer would be that this is not an encoded object.
    EXPECT_EQ(a.decode(), messages{"/LZWDecode encoded file. Cannot be decoded."});
}

TEST(reader_analyzer, xref_listing_subsections)
{
    analyzer a;
    // The comma operator runs xrefs() first and then hands its content to the comparison. With no
    // entries the listing is the bare keyword line.
    EXPECT_EQ((a.xrefs(), a.fields.content), "xref\r");
    // The four vectors are parallel: index i in each describes one entry, so they must be of equal
    // length. The numbers break between 3 and 5, which gives two subsections, "0 4" (first number
    // 0, four entries) and "5 2".
    a.doc.object_nos = {0, 1, 2, 3, 5, 6};
    a.doc.object_free = {"f", "n", "n", "n", "n", "n"};
    a.doc.object_loc = {0, 15, 20, 30, 50, 60};
    a.doc.object_ver = {65535, 0, 0, 0, 0, 0};
    a.xrefs();
    EXPECT_EQ(a.fields.content, "xref\r0 4\r0000000000 65535 f\r0000000015 00000 n\r0000000020 00000 n\r"
                                "0000000030 00000 n\r5 2\r0000000050 00000 n\r0000000060 00000 n\r");
    // The step from 5 back to 1 also starts a subsection, and the rows keep the order of the
    // table: they are not sorted by number.
    a.doc.object_nos = {4, 5, 1, 2};
    a.doc.object_free = {"n", "n", "n", "n"};
    // The last offset has 11 digits. Padding to 10 is a minimum width, so it is written whole, and
    // it needs more than 32 bits to be held at all.
    a.doc.object_loc = {1, 2, 3, 12345678901};
    a.doc.object_ver = {0, 0, 0, 0};
    a.xrefs();
    EXPECT_EQ(a.fields.content, "xref\r4 2\r0000000001 00000 n\r0000000002 00000 n\r1 2\r0000000003 00000 n\r"
                                "12345678901 00000 n\r");
}

TEST(reader_analyzer, get_obj_and_read)
{
    // Number 3 is left out so that the classic table has a free entry in the middle. Object 9 is
    // appended after the finished file, so the bytes hold it but the table does not.
    const std::string file =
        classic_file({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] >>"}, {4, "(four)"}});
    const auto a = analysed(file + "9 0 obj\n(nine)\nendobj\n");
    a->fields.object_no = "12 0 R";
    a->fields.nchar = "5";
    // Two lookups fail in turn, with a message from each: first the table, then the search of the
    // file for a header. For object 9 below the second succeeds, so just the first message is
    // left.
    EXPECT_EQ(a->get_obj(), (messages{"12 Object not found", "Object not found in file."}));
    // The search text is the field as typed with " 0 obj" added, while the message shows the
    // number read from it, 12.
    EXPECT_EQ(a->fields.search, "12 0 R 0 obj");
    EXPECT_EQ(a->fields.nchar, "");

    a->fields.object_no = "4";
    EXPECT_TRUE(a->get_obj().empty());
    EXPECT_EQ(a->fields.content, "4 0 obj\n(four)\nendobj");

    a->fields.object_no = "3"; // free in a classic table: not listed
    a->get_obj();
    a->fields.object_no = "0"; // the free head
    EXPECT_TRUE(a->get_obj().empty());
    EXPECT_EQ(a->fields.content, "Free Object");

    // Not in the table but in the file: found by its header and read.
    a->fields.object_no = "9";
    EXPECT_EQ(a->get_obj(), messages{"9 Object not found"});
    EXPECT_EQ(a->fields.content, "9 0 obj\n(nine)\nendobj");
    // Object 9 starts at file.size(), and its text is 8 bytes of header line, 6 of "(nine)", a
    // newline and 6 of "endobj", 21 in all. The position ends just past it, ready for the next
    // read.
    EXPECT_EQ(a->fields.set_pos, std::to_string(file.size() + 21));

    // Read with an empty length takes one object and points past it.
    a->fields.search = "";
    a->fields.set_pos = std::to_string(file.find("4 0 obj"));
    a->fields.nchar = "";
    a->do_read();
    EXPECT_EQ(a->fields.content, "4 0 obj\n(four)\nendobj");
    EXPECT_EQ(a->fields.nchar, "21");
    EXPECT_EQ(a->fields.set_pos, std::to_string(file.find("4 0 obj") + 21));
    // With no position there is nothing to read from, and the text area must keep what it shows.
    a->fields.set_pos.clear();
    a->fields.content = "kept";
    a->do_read();
    EXPECT_EQ(a->fields.content, "kept");
    // "startxref": up to the last byte but one.
    a->fields.search = "startxref";
    a->fields.set_pos = std::to_string(a->doc.mb.rfind("startxref"));
    a->fields.nchar = "";
    a->do_read();
    // The expected text is cut to the content's own length, so this proves where the range starts
    // and what it holds; the position check that follows fixes where it ends.
    EXPECT_EQ(a->fields.content,
              a->doc.mb.substr(a->doc.mb.rfind("startxref"), std::string::npos).substr(0, a->fields.content.size()));
    EXPECT_EQ(a->fields.set_pos, std::to_string(a->doc.mb.size() - 1));

    // Stream files: free rows say so, compressed rows show their text only.
    const auto b = std::make_unique<analyzer>();
    b->intake(vexa_test::test_data("pdf_reader/b.pdf"));
    int64_t compressed = 0;
    // Takes the first row marked "c". Zero can stand for "none yet" because number 0 is the head
    // of the free list and so not a compressed object.
    for (std::size_t i = 0; i < b->doc.object_nos.size(); ++i)
        if (b->doc.object_free[i] == "c" && compressed == 0)
            compressed = b->doc.object_nos[i];
    b->fields.object_no = std::to_string(compressed);
    b->fields.nchar = "7";
    b->get_obj();
    // The 7 counts the characters of " 0 obj" and the carriage return. That header is not in the
    // file at this place: a compressed object has none of its own, so it is put in front for
    // display.
    EXPECT_EQ(b->fields.content.substr(0, std::to_string(compressed).size() + 7),
              std::to_string(compressed) + " 0 obj\r");
    // The length field keeps its 7 here, whereas the failed lookup of object 12 above emptied it.
    EXPECT_EQ(b->fields.nchar, "7");
    b->fields.object_no = "0";
    b->get_obj();
    EXPECT_EQ(b->fields.content, "Free Object");
}

TEST(reader_analyzer, text_past_the_display_ceiling_is_told)
{
    limits small;
    // Small enough that object 3 passes the ceiling and object 4, with 16 bytes, stays under it.
    small.max_shown_text = 40;
    analyzer a(small);
    a.doc.set_bytes(classic_file({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] >>"},
                                  {3, "(" + std::string(60, 'x') + ")"}, {4, "4"}}));
    EXPECT_TRUE(a.analyze().empty());

    a.fields.object_no = "3";
    // 77 is the 8-byte header line, 62 bytes of string with its parentheses, a newline and
    // "endobj". Of the 40 shown, 9 go to the header line and the opening parenthesis, which leaves
    // 31 of the x's.
    EXPECT_EQ(a.get_obj(), messages{"Only the first 40 of 77 bytes are shown."});
    EXPECT_EQ(a.fields.content, "3 0 obj\n(" + std::string(31, 'x'));
    a.fields.object_no = "4";
    EXPECT_TRUE(a.get_obj().empty());

    a.fields.set_pos = std::to_string(a.doc.mb.find("3 0 obj"));
    a.fields.nchar = "";
    EXPECT_EQ(a.do_read(), messages{"Only the first 40 of 77 bytes are shown."});
    EXPECT_EQ(a.doc.current_object().size(), 77u); // "Decode" still has it all

    // The listing stops at whole rows. "xref" and "0 5" with their line ends take 9 characters and
    // a row takes 19, so one row makes 28 and a second would make 47, past 40. The subsection line
    // still counts all 5 entries.
    EXPECT_EQ(a.xrefs(), messages{"Only the first 1 of 5 cross-reference entries are listed."});
    EXPECT_EQ(a.fields.content, "xref\r0 5\r0000000000 65535 f\r");

    // The ASCII85 buttons decode the text area's text whole.
    a.fields.content = std::string(11, 'z');
    a.a85_decode_block();
    EXPECT_EQ(a.fields.content, std::string(44, '\0'));
    a.fields.content = "<~" + std::string(11, 'z') + "~>";
    a.a85_decode();
    EXPECT_EQ(a.fields.content, std::string(44, '\0'));
}

TEST(reader_analyzer, page_labels_past_the_display_ceiling_are_told)
{
    limits small;
    // The labels object is 29 bytes long. Putting body 6 in place of " 6 0 R" makes it 34, which
    // fits; body 7 has 67 bytes and would make it 95, so that reference stays as it is.
    small.max_shown_text = 60;
    analyzer a(small);
    a.doc.set_bytes(classic_file({{1, "<< /Type /Catalog /Pages 2 0 R /PageLabels 5 0 R >>"},
                                  {2, "<< /Type /Pages /Kids [] >>"},
                                  {3, "3"},
                                  {4, "4"},
                                  {5, "<< /Nums [0 6 0 R 4 7 0 R] >>"},
                                  {6, "<< /S /D >>"},
                                  {7, "<< /S /r /P (" + std::string(50, 'x') + ") >>"}}));
    EXPECT_TRUE(a.analyze().empty());
    EXPECT_EQ(a.labels(), messages{"Only the references in the first 60 bytes of the page labels are written "
                                   "out; the rest stay as references."});
    EXPECT_NE(a.fields.content.find("<< /Nums [0<< /S /D >> 4 7 0 R] >>"), std::string::npos) << a.fields.content;
}

TEST(reader_analyzer, token_search_commands)
{
    analyzer a;
    a.doc.set_bytes("startxref\nxref\n1 0 obj\n<<>>\nendobj\n2 0 obj[1]\nendobj\nxref\n");
    a.fields.search = "xref";
    a.first();
    // Offset 5 also reads "xref", but inside "startxref". A match must be a whole token, so the
    // first one is at 10.
    EXPECT_EQ(a.fields.set_pos, "10");
    EXPECT_EQ(a.fields.objects_list.headings, (std::vector<std::string>{"String", "Location"}));
    a.next();
    EXPECT_EQ(a.fields.set_pos, "53");
    // Past the last match the position becomes -1; the search does not wrap round to the start.
    a.next();
    EXPECT_EQ(a.fields.set_pos, "-1");
    a.fields.set_pos = "";
    a.prev();
    EXPECT_EQ(a.fields.set_pos, "53"); // like "Last"
    a.prev();
    EXPECT_EQ(a.fields.set_pos, "10");
    a.fields.search = "obj";
    a.fields.nchar = "9";
    a.all();
    ASSERT_EQ(a.fields.objects_list.rows.size(), 1u); // "2 0 obj[" is no token
    EXPECT_EQ(a.fields.objects_list.rows[0], (std::vector<std::string>{"obj", "19"}));
    // Listing all matches empties the length field, so the 9 set above cannot limit a later read
    // from one of the rows.
    EXPECT_EQ(a.fields.nchar, "");
    a.set_pos_return();
    EXPECT_EQ(a.fields.search, "");
}

TEST(reader_analyzer, object_list_and_clicks)
{
    analyzer a;
    a.doc.set_bytes("%PDF-1.4\n1 0 obj\n<< /Type /Font /Subtype /Type1 >>\nendobj\n"
                    "2 0 obj\n<< /Subtype /Image >>\nendobj 3 0 obj\n[]\nendobj\n");
    a.all_objects();
    ASSERT_EQ(a.fields.objects_list.rows.size(), 3u);
    EXPECT_EQ(a.fields.objects_list.rows[0], (std::vector<std::string>{"1", "/Font, /Type1", "9"}));
    // With no /Type the description is the subtype alone, without a comma. Its offset is 9 bytes
    // of "%PDF-1.4" line and 49 of the first object, 58.
    EXPECT_EQ(a.fields.objects_list.rows[1], (std::vector<std::string>{"2", "/Image", "58"}));
    EXPECT_EQ(a.fields.objects_list.rows[2][0], "endobj"); // a header sharing its line: the line's first word
    EXPECT_EQ(a.fields.no_of_objects, "3");
    EXPECT_TRUE(a.cell_click(0, 1).empty());
    EXPECT_EQ(a.fields.content, "1 0 obj\n<< /Type /Font /Subtype /Type1 >>\nendobj");
    // The click also puts the object's header into the search field, in addition to reading the
    // object.
    EXPECT_EQ(a.fields.search, "1 0 obj");
    // The answer is one empty message, which is not the same as no message; the row past the end
    // of the list below gives none.
    EXPECT_EQ(a.cell_click(1, 0), messages{""});
    EXPECT_TRUE(a.cell_click(99, 0).empty());
    // However long the line before "obj", its header starts at the line's start.
    a.doc.set_bytes("%PDF-1.4\n" + std::string(3000, 'x') + " 7 0 obj\n<< /Type /Font >>\nendobj\n");
    a.all_objects();
    ASSERT_EQ(a.fields.objects_list.rows.size(), 1u);
    EXPECT_EQ(a.fields.objects_list.rows[0], (std::vector<std::string>{std::string(3000, 'x'), "/Font", "9"}));
}

TEST(reader_analyzer, decode_and_ascii85_buttons)
{
    analyzer a;
    EXPECT_EQ(a.decode(), messages{"This is not an encoded object."});
    const std::string text = "BT /F1 12 Tf (hello) Tj ET";
    for (const std::string filter : {"/FlateDecode", "[/FlateDecode]", "[ /FlateDecode ]"}) {
        // The /Length of 99 is deliberately not the length of the data that follows, and decoding
        // must still give the full 26-byte text.
        a.doc.set_bytes("5 0 obj\n<< /Filter " + filter + " /Length 99 >>\nstream\r\n" + deflate_stream(text) +
                        "\r\nendstream\nendobj");
        // decode() works on the current object and not on the whole file. A read normally sets it;
        // here it is set by hand.
        a.doc.set_current_object(a.doc.mb);
        EXPECT_TRUE(a.decode().empty()) << filter;
        EXPECT_EQ(a.fields.content, text);
        EXPECT_EQ(a.fields.decode_length, std::to_string(text.size()));
    }
    // Flate comes first in this chain, yet the object is refused as a whole instead of being half
    // decoded. The message lists the names without their brackets.
    a.doc.set_bytes("5 0 obj\n<< /Filter [/FlateDecode /ASCII85Decode] >>\nstream\nxx\nendstream\nendobj");
    a.doc.set_current_object(a.doc.mb);
    EXPECT_EQ(a.decode(), messages{"/FlateDecode /ASCII85Decode encoded file. Cannot be decoded."});
    // Brackets inside the value leave their blanks: the names are shown as they stood.
    a.doc.set_bytes("5 0 obj\n<< /Filter [ /ASCII85Decode [ /FlateDecode ] ] >>\nstream\nxx\nendstream\nendobj");
    a.doc.set_current_object(a.doc.mb);
    EXPECT_EQ(a.decode(), messages{"/ASCII85Decode  /FlateDecode encoded file. Cannot be decoded."});
    // A filter without a stream counts as not encoded, so there is no attempt to decode the
    // dictionary itself.
    a.doc.set_bytes("5 0 obj\n<< /Filter /FlateDecode >>\nendobj");
    a.doc.set_current_object(a.doc.mb);
    EXPECT_EQ(a.decode(), messages{"This is not an encoded object."});

    // The length is given because the text contains a zero byte, at which a plain literal would
    // end. The bytes above 0x7f check that nothing treats them as text.
    a.fields.content = std::string("bytes \0\x80\xff", 9);
    const std::string original = a.fields.content;
    // The pairs are crossed: the block encoder with the plain decoder, then the reverse, so each
    // decoder has to accept the other encoder's form.
    a.a85_encode_block();
    a.a85_decode();
    EXPECT_EQ(a.fields.content, original);
    a.a85_encode();
    a.a85_decode_block();
    EXPECT_EQ(a.fields.content, original);
    a.fields.content.clear();
    a.a85_encode_block();
    a.a85_decode_block();
    a.a85_encode();
    a.a85_decode();
    EXPECT_EQ(a.fields.content, "");
}

// A reference's element is its number with the one character in front of it: that
// character goes with the reference when the body is put in its place.
TEST(reader_analyzer, labels_references_take_the_character_before_the_number)
{
    struct labels_case {
        const char* tree;
        const char* shown;
    };
    // In the first row " 4 0 R" goes together with its blank, so "0" and "<<" touch. In the second
    // the element is "[5", so the opening bracket is lost and its partner stays. In the third it
    // is "X5", which leaves the slash alone.
    const labels_case cases[] = {
        {"<< /Nums [0 4 0 R 2 5 0 R] >>", "<< /Nums [0<< /S /D >> 2<< /S /r >>] >>"},
        {"<< /Nums [0 4 0 R] /Kids [5 0 R] >>", "<< /Nums [0<< /S /D >>] /Kids << /S /r >>] >>"},
        {"<< /Nums [0 4 0 R] /X5 0 R >>", "<< /Nums [0<< /S /D >>] /<< /S /r >> >>"},
        {"<< /Kids [[5 0 R]] >>", "<< /Kids [<< /S /r >>]] >>"},
    };
    for (const labels_case& c : cases) {
        SCOPED_TRACE(c.tree);
        const auto a = analysed(classic_file({{1, "<< /Type /Catalog /Pages 2 0 R /PageLabels 3 0 R >>"},
                                              {2, "<< /Type /Pages >>"},
                                              {3, c.tree},
                                              {4, "<< /S /D >>"},
                                              {5, "<< /S /r >>"}}));
        EXPECT_TRUE(a->labels().empty());
        EXPECT_EQ(a->fields.content, c.shown);
    }
    EXPECT_EQ(pdf_reader_state::get_obj_refs("<< /Kids [30 0 R] /B30 0 R /Nums [0 31 0 R] >>"),
              (std::vector<std::string>{"[30", "B30", " 31"}));
    // An object referred to twice is listed twice, in the order of the text.
    EXPECT_EQ(pdf_reader_state::get_obj_refs("<< /P 5 0 R /Q 5 0 R >>"), (std::vector<std::string>{" 5", " 5"}));
}

TEST(reader_analyzer, labels_forms)
{
    const auto direct = analysed(classic_file(
        {{1, "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /D >>] >> >>"}, {2, "<< /Type /Pages >>"}}));
    // A dictionary written straight into the catalog is shown as it stands, blanks included, since
    // there is no reference to replace.
    direct->labels();
    EXPECT_EQ(direct->fields.content, "<< /Nums [0 << /S /D >>] >>");
    const auto none = analysed(classic_file({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages >>"}}));
    none->labels();
    EXPECT_EQ(none->fields.content, "");
    // Only one level is expanded: a reference inside an inserted body stays.
    const auto nested = analysed(classic_file({{1, "<< /Type /Catalog /Pages 2 0 R /PageLabels 3 0 R >>"},
                                               {2, "<< /Type /Pages >>"},
                                               {3, "<< /Nums [0 4 0 R 2 5 0 R] >>"},
                                               {4, "<< /S /D /X 5 0 R >>"},
                                               {5, "<< /S /r >>"}}));
    // Body 4 brings its own " 5 0 R" in front of the outer one. The outer one must be replaced and
    // the inner one left, so replacing the first match in the growing text would give the wrong
    // result.
    nested->labels();
    EXPECT_EQ(nested->fields.content, "<< /Nums [0<< /S /D /X 5 0 R >> 2<< /S /r >>] >>");
}

// A command asked to stop (the program is to end) ends early and says nothing of it; the
// next command without a stop works through the whole file again.
TEST(reader_analyzer, a_stop_ends_a_command_early_without_a_message)
{
    std::map<int64_t, std::string> objects{{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
    std::string kids;
    constexpr int pages = 3000;
    // Numbers 3 to 3002 are the pages and 3003 to 6002 the forms. The forms give the images
    // command as much to go through as the pages give the intake.
    for (int i = 0; i < pages; ++i) {
        kids += std::to_string(3 + i) + " 0 R ";
        objects[3 + i] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>";
        objects[3 + pages + i] = "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Length 0 >>\nstream\n\nendstream";
    }
    objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    vexa_test::temp_dir dir;
    const auto path = dir / "pages.pdf";
    std::ofstream(path, std::ios::binary) << classic_file(objects);

    struct command_case {
        const char* name;
        std::function<messages(analyzer&)> run;
        // The measure must grow with the work done, since the stopped run is judged by comparing
        // it with the whole run.
        std::function<std::size_t(const analyzer&)> done; // how much of the file it went through
        messages told = {};                               // what the whole command tells
    };
    // The rewrite is expected beside its source, under the source's name with "_std" added.
    const auto standard = dir / "pages_std.pdf";
    const command_case commands[] = {
        {"intake", [&](analyzer& a) { return a.intake(path); },
         [](const analyzer& a) { return a.doc.pages.size() + a.fields.display.size(); }},
        {"all objects", [](analyzer& a) { return a.all_objects(); },
         [](const analyzer& a) { return a.fields.objects_list.rows.size(); }},
        {"images", [](analyzer& a) { return a.images_info(); },
         [](const analyzer& a) { return a.doc.xobjects.size() + a.fields.objects_list.rows.size(); }},
        {"search", [](analyzer& a) {
             a.fields.search = "Page";
             return a.all();
         },
         [](const analyzer& a) { return a.fields.objects_list.rows.size(); }},
        {"standard version", [&](analyzer& a) {
             // The whole run and the stopped run write to the same path. Without the removal, the
             // first run's file would be measured as the second one's work.
             std::filesystem::remove(standard);
             return a.create_standard_pdf();
         },
         [&](const analyzer&) { return std::filesystem::exists(standard) ? std::filesystem::file_size(standard) : 0; },
         {"Standard version pages_std.pdf creaed."}},
    };
    for (const command_case& c : commands) {
        SCOPED_TRACE(c.name);
        analyzer whole;
        ASSERT_TRUE(whole.intake(path).empty());
        EXPECT_EQ(c.run(whole), c.told);
        EXPECT_FALSE(whole.doc.stopped());
        const std::size_t whole_done = c.done(whole);

        analyzer stopped;
        // The file is loaded before the stop is set, so the command starts from a complete model.
        // For the intake row this means a second intake, which must not leave the first one's
        // pages to be counted.
        ASSERT_TRUE(stopped.intake(path).empty());
        int asked = 0;
        // The first question is answered with no and later ones with yes, so the command gets
        // under way before it is stopped. One that asks just once, at its start, would run to its
        // end and fail the checks below.
        stopped.doc.stop = [&] { return ++asked >= 2; };
        // This holds for the standard version too, which reports its new file when it is left to
        // finish.
        EXPECT_EQ(c.run(stopped), messages{});
        EXPECT_TRUE(stopped.doc.stopped());
        EXPECT_GE(asked, 2);
        // Half is a wide margin, as the exact stopping point depends on how often a command asks.
        // The counts are unsigned, so a whole run that measured 0 or 1 would fail here whatever
        // the stopped run did.
        EXPECT_LT(c.done(stopped), whole_done / 2);
    }
}
