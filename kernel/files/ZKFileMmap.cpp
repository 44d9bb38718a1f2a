#include "kernel/files/ZKFileMmap.h"

#include <cerrno>

#include "kernel/files/ZKFile.h"
#include "kernel/linux/ZKFileLinux.h"
#include "kernel/system/ZKStatus.h"

void ZKFileMmap::Fail(int code) const {
    fLastError = fFile.LogFileError(code, true);
}

bool ZKFileMmap::FileSize(unsigned long long* size) const {
    errno = 0;
    if (fFile.IsMemoryStream()) {
        *size = fFile.fStreamBytes.size();
        return true;
    }
    if (fFile.fDescriptor < 0) {
        Fail(kZKErrFileNotOpen);
        return false;
    }
    // A mapping shows the disk: the window's bytes go there first (a failure is logged there).
    if (const int err = fFile.FlushWindow()) {
        fLastError = err;
        return false;
    }
    // From the open descriptor: the path may name another file by now.
    ZKFileLinuxInfo info;
    if (!ZKFileLinux::GetInfo(fFile.fDescriptor, &info)) {
        Fail(kZKErrFileGetSize);
        return false;
    }
    *size = info.size;
    return true;
}

const void* ZKFileMmap::Map(unsigned long long offset, unsigned long long length) const {
    unsigned long long size;
    if (!FileSize(&size)) return nullptr;
    // Written so that no sum can wrap round.
    if (length == 0 || offset > size || length > size - offset) {
        Fail(kZKErrMapOutOfBounds);
        return nullptr;
    }
    const void* address;
    if (fFile.IsMemoryStream()) {
        address = fFile.fStreamBytes.data() + offset;
    } else {
        if (offset % GetSysPageSize() != 0) {
            Fail(kZKErrMapBadOffset);
            return nullptr;
        }
        address = ZKFileLinux::Map(fFile.fDescriptor, offset, length);
        if (address == nullptr) {
            Fail(kZKErrMapFailed);
            return nullptr;
        }
    }
    unsigned int index;
    if (FindItemByAddress(address, &index)) {
        // The same place of a memory stream mapped again (the system never hands out an address
        // that is still mapped): one entry, with the later length.
        fItems[index].length = length;
    } else {
        fItems.push_back({address, length});
    }
    fLastError = kZKNoErr;
    return address;
}

const void* ZKFileMmap::MapAll(unsigned long long* size) const {
    if (size != nullptr) *size = 0;
    unsigned long long total;
    if (!FileSize(&total)) return nullptr;
    const void* address = Map(0, total);
    if (address != nullptr && size != nullptr) *size = total;
    return address;
}

void ZKFileMmap::Release(const ZKMmapItem& item) const {
    if (!fFile.IsMemoryStream()) ZKFileLinux::Unmap(item.address, item.length);
}

void ZKFileMmap::Unmap(const void* address) const {
    unsigned int index;
    if (FindItemByAddress(address, &index)) {
        Release(fItems[index]);
        fItems.Remove(index, 1);
    }
    fLastError = kZKNoErr;
}

void ZKFileMmap::UnmapAll() const {
    for (size_t i = fItems.size(); i > 0; --i) Release(fItems[i - 1]);
    fItems.clear();
    fLastError = kZKNoErr;
}

bool ZKFileMmap::FindItemByAddress(const void* address, unsigned int* index) const {
    if (address == nullptr) {
        if (index != nullptr) *index = kZKNotFound;
        return false;
    }
    return fItems.FindIf([address](const ZKMmapItem& item) { return item.address == address; },
                         index);
}

bool ZKFileMmap::WasCut(const void* address) {
    return ZKFileLinux::WasMapCut(address);
}

unsigned long long ZKFileMmap::GetSysPageSize() {
    return ZKFileLinux::GetPageSize();
}
