/*
 * Measures the heap bytes allocated while a heap_peak lives, through hooks that AddressSanitizer's
 * allocator calls on malloc and free. The counters are shared by the whole process, so two
 * heap_peak objects must not overlap: the second would reset the first's figures, and the end of
 * either stops the count. In other builds no hook exists and the figures stay zero, so ask
 * heap_counted() before relying on them.
 */
#include "heap_peak.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers' allocator interface (its header is not installed with the compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace vd_test {

namespace {

std::atomic<bool> counting{false};
std::atomic<long long> held{0}, most{0}, total{0};

#if defined(__SANITIZE_ADDRESS__)
void on_malloc(const volatile void*, std::size_t size)
{
    if (!counting.load(std::memory_order_relaxed))
        return;
    total.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
    // fetch_add returns the value before the addition, so size is added again to get the new
    // total.
    const long long now = held.fetch_add(static_cast<long long>(size), std::memory_order_relaxed) +
                          static_cast<long long>(size);
    long long seen = most.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once this thread stores its figure or
    // another has stored one at least as high.
    while (now > seen && !most.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void on_free(const volatile void* p)
{
    // Blocks allocated before counting began are subtracted too, so held can drop below zero and
    // must be signed.
    if (counting.load(std::memory_order_relaxed) && p)
        held.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(p)), std::memory_order_relaxed);
}

// Installed once for the process; they count only while a heap_peak lives.
const bool hooks_installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
#endif

} // namespace

bool heap_counted()
{
#if defined(__SANITIZE_ADDRESS__)
    return hooks_installed;
#else
    return false;
#endif
}

heap_peak::heap_peak()
{
    // The counters are cleared before counting is switched on, so the hooks start from zero.
    held = 0;
    most = 0;
    total = 0;
    counting = true;
}

heap_peak::~heap_peak()
{
    counting = false;
}

long long heap_peak::peak() const
{
    return most.load();
}

long long heap_peak::asked() const
{
    return total.load();
}

} // namespace vd_test
