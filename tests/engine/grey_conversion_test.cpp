// Grey on press: spot colours and DeviceN inks made grey as their alternate prints them,
// transparency groups left to blend in the output's colours, and what cannot be made grey
// told by page.
#include <gtest/gtest.h>

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/jpx_encoder.h"
#include "engine/grey_conversion.h"

namespace {

// PANTONE 485 C, whose full tint is CMYK 0 95 100 0: grey 1 - (0.59 x 0.95 + 0.11) = 0.3295.
const std::string pantone = "[/Separation /PANTONE#20485#20C /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
                            "/C0 [0 0 0 0] /C1 [0 0.95 1 0] /N 1 >>]";

// A one-page document drawing `content` with `resources` (parsed), and `image` (a stream
// dictionary and its data) as /Im1 when given.
struct one_page {
    // Declared before `page`, because the handle refers to an object this document owns; the
    // document must outlive its use.
    QPDF pdf;
    QPDFObjectHandle page;

    // The image comes as a dictionary and its data apart, since a stream cannot be parsed from
    // text; an empty `image_dict` leaves the page without /Im1.
    one_page(const std::string& content, const std::string& resources, const std::string& image_dict = {},
             const std::string& image_data = {})
    {
        pdf.emptyPDF();
        QPDFObjectHandle r = QPDFObjectHandle::parse(resources);
        if (!image_dict.empty()) {
            QPDFObjectHandle image = pdf.newStream(image_data);
            // The keys are copied one by one into the dictionary the new stream already has, so
            // what qpdf put there itself is kept.
            for (auto [key, value] : QPDFObjectHandle::parse(image_dict).ditems())
                image.getDict().replaceKey(key, value);
            // This replaces an /XObject that `resources` may have brought, so a case cannot give
            // both its own and an image.
            r.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
            r.getKey("/XObject").replaceKey("/Im1", image);
        }
        // Made indirect so that the page in the page tree and the handle kept here are one object:
        // what the conversion changes is seen through `page`.
        page = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] >>"));
        page.replaceKey("/Resources", r);
        page.replaceKey("/Contents", pdf.newStream(content));
        // With `false` the page goes last, which in an empty document makes it page 1, the number
        // the tests look up.
        QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
    }

    // Reads the content back as one decoded string, whether the page then holds a single stream or
    // several. The buffer qpdf hands out belongs to the caller, so it is held in a unique_ptr.
    std::string content()
    {
        Pl_Buffer buffer("content");
        QPDFPageObjectHelper(page).pipeContents(&buffer);
        std::unique_ptr<Buffer> data(buffer.getBuffer());
        return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    // Meaningful only for a document built with an image; the table's checks ask for it only where
    // `image_dict` is given.
    QPDFObjectHandle image() { return page.getKey("/Resources").getKey("/XObject").getKey("/Im1"); }
};

TEST(GreyConversion, SpotColoursAndGroupsBecomeGreyAndWhatCannotIsTold)
{
    const struct {
        const char* name;
        std::string content, resources, image_dict, image_data;
        std::string content_after;    // empty: as it was
        std::string image_space;      // the picture's colour space afterwards
        std::string left;             // what is told for page 1
        // Has a default so that rows without it can leave it out. For the spot colour's samples 0
        // and 255 it holds 255 (no ink) and 0.3295 x 255 = 84.
        std::vector<int> grey{};      // where given, the picture's grey samples afterwards
    } cases[] = {
        {"fills and strokes in a spot colour", "/CS1 cs 0.5 scn 0 0 10 10 re f /CS1 CS 1 SCN 0 0 m 9 9 l S",
         "<< /ColorSpace << /CS1 " + pantone + " >> >>", "", "",
         "0.3295 g 0.6648 g 0 0 10 10 re f 0.3295 G 0.3295 G 0 0 m 9 9 l S", "", ""},
        {"the state of a spot colour ends with Q", "q /CS1 cs Q 0.5 sc 1 0 0 rg /CS1 cs 0 sc",
         "<< /ColorSpace << /CS1 " + pantone + " >> >>", "", "", "q 0.3295 g Q 0.5 sc 0.3 g 0.3295 g 1 g", "", ""},
        {"the ink None paints nothing and stays", "/CS1 cs 1 scn 0 0 10 10 re f",
         "<< /ColorSpace << /CS1 [/Separation /None /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 "
         ">>] >> >>",
         "", "", "", "", ""},
        {"a picture in a spot colour becomes a grey palette", "/Im1 Do", "<< >>",
         "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace " + pantone + " >>",
         std::string("\x00\xff", 2), "", "[ /Indexed /DeviceGray 255 ", ""},
        {"a DeviceN picture becomes grey", "/Im1 Do", "<< >>",
         "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/DeviceN [/Cyan "
         "/Spot] /DeviceCMYK null] >>",
         std::string("\xff\x00\x00\xff", 4), "", "", ""},
        {"a picture in a colour space that cannot be read is told", "/Im1 Do", "<< >>",
         "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased << /N 2 >>] >>",
         "ab", "", "", "a picture in a colour space that cannot be read cannot be made grey"},
        {"a fill in a colour space that cannot be read is told", "/CS1 cs 0.5 scn 0 0 10 10 re f",
         "<< /ColorSpace << /CS1 [/Unknown 1] >> >>", "", "", "", "", "a colour cannot be made grey"},
        {"a JPEG 2000 picture in a spot colour that cannot be read is told", "/Im1 Do", "<< >>",
         "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /Filter /JPXDecode /ColorSpace " +
             pantone + " >>",
         "not read", "", "", "a JPEG 2000 picture in spot colours cannot be read (its header cannot be read)"},
        {"a JPEG 2000 picture in a spot colour becomes grey", "/Im1 Do", "<< >>",
         "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /Filter /JPXDecode /ColorSpace " + pantone + " >>",
         vexa_test::encode_jpx({2, 1, 1, {0, 255}}).value_or(""), "", "", "", {255, 84}},
        {"a JPEG 2000 picture whose components do not fit its space is told", "/Im1 Do", "<< >>",
         "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /Filter /JPXDecode /ColorSpace /DeviceCMYK >>",
         vexa_test::encode_jpx({2, 1, 3, {255, 0, 0, 0, 0, 255}}).value_or(""), "", "",
         "a JPEG 2000 picture in colour cannot be made grey (it decodes to 3 components, its colour space takes 4 "
         "components)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        one_page doc(c.content, c.resources, c.image_dict, c.image_data);
        // The row is picked by its name, so renaming it would leave the null in place of its tint
        // transform. The function has to be a stream, which the parsed dictionary cannot contain.
        if (std::string(c.name).find("DeviceN") != std::string::npos) {
            // The tint transform as a stream: (cyan, spot) -> (cyan, 0, spot, 0).
            QPDFObjectHandle space = doc.image().getDict().getKey("/ColorSpace");
            // On the stack: c s, then c s 0, after exch c 0 s, and at last c 0 s 0, so the spot
            // ink prints as yellow.
            QPDFObjectHandle f = doc.pdf.newStream("{ 0 exch 0 }");
            for (auto [key, value] :
                 QPDFObjectHandle::parse("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>").ditems())
                f.getDict().replaceKey(key, value);
            // Item 3 of a DeviceN array is the tint transform, after the family name, the ink
            // names and the alternate space.
            space.setArrayItem(3, f);
        }
        const auto left = engine::detail::finish_grey_pages(doc.pdf, engine::detail::budget_for(1 << 20));
        std::string told;
        // A page with nothing to tell may have no entry, and `told` then stays empty. Several
        // reasons are joined without a separator, so a second, unexpected one makes the comparison
        // fail.
        if (left.count(1))
            for (const std::string& why : left.at(1))
                told += why;
        EXPECT_EQ(told, c.left);
        // The content word for word, each number to two decimals (the converter computes in
        // floats).
        const auto words = [](const std::string& text) {
            // Splitting at white space makes line breaks and the width of gaps irrelevant to the
            // comparison.
            std::istringstream in(text);
            std::string out;
            for (std::string w; in >> w;) {
                char* end = nullptr;
                const double v = std::strtod(w.c_str(), &end);
                // A word counts as a number only if strtod used it whole: 0.3295 becomes 0.33,
                // while /CS1 and scn stay as they are.
                if (end != w.c_str() && *end == '\0') {
                    char rounded[32];
                    std::snprintf(rounded, sizeof rounded, "%.2f", v);
                    w = rounded;
                }
                out += (out.empty() ? "" : " ") + w;
            }
            return out;
        };
        // A row without `content_after` expects its content unchanged, which covers pictures, the
        // ink None and the fill that is told.
        EXPECT_EQ(words(doc.content()), words(c.content_after.empty() ? c.content : c.content_after));
        // A picture that is told about is not looked at further. The others fall into three kinds:
        // samples listed in the row, the DeviceN picture, and a palette.
        if (!c.image_dict.empty() && c.left.empty()) {
            QPDFObjectHandle space = doc.image().getDict().getKey("/ColorSpace");
            if (!c.grey.empty()) {
                EXPECT_EQ(space.unparse(), "/DeviceGray");
                // Decodes through lossy filters too, so the bytes compared are plain samples
                // whatever filter the stream has after the conversion.
                const auto data = doc.image().getStreamData(qpdf_dl_all);
                // The size is asserted before the loop indexes the data. A failed ASSERT leaves
                // the whole test, so the rows after it do not run.
                ASSERT_EQ(data->getSize(), c.grey.size());
                for (std::size_t i = 0; i < c.grey.size(); ++i)
                    EXPECT_NEAR(data->getBuffer()[i], c.grey[i], 1.5) << i;
            } else if (c.image_space.empty()) {
                // Two pixels of two inks went in as four bytes, ff 00 and 00 ff; one grey byte for
                // each pixel comes out.
                EXPECT_EQ(space.unparse(), "/DeviceGray");
                const auto data = doc.image().getStreamData(qpdf_dl_all);
                // Full cyan: 1 - 0.3 = 0.7; full spot (yellow): 1 - 0.11 = 0.89.
                ASSERT_EQ(data->getSize(), 2u);
                EXPECT_NEAR(data->getBuffer()[0], 0.7 * 255, 1.5);
                EXPECT_NEAR(data->getBuffer()[1], 0.89 * 255, 1.5);
            } else {
                // Only the start of the array is compared, because the palette string after it is
                // checked by its values below.
                EXPECT_EQ(space.unparse().substr(0, c.image_space.size()), c.image_space);
                const std::string palette = space.getArrayItem(3).getStringValue();
                ASSERT_EQ(palette.size(), 256u);
                // Index 0 is no ink, hence white, and 255 the full tint, about 84. The cast
                // matters: where char is signed, 255 would read as -1.
                EXPECT_EQ(static_cast<unsigned char>(palette[0]), 255);
                EXPECT_NEAR(static_cast<unsigned char>(palette[255]), 0.3295 * 255, 1.5);
            }
        }
        QPDFObjectHandle spaces = doc.page.getKey("/Resources").getKey("/ColorSpace");
        // Checked only where the content was rewritten; the ink None and the unreadable space
        // leave /CS1 as it was.
        if (spaces.isDictionary() && c.content_after.size())
            EXPECT_EQ(spaces.getKey("/CS1").unparse(), "/DeviceGray") << "no plate of its own is left";
    }
}

// A colour space named with a "#" that starts no escape ("/CS#0", which qpdf reads with a
// NUL for the "#"), whether the content writes it so or escaped ("/CS#230"), is found among
// the resources: its colours become grey with the space.
TEST(GreyConversion, ANameWithAStrayHashFindsItsSpace)
{
    // The escape #23 stands for "#" itself, so both spellings mean the same name.
    for (const char* content : {"/CS#0 cs 1 scn 0 0 10 10 re f", "/CS#230 cs 1 scn 0 0 10 10 re f"}) {
        SCOPED_TRACE(content);
        one_page doc(content, "<< >>");
        QPDFObjectHandle spaces = QPDFObjectHandle::newDictionary();
        // The literal is split because "\00" would be read as one octal escape. The length is
        // given because the NUL would otherwise end the string: "/", "C", "S", NUL and "0" make 5.
        const std::string key("/CS\0" "0", 5);
        spaces.replaceKey(key, QPDFObjectHandle::parse(pantone));
        // The handle and the page's resources share one dictionary, so the check through `spaces`
        // below sees what the conversion did.
        doc.page.getKey("/Resources").replaceKey("/ColorSpace", spaces);
        EXPECT_TRUE(engine::detail::finish_grey_pages(doc.pdf, engine::detail::budget_for(1 << 20)).empty());
        // The 17 characters are two settings of 8 and the space between them: one from cs, which
        // starts at full tint, and one from 1 scn. Here the digits are compared unrounded.
        EXPECT_EQ(doc.content().substr(0, 17), "0.3295 g 0.3295 g");
        EXPECT_EQ(spaces.getKey(key).unparse(), "/DeviceGray");
    }
}

// A group that blends in a colour space of its own (even grey) prints grey ink on every
// process plate: the page's and a form's group lose their space; a soft mask's measures
// in grey, its backdrop given in grey.
TEST(GreyConversion, GroupsBlendInTheOutputsColours)
{
    // The mask and the form are streams, so they are made in the document and hung into the parsed
    // resources afterwards.
    one_page doc("/GS1 gs /Fm1 Do",
                 "<< /ExtGState << /GS1 << /SMask << /S /Luminosity /BC [1 0 0] >> >> >> >>");
    QPDFObjectHandle mask = doc.pdf.newStream("1 g 0 0 100 100 re f");
    for (auto [key, value] : QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << "
                                                     "/S /Transparency /CS /DeviceRGB >> >>")
                                 .ditems())
        mask.getDict().replaceKey(key, value);
    doc.page.getKey("/Resources").getKey("/ExtGState").getKey("/GS1").getKey("/SMask").replaceKey("/G", mask);
    QPDFObjectHandle form = doc.pdf.newStream("0 g 0 0 10 10 re f");
    for (auto [key, value] : QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << "
                                                     "/S /Transparency /CS /DeviceGray /I true >> >>")
                                 .ditems())
        form.getDict().replaceKey(key, value);
    doc.page.getKey("/Resources").replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    doc.page.getKey("/Resources").getKey("/XObject").replaceKey("/Fm1", form);
    doc.page.replaceKey("/Group", QPDFObjectHandle::parse("<< /S /Transparency /CS /DeviceRGB /I true >>"));
    EXPECT_TRUE(engine::detail::finish_grey_pages(doc.pdf, engine::detail::budget_for(1 << 20)).empty());
    // qpdf writes dictionary keys in sorted order, so /I comes before /S. The whole text is
    // compared to show that only /CS went and the isolation flag stayed.
    EXPECT_EQ(doc.page.getKey("/Group").unparse(), "<< /I true /S /Transparency >>");
    EXPECT_EQ(form.getDict().getKey("/Group").unparse(), "<< /I true /S /Transparency >>");
    // A luminosity mask is computed in its group's colour space, so this group keeps a /CS, now
    // grey.
    EXPECT_EQ(mask.getDict().getKey("/Group").getKey("/CS").unparse(), "/DeviceGray");
    // Red 1 0 0 weighs 0.3 x 1 = 0.3, and the array shrinks from three numbers to one to fit the
    // mask's grey space.
    EXPECT_EQ(doc.page.getKey("/Resources").getKey("/ExtGState").getKey("/GS1").getKey("/SMask").getKey("/BC").unparse(),
              "[ 0.3 ]");
}

} // namespace
