#pragma once
// The Combine PDF tool's settings: how the listed files are put together (one after
// another, interleaved, inserted or replacing pages, joined side by side, placed on
// pages), listed once for its controls, its writers and its script step "combine".
// The list of files itself is not a setting: the writers take it as their inputs.
#include <QString>

#include <optional>

#include "toolkit/settings_table.h"

namespace pagetools {

/// The window's choices, as the writers read them.
struct combine_settings {
    bool name_sort = false;
    bool add_blank = false;            // fill each file up with blank pages...
    std::optional<double> multiples{}; // ...to a multiple of this many pages
    bool odd_even = false;             // interleave the files page by page
    bool last_pdf = false;             // each file followed by the last one
    std::optional<double> gx{};        // gutter between joined pages, points
    bool join_hor = false, join_ver = false;
    bool alternate = false, reverse = false;
    bool left_side = false, right_side = false, top_side = false, bottom_side = false;
    bool last_insert = false;           // insert the second file...
    QString after{};                    // ...after this page of the first
    bool last_replace = false;          // replace pages of the first file...
    QString replace_page{};             // ...these ("5" or "10-15") by the second
    bool place = false;                 // place the last file on the pages
    std::optional<double> plx{}, ply{}; // its offset, points
    bool plx_far = false, ply_far = false; // typed with a leading "-": from the right (top) edge
    int top_bottom = 0;                 // in front of or behind the page
    int align = 0;                      // one of the nine anchors
    std::optional<double> scale_factor = 100.0;
    QString pages{}; // the pages it goes on

    bool operator==(const combine_settings&) const = default;
};

/// The tool's settings table, in the order of its record.
const toolkit::settings_table<combine_settings>& combine_table();

/// The blank pages that fill a file of `pages` pages up to a multiple of the number in
/// `multiples` (its whole part); 0 when filling is off, the number is missing or below 1,
/// or the count already is a multiple.
int fill_up_blanks(const combine_settings& settings, int pages);

} // namespace pagetools
