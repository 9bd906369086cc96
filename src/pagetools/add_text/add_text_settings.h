#pragma once
// The Add Text tool's settings: the stamp's text (prefix, number, data-file field,
// suffix), its place, font, colours and gradient, and the pages it goes on, listed once
// for its controls, its writer and its script step "add_text".
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "pagetools/common/paint.h"
#include "toolkit/settings_table.h"

namespace pagetools {

/// The page buttons ("odd_even"), by member index.
enum class stamp_pages : int { none = -1, odd, even, all, selected };
/// "Alignment" and the kern menu's rows.
enum class stamp_align : int { none = -1, left, centre, right };

/// The "Min. Digits" field: Roman numerals (capitals or small letters) or a least
/// number of digits.
struct digit_style {
    enum class kind { digits, roman_upper, roman_lower };
    kind what = kind::digits;
    int least = 1;
    QString typed = QStringLiteral("1");
    bool operator==(const digit_style&) const = default;
};
digit_style parse_digits(const QString& text);
QString digits_text(const digit_style& d);

/// "Number Start": the first stamp number. The number the text begins with (0 when
/// none) less one, cut toward zero, is where the count stands before the first stamped
/// page, so "0.5" starts at 1 and "2.5" or "2.7" at 2. nullopt for an empty field.
std::optional<std::int64_t> parse_start(const QString& text);
QString start_text(const std::optional<std::int64_t>& start);

/// The largest number of stamped pages a run accepts.
inline constexpr std::int64_t max_stamp_copies = 100000;
/// The most digits a number is padded to: the zeros are built for every stamped page,
/// and a count such as 999999999 would take more memory than the program has. Up to it
/// every number gets the digits asked for; above it the run says so.
inline constexpr int max_stamp_digits = 10000;
/// The run's note for a "Min. Digits" above max_stamp_digits; empty when it is not.
QString too_many_digits_warning(const digit_style& d);

struct add_text_settings {
    // The data file: its lines as records (fields split at tabs) and, when the page
    // field `d_page` was filled before it was chosen, the page each record names.
    std::optional<std::int64_t> field = std::nullopt; // the field to stamp, from 1
    QString d_page{};                                 // not empty: records name their pages
    std::vector<QStringList> records{};
    std::vector<std::int64_t> record_pages{};

    std::optional<std::int64_t> num_start = 1; // nullopt: no number is written
    bool of_pages = false;
    digit_style digits{};
    bool only_selected = false; // only stamped pages advance the number
    QString prefix_text = QStringLiteral("Page ");
    QString suffix_text{};

    std::optional<double> p_x{}, p_y{}; // points, sign kept (-0 = the far edge); nullopt: centre
    stamp_align text_align = stamp_align::left;
    std::optional<double> rot{};    // degrees
    std::optional<double> p_lead{}; // points between baselines
    std::optional<double> p_kern{}; // points between kern points; nullopt: none
    stamp_align kern_align = stamp_align::left;
    QString font_name = QStringLiteral("DejaVu Sans");
    QString font_type = QStringLiteral("Normal"); // the style menu's text, recorded by its name
    std::optional<double> text_size = 10.0;
    std::optional<double> increase_by = 0.0;

    int text_color_picker = 1;
    paint_colour text_col{paint_colour::kind::cmyk, {0, 0, 0, 1}};
    std::optional<double> fill_opacity = 100.0;
    int stroke_color_picker = 0;
    paint_colour stroke_col{};
    std::optional<double> stroke_opacity = 0.0;
    std::optional<double> stroke_width = 0.0;

    bool linear = false;
    bool radial = false;
    int ang_menu = 0;
    std::optional<double> ang_rad = 0.0; // radial: the radius factor
    QString ang_word = "0";              // the same field as a word: a linear gradient's "0", "90", "180" or "270"
    gradient_stops gradient_box{};

    stamp_pages odd_even = stamp_pages::all;
    bool first_page = false; // "Skip First Page": kept in the record; the writer does not read it
    QString pg_no{};
    std::optional<double> pg_qty{}; // nullopt: Qty empty; a text with no number is 0; a fraction is kept
                                    // (2.5 copies the page twice and stamps "of 2.5")

    bool operator==(const add_text_settings&) const = default;
};

/// The text tool's record keeps the stops as "colour,loc" rows joined by "^".
gradient_stops parse_text_stops(const QString& text);
QString text_stops_text(const gradient_stops& stops);

/// The tool's settings table, in the order of its record.
const toolkit::settings_table<add_text_settings>& add_text_table();

} // namespace pagetools
