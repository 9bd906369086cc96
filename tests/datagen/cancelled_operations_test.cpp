// An operation whose reporter says cancel (the program is asked to end while the window
// works) gives up where it shows its progress: it reports nothing, and its output is not
// written; a file that was there keeps what it held, and no temporary file is left.
#include "datagen/calendar_data.h"
#include "datagen/combine_data.h"
#include "datagen/numbered_data.h"
#include "datagen/reshape_data.h"
#include "datagen/scratch_data.h"
#include "datagen_test_util.h"

#include "core/program_random.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

using namespace datagen;
using namespace datagen_test;

namespace {

namespace fs = std::filesystem;

// 20,000 records of three fields: past the few thousand after which progress is shown.
std::string records()
{
    // The last record has no line end, so the file holds exactly 20,000 lines.
    std::string text;
    for (int i = 1; i <= 20000; ++i)
        text += (i > 1 ? "\r\n" : "") + std::to_string(i) + "\tName " + std::to_string(i) + "\tCity";
    return text;
}

// One operation with the output it would write. The run function may use only the folder it is
// given, as the test calls it twice there, first cancelled and then to the end.
struct cancel_case {
    const char* name;
    const char* output; // its output's name in the folder (a folder for a split)
    std::function<result(const fs::path& dir, const reporter& report)> run;
};

numbered_settings counted(const char* count)
{
    numbered_settings s;
    s.num_count = count;
    s.no_digits = "6";
    return s;
}

const cancel_case cancel_cases[] = {
    {"running numbers", "out.txt",
     [](const fs::path& dir, const reporter& report) {
         // The source is created within the call, so the second run starts from the same seed as
         // the first.
         core::random_source source(1);
         return generate_data(counted("20000"), q(dir / "out.txt"), source, report);
     }},
    {"random codes", "out.txt",
     [](const fs::path& dir, const reporter& report) {
         numbered_settings s = counted("20000");
         s.random_numbers = true;
         core::random_source source(1);
         return generate_data(s, q(dir / "out.txt"), source, report);
     }},
    {"numbers added to a data file", "in.txt",
     [](const fs::path& dir, const reporter& report) {
         // The count is only 1 because the length of this run comes from the 20,000 records of the
         // data file. That file is also the output, so a cancelled run must leave the input itself
         // unchanged.
         numbered_settings s = counted("1");
         s.add_to_data = s.add_column = true;
         core::random_source source(1);
         return generate_data(s, q(dir / "in.txt"), source, report);
     }},
    {"calendar", "out.txt",
     [](const fs::path& dir, const reporter& report) {
         numbered_settings s;
         s.calendar = true;
         // A hundred years with 25 leap days make 36,525 records, enough for progress to be shown.
         s.num_prefix = "01/01/2000", s.num_suffix = "31/12/2099";
         core::random_source source(1);
         return generate_data(s, q(dir / "out.txt"), source, report);
     }},
    {"numbers with skips", "out.txt",
     [](const fs::path& dir, const reporter& report) {
         numbered_settings s = counted("20000");
         s.skip = "1", s.skip_after = "3";
         return generate_skip_data(s, q(dir / "out.txt"), report);
     }},
    {"side by side", "out.txt",
     [](const fs::path& dir, const reporter& report) {
         // The same file serves as both inputs, which is enough for a run of full length.
         return combine_row_wise({q(dir / "in.txt"), q(dir / "in.txt")}, q(dir / "out.txt"), report);
     }},
    {"in turn", "out.txt",
     [](const fs::path& dir, const reporter& report) {
         return combine_interleave({q(dir / "in.txt"), q(dir / "in.txt")}, q(dir / "out.txt"), report);
     }},
    {"appended", "out.txt",
     [](const fs::path& dir, const reporter& report) {
         return append_files({q(dir / "in.txt"), q(dir / "in.txt"), q(dir / "in.txt")}, q(dir / "out.txt"), report);
     }},
    {"collated", "out.txt",
     [](const fs::path& dir, const reporter& report) {
         collate_settings s;
         s.cards_page = "5000";
         return collate_data(q(dir / "in.txt"), q(dir / "out.txt"), s, report);
     }},
    {"split", "Split Files from in",
     [](const fs::path& dir, const reporter& report) {
         split_settings s;
         // 20,000 records at 5,000 a file are enough for four files, so a cancel has to leave none
         // of several outputs behind.
         s.per_file = "5000";
         return split_file(q(dir / "in.txt"), s, report);
     }},
    {"line to tab", "in_tab.txt",
     [](const fs::path& dir, const reporter& report) { return line_to_tab(q(dir / "in.txt"), "0", report); }},
    {"tab to line", "in_line.txt",
     [](const fs::path& dir, const reporter& report) { return tab_to_line(q(dir / "in.txt"), false, false, report); }},
    {"number to tab", "in_tab.txt",
     [](const fs::path& dir, const reporter& report) { return number_to_tab(q(dir / "in.txt"), report); }},
    {"scratch cards", "out.txt",
     [](const fs::path& dir, const reporter& report) {
         scratch_details details;
         // 50 sets of 100 cards make 5,000 cards, which has to be enough for the progress to be
         // shown at least once.
         details.sets = 50;
         for (int i = 0; i < 100; ++i)
             details.cards << QByteArray::number(i);
         core::random_source source(1);
         return write_scratch(details, q(dir / "out.txt"), source, report);
     }},
};

TEST(cancelled_operation, writes_nothing_and_tells_nothing)
{
    for (const cancel_case& c : cancel_cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const std::string input = records();
        write_text(dir / "in.txt", input);
        // Old content is put in the output's place to see whether it survives. Two kinds of case
        // are left out: where the output is the input, the records themselves play that part, and
        // a split writes a folder, whose name a file must not occupy.
        const bool output_is_input = std::string(c.output) == "in.txt";
        if (!output_is_input && !std::string(c.output).starts_with("Split"))
            write_text(dir / c.output, "old");
        // Hidden entries are listed too, so a temporary file whose name starts with a dot would
        // also be noticed.
        const QStringList before = QDir(q(dir.path())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        int asked = 0;
        reporter report;
        // Says cancel at the first question. The counter shows that the operation did ask.
        report.cancel_check = [&] {
            ++asked;
            return true;
        };
        const result r = c.run(dir.path(), report);
        EXPECT_FALSE(r.ok);
        // The empty message tells a cancel from a failure, which would have something to report.
        EXPECT_EQ(r.message, QString());
        // Without this check, an operation that failed before reaching its progress step could
        // pass as cancelled.
        EXPECT_GT(asked, 0);
        EXPECT_EQ(QDir(q(dir.path())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        EXPECT_EQ(vexa_test::read_file(dir / "in.txt"), input);
        // The split has no file to compare, as its folder must not exist. The listing above covers
        // that case.
        if (!output_is_input && fs::is_regular_file(dir / c.output))
            EXPECT_EQ(vexa_test::read_file(dir / c.output), "old");

        // Not cancelled, the same operation is written and told.
        const result whole = c.run(dir.path(), reporter{});
        // The same call succeeds without the cancel, so the cancel alone stopped the first run.
        // This must come last, as it replaces the output that the checks above read.
        EXPECT_TRUE(whole.ok) << whole.message.toStdString();
    }
}

} // namespace
