#pragma once

#include <cstdint>

#include "kernel/containers/ZTArray.h"

class ZKFile;

// Read-only ranges of an open ZKFile as plain memory, without copying. Each ZKFile owns at most
// one (ZKFile::MemMap) and the mapping object keeps the list of the mappings it made, so that
// they are all released together, at the latest when the file is closed. Disk files are mapped
// shared, so that what is later written to the file shows through; for a memory stream the
// address is a pointer into the stream's own bytes, valid only until the stream is next written,
// resized or closed. A disk file cut by another program while it is mapped never ends the
// process: the bytes past its new end read as zeros, and WasCut tells the reader.
//
// Every operation sets the last status: 0 after success, otherwise the code of its one log line.
// A failed call returns null and leaves the list unchanged. The mapped memory may be read from any
// thread while its mapping lives; the object itself is used by the file's thread.
class ZKFileMmap {
public:
    struct ZKMmapItem {
        const void* address;
        uint64_t length;
    };

    // The file must outlive the mapping object (the file owns it).
    explicit ZKFileMmap(const ZKFile& file) : fFile(file) {}
    // Releases every mapping.
    ~ZKFileMmap() { UnmapAll(); }
    ZKFileMmap(const ZKFileMmap&) = delete;
    ZKFileMmap& operator=(const ZKFileMmap&) = delete;

    // The address of length bytes of the file from offset, or null: −893 when no disk file is
    // open, −885 when its size cannot be read, −882 when length is 0 or the range leaves the file,
    // −883 when offset is not a multiple of the page size (disk files), −884 when the system
    // refuses. Mapping an address already listed replaces its length.
    const void* Map(unsigned long long offset, unsigned long long length) const;
    // The whole file from offset 0; *size (when given) receives the file's size, or 0 on failure.
    // An empty file gives −882.
    const void* MapAll(unsigned long long* size) const;
    // Releases the mapping that starts at the address and drops it from the list; an address not
    // listed is ignored. Status 0 either way.
    void Unmap(const void* address) const;
    // Releases every mapping, the most recent first; status 0.
    void UnmapAll() const;
    // Whether the address starts a listed mapping; *index (when given) receives its position, or
    // 0xFFFFFFFF. A null address is never found.
    bool FindItemByAddress(const void* address, unsigned int* index) const;
    // Whether the disk mapping that Map or MapAll returned at the address has met the end of a
    // file that was cut (or could not be read) since it was mapped: the reads since then saw zeros
    // where the file's bytes were, and whoever read them reports a failed read. Asked after the
    // reads it covers; stays true until the mapping is released. False for a memory stream's
    // address or one never mapped. Any thread (the audio thread included): no lock, no allocation.
    static bool WasCut(const void* address);
    // The system's page size in bytes.
    static unsigned long long GetSysPageSize();
    int LastError() const { return fLastError; }
    // Whether any mapping is listed.
    bool HasMappings() const { return !fItems.empty(); }

private:
    // The file's size; false (logged) when it cannot be read.
    bool FileSize(unsigned long long* size) const;
    // Releases one listed mapping of a disk file.
    void Release(const ZKMmapItem& item) const;
    // Logs the failure through the file, which names it, and keeps the code.
    void Fail(int code) const;

    const ZKFile& fFile;
    mutable ZTArray<ZKMmapItem> fItems;
    mutable int fLastError = 0;
};
