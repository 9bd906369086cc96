#pragma once
// The pages Ghostscript rewrites, given back the space of the pages they were made from
// (engine-internal: pdf_engine::optimize uses it).
#include <qpdf/QPDF.hh>

#include <string>
#include <vector>

namespace engine::detail {

/// A page left in Ghostscript's space, and why.
struct page_not_placed {
    int page = 0;       // from 1
    std::string reason; // a clause for one page or several: "Ghostscript wrote 612 x 792 points where ..."
};

/// Ghostscript writes each page with its media box moved to the origin, its /Rotate and
/// /UserUnit drawn into its content, and its other boxes moved with it. Each page of `made`
/// (the rewriting of `source`, page for page) is given back the space of its page of
/// `source`: that page's boxes (media, crop, bleed, trim and art), /Rotate, /UserUnit and
/// viewports as it has them, and Ghostscript's content drawn through the inverse of the
/// move, so that whatever lies in page space (annotations, form fields, boxes, viewports)
/// lies over the same drawing as before, in every reader. A page of `source` without a media
/// box keeps the one Ghostscript gave it. A page Ghostscript did not write at the size its
/// media box, turn and unit give is left as it is and returned.
std::vector<page_not_placed> put_pages_back_in_place(QPDF& source, QPDF& made);

/// The warnings that tell the pages of `not_placed` kept as the input has them (`made_grey`:
/// made grey by the program), one for each reason.
std::vector<std::string> not_placed_warnings(const std::vector<page_not_placed>& not_placed, bool made_grey);

} // namespace engine::detail
