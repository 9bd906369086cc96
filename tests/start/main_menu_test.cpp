// The start window: first start, tool buttons opening each tool at most once,
// closing with open tools, preferences, recorder buttons, the script code
// generator, the Edit menu and a screenshot.
#include "core/file_types.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "toolkit/tool_registry.h"
#include "common/screenshots.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "core/shared_stock.h"
#include "dialogs/input_dialogs.h"
#include "engine/pdf_engine.h"
#include "pdfreader/filters.h"
#include "start/main_menu.h"
#include "start/menu_bar.h"
#include "start/script_code.h"
#include "start/start_files.h"
#include "start/tool_grid.h"

namespace {

QStringList closed_order;
int tools_made = 0;

// A tool window as the tool kit makes them: it removes its name from
// open_windows when it closes.
class fake_tool : public ui::window {
public:
    explicit fake_tool(const QString& name) : name_(name)
    {
        build({.title = name.toUpper(), .width = 320, .height = 200}, layout());
        ++tools_made;
    }
    static const std::vector<ui::control_record>& layout()
    {
        using ui::kind;
        using ui::record;
        static const std::vector<ui::control_record> rows = {
            record(kind::text_field, "tf", 10, 10, 80, 22),
            record(kind::check_box, "cb", 10, 40, 80, 20).caption("Tick"),
            record(kind::radio_button, "rb", 10, 70, 80, 20).member(0).caption("One"),
            record(kind::radio_button, "rb", 100, 70, 80, 20).member(1).caption("Two"),
            record(kind::popup_menu, "pm", 10, 100, 80, 20).items({"a", "b"}),
            record(kind::list_box, "lb", 100, 100, 100, 60),
            record(kind::label, "lab", 10, 170, 80, 20).caption("Label"),
            record(kind::timer, "Timer1"),
        };
        return rows;
    }

protected:
    void Event_Close() override
    {
        core::open_windows.removeOne(name_);
        closed_order << name_;
    }

private:
    QString name_;
};

QMap<QString, QPointer<fake_tool>>& fakes()
{
    static QMap<QString, QPointer<fake_tool>> map;
    return map;
}

ui::window* fake_instance(const QString& name)
{
    QPointer<fake_tool>& w = fakes()[name];
    if (!w || w->is_closed()) {
        w = new fake_tool(name);
        w->open();
    }
    return w;
}

class StartWindow : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.path().string()));
        core::start_program();
        toolkit::clear_tools();
        start::register_start_tools();
        for (const char* name : {"ups", "split", "join", "script"})
            toolkit::register_tool({name, name, [name] { return fake_instance(name); }});
        closed_order.clear();
        tools_made = 0;
        // A present but empty "pref.txt": closing asks nothing unless a test changes something.
        write_pref("");
    }
    void TearDown() override
    {
        window_test::TearDown();
        flush();
        toolkit::clear_tools();
        core::reset_program_state();
        qunsetenv("XDG_DATA_HOME");
    }

    QString folder() const { return QString::fromStdString((dir / "Vexa PDF PRO").string()); }

    start::main_menu* start_window()
    {
        start::main_menu* w = start::main_menu_instance();
        keep(w);
        EXPECT_TRUE(wait_until([w] { return w->engine_ready(); }));
        return w;
    }

    // Runs `then` inside the nested loop of the press that opens a tool.
    static void after_opening(const std::function<void()>& then) { QTimer::singleShot(0, then); }

    static QPoint place(ui::control* c, QWidget* frame) { return c->widget()->mapTo(frame, QPoint(0, 0)); }

    void write_pref(const QByteArray& line)
    {
        QDir().mkpath(folder());
        QFile f(folder() + "/pref.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(line);
    }

    vexa_test::temp_dir dir;
};

TEST_F(StartWindow, FirstStartSetsEverythingUp)
{
    QDir(folder()).removeRecursively();
    start::main_menu* w = start_window();
    const QString title = "Vexa PDF PRO Utilities - Version : 5.0.0 - 64 Bit";
    EXPECT_EQ(w->frame()->windowTitle(), title);
    EXPECT_EQ(core::bitness_text, " - 64 Bit");
    EXPECT_EQ(w->menu_panel()->findChild<QTabBar*>()->tabText(0), title);
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");

    // The data folder, exactly as the uninstaller expects it.
    EXPECT_TRUE(QFileInfo(folder() + "/default_jpegs").isDir());
    EXPECT_TRUE(QFileInfo(folder() + "/scripts").isDir());
    QFile pdf(folder() + "/start_pdfo.pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.readAll(), core::start_pdf_bytes());

    // The engine and the font lists come from the start-up step.
    ASSERT_NE(core::shared_pdf, nullptr);
    EXPECT_EQ(core::font_names, start::font_family_list(engine::pdf_engine::system_font_families()));
    EXPECT_EQ(core::default_font, start::choose_default_font(core::font_names));
    EXPECT_EQ(core::style_names, (QStringList{"Normal", "Bold", "Italic", "BoldItalic"}));
    EXPECT_EQ(core::positions.size(), 10);
    EXPECT_EQ(core::positions.last(), "NONE");
    EXPECT_EQ(core::filter_names.size(), 4);

    // Preferences of a first start, and the unit list.
    EXPECT_EQ(core::pref_unit, "mm");
    EXPECT_EQ(w->unit_menu()->row_count(), 4);
    EXPECT_EQ(w->unit_menu()->text(), "mm");
    EXPECT_EQ(w->tolerance()->text(), "0");
    EXPECT_FALSE(w->view_imposed_pdf()->value());
    EXPECT_EQ(w->tolerance()->focusPolicy(), Qt::ClickFocus);
    // Of the tool buttons only PDF VIEW takes the keyboard focus.
    for (const start::tool_button& b : start::tool_buttons())
        EXPECT_EQ(bool(w->menu(b.index)->focusPolicy() & Qt::TabFocus), b.index == 200) << b.index;

    // The grid: every tool button visible, the recorder buttons hidden.
    for (const start::tool_button& b : start::tool_buttons()) {
        ASSERT_NE(w->menu(b.index), nullptr) << b.index;
        EXPECT_TRUE(w->menu(b.index)->isVisibleTo(w->frame())) << b.index;
        EXPECT_EQ(w->menu(b.index)->text(), b.caption);
        EXPECT_EQ(w->menu(b.index)->isEnabled(), start::has_tool_button(b.tool)) << b.index;
    }
    EXPECT_EQ(w->menu(121), nullptr);
    EXPECT_TRUE(w->menu(101)->isEnabled());
    EXPECT_FALSE(w->menu(135)->isEnabled());
    struct spot {
        int index, left, top;
    };
    for (const spot& s :
         {spot{102, 85, 150}, spot{119, 685, 150}, spot{131, 235, 205}, spot{133, 535, 425}, spot{101, 535, 480},
          spot{115, 685, 480}, spot{116, 535, 95}, spot{199, 385, 480}, spot{200, 685, 95}})
        EXPECT_EQ(place(w->menu(s.index), w->frame()), QPoint(s.left, s.top)) << s.index;
    for (ui::push_button* b :
         {w->info_button(), w->wait_button(), w->save_button(), w->recall_button(), w->base_button(), w->new_button()})
        EXPECT_FALSE(b->isVisibleTo(w->frame()));

    // No pref.txt: the first close asks to save the preferences, even unchanged; No
    // writes nothing.
    answers.yes_no_answers.push_back(false);
    w->PushButton1()->push();
    EXPECT_TRUE(w->is_closed());
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Save Preferences ?"});
    EXPECT_FALSE(std::filesystem::exists(dir / "Vexa PDF PRO" / "pref.txt"));
}

TEST_F(StartWindow, TheEngineStartsOnceAlsoFromAnUnreadableWarmUpFile)
{
    // A damaged warm-up file is kept as it is; the engine is made all the same.
    QFile damaged(folder() + "/start_pdfo.pdf");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a PDF");
    damaged.close();
    start::main_menu* w = start_window();
    EXPECT_NE(core::shared_pdf, nullptr);
    // Thread1 ran its step once and is over.
    EXPECT_FALSE(w->Thread1().joinable());
    EXPECT_TRUE(w->menu(101)->isEnabled());
}

TEST_F(StartWindow, ClosingDuringStartUpWaitsForTheEngineThread)
{
    // Closed and gone before the engine has started: the window waits for Thread1 as
    // it goes, and the engine the thread hands back finds no window to fill (ASan sees
    // no use of the deleted window).
    QPointer<start::main_menu> w = start::main_menu_instance();
    w->close();
    flush();
    EXPECT_TRUE(w.isNull());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(core::shared_pdf, nullptr);
    // The next start of the program makes its engine as ever.
    start::main_menu* again = start_window();
    EXPECT_NE(core::shared_pdf, nullptr);
    EXPECT_FALSE(again->Thread1().joinable());
}

TEST_F(StartWindow, AFirstStartAlwaysAsksToSaveThePreferences)
{
    for (const int unit_row : {0, 1}) { // "mm" is the default, "in" a change
        SCOPED_TRACE(unit_row);
        QDir(folder()).removeRecursively();
        start::main_menu* w = start_window();
        w->unit_menu()->set_list_index(unit_row);
        answers.yes_no_answers.push_back(true);
        const qsizetype asked = answers.texts("yes_no").size();
        w->PushButton1()->push();
        EXPECT_TRUE(w->is_closed());
        EXPECT_EQ(answers.texts("yes_no").mid(asked), QStringList{"Save Preferences ?"});
        EXPECT_TRUE(core::save_prefs_answer);
        EXPECT_EQ(vexa_test::read_file(dir / "Vexa PDF PRO" / "pref.txt"),
                  std::string("pref_unit~") + (unit_row == 0 ? "mm" : "in") + "|tolerance~0|view_imposed~0\r\n");
        flush();

        // Saved once, the next close asks nothing.
        start::main_menu* again = start_window();
        again->PushButton1()->push();
        EXPECT_TRUE(again->is_closed());
        EXPECT_EQ(answers.texts("yes_no").size(), asked + 1);
        flush();
    }
}

TEST_F(StartWindow, EachToolOpensAtMostOnce)
{
    start::main_menu* w = start_window();
    QStringList listed_inside;
    after_opening([&] {
        w->menu(102)->push(); // already open: nothing
        after_opening([&] {
            listed_inside = core::open_windows;
            fakes()["split"]->close();
            EXPECT_EQ(core::open_windows, QStringList{"ups"});
            fakes()["ups"]->close();
        });
        w->menu(107)->push();
    });
    w->menu(102)->push();
    EXPECT_EQ(listed_inside, (QStringList{"ups", "split"}));
    EXPECT_EQ(tools_made, 2);
    EXPECT_TRUE(core::open_windows.isEmpty());

    // A closed tool opens anew.
    after_opening([&] { fakes()["ups"]->close(); });
    w->menu(102)->push();
    EXPECT_EQ(tools_made, 3);

    // A tool opened elsewhere (the script runner) blocks its button; an
    // unregistered button does nothing.
    core::open_windows << "ups";
    w->menu(102)->push();
    w->menu(135)->push();
    EXPECT_EQ(tools_made, 3);
    core::open_windows.clear();
}

// The stream decoder warns once about its untested LZW filter; every press of a tool
// button, also on a tool already open, lets it warn again.
TEST_F(StartWindow, EveryToolPressRearmsTheDecodersOneWarning)
{
    start::main_menu* w = start_window();
    pdf_reader::decode_stream_filter(std::string(), "LZWDecode");
    ASSERT_TRUE(pdf_reader::filter_warned());
    core::open_windows << "ups";
    w->menu(102)->push();
    EXPECT_EQ(tools_made, 0);
    EXPECT_FALSE(pdf_reader::filter_warned());
    core::open_windows.clear();
}

TEST_F(StartWindow, NoToolOpensByHandWhileAScriptReplays)
{
    start::main_menu* w = start_window();
    core::script_mode = "r";
    w->menu(102)->push();
    EXPECT_EQ(tools_made, 0);
    EXPECT_EQ(answers.messages(), QStringList{"Please wait until the script has finished."});
    EXPECT_TRUE(core::open_windows.isEmpty());
    core::script_mode.clear();
}

TEST_F(StartWindow, QuitClosesOpenToolsLastFirst)
{
    start::main_menu* w = start_window();
    after_opening([&] {
        after_opening([&] {
            // No keeps everything open.
            answers.yes_no_answers.push_back(false);
            w->PushButton1()->push();
            EXPECT_TRUE(w->is_open());
            EXPECT_EQ(core::open_windows, (QStringList{"ups", "split"}));
            // Yes closes the tools, then the preferences are offered.
            answers.yes_no_answers.push_back(true);
            w->PushButton1()->push();
        });
        w->menu(107)->push();
    });
    w->menu(102)->push();
    EXPECT_EQ(closed_order, (QStringList{"split", "ups"}));
    EXPECT_TRUE(w->is_closed());
    EXPECT_EQ(answers.texts("yes_no"), (QStringList{"There are Open Windows. Do you wish to close them and logout?",
                                                    "There are Open Windows. Do you wish to close them and logout?"}));
    EXPECT_EQ(vexa_test::read_file(dir / "Vexa PDF PRO" / "pref.txt"), ""); // nothing changed: not rewritten
}

TEST_F(StartWindow, UnitChangesAndPreferencesFile)
{
    write_pref("pref_unit~in|tolerance~0.50|view_imposed~1\r\n");
    start::main_menu* w = start_window();
    EXPECT_EQ(core::pref_unit, "in");
    EXPECT_EQ(w->unit_menu()->text(), "in");
    EXPECT_DOUBLE_EQ(core::tolerance, 0.5);
    EXPECT_EQ(w->tolerance()->text(), "0.50");
    EXPECT_TRUE(core::view_imposed);

    // Refused while a tool is open.
    after_opening([&] {
        w->unit_menu()->set_list_index(2);
        EXPECT_EQ(answers.messages(), QStringList{"Please close all open windows before changing units."});
        EXPECT_EQ(w->unit_menu()->text(), "in");
        EXPECT_EQ(core::pref_unit, "in");
        fakes()["ups"]->close();
    });
    w->menu(102)->push();

    // A change and a change back asks nothing at close... but a real change does.
    w->unit_menu()->set_list_index(2);
    EXPECT_EQ(core::pref_unit, "cm");
    w->tolerance()->set_text("1.5");
    EXPECT_DOUBLE_EQ(core::tolerance, 1.5);
    answers.yes_no_answers.push_back(true);
    w->PushButton1()->push();
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Save Preferences ?"});
    EXPECT_EQ(vexa_test::read_file(dir / "Vexa PDF PRO" / "pref.txt"), "pref_unit~cm|tolerance~1.5|view_imposed~1\r\n");
    flush();

    // The next start reads it back; closing without a change asks nothing.
    start::main_menu* again = start_window();
    EXPECT_EQ(again->unit_menu()->text(), "cm");
    again->unit_menu()->set_list_index(0);
    again->unit_menu()->set_list_index(2);
    again->PushButton1()->push();
    EXPECT_TRUE(again->is_closed());
    EXPECT_EQ(answers.texts("yes_no").size(), 1);
}

// The shared stock's place lies beside the data folder until the preferences name another
// (its folder not made, so "Data in Jobs" starts unticked); a place set during the run
// makes the close offer the preferences and is kept in them, the defaults never written.
TEST_F(StartWindow, TheSharedStockPlaceIsKeptWithThePreferences)
{
    write_pref("pref_unit~in|tolerance~0|view_imposed~0\r\n");
    start::main_menu* w = start_window();
    EXPECT_EQ(core::shared_jobs_volume, folder());
    EXPECT_EQ(core::shared_stock_folder, folder() + "/shared_stock");
    EXPECT_FALSE(QFileInfo::exists(core::shared_stock_folder));

    // Set as the STOCK tab's SHARED FOLDER sets it.
    const QString volume = QString::fromStdString((dir / "jobs").string());
    core::shared_jobs_volume = volume;
    core::shared_stock_folder = volume + "/stock";
    answers.yes_no_answers.push_back(true);
    w->PushButton1()->push();
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Save Preferences ?"});
    EXPECT_EQ(vexa_test::read_file(dir / "Vexa PDF PRO" / "pref.txt"),
              ("pref_unit~in|tolerance~0|view_imposed~0|shared_jobs_volume~" + volume + "|shared_stock_folder~" + volume +
               "/stock\r\n")
                  .toStdString());
    flush();

    // The next start takes it back; the defaults again drop it from the file.
    start::main_menu* again = start_window();
    EXPECT_EQ(core::shared_jobs_volume, volume);
    EXPECT_EQ(core::shared_stock_folder, volume + "/stock");
    core::shared_jobs_volume = core::default_shared_jobs_volume;
    core::shared_stock_folder = core::default_shared_stock_folder;
    answers.yes_no_answers.push_back(true);
    again->PushButton1()->push();
    EXPECT_EQ(answers.texts("yes_no").size(), 2);
    EXPECT_EQ(vexa_test::read_file(dir / "Vexa PDF PRO" / "pref.txt"), "pref_unit~in|tolerance~0|view_imposed~0\r\n");
    flush();

    // Unchanged: nothing asked.
    start::main_menu* last = start_window();
    last->PushButton1()->push();
    EXPECT_TRUE(last->is_closed());
    EXPECT_EQ(answers.texts("yes_no").size(), 2);
}

TEST_F(StartWindow, DamagedPreferencesFallBackToDefaults)
{
    write_pref("pref_unit~zz|tolerance~abc|view_imposed~1\r\n");
    start::main_menu* w = start_window();
    EXPECT_EQ(core::pref_unit, "mm");
    EXPECT_EQ(w->unit_menu()->text(), "mm");
    EXPECT_DOUBLE_EQ(core::tolerance, 0);
    EXPECT_EQ(w->tolerance()->text(), "abc");
    EXPECT_TRUE(w->view_imposed_pdf()->value());
}

TEST_F(StartWindow, MissingDataFolderEndsTheProgram)
{
    // A plain file where the application-data folder should be.
    const auto blocker = dir / "not a folder";
    QFile f(QString::fromStdString(blocker.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(blocker.string()));
    start::main_menu* w = start::main_menu_instance();
    keep(w);
    EXPECT_EQ(answers.messages(), QStringList{"Unable to install application."});
    EXPECT_TRUE(w->is_closed());
}

// Two copies of the program on one data folder would overwrite each other's work: a
// second start says the program is running and ends; once the first has ended, its
// lock is taken over.
TEST_F(StartWindow, ASecondCopyOnTheSameDataFolderSaysSoAndEnds)
{
    QDir().mkpath(folder());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t first = ::fork();
    if (first == 0) {
        const char held = start::hold_data_folder(folder()) ? '1' : '0';
        (void)!::write(ready[1], &held, 1);
        ::pause();
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(held, '1');
    const auto entries = [this] {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const QStringList before = entries();
    start::main_menu* w = start::main_menu_instance();
    keep(w);
    EXPECT_EQ(answers.messages(), QStringList{"Vexa PDF PRO is already running. Only one copy of the program can "
                                              "work with its data folder at a time."});
    EXPECT_TRUE(w->is_closed());
    // It ended before it touched the data folder of the copy that runs.
    EXPECT_EQ(entries(), before);
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    EXPECT_TRUE(start::hold_data_folder(folder())) << "the lock of a program that has ended is taken over";
    EXPECT_TRUE(start::hold_data_folder(folder())) << "held already by this process";
}

TEST_F(StartWindow, SetDefaultsOpensTheDefaultsWindowOnce)
{
    start::main_menu* w = start_window();
    int windows_seen = 0;
    after_opening([&] {
        ui::window* d = start::shown_tool_window("defaults");
        ASSERT_NE(d, nullptr);
        windows_seen = int(core::open_windows.count("defaults"));
        w->menu(101)->push();
        EXPECT_EQ(start::shown_tool_window("defaults"), d);
        d->close();
    });
    w->menu(101)->push();
    EXPECT_EQ(windows_seen, 1);
    EXPECT_TRUE(core::open_windows.isEmpty());
}

TEST_F(StartWindow, QuitAsksTheDefaultsWindowAboutUnsavedChanges)
{
    start::main_menu* w = start_window();
    QPointer<ui::window> defaults;
    after_opening([&] {
        defaults = start::shown_tool_window("defaults");
        ASSERT_NE(defaults, nullptr);
        defaults->find<ui::text_field>("font_size")->set_text("12");
        // Yes to closing the tools, No to dropping the changes: both windows stay.
        answers.yes_no_answers.push_back(true);
        answers.yes_no_answers.push_back(false);
        w->PushButton1()->push();
        EXPECT_TRUE(w->is_open());
        EXPECT_TRUE(defaults->is_open());
        EXPECT_EQ(core::open_windows, QStringList{"defaults"});
        answers.yes_no_answers.push_back(true);
        defaults->frame()->close();
    });
    w->menu(101)->push();
    EXPECT_TRUE(core::open_windows.isEmpty());
    EXPECT_EQ(answers.texts("yes_no"), (QStringList{"There are Open Windows. Do you wish to close them and logout?",
                                                    "Quit without saving changes ?", "Quit without saving changes ?"}));
}

TEST_F(StartWindow, RecorderButtonsReplay)
{
    start::main_menu* w = start_window();
    core::script_mode = "r";
    core::input_files = {"A", "B"};
    w->save_button()->push();
    EXPECT_TRUE(core::input_files.isEmpty());
    EXPECT_EQ(core::saved_files, (QStringList{"A", "B"}));
    core::input_files = {"C"};
    w->wait_button()->push();
    EXPECT_TRUE(core::wait_flag);
    w->recall_button()->push();
    EXPECT_EQ(core::input_files, (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(core::saved_files.isEmpty());
    EXPECT_FALSE(core::wait_flag);
    core::input_files = {"Y", "Z"};
    w->new_button()->push();
    EXPECT_EQ(core::base_file, "Y");
    core::input_files = {"C"};
    w->base_button()->push();
    EXPECT_EQ(core::input_files, (QStringList{"Y", "C"}));
    // Nothing to keep or put in front: nothing changes.
    core::input_files.clear();
    w->new_button()->push();
    EXPECT_EQ(core::base_file, "Y");
    core::base_file.clear();
    w->base_button()->push();
    EXPECT_TRUE(core::input_files.isEmpty());
    core::script_mode.clear();
}

TEST_F(StartWindow, RecorderButtonsRecord)
{
    start::main_menu* w = start_window();
    const QString script = QString::fromStdString((dir / "rec.sts").string());
    core::script_file_out = core::text_file_stream::open_write(script);
    ASSERT_TRUE(core::script_file_out);
    core::script_mode = "n";
    w->show_recorder_buttons(true);
    w->menu(199)->setText("STOP SCRIPT");

    auto type_and_ok = [](const QString& text) {
        return [text](ui::window& dialog) {
            // The message is asked in the User Text dialog's one instance.
            EXPECT_EQ(&dialog, dialogs::get_user_input_instance());
            dialog.find<ui::text_area>("input_string")->set_text(text);
            dialog.find<ui::push_button>("PushButton1")->push();
        };
    };
    answers.yes_no_answers.push_back(true);
    answers.modal_actions.push_back(type_and_ok("line one\r\n\r\nline two"));
    w->save_button()->push();
    answers.yes_no_answers.push_back(false);
    w->recall_button()->push();
    // A cancelled message still adds the step, with the message held before (converted
    // once more, so the blank line's "||" becomes one "|").
    answers.modal_actions.push_back([](ui::window& dialog) { dialog.find<ui::push_button>("PushButton2")->push(); });
    w->info_button()->push();
    w->new_button()->push();
    // Carriage returns of their own in the message held before: two in a row make one
    // "|", three make "||".
    core::user_text = "one\r\rtwo\r\r\rthree";
    answers.modal_actions.push_back([](ui::window& dialog) { dialog.find<ui::push_button>("PushButton2")->push(); });
    w->info_button()->push();

    // SCRIPT ends the recording.
    w->menu(199)->push();
    EXPECT_TRUE(core::script_mode.isEmpty());
    EXPECT_FALSE(core::script_file_out);
    EXPECT_EQ(w->menu(199)->text(), "SCRIPT");
    EXPECT_FALSE(w->wait_button()->isVisibleTo(w->frame()));
    EXPECT_EQ(vexa_test::read_file(dir / "rec.sts"), "save\r\nwait\r\nline one||line two\r\nrecall\r\ninfo\r\nline one|line two\r\nnew\r\n"
              "info\r\none|two||three\r\n");

    // Outside scripts the buttons do nothing.
    core::input_files = {"A"};
    w->save_button()->push();
    EXPECT_EQ(core::input_files, QStringList{"A"});
}

TEST_F(StartWindow, StopScriptTellsARecordingThatCouldNotBeStored)
{
    start::main_menu* w = start_window();
    const auto folder = dir / "gone";
    std::filesystem::create_directories(folder);
    core::script_file_out = core::text_file_stream::open_write(QString::fromStdString((folder / "rec.sts").string()));
    ASSERT_TRUE(core::script_file_out);
    core::script_mode = "n";
    w->show_recorder_buttons(true);
    w->menu(199)->setText("STOP SCRIPT");
    core::script_file_out->write_line("new");
    std::filesystem::remove_all(folder); // the folder went while the recording lasted

    w->menu(199)->push();
    EXPECT_EQ(answers.messages(), QStringList{"Unable to save script file rec.sts"});
    EXPECT_TRUE(core::script_mode.isEmpty());
    EXPECT_FALSE(core::script_file_out);
    EXPECT_EQ(w->menu(199)->text(), "SCRIPT");
}

TEST_F(StartWindow, WriteAndLoadGenerateScriptCode)
{
    start::main_menu* w = start_window();
    // Nothing behind the start window: nothing asked, nothing written.
    w->PushButton3()->push();
    after_opening([&] {
        answers.save_answers.push_back(QString::fromStdString((dir / "w.txt").string()));
        w->PushButton3()->push();
        answers.save_answers.push_back(QString::fromStdString((dir / "l.txt").string()));
        w->PushButton4()->push();
        fakes()["ups"]->close();
    });
    w->menu(102)->push();
    EXPECT_EQ(answers.calls()[0].request.default_name, "UPS_writescript");
    EXPECT_EQ(answers.calls()[1].request.default_name, "UPS_loadscript");
    // The platform's own save dialog: no title of the program's.
    EXPECT_TRUE(answers.calls()[0].request.title.isEmpty());
    EXPECT_TRUE(answers.calls()[1].request.title.isEmpty());
    // The dialog offers the text file type.
    ASSERT_EQ(answers.calls()[0].request.types.size(), 1u);
    EXPECT_EQ(answers.calls()[0].request.types[0].extensions,
              core::dialog_types(core::text_file_type().name)[0].extensions);
    EXPECT_EQ(vexa_test::read_file(dir / "w.txt"), "r.add(\"tf\", text_field(\"tf\")->text());\r\n"
                                                   "r.add(\"cb\", check_box(\"cb\")->value());\r\n"
                                                   "r.add(\"rb\", radio_button(\"rb\", 0)->value());\r\n"
                                                   "r.add(\"rb\", radio_button(\"rb\", 1)->value());\r\n"
                                                   "r.add(\"pm\", popup(\"pm\")->list_index());\r\n"
                                                   "lb\tR\r\n");
    const std::string load = vexa_test::read_file(dir / "l.txt");
    // A timer is a control of the window like the label: its clause line only. A clause
    // matches its key without regard to letter case, as the tools read their records.
    EXPECT_NE(load.find("} else if (key.compare(\"lab\", Qt::CaseInsensitive) == 0) {\r\n"
                        "} else if (key.compare(\"Timer1\", Qt::CaseInsensitive) == 0) {\r\n}\r\n}\r\n"),
              std::string::npos);
    EXPECT_NE(load.find("} else if (key.compare(\"lb\", Qt::CaseInsensitive) == 0) {\r\nlb\tR\r\n"
                        "list_box(\"lb\")->update();\r\n"),
              std::string::npos);
    EXPECT_NE(load.find("popup(\"pm\")->set_list_index(int(core::number_value(value)));"), std::string::npos);
}

TEST_F(StartWindow, WriteTakesTheWindowDirectlyBehindTheStartWindow)
{
    start::main_menu* w = start_window();
    QStringList names;
    const auto write_behind = [&](const QString& front) {
        QWidget* frame = fakes()[front]->frame();
        frame->activateWindow();
        EXPECT_TRUE(wait_until([frame] { return QApplication::activeWindow() == frame; }));
        answers.save_answers.push_back(QString::fromStdString((dir / "w.txt").string()));
        w->PushButton3()->push();
        names << answers.calls().back().request.default_name;
    };
    after_opening([&] {
        after_opening([&] {
            // UPS, opened first, brought back in front of SPLIT; then SPLIT again.
            write_behind("ups");
            write_behind("split");
            fakes()["split"]->close();
            fakes()["ups"]->close();
        });
        w->menu(107)->push();
    });
    w->menu(102)->push();
    EXPECT_EQ(names, (QStringList{"UPS_writescript", "SPLIT_writescript"}));
}

TEST(ScriptCode, EmptyWindowGivesHeadAndTail)
{
    EXPECT_TRUE(start::write_script_code({}).isEmpty());
    const QStringList load = start::load_script_code({});
    EXPECT_EQ(load.size(), 11);
    EXPECT_EQ(load[8], "if (false) {");
    EXPECT_EQ(load.mid(9), (QStringList{"}", "}"}));
}

TEST_F(StartWindow, EditMenu)
{
    start::main_menu* w = start_window();
    QMenuBar* bar = w->menu_bar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions().first()->text(), "&Edit");
    QStringList texts, keys;
    for (QAction* a : start::MenuBar1_instance().EditMenu()->actions()) {
        texts << (a->isSeparator() ? "-" : a->text());
        keys << a->shortcut().toString();
    }
    EXPECT_EQ(texts, (QStringList{"&Undo", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "-", "Select &All"}));
    EXPECT_EQ(keys, (QStringList{"Ctrl+Z", "", "Ctrl+X", "Ctrl+C", "Ctrl+V", "", "", "Ctrl+A"}));
    EXPECT_EQ(&start::MenuBar1_instance(), &start::MenuBar1_instance());
    // The window offers each item of its bar by name.
    EXPECT_EQ(w->EditMenu(), bar->actions().first());
    const std::pair<QAction*, const char*> items[] = {
        {w->EditUndo(), "&Undo"},       {w->UntitledMenu1(), "-"},       {w->EditCut(), "Cu&t"},
        {w->EditCopy(), "&Copy"},       {w->EditPaste(), "&Paste"},      {w->EditClear(), "&Delete"},
        {w->UntitledMenu0(), "-"},      {w->EditSelectAll(), "Select &All"}};
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(items[i].first, nullptr) << i;
        EXPECT_EQ(items[i].first, start::MenuBar1_instance().EditMenu()->actions().at(i)) << i;
        EXPECT_EQ(items[i].first->isSeparator() ? QString("-") : items[i].first->text(), items[i].second) << i;
    }

    // Select All and Copy act on the focused field.
    w->frame()->activateWindow();
    w->tolerance()->set_text("0.25");
    w->tolerance()->setFocus();
    QApplication::setActiveWindow(w->frame());
    EXPECT_EQ(QApplication::focusWidget(), w->tolerance());
    if (QApplication::focusWidget() == w->tolerance()) {
        start::MenuBar1_instance().item("EditSelectAll")->trigger();
        EXPECT_EQ(w->tolerance()->selectedText(), "0.25");
    }
    w->tolerance()->set_text("0");
}

TEST_F(StartWindow, Screenshot)
{
    start::main_menu* w = start_window();
    vexa_test::save_screenshot(w->frame(), "start_window");
    SUCCEED();
}

} // namespace
