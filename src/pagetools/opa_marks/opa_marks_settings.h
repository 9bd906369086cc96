#pragma once
// The OPA and CNC marks tool's settings line: thirteen items, the same line as
// the tool's script step "opa_marks" and as the whole of "opa_defaults.txt".
#include <QList>
#include <QString>
#include <QStringList>

#include "pdfreader/marks_writer.h"

namespace pagetools {

/// The record keys in their order.
const QStringList& opa_record_keys();

/// The barcode table as its record value: every cell row by row, the row's
/// caption first, "^" between cells and "*" for an empty cell.
QString encode_bar_box(const QList<QStringList>& rows);
/// The rows back from a record value, `columns` cells per row.
QList<QStringList> decode_bar_box(const QString& value, int columns);

/// The table as the window lays it out: caption, barcode 1, barcode 2.
QList<QStringList> default_bar_box_rows();
/// The writer's table from the window's rows (missing cells are empty).
pdf_reader::barcode_table barcode_table_of(const QList<QStringList>& rows);
/// The window's rows from a writer table.
QList<QStringList> rows_of(const pdf_reader::barcode_table& table);

} // namespace pagetools
