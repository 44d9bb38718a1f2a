// The byte block's file form, a 'bina' chunk. It lives with the file layer rather than in
// kernel/memory/: the files build on blocks (a memory stream hands out its bytes as one), so the
// blocks include nothing of the files.
#include <cstdint>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/memory/ZKMemoryBlock.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"

namespace {

constexpr uint32_t kBinaSignature = ZKFourCC("bina");

}  // namespace

int ZKMemoryBlock::WriteToFile(ZKFile& file) const {
    const unsigned long long length = Size();
    const unsigned long long padded = (length + 3) & ~3ull;
    if (padded + 4 > 0xFFFFFFFFull) {
        return ZKLogError(kZKErrDataTooBig, "Block of %llu bytes is too big for a file", length);
    }
    if (int err = ZKFileWriteSignat32(file, kBinaSignature)) return err;
    if (int err = ZKFileWriteUInt32(file, static_cast<uint32_t>(padded + 4), 0)) return err;
    if (int err = ZKFileWriteUInt32(file, static_cast<uint32_t>(length), 0)) return err;
    if (int err = file.Write(Data(), length)) return err;
    return ZKFileWriteZeros(file, padded - length);
}

int ZKMemoryBlock::ReadFromFile(const ZKFile& file) {
    ZKFileChunk chunk;
    chunk.signature = kBinaSignature;
    if (int err = ZKFileCheckChunkHeader(file, &chunk)) {
        Free();
        return err;
    }
    const ZKFileChunkBound bound(file, chunk);
    // The chunk lies inside the file and the chunk around it, and its count inside the chunk, so
    // that the end it returns to is past every byte it read.
    uint32_t length = 0;
    int err = ZKFileCheckBytesLeft(file, chunk.size);
    if (err == 0) err = ZKFileReadUInt32(file, &length, 0);
    if (err == 0) err = ZKFileCheckBytesLeft(file, length);
    if (err == 0) {
        Allocate(length, false);
        err = file.Read(MutableData(), length);
    }
    if (err == 0) err = ZKFileGotoChunkEnd(file, chunk);
    if (err != 0) Free();
    return err;
}

int ZKMemoryBlock::SkipFromFile(const ZKFile& file) {
    ZKFileChunk chunk;
    chunk.signature = kBinaSignature;
    if (int err = ZKFileCheckChunkHeader(file, &chunk)) return err;
    return ZKFileGotoChunkEnd(file, chunk);
}
