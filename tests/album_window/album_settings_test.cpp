// The SETTINGS tab: fitting the album onto a number of sheets, the description margin,
// the layout switches that keep each other consistent, and a template applied leaving
// the window as the same choices made by hand would.
#include "album_window/album_settings.h"
#include "album_window/album_window.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"

namespace {

using album_ui::album_window;
using album_ui::image_pdf;
using album_ui::jpeg_pdf;
using namespace vexa_test;

QString two(double v)
{
    return QString::number(v, 'f', 2);
}

// 200 x 200 pages, gutters 5, a 10 mm description at the foot, on a 450 x 320 sheet.
album_ui::sheet_fit_input worked_example()
{
    album_ui::sheet_fit_input in;
    in.pages = 20;
    in.sheets = 4;
    in.album_wd = in.album_ht = 200;
    in.gutter_x = in.gutter_y = 5;
    in.desc_loc = 0;
    in.desc_margin = 10;
    in.sheet_wd = 450;
    in.sheet_ht = 320;
    in.allowance = 25.4;
    return in;
}

TEST(album_settings, the_album_is_fitted_onto_the_sheets_asked_for)
{
    struct fit_case {
        const char* what;
        std::function<void(album_ui::sheet_fit_input&)> change;
        long long rows, columns;
        QString size; // 200 at the scale found
    };
    const fit_case cases[] = {
        {"the worked example", [](auto&) {}, 2, 3, "132.00"},
        {"pages one above the other", [](auto& in) { in.hor = false; }, 2, 3, "126.00"},
        {"ten sheets: fits at full size, one step taken", [](auto& in) { in.sheets = 10; }, 1, 2, "198.00"},
        {"no pages", [](auto& in) { in.pages = 0; }, 1, 1, "200.00"},
        {"no sheets: down to the floor", [](auto& in) { in.sheets = 0; }, 0, 0, "2.00"},
        {"a negative count", [](auto& in) { in.sheets = -3; }, 1, 1, "200.00"},
        // Both sides printed halves the pages one side holds.
        {"duplex", [](auto& in) { in.both_sides = true; in.sheets = 5; }, 1, 2, "198.00"},
        {"in the binding margin", [](auto& in) { in.desc_loc = 3; in.bind_margin = 15; }, 2, 3, "126.00"},
    };
    for (const fit_case& c : cases) {
        album_ui::sheet_fit_input in = worked_example();
        c.change(in);
        const album_ui::sheet_fit fit = album_ui::fit_album_to_sheets(in);
        ASSERT_TRUE(fit.fitted) << c.what;
        if (c.rows > 0) {
            EXPECT_EQ(fit.rows, c.rows) << c.what;
            EXPECT_EQ(fit.columns, c.columns) << c.what;
        }
        EXPECT_EQ(two(200 * fit.scale), c.size) << c.what;
    }

    // The counts found are trimmed to what the target needs: 100 x 100 pages, 3 across
    // on a sheet 350 wide, 3 or 4 down.
    struct trim_case {
        double pages, sheet_ht;
        long long rows, columns;
    };
    for (const trim_case& t : {trim_case{5, 350, 2, 3}, trim_case{15, 450, 4, 2}, trim_case{16, 450, 4, 3}}) {
        album_ui::sheet_fit_input in;
        in.pages = t.pages;
        in.sheets = t.pages == 5 ? 1 : 2;
        in.album_wd = in.album_ht = 100;
        in.sheet_wd = 350;
        in.sheet_ht = t.sheet_ht;
        const album_ui::sheet_fit fit = album_ui::fit_album_to_sheets(in);
        EXPECT_EQ(fit.rows, t.rows) << t.pages;
        EXPECT_EQ(fit.columns, t.columns) << t.pages;
    }

    // Nothing to fit: no album size, or pages that take no room.
    album_ui::sheet_fit_input none = worked_example();
    none.album_wd = 0;
    EXPECT_FALSE(album_ui::fit_album_to_sheets(none).fitted);
    album_ui::sheet_fit_input flat = worked_example();
    flat.gutter_x = -400;
    flat.desc_margin = 0;
    EXPECT_FALSE(album_ui::fit_album_to_sheets(flat).fitted);
}

TEST(album_settings, one_line_of_description_takes_its_font_size_and_two_millimetres)
{
    struct room_case {
        const char* unit;
        QString size, margin;
    };
    const room_case cases[] = {{"mm", "", "2.00"},    {"mm", "abc", "2.00"}, {"mm", "6", "4.00"},
                               {"mm", "8", "5.00"},   {"mm", "10", "6.00"},  {"mm", "12", "7.00"},
                               {"mm", "20", "11.00"}, {"mm", "-10", "-3.00"}, {"in", "10", "0.24"},
                               {"cm", "10", "0.60"},  {"pt", "10", "17.01"}};
    for (const room_case& c : cases) {
        core::pref_unit = c.unit;
        EXPECT_EQ(album_ui::description_room(c.size), c.margin) << c.unit << " " << c.size.toStdString();
    }
    core::pref_unit = "mm";
}

class album_settings_window_test : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        core::pref_unit = "mm";
        saved_font_ = core::default_font;
        saved_families_ = core::font_names;
        core::font_names = {"Alpha", "Beta", "Gamma"};
        core::default_font = "Gamma";
        core::album_format_file = QString::fromStdString((data.path() / "album_format.txt").string());
    }
    void TearDown() override
    {
        window_test::TearDown();
        core::default_font = saved_font_;
        core::font_names = saved_families_;
        core::album_format_names.clear();
        core::album_format_settings.clear();
        core::album_format_file.clear();
    }

    // Applies a template of the given lines ("key*value") through the picker.
    void apply(album_window* w, const QStringList& lines)
    {
        QStringList record = {"T*type_format"};
        for (const QString& line : lines)
            record << "T*" + line;
        core::album_format_names = {"T"};
        core::album_format_settings = {record.join('\r')};
        w->show_template_picker();
        w->popup("set_names")->set_list_index(1);
    }

    temp_dir data;
    QString saved_font_;
    QStringList saved_families_;
};

TEST_F(album_settings_window_test, the_layout_switches_keep_each_other_consistent)
{
    auto* w = open<image_pdf>();
    auto* cut_stack = w->check_box("cut_stack");

    // Cut & Stack needs Duplex or two sheets at least.
    struct stack_case {
        bool duplex;
        QString fit;
        bool stays;
    };
    for (const stack_case& c : {stack_case{false, "", false}, stack_case{false, "1", false},
                                stack_case{false, "1.5", false}, stack_case{false, "abc", false},
                                stack_case{false, "2", true}, stack_case{false, "2.5", true},
                                stack_case{true, "", true}}) {
        cut_stack->set_value(false);
        w->check_box("duplex")->set_value(c.duplex);
        w->text_field("fit_page")->set_text(c.fit);
        cut_stack->set_value(true);
        EXPECT_EQ(cut_stack->value(), c.stays) << c.duplex << " " << c.fit.toStdString();
    }
    // Lowering "Fit in" afterwards leaves the tick.
    w->text_field("fit_page")->set_text("1");
    EXPECT_TRUE(cut_stack->value());

    // Centre Page empties both gutters; clearing it restores nothing.
    w->text_field("gutter_x")->set_text("5");
    w->text_field("gutter_y")->set_text("7");
    w->check_box("centre_page")->set_value(true);
    EXPECT_EQ(w->text_field("gutter_x")->text(), "");
    EXPECT_EQ(w->text_field("gutter_y")->text(), "");
    w->check_box("centre_page")->set_value(false);
    EXPECT_EQ(w->text_field("gutter_x")->text(), "");

    // Centre Image puts the description at top and bottom, unless it is in the binding
    // margin.
    auto* place = w->popup("desc_loc");
    for (int before : {0, 1, 2, 3}) {
        w->check_box("centre_image")->set_value(false);
        place->set_list_index(before);
        w->check_box("centre_image")->set_value(true);
        EXPECT_EQ(place->list_index(), before == 3 ? 3 : 2) << before;
    }

    // Rotate opens the Column/Row choice, which is open right after opening too.
    EXPECT_TRUE(w->popup("row_col")->isEnabled());
    w->check_box("head")->set_value(true);
    EXPECT_TRUE(w->popup("row_col")->isEnabled());
    w->check_box("head")->set_value(false);
    EXPECT_FALSE(w->popup("row_col")->isEnabled());
    // Unticking Combine Images clears Rotate, and so closes the choice.
    w->check_box("head")->set_value(true);
    w->check_box("combine_jpegs")->set_value(false);
    EXPECT_FALSE(w->check_box("head")->value());
    EXPECT_FALSE(w->popup("row_col")->isEnabled());

    // Auto Fit needs rows and columns.
    w->text_field("rows")->set_text("3");
    w->text_field("columns")->set_text({});
    w->check_box("auto_fit")->set_value(true);
    EXPECT_FALSE(w->check_box("auto_fit")->value());
    EXPECT_EQ(answers.messages(), QStringList{"Rows and Columns must be specified"});
    w->text_field("columns")->set_text("2");
    w->check_box("auto_fit")->set_value(true);
    EXPECT_TRUE(w->check_box("auto_fit")->value());
    EXPECT_EQ(answers.messages().size(), 1);

    // The layout lengths take a typed unit.
    w->text_field("desc_margin")->set_text("0.5in");
    EXPECT_EQ(w->text_field("desc_margin")->text(), "12.70");
    w->text_field("gutter_x")->set_text("1cm");
    EXPECT_EQ(w->text_field("gutter_x")->text(), "10.00");
}

TEST_F(album_settings_window_test, fit_in_scales_the_album_from_the_sizes_it_started_from)
{
    auto* w = open<image_pdf>();
    w->text_field("sh_wd")->set_text("450");
    w->text_field("sh_ht")->set_text("320");
    w->text_field("alb_wd")->set_text("200");
    w->text_field("alb_ht")->set_text("200");
    w->check_box("duplex")->set_value(false);
    w->text_field("gutter_x")->set_text("5");
    w->text_field("gutter_y")->set_text("5");
    w->text_field("desc")->set_text("[page]");
    w->text_field("desc_margin")->set_text("10");
    w->text_field("bind_margin")->set_text("10");
    w->text_field("extend_image")->set_text("3");
    // Twenty pages: ten spreads.
    w->set_current_row(0);
    for (int i = 0; i < 10; ++i)
        w->PushButton17_Action();
    w->check_box("split_jpeg")->set_value(false);
    w->check_box("split_jpeg")->set_value(true);
    ASSERT_EQ(w->label("total")->text(), "20");

    w->fit_page_GotFocus();
    w->text_field("fit_page")->set_text("4");
    EXPECT_EQ(w->label("Label38")->text(), "Pages");
    EXPECT_EQ(w->text_field("rows")->text(), "2");
    EXPECT_EQ(w->text_field("columns")->text(), "3");
    const QString wd = w->text_field("alb_wd")->text();
    EXPECT_EQ(wd, w->text_field("alb_ht")->text());
    EXPECT_EQ(wd, "128.00");
    // The list shows the scaled spread; the binding margin and extension shrink too.
    EXPECT_EQ(w->image_rows()[0][1], two(2 * wd.toDouble()));
    EXPECT_EQ(w->image_rows()[0][2], wd);
    const double scale = wd.toDouble() / 200;
    EXPECT_NEAR(w->text_field("bind_margin")->text().toDouble(), 10 * scale, 0.006);
    EXPECT_NEAR(w->text_field("extend_image")->text().toDouble(), 3 * scale, 0.006);

    // Another number starts again from the sizes kept; "1" is one sheet.
    w->text_field("fit_page")->set_text("1");
    EXPECT_EQ(w->label("Label38")->text(), "Page");
    EXPECT_LT(w->text_field("alb_wd")->text().toDouble(), wd.toDouble());
    // Emptying the field only sets the caption: the sizes, the list, Rows and Columns stay
    // as the last fitting left them; the next number starts again from the sizes kept.
    const auto sizes = [w] {
        return (QStringList{w->text_field("alb_wd")->text(), w->text_field("alb_ht")->text(),
                            w->text_field("bind_margin")->text(), w->text_field("extend_image")->text(),
                            w->text_field("rows")->text(), w->text_field("columns")->text(), w->image_rows()[0][1],
                            w->image_rows()[0][2]})
            .join(' ')
            .toStdString();
    };
    const std::string fitted = sizes();
    w->text_field("fit_page")->set_text({});
    EXPECT_EQ(w->label("Label38")->text(), "Pages");
    EXPECT_EQ(sizes(), fitted);
    EXPECT_NE(w->text_field("alb_wd")->text(), "200");
    w->text_field("fit_page")->set_text("4");
    EXPECT_EQ(w->text_field("alb_wd")->text(), wd);

    // A new album keeps nothing of the old one's sizes, also when "Fit in" is emptied by it.
    w->text_field("fit_page")->set_text("4");
    w->PushButton5_Action();
    EXPECT_EQ(w->text_field("alb_wd")->text(), "");
    EXPECT_EQ(w->text_field("bind_margin")->text(), "");
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

TEST_F(album_settings_window_test, the_description_margin_follows_the_font_size_and_the_description)
{
    auto* w = open<image_pdf>();
    auto* margin = w->text_field("desc_margin");
    auto* size = w->text_field("font_size");
    // No description: the size leaves the margin alone.
    margin->set_text("3.5");
    size->set_text("12");
    EXPECT_EQ(margin->text(), "3.5");
    // A description keeps a margin it has, and gets one when it has none.
    w->text_field("desc")->set_text("[page]");
    EXPECT_EQ(margin->text(), "3.5");
    w->text_field("desc")->set_text({});
    EXPECT_EQ(margin->text(), "");
    margin->set_text("0.00");
    w->text_field("desc")->set_text("x^^^^^^^^");
    EXPECT_EQ(margin->text(), "7.00");
    // With a description every size derives it again; an empty size does not.
    size->set_text("10");
    EXPECT_EQ(margin->text(), "6.00");
    size->set_text({});
    EXPECT_EQ(margin->text(), "6.00");
    size->set_text("abc");
    EXPECT_EQ(margin->text(), "2.00");

    // Clear: No keeps everything, Yes empties the description and its margin and puts it
    // at the foot of the page.
    w->popup("desc_loc")->set_list_index(1);
    answers.yes_no_answers = {false, true};
    w->PushButton21_Action();
    EXPECT_EQ(w->text_field("desc")->text(), "x^^^^^^^^");
    w->PushButton21_Action();
    EXPECT_EQ(w->text_field("desc")->text(), "");
    EXPECT_EQ(margin->text(), "");
    EXPECT_EQ(w->popup("desc_loc")->list_index(), 0);

    // The family chosen is the program's default font.
    w->popup("font_name")->set_list_index(0);
    EXPECT_EQ(core::default_font, "Alpha");
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

TEST_F(album_settings_window_test, opening_keeps_the_programs_default_font)
{
    // Filling the menu passes over the first family: the default font stays.
    auto* w = open<image_pdf>();
    EXPECT_EQ(core::default_font, "Gamma");
    EXPECT_EQ(w->popup("font_name")->text(), "Gamma");
}

TEST_F(album_settings_window_test, a_template_applied_leaves_the_window_as_the_same_choices_by_hand)
{
    auto* w = open<image_pdf>();
    // Cut & Stack comes before Duplex and "Fit in": judged by the window's values, it
    // clears itself; Duplex then opens One Side.
    w->check_box("duplex")->set_value(false);
    w->check_box("cut_stack")->set_value(false);
    apply(w, {"cut_stack*1", "duplex*1", "one_side*1"});
    EXPECT_FALSE(w->check_box("cut_stack")->value());
    EXPECT_TRUE(w->check_box("duplex")->value());
    EXPECT_TRUE(w->check_box("one_side")->isEnabled());
    EXPECT_TRUE(w->check_box("one_side")->value());
    EXPECT_TRUE(w->check_box("change_fb")->value());

    // With Duplex held, the tick stays.
    apply(w, {"cut_stack*1"});
    EXPECT_TRUE(w->check_box("cut_stack")->value());

    // Duplex cleared: One Side cleared and closed, whatever the template says before it.
    apply(w, {"one_side*1", "duplex*0"});
    EXPECT_FALSE(w->check_box("one_side")->value());
    EXPECT_FALSE(w->check_box("one_side")->isEnabled());
    EXPECT_FALSE(w->check_box("change_fb")->value());

    // The stored place of the description wins over Centre Image's choice.
    w->check_box("centre_image")->set_value(false);
    apply(w, {"centre_image*1", "desc_loc*0"});
    EXPECT_TRUE(w->check_box("centre_image")->value());
    EXPECT_EQ(w->popup("desc_loc")->list_index(), 0);

    // Centre Page before the gutters: the stored gutters stay.
    apply(w, {"centre_page*1", "gutter_x*5mm", "gutter_y*6mm"});
    EXPECT_EQ(w->text_field("gutter_x")->text(), "5.00");
    EXPECT_EQ(w->text_field("gutter_y")->text(), "6.00");

    // Rotate opens and closes the Column/Row choice.
    apply(w, {"head*1", "row_col*1"});
    EXPECT_TRUE(w->popup("row_col")->isEnabled());
    EXPECT_EQ(w->popup("row_col")->text(), "Row");
    apply(w, {"head*0"});
    EXPECT_FALSE(w->popup("row_col")->isEnabled());

    // Saving by substrate and by lamination exclude each other: the later line wins.
    apply(w, {"separate_substrate*1", "separate_lamination*1"});
    EXPECT_FALSE(w->check_box("separate_substrate")->value());
    EXPECT_TRUE(w->check_box("separate_lamination")->value());

    // An empty binding margin empties and closes the extension; a margin opens it.
    apply(w, {"bind_margin*mm", "extend_image*3mm"});
    EXPECT_FALSE(w->text_field("extend_image")->isEnabled());
    apply(w, {"bind_margin*10mm", "extend_image*3mm"});
    EXPECT_TRUE(w->text_field("extend_image")->isEnabled());
    EXPECT_EQ(w->text_field("extend_image")->text(), "3.00");

    // The font size derives the margin of a description; the stored margin comes after.
    apply(w, {"desc*[page]", "font_size*12"});
    EXPECT_EQ(w->text_field("desc_margin")->text(), "7.00");
    apply(w, {"desc*[page]", "font_size*12", "desc_margin*9mm"});
    EXPECT_EQ(w->text_field("desc_margin")->text(), "9.00");

    // The album size switches the size check and the page menu as typing does.
    apply(w, {"alb_wd*200mm", "alb_ht*150mm", "blanks*3"});
    EXPECT_TRUE(w->check_box("check_size")->isEnabled());
    EXPECT_TRUE(w->check_box("check_size")->value());
    EXPECT_TRUE(w->check_box("split_jpeg")->value());
    EXPECT_TRUE(w->popup("blanks")->isEnabled());
    EXPECT_EQ(w->popup("blanks")->list_index(), 3);
    // The sheet size opens the mark types.
    apply(w, {"sh_wd*320mm", "sh_ht*450mm"});
    EXPECT_TRUE(w->radio_button("opa_cnc", 1)->isEnabled());
    apply(w, {"sh_wd*mm"});
    EXPECT_FALSE(w->radio_button("opa_cnc", 1)->isEnabled());

    // The fill colour's value follows its menu.
    w->popup("fill_color_picker")->set_list_index(0); // "Black"
    apply(w, {"fill_color_picker*1"});
    EXPECT_EQ(w->popup("fill_color_picker")->text(), "White");
    EXPECT_EQ(w->text_field("fill_col")->text(), "0 0 0 0");

    // A chosen family becomes the program's default font; one the menu lacks falls back
    // to the default font.
    apply(w, {"font_name*Beta"});
    EXPECT_EQ(core::default_font, "Beta");
    apply(w, {"font_name*Nothing such"});
    EXPECT_EQ(w->popup("font_name")->text(), "Beta");
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

TEST_F(album_settings_window_test, the_jpeg_window_has_the_same_handlers)
{
    auto* w = open<jpeg_pdf>();
    w->check_box("duplex")->set_value(false);
    w->text_field("fit_page")->set_text({});
    w->check_box("cut_stack")->set_value(true);
    EXPECT_FALSE(w->check_box("cut_stack")->value());
    w->text_field("desc")->set_text("[page]");
    EXPECT_EQ(w->text_field("desc_margin")->text(), "6.00");
}

} // namespace
