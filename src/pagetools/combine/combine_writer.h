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
// Pages are copied whole (content streams as they are, never re-encoded).
#include <QString>
#include <QStringList>

#include "pagetools/combine/combine_settings.h"
#include "toolkit/write_result.h"

namespace pagetools {

inline const QString combined_suffix = QStringLiteral("_Combined.pdf");
inline const QString inserted_suffix = QStringLiteral("_Inserted.pdf");
inline const QString replaced_suffix = QStringLiteral("_Replaced.pdf");

toolkit::write_result write_combined(const combine_settings& settings, engine::pdf_engine& pdf,
                                     const QStringList& files, const toolkit::reporter& report = {},
                                     const QStringList& run_inputs = {});
toolkit::write_result write_interleaved(engine::pdf_engine& pdf, const QStringList& files,
                                        const toolkit::reporter& report = {}, const QStringList& run_inputs = {});

/// The second file after page `after` of the first (0: before its first page).
toolkit::write_result write_inserted(const combine_settings& settings, engine::pdf_engine& pdf,
                                     const QStringList& files, const toolkit::reporter& report = {},
                                     const QStringList& run_inputs = {});
/// The second file in the place of page `replace_page` ("5") or pages "10-15" of the first.
toolkit::write_result write_replaced(const combine_settings& settings, engine::pdf_engine& pdf,
                                     const QStringList& files, const toolkit::reporter& report = {},
                                     const QStringList& run_inputs = {});

} // namespace pagetools
