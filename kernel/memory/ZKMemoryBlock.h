#pragma once

#include <cstdint>

class ZKFile;

// A run of bytes with value semantics. Copies share the bytes until one of them is changed (copy
// on write); the shared count is atomic, so blocks that share bytes may be copied, changed and
// destroyed on different threads. A single block is not safe for concurrent use.
//
// The empty block holds no buffer: Data() is null, and no empty block is told from another by
// address.
class ZKMemoryBlock {
public:
    ZKMemoryBlock() = default;
    // Shares the other's bytes.
    ZKMemoryBlock(const ZKMemoryBlock& other);
    ZKMemoryBlock(ZKMemoryBlock&& other) noexcept;
    // A private copy of size bytes; null data or size 0 gives the empty block.
    ZKMemoryBlock(const void* data, unsigned int size) { Assign(data, size); }
    ~ZKMemoryBlock() { Free(); }

    ZKMemoryBlock& operator=(const ZKMemoryBlock& other) {
        Assign(other);
        return *this;
    }
    ZKMemoryBlock& operator=(ZKMemoryBlock&& other) noexcept;

    // A private copy of size bytes; null data or size 0 empties the block.
    void Assign(const void* data, unsigned int size);
    // Shares the other's bytes; assigning a block to itself does nothing.
    void Assign(const ZKMemoryBlock& other);

    bool IsEmpty() const { return fSize == 0; }
    // The bytes, null when the block is empty. Valid until the block is changed or destroyed.
    const void* Data() const;
    unsigned int Size() const { return fSize; }

    // Same length and same bytes.
    bool IsEqual(const ZKMemoryBlock& other) const;
    friend bool operator==(const ZKMemoryBlock& a, const ZKMemoryBlock& b) { return a.IsEqual(b); }

    // A private buffer that the caller may write through, of Size() bytes (null when empty).
    void* MutableData();
    // Size 0 empties the block. Otherwise the length becomes size, keeping the bytes up to the old
    // length and filling new bytes with zeros; with zero set every byte is then 0.
    void Allocate(unsigned int size, bool zero);
    // Sets every byte to 0.
    void Zeroset();
    // Length 0; a buffer that no other block shares is kept for reuse.
    void Clear();
    // Length 0, and the block lets go of its buffer.
    void Free();
    // Exchanges the two blocks' contents.
    void Swap(ZKMemoryBlock* other);

    // File form: a 'bina' chunk holding a 32-bit byte count L (file's byte order), the bytes and
    // zeros up to a multiple of 4. Reading checks the signature (−880), reads the bytes and goes to
    // the chunk's end; a chunk that ends beyond the file or the chunk around it, or a count and
    // bytes that do not fit inside the chunk, are refused with −890 before anything is allocated.
    // On failure the block is empty. Skipping checks the header and goes past it. Defined with the
    // files (kernel/files/ZKMemoryBlockFileForm.cpp), which stand on the blocks.
    int ReadFromFile(const ZKFile& file);
    int WriteToFile(ZKFile& file) const;
    static int SkipFromFile(const ZKFile& file);

private:
    struct Storage;

    // Gives the block a buffer of its own, of at least size bytes, keeping the first keep bytes.
    void Unshare(unsigned int size, unsigned int keep);

    Storage* fStorage = nullptr;
    unsigned int fSize = 0;
};

// The shared empty block, returned by reference where a lookup finds nothing.
extern const ZKMemoryBlock kZKNullMemoryBlock;
