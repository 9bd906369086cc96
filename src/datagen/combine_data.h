#pragma once
// Combining data files: lines of several files side by side ("ROW WISE"), one line of
// each in turn ("INTERLEAVE"), whole files one after another ("APPEND FILES"), and the
// records of one file reordered in sets of cards per page times pages per set
// ("COLLATE DATA").
//
// Inputs are read as bytes and written back unchanged apart from the separators and line
// ends (CR LF) that the operation writes itself. The output is written atomically, so it
// may also name one of the inputs.
#include "datagen/data_file.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace datagen {

/// "ROW WISE": output line n holds line n of every input joined by TAB, with empty places
/// for inputs that have run out. "INTERLEAVE": the lines of one pass joined by a lone CR
/// instead. A pass that is blank (only blanks, tabs and line ends) is dropped.
/// Reports "Data file <name> created.".
result combine_row_wise(const QStringList& inputs, const QString& path, const reporter& report = {});
result combine_interleave(const QStringList& inputs, const QString& path, const reporter& report = {});

/// "APPEND FILES": the first input byte for byte, then for every further input CR LF and
/// its whole content (its own line ends kept). Reports "Data file <name> created.".
result append_files(const QStringList& inputs, const QString& path, const reporter& report = {});

struct collate_settings {
    QString cards_page = QStringLiteral("1"); // "Cards / Page"
    QString Pages_set = QStringLiteral("1");  // "Pages / Set"
    bool page_wise = false;                   // "Page Wise": one output line per page
};

/// Why the collation settings are refused (cards per page or pages per set not a whole
/// number of at least 1), or nothing when they are good.
std::optional<QString> collate_refusal(const collate_settings& settings);

/// "COLLATE DATA": asks whether the first line holds the field names (the line, a CR and
/// "Are these field names ?"); Yes writes it as the heading followed by CR LF. Then the
/// records go out in sets: with C cards per page and P pages per set, record r of a set
/// sits at card position (r-1) div P + 1 on page (r-1) mod P + 1. A short last set is
/// spread over the pages it fills, and the report "Data file <name> created." gets
/// "\rWarning : Last set has only <p> pages.".
result collate_data(const QString& input, const QString& path, const collate_settings& settings,
                    const reporter& report = {});

} // namespace datagen
