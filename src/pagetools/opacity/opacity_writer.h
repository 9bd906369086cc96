#pragma once
// The opacity writer: every page of a PDF file placed anew beside it as
// "<name>_opacity.pdf", in the size and turn in which it is shown; the chosen
// pages are drawn at the stroke and fill opacity asked.
//
// A chosen page draws its strokes at the stroke opacity and its fills, images and
// shadings at the fill opacity, as a graphics state set on the page's own content
// draws them: each object fades by itself, so objects that overlap show through one
// another. Objects that set an opacity of their own do not escape the fade: theirs
// is multiplied by it. A page that is a transparency group stays one.
#include <QString>

#include "pagetools/common/page_choice.h"
#include "pagetools/opacity/opacity_settings.h"

namespace pagetools {

inline const QString opacity_suffix = QStringLiteral("_opacity.pdf");

/// An opacity in per cent as the fraction 0..1 the file holds: divided by 100, with no
/// limit of the tool's own (150 asks 1.5), then held to what a PDF opacity can be: above
/// 100 is full, below 0 none; no number is 0.
double opacity_alpha(const std::optional<double>& percent);

toolkit::write_result write_opacity(const opacity_settings& settings, engine::pdf_engine& pdf, const QString& input,
                                    const toolkit::reporter& report = {}, const QStringList& run_inputs = {});

} // namespace pagetools
