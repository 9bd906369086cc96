// The gradient of a Text Transform field and of a Text field (one rule for both), drawn in
// full-block letters (solid ink wherever
// a letter is) on a 300 x 200 pt page and checked by the inks of the rendered page: which
// end of the line or of its height takes which stop, for each gradient angle, field
// angle and alignment, and for the rings of a radial gradient.
#include "run_fixtures.h"

#include "engine/pdf_engine.h"
#include "engine/render.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace vd_test;

namespace {

const char* blocks = "\u2588\u2588\u2588\u2588";
constexpr double size = 40;

const char* cyan_to_yellow = "1 0 0 0*0$0 0 1 0*1";

std::string gradient(const char* linear, const char* angle_or_radius, const char* stops)
{
    return std::string("linear@") + linear + "%radial@" + (linear[0] == '1' ? "0" : "1") + "%ang_menu@0%ang_rad@" +
           angle_or_radius + "%gradient_box@" + stops + "%text_col@Gradient%stroke_col@None%stroke_width@.25%"
           "fill_opacity@100%stroke_opacity@100%over_print@0";
}

enum class expect { cyan, yellow, blank, inked };

// A point of the line: a fraction of its width from its start, and points above its
// baseline.
struct probe {
    double along, up;
    expect ink;
};

struct gradient_case {
    const char* name;
    const char* linear;
    const char* angle_or_radius;
    const char* align;
    double angle; // the field's own
    double x, y;
    std::vector<probe> probes;
    const char* stops = cyan_to_yellow;
};

void PrintTo(const gradient_case& c, std::ostream* os)
{
    *os << c.name;
}

void PrintTo(const std::tuple<gradient_case, const char*>& p, std::ostream* os)
{
    *os << std::get<1>(p) << ", " << std::get<0>(p).name;
}

double line_width()
{
    engine::pdf_engine pdf;
    pdf.create_document();
    pdf.set_font("DejaVu Sans", 0, size);
    return pdf.text_width(blocks);
}

class TransformGradient : public ::testing::TestWithParam<std::tuple<gradient_case, const char*>> {};

TEST_P(TransformGradient, StopsLandWhereTheAngleAndAlignmentPutThem)
{
    const gradient_case& c = std::get<0>(GetParam());
    const char* type = std::get<1>(GetParam());
    // The Transform writer's matrix "0,0,1" is no transform; a Text field has no matrix.
    const char* sixth = std::string(type) == "Text Transform" ? "0,0,1" : "";
    vexa_test::temp_dir dir;
    vd::run_job job;
    one_page_job(job, dir.path(), 300, 200);
    run_result result;
    const std::string colour = gradient(c.linear, c.angle_or_radius, c.stops);
    const std::string x = std::to_string(c.x), y = std::to_string(c.y), angle = std::to_string(c.angle);
    const QString out =
        run_checked(job,
                    {row({type, x.c_str(), y.c_str(), c.align, angle.c_str(), "", sixth, blocks,
                          "DejaVu Sans", "40", colour.c_str(), ""})},
                    result);
    ASSERT_EQ(result.status, "END");
    EXPECT_EQ(page_content(out).find("nan"), std::string::npos);

    engine::page_renderer r;
    ASSERT_TRUE(r.open(out.toStdString()));
    r.set_colour_management(false);
    auto pic = r.render(1, 72, engine::pixel_format::cmyk);
    ASSERT_TRUE(pic);
    const double w = line_width();
    const double shift = c.align[0] == 'C' ? -w / 2 : c.align[0] == 'R' ? -w : 0;
    const double ca = std::cos(c.angle * M_PI / 180), sa = std::sin(c.angle * M_PI / 180);
    for (const probe& p : c.probes) {
        const double lx = p.along * w + shift, ly = p.up;
        const int px = static_cast<int>(c.x + ca * lx - sa * ly);
        const int py = static_cast<int>(200 - (c.y + sa * lx + ca * ly));
        SCOPED_TRACE(testing::Message() << type << ", " << c.name << ": " << p.along << " along, " << p.up << " up, pixel " << px
                                        << "," << py);
        ASSERT_TRUE(px >= 0 && py >= 0 && px < pic->width && py < pic->height);
        const auto ink = pic->at(px, py);
        const int cyan = ink[0], yellow = ink[2];
        switch (p.ink) {
        case expect::cyan:
            EXPECT_GT(cyan, 170);
            EXPECT_LT(yellow, 85);
            break;
        case expect::yellow:
            EXPECT_GT(yellow, 170);
            EXPECT_LT(cyan, 85);
            break;
        case expect::blank:
            EXPECT_EQ(cyan + ink[1] + yellow + ink[3], 0);
            break;
        case expect::inked:
            EXPECT_GT(cyan + yellow, 200);
            break;
        }
    }
}

// Along the baseline: "0" runs from the line's start to its end, "180" back. Across it:
// "90" from the descender line up over the font size, "270" down. The rings of a radial
// gradient run from the edge of a circle half the line wide, about the middle of the
// baseline, to its centre.
const gradient_case cases[] = {
    {"0, left", "1", "0", "L", 0, 40, 60,
     {{0.04, 10, expect::cyan}, {0.96, 10, expect::yellow}, {1.1, 10, expect::blank}, {-0.1, 10, expect::blank}}},
    {"180, left", "1", "180", "L", 0, 40, 60, {{0.04, 10, expect::yellow}, {0.96, 10, expect::cyan}}},
    // The first stop's own place is not used: stops at 0.25 and 1 cover the first three
    // quarters of the line, and the extended first shading the rest.
    {"0, stops from a quarter", "1", "0", "L", 0, 40, 60,
     {{0.04, 10, expect::cyan}, {0.7, 10, expect::yellow}, {0.9, 10, expect::yellow}},
     "1 0 0 0*0.25$0 0 1 0*1"},
    {"0, centred", "1", "0", "C", 0, 150, 60, {{0.04, 10, expect::cyan}, {0.96, 10, expect::yellow}}},
    {"0, right", "1", "0", "R", 0, 260, 60, {{0.04, 10, expect::cyan}, {0.96, 10, expect::yellow}}},
    {"0, field turned 90", "1", "0", "L", 90, 150, 40, {{0.04, 10, expect::cyan}, {0.96, 10, expect::yellow}}},
    {"0, field turned 30", "1", "0", "C", 30, 150, 90, {{0.04, 10, expect::cyan}, {0.96, 10, expect::yellow}}},
    {"90", "1", "90", "L", 0, 40, 60, {{0.5, -6, expect::cyan}, {0.5, 27, expect::yellow}}},
    {"270", "1", "270", "L", 0, 40, 60, {{0.5, -6, expect::yellow}, {0.5, 27, expect::cyan}}},
    // The letters' feet are inside the gradient: no row of a letter goes unpainted.
    {"90, every row inked", "1", "90", "L", 0, 40, 60,
     {{0.5, -8, expect::cyan}, {0.5, 1, expect::inked}, {0.5, 4, expect::inked}, {0.5, 7, expect::inked},
      {0.5, 20, expect::inked}}},
    {"270, every row inked", "1", "270", "L", 0, 40, 60,
     {{0.5, -8, expect::yellow}, {0.5, 1, expect::inked}, {0.5, 4, expect::inked}, {0.5, 7, expect::inked},
      {0.5, 20, expect::inked}}},
    {"90, field turned 180", "1", "90", "C", 180, 150, 120, {{0.5, -6, expect::cyan}, {0.5, 27, expect::yellow}}},
    // Only the four angles make a linear gradient: other letters are clipped, unfilled.
    {"45", "1", "45", "L", 0, 40, 60, {{0.1, 10, expect::blank}, {0.5, 10, expect::blank}, {0.9, 10, expect::blank}}},
    {"radial", "0", "1.02", "L", 0, 40, 60,
     {{0.5, 1, expect::yellow}, {0.04, 1, expect::cyan}, {0.96, 1, expect::cyan}}},
    // The radius typed into the settings does not change the rings.
    {"radial, radius 3", "0", "3", "C", 0, 150, 60,
     {{0.5, 1, expect::yellow}, {0.04, 1, expect::cyan}, {0.96, 1, expect::cyan}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TransformGradient,
                         ::testing::Combine(::testing::ValuesIn(cases), ::testing::Values("Text Transform", "Text")));

} // namespace
