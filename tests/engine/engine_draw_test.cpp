// Drawing: coordinates, the graphics-state stack, text-object sharing, paths and clips,
// colour by component count, spot colours, extended graphics states and shadings.
#include "common/test_support.h"
#include "engine/engine_state.h"
#include "engine/pdf_engine.h"
#include "engine_fixtures.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <functional>

namespace {

using engine::paint;
using engine_test::is_black;
using engine_test::is_red;
using engine_test::is_white;

// One 200 x 200 pt page drawn by `draw`, written to `file`.
void draw_page(const std::filesystem::path& file, const std::function<void(engine::pdf_engine&)>& draw)
{
    engine::pdf_engine pdf;
    // A failed ASSERT leaves this helper and not the test that called it, so the test still goes
    // on to its own reading of the file. The same holds for an ASSERT inside a draw lambda.
    ASSERT_TRUE(pdf.create_document(file));
    pdf.append_page();
    pdf.set_page_width(200);
    pdf.set_page_height(200);
    draw(pdf);
    // No test ends its page itself: closing the document finishes the page, along with any save
    // still open on it, before the file is checked.
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    auto check = engine_test::qpdf_check(file);
    EXPECT_TRUE(check.ok) << check.output;
}

// Occurrences may overlap, because the search resumes one character after the last match and not
// past its end. count_ops needs this: in "\nq\nq\n" the two matches of "\nq\n" share the middle
// newline, and a search stepping over the whole word would find one.
std::size_t count(const std::string& text, const std::string& word)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// Lines of a content stream that are exactly `op`.
std::size_t count_ops(const std::string& content, const std::string& op)
{
    // The added newline lets the first line of the content match too. With a newline on both sides
    // of the operator, "0.5 g" is not found inside a longer line such as "10.5 g".
    return count("\n" + content, "\n" + op + "\n");
}

TEST(EngineDraw, CoordinatesAreBottomUpAndRotateMovesTheOriginFirst)
{
    vexa_test::temp_dir dir;
    draw_page(dir / "out.pdf", [](engine::pdf_engine& pdf) {
        pdf.set_fill_color({1.0, 0.0, 0.0});
        pdf.rectangle(0, 0, 30, 10, paint::fill); // lower-left corner of the page
        pdf.save_state();
        // A point (x, y) drawn after this lands at (150 - y, x), so the 50 x 20 rectangle covers
        // 130..150 across and 0..50 up. Turning before moving would put it left of the page, and
        // (140, 45) would stay white.
        pdf.rotate(90, 150, 0);                   // origin to (150, 0), then a quarter turn
        pdf.rectangle(0, 0, 50, 20, paint::fill); // x runs up, y runs left
        pdf.restore_state();
        pdf.save_state();
        pdf.translate(100, 100);
        // The matrix applies inside the translation: its offset of 10 is added unscaled to 100,
        // and the side of 10 is doubled, giving 110 to 100 + 10 + 2 * 10 = 130. The point (105,
        // 105), past the translation but short of the offset, must stay white.
        pdf.concat({2, 0, 0, 2, 10, 10});
        pdf.rectangle(0, 0, 10, 10, paint::fill); // 110..130 both ways
        pdf.restore_state();
    });
    auto img = engine_test::render(dir / "out.pdf", 1, 72);
    EXPECT_TRUE(is_red(img.at(15, 5)));
    EXPECT_TRUE(is_white(img.at(15, 195)));
    EXPECT_TRUE(is_red(img.at(140, 45)));
    EXPECT_TRUE(is_white(img.at(155, 10)));
    EXPECT_TRUE(is_white(img.at(140, 55)));
    EXPECT_TRUE(is_red(img.at(120, 120)));
    EXPECT_TRUE(is_white(img.at(105, 105)));
}

TEST(EngineDraw, GraphicsStateStackFollowsSaveAndRestore)
{
    vexa_test::temp_dir dir;
    draw_page(dir / "out.pdf", [](engine::pdf_engine& pdf) {
        pdf.set_color_space(engine::device_space::cmyk);
        pdf.set_text_render(engine::text_render::clip);
        pdf.set_fill_color({1.0, 0.0, 0.0});
        pdf.save_state();
        pdf.set_color_space(engine::device_space::gray);
        pdf.set_text_render(engine::text_render::fill);
        pdf.set_fill_color({0.0, 0.0, 1.0});
        pdf.set_line_width(7);
        EXPECT_EQ(pdf.state().gs.line_width, 7);
        pdf.restore_state();
        EXPECT_EQ(pdf.color_space(), engine::device_space::cmyk);
        EXPECT_EQ(pdf.text_render_mode(), engine::text_render::clip);
        EXPECT_EQ(pdf.state().gs.fill, (std::vector<double>{1, 0, 0}));
        // No width was set before the save, so the restore brings back the initial width of 1,
        // which is also the PDF default.
        EXPECT_EQ(pdf.state().gs.line_width, 1);
        pdf.rectangle(0, 0, 100, 100, paint::fill); // red again
        // The one save is already undone, so these two calls have nothing to pop. They must not
        // write a Q either: it would close the engine's own q, and the count of Q below would no
        // longer be four.
        pdf.restore_state();                        // unbalanced: ignored
        pdf.restore_state();
        EXPECT_EQ(pdf.color_space(), engine::device_space::cmyk);
        pdf.save_state(); // left open: closed with the page
        pdf.save_state();
        pdf.set_fill_color({0.0, 0.0, 1.0});
    });
    // The caller's three saves, and the engine's own around what it draws at the top level.
    const std::string content = engine_test::page_content(dir / "out.pdf", 1);
    // One save was restored by the caller and two were left open, so two of the four Q come from
    // closing the page and one from the engine's own pair.
    EXPECT_EQ(count_ops(content, "q"), 4u);
    EXPECT_EQ(count_ops(content, "Q"), 4u);
    EXPECT_TRUE(is_red(engine_test::render(dir / "out.pdf", 1, 72).at(50, 50)));
}

TEST(EngineDraw, OpenSavesOnOnePageDoNotReachTheNext)
{
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document());
    pdf.append_page();
    pdf.set_color_space(engine::device_space::cmyk);
    pdf.save_state();
    pdf.set_color_space(engine::device_space::gray);
    pdf.append_page(); // the open save is closed: the state before it holds again
    EXPECT_EQ(pdf.color_space(), engine::device_space::cmyk);
    // Had the save of the first page stayed on the stack, the colour space would still be gray
    // before this call, and the call would pop a state that belongs to another page.
    pdf.restore_state(); // nothing open on this page: ignored
    EXPECT_EQ(pdf.color_space(), engine::device_space::cmyk);
}

// The builder is driven directly, without a document, so that the exact bytes and the places where
// BT, ET and n are put in can be compared.
TEST(EngineDraw, TextOperatorsShareOneTextObjectUntilAnotherOperator)
{
    engine::detail::content_builder c;
    c.text_op("/F1 12 Tf");
    c.text_op("10 10 Td (A) Tj");
    c.text_op("7 Tr");
    c.text_op("(B) Tj");
    EXPECT_TRUE(c.text_open());
    // An operator that is not a text one first closes the open text object, so ET comes before it.
    // The four text operators above share a single BT.
    c.op("/Sh1 sh");
    c.path_op("0 0 10 10 re");
    // PDF allows no q between building a path and painting it, so the pending rectangle is dropped
    // with n first.
    c.op("q"); // an unpainted path is ended before it
    c.text_op("(C) Tj");
    // take() also ends what is still open: the last ET has no call of its own here, and
    // text_open() is false afterwards.
    EXPECT_EQ(c.take(), "BT\n/F1 12 Tf\n10 10 Td (A) Tj\n7 Tr\n(B) Tj\nET\n/Sh1 sh\n"
                        "0 0 10 10 re\nn\nq\nBT\n(C) Tj\nET\n");
    EXPECT_FALSE(c.text_open());
}

TEST(EngineDraw, ColourComponentCountPicksTheSpace)
{
    vexa_test::temp_dir dir;
    draw_page(dir / "out.pdf", [](engine::pdf_engine& pdf) {
        pdf.set_color_space(engine::device_space::cmyk);
        // A single value is written as gray although CMYK is selected: the number of components
        // decides, not the selected device space. The exception is a selected spot colour, where a
        // single value is a tint.
        pdf.set_fill_color({0.5});
        pdf.set_fill_color({1.0, 0.0, 0.25}); // RGB while CMYK is selected
        pdf.set_fill_color({0.0, 1.0, 0.0, 0.0});
        pdf.set_stroke_color({0.25});
        pdf.set_stroke_color({0.0, 0.5, 1.0});
        // Values are limited to 0..1 one by one, so 1.5 and -1.0 become 1 and 0 while 0.1 is kept,
        // and the line expected below is "1 0 0 0.1 K".
        pdf.set_stroke_color({1.5, -1.0, 0.0, 0.1}); // clamped in the file
        const int spot = pdf.create_spot_color("Vexa Orange", {0, 0.6, 1, 0});
        ASSERT_TRUE(pdf.use_spot_color_space(spot));
        pdf.set_fill_tint(0.5); // one value: a tint
        // The same call with one value wrote "0.25 G" above. With the spot space in use it names
        // that space and writes a tint, "/CS1 CS 0.75 SCN".
        pdf.set_stroke_color({0.75});
        pdf.set_fill_color({0.0, 0.0, 0.0, 1.0}); // four values: CMYK
        // Selecting a device space leaves the spot space, without which the 0.3 below would be
        // written as a tint.
        pdf.set_color_space(engine::device_space::gray);
        pdf.set_fill_color({0.3});      // grey again
        // A refused colour sets last_error() and writes nothing, so the colour before it stays in
        // force.
        pdf.set_fill_color({0.1, 0.2}); // no space has two components
        EXPECT_FALSE(pdf.last_error().empty());
    });
    const std::string content = engine_test::page_content(dir / "out.pdf", 1);
    for (const char* op : {"0.5 g", "1 0 0.25 rg", "0 1 0 0 k", "0.25 G", "0 0.5 1 RG", "1 0 0 0.1 K",
                           "/CS1 cs 0.5 scn", "/CS1 CS 0.75 SCN", "0 0 0 1 k", "0.3 g"})
        EXPECT_EQ(count_ops(content, op), 1u) << op << "\n" << content;
    EXPECT_EQ(content.find("0.1 0.2"), std::string::npos);
}

TEST(EngineDraw, SpotColourIsOneSeparationPerNamePerDocument)
{
    vexa_test::temp_dir dir;
    const auto out = dir / "out.pdf";
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document(out));
    EXPECT_LT(pdf.create_spot_color("", {0, 0, 0, 1}), 0);
    int first = -1;
    for (int page = 0; page < 3; ++page) {
        pdf.append_page();
        pdf.set_page_width(200);
        pdf.set_page_height(200);
        // Created again after every new page, as the variable-data run does.
        const int spot = pdf.create_spot_color("Vexa Orange", {0, 0.6, 1, 0});
        const int other = pdf.create_spot_color("Vexa Green", {0.8, 0, 1, 0});
        if (page == 0)
            first = spot;
        // The name finds the colour already made in this document, so a new page gives back the
        // same id and adds no new space to the file.
        EXPECT_EQ(spot, first);
        EXPECT_NE(other, spot);
        ASSERT_TRUE(pdf.use_spot_color_space(spot));
        pdf.set_fill_tint(1.0);
        pdf.rectangle(0, 0, 100, 100, paint::fill);
        pdf.use_spot_color_space(other);
        pdf.set_fill_tint(1.0);
        pdf.rectangle(100, 100, 100, 100, paint::fill);
    }
    // Two spot colours exist, so 9 is an id that was not handed out; it is refused and the colour
    // in use is not replaced.
    EXPECT_FALSE(pdf.use_spot_color_space(9));
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(out).ok);

    const std::string json = engine_test::qpdf_json(out);
    // One DeviceN space per name, with its Separation attached: the name stands in the
    // space's colorants, as the key of its description and in the Separation.
    EXPECT_EQ(count(json, "\"/Separation\""), 2u) << json.substr(0, 2000);
    EXPECT_EQ(count(json, "\"/DeviceN\""), 2u);
    EXPECT_EQ(count(json, "\"/Vexa Orange\""), 3u);
    EXPECT_EQ(count(json, "\"/Vexa Green\""), 3u);
    EXPECT_NE(json.find("\"/DeviceCMYK\""), std::string::npos);

    auto img = engine_test::render(out, 3, 72);
    auto orange = img.at(50, 50);
    // The bounds are wide because a renderer may turn CMYK into RGB in its own way. The plain
    // formula gives a green of (1 - 0.6) * 255 = 102 for the orange, well inside 60..180.
    EXPECT_GT(orange[0], 200);
    EXPECT_GT(orange[1], 60);
    EXPECT_LT(orange[1], 180);
    EXPECT_LT(orange[2], 80);
    auto green = img.at(150, 150);
    EXPECT_LT(green[0], 120);
    EXPECT_GT(green[1], 100);
}

TEST(EngineDraw, ExtGStatesHoldOnlyWhatWasSetClampedAndShared)
{
    vexa_test::temp_dir dir;
    const auto out = dir / "out.pdf";
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document(out));
    pdf.append_page();
    engine::ext_gstate half;
    half.fill_alpha = 0.5;
    half.stroke_alpha = 0.5;
    const int a = pdf.create_ext_gstate(half);
    EXPECT_EQ(pdf.create_ext_gstate(half), a); // one per text line: shared
    engine::ext_gstate over;
    over.fill_alpha = 1.5;    // clamped to 1
    over.stroke_alpha = -0.2; // clamped to 0
    const int b = pdf.create_ext_gstate(over);
    engine::ext_gstate same_as_clamped;
    same_as_clamped.fill_alpha = 1;
    same_as_clamped.stroke_alpha = 0;
    // States are compared after clamping: 1.5 and -0.2 have become 1 and 0, so this request finds
    // the state made for them.
    EXPECT_EQ(pdf.create_ext_gstate(same_as_clamped), b);
    engine::ext_gstate print;
    print.overprint_fill = true;
    print.overprint_stroke = false;
    print.overprint_mode = 1;
    print.rendering_intent = 1;
    const int c = pdf.create_ext_gstate(print);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    for (int g : {a, b, c, a})
        ASSERT_TRUE(pdf.set_ext_gstate(g));
    EXPECT_FALSE(pdf.set_ext_gstate(42));
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    EXPECT_TRUE(engine_test::qpdf_check(out).ok);

    QPDF q;
    q.processFile(out.string().c_str());
    auto res = QPDFPageDocumentHelper(q).getAllPages()[0].getObjectHandle().getKey("/Resources");
    auto states = res.getKey("/ExtGState");
    // Five requests and four uses leave three dictionaries on the page.
    ASSERT_EQ(states.getKeys().size(), 3u);
    std::vector<std::string> seen;
    for (const auto& key : states.getKeys()) {
        auto d = states.getKey(key);
        std::string keys;
        for (const auto& k : d.getKeys())
            keys += k;
        seen.push_back(keys);
        // This picks out the clamped state: the half-transparent one has a /ca of 0.5 and the
        // overprint one has none.
        if (d.hasKey("/ca") && d.getKey("/ca").getNumericValue() > 0.9) {
            EXPECT_EQ(d.getKey("/CA").getNumericValue(), 0);
        }
    }
    // The order of the states follows their resource names, so the key lists are sorted before
    // comparing. Inside a list the order is already fixed, as getKeys() returns a sorted set. /OP
    // is there although its value is false: a value set to false counts as set.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"/CA/Type/ca", "/CA/Type/ca", "/OP/OPM/RI/Type/op"}));
}

TEST(EngineDraw, ShadingIsPaintedInsideTheClipOnly)
{
    vexa_test::temp_dir dir;
    draw_page(dir / "out.pdf", [](engine::pdf_engine& pdf) {
        // Both ends are extended, so without a clip the colours would run on over the whole page.
        // The white points at x = 25 and x = 175 therefore prove the clip.
        const int axial = pdf.create_axial_shading(50, 0, 150, 0, {255, 0, 0, 0}, {0, 0, 255, 0}, true, true);
        const int radial = pdf.create_radial_shading(100, 100, 0, 100, 100, 20, {0, 0, 0, 255}, {0, 0, 0, 0}, false,
                                                     false);
        ASSERT_GE(axial, 0);
        ASSERT_GE(radial, 0);
        EXPECT_EQ(pdf.create_axial_shading(50, 0, 150, 0, {255, 0, 0, 0}, {0, 0, 255, 0}, true, true), axial);
        pdf.save_state();
        pdf.rectangle(50, 50, 100, 100, paint::none);
        pdf.clip(engine::clip_rule::nonzero);
        ASSERT_TRUE(pdf.apply_shading(axial));
        // Clips can only shrink within a saved state. Without this restore the next clip, 0..40
        // across, would meet the first, 50..150, in nothing, and the corner would be white
        // whatever the radial shading did.
        pdf.restore_state();
        pdf.save_state();
        pdf.rectangle(0, 160, 40, 40, paint::none);
        pdf.clip(engine::clip_rule::nonzero);
        ASSERT_TRUE(pdf.apply_shading(radial)); // centred far away: extends nothing
        pdf.restore_state();
        EXPECT_FALSE(pdf.apply_shading(7));
    });
    auto img = engine_test::render(dir / "out.pdf", 1, 72);
    // The axis runs from 50 to 150, so x = 55 is 5% along it, nearly the pure start colour, and x
    // = 145 is 95% along it.
    auto left = img.at(55, 100), right = img.at(145, 100);
    EXPECT_LT(left[0], 80); // cyan
    EXPECT_GT(left[2], 180);
    EXPECT_GT(right[0], 180); // yellow
    EXPECT_LT(right[2], 80);
    EXPECT_TRUE(is_white(img.at(25, 100)));
    EXPECT_TRUE(is_white(img.at(175, 100)));
    EXPECT_TRUE(is_white(img.at(100, 175)));
    EXPECT_TRUE(is_white(img.at(20, 180)));
}

TEST(EngineDraw, ShapesLandWhereTheyShould)
{
    vexa_test::temp_dir dir;
    draw_page(dir / "out.pdf", [](engine::pdf_engine& pdf) {
        pdf.set_fill_color({0.0, 0.0, 0.0, 1.0});
        // The point (77, 50) is 27 from the centre and inside. (25, 25) lies in the square around
        // the circle but about 35 from the centre, so a square drawn by mistake would be caught.
        pdf.circle(50, 50, 30, paint::fill);
        // The lower-left corner is rounded about (135, 35). The point (112, 12) is about 32.5 from
        // there, beyond the radius of 25, while (150, 12) lies on the straight part of the edge.
        pdf.rounded_rectangle(110, 10, 80, 80, 25, paint::fill);
        // Width and height are full axes, so the half axes are 40 and 20 and the top is at 170.
        // That leaves (50, 173) white; taken as radii, they would reach 190 and paint it.
        pdf.chord(50, 150, 80, 40, 0, 180, paint::fill); // upper half of an ellipse
        // With paint::none the path stays open for the next call, which closes and fills it.
        pdf.triangle(110, 110, 190, 110, 150, 190, paint::none);
        pdf.close_path(paint::fill);
    });
    auto img = engine_test::render(dir / "out.pdf", 1, 72);
    // circle
    EXPECT_TRUE(is_black(img.at(50, 50)));
    EXPECT_TRUE(is_black(img.at(77, 50)));
    EXPECT_TRUE(is_white(img.at(25, 25)));
    // rounded rectangle: corners cut
    EXPECT_TRUE(is_black(img.at(150, 50)));
    EXPECT_TRUE(is_black(img.at(150, 12)));
    EXPECT_TRUE(is_white(img.at(112, 12)));
    // chord: upper half only, full width 80 and height 40
    EXPECT_TRUE(is_black(img.at(50, 160)));
    EXPECT_TRUE(is_black(img.at(14, 152)));
    EXPECT_TRUE(is_white(img.at(50, 145)));
    EXPECT_TRUE(is_white(img.at(50, 173)));
    // triangle
    EXPECT_TRUE(is_black(img.at(150, 130)));
    EXPECT_TRUE(is_white(img.at(115, 185)));
}

TEST(EngineDraw, ClipRulesEvenOddAndNonZero)
{
    vexa_test::temp_dir dir;
    for (auto rule : {engine::clip_rule::even_odd, engine::clip_rule::nonzero}) {
        SCOPED_TRACE(static_cast<int>(rule));
        draw_page(dir / "out.pdf", [rule](engine::pdf_engine& pdf) {
            pdf.rectangle(20, 20, 160, 160, paint::none);
            // Both rectangles must be in the path before clip() is called. At (100, 100) a ray
            // crosses two edges, an even number and so outside, while the winding number is 2, not
            // zero and so inside.
            pdf.rectangle(60, 60, 80, 80, paint::none); // same direction: a hole for even-odd
            pdf.clip(rule);
            pdf.set_fill_color({1.0, 0.0, 0.0});
            pdf.rectangle(0, 0, 200, 200, paint::fill);
            // The fill above used up its path, so there is nothing to clip with.
            pdf.clip(engine::clip_rule::nonzero); // no path: refused, nothing written
            EXPECT_FALSE(pdf.last_error().empty());
        });
        auto img = engine_test::render(dir / "out.pdf", 1, 72);
        EXPECT_TRUE(is_red(img.at(40, 40)));
        EXPECT_TRUE(is_white(img.at(10, 10)));
        if (rule == engine::clip_rule::even_odd)
            EXPECT_TRUE(is_white(img.at(100, 100)));
        else
            EXPECT_TRUE(is_red(img.at(100, 100)));
    }
}

TEST(EngineDraw, LinesArcsAndDashes)
{
    vexa_test::temp_dir dir;
    draw_page(dir / "out.pdf", [](engine::pdf_engine& pdf) {
        pdf.set_stroke_color({1.0, 0.0, 0.0});
        pdf.set_line_width(6);
        pdf.set_dash("5,5", 0);
        pdf.set_dash(std::string_view("4 2"), 1);
        // The dash has to be cleared before drawing, or a sampled point could fall in a gap.
        pdf.set_dash(std::string_view(""), 0); // solid again
        pdf.move_to(10, 100);
        pdf.line_to(190, 100);
        pdf.paint_path(paint::stroke);
        // The 160 is a full width and height, hence the radius of 80 and the points (100, 180) and
        // (20, 100) below.
        pdf.arc(100, 100, 160, 160, 0, 360); // a whole circle of radius 80
        pdf.close_path(paint::stroke);
        pdf.move_to(10, 10);
        // Halfway along, the curve is at x = (10 + 3 * 10 + 3 * 50 + 50) / 8 = 30 and y = (10 + 3
        // * 50 + 3 * 50 + 10) / 8 = 40, the point sampled last.
        pdf.curve_to(10, 50, 50, 50, 50, 10);
        pdf.curve_to_v(60, 20, 70, 10);
        pdf.curve_to_y(80, 20, 90, 10);
        pdf.paint_path(paint::stroke);
    });
    const std::string content = engine_test::page_content(dir / "out.pdf", 1);
    EXPECT_EQ(count_ops(content, "[5 5] 0 d"), 1u) << content;
    EXPECT_EQ(count_ops(content, "[4 2] 1 d"), 1u);
    EXPECT_EQ(count_ops(content, "[] 0 d"), 1u);
    auto img = engine_test::render(dir / "out.pdf", 1, 72);
    EXPECT_TRUE(is_red(img.at(100, 100))); // the line
    EXPECT_TRUE(is_red(img.at(100, 180))); // top of the circle
    EXPECT_TRUE(is_red(img.at(20, 100)));  // left of the circle
    EXPECT_TRUE(is_white(img.at(100, 150)));
    EXPECT_TRUE(is_red(img.at(30, 40))); // top of the first curve
}

} // namespace
