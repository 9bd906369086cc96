#pragma once
// The Saddle Stitch to Perfect writer: a PDF whose pages are two-up sheet sides of a
// saddle-stitched booklet or a section-sewn book (as the centre-pin tool lays them out,
// left binding, no margin) written again beside it as "<name>_perfect.pdf", one page per
// half side, in reading order, ready for perfect binding.
#include <QString>
#include <QStringList>

#include <vector>

#include "pagetools/ss_perfect/ss_perfect_settings.h"
#include "toolkit/reporter.h"
#include "toolkit/write_result.h"

namespace engine {
class pdf_engine;
}

namespace pagetools {

inline const QString perfect_suffix = QStringLiteral("_perfect.pdf");

/// The sections of a book of `halves` half-sides: one of them all for a saddle stitch,
/// else the items of `ex_pages` ("<count>x<pages>", a "+<inner>" after the pages ignored),
/// from page 1 on; halves after the last section are not used. Empty with `error` set
/// when a section has an odd number of pages, the sections hold more pages than there are
/// halves, or none at all.
std::vector<int> perfect_sections(const ss_perfect_settings& settings, int halves, QString& error);

/// The reading page printed at each half-side position (from 1: the first half of side 1,
/// its second half, the first half of side 2, ...), for sections in book order.
std::vector<int> printed_pages(const std::vector<int>& sections, sheet_cut cut);

/// How one file is cut, and what the writer read and ordered on the way: `ipage` holds
/// the reading page printed at each half-side position (entry m - 1 for position m);
/// entry n of `p_w`, `p_h` and `p_r` the shown width and height in points and the
/// rotation in degrees of input page n, entry 0 holding 0.
struct perfect_split {
    sheet_cut cut = sheet_cut::horizontal; // how each side is cut; the halves pair as `hor_ver` says
    std::vector<qint64> ipage;
    std::vector<double> p_w, p_h;
    std::vector<qint64> p_r;
};

/// The writer reports "Reading page sizes.", "Ordering pages." and "Writing imposed PDF",
/// progress only when the sides are cut one above the other, and polls the cancel once
/// per page. Without `split` each side is cut as `hor_ver` pairs its halves.
toolkit::write_result write_perfect(const ss_perfect_settings& settings, engine::pdf_engine& pdf,
                                    const QString& input, const toolkit::reporter& report = {},
                                    const QStringList& run_inputs = {}, perfect_split* split = nullptr);

} // namespace pagetools
