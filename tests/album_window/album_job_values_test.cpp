// What the album window hands its run: numbers read as the start check reads them,
// lengths typed with a unit converted, a new album's settings from the first opening on,
// photos measured as they are shown, and a damaged photo named while the good sheets are
// kept.
#include "album_window/album_intake.h"
#include "album_window/album_window.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "engine/photo_fixtures.h"
#include "engine/picture.h"

#include <QImage>
#include <QRegularExpression>

#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using album_ui::album_window;
using album_ui::image_pdf;
using namespace vexa_test;

QString q(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

// Three photos, the second a spread: four album pages, in place of the list's rows.
void list_four_pages(album_window* w)
{
    auto* list = w->list_box("file_list");
    list->delete_all_rows();
    for (const char* split : {"1", "2", "1"}) {
        QStringList cells(album_ui::column_count);
        cells[album_ui::c_name] = "a.jpg";
        cells[album_ui::c_width] = "100.00";
        cells[album_ui::c_height] = "70.00";
        cells[album_ui::c_split] = split;
        list->add_row(cells);
    }
}

class album_job_values_test : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        core::pref_unit = "mm";
        core::user_text.clear();
        core::input_files.clear();
    }
    void TearDown() override
    {
        window_test::TearDown();
        core::pref_unit = "mm";
        core::input_files.clear();
    }

    // Runs the album of the window's list (no album name asked: Combine Images unticked)
    // and waits for its end.
    void run_album(album_window* w)
    {
        ui::timer::time_scale = 0.02;
        w->check_box("combine_jpegs")->set_value(false);
        ASSERT_TRUE(w->action_button_Action());
        ASSERT_TRUE(wait_until(
            [&] { return !w->album_running() && w->timer("thread_timer")->mode() == ui::timer_mode::off; }, 60000));
    }

    temp_dir dir;
};

TEST_F(album_job_values_test, numbers_typed_with_a_suffix_reach_the_job_as_the_check_reads_them)
{
    auto* w = open<image_pdf>();
    const struct {
        const char* field;
        const char* typed;
    } typed[] = {{"max_quality", "85%"}, {"max_res", "150dpi"}, {"desc_margin", "12xy"}, {"gutter_x", "4 mm"},
                 {"font_size", "11pt"}};
    for (const auto& t : typed)
        w->text_field(t.field)->set_text(t.typed);
    const album::album_job job = w->job_from_controls();
    EXPECT_EQ(job.m_max_quality, 85) << "the JPEG quality the start check let through";
    EXPECT_EQ(job.m_max_res, 150);
    EXPECT_DOUBLE_EQ(job.m_desc_margin, 12);
    EXPECT_DOUBLE_EQ(job.m_font_size, 11);
}

TEST_F(album_job_values_test, the_job_keeps_the_options_and_page_numbers_as_they_stood)
{
    auto* w = open<image_pdf>();
    QStringList cells(album_ui::column_count);
    cells[album_ui::c_name] = "a.jpg";
    cells[album_ui::c_width] = "100.00";
    cells[album_ui::c_height] = "70.00";
    cells[album_ui::c_split] = "2";
    cells[album_ui::c_pages] = "1,2";
    w->list_box("file_list")->add_row(cells);
    album::album_job job = w->job_from_controls();
    EXPECT_FALSE(job.m_split_jpeg || job.m_even_start || job.m_centre_image || job.custom_layout);
    EXPECT_EQ(job.m_fit_page, 0);
    ASSERT_EQ(job.images.size(), 1u);
    EXPECT_EQ(job.images[0].m_pages, "1,2");

    for (const char* box : {"split_jpeg", "even_start", "centre_image"})
        w->check_box(box)->set_value(true);
    w->text_field("fit_page")->set_text("3.7");
    const struct {
        const char* rows;
        const char* columns;
        bool custom;
    } layouts[] = {{"", "", false}, {"2", "", true}, {"", "3", true}};
    for (const auto& l : layouts) {
        w->text_field("rows")->set_text(l.rows);
        w->text_field("columns")->set_text(l.columns);
        job = w->job_from_controls();
        EXPECT_EQ(job.custom_layout, l.custom) << l.rows << "/" << l.columns;
    }
    EXPECT_TRUE(job.m_split_jpeg && job.m_even_start && job.m_centre_image);
    EXPECT_EQ(job.m_fit_page, 3);

    // The description style is the style menu's text, none when no row is chosen.
    w->popup("font_type")->set_list_index(-1);
    EXPECT_EQ(w->job_from_controls().m_font_type, "");
}

TEST_F(album_job_values_test, a_row_that_makes_no_page_gives_the_run_no_page)
{
    auto* w = open<image_pdf>();
    const struct {
        const char* name;
        const char* split;
    } rows[] = {{"a.jpg", "1"}, {"b.jpg", "0"}, {"c.jpg", "-1"}, {"d.jpg", "x"}, {"e.jpg", "2"}};
    for (const auto& r : rows) {
        QStringList cells(album_ui::column_count);
        cells[album_ui::c_name] = r.name;
        cells[album_ui::c_width] = "100.00";
        cells[album_ui::c_height] = "70.00";
        cells[album_ui::c_split] = r.split;
        w->list_box("file_list")->add_row(cells);
    }
    const album::album_job job = w->job_from_controls();
    EXPECT_EQ(job.total_pages(), 3) << "the pages the list counts: a.jpg once, e.jpg twice";
    ASSERT_EQ(job.images.size(), 2u);
    EXPECT_EQ(job.images[1].m_parts, 2);

    // A list none of whose rows makes a page starts no album.
    auto* list = w->list_box("file_list");
    for (int r = 0; r < list->row_count(); ++r)
        list->set_cell(r, album_ui::c_split, "0");
    EXPECT_FALSE(w->action_button_Action());
    EXPECT_FALSE(w->album_running());
    EXPECT_EQ(answers.messages(), QStringList{"No image of the list makes a page: every Split is below 1."});
}

// The marks' pages are looked up by the number the sheet's texts show, 0 on a
// transparent first sheet: a list that names 0 keeps it.
TEST_F(album_job_values_test, the_marks_page_list_keeps_page_0)
{
    auto* w = open<image_pdf>();
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        QStringList cells(album_ui::column_count);
        cells[album_ui::c_name] = name;
        cells[album_ui::c_width] = "100.00";
        cells[album_ui::c_height] = "70.00";
        cells[album_ui::c_split] = "1";
        w->list_box("file_list")->add_row(cells);
    }
    const struct {
        const char* typed;
        const char* listed;
    } rows[] = {{"0-2", ",0,1,2,"}, {"-1", ",0,1,"}, {"All", ",1,2,3,"}, {"2-9", ",2,3,"}};
    for (const auto& r : rows) {
        w->text_field("ex_pages")->set_text(r.typed);
        EXPECT_EQ(w->job_from_controls().m_ex_pages.toStdString(), r.listed) << r.typed;
    }
}

// Each page's side: alternating in a duplex album, every page a front one otherwise;
// the JPEG album alternates its sides whether duplex or not.
TEST_F(album_job_values_test, the_sides_alternate_in_a_duplex_album_and_always_in_a_jpeg_album)
{
    const auto sides = [&](album_window* w, bool duplex) {
        list_four_pages(w);
        w->check_box("duplex")->set_value(duplex);
        return w->job_from_controls().pgo.join(',');
    };
    auto* image = open<image_pdf>();
    EXPECT_EQ(sides(image, false), "o,o,o,o");
    EXPECT_EQ(sides(image, true), "o,e,o,e");
    image->close();
    auto* jpeg = open<album_ui::jpeg_pdf>();
    EXPECT_EQ(sides(jpeg, false), "o,e,o,e");
    EXPECT_EQ(sides(jpeg, true), "o,e,o,e");
}

// The sides of the pages follow the boxes as they stand when the album starts, never the
// order in which they were ticked: "Even Start" ticked (or ticked and unticked again) after
// the photos were listed gives the album the same sides as ticked before, so a single-sided
// album keeps every binding margin on the left and the transparent sheet keeps the first
// paper page on its side.
TEST_F(album_job_values_test, even_start_gives_the_same_sides_whenever_it_is_ticked)
{
    struct step {
        bool duplex, trans;
        std::vector<bool> even_start; // the ticks given after the photos were listed
        const char* sides;
    };
    const step steps[] = {
        {false, false, {true}, "o,o,o,o"},
        {false, false, {true, false}, "o,o,o,o"},
        {true, false, {true}, "e,o,e,o"},
        {true, false, {true, false}, "o,e,o,e"},
        {true, true, {true}, "e,e,o,e"},
        {true, true, {true, false}, "o,o,e,o"},
    };
    auto* w = open<image_pdf>();
    for (const step& s : steps) {
        w->check_box("even_start")->set_value(false);
        w->check_box("duplex")->set_value(s.duplex);
        w->check_box("trans")->set_value(s.trans);
        list_four_pages(w);
        for (const bool tick : s.even_start)
            w->check_box("even_start")->set_value(tick);
        EXPECT_EQ(w->job_from_controls().pgo.join(','), s.sides)
            << "duplex " << s.duplex << ", transparent sheet " << s.trans << ", ticks " << s.even_start.size();
    }
}

TEST_F(album_job_values_test, fill_colour_names_read_as_the_page_info_colour_picker_lists_them)
{
    auto* w = open<image_pdf>();
    const album::album_job job = w->job_from_controls();
    const struct {
        const char* name;
        const char* value;
    } named[] = {{"Black", "0 0 0 1"}, {"Gray 20", "0 0 0 .2"}, {"Custom", "0 0 0 0"},
                 {"Gradient", "Gradient"}, {"Jpeg", "Jpeg"}, {"None", "None"}};
    for (const auto& n : named) {
        const qsizetype at = job.colour_names.indexOf(QLatin1String(n.name));
        ASSERT_GE(at, 0) << n.name;
        EXPECT_EQ(job.colour_values.value(at), QLatin1String(n.value)) << n.name;
    }
}

TEST_F(album_job_values_test, every_length_field_converts_a_typed_unit)
{
    const struct {
        const char* unit;
        const char* field;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"mm", "bind_margin", "10mm", "10.00"},   {"in", "bind_margin", "10mm", "0.39"},
        {"mm", "bind_margin", "1in", "25.40"},    {"mm", "bind_margin", "72pt", "25.40"},
        {"mm", "desc_margin", "1cm", "10.00"},    {"mm", "extend_image", "0.5in", "12.70"},
        {"mm", "left_margin", "1in", "25.40"},    {"mm", "gutter_y", "2cm", "20.00"},
    };
    for (const auto& c : cases) {
        core::pref_unit = c.unit;
        auto* w = open<image_pdf>();
        w->text_field(c.field)->set_text(c.typed);
        EXPECT_EQ(w->text_field(c.field)->text(), c.shown) << c.field << " " << c.typed << " in " << c.unit;
        w->close();
    }
    core::pref_unit = "mm";
    auto* w = open<image_pdf>();
    w->text_field("bind_margin")->set_text("10mm");
    EXPECT_DOUBLE_EQ(w->job_from_controls().m_bind_margin, 10) << "the binding margin the run uses";
}

TEST_F(album_job_values_test, a_window_opens_with_the_settings_of_a_new_album)
{
    auto* w = open<image_pdf>();
    // The layout draws these as "0"; a new album has them empty.
    for (const char* field : {"left_margin", "top_margin", "bind_margin", "extend_image", "rows", "columns",
                              "gutter_x", "gutter_y", "sh_wd", "alb_wd"})
        EXPECT_EQ(w->text_field(field)->text(), "") << field;
    EXPECT_TRUE(w->check_box("duplex")->value());
    EXPECT_TRUE(w->check_box("cut_marks")->value());
    EXPECT_EQ(w->text_field("min_res")->text(), "150");
    EXPECT_EQ(w->text_field("max_res")->text(), "200");
    EXPECT_EQ(w->text_field("font_size")->text(), "10");
    EXPECT_EQ(w->text_field("select_pages")->text(), "All");
    EXPECT_TRUE(answers.calls().empty());
}

// Photos taken with the camera turned: stored 600 x 400 pixels with orientation 6, shown
// 400 x 600. The stored picture has a red block at its bottom-left corner, which is the
// top left of the photo as shown.
void write_portraits(const fs::path& folder, int count)
{
    fs::create_directories(folder);
    auto stored = photo_test::solid(600, 400, {240, 240, 240});
    for (int y = 300; y < 400; ++y)
        for (int x = 0; x < 100; ++x) {
            auto* p = &stored.pixels[(static_cast<std::size_t>(y) * 600 + x) * 3];
            p[0] = 255, p[1] = 0, p[2] = 0;
        }
    std::string error;
    const auto jpeg = engine::encode_jpeg(stored, 95, &error, 150);
    ASSERT_TRUE(jpeg) << error;
    for (int i = 1; i <= count; ++i)
        photo_test::write(folder / ("portrait" + std::to_string(i) + ".jpg"), photo_test::with_orientation(*jpeg, 6));
}

TEST_F(album_job_values_test, portraits_are_measured_as_shown_and_keep_their_proportion_upright)
{
    const fs::path photos = dir.path() / "photos";
    write_portraits(photos, 2);
    auto* w = open<image_pdf>();
    // A landscape album: 150 x 100 pages on a sheet that holds one.
    w->check_box("duplex")->set_value(false);
    w->check_box("cut_marks")->set_value(false);
    w->text_field("alb_wd")->set_text("150");
    w->text_field("alb_ht")->set_text("100");
    w->check_box("split_jpeg")->set_value(false);
    w->text_field("sh_wd")->set_text("160");
    w->text_field("sh_ht")->set_text("110");
    answers.folder_answers.push_back(q(photos));
    w->PushButton19_Action();
    const auto rows = w->image_rows();
    ASSERT_EQ(rows.size(), 2u);
    // As shown: 400 x 600 pixels at 150 dpi, 67.73 x 101.60 mm, then fitted to the page's height.
    EXPECT_EQ(rows[0][6], "67.73") << "the measured width";
    EXPECT_EQ(rows[0][7], "101.60") << "the measured height";
    EXPECT_EQ(rows[0][1], "66.66");
    EXPECT_EQ(rows[0][2], "100.00");
    // "Check Sizes" tells that the portraits do not fit a landscape page.
    ASSERT_FALSE(answers.messages().isEmpty());
    EXPECT_TRUE(answers.messages().first().contains("portrait1.jpg not in Proportion")) << answers.messages().first().toStdString();
    answers.yes_no_answers.push_back(true); // "There are 2 warnings. Proceed ?"
    run_album(w);
    const fs::path made = photos / "portrait1.pdf";
    ASSERT_TRUE(fs::exists(made)) << answers.messages().join('|').toStdString();
    const auto trace = run_command({"mutool", "trace", made.string(), "1"});
    static const QRegularExpression image(
        "<fill_image[^>]*transform=\"([-\\d.e]+) ([-\\d.e]+) ([-\\d.e]+) ([-\\d.e]+) ([-\\d.e]+) ([-\\d.e]+)\"");
    const auto m = image.match(QString::fromStdString(trace.output));
    ASSERT_TRUE(m.hasMatch()) << trace.output;
    const double width = std::hypot(m.captured(1).toDouble(), m.captured(2).toDouble());
    const double height = std::hypot(m.captured(3).toDouble(), m.captured(4).toDouble());
    EXPECT_NEAR(width / height, 400.0 / 600.0, 400.0 / 600.0 * 0.01) << trace.output;
    // Upright: the red block is at the photo's top left. The photo is 66.66 mm wide in the
    // middle of a 150 mm page; its top-left corner lies at about (46.7 + 5, 5) mm on the sheet.
    const fs::path base = dir.path() / "page";
    ASSERT_EQ(run_command({"pdftoppm", "-r", "72", "-singlefile", made.string(), base.string()}).exit_code, 0);
    const std::string ppm = read_file(base.string() + ".ppm");
    std::istringstream header(ppm);
    std::string magic;
    int w_px = 0, h_px = 0, max = 0;
    header >> magic >> w_px >> h_px >> max;
    const auto start = static_cast<std::size_t>(header.tellg()) + 1;
    const auto pixel = [&](double x_mm, double y_mm) {
        const int x = static_cast<int>(x_mm / 25.4 * 72), y = static_cast<int>(y_mm / 25.4 * 72);
        const auto at = start + (static_cast<std::size_t>(y) * w_px + x) * 3;
        return std::array<int, 3>{static_cast<unsigned char>(ppm[at]), static_cast<unsigned char>(ppm[at + 1]),
                                  static_cast<unsigned char>(ppm[at + 2])};
    };
    const double left = (160 - 66.66) / 2, top = 5;
    const auto corner = pixel(left + 3, top + 3);
    EXPECT_GT(corner[0], 200);
    EXPECT_LT(corner[1], 80) << "red at the top left";
    const auto other = pixel(left + 66.66 - 3, top + 100 - 3);
    EXPECT_GT(other[1], 200) << "light at the bottom right";
}

// A PNG keeps its resolution in dots per metre: 300 by 200 dpi are stored as 11811 and
// 7874, a hair under 300 and 200. The album counts them as the whole 300 and 200.
TEST_F(album_job_values_test, a_png_resolution_counts_as_its_whole_dots_per_inch)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(7874);
    const fs::path photo = dir.path() / "square.png";
    ASSERT_TRUE(image.save(q(photo), "PNG"));
    const album_ui::measured m = album_ui::measure_picture(q(photo), "in");
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.x_res, 300);
    EXPECT_EQ(m.y_res, 200);
    // One inch square: the missing side of the album size is as long as the given one.
    auto* w = open<image_pdf>();
    w->text_field("alb_wd")->set_text("");
    w->text_field("alb_ht")->set_text("200");
    answers.open_answers.push_back({q(photo)});
    w->PushButton4_Action();
    EXPECT_EQ(w->text_field("alb_wd")->text(), "200.00");
    ASSERT_EQ(w->image_rows().size(), 1u);
    EXPECT_EQ(w->image_rows()[0][6], "25.40") << "the measured width";
    EXPECT_EQ(w->image_rows()[0][7], "25.40") << "the measured height";
}

// The end is told with the bar still showing the run's last count; it is hidden after.
TEST_F(album_job_values_test, the_report_is_shown_over_the_final_count_and_the_bar_goes_after_it)
{
    const fs::path photos = dir.path() / "photos";
    fs::create_directories(photos);
    for (const char* name : {"b1.jpg", "b2.jpg"})
        photo_test::write(photos / name, photo_test::jpeg(photo_test::solid(300, 200, {20, 120, 200})));
    watching_services watch;
    ui::set_services(&watch);
    auto* w = open<image_pdf>();
    w->check_box("duplex")->set_value(false);
    watch.folder_answers.push_back(q(photos));
    w->PushButton19_Action();
    ASSERT_EQ(w->image_rows().size(), 2u);
    ui::progress_bar* bar = w->progress_bar("progress");
    bool visible = false;
    int shown = -1;
    watch.before_message = [&] {
        visible = bar->isVisible();
        shown = bar->value();
    };
    run_album(w);
    ASSERT_FALSE(watch.messages().isEmpty());
    EXPECT_TRUE(watch.messages().last().startsWith("2 PDFs created.")) << watch.messages().last().toStdString();
    EXPECT_TRUE(visible);
    EXPECT_EQ(shown, bar->maximum());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(album_job_values_test, a_damaged_photo_without_combine_keeps_the_good_sheets_and_names_it)
{
    const fs::path photos = dir.path() / "photos";
    fs::create_directories(photos);
    for (const char* name : {"a1.jpg", "a3.jpg"})
        photo_test::write(photos / name, photo_test::jpeg(photo_test::solid(300, 200, {20, 120, 200})));
    const std::string whole = photo_test::jpeg(photo_test::solid(300, 200, {200, 20, 20}), 95);
    photo_test::write(photos / "a2.jpg", whole.substr(0, whole.size() / 2));
    auto* w = open<image_pdf>();
    w->check_box("duplex")->set_value(false);
    answers.folder_answers.push_back(q(photos));
    w->PushButton19_Action();
    ASSERT_EQ(w->image_rows().size(), 3u);
    run_album(w);
    EXPECT_TRUE(fs::exists(photos / "a1.pdf"));
    EXPECT_FALSE(fs::exists(photos / "a2.pdf"));
    EXPECT_TRUE(fs::exists(photos / "a3.pdf")) << "the sheets after it are made too";
    ASSERT_FALSE(answers.messages().isEmpty());
    const QString report = answers.messages().last();
    EXPECT_TRUE(report.startsWith("2 PDFs created.")) << report.toStdString();
    EXPECT_TRUE(report.contains("The photo a2.jpg: the picture is damaged")) << report.toStdString();
    EXPECT_TRUE(report.contains("Its sheet was not written.")) << report.toStdString();
    for (const auto& entry : fs::directory_iterator(photos))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "no temporary file is left";
}

} // namespace
