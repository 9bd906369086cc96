// An input closed before its output is written: the engine lets go of what it read of the
// input's pages before the write, and the output is the one written with the input open.
// The input's pages share a content stream, their resources and a form they draw; one
// carries a trim box and a link to another page, which the output keeps.
#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "engine_fixtures.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

QPDFObjectHandle content(QPDF& pdf, const std::string& data)
{
    return pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, data));
}

// Four 200 x 200 pages on one resource dictionary whose form is a red 50 pt square: pages
// 1 and 2 draw one content stream (the form at 10,10 and a blue square at 150,150), page 3
// the form at 100,20 with a trim box and a link to page 1, page 4 a green fill.
fs::path make_shared_parts_pdf(const fs::path& file)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle form = QPDFObjectHandle::newStream(&pdf, "1 0 0 rg 0 0 50 50 re f");
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 50 50]"));
    QPDFObjectHandle resources = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Fm0", pdf.makeIndirectObject(form));
    resources.replaceKey("/XObject", xobjects);
    const QPDFObjectHandle shared = content(pdf, "q 1 0 0 1 10 10 cm /Fm0 Do Q 0 0 1 rg 150 150 40 40 re f");
    const QPDFObjectHandle contents[] = {shared, shared, content(pdf, "q 1 0 0 1 100 20 cm /Fm0 Do Q"),
                                         content(pdf, "0 1 0 rg 0 0 200 200 re f")};
    std::vector<QPDFObjectHandle> pages;
    for (const QPDFObjectHandle& c : contents) {
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] >>");
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", c);
        pages.push_back(pdf.makeIndirectObject(page));
        pdf.addPage(pages.back(), false);
    }
    pages[2].replaceKey("/TrimBox", QPDFObjectHandle::parse("[5 5 195 195]"));
    QPDFObjectHandle link = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Rect [100 20 150 70] >>");
    link.replaceKey("/Dest", QPDFObjectHandle::newArray({pages[0], QPDFObjectHandle::newName("/Fit")}));
    pages[2].replaceKey("/Annots", QPDFObjectHandle::newArray({pdf.makeIndirectObject(link)}));
    const std::string name = file.string();
    QPDFWriter w(pdf, name.c_str());
    w.write();
    return file;
}

// Each input page placed whole on a page of its own, as the page tools place them; the
// input is closed before the write when `close_first`.
void place_every_page(engine::pdf_engine& pdf, const fs::path& in, const fs::path& out, bool close_first)
{
    ASSERT_TRUE(pdf.create_document(out));
    pdf.keep_input_pages();
    ASSERT_GE(pdf.open_import_file(in), 0) << pdf.last_error();
    for (int n = 1; n <= pdf.in_page_count(); ++n) {
        pdf.append_page();
        pdf.set_page_width(200);
        pdf.set_page_height(200);
        ASSERT_TRUE(pdf.place_template(pdf.import_page(n), 0, 0, 200, 200)) << pdf.last_error();
    }
    if (close_first)
        pdf.close_import_file();
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
}

// The file as qpdf writes it with a fixed identifier, so two writes of one document compare.
// The file's own identifier is dropped first: qpdf keeps the first half of one a file has,
// and made it from the time of the write, so two writes a second apart would differ there.
std::string fixed_bytes(const fs::path& file)
{
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    pdf.getTrailer().removeKey("/ID");
    QPDFWriter w(pdf);
    w.setOutputMemory();
    w.setQDFMode(true);
    w.setStaticID(true);
    w.write();
    auto buffer = w.getBufferSharedPointer();
    return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

TEST(EngineLetGo, AnInputClosedBeforeTheWriteGivesTheOutputWrittenWithItOpen)
{
    vexa_test::temp_dir dir;
    const fs::path in = make_shared_parts_pdf(dir / "in.pdf");
    const fs::path let_go = dir / "let_go.pdf", kept = dir / "kept.pdf";
    {
        engine::pdf_engine pdf;
        ASSERT_NO_FATAL_FAILURE(place_every_page(pdf, in, let_go, true));
    }
    {
        engine::pdf_engine pdf;
        ASSERT_NO_FATAL_FAILURE(place_every_page(pdf, in, kept, false));
    }
    EXPECT_TRUE(engine_test::qpdf_check(let_go).ok) << engine_test::qpdf_check(let_go).output;
    EXPECT_EQ(fixed_bytes(let_go), fixed_bytes(kept));

    // What the pages draw, their shared parts too.
    for (int page : {1, 2}) {
        const auto shown = engine_test::render(let_go, page);
        EXPECT_TRUE(engine_test::is_red(shown.at(35, 35))) << page;
        EXPECT_TRUE(engine_test::is_blue(shown.at(170, 170))) << page;
    }
    EXPECT_TRUE(engine_test::is_red(engine_test::render(let_go, 3).at(125, 45)));
    EXPECT_TRUE(engine_test::is_white(engine_test::render(let_go, 3).at(35, 35)));
    const auto green = engine_test::render(let_go, 4).at(100, 100);
    EXPECT_TRUE(green[1] > 200 && green[0] < 60 && green[2] < 60);

    // Page 3's trim box and its link to page 1, which now points at output page 1.
    QPDF out;
    out.processFile(let_go.string().c_str());
    const auto pages = QPDFPageDocumentHelper(out).getAllPages();
    ASSERT_EQ(pages.size(), 4u);
    QPDFObjectHandle third = pages[2].getObjectHandle();
    EXPECT_EQ(third.getKey("/TrimBox").unparse(), "[ 5 5 195 195 ]");
    ASSERT_TRUE(third.getKey("/Annots").isArray());
    ASSERT_EQ(third.getKey("/Annots").getArrayNItems(), 1);
    QPDFObjectHandle dest = third.getKey("/Annots").getArrayItem(0).getKey("/Dest");
    ASSERT_TRUE(dest.isArray());
    EXPECT_EQ(dest.getArrayItem(0).getObjGen(), pages[0].getObjectHandle().getObjGen());
}

TEST(EngineLetGo, APageOfAnInputLetGoOfIsNotPlacedAgain)
{
    vexa_test::temp_dir dir;
    const fs::path in = make_shared_parts_pdf(dir / "in.pdf");
    engine::pdf_engine pdf;
    ASSERT_NO_FATAL_FAILURE(place_every_page(pdf, in, dir / "out.pdf", true));
    // The document stays usable, but its input's pages are gone: placing one is refused.
    ASSERT_GT(pdf.append_page(), 0);
    EXPECT_FALSE(pdf.place_template(1, 0, 0, 200, 200));
    EXPECT_NE(pdf.last_error().find("let go of"), std::string::npos) << pdf.last_error();
}

TEST(EngineLetGo, AnInputLeftOpenGivesAnotherOutputItsPages)
{
    // Written with the input open, nothing of it is let go of: the next output takes the
    // same pages again, shared parts and all.
    vexa_test::temp_dir dir;
    const fs::path in = make_shared_parts_pdf(dir / "in.pdf");
    engine::pdf_engine pdf;
    ASSERT_NO_FATAL_FAILURE(place_every_page(pdf, in, dir / "first.pdf", false));
    pdf.free_document();
    ASSERT_TRUE(pdf.create_document(dir / "second.pdf"));
    pdf.append_page();
    pdf.set_page_width(200);
    pdf.set_page_height(200);
    ASSERT_TRUE(pdf.place_template(pdf.import_page(2), 0, 0, 200, 200)) << pdf.last_error();
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    const auto shown = engine_test::render(dir / "second.pdf", 1);
    EXPECT_TRUE(engine_test::is_red(shown.at(35, 35)));
    EXPECT_TRUE(engine_test::is_blue(shown.at(170, 170)));
}

} // namespace
