#pragma once
// Layout arithmetic the n-up writers share.
#include "imposition/common/printer_marks.h"
#include "imposition/common/sheet_marks.h"
#include "imposition/nup/nup_marks.h"
#include "imposition/nup/nup_settings.h"

#include <QString>

#include <cstdint>

namespace imposition {

// More copies than this on one sheet is taken for a typing error and refused.
inline constexpr std::int64_t max_copies = 10000;

/// How many of `size` with `gap` between them fit in `room` (never negative; above
/// max_copies the count is max_copies + 1).
std::int64_t fitting(double room, double size, double gap);
/// A typed count cut toward zero, at most max_copies + 1.
std::int64_t typed_count(const QString& text);

// The settings a writer reads, turned into numbers once per run (nothing here changes
// from sheet to sheet). Lengths in points.
struct nup_values {
    explicit nup_values(const nup_settings& s);
    double xg = 0, yg = 0;
    double sh_wd = 0, sh_ht = 0, prt_wd = 0, prt_ht = 0;
    double columns = 0, rows = 0;                  // as typed, fraction kept
    std::int64_t column_count = 0, row_count = 0;  // cut toward zero
    double scale_x = 0, scale_y = 0;               // percentages
    double scale_x_pt = 0, scale_y_pt = 0;         // lengths
    double left_margin = 0, bottom_margin = 0, bottom_margin_signed = 0;
    double r_offset = 0, cg = 0;
    double job_desc_size = 0, plate_desc_size = 0;
    cmyk cut_color{}, job_color{};
    plate_spec plate;
    nup_cut_values cut;
    cut_mark_style upright_marks, turned_marks;
    opa_spec opa;   // without the sheet and print sizes, which the writer sets
};

/// "Fit to Page" and the scale fields applied to a page of page_w x page_h points, for a
/// usable print area of opx x opy with gutters ogx, ogy. False with `error` set when
/// fitting has no counts, or the result is no usable size.
bool fit_and_scale(const nup_settings& s, const nup_values& v, double opx, double opy,
                   double ogx, double ogy, double& page_w, double& page_h, QString& error);

/// The OPA marks of the ticked kind on a sheet of the given size and print area.
void draw_opa_marks(engine::pdf_engine& pdf, const nup_values& v, double sheet_width,
                    double sheet_height, double print_width, double print_height);

/// The message for a sheet that holds more than max_copies copies.
QString too_many_copies_message();

} // namespace imposition
