#pragma once

#include <cstdint>
#include <vector>

#include "kernel/containers/ZTFastMap.h"
#include "kernel/text/ZKStringArray.h"

// An array of strings packed into one block (each string followed by a 0 byte and padded with
// zeros to a multiple of 8), with an optional index from text to position. The index points into
// the block, so a collection cannot be copied; moving keeps the block where it is.
class ZKCStringCollection {
public:
    ZKCStringCollection() = default;
    ZKCStringCollection(const ZKStringArray& strings, bool withIndex) { Setup(strings, withIndex); }
    ZKCStringCollection(const ZKCStringCollection&) = delete;
    ZKCStringCollection& operator=(const ZKCStringCollection&) = delete;
    ZKCStringCollection(ZKCStringCollection&&) noexcept = default;
    ZKCStringCollection& operator=(ZKCStringCollection&&) noexcept = default;

    // Rebuilds the block and offsets; with withIndex also the index, in which a repeated string
    // maps to its last position.
    void Setup(const ZKStringArray& strings, bool withIndex);
    void Clear();

    // Zero-terminated string i inside the block; null when out of range.
    const char* GetStringAtIndex(unsigned int i) const;
    // False (and 0xFFFFFFFF) for null or empty text, or a collection built without index.
    bool GetIndexOfString(const char* text, unsigned int* index) const;

    unsigned int GetCount() const { return static_cast<unsigned int>(fOffsets.size()); }
    unsigned int GetBlockSize() const { return static_cast<unsigned int>(fBlock.size()); }
    const ZTArray<uint32_t>& GetOffsets() const { return fOffsets; }

private:
    std::vector<char> fBlock;
    ZTArray<uint32_t> fOffsets;
    ZTFastMap<const char*, uint32_t> fIndex;
    bool fHasIndex = false;
};
