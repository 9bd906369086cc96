#pragma once
// The opacity writer: every page of a PDF file placed anew beside it as
// "<name>_opacity.pdf", in the size and turn in which it is shown; the chosen
// pages are drawn at the stroke and fill opacity asked.
//
// A chosen page is placed as one transparency group under the graphics state
// that holds the opacities: the page fades as a whole, so objects on it that set
// an opacity of their own do not escape the fade, and overlapping objects do not
// show through one another. A viewer composites such a group with the fill
// opacity.
#include <QString>

#include "pagetools/common/page_choice.h"

namespace pagetools {

/// The window's controls, as the writer reads them.
struct opacity_settings {
    QString stroke_opacity_value = "100";  // per cent
    QString fill_opacity_value = "100";    // per cent
    bool all_pages = true;                 // the "All Pages" button of `sides`
    QString ex_pages{};                    // the page list, used when all_pages is off
};

inline const QString opacity_suffix = QStringLiteral("_opacity.pdf");

/// An opacity typed in per cent as the fraction 0..1 the file holds: the number
/// the text begins with divided by 100, values outside 0..100 taken as the
/// nearer end.
double opacity_alpha(const QString& percent);

toolkit::write_result write_opacity(const opacity_settings& settings, engine::pdf_engine& pdf, const QString& input,
                           const toolkit::reporter& report = {}, const QStringList& run_inputs = {});

} // namespace pagetools
