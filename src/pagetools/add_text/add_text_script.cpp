// The script step of the Add Text tool: "add_text" and its items.
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "pagetools/add_text/add_text_window.h"
#include "ui/controls.h"

#include <algorithm>
#include <ranges>

namespace pagetools {

void add_text::write_record(toolkit::script_record& record) const
{
    // Lengths with their unit ("20.00mm"), so a replay under any unit reads the same.
    record = toolkit::record_from_controls(*this, add_text_table(), core::pref_unit);
    // The data file's records go with the step (one line each, fields split at tabs), so
    // a replay stamps the same fields; the items after them are the older record's.
    if (!filedata.empty()) {
        QStringList lines;
        for (const QStringList& fields : filedata)
            lines << fields.join(u'\t');
        record.add("filedata", lines.join(u'\n'));
    }
}

void add_text::read_record(const toolkit::script_record& record)
{
    // Items apply in the order they stand, each control's handler running as for a
    // user's change, so a later item overrides what an earlier one's handler wrote.
    for (const toolkit::record_item& item : record.items()) {
        const bool font = item.key.compare("font_name", Qt::CaseInsensitive) == 0;
        if ((font || item.key.compare("font_type", Qt::CaseInsensitive) == 0) && !toolkit::parse_number(item.value)) {
            // The family and the style are recorded by their names, so a replay on a
            // machine whose font list differs still finds them; a row number (older
            // steps) is applied as a row.
            ui::popup_menu* menu = font ? font_name() : font_type();
            const int row = menu->findText(item.value, Qt::MatchFixedString);
            if (row >= 0)
                menu->set_list_index(row);
            continue;
        }
        if (item.key.compare("filedata", Qt::CaseInsensitive) == 0) {
            std::vector<QStringList> records;
            if (!item.value.isEmpty())
                for (const QString& line : item.value.split(u'\n'))
                    records.push_back(line.split(u'\t'));
            take_records(std::move(records));
            continue;
        }
        if (item.key.compare("gradient_box", Qt::CaseInsensitive) == 0) {
            // The stops are appended to those the list holds (none as the window opens):
            // a second item adds its own, an empty one none.
            const QString held = text_stops_text(gradient().stops());
            if (!held.isEmpty() && !item.value.isEmpty())
                toolkit::apply_item(*this, add_text_table(), {item.key, held + u'^' + item.value});
            else if (held.isEmpty())
                toolkit::apply_item(*this, add_text_table(), item);
            continue;
        }
        toolkit::apply_item(*this, add_text_table(), item);
        // Clearing the chosen page button is a change of the page choice too: with none
        // left chosen, the page controls follow.
        if (item.key.compare("odd_even", Qt::CaseInsensitive) == 0 &&
            std::ranges::none_of(std::views::iota(0, 4), [this](int i) { return odd_even(i)->value(); }))
            odd_even_Action();
    }
}

} // namespace pagetools
