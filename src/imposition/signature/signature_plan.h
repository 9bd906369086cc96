#pragma once
// The signature layout, worked out before anything is drawn: from the settings and the
// input's page sizes, every sheet side of the output with the pages placed in its cells,
// their turns, their cut marks and section marks. Pure: no engine, no widgets. Every
// refusal happens here, so a refused run touches no file.
#include "imposition/common/sheet_marks.h"
#include "imposition/signature/signature_settings.h"
#include "toolkit/page_sizes.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace imposition {

// One cell of a sheet side, in sheet coordinates (points).
struct signature_cell {
    std::int64_t row = 1, column = 1; // row 1 is the bottom row, column 1 the leftmost
    double x = 0, y = 0;              // the cell's lower-left corner
    int section_page = 0;             // the page within the section; 0 = blank cell
    int page = 0;                     // the input page placed; 0 = the cell stays empty
    int turn = 0;                     // 0, 90, 180 or 270, anticlockwise
    double width = 0, height = 0;     // the page's own size, as placed before the turn
    // Cut marks along each edge (outer edges of the block; inner ones with "Inner" where
    // the gap and the neighbouring page's bleed leave room for them).
    bool mark_left = false, mark_right = false, mark_bottom = false, mark_top = false;
    bool section_first = false, section_last = false; // the section's first / last page
};

struct signature_side {
    std::int64_t section = 1; // 1.. sections
    std::int64_t side_no = 1; // output page, counted over the run
    double sec_mark_base = 0; // where the section's collating marks begin
    std::vector<signature_cell> cells;
};

struct signature_plan {
    std::int64_t page_count = 0;
    double osx = 0, osy = 0; // the sheet, after any turn
    bool sheet_turned = false;
    double plm = 0, pbm = 0; // the block's lower-left corner
    double cw = 0, ch = 0;   // one cell
    double sgx = 0, sgy = 0; // section gaps that open (even counts only)
    std::int64_t ocol = 0, orow = 0, osecpages = 0, lines = 0, sections = 0;
    bool quarter_turns = false;
    double bl = 0, bll = 0, blo = 0; // cut marks: bleed, mark length, mark offset (sign kept); all 0 without them
    // Per input page, indexed by page number from 1 (entry 0 holds 0): the width and height
    // as the page is shown (exchanged for a page turned a quarter) and its own rotation.
    std::vector<double> p_w, p_h;
    std::vector<int> p_r;
    plate_spec plate;                           // width 0 = no plate
    section_mark_size sec_marks;                // length fixed by the first placed page
    std::int64_t blank_pages = 0;               // blank cells the last section is completed with
    QString odd_warning;                        // "Warning : 4 pages in Section number 4"
    QString placement_warning;                  // "2 pages lie partly outside the sheet"
    QString plate_warning;                      // "2 pages lie partly outside the plate"
    QString inner_marks_warning;                // inner marks with no room beside a page
    std::optional<std::int64_t> last_sec_start; // where the laid-aside odd section begins
    std::vector<signature_side> sides;
};

/// Plans the run. `last_sec_start` is where an earlier run of the same input laid its
/// odd section aside (read by "Last"). False with `error` set when the run is refused.
bool plan_signature(const signature_settings& s, const std::vector<toolkit::page_size>& pages,
                    std::optional<std::int64_t> last_sec_start, signature_plan& plan, QString& error);

/// "Cannot impose pages with different page sizes. Please use Scale of Resize module to
/// set it right."
QString signature_size_message();

} // namespace imposition
