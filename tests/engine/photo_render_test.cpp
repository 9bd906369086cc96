// Photographs drawn smaller than stored, decoded at a reduced DCT scale and brought to their
// drawn size by an area average (page_renderer::set_photos_at_size): the page renders at
// the same size as MuPDF's own decoding and scaling gives it and matches it within the
// photo's JPEG noise, for every placement; pictures this path leaves to MuPDF render
// exactly as before.
#include "engine/picture.h"
#include "engine/render.h"
#include "common/photo_pixels.h"
#include "media_test_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::page_renderer;
using engine::pixel_format;
using engine::raster;

namespace {

struct placed_photo {
    std::string jpeg;                 // the stream's bytes
    int width = 0, height = 0;        // as the image dictionary gives them
    std::string space = "/DeviceRGB"; // its /ColorSpace
    std::string extra;                // more of its dictionary ("/Decode [...]")
    bool soft_mask = false;           // an /SMask of its size
};

// One page of `width` x `height` pt whose content draws image /Im0 by `content`.
std::string page_with(const placed_photo& p, double width, double height, const std::string& content)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
    image.replaceStreamData(p.jpeg, QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(p.width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(p.height));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::parse(p.space));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    if (!p.extra.empty()) {
        QPDFObjectHandle more = QPDFObjectHandle::parse("<< " + p.extra + " >>");
        for (const auto& key : more.getKeys())
            dict.replaceKey(key, more.getKey(key));
    }
    if (p.soft_mask) {
        std::string alpha(static_cast<std::size_t>(p.width) * p.height, '\x80');
        QPDFObjectHandle mask = QPDFObjectHandle::newStream(&pdf, alpha);
        mask.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        mask.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        mask.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(p.width));
        mask.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(p.height));
        mask.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
        mask.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        dict.replaceKey("/SMask", mask);
    }
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " + std::to_string(width) + " " +
                                                    std::to_string(height) + "] >>");
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im0", image);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    return media_test::written(pdf);
}

raster render(const std::string& pdf, bool at_size, double dpi, pixel_format format = pixel_format::rgb)
{
    page_renderer renderer;
    renderer.set_photos_at_size(at_size);
    EXPECT_TRUE(renderer.open_memory(pdf)) << renderer.last_error();
    auto page = renderer.render(1, dpi, format);
    EXPECT_TRUE(page) << renderer.last_error();
    return page.value_or(raster{});
}

// A photo of `channels` samples a pixel (1 grey, 3 RGB, 4 CMYK) as a JPEG at quality 92.
placed_photo photo_of(int width, int height, int channels = 3)
{
    placed_photo p;
    p.jpeg = engine::encode_jpeg(vexa_test::photo_pixels(width, height, channels), 92, nullptr).value();
    p.width = width;
    p.height = height;
    p.space = channels == 1 ? "/DeviceGray" : channels == 4 ? "/DeviceCMYK" : "/DeviceRGB";
    return p;
}

} // namespace

// Drawn smaller than stored: the same pixel size as MuPDF's own scaling and a render within
// the JPEG's noise (a photo at quality 92 differs from its own pixels by about 40 dB; over
// these pages the two renders are 50 to 70 dB apart).
TEST(PhotosAtSize, MatchMuPdfsOwnScalingWherePhotosAreDrawnSmaller)
{
    const placed_photo rgb = photo_of(1200, 800);
    const placed_photo gray = photo_of(900, 600, 1);
    const struct {
        const char* name;
        const placed_photo& photo;
        const char* content;
        pixel_format format;
    } cases[] = {
        // 1200 px into 250 pt at 150 dpi (521 px): decoded at 4/8, averaged down.
        {"two fifths", rgb, "q 250 0 0 166.667 20 30 cm /Im0 Do Q", pixel_format::rgb},
        // Into 400 pt (833 px): decoded at 6/8.
        {"two thirds", rgb, "q 400 0 0 266.667 10 10 cm /Im0 Do Q", pixel_format::rgb},
        // Far smaller (MuPDF decodes it at a power-of-two fraction too).
        {"a tenth", rgb, "q 57.6 0 0 38.4 100 100 cm /Im0 Do Q", pixel_format::rgb},
        // A quarter turn, and mirrored.
        {"turned", rgb, "q 0 300 -200 0 300 20 cm /Im0 Do Q", pixel_format::rgb},
        {"mirrored", rgb, "q -300 0 0 200 320 20 cm /Im0 Do Q", pixel_format::rgb},
        // Not at a whole point: the grid fitting of the edges is MuPDF's.
        {"off the grid", rgb, "q 333.3 0 0 222.2 10.37 20.71 cm /Im0 Do Q", pixel_format::rgb},
        {"grey", gray, "q 300 0 0 200 20 20 cm /Im0 Do Q", pixel_format::rgb},
        {"grey page", gray, "q 300 0 0 200 20 20 cm /Im0 Do Q", pixel_format::gray},
        {"cmyk page", rgb, "q 300 0 0 200 20 20 cm /Im0 Do Q", pixel_format::cmyk},
        // Twice on the page: the second is the first, brought to size once.
        {"twice", rgb, "q 200 0 0 133.333 10 10 cm /Im0 Do Q q 200 0 0 133.333 210 160 cm /Im0 Do Q",
         pixel_format::rgb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = page_with(c.photo, 420, 320, c.content);
        const raster theirs = render(pdf, false, 150, c.format);
        const raster ours = render(pdf, true, 150, c.format);
        ASSERT_EQ(ours.width, theirs.width);
        ASSERT_EQ(ours.height, theirs.height);
        ASSERT_EQ(ours.channels, theirs.channels);
        const vexa_test::likeness l = vexa_test::compare_pixels(ours, theirs);
        EXPECT_GE(l.psnr, 45.0);
        EXPECT_LE(l.mean, 1.0);
        // Not MuPDF's own path after all: the two scalers differ somewhere.
        EXPECT_LT(l.psnr, INFINITY);
    }
}

// What this path leaves to MuPDF renders exactly as before: a picture drawn at or above its
// size, one mostly off the page, CMYK, a /Decode array, a soft mask, damaged data, a
// dictionary whose size is not the JPEG's.
TEST(PhotosAtSize, LeaveOtherPicturesToMuPdf)
{
    const placed_photo rgb = photo_of(600, 400);
    const placed_photo cmyk = photo_of(600, 400, 4);
    placed_photo inverted = rgb;
    inverted.extra = "/Decode [1 0 1 0 1 0]";
    placed_photo masked = rgb;
    masked.soft_mask = true;
    placed_photo cut = rgb;
    cut.jpeg.resize(cut.jpeg.size() / 2);
    placed_photo claimed = rgb;
    claimed.width = 500; // the JPEG holds 600 x 400
    const struct {
        const char* name;
        const placed_photo& photo;
        const char* content;
    } cases[] = {
        {"at its size", rgb, "q 288 0 0 192 10 10 cm /Im0 Do Q"}, // 600 px at 150 dpi
        {"larger", rgb, "q 400 0 0 266.667 10 10 cm /Im0 Do Q"},
        {"mostly off the page", rgb, "q 200 0 0 133.333 350 250 cm /Im0 Do Q"},
        {"cmyk", cmyk, "q 200 0 0 133.333 10 10 cm /Im0 Do Q"},
        {"decode array", inverted, "q 200 0 0 133.333 10 10 cm /Im0 Do Q"},
        {"soft mask", masked, "q 200 0 0 133.333 10 10 cm /Im0 Do Q"},
        {"cut short", cut, "q 200 0 0 133.333 10 10 cm /Im0 Do Q"},
        {"another size", claimed, "q 200 0 0 133.333 10 10 cm /Im0 Do Q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = page_with(c.photo, 420, 320, c.content);
        const raster theirs = render(pdf, false, 150);
        const raster ours = render(pdf, true, 150);
        EXPECT_EQ(ours.width, theirs.width);
        EXPECT_EQ(ours.height, theirs.height);
        EXPECT_TRUE(ours.pixels == theirs.pixels);
    }
}

// A renderer keeps the photos it brought to size for the pages that show them again: the
// same page rendered twice gives the same pixels, and so does a renderer of its own.
TEST(PhotosAtSize, APhotoShownAgainRendersTheSame)
{
    const std::string pdf = page_with(photo_of(1200, 800), 420, 320, "q 300 0 0 200 20 20 cm /Im0 Do Q");
    page_renderer renderer;
    renderer.set_photos_at_size(true);
    ASSERT_TRUE(renderer.open_memory(pdf));
    const auto first = renderer.render(1, 150);
    const auto again = renderer.render(1, 150);
    ASSERT_TRUE(first && again);
    EXPECT_TRUE(first->pixels == again->pixels);
    EXPECT_TRUE(render(pdf, true, 150).pixels == first->pixels);
    // At another resolution it is brought to that size afresh.
    const auto larger = renderer.render(1, 200);
    ASSERT_TRUE(larger);
    EXPECT_EQ(larger->width, engine::pixels_for(420, 200));
    EXPECT_GE(vexa_test::compare_pixels(*larger, render(pdf, false, 200)).psnr, 45.0);
}

// The PDF to JPEG pool: one worker per usable core while the budget holds them all, fewer
// for large pages, never none.
TEST(PhotosAtSize, JpegWorkersAreBoundedByMemoryAsWellAsCores)
{
    const double mib = 1024.0 * 1024.0;
    const double a4_150dpi = 1240.0 * 1754 * 3; // 6.2 MiB
    const struct {
        double page_bytes;
        int cores;
        double budget;
        int workers;
    } cases[] = {
        {a4_150dpi, 4, 300 * mib, 4},
        {a4_150dpi, 16, 300 * mib, 10},  // 28.5 MiB a worker
        {a4_150dpi, 64, 300 * mib, 10},  // whatever the CPU count
        {100 * mib, 16, 300 * mib, 1},   // A4 at 600 dpi in CMYK
        {400 * mib, 16, 300 * mib, 1},   // larger than the budget: one, still
        {0, 8, 300 * mib, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page_bytes);
        EXPECT_EQ(engine::jpeg_workers(c.page_bytes, c.cores, c.budget), c.workers);
    }
}
