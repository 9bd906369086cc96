#pragma once
// The plan of a centre-pin book, worked out before a page is drawn: how many blank pages
// it needs and where they go, its sections, which pages share each sheet side, and the
// creep of every sheet. Pure: no engine, no files.
//
// A folded sheet carries four pages, so a saddle-stitched booklet is padded to a multiple
// of 4; a sewn book is cut into full sections of `sec_pages`, with what is left over in
// small sections of `min_pages` placed before the last `odd_sec_no` full ones. Each
// section is a nested booklet: its outer sheet carries its first and last pages.
#include <QString>

#include <vector>

#include "imposition/centre_pin/centre_pin_settings.h"

namespace imposition {

struct section_plan {
    QString error;            // not empty: the plan is refused, with this text
    int blanks = 0;           // blank pages to add
    bool before_last = false; // ... just before the last page (else at the end)
    bool ask = false;         // the user is asked first (padding_question)
    std::vector<int> sections; // pages per section, in book order
    QString sec_details;       // the section summary ("2x16,1x8,1x16"); empty for a booklet
};

/// The sections of a book of `pages` input pages (at least 1).
section_plan plan_sections(int pages, const centre_pin_settings& settings);

/// "Add a blank page at the end and proceed ?" / "Add <k> blank pages at the end and proceed ?"
QString padding_question(int blanks);

/// The input page at each position of the padded book, from position 1; 0 is a blank.
std::vector<int> book_positions(int pages, int blanks, bool before_last);

/// One output page: a side of a press sheet.
struct sheet_side {
    int slot[2] = {0, 0};       // the pages of slot 0 (left or lower) and slot 1; 0 = blank
    bool opens_section = false; // holds the first page of a section (a blank opens none)
    int section = 0;            // from 1, counted by the sides that open one
    int sheet = 0;              // the press sheet since the last opening side, from 0 (its creep is sheet x T)
    int side = 0;               // the side since the last opening side, from 1 (front and back count apart)
};

/// The sheet sides in output order: each section from its outer sheet to its centre
/// spread, front then back; the sections in book order. `positions` as book_positions
/// gives them; the sections must cover them exactly.
std::vector<sheet_side> sheet_sides(const std::vector<int>& positions, const std::vector<int>& sections,
                                    fold_layout layout, bool right_binding);

} // namespace imposition
