#pragma once
// A check every window can be put through: each caption the user reads fits its
// control at the control's own font, and shows its ampersands as the layout rules
// say. Returns one line per problem; empty means sound.
//
//   EXPECT_EQ(ui::check_captions(*w).join('\n'), "");
//
// Checked for every control, shown or hidden (a hidden one is shown by a handler):
//  - labels: the text's ink (each line, placed as the label places it; or the wrapped
//    text of a word-wrapping label) within the label's box, and its font at least
//    min_caption_pixels() high; the font's advance and line height may reach past the
//    box, which the label clips, where no glyph does;
//  - push and bevel buttons, check boxes and radio buttons: the caption within the part
//    of the control the style gives its text;
//  - tab panels: every tab wholly inside the panel;
//  - list boxes: every heading within its column, and no column cut to a sliver;
//  - labels, check boxes and radio buttons: the caption drawn over no other control
//    shown beside it;
//  - every control on a tab page inside the panel's border.
// Ampersands: a stored "&&" shows as one "&". Buttons, check boxes, radio buttons and
// tabs take a single "&" as a keyboard access letter and hide it, and the program has
// none, so a single one there is a fault; labels, popup rows and headings show their
// text as it stands, so a "&&" there shows doubled, which is a fault as well.
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

namespace ui {

class window;
class control;

/// A control as the layout checks name it: "name(index) (kind)".
QString describe_control(const control& c);

/// A stored text as a label, a popup row or a list heading shows it: each "&&" is one
/// "&" (buttons, boxes and tabs read their captions so themselves).
QString shown_caption(const QString& stored);

/// The smallest font a caption may be drawn in: the forms' smallest note, 9 of their
/// points (form_font_pixels), and never under 9 pixels.
int min_caption_pixels();

/// Where a control's caption is drawn, in its parent's coordinates: labels by their
/// alignment, check boxes and radio buttons right of their indicator and centred in
/// their height; empty for other kinds and for controls without a caption.
QRect caption_area(control& c);

/// The pixels a text inks when a label draws it in `room` by `alignment`, where they
/// reach past the room too (the label clips them there): each pixel in which the glyphs
/// leave a visible trace. Empty for a text of blanks.
QRect ink_rect(const QFont& font, const QString& text, Qt::Alignment alignment, const QRect& room);

QStringList check_captions(window& w);

} // namespace ui
