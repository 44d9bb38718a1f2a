#pragma once

#include <string>

#include "kernel/linux/ZKFileLinux.h"

// The entries of one folder, in the order the file system gives them.
class ZKDirectoryReaderLinux {
public:
    ZKDirectoryReaderLinux() = default;
    ~ZKDirectoryReaderLinux();
    ZKDirectoryReaderLinux(const ZKDirectoryReaderLinux&) = delete;
    ZKDirectoryReaderLinux& operator=(const ZKDirectoryReaderLinux&) = delete;

    // Opens the folder that the system path names (a link to a folder is followed here).
    bool Open(const char* systemPath);
    // Opens the sub-folder name of an open reader; never through a symbolic link.
    bool OpenChild(const ZKDirectoryReaderLinux& parent, const char* name);
    // The next entry other than "." and ".."; false at the end. Symbolic links, devices, the like
    // and entries that vanished meanwhile are kOther.
    bool Next(std::string* name, ZKFileLinuxInfo::Kind* kind);

private:
    void* fDir = nullptr;
};
