#include "kernel/memory/ZKMemoryBlock.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

const ZKMemoryBlock kZKNullMemoryBlock;

// A buffer shared by the blocks copied from one another. Its byte count is at least the length
// of every block that holds it.
struct ZKMemoryBlock::Storage {
    explicit Storage(size_t size) : bytes(size) {}
    Storage(const void* data, size_t size)
        : bytes(static_cast<const unsigned char*>(data),
                static_cast<const unsigned char*>(data) + size) {}

    // Acquire pairs with the release of every other holder's drop, so that their reads of the
    // bytes happen before this holder writes them.
    bool IsShared() const { return refs.load(std::memory_order_acquire) != 1; }
    void Retain() { refs.fetch_add(1, std::memory_order_relaxed); }
    // True when this was the last holder.
    bool Drop() { return refs.fetch_sub(1, std::memory_order_acq_rel) == 1; }

    std::atomic<unsigned int> refs{1};
    std::vector<unsigned char> bytes;
};

ZKMemoryBlock::ZKMemoryBlock(const ZKMemoryBlock& other) {
    Assign(other);
}

ZKMemoryBlock::ZKMemoryBlock(ZKMemoryBlock&& other) noexcept
    : fStorage(std::exchange(other.fStorage, nullptr)), fSize(std::exchange(other.fSize, 0)) {}

ZKMemoryBlock& ZKMemoryBlock::operator=(ZKMemoryBlock&& other) noexcept {
    if (this != &other) {
        Free();
        fStorage = std::exchange(other.fStorage, nullptr);
        fSize = std::exchange(other.fSize, 0);
    }
    return *this;
}

void ZKMemoryBlock::Assign(const void* data, unsigned int size) {
    if (data == nullptr || size == 0) {
        Free();
        return;
    }
    // The copy is made before the old buffer goes, since data may point into it.
    Storage* storage = new Storage(data, size);
    Free();
    fStorage = storage;
    fSize = size;
}

void ZKMemoryBlock::Assign(const ZKMemoryBlock& other) {
    if (this == &other) return;
    if (other.fSize == 0) {
        Free();
        return;
    }
    other.fStorage->Retain();
    Free();
    fStorage = other.fStorage;
    fSize = other.fSize;
}

const void* ZKMemoryBlock::Data() const {
    return fSize == 0 ? nullptr : fStorage->bytes.data();
}

bool ZKMemoryBlock::IsEqual(const ZKMemoryBlock& other) const {
    if (fSize != other.fSize) return false;
    return fSize == 0 || std::memcmp(Data(), other.Data(), fSize) == 0;
}

void ZKMemoryBlock::Unshare(unsigned int size, unsigned int keep) {
    if (fStorage != nullptr && !fStorage->IsShared()) {
        if (fStorage->bytes.size() < size) fStorage->bytes.resize(size);
        return;
    }
    auto* storage = new Storage(size);
    if (keep > 0) std::memcpy(storage->bytes.data(), fStorage->bytes.data(), keep);
    const unsigned int length = fSize;
    Free();
    fStorage = storage;
    fSize = length;
}

void* ZKMemoryBlock::MutableData() {
    if (fSize == 0) return nullptr;
    Unshare(fSize, fSize);
    return fStorage->bytes.data();
}

void ZKMemoryBlock::Allocate(unsigned int size, bool zero) {
    if (size == 0) {
        Free();
        return;
    }
    const unsigned int kept = std::min(fSize, size);
    Unshare(size, kept);
    // A reused buffer may hold older bytes past the current length.
    unsigned char* bytes = fStorage->bytes.data();
    std::memset(bytes + (zero ? 0 : kept), 0, zero ? size : size - kept);
    fSize = size;
}

void ZKMemoryBlock::Zeroset() {
    if (fSize == 0) return;
    Unshare(fSize, fSize);
    std::memset(fStorage->bytes.data(), 0, fSize);
}

void ZKMemoryBlock::Clear() {
    if (fStorage != nullptr && !fStorage->IsShared()) {
        fSize = 0;
        return;
    }
    Free();
}

void ZKMemoryBlock::Free() {
    if (fStorage != nullptr && fStorage->Drop()) delete fStorage;
    fStorage = nullptr;
    fSize = 0;
}

void ZKMemoryBlock::Swap(ZKMemoryBlock* other) {
    std::swap(fStorage, other->fStorage);
    std::swap(fSize, other->fSize);
}
