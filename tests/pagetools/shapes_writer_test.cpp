// The Add Shapes writer: shapes, repeats, gradients and clipping read back from rendered
// pixels; the dash text and the geometry by their values.
#include <QFile>
#include <QFileInfo>

#include <functional>

#include "page_tool_fixtures.h"
#include "paint_probes.h"
#include "core/program_state.h"
#include "pagetools/shapes/shapes_writer.h"

namespace {

using namespace pagetools_test;
using pagetools::shapes_settings;

// Points per millimetre: 20 * mm is 56.69 points and 100 * mm is 283.46. The settings and the
// probes below share this factor, so a shape and the pixel that checks it cannot drift apart.
constexpr double mm = 72.0 / 25.4;
constexpr double A4_w = 595, A4_h = 842;

// The content callback draws nothing, so whatever ink a probe finds on this paper was put there by
// the shapes writer.
page_spec white_a4()
{
    return {.width = A4_w, .height = A4_h, .content = [](engine::pdf_engine&, double, double) {}};
}

// The colour at a point in points from the page's lower-left corner, rendered at 72 dpi.
QColor at(const QImage& page, double x, double y)
{
    // At 72 dpi a point is one pixel, so x serves as the column, while y is flipped because image
    // rows run downwards: y = 45 mm is 127.56 points, and 842 - 127.56 gives row 714. The flip
    // uses A4_h, so this holds only for pages of that height. The clamp keeps a probe on the
    // paper's edge inside the image.
    return page.pixelColor(std::clamp(int(x), 0, page.width() - 1), std::clamp(int(A4_h - y), 0, page.height() - 1));
}

// A box with its lower left corner at (20, 20) mm. For a box p_x2 and p_y2 are sizes, not a second
// corner, so it spans 20 to 120 mm across and 20 to 70 mm up, which is where the gradient tests
// get their edges.
shapes_settings gradient_box()
{
    shapes_settings s;
    s.line_box = pagetools::shape_kind::box;
    s.p_x1 = s.p_y1 = 20 * mm;
    s.p_x2 = 100 * mm;
    s.p_y2 = 50 * mm;
    s.fill_col = pagetools::parse_colour("Gradient");
    s.fill_opacity = 100;
    // With an outline, the probes 2 points inside the edge could meet the stroke instead of the
    // gradient.
    s.stroke_col = {};
    s.linear = true;
    // Two stops in four-ink numbers, each a colour and its position: cyan at 0 and yellow at 1.
    // The tests tell the direction of a gradient by which of the two they meet at an edge.
    s.gradient_box = pagetools::parse_shape_stops("1 0 0 0^0.00$0 0 1 0^1");
    return s;
}

class ShapesWriter : public page_tool_test {
protected:
    // Makes the input, runs the writer on it, checks the output with qpdf and returns the chosen
    // page as an image at 72 dpi, the scale at() relies on. The checks are EXPECT because a fatal
    // ASSERT cannot be used in a function that returns a value, so a failed write is reported and
    // the test still goes on to render.
    QImage draw(const shapes_settings& s, const QString& name = "page.pdf", int page = 1, int pages = 1,
                const page_spec& paper = white_a4())
    {
        const QString input = make_pdf(path(name), pages, paper);
        const auto r = pagetools::write_shapes(s, core::shared_pdf_engine(), input);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(qpdf_clean(r.output));
        last_output = r.output;
        return render(r.output, page, 72);
    }
    // The file the latest draw() wrote, for tests that need its name, another of its pages or its
    // raw content. A second draw() replaces it.
    QString last_output;
};

TEST_F(ShapesWriter, ALinearGradientFillsTheBoxFromEdgeToEdge)
{
    const QImage page = draw(gradient_box());
    EXPECT_EQ(QFileInfo(last_output).fileName(), "page_shapes.pdf");
    const double x0 = 20 * mm, x1 = 120 * mm, y = 45 * mm;
    // The probes lie 2 points inside the left and right edges. A gradient that spread over the
    // whole page width instead of the box would show mixed colours here.
    EXPECT_TRUE(cyanish(at(page, x0 + 2, y))) << rgb(at(page, x0 + 2, y));
    EXPECT_TRUE(yellowish(at(page, x1 - 2, y))) << rgb(at(page, x1 - 2, y));
    // Clipped to the box: the page around it is as it was.
    for (const auto& [x, yy] : {std::pair{x0 - 4, y}, {x1 + 4, y}, {x0 + 50, 20 * mm - 4}, {x0 + 50, 70 * mm + 4}})
        EXPECT_TRUE(is_white(at(page, x, yy))) << x << "," << yy << " " << rgb(at(page, x, yy));

    // Upwards at 90 degrees: cyan along the bottom, yellow along the top.
    shapes_settings up = gradient_box();
    // The number and its text are set together because both count: the row "90.0" of the next
    // gradient table has the number 90 as well, and there nothing is painted.
    up.ang_rad = 90;
    up.ang_text = "90";
    const QImage turned = draw(up);
    EXPECT_TRUE(cyanish(at(turned, x0 + 150, 20 * mm + 2))) << rgb(at(turned, x0 + 150, 20 * mm + 2));
    EXPECT_TRUE(yellowish(at(turned, x0 + 150, 70 * mm - 2))) << rgb(at(turned, x0 + 150, 70 * mm - 2));
}

TEST_F(ShapesWriter, ARadialGradientHasItsLastColourAtTheCentre)
{
    shapes_settings s = gradient_box();
    s.linear = false;
    s.radial = true;
    s.ang_rad = 1.02;
    const QImage page = draw(s);
    const double cx = 70 * mm, cy = 45 * mm;
    EXPECT_TRUE(yellowish(at(page, cx, cy))) << rgb(at(page, cx, cy));
    // The corner is the part of the box farthest from the centre, so it shows the first stop. That
    // it is inked at all proves that the radial fill covers the corners and does not end at a
    // circle inside the box.
    EXPECT_TRUE(cyanish(at(page, 20 * mm + 2, 20 * mm + 2))) << rgb(at(page, 20 * mm + 2, 20 * mm + 2));
    EXPECT_TRUE(is_white(at(page, 20 * mm - 4, cy)));
}

// What a gradient fill paints, by its settings: Linear unticked is radial; 180 and 270
// paint the mirrored stops from the axis start; an angle that is not one of the four, or
// no stops, paints nothing (the page shows through).
TEST_F(ShapesWriter, GradientKindsAnglesAndStops)
{
    const double x0 = 20 * mm, x1 = 120 * mm, y0 = 20 * mm, y1 = 70 * mm, w = x1 - x0, h = y1 - y0;
    const double ym = 45 * mm, xm = 70 * mm;
    enum class seen { cyan, yellow, white, black };
    // A point in page points and the colour class expected there.
    struct probe {
        double x, y;
        seen want;
    };
    // One case: a change applied on top of gradient_box(), the paper to draw on and the points to
    // read back.
    struct row {
        const char* name;
        std::function<void(shapes_settings&)> set;
        bool black_page;
        std::vector<probe> probes;
    };
    // Starts the first stop at 0.20 instead of 0, which leaves a fifth of the axis without a
    // colour. Where that bare fifth lies shows whether the stops were mirrored; with stops that
    // run from 0 to 1 it could not be seen.
    const auto late_stops = [](shapes_settings& s) {
        s.gradient_box = pagetools::parse_shape_stops("1 0 0 0^0.20$0 0 1 0^1");
    };
    const row rows[] = {
        {"neither box ticked",
         [](shapes_settings& s) {
             s.linear = false;
             s.ang_rad = 1.02;
             s.ang_text = "1.02";
         },
         false, {{xm, ym, seen::yellow}, {x0 + 2, y0 + 2, seen::cyan}}},
        {"180",
         [&](shapes_settings& s) {
             // Mirrored, the stop at 0.20 moves to 0.80 and the one at 1 moves to 0. The box is
             // 283.46 points wide, so yellow stands at the left edge, cyan just before 226.77
             // points, and the strip from there to the right edge stays bare.
             late_stops(s);
             s.ang_rad = 180;
             s.ang_text = "180";
         },
         false, {{x0 + 2, ym, seen::yellow}, {x0 + 0.8 * w - 3, ym, seen::cyan}, {x1 - 2, ym, seen::white}}},
        {"270",
         [&](shapes_settings& s) {
             // The same mirroring along the height of 141.73 points: yellow at the bottom, cyan
             // just below 113.39 points and bare paper above that.
             late_stops(s);
             s.ang_rad = 270;
             s.ang_text = "270";
         },
         false, {{xm, y0 + 2, seen::yellow}, {xm, y0 + 0.8 * h - 3, seen::cyan}, {xm, y1 - 2, seen::white}}},
        {"90.0",
         [](shapes_settings& s) {
             // The number alone would pass for 90 degrees; it is the text that does not match, so
             // the box stays bare. The probe in the middle rules out a gradient painted in some
             // other direction.
             s.ang_rad = 90;
             s.ang_text = "90.0";
         },
         false, {{xm, y0 + 2, seen::white}, {xm, ym, seen::white}}},
        {"no stops", [](shapes_settings& s) { s.gradient_box.clear(); }, true,
         {{xm, ym, seen::black}, {x0 + 2, y0 + 2, seen::black}}},
    };
    // Needed for the row without stops: on white paper a box that paints nothing looks the same as
    // one painted white, while on black the two differ.
    const page_spec black_a4{.width = A4_w, .height = A4_h, .content = [](engine::pdf_engine& pdf, double pw,
                                                                          double ph) {
        pdf.set_fill_color({0, 0, 0, 1});
        pdf.rectangle(0, 0, pw, ph, engine::paint::fill);
    }};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Every row starts from fresh settings, so an angle or a stop list set by one row does not
        // reach the next.
        shapes_settings s = gradient_box();
        r.set(s);
        const QString input = make_pdf(path("g.pdf"), 1, r.black_page ? black_a4 : white_a4());
        const auto written = pagetools::write_shapes(s, core::shared_pdf_engine(), input);
        ASSERT_TRUE(written.ok) << written.error.toStdString();
        const QImage page = render(written.output, 1, 72);
        for (const probe& p : r.probes) {
            const QColor c = at(page, p.x, p.y);
            // The black case is a sum of the three channels below 120, not exact zeros, since
            // black ink converted to screen colours need not come out as pure 0.
            const bool ok = p.want == seen::cyan     ? cyanish(c)
                            : p.want == seen::yellow ? yellowish(c)
                            : p.want == seen::white  ? is_white(c)
                                                     : c.red() + c.green() + c.blue() < 120;
            EXPECT_TRUE(ok) << p.x << "," << p.y << " " << rgb(c);
        }
    }
}

TEST_F(ShapesWriter, RepeatedCirclesStandAtTheirSteps)
{
    // Three circles in a row near the top of the page. A negative p_y1 is measured from the top
    // edge, so the centres lie at 842 - 85.04 = 756.96 points. For a circle p_x2 is the radius,
    // here 28.35 points.
    shapes_settings s;
    s.line_box = pagetools::shape_kind::circle;
    s.anchor = 4; // CC
    s.p_x1 = 30 * mm;
    s.p_y1 = -30 * mm;
    s.p_x2 = 10 * mm;
    // The count names the repeats after the first shape, so 2 gives three circles. With a step of
    // 25 mm, or 70.87 points, they stand at 85.04, 155.91 and 226.78.
    s.r_n = 2;
    s.r_x = 25 * mm;
    s.fill_col = pagetools::parse_colour("0 1 1 0");
    s.fill_opacity = 50;
    s.p_t = 2;
    const QImage page = draw(s);
    const double y = A4_h - 30 * mm;
    for (const double x : {85.04, 155.91, 226.78}) {
        const QColor c = at(page, x, y);
        // Half of full red over white leaves red high and brings green to about 127. The band from
        // 90 to 170 fails both a fill without opacity, near 0, and a missing fill, near 255.
        EXPECT_TRUE(c.red() > 200 && c.green() > 90 && c.green() < 170) << x << " " << rgb(c); // red at half strength
    }
    // The first two points lie in the gaps between neighbours: the first circle ends at 113.39 and
    // the second begins at 127.56. The last one, 297.6, is where a fourth circle would have its
    // centre.
    for (const double x : {120.5, 191.3, 297.6})
        EXPECT_TRUE(is_white(at(page, x, y))) << x << " " << rgb(at(page, x, y));
    // The black outline at the circle's edge.
    const QColor edge = at(page, 85.04, y + 10 * mm);
    EXPECT_LT(edge.red(), 100) << rgb(edge);
}

TEST_F(ShapesWriter, ADashedLineLeavesItsGaps)
{
    // The shape kind is left at its default, a line. Both x values are equal, so it runs straight
    // up from 10 to 50 mm.
    shapes_settings s;
    s.p_x1 = s.p_x2 = 10 * mm;
    s.p_y1 = 10 * mm;
    s.p_y2 = 50 * mm;
    s.p_t = 4;
    s.dash = true;
    // Dashes and gaps of 5 mm with no phase: inked from 10 to 15 mm, bare from 15 to 20, inked
    // again from 20 to 25. The probes take the middle of each stretch, and 55 mm lies past the end
    // of the line.
    s.dash_string = pagetools::parse_dash("5 5,0");
    const QImage page = draw(s);
    const double x = 10 * mm;
    EXPECT_FALSE(is_white(at(page, x, 12.5 * mm)));
    EXPECT_TRUE(is_white(at(page, x, 17.5 * mm)));
    EXPECT_FALSE(is_white(at(page, x, 22.5 * mm)));
    EXPECT_TRUE(is_white(at(page, x, 55 * mm)));

    // Outlined in "None", a line is still stroked, in no ink: over a cyan page it leaves
    // a white stroke, gaps and all.
    s.stroke_col = {};
    // White paper could not show this stroke, because a stroke in no ink is white itself. On cyan
    // the dash at 12.5 mm turns white while the gap at 17.5 mm keeps the page's colour.
    page_spec cyan = white_a4();
    cyan.content = [](engine::pdf_engine& pdf, double w, double h) {
        pdf.set_fill_color({1, 0, 0, 0});
        pdf.rectangle(0, 0, w, h, engine::paint::fill);
    };
    const QImage none = draw(s, "cyan.pdf", 1, 1, cyan);
    EXPECT_TRUE(is_white(at(none, x, 12.5 * mm))) << rgb(at(none, x, 12.5 * mm));
    EXPECT_TRUE(cyanish(at(none, x, 17.5 * mm))) << rgb(at(none, x, 17.5 * mm));
    EXPECT_TRUE(cyanish(at(none, x, 55 * mm))) << rgb(at(none, x, 55 * mm));
}

TEST_F(ShapesWriter, TheDashTextIsReadInMillimetres)
{
    // A dash text with the values it must parse to, in points. The member fills is compared with
    // gap_fills_page.
    struct dash_case {
        const char* text;
        double dash, gap, phase;
        bool fills;
    };
    // One millimetre is 2.83 points. A "?" as the gap gives gap 0 and sets the flag. Two spaces in
    // a row put an empty piece where the gap is read, so "3  5,0" has gap 0 and the 5 is not
    // taken. Signs are dropped: "-3 -1,-2" reads like "3 1,2". A text without a comma has phase 0.
    for (const dash_case& c : {dash_case{"1 1,0", 2.83, 2.83, 0, false}, dash_case{"3", 8.5, 0, 0, false},
                               dash_case{"2 ?,1", 5.67, 0, 2.83, true}, dash_case{"0 0", 0, 0, 0, false},
                               dash_case{"3  5,0", 8.5, 0, 0, false}, dash_case{"-3 -1,-2", 8.5, 2.83, 5.67, false},
                               dash_case{"-2 ?,0", 5.67, 0, 0, true}}) {
        const pagetools::dash_style d = pagetools::parse_dash(c.text);
        EXPECT_NEAR(d.dash, c.dash, 0.01) << c.text;
        EXPECT_NEAR(d.gap, c.gap, 0.01) << c.text;
        EXPECT_NEAR(d.phase, c.phase, 0.01) << c.text;
        EXPECT_EQ(d.gap_fills_page, c.fills) << c.text;
    }
}

TEST_F(ShapesWriter, TheGeometryFollowsTheKind)
{
    shapes_settings s;
    // From (10, 10) to (10, 50) mm the line is 40 mm long, which is 113.39 points, and points
    // straight up.
    s.p_x1 = s.p_x2 = 10 * mm;
    s.p_y1 = 10 * mm;
    s.p_y2 = 50 * mm;
    pagetools::shape_frame f = pagetools::shape_geometry(s, A4_w, A4_h);
    EXPECT_NEAR(f.angle, 90, 1e-9);
    EXPECT_NEAR(f.w, 113.39, 0.02);
    s.line_box = pagetools::shape_kind::circle;
    // A negative position counts from the right edge, and minus zero is that edge itself. A
    // comparison with 0 does not tell -0.0 from 0.0, so the sign has to be read as such. The
    // negative radius of 5 mm only loses its sign: the width is the diameter, 28.35 points.
    s.p_x1 = -0.0;
    s.p_x2 = -5 * mm;
    f = pagetools::shape_geometry(s, A4_w, A4_h);
    EXPECT_DOUBLE_EQ(f.x, A4_w) << "-0 is the right edge";
    EXPECT_NEAR(f.w, 28.35, 0.01);
    EXPECT_DOUBLE_EQ(f.h, f.w);

    // A line to its end point: its length as it is, its box as high as the line is thick.
    s.line_box = pagetools::shape_kind::line;
    // Without an angle p_x2 and p_y2 are the end point on the page. The step is 10 points each
    // way, so the length is the root of 200, about 14.14, at 45 degrees.
    s.p_x1 = s.p_y1 = 100;
    s.p_x2 = s.p_y2 = 110;
    s.p_t = 3;
    f = pagetools::shape_geometry(s, A4_w, A4_h);
    EXPECT_NEAR(f.w, std::sqrt(200.0), 1e-9);
    EXPECT_DOUBLE_EQ(f.h, 3);
    EXPECT_NEAR(f.angle, 45, 1e-9);
    // With an angle the end fields are the end point's offsets, both of them.
    s.p_a = 30;
    s.p_x2 = 50;
    s.p_y2 = 20;
    f = pagetools::shape_geometry(s, A4_w, A4_h);
    EXPECT_DOUBLE_EQ(f.w, 50);
    EXPECT_DOUBLE_EQ(f.h, 20);
    EXPECT_DOUBLE_EQ(f.angle, 30);
    // The corner radius goes on with its sign.
    s.line_box = pagetools::shape_kind::box;
    s.p_r = -3;
    // Positions and radii read a minus in their own way, as above, but here the sign must reach
    // the drawing code, so the geometry may not take the absolute value.
    EXPECT_DOUBLE_EQ(pagetools::shape_geometry(s, A4_w, A4_h).r, -3);
}

// What a copy paints, read off the page: a line with an angle runs to both of its end
// offsets; a gradient line fills the box above it, as thick as the line; an empty fill
// opacity paints no fill; a repeat count below 0 draws no copy, 1.5 two copies.
TEST_F(ShapesWriter, LinesOpacitiesAndRepeatCounts)
{
    // A point and whether anything but paper white is expected there. The colour does not matter
    // in these rows.
    struct probe {
        double x, y;
        bool inked;
    };
    struct row {
        const char* name;
        std::function<void(shapes_settings&)> set;
        std::vector<probe> probes;
    };
    const double x0 = 100, y0 = 300;
    // A solid black box of 40 by 40 points without an outline. Its middle is inked only if the
    // fill was painted, so a single probe answers for the fill or for one copy.
    const auto box = [&](shapes_settings& s) {
        s.line_box = pagetools::shape_kind::box;
        s.p_x1 = x0;
        s.p_y1 = y0;
        s.p_x2 = s.p_y2 = 40;
        s.stroke_col = {};
        s.fill_col = pagetools::parse_colour("0 0 0 1");
        s.fill_opacity = 100;
    };
    const row rows[] = {
        {"a line with an angle",
         [&](shapes_settings& s) {
             s.p_x1 = x0;
             s.p_y1 = y0;
             // The angle is 0, yet the line must run from (100, 300) to (200, 400) by its offsets.
             // A level line, which is what an angle of 0 suggests, would ink (150, 300) and miss
             // (150, 350); the two probes expect the opposite.
             s.p_a = 0;
             s.p_x2 = s.p_y2 = 100;
             s.p_t = 3;
         },
         {{x0 + 50, y0 + 50, true}, {x0 + 50, y0, false}}},
        {"a line with an angle that is no number",
         [&](shapes_settings& s) {
             s.p_x1 = x0;
             s.p_y1 = y0;
             // The field holds a text but no number. It still counts as a line with an angle, so
             // the end fields stay offsets: read as a page point, (100, 100) would lie straight
             // below the start.
             s.p_a.reset();
             s.p_a_text = "x";
             s.p_x2 = s.p_y2 = 100;
             s.p_t = 3;
         },
         {{x0 + 50, y0 + 50, true}, {x0 + 50, y0, false}}},
        {"a gradient line",
         [&](shapes_settings& s) {
             s.p_x1 = x0;
             s.p_y1 = y0;
             s.p_x2 = x0 + 200;
             s.p_y2 = y0;
             // The filled strip reaches from y0 to y0 + 20. A stroke centred on the line would
             // reach only 10 points either way, so ink at y0 + 15 and none at y0 - 5 tells the two
             // apart.
             s.p_t = 20;
             s.stroke_col = {};
             s.fill_col = pagetools::parse_colour("Gradient");
             s.fill_opacity = 100;
             s.linear = true;
             // Both stops are black, so the probe is inked wherever along the gradient it falls.
             s.gradient_box = pagetools::parse_shape_stops("0 0 0 1^0.00$0 0 0 1^1");
         },
         {{x0 + 100, y0 + 15, true}, {x0 + 100, y0 - 5, false}}},
        {"an empty fill opacity",
         [&](shapes_settings& s) {
             box(s);
             // An empty opacity is not the same as 100: the black fill disappears and the page
             // stays white.
             s.fill_opacity.reset();
         },
         {{x0 + 20, y0 + 20, false}}},
        {"a repeat count below 0",
         [&](shapes_settings& s) {
             box(s);
             // The whole number 0 would still draw the shape once, as r_n counts only the repeats.
             // The box disappears because r_count lies below 0.
             s.r_n = 0;
             s.r_count = -0.5;
         },
         {{x0 + 20, y0 + 20, false}}},
        {"a repeat count of 1.5",
         [&](shapes_settings& s) {
             box(s);
             s.r_n = 1;
             // With a step of 60 points the copies start at x = 100 and 160, and a third would
             // start at 220. The probes in their middles at 120, 180 and 240 show that 1.5 gives
             // two copies: the half is not rounded up to another one.
             s.r_count = 1.5;
             s.r_x = 60;
         },
         {{x0 + 20, y0 + 20, true}, {x0 + 80, y0 + 20, true}, {x0 + 140, y0 + 20, false}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        shapes_settings s;
        r.set(s);
        const QImage page = draw(s);
        for (const probe& p : r.probes) {
            const QColor c = at(page, p.x, p.y);
            EXPECT_EQ(!is_white(c), p.inked) << p.x << "," << p.y << " " << rgb(c);
        }
    }
}

// The dash phase is given in whole points.
TEST_F(ShapesWriter, TheDashPhaseIsWholePoints)
{
    shapes_settings s;
    s.p_x1 = s.p_y1 = 100;
    s.p_x2 = 300;
    s.p_y2 = 100;
    s.dash = true;
    // 1.73 mm is 4.904 points. Rounding would give 5, so the expected 4 shows that the fraction is
    // cut off.
    s.dash_string = pagetools::parse_dash("2 2,1.73"); // 4.9 points
    draw(s);
    // In a PDF written normally the page content may be compressed. The qdf form holds it as plain
    // text, where the dash operator d follows its array and its phase and can be searched for.
    const auto qdf = vexa_test::run_command({"qpdf", "--qdf", "--object-streams=disable",
                                             last_output.toStdString(), "-"});
    EXPECT_NE(qdf.output.find("] 4 d"), std::string::npos) << "the phase 4.9 is passed as 4";
}

// The writer names no stage of its own: the button keeps the run's "Reading PDF".
TEST_F(ShapesWriter, TheWriterSetsNoCaption)
{
    QStringList stages;
    toolkit::reporter report;
    // Every caption the writer passes on would land in this list, so an empty list at the end
    // means it passed none. Comparing the joined text makes a failure print the captions
    // themselves.
    report.stage = [&](const QString& caption) { stages << caption; };
    shapes_settings s;
    s.p_x1 = s.p_y1 = 20 * mm;
    s.p_x2 = 100 * mm;
    const auto r = pagetools::write_shapes(s, core::shared_pdf_engine(), make_pdf(path("two.pdf"), 2, white_a4()), report);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(stages.join('|').toStdString(), "");
}

TEST_F(ShapesWriter, OnlyTheChosenPagesGetTheShape)
{
    shapes_settings s = gradient_box();
    // The page text is used because the choice is "selected". Page 1 has to stay bare and page 2
    // has to carry the box, so one run shows both that the choice is kept and that the shape is
    // drawn.
    s.odd_even = pagetools::stamp_pages::selected;
    s.pg_no = "2";
    const QImage first = draw(s, "two.pdf", 1, 2);
    EXPECT_TRUE(is_white(at(first, 20 * mm + 2, 45 * mm)));
    // Reads the other page of the file draw() has just written, instead of writing it again.
    const QImage second = render(last_output, 2, 72);
    EXPECT_TRUE(cyanish(at(second, 20 * mm + 2, 45 * mm)));
}

TEST_F(ShapesWriter, OnlyAFinalPdfIsCutFromTheName)
{
    // The name holds ".pdf" twice. Replacing every occurrence would damage the "a.pdf.v2" part, so
    // only the ending may go before "_shapes.pdf" is added.
    const QString input = make_pdf(path("a.pdf.v2.pdf"), 1, white_a4());
    const auto r = pagetools::write_shapes(gradient_box(), core::shared_pdf_engine(), input);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(QFileInfo(r.output).fileName(), "a.pdf.v2_shapes.pdf");

    shapes_settings many = gradient_box();
    // A count this high has to be refused with a message and no output; drawing it would keep the
    // program busy for a very long time.
    many.r_n = 1000000000;
    const auto refused = pagetools::write_shapes(many, core::shared_pdf_engine(), input);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "At most 10000 copies of a shape can be drawn on a page.");
}

// "Random" is no colour of this tool: as any word but "None", it paints no ink, so a
// box filled and outlined with it shows paper white over a black page.
TEST_F(ShapesWriter, RandomPaintsNoInk)
{
    const page_spec black{.width = A4_w, .height = A4_h, .content = [](engine::pdf_engine& pdf, double w, double h) {
        pdf.set_fill_color({0.0, 0.0, 0.0, 1.0});
        pdf.rectangle(0, 0, w, h, engine::paint::fill);
    }};
    shapes_settings s;
    s.line_box = pagetools::shape_kind::box;
    s.p_x1 = s.p_y1 = 100;
    s.p_x2 = s.p_y2 = 100;
    // The outline is 10 points wide and centred on the edge at x = 100, so it covers 95 to 105 and
    // the probe at (100, 150) falls in its middle. The fill is probed at the centre of the box,
    // which spans 100 to 200 both ways.
    s.p_t = 10;
    s.fill_col = pagetools::parse_colour("Random");
    s.fill_opacity = 100;
    s.stroke_col = pagetools::parse_colour("Random");
    const QImage page = draw(s, "black.pdf", 1, 1, black);
    EXPECT_TRUE(is_white(at(page, 150, 150))) << rgb(at(page, 150, 150)); // the fill
    EXPECT_TRUE(is_white(at(page, 100, 150))) << rgb(at(page, 100, 150)); // the outline
    EXPECT_FALSE(is_white(at(page, 50, 50)));

    // An empty colour text is four numbers of 0, not "None": it fills the box in no ink too.
    toolkit::script_record record;
    // The record names only the two colours. The box keeps its place and its opacity from above,
    // otherwise (150, 150) would show the black page. The outline is "None" here, so the white
    // comes from the fill alone.
    record.add("fill_col", QString());
    record.add("stroke_col", QStringLiteral("None"));
    toolkit::settings_from_record(pagetools::shapes_table(), record, s, "mm");
    const QImage empty = draw(s, "black.pdf", 1, 1, black);
    EXPECT_TRUE(is_white(at(empty, 150, 150))) << rgb(at(empty, 150, 150));
    EXPECT_FALSE(is_white(at(empty, 50, 50)));
}

} // namespace
