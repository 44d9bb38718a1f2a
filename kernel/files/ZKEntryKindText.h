#pragma once

#include "kernel/files/ZKFileUtils.h"

// Why an entry of that kind, found where a file is read, can't be read as one, as the log line
// that sets it aside tells it; null for a regular file.
inline const char* ZKNotAFileReason(ZKFileUtils::EntryKind kind) {
    switch (kind) {
        case ZKFileUtils::kEntryFile:
            return nullptr;
        case ZKFileUtils::kEntryFolder:
            return "a folder, not a file";
        case ZKFileUtils::kEntryMissing:
            return "a link that leads nowhere";
        case ZKFileUtils::kEntryOther:
            break;
    }
    return "not a regular file";
}

// The same for the entry at the path itself, where only a regular file is read and a link is
// never followed (a file that only the user's settings name): a link, whatever it leads to, is
// told as one.
inline const char* ZKNotAFileReasonUnfollowed(const ZKFilePath& path) {
    if (ZKFileUtils::IsLink(path)) return "a link, which is never followed";
    const ZKFileUtils::EntryKind kind = ZKFileUtils::GetEntryKind(path);
    // No link, so nothing at all: the entry went since it was found.
    if (kind == ZKFileUtils::kEntryMissing) return "no longer there";
    return ZKNotAFileReason(kind);
}
