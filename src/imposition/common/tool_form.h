#pragma once
// What the imposition tools' windows share besides the tool kit: the rows of a form
// whose controls stand on its one tab ("TabPanel1"), a colour menu's choice copied into
// its hidden colour text, and a plate preset's length read in today's unit.
#include <QString>
#include <QStringList>

#include "ui/ui.h"

namespace imposition::form {

/// A control record on the tab.
ui::control_record on_tab(ui::control_record r);
ui::control_record row_label(const QString& name, int l, int t, int w, int h, const QString& caption,
                             ui::align a = ui::align::right);
ui::control_record row_field(const QString& name, int l, int t, int w, int h, const QString& text = {},
                             ui::align a = ui::align::right);
ui::control_record row_box(const QString& name, int l, int t, int w, int h, const QString& caption,
                           bool ticked = false);
ui::control_record row_menu(const QString& name, int l, int t, int w, int h, const QStringList& rows = {},
                            int selected = -1);

/// The rows a colour menu is created with, before it fills in its own list.
const QStringList& eight_colours();

/// A colour menu's row into its hidden colour text. No row (a preset named a colour the
/// menu lacks) and a cancelled custom colour keep the text as it was.
void color_picker_changed(ui::popup_menu* menu, ui::text_field* color_text);

/// "Switch": the texts of `sh_wd` and `sh_ht`, then of `prt_wd` and `prt_ht`, exchanged
/// as they stand; then `sh_wd` takes the focus with its text selected.
void switch_sheet_sides(ui::window& window);

/// A plate length held as read in `read_unit` (empty: already in today's unit), in the
/// program's unit of today.
double plate_length_now(double value, const QString& read_unit);

} // namespace imposition::form
