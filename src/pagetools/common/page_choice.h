#pragma once
// What the page tools' writers share beyond the tool kit: the page buttons of their
// windows, and copying an input page onto an output page of its shown size (the pages a
// page list chooses are the kit's, toolkit/page_choice.h).
#include <QString>

#include "toolkit/page_choice.h"
#include "toolkit/page_sizes.h"
#include "toolkit/write_result.h"

namespace engine {
class pdf_engine;
}

namespace pagetools {

/// Refuses the input because its pages could not be copied: "Unable to copy the pages
/// of the input." and the engine's reason. Returns false.
bool copy_failed(const engine::pdf_engine& pdf, toolkit::build_result& out);

/// Copies page `page` of the current import file as it is (content streams, annotations
/// and boxes) as the output's next page, once the run is known not to be cancelled;
/// `done` of `total` is the progress shown. False, with `out` marked, on a cancel or a
/// failed copy.
bool copy_input_page(engine::pdf_engine& pdf, int page, qint64 done, qint64 total, const toolkit::reporter& report,
                     toolkit::build_result& out);

/// A page of the import file as a template turned as the page is shown, and its shown
/// size.
struct shown_page {
    int t = -1; // the template
    double w = 0, h = 0;
};

/// Imports page `page` of the current import file as it is shown into `shown`; false,
/// with `out` refused, when it could not be copied.
bool import_shown_page(engine::pdf_engine& pdf, int page, shown_page& shown, toolkit::build_result& out);

/// Copies page `page` of the import file as it is shown (its own turn applied) and
/// begins an output page of its shown size, which goes to `shown`. Returns the
/// template to place, or < 0 (no page begun) when the page could not be copied.
int begin_shown_page(engine::pdf_engine& pdf, int page, toolkit::page_size& shown);

/// As begin_shown_page, but nothing of the page is cut away: the output page is the whole
/// media box (turned upright), and the input's crop box, turned with it, becomes the
/// output page's crop box, so viewers show what they showed and the press keeps the
/// bleed. `shown` is the whole page's size.
int begin_whole_page(engine::pdf_engine& pdf, int page, toolkit::page_size& shown);

/// The page buttons ("sides") of the rotate, opacity and split windows, by member
/// index; none when a record left no button selected.
enum class page_set : int { none = -1, odd, even, all, select, landscape, portrait };

/// The pages a tool's settings choose, and the check of its page list: the kit's.
using toolkit::page_choice;

} // namespace pagetools
