// "spot.txt": its lines as the run reads them, and the spot colours reaching the output as
// DeviceN spaces of one colorant, with a Separation of it attached, that render as their
// CMYK alternate.
#include "run_fixtures.h"

#include "engine/render.h"
#include "variable_data/spot_file.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vd_test;

namespace {

struct spot_case {
    const char* line;
    bool defined;
    const char* name;
    std::array<double, 4> cmyk;
};

class SpotLines : public ::testing::TestWithParam<spot_case> {};

// The CMYK ink of the first page at a point, rendered without colour management.
std::array<int, 4> ink_at(const QString& out, int x, int y)
{
    engine::page_renderer r;
    EXPECT_TRUE(r.open(out.toStdString()));
    r.set_colour_management(false);
    auto pic = r.render(1, 72, engine::pixel_format::cmyk);
    EXPECT_TRUE(pic);
    if (!pic)
        return {};
    const auto ink = pic->at(x, y);
    return {int(ink[0]), int(ink[1]), int(ink[2]), int(ink[3])};
}

} // namespace

TEST_P(SpotLines, ReadAsTheFileSays)
{
    const spot_case& c = GetParam();
    const auto s = vd::parse_spot_line(QString::fromUtf8(c.line));
    ASSERT_EQ(s.has_value(), c.defined);
    if (!s)
        return;
    EXPECT_EQ(s->spot_name.toStdString(), c.name);
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(s->cmyk[static_cast<std::size_t>(k)], c.cmyk[static_cast<std::size_t>(k)]) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SpotLines,
    ::testing::Values(spot_case{"Gold|1-0 0.5 1 0", true, "Gold", {0, 0.5, 1, 0}},
                      spot_case{"Gold|0-0 0.5 1 0", false, "", {}},
                      spot_case{"Pantone 871 C |-0.1,0.2,0.3,0.4", true, "Pantone 871 C ", {0.1, 0.2, 0.3, 0.4}},
                      spot_case{"Two|1-1  0.5 1", true, "Two", {1, 0, 0.5, 1}}, // two blanks: an empty value
                      spot_case{"Short|1-0.3", true, "Short", {0.3, 0, 0, 0}},
                      spot_case{"Bare", true, "Bare", {0, 0, 0, 0}},
                      spot_case{"Extra|1-0 0 0 1-9|x", true, "Extra", {0, 0, 0, 1}},
                      spot_case{"", false, "", {}}));

TEST(SpotFile, ColoursOfTheFileInTheirOrderAndNoneWithoutAFile)
{
    vexa_test::temp_dir dir;
    const QString path = QString::fromStdString((dir / "spot.txt").string());
    EXPECT_TRUE(vd::read_spot_file(path).isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Gold|1-0 0.2 1 0\r\n\r\nOff|0-1 0 0 0\nReflex Blue|1-1 0.7 0 0.1\n");
    f.close();
    const auto spots = vd::read_spot_file(path);
    ASSERT_EQ(spots.size(), 2);
    EXPECT_EQ(spots[0].spot_name, "Gold");
    EXPECT_EQ(spots[1].spot_name, "Reflex Blue");
    EXPECT_DOUBLE_EQ(spots[1].cmyk[1], 0.7);
}

TEST(SpotFile, EveryOutputDocumentHasItsOwnSeparations)
{
    vexa_test::temp_dir dir;
    vd::run_job job;
    one_page_job(job, dir.path(), 200, 100);
    job.m_pg_qty = "3";
    job.m_qty_per_file = "1";
    job.spots = {{"Gold", {0, 0.2, 1, 0}}};
    run_result result;
    run_checked(job, {row({"Rectangle", "0", "0", "LB", "0", "50", "50", "", "", "", "S-Gold,None,1,100,100,0", ""})},
                result);
    ASSERT_EQ(result.outcome.outputs.size(), 3);
    for (const QString& out : result.outcome.outputs) {
        const std::string json =
            vexa_test::run_command({"qpdf", "--json", "--json-key=qpdf", out.toStdString()}).output;
        EXPECT_EQ(count(json, "\"/Separation\""), 1) << out.toStdString();
        EXPECT_EQ(count(json, "\"/DeviceN\""), 1);
    }
}

namespace {
// One page with a full-tint rectangle of the spot colour "Gold" of the given CMYK equivalent.
QString gold_rectangle_page(const vexa_test::temp_dir& dir, std::array<double, 4> cmyk)
{
    vd::run_job job;
    one_page_job(job, dir.path(), 200, 100);
    job.spots = {{"Gold", cmyk}};
    run_result result;
    return run_checked(
        job, {row({"Rectangle", "0", "0", "LB", "0", "50", "50", "", "", "", "S-Gold,None,1,100,100,0", ""})}, result);
}
} // namespace

// The tint transform is the calculator text of the colour's ink table, its numbers written
// to six decimals as the table holds them.
TEST(SpotFile, TheTintTransformKeepsTheColoursOwnNumbers)
{
    vexa_test::temp_dir dir;
    const QString out = gold_rectangle_page(dir, {0, 0.123456, 1, 0.05});
    EXPECT_NE(page_content(out).find("{0 1 index 0.123456 mul 2 index 3 index 0.05 mul 5 4 roll pop}"),
              std::string::npos);
}

TEST(SpotFile, ASpotColourIsADeviceNWithItsSeparationAttached)
{
    vexa_test::temp_dir dir;
    const QString out = gold_rectangle_page(dir, {0, 0.5, 1, 0});
    const std::string json = vexa_test::run_command({"qpdf", "--json", "--json-key=qpdf", out.toStdString()}).output;
    // [/DeviceN [/Gold] /DeviceCMYK <tint> << /Colorants << /Gold [/Separation /Gold ...] >> >>]
    EXPECT_NE(json.find("\"/DeviceN\",\n"), std::string::npos) << json.substr(0, 3000);
    EXPECT_NE(json.find("\"/Colorants\": {\n"), std::string::npos);
    EXPECT_NE(json.find("\"/Gold\": [\n"), std::string::npos);
    EXPECT_EQ(count(json, "\"/Separation\""), 1);
    // The tint transform: t times each component, as a calculator function.
    const std::string content = page_content(out);
    EXPECT_NE(content.find("{0 1 index 0.5 mul 2 index 0 5 4 roll pop}"), std::string::npos);
    EXPECT_NE(content.find("/FunctionType 4"), std::string::npos);
    // The page shows the colour's CMYK alternate at full tint.
    const auto ink = ink_at(out, 25, 75);
    EXPECT_NEAR(ink[0], 0, 3);
    EXPECT_NEAR(ink[1], 128, 3);
    EXPECT_NEAR(ink[2], 255, 3);
    EXPECT_NEAR(ink[3], 0, 3);
}

TEST(SpotFile, AFieldTakesTheFirstOfTheNamesThatDifferOnlyInLetterCase)
{
    vexa_test::temp_dir dir;
    vd::run_job job;
    one_page_job(job, dir.path(), 200, 100);
    job.spots = {{"Gold", {0, 1, 0, 0}}, {"gold", {1, 0, 0, 0}}};
    run_result result;
    const QString out = run_checked(
        job, {row({"Rectangle", "0", "0", "LB", "0", "50", "50", "", "", "", "S-GOLD,None,1,100,100,0", ""})}, result);
    const auto ink = ink_at(out, 25, 75);
    EXPECT_NEAR(ink[0], 0, 3);
    EXPECT_NEAR(ink[1], 255, 3);
}
