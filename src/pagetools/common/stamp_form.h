#pragma once
// Rows and handlers the Add Text and Add Shapes windows share: captions, fields and
// sliders on their one tab, opacities that follow their colours, and the page buttons.
#include <QString>
#include <vector>

#include "ui/control_record.h"

namespace ui {
class popup_menu;
class slider;
class text_field;
} // namespace ui

namespace pagetools::stamp_form {

inline const QString tab = QStringLiteral("TabPanel1");

/// A right-aligned caption on the tab.
ui::control_record caption_label(const QString& name, int left, int top, int width, const QString& caption);
/// A text field on the tab, holding `text` as it opens.
ui::control_record field_row(const QString& name, int left, int top, int width, const QString& text = {});
/// The same with its text right-aligned (numbers and lengths).
ui::control_record number_row(const QString& name, int left, int top, int width, const QString& text = {});
/// A label on the tab, its text aligned as `a` says.
ui::control_record plain_label(const QString& name, int left, int top, int width, const QString& caption,
                               ui::align a = ui::align::standard);

/// A hint line on the tab: centred, in the form's 10-point size.
ui::control_record hint_label(const QString& name, int left, int top, int width, const QString& caption);
/// A colour menu on the tab as the form builds it, on the first of the eight form
/// colours; the picker puts its own colours in when it opens.
ui::control_record colour_menu(const QString& name, int left, int top);

/// An opacity slider (0 to 100) on the tab.
ui::control_record slider_row(const QString& name, int left, int top, int width);

/// An opacity field and its slider kept in step. A changed text moves the slider to the
/// whole part of its number (0 when it has none); a text whose whole part the slider
/// already holds stays as typed ("50.5").
void opacity_to_slider(const ui::text_field* field, ui::slider* slider);
/// A moved slider writes its value into the field.
void slider_to_opacity(const ui::slider* slider, ui::text_field* field);

/// A colour chosen for a side: "None" sets the side's opacity to "0" and disables the
/// field and its slider; any other colour enables them and turns an opacity of exactly
/// "0" into "100".
void colour_opacity(ui::text_field* field, ui::slider* slider, bool none);

/// The colour of the picker's chosen row written into its colour field; a cancelled
/// "Custom" (or a replayed one, which asks nothing) leaves the colour chosen before.
void take_colour(ui::popup_menu* picker, ui::text_field* colour);

/// A page button pressed: the first three write "Odd", "Even" or "All" into the page
/// field and disable it; "Selected" empties it, enables it and gives it the focus.
void choose_pages(ui::text_field* pg_no, int index);

} // namespace pagetools::stamp_form
