// The n-up window imposing real files with the real writers, as a user and a
// script step drive it.
#include "ups_test_util.h"

#include <QFile>
#include <fstream>

#include "core/text_helpers.h"

using imposition::ups;
using namespace nup_test;
using ups_test::ups_window_test;

namespace {

// Runs whole impositions on small generated PDFs. A test picks the inputs through the queued open
// dialog, then checks the messages, the files written beside the inputs and, where it matters, the
// rendered page.
class ups_impose_test : public ups_window_test {
protected:
    void SetUp() override
    {
        ups_window_test::SetUp();
        core::plate_names = {"GTO"};
        // One plate of 400 x 560 mm, measured in mm. It has no effect on a run until a test
        // selects it, as open_job() does.
        core::plate_settings = {preset(
            "GTO", {"type", "plate", "pref_unit", "mm", "pl_wd", "400", "pl_ht", "560", "pl_o", "20", "pl_g", "10"})};
    }

    /// Chooses `files` in the action button's open dialog.
    void impose(ups* w, const QStringList& files)
    {
        // Queued before the push, because the open dialog takes its answer while the push is being
        // handled.
        answers.open_answers.push_back(files);
        w->action_button()->push();
    }

    /// The window set up as the print shop's usual job: plate, cut marks,
    /// side-lay and circle OPA marks, job and plate descriptions.
    ups* open_job()
    {
        // Cut marks and side-lay aren't set here: they are on when the window opens, which the
        // first test checks. Rows and columns also keep the values the window gives them.
        ups* w = open_ups();
        w->plate_names()->set_list_index(1);
        w->box("circle")->set_value(true);
        w->job_desc()->set_text("[filename] [date]");
        w->plate_desc()->set_text("Plate 7 cyan");
        return w;
    }
};

} // namespace

TEST_F(ups_impose_test, four_a5_pages_on_the_custom_sheet_with_marks_and_descriptions)
{
    const auto in = make_a5_input(data / "a5.pdf", 4);
    ups* w = open_job();
    EXPECT_TRUE(w->box("cut_marks")->value());
    EXPECT_TRUE(w->box("side_lay")->value());
    impose(w, {qpath(in)});

    // The 2 x 2 grid comes from the window, as the test types no rows or columns.
    EXPECT_EQ(answers.messages(), QStringList{"a5_ups.pdf file created with 2 columns and 2 rows."});
    const auto out = data / "a5_ups.pdf";
    ASSERT_TRUE(std::filesystem::exists(out));
    EXPECT_TRUE(qpdf_clean(out));
    const page_info info = read_back(out);
    // Four input pages give four output pages: a page fills a sheet side with its own copies
    // rather than sharing it with the others.
    EXPECT_EQ(info.count, 4);
    EXPECT_NEAR(info.media.width(), 400 * 72 / 25.4, 0.1); // the plate's size
    const std::string text = page_text(out, 1);
    // [filename] and [date] are filled in when the sheet is written, so the page shows the input's
    // name and the day's stamp.
    EXPECT_NE(text.find("a5.pdf " + core::date_stamp().toStdString()), std::string::npos) << text;
    EXPECT_NE(text.find("Plate 7 cyan"), std::string::npos) << text;
    // After the run the button caption and the file field are back in their idle state, ready for
    // another job.
    EXPECT_EQ(w->action_button()->text(), "Impose Pages");
    EXPECT_EQ(w->pdf_file()->text(), "");
}

TEST_F(ups_impose_test, mixed_page_sizes_in_duplex_are_refused)
{
    const auto in = make_input(data / "mixed.pdf", {page_def{}, page_def{a4_w, a4_h}});
    ups* w = open_ups();
    ASSERT_TRUE(w->box("duplex")->value());
    impose(w, {qpath(in)});
    EXPECT_EQ(answers.messages(), QStringList{"Pages 1 and 2 are of different sizes."});
    // The refusal leaves no output behind, not even a partial file.
    EXPECT_FALSE(std::filesystem::exists(data / "mixed_ups.pdf"));
}

TEST_F(ups_impose_test, missing_and_broken_inputs_get_a_message_and_no_report)
{
    {
        // The inner block closes the stream, so the bytes are on disk before the window opens the
        // file.
        std::ofstream broken(data / "broken.pdf");
        broken << "not a pdf";
    }
    ups* w = open_ups();
    // Both failures go through one window, so the first must leave it able to run again. Each
    // gives exactly one message, and neither may claim a file was created.
    impose(w, {qpath(data / "none.pdf")});
    impose(w, {qpath(data / "broken.pdf")});
    ASSERT_EQ(answers.messages().size(), 2);
    for (const QString& m : answers.messages())
        EXPECT_FALSE(m.contains("file created")) << m.toStdString();
}

TEST_F(ups_impose_test, auto_sheet_size_fits_the_sheet_to_the_grid)
{
    const auto in = make_a5_input(data / "grid.pdf", 2);
    ups* w = open_ups();
    w->rows()->set_text("2");
    w->columns()->set_text("2");
    w->auto_()->set_value(true);
    ASSERT_EQ(w->sh_wd()->text(), "Auto");
    impose(w, {qpath(in)});
    EXPECT_EQ(answers.messages(), QStringList{"grid_ups.pdf file created with 2 columns and 2 rows."});
    const page_info info = read_back(data / "grid_ups.pdf");
    // Sizes are in points: the sheet must hold two copies each way and may exceed them by at most
    // 20 points.
    EXPECT_GE(info.media.width(), 2 * a5_w);
    EXPECT_LE(info.media.width(), 2 * a5_w + 20);
    EXPECT_GE(info.media.height(), 2 * a5_h);
    EXPECT_LE(info.media.height(), 2 * a5_h + 20);
}

// Circle marks on an automatic sheet that hugs its grid lie over the corner copies, and a
// plate line with no plate leaves out the colour boxes over the bottom row and stands off
// the page: all are told.
TEST_F(ups_impose_test, a_run_by_hand_tells_of_opa_marks_and_colour_boxes_over_its_copies)
{
    const auto in = make_a5_input(data / "grid.pdf", 2);
    ups* w = open_ups();
    w->rows()->set_text("2");
    w->columns()->set_text("2");
    w->auto_()->set_value(true);
    w->box("circle")->set_value(true);
    w->plate_desc()->set_text("PLATE");
    impose(w, {qpath(in)});
    // Two input pages give two sheets of four copies, and in a 2 x 2 grid each copy is a corner
    // one, hence 8 copies under the marks. The warnings come before the closing message, in this
    // order.
    EXPECT_EQ(answers.messages(),
              (QStringList{"The OPA marks lie over 8 copies",
                           "The colour patches are left out where they would cover pages at the sheet's foot: "
                           "choose a plate, or a larger bottom margin.",
                           "The plate description does not print on 2 sheets: it stands below the sheet, off the "
                           "page. Choose a plate with room below the sheet.",
                           "grid_ups.pdf file created with 2 columns and 2 rows."}));
    // The warnings don't stop the run; the file is still written and valid.
    EXPECT_TRUE(qpdf_clean(data / "grid_ups.pdf"));
}

TEST_F(ups_impose_test, several_files_are_counted)
{
    const auto a = make_a5_input(data / "one.pdf", 2);
    const auto b = make_a5_input(data / "two.pdf", 2);
    ups* w = open_ups();
    impose(w, {qpath(a), qpath(b)});
    // With more than one file, a single count replaces the message for each file.
    EXPECT_EQ(answers.messages(), QStringList{"2 files imposed."});
    EXPECT_TRUE(std::filesystem::exists(data / "one_ups.pdf"));
    EXPECT_TRUE(std::filesystem::exists(data / "two_ups.pdf"));
}

// Record a run as a script step, replay the step on a copy of the input in a
// window opened afresh: the output looks the same.
TEST_F(ups_impose_test, a_recorded_step_replays_to_the_same_output)
{
    // Two folders let both inputs be called job.pdf. The name is printed on the sheet through
    // [filename], so a different one would make the pictures differ.
    std::filesystem::create_directories(data / "first");
    std::filesystem::create_directories(data / "second");
    const auto in = make_a5_input(data / "first" / "job.pdf", 2);
    std::filesystem::copy_file(in, data / "second" / "job.pdf");
    const QString script = qpath(data / "step.sts");

    // Mode "n" with an open output stream records the run; mode "r" below replays it from
    // core::fin.
    core::script_mode = "n";
    core::script_file_out = core::text_file_stream::open_write(script);
    ups* w = open_job();
    // The grid, the gap field and the extra box are changed from what the window opens with, so
    // the replay matches only if the script carries them.
    w->rows()->set_text("1");
    w->columns()->set_text("2");
    w->field("xg")->set_text("5");
    w->box("rect")->set_value(true);
    impose(w, {qpath(in)});
    // Closed before it is reopened for reading, so that the whole step is in the file.
    ASSERT_TRUE(core::script_file_out->close());
    core::script_file_out.reset();
    w->close();
    flush();

    core::script_mode = "r";
    core::fin = core::text_file_stream::open_read(script);
    ASSERT_TRUE(core::fin);
    // Reading this line also consumes it: the window's name heads the step, and script_button
    // carries on from the line after it.
    ASSERT_EQ(core::fin->read_line(), "ups");
    // The replay takes its input from this list, so no open dialog answer is queued.
    core::input_files = {qpath(data / "second" / "job.pdf")};
    ups* again = open_ups();
    again->push_button("script_button")->push();
    EXPECT_TRUE(again->is_closed());
    // The step leaves its output in the list in place of its input, where a following step would
    // find it.
    EXPECT_EQ(core::input_files, QStringList{qpath(data / "second" / "job_ups.pdf")});

    const image first = render(data / "first" / "job_ups.pdf", 1);
    const image second = render(data / "second" / "job_ups.pdf", 1);
    // Two empty pictures would compare equal, so an empty first one ends the test here.
    ASSERT_FALSE(first.data.empty());
    EXPECT_EQ(first.width, second.width);
    EXPECT_EQ(first.height, second.height);
    EXPECT_TRUE(first.data == second.data);
    // Two runs but one message: a replayed step doesn't report its file as a run by hand does.
    EXPECT_EQ(answers.messages(), QStringList{"job_ups.pdf file created with 2 columns and 1 rows."});
}
