// The Add Shapes window: how it opens, how the shape kind relabels it, and its script
// step read back into the same settings, headless and replayed.
#include "common/screenshots.h"
#include "page_tool_fixtures.h"
#include "record_round_trip.h"
#include "core/color_pickers.h"
#include "core/program_state.h"
#include "pagetools/shapes/shapes_window.h"
#include "ui/check_layout.h"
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

TEST_F(ShapesWindow, TheRepeatStepsShowTheirCaptionsOnlyWithTheirFields)
{
    auto* w = open<probe>();
    const auto shown = [w] {
        QStringList out;
        for (const char* name : {"Label9", "r_x", "Label10", "r_y"})
            if (w->find<QWidget>(name)->isVisible())
                out << name;
        return out.join(' ');
    };
    EXPECT_EQ(shown(), "") << "no repeat: no step and no caption of one";
    w->text_field("r_n")->set_text("2");
    EXPECT_EQ(shown(), "Label9 r_x Label10 r_y");
    w->text_field("r_n")->set_text("0");
    EXPECT_EQ(shown(), "");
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

TEST_F(ShapesWindow, OpacitySlidersFollowTheirFieldsAndTheColours)
{
    auto* w = open<probe>();
    EXPECT_EQ(ui::check_layout(*w).join('\n').toStdString(), "");
    // A line opens with no fill and a black stroke.
    EXPECT_EQ(w->fill_opacity()->text(), "0");
    EXPECT_FALSE(w->fill_opacity_slider()->isEnabled());
    EXPECT_EQ(w->stroke_opacity()->text(), "100");
    EXPECT_EQ(w->stroke_opacity_slider()->value(), 100);

    core::color_picker::of(w->fill_color_picker())->set_color("Red");
    EXPECT_EQ(w->fill_col()->text(), "0 1 1 0");
    EXPECT_EQ(w->fill_opacity()->text(), "100");
    EXPECT_TRUE(w->fill_opacity_slider()->isEnabled());
    w->fill_opacity()->set_text("40");
    EXPECT_EQ(w->fill_opacity_slider()->value(), 40);
    core::color_picker::of(w->fill_color_picker())->set_color("Blue");
    EXPECT_EQ(w->fill_opacity()->text(), "40");
    w->fill_opacity_slider()->set_value(37);
    EXPECT_EQ(w->fill_opacity()->text(), "37");
    EXPECT_EQ(w->settings().fill_opacity, 37.0);

    struct stroke_case {
        int kind;
        const char* colour;
        const char* thickness, *opacity;
        bool enabled;
    };
    const stroke_case cases[] = {
        {0, "None", ".25", "0", false},
        {1, "None", "0", "0", false},
        {2, "Blue", "0.25", "100", true},
    };
    for (const stroke_case& c : cases) {
        SCOPED_TRACE(c.colour);
        w->line_box(c.kind)->set_value(true);
        w->text_field("p_t")->set_text("2");
        core::color_picker::of(w->stroke_color_picker())->set_color(c.colour);
        EXPECT_EQ(w->text_field("p_t")->text(), c.thickness);
        EXPECT_EQ(w->stroke_opacity()->text(), c.opacity);
        EXPECT_EQ(w->stroke_opacity_slider()->isEnabled(), c.enabled);
        EXPECT_EQ(w->stroke_opacity_slider()->value(), c.enabled ? 100 : 0);
    }
    w->stroke_opacity()->set_text("abc");
    EXPECT_EQ(w->stroke_opacity()->text(), "0");
    EXPECT_EQ(w->stroke_opacity_slider()->value(), 0);
    vexa_test::save_screenshot(w->frame(), "shapes_window");
}

TEST_F(ShapesWindow, TheGradientSettingsTextHoldsTheControlsAsTheyStand)
{
    auto* w = open<probe>();
    EXPECT_EQ(w->get_gradient().toStdString(), "linear@0%radial@0%ang_menu@0%ang_rad@0%gradient_box@%text_col@Gradient%"
                                               "stroke_col@0 0 0 1%stroke_width@0.25%fill_opacity@0%stroke_opacity@100");
    w->line_box(1)->set_value(true);
    core::color_picker::of(w->fill_color_picker())->set_color("Black");
    w->gradient().add_stop();
    EXPECT_EQ(w->get_gradient().section(u'%', 4, 4), "gradient_box@0 0 0 1*") << "one stop has no place yet";
    core::color_picker::of(w->fill_color_picker())->set_color("Red");
    w->gradient().add_stop();
    w->gradient().ang_menu()->set_list_index(1);
    w->text_field("p_t")->set_text("1");
    w->fill_opacity()->set_text("100");
    EXPECT_EQ(w->get_gradient(), "linear@1%radial@0%ang_menu@1%ang_rad@90%gradient_box@0 0 0 1*0.00$0 1 1 0*1%"
                                 "text_col@Gradient%stroke_col@0 0 0 1%stroke_width@1%fill_opacity@100%"
                                 "stroke_opacity@100");
    EXPECT_EQ(w->get_gradient(), w->get_gradient()) << "reading changes nothing";
    core::color_picker::of(w->fill_color_picker())->set_color("Cyan");
    w->gradient().add_stop();
    w->gradient().radial()->set_value(true);
    const QStringList items = w->get_gradient().split(u'%');
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items[1], "radial@1");
    EXPECT_EQ(items[2], "ang_menu@0");
    EXPECT_EQ(items[3], "ang_rad@1.02");
    EXPECT_EQ(items[4], "gradient_box@0 0 0 1*0.00$0 1 1 0*0.50$1 0 0 0*1");
}

TEST_F(ShapesWindow, RecordingWritesTheStepThenResetsTheFields)
{
    const QString a = make_pdf(path("a.pdf"), 1);
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    auto* w = open<probe>();
    w->line_box(1)->set_value(true);
    for (const auto& [name, text] : std::vector<std::pair<const char*, const char*>>{
             {"p_x1", "20"}, {"p_y1", "20"}, {"p_x2", "100"}, {"p_y2", "50"}, {"r_n", "2"}})
        w->text_field(name)->set_text(text);
    core::color_picker::of(w->fill_color_picker())->set_color("Cyan");
    w->gradient().add_stop();
    w->gradient().add_stop();
    w->dash()->set_value(true);
    w->odd_even(3)->set_value(true);
    w->pg_no()->set_text("1");
    w->action_button_DropObject({a});
    EXPECT_EQ(answers.messages(), QStringList{"a_shapes.pdf file created."});
    ASSERT_TRUE(core::script_file_out->close());
    const std::string recorded = vexa_test::read_file(path("rec.sts").toStdString());
    EXPECT_NE(recorded.find("line_box~0,1,0,0,0|"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("|p_x2~100"), std::string::npos) << recorded;

    // The fields are back at their defaults for the next step.
    EXPECT_TRUE(w->line_box(0)->value());
    for (const char* name : {"p_x1", "p_y1", "p_x2", "p_y2", "p_a", "p_r"})
        EXPECT_EQ(w->text_field(name)->text(), "") << name;
    EXPECT_EQ(w->text_field("p_t")->text(), "0.25");
    EXPECT_EQ(w->text_field("r_n")->text(), "0");
    EXPECT_FALSE(w->dash()->value());
    EXPECT_EQ(w->gradient().list()->row_count(), 0);
    EXPECT_FALSE(w->gradient().linear()->isEnabled());
    EXPECT_EQ(w->gradient().ang_rad()->text(), "0");
    EXPECT_TRUE(w->odd_even(2)->value());
    EXPECT_EQ(w->pg_no()->text(), "All");
    EXPECT_EQ(w->action_button()->text(), "Add Lines, Boxes or Circles");
}

TEST_F(ShapesWindow, ALineAtAnAngleRunsBackFromItsOriginForANegativeEndX)
{
    // A white A4 page; a thick black line from 100 mm, 100 mm at 0 degrees, End X -40 mm.
    const QString a = make_pdf(path("a.pdf"), 1, {.width = 595, .height = 842, .content = [](auto&, double, double) {}});
    auto* w = open<probe>();
    for (const auto& [name, text] : std::vector<std::pair<const char*, const char*>>{
             {"p_x1", "100"}, {"p_y1", "100"}, {"p_a", "0"}, {"p_x2", "-40"}, {"p_t", "10"}})
        w->text_field(name)->set_text(text);
    w->action_button_DropObject({a});
    EXPECT_EQ(answers.messages(), QStringList{"a_shapes.pdf file created."});
    // 10 dpi: a pixel is 2.54 mm; y is measured up from the page's foot (297 mm high).
    const QImage page = render(path("a_shapes.pdf"), 1, 10);
    const auto at_mm = [&](double x, double y_from_bottom) {
        return page.pixelColor(int(x / 2.54), int((297 - y_from_bottom) / 2.54));
    };
    EXPECT_FALSE(is_white(at_mm(80, 100))) << "drawn to the left of the origin";
    EXPECT_TRUE(is_white(at_mm(120, 100))) << "nothing to the right";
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
