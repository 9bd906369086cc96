#pragma once
// The most heap a piece of work holds at once, above what was held when it began: counted
// from the sanitizers' allocator hooks (every block asked for and given back, on any
// thread), so only in the sanitizer build; elsewhere nothing is counted.
#include <cstddef>

namespace vd_test {

/// True where this build counts the heap (the sanitizer build).
bool heap_counted();

/// Counts from its making to its end; peak() is the most held above the start, in bytes,
/// and asked() every byte asked for meanwhile, given back or not.
class heap_peak {
public:
    heap_peak();
    ~heap_peak();
    heap_peak(const heap_peak&) = delete;
    heap_peak& operator=(const heap_peak&) = delete;
    long long peak() const;
    long long asked() const;
};

} // namespace vd_test
