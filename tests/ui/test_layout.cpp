// Building windows from tables: order, parents, window coordinates, the
// registry, and the generic layout check.
#include <QImage>
#include <QTabBar>
#include <QTest>

#include "common/screenshots.h"
#include "ui/check_captions.h"

#include "sample_window.h"
#include "ui_test.h"

using ui::kind;
using ui::record;

namespace {

class table_window : public ui::window {
public:
    explicit table_window(const std::vector<ui::control_record>& rows) { build({.title = "TABLE"}, rows); }
};

} // namespace

using layout = ui_test;

TEST_F(layout, sample_window_matches_its_table_on_every_page)
{
    auto* w = open<sample_window>();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->TabPanel1()->value(), 0) << "the check turns the pages back";
    EXPECT_EQ(w->count("TabPanel1 Change"), 0) << "turning pages for the check raises nothing";
    EXPECT_EQ(w->frame()->size(), QSize(900, 600));
    EXPECT_EQ(w->frame()->windowTitle(), "SAMPLE");
    const Qt::WindowFlags flags = w->frame()->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint) && flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    vexa_test::save_screenshot(w->frame(), "sample_window-page1");
    w->TabPanel1()->set_value(1);
    vexa_test::save_screenshot(w->frame(), "sample_window-page2");
}

TEST_F(layout, building_runs_no_handler_and_applies_every_initial_value)
{
    auto* w = new sample_window; // built, not yet opened
    EXPECT_EQ(w->calls, QStringList{});
    EXPECT_TRUE(w->cut_marks()->value());
    EXPECT_EQ(w->units()->list_index(), 0);
    EXPECT_EQ(w->units()->row_count(), 4);
    EXPECT_TRUE(w->sides(2)->value());
    EXPECT_EQ(w->rows()->text(), "2");
    EXPECT_EQ(w->notes()->text(), "first line");
    EXPECT_EQ(w->opacity()->value(), 100);
    EXPECT_EQ(w->file_list()->horizontalHeaderItem(1)->text(), "Pages");
    EXPECT_EQ(w->file_list()->columnWidth(0), 200);
    EXPECT_TRUE(w->push_button("script_button")->isHidden());
    EXPECT_EQ(w->label("Label11")->font().pointSize(), 11);
    w->open();
    EXPECT_EQ(w->calls, QStringList{"Event_Open"});
    w->close();
}

TEST_F(layout, positions_are_window_coordinates_whatever_the_parent)
{
    auto* w = open<sample_window>();
    // The progress bar lies inside the action button: 11 in from its left, 52 down.
    EXPECT_EQ(w->progress()->parentWidget(), w->action_button());
    EXPECT_EQ(w->progress()->geometry().topLeft(), QPoint(11, 52));
    // A tab page covers the whole panel: page coordinates are window less panel origin.
    QWidget* page1 = w->TabPanel1()->page(1);
    EXPECT_EQ(page1->size(), QSize(800, 525));
    EXPECT_EQ(w->cut_marks()->parentWidget(), page1);
    EXPECT_EQ(w->cut_marks()->geometry().topLeft(), QPoint(12, 59));
    EXPECT_EQ(w->sides(0)->mapTo(w->frame(), QPoint()), QPoint(352, 354));
    // A line's ends are window coordinates too.
    EXPECT_EQ(w->line("box_line", 0)->points(), QLine(400, 400, 600, 400));
    w->line("box_line", 0)->set_points(400, 420, 600, 420);
    EXPECT_EQ(w->line("box_line", 0)->mapTo(w->frame(), QPoint()).y(), 420 - 2);
}

TEST_F(layout, creation_order_is_drawing_order)
{
    auto* w = open<sample_window>();
    const QObjectList& on_window = w->frame()->children();
    const auto at = [&](QObject* o) { return on_window.indexOf(o); };
    EXPECT_LT(at(w->help_button()), at(w->TabPanel1()));
    EXPECT_LT(at(w->TabPanel1()), at(w->label("copyright_label")));
    EXPECT_EQ(w->controls().front(), w->help_button());
    EXPECT_EQ(w->controls().size(), sample_window::layout().size());
}

TEST_F(layout, registry_finds_by_name_and_index_and_kind)
{
    auto* w = open<sample_window>();
    EXPECT_EQ(w->find("rows"), w->rows());
    EXPECT_EQ(w->find<ui::label>("rows"), nullptr) << "another kind";
    EXPECT_EQ(w->find("nothing"), nullptr);
    EXPECT_NE(w->unit_label(1), nullptr);
    EXPECT_EQ(w->unit_label(2), nullptr) << "the first index the form does not have";
    EXPECT_EQ(w->find("unit_label"), nullptr) << "a set member needs its index";
    std::vector<int> indexes;
    for (auto* r : w->members<ui::radio_button>("sides"))
        indexes.push_back(r->index());
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(w->timer("Timer1")->widget(), nullptr);
}

TEST_F(layout, bad_tables_are_reported_by_the_check)
{
    const std::vector<ui::control_record> rows = {
        record(kind::tab_panel, "TabPanel1", 50, 29, 400, 300).items({"ONE"}),
        record(kind::label, "Label1", 60, 100, 100, 20).caption("a").inside("TabPanel1"),
        record(kind::label, "Label1", 60, 130, 100, 20).caption("twice"),
        record(kind::label, "Label2", 60, 100, 100, 20).inside("GroupBox9"),
        record(kind::label, "Label3", 400, 100, 100, 20).inside("TabPanel1"),
        record(kind::label, "Label4", 300, 30, 60, 10).inside("TabPanel1"),
        record(kind::label, "Label5", 880, 590, 40, 20),
        record(kind::line, "Line1", 300, 30).to(340, 60).inside("TabPanel1"),
        record(kind::line, "Line2", 300, 30).to(340, 60).hidden().inside("TabPanel1"),
    };
    auto* w = open<table_window>(rows);
    const QStringList problems = ui::check_layout(*w);
    const QString all = problems.join('\n');
    EXPECT_TRUE(all.contains("Label1: name and index used twice")) << all.toStdString();
    EXPECT_TRUE(all.contains("Label2: parent GroupBox9 is not made before it")) << all.toStdString();
    EXPECT_TRUE(all.contains("Label3 (label): reaches outside its container")) << all.toStdString();
    EXPECT_TRUE(all.contains("Label4 (label): partly under the tab strip")) << all.toStdString();
    EXPECT_TRUE(all.contains("Label5 (label): reaches outside its container")) << all.toStdString();
    EXPECT_TRUE(all.contains("Line1 (line): partly under the tab strip")) << all.toStdString();
    EXPECT_FALSE(all.contains("Line2")) << "a hidden line is placed when it is shown: " << all.toStdString();
    EXPECT_FALSE(all.contains("Label1 (label)")) << all.toStdString();
}

// A label's text is cut where its ink is: a box lower than the font's line height holds
// a text whose glyphs stand inside it, and one that clips a glyph is told, across or down.
TEST_F(layout, a_label_is_judged_by_the_ink_of_its_text)
{
    struct label_case {
        const char* text;
        int width, height;
        bool cut;
    };
    const label_case cases[] = {
        {"0", 100, 33, false},   // 23 pixels of ink in a line 38 high
        {"888", 100, 33, false}, // the same digits' height, 65 wide
        {"888", 100, 20, true},  // the box cuts the digits' tops and feet
        {"888", 40, 33, true},   // and here their sides
        {"0\n0", 100, 33, true}, // two lines of ink do not fit one line's box
    };
    std::vector<ui::control_record> rows;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        rows.push_back(record(kind::label, QStringLiteral("Label%1").arg(i), 20, 20 + 60 * static_cast<int>(i),
                              cases[i].width, cases[i].height)
                           .caption(cases[i].text)
                           .font(24, true)
                           .align(ui::align::centre));
    auto* w = open<table_window>(rows);
    const QString all = ui::check_captions(*w).join('\n');
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(all.contains(QStringLiteral("Label%1 (label)").arg(i)), cases[i].cut)
            << cases[i].text << " in " << cases[i].width << " x " << cases[i].height << ": " << all.toStdString();
}

// A check box or radio button may reach past its container with the empty room right
// of its caption (the container clips nothing it draws); its caption may not.
TEST_F(layout, a_box_may_reach_past_its_container_only_beyond_its_caption)
{
    const std::vector<ui::control_record> rows = {
        record(kind::group_box, "GroupBox1", 20, 20, 200, 30),
        record(kind::radio_button, "Short", 140, 25, 100, 20).caption("All").inside("GroupBox1"),
        record(kind::check_box, "Long", 140, 25, 100, 20).caption("All the pages there are").inside("GroupBox1"),
        record(kind::push_button, "Button", 140, 55, 100, 20).caption("OK").inside("GroupBox1"),
    };
    auto* w = open<table_window>(rows);
    const QString all = ui::check_layout(*w).join('\n');
    EXPECT_FALSE(all.contains("Short (radio button)")) << all.toStdString();
    EXPECT_TRUE(all.contains("Long (check box): reaches outside its container")) << all.toStdString();
    EXPECT_TRUE(all.contains("Button (push button): reaches outside its container")) << all.toStdString();
}

// The help button lies over the tab strip but was made before the panel: the
// panel must leave it visible and clickable.
TEST_F(layout, help_button_over_the_tab_strip_takes_its_clicks)
{
    auto* w = open<sample_window>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->frame()));
    const QPoint centre = w->help_button()->geometry().center();
    EXPECT_EQ(w->frame()->childAt(centre), w->help_button());
    EXPECT_FALSE(w->help_button()->visibleRegion().isEmpty());
    QTest::mouseClick(w->frame()->windowHandle(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(w->count("help_button Action"), 1);
}

TEST_F(layout, tab_pages_show_their_own_controls)
{
    auto* w = open<sample_window>();
    EXPECT_TRUE(w->cut_marks()->isVisible());
    EXPECT_FALSE(w->file_list()->isVisible());
    w->TabPanel1()->set_value(1);
    EXPECT_EQ(w->count("TabPanel1 Change"), 1);
    EXPECT_FALSE(w->cut_marks()->isVisible());
    EXPECT_TRUE(w->file_list()->isVisible());
    w->TabPanel1()->set_value(1);
    EXPECT_EQ(w->count("TabPanel1 Change"), 1) << "the page already shown";
}

// Renaming the tabs keeps the pages and the controls standing on them.
TEST_F(layout, new_tab_captions_keep_the_pages_and_their_controls)
{
    auto* w = open<sample_window>();
    w->TabPanel1()->set_captions({"Vexa PDF PRO Utilities", "MORE"});
    EXPECT_EQ(w->TabPanel1()->page_count(), 2);
    w->cut_marks()->set_value(false); // still alive on page 1
    EXPECT_TRUE(w->cut_marks()->isVisible());
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
}

// Names of the program that are C++ keywords or QWidget members are registered
// as given; only the C++ accessor changes its name.
TEST_F(layout, names_that_clash_with_cpp_or_qt_stay_registered_as_given)
{
    const std::vector<ui::control_record> rows = {
        record(kind::check_box, "auto", 10, 10, 100, 20).caption("Auto Sheet Size"),
        record(kind::check_box, "layout", 10, 40, 100, 20),
        record(kind::check_box, "rect", 10, 70, 100, 20),
        record(kind::line, "frame", 10, 100).member(0).to(100, 100),
        record(kind::text_field, "template", 10, 130, 100, 22),
    };
    auto* w = open<table_window>(rows);
    for (const char* name : {"auto", "layout", "rect", "template"})
        EXPECT_NE(w->find(name), nullptr) << name;
    EXPECT_NE(w->find<ui::line>("frame", 0), nullptr);
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
}

namespace {

/// A shared control class of the program: a text field with behaviour of its own.
class length_field : public ui::text_field {
public:
    using text_field::text_field;
    static ui::control* make(QWidget* parent) { return new length_field(parent); }
};

ui::control* wrong_maker(QWidget* parent)
{
    return new ui::label(parent);
}

} // namespace

TEST_F(layout, rows_may_make_controls_of_shared_classes)
{
    const std::vector<ui::control_record> rows = {
        record(kind::text_field, "sh_wd", 164, 147, 65, 22).caption("320.00").made_by(&length_field::make),
        record(kind::text_field, "sh_ht", 265, 147, 65, 22).made_by(&wrong_maker),
    };
    auto* w = open<table_window>(rows);
    EXPECT_NE(w->find<length_field>("sh_wd"), nullptr);
    EXPECT_EQ(w->text_field("sh_wd")->text(), "320.00");
    EXPECT_EQ(w->find("sh_ht"), nullptr);
    EXPECT_EQ(w->build_problems(), QStringList{"sh_ht: its maker does not make a text field"});
}

// The pane's frame is drawn whole beside the tabs also on a screen scaled by a fraction
// (125 %, 150 %, 175 %): its top line is not cut away with the empty tab strip.
TEST_F(layout, tab_panel_frame_top_shows_beside_the_tabs_at_every_scale)
{
    auto* w = open<sample_window>();
    ui::tab_panel* panel = w->TabPanel1();
    auto* bar = panel->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    for (const qreal scale : {1.0, 1.25, 1.5, 1.75}) {
        SCOPED_TRACE(scale);
        QImage image(panel->size() * scale, QImage::Format_ARGB32);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::white);
        panel->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Columns between the last tab and the panel's right end, rows around the pane's top.
        const int left = int((bar->x() + bar->width() + 10) * scale), right = int((panel->width() - 10) * scale);
        const int top = bar->y() + bar->height();
        bool line = false;
        for (int y = int((top - 1) * scale); y <= int((top + 1) * scale) && !line; ++y) {
            int dark = 0;
            for (int x = left; x < right; ++x)
                dark += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
            line = dark == right - left;
        }
        EXPECT_TRUE(line) << "no frame line along the top of the pane";
    }
}
