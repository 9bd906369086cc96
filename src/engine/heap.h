#pragma once
// The process's heap: how much of what it frees the allocator keeps for the next
// allocation, and handing the rest back to the system.

namespace engine {

/// Sets the allocator's policy for the whole process; only the first call does anything.
/// A program with an engine sets it when it starts, before any other thread has allocated
/// (every thread then allocates from the one heap), and every engine calls it when it is
/// made. After it the policy's limit on arenas can no longer be changed.
void set_heap_policy();

/// Hands the heap's free memory back to the system (what is in use stays as it is).
void hand_back_free_heap();

} // namespace engine
