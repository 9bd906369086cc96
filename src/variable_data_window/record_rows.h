#pragma once
// Which records the data tab's grid shows: the "Rows" field read as a page list over the
// records ("1-", "All", "Odd", "5-10", "3,1,3"), in its order and with its repeats.
#include <QString>
#include <vector>

namespace vd {

/// The record numbers (from 1) that `rows` selects among `count` records; numbers outside
/// 1..count are passed over. An empty text or "All" selects every record.
std::vector<int> selected_records(const QString& rows, int count);

/// "1-" and the record count, as the field shows every record; empty with no records.
QString all_records_text(int count);

} // namespace vd
