#include "engine/heap.h"

#include <cstdlib>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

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
// not. Every thread allocates from the one main arena: what the hand-back releases is all
// that is free, and what one thread frees the next can use. With a second arena that the
// other threads shared, a document opened and written on the engine's threads and built
// on the user-interface thread came from two heaps, neither of which could use what the
// other had free: a page tool's step on 2000 pages held 1-3 MiB more at its peak. The
// threads that allocate most (the album's photo workers, the renderers) allocate few and
// large blocks, or their small ones from their thread's cache, so sharing the arena costs
// them no time that could be measured. glibc reads the limit when a thread first needs an
// arena of its own: this runs before any other thread allocates.
void set_heap_policy()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
        mallopt(M_ARENA_MAX, 1);
    });
#endif
}

void hand_back_free_heap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace engine
