// The writer frame's guards: the most pages one output may have, what a failed write
// says, temporary files a killed run left beside the output, and the read-back check of an
// output written from its input's own document.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "toolkit/write_result.h"
#include "toolkit/writer_frame.h"

namespace {

namespace fs = std::filesystem;

QString q(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// An input of `pages` A4 pages, each with a little content.
fs::path make_input(const fs::path& file, int pages)
{
    engine::pdf_engine pdf;
    pdf.create_document(file);
    for (int i = 0; i < pages; ++i) {
        pdf.append_page();
        pdf.rectangle(10, 10, 100, 100, engine::paint::fill);
    }
    EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
    return file;
}

QStringList files_in(const fs::path& dir)
{
    return QDir(q(dir)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(WriterFrame, ThePageLimitIsOneCountForEveryOutput)
{
    EXPECT_EQ(toolkit::max_output_pages, 100000);
    EXPECT_TRUE(toolkit::page_limit_error(1).isEmpty());
    EXPECT_TRUE(toolkit::page_limit_error(100000).isEmpty());
    EXPECT_EQ(toolkit::page_limit_error(100001).toStdString(),
              "The output would have 100,001 pages; an output may have at most 100,000 pages.");
    EXPECT_EQ(toolkit::page_limit_error(300003).toStdString(),
              "The output would have 300,003 pages; an output may have at most 100,000 pages.");
}

TEST(WriterFrame, ThePageLimitHoldsTypedCountsNotTheJobsOwnSize)
{
    // An output as large as the pages its inputs give it is no mistyped count.
    EXPECT_TRUE(toolkit::page_limit_error(150000, 150000).isEmpty());
    EXPECT_TRUE(toolkit::page_limit_error(100000, 2).isEmpty());
    // What a typed count adds is held to the limit, or to the job's own size when that is more.
    EXPECT_EQ(toolkit::page_limit_error(100002, 2).toStdString(),
              "The output would have 100,002 pages; an output may have at most 100,000 pages.");
    EXPECT_EQ(toolkit::page_limit_error(300000, 150000).toStdString(),
              "The output would have 300,000 pages; an output may have at most 150,000 pages.");
}

TEST(WriterFrame, AnInputWhoseRepairTakesTooLongIsRefusedAsSuch)
{
    vexa_test::temp_dir dir;
    std::ofstream(dir / "slow.pdf", std::ios::binary)
        << vexa_test::lined_pdf(50, 20000, vexa_test::pdf_damage::startxref);
    engine::pdf_engine pdf;
    // 10,000 reads of the file at most (the clock moves on 1 ms at each), where the
    // repair reads it a line at a time, over a million reads: the same on a fast machine
    // as on a busy one.
    pdf.set_repair_limit(std::chrono::seconds(10));
    pdf.set_repair_clock(vexa_test::stepping_clock(std::chrono::milliseconds(1)));
    toolkit::writer_frame frame(pdf, q(dir / "slow.pdf"), q(dir / "out.pdf"));
    QString error;
    EXPECT_EQ(frame.open({}, error), 0);
    EXPECT_EQ(error.toStdString(), "Unable to open slow.pdf: the file is damaged and could not be repaired.");
    EXPECT_EQ(files_in(dir.path()).join(' ').toStdString(), "slow.pdf");
}

// ---- failed writes ---------------------------------------------------------------------

// Writes in.pdf's pages to out.pdf in `folder` through the frame; returns the frame's
// error and what the folder holds afterwards.
std::string copy_through_frame(const fs::path& input, const fs::path& folder)
{
    engine::pdf_engine pdf;
    toolkit::writer_frame frame(pdf, q(input), q(folder / "out.pdf"));
    QString error;
    const int pages = frame.open({}, error);
    if (pages > 0 && pdf.import_file_pages() > 0 && frame.finish(pages, error))
        error = "written";
    return error.toStdString() + " | " + files_in(folder).join(' ').toStdString();
}

using vexa_test::child_result;
using vexa_test::in_child;

bool mount_small_disk(const fs::path& folder)
{
    return vexa_test::mount_small_disk(folder);
}

TEST(WriterFrame, AFailedWriteSaysWhyAndLeavesTheOldOutput)
{
    vexa_test::temp_dir dir;
    const fs::path input = make_input(dir / "in.pdf", 1500);
    // The size of the output, from a write that nothing stops.
    fs::create_directory(dir / "free");
    ASSERT_EQ(copy_through_frame(input, dir / "free"), "written | out.pdf");
    const auto size = static_cast<rlim_t>(fs::file_size(dir / "free" / "out.pdf"));
    ASSERT_GT(size, 128u * 1024) << "larger than the small disk";

    struct failure_case {
        const char* name;
        std::function<bool(const fs::path& folder)> set_up; // in the child
        std::string expected;
    };
    const std::vector<failure_case> cases =
        {
            {"a full disk", mount_small_disk, "Unable to write out.pdf: the disk is full."},
            {"a file size limit the last block passes",
             [size](const fs::path&) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{size - 100, size - 100};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
             },
             "Unable to write out.pdf: File too large."},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir / "disk";
        fs::remove_all(folder);
        fs::create_directory(folder);
        const child_result r = in_child([&] {
            if (!c.set_up(folder))
                _exit(77);
            {
                std::ofstream old(folder / "out.pdf");
                old << "old output";
            }
            return copy_through_frame(input, folder) + " | " + vexa_test::read_file(folder / "out.pdf");
        });
        if (r.exit_code == 77) {
            std::cout << "skipped: " << c.name << " cannot be set up here\n";
            continue;
        }
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.text, c.expected + " | out.pdf | old output");
    }
}

TEST(WriterFrame, TheEngineSaysWhyTheSystemRefusedAWrite)
{
    vexa_test::temp_dir dir;
    make_input(dir / "in.pdf", 1);
    // The disk is full: whatever the engine writes is refused.
    const child_result r = in_child([&] {
        const fs::path disk = dir / "disk";
        fs::create_directory(disk);
        if (!vexa_test::mount_small_disk(disk, "16k"))
            _exit(77);
        {
            std::ofstream filler(disk / "filler", std::ios::binary);
            const std::string block(4096, 'x');
            while (filler.write(block.data(), block.size()) && filler.flush()) {
            }
        }
        engine::pdf_engine pdf;
        pdf.create_document(disk / "out.pdf");
        pdf.append_page();
        const bool refused_write = !pdf.close_document();
        std::string text = (refused_write ? "refused" : "written") + std::string(" | ") +
                           (pdf.last_write_error() == std::errc::no_space_on_device ? "no space" : "other") + " | " +
                           (pdf.last_error().find("No space left on device") != std::string::npos ? "said" : "not said") +
                           " | " + files_in(disk).join(' ').toStdString();
        // A write the system accepts clears the reason.
        fs::remove(disk / "filler");
        pdf.create_document(disk / "out.pdf");
        pdf.append_page();
        const bool written = pdf.close_document();
        text += std::string(" | ") + (written ? "written" : pdf.last_error());
        text += std::string(" | ") + (pdf.last_write_error() ? "reason kept" : "no reason");
        return text;
    });
    if (r.exit_code == 77)
        GTEST_SKIP() << "no small disk can be mounted here";
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.text, "refused | no space | said | filler | written | no reason") << "nothing is put in place of the output";
}

TEST(WriterFrame, TheNextRunInTheFolderRemovesOnlyTheTemporariesThisProgramMadeAndLeftBehind)
{
    vexa_test::temp_dir dir;
    const fs::path input = make_input(dir / "in.pdf", 2);
    // A run killed after the engine wrote its file: its temporary stays.
    const child_result killed = in_child([&] {
        engine::pdf_engine pdf;
        toolkit::writer_frame frame(pdf, q(input), q(dir / "out.pdf"));
        QString error;
        frame.open({}, error);
        pdf.import_file_pages();
        pdf.close_document();
        _exit(0); // killed: nothing is cleaned up
        return std::string();
    });
    ASSERT_EQ(killed.exit_code, 0);
    ASSERT_EQ(files_in(dir.path()).size(), 2) << files_in(dir.path()).join(' ').toStdString();

    // Left by processes that have ended (the first eight digits of an id are its maker's
    // process id, none of these a process that runs), for this output or any other.
    const QStringList left_over = {".out.pdf.0123456789ab.tmp", ".out.pdf.0123456789ab.tmp.part",
                                   ".out.pdf.fedcba987654.tmp.group", ".other.pdf.0123456789ab.tmp",
                                   ".xout.pdf.0123456789ab.tmp", ".out_pdf.0123456789ab.tmp"};
    // Another output's, of a process that still runs: this one, or its parent.
    const auto id_of = [](long pid) { return QStringLiteral("%1beef").arg(pid, 8, 16, QLatin1Char('0')); };
    const QStringList still_made = {".other.pdf." + id_of(getpid()) + ".tmp",
                                    ".other.pdf." + id_of(getppid()) + ".tmp.part"};
    const QStringList not_ours = {
        ".out.pdf.0123456789AB.tmp",     // the program's ids are lower case
        ".out.pdf.0123456789a.tmp",      // one digit short
        ".out.pdf.0123456789abc.tmp",    // one digit more
        ".out.pdf.0123456789ab.tmp.bak", // another suffix
        ".out.pdf.0123456789ab.tmpx",
        ".out.pdf.0123456789ab.tmp.part.part",
        "out.pdf.0123456789ab.tmp",    // not hidden
        ".out.pdf",
        "out.pdf.part",
    };
    for (const QString& name : left_over + still_made + not_ours) {
        QFile f(q(dir / name.toStdString()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    fs::create_directory(dir / ".out.pdf.01234567000a.tmp");
    fs::create_symlink(dir / "in.pdf", dir / ".out.pdf.01234567000b.tmp");

    ASSERT_EQ(copy_through_frame(input, dir.path()).substr(0, 10), "written | ");
    QStringList expected = not_ours + still_made + QStringList{"in.pdf", "out.pdf", ".out.pdf.01234567000b.tmp"};
    expected.sort();
    QStringList files = files_in(dir.path());
    files.sort();
    EXPECT_EQ(files.join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_TRUE(fs::is_directory(dir / ".out.pdf.01234567000a.tmp")) << "a folder is not a left-over file";
}

TEST(WriterFrame, LeftOverTemporariesAreFoundWhateverTheOutputIsNamedAndHoweverFullItsFolderIs)
{
    // Names that are no plain ASCII, or that a pattern would read as wildcards, among many
    // other files (an output folder of a hot folder).
    for (const QString& output : {QStringLiteral("Prüfdruck ½.pdf"), QStringLiteral("[a]*?.pdf"), QStringLiteral("a.b.pdf")}) {
        SCOPED_TRACE(output.toStdString());
        vexa_test::temp_dir dir;
        const fs::path input = make_input(dir / "in.pdf", 2);
        const QString folder = q(dir.path());
        const QStringList left_over = {"." + output + ".0123456789ab.tmp", "." + output + ".0123456789ab.tmp.part"};
        const QStringList not_ours = {"." + output + ".0123456789ab.tmpx", "x." + output + ".0123456789ab.tmp",
                                      output + ".0123456789ab.tmp"};
        QStringList others;
        for (int i = 0; i < 2000; ++i)
            others << QStringLiteral("result %1.pdf").arg(i);
        for (const QString& name : left_over + not_ours + others) {
            QFile f(folder + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        }
        engine::pdf_engine pdf;
        toolkit::writer_frame frame(pdf, q(input), folder + "/" + output);
        QString error;
        const int pages = frame.open({}, error);
        ASSERT_EQ(pages, 2) << error.toStdString();
        ASSERT_GT(pdf.import_file_pages(), 0);
        ASSERT_TRUE(frame.finish(pages, error)) << error.toStdString();
        QStringList expected = not_ours + others + QStringList{"in.pdf", output};
        expected.sort();
        QStringList files = files_in(dir.path());
        files.sort();
        EXPECT_EQ(files, expected);
    }
}

TEST(WriterFrame, AFrameOpenForTheSameOutputKeepsItsTemporary)
{
    vexa_test::temp_dir dir;
    const fs::path input = make_input(dir / "in.pdf", 2);
    engine::pdf_engine first_engine, second_engine;
    toolkit::writer_frame first(first_engine, q(input), q(dir / "out.pdf"));
    QString error;
    ASSERT_EQ(first.open({}, error), 2) << error.toStdString();
    first_engine.import_file_pages();
    ASSERT_TRUE(first_engine.close_document()); // its temporary is on the disk now
    // A second frame for the same output opens while the first is still at work.
    toolkit::writer_frame second(second_engine, q(input), q(dir / "out.pdf"));
    ASSERT_EQ(second.open({}, error), 2) << error.toStdString();
    EXPECT_EQ(files_in(dir.path()).size(), 2) << "the input and the first frame's temporary";
    second.abandon();
    EXPECT_TRUE(first.finish(2, error)) << error.toStdString();
    EXPECT_EQ(files_in(dir.path()).join(' ').toStdString(), "in.pdf out.pdf");
}

TEST(WriterFrame, TheReadBackCheckRefusesABadOutputOfTheInputsOwnDocument)
{
    vexa_test::temp_dir dir;
    const fs::path input = make_input(dir / "in.pdf", 3);
    const struct {
        const char* name;
        int pages_claimed;
        bool cut_short; // the written file loses its second half
        bool ok;
    } cases[] = {
        {"a good output", 3, false, true},
        {"cut short after it was written", 3, true, false},
        {"other than the pages it should have", 4, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::pdf_engine pdf;
        bool adopted = false;
        const toolkit::write_result r = toolkit::write_whole_document(
            pdf, q(input), "_out.pdf", {},
            [&](engine::pdf_engine& pdf, int n, toolkit::build_result& out) {
                adopted = pdf.adopt_import_file();
                out.pages = c.pages_claimed;
                return pdf.import_file_pages(1) == n;
            },
            [&](const QString& written, QString&) {
                if (c.cut_short)
                    fs::resize_file(written.toStdString(), fs::file_size(written.toStdString()) / 2);
                return true;
            });
        EXPECT_TRUE(adopted);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(QFile::exists(r.output), c.ok);
        if (!c.ok)
            EXPECT_EQ(r.error, "Unable to write in_out.pdf: the written file does not read back as a PDF.");
        EXPECT_EQ(files_in(dir.path()), c.ok ? QStringList({"in.pdf", "in_out.pdf"}) : QStringList({"in.pdf"}))
            << "no temporary file is left";
        EXPECT_FALSE(pdf.has_document());
        QFile::remove(r.output);
    }
}

} // namespace
