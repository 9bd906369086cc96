// Cancelling an n-up run midway through 2,000 pages (2 x 2 onto A2; work and turn as
// well): the writer gives up at the sheet it is on, nothing is written, no temporary file
// is left, and nothing is told but the failure the script runner needs.
#include "nup_writer_test_support.h"

#include <QFile>
#include <gtest/gtest.h>

#include "common/run_cancel_support.h"

using namespace imposition;

namespace {

constexpr int page_total = 2000;

nup_settings a2_2x2()
{
    nup_settings s;
    s.unit = "mm";
    for (const char* key : {"sh_wd", "prt_wd"})
        nup_test::set(s, key, "420");
    for (const char* key : {"sh_ht", "prt_ht"})
        nup_test::set(s, key, "594");
    nup_test::set(s, "columns", "2");
    nup_test::set(s, "rows", "2");
    s.cut_marks = false;
    return s;
}

} // namespace

TEST(nup_cancel, a_cancelled_run_writes_nothing_and_leaves_no_temporary_file)
{
    vexa_test::temp_dir dir;
    const QString folder = nup_test::qpath(dir.path());
    const QString input = nup_test::qpath(nup_test::make_a5_input(dir / "pages.pdf", page_total));
    nup_settings turn = a2_2x2();
    turn.turn = true;
    const struct {
        const char* name;
        nup_settings settings;
        int pages_per_sheet; // input pages on one sheet, one cancel check per sheet
    } cases[] = {{"n-up", a2_2x2(), 1}, {"work and turn", turn, 4}};
    const QString small = nup_test::qpath(nup_test::make_a5_input(dir / "small.pdf", 8));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::pdf_engine pdf;
        const auto write = [&](const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
            nup_result result;
            result.ok = write_ups(c.settings, pdf, r, in, result, inputs);
            return toolkit::write_result(result);
        };
        vexa_test::cancelled_run run;
        const int halfway = page_total / c.pages_per_sheet / 2;
        vexa_test::run_and_cancel(run, input, write, halfway);
        EXPECT_EQ(run.checks, halfway) << "the writer stops at the check that found the cancel";
        EXPECT_FALSE(QFile::exists(nup_output_name(input)));
        EXPECT_EQ(vexa_test::temporary_files(folder), QStringList{});
        EXPECT_EQ(run.view.failed, QStringList{input});
        EXPECT_EQ(run.view.told, QStringList{});
        EXPECT_EQ(run.view.stopped, 1);
        EXPECT_EQ(run.view.summaries, QStringList{});

        // The engine is free for the next run, which writes its output.
        vexa_test::cancelled_run whole;
        vexa_test::run_and_cancel(whole, small, write, 0);
        EXPECT_EQ(whole.checks, 8 / c.pages_per_sheet);
        EXPECT_EQ(whole.view.summaries, QStringList{"done"});
        EXPECT_EQ(nup_test::read_back(nup_output_name(small).toStdString()).count, 8 / c.pages_per_sheet);
    }
}
