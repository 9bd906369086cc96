// Writing: object streams and compression always; the qpdf side of optimising on request.
#include "common/test_support.h"
#include "engine/engine_state.h"
#include "engine/pdf_engine.h"
#include "engine/zlib_codec.h"
#include "engine_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <map>
#include <set>
#include <fstream>
#include <string>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace {

TEST(EngineWrite, OutputUsesObjectStreamsAndCompressedContent)
{
    vexa_test::temp_dir dir;
    const auto out = dir / "out.pdf";
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document(out));
    for (int i = 0; i < 5; ++i) {
        pdf.append_page();
        for (int j = 0; j < 50; ++j)
            pdf.rectangle(j, j, 10, 10, engine::paint::stroke);
    }
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    const std::string bytes = vexa_test::read_file(out);
    EXPECT_NE(bytes.find("/ObjStm"), std::string::npos);
    EXPECT_EQ(bytes.find(" re"), std::string::npos); // no content in the clear
    EXPECT_TRUE(engine_test::qpdf_check(out).ok);
    EXPECT_EQ(bytes.rfind("%PDF-1.6", 0), 0u);
}

// A page with nothing drawn on it (an empty sheet, a blank page) is written with content a
// reader takes: no Flate stream of no bytes, whether the file is written as it is or
// recompressed.
TEST(EngineWrite, APageWithNothingOnItHasContentThatDecodes)
{
    for (const bool recompressed : {false, true}) {
        SCOPED_TRACE(recompressed ? "recompressed" : "as written");
        vexa_test::temp_dir dir;
        const auto out = dir / "out.pdf";
        engine::pdf_engine pdf;
        ASSERT_TRUE(pdf.create_document(out));
        pdf.append_page();
        pdf.append_page();
        pdf.rectangle(10, 10, 100, 100, engine::paint::fill);
        if (recompressed)
            ASSERT_TRUE(pdf.state().optimize_structure()) << pdf.last_error();
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        QPDF read;
        read.processFile(out.string().c_str());
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(read).getAllPages())
            for (QPDFObjectHandle& content : page.getPageContents()) {
                const bool flate = content.getDict().getKey("/Filter").isNameAndEquals("/FlateDecode");
                EXPECT_FALSE(flate && content.getRawStreamData()->getSize() == 0) << "an empty Flate stream";
            }
        const auto drawn = vexa_test::run_command({"mutool", "draw", "-o", (dir / "page%d.png").string(), out.string()});
        EXPECT_EQ(drawn.exit_code, 0);
        EXPECT_EQ(drawn.output.find("premature end of data"), std::string::npos) << drawn.output;
    }
}

TEST(EngineWrite, OptimizeDropsUnusedResourcesAndRecompresses)
{
    vexa_test::temp_dir dir;
    const auto out = dir / "out.pdf";
    auto in = engine_test::make_pdf(dir / "in.pdf", {engine_test::page_spec{}, engine_test::page_spec{}});
    engine::pdf_engine pdf;
    ASSERT_GE(pdf.open_import_file(in), 0);
    ASSERT_TRUE(pdf.create_document(out));
    pdf.append_page();
    ASSERT_TRUE(pdf.place_template(pdf.import_page(1), 0, 0, 100, 100));
    // Registered on the page but never drawn.
    const int unused = pdf.import_page(2);
    const std::string name = pdf.state().add_resource(
        engine::detail::resource_kind::xobject, pdf.state().doc->templates.at(static_cast<std::size_t>(unused)).form);
    ASSERT_FALSE(name.empty());
    ASSERT_TRUE(pdf.state().optimize_structure()) << pdf.last_error();
    EXPECT_TRUE(pdf.state().doc->writing.recompress);
    ASSERT_TRUE(pdf.place_template(pdf.import_page(1), 100, 100, 100, 100)); // goes on after
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(out).ok);

    QPDF q;
    q.processFile(out.string().c_str());
    auto page = QPDFPageDocumentHelper(q).getAllPages().at(0);
    auto forms = page.getFormXObjects();
    EXPECT_FALSE(forms.count(name));
    EXPECT_GE(forms.size(), 1u);
    auto img = engine_test::render(out, 1, 72);
    EXPECT_TRUE(engine_test::is_red(img.at(1, 1)));
    EXPECT_TRUE(engine_test::is_red(img.at(101, 101)));
}

// The one page of `input` copied into a document for `output`, tidied and written; what
// failed, or nothing.
std::string tidied(const std::filesystem::path& input, const std::filesystem::path& output)
{
    engine::pdf_engine pdf;
    if (pdf.open_import_file(input) < 0 || !pdf.create_document(output) || pdf.import_file_pages(1) != 1 ||
        !pdf.state().optimize_structure() || !pdf.close_document())
        return pdf.last_error().empty() ? std::string("failed") : pdf.last_error();
    return {};
}

// The streams the tidied document's writer decodes and recompresses: those the program's
// decoders undo within their limits come out Flate-compressed from their decoded data (a
// predictor undone, its parameters gone), one that decodes to nothing empty without a
// filter, and one that decodes to more than the limits as stored, as does one whose filter
// the writer does not undo (RunLength). What each decodes to stays.
TEST(EngineWrite, TidyingRecompressesOnlyWhatTheReaderDecodesWithinItsLimits)
{
    vexa_test::temp_dir dir;
    std::string pixels;
    for (int k = 0; k < 64 * 8; ++k)
        pixels += static_cast<char>(k * 7 % 256);
    std::string hex;
    for (unsigned char c : pixels) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    std::string run_length; // literal runs of up to 128 bytes
    for (std::size_t at = 0; at < pixels.size(); at += 128) {
        const std::string part = pixels.substr(at, 128);
        run_length += static_cast<char>(part.size() - 1) + part;
    }
    run_length += '\x80';
    const std::string predicted = engine::zlib_codec::compress(vexa_test::png_rows(pixels, 64, 2)).data;
    const std::string nothing = engine::zlib_codec::compress("").data;
    // 80 MiB of zeros: more than one stream may decode to.
    const std::string zeros = engine::zlib_codec::compress(std::string(std::size_t{80} << 20, '\0')).data;
    const auto image = [](const std::string& filter, const std::string& data) {
        return "<< /Type /XObject /Subtype /Image /Width 64 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 8 " +
               filter + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    const std::string content = "q 64 0 0 8 0 0 cm /H Do Q q 64 0 0 8 0 10 cm /R Do Q q 64 0 0 8 0 20 cm /P Do Q "
                                "q 64 0 0 8 0 30 cm /E Do Q q 64 0 0 8 0 40 cm /Z Do Q";
    const auto input = dir / "in.pdf";
    std::ofstream(input, std::ios::binary) << vexa_test::classic_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R "
        "/Resources << /XObject << /H 5 0 R /R 6 0 R /P 7 0 R /E 8 0 R /Z 9 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        image("/Filter /ASCIIHexDecode", hex + ">"),
        image("/Filter /RunLengthDecode", run_length),
        image("/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 64 >>", predicted),
        image("/Filter /FlateDecode", nothing),
        image("/Filter /FlateDecode", zeros),
    });
    const auto out = dir / "out.pdf";
    ASSERT_EQ(tidied(input, out), "");
    EXPECT_TRUE(engine_test::qpdf_check(out).ok);

    QPDF q;
    q.processFile(out.string().c_str());
    QPDFObjectHandle first = q.getAllPages().at(0);
    QPDFObjectHandle images = first.getKey("/Resources").getKey("/XObject");
    const auto raw = [](QPDFObjectHandle stream) {
        const auto data = stream.getRawStreamData();
        return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    };
    for (const char* name : {"/H", "/P"}) {
        SCOPED_TRACE(name);
        QPDFObjectHandle stream = images.getKey(name);
        EXPECT_EQ(stream.getDict().getKey("/Filter").unparse(), "/FlateDecode");
        EXPECT_TRUE(stream.getDict().getKey("/DecodeParms").isNull());
        const auto data = stream.getStreamData(qpdf_dl_generalized);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()), pixels);
    }
    QPDFObjectHandle empty = images.getKey("/E");
    EXPECT_TRUE(empty.getDict().getKey("/Filter").isNull());
    EXPECT_EQ(empty.getRawStreamData()->getSize(), 0u);
    EXPECT_TRUE(raw(images.getKey("/Z")) == zeros) << "written as stored";
    EXPECT_TRUE(raw(images.getKey("/R")) == run_length) << "written as stored";
}

// A font is unused only when nothing that draws can reach it: each page below names its
// font /F1 only from content of something it draws that has no resources of its own, and
// so looks the name up in the page's; /F9 nothing names. Tidying keeps /F1 and drops /F9.
TEST(EngineWrite, TidyingKeepsTheFontsThatWhatAPageDrawsFindsThroughIt)
{
    const auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    const std::string text = "BT /F1 12 Tf 10 10 Td (x) Tj ET";
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 100 100]";
    struct way {
        const char* name;
        std::string content;   // the page's
        std::string resources; // beside the two fonts
        std::string page;      // more of the page's entries
        std::string drawn;     // object 6: what draws with /F1
    };
    const way ways[] = {
        {"a form", "/X1 Do", "/XObject << /X1 6 0 R >>", "", stream(form, text)},
        {"a Type 3 font's glyphs", "BT /T3 12 Tf 10 10 Td (a) Tj ET", "/Font << /T3 9 0 R /F1 7 0 R /F9 8 0 R >>", "",
         stream("", "500 0 d0 " + text)},
        {"a tiling pattern", "/Pattern cs /P1 scn 0 0 100 100 re f", "/Pattern << /P1 6 0 R >>", "",
         stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 50 50] /XStep 50 /YStep 50", text)},
        {"a soft mask", "/G1 gs 0 0 100 100 re f",
         "/ExtGState << /G1 << /SMask << /S /Luminosity /G 6 0 R >> >> >>", "",
         stream(form + " /Group << /S /Transparency /CS /DeviceGray >>", "1 g " + text)},
        {"a graphics state's font", "/G1 gs BT 10 10 Td (a) Tj ET", "/ExtGState << /G1 << /Font [9 0 R 12] >> >> /Font << /F1 7 0 R /F9 8 0 R >>", "",
         stream("", "500 0 d0 " + text)},
        {"an annotation's appearance", "0 0 10 10 re f", "", " /Annots [<< /Type /Annot /Subtype /Square /F 4 "
                                                             "/Rect [0 0 100 100] /AP << /N 6 0 R >> >>]",
         stream(form, text)},
    };
    for (const way& w : ways) {
        SCOPED_TRACE(w.name);
        vexa_test::temp_dir dir;
        std::string resources = w.resources;
        if (resources.find("/F1 ") == std::string::npos)
            resources += " /Font << /F1 7 0 R /F9 8 0 R >>";
        const auto input = dir / "in.pdf";
        std::ofstream(input, std::ios::binary) << vexa_test::classic_pdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources 5 0 R" + w.page + " >>",
            stream("", w.content),
            "<< " + resources + " >>",
            w.drawn,
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
            "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
            "/CharProcs << /a 6 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 "
            "/LastChar 97 /Widths [500] >>",
        });
        const auto out = dir / "out.pdf";
        ASSERT_EQ(tidied(input, out), "");
        QPDF q;
        q.processFile(out.string().c_str());
        std::set<std::string> fonts;
        QPDFObjectHandle page = q.getAllPages().at(0);
        for (const std::string& key : page.getKey("/Resources").getKey("/Font").getKeys())
            fonts.insert(key);
        EXPECT_TRUE(fonts.count("/F1")) << "the font it draws with is kept";
        EXPECT_FALSE(fonts.count("/F9")) << "the font nothing names goes";
    }
}

TEST(EngineWrite, PageSnapshotHoldsTheOpenPageAsItStands)
{
    vexa_test::temp_dir dir;
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document());
    pdf.append_page();
    pdf.append_page();
    pdf.set_page_width(100);
    pdf.set_page_height(100);
    pdf.set_fill_color({1.0, 0.0, 0.0});
    pdf.save_state();
    pdf.rectangle(0, 0, 50, 50, engine::paint::none); // unpainted, state still open
    std::string bytes;
    ASSERT_TRUE(pdf.state().page_snapshot(2, bytes)) << pdf.last_error();
    EXPECT_FALSE(pdf.state().page_snapshot(3, bytes));
    ASSERT_TRUE(pdf.state().page_snapshot(2, bytes));
    {
        std::ofstream(dir / "snap.pdf", std::ios::binary) << bytes;
    }
    EXPECT_TRUE(engine_test::qpdf_check(dir / "snap.pdf").ok);
    QPDF q;
    q.processMemoryFile("snap", bytes.data(), bytes.size());
    ASSERT_EQ(q.getAllPages().size(), 1u);
    // Drawing goes on after the snapshot, on the same page.
    pdf.rectangle(50, 50, 50, 50, engine::paint::fill);
    ASSERT_TRUE(pdf.state().page_snapshot(2, bytes));
    std::ofstream(dir / "snap2.pdf", std::ios::binary) << bytes;
    auto img = engine_test::render(dir / "snap2.pdf", 1, 72);
    EXPECT_TRUE(engine_test::is_red(img.at(75, 75)));
    // The unpainted rectangle was still the current path: the fill paints it as well.
    EXPECT_TRUE(engine_test::is_red(img.at(25, 25)));
}

TEST(EngineWrite, ReplaceOutputSwapsTheDocument)
{
    vexa_test::temp_dir dir;
    auto in = engine_test::make_pdf(dir / "in.pdf", {engine_test::page_spec{}, engine_test::page_spec{}});
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
    pdf.append_page();
    const int spot = pdf.create_spot_color("Vexa Orange", {0, 0.6, 1, 0});
    EXPECT_FALSE(pdf.state().replace_output("not a PDF"));
    EXPECT_EQ(pdf.page_count(), 1);
    ASSERT_TRUE(pdf.state().replace_output(vexa_test::read_file(in))) << pdf.last_error();
    EXPECT_EQ(pdf.page_count(), 2);
    EXPECT_FALSE(pdf.use_spot_color_space(spot)); // belonged to the old document
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(dir / "out.pdf").ok);
    EXPECT_TRUE(engine_test::is_red(engine_test::render(dir / "out.pdf", 2).at(10, 10)));
}

} // namespace

namespace {

// Each page's content as drawn (decoded), page by page.
std::vector<std::string> page_contents(const std::filesystem::path& file)
{
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    std::vector<std::string> out;
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        std::string text;
        QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
        auto add = [&](QPDFObjectHandle s) {
            auto data = s.getStreamData(qpdf_dl_generalized);
            text.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        };
        if (contents.isArray())
            for (auto& s : contents.aitems())
                add(s);
        else
            add(contents);
        out.push_back(text);
    }
    return out;
}

// A document written part-way and drawn on again, a page edited after later pages, with or
// without compressing finished pages in the background.
std::filesystem::path draw_and_write(const std::filesystem::path& out, bool background, int pages = 4)
{
    engine::pdf_engine pdf;
    pdf.compress_pages_in_background(background);
    EXPECT_TRUE(pdf.create_document(out));
    for (int i = 0; i < pages; ++i) {
        pdf.append_page();
        EXPECT_GE(pdf.set_font("DejaVu Sans", 0, 12), 0) << pdf.last_error();
        for (int j = 0; j < 40; ++j) {
            pdf.rectangle(j, j * 2 + i, 10, 10, engine::paint::fill);
            pdf.write_text(20, 20 + j * 14, "Line " + std::to_string(j) + " of page " + std::to_string(i));
        }
        if (i == 1) {
            std::string bytes;
            EXPECT_TRUE(pdf.save_to_memory(bytes)) << pdf.last_error();
            pdf.circle(100, 100, 30, engine::paint::stroke); // the open page goes on after the save
        }
    }
    EXPECT_TRUE(pdf.edit_page(1)) << pdf.last_error();
    pdf.rectangle(200, 200, 50, 50, engine::paint::stroke);
    EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
    return out;
}

} // namespace

TEST(EngineWrite, PagesCompressedInTheBackgroundWriteTheSameContent)
{
    vexa_test::temp_dir dir;
    const auto plain = draw_and_write(dir / "plain.pdf", false);
    const auto background = draw_and_write(dir / "background.pdf", true);
    EXPECT_TRUE(engine_test::qpdf_check(background).ok);
    const std::string bytes = vexa_test::read_file(background);
    EXPECT_EQ(bytes.find(" re"), std::string::npos); // no content in the clear
    EXPECT_EQ(bytes.size(), vexa_test::read_file(plain).size());
    const auto expected = page_contents(plain);
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_NE(expected[1].find(" c\n"), std::string::npos); // the circle drawn after the save
    EXPECT_NE(expected[0].find("200 200 50 50 re"), std::string::npos);
    EXPECT_EQ(page_contents(background), expected);
}

TEST(EngineWrite, PagesPutAsideAsTheyAreFinishedWriteTheSameFileAndLeaveNothingBehind)
{
    // Enough pages that finished ones go to the spool while later ones are drawn; the
    // spool is a file of no name, so the folder holds the output alone.
    vexa_test::temp_dir dir;
    std::filesystem::create_directories(dir / "plain");
    std::filesystem::create_directories(dir / "background");
    const auto plain = draw_and_write(dir / "plain" / "out.pdf", false, 30);
    const auto background = draw_and_write(dir / "background" / "out.pdf", true, 30);
    EXPECT_TRUE(engine_test::qpdf_check(background).ok);
    EXPECT_EQ(vexa_test::read_file(background).size(), vexa_test::read_file(plain).size());
    const auto expected = page_contents(plain);
    ASSERT_EQ(expected.size(), 30u);
    EXPECT_EQ(page_contents(background), expected);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir / "background"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"out.pdf"});

    // A document dropped unwritten leaves nothing either.
    std::filesystem::create_directories(dir / "dropped");
    {
        engine::pdf_engine pdf;
        pdf.compress_pages_in_background();
        ASSERT_TRUE(pdf.create_document(dir / "dropped" / "out.pdf"));
        for (int i = 0; i < 10; ++i) {
            pdf.append_page();
            pdf.rectangle(i, i, 10, 10, engine::paint::fill);
        }
        pdf.append_page();
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir / "dropped"));
}

namespace {

// Drawing runs for comparing the file written with finished pages' content compressed on
// the worker thread against the writer compressing all of it itself.
struct packing_case {
    const char* name;
    std::function<void(engine::pdf_engine&)> draw;
};

void shapes_and_text(engine::pdf_engine& pdf, int pages, int from = 0)
{
    for (int i = from; i < from + pages; ++i) {
        pdf.append_page();
        ASSERT_GE(pdf.set_font("DejaVu Sans", 0, 9 + i % 4), 0) << pdf.last_error();
        for (int j = 0; j < 5 + i % 7; ++j) {
            pdf.rectangle(j * 3, j * 5 + i, 10 + i % 5, 10, engine::paint::fill);
            pdf.write_text(20, 20 + j * 14, "Page " + std::to_string(i) + ", line " + std::to_string(j));
        }
    }
}

const std::vector<packing_case>& packing_cases()
{
    static const std::vector<packing_case> cases = {
        {"many pages", [](engine::pdf_engine& pdf) { shapes_and_text(pdf, 150); }},
        {"a page with nothing drawn among others",
         [](engine::pdf_engine& pdf) {
             shapes_and_text(pdf, 3);
             pdf.append_page();
             shapes_and_text(pdf, 100, 3);
         }},
        {"pages edited after later ones were finished",
         [](engine::pdf_engine& pdf) {
             shapes_and_text(pdf, 80);
             for (int page : {1, 40, 80}) {
                 ASSERT_TRUE(pdf.edit_page(page)) << pdf.last_error();
                 pdf.circle(100, 100, 30, engine::paint::stroke);
             }
         }},
        {"finished pages rendered, then more drawn",
         [](engine::pdf_engine& pdf) {
             shapes_and_text(pdf, 140); // the first pages hold their compressed content alone by now
             for (int page : {2, 69, 139}) {
                 const auto shown = pdf.render_page(page, 36);
                 ASSERT_TRUE(shown.has_value()) << pdf.last_error();
             }
             shapes_and_text(pdf, 10, 140);
         }},
        {"saved to memory part way and drawn on",
         [](engine::pdf_engine& pdf) {
             shapes_and_text(pdf, 60);
             std::string bytes;
             ASSERT_TRUE(pdf.save_to_memory(bytes)) << pdf.last_error();
             pdf.circle(100, 100, 30, engine::paint::stroke);
             shapes_and_text(pdf, 30, 60);
         }},
    };
    return cases;
}

std::string drawn_with(const packing_case& c, const std::filesystem::path& out, bool background)
{
    engine::pdf_engine pdf;
    pdf.compress_pages_in_background(background);
    EXPECT_TRUE(pdf.create_document(out));
    c.draw(pdf);
    std::string in_memory;
    EXPECT_TRUE(pdf.save_to_memory(in_memory)) << pdf.last_error();
    EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
    static const std::regex id("/ID \\[<[0-9a-fA-F]*><[0-9a-fA-F]*>\\]");
    return std::regex_replace(in_memory, id, "/ID []") + "\n--- file\n" + vexa_test::read_pdf_without_id(out);
}

} // namespace

// Finished pages' content is compressed on the worker thread while later pages are drawn
// and marked compressed, so that the writer copies it; content read back meanwhile (a
// render, a page edited again, a save part way) is as it was drawn, and the file holds
// what the writer compressing every page itself writes, in no more bytes.
TEST(EngineWrite, PagesCompressedWhileLaterOnesAreDrawnWriteWhatTheWriterWrites)
{
    vexa_test::temp_dir dir;
    for (const packing_case& c : packing_cases()) {
        SCOPED_TRACE(c.name);
        const std::string writers = drawn_with(c, dir / "writers.pdf", false);
        const std::string background = drawn_with(c, dir / "background.pdf", true);
        EXPECT_TRUE(engine_test::qpdf_check(dir / "background.pdf").ok)
            << engine_test::qpdf_check(dir / "background.pdf").output;
        EXPECT_LE(background.size(), writers.size());
        EXPECT_EQ(page_contents(dir / "background.pdf"), page_contents(dir / "writers.pdf"));
    }
}

namespace {

QPDFObjectHandle page_key(engine::pdf_engine& pdf, int page, const char* key)
{
    QPDFObjectHandle oh = pdf.state().doc->pdf->getAllPages().at(static_cast<std::size_t>(page - 1));
    return oh.getKey(key);
}

std::set<std::string> font_names(QPDFObjectHandle page)
{
    QPDFObjectHandle res = page.getKey("/Resources");
    QPDFObjectHandle fonts = res.isDictionary() ? res.getKey("/Font") : res;
    return fonts.isDictionary() ? fonts.getKeys() : std::set<std::string>{};
}

// Finished pages whose box and resources read the same as the page before them hold them
// once; each page still writes them as its own, and a change made later to one page (an
// edit, a size, an optimisation that drops what a page does not use) stays on that page.
TEST(EngineWrite, LikeFinishedPagesHoldTheirBoxAndResourcesOnceAndEachWritesItsOwn)
{
    vexa_test::temp_dir dir;
    const auto out = dir / "out.pdf";
    engine::pdf_engine pdf;
    pdf.compress_pages_in_background();
    ASSERT_TRUE(pdf.create_document(out));
    // page: 1-3 alike, 4 wider, 5 with a second font, 6 like 5 but for its font
    for (int i = 1; i <= 6; ++i) {
        pdf.append_page();
        if (i == 4)
            pdf.set_page_width(300);
        ASSERT_GE(pdf.set_font("DejaVu Sans", 0, 12), 0) << pdf.last_error();
        pdf.write_text(20, 20, "Page " + std::to_string(i));
        if (i == 5) {
            ASSERT_GE(pdf.set_font("DejaVu Sans", 1, 12), 0) << pdf.last_error();
            pdf.write_text(20, 40, "Bold");
        }
    }
    pdf.append_page();
    const auto same = [&](int a, int b, const char* key) {
        return page_key(pdf, a, key).isSameObjectAs(page_key(pdf, b, key));
    };
    EXPECT_TRUE(same(1, 2, "/Resources") && same(2, 3, "/Resources") && same(3, 4, "/Resources"));
    EXPECT_FALSE(same(4, 5, "/Resources"));
    EXPECT_FALSE(same(5, 6, "/Resources"));
    EXPECT_TRUE(same(1, 2, "/MediaBox") && same(2, 3, "/MediaBox"));
    EXPECT_FALSE(same(3, 4, "/MediaBox"));
    EXPECT_FALSE(same(4, 5, "/MediaBox"));
    EXPECT_TRUE(same(5, 6, "/MediaBox"));

    // Page 2 edited: a second font and a new width, on page 2 alone.
    ASSERT_TRUE(pdf.edit_page(2)) << pdf.last_error();
    ASSERT_GE(pdf.set_font("DejaVu Sans", 1, 12), 0) << pdf.last_error();
    pdf.write_text(20, 60, "Edited");
    pdf.set_page_width(200);
    // Later pages alike to those before the edit hold their own.
    pdf.append_page();
    ASSERT_GE(pdf.set_font("DejaVu Sans", 0, 12), 0);
    pdf.write_text(20, 20, "Page 8");
    pdf.append_page();
    EXPECT_FALSE(same(1, 8, "/Resources"));
    // Content compressed in the background is put in place without a word from qpdf
    // (its warnings are kept in the document, one a page would add up).
    pdf.state().settle_background_content();
    EXPECT_FALSE(pdf.state().doc->pdf->anyWarnings());
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(out).ok);

    QPDF q;
    q.processFile(out.string().c_str());
    std::vector<QPDFObjectHandle> pages = q.getAllPages();
    ASSERT_EQ(pages.size(), 9u);
    for (QPDFObjectHandle& page : pages) {
        EXPECT_FALSE(page.getKey("/Resources").isIndirect());
        EXPECT_FALSE(page.getKey("/MediaBox").isIndirect());
    }
    const std::vector<double> widths{595.28, 200, 595.28, 300, 595.28, 595.28, 595.28, 595.28, 595.28};
    const std::vector<std::size_t> fonts{1, 2, 1, 1, 2, 1, 0, 1, 0};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_NEAR(pages[i].getKey("/MediaBox").getArrayItem(2).getNumericValue(), widths[i], 0.01) << "page " << i + 1;
        EXPECT_EQ(font_names(pages[i]).size(), fonts[i]) << "page " << i + 1;
    }
}

// Pages whose resources differ (each places a page of its own) hold the categories that
// read the same as the page before them once (their fonts); each page still writes them as
// its own, and a font added later to one page reaches no other.
TEST(EngineWrite, LikeCategoriesOfUnlikeResourcesAreHeldOnceAndEachPageWritesItsOwn)
{
    vexa_test::temp_dir dir;
    const auto in = engine_test::make_pdf(dir / "in.pdf", std::vector<engine_test::page_spec>(4));
    const auto out = dir / "out.pdf";
    engine::pdf_engine pdf;
    ASSERT_GE(pdf.open_import_file(in), 0);
    ASSERT_TRUE(pdf.create_document(out));
    // page: 1-3 alike but for the page they place, 4 with a bold font
    for (int i = 1; i <= 4; ++i) {
        const engine::template_id t = pdf.import_page(i);
        ASSERT_GE(t, 0) << pdf.last_error();
        pdf.append_page();
        ASSERT_TRUE(pdf.place_template(t, 0, 0, 595.28, 841.89)) << pdf.last_error();
        ASSERT_GE(pdf.set_font("DejaVu Sans", i == 4 ? 1 : 0, 12), 0) << pdf.last_error();
        pdf.write_text(20, 20, "Page " + std::to_string(i));
    }
    pdf.append_page();
    const auto res = [&](int page) { return page_key(pdf, page, "/Resources"); };
    const auto same = [&](int a, int b, const char* key) { return res(a).getKey(key).isSameObjectAs(res(b).getKey(key)); };
    EXPECT_FALSE(res(1).isSameObjectAs(res(2)));
    EXPECT_TRUE(same(1, 2, "/Font") && same(2, 3, "/Font"));
    EXPECT_FALSE(same(3, 4, "/Font"));
    EXPECT_FALSE(same(1, 2, "/XObject"));

    // Page 2 edited: a second font, on page 2 alone.
    ASSERT_TRUE(pdf.edit_page(2)) << pdf.last_error();
    ASSERT_GE(pdf.set_font("DejaVu Sans", 1, 12), 0) << pdf.last_error();
    pdf.write_text(20, 60, "Edited");
    ASSERT_TRUE(pdf.end_page());
    EXPECT_EQ(res(1).getKey("/Font").getKeys().size(), 1u);
    EXPECT_EQ(res(3).getKey("/Font").getKeys().size(), 1u);
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(out).ok);

    QPDF q;
    q.processFile(out.string().c_str());
    std::vector<QPDFObjectHandle> pages = q.getAllPages();
    ASSERT_EQ(pages.size(), 5u);
    const std::vector<std::size_t> fonts{1, 2, 1, 1, 0};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(font_names(pages[i]).size(), fonts[i]) << "page " << i + 1;
        if (i < 4) {
            QPDFObjectHandle placed = pages[i].getKey("/Resources").getKey("/XObject");
            ASSERT_TRUE(placed.isDictionary()) << "page " << i + 1;
            EXPECT_FALSE(pages[i].getKey("/Resources").getKey("/Font").isIndirect());
        }
    }
}

// The engine gives the writer the data of placed pages' forms and of finished pages'
// content itself; what qpdf notes in such a stream's dictionary when it is written (the
// length it was given) is taken off as the next stream is given, so the document holds one
// such note at most, and writing the document again gives the same file.
TEST(EngineWrite, StreamsTheEngineGivesKeepNoLengthOnceWrittenAndWriteTheSameAgain)
{
    vexa_test::temp_dir dir;
    const auto in = engine_test::make_pdf(dir / "in.pdf", std::vector<engine_test::page_spec>(3));
    const auto out = dir / "out.pdf";
    engine::pdf_engine pdf;
    ASSERT_GE(pdf.open_import_file(in), 0);
    ASSERT_TRUE(pdf.create_document(out));
    for (int i = 1; i <= 3; ++i) {
        const engine::template_id t = pdf.import_page(i);
        ASSERT_GE(t, 0) << pdf.last_error();
        pdf.append_page();
        ASSERT_TRUE(pdf.place_template(t, 0, 0, 595.28, 841.89)) << pdf.last_error();
        pdf.rectangle(10, 10 + i, 20, 20, engine::paint::fill);
    }
    // The streams the engine gives: each page's content and the form it places.
    const auto noted = [&] {
        int count = 0;
        for (QPDFObjectHandle page : pdf.state().doc->pdf->getAllPages()) {
            count += page.getKey("/Contents").getDict().hasKey("/Length") ? 1 : 0;
            for (auto& [name, form] : page.getKey("/Resources").getKey("/XObject").ditems())
                count += form.getDict().hasKey("/Length") ? 1 : 0;
        }
        return count;
    };
    std::string bytes;
    ASSERT_TRUE(pdf.save_to_memory(bytes)) << pdf.last_error();
    EXPECT_LE(noted(), 1);
    const auto first = dir / "first.pdf";
    std::ofstream(first, std::ios::binary) << bytes;
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(out).ok);
    EXPECT_EQ(vexa_test::read_pdf_without_id(out), vexa_test::read_pdf_without_id(first));
}

TEST(EngineWrite, PagesOfManySizesEachWriteTheBoxTheyWereGiven)
{
    // More sizes than the document keeps made numbers for, in an order that returns to
    // each; some pages get only a width or only a height, some keep the A4 they start with.
    vexa_test::temp_dir dir;
    const auto out = dir / "out.pdf";
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document(out));
    struct size {
        double width, height;
    };
    std::vector<size> given;
    for (int i = 0; i < 60; ++i) {
        pdf.append_page();
        size s{595.28, 841.89};
        if (i % 5 != 4) {
            s.width = 100 + (i % 11) * 10.5;
            pdf.set_page_width(s.width);
        }
        if (i % 7 != 6) {
            s.height = 200 + (i % 13) * 0.125 + 1.0 / 3;
            pdf.set_page_height(s.height);
        }
        pdf.rectangle(10, 10, 20, 20, engine::paint::fill);
        given.push_back(s);
    }
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(out).ok);

    QPDF q;
    q.processFile(out.string().c_str());
    std::vector<QPDFObjectHandle> pages = q.getAllPages();
    ASSERT_EQ(pages.size(), given.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string box = pages[i].getKey("/MediaBox").unparse();
        const std::string expected = "[ 0 0 " + QPDFObjectHandle::newReal(given[i].width).unparse() + " " +
                                     QPDFObjectHandle::newReal(given[i].height).unparse() + " ]";
        EXPECT_EQ(box, expected) << "page " << i + 1;
    }
}

TEST(EngineWrite, OptimisingDropsWhatOnePageDoesNotUseFromThatPageAloneWhenPagesHoldTheirResourcesOnce)
{
    vexa_test::temp_dir dir;
    const auto out = dir / "out.pdf";
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document(out));
    pdf.append_page();
    ASSERT_GE(pdf.set_font("DejaVu Sans", 0, 12), 0) << pdf.last_error();
    pdf.write_text(20, 20, "Used");
    pdf.append_page();
    // The same font registered on page 2 and never drawn with: page 2's resources read
    // as page 1's, so the two hold them once.
    QPDFObjectHandle font = page_key(pdf, 1, "/Resources").getKey("/Font").getKey("/F1");
    ASSERT_TRUE(font.isIndirect());
    ASSERT_EQ(pdf.state().add_resource(engine::detail::resource_kind::font, font), "/F1");
    pdf.append_page();
    ASSERT_TRUE(page_key(pdf, 1, "/Resources").isSameObjectAs(page_key(pdf, 2, "/Resources")));
    ASSERT_TRUE(pdf.state().optimize_structure()) << pdf.last_error();
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(out).ok);
    QPDF q;
    q.processFile(out.string().c_str());
    std::vector<QPDFObjectHandle> pages = q.getAllPages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(font_names(pages[0]), std::set<std::string>{"/F1"});
    EXPECT_TRUE(font_names(pages[1]).empty());
}

} // namespace

namespace {

// The object number of the descendant font of each font the page uses, by resource name.
std::map<std::string, int> descendant_numbers(const std::filesystem::path& file)
{
    QPDF q;
    q.processFile(file.string().c_str());
    std::map<std::string, int> out;
    QPDFObjectHandle page = q.getAllPages().at(0);
    for (auto& [name, font] : page.getKey("/Resources").getKey("/Font").ditems())
        out[name] = font.getKey("/DescendantFonts").getArrayItem(0).getObjectID();
    return out;
}

// Fonts are finished in the order the document first used them, so a file is the same
// from run to run, wherever the program happened to load the faces. The same engine writes
// two documents using two faces in opposite orders: in each, the font used first is
// finished first.
TEST(EngineWrite, FontsAreFinishedInTheOrderTheDocumentFirstUsedThem)
{
    vexa_test::temp_dir dir;
    engine::pdf_engine pdf;
    for (const int first_style : {0, 1}) {
        const auto out = dir / ("out" + std::to_string(first_style) + ".pdf");
        ASSERT_TRUE(pdf.create_document(out));
        pdf.append_page();
        ASSERT_GE(pdf.set_font("DejaVu Sans", first_style, 12), 0) << pdf.last_error();
        pdf.write_text(20, 20, "first");
        ASSERT_GE(pdf.set_font("DejaVu Sans", 1 - first_style, 12), 0) << pdf.last_error();
        pdf.write_text(20, 40, "second");
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        const std::map<std::string, int> numbers = descendant_numbers(out);
        ASSERT_EQ(numbers.size(), 2u);
        // The page names its fonts in the order it met them.
        EXPECT_LT(numbers.begin()->second, std::next(numbers.begin())->second) << "first style " << first_style;
    }
}

} // namespace
