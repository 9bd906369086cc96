#pragma once
// The split tool's settings: the axis and direction of the cuts, the parts, the pages
// concerned and the stamped text, listed once for its controls, its writer and its
// script step "split". The parts list is the one setting the table cannot hold: its
// record item "parts" (the rows joined by ",") follows "val_type_button".
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "pagetools/common/page_choice.h"
#include "toolkit/settings_table.h"

namespace pagetools {

/// The `hor_ver` buttons: parts across the width (horizontal) or up the height.
enum class split_axis : int { none = -1, horizontal, vertical };
/// The `direction` boxes: the first part at the left (bottom), or at the right (top).
enum class split_direction : int { none = -1, from_start, from_end };
/// The `val_type_button` buttons: how the rows of the parts list are read.
enum class split_value : int { none = -1, parts, percent, length };

/// One row of the parts list.
struct split_part {
    /// Per cent, or points for a length; nullopt for "?" (an equal share of what the
    /// other rows leave); 0 for a row that holds no number. Unused for split_value::parts,
    /// where every row is an equal share.
    std::optional<double> value;
    /// A length row in the preferred unit as typed: "?" shares are reckoned in it.
    double in_unit = 0;
    bool left_out = false; // the row begins with "-": cut off but not written

    bool operator==(const split_part&) const = default;
};

/// The rows of the parts list read as `type` says, lengths typed in `unit` ("12pt" and
/// the like in their own unit).
std::vector<split_part> split_parts(const QStringList& rows, split_value type, const QString& unit);

/// The split window's controls as the writer reads them.
struct split_settings {
    QString pdf_in; // the input file
    split_axis hor_ver = split_axis::horizontal;
    split_direction direction = split_direction::from_start;
    split_value val_type = split_value::parts;
    std::vector<split_part> parts;          // in cutting order
    bool cover = false;                     // page 1 is a cover spread
    std::optional<double> olap;             // overlap, points
    std::optional<double> font_size = 10.0; // of the stamped text, points
    std::optional<double> margin;           // strip for the stamped text, points
    QString desc;                           // stamped text with [filename], [date], [page]
    page_set sides = page_set::all;         // all: every page is split
    QString pg_no;                          // page list otherwise
    bool ignore_other_pages = false;        // pages not chosen are left out (else copied whole)
    QString pref_unit = "mm";               // the program's unit: "?" lengths are shared out in it
    QString font = "Helvetica";             // the program's default font

    bool operator==(const split_settings&) const = default;
};

/// The tool's settings table, in the order of its record (without "parts").
const toolkit::settings_table<split_settings>& split_table();

/// A "split" record read into settings (`unit` the program's unit), as the window
/// reads the controls a replay of it sets.
split_settings split_settings_from_record(const toolkit::script_record& record, const QString& unit);

} // namespace pagetools
