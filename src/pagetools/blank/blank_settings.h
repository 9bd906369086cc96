#pragma once
// The Blank Pages tool's settings: how many blank pages go where, listed once for its
// fields, its writer and its script step "blank_page".
#include <QString>
#include <cstdint>
#include <optional>

#include "toolkit/settings_table.h"

namespace pagetools {

/// The group size "vpage": its count, and its text as typed, which the refusal of an
/// input whose page count is no multiple of it quotes.
struct group_field {
    std::optional<std::int64_t> count;
    QString text;

    bool operator==(const group_field&) const = default;
};
group_field group_from_text(const QString& text);
QString group_text(const group_field& group);

/// The fields as the writer takes them. A count is the whole number its field's text
/// begins with; nullopt when the field holds none (empty, or a word).
struct blank_settings {
    std::optional<std::int64_t> fblanks{}; // before the first page
    std::optional<std::int64_t> lblanks{}; // after the last page
    std::optional<std::int64_t> ablanks{}; // after each page pg_after selects
    QString pg_after{};                    // a page list, resolved against each input
    std::optional<std::int64_t> vblanks{}; // after every vpage pages
    group_field vpage{};
    std::optional<std::int64_t> mblanks{}; // up to a multiple of this many pages

    bool operator==(const blank_settings&) const = default;
};

/// The tool's settings table, in the order of its record.
const toolkit::settings_table<blank_settings>& blank_table();

} // namespace pagetools
