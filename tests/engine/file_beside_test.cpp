// Files written beside their target: no name until complete, put in place in one step, and
// what a killed run left removed by the next run in the folder.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "common/test_support.h"
#include "engine/file_beside.h"
#include "engine/picture.h"

namespace {

namespace fs = std::filesystem;

// Checks how engine::file_beside writes a file next to its target and how
// engine::remove_stale_temporaries clears what is left over. The tests that touch the disk work in
// temp_dir folders and compare the listing from names_in with the names expected there. Both
// halves are tied by the temporary name, which carries its maker's process id, and that id decides
// whether a leftover may go. id_of builds such ids for chosen processes, so the clean-up can be
// tried against ended, running and own makers.
std::set<std::string> names_in(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Eight zero-padded hex digits of the process id plus a fixed four-digit tail give the
// twelve-digit id that temporary names carry: 0x01234567 becomes "01234567beef".
std::string id_of(long pid)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08lxbeef", pid);
    return text;
}

TEST(FileBeside, TemporaryNamesCarryTheirMakersProcess)
{
    const std::string id = engine::temporary_id();
    ASSERT_EQ(id.size(), 12u);
    EXPECT_EQ(std::stol(id.substr(0, 8), nullptr, 16), static_cast<long>(getpid()));
    EXPECT_EQ(engine::temporary_beside("/w/out.pdf").parent_path(), fs::path("/w"));

    struct row {
        const char* name;
        bool ours;
        const char* output;
        long maker;
    };
    // A name is split at its last id: in the fourth row the final ".0123456789ab.tmp" and the
    // leading dot come off, and what remains, itself shaped like a temporary name, is the output.
    // The maker is the first eight of the twelve digits. The rejected rows each break one rule:
    // upper-case hex, eleven or thirteen digits, no leading dot, an empty output, or a wrong
    // ending.
    const row rows[] = {
        {".out.pdf.0123456789ab.tmp", true, "out.pdf", 0x01234567},
        {".out.pdf.0123456789ab.tmp.part", true, "out.pdf", 0x01234567},
        {".a.b.jpg.fedcba987654.tmp.group", true, "a.b.jpg", 0xfedcba98L},
        {"..out.pdf.0123456789ab.tmp.0123456789ab.tmp", true, ".out.pdf.0123456789ab.tmp", 0x01234567},
        {".out.pdf.0123456789AB.tmp", false, "", 0},
        {".out.pdf.0123456789a.tmp", false, "", 0},
        {".out.pdf.0123456789abc.tmp", false, "", 0},
        {"out.pdf.0123456789ab.tmp", false, "", 0},
        {"..0123456789ab.tmp", false, "", 0},
        {".out.pdf.0123456789ab.tmp.bak", false, "", 0},
        {".out.pdf.0123456789ab.tmpx", false, "", 0},
        {".out.pdf", false, "", 0},
    };
    for (const row& r : rows) {
        std::string output;
        long maker = 0;
        EXPECT_EQ(engine::is_temporary_name(r.name, &output, &maker), r.ours) << r.name;
        if (r.ours) {
            EXPECT_EQ(output, r.output) << r.name;
            EXPECT_EQ(maker, r.maker) << r.name;
        }
    }
}

TEST(FileBeside, AFileHasNoNameUntilItIsPutInPlaceOverTheOldOne)
{
    vexa_test::temp_dir dir;
    const fs::path target = dir / "out.pdf";
    std::ofstream(target) << "old";
    engine::file_beside out(target);
    ASSERT_TRUE(out.open()) << out.error().message();
    ASSERT_TRUE(out.write("new file", 8));
    // Where the file does have a temporary name, the listing would show it as well, so this check
    // holds for the unnamed case alone.
    if (out.unnamed()) {
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"out.pdf"}) << "nothing named but the old file";
    }
    EXPECT_EQ(vexa_test::read_file(out.readable_path()), "new file") << "it reads while it is written";
    ASSERT_TRUE(out.put_in_place()) << out.error().message();
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"out.pdf"});
    EXPECT_EQ(vexa_test::read_file(target), "new file");

    // A new name, and a file dropped: the old one stays as it was.
    {
        // The inner block matters: dropped is destroyed at its end without put_in_place(), so the
        // listing that follows shows what the destructor leaves behind.
        engine::file_beside fresh(dir / "fresh.pdf");
        ASSERT_TRUE(fresh.open());
        ASSERT_TRUE(fresh.write("x", 1));
        ASSERT_TRUE(fresh.put_in_place());
        engine::file_beside dropped(target);
        ASSERT_TRUE(dropped.open());
        ASSERT_TRUE(dropped.write("half", 4));
    }
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"fresh.pdf", "out.pdf"}));
    EXPECT_EQ(vexa_test::read_file(target), "new file");

    // A file written through the engine's own writer goes the same way.
    std::string error;
    std::error_code refused;
    ASSERT_TRUE(engine::write_file_atomically(target, "third", &error, &refused)) << error;
    EXPECT_EQ(vexa_test::read_file(target), "third");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"fresh.pdf", "out.pdf"}));
}

TEST(FileBeside, AProcessKilledWhileItWritesLeavesNothingOnceTheNextRunLooks)
{
    vexa_test::temp_dir dir;
    const pid_t child = fork();
    // The child must leave through _exit or the signal. Returning from here would run the rest of
    // the tests a second time, and its copy of dir would delete the folder the parent still
    // examines.
    if (child == 0) {
        engine::file_beside out(dir / "out.pdf");
        // Exit code 3 is a normal exit, so a failed open shows up in the parent as WIFSIGNALED
        // being false.
        if (!out.open())
            _exit(3);
        // Sixteen blocks of 64 KiB put 1 MiB into the file before the kill. SIGKILL cannot be
        // caught, so no destructor of the child gets to tidy up.
        const std::string block(64 * 1024, 'x');
        for (int i = 0; i < 16; ++i)
            out.write(block.data(), block.size());
        ::raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    // Waiting also reaps the child. Until then its process id would still be taken by a zombie
    // when the clean-up runs.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not write";
    // Unnamed, it went with the process; named, it has this program's temporary naming,
    // and the next run in the folder removes it, its maker having ended.
    for (const std::string& name : names_in(dir.path()))
        EXPECT_TRUE(engine::is_temporary_name(name)) << name;
    engine::remove_stale_temporaries(dir.path());
    EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(FileBeside, OnlyTheLeftOversOfProcessesThatEndedAreRemoved)
{
    vexa_test::temp_dir dir;
    // 0x01234567 is 19088743, above the highest process id Linux hands out (4194304), so no
    // running process can own this name.
    const std::string dead = ".out.pdf." + id_of(0x01234567) + ".tmp";
    const std::string own = ".out.pdf." + id_of(getpid()) + ".tmp";
    const std::string owns_other = ".other.pdf." + id_of(getpid()) + ".tmp.part";
    // The parent is alive while the test runs, which makes it a handy example of another process
    // whose files must stay.
    const std::string parents = ".out.pdf." + id_of(getppid()) + ".tmp";
    for (const std::string& name : {dead, dead + ".part", own, owns_other, parents, std::string("plain.pdf"),
                                    std::string(".hidden"), std::string("out.pdf." + id_of(0x01234567) + ".tmp")})
        std::ofstream(dir / name) << "x";
    // A folder with an ended maker's name is kept here, because this call does not ask for folders
    // to be removed.
    fs::create_directory(dir / (".dir.pdf." + id_of(0x01234567) + ".tmp"));
    std::vector<std::pair<std::string, std::string>> asked;
    // The callback's answer decides: true for "other.pdf" lets that file go, false for "out.pdf"
    // keeps it. The ended process's files are removed and the parent's file is kept without the
    // callback being asked.
    engine::remove_stale_temporaries(dir.path(), [&](const std::string& name, const std::string& output) {
        asked.push_back({name, output});
        return output == "other.pdf";
    });
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{own, parents, "plain.pdf", ".hidden", "out.pdf." + id_of(0x01234567) + ".tmp",
                                     ".dir.pdf." + id_of(0x01234567) + ".tmp"}));
    // Directory order is unspecified, so the calls are sorted before comparing; ".other" sorts
    // before ".out".
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{{owns_other, "other.pdf"}, {own, "out.pdf"}}))
        << "this process's own files are the caller's to judge";
}

// Asked to, scratch folders of the naming go too, with what they hold (a link inside is
// removed, not followed); a folder of a process that still runs stays.
TEST(FileBeside, ScratchFoldersOfProcessesThatEndedGoWhenAskedFor)
{
    vexa_test::temp_dir dir;
    vexa_test::temp_dir elsewhere;
    std::ofstream(elsewhere / "kept.txt") << "x";
    const std::string dead = ".vexa-scratch." + id_of(0x01234567) + ".tmp";
    const std::string running = ".vexa-scratch." + id_of(getppid()) + ".tmp";
    for (const std::string& folder : {dead, running}) {
        fs::create_directories(dir / folder / "inner");
        std::ofstream(dir / folder / "inner" / "gs_abcdef") << "x";
        // The link leads to a folder outside dir. A removal that followed it would delete
        // kept.txt, which the last check looks for.
        fs::create_directory_symlink(elsewhere.path(), dir / folder / "link");
    }
    // The output part of these names is "vexa-scratch", which begins with the "vexa-" passed here.
    // With the last argument false even the ended maker's folder stays; the same call with true
    // takes it and leaves the running parent's.
    engine::remove_stale_temporaries(dir.path(), {}, "vexa-", false);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{dead, running}));
    engine::remove_stale_temporaries(dir.path(), {}, "vexa-", true);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{running}));
    EXPECT_TRUE(fs::exists(elsewhere / "kept.txt"));
}

} // namespace
