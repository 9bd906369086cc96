#pragma once
// Rows of the imposition windows' layout tables: controls on the first page of the
// window's tab panel "TabPanel1", in window coordinates.
#include "ui/control_record.h"

#include <QStringList>

namespace imposition::form {

inline ui::control_record on_tab(ui::control_record r)
{
    return r.inside("TabPanel1", 1);
}

inline ui::control_record row_label(const QString& name, int l, int t, int w, int h, const QString& caption,
                                    ui::align a = ui::align::right)
{
    return on_tab(ui::record(ui::kind::label, name, l, t, w, h).caption(caption).align(a));
}

inline ui::control_record row_field(const QString& name, int l, int t, int w, int h, const QString& text = {},
                                    ui::align a = ui::align::right)
{
    return on_tab(ui::record(ui::kind::text_field, name, l, t, w, h).caption(text).align(a));
}

inline ui::control_record row_box(const QString& name, int l, int t, int w, int h, const QString& caption,
                                  bool ticked = false)
{
    return on_tab(ui::record(ui::kind::check_box, name, l, t, w, h).caption(caption).ticked(ticked));
}

inline ui::control_record row_menu(const QString& name, int l, int t, int w, int h, const QStringList& rows = {},
                                   int selected = -1)
{
    return on_tab(ui::record(ui::kind::popup_menu, name, l, t, w, h).items(rows).selected(selected));
}

/// The rows a colour picker's menu holds in the form (the picker puts its own list there).
inline const QStringList eight_colours = {"Black", "White", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow"};

} // namespace imposition::form
