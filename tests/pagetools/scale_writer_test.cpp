// The scale writer: output page sizes for each way of giving the target and each fitting
// option, where the page lands, the border fill, and broken input.
#include <QFile>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "core/program_state.h"
#include "engine/pdf_engine.h"
#include "pagetools/scale/scale_writer.h"
#include "split_fixtures.h"

namespace {

using split_test::colour;
using split_test::named;

// Base of the scale writer tests: a test draws a small PDF into its temporary directory, fills the
// settings, calls write_scale, then measures or renders the file named in the result.
class ScaleWriter : public ::testing::Test {
protected:
    void SetUp() override { core::reset_program_state(); }
    QString path(const QString& name) const { return QString::fromStdString((dir_ / name.toStdString()).string()); }

    pagetools::scale_settings a4(const QString& name = "a4.pdf")
    {
        // One page of 210 by 297 mm in points; its four quarters differ in colour, so a rendered
        // pixel tells which part of the page landed there.
        split_test::make_quarters_pdf(path(name), {{595.28, 841.89}});
        pagetools::scale_settings s;
        s.pdf_in = path(name);
        // set_size reads a bare number in this unit, so it has to stand before that call: "105"
        // becomes 297.64 points.
        s.pref_unit = "mm";
        return s;
    }

    // The size fields as typed, read as the window reads them.
    static void set_size(pagetools::scale_settings& s, const QString& width, const QString& height)
    {
        // Going through the record and the table, instead of assigning numbers, lets a text such
        // as "288pt" keep its own unit.
        toolkit::script_record fields;
        fields.add("s_width", width);
        fields.add("s_height", height);
        toolkit::settings_from_record(pagetools::scale_table(), fields, s, s.pref_unit);
    }

    vexa_test::temp_dir dir_;
    engine::pdf_engine pdf_;
    toolkit::reporter report_;
};

// width and height are texts as typed, an empty one leaving that side to the writer; page_w and
// page_h are the expected page in points.
struct size_case {
    const char* name;
    QString width, height;
    bool exact, crop, stretch, repeat, side;
    double page_w, page_h;
};

class ScaleSizes : public ScaleWriter, public ::testing::WithParamInterface<size_case> {};

TEST_P(ScaleSizes, TheOutputPageHasTheSizeAsked)
{
    const size_case& c = GetParam();
    auto s = a4();
    set_size(s, c.width, c.height);
    s.exact_size = c.exact;
    s.crop_size = c.crop;
    s.stretch_size = c.stretch;
    s.repeat_size = c.repeat;
    s.stretch_side = c.side;
    const auto result = pagetools::write_scale(s, pdf_, report_);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.output, path("a4_scaled.pdf"));
    const auto sizes = split_test::page_sizes(result.output);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NEAR(sizes[0].width, c.page_w, 0.02);
    EXPECT_NEAR(sizes[0].height, c.page_h, 0.02);
}

// With both sides given and no option, the smaller ratio wins: 210 mm is 595.28 points, 595.28 /
// 841.89 = 0.7071, so the page becomes 420.91 by 595.28. Exact and crop give the full square
// instead; StretchSide and Repeat change the width and keep 841.89.
INSTANTIATE_TEST_SUITE_P(
    EveryWayOfFitting, ScaleSizes,
    ::testing::Values(size_case{"WidthOnly", "105", "", false, false, false, false, false, 297.64, 420.945},
                      size_case{"HeightOnly", "", "148.5", false, false, false, false, false, 297.64, 420.94},
                      size_case{"BothFitInProportion", "210", "210", false, false, false, false, false, 420.91, 595.28},
                      size_case{"Stretch", "100", "100", false, false, true, false, false, 283.46, 283.46},
                      size_case{"Crop", "210", "210", false, true, false, false, false, 595.28, 595.28},
                      size_case{"Exact", "210", "210", true, false, false, false, false, 595.28, 595.28},
                      size_case{"StretchSide", "300", "", false, false, false, false, true, 850.39, 841.89},
                      size_case{"Repeat", "500", "", false, false, false, true, false, 1417.32, 841.89},
                      // A length typed with its unit is read in it, "pt" as well.
                      size_case{"WidthInPoints", "288pt", "", false, false, false, false, false, 288, 407.31},
                      size_case{"HeightInInches", "", "5in", false, false, false, false, false, 254.55, 360}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScaleWriter, ExactSizeCentresThePageOnAFilledBorderAndCropCoversTheTarget)
{
    auto s = a4();
    set_size(s, "210", "210");
    s.exact_size = true;
    s.fill_color_picker = 1; // "Black"
    s.fill_col = pagetools::border_colour_from_text("0 0 0 1");
    auto result = pagetools::write_scale(s, pdf_, report_);
    ASSERT_TRUE(result.ok);
    const split_test::rendered_page exact(result.output, 1);
    // The page is 420.91 wide, centred: borders of 87.19 on each side.
    EXPECT_COLOUR(exact, 40, 300, colour::black);
    EXPECT_COLOUR(exact, 560, 300, colour::black);
    EXPECT_COLOUR(exact, 120, 100, colour::red);
    EXPECT_COLOUR(exact, 480, 100, colour::green);
    EXPECT_COLOUR(exact, 120, 500, colour::blue);

    // fill_col still holds black here, so the white border shows that the white row overrules a
    // colour left in the settings.
    s.fill_color_picker = pagetools::scale_settings::white_row;
    result = pagetools::write_scale(s, pdf_, report_);
    const split_test::rendered_page unfilled(result.output, 1);
    EXPECT_COLOUR(unfilled, 40, 300, colour::white);

    // One fitting option at a time. Cropping takes the larger ratio, 1 against 0.7071, so no
    // border is left to fill.
    s.exact_size = false;
    s.crop_size = true;
    result = pagetools::write_scale(s, pdf_, report_);
    const split_test::rendered_page crop(result.output, 1);
    // Kept at its size, its top and bottom 123.3 points outside the page.
    EXPECT_COLOUR(crop, 20, 20, colour::red);
    EXPECT_COLOUR(crop, 575, 20, colour::green);
    // 280 and 310 lie on either side of 297.64, the middle of the new page, where the quarters
    // still meet because the page is centred.
    EXPECT_COLOUR(crop, 20, 280, colour::red);
    EXPECT_COLOUR(crop, 20, 310, colour::blue);
}

TEST_F(ScaleWriter, PercentageScalesEveryPageByItsOwnSizeAndUnchosenPagesStay)
{
    split_test::make_quarters_pdf(path("mixed.pdf"), {{595.28, 841.89}, {792, 1224}, {400, 400}});
    pagetools::scale_settings s;
    s.pdf_in = path("mixed.pdf");
    s.Percentage = true;
    s.p_width = pagetools::percent_from_text("50");
    s.p_height = pagetools::percent_from_text("50");
    s.sides = pagetools::scale_pages::selected;
    // The page list counts with this choice: pages 1 and 2 are halved, the second to 396 by 612,
    // and page 3 keeps exactly 400.
    s.pg_no = "1-2";
    const auto result = pagetools::write_scale(s, pdf_, report_);
    ASSERT_TRUE(result.ok);
    const auto sizes = split_test::page_sizes(result.output);
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_NEAR(sizes[0].width, 297.64, 0.05);
    EXPECT_NEAR(sizes[1].width, 396, 0.05);
    EXPECT_NEAR(sizes[1].height, 612, 0.05);
    EXPECT_DOUBLE_EQ(sizes[2].width, 400);
    // The result hands a text back for the size fields; for percentages it is the percentage
    // itself, not a length.
    EXPECT_TRUE(result.size_fields_changed);
    EXPECT_EQ(result.s_width, "50");
}

TEST_F(ScaleWriter, MaximumTakesTheLargestWidthAndHeightOfTheFile)
{
    // The largest width is on page 2 and the largest height on page 1, so the target, 842 by 842,
    // is the size of neither page.
    split_test::make_quarters_pdf(path("two.pdf"), {{595, 842}, {842, 595}});
    pagetools::scale_settings s;
    s.pdf_in = path("two.pdf");
    s.max = true;
    // Stretching fills both sides; a proportional fit would leave 595 by 842 as it is.
    s.stretch_size = true;
    const auto result = pagetools::write_scale(s, pdf_, report_);
    ASSERT_TRUE(result.ok);
    // 842 points are 842 * 25.4 / 72, about 297.04 mm, told with three decimals.
    EXPECT_EQ(result.s_width, "297.040");
    EXPECT_EQ(result.s_height, "297.040");
    for (const auto& b : split_test::page_sizes(result.output)) {
        EXPECT_NEAR(b.width, 842, 0.05);
        EXPECT_NEAR(b.height, 842, 0.05);
    }
}

TEST_F(ScaleWriter, BrokenInputAndImpossibleSizesAreToldAndWriteNothing)
{
    QFile bad(path("bad.pdf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("nothing");
    bad.close();
    pagetools::scale_settings s;
    s.pdf_in = path("bad.pdf");
    set_size(s, "100", "");
    auto result = pagetools::write_scale(s, pdf_, report_);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.startsWith("Unable to open bad.pdf"));
    EXPECT_FALSE(QFile::exists(path("bad_scaled.pdf")));

    // The file is a good PDF, so the failure comes from the size: "abc" is no number and the
    // height is empty.
    auto zero = a4("z.pdf");
    set_size(zero, "abc", "");
    result = pagetools::write_scale(zero, pdf_, report_);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(QFile::exists(path("z_scaled.pdf")));
}

} // namespace
