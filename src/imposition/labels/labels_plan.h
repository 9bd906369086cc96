#pragma once
// The label layout, worked out before any file is written: from the settings and the
// designs' sizes, where every label and mark goes on the one output page, or why the
// list cannot be imposed.
//
// Rows (Top, Centre, Bottom): every row holds all copies of the first design, then all
// of the second, and so on, the X gutter between neighbouring labels; the rows are
// centred across the sheet, the Y gutter apart, all as tall as the tallest design, and
// as many as fit the sheet height; the page is exactly as tall as those rows with the
// bottom margin (plus half a gutter) below the first and above the last. Registration
// marks stand beyond both ends of every row.
//
// Random: every copy of a design is a lane of labels running up a page of the full
// sheet size, the lanes side by side and centred across the sheet; within a lane the
// labels are the Y gutter apart and centred along the sheet, or, with no Y gutter, the
// free length is shared out between them. Only cut marks are drawn.
//
// Lengths on the page are points, origin at the page's lower-left corner.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "imposition/labels/labels_settings.h"

namespace imposition {

// A design's upright size in points (its page 1 as a viewer shows it).
struct design_size {
    double width = 0;
    double height = 0;
};

// One label: its design, the rectangle it covers on the page (turned designs: the
// turned extent) and its turn.
struct placed_label {
    std::size_t design = 0;
    double x = 0, y = 0, width = 0, height = 0;
    int rotate = 0;
    std::int64_t row = 0; // the row it belongs to ("Random": its lane, counted from 0)
};

// One registration mark: a rectangle by its lower-left corner, a circle (ellipse) or
// a cross hair by its centre; width and height are the box, or the arms' lengths.
struct placed_mark {
    label_mark kind = label_mark::rectangle;
    double x = 0, y = 0, width = 0, height = 0;
    std::int64_t row = 0;
};

struct label_plan {
    QString error; // why the list cannot be imposed; empty when it can
    double page_width = 0, page_height = 0;
    double row_width = 0;  // one row (or the set of lanes) across the sheet, gutters included
    std::int64_t rows = 0; // rows laid (1 for "Random": the whole page)
    std::vector<placed_label> labels; // in drawing order
    std::vector<placed_mark> marks;   // registration marks, two per row, left then right
    // Cut marks around every label: the bleed inside its edges, the gap from the edge
    // (signed) and the stroke length.
    bool cut_marks = false;
    double cut_bleed = 0, cut_offset = 0, cut_length = 0;
    // What the user is told of a page written all the same: one that holds no label, the
    // labels and marks that stand partly or wholly off it.
    QStringList notes;

    bool ok() const { return error.isEmpty(); }
};

/// The most labels one sheet may hold; a longer list or a tiny design is refused rather
/// than filling the disk.
inline constexpr std::int64_t max_labels = 100000;

/// The layout of `settings.designs`, whose sizes are `sizes` (one per design). Refuses
/// (error set, nothing laid) an empty list, labels that cannot be counted along the sheet
/// (no height and no Y gutter), a sheet too low for one row without a bottom margin (the
/// page would have no height), and more than max_labels labels (or rows). A row wider
/// than the sheet, marks beyond its edges, a sheet too low for one row and a list without
/// a copy are laid as they come and told in `notes`.
label_plan plan_labels(const labels_settings& settings, const std::vector<design_size>& sizes);

/// The width of one row in `unit`, as "Total Width" shows it (two decimals): the copies'
/// widths as laid (turned designs by their height) and a gutter between every two
/// neighbouring labels.
double labels_total_width(const labels_settings& settings, const std::vector<design_size>& sizes);

/// The first words of every refusal; the reason follows on the next line.
QString labels_failure_text();

} // namespace imposition
