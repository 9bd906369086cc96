// The engine's heap policy: what worker threads freed is handed back to the system when a
// hot-folder file is done, in whichever of the allocator's arenas it was. The work is done
// in a child process built without the sanitizers (their allocator is not glibc's).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// How many MiB the child's resident memory grew over its files; -1 when it did not say.
long grown_mib(const std::string& arguments, const char* program = HEAP_WORKERS)
{
    const std::string command = std::string(program) + " " + arguments;
    std::FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr)
        return -1;
    long grown = -1;
    if (std::fscanf(child, "grown: %ld", &grown) != 1)
        grown = -1;
    return ::pclose(child) == 0 ? grown : -1;
}

} // namespace

// The arena that every thread but the main one shares is there from the start with room to
// grow into (glibc grows such an arena a page at a time, a system call each), and the
// threads' small blocks fit in it.
TEST(EngineHeap, TheSharedArenaHasRoomFromTheStart)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the policy is glibc's allocator's";
#endif
    std::FILE* child = ::popen((std::string(HEAP_WORKERS) + " --shared-arena").c_str(), "r");
    ASSERT_NE(child, nullptr);
    long at_start = -1, after = -1;
    const bool read = std::fscanf(child, "room: %ld %ld", &at_start, &after) == 2;
    ASSERT_EQ(::pclose(child), 0);
    ASSERT_TRUE(read);
    EXPECT_GE(at_start, 16) << "MiB the heap holds before anything is asked of it";
    EXPECT_LT(after, at_start + 8) << "12 MiB of small blocks grew the heap past the room made for them";
}

TEST(EngineHeap, WhatWorkerThreadsFreedIsHandedBackAfterEachFile)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the policy is glibc's allocator's";
#endif
    // Eight workers at a time each free 24 MiB: without the limit on arenas each keeps
    // its own 24 MiB free top, resident, after every hand-back.
    const long many_arenas = grown_mib("--many-arenas");
    ASSERT_GE(many_arenas, 0);
    EXPECT_GT(many_arenas, 120) << "the work no longer shows what the policy is for";
    const long policy = grown_mib("");
    ASSERT_GE(policy, 0);
    EXPECT_LT(policy, 48) << "MiB kept resident after the files were done";
}

#if defined(HEAP_WORKERS_JEMALLOC)
// The programs are built to allocate through jemalloc: every library's malloc and operator
// new must reach it (a block from the C library's allocator freed by jemalloc, or the other
// way round, corrupts the heap), with the one arena it is configured for.
TEST(EngineHeap, TheProgramsAllocateThroughJemallocWithOneArena)
{
    std::FILE* child = ::popen((std::string(HEAP_WORKERS_JEMALLOC) + " --allocator").c_str(), "r");
    ASSERT_NE(child, nullptr);
    unsigned long long by_malloc = 0, by_new = 0;
    unsigned arenas = 0;
    const bool read = std::fscanf(child, "allocator: %llu %llu %u", &by_malloc, &by_new, &arenas) == 3;
    ASSERT_EQ(::pclose(child), 0);
    ASSERT_TRUE(read);
    EXPECT_GE(by_malloc, 1024u * 1024u) << "malloc did not reach jemalloc";
    EXPECT_GE(by_new, 1024u * 1024u) << "operator new did not reach jemalloc";
    EXPECT_EQ(arenas, 1u);
}

TEST(EngineHeap, UnderJemallocWhatWorkerThreadsFreedIsHandedBackAfterEachFile)
{
    const long grown = grown_mib("", HEAP_WORKERS_JEMALLOC);
    ASSERT_GE(grown, 0);
    EXPECT_LT(grown, 48) << "MiB kept resident after the files were done";
}
#endif
