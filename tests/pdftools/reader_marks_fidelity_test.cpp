// The marks writer reads objects as PDF defines them (comments, strings and
// escaped names change nothing), keeps what a press needs of its input (the
// page transparency group, printable annotations, page boxes, output intents,
// XMP, Info, outlines, the page content streams byte for byte), numbers its
// objects densely, and refuses rather than writing a file with other pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "common/test_support.h"
#include "pdfreader/filters.h"
#include "pdfreader/marks_writer.h"
#include "pdfreader/object_reader.h"
#include "pdfreader/pdf_syntax.h"
#include "pdfreader/text_helpers.h"
#include "marks_test_support.h"
#include "reader_fixture.h"

using namespace pdf_reader;
namespace fs = std::filesystem;
using namespace marks_test;

namespace {

std::string text_content(const std::string& words)
{
    return "BT /F1 24 Tf 100 700 Td (" + words + ") Tj ET";
}

std::string qpdf_check(const fs::path& pdf)
{
    const auto r = vexa_test::run_command({"qpdf", "--check", pdf.string()});
    return r.exit_code == 0 && r.output.find("WARNING") == std::string::npos ? std::string() : r.output;
}

int page_count(const fs::path& pdf)
{
    return std::stoi("0" + vexa_test::run_command({"qpdf", "--show-npages", pdf.string()}).output);
}

std::string page_text(const fs::path& pdf, int page)
{
    const std::string p = std::to_string(page);
    // pdftotext ends each page with a form feed.
    return squeeze_spaces(
        remove_chars(vexa_test::run_command({"pdftotext", "-f", p, "-l", p, pdf.string(), "-"}).output, "\f"));
}

/// A marked file read with the reader: its pages and their objects.
struct marked_file {
    pdf_reader_state doc;
    marks_input input;
    explicit marked_file(const fs::path& pdf)
    {
        doc.set_bytes(vexa_test::read_file(pdf));
        std::string error;
        EXPECT_TRUE(analyze_for_marks(doc, input, &error)) << error;
    }
    object_reader& objects() { return *input.objects; }
    const pdf_value& page(std::size_t i) { return objects().get(input.pages.at(i).number)->value; }
    const pdf_value& catalog() { return objects().get(input.root)->value; }
};

/// Marks the input in OPA and in CNC mode: each marked file reads back clean,
/// without warnings, with one page per text, each showing its text.
void expect_marked_with_pages(const fs::path& input, const std::vector<std::string>& texts)
{
    for (const bool opa : {true, false}) {
        SCOPED_TRACE(opa ? "OPA" : "CNC");
        marks_settings s;
        s.opa = opa ? 0 : 1;
        const marks_result result = write_marked(input, s);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_TRUE(result.warnings.empty());
        EXPECT_EQ(qpdf_check(result.pdf_out), "");
        EXPECT_EQ(page_count(result.pdf_out), static_cast<int>(texts.size()));
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(page_text(result.pdf_out, static_cast<int>(i) + 1), texts[i]) << "page " << i + 1;
        marked_file back(result.pdf_out);
        EXPECT_EQ(back.input.pages.size(), texts.size());
    }
}

/// The gray value at a point in the page's own coordinates (pdftoppm
/// renders the media box), annotations included.
int gray_at(const fs::path& pdf, int page, double x, double y, const fs::path& folder)
{
    return render_gray(pdf, page, folder).at(x, y);
}

} // namespace

// Valid files whose objects hold comments, strings with "%" and names written
// with "#" escapes: the marked file has the input's three pages with their
// text, reads back clean, and the reader finds the same pages in it.
TEST(reader_marks_syntax, comments_strings_and_escaped_names_are_read_as_pdf_defines_them)
{
    struct syntax_case {
        const char* name;
        std::string kids = "[3 0 R 6 0 R 8 0 R]";
        std::string page1 = "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>";
        std::string page2 = "<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Resources << /Font << /F1 5 0 R >> >> >>";
        std::string page3 = "<< /Type /Page /Parent 2 0 R /Contents [9 0 R] /Resources << /Font << /F1 5 0 R >> >> >>";
        std::string pages_extra = " /MediaBox [0 0 595 842]";
        std::string words1 = "Page one";
    };
    std::vector<syntax_case> cases(6);
    cases[0].name = "comments after the references of Kids";
    cases[0].kids = "[3 0 R % 9999999999 9999999999 R\n 6 0 R %1 1 R ]\n 8 0 R % 7 0 R\n]";
    cases[1].name = "a comment in a resource dictionary";
    cases[1].page1 = "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font % the fonts >> /Font\n"
                     "<< /F1 5 0 R >> >> >>";
    cases[2].name = "comments in arrays";
    cases[2].page3 = "<< /Type /Page /Parent 2 0 R /Contents [ % [ 7 0 R ]\n 9 0 R ] /Resources << /Font << /F1 5 0 R "
                     ">> >> >>";
    cases[2].pages_extra = " /MediaBox [0 % 9999\n 0 595 842]";
    cases[3].name = "a comment between a key and its value";
    cases[3].page2 = "<< /Type /Page /Parent 2 0 R /Contents % 4 0 R\n 7 0 R /Resources % << /Font << >> >>\n"
                     "<< /Font << /F1 5 0 R >> >> >>";
    cases[4].name = "strings holding %, >> and a page tree's keys";
    cases[4].page2 = "<< /Type /Page /Parent 2 0 R /PieceInfo << /Vexa << /Private (50% off >> /Kids [3 0 R 3 0 R] "
                     "\\) % not a comment) /Hex <25203E3E> >> >> /Contents 7 0 R /Resources << /Font << /F1 5 0 R >> "
                     ">> >>";
    cases[4].words1 = "Page one 100%";
    cases[5].name = "names with # escapes";
    cases[5].page1 = "<< /Type /P#61ge /Parent 2 0 R /Contents 4 0 R /Resources << /F#6fnt << /F#31 5 0 R >> >> >>";
    cases[5].page3 = "<< /Type /Page /Parent 2 0 R /Cont#65nts [9 0 R] /Resources << /Font << /F1 5 0 R >> >> "
                     "/Vexa#20Note (kept) >>";
    for (const syntax_case& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const fs::path input = dir / "job.pdf";
        write_bytes(input, reader_test::classic_file({
                               {1, "<< /Type /Catalog /Pages 2 0 R >>"},
                               {2, "<< /Type /Pages /Kids " + c.kids + " /Count 3" + c.pages_extra + " >>"},
                               {3, c.page1},
                               {4, stream_body(text_content(c.words1))},
                               {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
                               {6, c.page2},
                               {7, stream_body(text_content("Page two"))},
                               {8, c.page3},
                               {9, stream_body(text_content("Page three"))},
                           }));
        ASSERT_EQ(qpdf_check(input), "") << "a valid input";
        ASSERT_EQ(page_count(input), 3);
        expect_marked_with_pages(input, {c.words1, "Page two", "Page three"});
    }
}

// A name holds no NUL, not even as "#00": such a "#" is a "#" of its own, as one that starts
// no escape is, and the marked file writes it "#23", so that it reads back clean and the
// same in every reader.
TEST(reader_marks_syntax, a_name_escaping_a_nul_is_written_with_its_hash_escaped)
{
    vexa_test::temp_dir dir;
    const fs::path input = dir / "job.pdf";
    write_bytes(input, reader_test::classic_file({
                           {1, "<< /Type /Catalog /Pages 2 0 R >>"},
                           {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 595 842] >>"},
                           {3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> "
                               "/ExtGState << /G#00x 6 0 R >> >> /Vexa#00Key /Val#00ue >>"},
                           {4, stream_body(text_content("Page one"))},
                           {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Vexa [/Note#00] >>"},
                           {6, "<< /Type /ExtGState /CA 1 >>"},
                       }));
    ASSERT_NE(qpdf_check(input), "") << "qpdf warns of the input's names";
    for (const bool opa : {true, false}) {
        SCOPED_TRACE(opa ? "OPA" : "CNC");
        marks_settings s;
        s.opa = opa ? 0 : 1;
        const marks_result result = write_marked(input, s);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(qpdf_check(result.pdf_out), "");
        EXPECT_EQ(page_text(result.pdf_out, 1), "Page one");
        const std::string bytes = vexa_test::read_file(result.pdf_out);
        for (const char* name : {"/G#2300x", "/Vexa#2300Key", "/Val#2300ue", "/Note#2300"})
            EXPECT_NE(bytes.find(name), std::string::npos) << name;
        EXPECT_EQ(bytes.find("#00"), std::string::npos);
    }
}

// A damaged file naming objects by numbers far beyond what it holds: the
// marked file numbers its objects from 1 without gaps, so its table stays as
// small as the file; references to objects the file does not hold become null.
TEST(reader_marks_syntax, object_numbers_are_dense_whatever_the_input_numbers)
{
    vexa_test::temp_dir dir;
    const fs::path input = dir / "huge.pdf";
    std::string file = reader_test::classic_file({
        {1, "<< /Type /Catalog /Pages 2 0 R /Vexa 9223372036854775807 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 31010180432 0 R] /Count 2 /MediaBox [0 0 200 200] >>"},
        {3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>"},
        {4, stream_body("0 0 1 rg 10 10 50 50 re f")},
    });
    // Object 31010180432 is a second page, listed in a subsection of its own.
    const std::size_t xref = file.find("xref\n");
    const std::string far_page = "31010180432 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>\nendobj\n";
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", xref);
    file.insert(xref, far_page);
    const std::size_t trailer = file.find("trailer\n");
    file.insert(trailer, "31010180432 1\n" + std::string(entry));
    const std::size_t startxref = file.rfind("startxref\n") + 10;
    file.replace(startxref, file.find('\n', startxref) - startxref, std::to_string(xref + far_page.size()));
    write_bytes(input, file);

    const marks_result result = write_marked(input, {});
    ASSERT_TRUE(result.ok) << result.error;
    const std::string bytes = vexa_test::read_file(result.pdf_out);
    EXPECT_LT(bytes.size(), 8000u);
    const std::size_t table = bytes.find("xref\r0 ");
    ASSERT_NE(table, std::string::npos);
    EXPECT_LT(leading_int(bytes.substr(table + 7)), 20);
    EXPECT_EQ(qpdf_check(result.pdf_out), "");
    EXPECT_EQ(page_count(result.pdf_out), 2);
    marked_file back(result.pdf_out);
    const pdf_value* vexa = back.catalog().get("Vexa");
    ASSERT_NE(vexa, nullptr);
    EXPECT_TRUE(vexa->is_null()) << "a reference to an object the file does not hold";
}

// A written file that would not hold the input's pages is refused, never
// reported as marked.
TEST(reader_marks_syntax, a_page_count_that_changes_is_a_refusal)
{
    // The same page listed twice: the marked file must list it twice too.
    vexa_test::temp_dir dir;
    const fs::path input = dir / "twice.pdf";
    write_bytes(input, reader_test::classic_file({
                           {1, "<< /Type /Catalog /Pages 2 0 R >>"},
                           {2, "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 /MediaBox [0 0 200 200] >>"},
                           {3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>"},
                           {4, stream_body("0 0 1 rg 10 10 50 50 re f")},
                       }));
    const marks_result twice = write_marked(input, {});
    ASSERT_TRUE(twice.ok) << twice.error;
    EXPECT_EQ(page_count(twice.pdf_out), 2);
    EXPECT_EQ(qpdf_check(twice.pdf_out), "");

    // Bytes that would not read back with the input's pages are refused: here
    // the second page is written with a /Kids entry, which makes it a node.
    pdf_reader_state doc;
    doc.set_bytes(vexa_test::read_file(input));
    doc.pdf_in = input;
    marks_input found;
    std::string error;
    ASSERT_TRUE(analyze_for_marks(doc, found, &error)) << error;
    found.pages[1].dictionary.set("Kids", pdf_value::make_array({}));
    const marked_bytes checked = checked_marked_pdf_bytes(doc, found, {});
    EXPECT_FALSE(checked.ok);
    EXPECT_TRUE(checked.pdf.empty());
    EXPECT_EQ(checked.error, "twice.pdf could not be marked: the marked file read back with 1 page instead of 2.");
}

// What a press needs of the input stays in the marked file.
TEST(reader_marks_fidelity, the_marked_pages_keep_what_a_press_needs)
{
    const std::string square_ap = stream_body("0 0 1 rg 0 0 40 40 re f",
                                              " /Type /XObject /Subtype /Form /BBox [0 0 40 40] /Resources << >>");
    const std::string field_ap = stream_body("1 0 0 rg 0 0 60 20 re f",
                                             " /Type /XObject /Subtype /Form /BBox [0 0 60 20] /Resources << >>");
    const std::string xmp = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                            "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                            "rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:format>application/pdf"
                            "</dc:format></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    // Page content 4 is run-length encoded and page content 13 compressed with
    // a predictor: both must reach the marked file as stored.
    const std::string square = "0 0 0 1 k 100 100 200 200 re f";
    const std::string run_length = std::string(1, static_cast<char>(square.size() - 1)) + square + "\x80";
    std::string flate = deflate_stream(text_content("Second page"));
    const std::map<int64_t, std::string> objects{
        {1, "<< /Type /Catalog /Pages 2 0 R /Outlines 10 0 R /OutputIntents [11 0 R] /Metadata 12 0 R "
            "/AcroForm << /Fields [8 0 R] >> >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 14 0 R] /Count 2 /MediaBox [0 0 600 800] >>"},
        {3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /TrimBox [20 20 580 780] /BleedBox [10 10 "
            "590 790] /Group << /S /Transparency /CS /DeviceCMYK /I true >> /Annots [6 0 R 8 0 R] "
            "/Resources << >> >>"},
        {4, stream_body(run_length, " /Filter /RunLengthDecode")},
        {5, square_ap},
        {6, "<< /Type /Annot /Subtype /Square /Rect [300 600 340 640] /F 4 /AP << /N 5 0 R >> >>"},
        {7, field_ap},
        {8, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Vexa) /Rect [300 500 360 520] /F 4 "
            "/P 3 0 R /AP << /N 7 0 R >> >>"},
        {9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
        {10, "<< /Type /Outlines /First 15 0 R /Last 15 0 R /Count 1 >>"},
        {11, "<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (FOGRA39) >>"},
        {12, stream_body(xmp, " /Type /Metadata /Subtype /XML")},
        {13, stream_body(flate, " /Filter /FlateDecode")},
        {14, "<< /Type /Page /Parent 2 0 R /Contents 13 0 R /Resources << /Font << /F1 9 0 R >> >> >>"},
        {15, "<< /Title (Second page) /Parent 10 0 R /Dest [14 0 R /Fit] >>"},
        {16, "<< /Title (Press job) /Creator (Vexa test) >>"},
    };
    // The same objects with a classic table, packed in an object stream, and in a hybrid file.
    const std::set<int64_t> packed{1, 2, 3, 6, 8, 9, 10, 11, 14, 15, 16};
    reader_test::stream_layout streams;
    streams.trailer_extra = " /Info 16 0 R";
    reader_test::stream_layout hybrid = streams;
    hybrid.hybrid = true;
    const std::pair<const char*, std::string> files[] = {
        {"classic table", reader_test::classic_file(objects, " /Info 16 0 R")},
        {"object stream", reader_test::xref_stream_file(objects, packed, streams)},
        {"hybrid", reader_test::xref_stream_file(objects, packed, hybrid)},
    };
    for (const auto& [layout, bytes] : files) {
        SCOPED_TRACE(layout);
        vexa_test::temp_dir dir;
        const fs::path input = dir / "press.pdf";
        write_bytes(input, bytes);
        ASSERT_EQ(qpdf_check(input), "") << "a valid input";

        marks_settings s;
        s.white = "0";
        const marks_result result = write_marked(input, s);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(qpdf_check(result.pdf_out), "");
        marked_file in(input), out(result.pdf_out);
        ASSERT_EQ(out.input.pages.size(), 2u);

        {
            SCOPED_TRACE("the page transparency group");
            const pdf_value* group = out.page(0).get("Group");
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(write_value(out.objects().resolve(*group)), "<</S/Transparency/CS/DeviceCMYK/I true>>");
        }
        {
            SCOPED_TRACE("printable annotations");
            const pdf_value& annots = out.objects().value_of(out.page(0), "Annots");
            ASSERT_TRUE(annots.is_array());
            EXPECT_EQ(annots.items.size(), 2u);
            // The square (blue) and the filled field (red) are printed.
            EXPECT_LT(gray_at(result.pdf_out, 1, 320, 620, dir.path()), 120);
            EXPECT_LT(gray_at(result.pdf_out, 1, 330, 510, dir.path()), 160);
            const pdf_value& fields = out.objects().value_of(out.objects().value_of(out.catalog(), "AcroForm"),
                                                             "Fields");
            ASSERT_TRUE(fields.is_array());
            ASSERT_EQ(fields.items.size(), 1u);
            EXPECT_EQ(fields.items[0].number, annots.items[1].number) << "the form's field is the page's widget";
        }
        {
            SCOPED_TRACE("page boxes");
            const auto info = vexa_test::run_command({"pdfinfo", "-box", "-f", "1", "-l", "1", result.pdf_out.string()});
            EXPECT_NE(info.output.find("Page    1 MediaBox:      0.00     0.00   600.00   800.00"), std::string::npos)
                << info.output;
            EXPECT_NE(info.output.find("Page    1 BleedBox:     10.00    10.00   590.00   790.00"), std::string::npos)
                << info.output;
            EXPECT_NE(info.output.find("Page    1 TrimBox:      20.00    20.00   580.00   780.00"), std::string::npos)
                << info.output;
            // The marks are placed from the corners of the bleed box, which the
            // page now shows: the lower left disc is centred at 10 + 14.17.
            EXPECT_NE(info.output.find("Page    1 CropBox:      10.00    10.00   590.00   790.00"), std::string::npos)
                << info.output;
        }
        {
            SCOPED_TRACE("output intents, XMP, Info and outlines");
            const pdf_value& intents = out.objects().value_of(out.catalog(), "OutputIntents");
            ASSERT_TRUE(intents.is_array());
            ASSERT_EQ(intents.items.size(), 1u);
            EXPECT_EQ(write_value(out.objects().resolve(intents.items[0])),
                      "<</Type/OutputIntent/S/GTS_PDFX/OutputConditionIdentifier(FOGRA39)>>");
            const auto meta = vexa_test::run_command({"pdfinfo", "-meta", result.pdf_out.string()});
            EXPECT_NE(meta.output.find("<dc:format>application/pdf</dc:format>"), std::string::npos) << meta.output;
            const auto info = vexa_test::run_command({"pdfinfo", result.pdf_out.string()});
            EXPECT_NE(info.output.find("Title:           Press job"), std::string::npos) << info.output;
            EXPECT_NE(info.output.find("Creator:         Vexa test"), std::string::npos) << info.output;
            const auto outline = vexa_test::run_command({"mutool", "show", result.pdf_out.string(), "outline"});
            EXPECT_NE(outline.output.find("Second page"), std::string::npos) << outline.output;
            EXPECT_NE(outline.output.find("#page=2"), std::string::npos) << outline.output;
        }
        {
            SCOPED_TRACE("page content streams byte for byte, the marks after them in q ... Q");
            for (std::size_t page = 0; page < 2; ++page) {
                const std::string own = in.input.cxstream[page];
                const std::string refs = out.input.cxstream[page];
                const std::string listed = replace_all(replace_all(refs, " 0 R", ""), ",", " ");
                const auto numbers = split_blanks(listed);
                ASSERT_EQ(numbers.size(), 4u) << refs;
                EXPECT_EQ(out.objects().get(leading_int(numbers[0]))->stream, "q");
                EXPECT_EQ(out.objects().get(leading_int(numbers[1]))->stream,
                          in.objects().get(leading_int(own))->stream);
                const pdf_value& copied = out.objects().get(leading_int(numbers[1]))->value;
                EXPECT_EQ(write_value(*copied.get("Filter")), page == 0 ? "/RunLengthDecode" : "/FlateDecode");
                EXPECT_EQ(out.objects().get(leading_int(numbers[2]))->stream, "Q");
                const std::string marks = inflate_stream(out.objects().get(leading_int(numbers[3]))->stream);
                EXPECT_TRUE(marks.starts_with("q\r")) << marks;
                EXPECT_TRUE(marks.ends_with("Q\r")) << marks;
            }
            EXPECT_EQ(page_text(result.pdf_out, 2), "Second page");
            // The run-length content draws its black square; the lower left disc
            // of the first page is placed from the bleed box's corner (pdftoppm
            // renders the media box, so these are the page's own coordinates).
            EXPECT_LT(gray_at(result.pdf_out, 1, 190, 190, dir.path()), 60);
            EXPECT_LT(gray_at(result.pdf_out, 1, 10 + 14.17, 10 + 43.94, dir.path()), 60);
            EXPECT_GT(gray_at(result.pdf_out, 1, 14.17, 43.94, dir.path()), 200);
        }
    }
}

namespace {

// A black square on a page 400 pt square.
const std::string square = "0 0 0 1 k 100 100 200 200 re f";

// A file of pages 400 pt square whose /Contents are `contents` (one value per page, pages
// from object 3 on), with `objects` (from object 10 on) beside them.
std::string square_pages(const std::vector<std::string>& contents, std::map<int64_t, std::string> objects)
{
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    std::string kids;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const int64_t n = 3 + static_cast<int64_t>(i);
        objects[n] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents " + contents[i] + " >>";
        kids += std::to_string(n) + " 0 R ";
    }
    objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>";
    return reader_test::classic_file(objects);
}

using vexa_test::lzw_literals;
using vexa_test::png_rows;
using vexa_test::run_length;
using vexa_test::tiff_rows;

// The square, then comment lines of digits: content whose Flate data are long enough for
// LZW codes of them to grow past 9 bits.
std::string square_and_noise()
{
    return square + "\n" + vexa_test::digit_comments(40);
}

std::string hex_text(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        out += digits[(static_cast<unsigned char>(c) >> 4) & 15];
        out += digits[static_cast<unsigned char>(c) & 15];
        out += ' ';
    }
    return out + ">";
}

// ASCII85 text with blanks and line breaks among its digits.
std::string base85_text(const std::string& bytes)
{
    const std::string digits = ascii85_encode(bytes);
    std::string out;
    for (std::size_t at = 0; at < digits.size(); at += 7)
        out += digits.substr(at, 7) + (at % 2 ? " " : "\r\n");
    return out + "~>";
}

// The stored bytes of a page's own content streams in a file the marks writer reads: of a
// marked file, those between its "q" and "Q" streams.
std::vector<std::string> own_content(marked_file& file, std::size_t page, bool marked)
{
    std::vector<std::string> stored;
    const std::string listed = replace_all(replace_all(file.input.cxstream.at(page), " 0 R", ""), ",", " ");
    const auto refs = split_blanks(listed);
    for (std::size_t k = marked ? 1 : 0; k + (marked ? 2 : 0) < refs.size(); ++k)
        stored.push_back(file.objects().get(leading_int(refs[k]))->stream);
    return stored;
}

} // namespace

// Page content is copied as stored, so content whose Flate data do not decode would reach
// the marked file as it is: such an input is refused as a file that cannot be read, with
// the page named, and nothing is written.
TEST(reader_marks_content, content_whose_compressed_data_do_not_decode_is_refused)
{
    const std::string packed = deflate_stream(square + "\n" + square + " 0 0 1 0 k 120 120 20 20 re f");
    std::string flipped = packed;
    for (std::size_t k = 4; k < 14; ++k)
        flipped[k] = static_cast<char>(flipped[k] ^ 0x55);
    const std::string good = stream_body(deflate_stream(square), " /Filter /FlateDecode");
    struct refusal {
        const char* name;
        std::vector<std::string> contents;
        std::map<int64_t, std::string> objects;
        int page;
        std::vector<int64_t> marked = {}; // the pages marked; empty: all
    };
    const std::vector<refusal> cases = {
        {"not Flate data", {"10 0 R"}, {{10, stream_body("notflate!!", " /Filter /FlateDecode")}}, 1},
        {"cut short", {"10 0 R"}, {{10, stream_body(packed.substr(0, packed.size() / 2), " /Filter /FlateDecode")}}, 1},
        {"without its check value", {"10 0 R"},
         {{10, stream_body(packed.substr(0, packed.size() - 4), " /Filter /FlateDecode")}}, 1},
        {"damaged inside", {"10 0 R"}, {{10, stream_body(flipped, " /Filter /FlateDecode")}}, 1},
        {"deflate data without the zlib header", {"10 0 R"},
         {{10, stream_body(packed.substr(2, packed.size() - 6), " /Filter /FlateDecode")}}, 1},
        {"the abbreviated name", {"10 0 R"}, {{10, stream_body("notflate!!", " /Filter /Fl")}}, 1},
        {"after an ASCII85 step", {"10 0 R"},
         {{10, stream_body(base85_text("notflate!!"), " /Filter [/ASCII85Decode /FlateDecode]")}}, 1},
        {"after an ASCIIHex step, the filters indirect", {"10 0 R"},
         {{10, stream_body(hex_text("notflate!!"), " /Filter 11 0 R")}, {11, "[/ASCIIHexDecode /FlateDecode]"}}, 1},
        {"the second stream of the second page's content", {"10 0 R", "[10 0 R 11 0 R]"},
         {{10, good}, {11, stream_body("notflate!!", " /Filter /FlateDecode")}}, 2},
        {"on a page that is not marked", {"10 0 R", "11 0 R"},
         {{10, good}, {11, stream_body("notflate!!", " /Filter /FlateDecode")}}, 2, {1}},
        {"not Flate data under a PNG predictor", {"10 0 R"},
         {{10, stream_body("notflate!!", " /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 8 >>")}}, 1},
        {"cut short under a TIFF predictor", {"10 0 R"},
         {{10, stream_body(packed.substr(0, packed.size() / 2),
                           " /Filter /FlateDecode /DecodeParms << /Predictor 2 /Columns 8 >>")}}, 1},
        {"a predictor there is not", {"10 0 R"},
         {{10, stream_body(packed, " /Filter /FlateDecode /DecodeParms << /Predictor 9 /Columns 8 >>")}}, 1},
        {"PNG rows of no columns", {"10 0 R"},
         {{10, stream_body(deflate_stream(png_rows(square, 8)),
                           " /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 0 >>")}}, 1},
        {"PNG rows of no colours, the parameters indirect", {"10 0 R"},
         {{10, stream_body(deflate_stream(png_rows(square, 8)),
                           " /Filter [/FlateDecode] /DecodeParms [11 0 R]")},
          {11, "<< /Predictor 12 /Columns 8 /Colors 0 >>"}}, 1},
        {"PNG rows of 32 bits", {"10 0 R"},
         {{10, stream_body(deflate_stream(png_rows(square, 8)),
                           " /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 8 /BitsPerComponent 32 >>")}},
         1},
        {"not Flate data under RunLength", {"10 0 R"},
         {{10, stream_body(run_length("notflate!!"), " /Filter [/RunLengthDecode /FlateDecode]")}}, 1},
        {"Flate data cut short under RunLength", {"10 0 R"},
         {{10, stream_body(run_length(packed).substr(0, packed.size() / 2), " /Filter [/RL /FlateDecode]")}}, 1},
        {"not Flate data over RunLength", {"10 0 R"},
         {{10, stream_body("notflate!!", " /Filter [/FlateDecode /RunLengthDecode]")}}, 1},
        {"not Flate data under LZW without early change", {"10 0 R"},
         {{10, stream_body(lzw_literals(std::string(700, '!') + "notflate", false),
                           " /Filter [/LZWDecode /FlateDecode] /DecodeParms [<< /EarlyChange 0 >> null]")}}, 1},
        {"Flate data cut short under LZW without early change", {"10 0 R"},
         {{10, stream_body(lzw_literals(deflate_stream(square_and_noise()).substr(0, 400), false),
                           " /Filter [/LZWDecode /FlateDecode] /DecodeParms [<< /EarlyChange 0 >> null]")}}, 1},
        {"an empty Flate stream under a predictor there is not", {"[10 0 R 11 0 R]"},
         {{10, stream_body("", " /Filter /FlateDecode /DecodeParms << /Predictor 3 /Columns 8 >>")},
          {11, good}}, 1},
        {"an empty Flate stream of PNG rows of no columns", {"10 0 R"},
         {{10, stream_body("", " /Filter [/AHx /Fl] /DecodeParms [null << /Predictor 12 /Columns 0 >>]")}}, 1},
        {"not Flate data under Flate with a TIFF predictor", {"10 0 R"},
         {{10, stream_body(deflate_stream(tiff_rows("notflate!!", 4)),
                           " /Filter [/FlateDecode /FlateDecode] /DecodeParms [<< /Predictor 2 /Columns 4 >> null]")}},
         1},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const fs::path input = dir / "job.pdf";
        write_bytes(input, square_pages(c.contents, c.objects));
        const fs::path old = marked_name(input, 0);
        write_bytes(old, "an older output");
        marks_settings s;
        if (!c.marked.empty())
            s.selected_pages = [&c](int64_t) { return c.marked; };
        const marks_result result = write_marked(input, s);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, "Unable to open job.pdf: it is not a readable PDF file (the content of page " +
                                    std::to_string(c.page) + " is damaged: its compressed data do not decode).");
        EXPECT_EQ(vexa_test::read_file(old), "an older output");
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path()))
            ++files;
        EXPECT_EQ(files, 2u) << "no temporary file stays";
    }
}

// Objects the marked pages refer to that the file does not hold where its table says are
// left out of the marked file, and the reader's words for them come with it; a sound file
// gets none.
TEST(reader_marks_content, objects_the_file_does_not_hold_are_told)
{
    const std::string good = stream_body(deflate_stream(square), " /Filter /FlateDecode");
    const std::string sound = square_pages({"10 0 R"}, {{10, good}});
    const auto entry_of = [](const std::string& pdf, int number) {
        return pdf.find("0000000000 65535 f \n") + 20 * static_cast<std::size_t>(number);
    };
    std::string moved = sound;
    char moved_offset[11];
    std::snprintf(moved_offset, sizeof moved_offset, "%010lld", std::stoll(moved.substr(entry_of(moved, 10), 10)) + 3);
    moved.replace(entry_of(moved, 10), 10, moved_offset);
    std::string cut_short = sound;
    cut_short.erase(entry_of(cut_short, 10), cut_short.find("trailer") - entry_of(cut_short, 10));
    struct told {
        const char* name;
        std::string pdf;
        std::vector<std::string> warnings;
    };
    const std::vector<told> cases = {
        {"sound", sound, {}},
        {"the content's place wrong", moved, {"10 Object not found"}},
        {"the table cut short before the content", cut_short, {"10 Object not found"}},
        // The table lists it as free (at offset 0): the reader keeps no entry of it.
        {"content the table lists as free", square_pages({"[10 0 R 11 0 R]"}, {{10, good}, {12, good}}),
         {"11 Object not found"}},
        {"contents no entry lists", square_pages({"[10 0 R 13 0 R 14 0 R]"}, {{10, good}}),
         {"Objects not found: 13, 14"}},
    };
    for (const told& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const fs::path input = dir / "job.pdf";
        write_bytes(input, c.pdf);
        marks_settings s;
        s.white = "0";
        const marks_result result = write_marked(input, s);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.warnings, c.warnings);
        EXPECT_EQ(qpdf_check(result.pdf_out), "");
    }
}

// Content under every other filter, and Flate content that decodes, is marked as before:
// the marked file reads back clean, draws the content, and holds it byte for byte.
TEST(reader_marks_content, content_that_decodes_under_any_filter_is_marked_as_stored)
{
    const std::string packed = deflate_stream(square);
    std::string unchecked = packed;
    std::fill(unchecked.end() - 4, unchecked.end(), '\0');
    struct valid {
        const char* name;
        std::vector<std::string> contents;
        std::map<int64_t, std::string> objects;
    };
    const std::vector<valid> cases = {
        {"no filter", {"10 0 R"}, {{10, stream_body(square)}}},
        {"Flate", {"10 0 R"}, {{10, stream_body(packed, " /Filter /FlateDecode")}}},
        {"Flate, the abbreviated name", {"10 0 R"}, {{10, stream_body(packed, " /Filter /Fl")}}},
        {"ASCIIHex", {"10 0 R"}, {{10, stream_body(hex_text(square), " /Filter /ASCIIHexDecode")}}},
        {"ASCII85", {"10 0 R"}, {{10, stream_body(base85_text(square), " /Filter /ASCII85Decode")}}},
        {"LZW", {"10 0 R"}, {{10, stream_body(lzw_literals(square), " /Filter /LZWDecode")}}},
        {"RunLength", {"10 0 R"}, {{10, stream_body(run_length(square), " /Filter /RunLengthDecode")}}},
        {"ASCII85 over Flate", {"10 0 R"},
         {{10, stream_body(base85_text(packed), " /Filter [/ASCII85Decode /FlateDecode]")}}},
        {"ASCIIHex over Flate, the filters indirect", {"10 0 R"},
         {{10, stream_body(hex_text(packed), " /Filter 11 0 R")}, {11, "[/ASCIIHexDecode /FlateDecode]"}}},
        {"LZW over Flate", {"10 0 R"},
         {{10, stream_body(lzw_literals(packed), " /Filter [/LZWDecode /FlateDecode]")}}},
        {"LZW over Flate, its codes past 9 bits", {"10 0 R"},
         {{10, stream_body(lzw_literals(deflate_stream(square_and_noise())), " /Filter [/LZWDecode /FlateDecode]")}}},
        {"LZW without early change over Flate", {"10 0 R"},
         {{10, stream_body(lzw_literals(deflate_stream(square_and_noise()), false),
                           " /Filter [/LZWDecode /FlateDecode] /DecodeParms [<< /EarlyChange 0 >> null]")}}},
        {"LZW without early change", {"10 0 R"},
         {{10, stream_body(lzw_literals(square_and_noise(), false),
                           " /Filter /LZWDecode /DecodeParms << /EarlyChange 0 >>")}}},
        // There is nothing to undo: readers take the bit depth as no fault.
        {"an empty Flate stream under a TIFF predictor of three bits", {"[10 0 R 11 0 R]"},
         {{10, stream_body("", " /Filter /FlateDecode /DecodeParms << /Predictor 2 /Columns 8 /BitsPerComponent 3 >>")},
          {11, stream_body(packed, " /Filter /FlateDecode")}}},
        {"Flate over RunLength", {"10 0 R"},
         {{10, stream_body(deflate_stream(run_length(square)), " /Filter [/FlateDecode /RunLengthDecode]")}}},
        {"Flate with a PNG predictor", {"10 0 R"},
         {{10, stream_body(deflate_stream(png_rows(square, 8)),
                           " /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 8 >>")}}},
        {"Flate with a TIFF predictor", {"10 0 R"},
         {{10, stream_body(deflate_stream(tiff_rows(square, 8)),
                           " /Filter [/FlateDecode] /DecodeParms [<< /Predictor 2 /Columns 8 >>]")}}},
        // Readers take a row of a type there is not as it is stored.
        {"Flate with PNG rows of a type there is not", {"10 0 R"},
         {{10, stream_body(deflate_stream(png_rows(square, 8, 9)),
                           " /Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns 8 >>")}}},
        {"RunLength over Flate", {"10 0 R"},
         {{10, stream_body(run_length(packed), " /Filter [/RunLengthDecode /FlateDecode]")}}},
        {"Flate with a TIFF predictor over Flate", {"10 0 R"},
         {{10, stream_body(deflate_stream(tiff_rows(packed, 4)),
                           " /Filter [/FlateDecode /FlateDecode] /DecodeParms [<< /Predictor 2 /Columns 4 >> null]")}}},
        {"RunLength without its end code", {"10 0 R"},
         {{10, stream_body(run_length(square, false), " /Filter /RunLengthDecode")}}},
        // Readers take what comes before the end of the data.
        {"RunLength, its last run cut short", {"10 0 R"},
         {{10, stream_body(run_length(square, false) + "\x20\n",
                           " /Filter /RunLengthDecode")}}},
        {"a length that is an object of its own", {"10 0 R"},
         {{10, "<< /Length 11 0 R /Filter /FlateDecode >>\nstream\n" + packed + "\nendstream"},
          {11, std::to_string(packed.size())}}},
        {"Flate data with bytes after their end", {"10 0 R"},
         {{10, stream_body(packed + "\r\n  \n", " /Filter /FlateDecode")}}},
        {"Flate data whose check value is wrong", {"10 0 R"}, {{10, stream_body(unchecked, " /Filter /FlateDecode")}}},
        {"an empty Flate stream before the square", {"[10 0 R 11 0 R]"},
         {{10, stream_body("", " /Filter /FlateDecode")}, {11, stream_body(packed, " /Filter /FlateDecode")}}},
        {"a content array, one stream listed twice", {"[10 0 R 11 0 R 10 0 R]"},
         {{10, stream_body(deflate_stream(" "), " /Filter /FlateDecode")},
          {11, stream_body(packed, " /Filter /FlateDecode")}}},
        {"a content array that is an object of its own", {"12 0 R"},
         {{10, stream_body(deflate_stream("0 0 0 1 k"), " /Filter /FlateDecode")},
          {11, stream_body("100 100 200 200 re f")}, {12, "[10 0 R 11 0 R]"}}},
    };
    for (const valid& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const fs::path input = dir / "job.pdf";
        write_bytes(input, square_pages(c.contents, c.objects));
        ASSERT_EQ(qpdf_check(input), "") << "a valid input";
        ASSERT_LT(gray_at(input, 1, 200, 200, dir.path()), 60) << "the input draws its square";
        marks_settings s;
        s.white = "0";
        const marks_result result = write_marked(input, s);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(qpdf_check(result.pdf_out), "");
        EXPECT_LT(gray_at(result.pdf_out, 1, 200, 200, dir.path()), 60) << "the square";
        EXPECT_LT(gray_at(result.pdf_out, 1, 14.17, 43.94, dir.path()), 60) << "a mark";
        marked_file in(input), out(result.pdf_out);
        EXPECT_EQ(own_content(out, 0, true), own_content(in, 0, false));
    }
}

// Valid files whose cross-reference data are unusual: object and cross-reference
// streams stored without a filter, a hybrid file whose table leaves the packed
// objects to the stream its trailer names, and an update whose trailer holds a
// dictionary before /Prev. Each is marked with its pages and their text, and the
// marked file reads back clean.
TEST(reader_marks_syntax, unusual_cross_reference_data_are_read_as_pdf_defines_them)
{
    const std::map<int64_t, std::string> objects{
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 /MediaBox [0 0 595 842] >>"},
        {3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>"},
        {4, stream_body(text_content("Page one"))},
        {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Vexa (endstream endobj) >>"},
        {6, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Resources << /Font << /F1 5 0 R >> >> >>"},
        {7, stream_body(text_content("Page two"))},
    };
    const std::set<int64_t> packed{1, 2, 3, 5, 6};
    const auto layout = [](bool flate_objstm, bool flate_xref, bool hybrid) {
        reader_test::stream_layout l;
        l.flate_objstm = flate_objstm;
        l.flate_xref = flate_xref;
        l.hybrid = hybrid;
        return l;
    };
    // The second page's text changed by an update whose trailer holds /Info directly.
    const std::string first = reader_test::classic_file(objects);
    std::string updated = first;
    const std::size_t content_at = updated.size();
    updated += "7 0 obj\n" + stream_body(text_content("Page two again")) + "\nendobj\n";
    const std::size_t xref_at = updated.size();
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", content_at);
    updated += "xref\n7 1\n" + std::string(entry) + "trailer\n<< /Size 8 /Info << /Title (Job) >> /Root 1 0 R /Prev " +
               first.substr(first.rfind("startxref\n") + 10, first.rfind("\n%%EOF") - first.rfind("startxref\n") - 10) +
               " >>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";

    struct xref_case {
        const char* name;
        std::string bytes;
        std::string page_two = "Page two";
    };
    const xref_case cases[] = {
        {"object stream stored", reader_test::xref_stream_file(objects, packed, layout(false, true, false))},
        {"cross-reference stream stored", reader_test::xref_stream_file(objects, packed, layout(true, false, false))},
        {"both stored", reader_test::xref_stream_file(objects, packed, layout(false, false, false))},
        {"hybrid", reader_test::xref_stream_file(objects, packed, layout(true, true, true))},
        {"hybrid, streams stored", reader_test::xref_stream_file(objects, packed, layout(false, false, true))},
        {"a dictionary in the trailer before Prev", updated, "Page two again"},
    };
    for (const xref_case& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const fs::path input = dir / "job.pdf";
        write_bytes(input, c.bytes);
        ASSERT_EQ(qpdf_check(input), "") << "a valid input";
        ASSERT_EQ(page_count(input), 2);
        ASSERT_EQ(page_text(input, 2), c.page_two);
        expect_marked_with_pages(input, {"Page one", c.page_two});
    }
}
