#include "engine/cores.h"

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <thread>

namespace engine {

int usable_cores()
{
    // A mask sized for many CPUs: a fixed cpu_set_t holds 1024, and the call fails on a
    // machine with more.
    for (std::size_t cpus = 1024; cpus <= (std::size_t{1} << 20); cpus *= 4) {
        cpu_set_t* mask = CPU_ALLOC(cpus);
        if (mask == nullptr)
            break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, mask);
        const bool read = sched_getaffinity(0, size, mask) == 0;
        const int count = read ? CPU_COUNT_S(size, mask) : 0;
        CPU_FREE(mask);
        if (read)
            return std::max(1, count);
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace engine
