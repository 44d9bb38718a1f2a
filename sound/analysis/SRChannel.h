#pragma once

#include <cstdint>
#include <memory>

#include "kernel/containers/ZTArray.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"

class SRBlockOffsetArray;

// A repository file holds one channel of an analysis as a block pyramid, memory-mapped:
//
//   0    "REP2"                  signature, its four letters in order
//   4    "LITE"                  byte-order mark: the counts are little-endian
//   8    u32 computed            level-0 blocks (from the first) whose pyramid part is stored
//   12   u32 level-0 count
//   16   the repository name     the kernel's string file form
//   …    zeros up to H
//   H + i·B                      block i of the pyramid (all levels, level 0 first)
//
// H is 4096 and B the block memory size, each rounded up to the memory-map page size, so that
// every block starts on a page; the file is exactly H + B·T bytes, T the blocks of all levels.
// Files are the user's own: they are opened only as regular files of the user, never through a
// link, and created under a fresh name that then replaces the old file in one step, so that
// another running copy of the program that maps the old file keeps its pages.

// The repository file signature ("REP2") and byte-order mark ("LITE").
inline constexpr uint32_t kSRRepFileSignature = 0x52455032;
inline constexpr uint32_t kSRRepFileByteOrderMark = 0x4C495445;
// The header size before rounding to the page size.
inline constexpr uint32_t kSRRepFileHeaderSize = 4096;

// n when it is a multiple of the memory-map page size P, else ⌈n / P⌉ · P.
uint64_t GetRoundedToMemmapPageSize(uint64_t n);

// The header functions position the file at 0 first and return 0 or the kernel's file status.
// Writes every field.
int SRRepFileHeaderWrite(ZKFile& file, uint32_t computed, uint32_t level0Count,
                         const ZKString& name);
// Reads every field; both signatures must match (the kernel's signature check logs a mismatch).
// The name must lie within the first kSRRepFileHeaderSize bytes.
int SRRepFileHeaderRead(const ZKFile& file, uint32_t* computed, uint32_t* level0Count,
                        ZKString* name);
// Rewrites the signatures and both counts, not the name.
int SRRepFileHeaderUpdate(ZKFile& file, uint32_t computed, uint32_t level0Count);
// Rewrites the signature alone, which renews the file's modification time (the purge of old
// repository files goes by it).
int SRRepFileHeaderTouch(ZKFile& file);

// One block of a channel: where it lies in the channel's file and mapping. A block owns nothing;
// copies share the file and the mapping.
class SRBlock {
public:
    SRBlock() = default;
    SRBlock(ZKFile* file, const uint8_t* mapping, uint64_t position, uint64_t size, bool saved)
        : fFile(file), fMapping(mapping), fPosition(position), fSize(size), fSaved(saved) {}

    // Writes the block's size in bytes from data (which holds that many) at its position through
    // the file, not the mapping, and marks the block saved. −1 for null data or a block already
    // saved; a write error as the file returns it.
    int SaveRawBuffer(const void* data);
    // The block's address inside the mapping (the same on every call), or null when the block is
    // not saved or the file not mapped.
    const void* LoadRawBuffer();
    // Forgets the loaded address.
    void ReleaseRawBuffer() { fLoaded = nullptr; }

    bool IsSaved() const { return fSaved; }
    uint64_t GetPosition() const { return fPosition; }
    uint64_t GetSize() const { return fSize; }

private:
    ZKFile* fFile = nullptr;
    const uint8_t* fMapping = nullptr;
    uint64_t fPosition = 0;
    uint64_t fSize = 0;
    bool fSaved = false;
    const void* fLoaded = nullptr;
};

// One channel's repository file, at the repository folder with the channel's repository name.
class SRChannel {
public:
    // The offsets are not owned and must outlive the channel. The path is empty (nothing opens)
    // when the repository folder is not set or the name would leave it.
    SRChannel(const ZKString& name, uint64_t headerSize, uint64_t blockSize,
              const SRBlockOffsetArray* offsets);
    // Closes the repository.
    ~SRChannel();
    SRChannel(const SRChannel&) = delete;
    SRChannel& operator=(const SRChannel&) = delete;

    // Whether the file at the path is a valid repository file of this channel, logging nothing:
    // its size is exactly H + B·T, its name and level-0 count are the channel's, its computed
    // count is not above its level-0 count and equals *computed. When *computed is 0xFFFFFFFF it
    // first takes the file's computed count, so that the first channel of a process sets the
    // count the others must match.
    bool CheckRepository(uint32_t* computed) const;
    // Closes what is open, then opens the file (create false: an existing file whose first
    // `computed` level-0 blocks are stored, its modification time renewed, read-only when
    // complete) or creates it with computed 0, maps it and builds the block records. 0 or the
    // kernel's status; nothing stays open after a failure.
    int OpenRepository(uint32_t computed, bool create);
    // Rewrites the header's counts (errors are ignored: the counts only ever claim less than is
    // stored). A count above the one the header holds is written only after the blocks reached
    // the disk, so that after a power loss the header never claims blocks that never arrived.
    void UpdateRepository(uint32_t computed);
    // Drops the block records, unmaps and closes the file when it is open.
    void CloseRepository();

    // The record of block index of the level; null when the level or the index is beyond the
    // pyramid or the repository is not open.
    SRBlock* GetBlock(uint32_t level, uint32_t index) const;
    // B × the number of block records × 1e-6.
    double GetOccupiedMBytes() const;

    const ZKFilePath& GetPath() const { return fPath; }
    const ZKString& GetName() const { return fName; }
    uint32_t GetLevel0Count() const { return fLevel0Count; }
    bool IsOpen() const { return fMapping != nullptr; }

private:
    // H + B·T.
    uint64_t FileSize() const;
    // Creates the file in place of any old one.
    int CreateRepositoryFile();

    ZKFilePath fPath;
    ZKString fName;
    std::unique_ptr<ZKFile> fFile;
    const uint8_t* fMapping = nullptr;
    uint64_t fHeaderSize;
    uint64_t fBlockSize;
    const SRBlockOffsetArray* fOffsets;
    uint32_t fLevel0Count;
    // The computed count the header holds.
    uint32_t fHeaderComputed = 0;
    mutable ZTArray<SRBlock> fBlocks;
};
