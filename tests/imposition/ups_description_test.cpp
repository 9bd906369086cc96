/*
 * Drives the saving and loading of the job and plate descriptions through the n-up window, against
 * a real file on disk. Saving joins both texts with a bar into one line; loading splits that line
 * and asks for a value for each name in braces. Dialogs are answered from queues in `answers`, so
 * a test queues its replies before the push that opens the dialog, in the order the dialogs will
 * appear. What the user was shown is then read back from the same object.
 */
#include "ups_test_util.h"

#include <QFile>

#include "dialogs/input_dialogs.h"
#include "imposition/common/description_panel.h"

using imposition::ups;
using ups_test::ups_window_test;

namespace {

class ups_description_test : public ups_window_test {
protected:
    QString desc_path() const { return core::plate_desc_file; }

    void write_desc(const QByteArray& bytes)
    {
        QFile f(desc_path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray read_desc()
    {
        QFile f(desc_path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    ups* open_with_plate()
    {
        core::plate_names = {"SM52"};
        core::plate_settings = {preset("SM52", {"type", "plate", "pref_unit", "mm", "pl_wd", "1030", "pl_ht", "790"})};
        ups* w = open_ups();
        w->plate_names()->set_list_index(1);
        return w;
    }

    /// Queues a variables dialog answer: the values typed for its rows, then OK.
    void answer_variables(const QStringList& values)
    {
        // The values are captured by copy because the action runs later, when the dialog opens and
        // this call has returned. The cast to a reference throws if some other dialog opens, so a
        // wrong dialog can't pass unnoticed.
        answers.modal_actions.push_back([values](ui::window& d) {
            auto& v = dynamic_cast<dialogs::get_variables&>(d);
            for (int row = 0; row < values.size(); ++row)
                v.var_list()->set_cell(row, 1, values[row]);
            v.PushButton1()->push();
        });
    }
};

} // namespace

// Text after a second bar or a line end is dropped: "a|b|c" gives "a" and "b", and "a|b\r\nc|d"
// gives the same pair.
TEST(description_file, lines_split_at_the_first_two_bars)
{
    using imposition::split_description;
    EXPECT_EQ(split_description("Job|Plate"), std::make_pair(QString("Job"), QString("Plate")));
    EXPECT_EQ(split_description("Job only"), std::make_pair(QString("Job only"), QString()));
    EXPECT_EQ(split_description("a|b|c"), std::make_pair(QString("a"), QString("b")));
    EXPECT_EQ(split_description("a|b\r\nc|d"), std::make_pair(QString("a"), QString("b")));
    EXPECT_EQ(split_description("|"), std::make_pair(QString(), QString()));
    // Each line break becomes one space, with "\r\n" counted as one break, so the joined text
    // stays on the single line that loading reads.
    EXPECT_EQ(imposition::description_line("two\nlines", "x\r\ny"), "two lines|x y");
}

TEST_F(ups_description_test, save_writes_one_line_and_asks_before_replacing)
{
    ups* w = open_with_plate();
    w->job_desc()->set_text("[filename] [date]");
    w->plate_desc()->set_text("Plate {n}");
    w->push_button("PushButton6")->push();
    // Bracket and brace names are stored as typed; they aren't filled in on saving.
    EXPECT_EQ(read_desc(), "[filename] [date]|Plate {n}");

    w->job_desc()->set_text("changed");
    answers.yes_no_answers.push_back(false);
    w->push_button("PushButton6")->push();
    // Two saves have run but there is one question, so the first, with no file to replace, asked
    // nothing.
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Replace existing description ?"});
    EXPECT_EQ(read_desc(), "[filename] [date]|Plate {n}");

    answers.yes_no_answers.push_back(true);
    w->push_button("PushButton6")->push();
    EXPECT_EQ(read_desc(), "changed|Plate {n}");
}

TEST_F(ups_description_test, load_fills_both_texts_asking_for_names_in_braces)
{
    write_desc("Job {customer} [date]|Plate {press}|lost\nsecond line");
    ups* w = open_with_plate();
    // Job text first: {customer} takes "ACME", while [date] gets no row and stays in the text. The
    // next answer serves {press}.
    answer_variables({"ACME"});
    answer_variables({"SM52"});
    w->push_button("PushButton7")->push();
    EXPECT_EQ(answers.texts("modal").size(), 2); // job first, then plate
    EXPECT_EQ(core::variables_title, "Data for Plate Description");
    EXPECT_EQ(w->job_desc()->text(), "Job ACME [date]");
    EXPECT_EQ(w->plate_desc()->text(), "Plate SM52");
}

TEST_F(ups_description_test, without_a_plate_only_the_job_loads)
{
    // {x} would open a variables dialog if the plate part were loaded, so the empty "modal" list
    // shows it was skipped.
    write_desc("Job|Plate {x}");
    ups* w = open_ups();
    w->push_button("PushButton7")->push();
    EXPECT_TRUE(answers.texts("modal").isEmpty());
    EXPECT_EQ(w->job_desc()->text(), "Job");
    EXPECT_EQ(w->plate_desc()->text(), "");

    w->Label37_MouseDown(); // "Plate" while no plate is chosen: nothing
    EXPECT_TRUE(answers.texts("modal").isEmpty());
}

TEST_F(ups_description_test, missing_or_unwritable_files_are_reported)
{
    ups* w = open_ups();
    w->PushButton7_Action();
    // Opening for writing doesn't create missing folders, so this path makes the save fail.
    core::plate_desc_file = QString::fromStdString((data / "no" / "such" / "plate_desc.txt").string());
    w->PushButton6_Action();
    EXPECT_EQ(answers.messages(), (QStringList{"Saved description not available.", "Unable to save description."}));
}

TEST_F(ups_description_test, the_text_dialog_edits_and_cancel_keeps_the_text)
{
    ups* w = open_ups();
    w->job_desc()->set_text("old");
    answers.modal_actions.push_back([](ui::window& d) {
        auto& input = dynamic_cast<dialogs::get_input&>(d);
        input.TextArea1()->set_text("new job");
        input.PushButton1()->push();
    });
    // Goes through the label's mouse hook, which shows that it is connected; the second round
    // calls the handler directly.
    w->label("Label38")->on_mouse_down(1, 1);
    EXPECT_EQ(w->job_desc()->text(), "new job");
    answers.modal_actions.push_back([](ui::window& d) { dynamic_cast<dialogs::get_input&>(d).PushButton2()->push(); });
    w->Label38_MouseDown();
    EXPECT_EQ(w->job_desc()->text(), "new job");
}
