// The shape field writers (Rectangle, Circle, Line, Tick, Clip), each drawn on one
// 400 x 300 pt page and checked by the inks of the rendered page at chosen points.
#include "run_fixtures.h"

#include "engine/render.h"
#include "variable_data/graphic_writers.h"

#include <gtest/gtest.h>

using namespace vd_test;

namespace {

const char* black = "0 0 0 1,None,.25,100,100,0";

// A gradient setting: linear flag, angle text (or radius factor), stops, outline colour.
std::string gradient(const char* linear, const char* angle, const char* stops, const char* outline = "None")
{
    return std::string("Linear@") + linear + "%radial@0%x@0%angle@" + angle + "%stops@" + stops +
           "%y@0%outline@" + outline + "%z@0%fo@100%so@100%op@0,None,.25,100,100,0";
}

enum ink { C = 0, M = 1, Y = 2, K = 3 };

struct cyan_point {
    double x, y;
    int cyan;
};

class ShapeWriters : public ::testing::Test {
protected:
    void SetUp() override { one_page_job(job, dir.path(), 400, 300); }
    void draw(QList<vd::field_row> fields, const vd::field_writer_table& writers = vd::default_field_writers())
    {
        out = run_checked(job, std::move(fields), result, writers);
        ASSERT_EQ(result.status, "END");
        engine::page_renderer r;
        ASSERT_TRUE(r.open(out.toStdString()));
        r.set_colour_management(false);
        const auto size = r.page_size(1);
        ASSERT_TRUE(size);
        page_height = size->height;
        auto pic = r.render(1, 72, engine::pixel_format::cmyk);
        ASSERT_TRUE(pic);
        picture = std::move(*pic);
    }
    // The ink at page point (x, y).
    int at(double x, double y, ink i) const
    {
        const int px = static_cast<int>(x), py = static_cast<int>(page_height - y);
        if (px < 0 || py < 0 || px >= picture.width || py >= picture.height)
            return -1;
        return picture.at(px, py)[i];
    }
    // Each point's cyan ink is as expected.
    template <std::size_t N> void expect_cyan(const cyan_point (&points)[N]) const
    {
        for (const cyan_point& p : points)
            EXPECT_EQ(at(p.x, p.y, C), p.cyan) << p.x << "," << p.y;
    }
    // The last point of full black ink along the line at height y.
    int right_edge(double y) const
    {
        int last = -1;
        for (int x = 0; x < 400; ++x)
            if (at(x, y, K) == 255)
                last = x;
        return last;
    }
    std::string log() const { return vexa_test::read_file(dir / "error.txt"); }

    vexa_test::temp_dir dir;
    vd::run_job job;
    run_result result;
    QString out;
    engine::raster picture;
    double page_height = 0;
};

} // namespace

TEST_F(ShapeWriters, RectangleIsWidenedByItsTextAndAligned)
{
    draw({row({"Rectangle", "50", "50", "LB", "0", "100", "40", "AB", "DejaVu Sans*Bold", "20,5", black, ""}),
          row({"Rectangle", "300", "250", "RT", "0", "40", "20", "", "", "", "0 1 0 0,None,.25,100,100,0", ""})});
    EXPECT_EQ(at(55, 55, K), 255);
    // "AB" at 20 pt is well over 20 pt wide: the box reaches past x = 170.
    EXPECT_EQ(at(168, 70, K), 255);
    EXPECT_EQ(at(55, 95, K), 0);
    EXPECT_EQ(at(280, 240, M), 255);
    EXPECT_EQ(at(305, 240, M), 0);
    EXPECT_EQ(at(280, 255, M), 0);
}

// Each of these kinds is drawn by its own writer, with no other in the table.
TEST_F(ShapeWriters, RectangleCircleAndSwingAreDrawnByTheirOwnWriters)
{
    vd::field_writer_table writers;
    writers.add("Rectangle", vd::write_var_rect);
    writers.add("Circle", vd::write_var_circle);
    writers.add("Text Swing", vd::write_var_stext);
    draw({row({"Rectangle", "50", "50", "LB", "0", "40", "40", "", "", "", black, ""}),
          row({"Circle", "250", "150", "", "0", "40", "40", "", "", "", black, ""}),
          row({"Text Swing", "100", "250", "L", "0", "", "", "\u2588\u2588", "DejaVu Sans", "20", black, ""})},
         writers);
    // Inside and beside the square, the disc and the two blocks.
    const struct {
        double x, y;
        int black;
    } points[] = {{70, 70, 255}, {95, 70, 0}, {250, 150, 255}, {250, 175, 0}, {105, 255, 255}, {160, 255, 0}};
    for (const auto& p : points)
        EXPECT_EQ(at(p.x, p.y, K), p.black) << p.x << "," << p.y;
}

TEST_F(ShapeWriters, LinearGradientLandsOnTheShapeAtAnyAnchorAndAngle)
{
    const std::string ramp = gradient("1", "0", "0 0 0 0*0$1 0 0 0*1");
    draw({row({"Rectangle", "100", "20", "LB", "0", "200", "50", "", "", "", ramp.c_str(), ""}),
          // Centred and turned a quarter: the width runs up the page.
          row({"Rectangle", "200", "180", "CC", "90", "100", "60", "", "", "", ramp.c_str(), ""})});
    const int left = at(110, 45, C), right = at(290, 45, C);
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 40);
    EXPECT_GT(right, 215);
    EXPECT_EQ(at(95, 45, C), 0);
    EXPECT_EQ(at(305, 45, C), 0);
    const int low = at(200, 140, C), high = at(200, 220, C);
    EXPECT_LT(low, 60);
    EXPECT_GT(high, 195);
    EXPECT_EQ(at(200, 235, C), 0);
    EXPECT_EQ(at(240, 180, C), 0);
    const std::string file = page_content(out);
    EXPECT_EQ(count(file, "/ShadingType 2"), 2);
    EXPECT_NE(file.find("/DeviceCMYK"), std::string::npos);
}

TEST_F(ShapeWriters, ReversedAndAcrossGradientsRunTheOtherWay)
{
    draw({row({"Rectangle", "20", "20", "LB", "0", "200", "50", "", "", "",
               gradient("1", "180", "0 0 0 0*0$1 0 0 0*1").c_str(), ""}),
          row({"Rectangle", "20", "150", "LB", "0", "200", "100", "", "", "",
               gradient("1", "90", "0 0 0 0*0$0 1 0 0*1").c_str(), ""})});
    EXPECT_GT(at(30, 45, C), 215);
    EXPECT_LT(at(210, 45, C), 40);
    EXPECT_LT(at(100, 155, M), 40);
    EXPECT_GT(at(100, 245, M), 215);
}

TEST_F(ShapeWriters, RadialCircleIsCentredOnItsShape)
{
    draw({row({"Circle", "300", "200", "CC", "0", "80", "80", "", "", "",
               gradient("0", "1", "1 0 0 0*0$0 0 0 0*1").c_str(), ""}),
          row({"Circle", "50", "50", "LB", "0", "40", "40", "", "", "", black, ""}),
          // An outlined gradient: the outline is stroked and the rings still fill the disc.
          row({"Circle", "150", "200", "CC", "0", "60", "60", "", "", "0,0",
               gradient("0", "1", "0 0 0 0*0$0 1 0 0*1", "0 0 1 0").c_str(), ""})});
    EXPECT_GT(at(150, 200, M), 200);
    EXPECT_GT(at(150, 230.4, Y), 60); // the outer half of the outline
    EXPECT_EQ(at(150, 240, Y), 0);
    EXPECT_LT(at(300, 200, C), 20);
    EXPECT_GT(at(300, 237, C), 200);
    EXPECT_EQ(at(300, 245, C), 0);
    EXPECT_EQ(at(70, 70, K), 255);
    EXPECT_EQ(at(52, 52, K), 0); // the corner of the box is outside the disc
    EXPECT_EQ(count(page_content(out), "/ShadingType 3"), 2);
}

TEST_F(ShapeWriters, DashedLineAndTicks)
{
    draw({row({"Line", "20", "20", "LB", "90", "200", "10 10,0", "", "", "", "None,0 1 0 0,2,100,100,0", ""}),
          row({"Tick", "200", "250", "CC", "0", "20", "20", "C", "", "", "0 0 1 0,None,1,100,100,0", ""}),
          row({"Tick", "300", "100", "LB", "0", "20", "20", "R", "", "", "0 0 0 1,None,1,100,100,0", ""}),
          row({"Tick", "100", "200", "LB", "0", "20", "20", "X", "", "", "None,1 0 0 0,2,100,100,0", ""})});
    EXPECT_EQ(at(20, 25, M), 255);
    EXPECT_EQ(at(20, 35, M), 0);
    EXPECT_EQ(at(20, 45, M), 255);
    EXPECT_EQ(at(200, 250, Y), 255);
    EXPECT_EQ(at(212, 250, Y), 0);
    EXPECT_EQ(at(310, 110, K), 255);
    EXPECT_EQ(at(110, 210, C), 255); // where the diagonals cross
    EXPECT_EQ(at(110, 202, C), 0);
}

// A tick puts no ink where the colour its mark takes is "None": the stroke for a cross or
// a check mark, the fill for a square or a disc (not the colour in force, black).
TEST_F(ShapeWriters, ATickWhoseMarkColourIsNoneDrawsNothing)
{
    draw({row({"Tick", "40", "40", "LB", "0", "40", "40", "X", "", "", "0 1 0 0,None,4,100,100,0", ""}),
          row({"Tick", "120", "40", "LB", "0", "40", "40", "", "", "", "0 1 0 0,None,4,100,100,0", ""}),
          row({"Tick", "200", "40", "LB", "0", "40", "40", "r", "", "", "None,0 0 0 1,4,100,100,0", ""}),
          row({"Tick", "280", "40", "LB", "0", "40", "40", "C", "", "", "None,0 0 0 1,4,100,100,0", ""})});
    for (const auto& [x, y] : {std::pair{60.0, 60.0}, {133.0, 41.0}, {147.0, 60.0}, {220.0, 60.0}, {300.0, 60.0}})
        for (const ink i : {C, M, Y, K})
            EXPECT_EQ(at(x, y, i), 0) << x << "," << y << " ink " << i;
}

// A line or tick whose Outline cell gives no stroke colour strokes in no ink (0 0 0 0),
// not in whatever colour was in force: over a cyan block it leaves white.
TEST_F(ShapeWriters, ALineOrTickWithoutAStrokeColourStrokesInNoInk)
{
    const char* cyan = "1 0 0 0,None,0,100,100,0";
    draw({row({"Rectangle", "20", "20", "LB", "0", "360", "260", "", "", "", cyan, ""}),
          row({"Line", "40", "60", "LB", "0", "300", "", "", "", "", ",,4,100,100,0", ""}),
          row({"Line", "40", "120", "LB", "0", "300", "", "", "", "", "0 1 0 0,,4,100,100,0", ""}),
          row({"Tick", "100", "180", "LB", "0", "60", "60", "X", "", "", "None,,4,100,100,0", ""})});
    for (const auto& [x, y] : {std::pair{100.0, 60.0}, {300.0, 60.0}, {100.0, 120.0}, {130.0, 210.0}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_EQ(at(x, y, K), 0);
        EXPECT_EQ(at(x, y, M), 0);
        EXPECT_EQ(at(x, y, C), 0);
    }
    EXPECT_EQ(at(100, 90, C), 255) << "the block shows between the lines";
}

// A line whose stroke colour is "None" draws nothing, dashed or solid, whatever colour a
// field before it left in force.
TEST_F(ShapeWriters, ALineWhoseStrokeIsNoneDrawsNothing)
{
    draw({row({"Line", "40", "60", "LB", "0", "300", "", "", "", "", "0 1 0 0,None,6,100,100,0", ""}),
          row({"Rectangle", "20", "200", "LB", "0", "10", "10", "", "", "", "None,1 0 0 0,1,100,100,0", ""}),
          row({"Line", "40", "120", "LB", "0", "300", "10 10,0", "", "", "", "None,None,6,100,100,0", ""})});
    for (const auto& [x, y] : {std::pair{100.0, 60.0}, {300.0, 60.0}, {45.0, 120.0}, {200.0, 120.0}})
        for (const ink i : {C, M, Y, K})
            EXPECT_EQ(at(x, y, i), 0) << x << "," << y << " ink " << i;
}

// Only "None" leaves a rectangle or circle without an outline: an Outline cell that names
// no stroke colour outlines the shape in no ink (0 0 0 0), which shows white over a block.
TEST_F(ShapeWriters, ARectangleOrCircleWithoutAStrokeColourIsOutlinedInNoInk)
{
    draw({row({"Rectangle", "20", "20", "LB", "0", "360", "260", "", "", "", "1 0 0 0,None,0,100,100,0", ""}),
          row({"Rectangle", "60", "60", "LB", "0", "100", "60", "", "", "", "0 1 0 0,,6,100,100,0", ""}),
          row({"Rectangle", "220", "60", "LB", "0", "100", "60", "", "", "", "None,,6,100,100,0", ""}),
          row({"Circle", "110", "200", "CC", "0", "80", "80", "", "", "", "0 1 0 0,,6,100,100,0", ""})});
    struct probe {
        double x, y;
        int cyan, magenta;
    };
    for (const probe& p : {probe{58.5, 90, 0, 0}, probe{100, 90, 0, 255}, probe{220, 90, 0, 0},
                           probe{270, 90, 255, 0}, probe{110, 240, 0, 0}, probe{110, 200, 0, 255},
                           probe{110, 250, 255, 0}}) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_EQ(at(p.x, p.y, C), p.cyan);
        EXPECT_EQ(at(p.x, p.y, M), p.magenta);
        EXPECT_EQ(at(p.x, p.y, K), 0);
    }
}

TEST_F(ShapeWriters, GradientLineIsABarFilledWithRings)
{
    draw({row({"Line", "100", "200", "LB", "0", "40", "30", "", "", "0,0",
               gradient("0", "1", "0 0 0 0*0$0 .5 1 0*.5$0 0 0 1*1").c_str(), ""})});
    EXPECT_GT(at(120, 215, K), 200);
    EXPECT_EQ(at(145, 215, K), 0);
    EXPECT_GT(at(128, 215, Y), 100);
}

// An empty stop (a "$" at the end of the stops, or two in a row) is a stop of no ink at
// location 0: it is painted like any other, over what the stops before it painted.
TEST_F(ShapeWriters, AnEmptyGradientStopIsAStopOfNoInkAtTheStart)
{
    draw({row({"Line", "50", "200", "LB", "0", "200", "30", "", "", "0,0",
               gradient("1", "0", "1 0 0 0*0$0 0 0 0*1$").c_str(), ""}),
          row({"Line", "50", "100", "LB", "0", "200", "30", "", "", "0,0",
               gradient("1", "0", "0 0 0 1*0$$0 0 0 0*1").c_str(), ""}),
          row({"Tick", "300", "40", "LB", "0", "60", "60", "X", "", "0,0",
               gradient("0", "1", "1 0 0 0*0$0 0 0 0*1$").c_str(), ""})});
    struct probe {
        double x, y;
        ink i;
    };
    for (const auto& [x, y, i] : {probe{55, 215, C}, probe{55, 115, K}, probe{302, 70, C}, probe{330, 45, C}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_LT(at(x, y, i), 20);
    }
    const std::string file = page_content(out);
    EXPECT_EQ(count(file, "/ShadingType 2"), 4);
    EXPECT_EQ(count(file, "/ShadingType 3"), 2);
}

TEST_F(ShapeWriters, ClipBracketCutsTheFieldsBetweenAndEndsThere)
{
    draw({row({"Start Clip", "", "", "", "", "", "", "", "", "", "", ""}),
          row({"Clip", "0", "0", "LB", "0", "200", "300", "", "", "R", "", ""}),
          row({"Set Clip", "", "", "", "", "", "", "", "", "", "", ""}),
          row({"Rectangle", "0", "280", "LB", "0", "400", "20", "", "", "", "0 0 0 .5,None,.25,100,100,0", ""}),
          row({"End Clip", "", "", "", "", "", "", "", "", "", "", ""}),
          row({"Rectangle", "0", "0", "LB", "0", "400", "20", "", "", "", "0 1 0 0,None,.25,100,100,0", ""}),
          row({"Start Clip", "", "", "", "", "", "", "", "", "", "", ""}),
          row({"Clip", "100", "150", "CC", "0", "60", "60", "360", "", "C", "", ""}),
          row({"Clip", "300", "120", "", "0", "6", "30", "", "", "P", "", ""}),
          row({"Set Clip", "", "", "", "", "", "", "", "", "", "", ""}),
          row({"Rectangle", "0", "100", "LB", "0", "400", "100", "", "", "", black, ""}),
          row({"End Clip", "", "", "", "", "", "", "", "", "", "", ""})});
    EXPECT_NEAR(at(100, 290, K), 128, 2);
    EXPECT_EQ(at(300, 290, K), 0);
    EXPECT_EQ(at(300, 10, M), 255);
    EXPECT_EQ(at(100, 150, K), 255); // inside the ellipse
    EXPECT_EQ(at(100, 185, K), 0);   // outside it
    EXPECT_EQ(at(315, 145, K), 255); // inside the hexagon from (300, 120)
    EXPECT_EQ(at(250, 145, K), 0);
}

// A polygon's side count is bounded; the cut is logged, not passed over.
TEST_F(ShapeWriters, APolygonPastTheSideBoundIsCutAndLogged)
{
    draw({row({"Start Clip", "", "", "", "", "", "", "", "", "", "", ""}),
          row({"Clip", "200", "150", "", "0", "20000", "1", "", "", "P", "", ""}),
          row({"Set Clip", "", "", "", "", "", "", "", "", "", "", ""}),
          row({"End Clip", "", "", "", "", "", "", "", "", "", "", ""})});
    EXPECT_EQ(log(), "Card 1 Line 2 : Sides 20000 cut to 10000\n");
}

TEST_F(ShapeWriters, SpotColourAndUnknownSpotName)
{
    job.spots = {{"Gold", {0, 0.2, 1, 0}}};
    draw({row({"Rectangle", "10", "10", "LB", "0", "50", "50", "", "", "", "s-gold,None,.25,100,100,0", ""}),
          row({"Rectangle", "100", "10", "LB", "0", "50", "50", "", "", "", "S-Silver,None,.25,100,100,0", ""}),
          row({"Circle", "200", "30", "", "0", "30", "30", "", "", "", black, ""})});
    EXPECT_GT(at(30, 30, Y), 250);
    EXPECT_NEAR(at(30, 30, M), 51, 2);
    const std::string file = page_content(out);
    EXPECT_NE(file.find("/Separation /Gold"), std::string::npos);
    EXPECT_EQ(log(), "Card 1 Line 2 : Spot colour Silver not found\n");
    EXPECT_EQ(at(200, 30, K), 255); // the run went on
}

// An Outline cell without its opacity items is fully opaque; one whose opacity items are
// written empty shows no ink.
TEST_F(ShapeWriters, MissingOpacityIsOpaqueAndGradientOpacityAndOverprintReachTheState)
{
    const std::string half = "Linear@1%radial@0%x@0%angle@0%stops@0 0 0 0*0$1 0 0 0*1%y@0%outline@None%z@0%fo@50%"
                             "so@100%op@1";
    draw({row({"Rectangle", "10", "10", "LB", "0", "50", "50", "", "", "", "0 0 0 1", ""}),
          row({"Circle", "150", "150", "", "0", "50", "50", "", "", "", "0 1 0 0,None", ""}),
          row({"Rectangle", "200", "10", "LB", "0", "100", "50", "", "", "", half.c_str(), ""}),
          row({"Rectangle", "80", "10", "LB", "0", "50", "50", "", "", "", "0 0 0 1,None,0,100,100,0", ""}),
          row({"Rectangle", "10", "200", "LB", "0", "50", "50", "", "", "", "0 0 0 1,None,0,,,0", ""})});
    EXPECT_EQ(at(30, 30, K), 255);
    EXPECT_EQ(at(150, 150, M), 255);
    EXPECT_EQ(at(100, 30, K), 255) << "with its opacity items the same fill shows";
    EXPECT_EQ(at(30, 220, K), 0) << "opacity items written empty are 0 %";
    EXPECT_GT(at(295, 30, C), 100); // half the ramp's ink at its cyan end
    EXPECT_LT(at(295, 30, C), 160);
    const std::string json =
        vexa_test::run_command({"qpdf", "--json", "--json-key=qpdf", out.toStdString()}).output;
    EXPECT_NE(json.find("\"/ca\": 0.5"), std::string::npos) << json;
    EXPECT_NE(json.find("\"/OP\": true"), std::string::npos);
    EXPECT_NE(json.find("\"/OPM\": 1"), std::string::npos);
}

// A cyan gradient setting (stops cyan at 0 and 1, along the bottom edge), once with its
// fill opacity written empty and once without its opacity items at all.
const std::string cyan_written_empty = "Linear@1%radial@0%x@0%angle@0%stops@1 0 0 0*0$1 0 0 0*1%y@0%outline@None%z@0%"
                                       "fo@%so@100%op@0";
const std::string cyan_short_setting = "Linear@1%radial@0%x@0%angle@0%stops@1 0 0 0*0$1 0 0 0*1";

TEST_F(ShapeWriters, AGradientWrittenWithAnEmptyFillOpacityPaintsNoInk)
{
    draw({row({"Rectangle", "10", "10", "LB", "0", "80", "50", "", "", "", cyan_written_empty.c_str(), ""}),
          row({"Circle", "150", "150", "", "0", "60", "60", "", "", "", cyan_written_empty.c_str(), ""}),
          row({"Rectangle", "250", "10", "LB", "0", "80", "50", "", "", "", cyan_short_setting.c_str(), ""})});
    const cyan_point cases[] = {
        {50, 35, 0},    // rectangle: written empty, 0 %
        {150, 150, 0},  // circle: written empty, 0 %
        {290, 35, 255}, // a setting without its opacity items is opaque
    };
    expect_cyan(cases);
}

TEST_F(ShapeWriters, ALineOrTickGradientWrittenWithAnEmptyFillOpacityPaintsNoInkAndOneWithoutItIsOpaque)
{
    draw({row({"Line", "10", "100", "LB", "0", "80", "50", "", "", "", cyan_written_empty.c_str(), ""}),
          row({"Tick", "150", "10", "LB", "0", "60", "60", "X", "", "", cyan_written_empty.c_str(), ""}),
          row({"Line", "220", "100", "LB", "0", "60", "50", "", "", "", cyan_short_setting.c_str(), ""}),
          row({"Tick", "300", "10", "LB", "0", "60", "60", "X", "", "", cyan_short_setting.c_str(), ""})});
    const cyan_point cases[] = {
        {50, 125, 0},  // line: written empty, 0 %
        {180, 40, 0},  // tick: written empty, 0 %
        {250, 125, 255}, // line: a setting without its opacity items is opaque
        {330, 40, 255},  // tick: the same
    };
    expect_cyan(cases);
}

// A shape widened by its text measures it in the words Normal, Bold and Italic only: any
// other style word ("DemiBold", and "BoldItalic" too, which the text fields know)
// measures in the family's regular face.
TEST_F(ShapeWriters, TheTextWidthIgnoresAStyleWordOutsideTheTable)
{
    draw({row({"Rectangle", "10", "200", "LB", "0", "0", "20", "mmmmmmmmmm", "DejaVu Sans*DemiBold", "30", black, ""}),
          row({"Rectangle", "10", "100", "LB", "0", "0", "20", "mmmmmmmmmm", "DejaVu Sans", "30", black, ""}),
          row({"Rectangle", "10", "250", "LB", "0", "0", "20", "mmmmmmmmmm", "DejaVu Sans*BoldItalic", "30", black, ""}),
          row({"Rectangle", "10", "150", "LB", "0", "0", "20", "mmmmmmmmmm", "DejaVu Sans*Bold Italic", "30", black, ""}),
          row({"Rectangle", "10", "50", "LB", "0", "0", "20", "mmmmmmmmmm", "DejaVu Sans*bold", "30", black, ""})});
    EXPECT_GT(right_edge(110), 100);
    EXPECT_EQ(right_edge(210), right_edge(110));
    EXPECT_EQ(right_edge(260), right_edge(110));
    EXPECT_EQ(right_edge(160), right_edge(110));
    EXPECT_GT(right_edge(60), right_edge(110)); // the bold face is wider
}

TEST_F(ShapeWriters, TheTextWidthCountsDoubledParenthesesAsTyped)
{
    // Eight "(" are measured as eight, not as the four "[" they print as elsewhere.
    draw({row({"Rectangle", "10", "200", "LB", "0", "0", "20", "((((((((", "DejaVu Sans", "30", black, ""}),
          row({"Rectangle", "10", "100", "LB", "0", "0", "20", "[[[[", "DejaVu Sans", "30", black, ""})});
    EXPECT_GT(right_edge(210), right_edge(110) + 20);
}
