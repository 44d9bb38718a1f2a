#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "kernel/files/ZKFile.h"
#include "kernel/linux/ZKFileLinux.h"
#include "kernel/system/ZKStatus.h"

// For the tests of disk files: what stands between the file layer and the system, and short
// forms of the questions the tests ask a file.

// Puts a table of system calls between the file layer and the system for the life of the object.
class CallsGuard {
public:
    explicit CallsGuard(const ZKFileLinuxCalls& calls) : fPrevious(ZKFileLinux::SetCalls(calls)) {}
    ~CallsGuard() { ZKFileLinux::SetCalls(fPrevious); }
    CallsGuard(const CallsGuard&) = delete;
    CallsGuard& operator=(const CallsGuard&) = delete;

private:
    ZKFileLinuxCalls fPrevious;
};

// While it lives, the file layer's full syncs and data syncs are counted, each still done by the
// system; the file layer's other calls are the system's.
class SyncCounter {
public:
    SyncCounter() : fGuard(CountingCalls()) { Counted() = 0; }
    int Syncs() const { return Counted().load(); }
    void Reset() { Counted() = 0; }

private:
    static std::atomic<int>& Counted() {
        static std::atomic<int> counted{0};
        return counted;
    }
    static int Sync(int fd) {
        ++Counted();
        return ZKFileLinux::kSystemCalls.sync(fd);
    }
    static int SyncData(int fd) {
        ++Counted();
        return ZKFileLinux::kSystemCalls.syncData(fd);
    }
    static ZKFileLinuxCalls CountingCalls() {
        ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
        calls.sync = &Sync;
        calls.syncData = &SyncData;
        return calls;
    }
    CallsGuard fGuard;
};

// Gives the disk files opened during the life of the object a window of that size.
class WindowGuard {
public:
    explicit WindowGuard(size_t size) : fPrevious(ZKFile::SetWindowSizeForTests(size)) {}
    ~WindowGuard() { ZKFile::SetWindowSizeForTests(fPrevious); }
    WindowGuard(const WindowGuard&) = delete;
    WindowGuard& operator=(const WindowGuard&) = delete;

private:
    size_t fPrevious;
};

// n bytes read from pos, or "<failed>".
inline std::string ReadAt(const ZKFile& file, unsigned long long pos, unsigned long long n) {
    std::string bytes(n, '\0');
    if (file.SetPos(pos) != kZKNoErr || file.Read(bytes.data(), n) != kZKNoErr) return "<failed>";
    return bytes;
}

// The position and the size; a failure to give them fails the test.
inline unsigned long long Position(const ZKFile& file) {
    unsigned long long pos = 999;
    EXPECT_EQ(file.GetPos(&pos), kZKNoErr);
    return pos;
}

inline unsigned long long Size(const ZKFile& file) {
    unsigned long long size = 999;
    EXPECT_EQ(file.GetFileInfo(&size, nullptr, nullptr), kZKNoErr);
    return size;
}
