#pragma once
// "pref.txt": one line of items "key~value" joined by "|" holding the preferred
// unit, the size tolerance and "View Imposed PDF", e.g.
//   pref_unit~mm|tolerance~0|view_imposed~0
// and, when they are not the defaults, the shared stock's place:
//   ...|shared_jobs_volume~/mnt/jobs|shared_stock_folder~/mnt/jobs/stock
// Items are read by key (order and unknown keys do not matter). A unit other
// than "mm", "in", "cm" and "pt" is not taken (it keeps "mm"), so a damaged file
// never turns every length into 0. The tolerance is the leading number of its
// text, which the field shows as stored; below 0 it counts as 0 (a negative
// tolerance would refuse pages of equal size). A path is written with "%", "|",
// "~" and line breaks as "%" and two hexadecimal digits, and taken only when it is
// a full path.
#include <QString>
#include <optional>

namespace start {

struct preferences {
    QString unit = "mm";
    double tolerance = 0;         // points
    QString tolerance_text = "0"; // the field's text
    bool view_imposed = false;
    QString shared_jobs_volume;  // empty: not stored (the default)
    QString shared_stock_folder; // empty: not stored (the default)
};

/// The preferences of one line, starting from the defaults.
preferences parse_preferences_line(const QString& line);

/// The tolerance a typed text stands for: its leading number, 0 when it has none
/// or is below 0.
double tolerance_value(const QString& text);

/// True when the typed tolerance text can stand in the line as it is: it holds
/// no "|", "~" or line break, which would split the line into other items.
bool is_tolerance_text(const QString& text);

/// The line written to "pref.txt" (without its line end). The tolerance is
/// written as typed, or as its value when the text would split the line.
QString preferences_line(const preferences& p);

/// Reads the first line of the file; nullopt when it does not exist or cannot be
/// read.
std::optional<preferences> read_preferences(const QString& path);

/// Writes the line and a CR LF through a temporary file renamed over the old
/// one: a failure leaves the old file as it was. False on failure.
bool write_preferences(const QString& path, const preferences& p);

} // namespace start
