// Pages copied with their form fields and annotations, then flattened into the page content.
#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "engine_fixtures.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

// A 200 x 200 page with a text field whose appearance is a red box (20..80) and a square
// annotation whose appearance is a blue box (120..180).
std::filesystem::path make_form_pdf(const std::filesystem::path& file)
{
    QPDF pdf;
    pdf.emptyPDF();
    auto appearance = [&](const char* colour, double x) {
        QPDFObjectHandle ap = QPDFObjectHandle::newStream(&pdf, std::string(colour) + " rg 0 0 60 60 re f");
        ap.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        ap.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        ap.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 60 60]"));
        QPDFObjectHandle annot = QPDFObjectHandle::newDictionary();
        annot.replaceKey("/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(x, x, x + 60, x + 60)));
        annot.replaceKey("/F", QPDFObjectHandle::newInteger(4));
        QPDFObjectHandle aps = QPDFObjectHandle::newDictionary();
        aps.replaceKey("/N", ap);
        annot.replaceKey("/AP", aps);
        return annot;
    };
    QPDFObjectHandle field = appearance("1 0 0", 20);
    field.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    field.replaceKey("/Subtype", QPDFObjectHandle::newName("/Widget"));
    field.replaceKey("/FT", QPDFObjectHandle::newName("/Tx"));
    field.replaceKey("/T", QPDFObjectHandle::newString("name"));
    field.replaceKey("/V", QPDFObjectHandle::newString("Vexa"));
    field = pdf.makeIndirectObject(field);
    QPDFObjectHandle square = appearance("0 0 1", 120);
    square.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    square.replaceKey("/Subtype", QPDFObjectHandle::newName("/Square"));
    square = pdf.makeIndirectObject(square);

    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] /Resources << >> >>");
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "0 0 0 RG 1 1 198 198 re S"));
    page.replaceKey("/Annots", QPDFObjectHandle::newArray({field, square}));
    page = pdf.makeIndirectObject(page);
    pdf.addPage(page, false);
    QPDFObjectHandle form = QPDFObjectHandle::newDictionary();
    form.replaceKey("/Fields", QPDFObjectHandle::newArray({field}));
    pdf.getRoot().replaceKey("/AcroForm", pdf.makeIndirectObject(form));
    const std::string name = file.string();
    QPDFWriter w(pdf, name.c_str());
    w.write();
    return file;
}

struct flattened {
    std::vector<std::string> annotation_kinds;
    std::size_t fields = 0;
};

flattened read_back(const std::filesystem::path& file)
{
    QPDF q;
    q.processFile(file.string().c_str());
    flattened r;
    auto page = QPDFPageDocumentHelper(q).getAllPages().at(0).getObjectHandle();
    if (auto annots = page.getKey("/Annots"); annots.isArray())
        for (auto& a : annots.getArrayAsVector())
            r.annotation_kinds.push_back(a.getKey("/Subtype").getName());
    auto form = q.getRoot().getKey("/AcroForm");
    if (form.isDictionary() && form.getKey("/Fields").isArray())
        r.fields = form.getKey("/Fields").getArrayAsVector().size();
    return r;
}

enum class how { keep, forms, annotations };

TEST(EngineFlatten, CopiedPagesKeepFieldsUntilFlattened)
{
    vexa_test::temp_dir dir;
    const auto in = make_form_pdf(dir / "in.pdf");
    struct flatten_case {
        how mode;
        std::vector<std::string> kinds_left;
        std::size_t fields_left;
    };
    const std::vector<flatten_case> cases = {
        {how::keep, {"/Widget", "/Square"}, 1},
        {how::forms, {"/Square"}, 0},
        {how::annotations, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const auto out = dir / "out.pdf";
        engine::pdf_engine pdf;
        ASSERT_GE(pdf.open_import_file(in), 0);
        ASSERT_TRUE(pdf.create_document(out));
        ASSERT_EQ(pdf.import_file_pages(1), 1) << pdf.last_error();
        if (c.mode == how::forms) {
            ASSERT_TRUE(pdf.flatten_forms()) << pdf.last_error();
        }
        if (c.mode == how::annotations) {
            ASSERT_TRUE(pdf.flatten_annotations()) << pdf.last_error();
        }
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        auto check = engine_test::qpdf_check(out);
        EXPECT_TRUE(check.ok) << check.output;
        auto r = read_back(out);
        EXPECT_EQ(r.annotation_kinds, c.kinds_left);
        EXPECT_EQ(r.fields, c.fields_left);
        // Flattened or not, the appearances show where they were.
        auto img = engine_test::render(out, 1, 72);
        EXPECT_TRUE(engine_test::is_red(img.at(50, 50)));
        EXPECT_TRUE(engine_test::is_blue(img.at(150, 150)));
        EXPECT_TRUE(engine_test::is_white(img.at(100, 100)));
    }
}

TEST(EngineFlatten, NeedsADocument)
{
    engine::pdf_engine pdf;
    EXPECT_FALSE(pdf.flatten_annotations());
    EXPECT_FALSE(pdf.last_error().empty());
    EXPECT_FALSE(pdf.flatten_forms());
}

} // namespace
