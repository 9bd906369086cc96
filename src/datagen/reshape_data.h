#pragma once
// Splitting and reshaping a data file; every output is written beside the input.
//
// The input's base name is its file name up to the first ".". Outputs are written
// atomically; no output ends with a line end; lines are kept as the bytes read.
#include "datagen/data_file.h"

#include <QString>

#include <optional>

namespace datagen {

struct split_settings {
    QString per_file = QStringLiteral("1"); // "Cards / File": lines of data per part
    bool include_start = false;             // "Include Start Number": name parts after their first field
};

/// Why the split settings are refused ("Cards / File" below 1), or nothing.
std::optional<QString> split_refusal(const split_settings& settings);

/// The folder that "SPLIT FILE" writes into: "Split Files from " + base name, beside the input.
QString split_folder(const QString& input);

/// "SPLIT FILE". Asks whether the first line holds the field names (the line, a CR and
/// "Are these field names ?"); a heading that is not empty heads every part. When the
/// folder exists it asks "Split Files from <base> Folder already exists. Overwrite ?";
/// No ends the run with nothing written and no message (ok false, message empty); Yes
/// removes the folder first. Parts are named base + "_" + the part number with at least
/// three digits, or with `include_start` after the first TAB-separated field of their
/// first line. Such a field is made safe as a file name (every "/", "\" and control
/// character becomes "_"; an empty name, "." or ".." falls back to the part number), and
/// a name already used by an earlier part of the run gets "_" and the part number added,
/// so that no part replaces another. Reports "<input name> split into <n> files.".
result split_file(const QString& input, const split_settings& settings, const reporter& report = {});

/// "LINE TO TAB" into base + "_tab.txt": every `num_line` lines make one TAB-separated row;
/// with 0 (or an empty field) blank lines end the rows; below 0 the whole input is one row.
/// Reports "<output name> : Created with <r> rows and <w> columns.".
result line_to_tab(const QString& input, const QString& num_line, const reporter& report = {});

/// "TAB TO LINE" into base + "_line.txt": every row becomes a set of lines, one field a
/// line; blank fields are left out unless `blanks`; `line_separator` puts an empty line
/// between sets. Reports "<output name> : Created with <s> sets of data.\rMaximum lines : <m>".
result tab_to_line(const QString& input, bool blanks, bool line_separator, const reporter& report = {});

/// "NUMBER TO TAB" into base + "_tab.txt": every line followed by each of its characters
/// (characters of UTF-8 text, or single bytes when the line is not UTF-8) as a column of
/// its own. Reports "<output name> : Created with <r> rows and <w> columns.".
result number_to_tab(const QString& input, const reporter& report = {});

} // namespace datagen
