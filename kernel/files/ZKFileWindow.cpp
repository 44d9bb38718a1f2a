// The window through which a disk file's bytes move: read ahead by the window, written behind it.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileMmap.h"
#include "kernel/linux/ZKFileLinux.h"
#include "kernel/system/ZKStatus.h"

std::atomic<size_t> ZKFile::sWindowSize{ZKFile::kDefaultWindowSize};

size_t ZKFile::SetWindowSizeForTests(size_t size) {
    return sWindowSize.exchange(std::max<size_t>(size, 2));
}

void ZKFile::StartWindow(unsigned long long size) {
    fWindowCapacity = sWindowSize.load();
    fWindow = std::make_unique_for_overwrite<unsigned char[]>(fWindowCapacity);
    fPosition = 0;
    fSize = size;
    fSystemPosition = 0;
    fWriteFailed = false;
    fWindowWritable = fWindowCapacity;
    DropWindow(0);
}

void ZKFile::DropWindow(unsigned long long at) const {
    fAppending = false;
    fWindowStart = at;
    fWindowLength = 0;
    MarkClean();
}

bool ZKFile::IsMapped() const {
    return fMmap != nullptr && fMmap->HasMappings();
}

bool ZKFile::MoveSystemTo(unsigned long long pos) const {
    if (fSystemPosition == pos) return true;
    const bool moved =
        ZKFileLinux::Seek(fDescriptor, static_cast<int64_t>(pos), kZKFileSeekStart, nullptr);
    fSystemPosition = moved ? pos : kUnknownPosition;
    return moved;
}

bool ZKFile::ReadAt(unsigned long long pos, void* buf, unsigned long long n) const {
    if (!MoveSystemTo(pos)) return false;
    const bool read = ZKFileLinux::ReadAll(fDescriptor, buf, n);
    fSystemPosition = read ? pos + n : kUnknownPosition;
    return read;
}

bool ZKFile::WriteAt(unsigned long long pos, const void* data, unsigned long long n) const {
    if (!MoveSystemTo(pos)) return false;
    const bool written = ZKFileLinux::WriteAll(fDescriptor, data, n);
    fSystemPosition = written ? pos + n : kUnknownPosition;
    return written;
}

int ZKFile::FailWrite() const {
    // The bytes that could not be written are lost: a save that goes on would write a file with a
    // hole, so every later write is refused and the caller learns it at the latest from Close.
    fWriteFailed = true;
    fWindowWritable = 0;
    fReplacementFailed = true;
    DropWindow(fPosition);
    return LogFileError(kZKErrFileWrite, true);
}

int ZKFile::ReadAtPosition(unsigned long long pos, void* buf, unsigned long long n) const {
    if (const int err = CheckIsOpenedForRead()) return err;
    if (IsMemoryStream()) {
        if (pos > fStreamBytes.size() || n > fStreamBytes.size() - pos) {
            return LogFileError(kZKErrFileRead, false);
        }
        if (n > 0) std::memcpy(buf, fStreamBytes.data() + pos, n);
        return kZKNoErr;
    }
    if (const int err = FlushWindow()) return err;
    errno = 0;
    if (pos > fSize || n > fSize - pos || !ReadAt(pos, buf, n)) {
        return LogFileError(kZKErrFileRead, true);
    }
    return kZKNoErr;
}

int ZKFile::FlushWindow() const {
    Settle();
    if (fWriteFailed) return kZKErrFileWrite;
    if (!IsDirty()) return kZKNoErr;
    errno = 0;
    if (!WriteAt(fWindowStart + fDirtyBegin, fWindow.get() + fDirtyBegin,
                 fDirtyEnd - fDirtyBegin)) {
        return FailWrite();
    }
    MarkClean();
    return kZKNoErr;
}

int ZKFile::SlideWindow() const {
    Settle();
    // The last quarter stays: the chunks that end soon start there, and patch their sizes.
    const size_t moved = fWindowCapacity - fWindowCapacity / 4;
    if (IsDirty() && fDirtyBegin < moved) {
        const size_t end = std::min(fDirtyEnd, moved);
        errno = 0;
        if (!WriteAt(fWindowStart + fDirtyBegin, fWindow.get() + fDirtyBegin, end - fDirtyBegin)) {
            return FailWrite();
        }
        fDirtyBegin = end;
    }
    std::memmove(fWindow.get(), fWindow.get() + moved, fWindowLength - moved);
    fWindowStart += moved;
    fWindowLength -= moved;
    if (IsDirty()) {
        fDirtyBegin -= moved;
        fDirtyEnd -= moved;
    } else {
        MarkClean();
    }
    return kZKNoErr;
}

int ZKFile::ReadDisk(unsigned char* buf, unsigned long long n) const {
    Settle();
    // Checked first, so that no bytes are read ahead for a read that cannot be served.
    if (fPosition > fSize || n > fSize - fPosition) return LogFileError(kZKErrFileRead, true);
    while (n > 0) {
        if (fPosition >= fWindowStart && fPosition - fWindowStart < fWindowLength) {
            const size_t offset = static_cast<size_t>(fPosition - fWindowStart);
            const size_t k =
                static_cast<size_t>(std::min<unsigned long long>(n, fWindowLength - offset));
            std::memcpy(buf, fWindow.get() + offset, k);
            buf += k;
            n -= k;
            fPosition += k;
            continue;
        }
        // What the disk gives must be what was written.
        if (IsDirty()) {
            if (const int err = FlushWindow()) return err;
        }
        errno = 0;
        if (n >= fWindowCapacity) {
            if (!ReadAt(fPosition, buf, n)) return LogFileError(kZKErrFileRead, true);
            fPosition += n;
            return kZKNoErr;
        }
        const size_t count =
            static_cast<size_t>(std::min<unsigned long long>(fWindowCapacity, fSize - fPosition));
        DropWindow(fPosition);
        if (!ReadAt(fPosition, fWindow.get(), count)) return LogFileError(kZKErrFileRead, true);
        fWindowLength = count;
    }
    return kZKNoErr;
}

int ZKFile::WriteDisk(const unsigned char* data, unsigned long long n) {
    Settle();
    if (fWriteFailed) return kZKErrFileWrite;
    if ((fMode & kOpenWrite) == 0) {
        // What the descriptor itself answers; nothing is written, and the file stays readable.
        errno = EBADF;
        return LogFileError(kZKErrFileWrite, true);
    }
    if (n >= fWindowCapacity || IsMapped()) {
        // Straight to the descriptor, after what the window holds; the window may hold bytes
        // that this overwrites.
        if (const int err = FlushWindow()) return err;
        DropWindow(fPosition + n);
        errno = 0;
        if (!WriteAt(fPosition, data, n)) return FailWrite();
        fPosition += n;
        fSize = std::max(fSize, fPosition);
        return kZKNoErr;
    }
    if (IsDirty() && fPosition + n <= fWindowStart) {
        // A patch of bytes already written out (a chunk's size): the window stays as it is.
        errno = 0;
        if (!WriteAt(fPosition, data, n)) return FailWrite();
        fPosition += n;
        return kZKNoErr;
    }
    while (n > 0) {
        const unsigned long long end = fWindowStart + fWindowLength;
        if (fPosition < fWindowStart || fPosition > end ||
            fPosition - fWindowStart >= fWindowCapacity) {
            if (fPosition == end && fWindowLength == fWindowCapacity) {
                if (const int err = SlideWindow()) return err;
                continue;
            }
            if (const int err = FlushWindow()) return err;
            DropWindow(fPosition);
        }
        const size_t offset = static_cast<size_t>(fPosition - fWindowStart);
        const size_t k =
            static_cast<size_t>(std::min<unsigned long long>(n, fWindowCapacity - offset));
        std::memcpy(fWindow.get() + offset, data, k);
        MarkWritten(offset, offset + k);
        data += k;
        n -= k;
    }
    return kZKNoErr;
}
