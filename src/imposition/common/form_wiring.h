#pragma once
// Wiring the imposition forms share: their length fields and colour menus given their
// classes' behaviour, the "Job" and "Plate" labels with the saved-description buttons,
// and the action button that takes files only when the form may run.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>

#include "core/color_pickers.h"
#include "core/length_fields.h"
#include "imposition/common/description_panel.h"
#include "toolkit/settings_table.h"
#include "toolkit/tool_window.h"

namespace imposition::form {

/// Every length field of the table becomes a `measure` field (`measure_n` for a signed
/// length, but for the signed lengths named in `plain`, whose sign the run keeps while the
/// field itself edits as a `measure`), and "cut_color_picker" and "job_color_picker"
/// colour menus. Done before any handler of the window is hooked, so that filling them
/// runs none.
template <class S>
void attach_field_classes(ui::window& window, const toolkit::settings_table<S>& table,
                          std::initializer_list<const char*> plain = {})
{
    for (const toolkit::setting<S>& row : table) {
        if (!toolkit::recorded_with_unit(row.kind))
            continue;
        const bool plain_field = std::any_of(plain.begin(), plain.end(), [&](const char* name) {
            return QLatin1String(row.control) == QLatin1String(name);
        });
        if (row.kind == toolkit::setting_kind::signed_length && !plain_field)
            core::measure_n::attach(window.text_field(row.control));
        else
            core::measure::attach(window.text_field(row.control));
    }
    core::color_picker::attach(window.popup("cut_color_picker"));
    core::color_picker::attach(window.popup("job_color_picker"));
}

/// The descriptions of "job_desc" and "plate_desc": the window's own handlers of
/// "PushButton6" (save), "PushButton7" (load) and the description labels answer
/// through the panel. A plate counts as chosen while "plate_names" does not read
/// "None" (compared by `cs`).
std::unique_ptr<description_panel> make_descriptions(ui::window& window,
                                                     Qt::CaseSensitivity cs = Qt::CaseInsensitive);

} // namespace imposition::form
