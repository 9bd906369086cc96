// The images a page draws, listed through the forms it draws: a form drawn many times is read
// once, and a page whose forms draw each other over and over (each form drawing the next
// twice, a few hundred bytes for a quarter of a million draws), or nest deeper than forms
// are followed, is told as one whose images cannot be listed, at once. Once each draw read
// its form again (minutes and gigabytes for a file of a few kilobytes), and forms were
// followed as deep as they went.
#include "engine/optimised_images.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <string>

namespace {

// Resources naming `drawn` /N.
QPDFObjectHandle resources_naming(QPDFObjectHandle drawn)
{
    QPDFObjectHandle res = QPDFObjectHandle::parse("<< /XObject << >> >>");
    res.getKey("/XObject").replaceKey("/N", drawn);
    return res;
}

// A form of `content` that has `drawn` as /N.
QPDFObjectHandle form_drawing(QPDF& pdf, const std::string& content, QPDFObjectHandle drawn)
{
    QPDFObjectHandle form = QPDFObjectHandle::newStream(&pdf, content);
    form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 1 1]"));
    form.getDict().replaceKey("/Resources", resources_naming(drawn));
    return form;
}

// A page drawing form 1 of `levels`, each drawing the next twice and the last a one-pixel
// image twice: 2^levels draws of the image.
QPDFPageObjectHelper doubling_forms(QPDF& pdf, int levels, QPDFObjectHandle& image)
{
    pdf.emptyPDF();
    image = QPDFObjectHandle::newStream(&pdf, std::string(1, '\x80'));
    image.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(1));
    image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(1));
    image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
    image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    QPDFObjectHandle drawn = image;
    for (int k = 0; k < levels; ++k)
        drawn = form_drawing(pdf, "q /N Do Q q /N Do Q", drawn);
    QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 10 10] >>"));
    page.replaceKey("/Resources", resources_naming(drawn));
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "/N Do"));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
    return QPDFPageDocumentHelper(pdf).getAllPages().at(0);
}

TEST(EngineImagesDrawn, FormsDrawnOverAndOverAreReadOnceAndABoundlessListIsTold)
{
    struct row {
        int levels;
        bool listed; // false: more draws than a page is taken to hold
    };
    for (const row r : {row{0, true}, row{10, true}, row{16, true}, row{18, false}, row{40, false}}) {
        SCOPED_TRACE(r.levels);
        QPDF pdf;
        QPDFObjectHandle image;
        const auto drawn = engine::detail::images_drawn(doubling_forms(pdf, r.levels, image));
        ASSERT_EQ(drawn.has_value(), r.listed);
        if (!r.listed)
            continue;
        ASSERT_EQ(drawn->size(), std::size_t{1} << r.levels);
        for (const QPDFObjectHandle& d : *drawn)
            ASSERT_TRUE(d.isSameObjectAs(image));
    }
}

// A page drawing a chain of forms, each drawing the next once, the last drawing the forms of
// 2^`doubled` draws: what the walk keeps of every form counts, not only the page's list, and
// forms are followed 64 deep at most (a chain of 10,000 once ran the walk out of stack).
TEST(EngineImagesDrawn, ChainsOfFormsAreFollowedWithinBounds)
{
    struct row {
        int chain, doubled;
        bool listed;
    };
    for (const row r : {row{60, 0, true}, row{40, 15, false}, row{100, 0, false}, row{10000, 0, false}}) {
        SCOPED_TRACE(testing::Message() << r.chain << " over " << r.doubled);
        QPDF pdf;
        QPDFObjectHandle image;
        QPDFPageObjectHelper page = doubling_forms(pdf, r.doubled, image);
        QPDFObjectHandle drawn = page.getObjectHandle().getKey("/Resources").getKey("/XObject").getKey("/N");
        for (int k = 0; k < r.chain; ++k)
            drawn = form_drawing(pdf, "/N Do", drawn);
        page.getObjectHandle().getKey("/Resources").getKey("/XObject").replaceKey("/N", drawn);
        const auto listed = engine::detail::images_drawn(page);
        ASSERT_EQ(listed.has_value(), r.listed);
        if (r.listed)
            EXPECT_EQ(listed->size(), std::size_t{1} << r.doubled);
    }
}

} // namespace
