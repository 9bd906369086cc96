#pragma once
// The writer of the "SINGLE COPY" tool: steps the pages of one input PDF across press
// sheets, one copy of each, in a grid of equal cells, and writes "<name>_single.pdf"
// beside it: one output page per sheet side, with duplex each front followed by its back
// (the page after a page printed behind it). Around the pages: cut marks, OPA and
// side-lay marks, registration marks, the job line and the plate's line of text.
// Headless: settings, engine and reporter in, the kit's result out.
#include "engine/pdf_engine.h"
#include "imposition/single_copy/single_copy_settings.h"
#include "toolkit/reporter.h"
#include "toolkit/write_result.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace imposition {

/// "_single.pdf"
QString single_copy_suffix();

/// "[pagefb]" -> "<press sheet> Front" or "<press sheet> Back" for output page `side`
/// (from 1; the plate line, `front_back` false, keeps it as typed), the markers every
/// description shares, then "[stack]" -> the stack file's number (1 without stack files)
/// and "[stackpage]" -> the side's place in its stack of `stack_size` (as typed): side
/// mod the size's whole part, or the typed size itself when that is 0.
QString single_copy_markers(const QString& text, const QString& file_name, const QString& date, std::int64_t side,
                            std::int64_t sides, std::int64_t stack = 1, const QString& stack_size = {},
                            bool front_back = true);

/// Why the marks cannot be drawn: with cut marks a fold count (Folds H or V), or a
/// Rectangle OPA count (Hor. or Ver.), above max_mark_count; empty when they can.
QString single_copy_mark_problem(const single_copy_settings& s);

// The page table of a run: for each entry of the page sequence from 1, the page placed
// (0: a blank cell), its width and height in points as it shows (less the bleed it carries
// with "Ext. Bleed only"; an entry the repeat mode added holds the placed size) and its
// orientation. Entry 0 of each list is a filler, so that pages and indexes coincide.
struct single_copy_page_table {
    std::vector<int> p_p{0};
    std::vector<double> p_w{0.0}, p_h{0.0}, p_r{0.0};
};

/// Writes the single-copy run of `input`. Refused before any page is written (with the
/// text in `error`) when the pages differ in size, the grid cannot be laid or the repeat
/// mode cannot fill the sheet; a declined "Add <n> pages at end and proceed ?" stops it
/// with nothing to tell. Stages "Reading page sizes.", "Laying out pages.", "Wrting
/// Imposed PDF"; asks for a cancel once per sheet side.
/// `fit_percent`, when given, receives the scale a "Fit to" sheet count chose, in whole
/// per cent (none without one), also when a later check refuses the run; `page_table`
/// the run's page table as far as it was read (none when no page was read).
toolkit::write_result write_single_copy(const single_copy_settings& s, engine::pdf_engine& pdf, const QString& input,
                                        const toolkit::reporter& report, const QStringList& run_inputs = {},
                                        std::optional<int>* fit_percent = nullptr,
                                        std::optional<single_copy_page_table>* page_table = nullptr);

/// The sheets of each stack file: `pages_per_stack` sheets each (its whole part), the last
/// file taking what is left once ceil(sheets / size) files are begun (a size of 2.5 over
/// ten sheets: 2, 2, 2, 4). A size below 1 (or none) gives one file of every sheet.
std::vector<int> stack_file_sizes(int sheets, std::optional<double> pages_per_stack);

/// "Variable Pages from <name>" beside the input.
QString stack_folder(const QString& input);

struct single_copy_stacks {
    toolkit::write_result result; // output: the last stack file written; handed_on: all of them
    QString folder;
    int files = 0; // stack files written
    std::optional<int> fit_percent; // the scale a "Fit to" sheet count chose, in whole per cent
    std::optional<single_copy_page_table> page_table; // as far as the run read it
};

/// Writes the run as cut-and-stack files "<name>_1.pdf", "<name>_2.pdf" ... in the stack
/// folder, all or none. An existing folder is asked about before the pages are read
/// ("Over write <path> ?"; "No" stops with nothing to tell), in a replay as by hand; "Yes"
/// deletes it with everything in it (core::delete_folder_tree, its message a warning; an
/// item it cannot delete stops the run: "Unable to delete <path>") and the folder is made
/// afresh. A folder holding an input file of the run is refused before the question. A
/// run refused after that leaves the folder, empty; a cancelled one removes it again.
single_copy_stacks write_single_copy_stacks(const single_copy_settings& s, engine::pdf_engine& pdf,
                                            const QString& input, const toolkit::reporter& report,
                                            const QStringList& run_inputs = {});

} // namespace imposition
