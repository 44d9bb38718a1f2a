#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/files/ZKFileIdentity.h"

// The system calls that move bytes, draw names and write files through, in one replaceable
// table, so that tests can put short counts, interruptions and chosen names between the file layer
// and the system, and benchmarks can time a save without the disk's flush.
struct ZKFileLinuxCalls {
    // As the system's read and write: the count moved, 0 at the end, or −1 with errno.
    std::ptrdiff_t (*read)(int fd, void* buffer, size_t size);
    std::ptrdiff_t (*write)(int fd, const void* data, size_t size);
    // Fills the buffer with random bytes; the names of new temporary files are drawn from them.
    void (*randomBytes)(void* buffer, size_t size);
    // As the system's fdatasync and fsync: 0, or −1 with errno.
    int (*syncData)(int fd);
    int (*sync)(int fd);
};

// What the system says about a file or folder.
struct ZKFileLinuxInfo {
    enum Kind { kFile, kFolder, kOther };
    Kind kind = kOther;
    uint64_t size = 0;
    // Seconds since 1970-01-01 UTC (0 for earlier times). The creation time is the birth time
    // when the file system records one, otherwise the modification time.
    uint64_t created = 0;
    uint64_t modified = 0;
    // The nanoseconds of the modification time past its seconds.
    uint32_t modifiedNanoseconds = 0;
    // Which file it is: its device and its inode on that device.
    uint64_t device = 0;
    uint64_t inode = 0;
    // Who may use it: the permission bits (07777), its owner and its group.
    unsigned int permissions = 0;
    uint32_t owner = 0;
    uint32_t group = 0;
};

// The kernel's layer over Linux file descriptors. Every descriptor is opened close-on-exec.
// Functions that fail leave errno as the failing system call set it (0 for an end of file).
class ZKFileLinux {
public:
    // The table of the real system calls.
    static const ZKFileLinuxCalls kSystemCalls;
    // Installs a table (every entry set) and returns the one it replaces. For tests; not for use
    // while another thread does file I/O.
    static ZKFileLinuxCalls SetCalls(const ZKFileLinuxCalls& calls);

    enum OpenMode {
        kOpenRead,         // an existing file, read-only
        kOpenReadWrite,    // an existing file, for reading and writing
        kCreateReadWrite,  // created (permission bits 0644 before the creation mask) or truncated
        // An existing regular file, read-only, opened without waiting: a FIFO or a device never
        // blocks the call and is refused (errno EINVAL).
        kOpenReadRegular,
        // An existing regular file that belongs to the user, read-only or for reading and
        // writing, opened without waiting and never through a symbolic link at the path (errno
        // ELOOP); another kind of file is refused with EINVAL, another user's with EACCES.
        kOpenReadOwnRegular,
        kOpenReadWriteOwnRegular,
    };
    // A new descriptor, or −1.
    static int Open(const char* path, OpenMode mode);
    // Creates a new file named folder + prefix + six drawn letters and digits, exclusively and
    // never through a symbolic link, with the permission bits (before the creation mask), open
    // for reading and writing. Names that exist are drawn again (at most 100 times). Returns the
    // descriptor and its path in *path, or −1.
    static int CreateUnique(const std::string& folder, const std::string& prefix,
                            unsigned int permissions, std::string* path);
    // As CreateUnique, and the new file is locked (an exclusive advisory lock on its open file)
    // until its descriptor and every duplicate of it are closed, or the process ends however it
    // ends, so that RemoveUnlocked never takes a file that is being written. A file that such a
    // removal took between its creation and the lock is given up and another name drawn. Where
    // the file system keeps no locks the file is returned unlocked: RemoveUnlocked then removes
    // nothing there either.
    static int CreateUniqueLocked(const std::string& folder, const std::string& prefix,
                                  unsigned int permissions, std::string* path);
    // Removes from the folder the files named as CreateUnique names them with the prefix (the
    // prefix and six drawn letters or digits) that are regular files of this user with no other
    // name (one link) and that no one holds locked: each is locked first, without waiting, and
    // removed only while its name still leads to the file locked. Links (and where they lead),
    // files with more than one name, folders, other kinds of entries, other users' files and
    // whatever cannot be opened, locked or removed are left. Beyond the folder's listing only the
    // names of that form are looked at. Adds the paths removed to *removed; failures are not
    // reported and errno is kept.
    static void RemoveUnlocked(const std::string& folder, const std::string& prefix,
                               std::vector<std::string>* removed);
    // A second descriptor, close-on-exec, of the same open file: it shares the position and the
    // lock, which lasts until both are closed. −1 on failure.
    static int Duplicate(int fd);
    // A name drawn as CreateUnique draws them at which no entry exists at the moment of the call;
    // nothing is created. False after 100 taken names.
    static bool DrawUnusedName(const std::string& folder, const std::string& prefix,
                               std::string* path);

    // Moves exactly size bytes: short counts are continued and interruptions retried. False on
    // an error or when the file ends first (errno 0 then).
    static bool ReadAll(int fd, void* buffer, uint64_t size);
    static bool WriteAll(int fd, const void* data, uint64_t size);

    // whence 0 from the start, 1 from the current position, 2 from the end (other values count
    // from the start). The new position goes to *position when it is not null.
    static bool Seek(int fd, int64_t offset, int whence, uint64_t* position);
    static bool SetSize(int fd, uint64_t size);
    static bool GetInfo(int fd, ZKFileLinuxInfo* info);
    // Of the file, folder or other entry that the path names (links followed).
    static bool GetPathInfo(const char* path, ZKFileLinuxInfo* info);
    // The identity of a regular file from what the system said of it; not known for another kind
    // of entry.
    static ZKFileIdentity IdentityOf(const ZKFileLinuxInfo& info);
    // Sets the permission bits (07777), past the creation mask; false, with errno, when the
    // file system refuses (a FAT disk: EPERM, or ENOSYS through FUSE).
    static bool SetPermissions(int fd, unsigned int permissions);
    // Gives the file that owner and group, either kUnchangedOwner to keep it; false, with errno,
    // when refused: only root gives a file away, another user only to a group of its own, and
    // some file systems keep no owners (EPERM, ENOSYS or EOPNOTSUPP).
    static constexpr uint32_t kUnchangedOwner = 0xFFFFFFFF;
    static bool SetOwner(int fd, uint32_t owner, uint32_t group);
    // Writes the file's data through to the disk.
    static bool Sync(int fd);
    // Writes the file's data, and the size when it changed, through to the disk, without the
    // other attributes.
    static bool SyncData(int fd);
    // Releases the descriptor whatever happens; false when the system reported an error (a write
    // that failed late). An interruption is not an error: the descriptor is gone either way.
    static bool Close(int fd);
    static bool Rename(const char* from, const char* to);
    static bool Unlink(const char* path);
    // The real path, links resolved, of an existing file; false otherwise.
    static bool ResolveLinks(const char* path, std::string* resolved);
    // True when the path names a symbolic link.
    static bool IsLink(const char* path);
    // True when the path names any entry, a link counting as itself even when it leads nowhere.
    static bool EntryExists(const char* path);

    // Read-only shared mapping of length bytes at offset; null on failure. The mapping is guarded
    // (ZKMapGuardLinux): when the file shrinks under it, reads past the new end see zeros instead
    // of ending the process, and WasMapCut tells so.
    static const void* Map(int fd, uint64_t offset, uint64_t length);
    // Whether the mapping that Map returned at the address has read zeros for a part of the file
    // that was cut away since it was mapped. Any thread, without locks or allocation.
    static bool WasMapCut(const void* address);
    static void Unmap(const void* address, uint64_t length);
    // A private range of length bytes of address space, readable and writable, whose pages the
    // system provides (zeroed) when first touched rather than now; null when refused. Released
    // with Unmap.
    static void* ReserveMemory(uint64_t length);
    // Gives the system back the pages of [address, address + length) that a reserved range
    // holds: they read as zeros again, and cost nothing until touched.
    static void DiscardMemory(void* address, uint64_t length);
    static uint64_t GetPageSize();
};
