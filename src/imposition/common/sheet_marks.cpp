/*
 * Draws the furniture of an imposed sheet through the PDF engine. open_sheet_page has to run
 * first, because it puts the origin at the sheet's lower-left corner and the other functions count
 * from there, with negative heights lying below the sheet. Of the functions here only
 * draw_job_description saves and restores the drawing state itself; the colours, fonts and line
 * widths set by the others are not put back by them.
 */
#include "imposition/common/sheet_marks.h"

#include "imposition/common/colour_bar.h"
#include "imposition/common/text_values.h"

namespace imposition {

plate_spec plate_in_points(double width, double height, double offset, double gripper, const QString& unit)
{
    return {number_points(width, unit), number_points(height, unit), number_points(offset, unit),
            number_points(gripper, unit)};
}

void open_sheet_page(engine::pdf_engine& pdf, const plate_spec& plate, double sheet_width, double page_height)
{
    pdf.append_page();
    pdf.set_color_space(engine::device_space::cmyk);
    if (plate.width > 0) {
        pdf.set_page_width(plate.width);
        pdf.set_page_height(plate.height);
        // With a plate 1000 wide and a sheet 800 wide the origin moves 100 to the right; a sheet
        // wider than its plate gives a negative shift and overhangs both sides evenly.
        pdf.translate((plate.width - sheet_width) / 2, plate.offset);
    } else {
        pdf.set_page_width(sheet_width);
        pdf.set_page_height(page_height);
    }
}

void draw_job_strip(engine::pdf_engine& pdf, const cmyk& color, double sheet_width, double sheet_height)
{
    pdf.set_fill_color(color);
    pdf.rectangle(sheet_width - mm_points(5), 0, mm_points(5), sheet_height, engine::paint::fill);
}

void draw_sheet_outline(engine::pdf_engine& pdf, const cmyk& color, double sheet_width, double sheet_height)
{
    pdf.set_stroke_color(color);
    pdf.rectangle(0, 0, sheet_width, sheet_height, engine::paint::stroke);
}

void draw_sheet_centre_lines(engine::pdf_engine& pdf, const cmyk& color, double sheet_width, double sheet_height,
                             std::int64_t columns, std::int64_t rows)
{
    pdf.set_stroke_color(color);
    // Starts at 1 because the sheet's own edge needs no line: 3 columns on a width of 900 give
    // lines at 300 and 600, and 1 column gives none.
    for (std::int64_t k = 1; k < columns; ++k) {
        const double x = sheet_width / static_cast<double>(columns) * static_cast<double>(k);
        pdf.move_to(x, 0);
        pdf.line_to(x, sheet_height);
        pdf.paint_path(engine::paint::stroke);
    }
    for (std::int64_t k = 1; k < rows; ++k) {
        const double y = sheet_height / static_cast<double>(rows) * static_cast<double>(k);
        pdf.move_to(0, y);
        pdf.line_to(sheet_width, y);
        pdf.paint_path(engine::paint::stroke);
    }
}

void draw_registration_marks(engine::pdf_engine& pdf, double left_x, double right_x, double y)
{
    // Half of 8.50 pt is 4.25, and 2.83 more makes arms of 7.08 pt from the centre.
    const double reg_radius = mm_points(3) / 2, e = reg_radius + mm_points(1);
    pdf.set_stroke_color({1, 1, 1, 1});
    pdf.set_line_width(0.25);
    pdf.circle(left_x, y, reg_radius, engine::paint::stroke);
    pdf.circle(right_x, y, reg_radius, engine::paint::stroke);
    pdf.move_to(left_x + e, y);
    pdf.line_to(left_x - e, y);
    pdf.move_to(left_x, y - e);
    pdf.line_to(left_x, y + e);
    pdf.move_to(right_x - e, y);
    pdf.line_to(right_x + e, y);
    pdf.move_to(right_x, y - e);
    pdf.line_to(right_x, y + e);
    pdf.paint_path(engine::paint::stroke);
}

void draw_job_description(engine::pdf_engine& pdf, const QString& font, double size, const QString& text,
                          job_text_place place, const job_text_frame& frame)
{
    if (text.isEmpty())
        return;
    const std::string utf8 = text.toStdString();
    // The font is set before the switch because most places measure the text's width, ascent or
    // descent there.
    pdf.set_font(font.toStdString(), 0, size);
    const double m5 = mm_points(5);
    // The shift and turn below must not reach later drawing, which counts from the sheet's corner.
    pdf.save_state();
    switch (place) {
    case job_text_place::right_of_grid:
        pdf.translate(frame.grid_right + m5, frame.grid_bottom + m5);
        pdf.rotate(90, 0, 0);
        break;
    case job_text_place::below_grid: {
        const double w = pdf.text_width(utf8);
        // With grid_right 500, cut_room 20 and a text 100 wide, the line starts at 380 and ends at
        // 480.
        pdf.translate(frame.grid_right - frame.cut_room - w, frame.grid_bottom - frame.cut_room - size + pdf.descent());
        break;
    }
    case job_text_place::in_grid_gap:
        // The grid's right edge is taken as the mirror of its left one, which holds only for a
        // grid centred on the sheet. The letters hang from the gap's middle line.
        pdf.translate(frame.sheet_width - frame.grid_left - m5 - pdf.text_width(utf8), frame.gap_middle - pdf.ascent());
        break;
    case job_text_place::up_sheet_middle:
        // After the quarter turn the letters' tops point left, so moving the baseline right by the
        // ascent brings those tops to the sheet's middle.
        pdf.translate(frame.sheet_width / 2 + pdf.ascent(), frame.grid_bottom + m5);
        pdf.rotate(90, 0, 0);
        break;
    case job_text_place::beside_cut_marks: {
        const double clear = frame.cut_room + size - pdf.descent();
        pdf.translate(frame.grid_right + clear, frame.grid_bottom + clear);
        pdf.rotate(90, 0, 0);
        break;
    }
    }
    pdf.set_fill_color({0, 0, 0, 1});
    pdf.write_text(0, 0, utf8);
    pdf.restore_state();
}

toolkit::sheet_box draw_plate_description(engine::pdf_engine& pdf, const QString& font, double size,
                                          const QString& text, double sheet_width, std::optional<double> text_y)
{
    draw_colour_bar(pdf, font, 36, sheet_width / 2, -mm_points(5));
    return draw_plate_line(pdf, font, size, text, sheet_width, text_y);
}

toolkit::sheet_box draw_plate_line(engine::pdf_engine& pdf, const QString& font, double size, const QString& text,
                                   double sheet_width, std::optional<double> text_y, const cmyk& colour)
{
    const double y = text_y.value_or(-mm_points(20));
    // An empty line leaves font and colour alone and still reports the point it would be centred
    // on.
    if (text.isEmpty())
        return {sheet_width / 2, y, 0, 0};
    const std::string utf8 = text.toStdString();
    pdf.set_font(font.toStdString(), 0, size);
    pdf.set_fill_color(colour);
    const double width = pdf.text_width(utf8), x = (sheet_width - width) / 2;
    pdf.write_text(x, y, utf8);
    return {x, y, width, pdf.ascent()};
}

} // namespace imposition
