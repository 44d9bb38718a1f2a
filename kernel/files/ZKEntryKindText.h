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
