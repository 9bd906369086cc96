#pragma once
// Whether a text field shows its text whole on screen: the field is drawn as it stands
// and once more made wide enough for any text, and the text's ink must be the same,
// column for column. A field whose room is a pixel short of the text's advance may still
// show every glyph whole (the room kept for the cursor and the glyphs' bearings is
// blank); a glyph cut at either edge shows as a column missing or changed.
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ui/controls.h"

namespace vexa_test {

namespace shown_text_detail {

using column = std::vector<int>; // grey values, top down; empty for a blank column

// The field as drawn now, and its text area without the frame's shading at its sides.
struct drawing {
    QImage image;
    QRect area;
};

inline drawing draw(QLineEdit& field)
{
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.lineWidth = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field);
    return {field.grab().toImage(),
            field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field).adjusted(1, 0, -1, 0)};
}

// Each row's middle grey: the background where the text takes a small part of the row.
inline column background_of(const drawing& d)
{
    column background;
    for (int y = d.area.top(); y <= d.area.bottom(); ++y) {
        column row;
        for (int x = d.area.left(); x <= d.area.right(); ++x)
            row.push_back(qGray(d.image.pixel(x, y)));
        std::nth_element(row.begin(), row.begin() + row.size() / 2, row.end());
        background.push_back(row[row.size() / 2]);
    }
    return background;
}

// The columns from the first with ink to the last; a column holds ink where it differs
// from the background of its rows.
inline std::vector<column> ink_columns(const drawing& d, const column& background)
{
    std::vector<column> columns;
    for (int x = d.area.left(); x <= d.area.right(); ++x) {
        column c;
        bool ink = false;
        for (int y = d.area.top(); y <= d.area.bottom(); ++y) {
            c.push_back(qGray(d.image.pixel(x, y)));
            ink = ink || std::abs(c.back() - background[y - d.area.top()]) > 8;
        }
        if (ink || !columns.empty())
            columns.push_back(ink ? c : column());
    }
    while (!columns.empty() && columns.back().empty())
        columns.pop_back();
    return columns;
}

} // namespace shown_text_detail

// The wide drawing is of a twin of the field, so the field itself is left as it is (a
// line edit made narrower again keeps the scroll it had while wide).
inline bool shows_text_whole(ui::text_field& field)
{
    using namespace shown_text_detail;
    const drawing as_shown = draw(field);
    QLineEdit twin;
    twin.setStyleSheet(field.styleSheet());
    twin.setFont(field.font());
    twin.setPalette(field.palette());
    twin.setFrame(field.hasFrame());
    twin.setAlignment(field.alignment());
    twin.setTextMargins(field.textMargins());
    twin.setEnabled(field.isEnabled());
    twin.setText(field.text());
    twin.resize(field.width() + 400, field.height());
    const drawing wide = draw(twin);
    const column background = background_of(wide);
    const std::vector<column> whole = ink_columns(wide, background);
    return !whole.empty() && ink_columns(as_shown, background) == whole;
}

// Whether a label or a check box shows its caption whole where it stands: the control is
// drawn as it stands and once more made 400 pixels wider (an even number, so a centred
// caption keeps its place within a pixel's fraction), and the ink must be the same,
// column for column.
inline bool shows_caption_whole(QWidget& control)
{
    using namespace shown_text_detail;
    const QSize at = control.size();
    const QImage shown_image = control.grab().toImage();
    const drawing as_shown{shown_image, shown_image.rect()};
    control.resize(at.width() + 400, at.height());
    const QImage wide_image = control.grab().toImage();
    control.resize(at);
    const drawing wide{wide_image, wide_image.rect()};
    const column background = background_of(wide);
    const std::vector<column> whole = ink_columns(wide, background);
    return !whole.empty() && ink_columns(as_shown, background) == whole;
}

} // namespace vexa_test
