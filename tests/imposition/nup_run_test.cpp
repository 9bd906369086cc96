#include "ups_test_util.h"

#include <QFile>
#include <QFileInfo>

#include "centre_pin_test_support.h"
#include "engine/pdf_engine.h"
#include "imposition/nup/nup_run.h"

using imposition::ups;
using ups_test::ups_window_test;

namespace {

// A writer that names and creates "<name>_ups.pdf" without imposing, and fails
// for the inputs it is told to.
struct fake_writer {
    QStringList called;
    QStringList failing;
    // Three different figures, so a message shows which of them it was made from.
    qint64 columns = 2, rows = 3, cards = 7;

    // Follows the signature the window calls its writer with. A failure sets the reason and
    // returns before a file is created; a success fills in the output name, the grid and the card
    // count that the run's message draws on.
    bool operator()(const imposition::nup_settings&, engine::pdf_engine&, const toolkit::reporter& reporter,
                    const QString& input, imposition::nup_result& result, const QStringList&)
    {
        called << QFileInfo(input).fileName();
        reporter.show_stage("Writing PDF");
        if (failing.contains(QFileInfo(input).fileName())) {
            result.error = "Pages 1 and 2 are of different sizes.";
            return false;
        }
        // Cuts the four characters of ".pdf", so "a.pdf" gives "a_ups.pdf" beside the input.
        result.output = input.left(input.size() - 4) + "_ups.pdf";
        QFile out(result.output);
        out.open(QIODevice::WriteOnly);
        result.ocol = columns;
        result.orow = rows;
        result.total = cards;
        return true;
    }
};

class nup_run_test : public ups_window_test {
protected:
    // Shared between the test and the window's writer, so the calls recorded during a run are seen
    // by the test and the fake lives as long as either needs it.
    std::shared_ptr<fake_writer> fake = std::make_shared<fake_writer>();

    // Gives a path in the test's folder without creating the file; the fake writer does not read
    // its input, so most tests need none.
    QString input(const char* name) { return QString::fromStdString((data / name).string()); }

    ups* open_with_fake()
    {
        ups* w = open_ups();
        auto f = fake;
        // The lambda holds the shared pointer, not the fake itself: a copy of the lambda still
        // reaches the same record of calls.
        w->writer = [f](auto&&... a) { return (*f)(a...); };
        return w;
    }
};

} // namespace

TEST(nup_run, settings_are_checked_in_order)
{
    using imposition::nup_settings_problem;
    const QString specify = "Please specify Sheet size and Print area";
    const QString improper = "Improper Print area";
    const QString auto_rows = "Auto Page Size requires both rows and columns to be specified.";
    // After the flag for the automatic size come the sheet's width and height, the print area's
    // width and height, and the two counts. An empty problem means the settings pass.
    struct row {
        imposition::nup_sheet_texts texts;
        QString problem;
    } rows[] = {
        {{false, "320", "475", "320", "475", "", ""}, ""},
        {{false, "320", "475", "321", "475", "", ""}, improper},
        {{false, "320", "", "310", "450", "", ""}, specify},
        {{false, "Auto", "475", "310", "450", "", ""}, specify},
        {{true, "", "", "", "", "3", ""}, auto_rows},
        {{true, "", "", "", "", "3", "x"}, auto_rows},
        {{true, "Auto", "Auto", "Auto", "Auto", "2", "2"}, ""},
        // A size below 0 is compared as typed, and again without its sign, as the
        // writer reads it; rows or columns that are no count pass to the writer (its
        // grid of no copies says "Sheet size is small."), with the automatic sheet size too.
        {{false, "-460", "475", "450", "310", "", ""}, improper},
        {{false, "-320", "475", "-310", "450", "", ""}, improper},
        {{false, "-320", "475", "-330", "450", "", ""}, improper},
        {{false, "320", "475", "-330", "450", "", ""}, improper},
        {{false, "320", "475", "310", "-476", "", ""}, improper},
        {{false, "320", "475", "-310", "450", "", ""}, ""},
        {{false, "460", "475", "450", "-3", "", ""}, ""},
        {{false, "460", "475", "450", "310", "abc", ""}, ""},
        {{false, "460", "475", "450", "310", "2", "0"}, ""},
        {{false, "460", "475", "450", "310", "-2", "3"}, ""},
        {{true, "", "", "", "", "-2", "3"}, ""},
        {{true, "", "", "", "", "2", "0.5"}, ""},
        {{false, "460", "475", "450", "310", "2.5", "3"}, ""},
    };
    // A print width of -330 on a sheet of 320 passes as typed but fails as 330, while -310 passes
    // both ways. On a sheet of -320, a width of -310 already fails as typed, being the larger
    // number. A print area equal to the sheet is allowed.
    for (const row& r : rows)
        EXPECT_EQ(nup_settings_problem(r.texts), r.problem) << r.texts.sh_ht.toStdString();
}

// Each writer by its own name, outside a run: the window's settings as they stand, the
// output beside the input and the grid that was used.
TEST_F(nup_run_test, each_writer_is_reached_by_its_name)
{
    ups* w = open_ups();
    w->pdf_in = centre_pin_test::make_book(input("two.pdf"), 2);
    const struct {
        bool (ups::*write)();
        const char* name;
    } writers[] = {{&ups::write_pdf, "write_pdf"}, {&ups::write_turn, "write_turn"},
                   {&ups::write_tumble, "write_tumble"}};
    for (const auto& c : writers) {
        SCOPED_TRACE(c.name);
        // All three writers use the same output name, so the file of the one before is removed;
        // otherwise it could pass for the output of a writer that made none.
        QFile::remove(input("two_ups.pdf"));
        // Zeroed so that the checks below prove this writer set the grid itself.
        w->ocol = w->orow = 0;
        ASSERT_TRUE((w->*c.write)());
        EXPECT_EQ(w->pdf_out, input("two_ups.pdf"));
        EXPECT_GE(w->ocol, 1);
        EXPECT_GE(w->orow, 1);
        engine::pdf_engine reader;
        // Opening the output with the engine shows that it is a readable PDF and not merely a file
        // of that name.
        EXPECT_GE(reader.open_import_file(w->pdf_out.toStdString()), 0);
    }
}

TEST_F(nup_run_test, messages_count_columns_and_rows_cards_or_files)
{
    ups* w = open_with_fake();
    core::input_files = {input("a.pdf")};
    w->do_action();
    // With mixed on, the message for a single file counts cards instead of columns and rows. The
    // input list is not set again: a run outside a script leaves it as it was.
    w->box("mixed")->set_value(true);
    w->do_action();
    // Mixed is still on here, yet with two inputs the message counts files.
    core::input_files = {input("a.pdf"), input("b.pdf")};
    w->do_action();
    EXPECT_EQ(answers.messages(), (QStringList{"a_ups.pdf file created with 2 columns and 3 rows.",
                                               "a_ups.pdf file created with 7 cards.", "2 files imposed."}));
    EXPECT_EQ(w->action_button()->text(), "Impose Pages");
    EXPECT_EQ(w->pdf_file()->text(), "");
}

// The run stops at the first failure: c.pdf is not tried, the reason is the only message, and the
// output already made for a.pdf stays.
TEST_F(nup_run_test, a_failing_file_ends_the_run_with_its_reason)
{
    ups* w = open_with_fake();
    fake->failing = {"b.pdf"};
    core::input_files = {input("a.pdf"), input("b.pdf"), input("c.pdf")};
    w->do_action();
    EXPECT_EQ(fake->called, (QStringList{"a.pdf", "b.pdf"}));
    EXPECT_EQ(answers.messages(), QStringList{"Pages 1 and 2 are of different sizes."});
    EXPECT_EQ(w->action_button()->text(), "Impose Pages");
    EXPECT_FALSE(w->progress()->isVisible());
    EXPECT_TRUE(QFile::exists(input("a_ups.pdf")));
}

TEST_F(nup_run_test, a_bad_setting_imposes_nothing)
{
    ups* w = open_with_fake();
    w->prt_wd()->set_text("400");
    core::input_files = {input("a.pdf")};
    w->do_action();
    // The settings are checked before the first file, so the writer is not reached at all.
    EXPECT_TRUE(fake->called.isEmpty());
    EXPECT_EQ(answers.messages(), QStringList{"Improper Print area"});
}

TEST_F(nup_run_test, a_sheet_below_zero_is_an_improper_print_area)
{
    ups* w = open_with_fake();
    core::input_files = {input("a.pdf")};
    w->sh_wd()->set_text("-460");
    w->do_action();
    EXPECT_TRUE(fake->called.isEmpty());
    EXPECT_EQ(answers.messages(), QStringList{"Improper Print area"});
    EXPECT_TRUE(w->last_run_failed());
}

TEST_F(nup_run_test, recording_hands_outputs_on_and_writes_one_step)
{
    const QString script = input("rec.sts");
    core::script_file_out = core::text_file_stream::open_write(script);
    core::script_mode = "n";
    ups* w = open_with_fake();
    core::input_files = {input("a.pdf"), input("b.pdf")};
    w->do_action();
    // While recording, the outputs replace the input list, so the next step of the script works on
    // them.
    EXPECT_EQ(core::input_files, (QStringList{input("a_ups.pdf"), input("b_ups.pdf")}));
    EXPECT_EQ(answers.messages(), QStringList{"2 files imposed."});
    // Closed before reading, so that the whole step is in the file.
    ASSERT_TRUE(core::script_file_out->close());
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
    // One step is a line with the window's name and a line with its settings. The third entry is
    // the empty text after the last line break, so two inputs still make a single step.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "ups");
    EXPECT_TRUE(lines[1].startsWith("plate_names~0|set_names~0|unit~0|"));
}

TEST_F(nup_run_test, a_replay_runs_on_ok_quietly_and_closes)
{
    core::input_files = {input("a.pdf")};
    core::script_mode = "r";
    ups* w = open_with_fake();
    // In replay mode this button starts the run; the window then closes without a message and
    // leaves the output as the next step's input.
    w->push_button("script_button")->push();
    EXPECT_TRUE(w->is_closed());
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_EQ(core::input_files, QStringList{input("a_ups.pdf")});
}

TEST_F(nup_run_test, a_paused_replay_waits_for_resume_and_then_closes)
{
    core::input_files = {input("a.pdf")};
    core::script_mode = "r";
    core::wait_flag = true;
    ups* w = open_with_fake();
    // With the pause flag set, the same push only turns the action button into "RESUME". The run
    // starts with the second push, which also clears the flag and closes the window.
    w->push_button("script_button")->push();
    EXPECT_EQ(w->action_button()->text(), "RESUME");
    EXPECT_TRUE(fake->called.isEmpty());
    w->action_button()->push();
    EXPECT_EQ(fake->called, QStringList{"a.pdf"});
    EXPECT_TRUE(w->is_closed());
    EXPECT_FALSE(core::wait_flag);
}

TEST_F(nup_run_test, the_last_output_opens_when_asked)
{
    core::view_imposed = true;
    ups* w = open_with_fake();
    core::input_files = {input("a.pdf"), input("b.pdf")};
    w->do_action();
    // Two files are imposed, but only the output of the last one goes to the viewer.
    EXPECT_EQ(answers.texts("viewer"), QStringList{input("b_ups.pdf")});
}
