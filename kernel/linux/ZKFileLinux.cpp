#include "kernel/linux/ZKFileLinux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "kernel/linux/ZKLinux.h"
#include "kernel/linux/ZKMapGuardLinux.h"

namespace {

std::ptrdiff_t LowSystemRead(int fd, void* buffer, size_t size) {
    return ::read(fd, buffer, size);
}

std::ptrdiff_t LowSystemWrite(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}

int LowSystemSyncData(int fd) {
    return ::fdatasync(fd);
}

int LowSystemSync(int fd) {
    return ::fsync(fd);
}

// Set without running code, so that it is ready before any static constructor.
ZKFileLinuxCalls sCalls = {&LowSystemRead, &LowSystemWrite, &ZKLinux::FillRandomBytes,
                           &LowSystemSyncData, &LowSystemSync};

// Linux moves at most this many bytes per call, whatever is asked.
constexpr uint64_t kMaxTransfer = 0x7FFFF000;

ZKFileLinuxInfo::Kind LowKind(unsigned int mode) {
    if (S_ISREG(mode)) return ZKFileLinuxInfo::kFile;
    if (S_ISDIR(mode)) return ZKFileLinuxInfo::kFolder;
    return ZKFileLinuxInfo::kOther;
}

uint64_t LowSeconds(int64_t seconds) {
    return seconds < 0 ? 0 : static_cast<uint64_t>(seconds);
}

bool LowStatx(int dirfd, const char* path, int flags, ZKFileLinuxInfo* info) {
    struct statx st {};
    constexpr unsigned int kAsked = STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_SIZE |
                                    STATX_MTIME | STATX_BTIME | STATX_INO;
    if (statx(dirfd, path, flags, kAsked, &st) != 0) return false;
    info->kind = LowKind(st.stx_mode);
    info->permissions = st.stx_mode & 07777u;
    info->owner = st.stx_uid;
    info->group = st.stx_gid;
    info->size = st.stx_size;
    info->modified = LowSeconds(st.stx_mtime.tv_sec);
    info->modifiedNanoseconds = st.stx_mtime.tv_sec < 0 ? 0 : st.stx_mtime.tv_nsec;
    info->device = makedev(st.stx_dev_major, st.stx_dev_minor);
    info->inode = st.stx_ino;
    info->created =
        (st.stx_mask & STATX_BTIME) != 0 ? LowSeconds(st.stx_btime.tv_sec) : info->modified;
    return true;
}

}  // namespace

const ZKFileLinuxCalls ZKFileLinux::kSystemCalls = {
    &LowSystemRead, &LowSystemWrite, &ZKLinux::FillRandomBytes, &LowSystemSyncData, &LowSystemSync};

ZKFileLinuxCalls ZKFileLinux::SetCalls(const ZKFileLinuxCalls& calls) {
    const ZKFileLinuxCalls previous = sCalls;
    sCalls = calls;
    return previous;
}

namespace {

// Opening without waiting means a FIFO without a writer or a device that waits for a peer never
// blocks the caller; anything but a regular file is then refused.
int OpenRegularForRead(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    const int error = st.st_mode == 0 ? errno : EINVAL;
    ::close(fd);
    errno = error;
    return -1;
}

// A file that a user's own cache names: never reached through a link planted at its name, never
// a FIFO or a device, never another user's file put into a folder that others may write.
int OpenOwnRegular(const char* path, int access) {
    const int fd = ::open(path, access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
        // Reads and writes of a regular file never wait anyway; the flag only kept the open
        // from waiting on what is not one.
        if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) return fd;
    }
    const int error = st.st_mode == 0 ? errno : !S_ISREG(st.st_mode) ? EINVAL : EACCES;
    ::close(fd);
    errno = error;
    return -1;
}

}  // namespace

int ZKFileLinux::Open(const char* path, OpenMode mode) {
    switch (mode) {
        case kOpenRead:
            return ::open(path, O_RDONLY | O_CLOEXEC);
        case kOpenReadWrite:
            return ::open(path, O_RDWR | O_CLOEXEC);
        case kCreateReadWrite:
            return ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        case kOpenReadRegular:
            return OpenRegularForRead(path);
        case kOpenReadOwnRegular:
            return OpenOwnRegular(path, O_RDONLY);
        case kOpenReadWriteOwnRegular:
            return OpenOwnRegular(path, O_RDWR);
    }
    errno = EINVAL;
    return -1;
}

namespace {

// How many names a search for a free one draws before it gives up.
constexpr int kNameDraws = 100;
// What a drawn name adds to its prefix: this many of the letters.
constexpr size_t kDrawnLength = 6;
constexpr std::string_view kDrawnLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string LowDrawName(const std::string& folder, const std::string& prefix) {
    unsigned char draw[kDrawnLength];
    sCalls.randomBytes(draw, sizeof draw);
    std::string name = folder + prefix;
    for (unsigned char byte : draw) name += kDrawnLetters[byte % kDrawnLetters.size()];
    return name;
}

bool LowIsDrawnName(std::string_view name, const std::string& prefix) {
    if (name.size() != prefix.size() + kDrawnLength || name.substr(0, prefix.size()) != prefix) {
        return false;
    }
    const std::string_view drawn = name.substr(prefix.size());
    return drawn.find_first_not_of(kDrawnLetters) == std::string_view::npos;
}

// An exclusive lock taken without waiting: 0, or the errno of the refusal (EWOULDBLOCK while
// another open file holds one).
int LowTryLock(int fd) {
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// A save's replacement has this one name until it is put in place: a file of a leftover's name
// that has another name too (a hard link the user made) is a file the user keeps.
bool LowMayBeLeftover(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

// Removes the entry when it is a regular file of this user with one name, that no one holds
// locked, taking the lock first: a writer that died lost its lock with its process, one that
// lives still holds it.
bool LowRemoveIfUnlocked(int folder, const char* name) {
    struct stat listed {};
    if (::fstatat(folder, name, &listed, AT_SYMLINK_NOFOLLOW) != 0 || !LowMayBeLeftover(listed)) {
        return false;
    }
    // Never through a link put at the name meanwhile, never waiting on a FIFO. A replacement
    // keeps the replaced file's permission bits, which may let its owner write it but not read.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::openat(folder, name, O_RDONLY | kFlags);
    if (fd < 0 && errno == EACCES) fd = ::openat(folder, name, O_WRONLY | kFlags);
    if (fd < 0) return false;
    struct stat held {};
    struct stat named {};
    const bool removed = ::fstat(fd, &held) == 0 && LowMayBeLeftover(held) && LowTryLock(fd) == 0 &&
                         ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                         named.st_dev == held.st_dev && named.st_ino == held.st_ino &&
                         ::unlinkat(folder, name, 0) == 0;
    ::close(fd);
    return removed;
}

}  // namespace

int ZKFileLinux::CreateUniqueLocked(const std::string& folder, const std::string& prefix,
                                    unsigned int permissions, std::string* path) {
    for (int attempt = 0; attempt < kNameDraws; ++attempt) {
        const int fd = CreateUnique(folder, prefix, permissions, path);
        if (fd < 0) return -1;
        const int refused = LowTryLock(fd);
        // Refused for another reason than a lock held: the file system keeps none.
        if (refused != 0 && refused != EWOULDBLOCK) return fd;
        // Held by a removal, which takes the file away, or taken away before the lock: the name
        // is lost, and the removal owns what is left of it.
        struct stat st {};
        if (refused == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

void ZKFileLinux::RemoveUnlocked(const std::string& folder, const std::string& prefix,
                                 std::vector<std::string>* removed) {
    const int saved = errno;
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (dir == nullptr && fd >= 0) ::close(fd);
    while (dir != nullptr) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        // The kind that the listing gives, where the file system gives one, spares asking about
        // links and folders.
        if ((entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) ||
            !LowIsDrawnName(entry->d_name, prefix)) {
            continue;
        }
        if (LowRemoveIfUnlocked(::dirfd(dir), entry->d_name)) {
            removed->push_back(folder + entry->d_name);
        }
    }
    if (dir != nullptr) ::closedir(dir);
    errno = saved;
}

int ZKFileLinux::Duplicate(int fd) {
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

bool ZKFileLinux::DrawUnusedName(const std::string& folder, const std::string& prefix,
                                 std::string* path) {
    for (int attempt = 0; attempt < kNameDraws; ++attempt) {
        std::string candidate = LowDrawName(folder, prefix);
        struct stat st {};
        if (::lstat(candidate.c_str(), &st) != 0 && errno == ENOENT) {
            *path = std::move(candidate);
            return true;
        }
    }
    return false;
}

int ZKFileLinux::CreateUnique(const std::string& folder, const std::string& prefix,
                              unsigned int permissions, std::string* path) {
    for (int attempt = 0; attempt < kNameDraws; ++attempt) {
        std::string candidate = LowDrawName(folder, prefix);
        // O_EXCL refuses any existing entry, a symbolic link included, so nothing planted at
        // the name is ever followed or reused.
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              static_cast<mode_t>(permissions));
        if (fd >= 0) {
            *path = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool ZKFileLinux::ReadAll(int fd, void* buffer, uint64_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const std::ptrdiff_t n = sCalls.read(fd, bytes, std::min(size, kMaxTransfer));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = 0;
            return false;
        }
        bytes += n;
        size -= static_cast<uint64_t>(n);
    }
    return true;
}

bool ZKFileLinux::WriteAll(int fd, const void* data, uint64_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const std::ptrdiff_t n = sCalls.write(fd, bytes, std::min(size, kMaxTransfer));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that stores nothing without an error would loop for ever.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        bytes += n;
        size -= static_cast<uint64_t>(n);
    }
    return true;
}

bool ZKFileLinux::Seek(int fd, int64_t offset, int whence, uint64_t* position) {
    const int origin = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    const off_t result = ::lseek(fd, static_cast<off_t>(offset), origin);
    if (result < 0) return false;
    if (position != nullptr) *position = static_cast<uint64_t>(result);
    return true;
}

bool ZKFileLinux::SetSize(int fd, uint64_t size) {
    if (size > static_cast<uint64_t>(LLONG_MAX)) {
        errno = EFBIG;
        return false;
    }
    int result;
    do {
        result = ::ftruncate(fd, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool ZKFileLinux::GetInfo(int fd, ZKFileLinuxInfo* info) {
    return LowStatx(fd, "", AT_EMPTY_PATH, info);
}

bool ZKFileLinux::GetPathInfo(const char* path, ZKFileLinuxInfo* info) {
    return LowStatx(AT_FDCWD, path, 0, info);
}

ZKFileIdentity ZKFileLinux::IdentityOf(const ZKFileLinuxInfo& info) {
    ZKFileIdentity identity;
    if (info.kind != ZKFileLinuxInfo::kFile) return identity;
    identity.known = true;
    identity.device = info.device;
    identity.inode = info.inode;
    identity.size = info.size;
    identity.modifiedSeconds = info.modified;
    identity.modifiedNanoseconds = info.modifiedNanoseconds;
    return identity;
}

bool ZKFileLinux::SetPermissions(int fd, unsigned int permissions) {
    return ::fchmod(fd, static_cast<mode_t>(permissions)) == 0;
}

bool ZKFileLinux::SetOwner(int fd, uint32_t owner, uint32_t group) {
    return ::fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group)) == 0;
}

bool ZKFileLinux::Sync(int fd) {
    int result;
    do {
        result = sCalls.sync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool ZKFileLinux::SyncData(int fd) {
    int result;
    do {
        result = sCalls.syncData(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool ZKFileLinux::Close(int fd) {
    return ::close(fd) == 0 || errno == EINTR;
}

bool ZKFileLinux::Rename(const char* from, const char* to) {
    return ::rename(from, to) == 0;
}

bool ZKFileLinux::Unlink(const char* path) {
    return ::unlink(path) == 0;
}

bool ZKFileLinux::ResolveLinks(const char* path, std::string* resolved) {
    char* real = ::realpath(path, nullptr);
    if (real == nullptr) return false;
    *resolved = real;
    std::free(real);
    return true;
}

bool ZKFileLinux::IsLink(const char* path) {
    struct stat st {};
    return ::lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

bool ZKFileLinux::EntryExists(const char* path) {
    struct stat st {};
    return ::lstat(path, &st) == 0;
}

const void* ZKFileLinux::Map(int fd, uint64_t offset, uint64_t length) {
    if (offset > static_cast<uint64_t>(LLONG_MAX) || length > SIZE_MAX) {
        errno = EOVERFLOW;
        return nullptr;
    }
    void* address = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, fd,
                           static_cast<off_t>(offset));
    if (address == MAP_FAILED) return nullptr;
    // Another program may cut the file while it is mapped: a mapping that cannot be guarded
    // against that is not handed out.
    if (!ZKMapGuardLinux::Guard(address, length)) {
        const int error = errno;
        ::munmap(address, static_cast<size_t>(length));
        errno = error;
        return nullptr;
    }
    return address;
}

bool ZKFileLinux::WasMapCut(const void* address) {
    return ZKMapGuardLinux::WasCut(address);
}

void ZKFileLinux::Unmap(const void* address, uint64_t length) {
    ZKMapGuardLinux::Unguard(address);
    ::munmap(const_cast<void*>(address), static_cast<size_t>(length));
}

void* ZKFileLinux::ReserveMemory(uint64_t length) {
    if (length == 0 || length > SIZE_MAX) return nullptr;
    void* address = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (address == MAP_FAILED) return nullptr;
    // Large pages where the system gives them: such a range holds megabytes written in a row,
    // and each first touch of a small page is a fault of its own. Only a hint.
    ::madvise(address, static_cast<size_t>(length), MADV_HUGEPAGE);
    return address;
}

void ZKFileLinux::DiscardMemory(void* address, uint64_t length) {
    if (length > 0) ::madvise(address, static_cast<size_t>(length), MADV_DONTNEED);
}

uint64_t ZKFileLinux::GetPageSize() {
    static const uint64_t sPageSize = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    return sPageSize;
}
