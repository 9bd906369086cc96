#pragma once
// The writers of the Rotate or Flip Pages tool.
//
// Rotating: a copy of the input beside it as "<name>_rotated.pdf", in which each
// chosen page has the angle added to the turn it already has. Flipping: every
// page rebuilt beside the input as "<name>_flipped.pdf" on a page of its shown
// size, the chosen ones mirrored left to right or top to bottom.
#include <QString>

#include "pagetools/common/page_choice.h"

namespace pagetools {

/// The window's choices, as the writers read them.
struct rotate_settings {
    bool all_pages = true;   // the "All Pages" button of `sides`
    QString ex_pages{};      // the page list, used when all_pages is off
    int sindex = 2;          // the `sides` button chosen last: 4 "Landscape", 5 "Portrait"
    QString rot = "90";      // the angle chosen in `rot`
    bool horizontal = true;  // the "Horizontal" button of `hor_ver`
};

inline const QString rotated_suffix = QStringLiteral("_rotated.pdf");
inline const QString flipped_suffix = QStringLiteral("_flipped.pdf");

/// The turn a page gets: the angle plus the page's own turn, less 360 once when
/// above 360.
int rotated_angle(const QString& rot, int page_rotation);

toolkit::write_result write_rotated(const rotate_settings& settings, engine::pdf_engine& pdf, const QString& input,
                           const toolkit::reporter& report = {}, const QStringList& run_inputs = {});
toolkit::write_result write_flipped(const rotate_settings& settings, engine::pdf_engine& pdf, const QString& input,
                           const toolkit::reporter& report = {}, const QStringList& run_inputs = {});

} // namespace pagetools
