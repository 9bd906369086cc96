#pragma once
// The settings of the label tool (IMPOSE LABELS): the list of label designs, one PDF
// file each whose page 1 is the label, and the sheet, gutter, alignment and mark
// settings of its window, listed once in labels_table().
//
// Lengths are kept as typed, in `unit`: the label layout turns sums and halves of them
// into points once, as a whole ("offset + width"), so a mark lands where the numbers
// typed say to the hundredth of a point.
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "toolkit/settings_table.h"

namespace imposition {

// The rows' alignment: their labels' lower edges, middles or upper edges on one line,
// or "Random": one lane of labels per copy running up the sheet.
enum class label_alignment { top, centre, bottom, random };
// The mark each row or label gets: none, cut marks around every label, or a pair of
// registration marks at the ends of every row.
enum class label_mark { none, cut_marks, rectangle, circle, cross_hair };
// Where a registration mark stands: hanging from the row's top die line or design
// edge, or standing on its bottom one.
enum class mark_location { die_top, design_top, die_bottom, design_bottom };

// One row of the list: a design and how it is laid.
struct label_design {
    QString path;
    std::int64_t repeat = 1; // copies in every row (lanes with "Random"); whole copies only
    int rotate = 0;          // 0, 90, 180 or 270 degrees anticlockwise
};

struct labels_settings {
    std::vector<label_design> designs;
    QString unit = QStringLiteral("mm"); // the unit of every length below

    std::optional<double> sh_wd, sh_ht;  // the sheet
    std::optional<double> xg, yg;        // gutters across and along the sheet; an empty
                                         // yg shares the free length out ("Random")
    std::optional<double> bottom_margin; // below the first row
    std::optional<double> bleed;         // around every design's die line
    label_alignment row_align = label_alignment::top;
    label_mark reg_mark = label_mark::none;
    std::optional<double> rm_width, rm_height, rm_offset; // the mark's size and gap, offset signed
    mark_location rm_align = mark_location::die_top;
};

/// The window's settings (not the list of designs), record key by record key.
const toolkit::settings_table<labels_settings>& labels_table();

/// A Repeat cell as a count of copies: the number it begins with, cut to a whole
/// number, 0 when it begins with none or is negative.
std::int64_t repeat_count(const QString& text);
/// A Rotate cell as a turn: 90, 180 or 270; anything else is upright (0).
int rotate_angle(const QString& text);

} // namespace imposition
