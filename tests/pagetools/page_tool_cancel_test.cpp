// Cancelling a page tool's run midway through a 2,000-page file: the writer gives up at
// once, nothing is written, no temporary file is left, and nothing is told but the
// failure the script runner needs.
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "common/run_cancel_support.h"
#include "imposition/labels/labels_writer.h"
#include "imposition/gang/gang_writer.h"
#include "imposition/signature/signature_writer.h"
#include "imposition/single_copy/single_copy_writer.h"
#include "imposition/centre_pin/centre_pin_writer.h"
#include "imposition/manual/manual_writer.h"
#include "page_tool_fixtures.h"
#include "pagetools/add_text/add_text_writer.h"
#include "pagetools/blank/blank_writer.h"
#include "pagetools/combine/combine_writer.h"
#include "pagetools/duplicate/duplicate_writer.h"
#include "pagetools/join/join_writer.h"
#include "pagetools/opa_marks/opa_marks_writer.h"
#include "pagetools/opacity/opacity_writer.h"
#include "pagetools/page/page_writer.h"
#include "pagetools/resize/resize_writer.h"
#include "pagetools/rotate/rotate_writer.h"
#include "pagetools/scale/scale_writer.h"
#include "pagetools/shapes/shapes_writer.h"
#include "pagetools/split/split_writer.h"
#include "pagetools/ss_perfect/ss_perfect_writer.h"
#include "pagetools/tile/tile_writer.h"

namespace {

// The cancel comes at check 1,000, half of this, so every tool must ask at least that often on the
// large input. A larger total would also need more rows in the labels case, whose number of checks
// does not follow the pages.
constexpr int page_total = 2000;

using writer_call = std::function<toolkit::write_result(engine::pdf_engine&, const toolkit::reporter&,
                                                        const QString& input, const QStringList& run_inputs)>;

// One row per tool. The writers differ in argument order, in where they take the input path and in
// what they return, and the lambda in each row brings them to one signature so that a single test
// body can drive them all.
struct tool_case {
    const char* name;
    // Joined to the input's base name to find the output, so it must match the writer's own naming
    // exactly, capitals included.
    QString suffix;
    writer_call write;
    // Tested by the uncancelled run on four pages, which must ask exactly four times this number.
    int checks_per_page = 1; // a tool that writes several sheets per page asks once per sheet
};

// Settings are built inside each lambda because the test calls it twice, with a different input
// each time. They must suit both 2,000 pages and 4.
std::vector<tool_case> tool_cases()
{
    using namespace pagetools;
    return {
        {"rotate", "_rotated.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        return write_rotated(rotate_settings{}, pdf, in, r, inputs);
         }},
        {"flip", "_flipped.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        return write_pdf_flip(rotate_settings{}, pdf, in, r, inputs);
         }},
        {"blank", "_blank.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        // Page 2 exists in the four-page input as well as in the large one.
        return write_blank_pages(blank_settings{.vblanks = 1, .vpage = group_from_text("2")}, pdf, in, r, inputs);
         }},
        {"opacity", "_opacity.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        return write_opacity(opacity_settings{.stroke_opacity_value = 50.0, .fill_opacity_value = 50.0}, pdf, in, r,
                             inputs);
         }},
        {"add_text", "_text.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        return write_text(add_text_settings{}, pdf, in, r, inputs);
         }},
        {"shapes", "_shapes.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        return write_shapes(shapes_settings{}, pdf, in, r, inputs);
         }},
        {"split", "_split.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        split_settings s;
        s.pdf_in = in;
        s.pref_unit = "pt";
        // The unit is an argument here, so it has to be set before this call. There are two parts,
        // yet the writer still asks only once per page.
        s.parts = split_parts({"1", "1"}, s.val_type, s.pref_unit);
        return write_split(s, pdf, r, inputs);
         }},
        {"scale", "_scaled.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        scale_settings s;
        s.pdf_in = in;
        s.s_width = toolkit::parse_length("100", "mm", true);
        s.pref_unit = "mm";
        return toolkit::write_result(write_scale(s, pdf, r, inputs));
         }},
        {"duplicate", "_duplicated.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        return write_duplicated(duplicate_settings{.times = 1}, pdf, in, r, inputs);
         }},
        {"tile", "_tile.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        // Each A4 page in two tiles, one above the other.
        const tile_settings s{.sh_wd = 600, .sh_ht = 600, .prt_wd = 595, .prt_ht = 500, .auto_rotate = false};
        // A page 595 wide fills the print width once, while its height of 842 needs two strips of
        // 500. That makes two tiles per page, the 2 given below as checks per page.
        return write_tiled(s, pdf, in, r, inputs);
         },
         2},
        {"join", "_joined.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        return write_joined(join_settings{.jpages = "1"}, pdf, in, r, inputs);
         }},
        {"resize", "_resized.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        resize_settings s;
        s.pdf_in = in;
        s.topm = 10;
        return write_resize(s, pdf, r, inputs);
         }},
        {"labels", "_labels.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        // Page 1 as the label, one per row, 1000 rows: the writer asks once per row.
        imposition::labels_settings s;
        s.designs = {{in, 1, 0}};
        s.unit = "pt";
        s.sh_wd = 600;
        // Room for exactly 1,000 rows of a page 842 high, whatever the input's page count. The
        // cancel at check 1,000 therefore falls on the last row, and a shorter sheet would finish
        // before it. For the four-page input the same 1,000 checks are written as 250 per page.
        s.sh_ht = 842.0 * 1000;
        return toolkit::write_result(imposition::impose_labels(s, pdf, r, inputs));
         },
         250},
        {"gang", "_gang_ht.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        // Two pages a sheet, one sheet side after another.
        imposition::gang_settings s;
        s.sh_wd = 1300;
        s.sh_ht = 900;
        // Two pages side by side take 1,190 of the 1,250, and a third would not fit; the height of
        // 880 holds one row of 842. The writer still asks once per page, not once per sheet.
        s.prt_wd = 1250;
        s.prt_ht = 880;
        s.duplex = false;
        s.cut_marks = false;
        return imposition::write_gang(s, pdf, in, r, inputs);
         }},
        {"single_copy", "_single.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        // One page a sheet, one side after another.
        imposition::single_copy_settings s;
        s.geometry.sheet_w = 700;
        s.geometry.sheet_h = 900;
        // 650 by 880 holds one page of 595 by 842 and leaves no room for a second in either
        // direction.
        s.geometry.print_w = 650;
        s.geometry.print_h = 880;
        s.geometry.duplex = false;
        s.geometry.cut_marks = false;
        return imposition::write_single_copy(s, pdf, in, r, inputs);
         }},
        {"bleed", "_bleed.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        resize_settings s;
        s.pdf_in = in;
        // The same writer as the resize row; with this flag the output is expected under the bleed
        // suffix instead.
        s.as_bleed_pdf = true;
        s.leftm = s.rightm = s.topm = s.bottomm = 5.67;
        return write_resize(s, pdf, r, inputs);
         }},
        {"signature", "_signature.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        // One page a section, one side a section: a sheet side per page.
        imposition::signature_settings s;
        s.sides = s.rows = s.columns = s.sec_pages = 1;
        s.custom = "1";
        imposition::signature_result result;
        // The outcome comes back through the result argument, which is then turned into the common
        // type.
        imposition::write_signature(s, pdf, r, in, result, inputs);
        return toolkit::write_result(result);
         }},
        // Sizes read, then every page of the book placed.
        {"centre_pin", "_imposed.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        // Four pages make 4 + 4 = 8 checks. On the large input, check 1,000 falls while sizes are
        // still being read, before any page is placed.
        return toolkit::write_result(imposition::write_centre_pin({}, pdf, in, r, inputs));
         },
         2},
        // One sheet for every page of the input, each page on its own sheet.
        {"manual", "_manual.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        // The page count is needed before the placements can be built. A separate engine reads it,
        // so the one under test reaches the writer without this file already opened in it.
        engine::pdf_engine probe;
        probe.open_import_file(in.toStdString());
        imposition::manual_write_settings s;
        s.sheet_width = 210;
        s.sheet_height = 297;
        s.sheets = probe.in_page_count();
        // Pages and sheets are numbered from 1, so the loop includes the last one.
        for (int page = 1; page <= s.sheets; ++page) {
            imposition::manual_placement p;
            p.page = p.sheet = page;
            p.width = 210;
            p.height = p.y = 297;
            s.placements.push_back(p);
        }
        toolkit::write_result result;
        imposition::write_manual(s, pdf, r, in, result, inputs);
        return result;
         }},
        // Sizes read, then both halves of every page written.
        {"ss_perfect", "_perfect.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        // One check for the size and two for the halves make 3 per page, or 12 for the small
        // input. As with centre_pin, the cancel lands in the size pass.
        return write_perfect({}, pdf, in, r, inputs);
         },
         3},
        {"pages_calendar", "_Calendar.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        // The calendar order refuses an odd number of pages, so both inputs must keep an even
        // count.
        return write_calendar(page_settings{.even_odd = page_operation::calendar, .inter_pages = 2}, pdf, in, r,
                              inputs);
         }},
        {"combine", "_Combined.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        return do_combine(combine_settings{}, pdf, {in}, r, inputs);
         }},
        {"opa_marks", "_opa.pdf",
         [](engine::pdf_engine&, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        // This writer takes no engine, so the shared one is left unnamed and the second run says
        // nothing about its reuse in this row.
        return write_opa_marks({}, "", in, r, inputs);
         }},
        {"combine_join", "_Join_Hor.pdf",
         [](engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        return do_attach(combine_settings{.join_hor = true}, pdf, {in}, r, inputs);
         }},
        };
}

} // namespace

// Holds no state of its own; everything a test needs comes from its parameter or is made in the
// test body.
class PageToolCancel : public ::testing::TestWithParam<tool_case> {};

TEST_P(PageToolCancel, ACancelledRunWritesNothingAndLeavesNoTemporaryFile)
{
    const tool_case& c = GetParam();
    // Locals are destroyed in reverse order, so the engine declared below goes before this folder
    // does.
    vexa_test::temp_dir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    const QString input = pagetools_test::make_pdf(folder + "/pages.pdf", page_total, {.width = 595, .height = 842});
    engine::pdf_engine pdf;
    // Captures the engine by reference, so the cancelled run and the whole run share it. That
    // sharing is what lets the second half show that a cancel leaves the engine usable.
    const auto write = [&](const toolkit::reporter& r, const QString& in, const QStringList& inputs) {
        return c.write(pdf, r, in, inputs);
    };
    vexa_test::cancelled_run run;
    vexa_test::run_and_cancel(run, input, write, page_total / 2);
    // Asking even once more after the cancel would make this 1,001.
    EXPECT_EQ(run.checks, page_total / 2) << "the writer stops at the check that found the cancel";
    EXPECT_FALSE(QFile::exists(folder + "/pages" + c.suffix));
    EXPECT_EQ(vexa_test::temporary_files(folder), QStringList{});
    // The input is listed as failed although the user is told nothing: the three checks that
    // follow expect no message, one stop and no summary.
    EXPECT_EQ(run.view.failed, QStringList{input}) << "a replay stops its batch";
    EXPECT_EQ(run.view.told, QStringList{});
    EXPECT_EQ(run.view.stopped, 1);
    EXPECT_EQ(run.view.summaries, QStringList{});

    // The engine is free for the next run: the same writer, not cancelled, writes its output.
    const QString small = pagetools_test::make_pdf(folder + "/small.pdf", 4, {.width = 595, .height = 842});
    // A fresh record, so that its checks and messages start from nothing and do not add to those
    // of the cancelled run.
    vexa_test::cancelled_run whole;
    // Zero means no cancel: the run goes through to its summary.
    vexa_test::run_and_cancel(whole, small, write, 0);
    // Guards the figures in the table: 4 for rotate, 8 for tile, 12 for ss_perfect and 1,000 for
    // labels. A writer that asks less often than its row says fails here even if it still cancels
    // properly.
    EXPECT_EQ(whole.checks, 4 * c.checks_per_page);
    EXPECT_EQ(whole.view.summaries, QStringList{"done"});
    EXPECT_TRUE(QFile::exists(folder + "/small" + c.suffix));
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores; GoogleTest rejects anything else.
INSTANTIATE_TEST_SUITE_P(EveryPageTool, PageToolCancel, ::testing::ValuesIn(tool_cases()),
                         [](const ::testing::TestParamInfo<tool_case>& info) { return std::string(info.param.name); });
