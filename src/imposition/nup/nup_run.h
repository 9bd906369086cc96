#pragma once
// The checks an n-up run makes of the window's settings before it touches a
// file. Values are the numbers the texts begin with (0 for an empty text or a
// word such as "Auto"); both sides of a comparison are in the window's unit.
#include <QString>

namespace imposition {

struct nup_sheet_texts {
    bool auto_size = false;
    QString sh_wd, sh_ht, prt_wd, prt_ht, rows, columns;
};

/// The message that stops the run, or an empty text when the settings pass:
/// "Please specify Sheet size and Print area", "Improper Print area" (a print area
/// larger than the sheet, as typed or as the writer reads it, without the signs) or,
/// with the automatic sheet size, "Auto Page Size requires both rows and columns to
/// be specified.".
QString nup_settings_problem(const nup_sheet_texts& s);

/// The message after a run: one file "<output name> file created with <c>
/// columns and <r> rows." (mixed layout: "... with <n> cards."), several files
/// "<count> files imposed.".
QString nup_run_message(qsizetype files, const QString& output, qint64 columns, qint64 rows, bool mixed, qint64 cards);

} // namespace imposition
