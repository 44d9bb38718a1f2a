#pragma once

#include <cstdint>

#include "kernel/files/ZKFilePath.h"

// What tells one state of a file from another: the volume and the file number (inode) that the
// path leads to once links are followed, with the file's size and its modification time to the
// nanosecond. A file rewritten in place changes its size or its time; one replaced (written beside
// and renamed over it, as most programs save) changes its number; one removed has none. Taken
// afresh at every call; compared, never ordered. The system part is in kernel/linux.
struct ZKFileIdentity {
    // Whether a regular file was there; every other member is 0 when not.
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedSeconds = 0;
    uint32_t modifiedNanoseconds = 0;

    // The identity of the regular file the path names now; none (exists false) for a missing
    // entry, a folder, a FIFO or a device, or a path the system cannot be given.
    static ZKFileIdentity Of(const ZKFilePath& path);

    bool operator==(const ZKFileIdentity&) const = default;
};
