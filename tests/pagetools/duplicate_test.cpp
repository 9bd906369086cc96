// The Duplicate Page tool: its writer (page order read back from pages of distinct
// sizes), its refusals, and its window.
#include <QFile>
#include <QFileInfo>

#include "page_tool_fixtures.h"
#include "core/program_state.h"
#include "pagetools/duplicate/duplicate_writer.h"

namespace {

using namespace pagetools_test;

// Drives the duplicate writer on small generated PDFs and judges a run by what reads back from the
// written file: page widths, warnings and what a page shows. Settings and an input path go into
// write_duplicated, and a result comes back whose output is read only after ok has been asserted.
// The page count is also tested by itself, from one flag per page and without a file.
class DuplicateWriter : public page_tool_test {
protected:
    // Three pages whose order reads back from their widths: 200, 210, 220.
    QString three_sizes()
    {
        // The widths lie 10 points apart, so each still names one page after rounding; a page
        // added here needs a width of its own.
        return make_pdf(path("ps.pdf"),
                        {{.width = 200, .height = 300}, {.width = 210, .height = 310}, {.width = 220, .height = 320}});
    }
    // Gives one entry per output page in page order, so a page written twice appears twice.
    static std::vector<int> widths(const QString& output)
    {
        std::vector<int> w;
        // Adding 0.5 before the cast rounds to the nearest whole point: 209.99 counts as 210,
        // where the bare cast would give 209.
        for (const page_info& p : read_pages(output))
            w.push_back(static_cast<int>(p.media_width + 0.5));
        return w;
    }
};

// The settings are filled by designated initializers, which C++ accepts only in the order the
// fields are declared; fields not named keep their defaults.
struct order_case {
    const char* name;
    pagetools::duplicate_settings settings;
    std::vector<int> widths;
    const char* warning = ""; // the one warning of the run, empty for none
};

TEST_F(DuplicateWriter, WritesThePagesInTheOrderTheSettingsGive)
{
    const QString input = three_sizes();
    // Page wise puts the copies of a page side by side. Set wise writes the whole document in the
    // first pass and only the chosen pages in each later one: "2,3" three times gives 200, 210,
    // 220, then 210, 220 twice, seven pages in all.
    const std::vector<order_case> cases = {
        {"every page twice, page wise", {.times = 2, .page_wise = true}, {200, 200, 210, 210, 220, 220}},
        {"every page twice, set wise", {.times = 2}, {200, 210, 220, 200, 210, 220}},
        {"page 2 twice, page wise", {.pg_no = "2", .times = 2, .page_wise = true}, {200, 210, 210, 220}},
        {"page 2 twice, set wise", {.pg_no = "2", .times = 2}, {200, 210, 220, 210}},
        {"page 2 twice, others left out", {.pg_no = "2", .delete_others = true, .times = 2}, {210, 210}},
        {"page 2 twice, others left out, page wise",
         {.pg_no = "2", .delete_others = true, .times = 2, .page_wise = true},
         {210, 210}},
        {"pages 2,3 three times, set wise", {.pg_no = "2,3", .times = 3}, {200, 210, 220, 210, 220, 210, 220}},
        {"left out without a list: every page is listed",
         {.delete_others = true, .times = 2},
         {200, 210, 220, 200, 210, 220}},
        {"no copies page wise keeps the others once",
         {.pg_no = "2", .times = 0, .page_wise = true},
         {200, 220},
         "The number of times is 0: the chosen pages of ps.pdf are left out."},
        {"a list of no page writes each page once",
         {.pg_no = "7", .times = 2},
         {200, 210, 220},
         "The page list \"7\" selects no page of ps.pdf, which has 3 pages: each page is written once."},
        {"a list of no page writes each page once, page wise",
         {.pg_no = "7", .times = 2, .page_wise = true},
         {200, 210, 220},
         "The page list \"7\" selects no page of ps.pdf, which has 3 pages: each page is written once."},
    };
    for (const order_case& c : cases) {
        // Every case writes to the same output path, so each run has to replace the file of the
        // case before it.
        const auto r = pagetools::write_duplicated(c.settings, core::shared_pdf_engine(), input);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error.toStdString();
        EXPECT_EQ(r.output, path("ps_duplicated.pdf"));
        EXPECT_EQ(widths(r.output), c.widths) << c.name;
        // The first character decides whether a warning is expected, so the field may be empty but
        // must not be null.
        EXPECT_EQ(r.warnings, *c.warning ? QStringList{c.warning} : QStringList{}) << c.name;
        EXPECT_TRUE(qpdf_clean(r.output)) << c.name;
    }
}

// Page by page the bar passes every input page, also the pages the run leaves out;
// repeating the set shows no bar.
TEST_F(DuplicateWriter, PageByPageTheBarPassesEveryInputPage)
{
    const QString input = three_sizes();
    const struct {
        pagetools::duplicate_settings settings;
        std::vector<qint64> values;
    } cases[] = {
        {{.pg_no = "1", .delete_others = true, .times = 2, .page_wise = true}, {1, 2, 3}},
        {{.pg_no = "3", .delete_others = true, .times = 2, .page_wise = true}, {1, 2, 3}},
        {{.pg_no = "2", .times = 2, .page_wise = true}, {1, 2, 3}},
        {{.pg_no = "1", .delete_others = true, .times = 2}, {}},
    };
    for (const auto& c : cases) {
        std::vector<qint64> values;
        toolkit::reporter report;
        // Values below 1 are passed over and a repeated value is kept once, so the test fixes
        // which pages the bar passes, not how often it is told.
        report.progress = [&values](qint64 value, qint64 maximum, bool) {
            if (value < 1)
                return;
            // The maximum is the input's page count: page 1 twice with the others left out writes
            // two pages, yet the bar still runs to 3.
            EXPECT_EQ(maximum, 3);
            if (values.empty() || values.back() != value)
                values.push_back(value);
        };
        const auto r = pagetools::write_duplicated(c.settings, core::shared_pdf_engine(), input, report);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(values, c.values) << c.settings.pg_no.toStdString() << " page wise " << c.settings.page_wise;
    }
}

TEST_F(DuplicateWriter, ACopiedPageShowsAsTheInputPageDoesAndIsStoredOnce)
{
    // A quarter-turned page comes out upright at its shown size, mark where it was shown.
    const QString input = make_pdf(path("turned.pdf"), {{.width = 200, .height = 300, .rotate = 90}});
    const auto r = pagetools::write_duplicated({.times = 3}, core::shared_pdf_engine(), input);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const auto pages = read_pages(r.output);
    ASSERT_EQ(pages.size(), 3u);
    for (const page_info& p : pages) {
        // The input's media box is 200 by 300 with a quarter turn, so the copy's own box must have
        // the sides exchanged.
        EXPECT_NEAR(p.media_width, 300, 0.01);
        EXPECT_NEAR(p.media_height, 200, 0.01);
    }
    // The last of the three copies is compared with the input's only page.
    const QImage in = render(input, 1), out = render(r.output, 3);
    ASSERT_EQ(in.size(), out.size());
    // The points are fractions of the image and only red or not red is compared, so slight
    // differences in rendering do not matter.
    for (double fx : {0.1, 0.3, 0.7, 0.9})
        for (double fy : {0.1, 0.4, 0.6, 0.9})
            EXPECT_EQ(is_red(colour_at(in, fx, fy)), is_red(colour_at(out, fx, fy))) << fx << "," << fy;

    // Three hundred copies of one page cost about what one does.
    const auto many = pagetools::write_duplicated({.times = 300}, core::shared_pdf_engine(), input);
    ASSERT_TRUE(many.ok);
    EXPECT_LT(QFileInfo(many.output).size(), QFileInfo(r.output).size() + 300 * 200);
}

TEST_F(DuplicateWriter, CountsAreReckonedWithoutWritingAndCapped)
{
    // One flag per input page, true for a chosen one; the arguments after it are the times,
    // whether the others are left out, and page wise.
    const std::vector<bool> all(3, true), second{false, true, false};
    EXPECT_EQ(pagetools::duplicated_page_count(all, 2, false, true), 6);
    // Set wise, the first pass writes all 3 pages and the second only page 2: 3 + 1 = 4.
    EXPECT_EQ(pagetools::duplicated_page_count(second, 2, false, false), 4);
    EXPECT_EQ(pagetools::duplicated_page_count(second, 0, false, false), 0) << "set wise: no pass";
    EXPECT_EQ(pagetools::duplicated_page_count(second, -5, false, true), 2) << "page wise: the others once";
    // Three times INT64_MAX does not fit in 64 bits, so the count must stop at one above the limit
    // instead of being multiplied out.
    EXPECT_EQ(pagetools::duplicated_page_count(all, INT64_MAX, false, true), pagetools::max_duplicated_pages + 1);
    // 3 * 33334 is 100002, already over the limit, and comes back as the limit plus one, not as
    // the true product.
    EXPECT_EQ(pagetools::duplicated_page_count(all, 33334, false, true), pagetools::max_duplicated_pages + 1);
    EXPECT_EQ(pagetools::duplicated_page_count(all, 33333, false, true), 99999);
    // The same limit as every other output's: 200 cards 60 times over is a job, not a slip.
    EXPECT_EQ(pagetools::duplicated_page_count(std::vector<bool>(200, true), 60, false, false), 12000);
}

struct refusal_case {
    const char* name;
    pagetools::duplicate_settings settings;
    const char* message;
};

TEST_F(DuplicateWriter, RefusesRunsThatWouldWriteNoPageOrTooManyAndLeavesNothing)
{
    const QString input = three_sizes();
    // A count of 0 refuses a set wise run because even the first pass is dropped; page wise it
    // would still write the pages not chosen. Likewise a list that selects no page is an error
    // only when the others are left out, and otherwise a warning.
    const std::vector<refusal_case> cases = {
        {"no copies set wise",
         {.times = 0},
         "No page of ps.pdf would be written: the number of times is 0; type 1 or more."},
        {"no number",
         {.times = std::nullopt},
         "No page of ps.pdf would be written: the number of times is not a number; type 1 or more."},
        {"everything dropped",
         {.pg_no = "2", .delete_others = true, .times = -1},
         "No page of ps.pdf would be written: the number of times is -1; type 1 or more."},
        {"a count below 0 as typed",
         {.times = -3},
         "No page of ps.pdf would be written: the number of times is -3; type 1 or more."},
        {"far too many", {.times = 50000}, "Duplicating ps.pdf 50000 times would write more than 100000 pages."},
        {"a list of no page, the others left out",
         {.pg_no = "7", .delete_others = true, .times = 2},
         "The page list \"7\" selects no page of ps.pdf, which has 3 pages."},
    };
    for (const refusal_case& c : cases) {
        const auto r = pagetools::write_duplicated(c.settings, core::shared_pdf_engine(), input);
        EXPECT_FALSE(r.ok) << c.name;
        // The whole message is compared, so a change to its wording in the writer has to be made
        // here too.
        EXPECT_EQ(r.error, QString(c.message)) << c.name;
        // No case here may write the file, so one that wrongly succeeds also fails this check for
        // the cases after it.
        EXPECT_FALSE(QFile::exists(path("ps_duplicated.pdf"))) << c.name;
    }
}

} // namespace
