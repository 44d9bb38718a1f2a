/*
 * Hashes a file's bytes front to back in bounded reads. Start fixes the size to cover, Step moves
 * fRead towards it while feeding the hash, and the step that reaches it stores the value and
 * closes the file. Both failure paths go through Fail, which drops the file and the value.
 */
#include "kernel/files/ZKFileBytesDigest.h"

#include <algorithm>

#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKLog.h"

ZKFileBytesDigest::ZKFileBytesDigest() = default;

ZKFileBytesDigest::~ZKFileBytesDigest() = default;

void ZKFileBytesDigest::CloseFile() {
    if (fFile == nullptr) return;
    ZKLogErrorMute();
    fFile->Close();
    ZKLogErrorUnmute();
    fFile.reset();
}

void ZKFileBytesDigest::Fail() {
    fState = kStateFailed;
    fValue = 0;
    CloseFile();
}

bool ZKFileBytesDigest::Start(const ZKFilePath& path) {
    CloseFile();
    fHash = ZKDigest();
    fRead = 0;
    fValue = 0;
    fFile = std::make_unique<ZKFile>(path, 0u);
    unsigned long long size = 0;
    ZKLogErrorMute();
    const bool opened =
        fFile->OpenRegularForRead() == 0 && fFile->GetFileInfo(&size, nullptr, nullptr) == 0;
    ZKLogErrorUnmute();
    if (!opened) {
        Fail();
        return false;
    }
    fSize = size;
    fState = kStateReading;
    return true;
}

bool ZKFileBytesDigest::Step(uint64_t bytes) {
    if (fState != kStateReading) return false;
    // A request for 0 bytes still takes one, so a loop over Step moves on.
    uint64_t budget = std::max<uint64_t>(bytes, 1);
    bool read = true;
    ZKLogErrorMute();
    while (budget > 0 && fRead < fSize) {
        const uint64_t n = std::min({budget, fSize - fRead, kReadBytes});
        // n never exceeds the smaller of the file's size and kReadBytes, so one resize serves the
        // whole file.
        if (fBuffer.size() < n) fBuffer.resize(static_cast<size_t>(std::min(fSize, kReadBytes)));
        if (fFile->ReadAtPosition(fRead, fBuffer.data(), n) != 0) {
            read = false;
            break;
        }
        fHash.Add(fBuffer.data(), static_cast<size_t>(n));
        fRead += n;
        budget -= n;
    }
    ZKLogErrorUnmute();
    if (!read) {
        Fail();
        return false;
    }
    // An empty file skips the loop and is done on its first Step, with the hash of no bytes.
    if (fRead < fSize) return true;
    fValue = fHash.Value();
    fState = kStateDone;
    CloseFile();
    return false;
}

bool ZKFileBytesDigest::OfFile(const ZKFilePath& path, uint64_t* digest) {
    ZKFileBytesDigest reader;
    if (reader.Start(path)) {
        while (reader.Step(kReadBytes)) {
        }
    }
    *digest = reader.Value();
    return reader.IsDone();
}
