#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/files/ZKFilePath.h"
#include "kernel/values/ZKDigest.h"

class ZKFile;

// A 64-bit digest of what a file holds (ZKDigest over its bytes in order), to tell whether
// a file that shows another date, size or inode number holds other bytes than when it was read:
// the same bytes always give the same value, and other bytes another one but for a chance of one
// in 2^64 (not a defence against someone who forges a file). The file is read in steps, so that a
// worker can digest a long file between other work; OfFile reads it in one call.
//
// A digest fails when the file cannot be opened as a regular file or a read comes short (the file
// got shorter meanwhile). The file's own error lines are muted: a file changed while it is
// digested is not the program's failure, and the caller decides what a failed digest means. One
// thread at a time.
class ZKFileBytesDigest {
public:
    // The bytes each read takes.
    static constexpr uint64_t kReadBytes = uint64_t{1} << 20;

    ZKFileBytesDigest();
    ~ZKFileBytesDigest();
    ZKFileBytesDigest(const ZKFileBytesDigest&) = delete;
    ZKFileBytesDigest& operator=(const ZKFileBytesDigest&) = delete;

    // Starts over on the file at the path, as long as it is now: false (and failed) when it
    // cannot be opened as a regular file or its size read.
    bool Start(const ZKFilePath& path);
    // Digests up to `bytes` more (at least one byte while some remain): true while some remain,
    // false once the digest is done or has failed. The file is closed once done or failed.
    bool Step(uint64_t bytes);
    bool IsDone() const { return fState == kStateDone; }
    bool HasFailed() const { return fState == kStateFailed; }
    // The digest once done; 0 before.
    uint64_t Value() const { return IsDone() ? fValue : 0; }

    // The digest of the whole file now: false when it cannot be read whole.
    static bool OfFile(const ZKFilePath& path, uint64_t* digest);

private:
    enum State { kStateIdle, kStateReading, kStateDone, kStateFailed };

    void Fail();
    // Closes the file, its error lines muted.
    void CloseFile();

    std::unique_ptr<ZKFile> fFile;
    std::vector<unsigned char> fBuffer;
    // The hash over the bytes read so far.
    ZKDigest fHash;
    uint64_t fSize = 0;
    uint64_t fRead = 0;
    uint64_t fValue = 0;
    State fState = kStateIdle;
};
