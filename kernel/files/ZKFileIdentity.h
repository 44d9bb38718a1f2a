#pragma once

#include <cstdint>

// What a file is on its disk and what it last became: its device and inode tell which file it is
// (one file under a link, another name of a hard link, or its folder reached through a link), its
// size and modification time whether anybody wrote it since. A file replaced in one step (written
// anew beside it and renamed over it, as every save here does) is another inode; one rewritten in
// place keeps its inode and shows another time or size.
struct ZKFileIdentity {
    bool known = false;  // filled from the system; every other field is 0 otherwise
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    uint64_t modifiedSeconds = 0;  // since 1970-01-01 UTC
    uint32_t modifiedNanoseconds = 0;

    // The same file on the disk, whatever it holds now; false when either is not known.
    bool IsSameFile(const ZKFileIdentity& other) const {
        return known && other.known && device == other.device && inode == other.inode;
    }
    // The same file, untouched between the two looks: same size and modification time to the
    // nanosecond. False when either is not known.
    bool IsUnchanged(const ZKFileIdentity& other) const {
        return IsSameFile(other) && size == other.size &&
               modifiedSeconds == other.modifiedSeconds &&
               modifiedNanoseconds == other.modifiedNanoseconds;
    }
    // Equal in every field: two looks that found no file are equal too, which tells a file still
    // missing from one that came back.
    bool operator==(const ZKFileIdentity&) const = default;
};
