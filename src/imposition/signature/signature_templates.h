#pragma once
// Folding templates: how the pages of one section (one folded signature) lie on the sides
// of the press sheet. A template record is a run of text lines:
//
//   name~8 Portrait                 the name line
//   2 2 2 8 0 0 0                   sides, rows, columns, pages per section, horizontal
//                                   and vertical section gap, align to gripper ("1")
//   1R270 4R90 8R270 5R90           one line per sheet side: rows x columns cells, the
//   3R270 2R90 6R270 7R90           bottom row first, each left to right
//
// A cell is the page of the section, optionally followed by R (or r) and a turn in
// degrees ("5R180"). The built-in library holds 24 records; the menu lists "Custom" and
// then the library names in library order, and a script records the menu row, so the
// order is part of the script format. Pure: no engine, no widgets.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace imposition {

struct signature_template {
    QString name;
    QString header;    // the seven fields as written ("2 2 2 8 0 0 0")
    QStringList sides; // one line per sheet side

    bool operator==(const signature_template&) const = default;
};

/// The library, in menu order (menu row k + 1 is entry k).
const std::vector<signature_template>& signature_library();
/// The library as one text: every line ended by CR LF.
QString signature_library_text();
/// "Custom" followed by the library names: the template menu's rows.
QStringList signature_menu_rows();
/// The library record of a menu row (1..24); nullopt for "Custom" (0) and rows outside it.
std::optional<signature_template> library_template(int menu_row);
/// The record named `name` in the lines of a library text: its name line "name~<name>",
/// the header line after it and as many side lines as the header's first number gives;
/// nullopt when no name line carries that name.
std::optional<signature_template> template_in_lines(const QStringList& lines, const QString& name);

/// A template's cell: its page within the section (0 for a blank cell) and its turn.
struct signature_cell_text {
    int page = 0;  // the number the cell begins with; 0 when none or not positive
    int angle = 0; // the number after the first R, as written; 0 when there is no R
    bool has_turn = false;
};
signature_cell_text read_signature_cell(const QString& cell);
/// The turn a page is placed with: 90, 180 or 270; anything else places it upright.
int placed_turn(const signature_cell_text& cell);

/// The side lines of a template text: split at every line end (CR, LF or both), blank
/// lines dropped.
QStringList signature_side_lines(const QString& text);
/// The cells of a side line, split at single blanks (two blanks give an empty cell).
QStringList signature_cells(const QString& line);
/// Whether a template turns its pages a quarter turn: a cell text holds "R90" or "R270"
/// (either case).
bool template_turns_quarter(const QString& text);

/// A template record as the "Save as" file holds it ("custom_signature.txt"): the name
/// line, the header line, then the side lines, each line ended by CR and the last by
/// CR LF; each side line squeezed, trimmed and with every blank before an R removed.
QString template_file_text(const QString& name, const QString& header, const QString& side_text);
/// Reads a saved template: the first record of `text` (name line optional). nullopt when
/// it holds no header line.
std::optional<signature_template> read_template_file(const QString& text);

/// The join list of a template: every side a group, its rows parted by "^", repeated over
/// the document ("1R270,4R90,^,8R270,5R90;3R270,2R90,^,6R270,7R90..."), in the page text
/// form the join tool reads. Cells beyond a line's end are empty; cells are copied as typed.
QString template_join_list(int sides, int rows, int columns, const QString& side_text);

} // namespace imposition
