#pragma once
// The n-up tool's script record: the tool word "ups" and one line of 65 items,
// one per setting of the window, in the order of the tool's settings table
// (nup_table(), which holds the keys).
//
// Values: a menu or colour menu its row index ("-1" for no row), a check box
// "1" or "0", a text field its text, a length field its text with the window's
// unit after a number ("320.00mm", which every length field reads back in any
// unit; "Auto" and an empty field stay as they are). With Rectangle ticked the
// two mark margins hold numbers of marks and are written as they stand. The
// record codec escapes "|", "~" and line breaks, so a description never breaks
// the line apart.
#include <QString>

#include "toolkit/script_record.h"
#include "ui/window.h"

namespace imposition {

/// The record of the n-up window's controls; `unit` is the window's unit.
toolkit::script_record nup_record(const ui::window& w, const QString& unit);

/// The items of `record` from index `from` on, in order.
toolkit::script_record record_tail(const toolkit::script_record& record, qsizetype from);

} // namespace imposition
