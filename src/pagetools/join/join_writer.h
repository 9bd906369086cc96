#pragma once
// The writer of the Join Pages tool: the input's pages joined in groups onto larger pages,
// side by side, one above the other or overlaid, written beside the input as
// "<name>_joined.pdf". Each joined page is as large as its pages and gutters, plus a
// margin of one mark length on every side when cut marks are drawn.
#include <QString>
#include <QStringList>

#include "pagetools/join/join_settings.h"
#include "toolkit/write_result.h"

namespace pagetools {

inline const QString joined_suffix = QStringLiteral("_joined.pdf");

/// "Joined file <name> created." for a written output.
QString joined_message(const QString& output);

toolkit::write_result write_joined(const join_settings& settings, engine::pdf_engine& pdf, const QString& input,
                                   const toolkit::reporter& report = {}, const QStringList& run_inputs = {});

} // namespace pagetools
