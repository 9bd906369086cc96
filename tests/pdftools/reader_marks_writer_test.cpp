// The OPA and CNC marks writer: marked files of classic, object-stream,
// linearised and updated inputs check clean, show their marks where they
// belong, carry barcodes that a scanner reads, and refusals leave nothing behind.
#include <regex>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/test_support.h"
#include "pdfreader/code128.h"
#include "pdfreader/filters.h"
#include "pdfreader/marks_writer.h"
#include "pdfreader/object_reader.h"
#include "pdfreader/raw_object.h"
#include "pdfreader/text_helpers.h"
#include "marks_test_support.h"
#include "reader_fixture.h"

using namespace pdf_reader;
namespace fs = std::filesystem;
using namespace marks_test;

namespace {

// Three pages (A4 unless told), each with a red square in its middle; page
// content 4 is compressed, page content 5 is split over two streams.
std::string three_pages(const std::string& box = "0 0 595.276 841.89")
{
    // The square covers x 200 to 400 and y 300 to 500, so a probe at (300, 400) hits its centre.
    // The three pages reach it in different ways: page 1 through a compressed stream, page 2 as
    // the second of two streams, page 3 directly and without a Resources entry. The page box sits
    // on the Pages node, so the writer has to resolve it by inheritance.
    const std::string red = "1 0 0 rg 200 300 200 200 re f";
    return reader_test::classic_file({
        {1, "<< /Type /Catalog /Pages 2 0 R /Outlines 9 0 R /PageMode /UseNone >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 6 0 R 7 0 R] /Count 3 /MediaBox [" + box + "] >>"},
        {3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << >> >>"},
        {4, stream_body(deflate_stream(red), " /Filter /FlateDecode")},
        {5, stream_body("0 0 1 rg 100 100 50 50 re f")},
        {6, "<< /Type /Page /Parent 2 0 R /Contents [5 0 R 8 0 R] >>"},
        {7, "<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>"},
        {8, stream_body(red)},
        {9, "<< /Type /Outlines /Count 0 >>"},
    });
}

// A classic update appended to a file: page 1 gets a new content object.
std::string with_update(const std::string& base)
{
    // The search runs from the end so that the newest section is the one linked. The 10 is the
    // length of "startxref" plus its newline, which puts prev on the first digit of the old
    // table's offset.
    const std::size_t prev = base.rfind("startxref\n") + 10;
    const std::string prev_offset = base.substr(prev, base.find('\n', prev) - prev);
    std::string out = base;
    // Offsets are taken from the length of the output just before an object is appended. Anything
    // added between taking the size and appending the object would make the table entry point to
    // the wrong byte.
    const std::size_t at10 = out.size();
    out += "10 0 obj\n" + stream_body("0 1 0 rg 200 300 200 200 re f") + "\nendobj\n";
    const std::size_t at3 = out.size();
    out += "3 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 10 0 R >>\nendobj\n";
    const std::size_t xref = out.size();
    char line[64];
    // The update table has two subsections because objects 3 and 10 are not adjacent. An entry
    // must be exactly 20 bytes: ten digits, blank, five digits, blank, n, blank and newline.
    out += "xref\n3 1\n";
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", at3);
    out += line;
    out += "10 1\n";
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", at10);
    out += line;
    // Size is the highest object number plus one, here 10 + 1. Prev leads a reader back to the
    // first table for the objects this update does not replace, such as the catalog and the Pages
    // node.
    out += "trailer\n<< /Size 11 /Root 1 0 R /Prev " + prev_offset + " >>\nstartxref\n" + std::to_string(xref) +
           "\n%%EOF\n";
    return out;
}

// The sheet is given in millimetres and equals the A4 page of three_pages (595.276 pt is 210 mm,
// 841.89 pt is 297 mm). The barcode table is computed from this object's own margins and diameter,
// so a test that changes those afterwards must compute bar_box again.
marks_settings opa_with_barcodes()
{
    marks_settings s;
    s.bar_code = true;
    s.sheet_width = "210";
    s.sheet_height = "297";
    s.bar_box = placed_barcode_table("210", s.side_margin, s.top_margin, s.opa_dia);
    return s;
}

// The symbols a scanner reads in a region of a page (PDF points, from the
// lower left), rendered at 300 dpi.
std::vector<std::string> scan_region(const fs::path& pdf, int page, const fs::path& folder, double x1, double y1,
                                     double x2, double y2)
{
    // One point is 300 / 72 = 4.17 pixels. The crop offset of pdftoppm counts from the top of the
    // image while y counts from the bottom of the page, so y2 is subtracted from the fixed height
    // 841.89; the helper therefore fits A4 pages alone. For y2 = 108 the crop starts at pixel row
    // 3057.
    const double scale = 300.0 / 72;
    const std::string top = std::to_string(static_cast<int>((841.89 - y2) * scale));
    const fs::path stem = folder / ("scan" + std::to_string(page));
    // With -singlefile the image is named after the stem without a page number, which is the name
    // handed to zbarimg below. A second region of the same page overwrites the image, which does
    // no harm because the first has been scanned by then.
    vexa_test::run_command({"pdftoppm",   "-r",
                            "300",        "-gray",
                            "-png",       "-singlefile",
                            "-f",         std::to_string(page),
                            "-l",         std::to_string(page),
                            "-x",         std::to_string(static_cast<int>(x1 * scale)),
                            "-y",         top,
                            "-W",         std::to_string(static_cast<int>((x2 - x1) * scale)),
                            "-H",         std::to_string(static_cast<int>((y2 - y1) * scale)),
                            pdf.string(), stem.string()});
    // The exit code is left unread: when no symbol is found there is no matching line, and the
    // caller's comparison fails on an empty list. Lines for other symbologies are passed over, and
    // the "CODE-128:" prefix stays in the returned text.
    const auto result = vexa_test::run_command({"zbarimg", "-q", stem.string() + ".png"});
    std::vector<std::string> symbols;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("CODE-128:"))
            symbols.push_back(line);
    return symbols;
}

// Both barcodes of an A4 page placed for a 210 x 297 sheet with the OPA
// defaults: one upright left of the right edge, one along the bottom.
std::vector<std::string> scan_barcodes(const fs::path& pdf, int page, const fs::path& folder)
{
    // The upright symbol stands 207 mm from the left, which is 586.77 pt, and starts 20 mm up, at
    // 56.69 pt. At 42.5 pt long it ends near 99 pt, so the region from 48 to 108 leaves it blank
    // space at both ends, which a scanner needs to find a symbol.
    auto symbols = scan_region(pdf, page, folder, 562, 48, 595, 108);
    const auto second = scan_region(pdf, page, folder, 512, 30, 574, 56);
    symbols.insert(symbols.end(), second.begin(), second.end());
    return symbols;
}

// The decoded content of each page's last content stream: the marks' own
// stream on a marked page, the page's own last stream on an unmarked one.
std::vector<std::string> page_contents(const std::string& bytes)
{
    // The bytes go through the same analysis as an input file, so calling this on a marked file
    // also shows that the writer's output can be read back. The result has one entry for each
    // entry of cxstream, in page order.
    pdf_reader_state doc;
    doc.set_bytes(bytes);
    marks_input input;
    std::string error;
    EXPECT_TRUE(analyze_for_marks(doc, input, &error)) << error;
    std::vector<std::string> out;
    for (const std::string& refs : input.cxstream) {
        // An entry of cxstream holds references such as "4 0 R", separated by commas when a page
        // has several. The text after the last comma names the last stream, and leading_int takes
        // its object number.
        const std::size_t comma = refs.rfind(',');
        const int64_t last = leading_int(comma == std::string::npos ? refs : refs.substr(comma + 1));
        const pdf_object* object = input.objects->get(last);
        // An object that cannot be found yields an empty string instead of being dropped, so index
        // i of the result still belongs to page i + 1.
        if (!object) {
            out.emplace_back();
            continue;
        }
        const pdf_value* filter = object->value.get("Filter");
        // Inflation happens when Filter is the single name FlateDecode. A stream with another
        // filter, or with its filters in an array, comes back as stored.
        out.push_back(filter && filter->is_name("FlateDecode") ? inflate_stream(object->stream) : object->stream);
    }
    return out;
}

// qpdf is an independent judge of the file structure: it reads the cross-reference table and
// decodes the streams. Besides the exit code the text is checked, so a file that qpdf reads with
// warnings fails too. The checks are EXPECTs, so the calling test goes on and reports its other
// findings.
void expect_clean(const fs::path& pdf)
{
    const auto check = vexa_test::run_command({"qpdf", "--check", pdf.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
}

} // namespace

TEST(reader_marks_writer, opa_marks_and_barcodes_on_every_kind_of_input)
{
    struct input_case {
        const char* name;
        std::vector<std::string> qpdf; // how qpdf makes the variant; empty: the bytes as built
        bool update = false;
    };
    // The four variants hold the same three pages but differ in how objects are found: a classic
    // table, object streams with a cross-reference stream, a linearised layout, and a second table
    // chained by Prev. The expectations below are shared, so the output must not depend on the
    // input's structure.
    const input_case cases[] = {
        {"classic", {}},
        {"streams", {"--object-streams=generate"}},
        {"linear", {"--linearize"}},
        {"updated", {}, true},
    };
    for (const input_case& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const fs::path input = dir / (std::string(c.name) + ".pdf");
        const std::string base = three_pages();
        write_bytes(input, c.update ? with_update(base) : base);
        if (!c.qpdf.empty()) {
            const fs::path plain = dir / "plain.pdf";
            // The built file steps aside so that qpdf can write the variant under the original
            // name. The expected output names are derived from that name, for example
            // "streams.pdf" gives "streams_opa.pdf".
            fs::rename(input, plain);
            std::vector<std::string> argv{"qpdf"};
            argv.insert(argv.end(), c.qpdf.begin(), c.qpdf.end());
            argv.insert(argv.end(), {plain.string(), input.string()});
            ASSERT_EQ(vexa_test::run_command(argv).exit_code, 0);
        }
        // Checking the input first separates a broken fixture from a broken writer: without it, a
        // bad variant would show up as a failure of the marked file.
        ASSERT_EQ(vexa_test::run_command({"qpdf", "--check", input.string()}).exit_code, 0) << "a clean input";

        const marks_result result = write_marked(input, opa_with_barcodes());
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.pdf_out, dir / (std::string(c.name) + "_opa.pdf"));
        EXPECT_EQ(result.csv_out, dir / (std::string(c.name) + "_csv.csv"));
        expect_clean(result.pdf_out);
        const std::string bytes = vexa_test::read_file(result.pdf_out);
        EXPECT_TRUE(bytes.starts_with("%PDF-1.")) << bytes.substr(0, 10);
        // The file ends right after the end marker, with no line break. The next two checks show
        // that the output is a plain file of separate objects even when the input was linearised
        // or kept objects in object streams.
        EXPECT_TRUE(bytes.ends_with("\r%%EOF"));
        EXPECT_EQ(bytes.find("/Linearized"), std::string::npos);
        EXPECT_EQ(bytes.find("/ObjStm"), std::string::npos);
        EXPECT_NE(bytes.find("/Outlines "), std::string::npos) << "the catalog keeps its outlines";
        EXPECT_NE(bytes.find("/PageMode/UseNone"), std::string::npos);
        EXPECT_EQ(vexa_test::run_command({"qpdf", "--show-npages", result.pdf_out.string()}).output, "3\n");
        const auto boxes = vexa_test::run_command({"pdfinfo", "-box", "-f", "3", "-l", "3", result.pdf_out.string()});
        EXPECT_NE(boxes.output.find("Page    3 MediaBox:      0.00     0.00   595.28   841.89"), std::string::npos)
            << "each page keeps its box: " << boxes.output;
        // The rows are joined by CR LF and nothing follows the last row. The barcode text is the
        // batch string joined to a number that grows with the page, so page 2 has 01-2.
        EXPECT_EQ(vexa_test::read_file(result.csv_out), "ScodixPage,ScodixBarcode\r\n1,01-1\r\n2,01-2\r\n3,01-3");

        for (int page = 1; page <= 3; ++page) {
            const std::string text = "CODE-128:01-" + std::to_string(page);
            // Both symbols on a page carry the same text, so two equal entries are expected. A
            // symbol that is missing, misplaced or unreadable shortens the list and fails the
            // comparison.
            EXPECT_EQ(scan_barcodes(result.pdf_out, page, dir.path()), (std::vector<std::string>{text, text}))
                << "page " << page;
        }
        // Discs centred 8.5 + 5.67 pt from the sides and 38.27 + 5.67 pt from
        // top and bottom, each in a white ring that knocks out the artwork.
        const gray_page g = render_gray(result.pdf_out, 1, dir.path());
        // The disc has a radius of 5.67 pt and its white ring reaches out to 11.34 pt. The centre
        // must be dark, and a point 8 pt above it lies between the two radii and must be white.
        for (const auto& [x, y] : {std::pair{14.17, 43.94}, {581.11, 43.94}, {14.17, 797.95}, {581.11, 797.95}}) {
            EXPECT_LT(g.at(x, y), 60) << x << "," << y;
            EXPECT_GT(g.at(x, y + 8), 200) << x << "," << y;
        }
        // By the usual luminance weights the red square has a gray value of about 76 and the green
        // one of the updated input about 150. Both lie under 200, while bare paper is 255.
        EXPECT_LT(g.at(300, 400), 200) << "the page's own content is painted";
    }
}

TEST(reader_marks_writer, exact_objects_of_a_small_file)
{
    // Objects 1 to 5, one page. The marked file numbers what it writes densely
    // from 1: catalog, Pages node, page, the q and Q streams, the separation
    // (Scodix only), the marks, then the input's objects as they are reached.
    const std::string file = reader_test::classic_file({
        {1, "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 5 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << >> >> >>"},
        {4, stream_body("0 0 1 rg 10 10 50 50 re f")},
        {5, "<< /Type /StructTreeRoot >>"},
    });
    for (const bool scodix : {false, true}) {
        SCOPED_TRACE(scodix);
        pdf_reader_state doc;
        doc.set_bytes(file);
        marks_input input;
        std::string error;
        ASSERT_TRUE(analyze_for_marks(doc, input, &error)) << error;
        EXPECT_EQ(input.cxstream, std::vector<std::string>{"4 0 R"});
        EXPECT_EQ(input.cstream, std::vector<int64_t>{4});
        marks_settings s;
        s.opa_color = scodix ? "Scodix" : "Black";
        const marked_bytes out = marked_pdf_bytes(doc, input, s);
        ASSERT_TRUE(out.ok) << out.error;
        const std::string& b = out.pdf;
        const int k = scodix ? 1 : 0;
        // The separation takes number 6 when Scodix is used, so what follows moves up by one. In
        // black the marks are 6, the page content 7, the structure tree 8 and Size is 9; with
        // Scodix they are 7, 8, 9 and 10. Objects 1 to 5 keep their numbers in both runs.
        const auto n = [&](int number) { return std::to_string(number + k); };
        EXPECT_TRUE(b.starts_with("%PDF-1.4\r1 0 obj\r")) << b.substr(0, 40);
        EXPECT_NE(b.find("\r1 0 obj\r<</Type/Catalog/Pages 2 0 R/StructTreeRoot " + n(8) + " 0 R>>\rendobj\r"),
                  std::string::npos)
            << "the catalog keeps its structure tree";
        EXPECT_NE(b.find("\r2 0 obj\r<</Type /Pages /Count 1 /Kids [\r3 0 R]>>\rendobj\r"), std::string::npos);
        const std::string colour_space = scodix ? "/ColorSpace<</OPA 6 0 R>>" : "";
        // The order of Contents matters: q, the page's own stream, Q, then the marks. The page's
        // own colour and matrix changes are undone by Q before the marks are drawn. The existing
        // Font entry must survive when ColorSpace is added to the same Resources.
        EXPECT_NE(b.find("\r3 0 obj\r<</Type/Page/MediaBox[0 0 612 792]/Contents[4 0 R " + n(7) + " 0 R 5 0 R " + n(6) +
                         " 0 R]/Resources<</Font<<>>" + colour_space + ">>/Parent 2 0 R>>\rendobj\r"),
                  std::string::npos);
        EXPECT_NE(b.find("\r4 0 obj\r<</Length 1>>\rstream\r\nq\rendstream\rendobj\r5 0 obj\r<</Length 1>>\rstream\r\nQ"
                         "\rendstream\rendobj\r"),
                  std::string::npos);
        // Length 25 is the count of the content text itself, 9 characters up to and including the
        // blank after rg and 16 for the rest. The line break before endstream is not part of it.
        EXPECT_NE(b.find("\r" + n(7) + " 0 obj\r<</Length 25>>\rstream\r\n0 0 1 rg 10 10 50 50 re f\rendstream\rendobj\r"),
                  std::string::npos)
            << "the page's own content, byte for byte";
        if (scodix) {
            EXPECT_NE(b.find("\r6 0 obj\r[/Separation/Scodix/DeviceCMYK<</C0[0.0 0.0 0.0 0.0]/C1[0.0 0.0 0.0 1.0]/"
                             "FunctionType 2/N 1.0/Domain[0 1]/Range[0.0 1.0 0.0 1.0 0.0 1.0 0.0 1.0]>>]\rendobj\r"),
                      std::string::npos);
        }
        EXPECT_NE(b.find("xref\r0 " + n(9) + "\n0000000000 65535 f \r"), std::string::npos);
        EXPECT_NE(b.find("trailer\r<</Size " + n(9) + " /Root 1 0 R>>\rstartxref\r"), std::string::npos);
        const std::string content = page_contents(b).front();
        // The first shape is the white ring, drawn with no ink. The origin moves to the disc
        // centre and then back by the ring radius 11.34, so the circle fits a box from 0 to 22.68.
        // The control point 17.603 is 11.34 + 6.263, where 6.263 is 0.5523 times the radius, the
        // usual factor for a quarter circle as a Bezier curve.
        EXPECT_TRUE(content.starts_with("q\r0 0 0 0 k\rq 1 0 0 1 14.170 43.940 cm  1 0 0 1 -11.340 -11.340 cm\r"
                                        "0 11.340 m\r0 17.603 5.077 22.680 11.340 22.680 c\r"))
            << content.substr(0, 200);
        EXPECT_TRUE(content.ends_with(" f Q\rQ\r")) << "the marks run inside q ... Q";
        // With Scodix the mark colour is chosen through the resource name OPA at full tint. That
        // name must match the ColorSpace entry checked above, or a viewer could not resolve it.
        EXPECT_NE(content.find(scodix ? "\r/OPA cs 1  scn\r" : "\r0 0 0 1 k\r"), std::string::npos);
        EXPECT_EQ(content.find("Q\rq 0 0 0 1 k"), std::string::npos) << "no barcodes unless asked";
    }
}


TEST(reader_marks_writer, trailer_keeps_the_document_information_and_no_file_identifier)
{
    // The input's trailer names its information dictionary and its identifier: the marked
    // file's trailer is Size, Root and the information, blank-separated; no identifier.
    const std::string file = reader_test::classic_file(
        {
            {1, "<< /Type /Catalog /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
            {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>"},
            {4, stream_body("0 0 1 rg 10 10 50 50 re f")},
            {5, "<< /Title (Proof) >>"},
        },
        " /Info 5 0 R /ID [<0102> <0304>]");
    // The trailer extras passed to classic_file give the input both entries, so the absence of an
    // identifier in the output comes from the writer and not from the input.
    pdf_reader_state doc;
    doc.set_bytes(file);
    marks_input input;
    std::string error;
    ASSERT_TRUE(analyze_for_marks(doc, input, &error)) << error;
    const marked_bytes out = marked_pdf_bytes(doc, input, marks_settings{});
    ASSERT_TRUE(out.ok) << out.error;
    const std::size_t at = out.pdf.rfind("trailer\r");
    ASSERT_NE(at, std::string::npos);
    const std::string trailer = out.pdf.substr(at, out.pdf.find("\rstartxref", at) - at);
    // regex_match has to cover the whole text, so a further key or a different order fails. The
    // number of the information object is left open because it depends on the order in which the
    // input's objects are reached.
    EXPECT_TRUE(std::regex_match(trailer, std::regex("trailer\r<</Size [0-9]+ /Root 1 0 R /Info [0-9]+ 0 R>>")))
        << trailer;
    EXPECT_EQ(trailer.find("/ID"), std::string::npos);
    EXPECT_NE(out.pdf.find("<</Title(Proof)>>"), std::string::npos) << "the information is carried over";
}
TEST(reader_marks_writer, the_pages_node_and_the_spot_colour_object)
{
    // The new Pages node has its three keys with the kids on a line of their own; the
    // Scodix separation is written whenever Scodix is the mark colour, in CNC mode and
    // with no page selected too, its tint value the mark colour with one decimal each.
    vexa_test::temp_dir dir;
    const fs::path input = dir / "job.pdf";
    write_bytes(input, three_pages());
    struct spot_case {
        const char* name;
        int opa;
        const char* colour;
        const char* value;
        bool none_selected;
        const char* tint; // empty: no separation object
    };
    // The tint column shows how the colour text is read: up to four numbers, missing ones taken as
    // 0, further ones dropped. So "0.5 1" becomes 0.5 1.0 0.0 0.0, while 0.26 is rounded to 0.3
    // and the fifth number 0.7 is left out. Text without a number gives four zeros and is no
    // error.
    const spot_case cases[] = {
        {"OPA black", 0, "Black", "0 0 0 1", false, ""},
        {"OPA Scodix", 0, "Scodix", "0 0 0 1", false, "0.0 0.0 0.0 1.0"},
        {"two numbers", 0, "Scodix", "0.5 1", false, "0.5 1.0 0.0 0.0"},
        {"untidy blanks and more decimals", 0, "Scodix", "  0.26\t0.5 \n 0   1 0.7 ", false, "0.3 0.5 0.0 1.0"},
        {"no number", 0, "Scodix", "x", false, "0.0 0.0 0.0 0.0"},
        {"CNC with Scodix shown", 1, "Scodix", "0 0 0 1", false, "0.0 0.0 0.0 1.0"},
        {"no page selected", 0, "Scodix", "0 0 0 1", true, "0.0 0.0 0.0 1.0"},
    };
    for (const spot_case& c : cases) {
        SCOPED_TRACE(c.name);
        marks_settings s;
        s.opa = c.opa;
        s.opa_color = c.colour;
        s.opa_value = c.value;
        if (c.opa == 1)
            s.opa_value = "0 0 0 1";
        // An empty list from the callback means that no page gets marks. When no callback is set
        // the pages are marked without a selection, as the other tests rely on.
        if (c.none_selected)
            s.selected_pages = [](int64_t) { return std::vector<int64_t>{}; };
        pdf_reader_state doc;
        doc.set_bytes(three_pages());
        marks_input found;
        std::string error;
        ASSERT_TRUE(analyze_for_marks(doc, found, &error)) << error;
        const marked_bytes out = marked_pdf_bytes(doc, found, s);
        ASSERT_TRUE(out.ok) << out.error;
        // The pages are numbered directly after the Pages node, so three pages are 3, 4 and 5 in
        // each case, whatever the mark colour, mode or selection.
        EXPECT_NE(out.pdf.find("\r2 0 obj\r<</Type /Pages /Count 3 /Kids [\r3 0 R 4 0 R 5 0 R]>>\rendobj\r"),
                  std::string::npos);
        const std::size_t spot = out.pdf.find("[/Separation/Scodix/DeviceCMYK<</C0[0.0 0.0 0.0 0.0]/C1[");
        // The loop moves on here because spot is npos when there is no separation, and substr
        // would throw on that position.
        if (*c.tint == 0) {
            EXPECT_EQ(spot, std::string::npos);
            continue;
        }
        ASSERT_NE(spot, std::string::npos);
        // The text is cut out up to the end of the object, so anything added after the function's
        // range is caught as well. The function is a straight blend from C0 to C1, which means
        // full tint shows exactly the C1 colour.
        EXPECT_EQ(out.pdf.substr(spot, out.pdf.find("\rendobj", spot) - spot),
                  std::string("[/Separation/Scodix/DeviceCMYK<</C0[0.0 0.0 0.0 0.0]/C1[") + c.tint +
                      "]/FunctionType 2/N 1.0/Domain[0 1]/Range[0.0 1.0 0.0 1.0 0.0 1.0 0.0 1.0]>>]");
    }
}

TEST(reader_marks_writer, cnc_marks_rotation_and_generations)
{
    vexa_test::temp_dir dir;
    const fs::path input = dir / "job.pdf";
    // Page 3 is turned by 90 degrees and its object has generation 2.
    std::string file = reader_test::classic_file({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 4 2 R] /Count 2 /MediaBox [0 0 612 792] >>"},
        {3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>"},
        {4, "<< /Type /Page /Parent 2 0 R /Rotate 90 /Contents 5 0 R >>"},
        {5, stream_body("0 0 1 rg 100 500 50 50 re f")},
    });
    // The replacement has the same length as the text it replaces, so the offsets in the table
    // stay right. Object 4 is the second page; its generation must agree in three places: the Kids
    // reference, this object header and the table entry below.
    file.replace(file.find("4 0 obj"), 7, "4 2 obj");
    // The search from the front finds the table itself, since the same letters inside "startxref"
    // come later in the file.
    const std::size_t table = file.find("xref\n");
    const std::size_t entry4 = table + 5 + 4 + 4 * 20; // after "xref", "0 6" and four 20-byte entries
    // Within the entry, 11 skips the ten-digit offset and a blank, which leaves the five-digit
    // generation.
    file.replace(entry4 + 11, 5, "00002");
    write_bytes(input, file);
    ASSERT_EQ(vexa_test::run_command({"qpdf", "--check", input.string()}).exit_code, 0) << file;

    marks_settings s;
    s.opa = 1;
    s.opa_dia = "5";
    s.top_margin = "12.5";
    s.side_margin = "5";
    s.white = "12.5";
    s.bar_code = true; // ignored in CNC mode
    std::vector<std::string> stages;
    s.stage = [&stages](const std::string& stage) { stages.push_back(stage); };
    const marks_result result = write_marked(input, s);
    ASSERT_TRUE(result.ok) << result.error;
    // The stages are compared as a whole list, so a stage that is missing, repeated or out of
    // order fails.
    EXPECT_EQ(stages, (std::vector<std::string>{"Analyzing PDF", "Reading Page details",
                                                "Reading Page Resource details", "Writing Objects",
                                                "Adding Registration Marks", "Writing Cross Reference Table"}));
    EXPECT_EQ(result.pdf_out, dir / "job_cnc.pdf");
    EXPECT_TRUE(result.csv_out.empty());
    EXPECT_FALSE(fs::exists(dir / "job_csv.csv"));
    expect_clean(result.pdf_out);
    const std::string bytes = vexa_test::read_file(result.pdf_out);
    EXPECT_EQ(bytes.find(" 00002 n \r"), std::string::npos) << "renumbered objects have generation 0";
    EXPECT_NE(bytes.find("/Rotate 90"), std::string::npos) << "the turned page keeps its turn";

    const auto contents = page_contents(bytes);
    ASSERT_EQ(contents.size(), 2u);
    // The margins and arm length follow from millimetres: 5 mm is 14.17 pt and 12.5 mm is 35.43
    // pt. The right corners are at 612 - 14.17 = 597.83 and the upper ones at 792 - 35.43 =
    // 756.57. The upper arms end at 742.4 on the left and 742.39 on the right, and this difference
    // is part of the expected text.
    EXPECT_EQ(contents[0], "q\r0 0 0 1 K\r"
                           "28.35 35.43 m\r14.17 35.43 l\r14.17 49.61 l S\r"
                           "28.35 756.57 m\r14.17 756.57 l\r14.17 742.4 l S\r"
                           "583.65 35.43 m\r597.83 35.43 l\r597.83 49.61 l S\r"
                           "583.65 756.57 m\r597.83 756.57 l\r597.83 742.39 l S\rQ\r");
    // The turned page shows 792 wide and 612 high: the margins swap, and the
    // marks are turned into the page's own space.
    EXPECT_TRUE(contents[1].starts_with("q\r0 1 -1 0 612 0 cm\r0 0 0 1 K\r49.61 35.43 m\r35.43 35.43 l\r"))
        << "side 12.5 and top 5 mm: " << contents[1];
    const gray_page g = render_gray(result.pdf_out, 2, dir.path());
    EXPECT_EQ(g.width, 792);
    // The square at (100, 500) of the unturned page shows at (500, 612 - 100) turned.
    EXPECT_LT(g.at(525, 612 - 125), 200);
    // The corner marks stand where the shown page has them: the lower left one
    // runs from (49.61, 35.43) to (35.43, 35.43), the upper right one ends at
    // (792 - 35.43, 612 - 14.17).
    EXPECT_LT(g.at(42, 35.43), 200);
    EXPECT_LT(g.at(792 - 42, 612 - 14.17), 200);
    // The upper left mark must lie 14.17 pt under the top edge, not 35.43 pt. The probe at x = 42,
    // near the middle of the arm from 35.43 to 49.61, makes sure the unswapped margin was not
    // used.
    EXPECT_GT(g.at(42, 612 - 35.43), 200);
}

TEST(reader_marks_writer, refusals_leave_no_file_behind)
{
    const std::string good = three_pages();
    struct refusal {
        const char* name;
        std::string bytes;
        marks_settings settings;
        std::string message;
    };
    marks_settings accented = opa_with_barcodes();
    accented.batch_string = "01-\xc3\xa9";
    marks_settings comma = opa_with_barcodes();
    comma.batch_string = "01,";
    marks_settings none_colour;
    none_colour.opa = 1;
    none_colour.opa_value = "None";
    // The first two cases show that the header has to start at the first byte and in capitals: a
    // leading blank or "%pdf" is refused. The batch string cases cover a character outside ASCII
    // and a comma, which is also the column separator of the batch file.
    std::vector<refusal> cases = {
        {"not_pdf", " %PDF-1.4\n" + good.substr(9), {}, "Not a valid pdfo."},
        {"lower", "%pdf" + good.substr(4), {}, "Not a valid pdfo."},
        {"accented", good, accented, marks_text::batch_characters},
        {"comma", good, comma, marks_text::batch_characters},
        // The word alone in the trailer, in any case, even inside a string, is refused.
        {"word_in_trailer", [&] {
             std::string bytes = good;
             // The note goes in before the brackets that close the trailer. This lies behind the
             // cross-reference table, so the stored offsets remain valid and the word alone
             // decides the result.
             const std::size_t end = bytes.rfind(">>\nstartxref");
             return end == std::string::npos ? std::string() : bytes.insert(end, "/Note (not ENCRYPTED) ");
         }(), {}, marks_text::encrypted},
        {"none_colour", good, none_colour, marks_text::cnc_colour},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const fs::path input = dir / (std::string(c.name) + ".pdf");
        write_bytes(input, c.bytes);
        // An older output is planted under the very name the writer would use. After the refusal
        // it must hold its old text, which shows that the target is not touched before the job is
        // known to succeed.
        const fs::path old = marked_name(input, c.settings.opa);
        write_bytes(old, "an older output");
        const marks_result result = write_marked(input, c.settings);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, c.message);
        EXPECT_EQ(vexa_test::read_file(old), "an older output");
        EXPECT_FALSE(fs::exists(batch_name(input)));
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path()))
            ++files;
        // The two files are the input and the planted older output. A batch file or a temporary
        // file left in the folder would raise the count.
        EXPECT_EQ(files, 2u) << "no temporary file stays";
    }
    // Encrypted, with a classic table and with a cross-reference stream.
    for (const bool streams : {false, true}) {
        vexa_test::temp_dir dir;
        const fs::path plain = dir / "plain.pdf";
        const fs::path input = dir / "locked.pdf";
        write_bytes(plain, good);
        // The arguments after --encrypt are the user password, the owner password and the key
        // length, and "--" ends them. The object stream option is put in right after the program
        // name because inside that group it would be read as an encryption option.
        std::vector<std::string> argv{"qpdf", "--encrypt", "u", "o", "256", "--"};
        if (streams)
            argv.insert(argv.begin() + 1, "--object-streams=generate");
        argv.insert(argv.end(), {plain.string(), input.string()});
        ASSERT_EQ(vexa_test::run_command(argv).exit_code, 0);
        const marks_result result = write_marked(input, {});
        EXPECT_FALSE(result.ok);
        // Either of two messages counts as a correct refusal, so the test does not fix which check
        // notices the encryption first.
        EXPECT_TRUE(result.error == marks_text::encrypted || result.error == text::encrypted_refused) << result.error;
        EXPECT_FALSE(fs::exists(dir / "locked_opa.pdf"));
    }
}

// A page content stream whose filter the reader does not take is told and carried over as
// stored: the marked page still shows its content.
TEST(reader_marks_writer, a_content_filter_outside_the_list_is_told)
{
    const std::string square = "1 0 0 rg 50 300 100 100 re f";
    // Run-length data: one literal run of the whole text, then the end code.
    const std::string run = std::string(1, char(square.size() - 1)) + square + char(128);
    const std::string bytes = reader_test::classic_file({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 595.276 841.89] >>"},
        {3, "<< /Type /Page /Parent 2 0 R /Contents [4 0 R 5 0 R] /Resources << >> >>"},
        {4, stream_body(run, " /Filter [/RunLengthDecode]")},
        {5, stream_body(deflate_stream("0 0 1 rg 300 300 100 100 re f"), " /Filter /FlateDecode")},
    });
    // The same file is written twice with different filter lists. Without RunLengthDecode in the
    // list there is one warning, with it there is none, and both runs must succeed and paint the
    // same page. An unlisted filter is thus a note to the user and not a refusal.
    const struct {
        std::vector<std::string> filters;
        std::vector<std::string> notes;
    } cases[] = {
        {{"FlateDecode", "ASCIIHexDecode", "ASCII85Decode"}, {"RunLengthDecode is an unsupported Fitler"}},
        {{"FlateDecode", "RunLengthDecode"}, {}},
    };
    for (const auto& c : cases) {
        vexa_test::temp_dir dir;
        const fs::path input = dir / "runs.pdf";
        write_bytes(input, bytes);
        marks_settings s;
        s.filter_names = c.filters;
        const marks_result result = write_marked(input, s);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.warnings, c.notes);
        expect_clean(result.pdf_out);
        const gray_page g = render_gray(result.pdf_out, 1, dir.path());
        // The probes are the centres of the two squares: the red one spans 50 to 150 by 300 to
        // 400, the blue one 300 to 400 by 300 to 400. They come from separate streams, so losing
        // either would leave white paper at its probe.
        EXPECT_LT(g.at(100, 350), 200) << "the run-length content is painted";
        EXPECT_LT(g.at(350, 350), 200) << "the compressed content is painted";
    }
}

TEST(reader_marks_writer, size_question_selection_and_batch_numbers)
{
    vexa_test::temp_dir dir;
    const fs::path input = dir / "report.pdf";
    write_bytes(input, three_pages());
    marks_settings s = opa_with_barcodes();
    s.sheet_width = "320";
    s.sheet_height = "475";
    std::string asked;
    // The callback keeps the question and answers no. The page's 595.276 x 841.89 pt appear in the
    // question as whole millimetres, 210x297, and its lines are parted by a carriage return. A no
    // sets declined in addition to ok being false, so a caller can tell it from an error.
    s.proceed = [&](const std::string& question) {
        asked = question;
        return false;
    };
    marks_result result = write_marked(input, s);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.declined);
    EXPECT_EQ(asked, "PDF page size is 210x297\rSpecified size is 320x475\rProceed ?");
    EXPECT_FALSE(fs::exists(dir / "report_opa.pdf"));

    // Assigning fresh settings drops the callback and brings back the matching sheet size, so the
    // second run is not asked.
    s = opa_with_barcodes();
    s.batch_no = "007";
    s.selected_pages = [](int64_t) { return std::vector<int64_t>{1, 3}; };
    result = write_marked(input, s);
    ASSERT_TRUE(result.ok) << result.error;
    // The number is the batch number plus the page number less one: 7 for page 1 and 7 + 3 - 1 = 9
    // for page 3. Page 2 uses up number 8 although it is not selected, and the leading zeros of
    // "007" are not kept.
    EXPECT_EQ(vexa_test::read_file(result.csv_out), "ScodixPage,ScodixBarcode\r\n1,01-7\r\n3,01-9");
    const auto contents = page_contents(vexa_test::read_file(result.pdf_out));
    ASSERT_EQ(contents.size(), 3u);
    EXPECT_EQ(contents[1], "1 0 0 rg 200 300 200 200 re f") << "an unselected page keeps its own content only";
    EXPECT_EQ(scan_barcodes(result.pdf_out, 3, dir.path()),
              (std::vector<std::string>{"CODE-128:01-9", "CODE-128:01-9"}));
}

TEST(reader_marks_writer, barcode_content_follows_the_table)
{
    // The worked symbol: "01-1" in set B, 79 modules, 42 dark ones.
    vexa_test::temp_dir dir;
    const fs::path input = dir / "a.pdf";
    write_bytes(input, three_pages());
    marks_settings s = opa_with_barcodes();
    s.bar_box = default_barcode_table();
    // The sheet is larger than the A4 page, but no proceed callback is set, so the job goes on
    // without a question. The barcodes then lie to the right of the 595 pt wide page, which is why
    // this test reads the content stream instead of scanning a picture.
    s.sheet_width = "320";
    s.sheet_height = "475";
    const marks_result result = write_marked(input, s);
    ASSERT_TRUE(result.ok) << result.error;
    const std::string content = page_contents(vexa_test::read_file(result.pdf_out)).front();
    // The table's millimetres show up as points: 317 mm is 898.58 and 20 mm is 56.69. The second
    // matrix turns the symbol so that it runs upwards. The lines at 0, 0.538 and 1.614 are modules
    // 0, 1 and 3; module 2 is light and gets no line, which matches the start of the set B start
    // code.
    const std::size_t first = content.find("q 0 0 0 1 k 0 0 0 1 K\r1 0 0 1 898.58 56.69 cm\r0 1 -1 0 0 0 cm\r0.538 w\r"
                                           "0 0 m 0 11.34 l s 0.538 0 m 0.538 11.34 l s 1.614 0 m 1.614 11.34 l s ");
    ASSERT_NE(first, std::string::npos) << content;
    const std::size_t second = content.find("q 0 0 0 1 k 0 0 0 1 K\r1 0 0 1 836.22 38.27 cm\r0.538 w\r", first + 1);
    ASSERT_NE(second, std::string::npos);
    const std::string one = content.substr(first, second - first);
    std::size_t lines = 0;
    // A dark module is written as one move and one line, so counting " m " counts the dark
    // modules. The blanks on both sides keep the "cm" operators out of the count.
    for (std::size_t at = one.find(" m "); at != std::string::npos; at = one.find(" m ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 42u) << "one line per dark module";
    // The last line is at 78 x 0.538 = 41.964, the last of 79 modules. The 79 are 11 for the start
    // code, 4 x 11 for the characters, 11 for the check character and 13 for the stop code.
    EXPECT_NE(one.find("41.964 0 m 41.964 11.34 l s \rQ\r"), std::string::npos);

    // A batch of digits alone is set B too: "1234" has 79 modules of 0.538.
    s.batch_string = "";
    s.batch_no = "1234";
    // Set C would pack the four digits into two characters and need 11 + 22 + 11 + 13 = 57
    // modules, so finding the 79-module line width of 0.538 shows that set B was kept.
    const marks_result digits = write_marked(input, s);
    ASSERT_TRUE(digits.ok) << digits.error;
    EXPECT_NE(page_contents(vexa_test::read_file(digits.pdf_out)).front().find("0 1 -1 0 0 0 cm\r0.538 w\r"),
              std::string::npos);

    // The number text drops trailing zeros, so 742.40 becomes 742.4. A tiny negative value rounds
    // to a plain 0 without a minus sign.
    EXPECT_EQ(mark_number(792 - 35.43 - 14.17), "742.4");
    EXPECT_EQ(mark_number(-0.00001), "0");
    const barcode_table placed = placed_barcode_table("320", "3", "13.5", "4");
    // The upright symbol is placed at the sheet width less the side margin, 320 - 3 = 317, and the
    // lower one stands at the height of the top margin, 13.5.
    EXPECT_EQ(placed[0][0], "317");
    EXPECT_EQ(placed[0][1], "20");
    EXPECT_EQ(placed[1][0], "310.5");
    EXPECT_EQ(placed[1][1], "13.5");
}

TEST(reader_marks_writer, scodix_discs_show_their_alternate_colour)
{
    vexa_test::temp_dir dir;
    const fs::path input = dir / "spot.pdf";
    write_bytes(input, three_pages());
    marks_settings s;
    s.opa_color = "Scodix";
    // The colour becomes the C1 value of the separation, pure magenta. A renderer that has no
    // Scodix ink falls back to this alternate colour, so the picture shows whether the tint
    // function works.
    s.opa_value = "0 1 0 0";
    const marks_result result = write_marked(input, s);
    ASSERT_TRUE(result.ok) << result.error;
    expect_clean(result.pdf_out);
    const fs::path stem = dir / "rgb";
    // At 72 dpi one pixel stands for one point, so page coordinates can be used as pixel
    // positions. Without -png the tool writes a binary PPM file.
    vexa_test::run_command(
        {"pdftoppm", "-r", "72", "-singlefile", "-f", "1", "-l", "1", result.pdf_out.string(), stem.string()});
    std::istringstream in(vexa_test::read_file(stem.string() + ".ppm"));
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    // Exactly one whitespace byte separates the header from the pixel data. It is taken with get
    // because skipping whitespace in general could swallow pixel bytes that happen to have such a
    // value.
    in.get();
    const std::string pixels(std::istreambuf_iterator<char>(in), {});
    const auto rgb = [&](double x, double y) {
        // Rows are stored from the top with three bytes a pixel, while y counts from the bottom.
        // In a picture of 842 rows, y = 43.94 falls in row 841 - 43 = 798. The casts to unsigned
        // char keep values above 127 from turning negative where char is signed.
        const std::size_t at =
            3 * static_cast<std::size_t>((height - 1 - static_cast<int>(y)) * width + static_cast<int>(x));
        return std::array<int, 3>{static_cast<unsigned char>(pixels[at]), static_cast<unsigned char>(pixels[at + 1]),
                                  static_cast<unsigned char>(pixels[at + 2])};
    };
    const auto centre = rgb(14.17, 43.94);
    // The limits are wide because the conversion from CMYK to RGB differs between renderers and
    // does not give pure magenta. Black marks would fail the red check, and white paper would fail
    // the green one.
    EXPECT_GT(centre[0], 180) << "magenta: red high";
    EXPECT_LT(centre[1], 100) << "magenta: green low";
    EXPECT_GT(centre[2], 100) << "magenta: blue up";
}

TEST(reader_marks_writer, output_names_drop_only_a_final_pdf)
{
    struct name_case {
        const char* input;
        int opa;
        const char* marked;
        const char* batch;
    };
    // One final ".pdf" is removed in either case of letters, so "a.pdf.pdf" keeps its inner one
    // and "a.pdfx" is kept whole. The mode changes the suffix of the marked file but not the batch
    // name. The paths need not exist, since just the names are compared.
    const name_case cases[] = {
        {"/x/a.pdf", 0, "/x/a_opa.pdf", "/x/a_csv.csv"},
        {"/x/a.pdf.pdf", 0, "/x/a.pdf_opa.pdf", "/x/a.pdf_csv.csv"},
        {"/x/a.pdf.pdf", 1, "/x/a.pdf_cnc.pdf", "/x/a.pdf_csv.csv"},
        {"/x/Job.PDF", 1, "/x/Job_cnc.pdf", "/x/Job_csv.csv"},
        {"/x/a.pdfx", 0, "/x/a.pdfx_opa.pdf", "/x/a.pdfx_csv.csv"},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(marked_name(c.input, c.opa), fs::path(c.marked));
        EXPECT_EQ(batch_name(c.input), fs::path(c.batch));
    }
}
