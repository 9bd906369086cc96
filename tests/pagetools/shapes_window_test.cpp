// The Add Shapes window: how it opens, how the shape kind relabels it, and its script
// step read back into the same settings, headless and replayed.
#include "page_tool_fixtures.h"
#include "record_round_trip.h"
#include "core/color_pickers.h"
#include "core/program_state.h"
#include "pagetools/shapes/shapes_window.h"
#include "ui/controls.h"

namespace {

using namespace pagetools_test;

class probe : public pagetools::shapes {
public:
    using shapes::write_record;
};

class ShapesWindow : public page_tool_test {};

TEST_F(ShapesWindow, OpensOnABlackLineInMillimetres)
{
    core::pref_unit = "in";
    auto* w = open<probe>();
    EXPECT_EQ(w->frame()->windowTitle(), "Add Lines, Boxes or Circles");
    EXPECT_TRUE(w->line_box(0)->value());
    EXPECT_EQ(w->stroke_col()->text(), "0 0 0 1");
    EXPECT_EQ(w->fill_col()->text(), "None");
    EXPECT_FALSE(w->anchor()->isEnabled()) << "a line's anchor waits for an angle";
    EXPECT_TRUE(w->gradient().list()->isVisible());
    EXPECT_EQ(help_title(w, "help_shapes"), "SHAPES - Help");
    // Lengths are millimetres here, and the program's unit stays as it was.
    w->text_field("p_x1")->set_text("10");
    EXPECT_NEAR(*w->settings().p_x1, 28.35, 0.01);
    EXPECT_EQ(core::pref_unit, "in");
}

TEST_F(ShapesWindow, TheStartButtonAndTheScriptWordOpenIt)
{
    expect_start_button_and_script_word_open<pagetools::shapes>(pagetools::register_shapes_tool, "shapes");
}

TEST_F(ShapesWindow, TheKindRelabelsTheFieldsAndChoosesItsAnchor)
{
    auto* w = open<probe>();
    w->line_box(2)->set_value(true);
    EXPECT_EQ(w->label("Label3")->text(), "Circle Radius");
    EXPECT_FALSE(w->text_field("p_y2")->isVisible());
    EXPECT_EQ(w->anchor()->text(), "Centre Centre");
    EXPECT_EQ(w->ali, "CC");
    w->line_box(1)->set_value(true);
    EXPECT_EQ(w->anchor()->text(), "Left Bottom");
    EXPECT_TRUE(w->text_field("p_r")->isVisible());
    w->text_field("p_x2")->set_text("20");
    w->text_field("r_n")->set_text("3");
    EXPECT_EQ(w->text_field("r_x")->text(), "20");
    EXPECT_EQ(w->text_field("r_y")->text(), "0");
    w->dash()->set_value(true);
    EXPECT_EQ(w->text_field("dash_string")->text(), "1 1,0");
}

class ShapesWindowRecord : public record_round_trip_test {};

TEST_F(ShapesWindowRecord, TheRecordGivesBackTheSettings)
{
    const std::vector<controls_case<probe>> cases =
        {
            {"as it opens", [](probe&) {}},
            {"repeated red circles on page 2",
             [](probe& w) {
        w.line_box(2)->set_value(true);
        w.text_field("p_x1")->set_text("30");
        w.text_field("p_y1")->set_text("-30");
        w.text_field("p_x2")->set_text("10");
        w.text_field("r_n")->set_text("2");
        w.text_field("r_x")->set_text("25");
        core::color_picker::of(w.fill_color_picker())->set_color("Red");
        w.text_field("fill_opacity")->set_text("50");
        w.odd_even(3)->set_value(true);
        w.pg_no()->set_text("2");
             }},
            {"gradient box",
             [](probe& w) {
        w.line_box(1)->set_value(true);
        w.text_field("p_x1")->set_text("20");
        w.text_field("p_y1")->set_text("20");
        w.text_field("p_x2")->set_text("100");
        w.text_field("p_y2")->set_text("50");
        core::color_picker::of(w.fill_color_picker())->set_color("Cyan");
        w.gradient().add_stop();
        core::color_picker::of(w.fill_color_picker())->set_color("Yellow");
        w.gradient().add_stop();
        core::color_picker::of(w.fill_color_picker())->set_color("Gradient");
        core::color_picker::of(w.stroke_color_picker())->set_color("None");
        w.dash()->set_value(true);
             }},
                                            };
    check_round_trip<probe, pagetools::shapes_settings>(cases, [](const toolkit::script_record& r) {
        pagetools::shapes_settings s;
        toolkit::settings_from_record(pagetools::shapes_table(), r, s, pagetools::shapes_unit);
        return s;
    });
}

} // namespace
