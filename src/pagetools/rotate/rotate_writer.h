#pragma once
// The writers of the Rotate or Flip Pages tool.
//
// Rotating: a copy of the input beside it as "<name>_rotated.pdf", in which each
// chosen page has the angle added to the turn it already has. Flipping: every
// page rebuilt beside the input as "<name>_flipped.pdf" on a page of its shown
// size, the chosen ones mirrored left to right or top to bottom.
#include <QString>

#include "pagetools/common/page_choice.h"
#include "pagetools/rotate/rotate_settings.h"

namespace pagetools {

inline const QString rotated_suffix = QStringLiteral("_rotated.pdf");
inline const QString flipped_suffix = QStringLiteral("_flipped.pdf");

/// The turn a page gets: the angle (degrees) plus the page's own turn, less 360 once
/// when above 360.
int rotated_angle(int angle, int page_rotation);

toolkit::write_result write_rotated(const rotate_settings& settings, engine::pdf_engine& pdf, const QString& input,
                                    const toolkit::reporter& report = {}, const QStringList& run_inputs = {});
toolkit::write_result write_pdf_flip(const rotate_settings& settings, engine::pdf_engine& pdf, const QString& input,
                                     const toolkit::reporter& report = {}, const QStringList& run_inputs = {});

} // namespace pagetools
