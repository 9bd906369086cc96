#pragma once
// The paper stock: per paper the sheets at the start of the period, received, used by
// the job list, wasted and left, and the stock file "ostock.txt" that carries each
// paper's closing quantity to the next period (one line of Base64 text).
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace pdftools {

struct stock_row {
    QString paper, opening, receipts, used, waste, closing; // as the cells hold them
};

/// Opening + Receipts - Used - Waste, each cell read as a number (empty: 0), as the
/// shortest text that reads back as the same number ("625", "-150", "100.75").
QString closing_text(const stock_row& row);

/// The papers a statement starts with when there is no stock file.
QStringList default_papers();

/// What a stock file holds.
struct stock_record {
    QString report_date;      // the statement's date
    QString last_report_date; // the date of the one before it (written, not read back)
    struct paper_closing {
        QString paper, closing;
    };
    std::vector<paper_closing> papers;
};

/// The file's text: the record ("date^last date^paper,closing^..."), Base64, one line.
QByteArray encode_stock(const stock_record& record);
/// The record of a file's text; nullopt when it is not Base64 of such a record. Line
/// breaks around the text are passed over; any other character outside the Base64
/// alphabet refuses the file.
std::optional<stock_record> decode_stock(const QByteArray& file_text);

/// Why a paper code cannot be kept in the stock file ("^" and "," separate its fields),
/// or empty.
QString paper_code_refusal(const QString& paper);

} // namespace pdftools
