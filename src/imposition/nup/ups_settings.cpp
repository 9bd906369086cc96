// The n-up window's controls copied into the settings its writers take.
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "imposition/nup/nup_presets.h"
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
    const auto plate_length = [this](double v) { return plate_length_now(v, plate_unit_); };
    s.pl_x = plate_length(pl_x_);
    s.pl_y = plate_length(pl_y_);
    s.pl_o = plate_length(pl_o_);
    s.pl_g = plate_length(pl_g_);
    return s;
}

} // namespace imposition
