// Planning an album group: depths and binding margin, grid, selection against the printed
// register, completed page lists, sheet plans, names and spread parts.
#include "album/album_plan.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using album::album_job;
using album::layout;

// Each entry of parts adds one image cut into that many album pages: {2} is a single spread of two
// halves, not two images. The width and height are those of the whole image, before it is divided.
album_job job_with_images(std::initializer_list<std::int64_t> parts, double width = 200, double height = 300)
{
    album_job job;
    for (auto p : parts)
        job.images.push_back({QStringLiteral("/p/img.jpg"), width, height, 300, p, {}});
    return job;
}

// An album of one image with the given page, binding margin, description depth and sheet.
album_job grid_job(const char* page_w, const char* page_h, double bind, double depth, const char* sheet_w,
                   const char* sheet_h)
{
    // The description location is left at the job's default. Auto rotate is on, so a plan may come
    // back with the two sheet sides exchanged; callers compare l.sh_wd and l.sh_ht for that
    // reason.
    album_job job = job_with_images({1});
    job.m_alb_wd = QLatin1String(page_w);
    job.m_alb_ht = QLatin1String(page_h);
    job.m_bind_margin = bind;
    job.m_desc_margin = depth;
    job.m_gutter_x = job.m_gutter_y = 5;
    job.m_sh_wd = QLatin1String(sheet_w);
    job.m_sh_ht = QLatin1String(sheet_h);
    job.m_auto_rotate = true;
    return job;
}

// Runs the three planning steps in the order they depend on each other: the initial layout, then
// the group's margins and gutters, then the grid that is counted from them. The job is not
// changed, so a test can alter one field and plan again.
layout planned(const album_job& job)
{
    layout l = album::initial_layout(job);
    album::set_up_group(job, l);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns a layout. After a failure the layout is still handed
    // back.
    EXPECT_TRUE(album::lay_out_grid(job, l, nullptr));
    return l;
}

TEST(AlbumPlan, GroupEntriesAreNormalised)
{
    // Space-separated numbers with a trailing space become a list with a comma at both ends, the
    // form in which select_pages is given its pages below.
    EXPECT_EQ(album::normalise_group(QStringLiteral("3 4 7 ")), QStringLiteral(",3,4,7,"));
    EXPECT_EQ(album::normalise_group(QStringLiteral("12 ")), QStringLiteral(",12,"));
}

TEST(AlbumPlan, DescriptionDepthsAndBindingMargin)
{
    struct row {
        const char* loc;
        double bind, depth;
        // Expected depths: binding margin, bottom description, top description.
        double bm, dm, tdm;
    };
    // A description in the binding margin takes no strip of its own; instead the margin grows to
    // the larger of the two depths. 10 and 15 give 15, while 20 and 15 stay at 20.
    const row rows[] = {{"At Bottom", 10, 15, 10, 15, 0},
                        {"At Top", 10, 15, 10, 0, 15},
                        {"At Top & Bottom", 10, 15, 10, 15, 15},
                        {"In Binding Margin", 10, 15, 15, 0, 0},
                        {"In Binding Margin", 20, 15, 20, 0, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.loc);
        album_job job;
        job.m_desc_loc = QLatin1String(r.loc);
        job.m_bind_margin = r.bind;
        job.m_desc_margin = r.depth;
        job.m_gutter_x = 4;
        layout l = album::initial_layout(job);
        album::set_up_group(job, l);
        EXPECT_EQ(l.bm, r.bm);
        EXPECT_EQ(l.dm, r.dm);
        EXPECT_EQ(l.tdm, r.tdm);
        EXPECT_EQ(l.g_x, 4);
    }
}

TEST(AlbumPlan, GridOfTheWorkedExample)
{
    // A cell is the page plus its margins: 200 + 10 = 210 wide and 300 + 15 = 315 high. Three
    // columns with two 5 mm gutters take 640 of 700, three rows 955 of 1000. The turned sheet
    // would hold only 4 x 2 = 8 cells against 9, so the sheet stays as given.
    album_job job = grid_job("200", "300", 10, 15, "700", "1000");
    const layout l = planned(job);
    EXPECT_EQ(l.columns, QStringLiteral("3"));
    EXPECT_EQ(l.rows, QStringLiteral("3"));
    EXPECT_EQ(l.sh_wd, QStringLiteral("700"));
    // The grid is centred: (700 - 640) / 2 = 30 and (1000 - 955) / 2 = 22.5.
    EXPECT_DOUBLE_EQ(l.grid_left, 30);
    EXPECT_DOUBLE_EQ(l.grid_bottom, 22.5);
    job.m_top_margin = QStringLiteral("20");
    // A top margin replaces the vertical centring: 1000 - 20 - 955 leaves 25 below the grid.
    EXPECT_DOUBLE_EQ(planned(job).grid_bottom, 25);
}

TEST(AlbumPlan, AlbumSizeFromTheFirstImage)
{
    // One image of two parts, with no album size set, so the page size has to come from the image.
    // Side by side the width is divided, 420 / 2 = 210; one above the other the height is, 300 / 2
    // = 150. An undivided height keeps its plain form "300", whereas the width is written with two
    // decimals either way.
    album_job job = job_with_images({2}, 420, 300);
    layout hor = album::initial_layout(job);
    ASSERT_TRUE(album::lay_out_grid(job, hor, nullptr));
    EXPECT_EQ(hor.alb_wd, QStringLiteral("210.00"));
    EXPECT_EQ(hor.alb_ht, QStringLiteral("300"));
    job.m_hor_ver = QStringLiteral("Ver");
    layout ver = album::initial_layout(job);
    ASSERT_TRUE(album::lay_out_grid(job, ver, nullptr));
    EXPECT_EQ(ver.alb_wd, QStringLiteral("420.00"));
    EXPECT_EQ(ver.alb_ht, QStringLiteral("150.00"));
    // No layout chosen: the vertical run, but the height is the whole image's.
    job.m_hor_ver.clear();
    layout none = album::initial_layout(job);
    ASSERT_TRUE(none.vertical);
    ASSERT_TRUE(album::lay_out_grid(job, none, nullptr));
    EXPECT_EQ(none.alb_wd, QStringLiteral("420.00"));
    EXPECT_EQ(none.alb_ht, QStringLiteral("300"));
}

TEST(AlbumPlan, TieTurnsTheSheetAndCentrePageSharesTheSpace)
{
    // The acceptance album: 210 x 208 cells on 320 x 450 hold 2 either way: turned.
    const layout l = planned(grid_job("200", "200", 10, 8, "320", "450"));
    EXPECT_EQ(l.sh_wd, QStringLiteral("450"));
    EXPECT_EQ(l.sh_ht, QStringLiteral("320"));
    EXPECT_EQ(l.columns, QStringLiteral("2"));
    EXPECT_EQ(l.rows, QStringLiteral("1"));
    // Two columns take 2 x 210 + 5 = 425 of 450, leaving 12.5 on each side; one row of 208 on 320
    // leaves 56 below and above.
    EXPECT_DOUBLE_EQ(l.grid_left, 12.5);
    EXPECT_DOUBLE_EQ(l.grid_bottom, 56);

    album_job centre = job_with_images({1});
    centre.m_alb_wd = QStringLiteral("100");
    centre.m_alb_ht = QStringLiteral("100");
    centre.m_sh_wd = QStringLiteral("360");
    centre.m_sh_ht = QStringLiteral("100");
    centre.m_columns = QStringLiteral("3");
    // Centre page spreads the spare width over the columns: 360 - 3 x 100 = 60, or 20 for each
    // column. That becomes the gutter, with half of it, 10, outside the first and last column.
    centre.m_centre_page = true;
    layout c = album::initial_layout(centre);
    album::set_up_group(centre, c);
    ASSERT_TRUE(album::lay_out_grid(centre, c, nullptr));
    EXPECT_DOUBLE_EQ(c.grid_left, 10);
    EXPECT_DOUBLE_EQ(c.g_x, 20);
}

// A sheet side left empty makes the sheet one cell, both sides replaced; auto fit sizes the
// sheet to the job's grid and leaves its counts as given.
TEST(AlbumPlan, OneCellSheetAndAutoFit)
{
    album_job one = grid_job("200", "300", 10, 15, "700", "");
    one.m_desc_loc = QStringLiteral("At Bottom");
    album_job fit = one;
    // Both sheet sides are filled in here, so the empty-side rule cannot be what decides this
    // case.
    fit.m_sh_ht = QStringLiteral("1000");
    fit.m_auto_fit = true;
    fit.m_columns = QStringLiteral("3");
    fit.m_rows = QStringLiteral("2");
    // The one-cell sheet is 200 + 10 by 300 + 15, which also replaces the given 700. Auto fit
    // gives 3 x 210 + 2 x 5 = 640 by 2 x 315 + 5 = 635.
    const struct {
        album_job job;
        const char *sheet_w, *sheet_h, *columns, *rows;
    } cases[] = {{one, "210.00", "315.00", "1", "1"}, {fit, "640.00", "635.00", "3", "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet_w);
        const layout l = planned(c.job);
        EXPECT_EQ(QStringList({l.sh_wd, l.sh_ht, l.columns, l.rows}),
                  QStringList({c.sheet_w, c.sheet_h, c.columns, c.rows}));
        // The sheet is exactly as large as its grid, so no space is left to centre in.
        EXPECT_DOUBLE_EQ(l.grid_left, 0);
        EXPECT_DOUBLE_EQ(l.grid_bottom, 0);
    }
}

TEST(AlbumPlan, ASheetThatHoldsNoCellStopsTheRun)
{
    album_job job = job_with_images({1});
    job.m_alb_wd = job.m_alb_ht = QStringLiteral("200");
    // Page and sheet are both square, so turning the sheet could not make room either. The failure
    // is reported twice over: by the return value and by a text in why.
    job.m_sh_wd = job.m_sh_ht = QStringLiteral("100");
    layout l = album::initial_layout(job);
    QString why;
    EXPECT_FALSE(album::lay_out_grid(job, l, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(AlbumPlan, SelectionAgainstThePrintedRegister)
{
    // The arguments are the group's pages, the selection as typed and the pages printed earlier.
    // What comes back in registered is fed to the later calls as their register.
    auto first = album::select_pages(QStringLiteral(",1,2,3,4,5,6,"), QStringLiteral("1-6"), {});
    EXPECT_EQ(first.pages.join(','), QStringLiteral("1,2,3,4,5,6"));
    EXPECT_TRUE(first.already_printed.isEmpty());
    auto second = album::select_pages(QStringLiteral(",5,6,7,8,"), QStringLiteral("5-8"), first.registered);
    EXPECT_EQ(second.already_printed, QStringLiteral("5,6"));
    // Only the newly added pages are returned as registered; 5 and 6, known from the first call,
    // are not listed again.
    EXPECT_EQ(second.registered.join(','), QStringLiteral("7,8"));
    // "Others" picks the group's pages that the register does not hold, so it cannot meet a page
    // already printed.
    auto others = album::select_pages(QStringLiteral(",1,2,3,4,5,6,7,8,"), QStringLiteral("Others"), first.registered);
    EXPECT_EQ(others.pages.join(','), QStringLiteral("7,8"));
    EXPECT_TRUE(others.already_printed.isEmpty());
    // The register is empty here, yet a page named twice in one selection counts as already
    // printed at its second mention.
    auto twice = album::select_pages(QStringLiteral(",3,3,"), QStringLiteral("3,3"), {});
    EXPECT_EQ(twice.already_printed, QStringLiteral("3"));
}

// Both ends are included; a from above to gives an empty list.
QStringList numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

TEST(AlbumPlan, CompletionAndSheetPlansOfTheTables)
{
    struct row {
        QStringList selection;
        bool repeat, combine, duplex, cut_stack;
        QString completed; // joined by ","
        // An empty plan is compared only when the selection is empty too; otherwise it means that
        // the plan is not checked for that row.
        QString plan;      // sheets joined by "|"
    };
    // All rows use a 2 x 2 sheet. Without repeat, "0" fills empty cells up to whole sheets, or
    // whole leaves of 8 for duplex. Backs swap the columns of each row: behind front 1 3 lies 4 2,
    // so page 2 backs page 1. Cut stack numbers through the pile under each cell: on three sheets
    // the first cell gets 1, 2, 3 and the second 4, 5, 6. Repeat with combine cycles the selection
    // instead of adding zeros; without combine the list stays as it is and the plan is one sheet
    // of its first page.
    const row rows[] = {
        {numbers(1, 10), false, false, false, false, "1,2,3,4,5,6,7,8,9,10,0,0", "1 2 3 4|5 6 7 8|9 10 0 0"},
        {numbers(1, 10), false, false, false, true, "1,2,3,4,5,6,7,8,9,10,0,0", "1 4 7 10|2 5 8 0|3 6 9 0"},
        {numbers(1, 10), false, false, true, false, "1,2,3,4,5,6,7,8,9,10,0,0,0,0,0,0",
         "1 3 5 7|4 2 8 6|9 0 0 0|0 10 0 0"},
        {numbers(1, 10), false, false, true, true, "1,2,3,4,5,6,7,8,9,10,0,0,0,0,0,0",
         "1 5 9 0|6 2 0 10|3 7 0 0|8 4 0 0"},
        {numbers(1, 3), true, true, false, false, "1,2,3,1", "1 2 3 1"},
        {numbers(1, 10), true, true, false, false, "1,2,3,4", "1 2 3 4"},
        {numbers(1, 3), true, true, true, false, "1,2,3,1,2,3,1,2", "1 3 2 1|1 2 2 3"},
        {numbers(1, 10), true, true, true, false, "1,2,3,4,5,6,7,8,9,10,1,2,3,4,5,6", ""},
        {numbers(1, 3), true, false, false, false, "1,2,3", "1 1 1 1"},
        {numbers(1, 1), false, true, true, false, "1,0,0,0,0,0,0,0", "1 0 0 0|0 0 0 0"},
        {{}, true, true, false, false, "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.completed.toStdString());
        album_job job;
        job.m_repeat_pages = r.repeat;
        job.m_combine_jpegs = r.combine;
        job.m_duplex = r.duplex;
        job.m_cut_stack = r.cut_stack;
        layout l;
        // The grid is set by hand, as the counts need the rows and columns but none of the sheet's
        // measurements.
        l.rows = l.columns = QStringLiteral("2");
        const auto counts = album::planning_counts(job, l, {});
        QStringList pages = r.selection;
        // Lengthens or shortens pages in place, so it has to run before plan_sheets, which expects
        // the completed list.
        album::complete_pages(job, counts, pages);
        EXPECT_EQ(pages.join(','), r.completed);
        if (!r.plan.isEmpty() || r.selection.isEmpty()) {
            EXPECT_EQ(album::plan_sheets(job, l, counts, pages).join('|'), r.plan);
        }
    }
}

TEST(AlbumPlan, VerticalAlbumSequences)
{
    struct row {
        int rows, columns;
        QStringList selection;
        bool repeat, combine, duplex, cut_stack;
        QString completed; // joined by ","
        QString plan;      // sides joined by "|"
    };
    // Padding, mirrored backs and cut stack follow the horizontal rules. Repeat with combine
    // differs on single-sided 2 x 2 sheets: each page fills a sheet of its own, 1 1 1 1 then 2 2 2
    // 2, where the horizontal album would cycle 1 2 1 2. The duplex 1 x 2 row still cycles its
    // pages: 1,2,3,1 puts 1 3 on the front and 1 2 on the back.
    const row rows[] = {
        {2, 2, numbers(1, 6), false, false, true, false, "1,2,3,4,5,6,0,0", "1 3 5 0|4 2 0 6"},
        {1, 2, numbers(1, 5), false, false, false, true, "1,2,3,4,5,0", "1 4|2 5|3 0"},
        {1, 2, numbers(1, 8), false, false, true, true, "1,2,3,4,5,6,7,8", "1 5|6 2|3 7|8 4"},
        {2, 2, numbers(1, 2), true, true, false, false, "1,1,1,1,2,2,2,2", "1 1 1 1|2 2 2 2"},
        {2, 2, numbers(1, 4), true, true, false, false, "1,1,1,1,2,2,2,2,3,3,3,3,4,4,4,4",
         "1 1 1 1|2 2 2 2|3 3 3 3|4 4 4 4"},
        {1, 2, numbers(1, 3), true, true, true, false, "1,2,3,1", "1 3|1 2"},
        {2, 2, numbers(7, 8), true, false, true, true, "7,8", "7 7 7 7"},
        {1, 1, numbers(1, 3), false, false, true, false, "1,2,3,0", "1|2|3|0"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.plan.toStdString());
        album_job job;
        job.m_hor_ver = QStringLiteral("Ver");
        job.m_repeat_pages = r.repeat;
        job.m_combine_jpegs = r.combine;
        job.m_duplex = r.duplex;
        job.m_cut_stack = r.cut_stack;
        layout l;
        l.rows = QString::number(r.rows);
        l.columns = QString::number(r.columns);
        // The layout is not built by initial_layout here, so its direction has to be set beside
        // the job's "Ver".
        l.vertical = true;
        const auto counts = album::planning_counts(job, l, {});
        QStringList pages = r.selection;
        album::complete_pages(job, counts, pages);
        EXPECT_EQ(pages.join(','), r.completed);
        EXPECT_EQ(album::plan_sheets(job, l, counts, pages).join('|'), r.plan);
    }
}

TEST(AlbumPlan, CutStackOnTwoByThreeAndFrontsOnlyForTransparent)
{
    album_job job;
    job.m_cut_stack = true;
    layout l;
    l.rows = QStringLiteral("2");
    l.columns = QStringLiteral("3");
    auto counts = album::planning_counts(job, l, {});
    QStringList pages = numbers(1, 10);
    album::complete_pages(job, counts, pages);
    // Ten pages on six cells need two sheets, so neighbouring cells start two pages apart: 1, 3,
    // 5, 7, 9, and the last cell is empty.
    EXPECT_EQ(album::plan_sheets(job, l, counts, pages).join('|'), QStringLiteral("1 3 5 7 9 0|2 4 6 8 10 0"));
    job.m_duplex = true;
    // Duplex in the job is only a request: the name "Transparent" or the one-side setting turns it
    // off in the counts, and planning follows the counts.
    EXPECT_FALSE(album::planning_counts(job, l, QStringLiteral("Transparent")).duplex);
    EXPECT_TRUE(album::planning_counts(job, l, QStringLiteral("Matt")).duplex);
    job.m_one_side = true;
    EXPECT_FALSE(album::planning_counts(job, l, QStringLiteral("Matt")).duplex);
}

TEST(AlbumPlan, OutputNames)
{
    album_job job;
    struct row {
        const char* actual;
        const char* name;
    };
    for (const row& r : {row{"All", "Smith Wedding_All.pdf"}, row{"1,5-7,10", "Smith Wedding_1_5-7_10.pdf"},
                         row{"3:8", "Smith Wedding_3 to 8.pdf"}, row{"", "Smith Wedding_.pdf"}}) {
        // Commas in the selection become underscores and a colon becomes " to "; an empty
        // selection still leaves the underscore after the album name.
        job.m_select_pages_actual = QLatin1String(r.actual);
        EXPECT_EQ(album::group_output_name(job, QStringLiteral("Smith Wedding"), {}), QLatin1String(r.name));
    }
    // With separate substrates the substrate's name stands where the selection stood. A slash in
    // the album name turns into an underscore, so it cannot be taken for a folder.
    job.m_separate_substrate = true;
    EXPECT_EQ(album::group_output_name(job, QStringLiteral("Smith Wedding"), QStringLiteral("Matt 300")),
              QStringLiteral("Smith Wedding_Matt 300.pdf"));
    EXPECT_EQ(album::group_output_name(job, QStringLiteral("a/b"), QStringLiteral("c")), QStringLiteral("a_b_c.pdf"));
    // A sheet's own file is named after its image without folder and extension. The part number is
    // appended only when the image has more than one part.
    EXPECT_EQ(album::sheet_output_name({QStringLiteral("/x/beach.jpg"), 1, 1, 1, 1, {}}, 1), QStringLiteral("beach.pdf"));
    EXPECT_EQ(album::sheet_output_name({QStringLiteral("/x/spread.jpg"), 1, 1, 1, 2, {}}, 2),
              QStringLiteral("spread_2.pdf"));
    const auto names = album::split_user_text(QStringLiteral("Smith Wedding~1234~Smith"));
    EXPECT_EQ(names.album, QStringLiteral("Smith Wedding"));
    EXPECT_EQ(names.order, QStringLiteral("1234"));
    EXPECT_EQ(names.customer, QStringLiteral("Smith"));
}

TEST(AlbumPlan, SpreadParts)
{
    // 3 mm at 300 pixels an inch: 3 / 25.4 x 300 = 35.43.
    const double ext = album::extension_pixels(3, 300, QStringLiteral("mm"));
    EXPECT_NEAR(ext, 35.433, 0.001);
    // Both halves reach past the middle by the extension. The left one runs from 0 for 3000 + 35
    // pixels; the right one starts at 3000 - 35.43, cut down to 2964. Fractions are dropped, not
    // rounded.
    auto left = album::spread_part(6000, 2000, 2, 1, ext, false);
    auto right = album::spread_part(6000, 2000, 2, 2, ext, false);
    EXPECT_EQ(left.width, 3035);
    EXPECT_EQ(left.x, 0);
    EXPECT_EQ(right.width, 3035);
    EXPECT_EQ(right.x, 2964);
    // The last part of a three-part spread gets no extension although one is passed: a plain third
    // of 6000, starting at 4000.
    auto third = album::spread_part(6000, 2000, 3, 3, ext, false);
    EXPECT_EQ(third.width, 2000);
    EXPECT_EQ(third.x, 4000);
    // Half of 5001 is 2500.5; the start and the width are both cut down to 2500.
    auto odd = album::spread_part(5001, 100, 2, 2, 0, false);
    EXPECT_EQ(odd.width, 2500);
    EXPECT_EQ(odd.x, 2500);
    EXPECT_NEAR(album::extension_pixels(0.1, 300, QStringLiteral("in")), 30, 1e-9);
    // An extension as large as half the picture is held inside it.
    auto wide = album::spread_part(1000, 100, 2, 2, 800, false);
    // Unlimited, this part would start at 500 - 800 = -300 and be 1300 pixels wide.
    EXPECT_GE(wide.x, 0);
    EXPECT_LE(wide.x + wide.width, 1000);
    // Vertical albums cut across the height.
    auto lower = album::spread_part(2000, 6000, 2, 2, ext, true);
    // The same numbers as the right half above, with the two axes exchanged; the width stays
    // whole.
    EXPECT_EQ(lower.height, 3035);
    EXPECT_EQ(lower.y, 2964);
    EXPECT_EQ(lower.width, 2000);
}

} // namespace

namespace {

TEST(AlbumPlan, NumbersAreReadByTheirLeadingNumber)
{
    // The fraction is kept by leading_number itself; a whole number is had by truncating its
    // result.
    EXPECT_EQ(std::trunc(album::leading_number(QStringLiteral("150.7"))), 150);
    // Empty text, or text that does not begin with a number, reads as 0 instead of failing, while
    // anything after the number is ignored.
    EXPECT_EQ(album::leading_number(QString()), 0);
    EXPECT_EQ(album::leading_number(QStringLiteral("12xy")), 12);
    EXPECT_EQ(album::leading_number(QStringLiteral("x12")), 0);
    EXPECT_EQ(album::leading_number(QStringLiteral(".5")), 0.5);
    EXPECT_EQ(album::two_decimals(135.4666), QStringLiteral("135.47"));
}

} // namespace
