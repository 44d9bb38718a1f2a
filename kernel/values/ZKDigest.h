#pragma once

#include <cstddef>
#include <cstdint>

// A 64-bit digest of bytes, to tell whether two runs of bytes are the same without keeping a copy
// of one of them: the same bytes always give the same digest; different bytes give another but
// for a chance of one in 2^64. It is XXH64 with seed 0, a well-known hash that runs at the speed
// of memory, so that a file of a few hundred megabytes is digested in a fraction of a second. Not
// for secrets: it resists chance, not someone who makes two files collide on purpose.
//
// The bytes are given in pieces of any size: the digest does not depend on how they were cut.
class ZKDigest {
public:
    ZKDigest();

    // Adds the n bytes at data (null only for n = 0) after those added so far.
    void Add(const void* data, size_t n);
    // The digest of every byte added so far; more may be added afterwards.
    uint64_t Value() const;

    // The digest of the n bytes at data, in one step.
    static uint64_t Of(const void* data, size_t n);

private:
    // The bytes are taken 32 at a time into four lanes; a stripe not yet whole waits here.
    static constexpr size_t kStripe = 32;
    uint64_t fLanes[4];
    unsigned char fPending[kStripe];
    size_t fPendingSize = 0;
    uint64_t fTotal = 0;
};
