/*
 * Rewrites field texts when the window's unit changes.
 */
#include "imposition/nup/nup_units.h"

#include "core/length_fields.h"
#include "core/units.h"
#include "toolkit/settings_table.h"

namespace imposition {

QString length_in_new_unit(const QString& text, const QString& old_unit)
{
    return core::convert_typed_length(text + old_unit);
}

QString number_in_new_unit(const QString& text, const QString& old_unit)
{
    const QString suffixed = toolkit::recorded_length(text, old_unit);
    // An unchanged text means no unit was added, so a word such as "Auto" skips the conversion.
    return suffixed == text ? text : core::convert_typed_length(suffixed);
}

} // namespace imposition
