// Replaying scripts over files through real tool windows: batches, variables,
// the steps that are not tools, "continue" chains and failures.
#include "script/runner.h"
#include "script_fixture.h"

namespace {

using script_test::tag_tool;

class Runner : public script_fixture {
protected:
    /// Presses the action button of the tag tool when it shows "RESUME".
    void resume_when_waiting()
    {
        auto* poll = new QTimer(&guard_);
        QObject::connect(poll, &QTimer::timeout, [this] {
            if (auto* w = ui::existing_instance<tag_tool>(); w && w->action_button()->text() == "RESUME") {
                resumed_ = true;
                w->action_button()->push();
            }
        });
        poll->start(10);
    }
    QObject guard_;
    bool resumed_ = false;
};

TEST_F(Runner, FiveFilesTwoAtATimeChainFromStepToStepWithAVariable)
{
    write_script("two", {"Description~two steps", "add_text", "tag~{x}|", "ADD_TEXT", "tag~b"});
    const QStringList files = inputs({"f1.pdf", "f2.pdf", "f3.pdf", "f4.pdf", "f5.pdf"});
    core::view_imposed = true;
    const auto result = script::execute(
        {.script = "two", .files = files, .per_run = "2", .var_names = {"X"}, .var_values = {"repeat(a,2)"}});
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.runs, 2) << "only full batches run: the fifth file is left over";
    QStringList expected;
    for (int i = 1; i <= 4; ++i)
        expected << file(QString("f%1_a,a_b.pdf").arg(i));
    EXPECT_EQ(result.outputs, expected);
    for (const QString& out : expected)
        EXPECT_TRUE(QFile::exists(out)) << out.toStdString();
    EXPECT_FALSE(QFile::exists(file("f5_a,a.pdf")));
    const auto& runs = tag_tool::runs();
    ASSERT_EQ(runs.size(), 4);
    EXPECT_EQ(runs[0], files.mid(0, 2));
    EXPECT_EQ(runs[1], (QStringList{file("f1_a,a.pdf"), file("f2_a,a.pdf")})) << "step 2 works on step 1's outputs";
    EXPECT_EQ(runs[2], files.mid(2, 2));
    // No success message in a replay; the file left over is told.
    EXPECT_EQ(answers.messages(), QStringList{"1 file was not run: the script runs 2 files at a time, and f5.pdf is "
                                              "left over after the last of them."});
    EXPECT_EQ(core::script_mode, "");
    EXPECT_TRUE(core::view_imposed) << "given back after the run";
    EXPECT_FALSE(core::fin);
    EXPECT_TRUE(core::open_windows.isEmpty());
}

// Each replayed step starts as soon as its window is ready: with the test clock making the
// window's timer 100 s, one pass of the event loop after the opening runs the step.
TEST_F(Runner, AReplayedStepRunsOnTheFirstPassOfTheLoopAfterItsWindowOpens)
{
    write_script("quick", {"add_text", "tag~q|", "add_text", "tag~r|"});
    const QStringList files = inputs({"a.pdf"});
    ui::timer::time_scale = 1000;
    int steps = 0;
    int done_in_one_pass = 0;
    script::tool_step_opened = [&](toolkit::tool_window& w) {
        ++steps;
        QPointer<toolkit::tool_window> step(&w);
        QCoreApplication::processEvents();
        if (!step || step->is_closed())
            ++done_in_one_pass;
        else
            step->close(); // the runner would wait the timer's 100 s
    };
    const auto result = script::execute({.script = "quick", .files = files});
    script::tool_step_opened = {};
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(done_in_one_pass, 2);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.outputs, QStringList{file("a_q_r.pdf")});
}

TEST_F(Runner, AWaitStepLeavesTheToolAtResumeAndInfoShowsItsLines)
{
    write_script("w", {"info", "first|second", "wait", "", "add_text", "tag~w|"});
    const QStringList files = inputs({"a.pdf"});
    resume_when_waiting();
    const auto result = script::execute({.script = "w", .files = files});
    EXPECT_TRUE(resumed_) << "the tool waited with RESUME";
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(answers.messages(), QStringList{"first\n\rsecond"})
        << "each \"|\" a line feed and a carriage return; an empty wait message shows no box";
    EXPECT_EQ(result.outputs, QStringList{file("a_w.pdf")});
    EXPECT_FALSE(core::wait_flag);
}

// The chained script is loaded afresh: its variables are its own, with no values,
// whatever the script before it was given.
TEST_F(Runner, ContinueStartsTheNamedScriptOnTheCurrentFilesWithItsVariablesEmpty)
{
    write_script("first", {"add_text", "tag~{job}|", "continue", "second|1"});
    write_script("second", {"add_text", "tag~{job}|"});
    const QStringList files = inputs({"a.pdf", "b.pdf"});
    QList<script::execute_request> chained;
    const auto result = script::execute({.script = "first", .files = files, .var_names = {"job"}, .var_values = {"J"}},
                                        [&](const script::execute_request& r) { chained << r; });
    EXPECT_TRUE(result.ok);
    ASSERT_EQ(chained.size(), 1);
    EXPECT_EQ(chained[0].script, "second");
    EXPECT_EQ(chained[0].per_run, "1");
    EXPECT_EQ(chained[0].files, (QStringList{file("a_J.pdf"), file("b_J.pdf")}));
    EXPECT_EQ(chained[0].var_names, QStringList{"job"});
    EXPECT_EQ(result.outputs, (QStringList{file("a_J_.pdf"), file("b_J_.pdf")}));
    EXPECT_EQ(result.runs, 3);
}

TEST_F(Runner, AChainThatComesBackStopsWithAMessage)
{
    write_script("ping", {"add_text", "tag~p|", "continue", "pong|"});
    write_script("pong", {"add_text", "tag~q|", "continue", "PING|"});
    const auto result = script::execute({.script = "ping", .files = inputs({"a.pdf"})});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(answers.messages(),
              QStringList{"The scripts chained by \"continue\" come back to \"PING\"; the chain was stopped there."});
    EXPECT_EQ(tag_tool::runs().size(), 2);
}

TEST_F(Runner, BadLinesUnknownToolsAndMissingInputsAreReportedAndNothingIsLost)
{
    write_script("mixed",
                 {"add_text", "tag~x|", "no such step", "ups", "nup~2|", "add_text", "tag~y|", "continue", "../evil|"});
    QStringList files = inputs({"a.pdf", "b.pdf"});
    files.insert(1, file("gone.pdf"));
    const auto result = script::execute({.script = "mixed", .files = files});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.outputs, (QStringList{file("a_x_y.pdf"), file("b_x_y.pdf")}));
    EXPECT_EQ(answers.messages(), (QStringList{"Input file not found: " + file("gone.pdf"),
                                               "Line 3 of mixed.sts is not a step and was passed over: no such step",
                                               "Step 2 (ups) was skipped: the tool \"ups\" is not available.",
                                               "A script name cannot hold the character \"/\"."}));
}

// The label tool is no script step: a "labels" step that an earlier version recorded is
// told by its line and skipped with its record line, and the steps after it run.
TEST_F(Runner, AFormerLabelsStepIsToldAndSkippedWithItsRecordLine)
{
    write_script("old", {"add_text", "tag~x|", "labels", "sh_wd~320.00mm|repeat~2#1|rotate~#90|", "LABELS", "add_text",
                         "tag~y|"});
    const auto result = script::execute({.script = "old", .files = inputs({"a.pdf"})});
    EXPECT_EQ(result.outputs, QStringList{file("a_x_y.pdf")});
    EXPECT_EQ(answers.messages(),
              (QStringList{"Line 3 of old.sts names the step \"labels\", which was skipped: the labels tool is no "
                           "script step (it runs by hand only).",
                           "Line 5 of old.sts names the step \"LABELS\", which was skipped: the labels tool is no "
                           "script step (it runs by hand only)."}));
    EXPECT_EQ(tag_tool::runs().size(), 2);
}

// Files at a time is read as the number its text begins with: "2.5" runs two files at
// a time, and a count that gives no run ("0", a text that is no number) does nothing.
TEST_F(Runner, FilesAtATimeIsReadAsItsLeadingNumber)
{
    write_script("one", {"add_text", "tag~1"});
    const QStringList files = inputs({"a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf"});
    const auto result = script::execute({.script = "one", .files = files, .per_run = "2.5"});
    EXPECT_EQ(result.runs, 2);
    ASSERT_EQ(tag_tool::runs().size(), 2);
    EXPECT_EQ(tag_tool::runs()[0], files.mid(0, 2));
    EXPECT_EQ(tag_tool::runs()[1], files.mid(2, 2));
    EXPECT_EQ(answers.messages(), QStringList{"1 file was not run: the script runs 2 files at a time, and e.pdf is "
                                              "left over after the last of them."});
    for (const char* nothing : {"0", "abc", "-2"}) {
        const auto before = answers.messages().size();
        const auto none = script::execute({.script = "one", .files = files, .per_run = nothing});
        EXPECT_EQ(none.runs, 0) << nothing;
        EXPECT_EQ(answers.messages().size(), before) << nothing << ": nothing is told";
    }
    EXPECT_EQ(tag_tool::runs().size(), 2);
}

// Batches are the rows as listed: a file that is not found leaves a gap in its own batch
// and never pulls a later file into it, so a script that pairs its files pairs the
// files the user listed together. Each gap is told, and a batch none of whose files is
// found is not run.
TEST_F(Runner, BatchesAreTheListedRowsAndAFileNotFoundLeavesAToldGapInItsOwnBatch)
{
    write_script("pair", {"add_text", "tag~x|"});
    struct row {
        const char* name;
        bool present;
    };
    struct batch_case {
        const char* what;
        QList<row> rows;
        QString per_run;
        QList<QStringList> runs; // the names each run is given
        QStringList told;        // after the path of each file not found: "Input file not found: <path>"
    };
    const QList<batch_case> cases = {
        {"a gap in the first pair",
         {{"f1.pdf", true}, {"missing.pdf", false}, {"f3.pdf", true}, {"f4.pdf", true}},
         "2",
         {{"f1.pdf"}, {"f3.pdf", "f4.pdf"}},
         {"Input file not found: {missing.pdf}", "The batch of f1.pdf and missing.pdf was run on f1.pdf only."}},
        {"a pair of which no file is found",
         {{"f1.pdf", true}, {"f2.pdf", true}, {"gone1.pdf", false}, {"gone2.pdf", false}, {"f5.pdf", true}},
         "2",
         {{"f1.pdf", "f2.pdf"}},
         {"1 file was not run: the script runs 2 files at a time, and f5.pdf is left over after the last of them.",
          "Input file not found: {gone1.pdf}", "Input file not found: {gone2.pdf}",
          "The batch of gone1.pdf and gone2.pdf was not run: none of its files was found."}},
        {"one at a time",
         {{"f1.pdf", true}, {"missing.pdf", false}, {"f3.pdf", true}},
         "1",
         {{"f1.pdf"}, {"f3.pdf"}},
         {"Input file not found: {missing.pdf}"}},
        {"all in one run",
         {{"f1.pdf", true}, {"missing.pdf", false}, {"f3.pdf", true}},
         "",
         {{"f1.pdf", "f3.pdf"}},
         {"Input file not found: {missing.pdf}"}},
    };
    for (const batch_case& c : cases) {
        SCOPED_TRACE(c.what);
        tag_tool::runs().clear();
        const auto before = answers.messages().size();
        QStringList files;
        for (const row& r : c.rows) {
            if (r.present)
                inputs({r.name});
            else
                QFile::remove(file(r.name));
            files << file(r.name);
        }
        const auto result = script::execute({.script = "pair", .files = files, .per_run = c.per_run});
        EXPECT_FALSE(result.ok) << "a file was not found";
        // Each run as "a.pdf+b.pdf", the runs joined by " / ".
        QStringList runs, expected_runs;
        for (const QStringList& run : tag_tool::runs()) {
            QStringList names;
            for (const QString& input : run)
                names << QFileInfo(input).fileName();
            runs << names.join('+');
        }
        for (const QStringList& run : c.runs)
            expected_runs << run.join('+');
        EXPECT_EQ(runs.join(" / ").toStdString(), expected_runs.join(" / ").toStdString());
        QStringList told;
        for (QString text : c.told) {
            for (const row& r : c.rows)
                text.replace("{" + QString(r.name) + "}", file(r.name));
            told << text;
        }
        EXPECT_EQ(answers.messages().mid(before).join("\n").toStdString(), told.join("\n").toStdString());
    }
}

// The failed step went on with the other file of its batch: the runner says so and
// lists what it wrote among the outputs, though the later step never ran on it.
TEST_F(Runner, AFailedStepStopsItsBatchOnlyNamesTheFileAndListsWhatItWrote)
{
    write_script("f", {"add_text", "tag~1|", "add_text", "tag~2|"});
    const QStringList files = inputs({"a.pdf", "bad.pdf", "c.pdf", "d.pdf"});
    const auto result = script::execute({.script = "f", .files = files, .per_run = "2"});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(answers.messages(), QStringList{"Step 1 (add_text) could not process bad.pdf; it wrote a_1.pdf from its "
                                              "other files, and the steps after it were not done in that run."});
    ASSERT_EQ(tag_tool::runs().size(), 3) << "step 2 of the first batch never ran";
    EXPECT_EQ(tag_tool::runs()[1], files.mid(2, 2));
    EXPECT_EQ(result.outputs, (QStringList{file("a_1.pdf"), file("c_1_2.pdf"), file("d_1_2.pdf")}));
    EXPECT_TRUE(QFile::exists(file("a_1.pdf")));
    EXPECT_FALSE(QFile::exists(file("a_1_2.pdf")));
}

// A failed step that wrote nothing stops its run with the old words, naming every
// file it could not process.
TEST_F(Runner, AStepThatWroteNothingNamesEveryFileItCouldNotProcess)
{
    write_script("f", {"add_text", "tag~1|"});
    const auto result = script::execute({.script = "f", .files = inputs({"bad1.pdf", "bad2.pdf"})});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(answers.messages(), QStringList{"Step 1 (add_text) could not process bad1.pdf and bad2.pdf; the rest of "
                                              "that run was stopped."});
    EXPECT_TRUE(result.outputs.isEmpty());
}

// A warning given while replaying is never dropped: Execute tells it after the runs
// with its step and file, and hands it over as the tool gave it; the run succeeds.
TEST_F(Runner, AWarningOfAReplayedStepIsToldWithItsStepAndFile)
{
    write_script("w", {"add_text", "tag~1|", "add_text", "tag~2|"});
    const auto result = script::execute({.script = "w", .files = inputs({"a.pdf", "warn.pdf"})});
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.outputs, (QStringList{file("a_1_2.pdf"), file("warn_1_2.pdf")}));
    EXPECT_EQ(answers.messages(), (QStringList{"Step 1 (add_text), warn.pdf: warn.pdf was tagged with a warning.",
                                               "Step 2 (add_text), warn_1.pdf: warn_1.pdf was tagged with a warning."}));
    EXPECT_EQ(result.warnings,
              (QStringList{"warn.pdf was tagged with a warning.", "warn_1.pdf was tagged with a warning."}));
    EXPECT_TRUE(toolkit::step_warnings().isEmpty());
}

// By hand the same warning is a message box at once.
TEST_F(Runner, AWarningByHandIsAMessageBox)
{
    auto* w = ui::instance<tag_tool>();
    w->open();
    w->text_field("tag")->set_text("h");
    core::input_files = inputs({"warn.pdf"});
    w->do_action();
    EXPECT_EQ(answers.messages(), (QStringList{"warn.pdf was tagged with a warning.", "1 files tagged."}));
    EXPECT_TRUE(toolkit::step_warnings().isEmpty());
    w->close();
}

// The step is skipped whole and the run goes on without it, which is told: a file
// handed on (to the next step, or a hot folder's results) lacks that step's work.
TEST_F(Runner, AToolTheUserHasOpenIsSkippedWithItsLineAndTold)
{
    write_script("open", {"add_text", "tag~1|", "info", "after"});
    core::open_windows << "add_text";
    core::input_files = inputs({"a.pdf"});
    const auto outcome = script::replay(script::script_path("open"));
    EXPECT_EQ(outcome.notes, QStringList{"Step 1 (add_text) was skipped: the add_text window was open already, so "
                                         "the step did not run on a.pdf."});
    EXPECT_TRUE(tag_tool::runs().isEmpty());
    EXPECT_EQ(core::input_files, QStringList{file("a.pdf")});
    EXPECT_EQ(answers.messages(), QStringList{"after"});

    // Execute tells it after the run, as it tells its other notes.
    const qsizetype before = answers.messages().size();
    const auto result = script::execute({.script = "open", .files = inputs({"b.pdf"})});
    EXPECT_TRUE(tag_tool::runs().isEmpty());
    EXPECT_EQ(answers.messages().mid(before),
              (QStringList{"after", "Step 1 (add_text) was skipped: the add_text window was open already, so the "
                                    "step did not run on b.pdf."}));
    EXPECT_EQ(result.outputs, QStringList{file("b.pdf")});
}

TEST_F(Runner, SaveRecallNewAndBaseMoveTheFilesAround)
{
    write_script("s", {"new", "save", "recall", "base", "Description~late", "info", ""});
    core::input_files = inputs({"a.pdf", "b.pdf"});
    const auto outcome = script::replay(script::script_path("s"));
    EXPECT_TRUE(outcome.notes.isEmpty());
    EXPECT_EQ(core::input_files, (QStringList{file("a.pdf"), file("a.pdf"), file("b.pdf")}));
    EXPECT_EQ(core::base_file, file("a.pdf"));

    core::input_files.clear();
    core::base_file.clear();
    write_script("empty", {"new", "base"});
    const auto empty = script::replay(script::script_path("empty"));
    EXPECT_EQ(empty.notes, (QStringList{"Step 1 (new): there is no file to keep as the base file.",
                                        "Step 2 (base): no base file has been kept; nothing was added."}));
    EXPECT_FALSE(script::replay(root() + "/nothing.sts").opened);
}

TEST(ScriptFile, NamesBatchesRepeatAndReading)
{
    for (const char* bad : {"", "a/b", "../x", "a\\b", "a|b"})
        EXPECT_FALSE(script::script_name_problem(bad).isEmpty()) << bad;
    for (const char* good : {"trim a4", "  ", "..", "x..y"})
        EXPECT_TRUE(script::script_name_problem(good).isEmpty()) << good;

    struct repeat_case {
        const char* value;
        const char* expanded;
    };
    for (const repeat_case& c : {repeat_case{"repeat(A4,3)", "A4,A4,A4"},
                                 {"repeat(x,2.7)", "x,x"},
                                 {"repeat(x)", ""},
                                 {"REPEAT(x,2)", "x,x"},
                                 {"xrepeat(x,2)", "xrepeat(x,2)"},
                                 {"repeat(a,2) tail", "a,a"},
                                 {"repeat(,3)", ",,"},
                                 {"repeat(a,b,3)", ""}})
        EXPECT_EQ(script::expand_repeat(c.value), c.expanded) << c.value;

    // Each run's (first row, file count).
    auto plan = [](int files, const char* per_run) {
        QList<QPair<int, int>> out;
        for (const auto& b : script::plan_batches(files, per_run))
            out.append({b.first, b.count});
        return out;
    };
    using runs = QList<QPair<int, int>>;
    struct batch_case {
        int files;
        const char* per_run;
        runs expected;
    };
    // Only full batches: the fifth file of five, two at a time, is not run. The count
    // is read as the number the text begins with.
    for (const batch_case& c : {batch_case{5, "2", {{0, 2}, {2, 2}}},
                                {1, "2", {}},
                                {5, "", {{0, 5}}},
                                {0, "", {{0, 0}}},
                                {4, "2", {{0, 2}, {2, 2}}},
                                {5, "2.5", {{0, 2}, {2, 2}}},
                                {6, "2.5", {{0, 2}, {2, 2}}},
                                {5, "2 files", {{0, 2}, {2, 2}}},
                                {2, "0.5", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
                                {5, "0", {}},
                                {5, "-1", {}},
                                {5, "abc", {}},
                                {5, " ", {}},
                                {5, "9", {}}})
        EXPECT_EQ(plan(c.files, c.per_run), c.expected) << c.files << " " << c.per_run;
    EXPECT_EQ(script::plan_batches(3, "0.00000001").size(), 100000) << "a tiny fraction is held to a list that fits";

    vexa_test::temp_dir dir;
    const QString path = QString::fromStdString((dir / "s.sts").string());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("add_text\rtag~{A}{b}|\nDESCRIPTION~one|two~cut\r\nsave\nwait\nhi {a} {B}\r\nadd_text");
    f.close();
    const auto text = script::read_script(path);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->description, "one|two");
    ASSERT_EQ(text->steps.size(), 4);
    EXPECT_EQ(text->steps[1].word, "save");
    EXPECT_EQ(text->steps[1].line, "");
    EXPECT_EQ(text->steps[2].line, "hi {a} {B}");
    EXPECT_EQ(text->steps[3].line, "") << "a tool word on the last line reads an empty line";
    EXPECT_EQ(text->variables, (QStringList{"A", "b"}));
    EXPECT_EQ(script::script_lines("Description~d", text->steps),
              (QStringList{"Description~d", "add_text", "tag~{A}{b}|", "save", "wait", "hi {a} {B}", "add_text", ""}));

    // "Description" without a "~" is a description line too, with an empty description:
    // the step after it keeps its own word.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("Description~old\r\ndescription\r\nsave\r\nnew\r\n");
    f.close();
    const auto bare = script::read_script(path);
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->has_description);
    EXPECT_EQ(bare->description, "");
    ASSERT_EQ(bare->steps.size(), 2);
    EXPECT_EQ(bare->steps[0].word, "save");
    EXPECT_EQ(bare->steps[1].word, "new");
}

// A damaged script file is told, step by step or as a whole. A tool step without a whole
// record line runs on what the line it reads gives, the rest as its window opens, and a
// script of no step runs and does nothing: both are told, neither is a failure.
TEST_F(Runner, DamagedScriptFilesAreToldAndRunAsTheyRead)
{
    struct damage_case {
        const char* what;
        QByteArray bytes;
        QStringList messages;
        QList<QStringList> tool_runs; // the inputs of each run of the tool
        QStringList outputs;
        bool ok;
    };
    QByteArray binary;
    for (int i = 0; i < 40; ++i)
        binary += QByteArray("\x01\x9c\xff junk ") + QByteArray::number(i) + "\n";
    const QString ends = "Step 1 (add_text) has no record line: the file ends after its word, so the tool ran with "
                         "the settings its window sets up on opening.";
    const QString no_steps = "The script \"d\" holds no steps: nothing was done to the files.";
    const QList<damage_case> cases = {
        {"a word with no line after it", "add_text\r\n", {ends}, {inputs({"a.pdf"})}, {file("a_t.pdf")}, true},
        {"a word with no line end after it", "add_text", {ends}, {inputs({"a.pdf"})}, {file("a_t.pdf")}, true},
        {"a word followed by the next step",
         "add_text\r\nadd_text\r\ntag~y|\r\njunk\r\n",
         {"Line 3 of d.sts is not a step and was passed over: tag~y|",
          "Line 4 of d.sts is not a step and was passed over: junk",
          "Step 1 (add_text) has no record line: the line after its word is the step word \"add_text\", which the "
          "tool read as its record line, so that step was not done and the tool ran with the settings its window "
          "sets up on opening."},
         {inputs({"a.pdf"})},
         {file("a_t.pdf")},
         true},
        {"a record cut in its middle",
         "add_text\r\ntag~x|ta",
         {"Step 1 (add_text): its record line holds text that is no setting (\"ta\"), cut short or damaged; it was "
          "passed over, and what the line does not set keeps the settings its window sets up on opening."},
         {inputs({"a.pdf"})},
         {file("a_x.pdf")},
         true},
        // An item of no "~" is its key with an empty value: a key of the tool is applied so,
        // other text is passed over.
        {"a record cut after a key",
         "add_text\r\ntag",
         {"Step 1 (add_text): its record line holds \"tag\" with no \"~\" and no value, cut short or damaged; the "
          "tool applied it as that setting with an empty value, and what the line does not set keeps the settings "
          "its window sets up on opening."},
         {inputs({"a.pdf"})},
         {file("a_.pdf")},
         true},
        {"a record holding a key of no value and text that is no setting",
         "add_text\r\nta|TAG|",
         {"Step 1 (add_text): its record line holds \"TAG\" with no \"~\" and no value, which the tool applied as "
          "that setting with an empty value, and text that is no setting (\"ta\"), which was passed over: the line "
          "is cut short or damaged, and what it does not set keeps the settings its window sets up on opening."},
         {inputs({"a.pdf"})},
         {file("a_.pdf")},
         true},
        {"an empty file", "", {no_steps}, {}, inputs({"a.pdf"}), true},
        {"only a description", "Description~nothing else\r\n", {no_steps}, {}, inputs({"a.pdf"}), true},
        {"a UTF-16 file",
         QByteArray("\xff\xfe", 2) + QByteArray("a\0d\0d\0_\0t\0e\0x\0t\0", 16),
         {"The script \"d\" is UTF-16 text; scripts are UTF-8 text, so it holds no steps that can run."},
         {},
         {},
         false},
        {"two continue steps",
         "continue\r\nfirst|\r\ncontinue\r\nsecond|\r\n",
         {"Step 2 (continue): d.sts already continued with \"first\"; only its last \"continue\" step, to "
          "\"second\", is followed.",
          "The script \"second\" does not exist."},
         {},
         {},
         false},
    };
    for (const damage_case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(script::script_path("d"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        tag_tool::runs().clear();
        const qsizetype before = answers.messages().size();
        const auto result = script::execute({.script = "d", .files = inputs({"a.pdf"})});
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(answers.messages().mid(before), c.messages);
        const auto joined = [](const QList<QStringList>& runs) {
            QStringList each;
            for (const QStringList& run : runs)
                each << run.join(',');
            return each.join(" / ").toStdString();
        };
        EXPECT_EQ(joined(tag_tool::runs()), joined(c.tool_runs));
        EXPECT_FALSE(core::fin);
        if (c.ok) {
            EXPECT_EQ(result.outputs.join(",").toStdString(), c.outputs.join(",").toStdString());
            // What was told as a message is a warning of the run too (a replay's "warning:"
            // lines, a hot folder's log), each once.
            for (const QString& text : c.messages)
                if (!text.startsWith("Line "))
                    EXPECT_EQ(result.warnings.count(text), 1) << text.toStdString();
        }
    }
    EXPECT_TRUE(core::script_mode.isEmpty());

    // A binary file: the first lines passed over are told, the rest counted.
    QFile f(script::script_path("bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(binary + "add_text\r\ntag~z|\r\n");
    f.close();
    const qsizetype before = answers.messages().size();
    tag_tool::runs().clear();
    const auto result = script::execute({.script = "bin", .files = inputs({"a.pdf"})});
    const QStringList told = answers.messages().mid(before);
    ASSERT_EQ(told.size(), 6) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].startsWith("Line 1 of bin.sts is not a step and was passed over: "));
    EXPECT_TRUE(told[4].startsWith("Line 5 of bin.sts is not a step and was passed over: "));
    EXPECT_EQ(told[5], "35 more lines of bin.sts are not steps and were passed over.");
    EXPECT_EQ(tag_tool::runs().size(), 1) << "the step after the junk still runs";
    EXPECT_TRUE(result.ok);
}

// Where the file system holds "x.sts" and "X.sts" apart, one continuing with the
// other is a chain of two scripts, not one coming back.
TEST_F(Runner, ScriptsWhoseNamesDifferOnlyInCaseAreTwoScripts)
{
    write_script("x", {"add_text", "tag~1|", "continue", "X|"});
    write_script("X", {"add_text", "tag~2|"});
    if (QFileInfo(script::script_path("x")).canonicalFilePath() ==
        QFileInfo(script::script_path("X")).canonicalFilePath())
        GTEST_SKIP() << "this file system does not tell letter case apart";
    const auto result = script::execute({.script = "x", .files = inputs({"a.pdf"})});
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();
    EXPECT_EQ(result.outputs, QStringList{file("a_1_2.pdf")});
}

// The same note from every one of many runs is told once, and telling stays
// linear in the number of notes (a long damaged script is no wait).
TEST_F(Runner, ManyRunsTellEachNoteOnce)
{
    write_script("n", {"junk line", "add_text", "tag~n|"});
    QStringList names;
    for (int i = 0; i < 30; ++i)
        names << QString("f%1.pdf").arg(i);
    const auto result = script::execute({.script = "n", .files = inputs(names), .per_run = "1"});
    EXPECT_EQ(result.runs, 30);
    EXPECT_EQ(answers.messages(), QStringList{"Line 1 of n.sts is not a step and was passed over: junk line"});
}

} // namespace
