#pragma once
// The Add Text writer: every page of a PDF file placed anew beside it as
// "<name>_text.pdf", in the size and turn in which it is shown, with a text stamped on
// the chosen pages: a prefix, a running number, a field of a data-file record and a
// suffix, cut into lines at "$", in a font embedded as a subset, filled with a colour or
// a gradient and outlined. In the quantity mode one input page is copied as many times
// as asked, every copy stamped.
#include <QString>
#include <QStringList>

#include "pagetools/add_text/add_text_settings.h"
#include "toolkit/write_result.h"

namespace engine {
class pdf_engine;
}

namespace pagetools {

inline const QString text_suffix = QStringLiteral("_text.pdf");

/// What one stamped page's text is made from.
struct stamp_page {
    std::int64_t index = 1;  // the page's place in the output, from 1
    double total = 1;        // the page total: the input's page count, or the quantity as typed
    std::int64_t page_no = 1; // the running number
    QString input_name{};    // "[filename]"
    QString output_name{};   // "[outfile]"
};

/// The stamp text of one page, "$" marking line breaks. `next_record` is the next
/// data record in the sequential mode; it advances when a record is used.
QString compose_stamp(const add_text_settings& s, const stamp_page& page, std::size_t& next_record);

/// The number as stamped: Roman numerals, padded digits, or "n of total".
QString stamp_number(const add_text_settings& s, std::int64_t number, double total);

toolkit::write_result write_text(const add_text_settings& settings, engine::pdf_engine& pdf, const QString& input,
                                 const toolkit::reporter& report = {}, const QStringList& run_inputs = {});

} // namespace pagetools
