#pragma once
// The sheet furniture the imposition writers share: the output page on its plate, the job
// colour strip, sheet outline and centre lines, side registration marks, and the job and
// plate descriptions with the four-patch colour bar. Sheet coordinates, points.
#include "imposition/common/printer_marks.h"
#include "toolkit/placement_check.h"

#include <QString>

#include <optional>

namespace imposition {

// The plate a sheet lies on, in points; width 0 = no plate.
struct plate_spec {
    double width = 0, height = 0;
    double offset = 0; // the sheet's bottom edge above the plate's
    double gripper = 0;
};

/// A plate preset's sizes, held in `unit`, in points (two decimals, sign dropped).
plate_spec plate_in_points(double width, double height, double offset, double gripper, const QString& unit);

/// Appends the sheet's output page in device CMYK. With a plate the page is the plate's
/// size and the origin moves to the sheet's lower-left corner, centred across the plate;
/// without one the page is `sheet_width` x `page_height`.
void open_sheet_page(engine::pdf_engine& pdf, const plate_spec& plate, double sheet_width, double page_height);

/// A filled strip 5 mm wide along the sheet's right edge, full height.
void draw_job_strip(engine::pdf_engine& pdf, const cmyk& color, double sheet_width, double sheet_height);
/// The sheet's edge, stroked.
void draw_sheet_outline(engine::pdf_engine& pdf, const cmyk& color, double sheet_width, double sheet_height);
/// Lines that cut the sheet into `columns` x `rows` equal parts, each stroked alone.
void draw_sheet_centre_lines(engine::pdf_engine& pdf, const cmyk& color, double sheet_width, double sheet_height,
                             std::int64_t columns, std::int64_t rows);
/// Two registration circles (3 mm across) with crosses 1 mm beyond them, at height `y`,
/// centred on `left_x` and `right_x`, in registration colour at 0.25 pt.
void draw_registration_marks(engine::pdf_engine& pdf, double left_x, double right_x, double y);

// Where the job description goes.
enum class job_text_place {
    right_of_grid,  // running up the page 5 mm right of the grid, from 5 mm above its foot
    below_grid,     // under the grid, ending where the bottom-right cut mark ends
    in_grid_gap,    // across the gap between the grid's row halves, ending 5 mm inside its right edge
    up_sheet_middle, // running up the page just right of the sheet's middle, from 5 mm above the grid's foot
    beside_cut_marks // running up the page right of the grid, clear of the cut marks by the text's size
};

// The grid's edges and the room the cut marks take, for placing the job description.
struct job_text_frame {
    double grid_right = 0, grid_bottom = 0;
    double cut_room = 0; // cut-mark offset + length
    // For in_grid_gap and up_sheet_middle: the sheet's width, the grid's left edge and
    // the height of the gap's centre line.
    double sheet_width = 0, grid_left = 0, gap_middle = 0;
};

/// The job description in black, one line; nothing when `text` is empty.
void draw_job_description(engine::pdf_engine& pdf, const QString& font, double size, const QString& text,
                          job_text_place place, const job_text_frame& frame);

/// The colour bar (C, M, Y, K patches of 10 mm across the sheet's middle, straddling its
/// bottom edge, each with its letter) and, under it, the plate description centred 20 mm
/// below the sheet (or with its baseline at `text_y` when given). The caller draws it only
/// when the typed description is not empty; the bar stands even when the description's
/// markers expand to no text. Returns where the line's letters stand (plate_line_check).
toolkit::sheet_box draw_plate_description(engine::pdf_engine& pdf, const QString& font, double size,
                                          const QString& text, double sheet_width,
                                          std::optional<double> text_y = std::nullopt);
/// The plate description's line alone, placed as draw_plate_description places it, in
/// black or in `colour`: returns the box its letters stand in, from the line's start to
/// its end and from the baseline up to the font's ascent (descenders left out; of no size
/// for an empty text).
toolkit::sheet_box draw_plate_line(engine::pdf_engine& pdf, const QString& font, double size, const QString& text,
                                   double sheet_width, std::optional<double> text_y = std::nullopt,
                                   const cmyk& colour = {0, 0, 0, 1});

} // namespace imposition
