#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "kernel/files/ZKFileIdentity.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFileReplaceSync.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKString.h"

class ZKFileChunkBound;
struct ZKFileLinuxInfo;
class ZKFileMmap;
class ZKMemoryBlock;

// Where Seek counts from.
using ZKFileWhence = int;
inline constexpr ZKFileWhence kZKFileSeekStart = 0;
inline constexpr ZKFileWhence kZKFileSeekCurrent = 1;
inline constexpr ZKFileWhence kZKFileSeekEnd = 2;

// Flags of the constructors.
inline constexpr unsigned int kZKFileTemporary = 0x10;  // named at creation, deleted at closing
inline constexpr unsigned int kZKFileMemory = 0x20;     // a memory stream, no disk file
inline constexpr unsigned int kZKFileCache = 0x40;      // the kind ZKFile::sPreferedModeCache names

// Byte orders of the numbers in a file (mode bits 0–1).
inline constexpr unsigned int kZKFileBigEndian = 1;
inline constexpr unsigned int kZKFileLittleEndian = 2;

// The one file abstraction of the kernel: a file on disk, a temporary file that disappears when it
// is closed, or a memory stream (a growable byte array read and written with the same calls).
//
// Every operation that can fail returns a status code: 0, or a negative code after exactly one
// log line naming the file's path (or "Memory Stream"); disk failures carry the system's errno.
// Reads and writes are all-or-nothing: a read that cannot deliver every byte, or a write that
// cannot store every byte, is an error. After a failure the file stays open and its position is
// unspecified, except that a refused seek leaves it unchanged. Positions and sizes of memory
// streams are 32-bit.
//
// Disk and temporary files move their bytes through a window of memory (read-ahead and
// write-behind), so that reading and writing a few bytes at a time, asking the position or the
// size and seeking near the position cost no system call. Every operation sees the bytes written
// before it; they reach the disk when the window moves on, at SetFileSize, at MemMap and at Close
// (a temporary file's are dropped with it), and at once while a mapping lives. A write to the
// descriptor that fails is logged once, with the system's errno, and returns −889 from the
// operation that caused it; the file is then failed: its unwritten bytes are dropped and later
// writes, SetFileSize, mappings and Close return −889 without another log line. Another object or
// process sees what one writes only after it is flushed.
//
// A ZKFile is used by one thread at a time. Classes that derive from it mark their files with a
// kind code.
class ZKFile {
public:
    // The processor's byte order, coded as the mode bits.
    static constexpr unsigned int kEndianHost = kZKFileLittleEndian;
    // What a file made with kZKFileCache becomes: kZKFileTemporary or kZKFileMemory (the
    // default).
    static std::atomic<unsigned int> sPreferedModeCache;
    // Sets sPreferedModeCache to 16 or 32; other values are ignored.
    static void SetPreferedModeCache(unsigned int mode);

    // An object without a path: kZKFileCache gives the preferred kind; otherwise kZKFileMemory a
    // memory stream, else kZKFileTemporary a temporary file, else a disk file without a path.
    explicit ZKFile(unsigned int flags = 0);
    // With kZKFileTemporary a temporary file (the path is ignored); otherwise a disk file at the
    // path. No other flag is looked at.
    ZKFile(const ZKFilePath& path, unsigned int flags);
    // A memory stream holding a copy of the bytes (empty for null data or size 0).
    ZKFile(const void* data, unsigned int size);
    explicit ZKFile(const ZKMemoryBlock& block);
    // Closes the file; a replacement not yet put in place by Close is dropped. A plain disk file's
    // unwritten bytes are written first, a failure only logged.
    virtual ~ZKFile();
    ZKFile(const ZKFile&) = delete;
    ZKFile& operator=(const ZKFile&) = delete;

    // 1 big-endian or 2 little-endian; other values are ignored. Every file starts little-endian.
    void SetEndianness(unsigned int order);
    unsigned int GetEndianness() const { return fMode & 3u; }

    bool IsMemoryStream() const { return (fMode & kZKFileMemory) != 0; }
    bool IsTemporary() const { return (fMode & kZKFileTemporary) != 0; }
    // The disk file's path (empty for a memory stream and a temporary file not yet created) and
    // its file name.
    const ZKFilePath& GetFilePath() const { return fPath; }
    const ZKString& GetFileName() const { return fName; }
    // The path text, or "Memory Stream", as messages name the file.
    const char* GetNameForMessages() const;

    // The code that derived classes mark their files with (the history file's is 'HIST'); 0 for
    // plain files.
    unsigned int GetFileKind() const { return fKind; }
    // The version of the document being read, kept for the object readers that must tell old
    // records from new ones; 0 until the document reader sets it. The file never reads it.
    unsigned int GetDocumentVersion() const { return fDocumentVersion; }
    void SetDocumentVersion(unsigned int version) { fDocumentVersion = version; }

    // Opening clears errno first, so that a logged errno is the call's own. A memory stream's
    // bytes are never dropped by opening, only by Close.
    //
    // For reading: −892 when already open; −891 when the disk file cannot be opened (an empty
    // path included).
    int OpenForRead();
    // As OpenForRead, for reading and writing an existing file (nothing is created).
    int OpenForReadWrite();
    // Creates or truncates the disk file for reading and writing (permission bits 0644 before
    // the creation mask). A temporary file is created under a new name in the user's private
    // temporary folder, exclusively and readable by the user alone (0600). A memory stream is
    // opened as by OpenForReadWrite.
    int CreateForReadWrite();
    // For a disk file with a path: opens a new file in the same folder for reading and writing,
    // which Close puts in place of the file at the path in one step (after writing it through to
    // the disk), keeping the old file's owner, group and permission bits as far as the disk and
    // the user's rights allow (what they refuse is logged as warning 899 and the save goes on,
    // the new file never more open than the old one). Until then, and whenever a write or the
    // final steps fail, the old file stays whole: a failed write makes Close drop the new file
    // and report the failure, and so does destroying the object without Close. −892 when open, −891
    // when the new file cannot be created or the object is not a disk file with a path. With
    // kNoWriteThrough, the new file is put in place without being written through first.
    //
    // The new file stays locked (an advisory lock) while it is written. Before creating it, the
    // call removes from the folder the new files of earlier replacements by this user that were
    // never put in place because their process died (a crash, a kill): those no process holds
    // locked; a replacement that a running program writes is left, and so is a file of such a name
    // that has another name too (a replacement has only its own). A failure to remove one is
    // not the call's, and is not reported; each removal is logged as a debug line.
    int CreateForReplace(ZKFileReplaceSync sync = ZKFileReplaceSync::kWriteThrough);
    // As OpenForRead and OpenForReadWrite, for a file that only this user's program writes (a
    // cache): never through a symbolic link at the path, and only a regular file that belongs to
    // the user; −891 for anything else. A memory stream opens as usual.
    int OpenOwnForRead();
    int OpenOwnForReadWrite();
    // As OpenForRead, for a regular file only (a link at the path is followed), opened without
    // waiting: a FIFO or a device, which a document may name as its sound, is refused at once
    // with −891. A memory stream opens as usual.
    int OpenRegularForRead();
    // As CreateForReplace (the new file locked too, but no leftovers removed), for such a file:
    // the new file is readable and writable by the user alone (0600), named after the path's
    // file name, and an entry at the path is replaced itself, a link included, never followed or
    // read. PutInPlace puts it in place before Close, which then only closes.
    int CreateOwnForReplace();
    // Puts a replacement that CreateForReplace or CreateOwnForReplace opened in place now, its
    // bytes written through to the disk first (unless opened with kNoWriteThrough), and keeps the
    // file open at the path: another program that still maps the old file keeps reading the old
    // bytes. −889 when a write failed or the system refuses (the replacement then stays pending),
    // −893 when none is pending.
    int PutInPlace();
    // Writes the window and then the file's data through to the disk, so that what was written
    // so far survives a power loss before anything written later. −889 when that fails, −893 when
    // not open for writing. Nothing for a memory stream.
    int SyncData();
    // Memory stream: drops all bytes. Disk file: writes the bytes still in the window, releases
    // every mapping, closes the descriptor; a temporary file is deleted and its path emptied; a
    // replacement is put in place. Nothing happens when the file is not open. −889 when a write
    // of the file failed, now or before, or the system reports an error of the closing (the file
    // is closed all the same).
    int Close();
    // Closes as above without writing what the window holds (a temporary file's path is emptied)
    // and deletes the disk file at the path, ignoring a failure to delete; a replacement is dropped
    // and the file at the path left alone. A memory stream is only closed. Returns the closing's
    // status.
    int Remove();
    // 0 when open at all / open for reading / open for reading and writing; otherwise −893.
    int CheckIsOpened() const;
    int CheckIsOpenedForRead() const;
    int CheckIsOpenedForWrite() const;

    // Reads exactly n bytes at the position and advances it; n = 0 succeeds at once. −890 when
    // fewer bytes can be read (a memory stream then copies nothing and keeps its position).
    int Read(void* buf, unsigned long long n) const {
        // As Write: a disk file's bytes in the window are copied here. The offsets wrap, so that
        // a position before the window and a count that runs past 2^64 both fail the one test
        // (a memory stream's window is always empty).
        const unsigned long long offset = fPosition - fWindowStart;
        const unsigned long long end = offset + n;
        if (end <= fWindowLength && end > offset) {
            CopyBytes(static_cast<unsigned char*>(buf), fWindow.get() + offset, n);
            fPosition += n;
            return kZKNoErr;
        }
        // The bytes of an open memory stream, likewise.
        if (IsOpen() && IsMemoryStream() && n <= fStreamBytes.size() - fStreamPosition) {
            CopyBytes(static_cast<unsigned char*>(buf), fStreamBytes.data() + fStreamPosition, n);
            fStreamPosition += static_cast<uint32_t>(n);
            return kZKNoErr;
        }
        return ReadChecked(buf, n);
    }
    // Writes exactly n bytes at the position and advances it; n = 0 succeeds at once. A memory
    // stream grows as needed (−881 beyond 32 bits).
    int Write(const void* data, unsigned long long n) {
        // A save writes a few bytes at a time, most of them into a disk file's window that has
        // room, or into a memory stream that has: those are copied here, everything else goes
        // through the full checks. As in Read, a wrapped offset or end fails the tests.
        const unsigned long long offset = fPosition - fWindowStart;
        const unsigned long long end = offset + n;
        if (fAppending) {
            // Writing on at the end of the window's unwritten bytes, as a save mostly does: only
            // the position moves here (see Settle).
            if (end <= fWindowWritable && end > offset) {
                CopyBytes(fWindow.get() + offset, static_cast<const unsigned char*>(data), n);
                fPosition += n;
                return kZKNoErr;
            }
        } else if (offset <= fWindowLength && end <= fWindowWritable && end > offset) {
            CopyBytes(fWindow.get() + offset, static_cast<const unsigned char*>(data), n);
            MarkWritten(static_cast<size_t>(offset), static_cast<size_t>(end));
            fAppending = end == fWindowLength && end == fDirtyEnd;
            return kZKNoErr;
        }
        if (IsOpen() && IsMemoryStream() && n <= StreamRoom()) {
            const size_t streamEnd = fStreamPosition + n;
            CopyBytes(fStreamBytes.data() + fStreamPosition,
                      static_cast<const unsigned char*>(data), n);
            if (streamEnd > fStreamBytes.size()) fStreamBytes.SetSize(streamEnd);
            fStreamPosition = static_cast<uint32_t>(streamEnd);
            return kZKNoErr;
        }
        return WriteChecked(data, n);
    }
    // Room for n bytes (n > 0) at the position, which moves past them: the caller fills every
    // one of them in before any other call on the file. Null, with nothing changed, when the
    // room is not at hand at once (a window to move, a stream to grow): the caller then writes
    // through Write. For the small records a save writes per object, built where they go rather
    // than built aside and copied.
    unsigned char* TakeWriteRoom(unsigned long long n) {
        const unsigned long long offset = fPosition - fWindowStart;
        const unsigned long long end = offset + n;
        if (fAppending) {
            if (end <= fWindowWritable && end > offset) {
                fPosition += n;
                return fWindow.get() + offset;
            }
            return nullptr;
        }
        if (offset <= fWindowLength && end <= fWindowWritable && end > offset) {
            MarkWritten(static_cast<size_t>(offset), static_cast<size_t>(end));
            fAppending = end == fWindowLength && end == fDirtyEnd;
            return fWindow.get() + offset;
        }
        if (IsOpen() && IsMemoryStream() && n > 0 && n <= StreamRoom()) {
            unsigned char* room = fStreamBytes.data() + fStreamPosition;
            const size_t streamEnd = fStreamPosition + n;
            if (streamEnd > fStreamBytes.size()) fStreamBytes.SetSize(streamEnd);
            fStreamPosition = static_cast<uint32_t>(streamEnd);
            return room;
        }
        return nullptr;
    }
    // Overwrites n bytes that the file already holds at pos, the position left where it is: the
    // size of a chunk, known once its end is written. Fails as SetPos and Write would.
    int Patch(unsigned long long pos, const void* data, unsigned long long n) {
        if (IsOpen() && IsMemoryStream() && pos <= fStreamBytes.size() &&
            n <= fStreamBytes.size() - pos) {
            CopyBytes(fStreamBytes.data() + pos, static_cast<const unsigned char*>(data), n);
            return kZKNoErr;
        }
        return PatchChecked(pos, data, n);
    }
    // The current position; *pos is 0 on failure (−887).
    // Reads n bytes at pos straight from the file, the position and the window left as they
    // are (a window with unwritten bytes is written first, so the bytes read are those
    // written): for a few sampled blocks of a large file, where the window would read far more
    // than is asked. −890 (the read error) when the bytes are not all in the file.
    int ReadAtPosition(unsigned long long pos, void* buf, unsigned long long n) const;

    int GetPos(unsigned long long* pos) const {
        *pos = 0;
        if (!IsOpen()) return RefuseClosed();
        *pos = Position();
        return kZKNoErr;
    }
    int SetPos(unsigned long long pos) const { return Seek(static_cast<long long>(pos), 0); }
    int Skip(unsigned long long n) const { return Seek(static_cast<long long>(n), 1); }
    int SkipBack(unsigned long long n) const { return Seek(-static_cast<long long>(n), 1); }
    // Moves offset from the start (0), the current position (1) or the end (2); −888 when
    // refused. A memory stream refuses other origins and targets outside 0…size; a disk file
    // counts other origins from the start and may move past the end.
    int Seek(long long offset, ZKFileWhence whence) const {
        // A reader skips to its chunks' ends and an undo to a node's earlier state: a seek
        // within the file only moves the position kept here.
        if (IsOpen() && IsMemoryStream()) {
            const unsigned long long target = (whence == kZKFileSeekCurrent ? fStreamPosition : 0) +
                                              static_cast<unsigned long long>(offset);
            const bool known = whence == kZKFileSeekStart || whence == kZKFileSeekCurrent;
            if (known && (offset >= 0 || target < fStreamPosition) &&
                target <= fStreamBytes.size()) {
                fStreamPosition = static_cast<uint32_t>(target);
                return kZKNoErr;
            }
        } else if (IsOpen()) {
            Settle();
            const unsigned long long origin = whence == kZKFileSeekCurrent ? fPosition
                                              : whence == kZKFileSeekEnd   ? fSize
                                                                           : 0;
            // As the system would: other origins count from the start, and the target is any
            // position from 0 to the largest a file can have. The sum wraps past 0 and 2^64
            // exactly when the exact target lies outside.
            const unsigned long long target = origin + static_cast<unsigned long long>(offset);
            if (offset < 0 ? target < origin : target >= origin && target <= kMaxDiskPosition) {
                fPosition = target;
                return kZKNoErr;
            }
        }
        return SeekChecked(offset, whence);
    }
    // True when position + n is at or past the end; also when the file is not open.
    bool IsEndOfFile(unsigned long long n) const {
        if (!IsOpen()) return true;
        const unsigned long long position = Position(), size = Size();
        return position >= size || n >= size - position;
    }
    // Truncates or extends the file (new bytes read as zeros). A memory stream pulls a position
    // beyond the new size back to it. −886 when refused, −881 beyond 32 bits for a stream.
    int SetFileSize(unsigned long long size);
    // Size and creation and modification times (seconds since 1970-01-01 UTC); any pointer may
    // be null. Memory stream (open or not): its size and zero times. Disk file: of the open file,
    // or of the file at the path when closed; −885 when they cannot be read.
    int GetFileInfo(unsigned long long* size, unsigned long long* created,
                    unsigned long long* modified) const;
    // The identity of the open disk file (ZKFileIdentity), as it stands after the writes the
    // window still holds; a replacement's is the new file's, which it keeps once in place. False,
    // and an identity not known, for a memory stream, a closed file or when the system cannot
    // tell.
    bool GetFileIdentity(ZKFileIdentity* identity) const;
    // The digest (ZKDigest) of every byte the file holds, as it stands after the writes so far
    // (a replacement's own bytes, a memory stream's too); the position is kept. *digest is 0 on
    // failure: −893 when not open for reading, −890 when the bytes cannot all be read.
    int GetContentDigest(uint64_t* digest) const;
    // A memory stream's bytes without copying (null when it holds none) and its size; valid until
    // the stream is next written, resized or closed. A disk file gives null, 0 and −885.
    int GetMemoryStreamDataPtr(const void** data, unsigned long long* size) const;
    // A memory stream's bytes copied into block; a disk file empties block and gives −885.
    int GetMemoryStreamDataBlock(ZKMemoryBlock* block) const;

    // The end of the innermost chunk being read under a ZKFileChunkBound (ZKFileChunk.h), past
    // which ZKFileCheckBytesLeft finds no byte; kNoReadBound when no chunk bounds the reading.
    static constexpr unsigned long long kNoReadBound = ~0ull;
    unsigned long long GetReadBound() const { return fReadBound; }
    // 0 when n bytes remain after the position, before the end of the file and the read bound;
    // −890 (logged) when they do not (also for n = 0 with the position past either end), −893
    // when the file is not open. ZKFileCheckBytesLeft (ZKFileTyped.h) is how readers ask.
    int CheckBytesLeft(unsigned long long n) const {
        if (IsOpen()) {
            const unsigned long long position = Position();
            const unsigned long long end = std::min(Size(), fReadBound);
            if (position <= end && n <= end - position) return kZKNoErr;
        }
        return RefuseBytesLeft();
    }

    // Logs the message of a file status code (−881 to −893) naming this file, with the current
    // errno when withErrno; returns the code. For the code built on files, so that a failure
    // reads the same wherever it is found.
    int LogFileError(int code, bool withErrno) const;

    // The bytes of the disk-file window for files opened from now on: the largest transfer still
    // gathered in memory (at least 2). Returns the size it replaces. For tests that must reach
    // every edge of the window with a few bytes; not for use while another thread opens files.
    // The default is 256 KiB: each transfer to or from the system costs far more than the copy
    // of a few kilobytes, and reading 64 MB through a 64 KiB window took twice as long.
    static constexpr size_t kDefaultWindowSize = 262144;
    static size_t SetWindowSizeForTests(size_t size);

    // The file's mapping object, made at first use and owned by the file; it lasts until the file
    // is closed or destroyed.
    ZKFileMmap& MemMap() const;
    // Forward to the mapping object's MapAll, UnmapAll and LastError.
    const void* MemMapAll(unsigned long long* size) const;
    void MemUnmapAll() const;
    int MemMapLastError() const;

protected:
    void SetFileKind(unsigned int kind) { fKind = kind; }

private:
    friend class ZKFileChunkBound;
    friend class ZKFileMmap;

    // Mode bits beside the byte order and the kind.
    static constexpr unsigned int kOpenRead = 0x100;
    static constexpr unsigned int kOpenWrite = 0x200;

    bool IsOpen() const { return (fMode & (kOpenRead | kOpenWrite)) != 0; }
    // The position and the size of an open file, as the caller sees them.
    unsigned long long Position() const { return IsMemoryStream() ? fStreamPosition : fPosition; }
    unsigned long long Size() const {
        if (IsMemoryStream()) return fStreamBytes.size();
        Settle();
        return fSize;
    }
    // The failures of the inline calls: −893 for a closed file, and −890 (or −893) for
    // CheckBytesLeft; each logged.
    int RefuseClosed() const;
    int RefuseBytesLeft() const;
    // Seek with every check, for the seeks that it does not serve itself.
    int SeekChecked(long long offset, ZKFileWhence whence) const;
    // Opens the memory stream with the open bits, or the disk file in the system's mode.
    int Open(unsigned int openBits, int diskMode);
    int CreateTemporary();
    // The checks a replacement starts with (not open, a disk file with a path), and the path's
    // system text in system (kZKSystemPathBufferSize bytes); 0 or the logged refusal.
    int StartReplacement(char* system);
    // Opens the new file of a replacement, named prefix and six drawn letters, beside the file at
    // the system path target that it replaces: with the owner, group and permission bits of the
    // replaced file when it is given, as far as the disk allows (what it refuses is logged, and
    // the file is never more open than the replaced one), else with the permission bits (before
    // the creation mask).
    int CreateReplacement(const ZKFileLinuxInfo* replaced, unsigned int permissions,
                          const std::string& prefix, std::string target, ZKFileReplaceSync sync);
    // Closes the descriptor; the temporary file is deleted unless keepFile, a replacement put in
    // place unless dropReplacement or a write failed (then deleted). False, with errno, when the
    // system reported an error.
    bool CloseDisk(bool keepFile, bool dropReplacement);
    int CheckOpenBits(unsigned int bits) const;
    // The checks a transfer of n bytes starts with: −893 when closed; for a memory stream the
    // position it would end at, −881 beyond 32 bits.
    int StartTransfer(unsigned long long n, uint32_t* streamEnd) const;
    // Read and Write with every check, for the transfers that they do not serve themselves.
    int ReadChecked(void* buf, unsigned long long n) const;
    int WriteChecked(const void* data, unsigned long long n);
    int PatchChecked(unsigned long long pos, const void* data, unsigned long long n);

    // The window of a disk file (ZKFileWindow.cpp). Positions and sizes seen by the caller are
    // kept here; the window holds the current bytes of [fWindowStart, fWindowStart +
    // fWindowLength), those of [fDirtyBegin, fDirtyEnd) within it not yet written.
    //
    // Sets up the window of a descriptor just opened on a file of that size.
    void StartWindow(unsigned long long size);
    int ReadDisk(unsigned char* buf, unsigned long long n) const;
    int WriteDisk(const unsigned char* data, unsigned long long n);
    // Writes the unwritten bytes; 0, or −889 logged (and the file failed), or −889 silently when
    // it failed before.
    int FlushWindow() const;
    // Writes the unwritten bytes of the window but its last quarter and moves the window on past
    // them, so that what was just written stays in memory for patching.
    int SlideWindow() const;
    // Forgets the window (unwritten bytes included), leaving it empty at the position.
    void DropWindow(unsigned long long at) const;
    // Marks the file failed after a write that lost bytes; returns −889 after its one log line.
    int FailWrite() const;
    bool IsDirty() const { return fDirtyEnd > fDirtyBegin; }
    // Records the bytes from offset to end just copied into the window, and moves the position
    // past them. A clean window's unwritten range is empty from kClean to 0, so that the range
    // only grows here.
    static constexpr size_t kClean = ~size_t{0};
    // While fAppending, each write has gone on at the end of the unwritten bytes, which end at
    // the window's end: the position alone tells where the window, its unwritten range and the
    // file end. Every call but the appending write settles them first.
    void Settle() const {
        if (fAppending) SettleAppending();
    }
    void SettleAppending() const {
        const auto end = static_cast<size_t>(fPosition - fWindowStart);
        fWindowLength = end;
        fDirtyEnd = end;
        fSize = std::max(fSize, fPosition);
        fAppending = false;
    }
    void MarkClean() const {
        fDirtyBegin = kClean;
        fDirtyEnd = 0;
    }
    void MarkWritten(size_t offset, size_t end) {
        fDirtyBegin = std::min(fDirtyBegin, offset);
        fDirtyEnd = std::max(fDirtyEnd, end);
        fWindowLength = std::max(fWindowLength, end);
        fPosition = fWindowStart + end;
        fSize = std::max(fSize, fPosition);
    }
    // Seeks the descriptor to pos unless it is there.
    bool MoveSystemTo(unsigned long long pos) const;
    // Moves n bytes between memory and the file at pos, seeking first when the descriptor is
    // elsewhere.
    bool ReadAt(unsigned long long pos, void* buf, unsigned long long n) const;
    bool WriteAt(unsigned long long pos, const void* data, unsigned long long n) const;
    // Whether writes must reach the descriptor at once, so that mappings show them.
    bool IsMapped() const;

    // The largest memory stream: positions and sizes are 32-bit.
    static constexpr unsigned long long kMaxStreamSize = 0xFFFFFFFFull;
    // The room a memory stream opened for writing starts with.
    static constexpr size_t kFirstStreamBytes = 2048;
    // The bytes a memory stream can take at its position without growing its storage.
    size_t StreamRoom() const {
        const size_t capacity = std::min<size_t>(fStreamBytes.capacity(), kMaxStreamSize);
        return capacity - fStreamPosition;
    }
    // The storage of a memory stream. Its new bytes are not zeroed, since a write overwrites them
    // at once (a stream made longer by SetFileSize is filled with zeros explicitly). A small
    // stream lives on the heap; one that outgrows kHeapBytes moves once into a range of address
    // space reserved for the largest stream, where it grows without ever being copied again: a
    // history written all day long, a save of a large tree. The range of a closed stream that
    // stayed moderate is kept for the next one, its pages already at hand.
    class StreamBytes {
    public:
        StreamBytes() = default;
        StreamBytes(const StreamBytes&) = delete;
        StreamBytes& operator=(const StreamBytes&) = delete;
        ~StreamBytes() { Release(); }
        size_t size() const { return fSize; }
        size_t capacity() const { return fCapacity; }
        bool empty() const { return fSize == 0; }
        unsigned char* data() { return fData; }
        const unsigned char* data() const { return fData; }
        // Room for at least n bytes, the bytes held kept; false when memory is short.
        bool Reserve(size_t n);
        // n at most the capacity; the bytes beyond the old size are unspecified.
        void SetSize(size_t n) { fSize = n; }
        // The largest size the stream had, for the pages it touched.
        void Shrink(size_t n) {
            fTouched = std::max(fTouched, fSize);
            fSize = n;
        }
        // No bytes, no storage.
        void Release();

    private:
        static constexpr size_t kHeapBytes = size_t{1} << 20;
        unsigned char* fData = nullptr;
        size_t fSize = 0;
        size_t fCapacity = 0;
        size_t fTouched = 0;
        bool fReserved = false;
    };
    // memcpy, with the few bytes of a number or a short text copied in place rather than
    // through a call.
    static void CopyBytes(unsigned char* to, const unsigned char* from, size_t n) {
        if (n > 16) {
            CopyManyBytes(to, from, n);
        } else if (n >= 8) {
            CopyEnds<uint64_t>(to, from, n);
        } else if (n >= 4) {
            CopyEnds<uint32_t>(to, from, n);
        } else {
            for (size_t i = 0; i < n; ++i) to[i] = from[i];
        }
    }
    // The first and the last sizeof(T) bytes, which overlap to cover n ≤ 2 sizeof(T) bytes.
    template <class T>
    static void CopyEnds(unsigned char* to, const unsigned char* from, size_t n) {
        T head, tail;
        std::memcpy(&head, from, sizeof head);
        std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
        std::memcpy(to, &head, sizeof head);
        std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
    }
    static void CopyManyBytes(unsigned char* to, const unsigned char* from, size_t n);

    int fDescriptor = -1;
    ZKFilePath fPath;
    ZKString fName;
    unsigned int fMode = kZKFileLittleEndian;
    mutable uint32_t fStreamPosition = 0;
    StreamBytes fStreamBytes;
    unsigned int fDocumentVersion = 0;
    unsigned int fKind = 0;
    // While a replacement is written: the system paths of the new file and of the file it will
    // replace, whether a write failed, and whether it is written through before it goes in place.
    std::string fReplacementPath;
    std::string fReplacedPath;
    mutable bool fReplacementFailed = false;
    bool fReplacementSynced = true;
    mutable std::unique_ptr<ZKFileMmap> fMmap;
    mutable unsigned long long fReadBound = kNoReadBound;

    static constexpr unsigned long long kUnknownPosition = ~0ull;
    // The largest position of a disk file.
    static constexpr unsigned long long kMaxDiskPosition =
        static_cast<unsigned long long>(INT64_MAX);
    static std::atomic<size_t> sWindowSize;
    mutable unsigned long long fPosition = 0;
    mutable unsigned long long fSize = 0;
    // Where the descriptor's own position is, or kUnknownPosition after a failed call.
    mutable unsigned long long fSystemPosition = 0;
    mutable std::unique_ptr<unsigned char[]> fWindow;
    size_t fWindowCapacity = 0;
    // The window's capacity while writes are gathered in it; 0 while they go to the descriptor
    // at once (a mapping exists) or are refused (one failed, or read-only), and for memory streams.
    mutable size_t fWindowWritable = 0;
    mutable unsigned long long fWindowStart = 0;
    mutable size_t fWindowLength = 0;
    mutable size_t fDirtyBegin = kClean;
    mutable size_t fDirtyEnd = 0;
    mutable bool fWriteFailed = false;
    mutable bool fAppending = false;
};

// The same as the members, as the rest of the system calls them.
inline int ZKFileRead(const ZKFile& file, void* buf, unsigned long long n) {
    return file.Read(buf, n);
}
inline int ZKFileWrite(ZKFile& file, const void* data, unsigned long long n) {
    return file.Write(data, n);
}
inline int ZKFileSkip(const ZKFile& file, unsigned long long n) {
    return file.Skip(n);
}
inline int ZKFileSkipBack(const ZKFile& file, unsigned long long n) {
    return file.SkipBack(n);
}

// Opens the path for reading, loads the whole file into text as it is (no character conversion),
// removes every NUL byte at its end, closes. −881 for a file above 0xFFFFFFFE bytes.
int ZKFileLoadContentToString(const ZKFilePath& path, ZKString* text);
// The same on an open file, from position 0: empties text; −893 unless open for reading.
int ZKFileLoadContentToString(const ZKFile& file, ZKString* text);
// Puts a file holding exactly the bytes of text (no NUL added, no conversion) in place of the one
// at the path, in one step: a failure leaves the old file whole.
int ZKFileSaveContentOfString(const ZKFilePath& path, const ZKString& text);
// Writes exactly the bytes of text from position 0 of a file open for reading and writing (−893
// otherwise); a longer file keeps its size.
int ZKFileSaveContentOfString(ZKFile& file, const ZKString& text);
// Empties text and loads the resource of that name from the application bundle's resources
// folder; any failure, after the file's own log line, is −895 "Can't find resource".
int ZKFileLoadContentToStringFromResources(const ZKString& name, ZKString* text);
