#include "imposition/common/chosen_plate.h"

#include "core/program_state.h"
#include "imposition/common/tool_form.h"

namespace imposition::form {

bool chosen_plate::choose(const QString& name)
{
    const std::optional<plate_values> plate = find_plate(name);
    if (!plate)
        return false;
    values = *plate;
    unit = core::pref_unit;
    return true;
}

plate_values chosen_plate::now() const
{
    plate_values p = values;
    for (double* v : {&p.pl_x, &p.pl_y, &p.pl_o, &p.pl_g})
        *v = plate_length_now(*v, unit);
    return p;
}

} // namespace imposition::form
