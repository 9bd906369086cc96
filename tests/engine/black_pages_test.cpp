// Which pages print with the black ink alone: black text, grey images and neutral RGB
// are black; a tinted near-black image, rich black and colour are not.
#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "engine/render.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using draw = std::function<void(engine::pdf_engine&)>;

// A solid raster of one sample value per channel.
engine::raster solid(int channels, std::vector<std::uint8_t> value)
{
    // Each of the 64 pixels appends the whole of `value`, so it must hold exactly `channels`
    // samples: {60, 60, 60} with 3 channels gives the 192 bytes an 8 x 8 RGB raster needs.
    engine::raster r{8, 8, channels, {}};
    for (int i = 0; i < 64; ++i)
        r.pixels.insert(r.pixels.end(), value.begin(), value.end());
    return r;
}

// One page of the test file: `content` draws on a page already made and sized, `black` is the
// answer expected for it.
struct ink_case {
    const char* name;
    draw content;
    bool black;
};

// The cases become the pages of one file, in order, so answer i belongs to case i whatever number
// of workers shares the pages.
TEST(BlackPages, SeparatesAsAPrintShopExpects)
{
    const std::vector<ink_case> cases = {
        {"a white page", [](engine::pdf_engine&) {}, true},
        {"black text in CMYK",
         [](engine::pdf_engine& pdf) {
        pdf.set_fill_color({0, 0, 0, 1});
        // A failed ASSERT returns from this lambda only; the test is marked failed but goes on to
        // draw the remaining pages.
        ASSERT_GE(pdf.set_font("Liberation Sans", 0, 24), 0) << pdf.last_error();
        pdf.write_text(20, 100, "Black text only");
    },
         true},
        {"black text in grey",
         [](engine::pdf_engine& pdf) {
        pdf.set_fill_color({0.0});
        ASSERT_GE(pdf.set_font("Liberation Sans", 0, 24), 0);
        pdf.write_text(20, 100, "Grey text");
    },
         true},
        {"a grey image", [](engine::pdf_engine& pdf) { pdf.insert_raster(solid(1, {90}), 10, 10, 100, 100); }, true},
        {"a neutral RGB image",
         [](engine::pdf_engine& pdf) { pdf.insert_raster(solid(3, {60, 60, 60}), 10, 10, 100, 100); }, true},
        {"a nearly black colour image",
         [](engine::pdf_engine& pdf) { pdf.insert_raster(solid(3, {28, 20, 14}), 10, 10, 100, 100); }, false},
        {"rich black",
         [](engine::pdf_engine& pdf) {
        // Black is at its full 1 here, as in the black text, so it is the cyan, magenta and yellow
        // beneath it that must turn the answer to false.
        pdf.set_fill_color({0.4, 0.3, 0.3, 1});
        pdf.rectangle(10, 10, 50, 50, engine::paint::fill);
    },
         false},
        {"a cyan box",
         [](engine::pdf_engine& pdf) {
        pdf.set_fill_color({1, 0, 0, 0});
        pdf.rectangle(10, 10, 50, 50, engine::paint::fill);
    },
         false},
        {"red text",
         [](engine::pdf_engine& pdf) {
        pdf.set_fill_color({1, 0, 0});
        ASSERT_GE(pdf.set_font("Liberation Sans", 0, 10), 0);
        pdf.write_text(20, 100, "red");
    },
         false},
    };
    vexa_test::temp_dir dir;
    const auto file = dir.path() / "inks.pdf";
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document(file));
    std::vector<int> pages;
    for (const ink_case& c : cases) {
        pdf.append_page();
        pdf.set_page_width(200);
        pdf.set_page_height(200);
        c.content(pdf);
        // The numbers are taken from the engine as the pages are made, so the list runs parallel
        // to `cases`.
        pages.push_back(pdf.current_page());
    }
    // The document must be closed first: black_pages reads the file from disk, not from this
    // engine.
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();

    for (int workers : {1, 4}) {
        std::string error;
        const auto black = engine::black_pages(file, pages, 72, 8, error, workers);
        EXPECT_TRUE(error.empty()) << error;
        ASSERT_EQ(black.size(), cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            // Checked before the value is read below, since an optional without a value must not
            // be dereferenced.
            ASSERT_TRUE(black[i].has_value()) << cases[i].name;
            EXPECT_EQ(*black[i], cases[i].black) << cases[i].name << " with " << workers << " workers";
        }
    }
}

TEST(BlackPages, AFileThatCannotBeReadGivesNoAnswerAndAReason)
{
    vexa_test::temp_dir dir;
    std::string error;
    const auto black = engine::black_pages(dir.path() / "missing.pdf", {1, 2}, 72, 8, error);
    // There is an entry for each page asked for even when nothing could be opened; the entry is
    // without a value.
    ASSERT_EQ(black.size(), 2u);
    EXPECT_FALSE(black[0].has_value());
    EXPECT_FALSE(error.empty());
}

// A file whose page tree promises more pages than it holds: every lost page fails, many
// at once on many threads, and the reason given is always the first lost page's (the one
// the tool names), not that of whichever thread failed first.
TEST(BlackPages, TheReasonIsThatOfTheFirstPageThatFails)
{
    vexa_test::temp_dir dir;
    const auto file = dir.path() / "short.pdf";
    {
        // The block ends the stream's life, which flushes and closes the file before it is read.
        std::ofstream out(file, std::ios::binary);
        // /Count says 24 but /Kids names two pages, so pages 1 and 2 can be answered and 3 to 24
        // are the lost ones.
        out << vexa_test::classic_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 24 >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"});
    }
    std::vector<int> pages;
    for (int p = 1; p <= 24; ++p)
        pages.push_back(p);
    // Which of the 12 threads fails first changes from run to run, so one passing run would prove
    // little.
    for (int run = 0; run < 40; ++run) {
        std::string error;
        const auto black = engine::black_pages(file, pages, 36, 8, error, 12);
        ASSERT_EQ(black.size(), pages.size());
        EXPECT_TRUE(black[0].has_value() && black[1].has_value());
        EXPECT_FALSE(black[2].has_value());
        // With 24 pages at most, "page 3" and "page 4" cannot match the start of a longer number
        // such as 30 or 40.
        EXPECT_NE(error.find("page 3"), std::string::npos) << error;
        EXPECT_EQ(error.find("page 4"), std::string::npos) << error;
    }
}

} // namespace
