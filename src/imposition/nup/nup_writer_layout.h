#pragma once
// Layout arithmetic the n-up writers share.
#include "imposition/common/copy_count.h"
#include "imposition/common/printer_marks.h"
#include "imposition/common/sheet_marks.h"
#include "imposition/nup/nup_marks.h"
#include "imposition/nup/nup_settings.h"
#include "imposition/nup/work_turn.h"
#include "toolkit/page_sizes.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace imposition {

// The settings a writer reads as the numbers it works with, worked out once per run
// (nothing here changes from sheet to sheet). Lengths in points.
struct nup_values {
    explicit nup_values(const nup_settings& s);
    double xg = 0, yg = 0;
    double sh_wd = 0, sh_ht = 0, prt_wd = 0, prt_ht = 0;
    double columns = 0, rows = 0;                 // as typed, fraction kept
    std::int64_t column_count = 0, row_count = 0; // cut toward zero
    double scale_x = 0, scale_y = 0;              // percentages
    double scale_x_pt = 0, scale_y_pt = 0;        // lengths
    double left_margin = 0, bottom_margin = 0, bottom_margin_signed = 0;
    double r_offset = 0, cg = 0;
    double job_desc_size = 0, plate_desc_size = 0;
    // The cut-mark colour, of the cut marks, the sheet outline and centre lines and the
    // side-lay lines; none for "None", "Gradient" and "Random", which draw none of them.
    std::optional<cmyk> cut_color;
    cmyk job_color{};
    plate_spec plate;
    nup_cut_values cut;
    cut_mark_style upright_marks, turned_marks;
    opa_spec opa; // without the sheet and print sizes, which the writer sets
};

// The geometry of one sheet, in points.
struct sheet_grid {
    double osx = 0, osy = 0;         // sheet
    double opx = 0, opy = 0;         // usable print area
    double print_w = 0, print_h = 0; // print area as given (for the OPA marks)
    double ogx = 0, ogy = 0;         // gutters between columns, rows
    double page_w = 0, page_h = 0;   // the page as placed
    double cw = 0, ch = 0;           // one cell of the main grid
    double plm = 0, pbm = 0;         // the grid's lower-left corner
    double centre_gap = 0;           // work and turn / tumble: the gap between the halves
    double page_h_made = 0;          // a flexible sheet's height as made; 0: the sheet's
    std::int64_t ocol = 0, orow = 0;
    std::int64_t aocol = 0, aorow = 0; // mixed layout: the added block
    std::int64_t total = 0;
    // How the main grid's cells hold the pages: 'p' as they stand, 'l' a quarter turn
    // (the paired writers write 'P' and 'L'; either case reads alike).
    char pmode = 'p';
    bool turned() const { return pmode == 'l' || pmode == 'L'; }
    bool mixed_cols_flag = false, mixed_rows_flag = false;
    double grid_w() const { return double(ocol) * cw + double(ocol - 1) * ogx; }
    double grid_h() const { return double(orow) * ch + double(orow - 1) * ogy; }
};

/// Lays out the sheet for a page of `page`'s size: the sheet and print area, the page
/// as fitted and scaled, the grid and where it stands. `pairs` is the work-and-turn or
/// work-and-tumble style for sheets of front and back pairs, nullopt for n-up. They
/// differ in this: an n-up grid may use the page-size tolerance beyond the print area,
/// turns its pages when that holds more (fitting anew, gutters swapped), may add a mixed
/// block and centres in its own ways; a paired grid keeps to the print area, keeps an
/// even count across the pair line (typed counts holding when turned) and parts its
/// halves by the centre gap. False with `error` when the sheet cannot be laid out.
/// An automatic sheet is sized to the grid of `sheet_page` (the laid-out page when none).
bool lay_out_sheet(const nup_settings& s, const nup_values& v, std::optional<work_style> pairs,
                   const toolkit::page_size& page, sheet_grid& g, QString& error,
                   const std::optional<toolkit::page_size>& sheet_page = std::nullopt);

/// "Fit to Page" and the scale fields applied to a page of page_w x page_h points, for a
/// usable print area of opx x opy with gutters ogx, ogy. False with `error` set when
/// fitting has no counts, or the result is no usable size (then `error` is `no_size`).
bool fit_and_scale(const nup_settings& s, const nup_values& v, double opx, double opy, double ogx, double ogy,
                   double& page_w, double& page_h, QString& error,
                   const QString& no_size = QStringLiteral("Sheet size is small."));

/// The OPA marks of the ticked kind as they stand on the sheet `g` and its print area:
/// what the writers draw, and what the copies are checked against.
opa_spec opa_on_sheet(const nup_values& v, const sheet_grid& g);

} // namespace imposition
