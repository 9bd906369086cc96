#pragma once
// Calendar records: one line per day from a start date to an end date, both included.
//
// Dates are typed as day-month-year ("5-3-2024"), each field read as the number it begins
// with (a missing field reads as 0); values beyond a field's range carry over into the
// next field (day 32 of January is 1 February, month 13 is January of the next year,
// day 0 is the last day of the month before).
#include "datagen/data_file.h"

#include <QString>

#include <optional>

namespace datagen {

/// Why no calendar can be made from these two date texts (a year out of range), or nothing.
std::optional<QString> calendar_refusal(const QString& start, const QString& end);

/// Writes the heading "date day day_num month mon_num year" (TAB-separated, no line end)
/// and then, each after a line end, one record per day. Returns the number of days written.
qint64 write_calendar(data_writer& out, const QString& start, const QString& end, const reporter& report);

} // namespace datagen
