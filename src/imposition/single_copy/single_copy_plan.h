#pragma once
// The single-copy planner: from the pages' size and the settings in points to the grid on
// the press sheet, the margins and gutters that place it, and the page of every cell of
// every sheet side. Pure: no engine, no files, no questions; the writer asks what the plan
// says must be asked and refuses a run whose plan carries an error before it writes a page.
//
// Every page of the job is placed once at one size, in a grid of cells centred on the
// sheet (or placed by the margin fields). With duplex a press sheet is two consecutive
// sides, and the page after a page in the sequence is printed behind it: the back's rows
// read the front's columns mirrored. Cut and stack orders the sheets so that the piles
// of the cut cells, laid one on another, run in sequence.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace imposition {

enum class repeat_mode { off, on, page_wise, column_wise, row_wise };

// The settings the plan reads, every length in points (as the window or a record hands
// them over). An empty field is an empty optional.
struct single_copy_geometry {
    // Cut marks: bleed, mark length and offset count only while cut marks are on.
    bool cut_marks = true;
    double bleed = 0, bleed_length = 2.83, bleed_offset = 2.83;
    bool ext_bleed = false; // the pages already carry their bleed

    // Gutters: one number, or one per gap when the field held a list ("5,8").
    std::vector<double> xg, yg;
    bool xg_list = false, yg_list = false;
    // The gutter fields' items as typed, split at ","; the single item "0" for an empty field.
    QStringList gsx{QStringLiteral("0")}, gsy{QStringLiteral("0")};

    // Sheet and print area; "Auto Sheet Size" makes the sheet hug the grid.
    bool auto_sheet = false;
    double sheet_w = 0, sheet_h = 0, print_w = 0, print_h = 0;
    double tolerance = 0;

    std::optional<double> columns, rows; // as typed (the whole part counts)
    bool fit_to_page = false;
    bool duplex = true;
    bool fit_sheets = false;           // "Fit to" N "sheet"
    std::optional<double> no_pg;       // N
    std::optional<double> scale_x, scale_y; // a percentage with `percent`, else a length
    std::optional<double> scale_y_typed;    // Scale Y's number as typed: a percentage once "Fit to" ticks `percent`
    bool percent = false;
    bool auto_rotate = false; // "Auto Rotate" with rows and columns empty, else "Rotate"

    std::optional<double> left_margin, bottom_margin;
    bool plate = false, align_gripper = false;
    double gripper = 0;
    bool c_hor = false, c_ver = false, equal_margins = false;

    repeat_mode repeat = repeat_mode::off;
    bool cut_stack = false;
    std::optional<double> pages_per_stack;
};

// The grid on the sheet and where it sits.
struct single_copy_grid {
    QString error; // not empty: the run is refused with this text

    double bl = 0, bll = 0, blo = 0; // bleed, mark length, mark offset (0 without cut marks)
    bool ebl = false;                // "Ext. Bleed only": the pages already carry their bleed
    double page_w = 0, page_h = 0;   // the trimmed page size as read (less the bleed with ext_bleed)
    double placed_w = 0, placed_h = 0; // the size every page is placed at (upright)
    double osx = 0, osy = 0;         // sheet
    double opx = 0, opy = 0;         // print area less the room of the marks
    int ocol = 0, orow = 0;
    int rocol = 0, rorow = 0;        // the grid of turned pages (0 when the turn is not tried)
    QString pmode = QStringLiteral("p"); // "l": the grid of turned pages won; "p": pages upright
    bool turned() const { return pmode == QStringLiteral("l"); }
    bool forced_turn = false;        // "Rotate": every cell turned, counts upright
    double cw = 0, ch = 0;           // cell size
    double ogx = 0, ogy = 0;         // uniform gutters
    std::vector<double> gax, gay;    // one gutter per gap when a list was typed
    double gutter_x = 0, gutter_y = 0; // their sums (0 without a list)
    double plm = 0, plmb = 0, pbm = 0;
    std::optional<int> written_percent; // the sheet-count fit writes this into "Scale X" (and ticks %)

    // The lower-left corner of cell (col, row), 1-based from the left and from the first
    // row filled (the bottom one, or the top one with `top_down`), on a front or back side.
    double cell_x(int col, bool back) const;
    double cell_y(int row, bool top_down) const;
};

/// Grid, scale, auto-rotation and margins for `pages` pages of `page_w` x `page_h` points
/// (page 1, its quarter turns already exchanged). "Auto Sheet Size" makes the sheet hug a
/// grid of `read_w` x `read_h`, the size of the last page read (within the tolerance of
/// page 1's); the first form takes page 1's.
single_copy_grid plan_grid(double page_w, double page_h, int pages, const single_copy_geometry& g);
single_copy_grid plan_grid(double page_w, double page_h, double read_w, double read_h, int pages,
                           const single_copy_geometry& g);

// The page of every cell of every sheet side, in output order; 0 is a blank cell. Cells
// run row 1 first and, within a row, column 1 first.
struct single_copy_side {
    std::vector<int> cells;
    bool back = false; // its cells written as a back: each row mirrored behind the front before it
};

struct single_copy_sequence {
    QString error;      // not empty: the run is refused with this text
    int ask_blanks = 0; // Repeat Off: "Add <n> pages at end and proceed ?" (the sheets already hold them)
    // The page sequence the sides are cut from: element 0 a filler 0, then a page number
    // (or 0 for a blank cell) per entry; with duplex an entry's back is the entry after it.
    std::vector<int> p_p{0};
    std::vector<single_copy_side> sheet_list;
};

single_copy_sequence plan_sequence(int pages, int ocol, int orow, const single_copy_geometry& g);

/// "Add <n> pages at end and proceed ?"
QString blanks_question(int blanks);

/// The sheets' texts as the sheet list stores them: "1 3 5 7", one per side.
QStringList sheet_texts(const std::vector<single_copy_side>& sheets);

} // namespace imposition
