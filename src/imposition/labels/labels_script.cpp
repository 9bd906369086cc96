// The script step of the label tool: "labels", the window's settings in the order of
// labels_table() (lengths with their unit), then "repeat" and "rotate", the rows'
// Repeat and Rotate cells joined by "#". A replay takes the step's input files as the
// rows, in order, each with the Repeat and Rotate recorded at its place ("1" and
// upright past the recorded rows).
#include "core/program_state.h"
#include "imposition/labels/labels_window.h"

namespace imposition {

void labels::write_record(toolkit::script_record& record) const
{
    const toolkit::script_record settings = toolkit::record_from_controls(*this, labels_table(), core::pref_unit);
    for (const toolkit::record_item& item : settings.items())
        record.add(item.key, item.value);
    QStringList repeats, turns;
    for (int r = 0; r < file_list()->row_count(); ++r) {
        repeats << file_list()->cell(r, repeat_column);
        turns << file_list()->cell(r, rotate_column);
    }
    record.add("repeat", repeats.join('#'));
    record.add("rotate", turns.join('#'));
}

void labels::read_record(const toolkit::script_record& record)
{
    QStringList repeats, turns;
    for (const toolkit::record_item& item : record.items()) {
        if (item.key.compare("repeat", Qt::CaseInsensitive) == 0)
            repeats = item.value.split('#');
        else if (item.key.compare("rotate", Qt::CaseInsensitive) == 0)
            turns = item.value.split('#');
        else
            toolkit::apply_item(*this, labels_table(), item);
    }
    file_list()->delete_all_rows();
    add_rows(core::input_files, true);
    for (int r = 0; r < file_list()->row_count(); ++r) {
        file_list()->set_cell(r, repeat_column, r < repeats.size() ? repeats[r] : QString("1"));
        file_list()->set_cell(r, rotate_column, r < turns.size() ? turns[r] : QString());
        show_row_size(r);
    }
    refresh_total_width();
}

} // namespace imposition
