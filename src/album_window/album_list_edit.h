#pragma once
// Editing the album's image list in place: the sizes that follow an edited width,
// height or resolution (the picture's pixels stay the same), the page total of the
// Split column, a blank page put in at a row or at the end, and the album direction
// that two rows of a spread give. Plain functions on the rows' texts; the window
// applies them to its list.
#include <QString>
#include <QStringList>

#include <vector>

namespace album_ui {

/// The leading number of a text as the list's cells are read: "12.5mm" is 12.5,
/// "2.9" 2.9, "abc" and "" 0.
double leading_number(const QString& text);

/// After Return in the Width, Height or Res cell (`column` 1, 2 or 3) of `row`: the
/// other two follow from the row's first measured size and resolution. The new
/// resolution is rounded before the other side is worked out from it. A divisor of 0
/// leaves the cells as they are.
void follow_edited_size(QStringList& row, int column);

/// The pages the Split column adds up to, each step cut to a whole number: a negative
/// Split takes pages off, as the total under "PAGE COUNT" shows it.
long long split_total(const std::vector<QStringList>& rows);

/// "+Blank": a blank page of `width` x `height` before row `at`, or at the end when
/// `at_end` is set or `at` lies past the last row. Returns the blank row's index;
/// -1 (nothing added) when `at` is below 0.
int insert_blank(std::vector<QStringList>& rows, int at, bool at_end, double width, double height);

/// Rows 0 and 1 as one spread: 0 ("Hor") when row 1 is exactly twice as wide as row 0,
/// else 1 ("Ver") when it is exactly twice as high, else -1 (no guess).
int spread_direction(const std::vector<QStringList>& rows);

/// Every row's Split cell: "2" for spreads, "1" for single pages.
void set_splits(std::vector<QStringList>& rows, bool spreads);

} // namespace album_ui
