#pragma once
// The numbered-data generators behind "GENERATE DATA": running numbers with prefix,
// suffix, leading zeros and repeats, random codes, calendars, and numbers with skips.
//
// The settings are the window's controls as they read: texts of the fields (read as the
// number they begin with, 0 when they begin with none) and ticks of the boxes. The
// output goes to `path`; with "Add Column" or "Add to Data" that file is the data file
// that the codes are merged into, with "Add Rows" the file that the records are appended
// to. Cells are separated by TAB, lines by CR LF; a heading line ends with a line end,
// the last record has none.
#include "core/program_state.h"
#include "datagen/data_file.h"

#include <QString>

namespace datagen {

struct numbered_settings {
    QString start_num = QStringLiteral("1"); // "Start Number"
    QString no_digits = QStringLiteral("1"); // "Digits"
    QString num_count = QStringLiteral("1"); // "Count"
    QString num_prefix;                      // "Prefix" (the start date of a calendar)
    QString num_suffix;                      // "Suffix" (the end date of a calendar)
    QString field_name;                      // "Field Name": the heading line
    bool calendar = false;                   // "Generate Calendar"
    bool random_numbers = false;             // "Random"
    bool random_alpha = false;               // "Random Alpha"
    bool unique = false;                     // "Unique": no random code twice in one run
    bool unique_digits = false;              // "Digits" beside "Unique"
    QString repeat_each;                     // "Repeat each"
    QString repeat_after;                    // "Repeat after"
    bool add_to_data = false;                // "Add to Data"
    bool add_column = false;                 // "Add Column"
    bool add_rows = false;                   // "Add Rows"
    bool digit_column = false;               // "Digits as Columns"
    QString skip;                            // "Skip"
    QString skip_after;                      // "after"
};

/// True when "GENERATE DATA" runs the generator with skips: "after" holds a number above 0.
bool uses_skip_generator(const numbered_settings& settings);

/// Running numbers or random codes (or, with `calendar`, a calendar). Random codes are
/// drawn from `source`. Refused with a message, before anything is written, when the
/// settings cannot be met: more unique codes than the settings can make, a code with no
/// repeated character longer than its character set, a random range whose start number
/// exceeds the largest number of the digits asked for, an invalid calendar date, or a
/// calendar asked to merge into an existing file (which would replace its lines).
/// The report is "Data file <name> created."; a calendar run reports nothing.
result generate_data(const numbered_settings& settings, const QString& path, core::random_source& source,
                     const reporter& report = {});

/// Running numbers that leave out `skip` numbers after every `skip_after` numbers.
/// "Random" and "Random Alpha" give no records; in a merge run that is refused so that
/// the file's lines are kept. A skip that would keep the numbering from ever reaching
/// Count is refused.
result generate_skip_data(const numbered_settings& settings, const QString& path, const reporter& report = {});

} // namespace datagen
