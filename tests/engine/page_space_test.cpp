// The pages Ghostscript rewrote, put back in the space of the pages they were made from; a
// page it wrote at another size than its boxes give is left as it is and named.
#include "engine/page_space.h"

#include <gtest/gtest.h>

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <string>
#include <vector>

namespace {

// A document of pages of the given dictionaries (each without /Type and /Contents), each
// drawing a small box.
void add_pages(QPDF& pdf, const std::vector<std::string>& dictionaries)
{
    pdf.emptyPDF();
    QPDFPageDocumentHelper pages(pdf);
    for (const std::string& d : dictionaries) {
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page " + d + " >>");
        page.replaceKey("/Contents", pdf.newStream("0 0 1 rg 0 0 10 10 re f"));
        pages.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
}

} // namespace

TEST(PageSpace, APageGhostscriptWroteAtAnotherSizeIsLeftAsItIsAndNamed)
{
    QPDF source, made;
    add_pages(source, {"/MediaBox [-20 30 592 822] /TrimBox [0 40 580 800]", "/MediaBox [0 0 612 792] /Rotate 90",
                       "/MediaBox [0 0 612 792] /Rotate 270"});
    add_pages(made, {"/MediaBox [0 0 612 792] /TrimBox [20 10 600 770]", "/MediaBox [0 0 792 612]",
                     "/MediaBox [0 0 612 792]"});
    const std::vector<engine::detail::page_not_placed> not_placed =
        engine::detail::put_pages_back_in_place(source, made);
    ASSERT_EQ(not_placed.size(), 1u);
    EXPECT_EQ(not_placed[0].page, 3);
    EXPECT_EQ(not_placed[0].reason, "Ghostscript wrote 612 x 792 points where the boxes give 792 x 612, so "
                                    "annotations and boxes would not lie over the drawing");
    std::vector<QPDFObjectHandle> pages = made.getAllPages();
    EXPECT_EQ(pages[0].getKey("/MediaBox").unparse(), "[ -20 30 592 822 ]");
    EXPECT_EQ(pages[0].getKey("/TrimBox").unparse(), "[ 0 40 580 800 ]");
    EXPECT_EQ(pages[1].getKey("/Rotate").unparse(), "90");
    EXPECT_TRUE(pages[1].getKey("/Contents").isArray()) << "drawn through the inverse of Ghostscript's move";
    EXPECT_EQ(pages[2].getKey("/MediaBox").unparse(), "[ 0 0 612 792 ]");
    EXPECT_FALSE(pages[2].hasKey("/Rotate"));
    EXPECT_TRUE(pages[2].getKey("/Contents").isStream()) << "left as Ghostscript wrote it";

    EXPECT_EQ(engine::detail::not_placed_warnings({{1, "a reason"}, {3, "a reason"}, {2, "another"}}, true),
              (std::vector<std::string>{
                  "Pages 1 and 3 are kept as the input has them, made grey by the program: a reason.",
                  "Page 2 is kept as the input has it, made grey by the program: another.",
              }));
}
