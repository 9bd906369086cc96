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

    /// Applies the plate preset `name` onto the plate chosen before, in today's unit:
    /// only its lines that name `shown` (the row the plate menu shows) count, a length they
    /// do not give keeps its value, and the caption changes only with a height. Nothing
    /// changes when the lists hold no such preset or its lines give no length. With
    /// `Qt::CaseSensitive` the preset's name, its lines' names and its keys match exactly.
    plate_items_applied apply(const QString& name, const QString& shown, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
    /// The plate's lengths in today's unit (the caption as it was read).
    plate_values now() const;
};

} // namespace imposition::form
