/*
 * Keeps a channel's analysis blocks in one repository file: a header with signatures, counts and
 * name, then equal-sized blocks in the order of their global index. OpenRepository creates or
 * reopens the file, maps it and builds one SRBlock per block. Blocks are written through the file
 * but read through the mapping. UpdateRepository records progress in the header after blocks have
 * been saved, and CheckRepository tells whether an existing file fits the channel before it is
 * reopened.
 */
#include "sound/analysis/SRChannel.h"

#include <new>

#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileMmap.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "sound/analysis/SRBlockOffsetArray.h"
#include "sound/analysis/SRRepositoryFolder.h"
#include "sound/analysis/SRStatus.h"

namespace {

// Mutes the kernel's status lines while it lives.
class LowMuteErrors {
public:
    LowMuteErrors() { ZKLogErrorMute(); }
    ~LowMuteErrors() { ZKLogErrorUnmute(); }
    // A copy would unmute a second time when destroyed, out of step with the single mute.
    LowMuteErrors(const LowMuteErrors&) = delete;
    LowMuteErrors& operator=(const LowMuteErrors&) = delete;
};

// The signatures and counts go out in one write: while the file is mapped every write reaches
// the system at once, and a header half written by a crash could pair a new count with an old
// one.
int LowWriteCounts(ZKFile& file, uint32_t computed, uint32_t level0Count) {
    uint8_t bytes[16];
    const uint32_t fields[4] = {kSRRepFileSignature, kSRRepFileByteOrderMark, computed,
                                level0Count};
    for (int i = 0; i < 4; ++i) {
        for (int b = 0; b < 4; ++b) {
            // The signatures in reading order, the counts little-endian.
            const int shift = i < 2 ? 24 - 8 * b : 8 * b;
            // A count of 266 (0x010A) is stored as the bytes 0A 01 00 00, whatever the byte order
            // of the machine.
            bytes[4 * i + b] = static_cast<uint8_t>(fields[i] >> shift);
        }
    }
    if (int err = file.SetPos(0)) return err;
    return file.Write(bytes, sizeof bytes);
}

}  // namespace

uint64_t GetRoundedToMemmapPageSize(uint64_t n) {
    const uint64_t page = ZKFileMmap::GetSysPageSize();
    // Rounds up to whole pages: with 4096-byte pages, 5000 gives 8192, while 0 and 4096 stay as
    // they are.
    return (n + page - 1) / page * page;
}

int SRRepFileHeaderWrite(ZKFile& file, uint32_t computed, uint32_t level0Count,
                         const ZKString& name) {
    if (int err = LowWriteCounts(file, computed, level0Count)) return err;
    // The name follows directly, at byte 16, where the write of the counts left the position.
    return ZKFileWriteZKString(file, name);
}

int SRRepFileHeaderRead(const ZKFile& file, uint32_t* computed, uint32_t* level0Count,
                        ZKString* name) {
    if (int err = file.SetPos(0)) return err;
    if (int err = ZKFileCheckSignat32(file, kSRRepFileSignature)) return err;
    if (int err = ZKFileCheckSignat32(file, kSRRepFileByteOrderMark)) return err;
    if (int err = ZKFileReadUInt32(file, computed, kZKFileLittleEndian)) return err;
    if (int err = ZKFileReadUInt32(file, level0Count, kZKFileLittleEndian)) return err;
    // The name belongs to the header: a length that runs past it cannot size an allocation by
    // the blocks of a large file.
    const ZKFileChunk header{kSRRepFileSignature, kSRRepFileHeaderSize - 8, 0};
    const ZKFileChunkBound bound(file, header);
    return ZKFileReadZKString(file, name);
}

// Rewrites only the first 16 bytes, so the name behind them stays untouched.
int SRRepFileHeaderUpdate(ZKFile& file, uint32_t computed, uint32_t level0Count) {
    return LowWriteCounts(file, computed, level0Count);
}

// Writes the signature over itself: the content stays the same, but the write renews the file's
// modification time.
int SRRepFileHeaderTouch(ZKFile& file) {
    if (int err = file.SetPos(0)) return err;
    return ZKFileWriteSignat32(file, kSRRepFileSignature);
}

// Each block can be saved once. The flag is set only after the whole write succeeded, so a failed
// save may be tried again.
int SRBlock::SaveRawBuffer(const void* data) {
    if (data == nullptr || fSaved || fFile == nullptr) return kSRErrRefused;
    if (int err = fFile->SetPos(fPosition)) return err;
    if (int err = fFile->Write(data, fSize)) return err;
    fSaved = true;
    return kSRNoErr;
}

// Hands out a pointer into the mapping, not a copy, so it must not be used after CloseRepository.
// An unsaved block gives null.
const void* SRBlock::LoadRawBuffer() {
    if (!fSaved || fMapping == nullptr) return nullptr;
    fLoaded = fMapping + fPosition;
    return fLoaded;
}

// The layout is kept by pointer and its level-0 count is copied here, so it must outlive the
// channel and not be refilled meanwhile.
SRChannel::SRChannel(const ZKString& name, uint64_t headerSize, uint64_t blockSize,
                     const SRBlockOffsetArray* offsets)
    : fPath(SRGetRepositoryFilePath(name)),
      fName(name),
      fHeaderSize(headerSize),
      fBlockSize(blockSize),
      fOffsets(offsets),
      fLevel0Count(offsets->GetLevelBlockCount(0)) {}

SRChannel::~SRChannel() {
    CloseRepository();
}

uint64_t SRChannel::FileSize() const {
    // For example, a 4096-byte header and 14 blocks of 1024 bytes make 18432 bytes.
    return fHeaderSize + fBlockSize * fOffsets->GetTotalCount();
}

bool SRChannel::CheckRepository(uint32_t* computed) const {
    const LowMuteErrors mute;
    ZKFile file(fPath, 0);
    unsigned long long size = 0;
    uint32_t storedComputed = 0, storedLevel0 = 0;
    ZKString storedName;
    if (file.OpenOwnForRead() != 0 || file.GetFileInfo(&size, nullptr, nullptr) != 0 ||
        SRRepFileHeaderRead(file, &storedComputed, &storedLevel0, &storedName) != 0) {
        return false;
    }
    // The value 0xFFFFFFFF asks for the stored count, which is handed back even if a test below
    // fails. Any other value must match the stored count exactly.
    if (*computed == 0xFFFFFFFF) *computed = storedComputed;
    return size == FileSize() && storedName == fName && storedLevel0 == fLevel0Count &&
           storedComputed <= storedLevel0 && storedComputed == *computed;
}

int SRChannel::CreateRepositoryFile() {
    fFile = std::make_unique<ZKFile>(fPath, 0);
    int err = fFile->CreateOwnForReplace();
    // The header goes first, so that a file that a crash leaves under its fresh name already
    // carries the signature by which old repository files are purged.
    if (err == 0) err = SRRepFileHeaderWrite(*fFile, 0, fLevel0Count, fName);
    // The file gets its full size at once, so the mapping covers blocks that are still to be
    // written and the size test in CheckRepository holds from the start.
    if (err == 0) err = fFile->SetFileSize(FileSize());
    if (err == 0) err = fFile->PutInPlace();
    if (err != 0) fFile->Remove();
    return err;
}

// Any failure on the way ends in CloseRepository, so the channel is either fully open or fully
// closed.
int SRChannel::OpenRepository(uint32_t computed, bool create) {
    CloseRepository();
    int err = kSRNoErr;
    if (create) {
        err = CreateRepositoryFile();
        // A new file holds no blocks yet, whatever count the caller passed.
        computed = 0;
    } else {
        const LowMuteErrors mute;
        fFile = std::make_unique<ZKFile>(fPath, 0);
        // Write access is needed even for a complete file, because the touch below writes to it.
        err = fFile->OpenOwnForReadWrite();
        if (err == 0) err = SRRepFileHeaderTouch(*fFile);
        if (err == 0 && computed >= fLevel0Count) {
            // A complete file is only read from now on.
            err = fFile->Close();
            if (err == 0) err = fFile->OpenOwnForRead();
        }
    }
    unsigned long long mapped = 0;
    if (err == 0) {
        fMapping = static_cast<const uint8_t*>(fFile->MemMapAll(&mapped));
        if (fMapping == nullptr) {
            // A null mapping without a reported error must still become an error, or the steps
            // below would go on with no mapping.
            err = fFile->MemMapLastError() != 0 ? fFile->MemMapLastError() : kSRErrRefused;
        } else if (mapped != FileSize()) {
            // Another program changed the file since it was checked.
            err = ZKLogError(kZKErrMapOutOfBounds, "The repository file \"%s\" changed size",
                             fPath.c_str());
        }
    }
    if (err == 0) {
        const uint64_t total = fOffsets->GetTotalCount();
        ZTArray<uint8_t> saved;
        // When nothing is computed the flags stay empty, which the loop below takes as unsaved for
        // every block.
        if (!create && computed != 0)
            fOffsets->ComputeIntermediateBlocksSavedFlags(&saved, computed);
        try {
            // Reserving everything first keeps the blocks from moving while they are added, and
            // brings a lack of memory to light before the first one is built.
            fBlocks.reserve(total);
        } catch (const std::bad_alloc&) {
            err = ZKLogError(kZKErrDataTooBig, "Too many blocks in the repository file \"%s\"",
                             fPath.c_str());
        }
        for (uint64_t i = 0; err == 0 && i < total; ++i) {
            fBlocks.emplace_back(fFile.get(), fMapping, fHeaderSize + i * fBlockSize, fBlockSize,
                                 !saved.empty() && saved[i] != 0);
        }
    }
    if (err != 0) {
        CloseRepository();
        return err;
    }
    fHeaderComputed = computed;
    return kSRNoErr;
}

// Raises the stored count only after the block data has been synced, so that after a crash the
// header does not promise blocks that never reached the disk. Going from 8 to 12 syncs first;
// going from 8 to 4 claims less and needs no sync. On failure fHeaderComputed keeps its old value,
// so a later call syncs again.
void SRChannel::UpdateRepository(uint32_t computed) {
    if (fFile == nullptr || fMapping == nullptr) return;
    if (computed > fHeaderComputed && fFile->SyncData() != 0) return;
    if (SRRepFileHeaderUpdate(*fFile, computed, fLevel0Count) == 0) fHeaderComputed = computed;
}

void SRChannel::CloseRepository() {
    // The blocks go first, as they hold raw pointers to the file and the mapping. The swap also
    // frees their memory, which clear() would keep. A second call finds nothing left to do.
    ZTArray<SRBlock>().swap(fBlocks);
    fMapping = nullptr;
    if (fFile != nullptr) {
        fFile->MemUnmapAll();
        fFile->Close();
        fFile.reset();
    }
}

SRBlock* SRChannel::GetBlock(uint32_t level, uint32_t index) const {
    if (level >= fOffsets->GetLevelCount() || index >= fOffsets->GetLevelBlockCount(level)) {
        return nullptr;
    }
    // With level sizes 10, 3 and 1, level 1 and index 2 give 10 + 2 = 12.
    const uint64_t global = fOffsets->GetLevelOffset(level) + index;
    // While the repository is closed fBlocks is empty, so even a valid level and index give null.
    // A returned pointer ends with CloseRepository.
    return global < fBlocks.size() ? &fBlocks[global] : nullptr;
}

double SRChannel::GetOccupiedMBytes() const {
    // Counts decimal megabytes of block data without the header: 14 blocks of 1024 bytes give
    // 0.014336, and a closed repository gives 0.
    return static_cast<double>(fBlockSize) * static_cast<double>(fBlocks.size()) * 1e-6;
}
