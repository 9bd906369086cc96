// The SCRIPTS window offscreen: the library, the editor, recording, Execute with
// batches and variables, import and export, and the hot folders.
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QMouseEvent>
#include <QShortcut>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <fstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/all_tools.h"
#include "common/damaged_pdfs.h"
#include "common/focus_chain.h"
#include "common/test_support.h"
#include "common/screenshots.h"
#include "engine/optimiser.h"
#include "dialogs/help_window.h"
#include "dialogs/input_dialogs.h"
#include "script/script_window.h"
#include "start/main_menu.h"
#include "toolkit/tool_window.h"
#include "script_fixture.h"
#include "slow_tool.h"

namespace {

using script::script_window;
using script_test::press_at;
using script_test::release_at;
using script_test::slow_tool;
using script_test::tag_tool;

class ScriptWindow : public script_fixture {
protected:
    script_window* open_window()
    {
        auto* w = open<script_window>();
        return w;
    }
    static void choose(script_window* w, const QString& name)
    {
        const int row = int(w->script_array.indexOf(name)) + 1;
        ASSERT_GT(row, 0) << name.toStdString();
        w->scripts()->set_list_index(row);
    }
    static QStringList rows(ui::popup_menu* menu)
    {
        QStringList out;
        for (int i = 0; i < menu->row_count(); ++i)
            out << menu->row(i);
        return out;
    }
    static QStringList rows(ui::list_box* list, int column = 0)
    {
        QStringList out;
        for (int i = 0; i < list->row_count(); ++i)
            out << list->cell(i, column);
        return out;
    }
};

TEST_F(ScriptWindow, OpensFreshWithItsControlsInPlace)
{
    write_script("trim", {"Description~Trims|and tags", "add_text", "tag~{job}|", "wait", "check it", "save"});
    auto* w = open_window();
    EXPECT_TRUE(ui::check_layout(*w).isEmpty()) << ui::check_layout(*w).join("\n").toStdString();
    EXPECT_EQ(w->frame()->windowTitle(), "SCRIPTS");
    EXPECT_EQ(w->scripts()->text(), "Select a Script");
    EXPECT_EQ(w->script_array, QStringList{"trim"});
    for (QWidget* off : std::initializer_list<QWidget*>{w->add_button(), w->import_button(), w->execute_button(),
                                                        w->record_button(), w->write_script(), w->modify_script(),
                                                        w->mod_params(), w->c_script(), w->no_files()})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    EXPECT_FALSE(w->params()->isVisible());
    EXPECT_FALSE(w->description()->isVisible());
    EXPECT_EQ(w->PushButton10()->text(), "Enable Hot Folders");
    EXPECT_EQ(w->file_list()->columnWidth(0), 250);
    EXPECT_EQ(w->file_list()->columnWidth(0) + w->file_list()->columnWidth(1), w->file_list()->viewport()->width())
        << "the path column has the rest";
    EXPECT_EQ(w->file_list()->horizontalHeaderItem(0)->text(), "Files to Process");
    for (const char* dropped : {"pdf", "jpg", "jpeg", "jpe", "jfif"})
        EXPECT_TRUE(w->file_list()->accepted_files().contains(dropped)) << dropped << ": PDF and every JPEG name";
    EXPECT_TRUE(w->file_list()->horizontalHeaderItem(1) == nullptr ||
                w->file_list()->horizontalHeaderItem(1)->text().isEmpty())
        << "no heading over the path column";
    // Only the parameter list scrolls sideways and lets its columns be widened; the
    // description has no scroll bars.
    for (ui::list_box* list : {w->sequence(), w->file_list(), w->var_list(), w->params()}) {
        const bool params = list == w->params();
        EXPECT_EQ(list->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff, params)
            << list->objectName().toStdString();
        for (int c = 0; c < list->columnCount(); ++c)
            EXPECT_EQ(list->horizontalHeader()->sectionResizeMode(c) == QHeaderView::Interactive, params)
                << list->objectName().toStdString() << " column " << c;
    }
    EXPECT_EQ(w->description()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(w->description()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    choose(w, "trim");
    EXPECT_EQ(rows(w->sequence()), (QStringList{"add_text", "wait", "save"}));
    EXPECT_EQ(w->seq_params, (QStringList{"tag~{job}|", "check it", ""}));
    EXPECT_EQ(rows(w->var_list()), QStringList{"job"});
    EXPECT_EQ(w->description()->text(), "Trims\nand tags");
    EXPECT_EQ(w->no_files()->text(), "1");
    EXPECT_EQ(w->no_files_label()->text(), "file at at time");
    EXPECT_FALSE(w->execute_button()->isEnabled()) << "no files yet";
    w->file_list_DropObject({file("a.pdf")});
    EXPECT_TRUE(w->execute_button()->isEnabled());
    EXPECT_EQ(w->execute_button()->text(), "Execute Script - 1 File, 1 file at a time.");
    w->file_list_DropObject({file("b.pdf"), file("c.pdf")});
    w->no_files()->set_text("2");
    EXPECT_EQ(w->execute_button()->text(), "Execute Script - 3 Files, 2 files at a time.");
    w->sequence_CellClick(0, 0);
    EXPECT_TRUE(w->params()->isVisible());
    vexa_test::save_screenshot(w->frame(), "script_window");
}

// Tab leads through the page from the script menu to Enable Hot Folders, the four large
// buttons among them and the description right after Import, then to HELP.
TEST_F(ScriptWindow, TabLeadsThroughThePageInItsOrder)
{
    auto* w = open_window();
    for (QWidget* button : std::initializer_list<QWidget*>{w->record_button(), w->write_script(), w->modify_script(),
                                                           w->mod_params()})
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << button->objectName().toStdString();
    vexa_test::expect_focus_order(
        {w->scripts(), w->add_button(), w->new_script(), w->sequence(), w->execute_button(), w->delete_button(),
         w->record_button(), w->file_list(), w->PushButton4(), w->PushButton3(), w->PushButton2(), w->PushButton1(),
         w->PushButton5(), w->params(), w->write_script(), w->import_button(), w->description(), w->PushButton6(),
         w->modify_script(), w->PushButton8(), w->PushButton7(), w->no_files(), w->c_script(), w->PushButton9(),
         w->mod_params(), w->var_list(), w->PushButton10(), w->help_button()});
}

TEST_F(ScriptWindow, ARecordedStepReplaysOverSixFilesTwoAtATimeWithAVariable)
{
    auto* w = open_window();
    w->new_script()->set_text("rec");
    w->add_button()->push();
    ASSERT_EQ(w->scripts()->text(), "rec");
    w->description()->set_text("tags\nthe files");
    bool started = false;
    script::recording_started = [&] { started = true; };
    w->record_button()->push();
    script::recording_started = nullptr;
    EXPECT_TRUE(started);
    EXPECT_EQ(core::script_mode, "n");
    EXPECT_TRUE(w->is_closed()) << "recording closes the script window";

    auto* tool = open<tag_tool>();
    tool->text_field("tag")->set_text("{x}");
    answers.open_answers.push_back(inputs({"sample.pdf"}));
    tool->action_button()->push();
    tool->close();
    core::script_mode.clear();
    ASSERT_TRUE(core::script_file_out->close());
    core::script_file_out.reset();
    EXPECT_EQ(read_text(script::script_path("rec")), "Description~tags|the files\r\nadd_text\r\ntag~{x}\r\n");

    auto* again = open_window();
    choose(again, "rec");
    ASSERT_EQ(rows(again->var_list()), QStringList{"x"});
    again->var_list()->set_cell(0, 1, "V");
    const QStringList files = inputs({"f1.pdf", "f2.pdf", "f3.pdf", "f4.pdf", "f5.pdf", "f6.pdf"});
    again->file_list_DropObject(files);
    again->no_files()->set_text("2");
    tag_tool::runs().clear();
    const auto result = again->do_script();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(tag_tool::runs().size(), 3);
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(QFile::exists(file(QString("f%1_V.pdf").arg(i))));
    EXPECT_EQ(answers.messages(), QStringList{"1 files tagged."}) << "only the recorded run spoke";
}

TEST_F(ScriptWindow, RecordingAppendsAfterTheOldStepsOrChangesNothing)
{
    write_script("old", {"Description~d", "info", "kept"});
    auto* w = open_window();
    choose(w, "old");
    answers.yes_no_answers = {false, false};
    w->record_button()->push();
    EXPECT_EQ(core::script_mode, "");
    EXPECT_FALSE(w->is_closed());

    answers.yes_no_answers = {false, true};
    w->record_button()->push();
    EXPECT_EQ(answers.texts("yes_no"), (QStringList{"Replace existing script ?", "Append to existing script ?",
                                                    "Replace existing script ?", "Append to existing script ?"}));
    ASSERT_EQ(core::script_mode, "n");
    core::script_file_out->write_line("new");
    core::script_mode.clear();
    ASSERT_TRUE(core::script_file_out->close());
    EXPECT_EQ(read_text(script::script_path("old")), "Description~d\r\ninfo\r\nkept\r\nnew\r\n");
}

TEST_F(ScriptWindow, RecordingWhoseFileCannotBeOpenedDoesNotStart)
{
    QDir().mkpath(script::script_path("folder"));
    auto* w = open_window();
    answers.open_answers.clear();
    choose(w, "folder");
    EXPECT_EQ(answers.messages(), QStringList{"This script does not exist."});
    w->record_button()->push();
    EXPECT_EQ(answers.messages().last(), "Unable to create script file.");
    EXPECT_EQ(core::script_mode, "");
    EXPECT_FALSE(core::script_file_out);
    EXPECT_FALSE(w->is_closed());
}

TEST_F(ScriptWindow, ContinueChainsTheNamedScriptAndTheWindowFollows)
{
    write_script("one", {"add_text", "tag~1|", "continue", "two|"});
    write_script("two", {"info", "done|twice", "add_text", "tag~2|"});
    auto* w = open_window();
    choose(w, "one");
    w->file_list_DropObject(inputs({"a.pdf", "b.pdf"}));
    const auto result = w->do_script();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(w->scripts()->text(), "two");
    EXPECT_EQ(rows(w->file_list(), 1), (QStringList{file("a_1.pdf"), file("b_1.pdf")}));
    EXPECT_EQ(result.outputs, (QStringList{file("a_1_2.pdf"), file("b_1_2.pdf")}));
    EXPECT_EQ(answers.messages(), QStringList{"done\n\rtwice"});
}

TEST_F(ScriptWindow, ExportAndImportRoundTrip)
{
    write_script("orig", {"Description~first|second", "add_text", "tag~a~pb|", "wait", "", "base", "info", "hi"});
    auto* w = open_window();
    choose(w, "orig");
    const QString exported = root() + "/exported.txt";
    answers.save_answers.push_back(exported);
    w->write_script()->push();
    EXPECT_EQ(answers.messages(), QStringList{"Modified script file orig.sts created."})
        << "the message names the script's own file, whatever the export is called";
    EXPECT_EQ(read_text(exported),
              "Description~first|second\r\nadd_text\r\ntag~a~pb|\r\nwait\r\n\r\nbase\r\ninfo\r\nhi\r\n");

    w->new_script()->set_text("copy");
    answers.open_answers.push_back({exported});
    w->import_button()->push();
    EXPECT_EQ(answers.messages().last(), "Script file copy imported.");
    EXPECT_EQ(w->scripts()->text(), "copy");
    EXPECT_EQ(w->seq_name, (QStringList{"add_text", "wait", "base", "info"}));
    EXPECT_EQ(w->seq_params, (QStringList{"tag~a~pb|", "", "", "hi"}));
    EXPECT_EQ(w->description()->text(), "first\nsecond");

    // Importing onto a listed script fails without a question and keeps that script.
    write_script("other", {"info", "kept"});
    w->new_script()->set_text("copy");
    answers.open_answers.push_back({script::script_path("other")});
    const qsizetype rows_before = w->scripts()->row_count();
    w->import_button()->push();
    EXPECT_TRUE(answers.texts("yes_no").isEmpty());
    EXPECT_EQ(answers.messages().last(), "Unable to import script file other.sts");
    EXPECT_EQ(w->scripts()->row_count(), rows_before);
    EXPECT_EQ(w->new_script()->text(), "copy");
    EXPECT_EQ(read_text(script::script_path("copy")),
              "Description~first|second\r\nadd_text\r\ntag~a~pb|\r\nwait\r\n\r\nbase\r\ninfo\r\nhi\r\n");
    // Both dialogs are the platform's own, with no title of the window's.
    for (const auto& call : answers.calls())
        if (call.kind == "save" || call.kind == "open")
            EXPECT_TRUE(call.request.title.isEmpty()) << call.kind.toStdString() << ": " << call.request.title.toStdString();
}

// A loaded description shows each "|" as CR LF; both ways of writing it back read the
// breaks as they were.
TEST(ScriptDescription, LoadedBreaksAreCrLfAndWriteBackAsTheyWere)
{
    const struct {
        QString line;
        QString shown;
    } cases[] = {
        {"Trims|and tags", "Trims\r\nand tags"},
        {"a||b", "a\r\n\r\nb"},
        {"|", "\r\n"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(script::description_to_text(c.line), c.shown);
        EXPECT_EQ(script::description_to_line(script::description_to_text(c.line)), c.line);
    }
    EXPECT_EQ(script::description_to_rewritten_line(script::description_to_text("a|b|c")), "a|b|c");
}

// The rewrite folds each "||" left after the line breaks become "||" into one "|"; the
// export turns each line break into one "|" and keeps typed ones.
TEST_F(ScriptWindow, RewriteAndExportWriteTheDescriptionLineEachItsWay)
{
    write_script("d", {"new"});
    auto* w = open_window();
    choose(w, "d");
    const struct {
        QString typed;
        QString rewritten;
        QString exported;
    } cases[] = {
        {"a\nb", "a|b", "a|b"},
        {"a\n\nb", "a||b", "a||b"},
        {"a||b", "a|b", "a||b"},
        {"a|||b\nc", "a||b|c", "a|||b|c"},
        {"a|\nb", "a||b", "a||b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        w->description()->set_text(c.typed);
        const QString exported = root() + "/exported.txt";
        answers.save_answers.push_back(exported);
        w->write_script()->push();
        EXPECT_EQ(read_text(exported), "Description~" + c.exported + "\r\nnew\r\n");
        w->description()->set_text(c.typed);
        answers.yes_no_answers.push_back(true);
        w->modify_script_Action();
        EXPECT_EQ(read_text(script::script_path("d")), "description~" + c.rewritten + "\r\nnew\r\n");
    }
}

// An import is the menu's new last row and is chosen there: under a name that differs
// from a listed one only in letter case (its own file) and under a listed name alike.
TEST_F(ScriptWindow, AnImportIsAddedAsTheLastRowAndChosen)
{
    write_script("b", {"new"});
    const QString source = root() + "/import.txt";
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("save\r\n");
    }
    auto* w = open_window();
    w->new_script()->set_text("B");
    answers.open_answers.push_back({source});
    w->import_button()->push();
    EXPECT_EQ(rows(w->scripts()), (QStringList{"Select a Script", "b", "B"}));
    EXPECT_EQ(w->scripts()->list_index(), 2);
    EXPECT_EQ(w->seq_name, QStringList{"save"}) << "the imported file is loaded, not b's";

    // Onto b's own file the copy fails: b is kept and listed once.
    w->new_script()->set_text("b");
    answers.open_answers.push_back({source});
    w->import_button()->push();
    EXPECT_EQ(answers.messages().last(), "Unable to import script file import.txt");
    EXPECT_EQ(rows(w->scripts()), (QStringList{"Select a Script", "b", "B"}));
    EXPECT_EQ(read_text(script::script_path("b")), "new\r\n");
}

TEST_F(ScriptWindow, LibraryRefusesUnsafeOrTakenNamesAndDeleteAllEmptiesTheFolder)
{
    write_script("b", {});
    for (const char* item : {"/notes.txt", "/.hidden.sts", "/abc"}) {
        QFile other(script::scripts_folder_path() + item);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.close();
    }
    // A folder in the scripts folder goes when it is empty; one that holds files stays.
    ASSERT_TRUE(QDir(script::scripts_folder_path()).mkpath("empty"));
    ASSERT_TRUE(QDir(script::scripts_folder_path()).mkpath("kept"));
    QFile inner(script::scripts_folder_path() + "/kept/inner.sts");
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.close();
    auto* w = open_window();
    EXPECT_EQ(rows(w->scripts()), (QStringList{"Select a Script", ".hidden", "", "b", "e", "", "notes"}))
        << "every item of the folder, a hidden one too, less its last four characters";
    for (const char* name : {"B", "../evil", "a/b"}) {
        w->new_script()->set_text(name);
        w->add_button()->push();
    }
    EXPECT_EQ(answers.messages(),
              (QStringList{"B script already exists.", "A script name cannot hold the character \"/\".",
                           "A script name cannot hold the character \"/\"."}));
    EXPECT_FALSE(QFile::exists(script::scripts_folder_path() + "/../evil.sts"));
    w->new_script()->set_text("c");
    w->add_button()->push();
    EXPECT_TRUE(QFile::exists(script::script_path("c")));
    EXPECT_EQ(w->scripts()->text(), "c");
    // A name is taken as typed: dots and blanks make no path of their own.
    for (const char* name : {"v1..2", "  "}) {
        w->new_script()->set_text(name);
        w->add_button()->push();
        EXPECT_TRUE(QFile::exists(script::script_path(name))) << name;
        EXPECT_EQ(w->scripts()->text(), name);
    }

    answers.yes_no_answers.push_back(true);
    w->PushButton9()->push();
    EXPECT_EQ(answers.messages().last(), "All scripts deleted.");
    EXPECT_FALSE(QFile::exists(script::script_path("b")));
    EXPECT_FALSE(QFile::exists(script::scripts_folder_path() + "/notes.txt")) << "not a script, deleted too";
    EXPECT_FALSE(QFile::exists(script::scripts_folder_path() + "/.hidden.sts")) << "hidden, deleted too";
    EXPECT_FALSE(QFileInfo::exists(script::scripts_folder_path() + "/empty"));
    EXPECT_TRUE(QFile::exists(script::scripts_folder_path() + "/kept/inner.sts"));
    EXPECT_EQ(w->script_array.size(), 1) << "the folder whose delete failed is listed again";
    EXPECT_EQ(w->scripts()->list_index(), 0);
}

TEST_F(ScriptWindow, EditorShowsStepsStoresParamsMovesAndRewrites)
{
    write_script("e", {"add_text", "a~1|b~x~py|", "wait", "x|y", "save"});
    auto* w = open_window();
    choose(w, "e");
    w->sequence_CellClick(0, 0);
    EXPECT_EQ(rows(w->params()), (QStringList{"a", "b", ""})) << "the closing \"|\" gives an empty last row";
    EXPECT_EQ(rows(w->params(), 1), (QStringList{"1", "x|y", ""})) << "values are shown as the tool reads them";
    w->params()->set_cell(1, 1, "3~4");
    w->params_CellTextChange(1, 1);
    EXPECT_TRUE(w->mod_params()->isEnabled());
    w->sequence()->set_list_index(2); // the selection moved elsewhere: the rows still go to their own step
    w->mod_params()->push();
    EXPECT_EQ(w->seq_params[0], "a~1|b~3~t4|~") << "the empty row comes back as \"~\"";
    EXPECT_TRUE(w->modify_script()->isEnabled());

    w->sequence_CellClick(1, 0);
    EXPECT_EQ(rows(w->params(), 1), QStringList{"x|y"});
    w->mod_params_Action();
    EXPECT_EQ(w->seq_params[1], "x|y") << "a message goes back as it is";

    w->sequence_CellClick(2, 0);
    w->PushButton8_Action();
    EXPECT_EQ(w->seq_name, (QStringList{"add_text", "save", "wait"}));
    EXPECT_EQ(rows(w->sequence()), w->seq_name);
    EXPECT_TRUE(w->description()->isVisible());

    w->c_script()->set_text("next");
    w->no_files()->set_text("");
    answers.yes_no_answers.push_back(true);
    w->modify_script()->push();
    EXPECT_EQ(read_text(script::script_path("e")),
              "add_text\r\na~1|b~3~t4|~\r\nsave\r\nwait\r\nx|y\r\ncontinue\r\nnext|\r\n")
        << "no description line for a script without one";
    EXPECT_FALSE(w->modify_script()->isEnabled());

    w->sequence()->set_list_index(0);
    w->PushButton6_Action();
    EXPECT_EQ(w->seq_name, (QStringList{"save", "wait", "continue"}));
}

// A click below the last step is a click on row -1: it is the row the move buttons
// then act on (none), and with no step's items shown it shows the description.
TEST_F(ScriptWindow, AClickBelowTheLastStepIsAClickOnNoRow)
{
    write_script("b", {"new", "save"});
    auto* w = open_window();
    ui::list_box* list = w->sequence();
    const auto click = [list](int row) {
        const QPoint at = row < 0 ? QPoint(10, list->viewport()->height() - 5)
                                  : list->visualItemRect(list->item(row, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    // No script yet: neither the items nor the description are shown.
    click(-1);
    EXPECT_EQ(w->scrow, -1);
    EXPECT_TRUE(w->description()->isVisible());
    EXPECT_FALSE(w->params()->isVisible());

    choose(w, "b");
    click(1);
    EXPECT_EQ(w->scrow, 1);
    EXPECT_EQ(w->old_sequence, 1);
    EXPECT_TRUE(w->params()->isVisible());
    click(-1); // items shown: they stay, and no step is the one last clicked
    EXPECT_EQ(w->scrow, -1);
    EXPECT_EQ(w->old_sequence, 1);
    EXPECT_TRUE(w->params()->isVisible());
    w->PushButton8_Action();
    w->PushButton7_Action();
    EXPECT_EQ(w->seq_name, (QStringList{"new", "save"})) << "no step moves";
    EXPECT_FALSE(w->modify_script()->isEnabled());
}

// "Modify Params" writes a row whose parameter reads "Info" (in any letter case) as its
// value alone, in a tool step as in a "wait" step.
TEST_F(ScriptWindow, ModifyParamsWritesAnInfoRowAsItsValueAlone)
{
    struct info_case {
        QString line;
        QString written;
    };
    const std::vector<info_case> cases = {
        {"Info~note|a~1|", "note|a~1|~"},
        {"a~1|INFO~two words", "a~1|two words"},
        {"b~2|info~x|", "b~2|x|~"},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        write_script("i" + QString::number(i), {"add_text", cases[i].line});
    auto* w = open_window();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].line.toStdString());
        choose(w, "i" + QString::number(i));
        if (w->old_sequence == 0)
            w->sequence_CellClick(0, 0); // the row whose items were shown: this click hides them
        w->sequence_CellClick(0, 0);
        w->params_CellTextChange(0, 1);
        w->mod_params()->push();
        EXPECT_EQ(w->seq_params[0], cases[i].written);
    }
}

// "Modify Existing Script" loads the rewritten script again: the description shows, and
// the list of a step's items stays as it was beneath it.
TEST_F(ScriptWindow, ModifyReloadsTheScriptAndLeavesTheItemListAsItWas)
{
    write_script("p", {"add_text", "a~1|"});
    auto* w = open_window();
    choose(w, "p");
    w->sequence_CellClick(0, 0);
    w->params()->set_cell(0, 1, "2");
    w->params_CellTextChange(0, 1);
    w->mod_params()->push();
    answers.yes_no_answers.push_back(true);
    w->modify_script()->push();
    EXPECT_EQ(read_text(script::script_path("p")), "add_text\r\na~2|~\r\n");
    EXPECT_TRUE(w->description()->isVisible());
    EXPECT_TRUE(w->params()->isVisible());
    EXPECT_EQ(rows(w->params(), 1), (QStringList{"2", ""}));
    w->scripts()->set_list_index(0); // "Select a Script": the emptied item list is left in view
    EXPECT_FALSE(w->description()->isVisible());
    EXPECT_TRUE(w->params()->isVisible());
    EXPECT_EQ(w->params()->row_count(), 0);
}

// "Continue with" goes in as typed, blanks too; a name that would reach outside the
// scripts folder or break the step's line is refused.
TEST_F(ScriptWindow, ModifyTakesTheContinueNameAsTypedUnlessItIsUnsafe)
{
    write_script("m", {"save"});
    auto* w = open_window();
    choose(w, "m");
    w->c_script()->set_text("a|b");
    w->no_files()->set_text("2");
    answers.yes_no_answers.push_back(true);
    w->modify_script_Action();
    EXPECT_EQ(answers.messages(), QStringList{"A script name cannot hold the character \"|\"."});
    EXPECT_EQ(read_text(script::script_path("m")), "save\r\n");

    w->c_script()->set_text("  ");
    answers.yes_no_answers.push_back(true);
    w->modify_script_Action();
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(read_text(script::script_path("m")), "save\r\ncontinue\r\n  |2\r\n");
}

TEST_F(ScriptWindow, EscapeRemovesTheSelectedStepAndHelpClosesWithTheWindow)
{
    write_script("k", {"new", "save"});
    auto* w = open_window();
    choose(w, "k");
    w->sequence()->set_list_index(1);
    const auto shortcuts = w->frame()->findChildren<QShortcut*>();
    ASSERT_EQ(shortcuts.size(), 1);
    EXPECT_EQ(shortcuts[0]->key(), QKeySequence(Qt::Key_Escape));
    emit shortcuts[0]->activated();
    EXPECT_EQ(w->seq_name, QStringList{"new"});
    EXPECT_TRUE(w->modify_script()->isEnabled());
    EXPECT_EQ(w->sequence()->list_index(), -1) << "no other step is chosen";
    emit shortcuts[0]->activated();
    EXPECT_EQ(w->seq_name, QStringList{"new"}) << "a second Escape removes nothing";

    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = dialogs::open_help_window("help_script") != nullptr;
        w->close();
    });
    w->help_button_Action();
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialogs::open_help_window("help_script"), nullptr) << "closing the window closed its help";
}

TEST_F(ScriptWindow, FileListButtonsFollowTheCurrentRowAndVariablesEditInTheDialog)
{
    write_script("v", {"add_text", "tag~{size}|"});
    auto* w = open_window();
    choose(w, "v");
    answers.open_answers.push_back({file("a.pdf"), file("b.pdf"), file("c.pdf")});
    w->PushButton4()->push();
    EXPECT_EQ(answers.calls()[0].request.title, "Select PDF files to combine");
    EXPECT_EQ(w->crow, 2);
    w->PushButton3()->push(); // down from the last row: nothing
    w->PushButton2()->push();
    EXPECT_EQ(rows(w->file_list()), (QStringList{"a.pdf", "c.pdf", "b.pdf"}));
    EXPECT_EQ(w->crow, 1);
    w->file_list_CellClick(0, 0);
    w->PushButton1()->push();
    EXPECT_EQ(rows(w->file_list()), (QStringList{"c.pdf", "b.pdf"}));
    EXPECT_EQ(rows(w->file_list(), 1), (QStringList{file("c.pdf"), file("b.pdf")}));
    w->PushButton1()->push();
    w->PushButton1()->push();
    EXPECT_EQ(w->crow, -1);
    w->PushButton1()->push(); // nothing left: nothing happens
    w->PushButton2()->push();
    EXPECT_EQ(w->execute_button()->text(), "Execute Script");
    EXPECT_FALSE(w->execute_button()->isEnabled());

    answers.modal_actions.push_back([](ui::window& d) {
        auto& dialog = dynamic_cast<dialogs::get_input&>(d);
        dialog.TextArea1()->set_text("repeat(A4,2)");
        dialog.PushButton1()->push();
    });
    w->var_list_CellClick(0, 0);
    EXPECT_EQ(w->var_list()->cell(0, 1), "repeat(A4,2)");
    answers.modal_actions.push_back([](ui::window& d) { dynamic_cast<dialogs::get_input&>(d).PushButton2()->push(); });
    w->var_list_CellClick(0, 0);
    EXPECT_EQ(w->var_list()->cell(0, 1), "repeat(A4,2)") << "CANCEL keeps the value";
}

// Execute is enabled only while the file list has rows, whatever the chosen script's
// first step: one that begins by waiting for the user or by making blank PDF files too.
TEST_F(ScriptWindow, ExecuteIsEnabledOnlyWhileTheListHasRowsWhateverTheFirstStep)
{
    write_script("waits", {"wait", "check it", "add_text", "tag~w|"});
    write_script("blanks", {"blank_pdf", "pages~2|"});
    write_script("tags", {"add_text", "tag~t|"});
    auto* w = open_window();
    for (const char* name : {"waits", "blanks", "tags"}) {
        SCOPED_TRACE(name);
        choose(w, name);
        w->PushButton5()->push();
        EXPECT_FALSE(w->execute_button()->isEnabled()) << "no rows";
        EXPECT_EQ(w->execute_button()->text(), "Execute Script");
        w->file_list_DropObject({file("a.pdf")});
        EXPECT_TRUE(w->execute_button()->isEnabled());
        w->PushButton1()->push();
        EXPECT_FALSE(w->execute_button()->isEnabled()) << "the last row removed";
    }
}

// Loading a script again from its file (Modify Existing Script, answered either way) enables
// Execute for a script that begins by waiting for the user or by making blank PDF files,
// which can run without input files; the next change of the file list or of the count sets
// it by the rows again.
TEST_F(ScriptWindow, AScriptLoadedAgainThatBeginsByWaitingOrMakingBlanksCanBeExecutedWithoutFiles)
{
    write_script("waits", {"wait", "check it", "add_text", "tag~w|"});
    write_script("blanks", {"blank_pdf", "pages~2|"});
    write_script("tags", {"add_text", "tag~t|"});
    auto* w = open_window();
    for (const bool yes : {true, false}) {
        for (const char* name : {"waits", "blanks", "tags"}) {
            SCOPED_TRACE(std::string(name) + (yes ? ", Yes" : ", No"));
            choose(w, name);
            ASSERT_FALSE(w->execute_button()->isEnabled());
            answers.yes_no_answers.push_back(yes);
            w->modify_script_Action();
            const bool runs_without_files = std::string(name) != "tags";
            EXPECT_EQ(w->execute_button()->isEnabled(), runs_without_files);
            EXPECT_EQ(w->execute_button()->text(), "Execute Script");
            w->no_files()->set_text("2");
            EXPECT_FALSE(w->execute_button()->isEnabled()) << "the count changed, the list has no rows";
        }
    }
}

class HotFolders : public ScriptWindow {
protected:
    void SetUp() override
    {
        ScriptWindow::SetUp();
        const auto p = script::hot_folder_paths::on_desktop();
        for (const QString& f : {p.hot_input, p.hot_temp, p.hot_output, p.hot_ok})
            QDir().mkpath(f);
        paths = p;
    }
    static constexpr qint64 quiet = script::hot_folder_cycle::quiet_period_ms;
    /// A PDF as far as the cycle looks: its header and its end-of-file marker.
    static constexpr const char* whole_pdf = "%PDF-1.4\n%%EOF\n";
    static void put(const QString& path, const QByteArray& bytes = whole_pdf)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static void append(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(bytes);
    }
    static QStringList entries(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    static QStringList everything(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QByteArray bytes_of(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    /// A cycle on the test's clock, which only moves when the test moves it.
    script::hot_folder_cycle cycle_on_test_clock()
    {
        return script::hot_folder_cycle(paths, [this] { return now; });
    }
    /// The window's cycle on a clock that moves a second at each tick.
    void tick_by_seconds(script::script_window* w)
    {
        w->hot = script::hot_folder_cycle(paths, [this] { return now += 1000; });
    }
    /// A window with the script "hot" (its one step tags each file "done") chosen, its
    /// cycle ticking a second at a time, its timers fast.
    script::script_window* window_with_hot_script()
    {
        write_script("hot", {"add_text", "tag~done|"});
        auto* w = open_window();
        choose(w, "hot");
        tick_by_seconds(w);
        ui::timer::time_scale = 0.02;
        return w;
    }
    QStringList log_lines(const script::hot_folder_cycle& cycle) const
    {
        return read_text(cycle.log_path()).split("\r\n", Qt::SkipEmptyParts);
    }
    /// The start window as the program opens it, its engine started, the preferences as
    /// saved (closing asks nothing about them); null when it did not start.
    QPointer<start::main_menu> started_program()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QDir().mkpath(root() + "/data/Vexa PDF PRO");
        put(root() + "/data/Vexa PDF PRO/pref.txt", "");
        QPointer<start::main_menu> start_window = start::main_menu_instance();
        if (!start_window || !start_window->is_open() || !wait_until([&] { return start_window->engine_ready(); }))
            return nullptr;
        return start_window;
    }
    /// The SCRIPTS window as the start window opens it, `script` chosen, its cycle's clock
    /// a second on at each tick and the ticks shortened.
    script_window* scripts_window_on(const QString& script)
    {
        auto* w = script::script_instance();
        keep(w);
        core::open_windows << "script";
        choose(w, script);
        tick_by_seconds(w);
        ui::timer::time_scale = 0.02;
        return w;
    }
    /// Drops job.pdf and next.pdf in the hot folder, starts the SCRIPTS window `w` on it
    /// and waits for a QUIT answered Yes to close the program. Then checks what that QUIT
    /// leaves: it was asked of the user once, the windows are closed, `finished` came out
    /// of the file at work, the next file was not taken and nothing was logged.
    void expect_quit_closes_after_the_file(script_window* w, const QPointer<start::main_menu>& start_window,
                                           const QString& finished)
    {
        QPointer<script::script_window> scripts = w;
        const QString log = w->hot.log_path();
        put(paths.hot_input + "/job.pdf");
        put(paths.hot_input + "/next.pdf");
        w->PushButton10()->push();
        const bool closed = wait_until([&] { return !start_window || start_window->is_closed(); });
        script::tool_step_opened = {};
        ASSERT_TRUE(closed);
        EXPECT_EQ(answers.texts("yes_no"),
                  QStringList{"There are Open Windows. Do you wish to close them and logout?"});
        EXPECT_TRUE(!scripts || scripts->is_closed());
        EXPECT_EQ(entries(paths.hot_output), QStringList{finished}) << "the file at work was finished";
        EXPECT_EQ(entries(paths.hot_input), QStringList{"next.pdf"}) << "no file was taken after QUIT";
        EXPECT_FALSE(QFile::exists(log)) << read_text(log).toStdString();
    }
    script::hot_folder_paths paths;
    qint64 now = 0;
};

TEST_F(HotFolders, AFileDroppedInComesOutProcessedWithItsOriginalKept)
{
    write_script("hot", {"add_text", "tag~done|"});
    EXPECT_TRUE(paths.hot_input.startsWith(root() + "/home/Desktop/hot folders/")) << paths.hot_input.toStdString();
    auto* w = open_window();
    choose(w, "hot");
    tick_by_seconds(w);
    put(paths.hot_input + "/job.pdf");
    put(paths.hot_output + "/job_done.pdf", "older result");
    w->PushButton10()->push();
    EXPECT_EQ(w->PushButton10()->text(), "Disable Hot Folders");
    ui::timer::time_scale = 0.02;
    ASSERT_TRUE(
        wait_until([&] { return !entries(paths.hot_ok).isEmpty() && entries(paths.hot_input).isEmpty() && !w->running(); }));
    EXPECT_EQ(entries(paths.hot_ok), QStringList{"job.pdf"});
    EXPECT_EQ(entries(paths.hot_output), (QStringList{"job_done (2).pdf", "job_done.pdf"})) << "the older result is kept";
    EXPECT_EQ(read_text(paths.hot_output + "/job_done.pdf"), "older result");
    EXPECT_TRUE(everything(paths.hot_temp).isEmpty());
    EXPECT_TRUE(w->file_list()->row_count() == 0) << "the user's file list is not used";
    w->PushButton10()->push();
    EXPECT_EQ(w->PushButton10()->text(), "Enable Hot Folders");
    EXPECT_EQ(w->check_input()->mode(), ui::timer_mode::off);
}

// Polling is off while a cycle runs. A press of the button then turns it on again, its
// caption staying "Disable Hot Folders"; a second press turns it off. Whatever was
// pressed, polling is on when the cycle ends, and the button says so.
TEST_F(HotFolders, PollingPausesDuringACycleAndGoesOnAfterIt)
{
    struct press_case {
        int presses;
        ui::timer_mode mode_after_presses;
        QString caption_after_presses;
    };
    const std::vector<press_case> cases = {
        {0, ui::timer_mode::off, "Disable Hot Folders"},
        {1, ui::timer_mode::repeating, "Disable Hot Folders"},
        {2, ui::timer_mode::off, "Enable Hot Folders"},
    };
    write_script("hot", {"add_text", "tag~done|"});
    auto* w = open_window();
    choose(w, "hot");
    tick_by_seconds(w);
    ui::timer::time_scale = 0.02;
    w->PushButton10()->push();
    for (const press_case& c : cases) {
        SCOPED_TRACE(c.presses);
        ui::timer_mode during = ui::timer_mode::repeating, after_presses = ui::timer_mode::repeating;
        QString caption_after_presses;
        script::tool_step_opened = [&](toolkit::tool_window&) {
            during = w->check_input()->mode();
            for (int i = 0; i < c.presses; ++i)
                w->PushButton10()->push();
            caption_after_presses = w->PushButton10()->text();
            after_presses = w->check_input()->mode();
        };
        const QString name = "job" + QString::number(c.presses);
        put(paths.hot_input + "/" + name + ".pdf");
        const bool done = wait_until([&] { return entries(paths.hot_output).contains(name + "_done.pdf") && !w->running(); });
        script::tool_step_opened = {};
        ASSERT_TRUE(done);
        EXPECT_EQ(during, ui::timer_mode::off) << "no tick while the cycle runs";
        EXPECT_EQ(after_presses, c.mode_after_presses);
        EXPECT_EQ(caption_after_presses, c.caption_after_presses);
        EXPECT_EQ(w->check_input()->mode(), ui::timer_mode::repeating);
        EXPECT_EQ(w->PushButton10()->text(), "Disable Hot Folders");
    }
    w->PushButton10()->push();
    EXPECT_EQ(w->check_input()->mode(), ui::timer_mode::off);
    EXPECT_EQ(w->PushButton10()->text(), "Enable Hot Folders");
}

// Choosing "Select a Script" (or typing the name of a new script, which chooses it) leaves
// the script file as it was: the files that come in go on to the script chosen last.
TEST_F(HotFolders, FilesGoOnToTheScriptChosenLastWhenTheMenuShowsNone)
{
    auto* w = window_with_hot_script();
    w->PushButton10()->push();
    for (const auto& [how, leave_the_script] :
         std::vector<std::pair<QString, std::function<void()>>>{
             {"first row chosen", [w] { w->scripts()->set_list_index(0); }},
             {"a new name typed", [w] { w->new_script()->set_text("next"); }}}) {
        SCOPED_TRACE(how.toStdString());
        choose(w, "hot");
        leave_the_script();
        ASSERT_EQ(w->scripts()->list_index(), 0);
        const QString name = "job " + how;
        put(paths.hot_input + "/" + name + ".pdf");
        EXPECT_TRUE(wait_until([&] { return entries(paths.hot_output).contains(name + "_done.pdf") && !w->running(); }))
            << entries(paths.hot_input).join(", ").toStdString();
        EXPECT_EQ(w->PushButton10()->text(), "Disable Hot Folders");
    }
    w->PushButton10()->push();
}

// While a cycle runs its file is the last row of the file list, beside the user's own
// rows, which it neither runs nor removes; the row goes when the file is done.
TEST_F(HotFolders, TheFileAtWorkIsListedWhileItsCycleRuns)
{
    write_script("hot", {"add_text", "tag~done|"});
    auto* w = open_window();
    choose(w, "hot");
    const QStringList mine = inputs({"mine.pdf"});
    w->file_list_DropObject(mine);
    tick_by_seconds(w);
    ui::timer::time_scale = 0.02;
    QStringList names, paths_listed;
    QString caption;
    script::tool_step_opened = [&](toolkit::tool_window&) {
        names = rows(w->file_list());
        paths_listed = rows(w->file_list(), 1);
        caption = w->execute_button()->text();
    };
    put(paths.hot_input + "/job.pdf");
    w->PushButton10()->push();
    const bool done = wait_until([&] { return !entries(paths.hot_output).isEmpty() && !w->running(); });
    script::tool_step_opened = {};
    w->PushButton10()->push();
    ASSERT_TRUE(done);
    EXPECT_EQ(names, (QStringList{"mine.pdf", "job.pdf"}));
    ASSERT_EQ(paths_listed.size(), 2);
    EXPECT_TRUE(paths_listed[1].startsWith(paths.hot_temp + "/")) << paths_listed[1].toStdString();
    EXPECT_TRUE(paths_listed[1].endsWith("/job.pdf")) << paths_listed[1].toStdString();
    EXPECT_EQ(caption, "Execute Script - 2 Files, 1 file at a time.");
    EXPECT_EQ(rows(w->file_list(), 1), mine);
    EXPECT_EQ(entries(paths.hot_output), QStringList{"job_done.pdf"});
    EXPECT_EQ(script_test::tag_tool::runs().size(), 1u) << "only the file taken is run";
}

TEST_F(HotFolders, AFailedRunKeepsTheOriginalAndLeavesNoResult)
{
    auto cycle = cycle_on_test_clock();
    put(paths.hot_temp + "/.keep");
    put(paths.hot_input + "/bad.pdf");
    auto run = [&](const QString& f) {
        put(f + ".part");
        return script::hot_run_result{false, {f + ".part"}};
    };
    cycle.tick(run);
    now += quiet;
    EXPECT_TRUE(cycle.tick(run));
    EXPECT_EQ(entries(paths.hot_ok), QStringList{"bad.pdf"});
    EXPECT_TRUE(entries(paths.hot_output).isEmpty());
    EXPECT_EQ(everything(paths.hot_temp), QStringList{".keep"}) << "only what the cycle put there is removed";
    now += quiet;
    EXPECT_FALSE(cycle.tick(run)) << "nothing is taken twice";
}

TEST_F(HotFolders, AGrowingFileWaitsAndAMissingFolderIsToldOnce)
{
    auto cycle = cycle_on_test_clock();
    int runs = 0;
    auto run = [&](const QString& f) {
        ++runs;
        return script::hot_run_result{true, {f}};
    };
    put(paths.hot_input + "/a.pdf", "%PDF-1.4\n1\n%%EOF\n");
    EXPECT_FALSE(cycle.tick(run)) << "first seen";
    now += quiet - 1;
    put(paths.hot_input + "/a.pdf", "%PDF-1.4\n12\n%%EOF\n");
    EXPECT_FALSE(cycle.tick(run)) << "still growing";
    now += quiet - 1;
    EXPECT_FALSE(cycle.tick(run)) << "not yet still for the quiet period";
    now += 1;
    EXPECT_TRUE(cycle.tick(run));
    EXPECT_EQ(entries(paths.hot_output), QStringList{"a.pdf"}) << "a script with no output passes the file itself";

    QDir(paths.hot_ok).removeRecursively(); // copies cannot be made now
    put(paths.hot_input + "/b.pdf");
    cycle.tick(run);
    for (int i = 0; i < 3; ++i) {
        now += quiet;
        EXPECT_FALSE(cycle.tick(run));
    }
    EXPECT_EQ(answers.messages(), QStringList{"Hot folder not found: " + paths.hot_ok});
    EXPECT_EQ(runs, 1);
    QDir().mkpath(paths.hot_ok);
    cycle.tick(run);
    now += quiet;
    cycle.tick(run);
    EXPECT_EQ(runs, 2) << "taken once the folder is back";
    EXPECT_EQ(entries(paths.hot_ok), QStringList{"b.pdf"});
}

TEST_F(ScriptWindow, ExecuteEndsWithoutAWordOfItsOwn)
{
    write_script("tag", {"add_text", "tag~T|"});
    write_script("look", {"info", "looked"});
    auto* w = open_window();
    choose(w, "tag");
    w->file_list_DropObject(inputs({"a.pdf", "b.pdf"}));
    w->execute_button()->push();
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join(" / ").toStdString();
    EXPECT_TRUE(QFileInfo::exists(file("a_T.pdf")) && QFileInfo::exists(file("b_T.pdf"))) << "the run went through";

    // Only the script's own steps speak.
    choose(w, "look");
    w->execute_button()->push();
    EXPECT_EQ(answers.messages().last(), "looked");
    EXPECT_FALSE(answers.messages().contains("Script look finished: no file was written."));
}

TEST_F(ScriptWindow, TheFileListAndExecuteReadCleanly)
{
    write_script("tag", {"add_text", "tag~T|"});
    auto* w = open_window();
    choose(w, "tag");
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QString("file %1 of the job.pdf").arg(i);
    w->file_list_DropObject(inputs(names));
    w->no_files()->set_text("10");
    ASSERT_EQ(w->execute_button()->text(), "Execute Script - 12 Files, 10 files at a time.");
    // The caption keeps a margin on both sides of the button.
    const int caption = w->execute_button()->fontMetrics().horizontalAdvance(w->execute_button()->text());
    EXPECT_LE(caption + 2 * 8, w->execute_button()->width());
    EXPECT_EQ(w->file_list()->horizontalHeaderItem(0)->text(), "Files to Process");
    EXPECT_GE(w->file_list()->columnWidth(0), w->file_list()->fontMetrics().horizontalAdvance("Files to Process") + 8);
    vexa_test::save_screenshot(w->frame(), "scripts_file_list");
}

TEST_F(ScriptWindow, ExportOffersTheTextFileType)
{
    write_script("orig", {"add_text", "tag~a|"});
    auto* w = open_window();
    choose(w, "orig");
    answers.save_answers.push_back({});
    w->write_script()->push();
    ASSERT_FALSE(answers.calls().empty());
    EXPECT_EQ(answers.calls().back().kind, "save");
    EXPECT_EQ(ui::dialog_filter(answers.calls().back().request.types),
              ui::dialog_filter(core::dialog_types(core::text_file_type().name)));
}

// A cycle shows nothing modal: what the run would have told or asked goes into
// "hot_log.txt" beside the folders, one line for the file, and the next file is
// taken on the next tick.
TEST_F(HotFolders, AFailedRunIsLoggedWithoutAMessageBoxAndTheCycleGoesOn)
{
    auto cycle = cycle_on_test_clock();
    put(paths.hot_input + "/bad.pdf");
    put(paths.hot_ok + "/bad.pdf", "an older copy");
    int runs = 0;
    auto run = [&](const QString& f) {
        ++runs;
        if (QFileInfo(f).fileName() == "bad.pdf") {
            ui::message("Unable to open bad.pdf\rit is not a PDF.");
            ui::ask_yes_no("Replace it?");
            return script::hot_run_result{false, {}};
        }
        ui::message("Step 2 (gang) was skipped: the tool \"gang\" is not available.");
        return script::hot_run_result{true, {f}};
    };
    cycle.tick(run);
    now += quiet;
    EXPECT_TRUE(cycle.tick(run));
    put(paths.hot_input + "/good.pdf");
    cycle.tick(run);
    now += quiet;
    EXPECT_TRUE(cycle.tick(run)) << "the cycle goes on after a failure";
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(answers.calls().empty()) << "nothing modal was shown";
    EXPECT_EQ(entries(paths.hot_output), QStringList{"good.pdf"});
    EXPECT_EQ(entries(paths.hot_ok), (QStringList{"bad (2).pdf", "bad.pdf", "good.pdf"}));

    const QString log = read_text(cycle.log_path());
    EXPECT_EQ(QFileInfo(cycle.log_path()).dir().dirName(), "hot folders");
    const QStringList lines = log.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << log.toStdString();
    EXPECT_TRUE(lines[1].endsWith("\tgood.pdf\tProcessed. Step 2 (gang) was skipped: the tool \"gang\" is not "
                                  "available."))
        << lines[1].toStdString();
    const QStringList fields = lines[0].split('\t');
    ASSERT_EQ(fields.size(), 3) << log.toStdString();
    EXPECT_TRUE(QDateTime::fromString(fields[0], Qt::ISODate).isValid()) << fields[0].toStdString();
    EXPECT_EQ(fields[1], "bad.pdf");
    EXPECT_EQ(fields[2], "Unable to open bad.pdf it is not a PDF. / Replace it? No No result was made; the file is "
                         "kept in hot1_ok as bad (2).pdf.");
}

// A PDF TO JPEG step over a file whose page is written without an image that could not be
// drawn: the picture is made and the page is told in the log, as a box would tell it.
TEST_F(HotFolders, APageConvertedInPartIsToldInTheLog)
{
    register_all_tools();
    write_script("hot", {"pdf_jpeg", "pg_no~|jpeg_res~36|cspace~0|folder_choice~0|"});
    auto* w = open_window();
    choose(w, "hot");
    tick_by_seconds(w);
    put(paths.hot_input + "/wide.pdf",
        QByteArray::fromStdString(vexa_test::lossy_page(vexa_test::lossy_content::oversized_image)));
    w->PushButton10()->push();
    ui::timer::time_scale = 0.02;
    const QString log = script::hot_folder_cycle(paths).log_path();
    ASSERT_TRUE(wait_until([&] { return QFile::exists(log) && entries(paths.hot_input).isEmpty() && !w->running(); }));
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();
    EXPECT_NE(read_text(log).indexOf("\twide.pdf\t"), -1) << read_text(log).toStdString();
    EXPECT_NE(read_text(log).indexOf("Page 1 was converted in part, without what could not be drawn: an image of "
                                     "70000 x 1 pixels is larger than can be drawn (at most 65536 pixels a side)."),
              -1)
        << read_text(log).toStdString();
    w->PushButton10()->push();
}

// Through the window: a tool that cannot process a file and Execute's summary of
// the failure show no box while the hot folders run.
TEST_F(HotFolders, TheWindowsCycleShowsNoMessageBoxForAFailedFile)
{
    write_script("hot", {"add_text", "tag~done|"});
    auto* w = open_window();
    choose(w, "hot");
    tick_by_seconds(w);
    put(paths.hot_input + "/bad.pdf");
    w->PushButton10()->push();
    ui::timer::time_scale = 0.02;
    const QString log = script::hot_folder_cycle(paths).log_path();
    ASSERT_TRUE(wait_until([&] { return QFile::exists(log) && entries(paths.hot_input).isEmpty() && !w->running(); }));
    put(paths.hot_input + "/next.pdf");
    ASSERT_TRUE(wait_until([&] { return entries(paths.hot_output) == QStringList{"next_done.pdf"} && !w->running(); }));
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();
    EXPECT_NE(read_text(log).indexOf("\tbad.pdf\tStep 1 (add_text) could not process bad.pdf"), -1)
        << read_text(log).toStdString();
    EXPECT_EQ(w->check_input()->mode(), ui::timer_mode::repeating);
    w->PushButton10()->push();
}

// A warning of a step in a hot folder's cycle is written to the log, with no box; the
// file is processed.
TEST_F(HotFolders, AWarningOfAStepIsLoggedAndTheFileProcessed)
{
    write_script("hot", {"add_text", "tag~done|"});
    auto* w = open_window();
    choose(w, "hot");
    tick_by_seconds(w);
    put(paths.hot_input + "/warn.pdf");
    w->PushButton10()->push();
    ui::timer::time_scale = 0.02;
    ASSERT_TRUE(wait_until([&] { return entries(paths.hot_output) == QStringList{"warn_done.pdf"} && !w->running(); }));
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();
    const QString log = script::hot_folder_cycle(paths).log_path();
    EXPECT_NE(read_text(log).indexOf("\twarn.pdf\tProcessed. Step 1 (add_text), warn.pdf: warn.pdf was tagged with a "
                                     "warning.\r\n"),
              -1)
        << read_text(log).toStdString();
    w->PushButton10()->push();
}

// A tool word with no record line after it runs with its window's opening settings, and a
// script of no step hands the file on as it is: both are processed, and what happened is in
// the log.
TEST_F(HotFolders, AStepWithoutItsRecordLineAndAScriptOfNoStepProcessTheFileAndAreLogged)
{
    struct no_record_case {
        const char* script;
        QStringList lines;
        const char* input;
        const char* result;
        QString logged;
    };
    const no_record_case cases[] = {
        {"last_word", {"add_text"}, "last.pdf", "last_t.pdf",
         "Processed. Step 1 (add_text) has no record line: the file ends after its word, so the tool ran with the "
         "settings its window sets up on opening."},
        {"empty", {}, "none.pdf", "none.pdf",
         "Processed. The script \"empty\" holds no steps: nothing was done to the files."},
        {"described", {"Description~nothing to do"}, "told.pdf", "told.pdf",
         "Processed. The script \"described\" holds no steps: nothing was done to the files."},
    };
    for (const no_record_case& c : cases)
        write_script(c.script, c.lines);
    auto* w = open_window();
    tick_by_seconds(w);
    ui::timer::time_scale = 0.02;
    for (const no_record_case& c : cases) {
        SCOPED_TRACE(c.script);
        choose(w, c.script);
        put(paths.hot_input + "/" + c.input);
        w->PushButton10()->push();
        ASSERT_TRUE(wait_until([&] { return entries(paths.hot_output).contains(c.result) && !w->running(); }));
        w->PushButton10()->push();
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();
        EXPECT_TRUE(entries(paths.hot_ok).contains(c.input));
        const QString log = read_text(w->hot.log_path());
        EXPECT_NE(log.indexOf("\t" + QString(c.input) + "\t" + c.logged + "\r\n"), -1) << log.toStdString();
    }
}

// A page tool whose page list chooses none of the file's pages writes the file as it is:
// the file is processed and the warning is in the log.
TEST_F(HotFolders, APageListOfNoPageIsProcessedAndItsWarningLogged)
{
    register_all_tools();
    write_script("turn", {"rotate", "rotate_flip~1,0|rot~0|sides~0,0,0,1,0,0|ex_pages~99|"});
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.276 841.89] >>";
    const std::string two_pages = vexa_test::classic_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", page, page});
    auto* w = open_window();
    choose(w, "turn");
    tick_by_seconds(w);
    ui::timer::time_scale = 0.02;
    put(paths.hot_input + "/job.pdf", QByteArray::fromStdString(two_pages));
    w->PushButton10()->push();
    ASSERT_TRUE(wait_until([&] { return !entries(paths.hot_output).isEmpty() && !w->running(); }));
    EXPECT_EQ(entries(paths.hot_output), QStringList{"job_rotated.pdf"});
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();
    const QString log = script::hot_folder_cycle(paths).log_path();
    EXPECT_NE(read_text(log).indexOf("\tjob.pdf\tProcessed. Step 1 (rotate), job.pdf: The page list \"99\" selects no "
                                     "page of job.pdf, which has 2 pages: no page is rotated.\r\n"),
              -1)
        << read_text(log).toStdString();
    w->PushButton10()->push();
}

// Every file a step writes from the file goes on to the next step and comes out in
// hot1_out: the parts of a split, each turned by the step after it.
TEST_F(HotFolders, EveryFileAStepWritesFromTheFileComesOut)
{
    register_all_tools();
    write_script("parts", {"page", "even_odd~0,0,0,0,0,0,1,0,0|ex_pages~1|back~0|last_page~0|inter_pages~1|", "rotate",
                           "rotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|"});
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.276 841.89] >>";
    const std::string two_pages = vexa_test::classic_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", page, page});
    auto* w = open_window();
    choose(w, "parts");
    tick_by_seconds(w);
    ui::timer::time_scale = 0.02;
    put(paths.hot_input + "/job.pdf", QByteArray::fromStdString(two_pages));
    w->PushButton10()->push();
    ASSERT_TRUE(wait_until([&] { return !entries(paths.hot_output).isEmpty() && !w->running(); }));
    EXPECT_EQ(entries(paths.hot_output), (QStringList{"job_1-1_rotated.pdf", "job_2-2_rotated.pdf"}));
    EXPECT_TRUE(everything(paths.hot_temp).isEmpty());
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();
    w->PushButton10()->push();
}

// The marks tool's batch file is a result of the file as its marked file is: both come out
// in hot1_out, and nothing is left in the work folder.
TEST_F(HotFolders, TheBatchFileOfTheMarksComesOutWithTheMarkedFile)
{
    register_all_tools();
    write_script("marks", {"opa_marks",
                           "opa_cnc~1|opa_dia~4|top_margin~13.5|side_margin~3|white~2|opa_color~0|opa_value~0 0 0 1|"
                           "bar_code~1|sheet_width~210|sheet_height~297|batch_string~B|batch_no~1|"
                           "bar_box~X mm^207^200.5^Y mm^20^13.5^Width^15^15^Height^4^4^Align^Left^Right^Rotate^90^0"});
    const std::string content = "1 0 0 rg 200 300 100 100 re f";
    const std::string a4 = vexa_test::classic_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.276 841.89] /Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"});
    auto* w = open_window();
    choose(w, "marks");
    tick_by_seconds(w);
    ui::timer::time_scale = 0.02;
    put(paths.hot_input + "/job.pdf", QByteArray::fromStdString(a4));
    w->PushButton10()->push();
    ASSERT_TRUE(wait_until([&] { return !entries(paths.hot_output).isEmpty() && !w->running(); }));
    EXPECT_EQ(entries(paths.hot_output), (QStringList{"job_csv.csv", "job_opa.pdf"}));
    EXPECT_EQ(read_text(paths.hot_output + "/job_csv.csv"), "ScodixPage,ScodixBarcode\r\n1,B1");
    EXPECT_TRUE(everything(paths.hot_temp).isEmpty());
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();
    w->PushButton10()->push();
}

// A file whose name is not valid UTF-8 cannot be taken; the log says why, once.
TEST_F(HotFolders, AFileNameThatIsNotUtf8IsLoggedOnce)
{
    auto cycle = cycle_on_test_clock();
    const QByteArray raw = QFile::encodeName(paths.hot_input) + "/caf\xe9.pdf";
    {
        std::ofstream(raw.toStdString(), std::ios::binary) << "%PDF-1.4\n";
    }
    auto run = [](const QString& f) { return script::hot_run_result{true, {f}}; };
    for (int i = 0; i < 3; ++i)
        cycle.tick(run);
    const QStringList lines = read_text(cycle.log_path()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("\tcaf\uFFFD.pdf\tThe name is not valid UTF-8 text")) << lines[0].toStdString();
    EXPECT_TRUE(answers.calls().empty());
}


// A file copied in with pauses longer than a tick is left alone while the writer holds
// it open and until it has been still for the quiet period; what is processed is the
// whole file.
TEST_F(HotFolders, AFileStillBeingWrittenIsTakenOnlyWhenClosedAndQuiet)
{
    auto cycle = cycle_on_test_clock();
    QByteArray processed;
    auto run = [&](const QString& f) {
        processed = bytes_of(f);
        return script::hot_run_result{true, {f}};
    };
    QByteArray whole = "%PDF-1.4\n";
    for (int i = 0; i < 2000; ++i)
        whole += "1 0 obj << /Length 0 >> stream\nendstream endobj\n";
    whole += "%%EOF\n";
    const QString path = paths.hot_input + "/copying.pdf";
    {
        QFile writer(path);
        ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
        const qint64 chunk = whole.size() / 4;
        for (qint64 at = 0; at < whole.size(); at += chunk) {
            writer.write(whole.mid(at, chunk));
            writer.flush();
            for (int t = 0; t < 3; ++t) { // a stall of three quiet periods
                EXPECT_FALSE(cycle.tick(run)) << "taken while open for writing, at " << at;
                now += quiet;
            }
        }
        EXPECT_EQ(QFileInfo(path).size(), whole.size());
        EXPECT_TRUE(script::held_open_for_writing({path}).contains(path));
    }
    EXPECT_TRUE(script::held_open_for_writing({path}).isEmpty());
    EXPECT_FALSE(cycle.tick(run)) << "closed just now: the quiet period starts again";
    now += quiet;
    EXPECT_TRUE(cycle.tick(run));
    EXPECT_EQ(processed, whole);
    EXPECT_EQ(bytes_of(paths.hot_ok + "/copying.pdf"), whole);
    EXPECT_EQ(bytes_of(paths.hot_output + "/copying.pdf"), whole);
}

// The memory a file's run freed is handed back when the file is done, whatever the run's
// end, and once more at the first tick after it that finds nothing to take; a tick that
// takes nothing otherwise does not.
TEST_F(HotFolders, EachFileDoneHandsTheFreedMemoryBack)
{
    auto cycle = cycle_on_test_clock();
    int handed_back = 0;
    ASSERT_TRUE(cycle.hand_back_memory) << "the program's cycle hands it back";
    cycle.hand_back_memory = [&] { ++handed_back; };
    auto run = [](const QString& f) { return script::hot_run_result{!f.contains("bad"), {f}}; };
    put(paths.hot_input + "/good.pdf");
    put(paths.hot_input + "/bad.pdf");
    EXPECT_FALSE(cycle.tick(run));
    EXPECT_EQ(handed_back, 0);
    now += quiet;
    EXPECT_TRUE(cycle.tick(run));
    EXPECT_TRUE(cycle.tick(run));
    EXPECT_EQ(handed_back, 2);
    EXPECT_FALSE(cycle.tick(run));
    EXPECT_EQ(handed_back, 3) << "the folders fell idle";
    EXPECT_FALSE(cycle.tick(run));
    EXPECT_EQ(handed_back, 3);
    EXPECT_EQ(entries(paths.hot_output), QStringList{"good.pdf"});
}

// Copying a file taken into hot1_ok ends by syncing it to the disk, seconds while the disk
// is busy: the event loop goes on meanwhile (the window repaints and answers), and no tick
// starts another file then. A copy that fails still leaves the file where it was.
TEST_F(HotFolders, TheCopyIntoHot1OkLeavesTheEventLoopRunning)
{
    auto cycle = cycle_on_test_clock();
    auto run = [](const QString& f) { return script::hot_run_result{true, {f}}; };
    put(paths.hot_input + "/job.pdf");
    put(paths.hot_input + "/next.pdf");
    EXPECT_FALSE(cycle.tick(run));
    now += quiet;

    std::atomic<bool> answered{false};
    bool off_the_window_thread = false, ticked_meanwhile = true;
    const auto default_copy = cycle.copy_file;
    cycle.copy_file = [&](const QString& from, const QString& to) {
        off_the_window_thread = QThread::currentThread() != qApp->thread();
        // Waits for the event loop to run the call posted before the tick.
        for (int i = 0; i < 500 && !answered; ++i)
            QThread::msleep(10);
        return answered && default_copy(from, to);
    };
    QTimer::singleShot(0, qApp, [&] {
        ticked_meanwhile = cycle.tick(run);
        answered = true;
    });
    EXPECT_TRUE(cycle.tick(run));
    EXPECT_TRUE(answered) << "the event loop ran while the file was copied";
    EXPECT_TRUE(off_the_window_thread);
    EXPECT_FALSE(ticked_meanwhile) << "no second file is taken while one is at work";
    EXPECT_EQ(entries(paths.hot_output), QStringList{"job.pdf"});
    EXPECT_EQ(entries(paths.hot_ok), QStringList{"job.pdf"});

    cycle.copy_file = [](const QString&, const QString&) { return false; };
    EXPECT_FALSE(cycle.tick(run));
    EXPECT_EQ(entries(paths.hot_input), QStringList{"next.pdf"}) << "a file that could not be copied stays";
    EXPECT_EQ(entries(paths.hot_ok), QStringList{"job.pdf"});
    EXPECT_NE(read_text(cycle.log_path()).indexOf("Unable to copy next.pdf into hot1_ok"), -1);
}

// A file opened only for reading is not being written.
TEST_F(HotFolders, AFileOpenForReadingIsNotHeld)
{
    const QString path = paths.hot_input + "/read.pdf";
    put(path);
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    EXPECT_TRUE(script::held_open_for_writing({path}).isEmpty());
    QFile writer(path);
    ASSERT_TRUE(writer.open(QIODevice::ReadWrite));
    EXPECT_EQ(script::held_open_for_writing({path, paths.hot_input + "/none.pdf"}), QSet<QString>{path});
}

// A PDF whose writer closed it between two parts (an incremental update after a
// pause) waits for its end; one that never ends as a PDF is taken after a bound, with a
// log line.
TEST_F(HotFolders, APdfThatDoesNotEndAsAPdfWaitsForItsEnd)
{
    auto cycle = cycle_on_test_clock();
    QStringList taken;
    auto run = [&](const QString& f) {
        taken << QString::fromLatin1(bytes_of(f));
        return script::hot_run_result{true, {f}};
    };
    put(paths.hot_input + "/update.pdf", "%PDF-1.4\nfirst revision\n%%EOF\n");
    cycle.tick(run);
    now += 3500;
    append(paths.hot_input + "/update.pdf", "the update, ");
    EXPECT_FALSE(cycle.tick(run)) << "changed within the quiet period";
    now += quiet;
    EXPECT_FALSE(cycle.tick(run)) << "the update has not ended yet";
    now += quiet;
    append(paths.hot_input + "/update.pdf", "ended\n%%EOF\n");
    EXPECT_FALSE(cycle.tick(run));
    now += quiet;
    EXPECT_TRUE(cycle.tick(run));
    EXPECT_EQ(taken, QStringList{"%PDF-1.4\nfirst revision\n%%EOF\nthe update, ended\n%%EOF\n"});
    EXPECT_FALSE(QFile::exists(cycle.log_path()));

    put(paths.hot_input + "/cut.pdf", "%PDF-1.4\ncut short");
    cycle.tick(run);
    now += script::hot_folder_cycle::incomplete_wait_ms - 1;
    EXPECT_FALSE(cycle.tick(run));
    now += 1;
    EXPECT_TRUE(cycle.tick(run)) << "taken as it is after the bound";
    const QStringList lines = log_lines(cycle);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("\tcut.pdf\tThe file does not end as a PDF does and has not changed for 2 "
                                  "minutes; it is taken as it is."))
        << lines[0].toStdString();

    // Seen next 59 seconds past the bound: still the two minutes that have passed.
    put(paths.hot_input + "/late.pdf", "%PDF-1.4\ncut short");
    cycle.tick(run);
    now += script::hot_folder_cycle::incomplete_wait_ms + 59000;
    EXPECT_TRUE(cycle.tick(run));
    const QStringList later = log_lines(cycle);
    ASSERT_EQ(later.size(), 2);
    EXPECT_TRUE(later[1].endsWith("\tlate.pdf\tThe file does not end as a PDF does and has not changed for 2 "
                                  "minutes; it is taken as it is."))
        << later[1].toStdString();
}

// A run whose result is gone when it ends has processed nothing: no result, no copy
// counted as done, and a log line.
TEST_F(HotFolders, ARunWhoseResultIsMissingIsNotCountedAsProcessed)
{
    auto cycle = cycle_on_test_clock();
    put(paths.hot_input + "/job.pdf");
    auto run = [&](const QString& f) { return script::hot_run_result{true, {f + "_gone.pdf"}}; };
    cycle.tick(run);
    now += quiet;
    EXPECT_TRUE(cycle.tick(run));
    EXPECT_TRUE(entries(paths.hot_output).isEmpty());
    EXPECT_TRUE(everything(paths.hot_temp).isEmpty());
    const QStringList lines = log_lines(cycle);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("\tjob.pdf\tThe result job.pdf_gone.pdf no longer exists; the file was not "
                                  "processed. It is kept in hot1_ok as job.pdf."))
        << lines[0].toStdString();
}

// A run stopped before its end (the program is ending) puts the file back to wait.
TEST_F(HotFolders, AStoppedRunPutsTheFileBack)
{
    auto cycle = cycle_on_test_clock();
    put(paths.hot_input + "/big.pdf");
    auto run = [&](const QString& f) {
        put(f + "_rotated.pdf", "half made");
        return script::hot_run_result{false, {}, true};
    };
    cycle.tick(run);
    now += quiet;
    EXPECT_TRUE(cycle.tick(run));
    EXPECT_EQ(entries(paths.hot_input), QStringList{"big.pdf"});
    EXPECT_TRUE(entries(paths.hot_ok).isEmpty()) << "it was not taken after all";
    EXPECT_TRUE(everything(paths.hot_temp).isEmpty());
    const QStringList lines = log_lines(cycle);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("\tbig.pdf\tProcessing was stopped before its end; the file was put back in "
                                  "hot1_in."))
        << lines[0].toStdString();
}

// A program killed during a run leaves the file in hot_temp; the next cycle finds it
// and runs it again, before any new file, without what the killed run had begun. A
// file during whose run the program was killed twice is not started again.
TEST_F(HotFolders, ARunKilledMidwayIsTakenUpAgain)
{
    put(paths.hot_input + "/big.pdf", "%PDF-1.4\nthe whole job\n%%EOF\n");
    auto killed_run = [&](const QString& f) {
        put(QFileInfo(f).absolutePath() + "/big_rotated.pdf", "half made");
        ::kill(::getpid(), SIGKILL);
        return script::hot_run_result{};
    };
    auto die_in_a_child = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            auto cycle = cycle_on_test_clock();
            cycle.tick(killed_run);
            now += quiet;
            cycle.tick(killed_run);
            ::_exit(0); // not reached
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    };
    ASSERT_TRUE(die_in_a_child());
    EXPECT_TRUE(entries(paths.hot_input).isEmpty());
    EXPECT_EQ(entries(paths.hot_ok), QStringList{"big.pdf"});
    ASSERT_EQ(everything(paths.hot_temp), QStringList{"big.pdf.work"});

    auto cycle = cycle_on_test_clock();
    QStringList beside;
    put(paths.hot_input + "/new.pdf");
    now += quiet;
    auto run = [&](const QString& f) {
        beside = everything(QFileInfo(f).absolutePath());
        QFile::copy(f, f.chopped(4) + "_rotated.pdf");
        return script::hot_run_result{true, {f.chopped(4) + "_rotated.pdf"}};
    };
    EXPECT_TRUE(cycle.tick(run));
    EXPECT_EQ(beside, (QStringList{".hot_cycle", "big.pdf"})) << "what the killed run began is gone";
    EXPECT_EQ(entries(paths.hot_output), QStringList{"big_rotated.pdf"}) << "the left file goes first";
    EXPECT_EQ(bytes_of(paths.hot_output + "/big_rotated.pdf"), "%PDF-1.4\nthe whole job\n%%EOF\n");
    EXPECT_TRUE(everything(paths.hot_temp).isEmpty());
    EXPECT_EQ(entries(paths.hot_ok), QStringList{"big.pdf"}) << "its copy is not made twice";
    QStringList lines = log_lines(cycle);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("\tbig.pdf\tThe program ended while it processed big.pdf; it is processed again."))
        << lines[0].toStdString();
    EXPECT_FALSE(cycle.tick(run)) << "the new file is seen for the first time";
    now += quiet;
    EXPECT_TRUE(cycle.tick(run));
    EXPECT_EQ(entries(paths.hot_output), (QStringList{"big_rotated.pdf", "new_rotated.pdf"}));

    // Killed twice: the file is not started a third time.
    QFile::remove(paths.hot_ok + "/big.pdf");
    put(paths.hot_input + "/big.pdf");
    ASSERT_TRUE(die_in_a_child());
    ASSERT_TRUE(die_in_a_child()) << "taken up again, and killed again";
    ASSERT_EQ(everything(paths.hot_temp), QStringList{"big.pdf.work"});
    auto last = cycle_on_test_clock();
    int runs = 0;
    EXPECT_FALSE(last.tick([&](const QString&) {
        ++runs;
        return script::hot_run_result{};
    }));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(everything(paths.hot_temp).isEmpty());
    EXPECT_EQ(entries(paths.hot_ok), (QStringList{"big.pdf", "new.pdf"}));
    lines = log_lines(last);
    EXPECT_TRUE(lines.last().endsWith("\tbig.pdf\tThe program ended 2 times while it processed big.pdf; it is not "
                                      "started again. No result was made; the file is kept in hot1_ok as big.pdf."))
        << lines.last().toStdString();
    EXPECT_EQ(runs, 0);
}


// Nobody is there to press RESUME or to choose a file: in a hot folder such a step
// ends the file's run with a log line, and the next file is taken.
TEST_F(HotFolders, AStepThatWouldWaitForAPersonEndsTheFilesRunAndTheCycleGoesOn)
{
    struct waiting_case {
        QString script;
        QStringList lines;
        QString logged;
    };
    const std::vector<waiting_case> cases = {
        {"pause", {"wait", "check it", "add_text", "tag~done|"},
         "check it / Step 1 (wait) would wait for someone to press RESUME; the run was stopped there."},
        {"empty", {"save", "add_text", "tag~done|"},
         "Step 2 (add_text) has no file to work on and would wait for someone to choose one; the run was stopped "
         "there."},
    };
    for (const waiting_case& c : cases)
        write_script(c.script, c.lines);
    auto* w = open_window();
    tick_by_seconds(w);
    ui::timer::time_scale = 0.02;
    const QString log = w->hot.log_path();
    for (const waiting_case& c : cases) {
        choose(w, c.script);
        if (w->check_input()->mode() == ui::timer_mode::off)
            w->PushButton10()->push();
        const QString name = c.script + ".pdf";
        put(paths.hot_input + "/" + name);
        ASSERT_TRUE(wait_until([&] { return read_text(log).contains("\t" + name + "\t") && !w->running(); }))
            << c.script.toStdString();
        EXPECT_NE(read_text(log).indexOf("\t" + name + "\t" + c.logged + " No result was made; the file is kept in "
                                         "hot1_ok as " + name + "."),
                  -1)
            << read_text(log).toStdString();
    }
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();
    EXPECT_TRUE(entries(paths.hot_output).isEmpty());
    EXPECT_TRUE(everything(paths.hot_temp).isEmpty());
    EXPECT_TRUE(core::open_windows.filter("add_text").isEmpty()) << "no step window is left waiting";
    w->PushButton10()->push();
}


// Ghostscript that does not finish in time (a time limit of nothing stands in for a file
// that keeps it busy for ever) is stopped: the file is logged and the next one is taken.
TEST_F(HotFolders, OptimizingThatDoesNotEndInTimeIsStoppedAndTheCycleGoesOn)
{
    register_all_tools();
    struct limit_guard {
        limit_guard() { engine::optimiser_time_scale = 0; }
        ~limit_guard() { engine::optimiser_time_scale = 1; }
    } no_time;
    write_script("slim", {"optimize_pdf", "convert_gray~1|"});
    auto* w = open_window();
    choose(w, "slim");
    tick_by_seconds(w);
    ui::timer::time_scale = 0.02;
    w->PushButton10()->push();
    const QString log = w->hot.log_path();
    for (const QString name : {"first.pdf", "second.pdf"}) {
        put(paths.hot_input + "/" + name, core::start_pdf_bytes());
        ASSERT_TRUE(wait_until([&] { return read_text(log).contains("\t" + name + "\t") && !w->running(); }))
            << name.toStdString();
    }
    const QStringList lines = read_text(log).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << read_text(log).toStdString();
    for (const QString& line : lines) {
        EXPECT_TRUE(line.contains("did not finish within 0 seconds and was stopped (the time for the whole run)"))
            << line.toStdString();
        EXPECT_TRUE(line.contains("No result was made")) << line.toStdString();
    }
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();
    EXPECT_TRUE(entries(paths.hot_output).isEmpty());
    EXPECT_TRUE(everything(paths.hot_temp).isEmpty());
    w->PushButton10()->push();
}


// A page tree 20,000 levels deep (a file of 2 MB that qpdf --check reads clean) comes out
// of a hot folder as any file does, and the next file is taken after it. A step once ran out
// of stack on it: the program ended, was started again, ended again and gave the file up.
TEST_F(HotFolders, AFileWithADeepPageTreeIsProcessedAndTheCycleGoesOn)
{
    register_all_tools();
    write_script("turn", {"rotate", "rotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|"});
    auto* w = open_window();
    choose(w, "turn");
    tick_by_seconds(w);
    ui::timer::time_scale = 0.02;
    w->PushButton10()->push();
    put(paths.hot_input + "/deep.pdf", QByteArray::fromStdString(vexa_test::deep_page_tree(20000)));
    ASSERT_TRUE(wait_until(
        [&] { return entries(paths.hot_output) == QStringList{"deep_rotated.pdf"} && !w->running(); }, 60000));
    put(paths.hot_input + "/next.pdf", QByteArray::fromStdString(vexa_test::deep_page_tree(1)));
    ASSERT_TRUE(wait_until([&] { return entries(paths.hot_output).size() == 2 && !w->running(); }, 60000));
    EXPECT_EQ(entries(paths.hot_output), (QStringList{"deep_rotated.pdf", "next_rotated.pdf"}));
    EXPECT_EQ(entries(paths.hot_ok), (QStringList{"deep.pdf", "next.pdf"}));
    EXPECT_TRUE(everything(paths.hot_temp).isEmpty());
    const auto check = vexa_test::run_command({"qpdf", "--check", (paths.hot_output + "/deep_rotated.pdf").toStdString()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    EXPECT_EQ(read_text(w->hot.log_path()).indexOf("deep.pdf"), -1) << read_text(w->hot.log_path()).toStdString();
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();
    w->PushButton10()->push();
}

// An optimised file that came out larger than its input is processed, and the log says so
// with both sizes.
TEST_F(HotFolders, AnOptimizedFileLargerThanItsInputIsLogged)
{
    register_all_tools();
    write_script("tidy", {"optimize_pdf", "flatten~0|"});
    auto* w = open_window();
    choose(w, "tidy");
    tick_by_seconds(w);
    ui::timer::time_scale = 0.02;
    w->PushButton10()->push();
    const QString log = w->hot.log_path();
    const QByteArray small = core::start_pdf_bytes();
    put(paths.hot_input + "/grow.pdf", small);
    ASSERT_TRUE(wait_until([&] { return read_text(log).contains("\tgrow.pdf\t") && !w->running(); }));
    EXPECT_EQ(entries(paths.hot_output), QStringList{"grow_Optimized.pdf"});
    const qint64 grown = QFileInfo(paths.hot_output + "/grow_Optimized.pdf").size();
    ASSERT_GT(grown, small.size());
    EXPECT_NE(read_text(log).indexOf("\tgrow.pdf\tProcessed. Step 1 (optimize_pdf), grow.pdf: grow_Optimized.pdf is " +
                                     QString::number(grown) + " bytes, larger than grow.pdf (" +
                                     QString::number(small.size()) + " bytes).\r\n"),
              -1)
        << read_text(log).toStdString();
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();
    w->PushButton10()->push();
}

// The person at the screen is asked as ever while a cycle runs: QUIT pressed during a
// file's run asks its question of the user (never of the unattended run); the file is
// finished, then everything closes.
TEST_F(HotFolders, QuitDuringACycleAsksTheUserAndClosesWhenTheFileIsDone)
{
    QPointer<start::main_menu> start_window = started_program();
    ASSERT_TRUE(start_window);
    write_script("hot", {"add_text", "tag~done|"});
    auto* w = scripts_window_on("hot");
    int pressed = 0;
    script::tool_step_opened = [&](toolkit::tool_window&) {
        QTimer::singleShot(0, [&] {
            ++pressed;
            answers.yes_no_answers.push_back(true);
            start_window->PushButton1()->push(); // QUIT
        });
    };
    ASSERT_NO_FATAL_FAILURE(expect_quit_closes_after_the_file(w, start_window, "job_done.pdf"));
    EXPECT_EQ(pressed, 1);
}

// Closing the SCRIPTS window during a cycle: the file at work is finished, polling stops
// and the window closes.
TEST_F(HotFolders, ClosingTheWindowDuringACycleClosesItWhenTheFileIsDone)
{
    auto* w = window_with_hot_script();
    bool open_after_close_box = false;
    script::tool_step_opened = [&](toolkit::tool_window&) {
        QTimer::singleShot(0, [&] {
            w->frame()->close(); // the close box
            open_after_close_box = w->is_open();
        });
    };
    QPointer<script::script_window> scripts = w;
    const QString log = w->hot.log_path();
    put(paths.hot_input + "/job.pdf");
    put(paths.hot_input + "/next.pdf");
    w->PushButton10()->push();
    const bool closed = wait_until([&] { return !scripts || scripts->is_closed(); });
    script::tool_step_opened = {};
    ASSERT_TRUE(closed);
    EXPECT_TRUE(open_after_close_box) << "it stays until the file is done";
    EXPECT_EQ(entries(paths.hot_output), QStringList{"job_done.pdf"});
    EXPECT_EQ(entries(paths.hot_input), QStringList{"next.pdf"});
    EXPECT_TRUE(everything(paths.hot_temp).isEmpty());
    EXPECT_TRUE(answers.calls().empty());
    EXPECT_FALSE(QFile::exists(log));
}

// A run asked to stop (the system ends the program) ends the tool at work; the file goes
// back to wait, and nothing of its run is kept.
TEST_F(HotFolders, AStoppedCyclePutsTheFileBackToWait)
{
    write_script("hot", {"add_text", "tag~done|", "add_text", "tag~again|"});
    auto* w = open_window();
    choose(w, "hot");
    tick_by_seconds(w);
    ui::timer::time_scale = 0.02;
    script::tool_step_opened = [&](toolkit::tool_window&) { QTimer::singleShot(0, [] { script::stop_script_run(); }); };
    const QString log = w->hot.log_path();
    put(paths.hot_input + "/job.pdf");
    w->PushButton10()->push();
    const bool logged = wait_until([&] { return QFile::exists(log) && !w->running(); });
    script::tool_step_opened = {};
    w->PushButton10()->push();
    ASSERT_TRUE(logged);
    EXPECT_EQ(entries(paths.hot_input), QStringList{"job.pdf"});
    EXPECT_TRUE(entries(paths.hot_ok).isEmpty());
    EXPECT_TRUE(entries(paths.hot_output).isEmpty());
    EXPECT_TRUE(everything(paths.hot_temp).isEmpty());
    EXPECT_TRUE(read_text(log).contains("\tjob.pdf\tProcessing was stopped before its end; the file was put back in "
                                        "hot1_in."))
        << read_text(log).toStdString();
    EXPECT_TRUE(answers.calls().empty());
}

// Two copies of the program on one Desktop: a work folder whose run belongs to a copy
// that still runs is not taken from it, not emptied and not removed; once that copy has
// ended, the next start takes the file up again.
TEST_F(HotFolders, AWorkFolderOfAnotherCopyStillRunningIsLeftToIt)
{
    put(paths.hot_input + "/theirs.pdf", "%PDF-1.4\ntheir job\n%%EOF\n");
    int at_work[2];
    ASSERT_EQ(::pipe(at_work), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        auto cycle = cycle_on_test_clock();
        auto working = [&](const QString& f) {
            put(QFileInfo(f).absolutePath() + "/theirs_done.pdf", "half made");
            (void)!::write(at_work[1], "1", 1);
            for (;;)
                ::pause();
            return script::hot_run_result{};
        };
        cycle.tick(working);
        now += quiet;
        cycle.tick(working);
        ::_exit(1); // not reached
    }
    char ready = 0;
    ASSERT_EQ(::read(at_work[0], &ready, 1), 1);
    ::close(at_work[0]);
    ::close(at_work[1]);
    const QStringList theirs = {".hot_cycle", "theirs.pdf", "theirs_done.pdf"};
    ASSERT_EQ(everything(paths.hot_temp + "/theirs.pdf.work"), theirs);

    auto cycle = cycle_on_test_clock();
    QStringList ran;
    auto run = [&](const QString& f) {
        ran << QFileInfo(f).fileName();
        QFile::copy(f, f.chopped(4) + "_done.pdf");
        return script::hot_run_result{true, {f.chopped(4) + "_done.pdf"}};
    };
    put(paths.hot_input + "/mine.pdf");
    cycle.tick(run);
    now += quiet;
    EXPECT_TRUE(cycle.tick(run));
    EXPECT_EQ(ran, QStringList{"mine.pdf"});
    EXPECT_EQ(entries(paths.hot_output), QStringList{"mine_done.pdf"});
    EXPECT_EQ(everything(paths.hot_temp), QStringList{"theirs.pdf.work"}) << "only this copy's work folder went";
    EXPECT_EQ(everything(paths.hot_temp + "/theirs.pdf.work"), theirs) << "nothing of the other copy's run was touched";
    EXPECT_FALSE(QFile::exists(cycle.log_path())) << read_text(cycle.log_path()).toStdString();

    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    auto restarted = cycle_on_test_clock();
    ran.clear();
    EXPECT_TRUE(restarted.tick(run));
    EXPECT_EQ(ran, QStringList{"theirs.pdf"});
    EXPECT_EQ(bytes_of(paths.hot_output + "/theirs_done.pdf"), "%PDF-1.4\ntheir job\n%%EOF\n");
    EXPECT_TRUE(everything(paths.hot_temp).isEmpty());
    EXPECT_EQ(entries(paths.hot_ok), (QStringList{"mine.pdf", "theirs.pdf"}));
}

// QUIT clicked while a step of the cycle works: the click waits for the step's end and is
// then asked of the user (never of the unattended run); the file is finished and no other
// is taken.
TEST_F(HotFolders, QuitClickedWhileAStepWorksIsAskedOfTheUserWhenTheStepEnds)
{
    QPointer<start::main_menu> start_window = started_program();
    ASSERT_TRUE(start_window);
    toolkit::register_tool_window<slow_tool>("blank_page", "BLANK PAGES");
    toolkit::register_tool({"script", "SCRIPT", [] { return script::script_instance(); }});
    write_script("hot", {"blank_page", "pages~1|"});
    auto* w = scripts_window_on("hot");
    QWidget* quit = start_window->PushButton1();
    int steps = 0;
    QStringList asked_during_the_step;
    bool start_window_greyed = false;
    script::tool_step_opened = [&](toolkit::tool_window& step) {
        auto* slow = dynamic_cast<slow_tool*>(&step);
        ASSERT_NE(slow, nullptr);
        if (steps++ > 0)
            return;
        slow->target = [quit] { return quit; };
        slow->event = [quit] { return press_at(quit); };
        slow->also_at_20 = [&, quit] {
            QCoreApplication::postEvent(quit, release_at(quit));
            answers.yes_no_answers.push_back(true);
        };
        slow->at_last_page = [&] {
            asked_during_the_step = answers.texts("yes_no");
            start_window_greyed = start_window && !start_window->frame()->isEnabled();
        };
    };
    ASSERT_NO_FATAL_FAILURE(expect_quit_closes_after_the_file(w, start_window, "job.pdf.out"));
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(asked_during_the_step.isEmpty()) << asked_during_the_step.join(" / ").toStdString();
    EXPECT_TRUE(start_window_greyed) << "the program shows that it is busy";
    EXPECT_TRUE(everything(paths.hot_temp).isEmpty());
}

} // namespace
