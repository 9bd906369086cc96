// The sheet editor of the manual imposition window: it paints the current sheet from
// the layout, each placed page from a picture rendered once in the background, and
// moves the selected page with the mouse.
#include "imposition/manual/manual_window.h"

#include "pdftools/page_view_queue.h"

#include <QPainter>

namespace imposition {

namespace {

// Page pictures are rendered once at this resolution and scaled as the editor paints:
// the largest sheet page shows at 320 x 475 pixels, a little under 24 dpi for A4.
constexpr double thumbnail_dpi = 24;

} // namespace

void manual::sheets_Paint(QPainter& p)
{
    const double z = zoom_;
    const double sw = manual_layout::value(model_.sh_wd), sh = manual_layout::value(model_.sh_ht);
    p.fillRect(sheets()->rect(), QColor(230, 230, 230));
    p.fillRect(QRectF(0, 0, sw * z, sh * z), Qt::white);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.drawRect(QRectF(0, 0, sw * z - 1, sh * z - 1));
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
        const auto picture = thumbnails_->show(static_cast<int>(manual_layout::value(row[col_page])), thumbnail_dpi);
        if (picture && !picture->image.isNull())
            p.drawImage(page, picture->image);
        else
            p.fillRect(page, Qt::white);
        p.setPen(QPen(selected ? QColor(255, 0, 0) : QColor(0, 0, 0), 1));
        p.drawRect(page);
        p.setPen(selected ? QColor(255, 0, 0) : QColor(0, 0, 255));
        const QString text = row[col_r].isEmpty() ? row[col_page] : row[col_page] + QStringLiteral(" - ") + row[col_r];
        p.drawText(page.adjusted(4, 2, -4, -4), Qt::AlignLeft | Qt::AlignBottom, text);
        p.restore();
    }
}

bool manual::sheets_MouseDown(int x, int y)
{
    const manual_row* row = model_.current();
    if (!row || (*row)[col_r] == u"X")
        return false;
    const double sw = manual_layout::value(model_.sh_wd);
    const double px = model_.back_side ? sw - x / zoom_ : x / zoom_, py = y / zoom_;
    if (!model_.shown(*row)) {
        // A page picked in the grid goes onto the sheet shown, its corner at the pointer.
        model_.place_current(px, py);
        grab_x_ = grab_y_ = 0;
        changed();
        return true;
    }
    // A page already on the sheet keeps the pointer's offset from its corner.
    grab_x_ = manual_layout::value((*row)[col_x]) - px;
    grab_y_ = manual_layout::value((*row)[col_y]) - py;
    return true;
}

void manual::sheets_MouseDrag(int x, int y)
{
    const manual_row* row = model_.current();
    if (!row)
        return;
    const double sw = manual_layout::value(model_.sh_wd);
    const double px = model_.back_side ? sw - x / zoom_ : x / zoom_, py = y / zoom_;
    const double dx = px + grab_x_ - manual_layout::value((*row)[col_x]);
    const double dy = py + grab_y_ - manual_layout::value((*row)[col_y]);
    if (model_.move_current(dx, dy))
        changed();
}

void manual::picture_ready(const pdftools::page_picture&)
{
    // The editor asks again for every page it shows; the new one now comes from the cache.
    sheets()->refresh();
}

int manual::thumbnails_rendered() const
{
    return thumbnails_->rendered_pages();
}

bool manual::thumbnail_ready(int page)
{
    const auto picture = thumbnails_->show(page, thumbnail_dpi);
    return picture && !picture->image.isNull();
}

} // namespace imposition
