// heap_workers [--many-arenas | --shared-arena | --allocator]
//
// A process under the engine's heap policy that does to the heap what hot folders
// running file after file do: for each file, eight worker threads at once each allocate
// 24 MiB in blocks of 1 to 3 MiB, write them and free them again; when the file is done
// the free heap is handed back, as the hot folders do. Prints "grown: N", how many MiB
// the resident memory grew from before the first file to after the last.
//
// With --many-arenas the limit on the allocator's arenas is lifted again (to glibc's own
// eight per core), which shows what the policy keeps from happening.
//
// With --shared-arena it makes the arena the threads share as a program's start does and
// prints "room: N", how many MiB the heap holds (in use or free) before anything is asked of
// it, and after a worker has filled and freed 12 MiB in small blocks in it.
//
// Built as heap_workers_jemalloc, it runs under the allocator the programs are built with;
// --allocator then prints "allocator: M N A": how many bytes jemalloc counted for this
// thread for a block of 1 MiB from malloc (M) and one from operator new (N), each 0 when
// another allocator gave it, and how many arenas it was started with (A).
//
// Built without the sanitizers: their allocator is not glibc's and has no arenas.
#include "engine/heap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#if defined(VEXA_HEAP_JEMALLOC)
#include <jemalloc/jemalloc.h>
#endif

namespace {

constexpr int files = 6;
constexpr int workers = 8;
constexpr std::size_t mib = 1024 * 1024;

long resident_mib()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE) / long(mib);
}

// One worker's share of a file: 24 MiB in blocks of 1, 2 and 3 MiB, held until every
// worker of the file holds its own (so they all allocate at the same time), written, and
// freed last block first.
void work(std::latch& all_hold)
{
    std::vector<char*> blocks;
    std::size_t held = 0;
    for (std::size_t size = 1; held < 24 * mib; size = size % 3 + 1) {
        char* block = static_cast<char*>(std::malloc(size * mib));
        if (block == nullptr)
            std::abort();
        std::memset(block, int(size), size * mib);
        blocks.push_back(block);
        held += size * mib;
    }
    all_hold.arrive_and_wait();
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        std::free(*it);
}

// 12 MiB in blocks of a few hundred bytes, as qpdf's objects are, written and freed.
void small_blocks()
{
    std::vector<char*> blocks;
    for (std::size_t held = 0; held < 12 * mib; held += 384) {
        char* block = static_cast<char*>(std::malloc(384));
        if (block == nullptr)
            std::abort();
        std::memset(block, 1, 384);
        blocks.push_back(block);
    }
    for (char* block : blocks)
        std::free(block);
}

#if defined(VEXA_HEAP_JEMALLOC)
std::uint64_t allocated_here()
{
    std::uint64_t bytes = 0;
    std::size_t size = sizeof bytes;
    return mallctl("thread.allocated", &bytes, &size, nullptr, 0) == 0 ? bytes : 0;
}

// What jemalloc counted for a block of 1 MiB that `make` gave (freed again by `drop`).
template <typename Make, typename Drop>
std::uint64_t counted(Make make, Drop drop)
{
    const std::uint64_t before = allocated_here();
    char* volatile block = make();
    block[0] = 1;
    const std::uint64_t after = allocated_here();
    drop(block);
    return after - before;
}

int report_allocator()
{
    const std::uint64_t by_malloc = counted([] { return static_cast<char*>(std::malloc(mib)); },
                                            [](char* b) { std::free(b); });
    const std::uint64_t by_new = counted([] { return new char[mib]; }, [](char* b) { delete[] b; });
    unsigned arenas = 0;
    std::size_t size = sizeof arenas;
    if (mallctl("opt.narenas", &arenas, &size, nullptr, 0) != 0)
        arenas = 0;
    std::printf("allocator: %llu %llu %u\n", static_cast<unsigned long long>(by_malloc),
                static_cast<unsigned long long>(by_new), arenas);
    return 0;
}
#endif

} // namespace

int main(int argc, char** argv)
{
#if defined(VEXA_HEAP_JEMALLOC)
    if (argc > 1 && std::strcmp(argv[1], "--allocator") == 0)
        return report_allocator();
#endif
    if (argc > 1 && std::strcmp(argv[1], "--shared-arena") == 0) {
        engine::make_shared_arena();
        const std::size_t at_start = mallinfo2().arena / mib;
        std::thread(small_blocks).join();
        std::printf("room: %zu %zu\n", at_start, mallinfo2().arena / mib);
        return 0;
    }
    engine::set_heap_policy();
    if (argc > 1 && std::strcmp(argv[1], "--many-arenas") == 0)
        mallopt(M_ARENA_MAX, 8 * int(std::thread::hardware_concurrency()));
    engine::hand_back_free_heap();
    const long before = resident_mib();
    for (int file = 0; file < files; ++file) {
        std::latch all_hold(workers);
        std::vector<std::thread> threads;
        for (int i = 0; i < workers; ++i)
            threads.emplace_back(work, std::ref(all_hold));
        for (std::thread& t : threads)
            t.join();
        engine::hand_back_free_heap();
    }
    std::printf("grown: %ld\n", resident_mib() - before);
    return 0;
}
