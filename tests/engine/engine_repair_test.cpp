// Opening damaged files: a file qpdf can repair quickly opens, one whose repair takes longer
// than the engine allows is refused as one that could not be repaired, and a sound file
// never waits for a repair.
#include "engine/pdf_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <ostream>
#include <thread>

#include "common/test_support.h"

namespace {

using vexa_test::pdf_damage;

struct repair_case {
    const char* name;
    int pages;
    int lines; // per page
    pdf_damage damage;
    bool opens;
};

void PrintTo(const repair_case& c, std::ostream* os)
{
    *os << c.name;
}

class EngineRepair : public ::testing::TestWithParam<repair_case> {};

// The repair limit as a count of reads of the file rather than a time, which a faster
// build or a busy machine would move: 10 s on a clock that moves on 1 ms at each read is
// 10,000 reads. Repairing a many-lined file reads it a line at a time (over a million
// reads); a small file's repair takes under 200.
void limit_repair_to_reads(engine::pdf_engine& pdf)
{
    pdf.set_repair_limit(std::chrono::seconds(10));
    pdf.set_repair_clock(vexa_test::stepping_clock(std::chrono::milliseconds(1)));
}

TEST_P(EngineRepair, OpensWhatCanBeRepairedInTimeAndRefusesTheRest)
{
    const repair_case& c = GetParam();
    vexa_test::temp_dir dir;
    const auto file = dir / "input.pdf";
    std::ofstream(file, std::ios::binary) << vexa_test::lined_pdf(c.pages, c.lines, c.damage);

    engine::pdf_engine pdf;
    limit_repair_to_reads(pdf);
    const int id = pdf.open_import_file(file);
    if (c.opens) {
        ASSERT_GE(id, 0) << pdf.last_error();
        EXPECT_EQ(pdf.in_page_count(), c.pages);
    } else {
        EXPECT_LT(id, 0);
        EXPECT_EQ(pdf.last_error(), "cannot open " + file.string() + ": the file is damaged and could not be repaired");
        EXPECT_LT(pdf.current_import_file(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, EngineRepair,
    ::testing::Values(repair_case{"SoundAndLarge", 50, 20000, pdf_damage::none, true},
                      repair_case{"StartxrefBrokenAndLarge", 50, 20000, pdf_damage::startxref, false},
                      repair_case{"OffsetsWrongAndLarge", 50, 20000, pdf_damage::object_offsets, false},
                      repair_case{"StartxrefBrokenAndSmall", 3, 10, pdf_damage::startxref, true},
                      repair_case{"OffsetsWrongAndSmall", 3, 10, pdf_damage::object_offsets, true}),
    [](const auto& info) { return std::string(info.param.name); });

// slow.pdf, whose repair takes seconds, and small.pdf, whose repair is quick.
void write_slow_and_small(const vexa_test::temp_dir& dir)
{
    std::ofstream(dir / "slow.pdf", std::ios::binary) << vexa_test::lined_pdf(50, 20000, pdf_damage::startxref);
    std::ofstream(dir / "small.pdf", std::ios::binary) << vexa_test::lined_pdf(2, 10, pdf_damage::startxref);
}

TEST(EngineRepairLimit, ARefusedFileLeavesTheEngineAsItWas)
{
    vexa_test::temp_dir dir;
    write_slow_and_small(dir);
    engine::pdf_engine pdf;
    limit_repair_to_reads(pdf);
    EXPECT_LT(pdf.open_import_file(dir / "slow.pdf"), 0);
    // The refused file leaves nothing behind: the next open is the engine's as before.
    const int small = pdf.open_import_file(dir / "small.pdf");
    ASSERT_GE(small, 0) << pdf.last_error();
    EXPECT_EQ(pdf.in_page_count(), 2);
    ASSERT_TRUE(pdf.create_document());
    EXPECT_EQ(pdf.import_file_pages(), 2) << pdf.last_error();
    std::string bytes;
    EXPECT_TRUE(pdf.save_to_memory(bytes)) << pdf.last_error();
}

// Without a clock of its own the engine measures a repair's time on the steady clock, which
// moves on between any two of a long repair's reads: a limit of none refuses the file.
TEST(EngineRepairLimit, IsTimeOnTheSteadyClockUnlessGivenAClock)
{
    vexa_test::temp_dir dir;
    write_slow_and_small(dir);
    engine::pdf_engine pdf;
    pdf.set_repair_limit(std::chrono::milliseconds(0));
    EXPECT_LT(pdf.open_import_file(dir / "slow.pdf"), 0);
    EXPECT_EQ(pdf.last_error(),
              "cannot open " + (dir / "slow.pdf").string() + ": the file is damaged and could not be repaired");
    // A sound file is never repaired, so no limit holds it back.
    std::ofstream(dir / "sound.pdf", std::ios::binary) << vexa_test::lined_pdf(2, 10, pdf_damage::none);
    ASSERT_GE(pdf.open_import_file(dir / "sound.pdf"), 0) << pdf.last_error();
}

// Another thread's cancel stops an open at the file's next read, however long the repair
// may take; the engine opens the next file as before.
TEST(EngineOpenCancel, ACancelFromAnotherThreadStopsTheRepair)
{
    vexa_test::temp_dir dir;
    write_slow_and_small(dir);
    engine::pdf_engine pdf;
    pdf.set_repair_limit(std::chrono::hours(1));
    std::atomic<bool> cancel{false};
    pdf.set_open_cancel(&cancel);
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    const int id = pdf.open_import_file(dir / "slow.pdf");
    canceller.join();
    EXPECT_LT(id, 0);
    EXPECT_EQ(pdf.last_error(), "cannot open " + (dir / "slow.pdf").string() + ": the open was cancelled");
    EXPECT_LT(pdf.current_import_file(), 0);
    // The flag still set refuses every open; cleared, the engine opens as before.
    EXPECT_LT(pdf.open_import_file(dir / "small.pdf"), 0);
    pdf.set_open_cancel(nullptr);
    ASSERT_GE(pdf.open_import_file(dir / "small.pdf"), 0) << pdf.last_error();
    EXPECT_EQ(pdf.in_page_count(), 2);
}

// A file opened under a cancel flag reads on after the flag is gone (its pages are read
// when they are written).
TEST(EngineOpenCancel, AFileOpenedUnderAFlagOutlivesIt)
{
    vexa_test::temp_dir dir;
    std::ofstream(dir / "small.pdf", std::ios::binary) << vexa_test::lined_pdf(2, 10, pdf_damage::none);
    engine::pdf_engine pdf;
    {
        const std::atomic<bool> cancel{false};
        pdf.set_open_cancel(&cancel);
        ASSERT_GE(pdf.open_import_file(dir / "small.pdf"), 0) << pdf.last_error();
        pdf.set_open_cancel(nullptr);
    }
    ASSERT_TRUE(pdf.create_document());
    EXPECT_EQ(pdf.import_file_pages(), 2) << pdf.last_error();
    std::string bytes;
    EXPECT_TRUE(pdf.save_to_memory(bytes)) << pdf.last_error();
}

} // namespace
