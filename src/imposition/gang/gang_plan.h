#pragma once
// The gang-run planner: from the pages' sizes and the layout in points to every side of
// every sheet with each page's place on it, before anything is drawn. Pure: no engine,
// no file. The writer refuses a run whose plan carries an error before it writes a page.
//
// Pages are placed once each, in the placing order (by height, by width or in page order,
// reversed on request; in a duplex run each front page n is followed on the sheet's back
// by page n + 1). Height-wise the pages fill rows left to right, width-wise columns
// bottom to top; a page that does not fit ends the side and opens the next one. A back
// side's pages sit behind their front pages when the sheet turns over its vertical axis.
#include <QString>

#include <cstdint>
#include <vector>

namespace imposition {

// A page as the sheet takes it, in points (a quarter-turned page already exchanged).
struct gang_page {
    double width = 0;
    double height = 0;
};

// Which size sorts the pages and how the placing order runs.
struct gang_order_options {
    bool width_wise = false; // sort by width (and pack in columns)
    bool height_wise = true; // sort by height when not width-wise; neither: page order
    bool reverse = false;    // walk the sorted list from its end
    bool duplex = false;     // pages come in front/back pairs
};

// The sheet and its print area, in points, as a run uses them.
struct gang_layout {
    double osx = 0, osy = 0; // sheet
    double plm = 0, pbm = 0; // left (= right) and bottom (= top) margin
    double ogx = 0, ogy = 0; // gutters
};

struct gang_place {
    int page = 0;        // 1-based input page
    double x = 0, y = 0; // lower-left corner on the sheet
    double width = 0, height = 0;
};

struct gang_side {
    bool back = false;
    std::int64_t sheet_no = 0; // 1-based among all sides of the output, fronts and backs alike
    std::vector<gang_place> pages;
};

struct gang_plan {
    std::vector<gang_side> sides;
    QString error; // why the run is refused; empty when the plan holds
};

/// "00595.28-000001": the size with at least five integer digits and two decimals, "-",
/// the page number with at least six digits. Sorting these texts orders by size and,
/// among equal sizes, by page number.
QString size_key(double size, int page);

/// The placing order: every page number once (1-based), front and back pages of a duplex
/// run in pairs, the front page first.
std::vector<int> order_pages(const std::vector<gang_page>& pages, const gang_order_options& options);

/// Every side of the run. `pages[k]` is page k + 1. Refused (error set, no sides) when a
/// duplex input has an odd page count, when duplex pairs do not stay together in the
/// placing order, or when a page cannot fit even on an empty side.
gang_plan plan_gang(const std::vector<gang_page>& pages, const gang_layout& layout, const gang_order_options& options);

} // namespace imposition
