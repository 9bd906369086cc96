/*
 * Checks the collecting and deleting of a folder tree on real files in a temporary folder.
 * Messages to the user go through a callback that the fixture records, so each test can check both
 * the result and what was told. The cases cover the walk order, paths that are no folder, links,
 * and a file that cannot be deleted.
 */
#include "core/folder_helpers.h"

#include "common/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "qt_print.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QString qpath(const std::filesystem::path& p)
{
    return QString::fromStdString(p.string());
}

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

struct folder_helpers : ::testing::Test {
    // A new fixture is built for each test, so the folder and the recorded messages start empty.
    vexa_test::temp_dir dir;
    QStringList told;
    core::message_sink tell = [this](const QString& m) { told << m; };
    QString root() const { return qpath(dir.path()); }
};

TEST_F(folder_helpers, files_first_then_folders_deepest_first)
{
    const QString f = root() + "/F";
    QDir().mkpath(f + "/S/T");
    touch(f + "/a.txt");
    touch(f + "/S/b.txt");
    touch(f + "/S/T/d.txt");
    touch(f + "/c.txt");
    core::folder_tree tree;
    core::collect_files(f, tree, tell);
    // Entries are walked by name, capitals first, and a subfolder is entered when its turn comes.
    // In F that means S, a.txt, c.txt, so d.txt and b.txt from below S precede a.txt.
    EXPECT_EQ(tree.tree_files, (QStringList{f + "/S/T/d.txt", f + "/S/b.txt", f + "/a.txt", f + "/c.txt"}));
    // Folders are listed parents first. A folder must be empty before it can be removed, so
    // removal one by one has to start at the end.
    EXPECT_EQ(tree.tree_folders, (QStringList{f, f + "/S", f + "/S/T"}));

    EXPECT_TRUE(core::delete_folder_tree(f, tell));
    EXPECT_FALSE(QFileInfo::exists(f));
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(folder_helpers, empty_folder_and_missing_path)
{
    const QString f = root() + "/empty";
    QDir().mkpath(f);
    EXPECT_TRUE(core::delete_folder_tree(f, tell));
    EXPECT_FALSE(QFileInfo::exists(f));
    // A missing path gives a message but still counts as success; only a failed deletion returns
    // false.
    EXPECT_TRUE(core::delete_folder_tree(root() + "/none", tell));
    // A single message in total, so deleting the empty folder said nothing.
    EXPECT_EQ(told, QStringList{"Not a Directory"});
}

TEST_F(folder_helpers, a_plain_file_is_told_and_left_alone)
{
    const QString file = root() + "/plain.pdf";
    touch(file);
    EXPECT_TRUE(core::delete_folder_tree(file, tell));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(told, QStringList{"Not a Directory"});
}

TEST_F(folder_helpers, links_are_deleted_not_followed)
{
    const QString outside = root() + "/outside";
    QDir().mkpath(outside);
    touch(outside + "/keep.txt");
    const QString f = root() + "/F";
    QDir().mkpath(f);
    // Without the link the remaining checks would pass and prove nothing, hence the assert.
    ASSERT_TRUE(QFile::link(outside, f + "/link"));
    EXPECT_TRUE(core::delete_folder_tree(f, tell));
    EXPECT_FALSE(QFileInfo::exists(f));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
}

TEST_F(folder_helpers, a_file_that_cannot_go_stops_the_walk)
{
    const QString f = root() + "/F";
    QDir().mkpath(f + "/S");
    touch(f + "/a.txt");
    touch(f + "/S/b.txt");
    touch(f + "/c.txt");
    // Make b.txt undeletable: an immutable file for root, a read-only folder otherwise.
    const std::string b = (f + "/S/b.txt").toStdString();
    bool locked = false;
    // Root ignores permission bits, so it needs the immutable flag, which not every file system
    // supports. For other users the right to delete a file lies in its folder, so S is locked and
    // not b.txt.
    if (geteuid() == 0)
        locked = vexa_test::run_command({"chattr", "+i", b}).exit_code == 0;
    else
        locked = QFile::setPermissions(f + "/S", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!locked)
        GTEST_SKIP() << "cannot lock a file here";

    // The result is kept and the lock undone before the checks, so that nothing locked is left
    // behind.
    const bool deleted = core::delete_folder_tree(f, tell);
    if (geteuid() == 0)
        vexa_test::run_command({"chattr", "-i", b});
    else
        QFile::setPermissions(f + "/S", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(deleted);
    // The message gives the bare file name, without its path.
    EXPECT_EQ(told, QStringList{"Aborting process. Unable to delete b.txt"});
    EXPECT_TRUE(QFileInfo::exists(f + "/S/b.txt"));
    EXPECT_TRUE(QFileInfo::exists(f + "/c.txt"));
    // Walk order is by name: S comes before a.txt, so a.txt was never reached either.
    EXPECT_TRUE(QFileInfo::exists(f + "/a.txt"));
}

} // namespace
