// What every tool's output keeps of its input for the press: output intents, metadata,
// outlines, named destinations, page labels, links, printable annotations, page boxes and
// transparency groups, through each tool that writes in the writer frame.
#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "imposition/nup_writer_test_support.h"
#include "imposition/nup/nup_writer.h"
#include "toolkit/writer_frame.h"
#include "pagetools/blank/blank_writer.h"
#include "pagetools/opacity/opacity_writer.h"
#include "pagetools/rotate/rotate_writer.h"
#include "pagetools/scale/scale_writer.h"
#include "pagetools/split/split_writer.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QString>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using nup_test::rgb;

// Takes two corners (left, bottom, right, top), not a corner and a size: the 260 x 360 trim box of
// page 1 is written as 20, 20, 280, 380.
QPDFObjectHandle box_array(double l, double b, double r, double t)
{
    return QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(l, b, r, t));
}

QPDFObjectHandle parse(const std::string& text)
{
    return QPDFObjectHandle::parse(text);
}

// An appearance stream filling its 0 0 w h box with one RGB colour.
QPDFObjectHandle appearance(QPDF& pdf, double w, double h, const std::string& colour)
{
    // The box has the width and height of the annotation's /Rect, so a viewer draws the appearance
    // at its own size. If the two differed, the fill would be stretched to fit and the sample
    // points in the tests could miss it.
    QPDFObjectHandle ap = QPDFObjectHandle::newStream(
        &pdf, colour + " rg 0 0 " + std::to_string(w) + " " + std::to_string(h) + " re f\n");
    ap.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    ap.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    ap.getDict().replaceKey("/BBox", box_array(0, 0, w, h));
    return ap;
}

// expect_output_intent compares these bytes with the decoded profile stream of the output, so the
// profile has to arrive byte for byte. Nothing in these tests uses it to convert colours.
const char* const intent_profile = "a stand-in for an ICC output profile";

// A press job as public tools make them, three pages of 300 x 400:
//  1. trim and bleed boxes inside the media box, a CMYK transparency group, a red square
//     (20..120) in its content; a link to page 3, a note that does not print, a printable
//     square annotation (blue, 150..250 x 50..150) and a filled text field (green, 30..130 x
//     200..230);
//  2. turned by /Rotate 90, a green square at its lower-left corner;
//  3. its content in three streams (red, green and blue squares along the bottom).
// The catalogue has a PDF/X output intent, XMP metadata, two outlines, a named destination
// and page labels.
std::filesystem::path make_press_job(const std::filesystem::path& file, const std::string& condition = "FOGRA39")
{
    // The order matters here: the pages are made first, because the link, the outlines and the
    // named destination all hold references to page objects that must already exist.
    QPDF pdf;
    pdf.emptyPDF();
    // Adds one page and returns its handle from the page tree. One content string becomes a plain
    // stream, several become an array of streams, so the job covers both forms of /Contents.
    auto page = [&](const std::vector<std::string>& contents) {
        QPDFObjectHandle p = QPDFObjectHandle::newDictionary();
        p.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        p.replaceKey("/MediaBox", box_array(0, 0, 300, 400));
        std::vector<QPDFObjectHandle> streams;
        for (const auto& c : contents)
            streams.push_back(QPDFObjectHandle::newStream(&pdf, c));
        p.replaceKey("/Contents", streams.size() == 1 ? streams.front() : QPDFObjectHandle::newArray(streams));
        p.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
        // As an indirect object the page has an object id. Destinations and /P entries refer to
        // the page through that id, and output::page_of later finds pages by comparing ids.
        p = pdf.makeIndirectObject(p);
        pdf.addPage(p, false);
        return pdf.getAllPages().back();
    };
    QPDFObjectHandle p1 = page({"1 0 0 rg 20 20 100 100 re f\n"});
    QPDFObjectHandle p2 = page({"0 1 0 rg 0 0 50 50 re f\n"});
    // Each stream saves and restores its own graphics state, so none depends on the colour another
    // one set. The squares lie side by side at x 0..50, 50..100 and 100..150.
    QPDFObjectHandle p3 =
        page({"q 1 0 0 rg 0 0 50 50 re f Q\n", "q 0 1 0 rg 50 0 50 50 re f Q\n", "q 0 0 1 rg 100 0 50 50 re f Q\n"});
    p1.replaceKey("/TrimBox", box_array(20, 20, 280, 380));
    p1.replaceKey("/BleedBox", box_array(10, 10, 290, 390));
    p1.replaceKey("/Group", parse("<< /Type /Group /S /Transparency /CS /DeviceCMYK >>"));
    p2.replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));

    QPDFObjectHandle link =
        pdf.makeIndirectObject(parse("<< /Type /Annot /Subtype /Link /Rect [200 300 250 350] /Border [0 0 0] >>"));
    // An explicit destination: the top left corner of page 3 (0, 400), with a null zoom that
    // leaves the viewer's zoom as it is. It is added after parsing because the parsed text has no
    // way to name the page handle.
    link.replaceKey("/Dest",
                    QPDFObjectHandle::newArray({p3, QPDFObjectHandle::newName("/XYZ"), QPDFObjectHandle::newReal(0, 1),
                                                QPDFObjectHandle::newReal(400, 1), QPDFObjectHandle::newNull()}));
    // /F 0 leaves the Print flag (value 4) unset, so this note belongs on screen only. Its magenta
    // appearance occurs nowhere else in the job, so a tool that drew it by mistake would leave a
    // visible mark around (40, 310).
    QPDFObjectHandle note = pdf.makeIndirectObject(
        parse("<< /Type /Annot /Subtype /Text /Rect [30 300 50 320] /Contents (a note) /F 0 >>"));
    note.replaceKey("/AP", QPDFObjectHandle::newDictionary());
    note.getKey("/AP").replaceKey("/N", appearance(pdf, 20, 20, "1 0 1"));
    // /F 4 sets the Print flag, so the square has to survive on paper whether a tool keeps it as
    // an annotation or draws it into the page.
    QPDFObjectHandle square =
        pdf.makeIndirectObject(parse("<< /Type /Annot /Subtype /Square /Rect [150 50 250 150] /F 4 >>"));
    square.replaceKey("/AP", QPDFObjectHandle::newDictionary());
    square.getKey("/AP").replaceKey("/N", appearance(pdf, 100, 100, "0 0 1"));
    // Field and widget are one merged dictionary. It is indirect because the page's /Annots and
    // the form's /Fields both list it and must mean the same object.
    QPDFObjectHandle field = pdf.makeIndirectObject(
        parse("<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Filled) /Rect [30 200 130 230] "
              "/F 4 >>"));
    field.replaceKey("/AP", QPDFObjectHandle::newDictionary());
    field.getKey("/AP").replaceKey("/N", appearance(pdf, 100, 30, "0 1 0"));
    for (auto a : {link, note, square, field})
        a.replaceKey("/P", p1);
    p1.replaceKey("/Annots", QPDFObjectHandle::newArray({link, note, square, field}));

    QPDFObjectHandle root = pdf.getRoot();
    QPDFObjectHandle acro = QPDFObjectHandle::newDictionary();
    acro.replaceKey("/Fields", QPDFObjectHandle::newArray({field}));
    root.replaceKey("/AcroForm", acro);

    QPDFObjectHandle profile = QPDFObjectHandle::newStream(&pdf, intent_profile);
    // Four colour components, as a CMYK profile has.
    profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(4));
    QPDFObjectHandle intent = parse("<< /Type /OutputIntent /S /GTS_PDFX >>");
    // The default, FOGRA39, is the value expect_output_intent looks for. A job made with another
    // condition therefore shows up as the wrong intent if it replaces the first one.
    intent.replaceKey("/OutputConditionIdentifier", QPDFObjectHandle::newString(condition));
    intent.replaceKey("/DestOutputProfile", profile);
    root.replaceKey("/OutputIntents", QPDFObjectHandle::newArray({intent}));

    QPDFObjectHandle xmp = QPDFObjectHandle::newStream(
        &pdf, "<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/><?xpacket end=\"r\"?>");
    xmp.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    xmp.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    root.replaceKey("/Metadata", xmp);

    QPDFObjectHandle outlines = pdf.makeIndirectObject(parse("<< /Type /Outlines /Count 2 >>"));
    QPDFObjectHandle first = pdf.makeIndirectObject(parse("<< /Title (Page one) >>"));
    QPDFObjectHandle second = pdf.makeIndirectObject(parse("<< /Title (Page three) >>"));
    // The two outlines point in different ways on purpose: the first through /Dest, the second
    // through a /GoTo action in /A. A tool that moves pages has to follow both.
    first.replaceKey("/Dest", QPDFObjectHandle::newArray({p1, QPDFObjectHandle::newName("/Fit")}));
    QPDFObjectHandle go = parse("<< /S /GoTo >>");
    go.replaceKey("/D", QPDFObjectHandle::newArray({p3, QPDFObjectHandle::newName("/Fit")}));
    second.replaceKey("/A", go);
    first.replaceKey("/Parent", outlines);
    second.replaceKey("/Parent", outlines);
    first.replaceKey("/Next", second);
    second.replaceKey("/Prev", first);
    outlines.replaceKey("/First", first);
    outlines.replaceKey("/Last", second);
    root.replaceKey("/Outlines", outlines);

    QPDFObjectHandle dests = QPDFObjectHandle::newDictionary();
    // A name tree with a single leaf: /Names alternates key and value, here "third" and a
    // destination on page 3.
    dests.replaceKey("/Names",
                     QPDFObjectHandle::newArray({QPDFObjectHandle::newString("third"),
                                                 QPDFObjectHandle::newArray({p3, QPDFObjectHandle::newName("/Fit")})}));
    QPDFObjectHandle names = QPDFObjectHandle::newDictionary();
    names.replaceKey("/Dests", pdf.makeIndirectObject(dests));
    root.replaceKey("/Names", names);
    // One range starting at page index 0 in lower case roman numerals, so the pages are labelled
    // i, ii and iii. The labels go by position, which is why they hold only while output page n
    // shows input page n.
    root.replaceKey("/PageLabels", parse("<< /Nums [0 << /S /r >>] >>"));

    const std::string name = file.string();
    QPDFWriter w(pdf, name.c_str());
    w.write();
    return file;
}

// The written file read back with qpdf.
struct output {
    // qpdf reads objects from the file as they are asked for, so the file must stay in place while
    // this object is in use. The page list is taken once, here.
    explicit output(const QString& file)
    {
        pdf.processFile(file.toStdString().c_str());
        pages = QPDFPageDocumentHelper(pdf).getAllPages();
    }
    QPDFObjectHandle root() { return pdf.getRoot(); }
    // Page numbers count from 1. With at(), a number past the last page throws and fails the test
    // instead of reading beyond the vector.
    QPDFObjectHandle page(int n) { return pages.at(std::size_t(n - 1)).getObjectHandle(); }
    // The output page (1-based) a destination points at; 0 when none.
    int page_of(QPDFObjectHandle dest)
    {
        // An action and a destination dictionary both keep the target in /D, so a caller can pass
        // /Dest, /A or a name tree value alike.
        if (dest.isDictionary())
            dest = dest.getKey("/D");
        if (!dest.isArray() || dest.getArrayNItems() < 1)
            return 0;
        // Pages are matched by object id. A destination that still refers to a page object outside
        // the output's page tree matches none and gives 0, so a stale link fails the test just as
        // a missing one does.
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i].getObjectHandle().getObjGen() == dest.getArrayItem(0).getObjGen())
                return int(i) + 1;
        return 0;
    }
    std::optional<std::array<double, 4>> box(int n, const char* key)
    {
        // Looks in the page's own dictionary only: a box inherited from a parent node, or one that
        // is not four numbers, counts as missing.
        QPDFObjectHandle b = page(n).getKey(key);
        if (!b.isRectangle())
            return std::nullopt;
        auto r = b.getArrayAsRectangle();
        return std::array<double, 4>{r.llx, r.lly, r.urx, r.ury};
    }
    // The annotations of a page with the given subtype.
    std::vector<QPDFObjectHandle> annotations(int n, const char* subtype)
    {
        std::vector<QPDFObjectHandle> found;
        QPDFObjectHandle annots = page(n).getKey("/Annots");
        // A page without /Annots gives an empty list, so callers can test for absence and for a
        // count in the same way.
        if (annots.isArray())
            for (auto& a : annots.aitems())
                if (a.getKey("/Subtype").isNameAndEquals(subtype))
                    found.push_back(a);
        return found;
    }
    // Declared before the pages so that it is destroyed after them: their handles refer to objects
    // this document owns.
    QPDF pdf;
    std::vector<QPDFPageObjectHelper> pages;
};

// The stream as it is stored, filters still applied. Equal raw bytes show that a tool passed a
// stream on without decoding and encoding it again.
std::string raw_bytes(QPDFObjectHandle stream)
{
    auto data = stream.getRawStreamData();
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// The stream with its filters undone, for comparing content when the tool or qpdf may have
// compressed it.
std::string stream_text(QPDFObjectHandle stream)
{
    auto data = stream.getStreamData(qpdf_dl_all);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// The ASSERT leaves only this helper, not the test that called it. The tolerance of 0.01 point
// allows for rounding when numbers are written as text.
void expect_box(const std::optional<std::array<double, 4>>& box, std::array<double, 4> want, const char* what)
{
    ASSERT_TRUE(box.has_value()) << what;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR((*box)[std::size_t(i)], want[std::size_t(i)], 0.01) << what << " [" << i << "]";
}

// The output intent and, for tools that keep pages, the metadata came over.
void expect_output_intent(output& out)
{
    QPDFObjectHandle intents = out.root().getKey("/OutputIntents");
    ASSERT_TRUE(intents.isArray());
    // Exactly one: a second intent beside the first would be as wrong as none.
    ASSERT_EQ(intents.getArrayNItems(), 1);
    QPDFObjectHandle intent = intents.getArrayItem(0);
    EXPECT_EQ(intent.getKey("/OutputConditionIdentifier").getUTF8Value(), "FOGRA39");
    EXPECT_EQ(stream_text(intent.getKey("/DestOutputProfile")), intent_profile);
}

// For outputs whose page 1 still shows input page 1. `page_three` is the output page where input
// page 3 begins, for example 5 after a split in halves. Both outlines and the named destination
// are followed to their pages, since a title that survives with a dead target is no use.
void expect_document_kept(output& out, int page_three)
{
    expect_output_intent(out);
    QPDFObjectHandle xmp = out.root().getKey("/Metadata");
    ASSERT_TRUE(xmp.isStream());
    EXPECT_NE(stream_text(xmp).find("xmpmeta"), std::string::npos);
    QPDFObjectHandle first = out.root().getKey("/Outlines").getKey("/First");
    ASSERT_TRUE(first.isDictionary());
    EXPECT_EQ(first.getKey("/Title").getUTF8Value(), "Page one");
    EXPECT_EQ(out.page_of(first.getKey("/Dest")), 1);
    QPDFObjectHandle second = first.getKey("/Next");
    EXPECT_EQ(second.getKey("/Title").getUTF8Value(), "Page three");
    // This one goes through the action in /A, where the first outline used /Dest.
    EXPECT_EQ(out.page_of(second.getKey("/A")), page_three);
    QPDFObjectHandle named;
    QPDFNameTreeObjectHelper tree(out.root().getKey("/Names").getKey("/Dests"), out.pdf);
    ASSERT_TRUE(tree.findObject("third", named));
    EXPECT_EQ(out.page_of(named), page_three);
}

// The link of page 1 on output page `on`, pointing at output page `page_three`.
void expect_link(output& out, int on, int page_three)
{
    // Also fails when the link is there twice, as could happen if a tool both kept an annotation
    // and copied it.
    auto links = out.annotations(on, "/Link");
    ASSERT_EQ(links.size(), 1u) << "page " << on;
    EXPECT_EQ(out.page_of(links[0].getKey("/Dest")), page_three);
}

using nup_test::near;
using nup_test::render;

std::string text(const rgb& c)
{
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

constexpr rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};

// googletest builds a new fixture for each test, so each one starts with its own folder, a freshly
// written job and an unused engine. The cases looped over inside one test share that engine.
class KeptForPress : public ::testing::Test {
protected:
    void SetUp() override { input = QString::fromStdString(make_press_job(dir / "job.pdf").string()); }
    static bool clean(const QString& file) { return nup_test::qpdf_clean(file.toStdString()); }
    vexa_test::temp_dir dir;
    QString input;
    engine::pdf_engine pdf;
};

// Rotating keeps the pages as pages, so the square and the field must still be annotations here,
// unlike in the tools that place pages, where they are drawn into the content.
TEST_F(KeptForPress, RotateKeepsTheDocumentAndPointsLinksAtTheirPages)
{
    const auto r = pagetools::write_rotated({}, pdf, input);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(clean(r.output));
    output out(r.output);
    expect_document_kept(out, 3);
    EXPECT_TRUE(out.root().getKey("/PageLabels").isDictionary()) << "pages map one to one";
    expect_link(out, 1, 3);
    EXPECT_EQ(out.annotations(1, "/Square").size(), 1u);
    EXPECT_EQ(out.annotations(1, "/Widget").size(), 1u);
    expect_box(out.box(1, "/TrimBox"), {20, 20, 280, 380}, "trim");
    EXPECT_TRUE(out.page(1).getKey("/Group").getKey("/CS").isNameAndEquals("/DeviceCMYK"));
}

// With one blank in front, input page n becomes output page n + 1: the outlines move from 1 and 3
// to 2 and 4, and the link from page 1 to page 2. expect_document_kept does not fit, as it wants
// the first outline on page 1.
TEST_F(KeptForPress, BlankPagesMoveLinksAndOutlinesWithThePagesAndDropLabelsThatNoLongerFit)
{
    const auto r = pagetools::write_blank_pages({.fblanks = 1}, pdf, input);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(clean(r.output));
    output out(r.output);
    ASSERT_EQ(out.pages.size(), 4u);
    expect_output_intent(out);
    EXPECT_TRUE(out.root().getKey("/Metadata").isStream());
    QPDFObjectHandle first = out.root().getKey("/Outlines").getKey("/First");
    EXPECT_EQ(out.page_of(first.getKey("/Dest")), 2);
    EXPECT_EQ(out.page_of(first.getKey("/Next").getKey("/A")), 4);
    expect_link(out, 2, 4);
    EXPECT_FALSE(out.root().hasKey("/PageLabels")) << "a blank page in front shifts every label";
    expect_box(out.box(2, "/TrimBox"), {20, 20, 280, 380}, "trim");
    expect_box(out.box(2, "/BleedBox"), {10, 10, 290, 390}, "bleed");
    EXPECT_TRUE(out.page(2).getKey("/Group").getKey("/CS").isNameAndEquals("/DeviceCMYK"));
    EXPECT_EQ(out.annotations(2, "/Square").size(), 1u);
}

// The tools that draw the input's pages as placed pages: each keeps the document, the link
// (moved with the page), the printable annotations drawn in, the page boxes moved with the
// page and the page's transparency group.
struct placed_case {
    const char* name;
    // Wraps tools with different settings types in one signature, so that a single loop can run
    // and check them all.
    std::function<toolkit::write_result(engine::pdf_engine&, const QString&)> write;
    int page_three;                    // the output page showing input page 3
    int first_part;                    // the output page showing input page 1's link
    int note_page;                     // and the one showing its note
    std::array<double, 4> trim, bleed; // page 1's boxes on that page
    std::array<double, 4> link_rect;   // the link's rectangle there
    // A negative value means mirrored left to right; its absolute value is the size. A point (x,
    // y) lands at dx + x * scale across and y * |scale| up.
    double scale;                      // of the placed page
    double dx;                         // where its left edge went
    bool labels;                       // output page n shows input page n
    bool turned_colours = false;       // colours changed by the tool (opacity)
};

// The expected numbers follow from page 1 of the job: trim 20..280 x 20..380, bleed 10..290 x
// 10..390, link 200..250 x 300..350, on a page 300 wide.
std::vector<placed_case> placed_cases()
{
    return {
        {"flip",
         [](engine::pdf_engine& pdf, const QString& in) {
        // Mirroring takes x to 300 - x, so the link's 200..250 becomes 50..100. The trim and bleed
        // boxes sit symmetrically on the page and come out unchanged, so the link is what shows
        // the direction.
        return pagetools::write_pdf_flip({.hor_ver = pagetools::flip_axis::horizontal}, pdf, in);
         },
         3,
         1,
         1,
         {20, 20, 280, 380},
         {10, 10, 290, 390},
         {50, 300, 100, 350},
         -1,
         300,
         true},
        {"scale to half",
         [](engine::pdf_engine& pdf, const QString& in) {
        // Half size in both directions: the trim box 20, 20, 280, 380 becomes 10, 10, 140, 190,
        // and the link 200, 300, 250, 350 becomes 100, 150, 125, 175.
        pagetools::scale_settings s;
        s.pdf_in = in;
        s.Percentage = true;
        s.p_width = pagetools::percent_from_text("50");
        s.p_height = pagetools::percent_from_text("50");
        s.pref_unit = "pt";
        return toolkit::write_result(pagetools::write_scale(s, pdf, {}));
         },
         3,
         1,
         1,
         {10, 10, 140, 190},
         {5, 5, 145, 195},
         {100, 150, 125, 175},
         0.5,
         0,
         true},
        {"split in halves",
         [](engine::pdf_engine& pdf, const QString& in) {
        // Two equal parts of 150 points. The link lies in the right half, on output page 2, at 200
        // - 150 = 50 to 100; the note lies in the left half, on output page 1. The trim box is cut
        // at the split, so 150..280 becomes 0..130. Pages 1 and 2 fill four output pages, which
        // puts page 3 at 5.
        pagetools::split_settings s;
        s.pdf_in = in;
        s.parts = pagetools::split_parts({"1", "1"}, s.val_type, s.pref_unit);
        return toolkit::write_result(pagetools::write_split(s, pdf, {}));
         },
         5,
         2,
         1,
         {0, 20, 130, 380},
         {0, 10, 140, 390},
         {50, 300, 100, 350},
         1,
         -150,
         false},
        {"opacity",
         [](engine::pdf_engine& pdf, const QString& in) {
        // Nothing moves, so boxes and link keep their numbers, but half opaque fills come out
        // paler. The last flag therefore tells the test not to expect the full colours.
        return pagetools::write_opacity({.stroke_opacity_value = 50.0, .fill_opacity_value = 50.0}, pdf, in);
         },
         3,
         1,
         1,
         {20, 20, 280, 380},
         {10, 10, 290, 390},
         {200, 300, 250, 350},
         1,
         0,
         true,
         true},
        };
}

// Each case is checked twice over: first the structure of the written file, then the rendered page
// at points whose colour is known from the job.
TEST_F(KeptForPress, PlacedPagesKeepTheDocumentLinksBoxesGroupsAndPrintableAnnotations)
{
    // At 72 dpi one pixel is one point, so positions in the job can be used directly as positions
    // in the image.
    const nup_test::image alone = render(input.toStdString(), 1, 72);
    for (const placed_case& c : placed_cases()) {
        SCOPED_TRACE(c.name);
        const toolkit::write_result r = c.write(pdf, input);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(clean(r.output));
        output out(r.output);
        expect_document_kept(out, c.page_three);
        EXPECT_EQ(out.root().getKey("/PageLabels").isDictionary(), c.labels);
        expect_link(out, c.first_part, c.page_three);
        auto links = out.annotations(c.first_part, "/Link");
        // expect_link's own ASSERT does not stop this test, so without the check a missing link
        // would lead to reading links[0] of an empty vector.
        if (!links.empty()) {
            auto rect = links[0].getKey("/Rect").getArrayAsRectangle();
            expect_box(std::array<double, 4>{rect.llx, rect.lly, rect.urx, rect.ury}, c.link_rect, "link");
        }
        EXPECT_EQ(out.annotations(c.note_page, "/Text").size(), 1u) << "the note that does not print";
        // Once drawn into the content, the square must not stay as an annotation too, or it would
        // be painted twice.
        EXPECT_TRUE(out.annotations(c.first_part, "/Square").empty()) << "drawn into the page";
        EXPECT_TRUE(out.annotations(c.first_part, "/Widget").empty()) << "drawn into the page";
        expect_box(out.box(c.first_part, "/TrimBox"), c.trim, "trim");
        expect_box(out.box(c.first_part, "/BleedBox"), c.bleed, "bleed");
        EXPECT_TRUE(out.page(c.first_part).getKey("/Group").getKey("/CS").isNameAndEquals("/DeviceCMYK"));

        // The printable square and field print where the input page shows them.
        const nup_test::image page = render(r.output.toStdString(), c.first_part, 72);
        const double s = std::abs(c.scale);
        // Maps a point of input page 1 to the output page. For (80, 215), flip gives (220, 215),
        // half scale gives (40, 107.5) and the split gives (-70, 215), which is off the right
        // half.
        auto where = [&](double x, double y) {
            return std::pair<double, double>{c.scale < 0 ? c.dx - x : c.dx + x * s, y * s};
        };
        // One point inside the blue square annotation, one in the green field and one in the red
        // square of the page content.
        for (auto [x, y, want] :
             {std::tuple{200.0, 100.0, blue}, std::tuple{80.0, 215.0, green}, std::tuple{70.0, 70.0, red}}) {
            // Checks the input's own rendering first, so that a renderer that does not draw
            // annotations is not mistaken for a tool that lost them.
            EXPECT_TRUE(near(alone.at(x, y), want, 40)) << "the input at " << x << "," << y;
            auto [px, py] = where(x, y);
            // Compares points with a width in pixels, which is right only because the page is
            // rendered at 72 dpi. In the split case the field and the red square fall at -70 and
            // -80 and are passed over, leaving the blue square to be checked.
            if (px < 0 || px >= page.width)
                continue; // on the other part of a split page
            const rgb seen = page.at(px, py);
            // At half opacity over white paper the exact colour is not pinned down; it is enough
            // that something was printed there.
            if (c.turned_colours)
                EXPECT_FALSE(near(seen, white, 10)) << text(seen);
            else
                EXPECT_TRUE(near(seen, want, 40)) << x << "," << y << " shows " << text(seen);
        }
    }
}

// Each sheet repeats one input page in both columns, so sheet n can be held against page n: sheet
// 1 has page 1's group, sheet 2 has none, and sheet 3 carries page 3's streams.
TEST_F(KeptForPress, ImpositionKeepsTheOutputIntentAndPrintsPrintableAnnotationsOnly)
{
    imposition::nup_settings s;
    s.auto_ = true;
    nup_test::set(s, "columns", "2");
    nup_test::set(s, "rows", "1");
    nup_test::set(s, "xg", "0");
    nup_test::set(s, "yg", "0");
    // The automatic sheet is sized to the last page: the turned page 2, wider than it, is
    // fitted to its two columns; pages 1 and 3 fill them as they are.
    s.fit_page = true;
    s.place_template = true;
    toolkit::reporter reporter;
    imposition::nup_result result;
    ASSERT_TRUE(imposition::write_nup(s, pdf, reporter, input, result)) << result.error.toStdString();
    EXPECT_TRUE(clean(result.output));
    output out(result.output);
    expect_output_intent(out);
    EXPECT_FALSE(out.page(1).hasKey("/Annots")) << "no annotation is left on the sheet";
    EXPECT_TRUE(out.page(1).getKey("/Group").getKey("/CS").isNameAndEquals("/DeviceCMYK"));
    EXPECT_FALSE(out.page(2).hasKey("/Group")) << "page 2 has no transparency group";
    // Page 3's three content streams are on its sheet still encoded as they were.
    std::set<std::string> written;
    // Collects the stored bytes of every stream in the output, because the object numbers and the
    // place a page's content ends up in are up to the writer.
    for (auto& obj : out.pdf.getAllObjects())
        if (obj.isStream())
            written.insert(raw_bytes(obj));
    // The job is read back from disk, since the streams must be compared in the encoding the tool
    // met, not as the plain text they were made from.
    output job(input);
    const auto streams = job.page(3).getKey("/Contents").getArrayAsVector();
    ASSERT_EQ(streams.size(), 3u);
    for (auto& stream : streams)
        EXPECT_TRUE(written.count(raw_bytes(stream)));

    // Each cell shows the page as it prints: square, field and content, not the note.
    const nup_test::image alone = render(input.toStdString(), 1, 72);
    const nup_test::image sheet = render(result.output.toStdString(), 1, 72);
    auto media = out.page(1).getKey("/MediaBox").getArrayAsRectangle();
    // The two cells form a block of 600 x 400 points centred on the sheet, and the margins are
    // half of what is left over. A sheet of exactly that size gives 0 for both.
    const double left = (media.urx - media.llx - 600) / 2, bottom = (media.ury - media.lly - 400) / 2;
    for (int cell = 0; cell < 2; ++cell) {
        // The first three points lie in the square, the field and the red content. The fourth, (5,
        // 5), is bare paper near the corner and catches a page placed slightly off.
        for (auto [x, y] :
             {std::pair{200.0, 100.0}, std::pair{80.0, 215.0}, std::pair{70.0, 70.0}, std::pair{5.0, 5.0}}) {
            const rgb want = alone.at(x, y);
            const rgb seen = sheet.at(left + cell * 300 + x, bottom + y);
            EXPECT_TRUE(near(seen, want, 40))
                << "cell " << cell << " at " << x << "," << y << ": " << text(seen) << " for " << text(want);
        }
        // (40, 310) is the middle of the note's rectangle, 30..50 x 300..320. Magenta here would
        // mean that an annotation without the Print flag had been drawn.
        EXPECT_TRUE(near(sheet.at(left + cell * 300 + 40, bottom + 310), white, 10)) << "the note";
    }
}

TEST_F(KeptForPress, WorkAndTurnKeepsTheOutputIntentAndPrintsPrintableAnnotations)
{
    // Work and turn pairs pages of one size: page 1 of the job twice.
    const auto pair = dir / "pair.pdf";
    // The dot stands for the input file itself, so qpdf takes its page 1 twice and keeps the
    // document's own entries, the output intent among them.
    const auto r = vexa_test::run_command({"qpdf", input.toStdString(), "--pages", ".", "1,1", "--", pair.string()});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    imposition::nup_settings s = nup_test::custom_sheet();
    nup_test::set(s, "rows", "1");
    s.turn = true;
    s.place_template = true;
    toolkit::reporter reporter;
    imposition::nup_result result;
    ASSERT_TRUE(imposition::write_turn(s, pdf, reporter, QString::fromStdString(pair.string()), result))
        << result.error.toStdString();
    EXPECT_TRUE(clean(result.output));
    output out(result.output);
    expect_output_intent(out);
    EXPECT_FALSE(out.page(1).hasKey("/Annots"));
    EXPECT_TRUE(out.page(1).getKey("/Group").getKey("/CS").isNameAndEquals("/DeviceCMYK"));
    // The printable square shows in the sheet's content: some cell holds its blue.
    const nup_test::image sheet = render(result.output.toStdString(), 1, 18);
    bool blue_seen = false;
    // The whole sheet is searched because the cell positions depend on the layout. Both pages are
    // copies of page 1, whose only blue is the square annotation, so any blue found proves that it
    // was printed.
    for (int y = 0; y < sheet.height && !blue_seen; ++y)
        for (int x = 0; x < sheet.width && !blue_seen; ++x)
            blue_seen = near(sheet.at(x * 4.0, y * 4.0), blue, 30);
    EXPECT_TRUE(blue_seen);
}

// Two jobs with different output conditions go into one output. The frame is opened on the first,
// and its FOGRA39 intent has to win.
TEST_F(KeptForPress, TheFrameHandsOnTheNoteThatASecondInputsOutputIntentWasNotKept)
{
    const QString other = QString::fromStdString(make_press_job(dir / "other.pdf", "GRACoL").string());
    toolkit::writer_frame frame(pdf, input, QString::fromStdString((dir / "both.pdf").string()));
    QString error;
    // open returns the page count of the input, 3, although this output will have only 2 pages.
    ASSERT_EQ(frame.open({}, error), 3) << error.toStdString();
    for (const QString& file : {input, other}) {
        // Makes each file in turn the one that import_page reads from, so page 1 of both jobs ends
        // up in the output, each on a page of its own.
        ASSERT_GE(pdf.open_import_file(file.toStdString()), 0);
        pdf.append_page();
        ASSERT_TRUE(pdf.place_template(pdf.import_page(1), 0, 0, 300, 400));
    }
    // The count passed is that of the pages appended in the loop, not the 3 that open returned.
    ASSERT_TRUE(frame.finish(2, error)) << error.toStdString();
    // The frame must report the conflict once, naming the condition that was kept.
    ASSERT_EQ(frame.warnings().size(), 1);
    EXPECT_TRUE(frame.warnings().front().contains("FOGRA39")) << frame.warnings().front().toStdString();
    output out(frame.output());
    // Requires a single FOGRA39 intent, so this also fails if the second job's intent was added
    // beside the first.
    expect_output_intent(out);
}

} // namespace
