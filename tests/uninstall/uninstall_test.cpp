// The uninstaller window and what YES removes from the data folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include "common/focus_chain.h"
#include "common/screenshots.h"
#include "common/test_support.h"
#include "uninstall_window.h"

namespace {

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
}

class Uninstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_data_home_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home_.path().string()));
        folder_ = uninstaller::data_folder("Vexa PDF PRO");
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", old_data_home_); }

    // Presses YES (ticking the box first when asked) and returns the messages shown.
    QStringList press_yes(bool ticked)
    {
        QStringList shown;
        uninstaller::uninstall window([&](QWidget*, const QString& text) { shown << text; });
        window.show();
        window.uninstall_app->setChecked(ticked);
        window.PushButton1->click();
        EXPECT_FALSE(window.isVisible()) << "every press of YES closes the window";
        return shown;
    }

    vexa_test::temp_dir home_;
    QByteArray old_data_home_;
    QString folder_;
};

TEST_F(Uninstall, WindowOpensWithProductNameAndUntickedBox)
{
    uninstaller::uninstall window([](QWidget*, const QString&) { ADD_FAILURE(); });
    window.show();
    EXPECT_EQ(window.windowTitle(), "Vexa PDF PRO Unistaller");
    EXPECT_EQ(window.uninstall_app->text(), "Uninstall Vexa PDF PRO");
    EXPECT_FALSE(window.uninstall_app->isChecked());
    EXPECT_TRUE(window.PushButton1->isEnabled());
    EXPECT_TRUE(window.PushButton2->isEnabled());
    EXPECT_EQ(window.PushButton1->text(), "YES");
    EXPECT_EQ(window.PushButton2->text(), "QUIT");
    EXPECT_EQ(window.PushButton1->geometry(), QRect(314, 221, 80, 44));
    EXPECT_EQ(window.minimumSize(), QSize(64, 64));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    vexa_test::save_screenshot(&window, "uninstall_window");
}

// Tab goes YES, QUIT, then the check box; the logo takes no focus.
TEST_F(Uninstall, TabGoesYesQuitThenTheBox)
{
    uninstaller::uninstall window([](QWidget*, const QString&) { ADD_FAILURE(); });
    vexa_test::expect_focus_order({window.PushButton1, window.PushButton2, window.uninstall_app});
    EXPECT_EQ(window.Canvas1->focusPolicy(), Qt::NoFocus);
}

TEST_F(Uninstall, TheLogoIsTheCanvassBackdrop)
{
    uninstaller::uninstall window([](QWidget*, const QString&) { ADD_FAILURE(); });
    window.show();
    ASSERT_FALSE(uninstaller::product_logo().isNull()) << "the logo is built into the program";
    EXPECT_EQ(window.Canvas1->geometry(), QRect(275, 22, 50, 50));
    // The canvas shows the logo: its middle is the white sheet, its corner the logo's blue
    // frame, drawn over the window's own background.
    const QImage shown = window.grab(QRect(275, 22, 50, 50)).toImage();
    ASSERT_EQ(shown.size(), QSize(50, 50));
    const QColor middle = shown.pixelColor(25, 12), edge = shown.pixelColor(4, 25);
    EXPECT_GT(middle.lightness(), 200) << middle.name().toStdString();
    EXPECT_LT(edge.red(), 80) << edge.name().toStdString();
    EXPECT_GT(edge.blue(), 90) << edge.name().toStdString();
}

// The window has one instance: the program opens it through uninstall_instance, which
// gives the open window again; once it is gone the next call makes and shows a new one.
TEST_F(Uninstall, TheGetterGivesTheOneOpenWindow)
{
    {
        uninstaller::uninstall window([](QWidget*, const QString&) { ADD_FAILURE(); });
        EXPECT_EQ(uninstaller::uninstall_instance(), &window);
    }
    QPointer<uninstaller::uninstall> made = uninstaller::uninstall_instance();
    ASSERT_FALSE(made.isNull());
    EXPECT_TRUE(made->isVisible());
    EXPECT_EQ(uninstaller::uninstall_instance(), made.data());
    made->PushButton2->click(); // QUIT closes it through the getter
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(made.isNull()) << "a closed window ends its instance";
}

// Closing the window, by QUIT or the title bar, ends the program: the close handler has
// the application quit once its last window is gone.
TEST_F(Uninstall, ClosingTheWindowEndsTheProgram)
{
    QApplication::setQuitOnLastWindowClosed(false);
    {
        uninstaller::uninstall window([](QWidget*, const QString&) { ADD_FAILURE(); });
        window.show();
        window.close();
        EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
    }
    QApplication::setQuitOnLastWindowClosed(false);
    uninstaller::uninstall window([](QWidget*, const QString&) { ADD_FAILURE(); });
    window.Event_Close();
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
}

TEST_F(Uninstall, QuitAndUntickedYesTouchNothing)
{
    QDir().mkpath(folder_);
    touch(folder_ + "/pref.txt");
    {
        uninstaller::uninstall window([](QWidget*, const QString&) { ADD_FAILURE(); });
        window.show();
        window.uninstall_app->setChecked(true);
        window.PushButton2->click();
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_TRUE(press_yes(false).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder_ + "/pref.txt"));
}

TEST_F(Uninstall, MissingDataFolderIsReported)
{
    EXPECT_EQ(press_yes(true), QStringList{"Vexa PDF PRO installation files not found."});
    EXPECT_FALSE(QFileInfo::exists(folder_));
}

TEST_F(Uninstall, SettingsAndScriptsGoAndTheEmptyFolderWithThem)
{
    QDir().mkpath(folder_ + "/scripts/empty_sub");
    touch(folder_ + "/defaults.txt");
    touch(folder_ + "/plate_desc.txt");
    touch(folder_ + "/scripts/a.sts");
    touch(folder_ + "/scripts/.hidden");
    EXPECT_EQ(press_yes(true), QStringList{"Vexa PDF PRO Uninstalled."});
    EXPECT_FALSE(QFileInfo::exists(folder_));
}

TEST_F(Uninstall, OtherFilesFullSubfoldersAndLinkTargetsStay)
{
    const QString outside = QString::fromStdString((home_ / "outside.txt").string());
    QDir().mkpath(folder_ + "/scripts/full_sub");
    QDir().mkpath(folder_ + "/default_jpegs");
    touch(outside);
    touch(folder_ + "/pref.txt");
    touch(folder_ + "/crop.txt");
    touch(folder_ + "/start_pdfo.pdf");
    touch(folder_ + "/default_jpegs/logo.jpg");
    touch(folder_ + "/scripts/full_sub/keep.sts");
    touch(folder_ + "/scripts/b.sts");
    ASSERT_TRUE(QFile::link(outside, folder_ + "/scripts/link.sts"));

    EXPECT_EQ(press_yes(true), QStringList{"Vexa PDF PRO Uninstalled."});

    EXPECT_FALSE(QFileInfo::exists(folder_ + "/pref.txt"));
    EXPECT_FALSE(QFileInfo::exists(folder_ + "/crop.txt"));
    EXPECT_FALSE(QFileInfo::exists(folder_ + "/scripts/b.sts"));
    EXPECT_FALSE(QFileInfo(folder_ + "/scripts/link.sts").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside)) << "a link's target is never touched";
    EXPECT_TRUE(QFileInfo::exists(folder_ + "/scripts/full_sub/keep.sts"));
    EXPECT_TRUE(QFileInfo::exists(folder_ + "/start_pdfo.pdf"));
    EXPECT_TRUE(QFileInfo::exists(folder_ + "/default_jpegs/logo.jpg"));
}

TEST_F(Uninstall, AScriptsItemThatIsNoFolderGoesAsItself)
{
    // A plain file named "scripts" is deleted; a link of that name goes as a link, and the
    // folder it points to keeps its files.
    const QString outside = QString::fromStdString((home_ / "elsewhere").string());
    QDir().mkpath(outside);
    touch(outside + "/kept.sts");
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "link" : "file");
        QDir().mkpath(folder_);
        if (link)
            ASSERT_TRUE(QFile::link(outside, folder_ + "/scripts"));
        else
            touch(folder_ + "/scripts");
        EXPECT_EQ(press_yes(true), QStringList{"Vexa PDF PRO Uninstalled."});
        EXPECT_FALSE(QFileInfo::exists(folder_));
        EXPECT_TRUE(QFileInfo::exists(outside + "/kept.sts"));
    }
}

TEST_F(Uninstall, ADataFolderThatIsALinkStaysWhileItsFolderHoldsFiles)
{
    // The settings go through the link; the link itself goes only with an emptied folder.
    const QString target = QString::fromStdString((home_ / "synced").string());
    for (const bool more : {true, false}) {
        SCOPED_TRACE(more ? "other files" : "settings only");
        QDir().mkpath(target);
        ASSERT_TRUE(QFile::link(target, folder_));
        touch(folder_ + "/pref.txt");
        if (more)
            touch(folder_ + "/album_format.txt");
        EXPECT_EQ(press_yes(true), QStringList{"Vexa PDF PRO Uninstalled."});
        EXPECT_FALSE(QFileInfo::exists(target + "/pref.txt"));
        EXPECT_EQ(QFileInfo::exists(folder_ + "/album_format.txt"), more);
        EXPECT_EQ(QFileInfo(folder_).isSymLink(), more);
        QFile::remove(folder_);
        QFile::remove(target + "/album_format.txt");
    }
}

} // namespace
