#pragma once
// The centre-pin writer: one input PDF imposed two-up for a saddle-stitched booklet or a
// section-sewn book, beside the input as "<name>_imposed.pdf". One output page per sheet
// side, fronts and backs alternating, each section from its outer sheet to its centre
// spread. The two pages of a side lie side by side (the fold runs up the sheet) or one
// above the other (the fold runs across it); one writer serves both, the fold's axis being
// its parameter.
//
// Creep moves the pages of each inner sheet towards the fold (or, with "Scale", narrows
// them), one creep step per sheet from the outside of each section inwards, so that the
// fore edges line up after trimming. With "Centre" the bleed is cut away at the fold.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "imposition/centre_pin/centre_pin_settings.h"
#include "toolkit/reporter.h"
#include "toolkit/write_result.h"

namespace engine {
class pdf_engine;
}

namespace imposition {

inline const QString imposed_suffix = QStringLiteral("_imposed.pdf");

// The page table of a run: for each position of the book from 1, the input page placed
// there (0: an added blank page), its width and height in points as it shows and its
// rotation. Entry 0 of each list is a placeholder, so that positions and indexes coincide.
struct centre_pin_page_table {
    std::vector<std::int64_t> p_p{0};
    std::vector<double> p_w{0.0}, p_h{0.0}, p_r{0.0};
};

struct centre_pin_result : toolkit::write_result {
    QString sec_details; // the section summary; empty for a booklet
    // The table as far as the run read it; none when it stopped before reading a page.
    std::optional<centre_pin_page_table> page_table;
    // Side by side, the two pages of every output page, "<slot 0>,<slot 1>" (0: blank);
    // none when the pages were laid one above the other or the run stopped before.
    std::optional<QStringList> ipage;
};

/// The writer reports "Checking page sizes.", "Laying out pages." and "Writing imposed
/// PDF", asks before it pads a book with blank pages (unless the settings say where they
/// go) and polls the cancel once per page and sheet side. A "No"
/// leaves no file and an empty error.
centre_pin_result write_centre_pin(const centre_pin_settings& settings, engine::pdf_engine& pdf,
                                   const QString& input, const toolkit::reporter& report = {},
                                   const QStringList& run_inputs = {});

/// The book with the two pages of a side one above the other (the "Vertical" layout) and
/// side by side (the other), whatever layout `settings` names; the run calls the one its
/// buttons choose.
centre_pin_result write_pdf_ver(const centre_pin_settings& settings, engine::pdf_engine& pdf, const QString& input,
                                const toolkit::reporter& report = {}, const QStringList& run_inputs = {});
centre_pin_result write_pdf_hor(const centre_pin_settings& settings, engine::pdf_engine& pdf, const QString& input,
                                const toolkit::reporter& report = {}, const QStringList& run_inputs = {});

} // namespace imposition
