#include "datagen/data_generator_window.h"
#include "datagen/scratch_data.h"
#include "datagen_test_util.h"

#include "common/screenshots.h"
#include "core/program_state.h"
#include "ui/scripted_services.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

using namespace datagen;
using namespace datagen_test;

namespace {

class data_generator_window : public ::testing::Test {
protected:
    ui::scripted_services answers;
    QPointer<data_generator> w;

    void SetUp() override
    {
        ui::set_services(&answers);
        answers.on_unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
        core::copyright_text = QStringLiteral("(c) notice");
        core::app().randomizer = std::make_shared<core::random_source>(17);
        w = new data_generator();
        w->open();
    }

    void TearDown() override
    {
        if (w)
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::set_services(nullptr);
        core::app().randomizer.reset();
    }
};

} // namespace

TEST_F(data_generator_window, is_laid_out_as_its_table_and_opens_in_its_start_state)
{
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    vexa_test::save_screenshot(w->frame(), QStringLiteral("data_generator"));
    EXPECT_TRUE(w->build_problems().isEmpty());
    EXPECT_EQ(w->frame()->windowTitle(), "Data Generator");
    EXPECT_EQ(w->copyright_label()->text(), "(c) notice");
    for (ui::text_field* one :
         {w->start_num(), w->no_digits(), w->num_count(), w->cards_page(), w->Pages_set(), w->per_file()})
        EXPECT_EQ(one->text(), "1") << one->name().toStdString();
    for (ui::text_field* empty : {w->num_prefix(), w->num_suffix(), w->field_name(), w->repeat_each(),
                                  w->repeat_after(), w->ftypes(), w->num_line(), w->skip(), w->skip_after()})
        EXPECT_EQ(empty->text(), "") << empty->name().toStdString();
    EXPECT_TRUE(w->num_count()->isEnabled());
    EXPECT_TRUE(w->skip()->isEnabled());
    EXPECT_FALSE(w->skip_after()->isEnabled());
    EXPECT_TRUE(w->random_numbers()->isEnabled());
    EXPECT_TRUE(w->unique()->isHidden());
    EXPECT_TRUE(w->unique_digits()->isHidden());
    EXPECT_FALSE(w->PushButton14()->isHidden());
    EXPECT_EQ(w->Label40()->text(), "Prefix");
    EXPECT_EQ(w->Label41()->text(), "Suffix");
    for (ui::control* c : w->controls()) {
        if (auto* box = dynamic_cast<ui::check_box*>(c)) {
            EXPECT_FALSE(box->value()) << box->name().toStdString();
        }
    }
    EXPECT_TRUE(w->min_num.isEmpty());
}

TEST_F(data_generator_window, keeps_the_random_and_skip_options_consistent)
{
    w->random_numbers()->set_value(true);
    EXPECT_EQ(w->start_num()->text(), "");
    EXPECT_EQ(w->no_digits()->text(), "1"); // left to the user
    EXPECT_EQ(w->skip()->text(), "0");
    EXPECT_FALSE(w->skip()->isEnabled());
    EXPECT_FALSE(w->unique()->isHidden());
    EXPECT_FALSE(w->unique_digits()->isHidden());

    w->unique()->set_value(true);
    w->random_alpha()->set_value(true);
    EXPECT_FALSE(w->random_numbers()->value());
    EXPECT_FALSE(w->skip()->isEnabled());
    EXPECT_FALSE(w->unique()->isHidden());

    w->random_alpha()->set_value(false);
    EXPECT_TRUE(w->skip()->isEnabled());
    EXPECT_EQ(w->skip()->text(), "0");
    EXPECT_TRUE(w->unique()->isHidden());
    EXPECT_TRUE(w->unique()->value()); // hiding keeps the tick
    EXPECT_EQ(w->start_num()->text(), "");

    w->random_numbers()->set_value(true);
    w->skip()->setEnabled(true);
    w->skip()->set_text(QStringLiteral("2"));
    EXPECT_FALSE(w->random_numbers()->value());
    EXPECT_FALSE(w->random_numbers()->isEnabled());
    EXPECT_FALSE(w->random_alpha()->isEnabled());
    EXPECT_FALSE(w->unique()->value());
    EXPECT_EQ(w->skip_after()->text(), "1");
    EXPECT_TRUE(w->skip_after()->isEnabled());
    w->skip_after()->set_text(QStringLiteral("5"));
    w->skip()->set_text(QStringLiteral("23"));
    EXPECT_EQ(w->skip_after()->text(), "1"); // every non-zero change puts 1 back

    for (const char* zero : {"", "0", "0.0", "x"}) {
        w->skip()->set_text(QStringLiteral("7"));
        w->skip()->set_text(QString::fromLatin1(zero));
        EXPECT_TRUE(w->random_numbers()->isEnabled()) << zero;
        EXPECT_EQ(w->skip_after()->text(), "") << zero;
        EXPECT_FALSE(w->skip_after()->isEnabled()) << zero;
    }
    for (const char* non_zero : {"-3", "0.5", "2x"}) {
        w->skip()->set_text(QString::fromLatin1(non_zero));
        EXPECT_EQ(w->skip_after()->text(), "1") << non_zero;
        w->skip()->set_text(QString());
    }
}

TEST_F(data_generator_window, keeps_the_output_and_repeat_options_exclusive)
{
    w->add_to_data()->set_value(true);
    EXPECT_EQ(w->num_count()->text(), "");
    EXPECT_FALSE(w->num_count()->isEnabled());
    w->add_column()->set_value(true);
    EXPECT_FALSE(w->add_to_data()->value());
    EXPECT_EQ(w->num_count()->text(), "");
    EXPECT_FALSE(w->num_count()->isEnabled());
    w->add_rows()->set_value(true);
    EXPECT_FALSE(w->add_column()->value());
    EXPECT_EQ(w->num_count()->text(), "1");
    EXPECT_TRUE(w->num_count()->isEnabled());
    w->num_count()->set_text(QStringLiteral("25"));
    w->add_rows()->set_value(false);
    w->add_rows()->set_value(true);
    EXPECT_EQ(w->num_count()->text(), "25");

    w->repeat_after()->set_text(QStringLiteral(" "));
    EXPECT_FALSE(w->repeat_each()->isEnabled());
    w->repeat_after()->set_text(QString());
    EXPECT_TRUE(w->repeat_each()->isEnabled());
    w->repeat_each()->set_text(QStringLiteral("2"));
    EXPECT_FALSE(w->repeat_after()->isEnabled());

    w->num_prefix()->set_text(QStringLiteral("1-1-2024"));
    w->calendar()->set_value(true);
    EXPECT_EQ(w->Label40()->text(), "Start Dt.");
    EXPECT_EQ(w->Label41()->text(), "End Dt.");
    w->calendar()->set_value(false);
    EXPECT_EQ(w->Label40()->text(), "Prefix");
    EXPECT_EQ(w->num_prefix()->text(), "1-1-2024");

    w->start_num()->set_text(QStringLiteral(" 12 "));
    EXPECT_EQ(w->no_digits()->text(), "4");
    // Each character counts once, also one outside the basic plane.
    w->start_num()->set_text(QString::fromUtf8("A\xF0\x9D\x9F\x8F" "7"));
    EXPECT_EQ(w->no_digits()->text(), "3");
    w->start_num()->set_text(QStringLiteral("  "));
    EXPECT_EQ(w->no_digits()->text(), "");
}

TEST_F(data_generator_window, generates_data_txt_through_the_save_dialog)
{
    vexa_test::temp_dir dir;
    w->no_digits()->set_text(QStringLiteral("3"));
    w->num_count()->set_text(QStringLiteral("4"));
    w->num_prefix()->set_text(QStringLiteral("N"));
    answers.save_answers.push_back(q(dir / "data.txt"));
    w->PushButton5()->push();
    ASSERT_EQ(answers.texts("save").size(), 1);
    EXPECT_EQ(answers.calls().front().request.default_name, "data.txt");
    EXPECT_EQ(answers.messages(), QStringList{"Data file data.txt created."});
    EXPECT_EQ(vexa_test::read_file(dir / "data.txt"), crlf({"N001", "N002", "N003", "N004"}));
    EXPECT_EQ(w->min_num, "1");
    EXPECT_EQ(w->max_num, "999");
    EXPECT_EQ(w->fs, "000");

    // With a skip, "after" chooses the generator with gaps.
    w->skip()->set_text(QStringLiteral("2"));
    w->skip_after()->set_text(QStringLiteral("1"));
    answers.save_answers.push_back(q(dir / "data.txt"));
    w->PushButton5()->push();
    EXPECT_EQ(vexa_test::read_file(dir / "data.txt"), crlf({"N001", "N004"}));

    // Cancelling writes nothing and says nothing.
    answers.save_answers.push_back(QString());
    w->PushButton5()->push();
    EXPECT_EQ(answers.messages().size(), 2);

    // A calendar is written without a message.
    w->skip()->set_text(QString());
    w->calendar()->set_value(true);
    w->num_prefix()->set_text(QStringLiteral("28-2-2024"));
    w->num_suffix()->set_text(QStringLiteral("1-3-2024"));
    answers.save_answers.push_back(q(dir / "calendar.txt"));
    w->PushButton5()->push();
    EXPECT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(lines_of(dir / "calendar.txt").size(), 4u);
}

TEST_F(data_generator_window, draws_unique_codes_from_the_randomizer_and_refuses_too_many)
{
    vexa_test::temp_dir dir;
    w->random_numbers()->set_value(true);
    w->unique()->set_value(true);
    w->no_digits()->set_text(QStringLiteral("1"));
    w->num_count()->set_text(QStringLiteral("10"));
    answers.save_answers.push_back(q(dir / "data.txt"));
    w->PushButton5()->push();
    auto lines = lines_of(dir / "data.txt");
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));

    w->num_count()->set_text(QStringLiteral("11"));
    answers.save_answers.push_back(q(dir / "more.txt"));
    w->PushButton5()->push();
    EXPECT_TRUE(answers.messages().last().startsWith("Only 10 different codes"));
    EXPECT_FALSE(std::filesystem::exists(dir / "more.txt"));
}

TEST_F(data_generator_window, runs_the_file_tools_through_their_dialogs)
{
    vexa_test::temp_dir dir;
    write_text(dir / "a.txt", "a1\na2");
    write_text(dir / "b.txt", "b1");
    answers.open_answers.push_back({q(dir / "a.txt"), q(dir / "b.txt")});
    answers.save_answers.push_back(q(dir / "datac.txt"));
    w->PushButton6()->push();
    EXPECT_EQ(answers.texts("open"), QStringList{"Select Files to combine"});
    for (const auto& call : answers.calls()) // no starting folder is set for either dialog
        if (call.kind == "open" || call.kind == "save") {
            EXPECT_TRUE(call.request.own_folder) << call.kind.toStdString();
        }
    EXPECT_EQ(vexa_test::read_file(dir / "datac.txt"), crlf({"a1\tb1", "a2\t"}));

    w->cards_page()->set_text(QStringLiteral("2"));
    answers.open_answers.push_back({q(dir / "a.txt")});
    answers.save_answers.push_back(q(dir / "data.txt"));
    answers.yes_no_answers.push_back(false);
    w->PushButton8()->push();
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"a1\rAre these field names ?"});
    EXPECT_EQ(vexa_test::read_file(dir / "data.txt"), crlf({"a1", "a2"}));

    w->num_line()->set_text(QStringLiteral("2"));
    answers.open_answers.push_back({q(dir / "a.txt")});
    w->PushButton10()->push();
    EXPECT_EQ(answers.messages().last(), "a_tab.txt : Created with 1 rows and 2 columns.");

    w->per_file()->set_text(QStringLiteral("0"));
    w->PushButton9()->push(); // refused before any dialog
    EXPECT_EQ(answers.messages().last(), "Cards / File should be a whole number of at least 1.");

    answers.folder_answers.push_back(q(dir.path()));
    answers.save_answers.push_back(q(dir / "list.txt"));
    w->ftypes()->set_text(QStringLiteral("txt"));
    w->PushButton12()->push();
    EXPECT_EQ(answers.calls()[answers.calls().size() - 3].request.action_caption, "Selec Folder");
    EXPECT_EQ(answers.messages().last(), "list.txt created.");

    write_text(dir / "scratch.txt", "Sets\t2\nX\t3");
    answers.open_answers.push_back({q(dir / "scratch.txt")});
    answers.save_answers.push_back(q(dir / "cards.txt"));
    w->PushButton14()->push();
    EXPECT_EQ(lines_of(dir / "cards.txt"), (std::vector<std::string>{"X", "X", "X", "X", "X", "X", ""}));
    EXPECT_EQ(answers.messages().mid(answers.messages().size() - 2),
              (QStringList{scratch_sample_text(), "Data file cards.txt created."}));
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

TEST_F(data_generator_window, leaves_the_open_window_list_when_closed)
{
    core::open_windows = {"ups", "data_generator", "data_generator"};
    w->close();
    EXPECT_EQ(core::open_windows, (QStringList{"ups", "data_generator"}));
    core::open_windows.clear();
}
