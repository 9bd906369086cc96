#pragma once
// The length fields of a tool's window: every field its settings table records as a
// length gets the length field's behaviour (a text typed with a unit is converted into
// the window's unit), the signed ones keeping their sign. A window calls it in its
// wire(), before its own handlers are hooked, so that filling the fields runs none.
#include "core/length_fields.h"
#include "toolkit/settings_table.h"

#include <functional>

namespace toolkit {

template <class S>
void attach_length_fields(ui::window& w, const settings_table<S>& table,
                          const std::function<bool(const char* control)>& leave_out = {})
{
    for (const setting<S>& row : table) {
        if (row.read == reading::second || !recorded_with_unit(row.kind) || (leave_out && leave_out(row.control)))
            continue;
        if (row.kind == setting_kind::signed_length)
            core::measure_n::attach(w.text_field(row.control));
        else
            core::measure::attach(w.text_field(row.control));
    }
}

} // namespace toolkit
