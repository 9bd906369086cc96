#pragma once
// The process's heap: how much of what it frees the allocator keeps for the next
// allocation, and handing the rest back to the system. The programs allocate through
// jemalloc (configured in heap.cpp); builds without it (the sanitizers') through glibc,
// whose policy the first two functions set.

namespace engine {

/// Sets the allocator's policy for the whole process; only the first call does anything.
/// Every engine calls it when it is made, so it is in place before any worker thread.
void set_heap_policy();

/// Sets the policy and makes the arena that every thread but the main one shares, with room
/// to grow into; only the first call does anything. The engine calls it when the program
/// starts, before any other thread has allocated (an arena made earlier grows as glibc grows
/// it). After it the policy's limit on arenas can no longer be changed.
void make_shared_arena();

/// Hands the heap's free memory back to the system (what is in use stays as it is).
void hand_back_free_heap();

} // namespace engine
