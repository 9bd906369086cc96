#pragma once
// Planning an album group before anything is drawn: description depths and binding margin,
// the album page and cell size, the sheet and its grid, the page selection against the
// pages printed before, the completed page list and the sheet plan, and the output names.
// Pure functions over the job and the run's working values; nothing here draws or asks.
#include "album/album_job.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace album {

// The working values of a run: they start from the job and pass from group to group.
struct layout {
    QString alb_wd, alb_ht, sh_wd, sh_ht, rows, columns;
    double bm = 0, dm = 0, tdm = 0;   // binding margin, bottom and top description depth
    double ps_w = 0, ps_h = 0;        // one cell without gutter
    double g_x = 0, g_y = 0;          // gutters
    double grid_left = 0, grid_bottom = 0;
    QString s_pages;                  // pages with registration marks
    bool vertical = false;

    std::int64_t column_count() const;
    std::int64_t row_count() const;
};

/// The layout values the job starts with.
layout initial_layout(const album_job& job);

/// Texts of the album (codes, menu texts, status words) compare without regard to case.
bool same_text(const QString& a, const char* b);

/// Leading-number rule: the decimal number at the start of a text, 0 when there is none.
double leading_number(const QString& text);
/// "0.00".
QString two_decimals(double value);

/// ",3,4,7," from "3 4 7 ".
QString normalise_group(const QString& entry);

/// Gutters, description depths and binding margin of a group.
void set_up_group(const album_job& job, layout& l);

/// Neither album width nor height given.
bool no_album_size(const layout& l);

/// One sheet per album page, "1".."n", rows and columns "1" (an album without a size).
QStringList one_sheet_per_page(const album_job& job, layout& l);

/// Album page size, cell, sheet, grid counts and position. False (with the reason) when
/// the sheet holds no cell: the run then stops instead of dividing by zero.
bool lay_out_grid(const album_job& job, layout& l, QString* why);

/// The cell size from the album page size and the margins of `l`.
void cell_size(layout& l);

// The page selection of a group against the register of printed pages.
struct selection {
    QStringList pages;        // the working page list
    QString already_printed;  // "5,6": pages the register held (empty: no question)
    QStringList registered;   // pages added to the register
};
selection select_pages(const QString& select_pages, const QString& actual, const QStringList& printed);

struct plan_counts {
    std::int64_t cells = 0;   // cells per sheet
    std::int64_t sides = 1;   // sheets per press sheet
    bool duplex = false;      // the plan has backs
};

/// Backs or fronts only ("Transparent" substrate, "One Side") and the counts.
plan_counts planning_counts(const album_job& job, const layout& l, const QString& substrate);
/// Fills the page list up to whole press sheets with "0", or with repeats (a single-sided
/// vertical album repeats each page over a whole side).
void complete_pages(const album_job& job, const plan_counts& counts, QStringList& pages);
/// The sheet plan: one entry per sheet, the page of each cell ("0" empty), blank-separated.
QStringList plan_sheets(const album_job& job, const layout& l, const plan_counts& counts, const QStringList& pages);

/// album, order and customer from the hand-over text.
struct album_names {
    QString album, order, customer;
};
album_names split_user_text(const QString& user_text);

/// The name of a group's output ("Smith Wedding_All.pdf"), with Combine Images.
QString group_output_name(const album_job& job, const QString& album, const QString& substrate);
/// The name of a sheet's own output (no Combine Images): "beach.pdf", "spread_2.pdf".
QString sheet_output_name(const album_image& image, std::int64_t part);
/// A file name made safe: a path separator or a control character becomes "_".
QString clean_file_name(QString name);

/// The pixel box of a part of an upright image: a half of a spread (with the binding
/// extension on the side where the halves meet) or one of three or more equal strips,
/// side by side, or stacked for a vertical album.
struct part_box {
    int x = 0, y = 0, width = 0, height = 0;
};
part_box spread_part(int width, int height, std::int64_t parts, std::int64_t part, double extension_px,
                     bool vertical);
/// The binding extension in image pixels: resolution times the extension in inches.
double extension_pixels(double extension, std::int64_t res, const QString& unit);

} // namespace album
