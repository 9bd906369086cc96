// Pages copied with their form fields and annotations, then flattened into the page content.
#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "engine_fixtures.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

// An annotation of `subtype` with flags `flags`, a square of side `size` from (x, y), whose
// appearance fills it with `colour` (an rg operand).
QPDFObjectHandle annotation(QPDF& pdf, const char* subtype, int flags, const char* colour, double x, double y,
                            double size = 60)
{
    const std::string side = std::to_string(size);
    QPDFObjectHandle ap =
        QPDFObjectHandle::newStream(&pdf, std::string(colour) + " rg 0 0 " + side + " " + side + " re f");
    ap.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    ap.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    ap.getDict().replaceKey("/BBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, size, size)));
    QPDFObjectHandle annot = QPDFObjectHandle::newDictionary();
    annot.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    annot.replaceKey("/Subtype", QPDFObjectHandle::newName(subtype));
    annot.replaceKey("/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(x, y, x + size, y + size)));
    annot.replaceKey("/F", QPDFObjectHandle::newInteger(flags));
    QPDFObjectHandle aps = QPDFObjectHandle::newDictionary();
    aps.replaceKey("/N", ap);
    annot.replaceKey("/AP", aps);
    return annot;
}

// A 200 x 200 page with a text field whose appearance is a red box (20..80) and a square
// annotation whose appearance is a blue box (120..180).
std::filesystem::path make_form_pdf(const std::filesystem::path& file)
{
    QPDF pdf;
    pdf.emptyPDF();
    auto appearance = [&](const char* colour, double x) { return annotation(pdf, "/Square", 4, colour, x, x); };
    QPDFObjectHandle field = appearance("1 0 0", 20);
    field.replaceKey("/Subtype", QPDFObjectHandle::newName("/Widget"));
    field.replaceKey("/FT", QPDFObjectHandle::newName("/Tx"));
    field.replaceKey("/T", QPDFObjectHandle::newString("name"));
    field.replaceKey("/V", QPDFObjectHandle::newString("Vexa"));
    field = pdf.makeIndirectObject(field);
    QPDFObjectHandle square = pdf.makeIndirectObject(appearance("0 0 1", 120));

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

// Copies the pages of `in` into `out`, flattened as `mode` asks; the output checks clean.
void copy_flattened(const std::filesystem::path& in, const std::filesystem::path& out, how mode)
{
    engine::pdf_engine pdf;
    ASSERT_GE(pdf.open_import_file(in), 0);
    ASSERT_TRUE(pdf.create_document(out));
    ASSERT_EQ(pdf.import_file_pages(1), 1) << pdf.last_error();
    if (mode == how::forms) {
        ASSERT_TRUE(pdf.flatten_forms()) << pdf.last_error();
    }
    if (mode == how::annotations) {
        ASSERT_TRUE(pdf.flatten_annotations()) << pdf.last_error();
    }
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    auto check = engine_test::qpdf_check(out);
    EXPECT_TRUE(check.ok) << check.output;
}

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
        ASSERT_NO_FATAL_FAILURE(copy_flattened(in, out, c.mode));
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

// Marked-up page annotations, one a 40 x 40 square of a row of three. What prints is blue.
struct markup {
    const char* subtype;
    int flags;
    double x, y;
};
const markup printed_square{"/Square", 4, 20, 20};
const markup screen_highlight{"/Highlight", 0, 80, 20};   // for the screen only
const markup screen_underline{"/Underline", 0, 140, 20};  // for the screen only
const markup hidden_highlight{"/Highlight", 4 | 2, 20, 80}; // prints, but hidden
const markup unseen_square{"/Square", 4 | 32, 80, 80};      // prints, not shown on screen
const markup screen_button{"/Widget", 0, 140, 80};          // a push button for the screen only
const markup printed_field{"/Widget", 4, 20, 140};

// A 200 x 200 page with the annotations of `marks`; its widgets are the fields of its form.
std::filesystem::path make_marked_up_pdf(const std::filesystem::path& file, const std::vector<markup>& marks)
{
    QPDF pdf;
    pdf.emptyPDF();
    std::vector<QPDFObjectHandle> annots, fields;
    for (const auto& m : marks) {
        QPDFObjectHandle a = annotation(pdf, m.subtype, m.flags, (m.flags & 4) ? "0 0 1" : "1 0 0", m.x, m.y, 40);
        if (std::string(m.subtype) == "/Highlight" || std::string(m.subtype) == "/Underline")
            a.replaceKey("/QuadPoints", QPDFObjectHandle::parse("[" + std::to_string(m.x) + " " +
                                                                std::to_string(m.y + 40) + " " +
                                                                std::to_string(m.x + 40) + " " +
                                                                std::to_string(m.y + 40) + " " +
                                                                std::to_string(m.x) + " " + std::to_string(m.y) +
                                                                " " + std::to_string(m.x + 40) + " " +
                                                                std::to_string(m.y) + "]"));
        if (std::string(m.subtype) == "/Widget") {
            a.replaceKey("/T", QPDFObjectHandle::newString("field" + std::to_string(fields.size())));
            a.replaceKey("/FT", QPDFObjectHandle::newName((m.flags & 4) ? "/Tx" : "/Btn"));
            if (!(m.flags & 4))
                a.replaceKey("/Ff", QPDFObjectHandle::newInteger(1 << 16)); // a push button
        }
        a = pdf.makeIndirectObject(a);
        annots.push_back(a);
        if (std::string(m.subtype) == "/Widget")
            fields.push_back(a);
    }
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] /Resources << >> >>");
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "0 0 0 RG 1 1 198 198 re S"));
    page.replaceKey("/Annots", QPDFObjectHandle::newArray(annots));
    pdf.addPage(pdf.makeIndirectObject(page), false);
    if (!fields.empty()) {
        QPDFObjectHandle form = QPDFObjectHandle::newDictionary();
        form.replaceKey("/Fields", QPDFObjectHandle::newArray(fields));
        pdf.getRoot().replaceKey("/AcroForm", pdf.makeIndirectObject(form));
    }
    const std::string name = file.string();
    QPDFWriter w(pdf, name.c_str());
    w.write();
    return file;
}

// Flattening draws into the page only what prints: the page prints as it did, on every
// plate. An annotation for the screen only stays an annotation, as it was; one of the form's
// fields goes with the form.
TEST(EngineFlatten, OnlyWhatPrintsIsDrawnIntoThePage)
{
    vexa_test::temp_dir dir;
    const std::vector<markup> marks = {printed_square, screen_highlight, screen_underline, hidden_highlight,
                                       unseen_square,  screen_button,    printed_field};
    const auto in = make_marked_up_pdf(dir / "in.pdf", marks);
    const auto printed = vexa_test::ghostscript_plates(in, dir / "in", 72);
    ASSERT_FALSE(printed.empty());
    struct flatten_case {
        how mode;
        std::vector<std::string> kinds_left;
    };
    const std::vector<flatten_case> cases = {
        {how::annotations, {"/Highlight", "/Underline", "/Highlight"}},
        {how::forms, {"/Square", "/Highlight", "/Underline", "/Highlight", "/Square"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const auto out = dir / "out.pdf";
        ASSERT_NO_FATAL_FAILURE(copy_flattened(in, out, c.mode));
        auto r = read_back(out);
        EXPECT_EQ(r.annotation_kinds, c.kinds_left);
        EXPECT_EQ(r.fields, 0u);
        std::string messages;
        EXPECT_TRUE(vexa_test::ghostscript_plates(out, dir / "out", 72, 1, &messages) == printed)
            << "the page prints what it printed " << messages;
        // On the screen the kept underline still shows where it was.
        auto img = engine_test::render(out, 1, 72);
        EXPECT_TRUE(engine_test::is_red(img.at(160, 40)));
        EXPECT_TRUE(engine_test::is_blue(img.at(40, 40)));
        EXPECT_TRUE(engine_test::is_white(img.at(40, 100))) << "the hidden highlight stays hidden";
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
