#include "kernel/files/ZKFileBytesDigest.h"

#include <algorithm>
#include <cstring>

#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKLog.h"

namespace {

// The primes of XXH64.
constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;
constexpr size_t kStripeBytes = 32;

uint64_t Rotate(uint64_t x, int bits) {
    return (x << bits) | (x >> (64 - bits));
}

// The bytes in little-endian order, whatever the processor's.
uint64_t Read64(const unsigned char* p) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

uint64_t Read32(const unsigned char* p) {
    uint64_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

uint64_t Round(uint64_t lane, uint64_t input) {
    return Rotate(lane + input * kPrime2, 31) * kPrime1;
}

uint64_t MergeLane(uint64_t hash, uint64_t lane) {
    return (hash ^ Round(0, lane)) * kPrime1 + kPrime4;
}

}  // namespace

ZKFileBytesDigest::Hash::Hash() : lanes{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

void ZKFileBytesDigest::Hash::Add(const unsigned char* bytes, size_t n) {
    total += n;
    if (pendingBytes > 0) {
        const size_t taken = std::min(n, kStripeBytes - pendingBytes);
        std::memcpy(pending + pendingBytes, bytes, taken);
        pendingBytes += taken;
        bytes += taken;
        n -= taken;
        if (pendingBytes < kStripeBytes) return;
        for (int i = 0; i < 4; ++i) lanes[i] = Round(lanes[i], Read64(pending + 8 * i));
        pendingBytes = 0;
    }
    for (; n >= kStripeBytes; bytes += kStripeBytes, n -= kStripeBytes) {
        for (int i = 0; i < 4; ++i) lanes[i] = Round(lanes[i], Read64(bytes + 8 * i));
    }
    if (n > 0) std::memcpy(pending, bytes, n);
    pendingBytes = n;
}

uint64_t ZKFileBytesDigest::Hash::Finish() const {
    uint64_t hash = kPrime5;
    if (total >= kStripeBytes) {
        hash =
            Rotate(lanes[0], 1) + Rotate(lanes[1], 7) + Rotate(lanes[2], 12) + Rotate(lanes[3], 18);
        for (const uint64_t lane : lanes) hash = MergeLane(hash, lane);
    }
    hash += total;
    const unsigned char* p = pending;
    size_t left = pendingBytes;
    for (; left >= 8; p += 8, left -= 8) {
        hash = Rotate(hash ^ Round(0, Read64(p)), 27) * kPrime1 + kPrime4;
    }
    if (left >= 4) {
        hash = Rotate(hash ^ (Read32(p) * kPrime1), 23) * kPrime2 + kPrime3;
        p += 4;
        left -= 4;
    }
    for (; left > 0; ++p, --left) hash = Rotate(hash ^ (*p * kPrime5), 11) * kPrime1;
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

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
    fHash = Hash();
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
    uint64_t budget = std::max<uint64_t>(bytes, 1);
    bool read = true;
    ZKLogErrorMute();
    while (budget > 0 && fRead < fSize) {
        const uint64_t n = std::min({budget, fSize - fRead, kReadBytes});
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
    if (fRead < fSize) return true;
    fValue = fHash.Finish();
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

uint64_t ZKFileBytesDigest::OfBytes(const void* bytes, size_t n) {
    Hash hash;
    hash.Add(static_cast<const unsigned char*>(bytes), n);
    return hash.Finish();
}
