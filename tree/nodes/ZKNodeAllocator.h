#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "tree/nodes/ZKNodeLinkLog.h"

// The pool of a tree's node records. Records come in blocks of at least 4095, so that loading or
// pasting thousands of objects costs a few large allocations; freed records are reused before a
// new block is made, and blocks stay until the allocator is destroyed (or OptimizeMemory is
// called). A record is live while its first field (the node's allocator) is not null; free
// records are zeroed and chained through their next-brother slot.
//
// A block comes zeroed from the system and is not written when it is added: a free record's slot
// holds the distance to its successor beyond the record that follows it, so that a zeroed record
// is chained to the next one. A tree that holds a few nodes (a library, a pasteboard) then costs
// neither the zeroing of thousands of records nor the memory pages that nothing touches.
//
// Destroying the allocator frees every block; nodes still live are not destroyed (their owner
// deletes them first).
//
// As the tree's own, the allocator also keeps the log of the changes of its nodes' children
// (ZKNodeLinkLog), which every node reaches through its allocator.
class ZKNodeAllocator {
public:
    ZKNodeAllocator();
    ~ZKNodeAllocator();
    ZKNodeAllocator(const ZKNodeAllocator&) = delete;
    ZKNodeAllocator& operator=(const ZKNodeAllocator&) = delete;

    // A zeroed record for one node: the first free one, after ExpandMemory(1) when none is free.
    void* AllocateNodeMemory();
    // Zeroes the record and puts it first on the free list; null is ignored.
    void FreeNodeMemory(void* record);
    // n = 0 does nothing; otherwise adds a block of (n OR 0xFFF) zeroed records (4095 for any n
    // up to 4095, 8191 up to 8191, …) chained in order in front of the free list.
    void ExpandMemory(unsigned int n);
    // Frees every block without a live record, then rebuilds the free list in block and record
    // order.
    void OptimizeMemory();
    // The number of live records in all blocks.
    unsigned int CountAllocatedNodes() const;
    // The number of records in all blocks, live or free.
    unsigned int CountRecords() const;

    // The log of the changes of the children of this allocator's nodes.
    ZKNodeLinkLog& LinkLog() { return fLinkLog; }
    const ZKNodeLinkLog& LinkLog() const { return fLinkLog; }

private:
    struct Record;
    struct FreeRecords {
        void operator()(Record* records) const;
    };
    struct Block {
        std::unique_ptr<Record[], FreeRecords> records;
        unsigned int count = 0;
    };

    static bool IsLive(const Record& record);
    static Record* NextFree(const Record& record);
    static void SetNextFree(Record* record, Record* next);

    Record* fFree = nullptr;
    std::vector<Block> fBlocks;
    ZKNodeLinkLog fLinkLog;
};
