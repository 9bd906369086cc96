#include "imposition/common/chosen_plate.h"

#include "core/program_state.h"
#include "imposition/common/tool_form.h"

namespace imposition::form {

plate_items_applied chosen_plate::apply(const QString& name, const QString& shown, Qt::CaseSensitivity cs)
{
    const auto setting = find_preset(core::plate_names, core::plate_settings, name, cs);
    if (!setting)
        return {};
    plate_values plate = now();
    const plate_items_applied applied = apply_plate_items(plate, *setting, shown, cs);
    if (!applied.lengths)
        return applied;
    values = plate;
    unit = core::pref_unit;
    return applied;
}

plate_values chosen_plate::now() const
{
    plate_values p = values;
    for (double* v : {&p.pl_x, &p.pl_y, &p.pl_o, &p.pl_g})
        *v = plate_length_now(*v, unit);
    return p;
}

} // namespace imposition::form
