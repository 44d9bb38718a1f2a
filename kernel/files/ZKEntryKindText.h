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

// The same for the entry at the path, where only a regular file is read: a link that leads to
// one is read and replaced there (a user may keep the settings elsewhere, linked), while a link
// to anything else is told as a link, to be set aside as itself.
inline const char* ZKNotAFileReasonAt(const ZKFilePath& path) {
    const ZKFileUtils::EntryKind kind = ZKFileUtils::GetEntryKind(path);
    if (ZKFileUtils::IsLink(path)) {
        switch (kind) {
            case ZKFileUtils::kEntryFile:
                return nullptr;
            case ZKFileUtils::kEntryFolder:
                return "a link to a folder";
            case ZKFileUtils::kEntryMissing:
                return "a link that leads nowhere";
            case ZKFileUtils::kEntryOther:
                break;
        }
        return "a link to something that is not a regular file";
    }
    // No link, so nothing at all: the entry went since it was found.
    if (kind == ZKFileUtils::kEntryMissing) return "no longer there";
    return ZKNotAFileReason(kind);
}
