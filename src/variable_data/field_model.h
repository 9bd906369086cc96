#pragma once
// The field model of a variable-data job: the field types, the column headings the field
// list shows for each, and the list's editing (corrections while a cell is typed in,
// moving and deleting rows, what selecting a row shows), as plain functions over the
// rows. A row is 12 text cells (run_job.h); a type cell may carry the header prefix "H_".
#include "variable_data/run_job.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vd {

/// The 39 types of the type menu, in menu order.
const QStringList& field_type_names();

/// The type proper of a type cell: without a leading "H_".
QString field_kind(const QString& type_cell);
bool is_header_field(const QString& type_cell);

/// What the field editor shows beside the list for a type.
enum class second_alignment { none, vertical, horizontal }; // vtext_align or htext_align

struct type_headings {
    QStringList headings; // 12 (11 for the clip markers)
    second_alignment alignment = second_alignment::none;
    bool barcode_hint = false; // "S - Font Size, B - Border, G - Gap"
    QString text_hint;         // a hint of its own; empty: the general one
};

/// The headings of the list for a selected type (without "H_"), with the unit in the X
/// and Y headings; nullopt for types that set none ("L MARK", "TOYO", the text-clip
/// markers, anything unknown): the list keeps the headings it shows.
std::optional<type_headings> headings_for(const QString& type, const QString& unit, const QString& v_start,
                                          const QString& v_end);

/// The headings "New" sets.
QStringList new_headings(const QString& unit);

/// Alignment menus that typing into a cell sets (index into "Left", "Centre", "Right";
/// "Bottom", "Centre", "Top").
struct cell_correction {
    std::optional<int> mtext_align;
    std::optional<int> vtext_align;
};

/// The corrections made while cell `column` of `row` is typed in: the alignment menus
/// follow X and Y, an EAN 13 or UPC A's digit size follows its width, a Data Matrix
/// stays square once its height is filled in.
cell_correction correct_cell(field_row& row, int column, const QString& unit);

/// The field list's rows and its current row.
class field_list {
public:
    QList<field_row> rows;
    int crow = -1;

    /// Removes every selected row; no current row afterwards.
    void remove_rows(QList<int> selected);
    /// Exchanges the current row with the next (previous) one and follows it.
    bool move_down();
    bool move_up();
    /// The font menus write "family*style" into the current row (not while the editor is
    /// being filled from a row).
    void set_font(const QString& family, const QString& style, bool var_add);
};

/// Selecting a row: what the editor shows for it.
struct field_selection {
    bool header = false;
    QString type;                          // without "H_"
    std::optional<type_headings> headings; // nullopt: keep the headings shown
    QString text_hint;                     // "e.g. ABC [Var. Field]" or the type's own
    QString stroke_label, fill_label;      // "Barcode Color"/"Background" or "Stroke Color"/"Text Color"
    QString font_family, font_style;
    bool marker_row = false; // "Start Clip", "Set Clip", ...: no cell is edited
};
field_selection select_field(const field_row& row, const QString& unit, const QString& v_start, const QString& v_end);

/// The Align cell written from the editor's menus: the first letter of the horizontal
/// choice, then of the second menu shown (none: nothing more).
QString alignment_code(const QString& horizontal, const QString& second, second_alignment shown);

} // namespace vd
