// The shared machinery of tool windows, through a small tool built on it.
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>

#include "toolkit/tool_registry.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/file_types.h"
#include "core/program_state.h"
#include "dialogs/help_window.h"
#include "toolkit/tool_window.h"

namespace {

// A tool that copies each input to "<name>_done.pdf" and records one value.
class copy_tool : public toolkit::tool_window {
public:
    // The option strings point at controls by name, so "ProgressBar1" and "file_name" must match
    // rows in layout(). The progress and current-file calls in do_action() show up in those two
    // controls.
    copy_tool()
        : tool_window({.word = "blank_page",
                       .open_dialog_title = "Select PDF files to insert blank pages",
                       .progress_bar = "ProgressBar1",
                       .current_file = "file_name"})
    {
        build({.title = "Blank Pages", .width = 500, .height = 300}, layout());
    }

    // The table is a function-local static, built on the first call and shared by later windows,
    // so the returned reference stays valid after the constructor has finished.
    static const std::vector<ui::control_record>& layout()
    {
        using ui::kind;
        using ui::record;
        static const std::vector<ui::control_record> rows = {
            record(kind::bevel_button, "action_button", 20, 20, 200, 80).caption("Add Blank Pages"),
            record(kind::push_button, "help_button", 420, 10, 60, 20).caption("HELP"),
            record(kind::push_button, "script_button", 420, 260, 60, 20).caption("OK"),
            record(kind::progress_bar, "ProgressBar1", 20, 120, 300, 20),
            record(kind::text_field, "file_name", 20, 150, 300, 22).locked(),
            record(kind::text_field, "suffix", 20, 190, 100, 22).caption("_done"),
            record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),
        };
        return rows;
    }

    // Walks core::input_files by index because output_written() is told which entry an output
    // belongs to. During a recording or a replay that entry then becomes the output path, while
    // the list keeps its length.
    void do_action() override
    {
        ++runs;
        for (int i = 0; i < core::input_files.size(); ++i) {
            show_stage("Writing PDF");
            show_progress(i + 1, int(core::input_files.size()));
            show_current_file(core::input_files[i]);
            // The caption and the bar value are sampled in the middle of the run because the
            // button has its own caption back once the run is over.
            stages << action_button()->text();
            bars << progress_bar("ProgressBar1")->value();
            QString output = core::input_files[i];
            // Cuts the four characters of ".pdf", so "a.pdf" with the suffix "_done" becomes
            // "a_done.pdf". An input must therefore end in a four-character extension.
            output.chop(4);
            output += text_field("suffix")->text() + ".pdf";
            // QFile::copy does not overwrite: it returns false when the output already exists,
            // just as it does for a missing input. A second run on the same input with the same
            // suffix therefore counts as a failure.
            if (!QFile::copy(core::input_files[i], output)) {
                file_failed(core::input_files[i]);
                continue;
            }
            output_written(i, output);
        }
        // The count is the length of the list, so inputs that failed are included in it.
        run_finished(QString::number(core::input_files.size()) + " files processed.");
    }

    // What the run's loop shows while a writer keeps the thread.
    void show_bar_now(int value, int maximum) { show_bar(value, maximum, true); }
    // Passing -1 for value and maximum leaves both as they are and changes the visibility alone.
    void show_bar_as_it_is(bool visible) { show_bar(-1, -1, visible); }

    int runs = 0;
    QStringList stages;
    QList<int> bars;

protected:
    void write_record(toolkit::script_record& r) const override { r.add("suffix", text_field("suffix")->text()); }
    // A record without a "suffix" item leaves the field at its caption from layout(), "_done". The
    // key must be the same one that write_record() uses.
    void read_record(const toolkit::script_record& r) override
    {
        if (auto v = r.value("suffix"))
            text_field("suffix")->set_text(*v);
    }
};

// Gives each test a fresh folder holding a.pdf and b.pdf, and a reset program state. The tools
// talk to each other through globals in core, so a leftover script mode or input list would change
// how the next window behaves.
class ToolWindow : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        core::reset_program_state();
        core::register_file_types();
        // Tools registered earlier in the same process would otherwise still be found, and the
        // check that "ups" is unknown depends on an empty registry.
        toolkit::clear_tools();
        for (const char* name : {"a.pdf", "b.pdf"}) {
            QFile f(path(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4\n");
        }
    }
    void TearDown() override
    {
        window_test::TearDown();
        core::reset_program_state();
    }

    QString path(const QString& name) const { return QString::fromStdString((dir_ / name.toStdString()).string()); }

    // Plays a whole drag onto `target` synchronously: first the enter, then the drop. Both events
    // merely point at the mime data, so `data` has to outlive the two sendEvent calls.
    static void drop(QWidget* target, const QStringList& files)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& f : files)
            urls << QUrl::fromLocalFile(f);
        data->setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &dropped);
    }

    vexa_test::temp_dir dir_;
};

TEST_F(ToolWindow, ADropTakesThePdfFilesOnlyAndRunsOnce)
{
    auto* w = open<copy_tool>();
    drop(w->action_button(), {path("a.pdf"), path("photo.jpg"), path("b.pdf")});
    EXPECT_EQ(w->runs, 1);
    // The jpg is left out and the other two keep their dropped order. With no script mode set, the
    // list still holds the inputs after the run, not the outputs.
    EXPECT_EQ(core::input_files, (QStringList{path("a.pdf"), path("b.pdf")}));
    EXPECT_EQ(answers.messages(), QStringList{"2 files processed."});
    EXPECT_TRUE(QFile::exists(path("a_done.pdf")));
    EXPECT_EQ(w->action_button()->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
}

// Green means that the first dragged file is a PDF and red that it is not; the files after it do
// not matter. Leaving the button puts the black text back.
TEST_F(ToolWindow, DragFeedbackFollowsTheFirstFile)
{
    auto* w = open<copy_tool>();
    w->action_button_DragEnter({path("a.pdf"), path("x.txt")});
    EXPECT_EQ(w->action_button()->palette().color(QPalette::ButtonText), QColor(0, 255, 0));
    w->action_button_DragEnter({path("x.txt"), path("a.pdf")});
    EXPECT_EQ(w->action_button()->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    w->action_button_DragExit();
    EXPECT_EQ(w->action_button()->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
}

TEST_F(ToolWindow, TheOpenDialogFillsInputFilesAndTheRunShowsItsStages)
{
    auto* w = open<copy_tool>();
    core::input_files = {"/earlier.pdf"};
    // An empty answer stands for a cancelled dialog, which must leave the earlier input list
    // alone.
    answers.open_answers.push_back({});
    w->action_button()->push();
    EXPECT_EQ(w->runs, 0) << "a cancelled dialog runs nothing";
    EXPECT_EQ(core::input_files, QStringList{"/earlier.pdf"});

    answers.open_answers.push_back({path("b.pdf"), path("a.pdf")});
    w->action_button()->push();
    // The three calls are the cancelled dialog, the second dialog and the run's closing message,
    // so index 1 is the dialog that was answered with files.
    ASSERT_EQ(answers.calls().size(), 3u);
    const auto& request = answers.calls()[1].request;
    EXPECT_EQ(request.title, "Select PDF files to insert blank pages");
    EXPECT_TRUE(request.multiple);
    EXPECT_TRUE(request.start_folder.isEmpty()) << "starts on the Desktop";
    EXPECT_EQ(core::input_files, (QStringList{path("b.pdf"), path("a.pdf")}));
    EXPECT_EQ(w->stages, (QStringList{"Writing PDF", "Writing PDF"}));
    EXPECT_EQ(w->bars, (QList<int>{1, 2}));
    EXPECT_EQ(w->action_button()->text(), "Add Blank Pages");
    EXPECT_EQ(w->text_field("file_name")->text(), path("a.pdf"));
}

// A progress update paints the bar once, with its new value, as the run's loop shows it
// while the writer keeps the thread (a new value would also have repainted the bar itself).
TEST_F(ToolWindow, AProgressUpdatePaintsTheBarOnceWithItsNewValue)
{
    auto* w = open<copy_tool>();
    QWidget* bar = w->progress_bar("ProgressBar1");
    // Qt sends paint events to visible widgets only, and the pass of the event loop that follows
    // uses up the paints left from opening, so that the filter counts none of them.
    ASSERT_TRUE(wait_until([&] { return bar->isVisible(); }));
    QCoreApplication::processEvents();
    struct paints : QObject {
        QList<int> values;
        bool eventFilter(QObject* target, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                values << static_cast<QProgressBar*>(target)->value();
            // Returning false lets the bar handle the paint itself; the filter just notes the
            // value the bar holds at that moment.
            return false;
        }
    } painted;
    bar->installEventFilter(&painted);
    // The repeated 2 is the case to watch: QProgressBar does not repaint for an unchanged value,
    // yet the update must still paint once. The count is read with no event loop pass in between,
    // so the paint has to happen inside the call.
    for (int value : {1, 2, 2, 3, 10}) {
        w->show_bar_now(value, 10);
        EXPECT_EQ(painted.values.size(), 1) << "value " << value;
        EXPECT_EQ(painted.values.value(0), value);
        painted.values.clear();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(painted.values.isEmpty()) << "nothing left to paint afterwards";
    bar->removeEventFilter(&painted);

    // Shown or hidden without a value, the bar keeps the one it has.
    w->show_bar_now(4, 7);
    for (bool visible : {false, true}) {
        w->show_bar_as_it_is(visible);
        EXPECT_EQ(bar->isVisible(), visible);
        EXPECT_EQ(static_cast<QProgressBar*>(bar)->value(), 4);
        EXPECT_EQ(static_cast<QProgressBar*>(bar)->maximum(), 7);
    }
}

TEST_F(ToolWindow, HelpShowsTheToolsTextAndClosesWithTheTool)
{
    auto* w = open<copy_tool>();
    bool seen = false;
    // Queued before the help opens, because help_button_Action() blocks until the help window has
    // closed. The lambda runs in the event loop inside that call, and closing the tool there is
    // what lets the call return.
    QTimer::singleShot(0, [&] {
        auto* help = dialogs::open_help_window("help_blank");
        seen = help != nullptr && help->frame()->windowTitle() == "BLANK PAGE - Help" &&
               help->TextArea1()->text().startsWith("USES :");
        w->close();
    });
    w->help_button_Action(); // returns when the help window has closed
    EXPECT_TRUE(seen);
    EXPECT_EQ(dialogs::open_help_window("help_blank"), nullptr);
}

TEST_F(ToolWindow, AReplayRunsFromTheTimerWithNoMessageAndHandsOutputsOn)
{
    const QString script = path("step.sts");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // An item is key, "~", value, and "|" ends it. The variable job holds "_x", so "_{job}"
        // becomes "__x" and a.pdf is written as a__x.pdf.
        f.write("suffix~_{job}|\r\n");
    }
    core::script_var_names = {"job"};
    core::script_var_values = {"_x"};
    core::fin = core::text_file_stream::open_read(script);
    core::script_mode = "r";
    core::input_files = {path("a.pdf"), path("b.pdf")};
    ui::timer::time_scale = 0.1;
    // The window closes itself after a replayed step and may be deleted, so a QPointer is held and
    // checked for null. The stream, the mode and the variables are set beforehand because the
    // record is read during opening.
    QPointer<copy_tool> w = open<copy_tool>();
    EXPECT_EQ(w->text_field("suffix")->text(), "__x") << "the record is read when the window opens";
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    EXPECT_TRUE(answers.messages().isEmpty());
    // The outputs have taken the places of the inputs, which is how the next step of a script gets
    // its files.
    EXPECT_EQ(core::input_files, (QStringList{path("a__x.pdf"), path("b__x.pdf")}));
    EXPECT_TRUE(QFile::exists(path("b__x.pdf")));
}

// A replayed step does not wait for its timer's period: the timer presses OK on the event
// loop's first pass after the window has opened, as it would have after its period. The
// test clock makes the period 100 s, so one pass that does not wait shows which it was.
TEST_F(ToolWindow, AReplayedStepStartsOnTheFirstPassAfterTheOpeningWithoutTheTimersWait)
{
    const QString script = path("step.sts");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("suffix~_r|\r\n");
    }
    core::fin = core::text_file_stream::open_read(script);
    core::script_mode = "r";
    core::input_files = {path("a.pdf")};
    ui::timer::time_scale = 1000;
    QPointer<copy_tool> w = open<copy_tool>();
    ASSERT_TRUE(w && w->is_open());
    EXPECT_EQ(w->runs, 0) << "nothing runs inside the opening";
    EXPECT_EQ(w->text_field("suffix")->text(), "_r") << "the record was read first";
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isNull() || w->is_closed());
    EXPECT_EQ(core::input_files, QStringList{path("a_r.pdf")});
    EXPECT_TRUE(QFile::exists(path("a_r.pdf")));
    EXPECT_TRUE(answers.messages().isEmpty());
}

// By hand the timer counts its period as ever, and its press does nothing.
TEST_F(ToolWindow, ByHandTheTimerKeepsItsPeriod)
{
    core::input_files = {path("a.pdf")};
    ui::timer::time_scale = 1000;
    auto* w = open<copy_tool>();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->timer("Timer1")->mode(), ui::timer_mode::once) << "still counting";
    ui::timer::time_scale = 0.01;
    // Restarts the count so that the new scale applies: the period of 100 ms at 0.01 is about 1
    // ms. The mode turning to off then shows that the timer has fired.
    w->timer("Timer1")->reset();
    ASSERT_TRUE(wait_until([&] { return w->timer("Timer1")->mode() == ui::timer_mode::off; }));
    EXPECT_EQ(w->runs, 0);
    EXPECT_TRUE(w->is_open());
}

TEST_F(ToolWindow, AWaitingReplayShowsResumeAndTheButtonRunsWithoutADialog)
{
    core::script_mode = "r";
    core::wait_flag = true;
    core::input_files = {path("a.pdf")};
    QPointer<copy_tool> w = open<copy_tool>();
    // Called directly in place of the timer's press. With wait_flag set it changes the caption and
    // runs nothing; the later push on the action button clears the flag and uses the files already
    // in the list.
    w->script_button_Action();
    EXPECT_EQ(w->action_button()->text(), "RESUME");
    EXPECT_EQ(w->runs, 0);
    w->action_button()->push();
    EXPECT_EQ(w->runs, 1);
    EXPECT_FALSE(core::wait_flag);
    EXPECT_TRUE(w.isNull() || w->is_closed());
}

TEST_F(ToolWindow, RecordingAppendsTheStepToTheScript)
{
    const QString script = path("rec.sts");
    core::script_file_out = core::text_file_stream::open_write(script);
    ASSERT_TRUE(core::script_file_out);
    core::script_mode = "n";
    auto* w = open<copy_tool>();
    // The value holds "|", which also separates items in a step line, so it is recorded as "~p"
    // and "_a|b" is written as "_a~pb".
    w->text_field("suffix")->set_text("_a|b");
    answers.open_answers.push_back({path("a.pdf")});
    w->action_button()->push();
    EXPECT_EQ(answers.messages(), QStringList{"1 files processed."}) << "recording shows messages";
    EXPECT_EQ(core::input_files, QStringList{path("a_a|b.pdf")});
    // The stream is closed before the file is read back, so that all that was recorded is on disk.
    ASSERT_TRUE(core::script_file_out->close());
    EXPECT_EQ(vexa_test::read_file(script.toStdString()), "blank_page\r\nsuffix~_a~pb\r\n");
}

TEST_F(ToolWindow, AFileThatFailsIsReportedToTheRunnerAndTheNextRunStartsClean)
{
    toolkit::last_step_failure() = {};
    core::script_mode = "r";
    // The missing file stands in the middle to show that a failure does not end the loop: b.pdf is
    // still processed after it.
    core::input_files = {path("a.pdf"), path("missing.pdf"), path("b.pdf")};
    auto* w = open<copy_tool>();
    w->script_button_Action();
    const toolkit::step_failure failure = toolkit::last_step_failure();
    EXPECT_TRUE(failure.failed);
    EXPECT_EQ(failure.word, "blank_page");
    EXPECT_EQ(failure.file, path("missing.pdf"));
    EXPECT_EQ(core::input_files, (QStringList{path("a_done.pdf"), path("missing.pdf"), path("b_done.pdf")}))
        << "the failed entry is not replaced";

    core::script_mode.clear();
    toolkit::last_step_failure() = {};
    auto* again = open<copy_tool>();
    EXPECT_FALSE(again->last_run_failed());
    core::wait_flag = true; // runs on input_files without a dialog
    // The first run already wrote a_done.pdf, and QFile::copy would refuse to replace it. A fresh
    // c.pdf gives an output name that is still free, so this run can succeed.
    QFile::copy(path("a.pdf"), path("c.pdf"));
    core::input_files = {path("c.pdf")};
    again->action_button()->push();
    EXPECT_FALSE(again->last_run_failed());
    EXPECT_FALSE(toolkit::last_step_failure().failed);
}

// Words are matched without regard to case, and an unknown word gives a null window. This window
// comes from the registry and not from open<copy_tool>(), so it is handed to the fixture with
// keep().
TEST_F(ToolWindow, ToolsOpenByTheirScriptWord)
{
    toolkit::register_tool({"blank_page", "BLANKS", [] { return new copy_tool(); }, true});
    EXPECT_TRUE(toolkit::has_tool("BLANK_PAGE"));
    EXPECT_FALSE(toolkit::has_tool("ups"));
    EXPECT_EQ(toolkit::open_tool_window("ups"), nullptr);
    QPointer<toolkit::tool_window> w = toolkit::open_tool_window("Blank_Page");
    ASSERT_TRUE(w);
    keep(w);
    EXPECT_TRUE(w->is_open());
}

} // namespace
