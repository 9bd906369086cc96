#pragma once
// The writers of the Combine PDF tool. Each reads the listed files (in list order) and
// writes one new file beside the first, named after it: "<name>_Combined.pdf".
//
// Combining: every page of every file, one file after another, each file filled up
// with blank pages (of its last page's shown size) to a multiple of a page count when
// asked. Interleaving: the first page of every file, then the second of every file, and
// so on until the longest file is used up; a shorter file starts again at its first
// page, after the user agreed to pages repeating.
//
// Inserting and replacing: the first file with every page of the second after one of its
// pages ("<name>_Inserted.pdf") or in the place of one page or a range of its pages
// ("<name>_Replaced.pdf"); further files are not read.
//
// Each file followed by the last one: one "<name>_Combined.pdf" per file but the last.
//
// Joining: every page of each file but the last enlarged by the last file's one page on
// a side ("<name>_Join_left.pdf", "_Join_right.pdf", "_Join_top.pdf",
// "_Join_bottom.pdf"); or page j of every file side by side ("_Join_Hor.pdf") or one
// above the other ("_Join_Ver.pdf") on one sheet of the first pages' sizes. Placing: the
// last file's pages laid over or under the chosen pages of each other file
// ("<name>_Placed.pdf"). Pages are placed as they are shown (their own turn applied).
//
// Pages are copied or placed whole (content streams as they are, never re-encoded).
#include <QString>
#include <QStringList>
#include <functional>

#include "pagetools/combine/combine_settings.h"
#include "toolkit/write_result.h"

namespace pagetools {

/// Told the list index of a listed file each time a writer turns to it for pages (the
/// window shows that file's row in bold). May be empty.
using file_turn = std::function<void(int file)>;

inline const QString combined_suffix = QStringLiteral("_Combined.pdf");
inline const QString inserted_suffix = QStringLiteral("_Inserted.pdf");
inline const QString replaced_suffix = QStringLiteral("_Replaced.pdf");
inline const QString placed_suffix = QStringLiteral("_Placed.pdf");
inline const QString join_hor_suffix = QStringLiteral("_Join_Hor.pdf");
inline const QString join_ver_suffix = QStringLiteral("_Join_Ver.pdf");

/// The suffix of a join on a side: the first ticked of left, right and top; else bottom.
QString join_side_suffix(const combine_settings& settings);

toolkit::write_result do_combine(const combine_settings& settings, engine::pdf_engine& pdf, const QStringList& files,
                                 const toolkit::reporter& report = {}, const QStringList& run_inputs = {},
                                 const file_turn& turned = {});
toolkit::write_result do_int(engine::pdf_engine& pdf, const QStringList& files, const toolkit::reporter& report = {},
                             const QStringList& run_inputs = {}, const file_turn& turned = {});

/// Mode "i": the second file after page `after` of the first (0: before its first
/// page); any other mode ("r"): the second file in the place of page `replace_page`
/// ("5") or pages "10-15" of the first. Neither marks a file as done (`turned` is not
/// told).
toolkit::write_result do_insert_replace(const QString& mode, const combine_settings& settings, engine::pdf_engine& pdf,
                                        const QStringList& files, const toolkit::reporter& report = {},
                                        const QStringList& run_inputs = {}, const file_turn& turned = {});

/// Every file but the last, each followed by every page of the last.
toolkit::write_result do_last_pdf(engine::pdf_engine& pdf, const QStringList& files,
                                  const toolkit::reporter& report = {}, const QStringList& run_inputs = {},
                                  const file_turn& turned = {});
/// The last file's one page joined on a side of every page of each other file.
toolkit::write_result do_join(const combine_settings& settings, engine::pdf_engine& pdf, const QStringList& files,
                              const toolkit::reporter& report = {}, const QStringList& run_inputs = {},
                              const file_turn& turned = {});
/// Page j of every file in a row (join_hor) or a column, `gx` apart. Every file has the
/// slot of its first page; a later page of another size is fitted into it, centred.
toolkit::write_result do_attach(const combine_settings& settings, engine::pdf_engine& pdf, const QStringList& files,
                                const toolkit::reporter& report = {}, const QStringList& run_inputs = {},
                                const file_turn& turned = {});
/// The last file's pages placed on the chosen pages of each other file.
toolkit::write_result do_place(const combine_settings& settings, engine::pdf_engine& pdf, const QStringList& files,
                               const toolkit::reporter& report = {}, const QStringList& run_inputs = {},
                               const file_turn& turned = {});

/// The operation the option boxes choose, by its code: 0 combine, 1 interleave, 2 each
/// with the last, 3 insert, 4 replace, 6 a side, 7 a row or column, 8 place. With several
/// boxes ticked (a replayed step sets them as recorded) the last of them in that order wins.
int combine_choice(const combine_settings& settings);

/// The writer of the operation the settings choose: interleave, each with the last,
/// join on a side, join in a row or column, insert, replace, place, else combine.
toolkit::write_result write_combine_operation(const combine_settings& settings, engine::pdf_engine& pdf,
                                              const QStringList& files, const toolkit::reporter& report = {},
                                              const QStringList& run_inputs = {}, const file_turn& turned = {});

} // namespace pagetools
