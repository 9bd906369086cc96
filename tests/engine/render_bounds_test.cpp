// The bounds of a page render: its memory, its time and the caller's stop; JBIG2 pictures
// that claim more than can be drawn are refused before they are decoded.
#include "engine/render.h"
#include "media_test_fixtures.h"
#include "common/damaged_pdfs.h"
#include "common/test_support.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using engine::page_renderer;
using engine::pixel_format;

namespace {

// zlib data of `text` (Qt's compression with its four-byte length taken off).
std::string flate(const std::string& text)
{
    // A FlateDecode stream is bare zlib data; with Qt's length left in front, a reader would take
    // those four bytes for the zlib header and fail.
    return qCompress(QByteArray::fromStdString(text), 9).mid(4).toStdString();
}

// One page of 200 x 200 points drawing `content` (Flate-coded), with `resources`.
std::string page_of(const std::string& content, const std::string& resources = "<< >>",
                    const std::vector<std::string>& more = {})
{
    const std::string data = flate(content);
    // The place in this list is the object number the references count on: catalog 1, page tree 2,
    // page 3, content 4. The first entry of `more` is therefore object 5, which is how
    // large_picture_page names its picture. An object put in before the end shifts every number
    // after it.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources + " /Contents 4 0 R >>",
        "<< /Length " + std::to_string(data.size()) + " /Filter /FlateDecode >>\nstream\n" + data + "\nendstream"};
    objects.insert(objects.end(), more.begin(), more.end());
    return vexa_test::classic_pdf(objects);
}

// A page drawing a grey picture of `side` x `side` pixels that is all black, Flate-coded.
std::string large_picture_page(int side)
{
    // The cast comes before the product, so it is worked out in std::size_t; as int it would
    // overflow from a side of 46,341. A zero byte is black in 8-bit DeviceGray, and a run of zeros
    // packs very small, so the file stays tiny while its decoded picture is large.
    const std::string pixels = flate(std::string(static_cast<std::size_t>(side) * side, '\0'));
    // An image fills the unit square, so the matrix 200 0 0 200 stretches it over the whole 200 x
    // 200 page.
    return page_of("q 200 0 0 200 0 0 cm /Im Do Q", "<< /XObject << /Im 5 0 R >> >>",
                   {"<< /Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " +
                    std::to_string(side) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " +
                    std::to_string(pixels.size()) + " /Filter /FlateDecode >>\nstream\n" + pixels + "\nendstream"});
}

} // namespace

TEST(RenderBounds, APageNeedingMoreMemoryThanItsBoundFailsWithTheReasonAndAWithinOneIsDrawn)
{
    // 6,000 x 6,000 grey pixels drawn at their own size: 36 MB decoded.
    const std::string pdf = large_picture_page(6000);
    struct row {
        std::size_t memory;
        bool drawn;
    };
    // 32 << 20 is 33,554,432 bytes, less than the 36,000,000 bytes of the decoded picture alone,
    // so the first row must fail. The second row draws the same file under the default bound,
    // which shows that the file itself is sound.
    const row rows[] = {{std::size_t{32} << 20, false}, {engine::default_render_memory, true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.memory);
        // Each row has a renderer of its own, so neither the bound nor the error of the first row
        // reaches the second.
        page_renderer renderer;
        renderer.set_bounds(r.memory, engine::default_render_seconds);
        ASSERT_TRUE(renderer.open_memory(pdf)) << renderer.last_error();
        // 200 points at 2160 dpi are 200 / 72 * 2160 = 6000 pixels, one output pixel for each
        // pixel of the picture.
        const auto picture = renderer.render(1, 2160, pixel_format::gray);
        EXPECT_EQ(picture.has_value(), r.drawn) << renderer.last_error();
        // bound_met tells a page given up at a limit from one that failed for another reason, so
        // it must be false once the page is drawn.
        EXPECT_EQ(renderer.bound_met(), !r.drawn);
        if (picture) {
            // The middle of the 6000 x 6000 output; blank paper would be near 255 here, the
            // picture is near 0.
            EXPECT_LT(picture->at(3000, 3000)[0], 10) << "the picture is drawn";
        } else {
            EXPECT_NE(renderer.last_error().find("needs more than the 32 MB of memory"), std::string::npos)
                << renderer.last_error();
        }
    }
}

TEST(RenderBounds, JbigPicturesClaimingMoreThanCanBeDrawnAreRefusedBeforeTheyAreDecoded)
{
    struct row {
        const char* name;
        std::string pdf;
        const char* reason; // null: drawn
    };
    // Bounded to 64 MB, a JBIG2 bitmap of 20,000 x 20,000 pixels (400 million, some seconds
    // to decode) is refused at once; one of 400 x 400 is drawn. A content stream coded as
    // JBIG2 is no content.
    const row rows[] = {
        {"a small JBIG2 picture", vexa_test::jbig2_page(400, 400, false), nullptr},
        {"a JBIG2 picture of 400 million pixels", vexa_test::jbig2_page(20000, 20000, false),
         "a JBIG2 picture on the page claims 400 million pixels, more than can be drawn (at most 67 million)"},
        {"a JBIG2 content stream", vexa_test::jbig2_page(400, 400, true),
         "the page's content is coded as a JBIG2 picture"},
        {"a JBIG2 content stream of 10 billion pixels", vexa_test::jbig2_page(100000, 100000, true),
         "the page's content is coded as a JBIG2 picture"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        page_renderer renderer;
        // 64 << 20 is 67,108,864, the 67 million the refusal names. 20,000 x 20,000 = 400 million
        // lies above it and 400 x 400 = 160,000 far below.
        renderer.set_bounds(std::size_t{64} << 20, engine::default_render_seconds);
        // Opening succeeds for every row, refused ones too: the refusal belongs to the render of
        // the page.
        ASSERT_TRUE(renderer.open_memory(r.pdf)) << renderer.last_error();
        const auto picture = renderer.render(1, 72, pixel_format::gray);
        if (!r.reason) {
            EXPECT_TRUE(picture) << renderer.last_error();
            continue;
        }
        EXPECT_FALSE(picture);
        EXPECT_NE(renderer.last_error().find(r.reason), std::string::npos) << renderer.last_error();
        // Reading the text is a separate path from drawing, asked for here over the whole page
        // after the render was refused.
        const auto text = renderer.text_in(1, 0, 0, 200, 200);
        // The row's name decides what is expected: a name with "content" in it must give no text,
        // another must give a value even though its picture was refused. Renaming a row can
        // therefore change what it checks.
        EXPECT_EQ(text.has_value(), std::string(r.name).find("content") == std::string::npos)
            << "the text of a page so coded is not read either";
    }
}

TEST(RenderBounds, AStopOrTheTimeLimitEndsAPageMidwayAndItIsNotGivenAsDrawn)
{
    const std::string pdf = vexa_test::endless_page();
    // The stop answers true from its third question on (the render has begun by then): the
    // page, minutes of work, ends at once. The time limit ends it as well.
    struct row {
        const char* name;
        // The stopped row passes 0 here and must still end with "stopped" as its reason, not with
        // the time.
        double seconds;
        bool stopping;
        const char* reason;
    };
    const row rows[] = {
        {"stopped", 0, true, "stopped"},
        {"out of time", 2, false, "the page took more than 2 seconds to draw and was stopped"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Declared before the renderer, so it is destroyed after it: the stop function handed over
        // below holds a reference to this counter.
        std::atomic<int> asked{0};
        page_renderer renderer;
        // The counter gives 1 and 2, which answer false, then 3, which answers true. The lambda is
        // wrapped in std::function by hand because a capturing lambda and nullptr have no common
        // type for the conditional.
        renderer.set_bounds(engine::default_render_memory, r.seconds,
                            r.stopping ? std::function<bool()>([&asked] { return ++asked > 2; }) : nullptr);
        ASSERT_TRUE(renderer.open_memory(pdf)) << renderer.last_error();
        const auto picture = renderer.render(1, 300, pixel_format::rgb);
        EXPECT_FALSE(picture);
        // The whole message is compared, not a part of it, so the page number and the reason must
        // both be exact.
        EXPECT_EQ(renderer.last_error(), std::string("cannot render page 1: ") + r.reason);
        // A caller's stop counts as a bound met just as the time limit does.
        EXPECT_TRUE(renderer.bound_met());
        if (r.stopping)
            EXPECT_GT(asked.load(), 2) << "asked while the page was drawn";
    }
}

TEST(RenderBounds, PagesToJpegStopMidPageAndLeaveNoFile)
{
    vexa_test::temp_dir dir;
    media_test::write_bytes(dir / "endless.pdf", vexa_test::endless_page());
    std::atomic<int> asked{0};
    // The stop answers true from its fourth question on. The same 300 dpi and endless page are
    // used as above, but through the call that reads a file and writes the picture to disk.
    const auto results = engine::render_pages_to_jpeg(
        dir / "endless.pdf", {{1, dir / "endless_1.jpg"}}, 300, pixel_format::rgb, 85, 1, {},
        [&asked] { return ++asked > 3; });
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].ok);
    // begun with ok false marks a page that was started and cut off, as opposed to one that was
    // never reached.
    EXPECT_TRUE(results[0].begun);
    EXPECT_TRUE(results[0].bound_met);
    EXPECT_EQ(results[0].error, "cannot render page 1: stopped");
    // Nothing may stand under the output's name, or a half-drawn page could be taken for a
    // finished one.
    EXPECT_FALSE(std::filesystem::exists(dir / "endless_1.jpg"));
}

TEST(RenderBounds, ContentTheRendererCannotDrawIsToldAndTheRestOfThePageIsDrawn)
{
    using vexa_test::lossy_content;
    struct row {
        const char* name;
        lossy_content kind;
        const char* told; // null: drawn whole
    };
    // One text serves two rows: the image is reported alike whether the page draws it or a form on
    // the page does. 70,000 is over the 65,536 limit on one side only, which is enough.
    const char* too_large = "an image of 70000 x 1 pixels is larger than can be drawn (at most 65536 pixels a side)";
    const row rows[] = {
        {"a sound image", lossy_content::none, nullptr},
        {"an image too wide", lossy_content::oversized_image, too_large},
        {"an image too wide in a form", lossy_content::oversized_in_form, too_large},
        {"damaged Flate data", lossy_content::damaged_flate, "an image's data ends before the image does"},
        {"Flate data cut short", lossy_content::cut_flate, "an image's data ends before the image does"},
        {"no JPEG in DCT data", lossy_content::damaged_jpeg, "an image could not be decoded (jpeg error"},
        {"an unknown filter", lossy_content::unknown_filter,
         "a stream is coded by a filter that cannot be read (unknown filter name (SquareDecode))"},
        {"a shading without its function", lossy_content::broken_shading, "a shading could not be drawn"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        page_renderer renderer;
        ASSERT_TRUE(renderer.open_memory(vexa_test::lossy_page(r.kind))) << renderer.last_error();
        // Told at every render of the page, not only the first.
        for (int pass = 0; pass < 2; ++pass) {
            const auto picture = renderer.render(1, 72, pixel_format::rgb);
            // Lost content does not fail the render: a picture comes back, and drawn_in_part
            // carries what is missing from it.
            ASSERT_TRUE(picture) << renderer.last_error();
            // At 72 dpi a pixel is a point. This one must be blue in every row, so a page given up
            // at the bad content would show here.
            const std::uint8_t* square = picture->at(10, 190);
            EXPECT_TRUE(square[0] < 30 && square[1] < 30 && square[2] > 220) << "the rest of the page is drawn";
            if (r.told) {
                EXPECT_NE(renderer.drawn_in_part().find(r.told), std::string::npos) << renderer.drawn_in_part();
            } else {
                // Empty means drawn whole, so any text at all on the sound page is a failure.
                EXPECT_EQ(renderer.drawn_in_part(), "");
            }
        }
    }
}
