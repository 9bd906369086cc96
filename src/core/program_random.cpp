/*
 * Lends out the application's one shared generator and draws from it seeds for separate
 * generators.
 */
#include "core/program_random.h"

#include <limits>

namespace core {

random_source& program_randomizer()
{
    App& a = app();
    if (!a.randomizer)
        a.Event_Open();
    return *a.randomizer;
}

std::uint64_t next_seed(random_source& from)
{
    // Stopping at the largest signed value keeps the cast exact.
    return static_cast<std::uint64_t>(from.in_range(0, std::numeric_limits<std::int64_t>::max()));
}

} // namespace core
