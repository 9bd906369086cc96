// The album's script step "jpeg_pdf": the line a recording writes, a line replayed into
// the window as a user's changes, and a recorded step replayed through the real runner
// over a folder of photographs to the same album.
#include "album_replay.h"
#include "album_window/album_window.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "dialogs/input_dialogs.h"
#include "engine/photo_fixtures.h"
#include "engine/picture.h"
#include "script/hot_folders.h"
#include "script/runner.h"
#include "toolkit/tool_registry.h"
#include "toolkit/tool_window.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using album_ui::album_window;
using album_ui::image_pdf;
using album_ui::jpeg_pdf;
using namespace vexa_test;
using album_replay::run_replay;

QString q(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

// Four photographs of 600 x 400 pixels at 150 dpi (101.60 x 67.73 mm).
void make_photos(const fs::path& folder)
{
    fs::create_directories(folder);
    for (int i = 1; i <= 4; ++i) {
        std::string error;
        ASSERT_TRUE(engine::write_jpeg(photo_test::solid(600, 400, {static_cast<std::uint8_t>(50 * i), 80, 160}),
                                       folder / ("p0" + std::to_string(i) + ".jpg"), 90, &error, 150))
            << error;
    }
}

class album_step_test : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        core::pref_unit = "mm";
        core::user_text.clear();
        core::opa_pref_1.clear();
        core::opa_pref_2 = "1,10.00mm,3.00mm,13.50mm,0.35mm,2,1";
        core::opa_pref_3.clear();
    }
    void TearDown() override
    {
        window_test::TearDown();
        core::script_mode.clear();
        core::script_file_out.reset();
        core::fin.reset();
        core::opa_pref_2.clear();
        core::input_files.clear();
        core::script_var_names.clear();
        core::script_var_values.clear();
    }

    // Records the window's step into a file and gives back its two lines.
    QStringList recorded(album_window* w)
    {
        const QString path = q(dir.path() / "rec.sts");
        core::script_file_out = core::text_file_stream::open_write(path);
        w->write_script();
        core::script_file_out->close();
        core::script_file_out.reset();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }

    // Opens the JPEG-only window as a replay of `line` would (its timer is left to tick).
    jpeg_pdf* replay(const QString& line)
    {
        const QString path = q(dir.path() / "play.sts");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((line + "\r\n").toUtf8());
        f.close();
        core::fin = core::text_file_stream::open_read(path);
        core::script_mode = "r";
        return open<jpeg_pdf>();
    }

    temp_dir dir;
};

TEST_F(album_step_test, the_step_records_its_items_with_no_bar_after_the_last)
{
    auto* w = open<image_pdf>();
    w->text_field("sh_wd")->set_text("320");
    w->text_field("sh_ht")->set_text("450");
    w->check_box("combine_jpegs")->set_value(false);
    w->popup("hor_ver")->set_list_index(1);
    w->text_field("desc")->set_text("a|b~c\nd"); // a description gets the margin of its font size
    w->text_field("bind_margin")->set_text("10");
    w->radio_button("opa_cnc", 1)->set_value(true);
    w->text_field("ex_pages")->set_text("1-2");
    const QStringList lines = recorded(w);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "jpeg_pdf") << "both album windows record under one word";
    EXPECT_EQ(lines[1].toStdString(),
              "sh_wd~320mm|sh_ht~450mm|unit_menu~mm|combine_jpegs~0|split_jpeg~0|hor_ver~1|fill_col~0 0 0 1|"
              "fill_color_picker~0|desc_margin~6.00mm|font_size~10|desc~a~pb~tc~nd|bind_margin~10mm|"
              "extend_image~|desc_loc~0|opa_mark~1|s_margin~3.00mm|t_margin~12.50mm|w_margin~2.00mm|"
              "ex_pages~1-2|alb_wd~|alb_ht~|max_res~200|max_quality~90|opa_dia~4.00mm|left_right~0|"
              "top_bottom~0|album_name~|order_no~|cust_name~");
}

// A step recorded while one unit is preferred and replayed under another keeps its sizes:
// each length carries the unit it was recorded in; a word such as "max" stays as typed.
TEST_F(album_step_test, a_step_replayed_under_another_unit_keeps_its_lengths)
{
    auto* w = open<image_pdf>();
    w->text_field("sh_wd")->set_text("320");
    w->text_field("sh_ht")->set_text("450");
    w->text_field("alb_wd")->set_text("100");
    w->text_field("bind_margin")->set_text("10");
    w->text_field("extend_image")->set_text("max");
    const QStringList lines = recorded(w);
    ASSERT_EQ(lines.size(), 2);
    for (const char* item : {"sh_wd~320mm|", "sh_ht~450mm|", "bind_margin~10mm|", "extend_image~max|", "alb_wd~100mm|",
                             "alb_ht~|"})
        EXPECT_TRUE(lines[1].contains(item)) << item << " in " << lines[1].toStdString();
    w->close();
    core::open_windows.clear();

    core::input_files.clear(); // nothing to run: the window stays
    core::pref_unit = "in";
    auto* again = replay(lines[1]);
    const struct {
        const char* field;
        QString shown;
    } cases[] = {{"sh_wd", "12.60"}, {"sh_ht", "17.72"}, {"alb_wd", "3.94"}, {"bind_margin", "0.39"}, {"alb_ht", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(again->text_field(c.field)->text(), c.shown) << c.field;
    core::pref_unit = "mm";
}

TEST_F(album_step_test, a_replayed_line_sets_the_controls_as_a_user_would)
{
    core::input_files.clear(); // nothing to run: the window stays
    core::script_var_names = {"who"};
    core::script_var_values = {"Smith"};
    auto* w = replay("sh_wd~320.00|sh_ht~450.00|unit_menu~in|combine_jpegs~1|split_jpeg~0|hor_ver~1.9|"
                     "fill_col~0 0.5 1 0|fill_color_picker~10|desc~{who}^^|bind_margin~10|desc_loc~7|"
                     "opa_mark~2|s_margin~5.00|ex_pages~All|alb_wd~100|alb_ht~68|max_res~300");
    core::script_var_names.clear();
    core::script_var_values.clear();
    EXPECT_EQ(w->text_field("sh_wd")->text(), "320.00");
    EXPECT_EQ(w->popup("hor_ver")->list_index(), 1) << "a row's fraction is cut off";
    EXPECT_FALSE(w->check_box("split_jpeg")->value()) << "the album size does not undo the recorded tick";
    EXPECT_EQ(w->text_field("fill_col")->text(), "") << "a replayed Custom gives what no dialog gives: nothing";
    EXPECT_EQ(w->popup("fill_color_picker")->list_index(), 10);
    EXPECT_EQ(w->text_field("desc")->text(), "Smith^^");
    EXPECT_EQ(w->popup("desc_loc")->list_index(), 0) << "a row the menu lacks leaves it";
    EXPECT_TRUE(w->radio_button("opa_cnc", 2)->value());
    EXPECT_EQ(w->text_field("opa_dia")->text(), "10.00") << "the L-MARK preferences fill what the step lacks";
    EXPECT_EQ(w->text_field("s_margin")->text(), "5.00");
    EXPECT_EQ(w->popup("left_right")->list_index(), 0) << "the step has no sides: the menus' first rows";
    EXPECT_EQ(w->text_field("alb_wd")->text(), "100");
    EXPECT_EQ(w->text_field("max_res")->text(), "300");
    EXPECT_EQ(core::pref_unit, "mm") << "the unit item is never applied";
    EXPECT_TRUE(answers.messages().isEmpty());
}

// Each item is set once, in the line's order: a later item's handling may change what an
// earlier one set, and nothing puts the recorded value back.
TEST_F(album_step_test, a_later_items_handling_keeps_what_it_gives)
{
    const struct {
        QString line, field, expected;
    } cases[] = {
        {"fill_col~0 0.5 1 0|fill_color_picker~10", "fill_col", ""},
        {"fill_color_picker~10|fill_col~0 0.5 1 0", "fill_col", "0 0.5 1 0"},
        {"desc~a^b|desc_margin~9.00|font_size~12", "desc_margin", "7.00"},
        {"desc~a^b|font_size~12|desc_margin~9.00", "desc_margin", "9.00"},
    };
    for (const auto& c : cases) {
        auto* w = replay(c.line);
        EXPECT_EQ(w->text_field(c.field.toStdString().c_str())->text(), c.expected) << c.line.toStdString();
        w->close();
        core::open_windows.clear();
    }
}

// The window a replay opens writes into its images' folder with no print copy: the output
// choice and the folders are no part of the step.
void expect_images_folder_and_no_copy(album_window* w)
{
    EXPECT_TRUE(w->radio_button("output", 0)->value()) << "Default Folder";
    EXPECT_FALSE(w->radio_button("output", 1)->value());
    EXPECT_FALSE(w->radio_button("output", 2)->value());
    EXPECT_EQ(w->text_field("output_folder_name")->text(), "");
    EXPECT_EQ(w->text_field("print_folder_name")->text(), "");
    const album::album_job job = w->job_from_controls();
    EXPECT_EQ(job.m_output_folder_name, "");
    EXPECT_EQ(job.m_print_folder_name, "");
}

TEST_F(album_step_test, the_step_records_no_output_choice_or_folder)
{
    const fs::path custom = dir.path() / "custom", print = dir.path() / "print";
    fs::create_directories(custom);
    fs::create_directories(print);
    for (const int choice : {0, 1, 2}) {
        SCOPED_TRACE(choice);
        auto* w = open<image_pdf>();
        w->text_field("sh_wd")->set_text("320");
        w->radio_button("output", choice)->set_value(true);
        if (choice == 2) {
            answers.folder_answers.push_back(q(custom));
            w->output_folder_name_MouseDown();
        }
        answers.folder_answers.push_back(q(print));
        w->print_folder_name_MouseDown();
        ASSERT_EQ(w->text_field("print_folder_name")->text(), q(print));
        const QStringList lines = recorded(w);
        ASSERT_EQ(lines.size(), 2);
        for (const char* key : {"|output~", "|output_folder_name~", "|print_folder_name~"})
            EXPECT_FALSE(lines[1].contains(key)) << key << " in " << lines[1].toStdString();
        EXPECT_FALSE(lines[1].contains(q(custom))) << lines[1].toStdString();
        EXPECT_FALSE(lines[1].contains(q(print))) << lines[1].toStdString();
        w->close();
        core::open_windows.clear();

        core::input_files.clear(); // nothing to run: the window stays
        auto* again = replay(lines[1]);
        EXPECT_EQ(again->text_field("sh_wd")->text(), "320.00");
        expect_images_folder_and_no_copy(again);
        again->close();
        core::open_windows.clear();
        flush();
    }
}

// Records written before carry the output choice and folder: a replay passes over them and
// applies the items around them.
TEST_F(album_step_test, an_older_records_output_items_are_passed_over)
{
    const fs::path there = dir.path() / "there";
    fs::create_directories(there);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString lines[] = {
        "sh_wd~320|output~2|output_folder_name~" + q(there) + "|sh_ht~450",
        "sh_wd~320|output~1|output_folder_name~" + desktop + "|sh_ht~450",
        "sh_wd~320|output~2|output_folder_name~" + q(dir.path() / "gone") + "|sh_ht~450",
        "sh_wd~320|output~0|output_folder_name~|print_folder_name~" + q(there) + "|sh_ht~450",
    };
    core::input_files.clear(); // nothing to run: the window stays
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        auto* w = replay(line);
        EXPECT_EQ(w->text_field("sh_wd")->text(), "320");
        EXPECT_EQ(w->text_field("sh_ht")->text(), "450");
        expect_images_folder_and_no_copy(w);
        EXPECT_TRUE(answers.calls().empty()) << "passed over without a word";
        w->close();
        core::open_windows.clear();
        flush();
    }
}

TEST_F(album_step_test, an_empty_batch_leaves_the_window_open_with_the_steps_settings)
{
    ui::timer::time_scale = 0.02;
    core::input_files.clear();
    auto* w = replay("sh_wd~320");
    QCoreApplication::processEvents();
    wait_until([] { return false; }, 300); // the replay button has been pressed by now
    EXPECT_TRUE(w->is_open());
    EXPECT_EQ(w->text_field("sh_wd")->text(), "320");
    EXPECT_EQ(w->list_box("file_list")->row_count(), 0);
    EXPECT_TRUE(answers.calls().empty());
}

TEST_F(album_step_test, a_batch_without_an_image_ends_the_step_and_names_the_file)
{
    ui::timer::time_scale = 0.02;
    toolkit::last_step_failure() = {};
    toolkit::step_warnings().clear();
    {
        std::ofstream(dir.path() / "notes.pdf") << "%PDF-1.4\n";
    }
    core::input_files = {q(dir.path() / "notes.pdf")};
    QPointer<jpeg_pdf> w = replay("sh_wd~320");
    ASSERT_TRUE(wait_until([&] { return !w || w->is_closed(); }, 30000)) << "the step ends";
    EXPECT_TRUE(toolkit::last_step_failure().failed);
    EXPECT_EQ(toolkit::last_step_failure().file, q(dir.path() / "notes.pdf"));
    EXPECT_TRUE(core::input_files.isEmpty()) << "nothing is handed on as the album";
    // The file left out is a warning of the step, which the runner tells after the run.
    ASSERT_EQ(toolkit::step_warnings().size(), 1);
    EXPECT_EQ(toolkit::step_warnings()[0].file, q(dir.path() / "notes.pdf"));
    EXPECT_EQ(toolkit::step_warnings()[0].text, "notes.pdf is not a JPEG, PNG or TIFF image; the album leaves it out.");
    EXPECT_EQ(answers.messages(), QStringList{"No image could be read for the album; nothing was made."});
    toolkit::last_step_failure() = {};
    toolkit::step_warnings().clear();
}

TEST_F(album_step_test, a_waiting_replay_lists_its_images_and_reads_resume)
{
    ui::timer::time_scale = 0.02;
    const fs::path photos = dir.path() / "photos";
    make_photos(photos);
    core::input_files = {q(photos / "p01.jpg"), q(photos / "p02.jpg")};
    core::wait_flag = true;
    auto* w = replay("sh_wd~320");
    const bool resumed = wait_until([&] { return w->action_button()->text() == "RESUME"; }, 30000);
    core::wait_flag = false;
    ASSERT_TRUE(resumed);
    EXPECT_EQ(w->list_box("file_list")->row_count(), 2);
    EXPECT_FALSE(w->album_running());
    EXPECT_TRUE(w->is_open());
}

TEST_F(album_step_test, the_jpeg_step_is_registered_for_scripts)
{
    toolkit::clear_tools();
    album_ui::register_album_tools();
    EXPECT_TRUE(toolkit::has_tool("jpeg_pdf"));
    EXPECT_FALSE(toolkit::has_tool("image_pdf")) << "a replay opens the JPEG-only window";
    toolkit::clear_tools();
}

TEST_F(album_step_test, a_recorded_step_replays_through_the_runner_to_the_same_album)
{
    ui::timer::time_scale = 0.02;
    const fs::path shot = dir.path() / "shot", again = dir.path() / "again";
    make_photos(shot);
    make_photos(again);
    const fs::path script = dir.path() / "album.sts";
    // A recording: the step is written when the run starts.
    core::script_mode = "n";
    auto* w = open<jpeg_pdf>();
    w->text_field("alb_wd")->set_text("101.60");
    w->text_field("alb_ht")->set_text("67.73");
    w->check_box("split_jpeg")->set_value(false);
    w->check_box("combine_jpegs")->set_value(false);
    answers.folder_answers.push_back(q(shot));
    w->PushButton19_Action();
    w->text_field("sh_wd")->set_text("320");
    w->text_field("sh_ht")->set_text("450");
    w->text_field("bind_margin")->set_text("5");
    w->text_field("desc")->set_text("[album]^[page]^");
    w->text_field("desc_margin")->set_text("8");
    {
        // The recorder appends to the script after its description line.
        core::script_file_out = core::text_file_stream::open_write(q(script));
        core::script_file_out->write_line("Description~album");
    }
    ASSERT_TRUE(w->action_button_Action());
    ASSERT_TRUE(wait_until(
        [&] { return !w->album_running() && w->timer("thread_timer")->mode() == ui::timer_mode::off; }, 60000));
    ASSERT_TRUE(core::script_file_out->close());
    core::script_file_out.reset();
    core::script_mode.clear();
    const QStringList written = core::input_files;
    ASSERT_FALSE(written.isEmpty()) << answers.messages().join('|').toStdString();
    for (const QString& file : written)
        EXPECT_EQ(QFileInfo(file).absolutePath(), q(shot)) << "the album goes into its images' folder";

    // The replay over the same photographs in another folder.
    std::vector<fs::path> inputs;
    for (int i = 1; i <= 4; ++i)
        inputs.push_back(again / ("p0" + std::to_string(i) + ".jpg"));
    const auto run = run_replay(dir.path(), script, inputs);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::string expected;
    for (const QString& file : written)
        expected += "output: " + (again / QFileInfo(file).fileName().toStdString()).string() + "\n";
    EXPECT_EQ(run.output, expected);
    for (const QString& file : written) {
        const fs::path replayed = again / QFileInfo(file).fileName().toStdString();
        EXPECT_EQ(run_command({"qpdf", "--check", replayed.string()}).exit_code, 0);
        EXPECT_EQ(read_pdf_without_id(file.toStdString()), read_pdf_without_id(replayed)) << replayed;
    }
}

// A vertical album whose description is the script variable "desc"; given the value
// "{who}", the replay's description holds a placeholder for the dialog to fill.
const char* const placeholder_step = "sh_wd~320|sh_ht~450|combine_jpegs~0|split_jpeg~0|hor_ver~1|desc~{desc}|"
                                     "alb_wd~101.60|alb_ht~67.73";

// The text a PDF prints, every page.
std::string printed_text(const fs::path& pdf)
{
    return run_command({"pdftotext", pdf.string(), "-"}).output;
}

// A replayed vertical album asks for the placeholders its description still holds as it
// asks by hand: Cancel in the dialog before the run leads to the page group's own, and the
// value typed there is what the sheets print.
TEST_F(album_step_test, a_replayed_vertical_album_asks_its_group_for_placeholders_left_by_a_cancel)
{
    ui::timer::time_scale = 0.02;
    const fs::path photos = dir.path() / "photos";
    make_photos(photos);
    for (int i = 1; i <= 4; ++i)
        core::input_files << q(photos / ("p0" + std::to_string(i) + ".jpg"));
    QStringList titles;
    answers.modal_actions.push_back([&titles](ui::window& dialog) {
        titles << dialog.title();
        dynamic_cast<dialogs::get_variables&>(dialog).PushButton2_Action(); // Cancel
    });
    answers.modal_actions.push_back([&titles](ui::window& dialog) {
        auto& d = dynamic_cast<dialogs::get_variables&>(dialog);
        titles << d.title();
        ASSERT_EQ(d.var_list()->row_count(), 1);
        d.var_list()->set_cell(0, 1, "Ann");
        d.PushButton1_Action();
    });
    core::script_var_names = {"desc"};
    core::script_var_values = {"{who}"};
    QPointer<jpeg_pdf> w = replay(placeholder_step);
    ASSERT_TRUE(wait_until([&] { return !w || w->is_closed(); }, 60000)) << "the step ends";
    EXPECT_EQ(titles.join('|').toStdString(), "Data for Job Description|Data for Job Description");
    EXPECT_EQ(answers.unexpected, QStringList{});
    const QStringList written = core::input_files;
    ASSERT_FALSE(written.isEmpty()) << answers.messages().join('|').toStdString();
    for (const QString& file : written) {
        const std::string text = printed_text(file.toStdString());
        EXPECT_NE(text.find("Ann"), std::string::npos) << file.toStdString();
        EXPECT_EQ(text.find("{who}"), std::string::npos) << file.toStdString();
    }
}

// Through the runner the group's dialog comes too, and is answered as the first is,
// whether the run answers its questions Yes or No: closed unanswered, so the sheets print
// the placeholder as it stands.
TEST_F(album_step_test, a_replay_through_the_runner_tells_each_placeholder_dialog_and_goes_on)
{
    const std::vector<std::string> answered_no = {"--var", "desc={who}"},
                                   answered_yes = {"--yes", "--var", "desc={who}"};
    for (const std::vector<std::string>* options : {&answered_no, &answered_yes}) {
        SCOPED_TRACE(options->front());
        vexa_test::temp_dir root;
        const fs::path photos = root.path() / "photos";
        make_photos(photos);
        const fs::path script = root.path() / "album.sts";
        photo_test::write(script, std::string("Description~album\r\njpeg_pdf\r\n") + placeholder_step + "\r\n");
        std::vector<fs::path> inputs;
        for (int i = 1; i <= 4; ++i)
            inputs.push_back(photos / ("p0" + std::to_string(i) + ".jpg"));
        const auto run = run_replay(root.path(), script, inputs, *options);
        EXPECT_EQ(run.exit_code, 0) << run.output;
        const std::string asked = "dialog: Data for Job Description\n";
        ASSERT_EQ(run.output.substr(0, 2 * asked.size()), asked + asked) << run.output;
        std::istringstream lines(run.output.substr(2 * asked.size()));
        std::vector<fs::path> outputs;
        for (std::string line; std::getline(lines, line);) {
            ASSERT_EQ(line.rfind("output: ", 0), 0u) << run.output;
            outputs.push_back(line.substr(8));
        }
        ASSERT_FALSE(outputs.empty()) << run.output;
        for (const fs::path& output : outputs)
            EXPECT_NE(printed_text(output).find("{who}"), std::string::npos) << output;
    }
}

// A hot folder whose script makes albums: a PDF dropped in is logged by name and the cycle
// goes on to the next file, which becomes an album.
TEST_F(album_step_test, a_pdf_in_an_album_hot_folder_is_logged_and_the_cycle_goes_on)
{
    ui::timer::time_scale = 0.02;
    toolkit::clear_tools();
    album_ui::register_album_tools();
    const fs::path root = dir.path() / "hot folders";
    const script::hot_folder_paths paths{q(root / "hot1_in"), q(root / "hot_temp"), q(root / "hot1_out"),
                                         q(root / "hot1_ok")};
    for (const QString& folder : {paths.hot_input, paths.hot_temp, paths.hot_output, paths.hot_ok})
        QDir().mkpath(folder);
    const fs::path script = dir.path() / "album.sts";
    // One photo a run: without Combine Images the album is not duplex, so one page makes it.
    photo_test::write(script, "Description~album\r\njpeg_pdf\r\ncombine_jpegs~0|split_jpeg~0\r\n");
    // A clock of the test's own: each tick is past the quiet period a file must be still for.
    qint64 now = 0;
    script::hot_folder_cycle cycle(paths, [&now] { return now += script::hot_folder_cycle::quiet_period_ms + 1; });
    const auto run = [&](const QString& file) {
        const script::execute_result r =
            script::execute({.script = "album", .script_file = q(script), .files = {file}});
        return script::hot_run_result{r.ok, r.outputs};
    };
    photo_test::write(root / "hot1_in" / "notes.pdf", "%PDF-1.4\n%%EOF\n");
    cycle.tick(run);
    ASSERT_TRUE(cycle.tick(run)) << "the PDF is taken and its run ends";
    make_photos(dir.path() / "photos");
    fs::copy_file(dir.path() / "photos" / "p01.jpg", root / "hot1_in" / "p01.jpg");
    cycle.tick(run);
    ASSERT_TRUE(cycle.tick(run)) << "the next file is taken";
    EXPECT_EQ(QDir(paths.hot_output).entryList(QDir::Files), QStringList{"p01.pdf"});
    EXPECT_EQ(QDir(paths.hot_ok).entryList(QDir::Files, QDir::Name), (QStringList{"notes.pdf", "p01.jpg"}));
    const QString log = QString::fromStdString(read_file(cycle.log_path().toStdString()));
    EXPECT_NE(log.indexOf("\tnotes.pdf\t"), -1) << log.toStdString();
    EXPECT_NE(log.indexOf("notes.pdf is not a JPEG, PNG or TIFF image"), -1) << log.toStdString();
    EXPECT_TRUE(answers.calls().empty()) << "nothing modal was shown";
    toolkit::clear_tools();
}

// A hot folder's album step, as recorded now or by an older record that names another
// folder: the album is written beside its photo and handed on to the output folder.
TEST_F(album_step_test, a_hot_folders_album_is_handed_on_to_its_output_folder)
{
    ui::timer::time_scale = 0.02;
    toolkit::clear_tools();
    album_ui::register_album_tools();
    const fs::path there = dir.path() / "there";
    fs::create_directories(there);
    make_photos(dir.path() / "photos");
    const std::string lines[] = {"combine_jpegs~0|split_jpeg~0",
                                 "combine_jpegs~0|split_jpeg~0|output~2|output_folder_name~" + there.string()};
    int n = 0;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const fs::path root = dir.path() / ("hot folders " + std::to_string(++n));
        const script::hot_folder_paths paths{q(root / "hot1_in"), q(root / "hot_temp"), q(root / "hot1_out"),
                                             q(root / "hot1_ok")};
        for (const QString& folder : {paths.hot_input, paths.hot_temp, paths.hot_output, paths.hot_ok})
            QDir().mkpath(folder);
        const fs::path script = dir.path() / "album.sts";
        photo_test::write(script, "Description~album\r\njpeg_pdf\r\n" + line + "\r\n");
        qint64 now = 0;
        script::hot_folder_cycle cycle(paths, [&now] { return now += script::hot_folder_cycle::quiet_period_ms + 1; });
        std::vector<QString> handed;
        const auto run = [&](const QString& file) {
            const script::execute_result r =
                script::execute({.script = "album", .script_file = q(script), .files = {file}});
            for (const QString& out : r.outputs)
                handed.push_back(out);
            return script::hot_run_result{r.ok, r.outputs};
        };
        fs::copy_file(dir.path() / "photos" / "p01.jpg", root / "hot1_in" / "p01.jpg");
        cycle.tick(run);
        ASSERT_TRUE(cycle.tick(run)) << "the photo is taken and its run ends";
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_TRUE(handed[0].startsWith(paths.hot_temp + "/")) << "written beside its photo: " << handed[0].toStdString();
        EXPECT_EQ(QDir(paths.hot_output).entryList(QDir::Files), QStringList{"p01.pdf"});
        EXPECT_EQ(run_command({"qpdf", "--check", (root / "hot1_out" / "p01.pdf").string()}).exit_code, 0);
        EXPECT_TRUE(fs::is_empty(there));
        EXPECT_TRUE(answers.calls().empty()) << "nothing modal was shown";
    }
    toolkit::clear_tools();
}

// ---- a replayed album step over what a batch may hold ---------------------------------

namespace replays {

// The files a case may take, made in `folder`: photographs (JPEG, PNG, TIFF) of 600 x 400
// pixels at 150 dpi, a JPEG cut off halfway, a PDF, and a text file named as a JPEG.
void make_inputs(const fs::path& folder)
{
    make_photos(folder);
    for (const auto& [name, colour] : {std::pair{"p05.png", 40}, {"p06.tif", 90}}) {
        engine::picture picture;
        ASSERT_TRUE(picture.from_raster(photo_test::solid(600, 400, {static_cast<std::uint8_t>(colour), 200, 40})));
        picture.set_resolution(150, 150);
        ASSERT_TRUE(picture.write(folder / name)) << picture.last_error();
    }
    const std::string whole = photo_test::jpeg(photo_test::solid(600, 400, {200, 30, 30}), 95);
    photo_test::write(folder / "broken.jpg", whole.substr(0, whole.size() / 2));
    photo_test::write(folder / "notes.pdf", "%PDF-1.4\n%%EOF\n");
    photo_test::write(folder / "text.jpg", "a text file under a photo's name\n");
}

struct replay_case {
    const char* name;
    std::vector<std::string> inputs;
    std::string line;              // the step's record line
    int exit_code;
    std::vector<std::string> outputs; // handed on (a failed step: listed as written), in the inputs' folder
    std::vector<std::string> told;    // texts the run must tell
    int pages = -1;                   // pages of the first output (-1: not checked)
    std::vector<std::string> on_disk = {}; // files the run leaves besides its outputs
};

// No sizes: one sheet per album page, each the size of its photo.
const std::string plain = "combine_jpegs~1|split_jpeg~0";

const replay_case cases[] = {
    {"a_pdf_alone_ends_the_step_and_is_named", {"notes.pdf"}, plain, 1, {},
     {"notes.pdf is not a JPEG, PNG or TIFF image", "could not process notes.pdf"}},
    {"a_pdf_among_photos_is_told_and_the_album_made_of_the_rest", {"p01.jpg", "notes.pdf", "p02.jpg"}, plain, 0,
     {"p01_All.pdf"}, {"\nwarning: notes.pdf is not a JPEG, PNG or TIFF image; the album leaves it out.\n"}, 2},
    {"a_file_that_is_no_picture_is_warned_about_and_left_out", {"p01.jpg", "text.jpg", "p02.jpg"}, plain, 0,
     {"p01_All.pdf"}, {"\nwarning: Unable to read the image text.jpg. It is left out.\n"}, 2},
    {"the_step_names_the_album_order_and_customer",
     {"p01.jpg", "p02.jpg"}, plain + "|album_name~Smith Wedding|order_no~12|cust_name~Jones", 0,
     {"Smith Wedding_All.pdf"}, {}, 2},
    {"png_and_tiff_photos_are_taken_as_the_window_takes_them", {"p05.png", "p06.tif", "p03.jpg", "p04.jpg"}, plain, 0,
     {"p05_All.pdf"}, {}, 4},
    {"a_damaged_photo_fails_the_step_by_its_name_and_reason", {"p01.jpg", "broken.jpg", "p03.jpg", "p04.jpg"}, plain,
     1, {}, {"broken.jpg: the picture is damaged", "could not process broken.jpg"}},
    // A duplex album of an odd page count is not made, whatever the answer: No ends the step,
    // and the blank page that Yes adds would wait for a press nobody makes.
    {"an_odd_duplex_album_is_not_made_and_the_step_fails", {"p01.jpg", "p02.jpg", "p03.jpg"}, plain, 1, {},
     {"Add blank page at the end ? No", "could not process p01.jpg"}},
    {"without_combine_the_good_sheets_are_written_and_the_damaged_one_named",
     {"p01.jpg", "broken.jpg", "p03.jpg"}, "combine_jpegs~0|split_jpeg~0", 1, {"p01.pdf", "p03.pdf"},
     {"2 PDFs created.", "broken.jpg: the picture is damaged", "Its sheet was not written.",
      "could not process broken.jpg", "it wrote p01.pdf and p03.pdf"}},
    // A file left out leaves an odd page count, and the duplex album is not made: the step
    // fails on the file it could not take, not on a sound photo.
    {"a_photo_left_out_fails_the_step_by_its_name_when_no_album_is_made", {"p01.jpg", "text.jpg", "p02.jpg", "p03.jpg"},
     plain, 1, {}, {"Unable to read the image text.jpg. It is left out.", "could not process text.jpg;"}},
    {"a_pdf_left_out_fails_the_step_by_its_name_when_no_album_is_made", {"p01.jpg", "p02.jpg", "notes.pdf", "p03.jpg"},
     plain, 1, {}, {"notes.pdf is not a JPEG, PNG or TIFF image", "could not process notes.pdf;"}},
    {"a_declined_question_hands_on_nothing", {"p01.jpg", "p02.jpg"}, plain + "|alb_wd~100|alb_ht~100", 1, {},
     {"not in Proportion", "Proceed ? No"}},
};

void PrintTo(const replay_case& c, std::ostream* out)
{
    *out << c.name;
}

class album_replay_test : public ::testing::TestWithParam<replay_case> {};

TEST_P(album_replay_test, replays_through_the_runner)
{
    const replay_case& c = GetParam();
    temp_dir dir;
    const fs::path in = dir.path() / "in";
    make_inputs(in);
    const fs::path script = dir.path() / "album.sts";
    photo_test::write(script, "Description~album\r\njpeg_pdf\r\n" + c.line + "\r\n");
    std::vector<fs::path> inputs;
    for (const std::string& name : c.inputs)
        inputs.push_back(in / name);
    const auto run = run_replay(dir.path(), script, inputs);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    std::string expected;
    for (const std::string& name : c.outputs)
        expected += "output: " + (in / name).string() + "\n";
    std::string listed;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("output: ", 0) == 0)
            listed += line + "\n";
    EXPECT_EQ(listed, expected) << run.output;
    for (const std::string& text : c.told)
        EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    for (const std::string& name : c.outputs)
        EXPECT_EQ(run_command({"qpdf", "--check", (in / name).string()}).exit_code, 0) << name;
    if (c.pages >= 0 && !c.outputs.empty()) {
        const auto pages = run_command({"qpdf", "--show-npages", (in / c.outputs.front()).string()});
        EXPECT_EQ(pages.output, std::to_string(c.pages) + "\n");
    }
    // Nothing else is left in the folder: no album of a failed step, no temporary file.
    std::set<std::string> made;
    for (const auto& entry : fs::directory_iterator(in))
        made.insert(entry.path().filename().string());
    for (const char* name :
         {"p01.jpg", "p02.jpg", "p03.jpg", "p04.jpg", "p05.png", "p06.tif", "broken.jpg", "notes.pdf", "text.jpg"})
        made.erase(name);
    std::set<std::string> wanted(c.outputs.begin(), c.outputs.end());
    wanted.insert(c.on_disk.begin(), c.on_disk.end());
    EXPECT_EQ(made, wanted);
}

INSTANTIATE_TEST_SUITE_P(cases, album_replay_test, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// An older record that names the Desktop or another folder: the replayed album goes into
// its images' folder all the same, and nothing is written where the record pointed.
TEST(album_replay_folder_test, an_older_records_folder_is_passed_over)
{
    temp_dir dir;
    const fs::path in = dir.path() / "in", there = dir.path() / "there", desktop = dir.path() / "home" / "Desktop";
    make_photos(in);
    fs::create_directories(there);
    fs::create_directories(desktop);
    const std::string lines[] = {
        plain + "|output~2|output_folder_name~" + there.string(),
        plain + "|output~1|output_folder_name~" + desktop.string(),
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const fs::path script = dir.path() / "album.sts";
        photo_test::write(script, "Description~album\r\njpeg_pdf\r\n" + line + "\r\n");
        const auto run = run_replay(dir.path(), script, {in / "p01.jpg", in / "p02.jpg"});
        EXPECT_EQ(run.exit_code, 0) << run.output;
        std::string listed;
        std::istringstream told(run.output);
        for (std::string told_line; std::getline(told, told_line);)
            if (told_line.rfind("output: ", 0) == 0)
                listed += told_line + "\n";
        EXPECT_EQ(listed, "output: " + (in / "p01_All.pdf").string() + "\n") << run.output;
        EXPECT_EQ(run_command({"qpdf", "--check", (in / "p01_All.pdf").string()}).exit_code, 0);
        EXPECT_TRUE(fs::is_empty(there));
        EXPECT_TRUE(fs::is_empty(desktop));
        fs::remove(in / "p01_All.pdf");
    }
}

} // namespace replays

} // namespace
