// A replayed "variable_data" step: the files it hands on are the files its run wrote,
// the job's stored unit and data-tab settings hold, its template is its first input
// file and it names no data file: a paused step reads the data file the user picks.
#include "variable_data_window/variable_data_window.h"

#include "common/test_support.h"
#include "core/program_state.h"
#include "engine/pdf_engine.h"
#include "run_fixtures.h"
#include "toolkit/page_sizes.h"
#include "toolkit/tool_window.h"
#include "window_fixture.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <cmath>

namespace {

using vd_window::in;
using vd_window::write_bytes;

const char* const colour = "0 0 0 1,None,.25,100,100,0";

/// One Text field row of the settings line ("Text", x, y, text, 10 pt DejaVu Sans).
QString text_row(const char* x, const char* y, const char* text)
{
    return QStringLiteral("Text\t%1\t%2\t*\t0\t*\t*\t%3\tDejaVu Sans*Regular\t10\t%4\t*").arg(x, y, text, colour);
}

struct replay_result {
    bool failed = false;
    QStringList handed_on; // core::input_files after the step
    QStringList warnings;  // what the step left for the runner to tell
};

class variable_data_replay_test : public vd_window::fixture {
protected:
    void TearDown() override
    {
        core::script_mode.clear();
        core::wait_flag = false;
        core::fin.reset();
        core::input_files.clear();
        toolkit::last_step_failure() = {};
        vd_window::fixture::TearDown();
    }

    /// Opens the window for one step whose parameter line is `line` on `inputs`, as the
    /// script runner does.
    QPointer<vd::variable_data_window> open_step(const vexa_test::temp_dir& dir, const QString& line,
                                                 const QStringList& inputs)
    {
        const QString script = in(dir, "step.sts");
        QFile::remove(script);
        write_bytes(script, ("variable_data\r\n" + line + "\r\n").toUtf8());
        core::fin = core::text_file_stream::open_read(script);
        EXPECT_TRUE(core::fin);
        if (!core::fin)
            return {};
        core::fin->read_line();
        core::script_mode = "r";
        core::input_files = inputs;
        toolkit::last_step_failure() = {};
        toolkit::step_warnings().clear();
        ui::timer::time_scale = 0.02;
        return open_window();
    }

    /// Replays one step as the script runner does: the window opens, runs and closes by
    /// itself.
    replay_result replay(const vexa_test::temp_dir& dir, const QString& line, const QStringList& inputs)
    {
        replay_result r;
        QPointer<vd::variable_data_window> w = open_step(dir, line, inputs);
        if (!w)
            return r;
        EXPECT_TRUE(wait_until([&] { return !w || w->is_closed(); }, 60000));
        r.failed = toolkit::last_step_failure().failed;
        r.handed_on = core::input_files;
        for (const toolkit::step_warning& warning : toolkit::step_warnings())
            r.warnings << warning.text;
        toolkit::step_warnings().clear();
        core::script_mode.clear();
        core::fin.reset();
        return r;
    }

    /// A paused step on a card (card.pdf) given a data file (people.txt) of `bytes` by
    /// hand: the user picks it on the data tab, answers "Is this a heading ?" with
    /// `heading` and presses "RESUME". The messages shown from the pick on, the last the
    /// run's end.
    /// `typed` holds what the user sets on the paused window before picking the file, as
    /// "control~value|" items: a text field takes the text, a menu the row.
    QStringList resume_with_data(const vexa_test::temp_dir& dir, const QByteArray& bytes, const QString& line,
                                 bool heading = true, const QString& typed = {})
    {
        const QString card = vd_test::make_card_pdf(dir / "card.pdf", 250, 160);
        const QString data = in(dir, "people.txt");
        write_bytes(data, bytes);
        core::wait_flag = true;
        QPointer<vd::variable_data_window> w = open_step(dir, line, {card});
        EXPECT_TRUE(w);
        if (!w)
            return {};
        ui::bevel_button* run = w->bevel_button("action_button");
        EXPECT_TRUE(wait_until([&] { return run->text() == QLatin1String("RESUME"); }, 10000));
        for (const vd::settings_item& item : vd::parse_parameter_line(typed)) {
            if (ui::popup_menu* menu = w->find<ui::popup_menu>(item.key)) {
                w->no_disp = true; // the menu's change reads the data file again; none is chosen yet
                menu->set_list_index(item.value.toInt());
                w->no_disp = false;
            } else {
                w->text_field(item.key)->set_text(item.value);
            }
        }
        const qsizetype shown = answers.messages().size();
        answers.open_answers.push_back({data});
        answers.yes_no_answers.push_back(heading);
        w->push_button("data_button")->push();
        EXPECT_EQ(w->text_field("datafile_name")->text(), "people.txt");
        run->push();
        EXPECT_TRUE(wait_until([&] { return !w->run_going() && answers.messages().size() > shown; }, 60000));
        const QStringList messages = answers.messages().mid(shown);
        w->close();
        core::script_mode.clear();
        core::wait_flag = false;
        core::fin.reset();
        return messages;
    }
};

QString items(std::initializer_list<QString> list)
{
    QString line;
    for (const QString& item : list)
        line += item + u'|';
    return line;
}

std::pair<double, double> first_page_size(const QString& pdf_path)
{
    engine::pdf_engine pdf;
    if (pdf.open_import_file(std::filesystem::path(pdf_path.toStdString())) < 0)
        return {0, 0};
    const toolkit::page_size s = toolkit::read_page_size(pdf, 1);
    return {s.width, s.height};
}

TEST_F(variable_data_replay_test, HandsOnExactlyTheFilesThisRunWrote)
{
    vexa_test::temp_dir dir;
    const QString fields = "variable_box~" + text_row("10", "10", "Card");

    // Every page of the template an item: a first run in three files, then a run of two
    // pages in two files: the third file of the first run is no output of the second.
    const QString card = vd_test::make_card_pdf(dir / "card.pdf", 250, 160, 3);
    replay_result first = replay(dir, items({fields, "use_as_template~0", "qty_per_file~1"}), {card});
    ASSERT_FALSE(first.failed);
    EXPECT_EQ(first.handed_on, (QStringList{in(dir, "card_variable_1.pdf"), in(dir, "card_variable_2.pdf"),
                                            in(dir, "card_variable_3.pdf")}));
    vd_test::make_card_pdf(dir / "card.pdf", 250, 160, 2);
    replay_result second = replay(dir, items({fields, "use_as_template~0", "qty_per_file~1"}), {card});
    ASSERT_FALSE(second.failed);
    EXPECT_EQ(second.handed_on, (QStringList{in(dir, "card_variable_1.pdf"), in(dir, "card_variable_2.pdf")}));

    // One file this time: the older numbered files are not this run's.
    replay_result third = replay(dir, items({fields, "use_as_template~0", "qty_per_file~"}), {card});
    ASSERT_FALSE(third.failed);
    EXPECT_EQ(third.handed_on, QStringList{in(dir, "card_variable.pdf")});
}

// A file after the template is no data file of the step, whatever its kind: a job whose
// fields use data asks as a run without one does, and No writes nothing.
TEST_F(variable_data_replay_test, AnInputFileAfterTheTemplateIsNoDataFile)
{
    vexa_test::temp_dir dir;
    const QString card = vd_test::make_card_pdf(dir / "card.pdf", 250, 160);
    const QString data = in(dir, "people.txt");
    write_bytes(data, "Name\r\nAnn\r\nBob\r\n");
    answers.yes_no_answers.push_back(false);
    const replay_result r =
        replay(dir, items({"variable_box~" + text_row("10", "10", "[Name]"), "qty_per_file~", "data_heading~1"}),
               {card, data});
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Data file not selected. Proceed ?"});
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(QDir(QString::fromStdString(dir.path().string())).entryList(QDir::Files),
              (QStringList{"card.pdf", "people.txt", "step.sts"}));
}

// A paused step prints records: the user picks the data file on the data tab and runs
// the step with "RESUME".
TEST_F(variable_data_replay_test, APausedStepPrintsTheRecordsOfTheDataFileTheUserPicks)
{
    vexa_test::temp_dir dir;
    const QStringList shown = resume_with_data(dir, "Name\r\nAnn\r\nBob\r\n",
                                               items({"variable_box~" + text_row("10", "10", "[Name]"), "qty_per_file~"}));
    EXPECT_EQ(shown, QStringList{"card_people_variable.pdf created."});
    const std::string text = vd_test::pdf_text(in(dir, "card_people_variable.pdf"));
    EXPECT_EQ(text, "Ann\n\fBob\n\f");
}

// A paused step run with RESUME hands on what its run wrote, as a step that runs by
// itself does: the next step works on the cards, not on the template. Pressed again, it
// runs on the step's template once more. A run that fails hands nothing on: the step fails.
// What of its line could not be read it tells as a step that runs by itself does: a run
// gives it as the step's warning (once, however often it is pressed), a refusal before
// the reason.
TEST_F(variable_data_replay_test, AResumedStepHandsOnTheFilesItsRunWrote)
{
    vexa_test::temp_dir dir;
    const QString card = vd_test::make_card_pdf(dir / "card.pdf", 250, 160);
    const QString output = in(dir, "card_variable.pdf");
    struct row {
        const char* what;
        QString line;
        bool fails;
        QStringList warnings;       // the step's warnings after both presses
        QStringList first_messages; // when given: what the first press shows
    };
    const QString fields = "variable_box~" + text_row("10", "10", "Card");
    const QString note = "The step's settings line could not be read: \"colour\" is no setting.";
    const row rows[] = {
        {"a run that ends", items({fields, "qty_per_file~", "use_as_template~0"}), false, {}, {}},
        {"a run refused by the job", items({fields, "qty_per_file~", "use_as_template~1", "pg_no~9"}), true, {}, {}},
        {"a run that ends, its line naming no setting",
         items({fields, "colour~red", "qty_per_file~", "use_as_template~0"}),
         false,
         {note},
         {"card_variable.pdf created."}},
        {"a run refused, its line naming no setting",
         items({"colour~red", "cols~2", "rows~2", "pg_set~3", "qty_per_file~10"}),
         true,
         {},
         {note, "Quantity per file is not an exact multiple of Quantity per set."}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        QFile::remove(output);
        core::wait_flag = true;
        QPointer<vd::variable_data_window> w = open_step(dir, r.line, {card});
        ASSERT_TRUE(w);
        ui::bevel_button* run = w->bevel_button("action_button");
        ASSERT_TRUE(wait_until([&] { return run->text() == QLatin1String("RESUME"); }, 10000));
        for (int press = 1; press <= 2; ++press) {
            const qsizetype shown = answers.messages().size();
            run->push();
            ASSERT_TRUE(wait_until([&] { return !w->run_going() && answers.messages().size() > shown; }, 60000));
            EXPECT_EQ(toolkit::last_step_failure().failed, r.fails) << "press " << press;
            EXPECT_EQ(core::input_files, r.fails ? QStringList{card} : QStringList{output}) << "press " << press;
            if (press == 1 && !r.first_messages.isEmpty())
                EXPECT_EQ(answers.messages().mid(shown).join('\n').toStdString(),
                          r.first_messages.join('\n').toStdString());
        }
        EXPECT_EQ(QFile::exists(in(dir, "card_variable_variable.pdf")), false);
        QStringList warnings;
        for (const toolkit::step_warning& warning : toolkit::step_warnings())
            warnings << warning.text;
        EXPECT_EQ(warnings.join('\n').toStdString(), r.warnings.join('\n').toStdString());
        toolkit::step_warnings().clear();
        w->close();
        core::script_mode.clear();
        core::wait_flag = false;
        core::fin.reset();
    }
}

// A replayed step waits for none of the window's timers: every timer is stretched past the
// test's life (the run's 1-second status tick included), so only the timer's press on the
// event loop's first pass after the opening (the record read first) can start the run, and
// only the run's own end can close the window.
TEST_F(variable_data_replay_test, TheStepStartsOnTheFirstPassAfterTheOpeningAndEndsWhenItsRunEnds)
{
    vexa_test::temp_dir dir;
    const QString card = vd_test::make_card_pdf(dir / "card.pdf", 250, 160, 2);
    const QString script = in(dir, "step.sts");
    write_bytes(script, ("variable_data\r\n" + items({"variable_box~" + text_row("10", "10", "No. [$number]"),
                                                        "num_start~7", "use_as_template~0", "qty_per_file~"}) +
                         "\r\n")
                            .toUtf8());
    core::fin = core::text_file_stream::open_read(script);
    ASSERT_TRUE(core::fin);
    core::fin->read_line();
    core::script_mode = "r";
    core::input_files = {card};
    ui::timer::time_scale = 1000;
    const QString output = in(dir, "card_variable.pdf");
    QPointer<vd::variable_data_window> w = open_window();
    ASSERT_TRUE(w && w->is_open());
    EXPECT_EQ(w->text_field("num_start")->text(), "7") << "the record was read first";
    EXPECT_FALSE(QFile::exists(output)) << "nothing runs inside the opening";
    ASSERT_TRUE(wait_until([&] { return !w || w->is_closed(); }, 30000));
    EXPECT_FALSE(toolkit::last_step_failure().failed);
    EXPECT_EQ(core::input_files, QStringList{output});
    const std::string text = vd_test::pdf_text(output);
    EXPECT_NE(text.find("No. 7"), std::string::npos) << text;
    EXPECT_NE(text.find("No. 8"), std::string::npos) << text;
}

// Faults the run logged in error.txt are the step's warning: the runner tells it, and
// error.txt stays. A clean run leaves neither.
TEST_F(variable_data_replay_test, LoggedFaultsAreTheStepsWarning)
{
    vexa_test::temp_dir dir;
    const QString card = vd_test::make_card_pdf(dir / "card.pdf", 250, 160);
    const replay_result clean = replay(dir, items({"variable_box~" + text_row("10", "10", "Ann")}), {card});
    ASSERT_FALSE(clean.failed);
    EXPECT_TRUE(clean.warnings.isEmpty()) << clean.warnings.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(in(dir, "error.txt")));

    const QString missing_image = QStringLiteral("Image\t10\t10\tLB\t0\t60\t0\tmissing.jpg\t*\t0\tNone,None,1,100,100,0\t*");
    const replay_result faulty = replay(dir, items({"variable_box~" + missing_image}), {card});
    ASSERT_FALSE(faulty.failed);
    ASSERT_EQ(faulty.warnings.size(), 1);
    EXPECT_TRUE(faulty.warnings.first().contains("Please check error.txt")) << faulty.warnings.first().toStdString();
    EXPECT_TRUE(QFile::exists(in(dir, "error.txt")));
}

// What the outputs could not keep of the template is the step's warning too (the runner
// tells it, run_script prints it, a hot folder logs it), once for the three files the run
// wrote; the files are written and handed on.
TEST_F(variable_data_replay_test, WhatTheOutputsCouldNotKeepOfTheTemplateIsTheStepsWarning)
{
    vexa_test::temp_dir dir;
    const QString card = vd_test::make_card_naming_a_state(dir / "card.pdf", "G#00x", 3);
    const replay_result r =
        replay(dir, items({"variable_box~" + text_row("10", "10", "Card"), "use_as_template~0", "qty_per_file~1"}),
               {card});
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.handed_on.size(), 3);
    EXPECT_EQ(r.warnings, QStringList{"WARNING : card.pdf holds damaged dictionaries: entries whose names could not be "
                                      "read are missing from the output, and the pages that use them may not print as "
                                      "they should."});
    for (const QString& output : r.handed_on) {
        const auto check = vexa_test::run_command({"qpdf", "--check", output.toStdString()});
        EXPECT_EQ(check.exit_code, 0) << check.output;
    }
}

TEST_F(variable_data_replay_test, TheStoredUnitWinsOverThePreferredUnit)
{
    vexa_test::temp_dir dir;
    const QString card = vd_test::make_card_pdf(dir / "card.pdf", 250, 160);
    // A job saved in inches, replayed while the preference is millimetres.
    const QString line = items({"variable_box~" + text_row("1", "1", "Hello"), "layout~1", "sheetx~8.5", "sheety~11",
                                "cols~1", "rows~1", "cardx~3.5", "cardy~2", "gutterx~0", "guttery~0", "marginl~0.5",
                                "marginb~0.5", "qty_per_file~", "pref_unit~in"});
    core::pref_unit = "mm";
    replay_result r = replay(dir, line, {card});
    ASSERT_FALSE(r.failed);
    ASSERT_EQ(r.handed_on.size(), 1);
    const auto [w, h] = first_page_size(r.handed_on.first());
    EXPECT_NEAR(w, 612, 0.01);
    EXPECT_NEAR(h, 792, 0.01);
    // The text stands one inch in from the card's corner, which is half an inch in.
    const std::vector<vd_test::word_box> words = vd_test::words(r.handed_on.first());
    ASSERT_EQ(words.size(), 1u);
    EXPECT_NEAR(words[0].left, 108, 1.5);
}

TEST_F(variable_data_replay_test, LoadingAJobSavedInInchesKeepsItsLengthsInInches)
{
    vexa_test::temp_dir dir;
    const QString settings = in(dir, "job.txt");
    write_bytes(settings, "variable_data\r\nvariable_box~" + text_row("1", "1", "Hello").toUtf8() +
                              "|layout~1|sheetx~8.5|sheety~11|cardx~3.5|cardy~2|qty_per_file~|pref_unit~in|\r\n");
    core::pref_unit = "mm";
    vd::variable_data_window* w = open_window();
    ASSERT_EQ(w->load_settings_file(settings), "");
    EXPECT_EQ(w->unit(), "in");
    EXPECT_EQ(w->label("unit_label")->text(), "Units : in");
    // The list keeps the headings it showed (a Text field's, as it opened); only the
    // unit of its positions follows the job.
    ui::list_box* box = w->list_box("variable_box");
    EXPECT_EQ(box->horizontalHeaderItem(1)->text(), "X (in)");
    EXPECT_EQ(box->horizontalHeaderItem(2)->text(), "Y (in)");
    EXPECT_EQ(box->horizontalHeaderItem(5)->text(), "Max.Wd");
    core::input_files = {vd_test::make_card_pdf(dir / "card.pdf", 250, 160)};
    const vd::run_job job = vd::job_from_settings(w->current_settings(), w->inputs());
    EXPECT_EQ(job.pref_unit, "in");
    // Saved again, the job still says inches.
    EXPECT_EQ(w->current_settings().value("pref_unit"), "in");
    EXPECT_EQ(core::pref_unit, "mm"); // the program's preference is not touched
}

TEST_F(variable_data_replay_test, NewKeepsTheUnitOfTheJobLoadedBefore)
{
    vexa_test::temp_dir dir;
    const QString settings = in(dir, "job.txt");
    write_bytes(settings, "variable_data\r\nvariable_box~" + text_row("1", "1", "Hello").toUtf8() + "|pref_unit~in|\r\n");
    core::pref_unit = "mm";
    vd::variable_data_window* w = open_window();
    ASSERT_EQ(w->load_settings_file(settings), "");
    w->push_button("PushButton3")->push();
    EXPECT_EQ(w->list_box("variable_box")->row_count(), 0);
    EXPECT_EQ(w->unit(), "in");
    EXPECT_EQ(w->label("unit_label")->text(), "Units : in");
    EXPECT_EQ(w->list_box("variable_box")->horizontalHeaderItem(1)->text(), "X (in)");
    EXPECT_EQ(w->list_box("variable_box")->horizontalHeaderItem(7)->text(), "Text");
}

TEST_F(variable_data_replay_test, TheDataTabSettingsAreNeitherStoredNorRead)
{
    vexa_test::temp_dir dir;
    std::filesystem::create_directories(dir / "window");
    // Windows-1252, ";" between fields, no heading line.
    const QByteArray bytes = "M\xFCller;Pune\r\nZo\xEB;Delhi\r\nAnn;Pune\r\n";
    const QString data = in(dir, "people.txt");
    write_bytes(data, bytes);

    // The job as the window saves it after reading that file.
    vd::variable_data_window* w = open_window();
    w->no_disp = true; // the menu's change reads the data file again; none is chosen yet
    w->popup("in_file_encoding")->set_list_index(4); // WindowsLatin1
    w->no_disp = false;
    w->text_field("field_sep")->set_text(";");
    answers.yes_no_answers.push_back(false); // "Is this a heading ?"
    ASSERT_EQ(w->select_data(data), "");
    ASSERT_EQ(w->records().size(), 3);
    w->list_box("variable_box")->add_row(vd_test::row({"Text", "10", "10", "", "0", "", "", "[$number] [1] [2]",
                                                       "DejaVu Sans*Regular", "10", colour, ""}));
    w->text_field("filter")->set_text("[2]=Pune");
    w->check_box("number_selected")->set_value(true);
    const QString saved = in(dir, "window/job.txt");
    ASSERT_EQ(w->write_script(saved), "");
    const vd::settings_file_text file = vd::read_settings_file(saved);
    const char* const data_items[] = {"in_file_encoding~4|", "field_sep~;|", "filter~[2]=Pune|",
                                      "number_selected~1|", "save_number~0|"};
    for (const char* item : data_items)
        EXPECT_FALSE(file.parameter_line.contains(QString::fromLatin1(item).section(u'~', 0, 0) + u'~')) << item;
    EXPECT_FALSE(file.parameter_line.contains(QLatin1String("data_heading"))) << "the question is asked";
    w->close();

    // A line that holds them all the same is passed over: the window keeps its own data
    // tab, filter and numbering switches, and a run from the line takes none of them.
    QString older = file.parameter_line;
    for (const char* item : data_items)
        older.insert(older.indexOf(QLatin1String("orientation~")), QLatin1String(item));
    w = open_window();
    w->text_field("filter")->set_text("[1]=Ann");
    w->check_box("save_number")->set_value(true);
    w->apply_settings(older);
    EXPECT_EQ(w->popup("in_file_encoding")->list_index(), 0);
    EXPECT_EQ(w->text_field("field_sep")->text(), "");
    EXPECT_EQ(w->text_field("filter")->text(), "[1]=Ann");
    EXPECT_FALSE(w->check_box("number_selected")->value());
    EXPECT_TRUE(w->check_box("save_number")->value());
    const vd::settings_data back = vd::settings_from_line(older);
    for (const char* key : {"in_file_encoding", "field_sep", "filter", "number_selected", "save_number"})
        EXPECT_EQ(back.value(QLatin1String(key)), "") << key;
}

TEST_F(variable_data_replay_test, AnOlderLinesFieldSeparatorAndFilterAreNotRead)
{
    const vd::settings_data back = vd::settings_from_line(QStringLiteral("field_sep~&&|filter~[a]^^x|"));
    EXPECT_TRUE(back.values.isEmpty());
}

// A replayed step whose fields use data and that has no data file asks what a run by hand
// asks: No ends the step with nothing written, Yes runs it.
TEST_F(variable_data_replay_test, AStepWhoseFieldsUseDataWithoutADataFileAsksWhetherToProceed)
{
    for (const bool proceed : {false, true}) {
        SCOPED_TRACE(proceed ? "Yes" : "No");
        vexa_test::temp_dir dir;
        const QString card = vd_test::make_card_pdf(dir / "card.pdf", 250, 160);
        answers.yes_no_answers.push_back(proceed);
        const qsizetype asked = answers.texts("yes_no").size();
        replay_result r = replay(dir, items({"variable_box~" + text_row("10", "10", "[Name]"), "qty_per_file~"}),
                                 {card});
        EXPECT_EQ(answers.texts("yes_no").mid(asked), QStringList{"Data file not selected. Proceed ?"});
        EXPECT_EQ(r.failed, !proceed);
        EXPECT_EQ(QFile::exists(in(dir, "card_variable.pdf")), proceed);
        EXPECT_EQ(r.handed_on, proceed ? QStringList{in(dir, "card_variable.pdf")} : QStringList{card});
    }
}

// What of a step's line could not be read is told as the step's warning; the step runs on
// the rest (with no field it places the template alone).
TEST_F(variable_data_replay_test, AStepLineThatCannotBeReadIsToldSayingWhatWasNotRead)
{
    struct line_case {
        const char* name;
        QString line;
        QStringList warnings;
    };
    const line_case cases[] = {
        {"a line of no setting",
         "nonsense",
         {"The step's settings line could not be read: \"nonsense\" is no setting."}},
        {"fields under a misspelt key",
         items({"variable_bx~" + text_row("10", "10", "Hello"), "qty_per_fle~1"}),
         {"The step's settings line could not be read: \"variable_bx\", \"qty_per_fle\" are no settings."}},
        {"an empty line", "", {"The step's settings line could not be read: the line is empty."}},
        {"a value holding a \"~\"",
         items({"prefix_text~No.~1", "qty_per_file~1"}),
         {"The step's settings line could not be read: the value of \"prefix_text\" ends at its second \"~\" and "
          "what follows it was not read."}},
        {"fields after a \"~\" in a Text, and no setting",
         items({"variable_box~" + text_row("10", "10", "Hello") + "#" + text_row("10", "20", "AB~pCD") + "#" +
                    text_row("10", "30", "Three"),
                "nonsense~1"}),
         // The field cut at its "~" has lost its Size as well: it prints nothing, and says so.
         {"The step's settings line could not be read: \"nonsense\" is no setting; the value of \"variable_box\" "
          "ends at its second \"~\" and what follows it was not read.",
          "card_variable.pdf created with 1 errors. Please check error.txt for details."}},
        {"a line read whole that holds no field", items({"qty_per_file~1"}), {}},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const QString card = vd_test::make_card_pdf(dir / "card.pdf", 250, 160);
        const replay_result r = replay(dir, c.line, {card});
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(r.warnings.join('\n').toStdString(), c.warnings.join('\n').toStdString());
        EXPECT_EQ(r.handed_on.size(), 1);
        EXPECT_TRUE(answers.messages().isEmpty());
    }
}

// A step that cannot run tells what of its line was not read before the reason, and
// writes nothing.
TEST_F(variable_data_replay_test, ARefusedStepTellsWhatOfItsLineWasNotReadBeforeTheReason)
{
    vexa_test::temp_dir dir;
    const QString card = vd_test::make_card_pdf(dir / "card.pdf", 250, 160);
    const replay_result r = replay(dir, items({"colour~red", "cols~2", "rows~2", "pg_set~3", "qty_per_file~10"}),
                                   {card});
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(answers.messages(), (QStringList{"The step's settings line could not be read: \"colour\" is no setting.",
                                               "Quantity per file is not an exact multiple of Quantity per set."}));
    EXPECT_EQ(QDir(QString::fromStdString(dir.path().string())).entryList(QDir::Files),
              (QStringList{"card.pdf", "step.sts"}));
}

struct data_case {
    const char* name;
    QByteArray bytes;
    const char* encoding_index; // the job's encoding
    const char* expected;       // the text the card shows
};

class data_encoding_replay : public variable_data_replay_test, public ::testing::WithParamInterface<data_case> {};

QByteArray utf16(const QString& text, bool big_endian, bool bom)
{
    QByteArray out;
    if (bom)
        out += big_endian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out += big_endian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
    }
    return out;
}

// The data file a paused step is given is read in the encoding chosen on the window.
TEST_P(data_encoding_replay, TheFilePickedInAPausedStepIsReadInTheChosenEncoding)
{
    const data_case& c = GetParam();
    vexa_test::temp_dir dir;
    const QString line = items({"variable_box~" + text_row("10", "10", "[Name]"), "qty_per_file~"});
    const QStringList shown =
        resume_with_data(dir, c.bytes, line, true, QStringLiteral("in_file_encoding~") + c.encoding_index);
    EXPECT_EQ(shown, QStringList{"card_people_variable.pdf created."});
    EXPECT_EQ(vd_test::pdf_text(in(dir, "card_people_variable.pdf")), std::string(c.expected));
}

const QString names = QStringLiteral("Name\r\nJosé Müller\r\n");

INSTANTIATE_TEST_SUITE_P(
    cases, data_encoding_replay,
    ::testing::Values(data_case{"utf8", names.toUtf8(), "0", "José Müller\n\f"},
                      data_case{"utf16_le_bom", utf16(names, false, true), "1", "José Müller\n\f"},
                      data_case{"utf16_be_bom", utf16(names, true, true), "1", "José Müller\n\f"},
                      data_case{"latin1", "Name\r\nJos\xE9 M\xFCller\r\n", "4", "José Müller\n\f"}),
    [](const ::testing::TestParamInfo<data_case>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Data files whose lines do not hold what their heading names, given to a paused step: the
// cards are drawn as the records read, and every card whose fields came out empty or whose
// record held more than the heading names has its line in error.txt, which the end tells.
struct shape_case {
    const char* name;
    QByteArray bytes;
    const char* items; // what the data tab is given by hand
    const char* text;  // the cards' text
    const char* log;   // error.txt, whole; "" when the run leaves none
};

void PrintTo(const shape_case& c, std::ostream* out)
{
    *out << c.name;
}

class data_shape_replay : public variable_data_replay_test, public ::testing::WithParamInterface<shape_case> {};

TEST_P(data_shape_replay, DrawsTheRecordsAsReadAndLogsTheCardsTheyLeaveShort)
{
    const shape_case& c = GetParam();
    vexa_test::temp_dir dir;
    const QString line = "variable_box~" + text_row("10", "10", "[Name]/[City]") + "|qty_per_file~|";
    const QStringList shown = resume_with_data(dir, c.bytes, line, true, QString::fromUtf8(c.items));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), *c.log ? "card_people_variable.pdf created with " + QString::number(QString(c.log).count('\n')) +
                                         " errors. Please check error.txt for details."
                                   : QStringLiteral("card_people_variable.pdf created."));
    EXPECT_EQ(vd_test::pdf_text(in(dir, "card_people_variable.pdf")), std::string(c.text));
    const std::string log = vexa_test::read_file(dir / "error.txt");
    EXPECT_EQ(log, c.log);
}

INSTANTIATE_TEST_SUITE_P(
    cases, data_shape_replay,
    ::testing::Values(
        shape_case{"blank_lines", "Name\tCity\r\nAnn\tPune\r\n\r\nBob\tDelhi\r\n\r\n", "",
                   "Ann/Pune\n\f/\n\fBob/Delhi\n\f/\n\f",
                   "Card 2 : Record 2 of people.txt is empty\nCard 4 : Record 4 of people.txt is empty\n"},
        shape_case{"fewer_fields_no_last_line_end", "Name\tCity\nAnn\nBob\tDelhi", "", "Ann/\n\fBob/Delhi\n\f",
                   "Card 1 Line 1 : Variable data not found\n"},
        shape_case{"more_fields", "Name\tCity\rAnn\tPune\tEast\rBob\tDelhi\t\r", "", "Ann/Pune\n\fBob/Delhi\n\f",
                   "Card 1 : Record 1 of people.txt has 3 fields; its heading names 2\n"},
        shape_case{"comma_in_an_unquoted_value", "Name,City\nSmith, John,Pune\n", "field_sep~,|",
                   "Smith/ John\n\f", "Card 1 : Record 1 of people.txt has 3 fields; its heading names 2\n"},
        // A quoted field ends with its line: the rest of the value is the next record.
        shape_case{"line_break_in_quotes", "Name,City\n\"multi\nline\",Goa\n", "field_sep~,|text_sep~\"|",
                   "multi/\n\fline\"/Goa\n\f", "Card 1 Line 1 : Variable data not found\n"},
        shape_case{"sound_quotes_and_mixed_line_ends", "Name,City\r\n\"Smith, John\",\"Pune\"\nAnn,Delhi\rCid,Goa",
                   "field_sep~,|text_sep~\"|", "Smith, John/Pune\n\fAnn/Delhi\n\fCid/Goa\n\f", ""},
        // A condition that tests the field is the job's own answer to records without it.
        shape_case{"filtered_out", "Name\tCity\nAnn\tPune\n\nBob\n", "filter~[City]<>|", "Ann/Pune\n\f", ""}),
    [](const ::testing::TestParamInfo<shape_case>& info) { return std::string(info.param.name); });

} // namespace
