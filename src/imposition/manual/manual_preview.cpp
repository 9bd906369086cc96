// The sheet editor of the manual imposition window: it paints the current sheet from
// the layout (the print area, and each placed page as an outline with its label) and
// moves the selected page with the mouse.
#include "imposition/manual/manual_window.h"

#include "core/text_helpers.h"

#include <QPainter>

#include <cmath>

namespace imposition {

namespace {

// A page's label stands 5 pixels from its anchor corner, inside the page along the
// diagonal, and turns with the page.
const double label_offset = 5 * std::sqrt(0.5);

} // namespace

void manual::sheets_Paint(QPainter& p)
{
    const double z = zoom_;
    const double sw = manual_layout::value(model_.sh_wd);
    const bool view_overlap = overlap()->value();
    p.fillRect(sheets()->rect(), Qt::white);
    p.setPen(QPen(QColor(0, 255, 0), 1));
    p.drawRect(QRectF(manual_layout::value(model_.left_m) * z, manual_layout::value(model_.top_m) * z,
                      manual_layout::value(model_.prt_wd) * z, manual_layout::value(model_.prt_ht) * z));
    for (std::size_t i = 0; i < model_.rows.size(); ++i) {
        const manual_row& row = model_.rows[i];
        if (!model_.shown(row))
            continue;
        const double s = manual_layout::value(row[col_scale]);
        const double w = manual_layout::value(row[col_width]) * s * z, h = manual_layout::value(row[col_height]) * s * z;
        const double x = manual_layout::value(row[col_x]), y = manual_layout::value(row[col_y]);
        const double angle = manual_layout::value(row[col_r]);
        const bool selected = static_cast<int>(i) == model_.current_page;
        p.save();
        // The anchor corner is the page's lower-left corner; on the back, the mirror
        // image puts it at the lower-right and turns the page the other way.
        QRectF page(0, -h, w, h);
        if (!model_.back_side) {
            p.translate(x * z, y * z);
            p.rotate(angle);
        } else {
            p.translate((sw - x) * z, y * z);
            p.rotate(-angle);
            page.moveLeft(-w);
        }
        // With View Overlap a page is filled white and hides what it covers; without it
        // only its outline is drawn.
        p.setPen(QPen(selected ? QColor(255, 0, 0) : QColor(0, 0, 0), 1));
        p.setBrush(view_overlap ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
        p.drawRect(page);
        p.setPen(selected ? QColor(255, 0, 0) : QColor(0, 0, 255));
        const QString text = row[col_r].isEmpty() ? row[col_page] : row[col_page] + QStringLiteral(" - ") + row[col_r];
        if (!model_.back_side)
            p.drawText(QPointF(label_offset, -label_offset), text);
        else
            p.drawText(QPointF(-label_offset - p.fontMetrics().horizontalAdvance(text), -label_offset), text);
        p.restore();
    }
}

// The pointer puts the selected page's anchor corner where it is (on the back, where
// the mirror image shows it), wherever on the sheet the press lands.
bool manual::sheets_MouseDown(int x, int y)
{
    if (model_.rows.empty())
        return false;
    return point_at(x, y, false); // the page shows at its new place from the first drag step on
}

void manual::sheets_MouseDrag(int x, int y)
{
    point_at(x, y, true);
}

bool manual::point_at(int x, int y, bool redraw)
{
    const double sw = manual_layout::value(model_.sh_wd);
    const double px = model_.back_side ? sw - x / zoom_ : x / zoom_, py = y / zoom_;
    if (!model_.point_current(px, py))
        return false;
    showing_ = true;
    loc_x()->set_text(core::fixed_decimal_text(px, 2));
    loc_y()->set_text(core::fixed_decimal_text(py, 2));
    showing_ = false;
    show_row(model_.current_page);
    if (redraw)
        sheets()->refresh();
    return true;
}

} // namespace imposition
