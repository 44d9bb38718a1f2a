#include "engine/repository/WKRepositoryMgr.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/env/WKLibEnv.h"
#include "engine/prefs/WKPrefs.h"
#include "kernel/files/ZKDirectoryParser.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKSys.h"
#include "kernel/text/ZKStringUtils.h"
#include "objects/plugin/WKServices.h"

WKRepositoryMgr WKRepositoryMgr::sShared;

namespace {

// The cache files' name prefix and the signature their first four bytes hold.
constexpr const char* kCacheFilePrefix = "ZONOS";
constexpr char kCacheFileSignature[4] = {'R', 'E', 'P', '2'};

// The fingerprint: the head hashed whole, the sampled blocks' hashes mixed in.
constexpr uint64_t kHeadBytes = 16384;
constexpr uint64_t kBlockBytes = 1024;
constexpr uint64_t kMinStep = 32768;
constexpr uint64_t kStepDivisor = 100;

uint64_t LowRotateAddHash(const unsigned char* bytes, uint64_t count) {
    return ZKStringComputeHashCode64(
        ZKStringPiece(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count)));
}

// The hash of count bytes at offset, into *hash; false when they cannot all be read.
bool LowHashAt(const ZKFile& file, uint64_t offset, uint64_t count, unsigned char* buffer,
               uint64_t* hash) {
    if (file.ReadAtPosition(offset, buffer, count) != kZKNoErr) return false;
    *hash = LowRotateAddHash(buffer, count);
    return true;
}

// The fingerprint of the file, 0 when it cannot be opened as a regular file or read. A FIFO or a
// device that a document names as its sound is refused without waiting. Only the sampled bytes
// are read, each block straight from the file: a window or a mapping of the whole file would make
// the system read around every sampled block.
uint64_t LowFileFingerprint(const ZKFilePath& path) {
    ZKFile file(path, 0u);
    if (file.OpenRegularForRead() != kZKNoErr) return 0;
    uint64_t h = 0;
    unsigned long long fileSize = 0;
    unsigned char buffer[kHeadBytes];
    const uint64_t size = file.GetFileInfo(&fileSize, nullptr, nullptr) == kZKNoErr ? fileSize : 0;
    bool read = size > 0 && LowHashAt(file, 0, std::min(size, kHeadBytes), buffer, &h);
    h ^= size * size * size;
    const uint64_t step = std::max(size / kStepDivisor, kMinStep);
    for (uint64_t offset = step + kHeadBytes;
         read && offset <= size && size - offset >= kBlockBytes; offset += step) {
        uint64_t block = 0;
        read = LowHashAt(file, offset, kBlockBytes, buffer, &block);
        h ^= block;
    }
    return read ? h : 0;
}

// Whether the file starts with the cache files' signature.
bool LowHasCacheSignature(const ZKFilePath& path) {
    ZKFile file(path, 0u);
    if (file.OpenRegularForRead() != kZKNoErr) return false;
    char signature[sizeof kCacheFileSignature] = {};
    return file.ReadAtPosition(0, signature, sizeof signature) == kZKNoErr &&
           std::memcmp(signature, kCacheFileSignature, sizeof signature) == 0;
}

}  // namespace

WKRepositoryMgr::WKRepositoryMgr() = default;

ZKString WKRepositoryMgr::GetSoundFileChecksumUUID(const ZKFilePath& path) const {
    if (path.IsEmpty()) return ZKString();
    uint64_t h = 0;
    {
        std::lock_guard<std::mutex> lock(fCacheLock);
        if (const uint64_t* cached = fChecksums.LowFindPair(path.String())) h = *cached;
    }
    if (h == 0) {
        ZKLogErrorMute();
        h = LowFileFingerprint(path);
        ZKLogErrorUnmute();
        if (h == 0) return ZKString();
        std::lock_guard<std::mutex> lock(fCacheLock);
        fChecksums.LowAddOrReplacePair(path.String(), h, false);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIX64, h);
    return ZKString(text);
}

void WKRepositoryMgr::ForgetSoundFileChecksum(const ZKFilePath& path) {
    std::lock_guard<std::mutex> lock(fCacheLock);
    fChecksums.LowRemovePair(path.String());
}

void WKRepositoryMgr::PurgeGlobalRepositoryFilesOutOfDate() {
    const int hours = WKPrefs::sShared.GetRepositoryKeepDurationInHours();
    if (hours < 0) return;
    PurgeGlobalRepositoryFilesOutOfDate(static_cast<unsigned int>(hours));
}

void WKRepositoryMgr::PurgeGlobalRepositoryFilesOutOfDate(unsigned int hours) {
    const int64_t now = std::max<int64_t>(ZKSys::GetCurrentDateAndTime(), 0);
    const int64_t limit = now - static_cast<int64_t>(hours) * 3600;
    ZKDirectoryParserForFilesNameStartingWith parser(kCacheFilePrefix);
    if (parser.GrabFilePaths(WKGetStandardPath(kWKStdPathRepository), false) != 0) return;
    ZKLogErrorMute();
    for (const ZKFilePath& path : parser.FoundFilePaths()) {
        unsigned long long modified = 0;
        if (ZKFileUtils::GetFileInfo(path, nullptr, nullptr, &modified) != 0) continue;
        if (static_cast<int64_t>(modified) >= limit) continue;
        if (LowHasCacheSignature(path)) ZKFileUtils::RemoveFile(path);
    }
    ZKLogErrorUnmute();
}

void WKRepositoryMgr::Terminate() {
    std::lock_guard<std::mutex> lock(fCacheLock);
    fChecksums.Free();
}
