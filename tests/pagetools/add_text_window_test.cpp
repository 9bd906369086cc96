// The Add Text window: how it opens, the gradient list editor, and its script step read
// back into the same settings, headless and replayed.
#include <QFileInfo>

#include "page_tool_fixtures.h"
#include "record_round_trip.h"
#include "core/color_pickers.h"
#include "core/program_state.h"
#include "pagetools/add_text/add_text_window.h"
#include "ui/controls.h"

namespace {

using namespace pagetools_test;

class probe : public pagetools::add_text {
public:
    using add_text::write_record;
};

class AddTextWindow : public page_tool_test {
protected:
    void SetUp() override
    {
        page_tool_test::SetUp();
        core::pref_unit = "mm";
    }
    static QStringList places(const pagetools::gradient_editor& g)
    {
        QStringList out;
        for (const auto& s : g.stops())
            out << s.loc;
        return out;
    }
};

TEST_F(AddTextWindow, OpensWithBlackTextOnAllPages)
{
    auto* w = open<probe>();
    EXPECT_EQ(w->frame()->windowTitle(), "Add Text");
    EXPECT_EQ(w->action_button()->text(), "Add Text");
    EXPECT_TRUE(w->odd_even(2)->value());
    EXPECT_EQ(w->text_col()->text(), "0 0 0 1");
    EXPECT_EQ(w->stroke_col()->text(), "None");
    EXPECT_EQ(w->stroke_opacity()->text(), "0");
    EXPECT_FALSE(w->stroke_width()->isEnabled());
    EXPECT_FALSE(w->gradient().list()->isVisible());
    EXPECT_EQ(w->settings().text_col, pagetools::parse_colour("0 0 0 1"));
    EXPECT_EQ(help_title(w, "help_add_text"), "ADD TEXT - Help");
}

TEST_F(AddTextWindow, TheStartButtonAndTheScriptWordOpenIt)
{
    expect_start_button_and_script_word_open<pagetools::add_text>(pagetools::register_add_text_tool, "add_text");
}

TEST_F(AddTextWindow, TheGradientListSpreadsItsStops)
{
    auto* w = open<probe>();
    core::color_picker::of(w->text_color_picker())->set_color("Cyan");
    pagetools::gradient_editor& g = w->gradient();
    g.add_stop();
    EXPECT_EQ(places(g), QStringList({""}));
    g.add_stop();
    EXPECT_EQ(places(g), QStringList({"0.00", "1"}));
    EXPECT_TRUE(g.linear()->value()) << "two stops make a linear gradient";
    EXPECT_EQ(g.ang_rad()->text(), "0");
    g.add_stop();
    g.add_stop();
    EXPECT_EQ(places(g), QStringList({"0.00", "0.33", "0.67", "1"}));
    g.list()->set_list_index(1);
    g.remove_stop();
    EXPECT_EQ(places(g), QStringList({"0.00", "0.50", "1.00"}));
    EXPECT_EQ(g.box()->text(), "1 0 0 0,0.00^1 0 0 0,0.50^1 0 0 0,1.00");
    g.radial()->set_value(true);
    EXPECT_FALSE(g.linear()->value());
    EXPECT_EQ(g.ang_rad()->text(), "1");
    // Choosing "Gradient" as the fill shows the editor.
    g.clear();
    g.radial()->set_value(false);
    core::color_picker::of(w->text_color_picker())->set_color("Gradient");
    EXPECT_TRUE(g.list()->isVisible());
    EXPECT_EQ(w->settings().gradient_box, pagetools::gradient_stops{});
}

class AddTextWindowRecord : public record_round_trip_test {
protected:
    void SetUp() override
    {
        record_round_trip_test::SetUp();
        core::pref_unit = "mm";
    }
};

TEST_F(AddTextWindowRecord, TheRecordGivesBackTheSettings)
{
    const std::vector<controls_case<probe>> cases =
        {
            {"as it opens", [](probe&) {}},
            {"numbered and placed",
             [](probe& w) {
        w.num_start()->set_text("007");
        w.text_field("prefix_text")->set_text("Folio [page] ");
        w.text_field("suffix_text")->set_text(" of [pageof]$second");
        w.text_field("p_x")->set_text("-20");
        w.text_field("p_y")->set_text("15");
        w.popup("text_align")->set_list_index(2);
        w.text_field("p_kern")->set_text("5");
        w.popup("kern_align")->set_list_index(1);
        w.text_field("rot")->set_text("30");
             }},
            {"outlined, gradient, quantity",
             [](probe& w) {
        core::color_picker::of(w.stroke_color_picker())->set_color("Red");
        core::color_picker::of(w.text_color_picker())->set_color("Cyan");
        w.gradient().add_stop();
        core::color_picker::of(w.text_color_picker())->set_color("Yellow");
        w.gradient().add_stop();
        w.gradient().radial()->set_value(true);
        w.odd_even(3)->set_value(true);
        w.pg_no()->set_text("2");
        w.pg_qty()->set_text("3");
             }},
                                            };
    check_round_trip<probe, pagetools::add_text_settings>(cases, [](const toolkit::script_record& r) {
        pagetools::add_text_settings s;
        toolkit::settings_from_record(pagetools::add_text_table(), r, s, core::pref_unit);
        return s;
    });
}

} // namespace
