#include "kernel/files/ZKFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/files/ZKFileMmap.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/linux/ZKFileLinux.h"
#include "kernel/linux/ZKFileUtilsLinux.h"
#include "kernel/linux/ZKLinux.h"
#include "kernel/memory/ZKMemoryBlock.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDigest.h"

std::atomic<unsigned int> ZKFile::sPreferedModeCache{kZKFileMemory};

namespace {

// The prefixes of the names that new files get before they are known under their own.
constexpr const char* kTemporaryPrefix = "tmp_";
constexpr const char* kReplacementPrefix = ".zonoscribe-save-";
// The bytes of a replaced file's own name that name its replacement, before a dot and six
// drawn letters.
constexpr size_t kReplacementNameRoom = 248;

// A save that a crash or a kill interrupts leaves its replacement beside the file, up to a whole
// copy of it, under the replacement prefix; the next save in that folder removes those whose
// writer is gone. A writer holds its replacement locked while it writes it, and the system
// releases the lock of a process that dies, so that a save of this program, or of another copy
// of it, that is still running keeps its file.
void RemoveLeftovers(const std::string& target) {
    std::vector<std::string> removed;
    ZKFileLinux::RemoveUnlocked(target.substr(0, target.rfind('/') + 1), kReplacementPrefix,
                                &removed);
    for (const std::string& path : removed) {
        ZKLogDebug("ZKFile", "leftover", "removed \"%s\", left by an interrupted save",
                   path.c_str());
    }
}

// Logs that the save of the file at the path could not keep what it names, with the system's
// reason and what the file has instead.
void LogAccessNotKept(const char* what, const char* path, const char* kept) {
    const int err = errno;
    ZKLogWarning(kZKWarnAccessNotKept,
                 "The %s of \"%s\" could not be kept by its save: the disk or the user's rights "
                 "refuse it (errno %d: %s); %s",
                 what, path, err, ZKGetErrnoText(err), kept);
    errno = err;
}

// A replacement takes the owner, the group and the permission bits of the file it replaces, as
// far as the disk and the user's rights allow: a FAT disk through FUSE answers ENOSYS to both,
// other disks EPERM or EOPNOTSUPP, and a user who is not root gives a file only to a group of its
// own. What is refused is logged and the save goes on: the file then has what the disk gave it,
// never more open than the old file, since it was created with the old file's bits for its owner
// alone, and the old group's bits go to another group only as everybody's.
void KeepAccess(int fd, const ZKFileLinuxInfo& old, const std::string& path) {
    unsigned int permissions = old.permissions;
    ZKFileLinuxInfo now;
    const bool known = ZKFileLinux::GetInfo(fd, &now);
    const bool otherOwner = known && (now.owner != old.owner || now.group != old.group);
    if (otherOwner && !ZKFileLinux::SetOwner(fd, old.owner, old.group) &&
        !ZKFileLinux::SetOwner(fd, ZKFileLinux::kUnchangedOwner, old.group)) {
        LogAccessNotKept("group", path.c_str(),
                         "its group has the permissions that everybody else has");
        permissions = (permissions & ~070u) | ((permissions & 07u) << 3);
    }
    // A file that the disk gave the bits already needs no call, which such a disk would refuse
    // (a change of owner clears some of them).
    if (known && !otherOwner && now.permissions == permissions) return;
    if (!ZKFileLinux::SetPermissions(fd, permissions)) {
        LogAccessNotKept("permissions", path.c_str(), "it has those that the disk gives it");
    }
}

// The message of a file failure, naming the file.
ZKString LowFileMessage(int code, const char* name) {
    ZKString message;
    switch (code) {
        case kZKErrDataTooBig:
            return message.Assignf("Data size or position too big in file \"%s\"", name);
        case kZKErrMapOutOfBounds:
            return message.Assignf("Can't mmap on file (out of bounds) \"%s\"", name);
        case kZKErrMapBadOffset:
            return message.Assignf("Can't mmap on file (bad offset) \"%s\"", name);
        case kZKErrMapFailed:
            return message.Assignf("Can't mmap on file \"%s\"", name);
        case kZKErrFileGetSize:
            return message.Assignf("Can't get size of file \"%s\"", name);
        case kZKErrFileSetSize:
            return message.Assignf("Can't set size of file \"%s\"", name);
        case kZKErrFileGetPos:
            return message.Assignf("Can't get position in file \"%s\"", name);
        case kZKErrFileSetPos:
            return message.Assignf("Can't set position in file \"%s\"", name);
        case kZKErrFileWrite:
            return message.Assignf("Can't write to file \"%s\"", name);
        case kZKErrFileRead:
            return message.Assignf("Can't read in file \"%s\"", name);
        case kZKErrFileCantOpen:
            return message.Assignf("Can't open file \"%s\"", name);
        case kZKErrFileAlreadyOpen:
            return message.Assignf("The file \"%s\" is already opened", name);
        case kZKErrFileNotOpen:
            return message.Assignf("The file \"%s\" is not opened", name);
        default:
            return message.Assignf("File error in \"%s\"", name);
    }
}

// The kind of object the constructor flags make.
unsigned int LowKind(unsigned int flags) {
    if ((flags & kZKFileCache) != 0) return ZKFile::sPreferedModeCache.load();
    if ((flags & kZKFileMemory) != 0) return kZKFileMemory;
    return flags & kZKFileTemporary;
}

}  // namespace

void ZKFile::SetPreferedModeCache(unsigned int mode) {
    if (mode == kZKFileTemporary || mode == kZKFileMemory) sPreferedModeCache.store(mode);
}

ZKFile::ZKFile(unsigned int flags) {
    fMode |= LowKind(flags);
}

ZKFile::ZKFile(const ZKFilePath& path, unsigned int flags) {
    if ((flags & kZKFileTemporary) != 0) {
        fMode |= kZKFileTemporary;
    } else {
        fPath = path;
        fName = path.FileName();
    }
}

ZKFile::ZKFile(const void* data, unsigned int size) {
    fMode |= kZKFileMemory;
    if (data != nullptr && size > 0) {
        if (!fStreamBytes.Reserve(size)) throw std::bad_alloc();
        std::memcpy(fStreamBytes.data(), data, size);
        fStreamBytes.SetSize(size);
    }
}

ZKFile::ZKFile(const ZKMemoryBlock& block) : ZKFile(block.Data(), block.Size()) {}

ZKFile::~ZKFile() {
    // Only an explicit Close puts a replacement in place: a file object that goes away on an
    // error path must not leave a half-written file where the old one was.
    if (!fReplacementPath.empty()) {
        CloseDisk(false, true);
    } else {
        Close();
    }
}

void ZKFile::SetEndianness(unsigned int order) {
    if (order == kZKFileBigEndian || order == kZKFileLittleEndian) fMode = (fMode & ~3u) | order;
}

const char* ZKFile::GetNameForMessages() const {
    return IsMemoryStream() ? "Memory Stream" : fPath.c_str();
}

int ZKFile::LogFileError(int code, bool withErrno) const {
    const int err = errno;
    const ZKString message = LowFileMessage(code, GetNameForMessages());
    if (!withErrno) return ZKLogError(code, "%s", message.c_str());
    errno = err;
    return ZKLogErrorWithErrno(code, "%s", message.c_str());
}

int ZKFile::Open(unsigned int openBits, int diskMode) {
    errno = 0;
    if (IsMemoryStream()) {
        if (IsOpen()) return LogFileError(kZKErrFileAlreadyOpen, false);
        // A failure to find the room shows at the first write.
        if ((openBits & kOpenWrite) != 0) fStreamBytes.Reserve(kFirstStreamBytes);
        fStreamPosition = 0;
        fMode |= openBits;
        return kZKNoErr;
    }
    if (fDescriptor >= 0) return LogFileError(kZKErrFileAlreadyOpen, true);
    if (IsTemporary() && diskMode == ZKFileLinux::kCreateReadWrite) return CreateTemporary();
    char system[kZKSystemPathBufferSize];
    if (ZKFileUtils::GetAsSystemPath(system, fPath, false)) {
        fDescriptor = ZKFileLinux::Open(system, static_cast<ZKFileLinux::OpenMode>(diskMode));
    }
    // The window starts from the size of a file that is not created empty.
    ZKFileLinuxInfo info;
    if (fDescriptor >= 0 && diskMode != ZKFileLinux::kCreateReadWrite &&
        !ZKFileLinux::GetInfo(fDescriptor, &info)) {
        const int err = errno;
        ZKFileLinux::Close(fDescriptor);
        fDescriptor = -1;
        errno = err;
    }
    if (fDescriptor < 0) return LogFileError(kZKErrFileCantOpen, true);
    StartWindow(diskMode == ZKFileLinux::kCreateReadWrite ? 0 : info.size);
    fMode |= openBits;
    // Writes to a file open for reading only are refused by WriteDisk at the call: none may be
    // gathered in the window, where it would fail only when flushed.
    if ((openBits & kOpenWrite) == 0) fWindowWritable = 0;
    return kZKNoErr;
}

int ZKFile::CreateTemporary() {
    const ZKFilePath folder = ZKFileUtils::GetSystemTemporaryDirPath();
    char system[kZKSystemPathBufferSize];
    std::string created;
    if (ZKFileUtils::GetAsSystemPath(system, folder, true)) {
        fDescriptor = ZKFileLinux::CreateUnique(system, kTemporaryPrefix, 0600, &created);
    }
    if (fDescriptor < 0) return LogFileError(kZKErrFileCantOpen, true);
    ZKLinux::ZKFilePathConvert(created, false, &fPath);
    fName = fPath.FileName();
    StartWindow(0);
    fMode |= kOpenRead | kOpenWrite;
    return kZKNoErr;
}

int ZKFile::OpenForRead() {
    return Open(kOpenRead, ZKFileLinux::kOpenRead);
}

int ZKFile::OpenForReadWrite() {
    return Open(kOpenRead | kOpenWrite, ZKFileLinux::kOpenReadWrite);
}

int ZKFile::OpenOwnForRead() {
    return Open(kOpenRead, ZKFileLinux::kOpenReadOwnRegular);
}

int ZKFile::OpenOwnForReadWrite() {
    return Open(kOpenRead | kOpenWrite, ZKFileLinux::kOpenReadWriteOwnRegular);
}

int ZKFile::OpenRegularForRead() {
    return Open(kOpenRead, ZKFileLinux::kOpenReadRegular);
}

int ZKFile::CreateForReadWrite() {
    return Open(kOpenRead | kOpenWrite, ZKFileLinux::kCreateReadWrite);
}

int ZKFile::StartReplacement(char* system) {
    errno = 0;
    if (IsOpen()) return LogFileError(kZKErrFileAlreadyOpen, false);
    if (IsMemoryStream() || IsTemporary() || !ZKFileUtils::GetAsSystemPath(system, fPath, false)) {
        return LogFileError(kZKErrFileCantOpen, false);
    }
    return kZKNoErr;
}

int ZKFile::CreateForReplace(ZKFileReplaceSync sync) {
    char system[kZKSystemPathBufferSize];
    if (const int err = StartReplacement(system)) return err;
    // A link is replaced at the file it leads to, so that the link stays.
    std::string target = system;
    if (ZKFileLinux::IsLink(system) && !ZKFileLinux::ResolveLinks(system, &target)) {
        return LogFileError(kZKErrFileCantOpen, true);
    }
    ZKFileLinuxInfo info;
    const bool replacing = ZKFileLinux::GetPathInfo(target.c_str(), &info);
    if (replacing && info.kind != ZKFileLinuxInfo::kFile) {
        errno = info.kind == ZKFileLinuxInfo::kFolder ? EISDIR : EINVAL;
        return LogFileError(kZKErrFileCantOpen, true);
    }
    // A file that could not be written in place is not replaced either.
    if (replacing && !ZKFileUtilsLinux::IsAccessible(target.c_str(), 'w')) {
        return LogFileError(kZKErrFileCantOpen, true);
    }
    RemoveLeftovers(target);
    return CreateReplacement(replacing ? &info : nullptr, 0644, kReplacementPrefix,
                             std::move(target), sync);
}

int ZKFile::CreateReplacement(const ZKFileLinuxInfo* replaced, unsigned int permissions,
                              const std::string& prefix, std::string target,
                              ZKFileReplaceSync sync) {
    const std::string folder = target.substr(0, target.rfind('/') + 1);
    // While it is written, the new file is open to the old file's owner bits alone.
    const unsigned int created = replaced != nullptr ? replaced->permissions & 0600u : permissions;
    fDescriptor = ZKFileLinux::CreateUniqueLocked(folder, prefix, created, &fReplacementPath);
    if (fDescriptor < 0) {
        fReplacementPath.clear();
        return LogFileError(kZKErrFileCantOpen, true);
    }
    // The creation mask may have narrowed the old file's bits, and its owner's alone were given.
    if (replaced != nullptr) KeepAccess(fDescriptor, *replaced, target);
    fReplacedPath = std::move(target);
    fReplacementFailed = false;
    fReplacementSynced = sync == ZKFileReplaceSync::kWriteThrough;
    StartWindow(0);
    fMode |= kOpenRead | kOpenWrite;
    return kZKNoErr;
}

int ZKFile::CreateOwnForReplace() {
    char system[kZKSystemPathBufferSize];
    if (const int err = StartReplacement(system)) return err;
    // The new file is named after the one it replaces, so that whatever recognises the old
    // file by its name (a purge of old cache files) finds one left behind by a crash too; the
    // name is cut at a character's start to leave room for the drawn letters within the
    // system's 255 bytes.
    const std::string target = system;
    std::string prefix = target.substr(target.rfind('/') + 1);
    size_t cut = std::min<size_t>(prefix.size(), kReplacementNameRoom);
    while (cut > 0 && cut < prefix.size() && (prefix[cut] & 0xC0) == 0x80) --cut;
    prefix.resize(cut);
    prefix += '.';
    return CreateReplacement(nullptr, 0600, prefix, target, ZKFileReplaceSync::kWriteThrough);
}

int ZKFile::PutInPlace() {
    errno = 0;
    if (fReplacementPath.empty() || fDescriptor < 0) return LogFileError(kZKErrFileNotOpen, false);
    if (const int err = FlushWindow()) return err;
    if (fReplacementFailed) return kZKErrFileWrite;
    if ((fReplacementSynced && !ZKFileLinux::Sync(fDescriptor)) ||
        !ZKFileLinux::Rename(fReplacementPath.c_str(), fReplacedPath.c_str())) {
        return LogFileError(kZKErrFileWrite, true);
    }
    fReplacementPath.clear();
    fReplacedPath.clear();
    return kZKNoErr;
}

int ZKFile::SyncData() {
    if (IsMemoryStream()) return CheckIsOpenedForWrite();
    errno = 0;
    if (const int err = CheckIsOpenedForWrite()) return err;
    if (const int err = FlushWindow()) return err;
    if (!ZKFileLinux::SyncData(fDescriptor)) return LogFileError(kZKErrFileWrite, true);
    return kZKNoErr;
}

bool ZKFile::CloseDisk(bool keepFile, bool dropReplacement) {
    fMmap.reset();
    DropWindow(0);
    fWindow.reset();
    fWindowCapacity = 0;
    fWindowWritable = 0;
    fPosition = fSize = 0;
    errno = 0;
    bool ok = true;
    if (!fReplacementPath.empty()) {
        const bool put = !dropReplacement && !fReplacementFailed;
        if (put && fReplacementSynced) ok = ZKFileLinux::Sync(fDescriptor);
        // The closing reports a write that failed late, before the rename; a duplicate keeps the
        // replacement's lock from it to the rename, so that no removal of leftovers takes the
        // file in between.
        const int locked = ZKFileLinux::Duplicate(fDescriptor);
        ok = ZKFileLinux::Close(fDescriptor) && ok;
        if (put && ok) ok = ZKFileLinux::Rename(fReplacementPath.c_str(), fReplacedPath.c_str());
        if (!put || !ok) ZKFileLinux::Unlink(fReplacementPath.c_str());
        if (locked >= 0) {
            const int err = errno;
            ZKFileLinux::Close(locked);
            errno = err;
        }
        fReplacementPath.clear();
        fReplacedPath.clear();
    } else {
        ok = ZKFileLinux::Close(fDescriptor);
    }
    fDescriptor = -1;
    fMode &= ~(kOpenRead | kOpenWrite);
    if (IsTemporary() && !keepFile) {
        const int err = errno;
        ZKFileUtils::RemoveFile(fPath);
        errno = err;
    }
    return ok;
}

int ZKFile::Close() {
    if (IsMemoryStream()) {
        if (IsOpen()) {
            fMmap.reset();
            fStreamBytes.Release();
            fStreamPosition = 0;
            fMode &= ~(kOpenRead | kOpenWrite);
        }
        return kZKNoErr;
    }
    if (fDescriptor < 0) return kZKNoErr;
    // A temporary file's bytes go with it.
    const int flushed = IsTemporary() ? (fWriteFailed ? kZKErrFileWrite : kZKNoErr) : FlushWindow();
    const bool failedReplacement = !fReplacementPath.empty() && fReplacementFailed;
    const bool closed = CloseDisk(false, false);
    int status = flushed;
    if (failedReplacement) {
        // The failed write was reported; what the caller learns now is that nothing was saved.
        status = ZKLogError(kZKErrFileWrite,
                            "The file \"%s\" was left as it was: writing it failed", fPath.c_str());
    } else if (!closed && status == kZKNoErr) {
        status = LogFileError(kZKErrFileWrite, true);
    }
    if (IsTemporary()) {
        fPath.Clear();
        fName.Clear();
    }
    return status;
}

int ZKFile::Remove() {
    if (IsMemoryStream()) return Close();
    DropWindow(0);
    const bool replacing = !fReplacementPath.empty();
    const bool closed = fDescriptor < 0 || CloseDisk(true, true);
    const int status = closed ? kZKNoErr : LogFileError(kZKErrFileWrite, true);
    if (!replacing) ZKFileUtils::RemoveFile(fPath);
    if (IsTemporary()) {
        fPath.Clear();
        fName.Clear();
    }
    return status;
}

int ZKFile::CheckOpenBits(unsigned int bits) const {
    return (fMode & bits) == bits && IsOpen() ? kZKNoErr : LogFileError(kZKErrFileNotOpen, false);
}

int ZKFile::CheckIsOpened() const {
    return CheckOpenBits(0);
}

int ZKFile::CheckIsOpenedForRead() const {
    return CheckOpenBits(kOpenRead);
}

int ZKFile::CheckIsOpenedForWrite() const {
    return CheckOpenBits(kOpenRead | kOpenWrite);
}

int ZKFile::StartTransfer(unsigned long long n, uint32_t* streamEnd) const {
    errno = 0;
    if (!IsOpen()) return LogFileError(kZKErrFileNotOpen, false);
    if (!IsMemoryStream()) return kZKNoErr;
    if (n > kMaxStreamSize || fStreamPosition + n > kMaxStreamSize) {
        return LogFileError(kZKErrDataTooBig, false);
    }
    *streamEnd = static_cast<uint32_t>(fStreamPosition + n);
    return kZKNoErr;
}

void ZKFile::CopyManyBytes(unsigned char* to, const unsigned char* from, size_t n) {
    std::memcpy(to, from, n);
}

int ZKFile::ReadChecked(void* buf, unsigned long long n) const {
    Settle();
    uint32_t end = 0;
    if (const int err = StartTransfer(n, &end)) return err;
    if (n == 0) return kZKNoErr;
    if (IsMemoryStream()) {
        if (end > fStreamBytes.size()) return LogFileError(kZKErrFileRead, false);
        std::memcpy(buf, fStreamBytes.data() + fStreamPosition, n);
        fStreamPosition = end;
        return kZKNoErr;
    }
    return ReadDisk(static_cast<unsigned char*>(buf), n);
}

int ZKFile::WriteChecked(const void* data, unsigned long long n) {
    Settle();
    uint32_t end = 0;
    if (const int err = StartTransfer(n, &end)) return err;
    if (n == 0) return kZKNoErr;
    if (IsMemoryStream()) {
        if (!fStreamBytes.Reserve(end)) return LogFileError(kZKErrFileWrite, false);
        std::memcpy(fStreamBytes.data() + fStreamPosition, data, n);
        if (end > fStreamBytes.size()) fStreamBytes.SetSize(end);
        fStreamPosition = end;
        return kZKNoErr;
    }
    return WriteDisk(static_cast<const unsigned char*>(data), n);
}

int ZKFile::PatchChecked(unsigned long long pos, const void* data, unsigned long long n) {
    unsigned long long position = 0;
    if (const int err = GetPos(&position)) return err;
    if (const int err = SetPos(pos)) return err;
    if (const int err = Write(data, n)) return err;
    return SetPos(position);
}

namespace {

// The range of address space of a closed memory stream, kept for the next stream that grows as
// large; null when none is kept. A range is kept only when the stream touched at most
// kSpareBytes of it, so that what stays in memory is bounded.
std::atomic<unsigned char*> sSpareStreamRange{nullptr};
constexpr size_t kSpareBytes = size_t{64} << 20;
// The range reserved for a large stream: the largest a stream can be.
constexpr uint64_t kStreamRangeBytes = uint64_t{1} << 32;

// Likewise the heap block of a closed stream that grew to at least kSpareBlockMin bytes, kept
// for the next stream that grows past its first room: saves of the same tree, one after the
// other, then write into storage already at hand instead of growing a new block step by step
// (each step a copy of all written so far when the heap cannot extend the block in place). The
// block's capacity is stored in its first bytes while it is kept. Null when none is kept.
std::atomic<unsigned char*> sSpareStreamBlock{nullptr};
constexpr size_t kSpareBlockMin = size_t{64} << 10;

size_t LowSpareBlockCapacity(const unsigned char* block) {
    size_t capacity;
    std::memcpy(&capacity, block, sizeof capacity);
    return capacity;
}

// Keeps the block as the spare, or the larger of it and the one kept, freeing the other.
void LowKeepSpareBlock(unsigned char* block, size_t capacity) {
    std::memcpy(block, &capacity, sizeof capacity);
    unsigned char* other = sSpareStreamBlock.exchange(block);
    if (other == nullptr) return;
    if (LowSpareBlockCapacity(other) > capacity) {
        // The one kept before is the larger: it goes back, and whatever it replaces is freed,
        // the block just stored or, when another thread took that one meanwhile, what that
        // thread stored since.
        std::free(sSpareStreamBlock.exchange(other));
    } else {
        std::free(other);
    }
}

}  // namespace

bool ZKFile::StreamBytes::Reserve(size_t n) {
    if (n <= fCapacity) return true;
    // Twice what the stream had room for, so that a stream written a few bytes at a time is
    // copied a few times in all, not at every write.
    const size_t wanted = std::max({n, 2 * fCapacity, kFirstStreamBytes});
    if (wanted > kHeapBytes && n <= kStreamRangeBytes) {
        unsigned char* range = sSpareStreamRange.exchange(nullptr);
        if (range == nullptr) {
            range = static_cast<unsigned char*>(ZKFileLinux::ReserveMemory(kStreamRangeBytes));
        }
        // Without the address space, the stream stays on the heap.
        if (range != nullptr) {
            if (fSize > 0) std::memcpy(range, fData, fSize);
            std::free(fData);
            fData = range;
            fCapacity = static_cast<size_t>(kStreamRangeBytes);
            fTouched = 0;
            fReserved = true;
            return true;
        }
    }
    // A kept block with room for what is wanted, taken over whole by a stream that outgrows its
    // first room (a stream of a few bytes keeps its small block).
    unsigned char* spare = fCapacity > 0 ? sSpareStreamBlock.exchange(nullptr) : nullptr;
    if (spare != nullptr) {
        const size_t spareCapacity = LowSpareBlockCapacity(spare);
        if (spareCapacity >= wanted) {
            if (fSize > 0) std::memcpy(spare, fData, fSize);
            std::free(fData);
            fData = spare;
            fCapacity = spareCapacity;
            return true;
        }
        LowKeepSpareBlock(spare, spareCapacity);
    }
    void* grown = std::realloc(fData, wanted);
    if (grown == nullptr) return false;
    fData = static_cast<unsigned char*>(grown);
    fCapacity = wanted;
    return true;
}

void ZKFile::StreamBytes::Release() {
    if (fReserved) {
        unsigned char* expected = nullptr;
        if (std::max(fTouched, fSize) > kSpareBytes ||
            !sSpareStreamRange.compare_exchange_strong(expected, fData)) {
            ZKFileLinux::Unmap(fData, kStreamRangeBytes);
        }
    } else if (fCapacity >= kSpareBlockMin && fCapacity <= kHeapBytes) {
        LowKeepSpareBlock(fData, fCapacity);
    } else {
        std::free(fData);
    }
    fData = nullptr;
    fSize = fCapacity = fTouched = 0;
    fReserved = false;
}

int ZKFile::RefuseClosed() const {
    errno = 0;
    return LogFileError(kZKErrFileNotOpen, false);
}

int ZKFile::RefuseBytesLeft() const {
    if (!IsOpen()) return RefuseClosed();
    errno = 0;
    return LogFileError(kZKErrFileRead, false);
}

int ZKFile::SeekChecked(long long offset, ZKFileWhence whence) const {
    if (!IsOpen()) return RefuseClosed();
    if (!IsMemoryStream()) {
        // Seek moves a disk file to every target in range itself: this one lies outside, and
        // the error is the one the system gives.
        errno = offset < 0 ? EINVAL : EOVERFLOW;
        return LogFileError(kZKErrFileSetPos, true);
    }
    errno = 0;
    long long origin;
    switch (whence) {
        case kZKFileSeekStart:
            origin = 0;
            break;
        case kZKFileSeekCurrent:
            origin = fStreamPosition;
            break;
        case kZKFileSeekEnd:
            origin = static_cast<long long>(fStreamBytes.size());
            break;
        default:
            return LogFileError(kZKErrFileSetPos, false);
    }
    // The origin is below 2^32, so an offset beyond ±2^32 misses the stream; checked first, the
    // sum cannot wrap.
    const long long limit = static_cast<long long>(kMaxStreamSize);
    const long long target = origin + std::clamp(offset, -limit - 1, limit + 1);
    if (target < 0 || target > static_cast<long long>(fStreamBytes.size())) {
        return LogFileError(kZKErrFileSetPos, false);
    }
    fStreamPosition = static_cast<uint32_t>(target);
    return kZKNoErr;
}

int ZKFile::SetFileSize(unsigned long long size) {
    errno = 0;
    if (!IsOpen()) return LogFileError(kZKErrFileNotOpen, false);
    if (!IsMemoryStream()) {
        Settle();
        if (const int err = FlushWindow()) return err;
        if (!ZKFileLinux::SetSize(fDescriptor, size)) {
            fReplacementFailed = true;
            return LogFileError(kZKErrFileSetSize, true);
        }
        fSize = size;
        if (fWindowStart + fWindowLength > size) {
            fWindowLength = fWindowStart < size ? static_cast<size_t>(size - fWindowStart) : 0;
        }
        return kZKNoErr;
    }
    if (size > kMaxStreamSize) return LogFileError(kZKErrDataTooBig, false);
    const size_t old = fStreamBytes.size();
    if (size > old) {
        if (!fStreamBytes.Reserve(size)) return LogFileError(kZKErrFileSetSize, false);
        std::memset(fStreamBytes.data() + old, 0, size - old);
        fStreamBytes.SetSize(size);
    } else {
        fStreamBytes.Shrink(size);
    }
    if (fStreamPosition > size) fStreamPosition = static_cast<uint32_t>(size);
    return kZKNoErr;
}

int ZKFile::GetFileInfo(unsigned long long* size, unsigned long long* created,
                        unsigned long long* modified) const {
    errno = 0;
    unsigned long long values[3] = {0, 0, 0};
    int status = kZKNoErr;
    if (IsMemoryStream()) {
        values[0] = fStreamBytes.size();
    } else if (fDescriptor >= 0) {
        // The size is the one the window knows; only the times need the system.
        values[0] = Size();
        ZKFileLinuxInfo info;
        if (created != nullptr || modified != nullptr) {
            if (ZKFileLinux::GetInfo(fDescriptor, &info)) {
                values[1] = info.created;
                values[2] = info.modified;
            } else {
                values[0] = 0;
                status = LogFileError(kZKErrFileGetSize, true);
            }
        }
    } else if (ZKFileUtils::GetFileInfo(fPath, &values[0], &values[1], &values[2]) != kZKNoErr) {
        status = LogFileError(kZKErrFileGetSize, true);
    }
    if (size != nullptr) *size = values[0];
    if (created != nullptr) *created = values[1];
    if (modified != nullptr) *modified = values[2];
    return status;
}

bool ZKFile::GetFileIdentity(ZKFileIdentity* identity) const {
    *identity = ZKFileIdentity();
    if (IsMemoryStream() || fDescriptor < 0 || FlushWindow() != kZKNoErr) return false;
    ZKFileLinuxInfo info;
    if (!ZKFileLinux::GetInfo(fDescriptor, &info)) return false;
    *identity = ZKFileLinux::IdentityOf(info);
    return identity->known;
}

int ZKFile::GetContentDigest(uint64_t* digest) const {
    *digest = 0;
    if (const int err = CheckIsOpenedForRead()) return err;
    if (IsMemoryStream()) {
        *digest = ZKDigest::Of(fStreamBytes.data(), fStreamBytes.size());
        return kZKNoErr;
    }
    // Straight from the file, a block at a time, past the window that a reader may be using.
    const unsigned long long size = Size();
    std::vector<unsigned char> block(std::min<unsigned long long>(size, kDefaultWindowSize));
    ZKDigest sum;
    for (unsigned long long done = 0; done < size;) {
        const size_t n =
            static_cast<size_t>(std::min<unsigned long long>(block.size(), size - done));
        if (const int err = ReadAtPosition(done, block.data(), n)) return err;
        sum.Add(block.data(), n);
        done += n;
    }
    *digest = sum.Value();
    return kZKNoErr;
}

int ZKFile::GetMemoryStreamDataPtr(const void** data, unsigned long long* size) const {
    *data = nullptr;
    *size = 0;
    errno = 0;
    if (!IsMemoryStream()) return LogFileError(kZKErrFileGetSize, false);
    if (!fStreamBytes.empty()) *data = fStreamBytes.data();
    *size = fStreamBytes.size();
    return kZKNoErr;
}

int ZKFile::GetMemoryStreamDataBlock(ZKMemoryBlock* block) const {
    errno = 0;
    if (!IsMemoryStream()) {
        block->Free();
        return LogFileError(kZKErrFileGetSize, false);
    }
    block->Assign(fStreamBytes.data(), static_cast<unsigned int>(fStreamBytes.size()));
    return kZKNoErr;
}

ZKFileMmap& ZKFile::MemMap() const {
    if (fMmap == nullptr) {
        fMmap = std::make_unique<ZKFileMmap>(*this);
        // Writes reach the descriptor at once while a mapping lives: WriteDisk decides.
        fWindowWritable = 0;
    }
    return *fMmap;
}

const void* ZKFile::MemMapAll(unsigned long long* size) const {
    return MemMap().MapAll(size);
}

void ZKFile::MemUnmapAll() const {
    MemMap().UnmapAll();
}

int ZKFile::MemMapLastError() const {
    return MemMap().LastError();
}

int ZKFileLoadContentToString(const ZKFilePath& path, ZKString* text) {
    text->Clear();
    ZKFile file(path, 0);
    int status = file.OpenForRead();
    if (status == kZKNoErr) status = ZKFileLoadContentToString(file, text);
    const int closing = file.Close();
    return status != kZKNoErr ? status : closing;
}

int ZKFileLoadContentToString(const ZKFile& file, ZKString* text) {
    text->Clear();
    if (const int err = file.CheckIsOpenedForRead()) return err;
    unsigned long long size;
    if (const int err = file.GetFileInfo(&size, nullptr, nullptr)) return err;
    // The largest length a kernel string can hold.
    if (size > 0xFFFFFFFEull) return file.LogFileError(kZKErrDataTooBig, false);
    if (const int err = file.SetPos(0)) return err;
    std::string bytes(size, '\0');
    if (const int err = file.Read(bytes.data(), size)) return err;
    const size_t end = bytes.find_last_not_of('\0');
    bytes.resize(end == std::string::npos ? 0 : end + 1);
    *text = ZKString(std::move(bytes));
    return kZKNoErr;
}

int ZKFileSaveContentOfString(const ZKFilePath& path, const ZKString& text) {
    ZKFile file(path, 0);
    int status = file.CreateForReplace();
    if (status != kZKNoErr) return status;
    status = ZKFileSaveContentOfString(file, text);
    const int closing = file.Close();
    return status != kZKNoErr ? status : closing;
}

int ZKFileSaveContentOfString(ZKFile& file, const ZKString& text) {
    if (const int err = file.CheckIsOpenedForWrite()) return err;
    if (const int err = file.SetPos(0)) return err;
    return file.Write(text.data(), text.Length());
}

int ZKFileLoadContentToStringFromResources(const ZKString& name, ZKString* text) {
    text->Clear();
    const ZKFilePath path = ZKFileUtilsLinux::GetApplicationBundleResourceFilePath(name);
    if (ZKFileLoadContentToString(path, text) != kZKNoErr) {
        return ZKLogError(kZKErrResourceNotFound, "Can't find resource \"%s\"", name.c_str());
    }
    return kZKNoErr;
}
