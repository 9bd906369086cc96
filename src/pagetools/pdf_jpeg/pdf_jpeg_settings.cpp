#include "pagetools/pdf_jpeg/pdf_jpeg_settings.h"

namespace pagetools {

// The folder choice is recorded as the chosen button's index ("folder_choice~1"), which
// no kind of the table writes; the window records and reads it itself.
const toolkit::settings_table<pdf_jpeg_settings>& pdf_jpeg_table()
{
    using k = toolkit::setting_kind;
    using s = pdf_jpeg_settings;
    static const toolkit::settings_table<s> table = {
        {"pg_no", "pg_no", k::text, &s::pg_no},
        {"jpeg_res", "jpeg_res", k::number_or_zero, &s::jpeg_res},
        {"cspace", "cspace", k::menu_row, toolkit::choice<&s::cspace>()},
    };
    return table;
}

void pdf_jpeg_from_record(const toolkit::script_record& record, pdf_jpeg_settings& s)
{
    // A colour-space row the menu does not have keeps the one set before.
    const jpeg_colour colour = s.cspace;
    toolkit::settings_from_record(pdf_jpeg_table(), record, s, QString());
    if (static_cast<int>(s.cspace) < 0 || static_cast<int>(s.cspace) > 2)
        s.cspace = colour;
    for (const toolkit::record_item& item : record.items()) {
        if (item.key.compare("folder_choice", Qt::CaseInsensitive) != 0)
            continue;
        // A choice the window has no button for leaves the one it had.
        const int choice = toolkit::parse_row(item.value);
        if (choice >= 0 && choice <= 2)
            s.folder_choice = static_cast<jpeg_folder>(choice);
    }
}

toolkit::script_record pdf_jpeg_record(const pdf_jpeg_settings& s)
{
    toolkit::script_record record = toolkit::record_from_settings(pdf_jpeg_table(), s, QString());
    record.add("folder_choice", static_cast<int>(s.folder_choice));
    return record;
}

} // namespace pagetools
