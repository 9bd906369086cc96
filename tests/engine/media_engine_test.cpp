// The engine's images, page rendering, JPEG pages and optimising, on output documents.
#include "common/test_support.h"
#include "engine/awkward_photo_fixtures.h"
#include "engine/jpeg_markers.h"
#include "engine/optimiser.h"
#include "engine/pdf_engine.h"
#include "engine/picture.h"
#include "engine/render.h"
#include "media_test_fixtures.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <sstream>

using engine::pdf_engine;
using engine::pixel_format;
using engine::raster;

namespace {

// w x h pixels in `channels`, the top half in `top`, the bottom half in `bottom`.
raster halves(int w, int h, std::vector<std::uint8_t> top, std::vector<std::uint8_t> bottom)
{
    raster r{w, h, static_cast<int>(top.size()), {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (auto v : (y < h / 2 ? top : bottom))
                r.pixels.push_back(v);
    return r;
}

std::string encoded(const raster& r, const char* format)
{
    engine::picture p;
    EXPECT_TRUE(p.from_raster(r));
    p.set_quality(95);
    const auto bytes = p.encode(format);
    EXPECT_TRUE(bytes) << p.last_error();
    return bytes ? *bytes : std::string();
}

std::span<const std::uint8_t> span_of(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A 200 x 100 pt page in a new in-memory document.
void start_page(pdf_engine& pdf)
{
    ASSERT_TRUE(pdf.create_document());
    pdf.append_page();
    pdf.set_page_width(200);
    pdf.set_page_height(100);
}

::testing::AssertionResult near(const raster& r, int x, int y, std::vector<int> expected, int tolerance = 8)
{
    const auto* p = r.at(x, y);
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (std::abs(p[i] - expected[i]) > tolerance) {
            std::ostringstream text;
            for (int c = 0; c < r.channels; ++c)
                text << int(p[c]) << ' ';
            return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << text.str();
        }
    return ::testing::AssertionSuccess();
}

// The one image drawn on the written document's pages.
QPDFObjectHandle only_image(pdf_engine& pdf, std::shared_ptr<QPDF>& keep)
{
    std::string bytes;
    EXPECT_TRUE(pdf.save_to_memory(bytes)) << pdf.last_error();
    static std::vector<std::shared_ptr<std::string>> alive; // QPDF reads from it lazily
    alive.push_back(std::make_shared<std::string>(bytes));
    keep = std::make_shared<QPDF>();
    keep->processMemoryFile("out.pdf", alive.back()->data(), alive.back()->size());
    QPDFObjectHandle found;
    int count = 0;
    for (auto& page : QPDFPageDocumentHelper(*keep).getAllPages())
        for (auto& [name, image] : page.getImages()) {
            found = image;
            ++count;
        }
    EXPECT_EQ(count, 1);
    return found;
}

} // namespace

TEST(MediaEngine, JpegPassesThroughTopRowUp)
{
    struct jpeg_case {
        std::vector<std::uint8_t> top, bottom;
        const char* space;
        bool decode_inverted;
        std::vector<int> top_rgb, bottom_rgb;
    };
    const jpeg_case cases[] = {
        {{255, 0, 0}, {0, 0, 255}, "/DeviceRGB", false, {255, 0, 0}, {0, 0, 255}},
        {{40}, {220}, "/DeviceGray", false, {40, 40, 40}, {220, 220, 220}},
        // CMYK: magenta + yellow (red) over cyan. Written Adobe-inverted, so it needs /Decode.
        {{0, 255, 255, 0}, {255, 0, 0, 0}, "/DeviceCMYK", true, {246, 14, 18}, {0, 215, 247}},
    };
    for (const auto& c : cases) {
        pdf_engine pdf;
        start_page(pdf);
        const std::string jpeg = encoded(halves(40, 40, c.top, c.bottom), "JPEG");
        EXPECT_GE(pdf.insert_image(100, 0, 100, 100, span_of(jpeg)), 0) << pdf.last_error();

        std::shared_ptr<QPDF> keep;
        auto image = only_image(pdf, keep);
        ASSERT_TRUE(image.isStream());
        auto dict = image.getDict();
        EXPECT_TRUE(dict.getKey("/Filter").isNameAndEquals("/DCTDecode"));
        EXPECT_TRUE(dict.getKey("/ColorSpace").isNameAndEquals(c.space));
        EXPECT_EQ(dict.getKey("/Decode").isArray(), c.decode_inverted);
        const auto raw = image.getRawStreamData();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()), jpeg)
            << "the JPEG is copied byte for byte";

        const auto page = pdf.render_page(1, 72);
        ASSERT_TRUE(page) << pdf.last_error();
        // CMYK to RGB may go through colour profiles or not: red and cyan either way.
        const int tolerance = c.decode_inverted ? 45 : 8;
        EXPECT_TRUE(near(*page, 150, 25, c.top_rgb, tolerance)) << c.space; // top row at the top
        EXPECT_TRUE(near(*page, 150, 75, c.bottom_rgb, tolerance)) << c.space;
        EXPECT_TRUE(near(*page, 50, 50, {255, 255, 255}));
    }
}

// PDF's DCT filter reads Huffman-coded JPEGs only: an arithmetic-coded one is coded again,
// from memory or from its file, and shows the same picture.
TEST(MediaEngine, ArithmeticCodedJpegIsCodedAgain)
{
    vexa_test::temp_dir dir;
    const raster source = halves(40, 40, {255, 0, 0}, {0, 0, 255});
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "sequential");
        const std::string jpeg = awkward::jpeg(source, {.progressive = progressive, .arithmetic = true});
        ASSERT_TRUE(engine::jpeg_markers::scan(jpeg.data(), jpeg.size()).arithmetic);
        photo_test::write(dir / "arithmetic.jpg", jpeg);
        for (const bool from_file : {false, true}) {
            pdf_engine pdf;
            start_page(pdf);
            const int placed = from_file ? pdf.insert_image(100, 0, 100, 100, dir / "arithmetic.jpg")
                                         : pdf.insert_image(100, 0, 100, 100, span_of(jpeg));
            ASSERT_GE(placed, 0) << pdf.last_error();
            std::shared_ptr<QPDF> keep;
            auto image = only_image(pdf, keep);
            ASSERT_TRUE(image.isStream());
            EXPECT_TRUE(image.getDict().getKey("/Filter").isNameAndEquals("/DCTDecode"));
            const auto raw = image.getRawStreamData();
            const auto head = engine::jpeg_markers::scan(raw->getBuffer(), raw->getSize());
            EXPECT_TRUE(head.frame);
            EXPECT_FALSE(head.arithmetic);
            const auto page = pdf.render_page(1, 72);
            ASSERT_TRUE(page) << pdf.last_error();
            EXPECT_TRUE(near(*page, 150, 25, {255, 0, 0}, 12));
            EXPECT_TRUE(near(*page, 150, 75, {0, 0, 255}, 12));
        }
    }
}

TEST(MediaEngine, OtherImagesAreFlateWithAlphaAsSoftMask)
{
    pdf_engine pdf;
    start_page(pdf);
    pdf.set_fill_color({0.0, 1.0, 0.0});
    pdf.rectangle(0, 0, 200, 100, engine::paint::fill);
    // 2 x 1 pixels: opaque red on the left, half-transparent blue on the right.
    EXPECT_GE(pdf.insert_image(0, 0, 200, 100, span_of(media_test::rgba_png())), 0) << pdf.last_error();
    std::shared_ptr<QPDF> keep;
    auto image = only_image(pdf, keep);
    auto dict = image.getDict();
    EXPECT_TRUE(dict.getKey("/Filter").isNameAndEquals("/FlateDecode"));
    EXPECT_TRUE(dict.getKey("/ColorSpace").isNameAndEquals("/DeviceRGB"));
    ASSERT_TRUE(dict.getKey("/SMask").isStream());
    EXPECT_TRUE(dict.getKey("/SMask").getDict().getKey("/ColorSpace").isNameAndEquals("/DeviceGray"));

    const auto page = pdf.render_page(1, 72);
    ASSERT_TRUE(page);
    EXPECT_TRUE(near(*page, 20, 50, {255, 0, 0}));
    EXPECT_TRUE(near(*page, 180, 50, {0, 128, 127}, 12)); // blue half over green

    // A grey PNG stays grey; without alpha there is no mask.
    pdf_engine grey;
    start_page(grey);
    EXPECT_GE(grey.insert_image(0, 0, 200, 100, span_of(encoded(halves(4, 4, {30}, {200}), "PNG"))), 0);
    auto grey_image = only_image(grey, keep);
    EXPECT_TRUE(grey_image.getDict().getKey("/ColorSpace").isNameAndEquals("/DeviceGray"));
    EXPECT_TRUE(grey_image.getDict().getKey("/SMask").isNull());

    // A CMYK TIFF keeps its inks.
    pdf_engine cmyk;
    start_page(cmyk);
    EXPECT_GE(cmyk.insert_image(0, 0, 200, 100, span_of(encoded(halves(4, 4, {0, 0, 0, 255}, {255, 0, 0, 0}), "TIFF"))),
              0);
    auto cmyk_image = only_image(cmyk, keep);
    EXPECT_TRUE(cmyk_image.getDict().getKey("/ColorSpace").isNameAndEquals("/DeviceCMYK"));
    EXPECT_TRUE(cmyk_image.getDict().getKey("/Decode").isNull());
    const auto inks = cmyk.render_page(1, 72);
    ASSERT_TRUE(inks);
    EXPECT_LT(inks->at(100, 20)[0], 60);  // black on top
    EXPECT_GT(inks->at(100, 80)[2], 200); // cyan below
}

TEST(MediaEngine, PolicyAndRepeatedImages)
{
    vexa_test::temp_dir dir;
    const std::string png = encoded(halves(400, 400, {255, 0, 0}, {0, 0, 255}), "PNG");
    media_test::write_bytes(dir / "photo.png", png);

    pdf_engine pdf;
    start_page(pdf);
    const int first = pdf.insert_image(0, 0, 50, 50, dir / "photo.png");
    const int again = pdf.insert_image(60, 0, 50, 50, dir / "photo.png");
    EXPECT_GE(first, 0) << pdf.last_error();
    EXPECT_EQ(first, again); // one image object, drawn twice
    std::shared_ptr<QPDF> keep;
    EXPECT_EQ(only_image(pdf, keep).getDict().getKey("/Width").getIntValue(), 400);

    // At most 72 dpi where placed, recompressed as JPEG.
    pdf_engine low;
    start_page(low);
    low.set_image_policy({true, 80, 72, true});
    EXPECT_GE(low.insert_image(0, 0, 50, 50, dir / "photo.png"), 0) << low.last_error();
    auto image = only_image(low, keep);
    EXPECT_EQ(image.getDict().getKey("/Width").getIntValue(), 50);
    EXPECT_EQ(image.getDict().getKey("/Height").getIntValue(), 50);
    EXPECT_TRUE(image.getDict().getKey("/Filter").isNameAndEquals("/DCTDecode"));
    const auto page = low.render_page(1, 72);
    ASSERT_TRUE(page);
    EXPECT_TRUE(near(*page, 25, 60, {255, 0, 0}, 20));
    EXPECT_TRUE(near(*page, 25, 90, {0, 0, 255}, 20));
}

TEST(MediaEngine, RasterInsertKeepsItsSpace)
{
    pdf_engine pdf;
    start_page(pdf);
    EXPECT_GE(pdf.insert_raster(halves(10, 10, {0, 0, 0, 255}, {255, 0, 0, 0}), 0, 0, 200, 100), 0) << pdf.last_error();
    std::shared_ptr<QPDF> keep;
    EXPECT_TRUE(only_image(pdf, keep).getDict().getKey("/ColorSpace").isNameAndEquals("/DeviceCMYK"));
    vexa_test::temp_dir dir;
    ASSERT_TRUE(pdf.render_page_to_jpeg(1, dir / "page.jpg", 72, pixel_format::cmyk, 95));
    engine::picture jpeg;
    ASSERT_TRUE(jpeg.read(dir / "page.jpg"));
    const auto px = jpeg.pixels();
    ASSERT_TRUE(px);
    EXPECT_TRUE(near(*px, 100, 20, {0, 0, 0, 255}, 6)); // K stays K from image to JPEG
    EXPECT_TRUE(near(*px, 100, 80, {255, 0, 0, 0}, 6));

    EXPECT_LT(pdf.insert_raster(raster{}, 0, 0, 10, 10), 0);
    EXPECT_LT(pdf.insert_raster(raster{2, 2, 3, {1, 2, 3}}, 0, 0, 10, 10), 0);
}

TEST(MediaEngine, BadImagesAreErrors)
{
    vexa_test::temp_dir dir;
    pdf_engine pdf;
    start_page(pdf);
    const std::string garbage = "this is no picture";
    std::string cut_jpeg = encoded(halves(8, 8, {1, 2, 3}, {4, 5, 6}), "JPEG").substr(0, 30);
    EXPECT_LT(pdf.insert_image(0, 0, 10, 10, span_of(garbage)), 0);
    EXPECT_FALSE(pdf.last_error().empty());
    EXPECT_LT(pdf.insert_image(0, 0, 10, 10, span_of(cut_jpeg)), 0);
    EXPECT_LT(pdf.insert_image(0, 0, 10, 10, std::span<const std::uint8_t>()), 0);
    EXPECT_LT(pdf.insert_image(0, 0, 10, 10, dir / "missing.jpg"), 0);
    EXPECT_NE(pdf.last_error().find("missing.jpg"), std::string::npos);
    const std::string jpeg = encoded(halves(8, 8, {1, 2, 3}, {4, 5, 6}), "JPEG");
    EXPECT_LT(pdf.insert_image(0, 0, 10, 10, span_of(jpeg), 2), 0); // a JPEG holds one image
    EXPECT_TRUE(pdf.end_page());
    EXPECT_LT(pdf.insert_image(0, 0, 10, 10, span_of(jpeg)), 0); // no page open
    std::string bytes;
    EXPECT_TRUE(pdf.save_to_memory(bytes)); // the document is unharmed
}

TEST(MediaEngine, RendersTheOutputPageAsItStands)
{
    pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document());
    pdf.append_page();
    pdf.set_page_width(300);
    pdf.set_page_height(150);
    pdf.set_fill_color({0.0, 0.0, 0.0, 1.0});
    pdf.rectangle(0, 0, 150, 150, engine::paint::fill);
    pdf.set_fill_color({1.0, 0.0, 0.0});
    pdf.rectangle(150, 75, 150, 75, engine::paint::fill);

    // The page is still open and unsaved.
    const auto page = pdf.render_page(1, 150);
    ASSERT_TRUE(page) << pdf.last_error();
    EXPECT_EQ(page->width, 625);  // Int(150 / 72 x 300)
    EXPECT_EQ(page->height, 312); // Int(150 / 72 x 150)
    EXPECT_LT(page->at(100, 100)[0], 60);
    EXPECT_TRUE(near(*page, 500, 50, {255, 0, 0}));
    EXPECT_TRUE(near(*page, 500, 250, {255, 255, 255}));
    EXPECT_FALSE(engine::is_gray(*page));

    const auto sized = pdf.render_page(1, 325, 460);
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->width, 325);
    EXPECT_EQ(sized->height, 460);

    // A second page, and the first again after more drawing.
    pdf.append_page();
    pdf.set_page_width(100);
    pdf.set_page_height(100);
    ASSERT_TRUE(pdf.render_page(2, 72));
    EXPECT_TRUE(engine::is_gray(*pdf.render_page(2, 72)));
    EXPECT_EQ(pdf.render_page(2, 72)->width, 100);
    EXPECT_FALSE(pdf.render_page(3, 72));
    EXPECT_FALSE(pdf.render_page(0));
    EXPECT_FALSE(pdf.last_error().empty());
    ASSERT_TRUE(pdf.close_document());
    EXPECT_TRUE(pdf.render_page(1, 36));

    pdf_engine empty;
    EXPECT_FALSE(empty.render_page(1, 72));
    EXPECT_FALSE(empty.render_page_to_jpeg(1, "never.jpg", 72, pixel_format::rgb));
}

TEST(MediaEngine, PageToJpegInEachSpace)
{
    vexa_test::temp_dir dir;
    pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document());
    const auto input = dir / "in.pdf";
    media_test::write_bytes(input, media_test::make_pdf({{595.28, 841.89, media_test::colour_page_content()}}));
    ASSERT_GE(pdf.open_import_file(input), 0) << pdf.last_error();
    ASSERT_GE(pdf.import_file_page(1), 1) << pdf.last_error();
    struct space_case {
        pixel_format format;
        engine::image_space space;
    };
    for (const auto c : {space_case{pixel_format::rgb, engine::image_space::rgb},
                         space_case{pixel_format::gray, engine::image_space::gray},
                         space_case{pixel_format::cmyk, engine::image_space::cmyk}}) {
        const auto file = dir / ("in_" + std::to_string(static_cast<int>(c.format)) + ".jpg");
        ASSERT_TRUE(pdf.render_page_to_jpeg(1, file, 200, c.format)) << pdf.last_error();
        engine::picture jpeg;
        ASSERT_TRUE(jpeg.read(file));
        EXPECT_EQ(jpeg.width(), 1653);  // Int(200 / 72 x 595.28)
        EXPECT_EQ(jpeg.height(), 2338); // Int(200 / 72 x 841.89)
        EXPECT_EQ(jpeg.color_space(), c.space);
    }
    EXPECT_FALSE(pdf.render_page_to_jpeg(2, dir / "none.jpg", 200, pixel_format::rgb));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.jpg"));
    EXPECT_FALSE(pdf.render_page_to_jpeg(1, dir / "no" / "folder.jpg", 72, pixel_format::rgb));
}

TEST(MediaEngine, OptimiseTheOutputDocument)
{
    vexa_test::temp_dir dir;
    const auto input = dir / "report.pdf";
    media_test::write_bytes(input, media_test::text_and_image_pdf());
    const auto output = dir / "report_Optimized.pdf";

    pdf_engine pdf;
    ASSERT_GE(pdf.open_import_file(input), 0);
    ASSERT_TRUE(pdf.create_document(output));
    ASSERT_EQ(pdf.import_file_pages(1), 1) << pdf.last_error();
    engine::optimize_options options;
    options.to_gray = true;
    options.text_to_outlines = true;
    options.downsample = true;
    options.min_color_res = 72;
    options.res_color_images = 72;
    options.jpeg_quality = 90;
    ASSERT_TRUE(pdf.optimize(options)) << pdf.last_error();
    EXPECT_EQ(pdf.page_count(), 1);
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();

    const auto fonts = vexa_test::run_command({"pdffonts", output.string()});
    EXPECT_EQ(fonts.output.find("Helvetica"), std::string::npos) << fonts.output;
    EXPECT_EQ(fonts.output.find("Type 1"), std::string::npos) << fonts.output;
    engine::page_renderer renderer;
    ASSERT_TRUE(renderer.open(output));
    const auto page = renderer.render(1, 72);
    ASSERT_TRUE(page);
    EXPECT_TRUE(engine::is_gray(*page, 1));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().extension(), ".pdf");

    pdf_engine none;
    EXPECT_FALSE(none.optimize({}));
    EXPECT_FALSE(none.last_error().empty());
}

TEST(MediaEngine, RenderedCmykJpegGoesBackInWithItsColours)
{
    // A page rendered to a CMYK JPEG and placed again (as the bleed writer does) keeps its
    // colours: the JPEG's inverted samples are read back through /Decode.
    vexa_test::temp_dir dir;
    pdf_engine pdf;
    start_page(pdf);
    pdf.set_fill_color({0.0, 1.0, 1.0, 0.0});
    pdf.rectangle(0, 50, 200, 50, engine::paint::fill);
    pdf.set_fill_color({0.0, 0.0, 0.0, 1.0});
    pdf.rectangle(0, 0, 200, 50, engine::paint::fill);
    ASSERT_TRUE(pdf.render_page_to_jpeg(1, dir / "page.jpg", 72, pixel_format::cmyk, 95));
    pdf.append_page();
    pdf.set_page_width(200);
    pdf.set_page_height(100);
    ASSERT_GE(pdf.insert_image(0, 0, 200, 100, dir / "page.jpg"), 0) << pdf.last_error();
    const auto first = pdf.render_page(1, 72);
    const auto second = pdf.render_page(2, 72);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(near(*second, 100, 25, {first->at(100, 25)[0], first->at(100, 25)[1], first->at(100, 25)[2]}, 10));
    EXPECT_TRUE(near(*second, 100, 75, {first->at(100, 75)[0], first->at(100, 75)[1], first->at(100, 75)[2]}, 10));
    EXPECT_GT(second->at(100, 25)[0], 200); // red on top
    EXPECT_LT(second->at(100, 75)[0], 60);  // black below
}

TEST(MediaEngine, DocumentWithEveryKindOfImageIsClean)
{
    vexa_test::temp_dir dir;
    const auto file = dir / "images.pdf";
    pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document(file));
    pdf.append_page();
    EXPECT_GE(pdf.insert_image(0, 0, 50, 50, span_of(encoded(halves(8, 8, {255, 0, 0}, {0, 0, 255}), "JPEG"))), 0);
    EXPECT_GE(pdf.insert_image(60, 0, 50, 50, span_of(encoded(halves(8, 8, {0, 0, 0, 255}, {255, 0, 0, 0}), "JPEG"))),
              0);
    EXPECT_GE(pdf.insert_image(120, 0, 50, 50, span_of(media_test::rgba_png())), 0);
    EXPECT_GE(pdf.insert_raster(halves(8, 8, {9}, {200}), 180, 0, 50, 50), 0);
    pdf.append_page();
    EXPECT_GE(pdf.insert_image(0, 0, 50, 50, span_of(media_test::rgba_png())), 0); // shared with page 1
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    const auto check = vexa_test::run_command({"qpdf", "--check", file.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos) << check.output;
}

namespace {

// A small file (about 120 KB) whose page tree names its one page 20,000 times: Ghostscript
// draws it 20,000 times, for minutes.
std::string repeated_page_tree_pdf()
{
    std::string kids;
    for (int i = 0; i < 20000; ++i)
        kids += "3 0 R ";
    const std::string content = "BT /F1 12 Tf 20 50 Td (Page) Tj ET 0 0 1 rg 10 10 50 20 re f";
    return vexa_test::classic_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count 20000 /Kids [" + kids + "] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    });
}

std::vector<std::string> scratch_files_in(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find("vexa-optimise") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

// Copies the `pages` pages of `input` into a document for `output`, has their text drawn
// as outlines and writes it; what failed, or empty.
std::string optimise_to_outlines(const std::filesystem::path& input, const std::filesystem::path& output, int pages)
{
    pdf_engine pdf;
    if (pdf.open_import_file(input) < 0 || !pdf.create_document(output))
        return "cannot begin: " + pdf.last_error();
    if (const int copied = pdf.import_file_pages(1); copied != pages)
        return std::to_string(copied) + " pages copied: " + pdf.last_error();
    engine::optimize_options options;
    options.text_to_outlines = true;
    if (!pdf.optimize(options) || !pdf.close_document())
        return pdf.last_error();
    return {};
}

// The system's temporary folder is `folder` while it lives.
struct temporary_folder_guard {
    explicit temporary_folder_guard(const std::filesystem::path& folder)
    {
        if (const char* old = std::getenv("TMPDIR"))
            kept = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~temporary_folder_guard()
    {
        if (kept)
            ::setenv("TMPDIR", kept->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    std::optional<std::string> kept;
};

// Every optimiser time limit is multiplied by `scale` while it lives.
struct time_scale_guard {
    explicit time_scale_guard(double scale) { engine::optimiser_time_scale = scale; }
    ~time_scale_guard() { engine::optimiser_time_scale = 1; }
    time_scale_guard(const time_scale_guard&) = delete;
    time_scale_guard& operator=(const time_scale_guard&) = delete;
};

// The processes whose environment names `starter` as the process that started them as a
// Ghostscript worker.
int ghostscript_workers_of(pid_t starter)
{
    const std::string wanted = " " + std::to_string(starter);
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string environment = vexa_test::read_file(entry.path() / "environ");
        for (std::size_t at = 0; at < environment.size();) {
            const std::size_t end = std::min(environment.find('\0', at), environment.size());
            const std::string variable = environment.substr(at, end - at);
            if (variable.rfind("VEXA_GHOSTSCRIPT_WORKER=", 0) == 0 && variable.size() >= wanted.size() &&
                variable.compare(variable.size() - wanted.size(), wanted.size(), wanted) == 0)
                ++count;
            at = end + 1;
        }
    }
    return count;
}

} // namespace

// Ghostscript's time limit grows with the pages, but no more than the file's size
// allows: a small file that draws one page thousands of times is stopped in about a
// minute, not after hours.
TEST(MediaEngine, TheOptimiserTimeLimitIsBoundByTheFileSize)
{
    vexa_test::temp_dir dir;
    const auto input = dir / "repeated.pdf";
    media_test::write_bytes(input, repeated_page_tree_pdf());
    const auto size = std::filesystem::file_size(input);
    EXPECT_LT(size, 130u * 1024u);
    EXPECT_LE(engine::default_time_limit(20000, size), 75.0);
    EXPECT_EQ(engine::default_time_limit(10, 50u << 20), 80.0); // a large file of few pages: two seconds a page

    // Copied into a document, the page is 20,000 pages. With every limit a hundredth, the
    // run is stopped in under a second, where drawing the pages takes minutes (in Ghostscript
    // or before it: the time is the whole run's).
    const time_scale_guard scaled(0.01);
    const std::string error = optimise_to_outlines(input, dir / "out.pdf", 20000);
    EXPECT_NE(error.find(" did not finish within 1 seconds and was stopped"), std::string::npos) << error;
}

// A run killed midway leaves its scratch files in the temporary folder; they carry the id
// of the process that made them, and the next run removes them. The Ghostscript worker
// ends with the run.
TEST(MediaEngine, AKilledOptimiseLeavesNothingTheNextRunKeeps)
{
    vexa_test::temp_dir dir;
    const auto scratch = dir / "tmp";
    std::filesystem::create_directories(scratch);
    const auto input = dir / "repeated.pdf";
    media_test::write_bytes(input, repeated_page_tree_pdf());
    // Someone else's files, and one of our naming whose process still runs, stay.
    media_test::write_bytes(scratch / "vexa-optimise-notes.txt", "x");
    char running[64];
    std::snprintf(running, sizeof running, ".vexa-optimise-in.pdf.%08lxabcd.tmp", static_cast<unsigned long>(::getpid()));
    media_test::write_bytes(scratch / running, "x");

    const char* old_tmpdir = std::getenv("TMPDIR");
    const std::string kept_tmpdir = old_tmpdir ? old_tmpdir : "";
    ::setenv("TMPDIR", scratch.c_str(), 1);
    const pid_t child = ::fork();
    if (child == 0) {
        pdf_engine pdf;
        if (pdf.open_import_file(input) < 0 || !pdf.create_document(dir / "out.pdf") || pdf.import_file_pages(1) < 1)
            ::_exit(3);
        engine::optimize_options options;
        options.text_to_outlines = true;
        pdf.optimize(options);
        ::_exit(4); // Ghostscript finished before the kill
    }
    ASSERT_GT(child, 0);
    // Killed once Ghostscript has begun to write (its output is there).
    bool writing = false;
    for (int tries = 0; tries < 6000 && !writing; ++tries) {
        for (const std::string& name : scratch_files_in(scratch))
            writing = writing || name.find("vexa-optimise-out") != std::string::npos;
        if (!writing)
            ::usleep(20000);
    }
    EXPECT_TRUE(writing);
    // The pass and the check's renders of the input made meanwhile: one worker or more.
    const bool worker_ran = ghostscript_workers_of(child) >= 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(worker_ran);
    int workers = 1;
    for (int tries = 0; tries < 500 && workers > 0; ++tries) {
        workers = ghostscript_workers_of(child);
        if (workers > 0)
            ::usleep(20000);
    }
    EXPECT_EQ(workers, 0) << "Ghostscript works on after the run was killed";
    const auto left = scratch_files_in(scratch);
    EXPECT_GE(left.size(), 4u); // the two files above, the run's input and Ghostscript's output

    // The next run removes what the killed one left, and leaves nothing of its own.
    const auto small = dir / "small.pdf";
    media_test::write_bytes(small, media_test::text_and_image_pdf());
    EXPECT_EQ(optimise_to_outlines(small, dir / "small_Optimized.pdf", 1), "");
    if (old_tmpdir)
        ::setenv("TMPDIR", kept_tmpdir.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    auto remaining = scratch_files_in(scratch);
    std::sort(remaining.begin(), remaining.end());
    EXPECT_EQ(remaining, (std::vector<std::string>{running, "vexa-optimise-notes.txt"}));
}

namespace {

// Ghostscript's own scratch files ("gs_" followed by six characters) anywhere under `folder`.
std::vector<std::string> ghostscript_files_in(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code code;
    for (auto at = std::filesystem::recursive_directory_iterator(folder, code);
         !code && at != std::filesystem::recursive_directory_iterator(); at.increment(code))
        if (at->path().filename().string().rfind("gs_", 0) == 0)
            names.push_back(std::filesystem::relative(at->path(), folder).string());
    return names;
}


} // namespace

// Ghostscript keeps its own scratch files in a folder of the run: a run stopped at its time
// limit leaves none, and what a killed run leaves the next run removes.
TEST(MediaEngine, GhostscriptsScratchFilesGoWithTheRunThatMadeThem)
{
    vexa_test::temp_dir dir;
    const auto scratch = dir / "tmp";
    std::filesystem::create_directories(scratch);
    const auto input = dir / "repeated.pdf";
    media_test::write_bytes(input, repeated_page_tree_pdf());
    const temporary_folder_guard in_scratch(scratch);
    {
        // Stopped at a limit of a second, when Ghostscript has written for a while.
        const time_scale_guard scaled(0.02);
        const std::string error = optimise_to_outlines(input, dir / "stopped.pdf", 20000);
        EXPECT_NE(error.find("was stopped"), std::string::npos) << error;
        EXPECT_EQ(ghostscript_files_in(scratch), std::vector<std::string>{});
        EXPECT_EQ(scratch_files_in(scratch), std::vector<std::string>{});
    }

    // Killed while Ghostscript writes its scratch files.
    const pid_t child = ::fork();
    if (child == 0) {
        optimise_to_outlines(input, dir / "killed.pdf", 20000);
        ::_exit(4);
    }
    ASSERT_GT(child, 0);
    bool writing = false;
    for (int tries = 0; tries < 6000 && !writing; ++tries) {
        writing = !ghostscript_files_in(scratch).empty();
        if (!writing)
            ::usleep(20000);
    }
    EXPECT_TRUE(writing);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    for (int tries = 0; tries < 500 && ghostscript_workers_of(child) > 0; ++tries)
        ::usleep(20000);
    EXPECT_FALSE(ghostscript_files_in(scratch).empty());

    // The next run removes them with the rest of what the killed run left.
    const auto small = dir / "small.pdf";
    media_test::write_bytes(small, media_test::text_and_image_pdf());
    EXPECT_EQ(optimise_to_outlines(small, dir / "small_Optimized.pdf", 1), "");
    EXPECT_EQ(ghostscript_files_in(scratch), std::vector<std::string>{});
    EXPECT_EQ(scratch_files_in(scratch), std::vector<std::string>{});
}

// With no option that asks for Ghostscript the document is only tidied, and that too keeps
// to the time limit and stops at a cancel; nothing is written either way.
TEST(MediaEngine, TheTidyingOfADocumentKeepsToTheTimeLimitAndStopsAtACancel)
{
    vexa_test::temp_dir dir;
    const auto input = dir / "in.pdf";
    media_test::write_bytes(input, media_test::text_and_image_pdf());
    struct case_ {
        const char* name;
        double scale;
        bool cancel;
        const char* told;
    };
    const case_ cases[] = {
        {"out of time", 1e-9, false, "optimize: the document's clean-up did not finish within 0 seconds and was stopped"},
        {"cancelled", 1, true, "optimize: cancelled"},
        {"neither", 1, false, ""},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        const time_scale_guard scaled(c.scale);
        const auto output = dir / (std::string(c.name) + ".pdf");
        pdf_engine pdf;
        ASSERT_GE(pdf.open_import_file(input), 0) << pdf.last_error();
        ASSERT_TRUE(pdf.create_document(output)) << pdf.last_error();
        ASSERT_EQ(pdf.import_file_pages(1), 1) << pdf.last_error();
        engine::optimize_options options;
        options.stop = [&] { return c.cancel; };
        const bool done = pdf.optimize(options);
        EXPECT_EQ(done, std::string(c.told).empty());
        EXPECT_EQ(done ? std::string() : pdf.last_error(), c.told);
        EXPECT_EQ(done && pdf.close_document(), std::string(c.told).empty()) << pdf.last_error();
        EXPECT_EQ(std::filesystem::exists(output), std::string(c.told).empty());
    }
}
