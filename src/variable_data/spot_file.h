#pragma once
// "spot.txt": the spot colours a variable-data run may name ("S-name" in a Color cell).
// One colour a line: the name, "|", an on/off mark ("0" is off), "-", then cyan, magenta,
// yellow and black from 0 to 1, separated by blanks or commas.
#include "variable_data/run_job.h"

#include <QList>
#include <QString>
#include <optional>

namespace vd {

/// The colours of one line; nothing for a line that is switched off or has no name.
std::optional<spot_colour> parse_spot_line(const QString& line);

/// Every colour the file defines, in its order; empty when the file does not exist.
QList<spot_colour> read_spot_file(const QString& path);

} // namespace vd
