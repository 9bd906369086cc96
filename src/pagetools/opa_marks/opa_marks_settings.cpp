#include "pagetools/opa_marks/opa_marks_settings.h"

namespace pagetools {

namespace {

const char* const row_captions[6] = {"X mm", "Y mm", "Width", "Height", "Align", "Rotate"};

} // namespace

const QStringList& opa_record_keys()
{
    static const QStringList keys = {"opa_cnc",      "opa_dia",      "top_margin", "side_margin", "white",
                                     "opa_color",    "opa_value",    "bar_code",   "sheet_width", "sheet_height",
                                     "batch_string", "batch_no",     "bar_box"};
    return keys;
}

QString encode_bar_box(const QList<QStringList>& rows)
{
    QStringList cells;
    for (const QStringList& row : rows)
        for (const QString& cell : row)
            cells << (cell.isEmpty() ? QStringLiteral("*") : cell);
    return cells.join('^');
}

QList<QStringList> decode_bar_box(const QString& value, int columns)
{
    QList<QStringList> rows;
    if (columns < 1 || value.isEmpty())
        return rows;
    const QStringList cells = value.split('^');
    for (qsizetype at = 0; at < cells.size(); at += columns) {
        QStringList row;
        for (qsizetype k = at; k < at + columns && k < cells.size(); ++k)
            row << (cells[k] == "*" ? QString() : cells[k]);
        rows << row;
    }
    return rows;
}

QList<QStringList> rows_of(const pdf_reader::barcode_table& table)
{
    QList<QStringList> rows;
    for (int r = 0; r < 6; ++r)
        rows << QStringList{row_captions[r], QString::fromStdString(table[0][static_cast<std::size_t>(r)]),
                            QString::fromStdString(table[1][static_cast<std::size_t>(r)])};
    return rows;
}

QList<QStringList> default_bar_box_rows() { return rows_of(pdf_reader::default_barcode_table()); }

pdf_reader::barcode_table barcode_table_of(const QList<QStringList>& rows)
{
    pdf_reader::barcode_table table;
    for (int r = 0; r < 6 && r < rows.size(); ++r)
        for (int c = 0; c < 2; ++c)
            if (c + 1 < rows[r].size())
                table[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = rows[r][c + 1].toStdString();
    return table;
}

} // namespace pagetools
