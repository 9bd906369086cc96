#pragma once
// The Rotate or Flip Pages tool's settings: turn or mirror, by how much or along which
// axis, and the pages, listed once for its controls, its writers and its script step
// "rotate".
#include <QString>

#include "pagetools/common/page_choice.h"
#include "toolkit/settings_table.h"

namespace pagetools {

/// The `rotate_flip` buttons.
enum class rotate_mode : int { none = -1, rotate, flip };
/// The `hor_ver` buttons: mirror left to right, or top to bottom.
enum class flip_axis : int { none = -1, horizontal, vertical };
/// The rows of `rot`.
enum class turn : int { none = -1, by_90, by_180, by_270 };

/// The angle of a row of `rot` in degrees; 0 when none is chosen.
int turn_degrees(turn t);

/// The window's choices, as the writers read them.
struct rotate_settings {
    rotate_mode rotate_flip = rotate_mode::rotate;
    flip_axis hor_ver = flip_axis::horizontal;
    turn rot = turn::by_90;
    page_set sides = page_set::all; // landscape and portrait turn pages by their shown shape
    QString ex_pages{};             // the page list, used unless sides is all

    bool operator==(const rotate_settings&) const = default;
};

/// The tool's settings table, in the order of its record.
const toolkit::settings_table<rotate_settings>& rotate_table();

} // namespace pagetools
