#pragma once
// The layout of the "Manual Imposition" tool, headless: the page table (one row per
// placement of an input page, eight texts each), the sheet settings as the fields hold
// them, and every operation of the sheet editor on them. The window only binds its
// controls to this class; the writer takes what write_settings() gives.
//
// Lengths are millimetres, held as texts exactly as shown. Sheet coordinates: origin at
// the sheet's top-left corner, X to the right, Y downwards. X and Y locate the page's
// anchor corner (its lower-left corner when upright); R turns the page clockwise about it.
#include "imposition/manual/manual_settings.h"

#include <QString>
#include <QList>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace imposition {

enum manual_column : int { col_page, col_width, col_height, col_sheet, col_r, col_x, col_y, col_scale, column_count };

using manual_row = std::array<QString, column_count>;

// The rectangle a placed page covers on the sheet, in millimetres.
struct sheet_rect {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// A page of the input as the loader measures it (shown size, millimetres).
struct page_size_mm {
    double width = 0;
    double height = 0;
};

class manual_layout {
public:
    std::vector<manual_row> rows;
    QString sh_wd = QStringLiteral("320.00"), sh_ht = QStringLiteral("475.00");
    QString prt_wd = QStringLiteral("315.00"), prt_ht = QStringLiteral("450.00");
    QString left_m = QStringLiteral("2.50"), top_m = QStringLiteral("12.50");
    // The right and bottom margins follow the left and top ones (derive_*), but a text
    // typed into them stands until the left or top margin changes again.
    QString right_m = QStringLiteral("2.50"), bottom_m = QStringLiteral("12.50");
    QString g_x = QStringLiteral("0"), g_y = QStringLiteral("0");
    QString bleed = QStringLiteral("0.00"), bleed_offset = QStringLiteral("1.00mm");
    bool duplex = false;
    bool back_side = false;
    int sheet_count = 1;
    QString sheet_no = QStringLiteral("1");
    int current_page = 0; // selected row; -1 for none
    int prev_page = 0;    // the selected row before the last change of selection
    // Every page of the loaded file, in page order: its number and shown size (mm).
    QList<int> page_array;
    QList<double> width_array, height_array;

    // The value of a text: its leading number, 0 when it has none ("12.5mm" -> 12.5).
    static double value(const QString& text);
    double right_margin() const;  // the value of right_m
    double bottom_margin() const; // the value of bottom_m
    // right_m = sheet width - left margin - print width; bottom_m = sheet height - top
    // margin - print height; two decimals, sign kept.
    void derive_right_margin();
    void derive_bottom_margin();

    // The selected row, or null when none is selected or the index is stale.
    manual_row* current();
    const manual_row* current() const;
    bool on_current_sheet(const manual_row& row) const; // Sheet compared as text
    // Drawn on the current sheet: on it, positioned and not marked oversize.
    bool shown(const manual_row& row) const;
    // The page's footprint for the quarter turns; nullopt for any other angle or "X".
    static std::optional<sheet_rect> footprint(const manual_row& row);

    // Replaces the table and the page lists by one row per page (unless back_side is
    // ticked, which keeps the layout for the backs). Returns the oversize message, empty when no page is oversize.
    QString load_pages(const std::vector<page_size_mm>& pages);

    // The sheet editor's pointer: the selected row's anchor corner goes to (x, y), as
    // plain number text; its sheet stays as it is. False for no selection or an
    // oversize page.
    bool point_current(double x, double y);
    // Aligns the selected page's footprint against the left (or right) margin, or the top
    // (or bottom) margin. Pages at other angles or marked oversize do not move.
    bool align_x(bool right_margin_side);
    bool align_y(bool bottom_margin_side);
    // The shift arrows: X (horizontal) or Y of every row of the current sheet (all) or of
    // the selected row by the step; the angle (with Free Rotate only) and the scale of the
    // selected row. Each rewrites its cell as a plain number, a step of 0 too.
    void shift(bool horizontal, double by, bool all);
    void turn(double d_angle, bool free_rotate);
    void rescale(double d_scale);
    // "+": copies of the selected row after it, on no sheet; `times` as typed, at most
    // most_copies a press (a mistyped count must not fill the memory). Returns how many.
    static constexpr int most_copies = 10000;
    int add_copies(const QString& times);
    // Back Side ticked with Duplex: every front row's placement passes to its back row.
    void pass_to_backs();
    // The layer arrows: exchanges the selected row with the next (up) or previous (down)
    // row of the current sheet; the selection follows the page.
    bool layer(bool up);

    // Moves the pages of the current sheet by one offset so that the group lies centred
    // in the print area. Pages at other angles are not measured but move with the group.
    void centre();
    // Sheet fill from row `from` on, in table order (every second row with Duplex): rows
    // across the print area from its bottom-left corner upwards, all at the clicked
    // row's scale. It stops when the sheet is full, or with all_pages goes on to the
    // next sheet. A sheet that already holds pages is cleared only when `clear_sheet`
    // agrees; false (nothing changed) when it does not.
    bool fill_sheets(int from, bool all_pages, bool centre_each, const std::function<bool()>& clear_sheet);

    // A click in the Sheet column of `row`: a page on the current sheet is taken off it
    // when `ask` agrees to "Remove from Sheet n ?"; any other page is moved to the
    // current sheet, keeping its place, when `ask` agrees to "Change sheet number ?".
    void sheet_cell_click(int row, const std::function<bool(const QString& question)>& ask);

    // "+R": the rotations of rows 0..selected are repeated in a cycle over the rows after
    // it (no selection: every row takes row 0's).
    void copy_rotations(int selected);
    // The renumbering and repeating commands take the text of the "every" field and
    // return the message that refuses it, empty when done.
    // Repeat every n rows: later rows take the sheet, turn, place and scale of the row
    // at the same place in the first n, on sheets shifted block by block.
    QString repeat_every(const QString& every);
    // Cut Stack "rows x columns": Page cells renumbered so that cut piles come out in
    // page order (backs mirrored with Duplex).
    QString cut_stack(const QString& every);
    // Center Pin: Page cells renumbered for saddle-stitched booklets of `every` pages
    // (empty: one booklet of the whole table), four rows per sheet.
    QString centre_pin(const QString& every);
    enum class sort_key { page, width, height };
    // Reorders the rows by the key, largest first; rows of equal keys keep their order.
    void sort_rows(sort_key key);

    // CLEAR: every page of the current sheet taken off it (Sheet, X and Y emptied).
    void clear_sheet();
    // Return in the position fields: X and Y of the selected row as typed.
    bool set_position(const QString& x, const QString& y);

    // A click in the R column: an oversize page is included after `ask` agrees to
    // "Include oversize page ?" (then fitted to the print area on "Fit to page ?", and
    // turned when that fits larger on "Auto Rotate ?"); any other page turns a quarter
    // clockwise (free angles stay). False when nothing changed.
    bool r_cell_click(int row, const std::function<bool(const QString& question)>& ask);

    enum class side { none, right, left, above, below };
    // A click that places row `clicked` beside the row selected before it (the
    // reference), edge to edge on the chosen side and a gutter apart; with `auto_fill`
    // the following rows go on the same way, each beside the one before, until the next
    // page would cross the margin of that side. With no side, the clicked row only goes
    // onto the current sheet (its place is given on the sheet editor). The clicked row
    // becomes the selected one.
    void place_beside(int clicked, side direction, bool auto_fill);

    // Random scatter from row `from` on: every row but the oversize ones onto the
    // current sheet at a random whole angle and place between the margins.
    // `draw(lo, hi)` gives a whole number from lo to hi, both included.
    void scatter(int from, const std::function<int(int lo, int hi)>& draw);

    // "C": every row and every page of the loaded file forgotten.
    void clear_pages();
    // A change of the table's selection: the row selected before is kept in prev_page.
    void select(int row);

    // NEW: every placement taken off the sheets (or, with clear_rows, every row removed),
    // one sheet again, the front side.
    void start_new(bool clear_rows);

    // Sheets that hold pages: 1 .. max(sheet_count, highest Sheet used), however high.
    int sheets_to_write() const;
    manual_write_settings write_settings() const;

    // The layout file: 13 lines, the last without a line break.
    QString save_text() const;
    // The first row (from 1) with a cell holding "~" or "^", which the file keeps
    // between cells and rows (a typed position or sheet may hold them); 0 for none.
    int row_with_separator() const;
    // Reads a layout file's text. Whatever Save writes loads as it stands: any field
    // text, any Sheet cell, pages the loaded PDF does not have (the writer names them).
    // Lines after the table line add their rows after its own; a row of fewer than eight
    // fields loads with the cells it lacks empty. A file Save cannot have written (cut
    // short before line 13, no sheet count of 0 or more, a row without its page number)
    // is refused with the message returned and this layout is left as it was; empty on
    // success.
    QString load_text(const QString& text);

private:
    bool align(bool horizontal, bool far_side);
    void write_xy(manual_row& row, double x, double y);
};

// "Pages 3,7 exceed ..." / "Page 3 exceeds ..." for the loader's oversize pages.
QString oversize_message(const QStringList& pages);

} // namespace imposition
