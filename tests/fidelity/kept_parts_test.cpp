// What outputs keep of their inputs beside the pages' drawing: the document data (Info,
// XMP), outlines, named destinations, page labels, links and page boxes for the page tools;
// sheets that carry their own boxes; a bleed page that keeps the input's trim; no
// transparency nobody asked for; shared content imported once; exact percentages.
#include "placed_state.h"
#include "fidelity_support.h"

#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "engine/zlib_codec.h"
#include "imposition/centre_pin/centre_pin_writer.h"
#include "imposition/gang/gang_writer.h"
#include "imposition/gang/gang_settings.h"
#include "imposition/nup/nup_settings.h"
#include "imposition/nup/nup_writer.h"
#include "imposition/single_copy/single_copy_writer.h"
#include "pagetools/add_text/add_text_writer.h"
#include "pagetools/combine/combine_writer.h"
#include "pagetools/join/join_writer.h"
#include "pagetools/opacity/opacity_writer.h"
#include "pagetools/page/page_writer.h"
#include "pagetools/resize/resize_writer.h"
#include "pagetools/rotate/rotate_writer.h"
#include "pagetools/scale/scale_writer.h"
#include "pagetools/shapes/shapes_writer.h"
#include "pagetools/tile/tile_writer.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using fidelity_test::q;

using box = std::array<double, 4>;

// Takes whatever getKey gave, including the null of a missing key: anything but an array of four
// numbers yields nullopt. getArrayAsRectangle puts the corners in order, so a box written from its
// upper right corner compares equal to the same box written from its lower left.
std::optional<box> box_of(QPDFObjectHandle a)
{
    if (!a.isRectangle())
        return std::nullopt;
    const auto r = a.getArrayAsRectangle();
    return box{r.llx, r.lly, r.urx, r.ury};
}

// A missing box ends only this function, since ASSERT returns from the function it stands in; the
// calling test goes on to its next check. Each edge may differ by 0.01 pt, which allows for
// numbers rounded when written to the file.
void expect_box(const std::optional<box>& got, const box& want, const char* what)
{
    ASSERT_TRUE(got) << what << " is missing";
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR((*got)[i], want[i], 0.01) << what << " [" << i << "]";
}

void write_file(QPDF& pdf, const fs::path& file)
{
    // Held in a variable so that the pointer given to the writer stays valid until the file is
    // written.
    const std::string name = file.string();
    QPDFWriter writer(pdf, name.c_str());
    writer.write();
}

// Three pages of `w` x `h` (content "page n"), with a trim box 10 pt in from the edge, the
// document's Info (Title) and XMP, an outline item at page 2, a named destination
// "chapter" at page 3, page labels "A-1 ..." and a link on page 1 to page 3.
fs::path make_rich_pdf(const fs::path& file, double w = 200, double h = 150, bool trim = true)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper doc(pdf);
    for (int i = 0; i < 3; ++i) {
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /Resources << >> >>");
        page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, w, h)));
        // Without `trim` the page has no box but its media box, so a trim box found on an output
        // made with it must have come from elsewhere.
        if (trim)
            page.replaceKey("/TrimBox",
                            QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(10, 10, w - 10, h - 10)));
        // The part after the percent sign is a PDF comment: the three pages look the same, a blue
        // square from 20 to 60, yet each stream has bytes of its own.
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "0 0 1 rg 20 20 40 40 re f % page " +
                                                                           std::to_string(i + 1) + "\n"));
        // The page is made an indirect object because destinations refer to it and
        // opened::page_number finds it again by its object number. `false` appends it, which keeps
        // the order 1, 2, 3.
        doc.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
    auto pages = doc.getAllPages();
    QPDFObjectHandle p1 = pages[0].getObjectHandle(), p2 = pages[1].getObjectHandle(), p3 = pages[2].getObjectHandle();
    // The link's rectangle is exactly the blue square drawn on the page.
    QPDFObjectHandle link = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Rect [20 20 60 60] /Border [0 0 0] >>"));
    // The destination is an explicit array on the link itself, neither an action nor a name;
    // link_page reads this form only.
    link.replaceKey("/Dest", QPDFObjectHandle::newArray({p3, QPDFObjectHandle::newName("/Fit")}));
    p1.replaceKey("/Annots", QPDFObjectHandle::newArray({link}));
    QPDFObjectHandle root = pdf.getRoot();
    // The outline root and its item are both indirect, as they point at each other through /First,
    // /Last and /Parent; direct objects could not be written with such a loop.
    QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines /Count 1 >>"));
    QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Title (Second) >>"));
    item.replaceKey("/Parent", outlines);
    item.replaceKey("/Dest", QPDFObjectHandle::newArray({p2, QPDFObjectHandle::newName("/Fit")}));
    outlines.replaceKey("/First", item);
    outlines.replaceKey("/Last", item);
    root.replaceKey("/Outlines", outlines);
    // The root of the name tree is also its only leaf: one flat array of names and values in turn,
    // with no /Kids.
    QPDFObjectHandle dests = QPDFObjectHandle::newDictionary();
    dests.replaceKey("/Names", QPDFObjectHandle::newArray({QPDFObjectHandle::newString("chapter"),
                                                           QPDFObjectHandle::newArray(
                                                               {p3, QPDFObjectHandle::newName("/Fit")})}));
    QPDFObjectHandle names = QPDFObjectHandle::newDictionary();
    names.replaceKey("/Dests", pdf.makeIndirectObject(dests));
    root.replaceKey("/Names", names);
    // One label range from page index 0, decimal with the prefix "A-", gives A-1, A-2 and A-3.
    root.replaceKey("/PageLabels", QPDFObjectHandle::parse("<< /Nums [0 << /S /D /P (A-) >>] >>"));
    root.replaceKey("/Metadata",
                    QPDFObjectHandle::newStream(&pdf, "<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"
                                                      "<?xpacket end=\"w\"?>"));
    root.getKey("/Metadata").getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    root.getKey("/Metadata").getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    // Info hangs on the trailer and XMP on the catalog, so a tool has to carry over both places to
    // keep the document data.
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(QPDFObjectHandle::parse(
                                             "<< /Title (Fixture title) /Author (Fixture author) >>")));
    write_file(pdf, file);
    return file;
}

struct opened {
    // Declared before `pages`, so the document outlives the page handles that refer to it, also
    // when the struct is moved.
    std::unique_ptr<QPDF> pdf = std::make_unique<QPDF>();
    // Mutable because the tests hold this struct as const, while the page helpers have methods
    // that are not const, such as getAttribute.
    mutable std::vector<QPDFPageObjectHelper> pages;
    explicit opened(const QString& file)
    {
        const std::string name = file.toStdString();
        pdf->processFile(name.c_str());
        pages = QPDFPageDocumentHelper(*pdf).getAllPages();
    }
    // Gives the page's number from 1, compared by object number and generation. A destination that
    // still points at a page left out of the output, or at a second copy of it, matches none and
    // gives 0.
    int page_number(QPDFObjectHandle page) const
    {
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i].getObjectHandle().getObjGen() == page.getObjGen())
                return int(i) + 1;
        return 0;
    }
    // The output page a destination array points at; 0 when none.
    int dest_page(QPDFObjectHandle dest) const
    {
        // Only an explicit destination array counts; a named destination or a missing one gives 0
        // and so fails a test that expects a page.
        return dest.isArray() && dest.getArrayNItems() > 0 ? page_number(dest.getArrayItem(0)) : 0;
    }
    std::string info(const char* key) const
    {
        QPDFObjectHandle i = pdf->getTrailer().getKey("/Info");
        return i.isDictionary() && i.getKey(key).isString() ? i.getKey(key).getUTF8Value() : std::string();
    }
    // Follows the first top-level item only. With several inputs joined it therefore shows where
    // the outline that comes first points.
    int outline_page() const
    {
        QPDFObjectHandle o = pdf->getRoot().getKey("/Outlines").getKey("/First");
        return o.isDictionary() ? dest_page(o.getKey("/Dest")) : 0;
    }
    int chapter_page() const
    {
        // Names and values alternate, so the loop moves by two, and i + 1 keeps a name without a
        // value from being read past the end. Only the tree's root is searched, not its /Kids.
        QPDFObjectHandle names = pdf->getRoot().getKey("/Names").getKey("/Dests").getKey("/Names");
        if (names.isArray())
            for (int i = 0; i + 1 < names.getArrayNItems(); i += 2)
                if (names.getArrayItem(i).getUTF8Value() == "chapter")
                    return dest_page(names.getArrayItem(i + 1));
        // The older form of named destinations, a plain dictionary in the catalog; an output that
        // uses it passes as well.
        QPDFObjectHandle old = pdf->getRoot().getKey("/Dests");
        return old.isDictionary() ? dest_page(old.getKey("/chapter")) : 0;
    }
    // Where the first link of output page n points, 0 when it has none.
    int link_page(int n) const
    {
        // Pages count from 1 here. Annotations of other kinds are passed over, and the first link
        // decides the answer even when its destination is none of the output pages.
        QPDFObjectHandle annots = pages[std::size_t(n - 1)].getObjectHandle().getKey("/Annots");
        for (auto& a : annots.isArray() ? annots.getArrayAsVector() : std::vector<QPDFObjectHandle>{})
            if (a.getKey("/Subtype").isNameAndEquals("/Link"))
                return dest_page(a.getKey("/Dest"));
        return 0;
    }
    std::optional<box> page_box(int n, const char* key) const
    {
        // Reads the page's own dictionary only: a box inherited from the page tree is reported as
        // missing.
        return box_of(pages[std::size_t(n - 1)].getObjectHandle().getKey(key));
    }
};

// ---- document data, outlines, destinations, labels, links and boxes of page tools

TEST(KeptParts, PageToolsKeepTheDocumentDataOfTheirInput)
{
    vexa_test::temp_dir dir;
    const fs::path a = make_rich_pdf(dir / "a.pdf");
    const fs::path b = make_rich_pdf(dir / "b.pdf");
    engine::pdf_engine pdf;
    struct row {
        const char* tool;
        // Each tool is called inside the loop, not while the table is built, so a failure is
        // reported under the row's name.
        std::function<toolkit::write_result()> write;
        int outline, chapter; // the output pages they point at
        bool labels;          // page labels kept (pages one to one)
    };
    // The expected numbers follow from where page 2 (outline) and page 3 (chapter) of the first
    // file end up. Interleaved, the order is a1 b1 a2 b2 a3 b3, so they are 3 and 5. With b
    // inserted after page 1 it is a1 b1 b2 b3 a2 a3, so 5 and 6. Selecting "2,3" moves them to 1
    // and 2.
    const row rows[] = {
        {"rotate", [&] { return pagetools::write_rotated({}, pdf, q(a)); }, 2, 3, true},
        {"select", [&] { return pagetools::write_selected({.ex_pages = "2,3"}, pdf, q(a)); }, 1, 2, false},
        {"combine", [&] { return pagetools::do_combine({}, pdf, {q(a), q(b)}); }, 2, 3, false},
        {"interleave", [&] { return pagetools::do_int(pdf, {q(a), q(b)}); }, 3, 5, false},
        {"insert",
         [&] { return pagetools::do_insert_replace("i", {.last_insert = true, .after = "1"}, pdf, {q(a), q(b)}); },
         5, 6, false},
        {"place",
         [&] {
             pagetools::combine_settings s;
             s.place = true;
             s.plx = 0;
             s.ply = 0;
             return pagetools::do_place(s, pdf, {q(a), q(b)});
         },
         2, 3, false},
        {"join",
         [&] {
             pagetools::join_settings s;
             // A comma puts pages on one sheet and a semicolon begins the next: page 2 lands on
             // sheet 1 and page 3 on sheet 2.
             s.jpages = "1,2;3";
             return pagetools::write_joined(s, pdf, q(a));
         },
         1, 2, false},
        {"tile",
         [&] {
             pagetools::tile_settings s;
             // A page 200 pt wide needs two sheets of 120, and its 150 pt of height fits in 160,
             // so each page gives two tiles. Page 2 begins at output page 3 and page 3 at output
             // page 5.
             s.sh_wd = s.prt_wd = 120;
             s.sh_ht = s.prt_ht = 160;
             s.overlap = 0;
             s.info_space = 0;
             s.auto_rotate = false;
             return pagetools::write_tiled(s, pdf, q(a));
         },
         3, 5, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.tool);
        const auto result = r.write();
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        const opened out(result.output);
        EXPECT_EQ(out.info("/Title"), "Fixture title");
        EXPECT_EQ(out.info("/Author"), "Fixture author");
        EXPECT_TRUE(out.pdf->getRoot().getKey("/Metadata").isStream());
        EXPECT_EQ(out.outline_page(), r.outline);
        EXPECT_EQ(out.chapter_page(), r.chapter);
        // A label range starts at a page index, so it stays right only while output pages match
        // input pages one to one; otherwise the labels must be gone, not left to number the wrong
        // pages.
        EXPECT_EQ(out.pdf->getRoot().getKey("/PageLabels").isDictionary(), r.labels);
    }
}

TEST(KeptParts, PlacedAndTiledPagesKeepTheirLinksAndBoxes)
{
    vexa_test::temp_dir dir;
    const fs::path a = make_rich_pdf(dir / "a.pdf");
    // This page has no trim box, so the trim found on the output below can only be the target's.
    const fs::path small = make_rich_pdf(dir / "small.pdf", 50, 50, false);
    engine::pdf_engine pdf;
    {
        SCOPED_TRACE("place");
        pagetools::combine_settings s;
        s.place = true;
        s.plx = 100;
        s.ply = 50;
        const auto result = pagetools::do_place(s, pdf, {q(a), q(small)});
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        const opened out(result.output);
        ASSERT_EQ(out.pages.size(), 3u);
        // The trim of the 200 x 150 target, 10 pt in on every side, unmoved by what is placed on
        // it.
        expect_box(out.page_box(1, "/TrimBox"), {10, 10, 190, 140}, "the target page's trim box");
        EXPECT_EQ(out.link_page(1), 3);
    }
    {
        SCOPED_TRACE("tile");
        pagetools::tile_settings s;
        s.sh_wd = s.prt_wd = 120;
        s.sh_ht = s.prt_ht = 160;
        // With no overlap and no space for information the full 120 pt of a sheet shows the page;
        // either would change the widths and the page count expected below.
        s.overlap = 0;
        s.info_space = 0;
        s.auto_rotate = false;
        const auto result = pagetools::write_tiled(s, pdf, q(a));
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        const opened out(result.output);
        ASSERT_EQ(out.pages.size(), 6u);
        // The first tile shows the page's left 120 pt: its trim box is the trim inside it.
        const auto trim = out.page_box(1, "/TrimBox");
        ASSERT_TRUE(trim);
        // The tile covers x from 0 to 120 and the trim runs from 10 to 190, so 10 to 120 remains:
        // 110 wide. The height is whole, 10 to 140: 130. Sizes are compared, not positions, so the
        // test does not depend on where the tile lies on its 160 pt high sheet.
        EXPECT_NEAR((*trim)[2] - (*trim)[0], 110, 0.01);
        EXPECT_NEAR((*trim)[3] - (*trim)[1], 130, 0.01);
        // Page 1's link leads to page 3, whose first tile is output page 5.
        EXPECT_EQ(out.link_page(1), 5);
    }
    {
        SCOPED_TRACE("join");
        pagetools::join_settings s;
        s.jpages = "1,2;3";
        const auto result = pagetools::write_joined(s, pdf, q(a));
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        const opened out(result.output);
        EXPECT_EQ(out.link_page(1), 2);
    }
}

// ---- sheets carry their own boxes (or none), never one placed page's

TEST(KeptParts, SheetsOfOnePlacedPageDoNotTakeItsBoxes)
{
    vexa_test::temp_dir dir;
    const fs::path a = make_rich_pdf(dir / "a.pdf");
    // Checks every sheet of a file for boxes left over from the placed page. Having no box passes,
    // and so does a box of the sheet's own. On the 600 pt sheets below the line is at 300 pt, and
    // the 180 pt trim of the input page falls under it.
    const auto no_page_boxes = [](const QString& file) {
        const opened out(file);
        ASSERT_FALSE(out.pages.empty());
        for (std::size_t n = 1; n <= out.pages.size(); ++n)
            for (const char* key : {"/TrimBox", "/BleedBox", "/ArtBox"}) {
                const auto b = out.page_box(int(n), key);
                if (!b)
                    continue;
                const auto media = out.page_box(int(n), "/MediaBox");
                // A sheet's own box spans the sheet (less its margins), not a 180 x 130 cell.
                EXPECT_GT((*b)[2] - (*b)[0], 0.5 * ((*media)[2] - (*media)[0])) << key << " of sheet " << n;
            }
    };
    engine::pdf_engine pdf;
    {
        SCOPED_TRACE("single copy");
        imposition::single_copy_settings s;
        auto& g = s.geometry;
        g.sheet_w = g.print_w = 600;
        g.sheet_h = g.print_h = 500;
        // One column and one row: a sheet that holds a single page is the case in which the page's
        // boxes could be taken over as the sheet's.
        g.columns = 1;
        g.rows = 1;
        g.duplex = false;
        const auto r = imposition::write_single_copy(s, pdf, q(a), {});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        no_page_boxes(r.output);
    }
    {
        SCOPED_TRACE("gang");
        imposition::gang_settings s;
        // The unit is set before set_texts, which reads the texts in s.unit: "600" has to mean
        // points by then.
        s.unit = "pt";
        fidelity_test::set_texts(imposition::gang_table(), s,
                                 {{"sh_wd", "600"}, {"sh_ht", "500"}, {"prt_wd", "600"}, {"prt_ht", "500"},
                                  {"columns", "1"}, {"rows", "1"}});
        s.duplex = false;
        s.cut_marks = false;
        const auto r = imposition::write_gang(s, pdf, q(a), {});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        no_page_boxes(r.output);
    }
    {
        SCOPED_TRACE("centre pin");
        imposition::centre_pin_settings s;
        s.hor = imposition::fold_layout::horizontal;
        toolkit::reporter report;
        // Answers yes to any question the writer asks, as no user is there to do it.
        report.ask_yes_no = [](const QString&) { return true; };
        const auto r = imposition::write_centre_pin(s, pdf, q(a), report);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        no_page_boxes(r.output);
    }
}

// A sheet of a page and room for more (a blank, a file that has run out of pages) is no
// more that page than a sheet of two: it takes none of the page's boxes. A sheet that
// shows one page alone still keeps them, moved with the page.
TEST(KeptParts, JoinedSheetsOfAPageAndABlankTakeNoneOfItsBoxes)
{
    vexa_test::temp_dir dir;
    const fs::path a = make_rich_pdf(dir / "a.pdf", 595, 842);
    const fs::path one = make_rich_pdf(dir / "one.pdf", 595, 842);
    {
        // "one" keeps its first page only.
        QPDF pdf;
        pdf.processFile(one.string().c_str());
        QPDFPageDocumentHelper doc(pdf);
        auto pages = doc.getAllPages();
        doc.removePage(pages[2]);
        doc.removePage(pages[1]);
        // Written under a new name: QPDF reads objects from its input while it writes, so the file
        // it was opened from must not be overwritten.
        write_file(pdf, dir / "one_page.pdf");
    }
    const auto no_boxes = [](const opened& out, int n) {
        for (const char* key : {"/TrimBox", "/BleedBox", "/ArtBox"})
            EXPECT_FALSE(out.page_box(n, key)) << key << " of sheet " << n;
    };
    engine::pdf_engine pdf;
    {
        SCOPED_TRACE("join in twos");
        pagetools::join_settings s;
        // The dots carry the pattern on: pages 1 and 2 on the first sheet, page 3 and a blank on
        // the second.
        s.jpages = "1,2...";
        const auto r = pagetools::write_joined(s, pdf, q(a));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const opened out(r.output);
        ASSERT_EQ(out.pages.size(), 2u);
        // The second sheet is as wide as a full one, 2 * 595 = 1190, although only half of it is
        // used; this shows that the room for the blank is really there.
        expect_box(out.page_box(2, "/MediaBox"), {0, 0, 1190, 842}, "sheet 2 (page 3 and a blank)");
        no_boxes(out, 1);
        no_boxes(out, 2);
    }
    {
        SCOPED_TRACE("join of one page a sheet");
        pagetools::join_settings s;
        // Sheet 1 is page 1 alone and keeps its trim, 10 pt in from 595 x 842; sheet 2 shows two
        // pages and carries no box.
        s.jpages = "1;2,3";
        const auto r = pagetools::write_joined(s, pdf, q(a));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const opened out(r.output);
        ASSERT_EQ(out.pages.size(), 2u);
        expect_box(out.page_box(1, "/TrimBox"), {10, 10, 585, 832}, "page 1's trim on its own sheet");
        no_boxes(out, 2);
    }
    {
        SCOPED_TRACE("combine's join");
        pagetools::combine_settings s;
        s.join_hor = true;
        const auto r = pagetools::do_attach(s, pdf, {q(a), q(dir / "one_page.pdf")});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const opened out(r.output);
        // The longer file sets the count. Only sheet 1 has a page from both files; sheets 2 and 3
        // have a page beside an empty half, and they too must carry no boxes.
        ASSERT_EQ(out.pages.size(), 3u);
        for (int n = 1; n <= 3; ++n)
            no_boxes(out, n);
    }
}

// ---- RESIZE moves what of a page's own boxes lies on the page

// One page of an input, the RESIZE asked for, and the boxes the resized page must carry.
struct resize_box_case {
    const char* name;
    // Parsed as it stands; the test adds resources and contents before it writes the file.
    const char* page;    // the input page's dictionary, without contents
    bool as_bleed_pdf;
    const char* unit;
    double margin;       // on every side, in `unit`
    // Only the boxes named here are checked; others on the output page are not looked at.
    std::vector<std::pair<const char*, box>> want;
};

// 10 mm in points.
constexpr double ten_mm = 10 * 72 / 25.4;

// In the first case the 8.5 pt margin moves the trim from 36 to 44.5 and from 630 to 638.5, and
// the bleed box becomes the whole new page, 666 + 17 = 683 by 918 + 17 = 935. In the last, the
// trim is first cut to the media box, then moved by 10 mm; the bleed's lower edge at 10 lies
// inside the page, so it survives as 10 mm + 10 pt.
const resize_box_case resize_box_cases[] = {
    // A bleed PDF keeps an existing trim box, moved with the page ...
    {"bleed page with a trim box", "<< /Type /Page /MediaBox [0 0 666 918] /TrimBox [36 36 630 882] >>", true, "pt", 8.5,
     {{"/TrimBox", {44.5, 44.5, 638.5, 890.5}}, {"/BleedBox", {0, 0, 683, 935}}}},
    // ... and gives a page without one its old edge as the trim.
    {"bleed page without a trim box", "<< /Type /Page /MediaBox [0 0 666 918] >>", true, "pt", 8.5,
     {{"/TrimBox", {8.5, 8.5, 674.5, 926.5}}}},
    // Trim and bleed boxes that reach beyond the media box: margins move what of them lies on
    // the page and never take in the margins added around it.
    {"boxes beyond the media box",
     "<< /Type /Page /MediaBox [0 0 595.28 841.89] /TrimBox [-20 -20 640 900] /BleedBox [-30 10 700 860] >>", false, "mm",
     10,
     {{"/MediaBox", {0, 0, 595.28 + 2 * ten_mm, 841.89 + 2 * ten_mm}},
      {"/TrimBox", {ten_mm, ten_mm, ten_mm + 595.28, ten_mm + 841.89}},
      {"/BleedBox", {ten_mm, ten_mm + 10, ten_mm + 595.28, ten_mm + 841.89}}}},
};

TEST(KeptParts, ResizedPagesKeepWhatOfTheirBoxesLiesOnThePage)
{
    for (const resize_box_case& c : resize_box_cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        QPDF in;
        in.emptyPDF();
        QPDFObjectHandle page = QPDFObjectHandle::parse(c.page);
        page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&in, "0 0 1 rg 0 0 666 918 re f"));
        QPDFPageDocumentHelper(in).addPage(QPDFPageObjectHelper(in.makeIndirectObject(page)), false);
        const fs::path input = dir / "boxes.pdf";
        write_file(in, input);

        pagetools::resize_settings s;
        s.pdf_in = q(input);
        s.unit = c.unit;
        s.as_bleed_pdf = c.as_bleed_pdf;
        const QString margin = QString::number(c.margin);
        s.topm_text = s.bottomm_text = s.leftm_text = s.rightm_text = margin;
        // The margins are given twice: as texts in the chosen unit and as numbers in points, so 10
        // mm goes in as "10" and about 28.35. The string_view makes this a comparison of text; two
        // char pointers would compare addresses.
        s.topm = s.bottomm = s.leftm = s.rightm = std::string_view(c.unit) == "mm" ? c.margin * 72 / 25.4 : c.margin;
        engine::pdf_engine pdf;
        const auto r = pagetools::write_resize(s, pdf, {});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const opened out(r.output);
        ASSERT_EQ(out.pages.size(), 1u);
        for (const auto& [key, want] : c.want)
            expect_box(out.page_box(1, key), want, key);
    }
}

// ---- no transparency nobody asked for

// Extended graphics states in the resources of every page and of the forms they place.
int ext_gstates_of(const QString& file, bool* group = nullptr)
{
    const opened out(file);
    int count = 0;
    // A std::function, so that it can call itself for the resources of forms within forms. A form
    // placed on several pages is counted once for each of them.
    std::function<void(QPDFObjectHandle)> look = [&](QPDFObjectHandle res) {
        if (!res.isDictionary())
            return;
        if (res.getKey("/ExtGState").isDictionary())
            count += int(res.getKey("/ExtGState").getKeys().size());
        if (res.getKey("/XObject").isDictionary())
            for (auto& [name, x] : res.getKey("/XObject").ditems())
                if (x.isStream()) {
                    // The flag is only ever raised, so the caller has to start it at false.
                    if (group && x.getDict().hasKey("/Group"))
                        *group = true;
                    // A form without resources gives null here, and the check at the top of the
                    // lambda ends that branch.
                    look(x.getDict().getKey("/Resources"));
                }
    };
    for (QPDFPageObjectHelper page : out.pages) {
        if (group && page.getObjectHandle().hasKey("/Group"))
            *group = true;
        // getAttribute also finds resources inherited from the page tree; `false` asks for them
        // without making a copy on the page.
        look(page.getAttribute("/Resources", false));
    }
    return count;
}

TEST(KeptParts, OpaqueStampsAndFullOpacityAddNoTransparency)
{
    vexa_test::temp_dir dir;
    const fs::path a = make_rich_pdf(dir / "a.pdf");
    engine::pdf_engine pdf;
    {
        SCOPED_TRACE("add text, opaque fill, no outline");
        // Default settings throughout: the row relies on their fill being opaque and their outline
        // being off.
        const auto r = pagetools::write_text({}, pdf, q(a));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(ext_gstates_of(r.output), 0);
    }
    {
        SCOPED_TRACE("shapes, opaque outline, no fill");
        pagetools::shapes_settings s;
        s.p_x1 = 10;
        s.p_y1 = 10;
        s.p_x2 = 50;
        s.p_y2 = 50;
        const auto r = pagetools::write_shapes(s, pdf, q(a));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(ext_gstates_of(r.output), 0);
    }
    {
        // The chosen pages are placed under a state of full opacity, and no page becomes a
        // transparency group.
        SCOPED_TRACE("opacity 100 %");
        bool group = false;
        const auto r = pagetools::write_opacity({}, pdf, q(a));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const opened out(r.output);
        // One state for each page, no more. `group` covers the pages and the forms they place.
        EXPECT_EQ(ext_gstates_of(r.output, &group), int(out.pages.size()));
        EXPECT_FALSE(group);
        QPDFObjectHandle states = out.pages[0].getAttribute("/Resources", false).getKey("/ExtGState");
        ASSERT_TRUE(states.isDictionary());
        // The name given to the state is the writer's own choice, so the first key is taken
        // whatever it is called.
        QPDFObjectHandle g = states.getKey(*states.getKeys().begin());
        // /ca is the opacity of fills and /CA that of strokes; both must be present and exactly 1.
        EXPECT_EQ(g.getKey("/ca").getNumericValue(), 1);
        EXPECT_EQ(g.getKey("/CA").getNumericValue(), 1);
    }
    {
        SCOPED_TRACE("add text at 50 %: the fill's opacity only");
        pagetools::add_text_settings s;
        s.fill_opacity = 50;
        const auto r = pagetools::write_text(s, pdf, q(a));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const opened out(r.output);
        QPDFObjectHandle states = out.pages[0].getAttribute("/Resources", false).getKey("/ExtGState");
        ASSERT_TRUE(states.isDictionary());
        ASSERT_EQ(states.getKeys().size(), 1u);
        QPDFObjectHandle g = states.getKey(*states.getKeys().begin());
        EXPECT_NEAR(g.getKey("/ca").getNumericValue(), 0.5, 1e-6);
        // Only the fill was asked for at 50 %, so the state must leave the stroke's opacity unset,
        // not set it to 1.
        EXPECT_FALSE(g.hasKey("/CA"));
    }
}

// ---- content that many pages share is imported once

TEST(KeptParts, PagesSharingOneContentStreamShareOneForm)
{
    vexa_test::temp_dir dir;
    QPDF in;
    in.emptyPDF();
    // A single indirect stream that all 40 pages refer to. The text after the percent sign draws
    // nothing and serves as the mark to search for in the output.
    QPDFObjectHandle shared = QPDFObjectHandle::newStream(&in, "0 0 1 rg 20 20 100 100 re f % the shared drawing\n");
    QPDFObjectHandle res = in.makeIndirectObject(QPDFObjectHandle::parse("<< >>"));
    QPDFPageDocumentHelper doc(in);
    for (int i = 0; i < 40; ++i) {
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 150] >>");
        page.replaceKey("/Resources", res);
        page.replaceKey("/Contents", shared);
        doc.addPage(QPDFPageObjectHelper(in.makeIndirectObject(page)), false);
    }
    const fs::path input = dir / "shared.pdf";
    write_file(in, input);
    imposition::nup_settings s;
    s.unit = "pt";
    fidelity_test::set_texts(imposition::nup_table(), s,
                             {{"sh_wd", "420"}, {"sh_ht", "320"}, {"prt_wd", "420"}, {"prt_ht", "320"},
                              {"columns", "2"}, {"rows", "2"}});
    s.cut_marks = false;
    engine::pdf_engine pdf;
    imposition::nup_result r;
    ASSERT_TRUE(imposition::write_ups(s, pdf, {}, q(input), r)) << r.error.toStdString();
    const opened out(r.output);
    // Each input page still has a sheet of its own, so sharing the form must not reduce the output
    // to fewer sheets.
    EXPECT_EQ(out.pages.size(), 40u);
    int forms = 0;
    // Goes through every object in the file, not through the pages' resources, so a form used on
    // many sheets counts once and each further copy adds one.
    for (auto& obj : out.pdf->getAllObjects())
        if (obj.isStream() && obj.getDict().getKey("/Subtype").isNameAndEquals("/Form")) {
            // Decoded in full, since the mark cannot be found in compressed data.
            const auto data = obj.getStreamData(qpdf_dl_all);
            if (std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()).find("shared drawing") !=
                std::string::npos)
                ++forms;
        }
    // More than one means the drawing was imported again for some page; none would mean it did not
    // end up in a form at all.
    EXPECT_EQ(forms, 1);
}

// ---- contents of several streams stay as they are where each can stand alone

TEST(KeptParts, ContentStreamsThatStandAloneAreCopiedAsTheyAre)
{
    vexa_test::temp_dir dir;
    // Each part saves and restores the graphics state with q and Q and ends on a complete
    // operator, so it does not depend on the other. They are compressed here so that the exact
    // bytes are known for the comparison at the end.
    const std::string first = engine::zlib_codec::compress("q 1 0 0 rg 10 10 50 50 re f Q % first\n", 9).data;
    const std::string second = engine::zlib_codec::compress("q 0 0 1 rg 100 10 50 50 re f Q % second\n", 9).data;
    QPDF in;
    in.emptyPDF();
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 150] /Resources << >> >>");
    std::vector<QPDFObjectHandle> streams;
    for (const std::string* data : {&first, &second}) {
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&in);
        // The data is already compressed, so the filter is only declared; QPDF stores the bytes as
        // given.
        stream.replaceStreamData(*data, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
        streams.push_back(stream);
    }
    page.replaceKey("/Contents", QPDFObjectHandle::newArray(streams));
    QPDFPageDocumentHelper(in).addPage(QPDFPageObjectHelper(in.makeIndirectObject(page)), false);
    const fs::path input = dir / "two_streams.pdf";
    // By default QPDFWriter passes Flate streams through without compressing them anew, so the
    // input file holds the very bytes made above.
    write_file(in, input);
    imposition::nup_settings s;
    s.unit = "pt";
    fidelity_test::set_texts(imposition::nup_table(), s,
                             {{"sh_wd", "420"}, {"sh_ht", "320"}, {"prt_wd", "420"}, {"prt_ht", "320"},
                              {"columns", "2"}, {"rows", "2"}});
    s.cut_marks = false;
    engine::pdf_engine pdf;
    imposition::nup_result r;
    ASSERT_TRUE(imposition::write_ups(s, pdf, {}, q(input), r)) << r.error.toStdString();
    const opened out(r.output);
    int kept = 0;
    for (auto& obj : out.pdf->getAllObjects())
        if (obj.isStream()) {
            // The raw data, still compressed: streams that were joined, decoded or compressed
            // again would match neither text.
            const auto raw = obj.getRawStreamData();
            const std::string bytes(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
            kept += bytes == first || bytes == second;
        }
    // One match for each part; a further copy of either would raise the count.
    EXPECT_EQ(kept, 2);
}

// ---- percentages keep the exact product

TEST(KeptParts, ScaleByPercentageGivesTheExactProduct)
{
    vexa_test::temp_dir dir;
    const fs::path a = make_rich_pdf(dir / "a.pdf", 594, 846);
    pagetools::scale_settings s;
    s.pdf_in = q(a);
    // The size is to come from the percentages, not from fixed values, so one switch goes off as
    // the other goes on.
    s.values = false;
    s.Percentage = true;
    // The number and the text it was entered as go together and have to agree.
    s.p_width = {50.0, "50"};
    s.p_height = {50.0, "50"};
    engine::pdf_engine pdf;
    const auto r = pagetools::write_scale(s, pdf, {});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const opened out(r.output);
    // Half of 594 x 846 is exactly 297 x 423. The tolerance is tight enough to show rounding on
    // the way: 297 pt is 104.775 mm, and a whole 105 mm would give about 297.64 pt.
    expect_box(out.page_box(1, "/MediaBox"), {0, 0, 297, 423}, "the media box");
}

} // namespace
