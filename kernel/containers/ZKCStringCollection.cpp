/*
 * Packs strings into one block in two passes, first computing offsets and the total size, then
 * copying the bytes. The optional index is filled last because its keys are pointers into that
 * block.
 */
#include "kernel/containers/ZKCStringCollection.h"

#include <cstring>

void ZKCStringCollection::Setup(const ZKStringArray& strings, bool withIndex) {
    Clear();
    size_t size = 0;
    fOffsets.reserve(strings.size());
    for (const ZKString& s : strings) {
        fOffsets.push_back(static_cast<uint32_t>(size));
        // Length 7 takes 8 bytes and length 8 takes 16, so a terminating zero always fits.
        size += (s.Length() + 8u) & ~size_t{7};  // L + 1 rounded up to a multiple of 8
    }
    // The zero fill supplies terminators and padding; the block must not be reallocated once the
    // index points into it.
    fBlock.assign(size, '\0');
    for (size_t i = 0; i < strings.size(); ++i) {
        std::memcpy(fBlock.data() + fOffsets[i], strings[i].data(), strings[i].Length());
    }
    if (!withIndex) return;
    fHasIndex = true;
    for (size_t i = 0; i < strings.size(); ++i) {
        fIndex.LowAddOrReplacePair(fBlock.data() + fOffsets[i], static_cast<uint32_t>(i), true);
    }
}

void ZKCStringCollection::Clear() {
    // Swapping with a temporary gives the memory back, which clear() would not.
    std::vector<char>().swap(fBlock);
    ZTArray<uint32_t>().swap(fOffsets);
    fIndex.Free();
    fHasIndex = false;
}

const char* ZKCStringCollection::GetStringAtIndex(unsigned int i) const {
    return i < fOffsets.size() ? fBlock.data() + fOffsets[i] : nullptr;
}

bool ZKCStringCollection::GetIndexOfString(const char* text, unsigned int* index) const {
    const uint32_t* found = nullptr;
    if (fHasIndex && text != nullptr && text[0] != '\0') found = fIndex.LowFindPair(text);
    if (index != nullptr) *index = found != nullptr ? *found : kZKNotFound;
    return found != nullptr;
}
