#pragma once

#include "kernel/files/ZKFileUtils.h"

// Why the entry at the path, found where a settings file is read, can't be read as one, as the
// log line that sets it aside tells it; null for a regular file, or a link to one (a user may keep
// the settings elsewhere, linked). Any other link is told as a link: it is set aside as itself.
inline const char* ZKNotAFileReasonAt(const ZKFilePath& path) {
    const bool link = ZKFileUtils::IsLink(path);
    switch (ZKFileUtils::GetEntryKind(path)) {
        case ZKFileUtils::kEntryFile:
            return nullptr;
        case ZKFileUtils::kEntryFolder:
            return link ? "a link to a folder" : "a folder, not a file";
        case ZKFileUtils::kEntryMissing:
            // Without a link, nothing at all: the entry went since it was found.
            return link ? "a link that leads nowhere" : "no longer there";
        case ZKFileUtils::kEntryOther:
            break;
    }
    return link ? "a link to something that is not a regular file" : "not a regular file";
}
