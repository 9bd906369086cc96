#pragma once
// The resize writers: one input PDF in, "<name>_resized.pdf" or "<name>_bleed.pdf" beside
// it out, one output page per input page; pages not chosen are copied at their own size.
//
// - margins: each chosen page grows (or is cut back) by a margin on each side; the added
//   area is filled, cut marks stand off the page's corners and a slug line of text runs
//   along the bottom edge. Letter codes take the margins from the viewer's table: "W" or
//   "M" (with "+extra" on the sides the page's alignment names), "R" turns "ROTATE" pages.
// - set_size: each chosen page, unscaled, on a page of one common size (typed, the
//   largest or the smallest of the file) at one of nine anchors, the rest filled.
// - bleed_pdf: each chosen page framed by a bleed made of its own edges, drawn mirrored
//   into the bleed strips as vector copies of the page, each clipped to its strip.
// - bleed_jpeg: the same bleed made of mirrored strips of a 200 dpi rendering of the
//   page (in CMYK when the page paints in CMYK), placed as JPEG pictures.
// Bleed pages carry a TrimBox (the page) and a BleedBox (the whole new page).
#include <QStringList>

#include "pagetools/resize/resize_settings.h"
#include "toolkit/reporter.h"
#include "toolkit/write_result.h"

namespace engine {
class pdf_engine;
}

namespace pagetools {

/// The suffix of a mode's output: "_bleed.pdf" for the bleed modes, else "_resized.pdf".
QString resize_suffix(resize_mode mode);

/// The writer of the mode the settings select.
toolkit::write_result write_resize(const resize_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& report,
                                   const QStringList& run_inputs = {});
/// The writer of `mode`, whatever the settings' boxes select.
toolkit::write_result write_resize(const resize_settings& s, resize_mode mode, engine::pdf_engine& pdf,
                                   const toolkit::reporter& report, const QStringList& run_inputs = {});

} // namespace pagetools
