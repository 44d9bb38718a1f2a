#pragma once

#include <cstdint>
#include <mutex>

#include "kernel/containers/ZTFastMap.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"

// The services around the analysis repository (standard folder 3): a content fingerprint of sound
// files, with which analysis plug-ins name their cache files so that a cache follows the sound's
// content rather than its path, and the purge of cache files unused for longer than the keep
// duration of the application preferences.
//
// Cache files are named "ZONOS…" and start with the four bytes "REP2".
//
// The fingerprint may be asked for from any thread (analysis code asks on its own): its cache is
// guarded. The purge runs on the main thread.
class WKRepositoryMgr {
public:
    static WKRepositoryMgr sShared;

    WKRepositoryMgr();
    WKRepositoryMgr(const WKRepositoryMgr&) = delete;
    WKRepositoryMgr& operator=(const WKRepositoryMgr&) = delete;

    // The fingerprint of the file's content as 16 upper-case hexadecimal digits: a rotate-add
    // hash of its first 16 KiB, mixed with the cube of its size and with hashes of 1 KiB blocks
    // sampled every hundredth of the file (at least every 32 KiB). Empty for an empty path, a
    // file that is not a regular file that can be opened and read (a FIFO is refused without
    // waiting), or a fingerprint of 0. Computed values are cached by the path's text until
    // Terminate or ForgetSoundFileChecksum, so a file changed afterwards keeps its first value
    // until then; failures are not cached.
    // File errors are muted.
    ZKString GetSoundFileChecksumUUID(const ZKFilePath& path) const;
    // Forgets the fingerprint cached for the path: the file changed on disk, and the next
    // fingerprint, with the analysis caches it names, is the new content's.
    void ForgetSoundFileChecksum(const ZKFilePath& path);

    // Purges with the keep duration of the application preferences; nothing when it says never.
    void PurgeGlobalRepositoryFilesOutOfDate();
    // Removes the repository's files named "ZONOS…" (not in sub-folders) that carry the "REP2"
    // signature and were last modified more than hours ago (0: before the present second). Files
    // that cannot be opened as regular files, are shorter or carry another signature stay.
    // A repository that cannot be listed logs −897; per-file errors are muted.
    void PurgeGlobalRepositoryFilesOutOfDate(unsigned int hours);

    // Empties the fingerprint cache.
    void Terminate();

private:
    mutable std::mutex fCacheLock;
    mutable ZTFastMap<ZKString, uint64_t> fChecksums;
};
