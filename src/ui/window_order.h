#pragma once
// Which of the program's windows lies in front of which.
#include <vector>

namespace ui {

class window;

/// The shown windows from front to back: the one shown or brought to the front last
/// comes first.
std::vector<window*> windows_front_to_back();

} // namespace ui
