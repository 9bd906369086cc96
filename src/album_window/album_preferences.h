#pragma once
// The REGISTRATION MARKS tab of the album windows: the mark types with their saved
// preferences ("opa_pref.txt", one line per type: OPA, L-MARK, PLUS-MARK), the four
// mark lengths and the two side menus.
//
//   1,4.00mm,3.00mm,12.50mm,2.00mm,0,0
//
// A line is "1", the four lengths each followed by the unit they were saved in, and the
// rows of the two side menus; an empty line means nothing was saved for that type. The
// start window reads the three lines into core::opa_pref_1..3; "Save Preferences" writes
// all three through a temporary file, so a failed save leaves the old file whole.
#include <QString>
#include <QStringList>


namespace ui {
class text_field;
}

namespace album_ui {

class album_window;

/// The saved values of one mark type, as stored (lengths with their unit).
struct mark_preferences {
    QString opa_dia, s_margin, t_margin, w_margin;
    int left_right = 0;
    int top_bottom = 0;
};

/// The values a type has before anything is saved for it (1 OPA, 2 L-MARK, 3 PLUS-MARK).
mark_preferences default_marks(int type);

/// A saved line: "1", the lengths with `unit` after each, the two menu rows.
QString mark_line(const mark_preferences& p, const QString& unit);

/// A saved line read back: its fields split at ",", the lengths exactly as stored, a
/// field the line lacks empty, a menu row the whole part of its number (0 when missing
/// or none of 0, 1, 2). An empty line is no saved line: the caller uses the defaults.
mark_preferences parse_mark_line(const QString& line);

/// The text of "opa_pref.txt": the first two lines end with CR LF, the third with none.
QString mark_preferences_text(const QString& opa, const QString& l_mark, const QString& plus_mark);

/// The program-wide line of a type (core::opa_pref_1..3); nullptr for NONE.
QString* preference_line(int type);

/// The captions of the first and the fourth length for a type.
QString first_length_caption(int type);
QString fourth_length_caption(int type);

// ---- the tab's handlers ----------------------------------------------------------------

/// Hooks "Save Preferences", "Select Pages" and the length-field rule of the four mark
/// lengths and of the gutters, margins and image extension.
void wire_marks_tab(album_window& w);

/// A mark type was chosen: NONE empties and disables the lengths; a type fills them from
/// its saved line, or from its defaults.
void mark_type_chosen(album_window& w);
/// "Save Preferences": refuses a length that is no number (naming its caption), else
/// stores the type's line and rewrites the file. True when the file was written.
bool save_marks(album_window& w);
/// "Select Pages": a text beginning with "a" becomes "All".
void ex_pages_changed(album_window& w);

} // namespace album_ui
