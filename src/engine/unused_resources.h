#pragma once
// Fonts and XObjects that nothing a document draws can reach are taken out of the resources
// that hold them, and the streams the writer is to recompress are judged first. Content is
// read within the decoder limits the program keeps everywhere (stream_filters.h): a page
// whose content decodes to more than that keeps every font and XObject of its resources,
// and a stream that decodes to more is written as stored.
#include <qpdf/QPDF.hh>

#include "engine/stream_filters.h"

#include <functional>
#include <string>
#include <vector>

namespace engine::detail {

/// What remove_unused_resources did not do in full.
struct resources_kept {
    bool stopped = false;            // `stop` answered true: nothing was taken out
    std::vector<int> too_large;      // pages (from 1) whose content decodes to more than the limits
    std::vector<int> not_decoded;    // pages whose content could not be decoded
};

/// Takes out of the resources of `pdf`'s pages, and of what they draw, the fonts and
/// XObjects that no content drawn can name, looked up where that content looks names up:
/// the pages' own, their forms', the glyphs of Type 3 fonts, tiling patterns, soft masks and
/// annotation appearances (in the resources of what draws them where they have none). `stop` is
/// asked before each stream is read: when it answers true nothing is changed.
resources_kept remove_unused_resources(QPDF& pdf, decode_budget& budget, const std::function<bool()>& stop);

/// The same walk over what `pdf`'s pages draw, changing nothing: which pages have content
/// (their own, or that of what they draw) that does not decode within `budget`.
resources_kept content_within_limits(QPDF& pdf, decode_budget& budget, const std::function<bool()>& stop);

/// The notes for the user of the pages whose resources were all kept.
std::vector<std::string> kept_resources_notes(const resources_kept& kept);

/// Before the writer decodes and recompresses the streams of `pdf` (each stream it reaches,
/// from its filters): those the reader does not decode within `budget` (a step decoding to
/// more than the limit, the budget spent, a filter it does not undo, damaged data) are to
/// be written as stored, and those that decode to nothing empty, without a filter. `stop`
/// as above: false when it stopped the work (what was done stays done).
bool keep_recompression_within(QPDF& pdf, decode_budget& budget, const std::function<bool()>& stop);

} // namespace engine::detail
