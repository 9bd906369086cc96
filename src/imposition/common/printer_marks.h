#pragma once
// Printer's marks that the imposition writers draw on the open sheet page, in sheet
// coordinates (points, origin at the sheet's lower-left corner): cut marks around placed
// cells, side-lay scales, cross hairs and OPA register marks. Each routine sets the colours it needs;
// the stroke colour a routine sets before saving the graphics state stays in force.
#include "engine/pdf_engine.h"
#include "toolkit/placement_check.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace imposition {

using cmyk = std::array<double, 4>;

// Which block of a sheet a cell belongs to: the main grid, or the quarter-turned columns
// or rows a mixed layout adds beside or above it.
enum class cut_block { main_grid, added_columns, added_rows };

// In which order a cell's marks are stroked: side by side (left, right, bottom, top),
// or corner column by corner column (the left side's marks with the left trim line's
// marks below and above it, then the same on the right), as label sheets draw them.
enum class cut_stroke_order { by_side, by_corner };

// What every cut mark of a sheet shares.
struct cut_mark_style {
    cmyk color{0, 0, 0, 1};
    double bleed = 0;        // trim lines lie this far inside the cell edges
    double length = 0;       // mark length
    double offset = 0;       // cell edge to the mark's inner end, signed
    bool inner = false;      // mark every side of every cell
    std::int64_t fold_h = 0; // fold lines across an upright page's width ("Folds H")
    std::int64_t fold_v = 0; // ... and up its height ("V")
    double half_spine = 0;   // half the spine width; 0 = no spine marks
    bool turned = false;     // the main grid holds pages turned a quarter turn
    cut_stroke_order order = cut_stroke_order::by_side;
    bool set_color = true;  // false: the marks take the stroke colour in force
    double line_width = 0;  // set for the marks of one cell; 0 = the width in force
    double width_after = 0; // set after them; 0 = left as it was
};

// One cell: its lower-left corner, its footprint on the sheet, its column and row in
// visiting order within its block, and the block's size.
struct cut_cell {
    double x = 0, y = 0;
    double width = 0, height = 0;
    std::int64_t column = 1, row = 1;
    std::int64_t columns = 1, rows = 1;
    bool back = false; // the sheet is a back side (columns run from the right)
};

/// The cut marks of one cell. Unless `inner` is set only the cell's sides on the outside
/// of its block are marked; the side of an added block that faces the main grid never is.
/// All marks of the cell are stroked as one path, with the line width in force (or the
/// style's line width).
void draw_cut_marks(engine::pdf_engine& pdf, const cut_mark_style& style, cut_block block, const cut_cell& cell);
/// The cut marks of several cells of one block as one path, stroked once. The same marks
/// as one call per cell (a mark two neighbours share is drawn once); a writer uses it when
/// no mark can fall on a later cell (`inner` not set), which saves a graphics state and a
/// stroke per cell.
void draw_cut_marks(engine::pdf_engine& pdf, const cut_mark_style& style, cut_block block,
                    std::span<const cut_cell> cells);

// The cut marks of one block of cells, as a writer places them. With `inner` each cell's
// marks are drawn at once, so the cells placed next cover what reaches into them; without
// it every mark lies outside the block, and the marks are gathered and stroked once when
// the block is done (flush, or the end of the batch's life).
class cut_mark_batch {
public:
    cut_mark_batch(engine::pdf_engine& pdf, const cut_mark_style& style, cut_block block)
        : pdf_(pdf), style_(style), block_(block)
    {
    }
    ~cut_mark_batch() { flush(); }
    cut_mark_batch(const cut_mark_batch&) = delete;
    cut_mark_batch& operator=(const cut_mark_batch&) = delete;
    void add(const cut_cell& cell);
    void flush();

private:
    engine::pdf_engine& pdf_;
    const cut_mark_style& style_;
    cut_block block_;
    std::vector<cut_cell> cells_;
};

/// The side-lay scales at the left and right edges of a sheet `sheet_width` wide, 30 mm
/// above `grid_bottom`; numbers in `font` at 5 pt, black, or with `black_labels` false in
/// the fill colour the sheet has in force. Each scale's ticks, axis and diagonal are one
/// path stroked at 0.5 pt in `color`; without a colour (the colour "None") only the
/// numbers are written and the stroke colour is left as it was.
void draw_side_lay(engine::pdf_engine& pdf, const std::optional<cmyk>& color, double sheet_width,
                   double grid_bottom, const QString& font, bool black_labels = true);
inline void draw_side_lay(engine::pdf_engine& pdf, const cmyk& color, double sheet_width, double grid_bottom,
                          const QString& font, bool black_labels = true)
{
    draw_side_lay(pdf, std::optional<cmyk>(color), sheet_width, grid_bottom, font, black_labels);
}

/// A cross hair centred on (x, y): a horizontal arm `width` long and a vertical one
/// `height` long, moved to and drawn in that order and stroked as one path with the
/// stroke colour and line width in force (it sets neither).
void cross_hair(engine::pdf_engine& pdf, double x, double y, double width, double height);

enum class opa_kind { rectangle, circle, l_marks, toyo };

// OPA register marks; every length in points.
struct opa_spec {
    opa_kind kind = opa_kind::circle;
    double sheet_width = 0, sheet_height = 0;
    double print_width = 0, print_height = 0;
    double side_margin = 0, top_margin = 0; // Circle, L Marks, Toyo
    std::int64_t across = 0, up = 0;        // Rectangle: squares along bottom/top, left/right
    double half_size = 0;                   // half the diameter, square side or arm
    double white_margin = 0;                // white margin, or the L marks' line width
    // Circle: which corners get a mark (bottom left, bottom right, top left, top right).
    std::array<bool, 4> corners{true, true, true, true};
    // Rectangle: the marks' and their margins' colours, and discs in place of squares
    // (each disc fills the square it replaces).
    cmyk mark_colour{1, 1, 1, 1}, margin_colour{0, 0, 0, 0};
    bool round = false;
};

/// Draws the marks of one kind (no graphics state saved; fill colour, and for L marks and
/// Toyo the stroke colour and line width, stay as set).
void draw_opa(engine::pdf_engine& pdf, const opa_spec& spec);

/// The boxes the marks draw_opa draws for `spec` cover on the sheet: each square, disc or
/// patch with its white margin, each stroke of the L marks with its width.
std::vector<toolkit::sheet_box> opa_extent(const opa_spec& spec);

/// The most marks or fold lines a count may ask for; above it the writers refuse the run.
inline constexpr std::int64_t max_mark_count = 1000;

/// The refusal of a count above max_mark_count typed in the field `label` names
/// ("Hor. Marks asks for more than 1000 marks."); empty when `count` is within it.
QString mark_count_problem(const QString& label, std::int64_t count);

/// The refusal of a fold count above max_mark_count ("Folds H asks for more than 1000
/// marks.", then "Folds V ..."); empty when both are within it.
QString fold_count_problem(std::int64_t fold_h, std::int64_t fold_v);

} // namespace imposition
