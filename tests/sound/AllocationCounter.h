#pragma once

#include <cstdint>

// Counts the heap calls (malloc, calloc, realloc, free, and every form of operator new and delete)
// and the lock calls (pthread_mutex_lock, pthread_cond_wait, which std::mutex reaches inline) that
// the calling thread makes while a counter lives: what a real-time path must never do. Calls of
// other threads are never counted. It works under every sanitizer: the C calls of the program's
// own objects and static libraries are wrapped at link time (-Wl,--wrap, which linking the
// zono_allocation_counter library adds) and operator new and delete are replaced by forms that
// call them. Counters do not nest.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // The heap calls seen so far: allocations and releases alike.
    uint64_t Count() const;
    // The lock and wait calls seen so far.
    uint64_t LockCount() const;
};
