#pragma once
// The program's random-number source as the tools reach it.
#include "core/program_state.h"

#include <cstdint>

namespace core {

/// The application object's `randomizer`, made first when the application has not been
/// opened (a tool used on its own).
random_source& program_randomizer();

/// A seed for a generator of its own (a background run's), drawn from `from`.
std::uint64_t next_seed(random_source& from);

} // namespace core
