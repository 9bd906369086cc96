/*
 * Works out a paper's closing quantity and turns a stock record into Base64 text and back.
 * encode_stock joins the fields with "^" and "," without escaping them, and decode_stock splits at
 * the same marks, so a paper code has to pass paper_code_refusal before it is stored.
 */
#include "pdftools/joblist/paper_stock.h"

#include "core/text_helpers.h"

namespace pdftools {

QString closing_text(const stock_row& row)
{
    const double closing = core::number_value(row.receipts) + core::number_value(row.opening) -
                           core::number_value(row.used) - core::number_value(row.waste);
    // The closing becomes the next opening: its text must read back as the same number.
    QString text = QString::number(closing, 'g', 15);
    // 0.00001 comes out as "1e-05", and exponent text would be read back as its mantissa, here 1.
    if (text.contains(u'e'))
        text = core::short_number_text(closing, 6);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QStringList default_papers()
{
    return {"NT", "170", "CLR", "CAN", "SNT"};
}

QByteArray encode_stock(const stock_record& record)
{
    QString text = record.report_date + u'^' + record.last_report_date;
    // Two papers give "date^last date^NT,625^CLR,40".
    for (const auto& p : record.papers)
        text += u'^' + p.paper + u',' + p.closing;
    return text.toUtf8().toBase64();
}

std::optional<stock_record> decode_stock(const QByteArray& file_text)
{
    QByteArray clean = file_text;
    clean.replace("\r", "").replace("\n", "");
    const auto decoded = QByteArray::fromBase64Encoding(clean, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || clean.isEmpty())
        return std::nullopt;
    const QString text = QString::fromUtf8(*decoded);
    // Bytes that are not UTF-8 decode to the replacement character. An encoded record has at least
    // the "^" between its two dates.
    if (text.contains(QChar::ReplacementCharacter) || !text.contains(u'^'))
        return std::nullopt;
    const QStringList fields = text.split(u'^');
    stock_record record;
    record.report_date = fields.value(0);
    record.last_report_date = fields.value(1);
    for (qsizetype i = 2; i < fields.size(); ++i) {
        const QStringList parts = fields[i].split(u',');
        // An entry without a comma is kept, with an empty closing.
        record.papers.push_back({parts.value(0), parts.value(1)});
    }
    return record;
}

QString paper_code_refusal(const QString& paper)
{
    if (paper.contains(u'^') || paper.contains(u','))
        return QStringLiteral("A paper code cannot hold \"^\" or \",\": the stock file uses them to separate its "
                              "entries.");
    return {};
}

} // namespace pdftools
