// The gang planner: sort keys, placing order, shelf packing and back sides, and the
// refusals it makes before anything is written.
#include <gtest/gtest.h>

#include "imposition/gang/gang_plan.h"

#include <cmath>
#include <tuple>

using namespace imposition;

namespace {

std::vector<gang_page> sizes(std::initializer_list<std::pair<double, double>> list)
{
    std::vector<gang_page> out;
    for (const auto& [w, h] : list)
        out.push_back({w, h});
    return out;
}

// Each placement as (page, x, y, w, h).
using spot = std::tuple<int, double, double, double, double>;

std::vector<spot> spots(const gang_side& side)
{
    std::vector<spot> out;
    for (const gang_place& p : side.pages)
        out.emplace_back(p.page, p.x, p.y, p.width, p.height);
    return out;
}

} // namespace

TEST(GangPlan, SizeKeysSortAsTextBySizeThenPage)
{
    EXPECT_EQ(size_key(595.28, 1), "00595.28-000001");
    EXPECT_EQ(size_key(595.2756, 2), "00595.28-000002");
    EXPECT_EQ(size_key(0, 4), "00000.00-000004");
    EXPECT_EQ(size_key(100000, 3), "100000.00-000003");
    EXPECT_EQ(size_key(5, 1234567), "00005.00-1234567");
}

TEST(GangPlan, PlacingOrderFollowsTheBoxes)
{
    // 400x300, 200x500, 300x200, 200x500, 400x300.
    const auto five = sizes({{400, 300}, {200, 500}, {300, 200}, {200, 500}, {400, 300}});
    const struct {
        bool width, height, reverse;
        std::vector<int> order;
    } cases[] = {
        {true, false, false, {2, 4, 3, 1, 5}},  {true, false, true, {5, 1, 3, 4, 2}},
        {false, true, false, {3, 1, 5, 2, 4}},  {false, true, true, {4, 2, 5, 1, 3}},
        {false, false, false, {1, 2, 3, 4, 5}}, {false, false, true, {5, 4, 3, 2, 1}},
        {true, true, false, {2, 4, 3, 1, 5}}, // width wins when both are ticked
    };
    for (const auto& c : cases)
        EXPECT_EQ(order_pages(five, {c.width, c.height, c.reverse, false}), c.order)
            << c.width << c.height << c.reverse;

    const auto six = sizes({{400, 300}, {400, 300}, {200, 500}, {200, 500}, {300, 200}, {300, 200}});
    const struct {
        bool width, height, reverse;
        std::vector<int> order;
    } duplex[] = {
        {true, false, false, {3, 4, 5, 6, 1, 2}},  {true, false, true, {1, 2, 5, 6, 3, 4}},
        {false, true, false, {5, 6, 1, 2, 3, 4}},  {false, true, true, {3, 4, 1, 2, 5, 6}},
        {false, false, false, {1, 2, 3, 4, 5, 6}}, {false, false, true, {5, 6, 3, 4, 1, 2}},
    };
    for (const auto& c : duplex)
        EXPECT_EQ(order_pages(six, {c.width, c.height, c.reverse, true}), c.order) << c.width << c.height << c.reverse;
}

TEST(GangPlan, ShelvesFillRowsOrColumnsAndOverflowToTheNextSide)
{
    // Sheet 800 x 600, print area 760 x 560, gutters 10.
    const gang_layout l{800, 600, 20, 20, 10, 10};
    const auto pages = sizes({{360, 250}, {360, 250}, {200, 400}});
    const gang_order_options none{false, false, false, false};

    const gang_plan ht = plan_gang(pages, l, none);
    ASSERT_TRUE(ht.error.isEmpty()) << ht.error.toStdString();
    ASSERT_EQ(ht.sides.size(), 2u);
    EXPECT_EQ(spots(ht.sides[0]), (std::vector<spot>{{1, 20, 20, 360, 250}, {2, 390, 20, 360, 250}}));
    EXPECT_EQ(spots(ht.sides[1]), (std::vector<spot>{{3, 20, 20, 200, 400}}));
    EXPECT_EQ(ht.sides[1].sheet_no, 2);

    gang_order_options wd = none;
    wd.width_wise = true;
    // In page order: width-wise with these sizes sorts 3 first, so compare the packing
    // with a sort that keeps the order (equal widths would); test the geometry directly.
    const auto same_width = sizes({{360, 250}, {360, 250}, {360, 400}});
    const gang_plan w = plan_gang(same_width, l, wd);
    ASSERT_TRUE(w.error.isEmpty());
    ASSERT_EQ(w.sides.size(), 1u);
    EXPECT_EQ(spots(w.sides[0]),
              (std::vector<spot>{{1, 20, 20, 360, 250}, {2, 20, 280, 360, 250}, {3, 390, 20, 360, 400}}));
}

TEST(GangPlan, FitTestsPassAtEqualityAndCountOneGutter)
{
    // Height-wise: the top edge plus the gutter exactly on the top margin line fits.
    const gang_layout l{800, 600, 20, 20, 10, 10};
    const gang_order_options ht{false, false, false, false};
    EXPECT_EQ(plan_gang(sizes({{760, 550}}), l, ht).sides.size(), 1u);
    EXPECT_FALSE(plan_gang(sizes({{760, 550.01}}), l, ht).error.isEmpty());
    // Across the packing direction a page wider than the print area has a row of its own
    // at the left margin and reaches into the right one; the page after it starts a new
    // row. One that runs past the sheet's side is placed there all the same (the writer
    // tells what lies off the sheet).
    EXPECT_EQ(plan_gang(sizes({{760, 100}, {100, 100}}), l, ht).sides.size(), 1u);
    const gang_plan over = plan_gang(sizes({{770, 100}, {100, 100}}), l, ht);
    ASSERT_EQ(over.sides.size(), 1u) << over.error.toStdString();
    EXPECT_EQ(spots(over.sides[0]), (std::vector<spot>{{1, 20, 20, 770, 100}, {2, 20, 130, 100, 100}}));
    const gang_plan wide = plan_gang(sizes({{900, 100}, {100, 100}}), l, ht);
    ASSERT_EQ(wide.sides.size(), 1u) << wide.error.toStdString();
    EXPECT_EQ(spots(wide.sides[0]), (std::vector<spot>{{1, 20, 20, 900, 100}, {2, 20, 130, 100, 100}}));
    // Width-wise, likewise up the sheet: a page taller than the print area reaches into
    // the top margin in a column of its own.
    const gang_order_options wd{true, false, false, false};
    const gang_plan tall = plan_gang(sizes({{100, 570}, {100, 100}}), l, wd);
    ASSERT_EQ(tall.sides.size(), 1u) << tall.error.toStdString();
    EXPECT_EQ(spots(tall.sides[0]), (std::vector<spot>{{1, 20, 20, 100, 570}, {2, 130, 20, 100, 100}}));
    const gang_plan taller = plan_gang(sizes({{100, 700}}), l, wd);
    ASSERT_EQ(taller.sides.size(), 1u) << taller.error.toStdString();
    EXPECT_EQ(spots(taller.sides[0]), (std::vector<spot>{{1, 20, 20, 100, 700}}));
    // A page ending exactly on the right margin line stays in the row.
    const gang_plan edge = plan_gang(sizes({{370, 100}, {370, 100}}), l, ht);
    EXPECT_EQ(spots(edge.sides[0]), (std::vector<spot>{{1, 20, 20, 370, 100}, {2, 400, 20, 370, 100}}));
}

TEST(GangPlan, DuplexBacksSitBehindTheirFronts)
{
    const gang_layout l{1000, 700, 50, 40, 10, 10};
    const gang_plan ht = plan_gang(sizes({{300, 150}, {300, 150}, {250, 200}, {250, 200}, {400, 210}, {400, 210}}), l,
                                   {false, false, false, true});
    ASSERT_TRUE(ht.error.isEmpty());
    ASSERT_EQ(ht.sides.size(), 2u);
    EXPECT_FALSE(ht.sides[0].back);
    EXPECT_TRUE(ht.sides[1].back);
    EXPECT_EQ(ht.sides[1].sheet_no, 2);
    EXPECT_EQ(spots(ht.sides[0]),
              (std::vector<spot>{{1, 50, 40, 300, 150}, {3, 360, 40, 250, 200}, {5, 50, 250, 400, 210}}));
    EXPECT_EQ(spots(ht.sides[1]),
              (std::vector<spot>{{2, 650, 40, 300, 150}, {4, 390, 40, 250, 200}, {6, 550, 250, 400, 210}}));
    // Every back page is its front page reflected in the sheet's vertical centre line.
    for (std::size_t k = 0; k < 3; ++k) {
        const gang_place& f = ht.sides[0].pages[k];
        const gang_place& b = ht.sides[1].pages[k];
        EXPECT_DOUBLE_EQ(b.x, 1000 - f.x - f.width);
        EXPECT_DOUBLE_EQ(b.y, f.y);
    }

    const gang_plan wd = plan_gang(sizes({{250, 200}, {250, 200}, {300, 200}, {300, 200}, {400, 250}, {400, 250}}), l,
                                   {true, false, false, true});
    ASSERT_TRUE(wd.error.isEmpty());
    ASSERT_EQ(wd.sides.size(), 2u);
    EXPECT_EQ(spots(wd.sides[0]),
              (std::vector<spot>{{1, 50, 40, 250, 200}, {3, 50, 250, 300, 200}, {5, 360, 40, 400, 250}}));
    EXPECT_EQ(spots(wd.sides[1]),
              (std::vector<spot>{{2, 700, 40, 250, 200}, {4, 650, 250, 300, 200}, {6, 240, 40, 400, 250}}));

    // Reverse: the fronts come largest first.
    const gang_plan rev = plan_gang(sizes({{300, 150}, {300, 150}, {250, 200}, {250, 200}, {400, 210}, {400, 210}}), l,
                                    {false, true, true, true});
    ASSERT_TRUE(rev.error.isEmpty());
    std::vector<int> fronts;
    for (const gang_side& s : rev.sides)
        if (!s.back)
            for (const gang_place& p : s.pages)
                fronts.push_back(p.page);
    EXPECT_EQ(fronts, (std::vector<int>{5, 3, 1}));
}

TEST(GangPlan, EverySideFollowsItsFrontAndNoPageIsLostOrDoubled)
{
    // Twenty pages that need several sheets.
    std::vector<gang_page> pages;
    for (int i = 0; i < 20; ++i)
        pages.push_back({200.0 + 10 * (i / 2), 150.0 + 5 * (i / 2)});
    const gang_layout l{700, 500, 20, 20, 5, 5};
    const gang_plan p = plan_gang(pages, l, {false, true, false, true});
    ASSERT_TRUE(p.error.isEmpty());
    std::vector<int> seen(21, 0);
    for (std::size_t s = 0; s < p.sides.size(); ++s) {
        EXPECT_EQ(p.sides[s].back, s % 2 == 1);
        EXPECT_EQ(p.sides[s].sheet_no, static_cast<std::int64_t>(s) + 1);
        EXPECT_FALSE(p.sides[s].pages.empty());
        for (const gang_place& g : p.sides[s].pages) {
            ++seen[static_cast<std::size_t>(g.page)];
            EXPECT_EQ(g.page % 2 == 0, p.sides[s].back);
        }
    }
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(seen[static_cast<std::size_t>(i)], 1) << "page " << i;
}

TEST(GangPlan, RefusesWhatWouldLoopOrMisplacePages)
{
    const gang_layout l{1000, 700, 50, 40, 10, 10};
    const struct {
        const char* name;
        std::vector<gang_page> pages;
        gang_order_options options;
        const char* error;
    } cases[] = {
        {"odd duplex",
         sizes({{100, 100}, {100, 100}, {100, 100}, {100, 100}, {100, 100}}),
         {false, true, false, true},
         "Page count is not even."},
        {"no pages", {}, {false, true, false, false}, "The PDF has no pages to impose."},
        {"too tall height-wise",
         sizes({{100, 100}, {100, 611}}),
         {false, true, false, false},
         "Page 2 (100.00 x 611.00 pt) does not fit on the sheet: it is taller than the print area. Give a larger "
         "sheet or print area, or smaller gutters."},
        {"too wide width-wise",
         sizes({{891, 100}}),
         {true, false, false, false},
         "Page 1 (891.00 x 100.00 pt) does not fit on the sheet: it is wider than the print area. Give a larger "
         "sheet or print area, or smaller gutters."},
        {"pairs parted by the sort",
         sizes({{100, 300}, {100, 100}, {100, 200}, {100, 200}}),
         {false, true, false, true},
         "Duplex pages 1 and 2 differ in height (300.00 and 100.00 pt), so they cannot stay together when sorted "
         "by height. Give a front page and its back page the same size, or untick \"Height Wise\"."},
        {"nan size", sizes({{std::nan(""), 10}}), {true, false, false, false}, nullptr},
    };
    for (const auto& c : cases) {
        const gang_plan p = plan_gang(c.pages, l, c.options);
        EXPECT_TRUE(p.sides.empty()) << c.name;
        if (c.error != nullptr)
            EXPECT_EQ(p.error.toStdString(), c.error) << c.name;
        else
            EXPECT_FALSE(p.error.isEmpty()) << c.name;
    }
    // Pairs of different sizes that the sort keeps together are fine; a back page that
    // runs past the sheet's side is placed behind its front page like any other.
    EXPECT_TRUE(plan_gang(sizes({{100, 100}, {100, 200}, {100, 300}, {100, 400}}), l, {false, true, false, true})
                    .error.isEmpty());
    const gang_plan back = plan_gang(sizes({{100, 100}, {951, 100}}), l, {false, true, false, true});
    ASSERT_EQ(back.sides.size(), 2u) << back.error.toStdString();
    EXPECT_EQ(spots(back.sides[1]), (std::vector<spot>{{2, -1, 40, 951, 100}}));
}

TEST(GangPlan, RandomInputsEndInAPlanOrARefusalWithEveryPageOnce)
{
    std::uint32_t seed = 12345;
    const auto next = [&](double lo, double hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    const gang_layout l{1000, 700, 50, 40, 10, 10};
    int planned = 0, refused = 0;
    for (int run = 0; run < 300; ++run) {
        const bool duplex = run % 2 == 0;
        const int n = 2 * static_cast<int>(next(1, 30));
        std::vector<gang_page> pages;
        for (int i = 0; i < n; ++i) {
            // In duplex a back page has its front page's size; now and then a page is too large.
            if (duplex && i % 2 == 1)
                pages.push_back(pages.back());
            else
                pages.push_back({next(0, run % 7 == 0 ? 1000 : 700), next(0, run % 5 == 0 ? 700 : 400)});
        }
        const gang_order_options options{run % 3 == 0, run % 3 == 1, run % 4 == 0, duplex};
        const gang_plan p = plan_gang(pages, l, options);
        if (!p.error.isEmpty()) {
            EXPECT_TRUE(p.sides.empty());
            ++refused;
            continue;
        }
        ++planned;
        std::vector<int> seen(static_cast<std::size_t>(n) + 1, 0);
        for (const gang_side& side : p.sides)
            for (const gang_place& g : side.pages) {
                ++seen[static_cast<std::size_t>(g.page)];
                // Every page planned lies on the sheet in the packing direction, and across
                // it unless it is larger than the sheet from the margin there (it then runs
                // past the sheet's edge); a front page starts within the print area and
                // keeps within it in the packing direction.
                const bool larger_across = options.width_wise ? !(g.height <= l.osy - l.pbm)
                                                              : !(g.width <= l.osx - l.plm);
                if (options.width_wise || !larger_across) {
                    EXPECT_GE(g.x, -1e-9) << "run " << run;
                    EXPECT_LE(g.x + g.width, l.osx + 1e-9) << "run " << run;
                }
                if (!options.width_wise || !larger_across) {
                    EXPECT_GE(g.y, -1e-9) << "run " << run;
                    EXPECT_LE(g.y + g.height, l.osy + 1e-9) << "run " << run;
                }
                if (!side.back) {
                    EXPECT_GE(g.x, l.plm - 1e-9) << "run " << run;
                    EXPECT_GE(g.y, l.pbm - 1e-9) << "run " << run;
                    if (options.width_wise)
                        EXPECT_LE(g.x + g.width, l.osx - l.plm + 1e-9) << "run " << run;
                    else
                        EXPECT_LE(g.y + g.height, l.osy - l.pbm + 1e-9) << "run " << run;
                }
            }
        for (int i = 1; i <= n; ++i)
            EXPECT_EQ(seen[static_cast<std::size_t>(i)], 1) << "run " << run << " page " << i;
        EXPECT_LE(p.sides.size(), static_cast<std::size_t>(n)) << "at most one side per page";
    }
    EXPECT_GT(planned, 100);
    EXPECT_GT(refused, 10);
}
