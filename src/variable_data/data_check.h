#pragma once
// The check made before a run: do the fields' texts refer to data fields?
#include <QString>
#include <QStringList>

namespace vd {

class name_map;

inline constexpr const char* data_question = "Data file not selected. Proceed ?";

struct data_check_result {
    /// The texts name something that only a data file can give (never with an empty
    /// marker: no text can then hold a reference).
    bool refers_to_data = false;
};

/// Looks through the Text cells of the field rows for references that are neither
/// system variables nor konstants. The caller asks data_question when the result
/// refers to data and no data file is chosen.
data_check_result check_data(const QStringList& texts, const QString& v_start, const QString& v_end,
                             const name_map& konstant);

/// The system variable names a field text may use between markers.
const QStringList& system_variable_names();

} // namespace vd
