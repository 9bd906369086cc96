// The script step of the Combine PDF tool: "combine", its options and, when files of
// the list were marked constant, the list itself.
#include <QFileInfo>

#include "core/program_state.h"
#include "pagetools/combine/combine_window.h"

namespace pagetools {

void combine::write_record(toolkit::script_record& record) const
{
    const toolkit::script_record options = toolkit::record_from_controls(*this, combine_table(), core::pref_unit);
    for (const toolkit::record_item& item : options.items()) {
        record.add(item.key, item.value);
        // The list follows the sort box: constant files by name and path, "^^" where a
        // replay puts its next input file.
        if (item.key == "name_sort" && file_count > 0)
            record.add("file_list", file_names.join('@'));
    }
}

void combine::read_record(const toolkit::script_record& record)
{
    file_list()->delete_all_rows();
    const QStringList& inputs = core::input_files;
    qsizetype next = 0;
    for (const toolkit::record_item& item : record.items()) {
        if (item.key.compare("file_list", Qt::CaseInsensitive) != 0) {
            toolkit::apply_item(*this, combine_table(), item);
            continue;
        }
        for (const QString& entry : item.value.split('@')) {
            const QString name = entry.section('^', 0, 0);
            if (!name.isEmpty())
                file_list()->add_row({name, entry.section('^', 1, 1)});
            else if (next < inputs.size())
                add_file(inputs[next++]); // a place with no input file left stays out
        }
    }
    while (next < inputs.size())
        add_file(inputs[next++]);
    if (name_sort()->value())
        file_list()->sortItems(0, Qt::AscendingOrder);
}

} // namespace pagetools
