#pragma once
// The plate an imposition form has chosen from the program's plate presets: its four
// lengths as read, in the unit in force when it was chosen, so that a later change of
// unit does not change the plate.
#include <QString>

#include "imposition/nup/nup_presets.h"

namespace imposition::form {

struct chosen_plate {
    plate_values values; // in `unit`
    QString unit;

    /// Reads the plate preset `name` in today's unit; false, and nothing changed, when
    /// the program's lists hold no such preset.
    bool choose(const QString& name);
    /// The plate's lengths in today's unit (the caption as it was read).
    plate_values now() const;
};

} // namespace imposition::form
