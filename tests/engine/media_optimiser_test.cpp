// Optimising through Ghostscript: text to outlines, grey, downsampling, errors.
#include "common/damaged_pdfs.h"
#include "common/test_support.h"
#include "common/numbered_objects_pdf.h"
#include "common/truetype_font.h"
#include "common/type1_font.h"
#include "engine/optimiser.h"
#include "engine/render.h"
#include "media_test_fixtures.h"

#include <gtest/gtest.h>

#include <qpdf/QPDFPageObjectHelper.hh>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <sstream>

namespace {

engine::raster render(const std::filesystem::path& file)
{
    engine::page_renderer renderer;
    EXPECT_TRUE(renderer.open(file)) << renderer.last_error();
    auto page = renderer.render(1, 72, engine::pixel_format::rgb);
    EXPECT_TRUE(page) << renderer.last_error();
    return page ? *page : engine::raster{};
}

double mean_difference(const engine::raster& a, const engine::raster& b)
{
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty())
        return 255;
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / a.pixels.size();
}

int red_pixels(const engine::raster& r, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1 && y < r.height; ++y)
        for (int x = x0; x < x1 && x < r.width; ++x)
            count += r.at(x, y)[0] > 200 && r.at(x, y)[1] < 60;
    return count;
}

int font_count(const std::filesystem::path& file)
{
    return vexa_test::font_count(file);
}

int image_width(const std::filesystem::path& file)
{
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages())
        for (auto& [name, image] : page.getImages())
            return image.getDict().getKey("/Width").getIntValueAsInt();
    return 0;
}

bool qpdf_check(const std::filesystem::path& file)
{
    return vexa_test::run_command({"qpdf", "--check", file.string()}).exit_code == 0;
}

} // namespace

TEST(MediaOptimiser, OutlinesLeaveNoFontsAndLookTheSame)
{
    vexa_test::temp_dir dir;
    const auto input = dir / "job.pdf";
    media_test::write_bytes(input, media_test::text_and_image_pdf());
    ASSERT_EQ(font_count(input), 1);
    const auto original = render(input);

    struct outline_case {
        bool outlines;
        int fonts;
    };
    for (const auto c : {outline_case{false, 1}, outline_case{true, 0}}) {
        engine::optimiser_settings settings;
        settings.text_to_outlines = c.outlines;
        const auto output = dir / (c.outlines ? "outlined.pdf" : "plain.pdf");
        std::string error;
        ASSERT_TRUE(engine::optimise_file(input, output, settings, &error)) << error;
        EXPECT_TRUE(qpdf_check(output));
        EXPECT_EQ(font_count(output), c.fonts);
        const auto page = render(output);
        EXPECT_LT(mean_difference(original, page), 2.0);
        EXPECT_GT(red_pixels(page, 10, 20, 80, 41), 50); // the red text is still there
        EXPECT_EQ(image_width(output), 400);             // images untouched unless asked
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().extension(), ".pdf") << entry.path(); // no temporary left
}

TEST(MediaOptimiser, GreyAndDownsampling)
{
    vexa_test::temp_dir dir;
    const auto input = dir / "job.pdf";
    media_test::write_bytes(input, media_test::text_and_image_pdf());
    EXPECT_FALSE(engine::is_gray(render(input)));

    engine::optimiser_settings grey;
    grey.to_gray = true;
    std::string error;
    ASSERT_TRUE(engine::optimise_file(input, dir / "grey.pdf", grey, &error)) << error;
    const auto page = render(dir / "grey.pdf");
    EXPECT_TRUE(engine::is_gray(page, 1));
    EXPECT_LT(page.at(25, 75)[0], 200); // the blue square is still dark

    engine::optimiser_settings low;
    low.downsample = true;
    low.image_dpi = 72;
    low.min_image_dpi = 100;
    low.jpeg_quality = 80;
    ASSERT_TRUE(engine::optimise_file(input, dir / "low.pdf", low, &error)) << error;
    EXPECT_TRUE(qpdf_check(dir / "low.pdf"));
    const int width = image_width(dir / "low.pdf");
    EXPECT_GE(width, 45);
    EXPECT_LE(width, 55);
    EXPECT_LT(std::filesystem::file_size(dir / "low.pdf"), std::filesystem::file_size(input));
    EXPECT_LT(mean_difference(render(input), render(dir / "low.pdf")), 4.0);

    // Images already below the threshold stay as they are.
    low.min_image_dpi = 600;
    ASSERT_TRUE(engine::optimise_file(input, dir / "kept.pdf", low, &error)) << error;
    EXPECT_EQ(image_width(dir / "kept.pdf"), 400);
}

TEST(MediaOptimiser, BadInputIsAnErrorAndLeavesNothing)
{
    vexa_test::temp_dir dir;
    std::string error;
    EXPECT_FALSE(engine::optimise_file(dir / "missing.pdf", dir / "out.pdf", {}, &error));
    EXPECT_NE(error.find("missing.pdf"), std::string::npos);

    media_test::write_bytes(dir / "broken.pdf", "%PDF-1.4\nthis is not a PDF body\n");
    error.clear();
    EXPECT_FALSE(engine::optimise_file(dir / "broken.pdf", dir / "out.pdf", {}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf"));

    // Names with "%" and blanks are taken literally; the output may replace the input.
    const auto odd = dir / "100% proof -dNOSAFER.pdf";
    media_test::write_bytes(odd, media_test::text_and_image_pdf());
    ASSERT_TRUE(engine::optimise_file(odd, odd, {}, &error)) << error;
    EXPECT_TRUE(qpdf_check(odd));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 2u); // broken.pdf and the optimised file
}

TEST(MediaOptimiser, ConcurrentCallsTakeTurns)
{
    vexa_test::temp_dir dir;
    const auto input = dir / "job.pdf";
    media_test::write_bytes(input, media_test::text_and_image_pdf());
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t)
        workers.emplace_back([&, t] {
            engine::optimiser_settings settings;
            settings.text_to_outlines = t % 2 == 0;
            std::string error;
            if (!engine::optimise_file(input, dir / ("out" + std::to_string(t) + ".pdf"), settings, &error))
                ++failures;
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(font_count(dir / "out0.pdf"), 0);
    EXPECT_EQ(font_count(dir / "out1.pdf"), 1);
}

// Ghostscript works in a child process: a cancel or the time limit ends it wherever it
// is, and nothing is written. A time limit of nothing stands in for a file that keeps it
// busy for ever.
TEST(MediaOptimiser, ACancelOrTheTimeLimitStopsGhostscriptAndWritesNothing)
{
    vexa_test::temp_dir dir;
    const auto input = dir / "job.pdf";
    media_test::write_bytes(input, media_test::text_and_image_pdf());
    struct stop_case {
        const char* name;
        double limit;
        bool cancel;
        const char* told;
    };
    for (const stop_case& c : {stop_case{"limit", 1e-9, false, "Ghostscript did not finish within 0 seconds and was "
                                                                "stopped"},
                               stop_case{"cancel", 0, true, ": cancelled"}}) {
        engine::optimiser_settings settings;
        settings.time_limit_seconds = c.limit;
        int asked = 0;
        settings.stop = [&] {
            ++asked;
            return c.cancel;
        };
        std::string error;
        EXPECT_FALSE(engine::optimise_file(input, dir / "out.pdf", settings, &error)) << c.name;
        EXPECT_NE(error.find(c.told), std::string::npos) << c.name << ": " << error;
        EXPECT_GE(asked, 1) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf")) << c.name;
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
            ++files;
        EXPECT_EQ(files, 1u) << c.name << ": no temporary file is left";
    }
    // Asked and not stopped, it finishes as ever.
    engine::optimiser_settings settings;
    int asked = 0;
    settings.stop = [&] {
        ++asked;
        return false;
    };
    std::string error;
    ASSERT_TRUE(engine::optimise_file(input, dir / "out.pdf", settings, &error)) << error;
    EXPECT_TRUE(qpdf_check(dir / "out.pdf"));
    EXPECT_GE(asked, 1);
}

TEST(MediaOptimiser, APictureClaimingGigabytesIsRefusedAtGhostscriptsMemoryBoundAndNothingIsWritten)
{
    // A few hundred bytes of JBIG2 claiming a bitmap of 100,000 x 100,000 pixels: decoded, it
    // took Ghostscript minutes and gigabytes; written without it, the page would lose it.
    vexa_test::temp_dir dir;
    const auto input = dir / "claims.pdf";
    media_test::write_bytes(input, vexa_test::jbig2_page(100000, 100000, false));
    engine::optimiser_settings settings;
    settings.downsample = true;
    std::string error;
    EXPECT_FALSE(engine::optimise_file(input, dir / "out.pdf", settings, &error));
    EXPECT_NE(error.find("Ghostscript needed more than the 1024 MB of memory it may take"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf"));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left";
}

namespace {

// A page of 200 x 200 points as the page check's test draws it: a line of 9 point text in an
// embedded Type 1 font at (20, `text_y`), a grey box at (20, `box_y`) and a 60 x 40 point
// picture of 4 x 4 grey pixels (`dark` or light squares) at (120, 20).
struct check_page {
    int text_y = 150, box_y = 20;
    bool dark = false;
};

std::string check_pages_pdf(const std::vector<check_page>& pages)
{
    QPDF pdf;
    pdf.emptyPDF();
    const vexa_test::type1_font type1 = vexa_test::urw_type1_font("NimbusSans-Regular");
    EXPECT_FALSE(type1.bytes.empty());
    QPDFObjectHandle file = QPDFObjectHandle::newStream(&pdf, type1.bytes);
    file.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(type1.clear)));
    file.getDict().replaceKey("/Length2", QPDFObjectHandle::newInteger(static_cast<long long>(type1.encrypted)));
    file.getDict().replaceKey("/Length3", QPDFObjectHandle::newInteger(static_cast<long long>(type1.trailer)));
    QPDFObjectHandle descriptor = QPDFObjectHandle::parse(
        "<< /Type /FontDescriptor /FontName /NimbusSans-Regular /Flags 32 /FontBBox [-200 -300 1100 1000] "
        "/ItalicAngle 0 /Ascent 700 /Descent -200 /CapHeight 700 /StemV 80 >>");
    descriptor.replaceKey("/FontFile", file);
    QPDFObjectHandle font = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /NimbusSans-Regular /Encoding /WinAnsiEncoding >>");
    font.replaceKey("/FontDescriptor", pdf.makeIndirectObject(descriptor));
    font = pdf.makeIndirectObject(font);
    QPDFPageDocumentHelper helper(pdf);
    for (const check_page& p : pages) {
        std::string pixels;
        for (int i = 0; i < 16; ++i)
            pixels += static_cast<char>(((i / 4 + i % 4) % 2 == 0) == p.dark ? 30 : 200);
        QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, pixels);
        QPDFObjectHandle dict = QPDFObjectHandle::parse(
            "<< /Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8 >>");
        for (const std::string& key : dict.getKeys())
            image.getDict().replaceKey(key, dict.getKey(key));
        QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Font << >> /XObject << >> >>");
        resources.getKey("/Font").replaceKey("/F", font);
        resources.getKey("/XObject").replaceKey("/Im", image);
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] >>");
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents",
                        QPDFObjectHandle::newStream(&pdf, "BT /F 9 Tf 20 " + std::to_string(p.text_y) +
                                                              " Td (proof of the plate) Tj ET 0.5 g 20 " +
                                                              std::to_string(p.box_y) +
                                                              " 60 40 re f q 60 0 0 40 120 20 cm /Im Do Q"));
        helper.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
    return media_test::written(pdf);
}

// What the page check, with the blocks text to outlines is judged in, tells of each page of
// `changed` with its text made outlines by Ghostscript, against the same page of `before`;
// empty where the check could not be made.
std::vector<unsigned> told_after_outlines(const std::string& before_pdf, const std::string& changed_pdf)
{
    vexa_test::temp_dir dir;
    const auto before = dir / "before.pdf", changed = dir / "changed.pdf", after = dir / "after.pdf";
    media_test::write_bytes(before, before_pdf);
    media_test::write_bytes(changed, changed_pdf);
    engine::optimiser_settings settings;
    settings.text_to_outlines = true;
    std::string error;
    EXPECT_TRUE(engine::optimise_file(changed, after, settings, &error)) << error;
    EXPECT_EQ(font_count(after), 0);
    engine::print_check check;
    check.block = 6;
    check.most_difference = 40;
    check.shown_block = 3;
    check.shown_most_difference = 32;
    const std::vector<unsigned> told = engine::pages_print_alike(before, after, check, &error);
    EXPECT_FALSE(told.empty()) << error;
    return told;
}

} // namespace

// The page check compares a file with its text drawn as outlines: glyph edges, hinting and
// anti-aliasing are no change, and a page that lost or moved something is told by what the
// input draws there: text missing or moved, an image, a drawing.
TEST(MediaOptimiser, ThePageCheckTellsWhatChangedNotGlyphEdges)
{
    struct page_case {
        const char* name;
        check_page page;
        unsigned told;
    };
    const page_case cases[] = {
        {"as it was", {}, engine::print_alike},
        {"text moved", {100, 20, false}, engine::text_changed},
        {"picture changed", {150, 20, true}, engine::image_changed},
        {"box moved", {150, 80, false}, engine::drawing_changed},
    };
    std::vector<check_page> as_it_was(std::size(cases)), pages;
    for (const page_case& c : cases)
        pages.push_back(c.page);
    const std::vector<unsigned> told = told_after_outlines(check_pages_pdf(as_it_was), check_pages_pdf(pages));
    ASSERT_EQ(told.size(), std::size(cases));
    for (std::size_t i = 0; i < told.size(); ++i)
        EXPECT_EQ(told[i], cases[i].told) << cases[i].name << ": " << engine::print_change_text(told[i]);
    EXPECT_EQ(engine::print_change_text(engine::image_changed | engine::text_changed),
              "an image changed; text missing or moved");
}

namespace {

// Letter pages each of one digit 400 points tall in an embedded TrueType font, `digit` at
// (`x`, 200).
struct digit_page {
    char digit = '6';
    double x = 100;
};

std::string digit_pages_pdf(const std::vector<digit_page>& pages)
{
    std::vector<vexa_test::pdf_object> objects = {{"<< /Type /Catalog /Pages 2 0 R >>"}, {}};
    const auto font = vexa_test::embedded_truetype_objects("LiberationSans-Regular", 3);
    EXPECT_EQ(font.size(), 3u);
    objects.insert(objects.end(), font.begin(), font.end());
    std::string kids;
    for (const digit_page& p : pages) {
        kids += std::to_string(objects.size() + 1) + " 0 R ";
        objects.push_back({"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F 3 0 R >> "
                           ">> /Contents " +
                           std::to_string(objects.size() + 2) + " 0 R >>"});
        objects.push_back({"<< >>", "BT /F 400 Tf " + std::to_string(p.x) + " 200 Td (" + p.digit + ") Tj ET"});
    }
    objects[1].dict = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    return vexa_test::numbered_objects_pdf(objects);
}

} // namespace

// A glyph an inch tall or more is judged as a mark of its own: its outline drawn by
// Ghostscript a fraction of a percent of its size away from the font's is no change, the
// glyph moved by a point or drawn as another glyph is.
TEST(MediaOptimiser, ThePageCheckJudgesLargeGlyphsAsMarks)
{
    struct page_case {
        const char* name;
        digit_page page;
        unsigned told;
    };
    const page_case cases[] = {
        {"as it was", {}, engine::print_alike},
        {"moved by a point", {'6', 101}, engine::text_changed},
        {"another glyph", {'8', 100}, engine::text_changed},
    };
    std::vector<digit_page> as_it_was(std::size(cases)), pages;
    for (const page_case& c : cases)
        pages.push_back(c.page);
    const std::vector<unsigned> told = told_after_outlines(digit_pages_pdf(as_it_was), digit_pages_pdf(pages));
    ASSERT_EQ(told.size(), std::size(cases));
    for (std::size_t i = 0; i < told.size(); ++i)
        EXPECT_EQ(told[i], cases[i].told) << cases[i].name << ": " << engine::print_change_text(told[i]);
}
