// The window through which disk files move their bytes: a disk file must behave as a memory
// stream does, whatever the window's size, and its failures to write must reach the caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "FileCalls.h"
#include "FileTestSupport.h"
#include "LogCapture.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileMmap.h"
#include "kernel/linux/ZKFileLinux.h"
#include "kernel/system/ZKStatus.h"

namespace {

// Counts the calls that move bytes, and fails writes with ENOSPC once armed.
int sWrites = 0;
int sReads = 0;
bool sDiskFull = false;
std::ptrdiff_t CountingRead(int fd, void* buffer, size_t size) {
    ++sReads;
    return ZKFileLinux::kSystemCalls.read(fd, buffer, size);
}
std::ptrdiff_t CountingWrite(int fd, const void* data, size_t size) {
    ++sWrites;
    if (sDiskFull) {
        errno = ENOSPC;
        return -1;
    }
    return ZKFileLinux::kSystemCalls.write(fd, data, size);
}
ZKFileLinuxCalls CountingCalls() {
    sWrites = sReads = 0;
    sDiskFull = false;
    ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
    calls.read = &CountingRead;
    calls.write = &CountingWrite;
    return calls;
}

// The same random operations on a disk file and a memory stream; every result, position and
// byte read must agree, and so must the final bytes. Targets are kept inside the stream, where
// the two kinds are meant to agree; a failed read leaves the position to each kind, so both are
// set back to the same place afterwards.
void RunModel(size_t window, unsigned seed) {
    WindowGuard guard(window);
    TestFolder folder;
    const std::string path = folder / "model.bin";
    ZKFile disk{ZKFilePath(path), 0};
    ZKFile memory(kZKFileMemory);
    ASSERT_EQ(disk.CreateForReadWrite(), kZKNoErr);
    ASSERT_EQ(memory.CreateForReadWrite(), kZKNoErr);
    LogCapture log;
    std::mt19937 random(seed);
    std::mt19937_64 random64(seed);
    auto below = [&random](unsigned long long n) {
        return std::uniform_int_distribution<unsigned long long>(0, n - 1)(random);
    };
    // Mostly a few bytes, as saves write them; one in ten up to three windows.
    auto count = [&]() -> unsigned long long {
        if (below(10) != 0) return 1 + below(16);
        return 1 + below(3 * window);
    };
    std::vector<unsigned char> bytes, fromDisk, fromMemory;
    for (int step = 0; step < 100000; ++step) {
        const unsigned long long size = Size(memory);
        const unsigned long long pos = Position(memory);
        int diskStatus = kZKNoErr, memoryStatus = kZKNoErr;
        switch (below(10)) {
            case 0:
            case 1: {
                bytes.resize(count());
                // Eight bytes a draw: the writes of up to three windows otherwise spend most of
                // the test in the distribution, unoptimised as test code is under sanitizers.
                for (size_t i = 0; i < bytes.size(); i += 8) {
                    const unsigned long long word = random64();
                    std::memcpy(bytes.data() + i, &word, std::min<size_t>(8, bytes.size() - i));
                }
                diskStatus = disk.Write(bytes.data(), bytes.size());
                memoryStatus = memory.Write(bytes.data(), bytes.size());
                break;
            }
            case 2:
            case 3: {
                const unsigned long long n = count();
                fromDisk.assign(n, 0xAA);
                fromMemory.assign(n, 0x55);
                diskStatus = disk.Read(fromDisk.data(), n);
                memoryStatus = memory.Read(fromMemory.data(), n);
                if (memoryStatus == kZKNoErr) {
                    ASSERT_TRUE(fromDisk == fromMemory) << "step " << step;
                } else {
                    ASSERT_EQ(disk.SetPos(pos), kZKNoErr);
                }
                break;
            }
            case 4: {
                const ZKFileWhence whence = static_cast<ZKFileWhence>(below(3));
                const long long origin = whence == kZKFileSeekStart ? 0
                                         : whence == kZKFileSeekCurrent
                                             ? static_cast<long long>(pos)
                                             : static_cast<long long>(size);
                // Now and then before the start, which both refuse.
                const long long target = below(20) == 0 ? -1 - static_cast<long long>(below(10))
                                                        : static_cast<long long>(below(size + 1));
                diskStatus = disk.Seek(target - origin, whence);
                memoryStatus = memory.Seek(target - origin, whence);
                break;
            }
            case 5: {
                const unsigned long long n = below(2 * window + 2);
                ASSERT_EQ(disk.IsEndOfFile(n), memory.IsEndOfFile(n)) << "step " << step;
                break;
            }
            case 6: {
                // Keeps the file within a few windows.
                const unsigned long long newSize =
                    size > 8 * window ? below(4 * window) : below(size + window + 1);
                diskStatus = disk.SetFileSize(newSize);
                memoryStatus = memory.SetFileSize(newSize);
                // A disk file keeps a position beyond its end; a stream does not.
                if (Position(disk) > newSize) {
                    ASSERT_EQ(disk.SetPos(newSize), kZKNoErr);
                }
                break;
            }
            case 8: {
                // A chunk's size patched somewhere inside the file, the position left alone.
                if (size == 0) break;
                const unsigned long long n = 1 + below(std::min<unsigned long long>(size, 8));
                const unsigned long long at = below(size - n + 1);
                const auto word = static_cast<uint64_t>(random64());
                diskStatus = disk.Patch(at, &word, n);
                memoryStatus = memory.Patch(at, &word, n);
                ASSERT_EQ(Position(disk), pos) << "step " << step;
                break;
            }
            case 9: {
                // A record built where it goes, or written aside when the room is not at hand.
                bytes.resize(1 + below(16));
                for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
                for (ZKFile* file : {&disk, &memory}) {
                    int& status = file == &disk ? diskStatus : memoryStatus;
                    if (unsigned char* room = file->TakeWriteRoom(bytes.size())) {
                        std::memcpy(room, bytes.data(), bytes.size());
                    } else {
                        status = file->Write(bytes.data(), bytes.size());
                    }
                }
                break;
            }
            default:
                ASSERT_EQ(Size(disk), Size(memory)) << "step " << step;
                break;
        }
        ASSERT_EQ(diskStatus, memoryStatus) << "step " << step;
        ASSERT_EQ(Position(disk), Position(memory)) << "step " << step;
    }
    const void* data = nullptr;
    unsigned long long size = 0;
    ASSERT_EQ(memory.GetMemoryStreamDataPtr(&data, &size), kZKNoErr);
    const std::string expected(static_cast<const char*>(data), size);
    ASSERT_EQ(disk.Close(), kZKNoErr);
    EXPECT_TRUE(ReadFileText(path) == expected);
}

TEST(FileWindow, RandomOperationsAgreeWithAMemoryStreamAtTheDefaultWindow) {
    RunModel(ZKFile::kDefaultWindowSize, 20261214);
}

TEST(FileWindow, RandomOperationsAgreeWithAMemoryStreamAtASevenByteWindow) {
    RunModel(7, 1214);
}

// The cases a memory stream is known by, on a disk file before any byte reaches the disk.
TEST(FileWindow, UnflushedBytesAreSeenAsWritten) {
    TestFolder folder;
    const std::string path = folder / "f.bin";
    CallsGuard calls(CountingCalls());
    ZKFile file{ZKFilePath(path), 0};
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    ASSERT_EQ(file.Write("0123456789AB", 12), kZKNoErr);
    ASSERT_EQ(file.SetPos(4), kZKNoErr);
    ASSERT_EQ(file.Write("xy", 2), kZKNoErr);
    EXPECT_EQ(Position(file), 6u);
    EXPECT_EQ(Size(file), 12u);

    ASSERT_EQ(file.Seek(0, kZKFileSeekEnd), kZKNoErr);
    EXPECT_EQ(Position(file), 12u);
    ASSERT_EQ(file.Seek(-4, kZKFileSeekEnd), kZKNoErr);
    EXPECT_EQ(Position(file), 8u);
    EXPECT_TRUE(file.IsEndOfFile(4));
    EXPECT_FALSE(file.IsEndOfFile(3));
    ASSERT_EQ(file.SetPos(7), kZKNoErr);
    EXPECT_FALSE(file.IsEndOfFile(4));

    EXPECT_EQ(ReadAt(file, 0, 12), "0123xy6789AB");
    EXPECT_EQ(sWrites, 0);
    EXPECT_EQ(ReadFileText(path), "");
    EXPECT_EQ(file.Close(), kZKNoErr);
    EXPECT_TRUE(file.IsEndOfFile(0));
    EXPECT_EQ(sWrites, 1);
    EXPECT_EQ(ReadFileText(path), "0123xy6789AB");
}

TEST(FileWindow, ReadsBackWhatItWroteOverBytesReadAhead) {
    for (size_t window : {size_t{7}, ZKFile::kDefaultWindowSize}) {
        WindowGuard guard(window);
        TestFolder folder;
        const std::string path = folder.WriteFile("f.bin", "abcdefghijklmnopqrstuvwxyz");
        ZKFile file{ZKFilePath(path), 0};
        ASSERT_EQ(file.OpenForReadWrite(), kZKNoErr);
        char first = 0;
        ASSERT_EQ(file.Read(&first, 1), kZKNoErr);
        EXPECT_EQ(first, 'a');
        ASSERT_EQ(file.SetPos(5), kZKNoErr);
        ASSERT_EQ(file.Write("FGHIJ", 5), kZKNoErr);
        ASSERT_EQ(file.SetPos(24), kZKNoErr);
        ASSERT_EQ(file.Write("YZ!", 3), kZKNoErr);
        EXPECT_EQ(ReadAt(file, 0, 27), "abcdeFGHIJklmnopqrstuvwxYZ!") << window;
        ASSERT_EQ(file.Close(), kZKNoErr);
        EXPECT_EQ(ReadFileText(path), "abcdeFGHIJklmnopqrstuvwxYZ!") << window;
    }
}

// A disk file's seeks reach the largest position a file can have and refuse every target beyond
// it or before the start, leaving the position; also from beyond the largest position, where bytes
// gathered in the window can take it and the sum of position and offset runs past 2^64.
TEST(FileWindow, SeeksStopAtTheLargestPosition) {
    TestFolder folder;
    LogCapture log;
    ZKFile file{ZKFilePath(folder / "far.bin"), 0};
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    const unsigned long long largest = INT64_MAX;
    struct Case {
        unsigned long long start;
        long long offset;
        ZKFileWhence whence;
        int status;
        unsigned long long position;  // afterwards
    };
    const Case cases[] = {
        {0, INT64_MAX, kZKFileSeekStart, kZKNoErr, largest},
        {largest, 0, kZKFileSeekCurrent, kZKNoErr, largest},
        {largest, 1, kZKFileSeekCurrent, kZKErrFileSetPos, largest},
        {1, INT64_MAX, kZKFileSeekCurrent, kZKErrFileSetPos, 1},
        {1, -1, kZKFileSeekCurrent, kZKNoErr, 0},
        {1, -2, kZKFileSeekCurrent, kZKErrFileSetPos, 1},
        {1, INT64_MIN, kZKFileSeekCurrent, kZKErrFileSetPos, 1},
        {largest, INT64_MIN, kZKFileSeekCurrent, kZKErrFileSetPos, largest},
        {largest, -INT64_MAX, kZKFileSeekCurrent, kZKNoErr, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(file.SetPos(c.start), kZKNoErr);
        EXPECT_EQ(file.Seek(c.offset, c.whence), c.status) << c.offset << " from " << c.start;
        EXPECT_EQ(Position(file), c.position) << c.offset << " from " << c.start;
    }
    ASSERT_EQ(file.SetPos(largest), kZKNoErr);
    ASSERT_EQ(file.Write("01234567", 8), kZKNoErr);
    EXPECT_EQ(file.Seek(INT64_MAX, kZKFileSeekCurrent), kZKErrFileSetPos);
    EXPECT_EQ(file.Seek(INT64_MAX, kZKFileSeekEnd), kZKErrFileSetPos);
    EXPECT_EQ(Position(file), largest + 8);
    EXPECT_EQ(file.Seek(-8, kZKFileSeekCurrent), kZKNoErr);
    EXPECT_EQ(Position(file), largest);
    // The gathered bytes could never be written: they are dropped.
    EXPECT_EQ(file.Remove(), kZKNoErr);
}

TEST(FileWindow, WritingPastTheEndLeavesZerosBetween) {
    TestFolder folder;
    const std::string path = folder / "f.bin";
    ZKFile file{ZKFilePath(path), 0};
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    ASSERT_EQ(file.Write("ab", 2), kZKNoErr);
    ASSERT_EQ(file.SetPos(5), kZKNoErr);
    ASSERT_EQ(file.Write("c", 1), kZKNoErr);
    EXPECT_EQ(Size(file), 6u);
    EXPECT_EQ(ReadAt(file, 0, 6), std::string("ab\0\0\0c", 6));
    ASSERT_EQ(file.Close(), kZKNoErr);
    EXPECT_EQ(ReadFileText(path), std::string("ab\0\0\0c", 6));
}

TEST(FileWindow, MappingShowsWritesBeforeAndAfterIt) {
    TestFolder folder;
    ZKFile file{ZKFilePath(folder / "f.bin"), 0};
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    ASSERT_EQ(file.Write("aaaaaaaa", 8), kZKNoErr);
    unsigned long long size = 0;
    const auto* mapped = static_cast<const char*>(file.MemMapAll(&size));
    ASSERT_NE(mapped, nullptr);
    ASSERT_EQ(size, 8u);
    EXPECT_EQ(std::string(mapped, 8), "aaaaaaaa");
    ASSERT_EQ(file.SetPos(2), kZKNoErr);
    ASSERT_EQ(file.Write("bb", 2), kZKNoErr);
    EXPECT_EQ(std::string(mapped, 8), "aabbaaaa");
}

TEST(FileWindow, AWriteToAFileOpenForReadingFailsAtTheCall) {
    struct Case {
        const char* name;
        size_t bytes;
        bool mapped;
    } cases[] = {
        {"into the bytes read ahead", 3, false},
        {"more than the window holds", 40, false},
        {"while a mapping exists", 3, true},
    };
    for (const Case& c : cases) {
        WindowGuard guard(16);
        TestFolder folder;
        const std::string path = folder.WriteFile("f.bin", "0123456789");
        ZKFile file{ZKFilePath(path), 0};
        ASSERT_EQ(file.OpenForRead(), kZKNoErr) << c.name;
        unsigned long long size = 0;
        if (c.mapped) {
            ASSERT_NE(file.MemMapAll(&size), nullptr) << c.name;
        }
        char two[2];
        ASSERT_EQ(file.Read(two, 2), kZKNoErr) << c.name;
        const std::string bytes(c.bytes, 'x');
        LogCapture log;
        EXPECT_EQ(file.Write(bytes.data(), bytes.size()), kZKErrFileWrite) << c.name;
        EXPECT_EQ(log.Take().size(), 1u) << c.name;
        // Nothing moved, and the file reads and closes as before.
        EXPECT_EQ(Position(file), 2u) << c.name;
        EXPECT_EQ(ReadAt(file, 0, 10), "0123456789") << c.name;
        EXPECT_EQ(file.Close(), kZKNoErr) << c.name;
        EXPECT_TRUE(log.Take().empty()) << c.name;
        EXPECT_EQ(ReadFileText(path), "0123456789") << c.name;
    }
}

TEST(FileWindow, SetFileSizeWritesTheWindowFirst) {
    TestFolder folder;
    const std::string path = folder / "f.bin";
    ZKFile file{ZKFilePath(path), 0};
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    ASSERT_EQ(file.Write("abcdef", 6), kZKNoErr);
    ASSERT_EQ(file.SetFileSize(4), kZKNoErr);
    EXPECT_EQ(ReadFileText(path), "abcd");
    ASSERT_EQ(file.SetFileSize(6), kZKNoErr);
    EXPECT_EQ(ReadAt(file, 0, 6), std::string("abcd\0\0", 6));
}

TEST(FileWindow, RemoveDropsUnwrittenBytes) {
    TestFolder folder;
    const std::string path = folder / "f.bin";
    CallsGuard calls(CountingCalls());
    {
        ZKFile file{ZKFilePath(path), 0};
        ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
        ASSERT_EQ(file.Write("abc", 3), kZKNoErr);
        EXPECT_EQ(file.Remove(), kZKNoErr);
    }
    EXPECT_EQ(sWrites, 0);
}

TEST(FileWindow, DestroyingAPlainFileWritesItsWindow) {
    TestFolder folder;
    const std::string path = folder / "f.bin";
    {
        ZKFile file{ZKFilePath(path), 0};
        ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
        ASSERT_EQ(file.Write("kept", 4), kZKNoErr);
    }
    EXPECT_EQ(ReadFileText(path), "kept");
}

// How a failed flush shows: by which operation it is triggered.
enum class Trigger { kClose, kSeekAndWrite, kSetFileSize, kMapping, kDestructor };

class FailedFlush : public ::testing::TestWithParam<Trigger> {};

INSTANTIATE_TEST_SUITE_P(Triggers, FailedFlush,
                         ::testing::Values(Trigger::kClose, Trigger::kSeekAndWrite,
                                           Trigger::kSetFileSize, Trigger::kMapping,
                                           Trigger::kDestructor));

TEST_P(FailedFlush, IsLoggedOnceAndFailsEveryLaterWrite) {
    TestFolder folder;
    WindowGuard guard(16);
    CallsGuard calls(CountingCalls());
    LogCapture log;
    {
        ZKFile file{ZKFilePath(folder / "f.bin"), 0};
        ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
        ASSERT_EQ(file.Write("0123456789", 10), kZKNoErr);
        sDiskFull = true;
        switch (GetParam()) {
            case Trigger::kClose:
                EXPECT_EQ(file.Close(), kZKErrFileWrite);
                break;
            case Trigger::kSeekAndWrite:
                ASSERT_EQ(file.SetPos(100), kZKNoErr);
                EXPECT_EQ(file.Write("x", 1), kZKErrFileWrite);
                break;
            case Trigger::kSetFileSize:
                EXPECT_EQ(file.SetFileSize(4), kZKErrFileWrite);
                break;
            case Trigger::kMapping:
                EXPECT_EQ(file.MemMapAll(nullptr), nullptr);
                EXPECT_EQ(file.MemMapLastError(), kZKErrFileWrite);
                break;
            case Trigger::kDestructor:
                break;
        }
        if (GetParam() != Trigger::kClose && GetParam() != Trigger::kDestructor) {
            // The disk has room again, but the bytes written before are lost.
            sDiskFull = false;
            EXPECT_EQ(file.Write("y", 1), kZKErrFileWrite);
            EXPECT_EQ(file.SetFileSize(0), kZKErrFileWrite);
            EXPECT_EQ(file.Close(), kZKErrFileWrite);
        }
    }
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("-889"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("ENOSPC"), std::string::npos) << lines[0];
}

TEST(FileWindow, FailedFlushLeavesAReplacedFileWhole) {
    TestFolder folder;
    const std::string path = folder.WriteFile("doc.bin", "the old document");
    WindowGuard guard(16);
    CallsGuard calls(CountingCalls());
    LogCapture log;
    ZKFile file{ZKFilePath(path), 0};
    ASSERT_EQ(file.CreateForReplace(), kZKNoErr);
    ASSERT_EQ(file.Write("0123456789", 10), kZKNoErr);
    sDiskFull = true;
    // Past the window: the first ten bytes must go now, and cannot.
    EXPECT_EQ(file.Write("0123456789", 10), kZKErrFileWrite);
    sDiskFull = false;
    EXPECT_EQ(file.Write("0123456789", 10), kZKErrFileWrite);
    EXPECT_EQ(file.Close(), kZKErrFileWrite);
    EXPECT_EQ(ReadFileText(path), "the old document");
    EXPECT_EQ(log.Take().size(), 2u);
}

}  // namespace
