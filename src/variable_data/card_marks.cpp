#include "variable_data/card_marks.h"

#include "imposition/common/printer_marks.h"

namespace vd {

void cut_marks(engine::pdf_engine& pdf, const card_box& c, std::int64_t column, std::int64_t row, double columns,
               double rows)
{
    const double y_low = c.y + c.bleed, y_high = c.y + c.height - c.bleed;
    const double x_low = c.x + c.bleed, x_high = c.x + c.width - c.bleed;
    bool any = false;
    auto line = [&](double x0, double y0, double x1, double y1) {
        pdf.move_to(x0, y0);
        pdf.line_to(x1, y1);
        any = true;
    };
    if (column == 0 || column == 1) {
        const double x0 = c.x - c.offset;
        line(x0, y_low, x0 - c.length, y_low);
        line(x0, y_high, x0 - c.length, y_high);
    }
    if (row == 0 || row == 1) {
        const double y0 = c.y - c.offset;
        line(x_low, y0, x_low, y0 - c.length);
        line(x_high, y0, x_high, y0 - c.length);
    }
    if (column == 0 || static_cast<double>(column) == columns) {
        const double x0 = c.x + c.width + c.offset;
        line(x0, y_low, x0 + c.length, y_low);
        line(x0, y_high, x0 + c.length, y_high);
    }
    if (row == 0 || static_cast<double>(row) == rows) {
        const double y0 = c.y + c.height + c.offset;
        line(x_low, y0, x_low, y0 + c.length);
        line(x_high, y0, x_high, y0 + c.length);
    }
    if (any)
        pdf.paint_path(engine::paint::stroke);
}

void draw_row_marks(engine::pdf_engine& pdf, const row_marks& m, const QString& kind, const QString& align)
{
    enum class mark { rectangle, circle, cross };
    mark k;
    if (kind.compare(QLatin1String("Rectangle"), Qt::CaseInsensitive) == 0)
        k = mark::rectangle;
    else if (kind.compare(QLatin1String("Circle"), Qt::CaseInsensitive) == 0)
        k = mark::circle;
    else if (kind.compare(QLatin1String("Cross Hair"), Qt::CaseInsensitive) == 0)
        k = mark::cross;
    else
        return;
    // The height each kind is placed at: a rectangle by its lower edge, a circle by its
    // centre, a cross by its crossing point; rectangles and circles stay inside the card.
    const double lift = k == mark::rectangle ? m.height : k == mark::circle ? m.half_height : 0;
    double y;
    if (align.compare(QLatin1String("Die Top"), Qt::CaseInsensitive) == 0)
        y = m.card_height - m.bleed - lift;
    else if (align.compare(QLatin1String("Design Top"), Qt::CaseInsensitive) == 0)
        y = m.card_height - lift;
    else if (align.compare(QLatin1String("Die Bottom"), Qt::CaseInsensitive) == 0)
        y = m.bleed + (k == mark::circle ? m.half_height : 0);
    else if (align.compare(QLatin1String("Design Bottom"), Qt::CaseInsensitive) == 0)
        y = k == mark::circle ? m.half_height : 0;
    else
        return;
    if (k == mark::rectangle) {
        pdf.rectangle(-m.width_offset, y, m.width, m.height, engine::paint::fill);
        pdf.rectangle(m.offset + m.row_width, y, m.width, m.height, engine::paint::fill);
    } else if (k == mark::circle) {
        pdf.chord(-m.half_width_offset, y, m.width, m.height, 0, 360, engine::paint::fill);
        pdf.chord(m.half_width_offset + m.row_width, y, m.width, m.height, 0, 360, engine::paint::fill);
    } else {
        imposition::cross_hair(pdf, -m.half_width_offset, y, m.width, m.height);
        imposition::cross_hair(pdf, m.half_width_offset + m.row_width, y, m.width, m.height);
    }
}

} // namespace vd
