#pragma once
// Page groups: which input pages are joined onto each output page. The join tool reads
// them from its "Join pages" text and option boxes, the signature tool's join list uses
// the same text form. Pure: no engine, no widgets.
//
// A group text lists items separated by ",":
//   "3"     page 3;  "3R90" page 3 turned a quarter turn counter-clockwise ("3R" half a
//           turn, "3R270" three quarters; "r" also does);
//   "0", "" an empty slot the size of the last page; so is any text that begins with no
//           page number ("x", "R90"); a fraction is dropped ("2.5" is page 2); an empty
//           slot turned other than by a half turn ("0R90", "R90") lies on its side, as
//           a turned page's slot does (in a pattern every empty slot stands upright);
//   "^"     a row break (the next pages start a new row above).
// A page text is one of:
//   ""            one group of every page;
//   "3"           groups of three pages in order (the last holds the rest): a text
//                 without "," or ";" is read by the number it begins with ("3R90" too);
//   "1,2;3,4"     the groups as typed, separated by ";";
//   "1,4;2,3..."  a pattern repeated every 4 pages (its highest page), blank pages added
//                 at the end when the page count is not a multiple of it; in a pattern
//                 an item below page 1 is an empty slot.
// A ticked option box (facing pages, last page before or after each page, last page or
// pages as background or foreground) wins over the text.
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace imposition {

enum class group_item_kind { page, blank, row_break };

struct group_item {
    group_item_kind kind = group_item_kind::blank;
    int page = 0;  // a page item's page; above the page count for a pattern's blank page
    int angle = 0; // counter-clockwise: a page's 0, 90, 180 or 270; an empty slot's 0 to 359

    bool operator==(const group_item&) const = default;
};

using page_group = std::vector<group_item>;

/// The option boxes, as ticked.
struct page_group_options {
    bool facing = false;              // facing pages (a reader's spreads)
    bool cover = false;               // ... the first spread is back cover and front cover
    bool left_right = false;          // text "2": pairs alternating left-right, right-left
    bool right_left = false;          // text "2": pairs alternating right-left, left-right
    bool last_before = false;         // the last page before each page
    bool last_after = false;          // the last page after each page
    bool odd_even_background = false; // the last two pages behind odd / even pages
    bool odd_even_foreground = false; // ... in front of them
    bool background = false;          // the last page behind the chosen pages
    bool foreground = false;          // ... in front of them
    QString chosen_pages{};           // page list of the background or foreground; empty: all
    bool vertical = false;            // pages one above the other: pairs read bottom to top
};

struct page_group_plan {
    std::vector<page_group> groups; // one per output page, in order
    int blank_pages = 0;            // blank pages a pattern added after the last page
    bool single_row = true;         // no group holds a row break
    bool uses_chosen_pages = false; // the groups put the last page behind or in front of
                                    // the pages of the options' chosen_pages
    QString error;                  // why the text was refused; empty when it was not
    QStringList warnings;           // what is written otherwise than typed (an empty group)

    bool ok() const { return error.isEmpty(); }
    /// "Warning. <n> blank pages added." when a pattern added blank pages, else empty.
    QString blank_pages_warning() const;
};

/// Reads one item. `page_limit` is the highest page an item may name. False with
/// `error` set for an item that names a page below 0 or above the limit, or turns the
/// page by other than quarter turns.
bool read_group_item(QStringView text, int page_limit, group_item& item, QString& error);

/// Reads a group text of items separated by ",". False with `error` set.
bool read_group(QStringView text, int page_limit, page_group& group, QString& error);

/// A group written back as a group text ("6,1", "3R90,0,^,4").
QString group_text(const page_group& group);

/// A repeating pattern text from groups of item texts, each group a list of rows (the
/// bottom row first) written as given: "1,2,^,3,4;5,6,^,7,8...", which build_page_groups
/// reads back as a pattern. A group with no rows is written empty.
QString pattern_text(const std::vector<std::vector<QStringList>>& groups);

/// The groups of a document of `page_count` pages (at least 1).
page_group_plan build_page_groups(const QString& text, int page_count, const page_group_options& options = {});

} // namespace imposition
