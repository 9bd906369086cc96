// The engine's heap policy: what worker threads freed is handed back to the system when a
// hot-folder file is done, and used by the next thread that allocates. The work is done
// in a child process built without the sanitizers (their allocator is not glibc's).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The figure the child prints in `format` ("grown: %ld"); -1 when it did not say.
long child_figure(const std::string& arguments, const char* format)
{
    const std::string command = std::string(HEAP_WORKERS) + " " + arguments;
    std::FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr)
        return -1;
    long figure = -1;
    if (std::fscanf(child, format, &figure) != 1)
        figure = -1;
    return ::pclose(child) == 0 ? figure : -1;
}

// How many MiB the child's resident memory grew over its files.
long grown_mib(const std::string& arguments)
{
    return child_figure(arguments, "grown: %ld");
}

} // namespace

// Every thread allocates from the one heap: what a worker thread freed, the next thread
// that allocates uses, instead of its own heap growing beside the worker's.
TEST(EngineHeap, WhatAWorkerThreadFreedTheNextThreadUses)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the policy is glibc's allocator's";
#endif
    // A worker and then the main thread each fill 24 MiB and free it again.
    const long many_arenas = child_figure("--one-heap --many-arenas", "heap: %ld");
    ASSERT_GE(many_arenas, 0);
    EXPECT_GE(many_arenas, 44) << "the work no longer shows what the policy is for";
    const long policy = child_figure("--one-heap", "heap: %ld");
    ASSERT_GE(policy, 0);
    EXPECT_LT(policy, 34) << "MiB the heap holds after the two threads' work";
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
