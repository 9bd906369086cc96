/*
 * Works out a page's size in points as it prints, from its boxes, rotation and user unit, and
 * words the message for two pages whose sizes differ.
 */
#include "toolkit/page_sizes.h"

namespace toolkit {

QString different_sizes_message(int first, int second)
{
    return QStringLiteral("Pages ") + QString::number(first) + QStringLiteral(" and ") + QString::number(second) +
           QStringLiteral(" are of different sizes.");
}

int normalised_rotation(int degrees)
{
    // The remainder keeps the sign of the dividend in C++: -90 stays -90 and becomes 270 below,
    // while 450 gives 90.
    const int r = degrees % 360;
    return r < 0 ? r + 360 : r;
}

page_size read_page_size(const engine::pdf_engine& pdf, int page)
{
    page_size size;
    size.rotation = normalised_rotation(pdf.in_rotation(page));
    const auto crop_box = pdf.in_box(page, engine::box_kind::crop);
    if (crop_box) {
        size.width = crop_box->width();
        size.height = crop_box->height();
    }
    // Also true when there is no crop box, since the width starts at 0. Both sides are then taken
    // from the media box, never one from each; with neither box the size is 0 by 0.
    if (size.width < 1.0) {
        const auto media_box = pdf.in_box(page, engine::box_kind::media);
        size.width = media_box ? media_box->width() : 0;
        size.height = media_box ? media_box->height() : 0;
    }
    if (size.rotation == 90 || size.rotation == 270)
        std::swap(size.width, size.height);
    // In points, as the page prints (a box of a page with a /UserUnit counts in its units).
    const double unit = pdf.in_user_unit(page);
    // A box of 612 by 792 turned by 90 degrees with a user unit of 2 gives 1584 by 1224.
    size.width *= unit;
    size.height *= unit;
    return size;
}

} // namespace toolkit
