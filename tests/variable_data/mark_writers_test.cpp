// The OPA, L MARK and TOYO fields on an A4 page in millimetres, checked by the rendered
// page and by the coordinates in its content.
#include "run_fixtures.h"

#include "engine/render.h"

#include <gtest/gtest.h>

using namespace vd_test;

namespace {

class MarkWriters : public ::testing::Test {
protected:
    void SetUp() override
    {
        one_page_job(job, dir.path(), 595.28, 841.89);
        job.pref_unit = "mm";
    }
    // The content of the output and page 1 rendered in CMYK at 72 dpi.
    std::string draw(QList<vd::field_row> fields)
    {
        out = run_checked(job, std::move(fields), result);
        engine::page_renderer r;
        EXPECT_TRUE(r.open(out.toStdString()));
        r.set_colour_management(false);
        if (auto pic = r.render(1, 72, engine::pixel_format::cmyk))
            picture = std::move(*pic);
        return page_content(out);
    }
    int black(double x, double y) const
    {
        return picture.at(static_cast<int>(x), static_cast<int>(picture.height - y))[3];
    }

    vexa_test::temp_dir dir;
    vd::run_job job;
    run_result result;
    QString out;
    engine::raster picture;
};

} // namespace

TEST_F(MarkWriters, OpaDotsInTheFourCorners)
{
    draw({row({"OPA", "5", "12.50", "", "", "4", "2", "", "", "", "", ""})});
    for (const auto& [x, y] : {std::pair{19.84, 41.10}, {575.44, 41.10}, {19.84, 800.79}, {575.44, 800.79}}) {
        EXPECT_EQ(black(x, y), 255) << x << "," << y;
        EXPECT_EQ(black(x + 8, y), 0) << x << "," << y; // inside the white ring
    }
    EXPECT_EQ(black(300, 400), 0);
}

TEST_F(MarkWriters, LMarksAndTheirFiveMillimetreDash)
{
    const std::string content = draw({row({"L MARK", "5", "12.50", "", "", "20", "0.09", "", "", "", "", ""})});
    // The upper-left arm ends at 70.86; the dash runs 85.03 to 99.2 on its line.
    EXPECT_NE(content.find("85.03 806.46 m"), std::string::npos) << content;
    EXPECT_NE(content.find("99.2 806.46 l"), std::string::npos);
    EXPECT_NE(content.find("14.17 35.43 l"), std::string::npos);
    EXPECT_NE(content.find("581.11 35.43 l"), std::string::npos);
    EXPECT_NE(content.find("0.26 w"), std::string::npos);
    EXPECT_EQ(count(content, "\nS\n"), 5);
}

TEST_F(MarkWriters, ToyoLaysWhiteCornersUnderTheLMarks)
{
    job.fields = {row({"Rectangle", "0", "0", "LB", "0", "210", "297", "", "", "", "0 0 0 .5,None,.25,100,100,0", ""})};
    const std::string content = draw(job.fields << row({"TOYO", "5", "12.50", "", "", "20", "1", "", "", "", "", ""}));
    // Inside the white L at the lower left: no ink; beside it the grey card shows.
    EXPECT_EQ(black(16, 60), 0);
    EXPECT_GT(black(40, 60), 100);
    EXPECT_EQ(count(content, "\nS\n"), 5);
    EXPECT_NE(content.find("2.83 w"), std::string::npos);
}
