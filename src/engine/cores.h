#pragma once
// How many CPUs the program may use: those of its affinity mask (a container, `taskset` or
// a batch system may give it fewer than the machine has), not the machine's count.

namespace engine {

/// The CPUs the calling thread may run on, at least 1. Read again on every call.
int usable_cores();

} // namespace engine
