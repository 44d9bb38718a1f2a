/*
 * Reads and writes chunks: an 8-byte header, made of a big-endian signature and a 32-bit payload
 * size, followed by the payload. A writer puts down the header with size 0, writes the payload,
 * then completes the chunk, which works out the size from the file position and patches it into
 * the header. The start kept in ZKFileChunk ties these calls together, and the end of a chunk is
 * always start + 8 + size.
 */
#include "kernel/files/ZKFileChunk.h"

#include <algorithm>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"

namespace {

// Zero bytes for padding and zero-filling, written in pieces of at most this size.
constexpr unsigned int kZeroPiece = 16384;
const unsigned char kZeros[kZeroPiece] = {};

void LowLetters(uint32_t code, char letters[4]) {
    letters[0] = static_cast<char>(code >> 24);
    letters[1] = static_cast<char>(code >> 16);
    letters[2] = static_cast<char>(code >> 8);
    letters[3] = static_cast<char>(code);
}

int LowLogMismatch(const ZKFile& file, uint32_t expected, uint32_t found) {
    unsigned long long pos = 0;
    file.GetPos(&pos);
    // The arrays have no terminating zero; %.4s is what stops the print after four letters.
    char want[4], has[4];
    LowLetters(expected, want);
    LowLetters(found, has);
    return ZKLogError(kZKErrChunkSignature,
                      "In file \"%s\" at pos %u, want chunk [%.4s] but has [%.4s]",
                      file.GetFilePath().c_str(), static_cast<unsigned int>(pos - 4), want, has);
}

}  // namespace

int ZKFileReadSignat32(const ZKFile& file, uint32_t* signature) {
    return ZKFileReadUInt32(file, signature, kZKFileBigEndian);
}

int ZKFileWriteSignat32(ZKFile& file, uint32_t signature) {
    return ZKFileWriteUInt32(file, signature, kZKFileBigEndian);
}

int ZKFileCheckSignat32(const ZKFile& file, uint32_t expected, uint32_t* found) {
    uint32_t signature = 0;
    if (int err = ZKFileReadSignat32(file, &signature)) return err;
    if (found != nullptr) *found = signature;
    return signature == expected ? kZKNoErr : LowLogMismatch(file, expected, signature);
}

// With rewind, the position goes back whether or not the signature matches, so the caller can test
// for another one. Without it, a mismatch leaves the file four bytes on.
bool ZKFileIsSignat32(const ZKFile& file, uint32_t expected, bool rewind) {
    if (file.IsEndOfFile(4)) return false;
    uint32_t signature = 0;
    if (ZKFileReadSignat32(file, &signature) != kZKNoErr) return false;
    if (rewind) file.SkipBack(4);
    return signature == expected;
}

int ZKFileChunkSetter::ReadChunkHeader(const ZKFile& file, ZKFileChunk* chunk) {
    unsigned long long start = 0;
    if (int err = file.GetPos(&start)) return err;
    chunk->start = start;
    if (int err = ZKFileReadSignat32(file, &chunk->signature)) return err;
    return ZKFileReadUInt32(file, &chunk->size, 0);
}

int ZKFileChunkSetter::CheckChunkHeader(const ZKFile& file, ZKFileChunk* chunk) {
    // The expected signature comes in through the chunk, and reading the header overwrites it.
    // After a mismatch the chunk holds the signature found, so it must be set again before another
    // check.
    const uint32_t expected = chunk->signature;
    if (int err = ReadChunkHeader(file, chunk)) return err;
    return chunk->signature == expected ? kZKNoErr
                                        : LowLogMismatch(file, expected, chunk->signature);
}

int ZKFileChunkSetter::WriteChunkHeader(ZKFile& file, ZKFileChunk& chunk) {
    chunk.size = 0;
    unsigned long long start = 0;
    if (int err = file.GetPos(&start)) return err;
    chunk.start = start;
    if (int err = ZKFileWriteSignat32(file, chunk.signature)) return err;
    return ZKFileWriteUInt32(file, 0, 0);
}

// The file must stand at the end of the payload. With start 100 and position 130, the size is 130
// - 100 - 8 = 22, patched in at 104.
int ZKFileChunkSetter::WriteChunkComplete(ZKFile& file, ZKFileChunk& chunk) {
    unsigned long long end = 0;
    if (int err = file.GetPos(&end)) return err;
    // A position before the payload's start counts as empty; the plain subtraction would wrap to a
    // huge number.
    const unsigned long long payload = end > chunk.start + 8 ? end - chunk.start - 8 : 0;
    if (payload > 0xFFFFFFFFull) {
        chunk.size = 0;
        char letters[4];
        LowLetters(chunk.signature, letters);
        return ZKLogError(kZKErrDataTooBig, "Chunk [%.4s] of %llu bytes is too big", letters,
                          payload);
    }
    chunk.size = static_cast<uint32_t>(payload);
    // The header was written with size 0, so an empty chunk needs no patch.
    if (chunk.size == 0) return kZKNoErr;
    uint32_t size = chunk.size;
    // Patch is handed the raw bytes of the number, so the swap to the file's byte order happens
    // here.
    if (ZKFileSwapsNumbers<uint32_t>(file, 0)) size = __builtin_bswap32(size);
    return file.Patch(chunk.start + 4, &size, sizeof size);
}

int ZKFileWriteChunkHeader(ZKFile& file, ZKFileChunk& chunk) {
    return ZKFileChunkSetter::WriteChunkHeader(file, chunk);
}

int ZKFileWriteChunkComplete(ZKFile& file, ZKFileChunk& chunk) {
    return ZKFileChunkSetter::WriteChunkComplete(file, chunk);
}

int ZKFileReadChunkHeader(const ZKFile& file, ZKFileChunk* chunk) {
    return ZKFileChunkSetter::ReadChunkHeader(file, chunk);
}

int ZKFileCheckChunkHeader(const ZKFile& file, ZKFileChunk* chunk) {
    return ZKFileChunkSetter::CheckChunkHeader(file, chunk);
}

int ZKFileGotoChunkBegin(const ZKFile& file, const ZKFileChunk& chunk) {
    return file.SetPos(chunk.start);
}

int ZKFileGotoChunkEnd(const ZKFile& file, const ZKFileChunk& chunk) {
    return file.SetPos(chunk.start + 8 + chunk.size);
}

int ZKFileCheckInsideChunk(const ZKFile& file, const ZKFileChunk& chunk) {
    unsigned long long position = 0;
    if (int err = file.GetPos(&position)) return err;
    // Standing exactly at the end is allowed: with start 100 and size 22, 130 passes and 131
    // fails.
    if (position > chunk.start + 8 + chunk.size) return file.LogFileError(kZKErrFileRead, false);
    return kZKNoErr;
}

ZKFileChunkBound::ZKFileChunkBound(const ZKFile& file, const ZKFileChunk& chunk)
    : fFile(file), fEnclosing(file.fReadBound) {
    // The bound can only narrow. An inner chunk that claims to reach 200 inside one ending at 130
    // stays bound to 130. The destructor puts the old bound back, so nested bounds must end in
    // reverse order.
    fFile.fReadBound = std::min<unsigned long long>(chunk.start + 8 + chunk.size, fEnclosing);
}

ZKFileChunkBound::~ZKFileChunkBound() {
    fFile.fReadBound = fEnclosing;
}

// Writing 40000 zeros takes pieces of 16384, 16384 and 7232. After an error, the pieces already
// written stay in the file.
int ZKFileWriteZeros(ZKFile& file, unsigned long long n) {
    while (n > 0) {
        const unsigned long long piece = std::min<unsigned long long>(n, kZeroPiece);
        if (int err = file.Write(kZeros, piece)) return err;
        n -= piece;
    }
    return kZKNoErr;
}

// Alignment counts from the file's start, not the chunk's: at position 21, three zeros lead to 24.
int ZKFileWritePadding64(ZKFile& file) {
    unsigned long long pos = 0;
    if (int err = file.GetPos(&pos)) return err;
    return pos % 8 == 0 ? kZKNoErr : ZKFileWriteZeros(file, 8 - pos % 8);
}

int ZKFileReadPadding64(const ZKFile& file) {
    unsigned long long pos = 0;
    if (int err = file.GetPos(&pos)) return err;
    if (pos % 8 == 0) return kZKNoErr;
    // At most 7 bytes are skipped, so 8 are enough; their values are not checked.
    unsigned char discard[8];
    return file.Read(discard, 8 - pos % 8);
}
