// Type 3 fonts without resources of their own, whose glyphs draw with a font of the page's
// resources: placed on a sheet that has a /Font of its own, their text prints in Ghostscript
// as on the input page (it looked the glyphs' font up in the sheet's resources and
// substituted another).
#include "common/damaged_pdfs.h"
#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "engine_fixtures.h"

#include <gtest/gtest.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <fstream>
#include <memory>
#include <regex>

namespace {

namespace fs = std::filesystem;

constexpr double page_w = 200, page_h = 150;

// The letter "A" written by the engine in an embedded font of `family`: the file, read back.
struct embedded_letter {
    std::unique_ptr<QPDF> file = std::make_unique<QPDF>();
    QPDFObjectHandle font;
    std::string code; // the letter's glyph code as the page shows it, "<0001>"
};

embedded_letter letter_in(const fs::path& file, const std::string& family)
{
    engine::pdf_engine pdf;
    EXPECT_TRUE(pdf.create_document(file));
    pdf.append_page();
    EXPECT_GE(pdf.set_font(family, 0, 12), 0) << pdf.last_error();
    EXPECT_TRUE(pdf.write_text(10, 10, "A")) << pdf.last_error();
    EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
    embedded_letter e;
    e.file->processFile(file.string().c_str());
    QPDFPageObjectHelper page = QPDFPageDocumentHelper(*e.file).getAllPages().at(0);
    for (auto& [name, font] : page.getObjectHandle().getKey("/Resources").getKey("/Font").getDictAsMap())
        e.font = font;
    const auto data = page.getObjectHandle().getKey("/Contents").getStreamData();
    const std::string content(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    std::smatch m;
    if (std::regex_search(content, m, std::regex("<[0-9A-Fa-f]+>")))
        e.code = m.str();
    EXPECT_FALSE(e.code.empty()) << content;
    return e;
}

// A Type 3 font of one glyph, "A", without resources: the glyph shows `code` in the font that
// the resources it is drawn with name /F1.
QPDFObjectHandle type3_font(QPDF& pdf, const std::string& code)
{
    QPDFObjectHandle font = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
        "/Encoding << /Type /Encoding /Differences [65 /A] >> /FirstChar 65 /LastChar 65 /Widths [1000] "
        "/CharProcs << >> >>");
    font.getKey("/CharProcs")
        .replaceKey("/A", QPDFObjectHandle::newStream(&pdf, "1000 0 d0 BT /F1 1000 Tf 0 0 Td " + code + " Tj ET"));
    return pdf.makeIndirectObject(font);
}

// One page of the input: the Type 3 text "AAA" drawn by the page itself or by a form it
// places, the glyphs' font /F1 in `family`.
struct input_page {
    std::string family;
    bool in_a_form = false;
};

// Writes the input; with `shared`, every page's resources name the same Type 3 font.
fs::path make_input(const fs::path& dir, const std::vector<input_page>& pages, bool shared)
{
    std::vector<embedded_letter> letters; // read from as the input is written
    letters.reserve(pages.size());
    QPDF out;
    out.emptyPDF();
    QPDFObjectHandle shared_font;
    for (const input_page& p : pages) {
        letters.push_back(letter_in(dir / (p.family + ".pdf"), p.family));
        QPDFObjectHandle font = out.copyForeignObject(letters.back().font);
        if (!shared || !shared_font.isInitialized())
            shared_font = type3_font(out, letters.back().code);
        QPDFObjectHandle res = QPDFObjectHandle::parse("<< /Font << >> >>");
        res.getKey("/Font").replaceKey("/T3", shared_font);
        res.getKey("/Font").replaceKey("/F1", font);
        std::string content = "BT /T3 40 Tf 20 60 Td (AAA) Tj ET";
        if (p.in_a_form) {
            QPDFObjectHandle form = QPDFObjectHandle::newStream(&out, content);
            form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
            form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 200 150]"));
            form.getDict().replaceKey("/Resources", res);
            res = QPDFObjectHandle::parse("<< /XObject << >> >>");
            res.getKey("/XObject").replaceKey("/Fx", form);
            content = "q /Fx Do Q";
        }
        QPDFObjectHandle page = out.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 150] >>"));
        page.replaceKey("/Resources", res);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&out, content));
        QPDFPageDocumentHelper(out).addPage(QPDFPageObjectHelper(page), false);
    }
    const fs::path file = dir / "input.pdf";
    const std::string name = file.string();
    QPDFWriter w(out, name.c_str());
    w.write();
    return file;
}

// Each input page placed on a sheet of its own, which writes text too (invisible: the
// sheet gets a /Font of its own and no ink).
fs::path place_on_sheets(const fs::path& input, const fs::path& output, int pages)
{
    engine::pdf_engine pdf;
    EXPECT_GE(pdf.open_import_file(input), 0) << pdf.last_error();
    EXPECT_TRUE(pdf.create_document(output));
    for (int k = 1; k <= pages; ++k) {
        const engine::template_id t = pdf.import_page(k);
        EXPECT_GE(t, 0) << pdf.last_error();
        pdf.append_page();
        pdf.set_page_width(page_w);
        pdf.set_page_height(page_h);
        pdf.place_template(t, 0, 0, page_w, page_h);
        pdf.set_font("DejaVu Sans", 0, 12);
        pdf.set_text_render(engine::text_render::invisible);
        pdf.write_text(5, 5, "sheet");
    }
    EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
    return output;
}

TEST(EngineGlyphResources, PlacedType3TextPrintsInItsOwnFontBesideTheSheetsFonts)
{
    struct row {
        const char* name;
        std::vector<input_page> pages;
        bool shared;
    };
    const row rows[] = {
        {"a font of the page's resources", {{"DejaVu Sans"}}, false},
        {"a font of a form the page places", {{"DejaVu Sans", true}}, false},
        {"one font on two pages whose glyphs' fonts differ", {{"DejaVu Sans"}, {"DejaVu Serif"}}, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        vexa_test::temp_dir dir;
        const fs::path input = make_input(dir.path(), r.pages, r.shared);
        const fs::path output = place_on_sheets(input, dir / "sheets.pdf", int(r.pages.size()));
        const auto check = engine_test::qpdf_check(output);
        EXPECT_TRUE(check.ok) << check.output;
        const auto mupdf = [&](const fs::path& pdf) {
            return vexa_test::run_command({"mutool", "draw", "-q", "-o", (dir / "m%d.png").string(), pdf.string()})
                .output;
        };
        EXPECT_EQ(mupdf(output), mupdf(input)) << "no new MuPDF warning";
        for (int k = 1; k <= int(r.pages.size()); ++k) {
            SCOPED_TRACE(k);
            const auto printed = vexa_test::ghostscript_plates(input, dir / "in", 300, k);
            ASSERT_TRUE(printed.contains("Black"));
            EXPECT_TRUE(vexa_test::ghostscript_plates(output, dir / "out", 300, k) == printed)
                << "every plate as the input page prints it";
        }
    }
}

// A Type 3 font whose own resources (a dictionary inside it) name the font itself: its pages
// are placed as those of the same font whose resources name nothing. Placing them once ran
// out of stack, walking from the font into its resources and back.
TEST(EngineGlyphResources, AType3FontWhoseOwnResourcesNameItselfIsPlacedAsItPrints)
{
    vexa_test::temp_dir dir;
    std::vector<fs::path> sheets;
    for (const bool self_named : {false, true}) {
        const std::string name = self_named ? "self_named" : "plain";
        const fs::path input = dir / (name + ".pdf");
        std::ofstream(input, std::ios::binary) << vexa_test::type3_font_in_its_own_resources(self_named);
        sheets.push_back(place_on_sheets(input, dir / (name + "_sheets.pdf"), 2));
        const auto check = engine_test::qpdf_check(sheets.back());
        EXPECT_TRUE(check.ok) << name << ": " << check.output;
    }
    const auto mupdf = [&](const fs::path& pdf) {
        return vexa_test::run_command({"mutool", "draw", "-q", "-o", (dir / "m%d.png").string(), pdf.string()}).output;
    };
    EXPECT_EQ(mupdf(sheets[1]), mupdf(sheets[0])) << "no new MuPDF warning";
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        const auto printed = vexa_test::ghostscript_plates(sheets[0], dir / "plain", 72, k);
        ASSERT_TRUE(printed.contains("Black"));
        EXPECT_TRUE(vexa_test::ghostscript_plates(sheets[1], dir / "self", 72, k) == printed)
            << "every plate as the same font whose resources name nothing prints it";
    }
}

} // namespace
