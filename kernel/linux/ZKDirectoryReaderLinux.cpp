/*
 * Lists a folder's entries one by one from a directory stream, which fDir holds and the destructor
 * closes. A reader is opened by path or as a child of another open reader, and Next may be called
 * only once that has succeeded.
 */
#include "kernel/linux/ZKDirectoryReaderLinux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

ZKDirectoryReaderLinux::~ZKDirectoryReaderLinux() {
    if (fDir != nullptr) closedir(static_cast<DIR*>(fDir));
}

bool ZKDirectoryReaderLinux::Open(const char* systemPath) {
    const int fd = open(systemPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    fDir = fdopendir(fd);
    // On success the stream owns the descriptor and closedir closes it; only on failure must it be
    // closed here.
    if (fDir == nullptr) close(fd);
    return fDir != nullptr;
}

// The parent must be open. The name is looked up in its open folder, and O_NOFOLLOW makes a link
// fail, so a descent does not leave the tree through one.
bool ZKDirectoryReaderLinux::OpenChild(const ZKDirectoryReaderLinux& parent, const char* name) {
    const int fd = openat(dirfd(static_cast<DIR*>(parent.fDir)), name,
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    fDir = fdopendir(fd);
    if (fDir == nullptr) close(fd);
    return fDir != nullptr;
}

// A link, or an entry gone before it could be examined, is still returned, as kOther.
bool ZKDirectoryReaderLinux::Next(std::string* name, ZKFileLinuxInfo::Kind* kind) {
    DIR* dir = static_cast<DIR*>(fDir);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        if (entryName == "." || entryName == "..") continue;
        *name = entryName;
        // Asked of the entry itself: some file systems do not give the type in the listing, and
        // a link must be seen as a link.
        struct stat st {};
        *kind = fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0
                    ? ZKFileLinuxInfo::kOther
                : S_ISREG(st.st_mode) ? ZKFileLinuxInfo::kFile
                : S_ISDIR(st.st_mode) ? ZKFileLinuxInfo::kFolder
                                      : ZKFileLinuxInfo::kOther;
        return true;
    }
    return false;
}
