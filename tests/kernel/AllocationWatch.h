#pragma once

#include <cstddef>

// The heap blocks that the calling thread allocates while a watch lives, seen through the
// sanitizers' allocation hook. A build without a sanitizer has no hook: Available() is then false
// and nothing is seen. Watches do not nest.
class AllocationWatch {
public:
    AllocationWatch();
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    static bool Available();
    // The sum of the sizes of the blocks allocated so far, freed or not.
    size_t TotalBytes() const;
};
