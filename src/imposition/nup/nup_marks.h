#pragma once
// The n-up tool's settings turned into the shared mark descriptions.
#include "imposition/common/printer_marks.h"
#include "imposition/common/sheet_marks.h"
#include "imposition/nup/nup_settings.h"

#include <QString>

namespace imposition {

// Bleed (bl), cut-mark length (bll) and signed offset (blo) in points; all 0 without
// cut marks.
struct nup_cut_values {
    double bl = 0, bll = 0, blo = 0;
    // The room the marks take on each side of the grid (0 when they take none).
    double zone() const { return bll + blo > 0 ? bll + blo : 0; }
};

nup_cut_values read_cut_values(const nup_settings& s);
cut_mark_style cut_style(const nup_settings& s, const nup_cut_values& cut, bool turned);

/// True when one of the OPA mark kinds is ticked.
bool opa_wanted(const nup_settings& s);
/// The ticked OPA kind (Rectangle, Circle, L Marks, Toyo, the first ticked) on the sheet
/// the writer made, with its print area.
opa_spec opa_from_settings(const nup_settings& s, double sheet_width, double sheet_height, double print_width,
                           double print_height);

/// The chosen plate in points; width 0 when "None" is chosen.
plate_spec plate_from_settings(const nup_settings& s);

/// Empty when every mark count is within max_mark_count; else the message to show.
QString check_mark_counts(const nup_settings& s);

} // namespace imposition
