#pragma once
// Settings for the writers the fidelity tests run, made as a record sets them.
#include "toolkit/script_record.h"
#include "toolkit/settings_table.h"

#include <QString>

#include <filesystem>
#include <initializer_list>
#include <utility>

namespace fidelity_test {

inline QString q(const std::filesystem::path& p)
{
    return QString::fromStdString(p.string());
}

// Sets fields by record key from their texts, as a replayed record does, in `s.unit`.
template <class S>
void set_texts(const toolkit::settings_table<S>& table, S& s,
               std::initializer_list<std::pair<const char*, const char*>> items)
{
    toolkit::script_record record;
    for (const auto& [key, text] : items)
        record.add(key, QString(text));
    toolkit::settings_from_record(table, record, s, s.unit);
}

// Every sheet mark an imposition tool of the n-up family draws, in colours that show
// where they go: cut marks in registration colour, the sheet's outline, centre and side
// registration marks, a magenta job strip and a plate text.
template <class S>
void with_sheet_marks(S& s)
{
    s.cut_marks = true;
    s.cut_mark_color = "1 1 1 1";
    s.sheet_outline = s.sheet_centre = s.r_mark = true;
    s.job_color_picker = 1;
    s.job_color = "0 1 0 0";
    s.plate_desc = "plate";
}

} // namespace fidelity_test
