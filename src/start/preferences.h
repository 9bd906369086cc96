#pragma once
// "pref.txt": one line of items "key~value" joined by "|" holding the preferred
// unit, the size tolerance and "View Imposed PDF", e.g.
//   pref_unit~mm|tolerance~0|view_imposed~0
// Items are read by key (order and unknown keys do not matter). A value that
// would make the program unusable is not taken: a unit other than "mm", "in",
// "cm" and "pt" keeps "mm", and a tolerance that is not a number of zero or more
// keeps 0, so a damaged file never turns every length into 0.
#include <QString>
#include <optional>

namespace start {

struct preferences {
    QString unit = "mm";
    double tolerance = 0;         // points
    QString tolerance_text = "0"; // the field's text
    bool view_imposed = false;
};

/// The preferences of one line, starting from the defaults.
preferences parse_preferences_line(const QString& line);

/// The tolerance a typed text stands for: its leading number, 0 when it has none
/// or is below 0.
double tolerance_value(const QString& text);

/// True when the text is a tolerance as the file may hold it: a number of zero
/// or more and nothing else (blanks around it allowed).
bool is_tolerance_text(const QString& text);

/// The line written to "pref.txt" (without its line end). The tolerance is
/// written as typed when that text is a plain number, else as its value.
QString preferences_line(const preferences& p);

/// Reads the first line of the file; nullopt when it does not exist or cannot be
/// read.
std::optional<preferences> read_preferences(const QString& path);

/// Writes the line and a CR LF through a temporary file renamed over the old
/// one: a failure leaves the old file as it was. False on failure.
bool write_preferences(const QString& path, const preferences& p);

} // namespace start
