// The n-up window's controls copied into the settings its writers take.
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "imposition/common/tool_form.h"
#include "imposition/nup/ups_window.h"

namespace imposition {

nup_settings ups::settings() const
{
    nup_settings s;
    s.unit = core::pref_unit;
    s.tolerance = core::tolerance;
    if (!core::default_font.isEmpty())
        s.default_font = core::default_font;
    toolkit::read_controls(*this, nup_table(), s, s.unit);

    // The plate was read in the unit of its moment; the writer reads it in today's.
    const plate_values plate = plate_.now();
    s.pl_x = plate.pl_x;
    s.pl_y = plate.pl_y;
    s.pl_o = plate.pl_o;
    s.pl_g = plate.pl_g;
    return s;
}

} // namespace imposition
