#pragma once
// What a variable-data run works on: a snapshot of the window's settings, taken on the
// user-interface thread just before the run starts, with the records and the values the
// run would otherwise read live (data file, markers, unit, base font, spot colours).
// The worker reads nothing else, so editing the window during a run changes nothing.
//
// Settings stay texts as the user typed them; the run reads them as numbers once, when
// it sets itself up (a text that is not a number reads as 0).
#include "variable_data/eval_context.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

namespace vd {

/// One field row: 12 cells (Type, X, Y, Align, Angle, two parameters, Text, Font, Size,
/// Color, If).
using field_row = QStringList;

struct spot_colour {
    QString spot_name;
    std::array<double, 4> cmyk{0, 0, 0, 1};
};

struct run_job {
    // Numbering and quantity.
    QString m_num_start = QStringLiteral("1");
    QString m_digits = QStringLiteral("1");
    QString m_skip = QStringLiteral("1");
    bool m_of_pages = false;
    QString m_prefix_text;
    QString m_suffix_text;
    bool m_number_selected = false;
    bool m_save_number = false;
    bool m_use_as_template = false;
    bool m_place_template = true;
    QString m_pg_qty = QStringLiteral("1");
    QString m_qty_per_file;
    QString m_qty_field_name;
    QString m_multiples = QStringLiteral("1");
    QString m_pg_no;
    QString m_filter;

    // Print layout; lengths in the unit `pref_unit`.
    bool m_layout = false;
    QString m_start = QStringLiteral("TL");
    QString m_colrow = QStringLiteral("Row Wise");
    bool m_reverse = false;
    QString m_sheetx, m_sheety, m_printx, m_printy;
    QString m_cols = QStringLiteral("1");
    QString m_rows = QStringLiteral("1");
    QString m_cardx, m_cardy, m_gutterx, m_guttery, m_marginl, m_marginb;
    bool m_cut_stack = false;
    QString m_pg_set;
    QString m_bleed;
    QString m_reg_mark = QStringLiteral("None");
    QString m_rm_width, m_rm_height, m_rm_offset;
    QString m_rm_align = QStringLiteral("Die Top");
    double m_rm_stroke = 1;

    // Texts and markers.
    QString m_var_start = QStringLiteral("[");
    QString m_var_end = QStringLiteral("]");
    bool m_ignore_linebreak = false;
    QString m_missing_glyph = QStringLiteral("?");
    QString m_ang_rad = QStringLiteral("0");
    // The gradient editor as it stood when the run started.
    QString m_ang_menu;
    bool m_linear = false;
    bool m_radial = false;

    // Lists.
    QList<field_row> m_var;
    QList<QStringList> m_gbox; // "Color" and "Loc" of each gradient row
    name_map konstant;
    QStringList konstant_names; // in list order, for the clash check
    QList<std::int64_t> m_orient; // card_orientations()

    // Values read live by the window, copied here.
    std::shared_ptr<const record_store> records = std::make_shared<record_store>();
    QString data_file;  // empty: no data file
    QString input_file; // the template PDF (the first entry of the run's inputs)
    QString pref_unit = QStringLiteral("mm");
    QList<spot_colour> spots;
    std::uint64_t seed = 0x5eed; // the run's generator; a started run draws its own (start_variable_run)

    /// Adds a konstant row (a later row of the same name replaces the value).
    void add_konstant(const QString& name, const QString& value);
};

/// The rotation of each card position: one 0 without the print layout; with it, the
/// Angle cells of the orientation list truncated toward zero, or as many zeros as
/// columns x rows when the list is empty.
QList<std::int64_t> card_orientations(bool layout, const QString& cols, const QString& rows, const QStringList& angles);

/// The checks made before a snapshot is taken, on the window's texts: an orientation
/// list that does not match the grid, and a quantity per file that is not a whole number
/// of sets. The message to show, or the empty text.
QString start_check(bool layout, qsizetype orientation_rows, const QString& cols, const QString& rows,
                    const QString& qty_per_file, const QString& pg_set);

/// The first output file of a run and its error log (always beside the input document).
struct run_files {
    QString first_output;
    QString error_log;
};
run_files run_file_names(const run_job& job);

/// The output file number `file_no` (from 1) of a split run, or the one file when
/// `numbered` is false.
QString output_file(const run_job& job, bool numbered, std::int64_t file_no);

/// The message shown when a run has ended: "<name> created." or with its error count.
QString finished_message(const QString& first_output, std::int64_t error_count);

} // namespace vd
