#include "engine/heap.h"

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(VEXA_HEAP_JEMALLOC)
#include <jemalloc/jemalloc.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(VEXA_HEAP_JEMALLOC)
// The programs allocate through jemalloc, which reads its options from this variable when
// it starts. One arena for every thread (each thread keeps a cache of small blocks of its
// own in front of it): the main thread does nearly all of a page tool's allocation, and
// with an arena per core the worker threads' few blocks would each keep pages of their own
// arena resident. What is freed goes back to the system ten seconds after, and at once when
// a hot-folder file is done (hand_back_free_heap).
extern "C" {
const char* malloc_conf = "narenas:1";
}
#endif

namespace engine {

#if defined(VEXA_HEAP_JEMALLOC)

// Glibc's policy is for glibc's arenas; jemalloc has its options from malloc_conf.
void set_heap_policy() {}
void make_shared_arena() {}

void hand_back_free_heap()
{
    static_assert(MALLCTL_ARENAS_ALL == 4096, "the name below is that of every arena");
    mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
}

#else

// Writing compresses each page's content through zlib, whose working memory (about 270 KB
// a stream) is allocated and freed again stream after stream. With glibc's default the
// freed top of the heap goes back to the system every time and returns as fresh pages,
// one page fault per 4 KB: on a 2000-sheet imposition that was as much time as the rest
// of the run. Free heap is kept up to 32 MiB instead; what stays in use is the same.
// Setting that also ends glibc's own raising of the size from which a block gets a mapping
// of its own (128 KiB), so blocks of a few megabytes (a photo's JPEG, the writer's buffer of
// each image stream) came as fresh pages each time and were unmapped again, stopping every
// thread of the process for the unmapping; they come from the kept heap as well.
//
// Those 32 MiB are kept per arena, and glibc gives threads that allocate at the same time
// arenas of their own, up to eight per core. Handing the free heap back (malloc_trim)
// releases the free blocks of every arena, but the free top of an arena other than the
// main one only when it passes those 32 MiB. So each arena the workers of a run had used
// (the engine's, a run's, the viewer's) kept up to 32 MiB resident, and hot folders left
// running overnight grew by some 40 MiB every hundred files although what was in use did
// not. With two arenas (the main one and one that every other thread shares) at most one
// such top is kept. The threads that allocate most (the album's photo workers, the
// renderers) allocate few and large blocks, or their small ones from their thread's cache,
// so sharing an arena costs them no time that could be measured. glibc fixes the number of
// arenas when its ninth is made: this runs first.
void set_heap_policy()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
        mallopt(M_ARENA_MAX, 2);
    });
#endif
}

// glibc grows an arena other than the main one a page at a time, one mprotect each: some
// 2,000 of them while a 2000-page file was opened, its pages copied and the output written,
// on the threads that open and write. The arena those threads share is made here by a
// thread of its own, 16 MiB long from the start (address space only, until it is used);
// then glibc's own growth of 128 KiB ahead is set back, which is also what the arena keeps
// of its free top when it is trimmed. The policy allows no arena after this one, so the
// threads that come later share it (or the main one), as before.
void make_shared_arena()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        set_heap_policy();
        mallopt(M_TOP_PAD, 16 * 1024 * 1024);
        try {
            std::thread([] {
                void* volatile block = std::malloc(1);
                std::free(block);
            }).join();
        } catch (const std::system_error&) {
            // No thread to be had: the arena is made by the first worker, as glibc makes it.
        }
        mallopt(M_TOP_PAD, 128 * 1024);
    });
#endif
}

void hand_back_free_heap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

#endif

} // namespace engine
