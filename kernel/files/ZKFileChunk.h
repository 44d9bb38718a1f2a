#pragma once

#include <cstdint>

class ZKFile;

// Framing of every binary file of the system: four-character signatures and chunks.
//
// A four-character code is a 32-bit number whose most significant byte is the first letter
// ('dict' is 0x64696374). Signatures are always stored big-endian, whatever the file's byte
// order, so files show the letters in reading order. A chunk is the signature, a 32-bit payload
// size in the file's byte order, then the payload; it ends at start + 8 + size. Chunks nest.
//
// Every function returns 0 or the negative status of the failing file operation (already
// logged); a signature that differs from the expected one gives −880.

// The in-memory handle of one chunk.
struct ZKFileChunk {
    uint32_t signature = 0;  // four-character code
    uint32_t size = 0;       // payload bytes after the 8-byte header
    uint64_t start = 0;      // file position of the header's first byte
};

// Makes a four-character code from its letters: ZKFourCC("dict") == 0x64696374.
constexpr uint32_t ZKFourCC(const char (&letters)[5]) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(letters[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(letters[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(letters[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(letters[3]));
}

// Reads and writes a signature (big-endian).
int ZKFileReadSignat32(const ZKFile& file, uint32_t* signature);
int ZKFileWriteSignat32(ZKFile& file, uint32_t signature);
// Reads a signature; stores it in *found when the read succeeded (found may be null); −880 with
// the mismatch message when it differs from expected.
int ZKFileCheckSignat32(const ZKFile& file, uint32_t expected, uint32_t* found = nullptr);
// False, reading nothing, when fewer than 5 bytes are left; otherwise reads a signature, goes back
// 4 bytes when rewind is set and the read succeeded, and answers whether it equals expected.
bool ZKFileIsSignat32(const ZKFile& file, uint32_t expected, bool rewind);

// The chunk operations; the free functions below are what callers use.
class ZKFileChunkSetter {
public:
    static int CheckChunkHeader(const ZKFile& file, ZKFileChunk* chunk);
    static int ReadChunkHeader(const ZKFile& file, ZKFileChunk* chunk);
    static int WriteChunkHeader(ZKFile& file, ZKFileChunk& chunk);
    static int WriteChunkComplete(ZKFile& file, ZKFileChunk& chunk);
};

// The caller has set chunk.signature. Records the position as the start, writes the signature and
// a size of 0; chunk.size becomes 0 (also when a write failed).
int ZKFileWriteChunkHeader(ZKFile& file, ZKFileChunk& chunk);
// After the payload, with the position at the chunk's end: size = position − start − 8 (0 when
// not positive); a non-zero size is written at start + 4 and the position returns to the end.
int ZKFileWriteChunkComplete(ZKFile& file, ZKFileChunk& chunk);
// Records the position as the start and reads signature and size; any signature is accepted.
int ZKFileReadChunkHeader(const ZKFile& file, ZKFileChunk* chunk);
// The caller has set chunk->signature to the expected code. Reads the header as
// ZKFileReadChunkHeader does (the chunk then holds what the file holds); −880 when the signature
// differs. The position is after the header in both cases.
int ZKFileCheckChunkHeader(const ZKFile& file, ZKFileChunk* chunk);
// To the chunk's start, and to its end (start + 8 + size), skipping what was not read.
int ZKFileGotoChunkBegin(const ZKFile& file, const ZKFileChunk& chunk);
int ZKFileGotoChunkEnd(const ZKFile& file, const ZKFileChunk& chunk);

// −890 (logged) when the position lies past the chunk's end: what was read there belonged to
// the bytes after the chunk.
int ZKFileCheckInsideChunk(const ZKFile& file, const ZKFileChunk& chunk);

// Reading inside a chunk whose size its reader trusts, made after the chunk's header was read.
// While the bound lives, ZKFileCheckBytesLeft (ZKFileTyped.h) counts the bytes left up to the
// chunk's end as well as the file's, for the reader and for every record read inside the chunk:
// no length or count stored there can claim, and so size an allocation by, the bytes of the chunks
// after it, which a reader that returns to its chunk's end would read again. Bounds nest: an inner
// chunk that claims more than the enclosing bound is bounded by that bound. Destroying a bound
// gives the enclosing one back. The file must outlive it.
class ZKFileChunkBound {
public:
    ZKFileChunkBound(const ZKFile& file, const ZKFileChunk& chunk);
    ~ZKFileChunkBound();
    ZKFileChunkBound(const ZKFileChunkBound&) = delete;
    ZKFileChunkBound& operator=(const ZKFileChunkBound&) = delete;

private:
    const ZKFile& fFile;
    unsigned long long fEnclosing;
};

// Writes n zero bytes, in pieces of at most 16,384 bytes, stopping at the first failed piece.
int ZKFileWriteZeros(ZKFile& file, unsigned long long n);
// Pads with zero bytes, or reads and discards bytes, up to the next multiple of 8 of the position
// (counted from the start of the file); nothing when already aligned.
int ZKFileWritePadding64(ZKFile& file);
int ZKFileReadPadding64(const ZKFile& file);
