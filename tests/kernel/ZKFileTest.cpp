/*
 * Drives ZKFile through its public calls and checks statuses, bytes, positions, log lines and what
 * is left in the folder afterwards. The FileKinds cases run twice, once on a disk file and once on
 * a memory stream, while the plain tests take up what belongs to one kind: temporary files,
 * replacements, permissions, mappings. Failures of the system are staged by copying
 * ZKFileLinux::kSystemCalls, swapping an entry and holding the copy in a CallsGuard for the length
 * of a scope. Much of the code turns on when bytes move: a disk file keeps small writes in a
 * window in memory, so an error may surface first at Close, and a replacement takes the old file's
 * place at PutInPlace or Close. Some settings are static and shared by the whole program, the
 * preferred cache mode and the window size among them, so a test that changes one must leave it
 * fit for the next.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "FileCalls.h"
#include "FileTestSupport.h"
#include "LogCapture.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileMmap.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/linux/ZKFileLinux.h"
#include "kernel/memory/ZKMemoryBlock.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDigest.h"

namespace fs = std::filesystem;

namespace {

// The parameter of the FileKinds cases. A test body branches on it through IsMemory() where the
// two kinds are expected to answer differently.
enum class Kind { kDisk, kMemory };

// GoogleTest finds this function by argument-dependent lookup when it prints a parameter, so it
// must stay in the namespace of Kind. Without it a failure would show the raw value instead of
// "disk" or "memory".
void PrintTo(Kind kind, std::ostream* out) {
    *out << (kind == Kind::kDisk ? "disk" : "memory");
}

// Every case here holds for disk files and memory streams alike, except where a row says how the
// two kinds differ.
class FileKinds : public ::testing::TestWithParam<Kind> {
protected:
    bool IsMemory() const { return GetParam() == Kind::kMemory; }
    // A new file object, created (empty) for reading and writing.
    std::unique_ptr<ZKFile> Created() {
        // A path with no flags gives a disk file, and the memory flag without a path gives a
        // stream. Both branches have the same pointer type, as the conditional operator needs.
        auto file = IsMemory() ? std::make_unique<ZKFile>(kZKFileMemory)
                               : std::make_unique<ZKFile>(ZKFilePath(fFolder / "f.bin"), 0);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns one. After a failure here the test goes on with an object
        // that is not open, and its later checks fail too.
        EXPECT_EQ(file->CreateForReadWrite(), kZKNoErr);
        return file;
    }
    // Created, holding the bytes, positioned at the start.
    std::unique_ptr<ZKFile> Holding(const std::string& bytes) {
        auto file = Created();
        // Writing leaves the position after the last byte, so the SetPos(0) below is what lets a
        // test read its content from the start.
        EXPECT_EQ(file->Write(bytes.data(), bytes.size()), kZKNoErr);
        EXPECT_EQ(file->SetPos(0), kZKNoErr);
        return file;
    }

    // A file made in a test body is a local there and is destroyed before the fixture's members,
    // so this folder outlives every ZKFile that Created() put into it.
    TestFolder fFolder;
    // Collects the log lines of the whole test, those of its setup included. A test that counts
    // lines calls Take() first and drops the result, so that the next Take() holds just the lines
    // of the step it checks.
    LogCapture fLog;
};

// The lambda gives the test names readable endings:
// DiskAndMemory/FileKinds.TellsTheEndOfTheFile/Disk instead of a trailing /0. GoogleTest accepts
// only letters, digits and underscores in such a name.
INSTANTIATE_TEST_SUITE_P(DiskAndMemory, FileKinds, ::testing::Values(Kind::kDisk, Kind::kMemory),
                         [](const auto& info) {
                             return info.param == Kind::kDisk ? std::string("Disk")
                                                              : std::string("Memory");
                         });

TEST_P(FileKinds, OverwritesInsideAndKeepsTheSize) {
    auto file = Created();
    EXPECT_EQ(file->Write("0123456789AB", 12), kZKNoErr);
    EXPECT_EQ(file->SetPos(4), kZKNoErr);
    EXPECT_EQ(file->Write("xy", 2), kZKNoErr);
    // Two bytes written at 4 leave the position at 6. The size stays 12 because the write ended
    // inside the file.
    EXPECT_EQ(Position(*file), 6u);
    EXPECT_EQ(Size(*file), 12u);
    EXPECT_EQ(ReadAt(*file, 0, 12), "0123xy6789AB");
    // Transfers of no bytes succeed wherever the position stands, and the read takes a null
    // buffer, so callers need not treat an empty piece as a special case.
    EXPECT_EQ(file->Write("", 0), kZKNoErr);
    EXPECT_EQ(file->Read(nullptr, 0), kZKNoErr);
}

// The digest covers every byte the file holds, those still waiting in the window too, and leaves
// the position where it was.
TEST_P(FileKinds, DigestsEveryByteItHoldsAndKeepsThePosition) {
    // Longer than the window, so that a disk file holds some bytes on the disk, some in memory.
    std::string bytes = std::string(300000, 'a') + "the end";
    // 300000 + 7 = 300007 bytes. Holding() has just written them, so the digest is asked for while
    // the last of them may not have reached the disk.
    auto file = Holding(bytes);
    ASSERT_EQ(file->SetPos(7), kZKNoErr);
    uint64_t digest = 1;
    EXPECT_EQ(file->GetContentDigest(&digest), kZKNoErr);
    EXPECT_EQ(digest, ZKDigest::Of(bytes.data(), bytes.size()));
    // The position is still 7 after the digest, so this byte lands at index 7 and moves the
    // position to 8. The second digest must count it although nothing has flushed it, and must not
    // be the first one remembered.
    EXPECT_EQ(file->Write("B", 1), kZKNoErr);
    bytes[7] = 'B';
    EXPECT_EQ(file->GetContentDigest(&digest), kZKNoErr);
    EXPECT_EQ(digest, ZKDigest::Of(bytes.data(), bytes.size()));
    EXPECT_EQ(Position(*file), 8u);
    // The letters end at index 299999, so nine bytes from 299998 are the last two letters and the
    // seven bytes of "the end".
    EXPECT_EQ(ReadAt(*file, 299998, 9), "aathe end");
    EXPECT_EQ(file->Close(), kZKNoErr);
    EXPECT_EQ(file->GetContentDigest(&digest), kZKErrFileNotOpen);
    // A failed call sets the result to 0 and does not leave the earlier digest in it, so a caller
    // that misses the status cannot take a stale value for this file's.
    EXPECT_EQ(digest, 0u);
}

// Each row sets a position, seeks once and compares both the status and the position reached,
// because a refused seek must leave the position at the row's start. With 12 bytes in the file, an
// offset of -4 from the end gives 8 whatever the start was.
TEST_P(FileKinds, SeeksFromEveryOrigin) {
    auto file = Holding("0123456789AB");
    struct Case {
        unsigned long long start;
        long long offset;
        ZKFileWhence whence;
        int memoryStatus;
        unsigned long long memoryPos;  // afterwards
        int diskStatus;
        unsigned long long diskPos;
    };
    const Case cases[] = {
        {3, 0, kZKFileSeekEnd, kZKNoErr, 12, kZKNoErr, 12},
        {3, -4, kZKFileSeekEnd, kZKNoErr, 8, kZKNoErr, 8},
        {8, 1, kZKFileSeekCurrent, kZKNoErr, 9, kZKNoErr, 9},
        {9, 2, kZKFileSeekStart, kZKNoErr, 2, kZKNoErr, 2},
        // Past the end: a memory stream refuses, a disk file may go there.
        {9, 1, kZKFileSeekEnd, kZKErrFileSetPos, 9, kZKNoErr, 13},
        {2, 1 << 20, kZKFileSeekCurrent, kZKErrFileSetPos, 2, kZKNoErr, 2 + (1 << 20)},
        // Before the start: refused by both, the position unchanged.
        {2, -3, kZKFileSeekCurrent, kZKErrFileSetPos, 2, kZKErrFileSetPos, 2},
        {2, -(1LL << 62), kZKFileSeekEnd, kZKErrFileSetPos, 2, kZKErrFileSetPos, 2},
        // An unknown origin: refused by a stream, counted from the start on disk.
        {2, 5, 7, kZKErrFileSetPos, 2, kZKNoErr, 5},
    };
    for (const Case& c : cases) {
        // Setting the position anew makes the rows independent of each other. No row writes, so
        // the file stays 12 bytes long and offsets from the end keep their meaning, even after a
        // disk file was moved to 13 or far beyond.
        ASSERT_EQ(file->SetPos(c.start), kZKNoErr);
        EXPECT_EQ(file->Seek(c.offset, c.whence), IsMemory() ? c.memoryStatus : c.diskStatus)
            << c.offset << " from " << c.whence;
        EXPECT_EQ(Position(*file), IsMemory() ? c.memoryPos : c.diskPos)
            << c.offset << " from " << c.whence;
    }
}

TEST_P(FileKinds, TellsTheEndOfTheFile) {
    auto file = Holding("0123456789");
    ASSERT_EQ(file->SetPos(6), kZKNoErr);
    // The argument asks whether that many bytes more would reach the end: from 6, four bytes reach
    // 10 and three reach 9.
    EXPECT_TRUE(file->IsEndOfFile(4));
    EXPECT_FALSE(file->IsEndOfFile(3));
    // Adding this count to the position would wrap around: 6 + (2^64 - 1) gives 5, which looks
    // like a place inside the file. The answer must still be true.
    EXPECT_TRUE(file->IsEndOfFile(~0ull));
    ASSERT_EQ(file->SetPos(10), kZKNoErr);
    EXPECT_TRUE(file->IsEndOfFile(0));
    ASSERT_EQ(file->SetPos(5), kZKNoErr);
    EXPECT_FALSE(file->IsEndOfFile(0));
    file->Close();
    // A closed file counts as being at its end, so a loop that reads until the end stops instead
    // of running on.
    EXPECT_TRUE(file->IsEndOfFile(0));
}

// Growing fills with zeros and leaves the file usable at its old position; shrinking is where the
// kinds part, since a stream may not stand past its end and a disk file may.
TEST_P(FileKinds, ExtendsWithZerosAndTruncates) {
    auto file = Created();
    ASSERT_EQ(file->SetFileSize(8), kZKNoErr);
    EXPECT_EQ(ReadAt(*file, 0, 8), std::string(8, '\0'));
    ASSERT_EQ(file->Write("abcd", 4), kZKNoErr);
    ASSERT_EQ(file->SetFileSize(12), kZKNoErr);
    // The file was first extended to 12 because a stream refuses a position past its end. Standing
    // at 10, it is then cut to 2, below the position.
    ASSERT_EQ(file->SetPos(10), kZKNoErr);
    ASSERT_EQ(file->SetFileSize(2), kZKNoErr);
    EXPECT_EQ(Size(*file), 2u);
    // A stream pulls its position back to the end; a disk file leaves it.
    EXPECT_EQ(Position(*file), IsMemory() ? 2u : 10u);
}

// Pieces of 0 to 40 bytes, enough for a stream to outgrow its storage several times, then over
// the middle and across the end; a file shortened and extended again reads zeros where its old
// bytes were.
TEST_P(FileKinds, WritesOfEverySizeLandAtThePosition) {
    auto file = Created();
    std::string expected;
    for (int round = 0; round < 200; ++round) {
        // The sizes run from 0 to 40 and start over, so rounds 0, 41, 82, 123 and 164 write
        // nothing at all. Neighbouring pieces use different letters, which makes a piece that
        // landed in the wrong place show up in the comparison.
        const std::string piece(round % 41, static_cast<char>('a' + round % 26));
        ASSERT_EQ(file->Write(piece.data(), piece.size()), kZKNoErr);
        expected += piece;
    }
    // Overwrites ten bytes in the middle; the string gets the same change, so it remains the model
    // of what the file should hold.
    ASSERT_EQ(file->SetPos(10), kZKNoErr);
    ASSERT_EQ(file->Write("0123456789", 10), kZKNoErr);
    expected.replace(10, 10, "0123456789");
    // The loop wrote 3910 bytes. Starting 3 before the end, six bytes replace the last three and
    // add three more, so size and position both finish at 3913. One write has to overwrite and to
    // extend.
    ASSERT_EQ(file->SetPos(expected.size() - 3), kZKNoErr);
    ASSERT_EQ(file->Write("XYZ123", 6), kZKNoErr);
    expected.replace(expected.size() - 3, 3, "XYZ123");
    EXPECT_EQ(Position(*file), expected.size());
    EXPECT_EQ(Size(*file), expected.size());
    EXPECT_EQ(ReadAt(*file, 0, expected.size()), expected);
    // Cutting to 4 and growing to 12 must give eight zeros. Storage or disk blocks that still held
    // the old bytes would show them here.
    ASSERT_EQ(file->SetFileSize(4), kZKNoErr);
    ASSERT_EQ(file->SetFileSize(12), kZKNoErr);
    EXPECT_EQ(ReadAt(*file, 0, 12), expected.substr(0, 4) + std::string(8, '\0'));
}

TEST_P(FileKinds, ReadsAllOrNothing) {
    auto file = Holding("0123456789");
    // Drops whatever the setup logged, so that the count below is that of the failing read alone.
    fLog.Take();
    // Room for all 11 bytes asked for, one more than the file holds, so the request itself never
    // overruns the buffer.
    char bytes[11];
    EXPECT_EQ(file->Read(bytes, 11), kZKErrFileRead);
    const std::vector<std::string> lines = fLog.Take();
    ASSERT_EQ(lines.size(), 1u);
    // The end of the file is not a system error: no errno in the line.
    EXPECT_EQ(lines[0], "# ZKLib Error -890: Can't read in file \"" +
                            std::string(file->GetNameForMessages()) + "\".\n");
    // The position after a refused read is checked for a stream only. Code that must work with
    // both kinds should set the position again after a failed read, as ReadAt is given one below.
    if (IsMemory()) {
        EXPECT_EQ(Position(*file), 0u);
    }
    EXPECT_EQ(ReadAt(*file, 0, 10), "0123456789");
}

// Opening twice is an error that leaves the first opening intact, closing twice is not an error,
// and each use of a closed file gives the same status and one log line.
TEST_P(FileKinds, RefusesClosedAndDoubleOpenedUse) {
    auto file = Created();
    EXPECT_EQ(file->CreateForReadWrite(), kZKErrFileAlreadyOpen);
    EXPECT_EQ(file->OpenForRead(), kZKErrFileAlreadyOpen);
    // Still open for writing after two refused openings: the refusal must not close the file or
    // change its mode.
    EXPECT_EQ(file->CheckIsOpenedForWrite(), kZKNoErr);
    EXPECT_EQ(file->Close(), kZKNoErr);
    EXPECT_EQ(file->Close(), kZKNoErr);
    fLog.Take();
    // Starts at a value other than 0 so that the check below proves GetPos wrote to it: a failed
    // call sets the position to 0.
    unsigned long long pos = 7;
    char byte;
    // The elements of a braced list are evaluated from left to right, so the log lines come in
    // this order and the first belongs to Read. Eight calls must give eight lines, one each.
    const int statuses[] = {file->Read(&byte, 1),         file->Write("x", 1),
                            file->GetPos(&pos),           file->SetPos(0),
                            file->SetFileSize(1),         file->CheckIsOpened(),
                            file->CheckIsOpenedForRead(), file->CheckIsOpenedForWrite()};
    for (int status : statuses) EXPECT_EQ(status, kZKErrFileNotOpen);
    EXPECT_EQ(pos, 0u);
    const std::vector<std::string> lines = fLog.Take();
    ASSERT_EQ(lines.size(), std::size(statuses));
    EXPECT_EQ(lines[0], "# ZKLib Error -893: The file \"" +
                            std::string(file->GetNameForMessages()) + "\" is not opened.\n");

    // The same object can be opened again after Close. A file opened for reading answers the check
    // for writing with the not-open status, although it is open.
    ASSERT_EQ(file->OpenForRead(), kZKNoErr);
    EXPECT_EQ(file->CheckIsOpenedForRead(), kZKNoErr);
    EXPECT_EQ(file->CheckIsOpenedForWrite(), kZKErrFileNotOpen);
}

TEST_P(FileKinds, StartsLittleEndianAndKeepsKnownOrders) {
    auto file = Created();
    EXPECT_EQ(file->GetEndianness(), kZKFileLittleEndian);
    // Holds on a little-endian machine only; on any other host this line fails and the byte order
    // code needs another look.
    EXPECT_EQ(ZKFile::kEndianHost, kZKFileLittleEndian);
    // Neither 3 nor, further down, 0 is a known order. Such a value is ignored, and the two
    // attempts come after different settings, so a fallback to a fixed default would be noticed.
    file->SetEndianness(3);
    EXPECT_EQ(file->GetEndianness(), kZKFileLittleEndian);
    file->SetEndianness(kZKFileBigEndian);
    EXPECT_EQ(file->GetEndianness(), kZKFileBigEndian);
    file->SetEndianness(0);
    EXPECT_EQ(file->GetEndianness(), kZKFileBigEndian);
    EXPECT_EQ(file->GetDocumentVersion(), 0u);
    EXPECT_EQ(file->GetFileKind(), 0u);
    file->SetDocumentVersion(0x00020100);
    EXPECT_EQ(file->GetDocumentVersion(), 0x00020100u);
}

TEST_P(FileKinds, LoadsAndSavesWholeContent) {
    // The length is given because a string made from the literal alone would stop at the first
    // zero and hold three bytes instead of five.
    auto file = Holding(std::string("abc\0\0", 5));
    ZKString text("stale");
    // Zeros at the end of the content do not get into the text: five bytes in the file give the
    // three of "abc". The old value "stale" is replaced, not added to.
    EXPECT_EQ(ZKFileLoadContentToString(*file, &text), kZKNoErr);
    EXPECT_EQ(text.str(), "abc");
    // Two bytes are written over a file of five, and nothing cuts the rest off. This form works on
    // an open file; saving by path replaces the whole file instead.
    EXPECT_EQ(ZKFileSaveContentOfString(*file, ZKString("XY")), kZKNoErr);
    // The content goes to the start; a longer file keeps its size.
    EXPECT_EQ(ReadAt(*file, 0, 5), std::string("XYc\0\0", 5));
    file->Close();
    // A load that fails empties the text, so the "abc" of the earlier load cannot pass for this
    // one's result.
    EXPECT_EQ(ZKFileLoadContentToString(*file, &text), kZKErrFileNotOpen);
    EXPECT_TRUE(text.IsEmpty());
}

TEST_P(FileKinds, MapsWithinBoundsOnly) {
    auto file = Holding(std::string(8192, 'm'));
    const ZKFileMmap& map = file->MemMap();
    struct Case {
        unsigned long long offset;
        unsigned long long length;
        int status;
    };
    // The last two rows are sums that wrap around 2^64: (2^64 - 4096) + 4096 gives 0 and 4096 +
    // (2^64 - 2049) gives 2047, both below 8192. A bounds check that just adds offset and length
    // would let them through. The offsets are multiples of 4096, so that on 4096-byte pages a disk
    // file is judged by its bounds and not by its alignment.
    const Case cases[] = {
        {0, 8192, kZKNoErr},
        {0, 8193, kZKErrMapOutOfBounds},
        {0, 0, kZKErrMapOutOfBounds},
        {8192, 1, kZKErrMapOutOfBounds},
        {~0ull - 4095, 4096, kZKErrMapOutOfBounds},
        {4096, ~0ull - 2048, kZKErrMapOutOfBounds},
    };
    for (const Case& c : cases) {
        const void* address = map.Map(c.offset, c.length);
        EXPECT_EQ(map.LastError(), c.status) << c.offset << " " << c.length;
        EXPECT_EQ(address == nullptr, c.status != kZKNoErr) << c.offset << " " << c.length;
        // Reads every mapped byte, which shows that the address covers the full length and not
        // merely its first page.
        if (address != nullptr) {
            EXPECT_EQ(std::string(static_cast<const char*>(address), c.length),
                      std::string(c.length, 'm'));
        }
    }
    unsigned long long size = 0;
    EXPECT_NE(file->MemMapAll(&size), nullptr);
    EXPECT_EQ(size, 8192u);
    EXPECT_EQ(file->MemMapLastError(), kZKNoErr);
}

TEST_P(FileKinds, RefusesToMapAnEmptyFile) {
    auto file = Created();
    unsigned long long size = 9;
    // There is nothing to map, and a length of 0 is out of bounds as in the table of the test
    // above. The size is set to 0 on this failure, not left at 9.
    EXPECT_EQ(file->MemMapAll(&size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(file->MemMapLastError(), kZKErrMapOutOfBounds);
}

// The mapping object keeps a list of its live mappings in the order they were made. Map adds to
// it, Unmap takes one entry out by its address, and an index is good only until the next removal.
TEST_P(FileKinds, UnmapsWhatItListed) {
    auto file = Holding(std::string(8192, 'u'));
    ZKFileMmap& map = file->MemMap();
    const void* first = map.Map(0, 4096);
    const void* second = map.Map(4096, 4096);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    unsigned int index = 7;
    // The second mapping made has index 1. An address that is not listed gives false and sets the
    // index to kZKNotFound, so the index found before does not linger.
    EXPECT_TRUE(map.FindItemByAddress(second, &index));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(map.FindItemByAddress(nullptr, &index));
    EXPECT_EQ(index, kZKNotFound);

    const char unknown = 0;
    map.Map(0, 1 << 20);  // fails: a non-zero status that the next call resets
    map.Unmap(&unknown);
    EXPECT_EQ(map.LastError(), kZKNoErr);
    // Unmapping an address that was never mapped succeeds and must leave the real entries alone. A
    // null index pointer is accepted when just the answer matters.
    EXPECT_TRUE(map.FindItemByAddress(first, nullptr));
    map.Unmap(first);
    EXPECT_FALSE(map.FindItemByAddress(first, nullptr));
    // Removing the first entry moved the second from index 1 to 0, so an index kept from before
    // the removal would now be wrong.
    EXPECT_TRUE(map.FindItemByAddress(second, &index));
    EXPECT_EQ(index, 0u);
    file->MemUnmapAll();
    EXPECT_FALSE(map.FindItemByAddress(second, nullptr));
}

TEST_P(FileKinds, ClosingEndsTheMappingObject) {
    auto file = Holding(std::string(4096, 'c'));
    const void* address = file->MemMapAll(nullptr);
    ASSERT_NE(address, nullptr);
    file->Close();
    // MemMap() can still be asked for on a closed file, and its list is empty. Addresses taken
    // from it before Close must not be used afterwards.
    EXPECT_FALSE(file->MemMap().FindItemByAddress(address, nullptr));
}

TEST(File, MemoryStreamReadsTheBytesItWasMadeWith) {
    const char bytes[] = "0123456789";
    // The length is 10 although the array has 11 bytes with its closing zero, so the stream must
    // go by the length it is given and not look for the end of a string.
    ZKFile file(bytes, 10);
    EXPECT_TRUE(file.IsMemoryStream());
    ASSERT_EQ(file.OpenForRead(), kZKNoErr);
    // Filled with zeros and one byte longer than the content, so that the ten bytes read are a
    // terminated string for EXPECT_STREQ.
    char buffer[11] = {};
    EXPECT_EQ(file.Read(buffer, 10), kZKNoErr);
    EXPECT_STREQ(buffer, "0123456789");
    ASSERT_EQ(file.SetPos(0), kZKNoErr);
    LogCapture log;
    EXPECT_EQ(file.Read(buffer, 11), kZKErrFileRead);
    EXPECT_EQ(Position(file), 0u);
    EXPECT_EQ(
        log.Take(),
        (std::vector<std::string>{"# ZKLib Error -890: Can't read in file \"Memory Stream\".\n"}));

    // A stream can be made from a memory block too; it takes the block's bytes and length.
    const ZKMemoryBlock block("abc", 3);
    ZKFile fromBlock(block);
    ASSERT_EQ(fromBlock.OpenForRead(), kZKNoErr);
    EXPECT_EQ(ReadAt(fromBlock, 0, 3), "abc");
}

TEST(File, MemoryStreamKeepsItsBytesUntilClosed) {
    ZKFile file("abc", 3);
    // For a stream made with bytes, creating it for writing does not empty it: the three bytes are
    // there and may be changed or extended.
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    EXPECT_EQ(Size(file), 3u);
    const void* data = nullptr;
    unsigned long long size = 0;
    EXPECT_EQ(file.GetMemoryStreamDataPtr(&data, &size), kZKNoErr);
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(data, "abc", 3), 0);
    ZKMemoryBlock block;
    EXPECT_EQ(file.GetMemoryStreamDataBlock(&block), kZKNoErr);
    EXPECT_TRUE(block.IsEqual(ZKMemoryBlock("abc", 3)));
    // Close gives the bytes up. Asking for them afterwards is no error but yields a null pointer,
    // so whoever needs the content has to take it, as a block for example, before closing.
    file.Close();
    EXPECT_EQ(Size(file), 0u);
    EXPECT_EQ(file.GetMemoryStreamDataPtr(&data, &size), kZKNoErr);
    EXPECT_EQ(data, nullptr);
}

TEST(File, EmptyStreamSeeksOnlyWithinItsSize) {
    ZKFile file(kZKFileMemory);
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    LogCapture log;
    // With no bytes in the stream, 8 lies past the end. Once the size is 8 the same seek succeeds,
    // since standing exactly at the end is allowed.
    EXPECT_EQ(file.Seek(8, kZKFileSeekStart), kZKErrFileSetPos);
    ASSERT_EQ(file.SetFileSize(8), kZKNoErr);
    EXPECT_EQ(file.Seek(8, kZKFileSeekStart), kZKNoErr);
    EXPECT_EQ(ReadAt(file, 0, 8), std::string(8, '\0'));
}

// Streams of several megabytes and of a few hundred kilobytes, written a few bytes at a time as
// a save or a history writes them: every byte stays where it was written as the stream grows,
// once it has grown large its bytes no longer move, and a stream that follows a closed one of its
// size (whose storage, a reserved range or a heap block, may be used again) sees zeros, never the
// old bytes, where SetFileSize extends it.
TEST(File, LargeStreamsKeepTheirBytesAndExtendWithZeros) {
    // Unsigned arithmetic wraps, and the multiplier is odd, so within one seed no two indexes give
    // the same word. A word that moved by any number of places therefore shows, and another seed
    // tells this stream's bytes from those of the one before.
    const auto word = [](uint32_t i, uint32_t seed) { return i * 2654435761u + seed; };
    struct Case {
        uint32_t words;
        bool staysInPlace;  // grown large enough that its bytes no longer move
    };
    // 3 << 18 words are 3 MiB, and 3 << 15 words are 384 KiB. The larger stream must stop moving
    // its bytes while it grows; for the smaller one no such promise is checked.
    for (const Case& c : {Case{3u << 18, true}, Case{3u << 15, false}}) {
        const uint32_t kept = c.words / 3;  // the words left when the stream is shrunk
        // Each stream is closed before the next is made, which gives the next one the chance to
        // take over the storage with the old words still in it.
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(::testing::Message() << c.words << " words, seed " << seed);
            ZKFile file(kZKFileMemory);
            ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
            const void* grown = nullptr;
            for (uint32_t i = 0; i < c.words; ++i) {
                const uint32_t value = word(i, seed);
                ASSERT_EQ(file.Write(&value, sizeof value), kZKNoErr);
                // Half way, at about 1.5 MiB in the large case, the address of the bytes is noted.
                // After the second half it must be the same one.
                if (i == c.words / 2) {
                    unsigned long long size = 0;
                    ASSERT_EQ(file.GetMemoryStreamDataPtr(&grown, &size), kZKNoErr);
                }
            }
            const void* data = nullptr;
            unsigned long long size = 0;
            ASSERT_EQ(file.GetMemoryStreamDataPtr(&data, &size), kZKNoErr);
            ASSERT_EQ(size, c.words * 4ull);
            if (c.staysInPlace) {
                EXPECT_EQ(data, grown);
            }
            const auto* words = static_cast<const uint32_t*>(data);
            // Counts the mismatches and checks the count once. An expectation for each word could
            // print hundreds of thousands of failures.
            uint32_t wrong = 0;
            for (uint32_t i = 0; i < c.words; ++i) wrong += words[i] != word(i, seed) ? 1 : 0;
            EXPECT_EQ(wrong, 0u);
            // Shrunk and extended again: the bytes past the shrunk end read as zeros.
            ASSERT_EQ(file.SetFileSize(kept * 4ull), kZKNoErr);
            ASSERT_EQ(file.SetFileSize(c.words * 4ull), kZKNoErr);
            // The pointer is fetched again because a change of size may move the storage of a
            // stream, and the old address would then be no good.
            ASSERT_EQ(file.GetMemoryStreamDataPtr(&data, &size), kZKNoErr);
            words = static_cast<const uint32_t*>(data);
            uint32_t nonzero = 0;
            for (uint32_t i = kept; i < c.words; ++i) nonzero += words[i] != 0 ? 1 : 0;
            EXPECT_EQ(nonzero, 0u);
            // The last word before the cut must survive. With the zeros checked from index kept
            // on, this pins the border to the exact word: kept is 262144 in the large case.
            EXPECT_EQ(words[kept - 1], word(kept - 1, seed));
            ASSERT_EQ(file.Close(), kZKNoErr);
        }
        // A new stream that grows past its first room and is then extended without writing
        // reads zeros throughout, whatever storage it took over.
        ZKFile fresh(kZKFileMemory);
        ASSERT_EQ(fresh.CreateForReadWrite(), kZKNoErr);
        const std::string start(4096, 'x');
        // These 4096 bytes are the stream's own content; everything behind them comes from
        // SetFileSize alone and has to be zero.
        ASSERT_EQ(fresh.Write(start.data(), start.size()), kZKNoErr);
        ASSERT_EQ(fresh.SetFileSize(c.words * 4ull), kZKNoErr);
        EXPECT_EQ(ReadAt(fresh, 0, 8), "xxxxxxxx");
        EXPECT_EQ(ReadAt(fresh, 4096, 64), std::string(64, '\0'));
        // An offset of two bytes per word is the middle of the stream, far from the part that was
        // written.
        EXPECT_EQ(ReadAt(fresh, c.words * 2ull, 64), std::string(64, '\0'));
    }
    // A new stream extended past a megabyte without writing reads zeros throughout.
    ZKFile untouched(kZKFileMemory);
    ASSERT_EQ(untouched.CreateForReadWrite(), kZKNoErr);
    ASSERT_EQ(untouched.SetFileSize(3ull << 20), kZKNoErr);
    // 3 << 19 is half of 3 << 20, so the 64 bytes are read at 1.5 MiB.
    EXPECT_EQ(ReadAt(untouched, 3ull << 19, 64), std::string(64, '\0'));
}

// Large and middling streams made and closed on several threads at once, each of which may take
// the storage another closed: every stream holds its own bytes, and SetFileSize's zeros are zeros.
TEST(FileThreads, LargeStreamsOnSeveralThreadsKeepTheirOwnBytes) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 6;
    constexpr uint32_t kLargeWords = 3u << 18;
    // One counter per thread. Different elements of a vector may be written at the same time
    // without a lock as long as the vector itself does not change size, which is why it gets its
    // full size here.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing t. The counters
        // are captured by reference and outlive the threads, which are joined before the function
        // ends.
        threads.emplace_back([t, &wrong] {
            for (int round = 0; round < kRounds; ++round) {
                // With six rounds, t * 100 + round is different for every stream of the test, so
                // words left over from another thread's stream are not taken for this one's.
                const uint32_t seed = static_cast<uint32_t>(t * 100 + round);
                // Reserved ranges and kept heap blocks in turn.
                const uint32_t kWords = round % 2 == 0 ? kLargeWords : kLargeWords / 8;
                ZKFile file(kZKFileMemory);
                if (file.CreateForReadWrite() != kZKNoErr) {
                    ++wrong[t];
                    return;
                }
                // Writes 64 words, 256 bytes, at a time. Both sizes, 786432 and 98304 words, are
                // multiples of 64, so the last block ends exactly at the stream's end.
                for (uint32_t i = 0; i < kWords; i += 64) {
                    uint32_t block[64];
                    for (uint32_t k = 0; k < 64; ++k) block[k] = (i + k) ^ seed;
                    if (file.Write(block, sizeof block) != kZKNoErr) ++wrong[t];
                }
                // Cut to half the words, two bytes for each, then extended to the full size plus
                // 64 bytes. From word kWords / 2 up to kWords + 16 the stream must now read as
                // zeros.
                if (file.SetFileSize(kWords * 2ull) != kZKNoErr ||
                    file.SetFileSize(kWords * 4ull + 64) != kZKNoErr) {
                    ++wrong[t];
                }
                const void* data = nullptr;
                unsigned long long size = 0;
                if (file.GetMemoryStreamDataPtr(&data, &size) != kZKNoErr ||
                    size != kWords * 4ull + 64) {
                    ++wrong[t];
                    // Leaves the thread, because the loops below would read through a pointer or
                    // up to a size that was just found wrong. The counter already carries the
                    // failure.
                    return;
                }
                const auto* words = static_cast<const uint32_t*>(data);
                // A comparison adds 0 or 1 to the counter: the lower half must still hold this
                // stream's words, and the rest must be zeros.
                for (uint32_t i = 0; i < kWords / 2; ++i) wrong[t] += words[i] != (i ^ seed);
                for (uint32_t i = kWords / 2; i < kWords + 16; ++i) wrong[t] += words[i] != 0;
            }
        });
    }
    // The counters may be read only after each thread has been joined; before that the comparison
    // would race with the writers.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

// A chunk's size patched in place: the bytes change, the position does not; a patch that
// reaches past the end is refused as the seek to it would be, or extends as the write would.
TEST_P(FileKinds, PatchesBytesLeavingThePositionAlone) {
    // Patch(2, "ab") turns the content into 01ab456789 with the position still 7, so the X written
    // next replaces the 7 and gives 01ab456X89.
    auto file = Holding("0123456789");
    ASSERT_EQ(file->SetPos(7), kZKNoErr);
    EXPECT_EQ(file->Patch(2, "ab", 2), kZKNoErr);
    EXPECT_EQ(Position(*file), 7u);
    EXPECT_EQ(file->Write("X", 1), kZKNoErr);
    EXPECT_EQ(ReadAt(*file, 0, 10), "01ab456X89");
    // Position 11 lies one past the end of a ten-byte stream, where a seek is refused as well.
    // What a disk file does with such a patch is not checked here.
    if (GetParam() == Kind::kMemory) {
        EXPECT_EQ(file->Patch(11, "z", 1), kZKErrFileSetPos);
    }
    // Starts on the last byte and runs one past it: the 9 becomes y, and z makes the file 11 bytes
    // long.
    EXPECT_EQ(file->Patch(9, "yz", 2), kZKNoErr);
    EXPECT_EQ(ReadAt(*file, 0, 11), "01ab456X8yz");
}

TEST(File, MemoryStreamStaysWithin32Bits) {
    ZKFile file(kZKFileMemory);
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    ASSERT_EQ(file.Write("abcd", 4), kZKNoErr);
    LogCapture log;
    char byte = 0;
    // The buffer has a single byte, so these sizes must be refused before anything is copied; a
    // check made later would already have run far past the buffer.
    EXPECT_EQ(file.Write(&byte, 1ull << 32), kZKErrDataTooBig);
    // This size fits in 32 bits by itself, but the position is 4 after the write above, and 4 +
    // 0xFFFFFFFF does not fit. The answer is that the data is too big, not that the file ended.
    EXPECT_EQ(file.Read(&byte, 0xFFFFFFFFull), kZKErrDataTooBig);
    EXPECT_EQ(file.SetFileSize(1ull << 32), kZKErrDataTooBig);
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "# ZKLib Error -881: Data size or position too big in file \"Memory Stream\".\n");
    // None of the refused calls changed the stream: it still has the four bytes written first.
    EXPECT_EQ(Size(file), 4u);
}

TEST(File, ConstructorFlagsChooseTheKind) {
    struct Case {
        unsigned int preferred;
        unsigned int flags;
        bool memory;
        bool temporary;
    };
    // The rows fix which flag wins. Memory beats temporary; the cache flag takes the preferred
    // mode, even against an explicit memory flag; and without the cache flag the preference plays
    // no part. With no flags the file is neither a stream nor temporary.
    const Case cases[] = {
        {kZKFileMemory, 0, false, false},
        {kZKFileMemory, kZKFileTemporary, false, true},
        {kZKFileMemory, kZKFileMemory | kZKFileTemporary, true, false},
        {kZKFileMemory, kZKFileCache, true, false},
        {kZKFileTemporary, kZKFileCache | kZKFileMemory, false, true},
        {kZKFileTemporary, kZKFileMemory, true, false},
    };
    for (const Case& c : cases) {
        // The preference is static and belongs to the whole program, so it is set before the
        // constructor that reads it. An unknown value such as 12345 leaves the earlier choice
        // standing.
        ZKFile::SetPreferedModeCache(c.preferred);
        ZKFile::SetPreferedModeCache(12345);  // ignored
        const ZKFile file(c.flags);
        EXPECT_EQ(file.IsMemoryStream(), c.memory) << c.flags;
        EXPECT_EQ(file.IsTemporary(), c.temporary) << c.flags;
    }
    // Leaves a known preference behind; otherwise the last row's choice of temporary files would
    // reach the tests that run later in this process.
    ZKFile::SetPreferedModeCache(kZKFileMemory);
    // The temporary flag drops the path that was given, since such a file gets a name of its own
    // when it is created. The memory flag alone does not win over a path: that file stays an
    // ordinary disk file. Nothing is opened, so the path need not exist.
    const ZKFile onPath(ZKFilePath("/x/y.bin"), kZKFileTemporary | kZKFileMemory);
    EXPECT_TRUE(onPath.IsTemporary());
    EXPECT_TRUE(onPath.GetFilePath().IsEmpty());
    const ZKFile plain(ZKFilePath("/x/y.bin"), kZKFileMemory);
    EXPECT_FALSE(plain.IsMemoryStream());
    EXPECT_EQ(plain.GetFileName().str(), "y.bin");
}

TEST(File, DiskFileReopensWhatItWrote) {
    TestFolder folder;
    const ZKFilePath path(folder / "r.bin");
    {
        ZKFile file(path, 0);
        ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
        ASSERT_EQ(file.Write("kept", 4), kZKNoErr);
        EXPECT_EQ(file.Close(), kZKNoErr);
    }
    // The write bits of group and others are masked out because they depend on the umask: 022
    // gives 0644 and 002 gives 0664, and both pass. A umask that takes reading away from others
    // would fail here.
    EXPECT_EQ(PermissionBits(path.c_str()) & 0777 & ~0022, 0644);
    ZKFile file(path, 0);
    ASSERT_EQ(file.OpenForReadWrite(), kZKNoErr);
    EXPECT_EQ(ReadAt(file, 0, 4), "kept");
    unsigned long long size = 0, created = 0, modified = 0;
    file.Close();
    // Closed, the information comes from the path.
    EXPECT_EQ(file.GetFileInfo(&size, &created, &modified), kZKNoErr);
    EXPECT_EQ(size, 4u);
    EXPECT_GT(modified, 0u);
}

TEST(File, OpeningFailsWithoutAFile) {
    TestFolder folder;
    LogCapture log;
    ZKFile noPath;
    // With no path there is no system error to report: the log line names an empty file and has no
    // errno part.
    EXPECT_EQ(noPath.OpenForRead(), kZKErrFileCantOpen);
    ZKFile missing(ZKFilePath(folder / "missing.bin"), 0);
    // Opening for reading and writing does not create a file that is missing; that takes one of
    // the Create calls.
    EXPECT_EQ(missing.OpenForReadWrite(), kZKErrFileCantOpen);
    EXPECT_FALSE(fs::exists(folder / "missing.bin"));
    unsigned long long size = 9;
    // Null is accepted for the values that are not wanted, and the size is set to 0 on failure.
    // This call logs too, which makes the third line.
    EXPECT_EQ(missing.GetFileInfo(&size, nullptr, nullptr), kZKErrFileGetSize);
    EXPECT_EQ(size, 0u);
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "# ZKLib Error -891: Can't open file \"\".\n");
    // The slash binds tighter than the plus signs, so the folder and the name are joined to a path
    // first and the texts are added around it.
    EXPECT_EQ(lines[1], "# ZKLib Error -891: Can't open file \"" + folder / "missing.bin" +
                            "\". (errno 2: ENOENT: No such file or directory).\n");
}

TEST(File, MemoryAccessorsRefuseDiskFiles) {
    TestFolder folder;
    ZKFile file(ZKFilePath(folder / "d.bin"), 0);
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    LogCapture log;
    // Both results start with other values, so that the checks prove the refused call reset them
    // to null and 0. The block below is emptied in the same way.
    const void* data = &file;
    unsigned long long size = 5;
    EXPECT_EQ(file.GetMemoryStreamDataPtr(&data, &size), kZKErrFileGetSize);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    ZKMemoryBlock block("x", 1);
    EXPECT_EQ(file.GetMemoryStreamDataBlock(&block), kZKErrFileGetSize);
    EXPECT_TRUE(block.IsEmpty());
}

TEST(File, RemoveDeletesTheFile) {
    TestFolder folder;
    const std::string path = folder.WriteFile("gone.bin", "x");
    ZKFile file(ZKFilePath(path), 0);
    ASSERT_EQ(file.OpenForRead(), kZKNoErr);
    // Called on an open file, so Remove has to close it as well as delete it from the folder.
    EXPECT_EQ(file.Remove(), kZKNoErr);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(file.CheckIsOpened(), kZKErrFileNotOpen);
}

// The temporary files of a test land in its own private folder.
class TemporaryFile : public ::testing::Test {
protected:
    // Must be declared before the two members below: members are initialized in order of
    // declaration, and both of those are built from this folder's path.
    TestFolder fFolder;
    EnvGuard fEnv{{"TMPDIR", fFolder.Path().c_str()}};
    // The expected private folder, in the place TMPDIR points to. Its name ends in the effective
    // user id, so each user has one of their own.
    const std::string fPrivate = fFolder / ("zonoscribe-" + std::to_string(geteuid()) + "/");
};

TEST_F(TemporaryFile, IsPrivateExclusiveAndGoneAfterClose) {
    ZKFile file(kZKFileTemporary);
    // A temporary file has no path until it is created. It gets one then, and loses it again at
    // Close or Remove.
    EXPECT_TRUE(file.GetFilePath().IsEmpty());
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    const std::string path = file.GetFilePath().String().str();
    // Asking rfind for a match at position 0 tests whether the path begins with the prefix. The
    // characters after tmp_ are drawn at random, so they are not compared.
    EXPECT_EQ(path.rfind(fPrivate + "tmp_", 0), 0u) << path;
    EXPECT_EQ(file.GetFileName(), file.GetFilePath().FileName());
    EXPECT_EQ(PermissionBits(fPrivate), 0700);
    EXPECT_EQ(PermissionBits(path), 0600);
    ASSERT_EQ(file.Write("scratch", 7), kZKNoErr);
    EXPECT_EQ(ReadAt(file, 0, 7), "scratch");
    EXPECT_EQ(file.Close(), kZKNoErr);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(file.GetFilePath().IsEmpty());
    EXPECT_TRUE(file.GetFileName().IsEmpty());

    // The same object may be created again after Close. It draws a new name, and Remove ends this
    // second file just as Close ended the first.
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    const std::string second = file.GetFilePath().String().str();
    EXPECT_NE(second, path);
    EXPECT_EQ(file.Remove(), kZKNoErr);
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(file.GetFilePath().IsEmpty());
}

// Draws "AAAAAA" first, then "BBBBBB".
int sDraws = 0;
void PredictableBytes(void* buffer, size_t size) {
    // Each byte drawn picks one letter of the name, so equal bytes give equal letters. Every draw
    // after the first gives the same name, so the test can afford one name that is taken but not
    // two.
    std::memset(buffer, sDraws++ == 0 ? 0 : 1, size);
}

TEST_F(TemporaryFile, DoesNotFollowALinkPlantedAtItsName) {
    // The call is needed for what it does besides returning a path: the private folder must exist
    // before a link can be put into it.
    ASSERT_FALSE(ZKFileUtils::GetSystemTemporaryDirPath().IsEmpty());
    const std::string victim = fFolder.WriteFile("victim.txt", "precious");
    fs::create_symlink(victim, fPrivate + "tmp_AAAAAA");
    // The counter is static, so it is reset here in case the test runs more than once in a
    // process.
    sDraws = 0;
    // Starts from a copy of the real table, so that just the random bytes are replaced and files
    // are still opened, written and deleted by the system.
    ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
    calls.randomBytes = &PredictableBytes;
    CallsGuard guard(calls);

    ZKFile file(kZKFileTemporary);
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    // The first name is taken by the link, so creation must fail on it and try again with the next
    // draw. Opening whatever stands at the name would have written into victim.txt through the
    // link.
    EXPECT_EQ(file.GetFilePath().String().str(), fPrivate + "tmp_BBBBBB");
    ASSERT_EQ(file.Write("intruder", 8), kZKNoErr);
    EXPECT_EQ(file.Close(), kZKNoErr);
    EXPECT_EQ(ReadFileText(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(fPrivate + "tmp_AAAAAA"));
}

TEST_F(TemporaryFile, CacheFilesBecomeTemporaryFilesWhenPreferred) {
    ZKFile::SetPreferedModeCache(kZKFileTemporary);
    ZKFile file(kZKFileCache);
    // The preference was read by the constructor one line up, so it can be put back at once. The
    // file created afterwards is still a temporary one.
    ZKFile::SetPreferedModeCache(kZKFileMemory);
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    EXPECT_TRUE(fs::exists(file.GetFilePath().c_str()));
    EXPECT_EQ(file.GetFilePath().Path().str(), fPrivate);
}

// Moves at most 3 bytes per call and is interrupted every other call.
int sChoppyCalls = 0;
// Reads and writes share one counter: odd calls move up to three bytes, even calls fail with EINTR
// before touching the descriptor, so an interrupted call has moved nothing.
std::ptrdiff_t ChoppyRead(int fd, void* buffer, size_t size) {
    if (++sChoppyCalls % 2 == 0) {
        errno = EINTR;
        return -1;
    }
    return ::read(fd, buffer, std::min<size_t>(size, 3));
}
std::ptrdiff_t ChoppyWrite(int fd, const void* data, size_t size) {
    if (++sChoppyCalls % 2 == 0) {
        errno = EINTR;
        return -1;
    }
    return ::write(fd, data, std::min<size_t>(size, 3));
}

TEST(File, ShortCountsAndInterruptionsStillMoveEveryByte) {
    TestFolder folder;
    std::string content;
    for (int i = 0; i < 100; ++i) content += static_cast<char>('a' + i % 26);
    // A window smaller than the transfers sends them straight to the descriptor.
    const size_t window = ZKFile::SetWindowSizeForTests(16);
    ZKFile file(ZKFilePath(folder / "choppy.bin"), 0);
    // The status is kept in a variable and checked only after the window size is put back. An
    // ASSERT on this line could leave the test early, with the tiny window in force for those that
    // follow. The file keeps the size it was created with.
    const int created = file.CreateForReadWrite();
    ZKFile::SetWindowSizeForTests(window);
    ASSERT_EQ(created, kZKNoErr);
    {
        ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
        calls.read = &ChoppyRead;
        calls.write = &ChoppyWrite;
        CallsGuard guard(calls);
        sChoppyCalls = 0;
        ASSERT_EQ(file.Write(content.data(), content.size()), kZKNoErr);
        // 100 bytes at three per call take 34 moves, and an interruption falls between each two of
        // them: 67 calls when nothing is buffered. More than 60 proves that the write went through
        // the replaced function piece by piece.
        EXPECT_GT(sChoppyCalls, 60);
        EXPECT_EQ(Position(file), 100u);
        EXPECT_EQ(ReadAt(file, 0, 100), content);
        LogCapture log;
        char byte;
        // At the end of the file the system's read returns 0. That must end the loop with an
        // error; a loop that waited for the missing byte would never finish.
        EXPECT_EQ(file.Read(&byte, 1), kZKErrFileRead);
    }
    EXPECT_EQ(ReadFileText(folder / "choppy.bin"), content);
}

// Moves everything it is asked without touching memory or the file, recording the sizes asked.
std::vector<size_t> sAsked;
// The descriptor and the buffer are ignored, so the test can pass -1 and memory that is never
// touched. The full size is reported as moved, and one call is recorded for each piece.
std::ptrdiff_t RecordingRead(int, void*, size_t size) {
    sAsked.push_back(size);
    return static_cast<std::ptrdiff_t>(size);
}
std::ptrdiff_t RecordingWrite(int, const void*, size_t size) {
    sAsked.push_back(size);
    return static_cast<std::ptrdiff_t>(size);
}

TEST(File, TransfersOfMoreThanTwoGigabytesAreSplit) {
    // 5 GiB and 7 bytes: more than two of the largest pieces, and no multiple of a page, so an odd
    // remainder is left for the last call.
    const size_t total = (5ull << 30) + 7;
    // Address space only: the pages are never touched.
    void* buffer = mmap(nullptr, total, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(buffer, MAP_FAILED);
    ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
    calls.read = &RecordingRead;
    calls.write = &RecordingWrite;
    CallsGuard guard(calls);
    for (bool reading : {true, false}) {
        // Emptied for each direction, so that reading and writing are each judged by their own
        // calls.
        sAsked.clear();
        EXPECT_TRUE(reading ? ZKFileLinux::ReadAll(-1, buffer, total)
                            : ZKFileLinux::WriteAll(-1, buffer, total));
        size_t sum = 0;
        for (size_t n : sAsked) {
            // 0x7FFFF000 bytes is the most that Linux moves in one read or write. Two such pieces
            // leave 1073750023 bytes, which makes three calls in all.
            EXPECT_LE(n, 0x7FFFF000u);
            sum += n;
        }
        EXPECT_EQ(sum, total);
        EXPECT_EQ(sAsked.size(), 3u);
    }
    munmap(buffer, total);
}

// Stands in for a disk with no room left: each write fails, and errno carries the reason that the
// log line should name.
std::ptrdiff_t FullDiskWrite(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

// Reports success with no bytes moved. A loop that writes until everything is stored would spin
// forever on this unless it takes 0 as a failure.
std::ptrdiff_t SilentWrite(int, const void*, size_t) {
    return 0;
}

TEST(File, WriteThatStoresNothingFails) {
    TestFolder folder;
    ZKFile file(ZKFilePath(folder / "w.bin"), 0);
    // Created before the calls are swapped, so that writing is the one step that can go wrong.
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
    calls.write = &SilentWrite;
    CallsGuard guard(calls);
    LogCapture log;
    // The byte waits in the window; it is refused when Close writes it.
    EXPECT_EQ(file.Write("x", 1), kZKNoErr);
    EXPECT_EQ(file.Close(), kZKErrFileWrite);
    ASSERT_EQ(log.Take().size(), 1u);
}

TEST(File, SavingReplacesTheFileInOneStep) {
    TestFolder folder;
    const std::string path = folder.WriteFile("prefs.txt", "old content that is longer");
    chmod(path.c_str(), 0640);
    EXPECT_EQ(ZKFileSaveContentOfString(ZKFilePath(path), ZKString("new")), kZKNoErr);
    EXPECT_EQ(ReadFileText(path), "new");
    EXPECT_EQ(PermissionBits(path), 0640);
    // One entry in the folder: the new text was written to a second file that took the old one's
    // name, and nothing of it stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);

    const std::string fresh = folder / "fresh.txt";
    EXPECT_EQ(ZKFileSaveContentOfString(ZKFilePath(fresh), ZKString("made")), kZKNoErr);
    EXPECT_EQ(ReadFileText(fresh), "made");
    // A file that did not exist before has no mode to keep and gets the usual one; the write bits
    // left to the umask are masked out.
    EXPECT_EQ(PermissionBits(fresh) & ~0022, 0644);
}

// Root's saves give the new file the old one's owner and group too, as they were.
TEST(File, SavingKeepsTheOwnerAndTheGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    TestFolder folder;
    const std::string path = folder.WriteFile("theirs.txt", "their old text");
    // The owner and group are given as numbers, which need not belong to any account on the
    // machine. Root may set any.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    EXPECT_EQ(ZKFileSaveContentOfString(ZKFilePath(path), ZKString("their new text")), kZKNoErr);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(PermissionBits(path), 0640);
    EXPECT_EQ(ReadFileText(path), "their new text");
}

// A disk that refuses to set permission bits or owners (a FAT disk through FUSE answers ENOSYS,
// others EPERM or EOPNOTSUPP) still takes the save: the new bytes are in place, the file is no
// more open than the old one was, and the log says what was not kept and why.
TEST(File, ASaveOnADiskThatRefusesPermissionsGoesOnAndSaysSo) {
    const bool root = geteuid() == 0;
    // The cases below hold references to these vectors, so they have to be declared first and live
    // as long as the table.
    const std::vector<long> chmodCalls = {SYS_fchmod};
    const std::vector<long> chownCalls = {SYS_fchown};
    const std::vector<long> both = {SYS_fchmod, SYS_fchown};
    struct Case {
        const char* what;
        const std::vector<long>& refused;
        int error;
        int oldMode;
        bool theirGroup;  // the old file's group another than root's (given by root alone)
        int mode;         // the new file's bits
        bool groupKept;
        std::vector<std::string> said;  // words that the log says; nothing when empty
    };
    // Where permissions are refused the new file keeps the 0600 it was made with. Where only the
    // owner is refused, the old 0664 becomes 0644: the new file's group is not the old one, so it
    // gets what everybody else has, here reading alone.
    const Case cases[] = {
        {"permissions refused (FAT through FUSE)",
         chmodCalls,
         ENOSYS,
         0664,
         true,
         0600,
         true,
         {"The permissions of", "ENOSYS: Function not implemented",
          "it has those that the disk gives it"}},
        {"permissions refused",
         chmodCalls,
         EPERM,
         0664,
         true,
         0600,
         true,
         {"The permissions of", "EPERM: Operation not permitted"}},
        {"permissions not supported",
         chmodCalls,
         EOPNOTSUPP,
         0664,
         true,
         0600,
         true,
         {"The permissions of", "EOPNOTSUPP: Operation not supported"}},
        // Nothing to copy: the disk is not asked, and nothing is said.
        {"the bits the new file has already", chmodCalls, ENOSYS, 0600, false, 0600, true, {}},
        // The old group's right to write is not given to another group.
        {"owners refused",
         chownCalls,
         EPERM,
         0664,
         true,
         0644,
         false,
         {"The group of", "EPERM: Operation not permitted",
          "its group has the permissions that everybody else has"}},
        {"owners and permissions refused",
         both,
         ENOSYS,
         0664,
         true,
         0600,
         false,
         {"The group of", "The permissions of", "ENOSYS: Function not implemented"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only root can give the old file a group that the new one does not get by itself.
        if (!root && !c.groupKept) continue;
        TestFolder folder;
        const std::string path = folder.WriteFile("piece.txt", "the old piece");
        ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(c.oldMode)), 0);
        // Only root can give the group away. Without root the rows that keep their group still
        // run, with the file left in the user's own group.
        if (root && c.theirGroup) {
            ASSERT_EQ(chown(path.c_str(), 0, 65534), 0);
        }
        LogCapture log(true);
        // Starts as an error, so that a lambda that never ran could not pass for a successful
        // save.
        int status = kZKErrGeneric;
        // The refusal is put on a thread for these system calls only, and the save runs inside the
        // lambda. The status comes back through the reference.
        ASSERT_TRUE(RunRefusingSystemCalls(c.refused, c.error, [&] {
            status = ZKFileSaveContentOfString(ZKFilePath(path), ZKString("the new piece"));
        })) << "no thread can be made to refuse system calls here";
        EXPECT_EQ(status, kZKNoErr);
        EXPECT_EQ(ReadFileText(path), "the new piece");
        EXPECT_EQ(PermissionBits(path), c.mode);
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        if (root) {
            // Group 65534 is expected where the old file had it and it could be kept; in the other
            // rows the file is left in root's own group 0.
            EXPECT_EQ(st.st_gid, c.theirGroup && c.groupKept ? 65534u : 0u);
        }
        EXPECT_EQ(CountFolderEntries(folder.Path()), 1);
        const std::vector<std::string> lines = log.Take();
        // The lines are joined because the row with both refusals speaks of the group and of the
        // permissions, and it does not matter which comes first. Each line must still be a warning
        // and name the file.
        std::string all;
        for (const std::string& line : lines) {
            EXPECT_EQ(line.rfind("# ZKLib Warning 899: ", 0), 0u) << line;
            EXPECT_NE(line.find(path), std::string::npos) << line;
            all += line;
        }
        for (const std::string& words : c.said) {
            EXPECT_NE(all.find(words), std::string::npos) << words << " in " << all;
        }
        // An empty list of words means silence, not that anything goes: a warning about bits that
        // were right already would fail here.
        if (c.said.empty()) {
            EXPECT_EQ(all, "");
        }
    }
}

TEST(File, FailedSaveLeavesTheOldFileWhole) {
    TestFolder folder;
    const std::string path = folder.WriteFile("doc.txt", "the old document");
    {
        // The block ends the staged failure before the old file is looked at again.
        ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
        calls.write = &FullDiskWrite;
        CallsGuard guard(calls);
        LogCapture log;
        EXPECT_EQ(ZKFileSaveContentOfString(ZKFilePath(path), ZKString("new text")),
                  kZKErrFileWrite);
        const std::vector<std::string> lines = log.Take();
        // Two lines: the first gives the system's reason, the second tells the user what became of
        // the file. Both are wanted, since the reason alone does not say whether the old text
        // survived.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find("ENOSPC"), std::string::npos) << lines[0];
        EXPECT_EQ(lines[1], "# ZKLib Error -889: The file \"" + path +
                                "\" was left as it was: writing it failed.\n");
    }
    EXPECT_EQ(ReadFileText(path), "the old document");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

TEST(File, SavingThroughALinkKeepsTheLink) {
    TestFolder folder;
    // The target lies in a folder of its own, away from the link. Putting a new file at the link's
    // path would turn the link into a plain file and leave the target with "before".
    const std::string target = folder.WriteFile("real/target.txt", "before");
    const std::string link = folder / "link.txt";
    fs::create_symlink(target, link);
    EXPECT_EQ(ZKFileSaveContentOfString(ZKFilePath(link), ZKString("after")), kZKNoErr);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileText(target), "after");
}

TEST(File, ReplacementIsRefusedOrDroppedWithoutHarm) {
    TestFolder folder;
    LogCapture log;
    // A folder cannot be replaced by a file, so the save is refused at the start. A memory stream
    // has no path whose file could be replaced, and is refused as well.
    EXPECT_EQ(ZKFileSaveContentOfString(ZKFilePath(folder.MakeFolder("dir")), ZKString("x")),
              kZKErrFileCantOpen);
    ZKFile stream(kZKFileMemory);
    EXPECT_EQ(stream.CreateForReplace(), kZKErrFileCantOpen);

    const std::string path = folder.WriteFile("kept.txt", "kept");
    ZKFile file(ZKFilePath(path), 0);
    ASSERT_EQ(file.CreateForReplace(), kZKNoErr);
    ASSERT_EQ(file.Write("abandoned", 9), kZKNoErr);
    // Removing a replacement drops the new file and leaves the old one alone.
    EXPECT_EQ(file.Remove(), kZKNoErr);
    EXPECT_EQ(ReadFileText(path), "kept");
    // Two entries: the folder "dir" and kept.txt. The half-made replacement is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
}

TEST(File, ReadOnlyFileIsNotReplaced) {
    TestFolder folder;
    const std::string path = folder.WriteFile("locked.txt", "old");
    chmod(path.c_str(), 0444);
    // The folder lets anyone put a new file in place; only the file's own mode forbids it.
    chmod(folder.Path().c_str(), 0777);
    // Comes after the files are made and their modes set. Root is not bound by permission bits, so
    // without dropping privileges the refusal could not be seen.
    UnprivilegedScope unprivileged;
    if (unprivileged.Failed()) GTEST_SKIP() << "cannot drop privileges";
    LogCapture log;
    // Putting a new file at a name needs write permission on the folder alone, so the system would
    // allow this replacement. The save itself has to look at the old file's mode and refuse.
    EXPECT_EQ(ZKFileSaveContentOfString(ZKFilePath(path), ZKString("new")), kZKErrFileCantOpen);
    EXPECT_EQ(ReadFileText(path), "old");
}

TEST(File, ReplacementWithoutCloseIsDropped) {
    TestFolder folder;
    const std::string path = folder.WriteFile("doc.txt", "whole");
    {
        ZKFile file(ZKFilePath(path), 0);
        ASSERT_EQ(file.CreateForReplace(), kZKNoErr);
        // The object is destroyed without Close. Only PutInPlace or Close puts the new file in
        // place, so leaving early, after an error for example, keeps the old one.
        ASSERT_EQ(file.Write("half", 4), kZKNoErr);
    }
    EXPECT_EQ(ReadFileText(path), "whole");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

TEST(File, ReplacementIsWrittenThroughUnlessAskedNotTo) {
    struct Case {
        ZKFileReplaceSync sync;
        bool putInPlaceFirst;
        int syncs;
    };
    const Case cases[] = {
        {ZKFileReplaceSync::kWriteThrough, false, 1},
        {ZKFileReplaceSync::kWriteThrough, true, 1},
        {ZKFileReplaceSync::kNoWriteThrough, false, 0},
        {ZKFileReplaceSync::kNoWriteThrough, true, 0},
    };
    // One counter for all rows, reset in each of them after the old file has been written, so that
    // just the syncs of the replacement count.
    SyncCounter syncs;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "write-through " << (c.sync == ZKFileReplaceSync::kWriteThrough)
                     << ", put in place first " << c.putInPlaceFirst);
        TestFolder folder;
        const std::string path = folder.WriteFile("picture.png", "the old picture");
        syncs.Reset();
        ZKFile file(ZKFilePath(path), 0);
        ASSERT_EQ(file.CreateForReplace(c.sync), kZKNoErr);
        ASSERT_EQ(file.Write("new", 3), kZKNoErr);
        // Either way the old file stays whole until the new one takes its place.
        EXPECT_EQ(ReadFileText(path), "the old picture");
        if (c.putInPlaceFirst) {
            // PutInPlace moves the file to its name while it stays open. The Close that follows
            // must neither move nor sync it again, which is why the expected count is 1 with or
            // without this call.
            EXPECT_EQ(file.PutInPlace(), kZKNoErr);
        }
        EXPECT_EQ(file.Close(), kZKNoErr);
        EXPECT_EQ(ReadFileText(path), "new");
        EXPECT_EQ(syncs.Syncs(), c.syncs);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()),
                  1);
    }
}

TEST(File, FailedReplacementWithoutWriteThroughLeavesTheOldFileWhole) {
    TestFolder folder;
    const std::string path = folder.WriteFile("picture.png", "the old picture");
    {
        ZKFile file(ZKFilePath(path), 0);
        ASSERT_EQ(file.CreateForReplace(ZKFileReplaceSync::kNoWriteThrough), kZKNoErr);
        ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
        calls.write = &FullDiskWrite;
        CallsGuard guard(calls);
        LogCapture log;
        // The status is not checked on purpose of the rule here: a small write may wait in the
        // window and succeed, so it is Close that has to report the failure.
        file.Write("new text", 8);
        EXPECT_EQ(file.Close(), kZKErrFileWrite);
    }
    EXPECT_EQ(ReadFileText(path), "the old picture");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

TEST(File, CloseReportsAReplacementThatCannotBePutInPlace) {
    TestFolder folder;
    const std::string path = folder.WriteFile("x.txt", "x");
    ZKFile file(ZKFilePath(path), 0);
    ASSERT_EQ(file.CreateForReplace(), kZKNoErr);
    ASSERT_EQ(file.Write("new", 3), kZKNoErr);
    // Meanwhile a folder with content took the file's place: the rename cannot go over it.
    fs::remove(path);
    // Creates a folder named x.txt with a file in it, at the very path the replacement is meant to
    // take.
    folder.WriteFile("x.txt/inside", "i");
    LogCapture log;
    EXPECT_EQ(file.Close(), kZKErrFileWrite);
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Can't write to file"), std::string::npos) << lines[0];
    // The folder x.txt is the one entry left, so the new file was deleted when it could not be
    // moved into place.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

// A regular file holding the content, a link to it and a FIFO, in the folder.
struct SpecialFiles {
    std::string path;
    std::string link;
    std::string fifo;
};
SpecialFiles MakeSpecialFiles(const TestFolder& folder, const std::string& content) {
    // The members are filled in order of declaration: path, link, fifo. Only the first exists at
    // this point; the link and the FIFO are made by the next two lines.
    SpecialFiles files{folder.WriteFile("file", content), folder / "link", folder / "fifo"};
    fs::create_symlink(files.path, files.link);
    EXPECT_EQ(mkfifo(files.fifo.c_str(), 0600), 0);
    return files;
}

TEST(File, OwnFilesAreOpenedOnlyAsTheUsersRegularFiles) {
    TestFolder folder;
    const SpecialFiles files = MakeSpecialFiles(folder, "mine");
    // The link is refused although it leads to a regular file of the same user: these calls judge
    // what stands at the path itself, not what it leads to.
    const struct {
        std::string path;
        int status;
    } cases[] = {
        {files.path, kZKNoErr}, {files.link, kZKErrFileCantOpen}, {files.fifo, kZKErrFileCantOpen}};
    LogCapture log;
    for (const auto& c : cases) {
        ZKFile reader(ZKFilePath(c.path), 0);
        EXPECT_EQ(reader.OpenOwnForRead(), c.status) << c.path;
        // The same three answers are expected for reading and writing. The reader is still open at
        // this point, which does not hinder the writer.
        ZKFile writer(ZKFilePath(c.path), 0);
        EXPECT_EQ(writer.OpenOwnForReadWrite(), c.status) << c.path;
    }
}

TEST(File, RegularFilesOpenAtOnceAndAFifoIsRefusedWithoutWaiting) {
    TestFolder folder;
    const SpecialFiles files = MakeSpecialFiles(folder, "samples");
    // Unlike the OpenOwn calls, this one follows a link. What it asks is that a regular file is
    // found in the end, so the FIFO and the folder are refused.
    const struct {
        std::string path;
        int status;
    } cases[] = {{files.path, kZKNoErr},
                 {files.link, kZKNoErr},
                 {files.fifo, kZKErrFileCantOpen},
                 {folder.Path(), kZKErrFileCantOpen},
                 {folder / "missing", kZKErrFileCantOpen}};
    LogCapture log;
    for (const auto& c : cases) {
        // A FIFO without a writer would hold an ordinary open for reading forever.
        ZKFile file(ZKFilePath(c.path), 0);
        ASSERT_EQ(file.OpenRegularForRead(), c.status) << c.path;
        if (c.status != kZKNoErr) continue;
        // Exactly the seven bytes of "samples" with no closing zero, so the string below is built
        // with an explicit length.
        char bytes[7] = {};
        EXPECT_EQ(file.Read(bytes, sizeof bytes), kZKNoErr);
        EXPECT_EQ(std::string(bytes, sizeof bytes), "samples");
    }
}

TEST_P(FileKinds, ReadsAtAPositionLeavingThePositionAlone) {
    std::unique_ptr<ZKFile> file = Holding("0123456789");
    ASSERT_EQ(file->SetPos(2), kZKNoErr);
    // Written but not yet on the disk: the bytes read are the ones written.
    ASSERT_EQ(file->Write("ab", 2), kZKNoErr);
    char bytes[4] = {};
    // The content is now 01ab456789, so four bytes from 1 are "1ab4". Reading the disk past the
    // window would give "1234".
    EXPECT_EQ(file->ReadAtPosition(1, bytes, 4), kZKNoErr);
    EXPECT_EQ(std::string(bytes, 4), "1ab4");
    EXPECT_EQ(file->ReadAtPosition(6, bytes, 4), kZKNoErr);
    EXPECT_EQ(std::string(bytes, 4), "6789");
    unsigned long long pos = 0;
    EXPECT_EQ(file->GetPos(&pos), kZKNoErr);
    EXPECT_EQ(pos, 4u);
    // Reading goes on at 4, where the write ended, and gives "45". The reads at 1 and 6 in between
    // have not moved it.
    EXPECT_EQ(file->Read(bytes, 2), kZKNoErr);
    EXPECT_EQ(std::string(bytes, 2), "45");
    // Not all in the file: nothing is read.
    EXPECT_EQ(file->ReadAtPosition(7, bytes, 4), kZKErrFileRead);
    // Position and length wrap around here: (2^64 - 1) + 2 gives 1, which would look like an end
    // inside the file. Reading nothing at 10, exactly the end, is allowed.
    EXPECT_EQ(file->ReadAtPosition(~0ull, bytes, 2), kZKErrFileRead);
    EXPECT_EQ(file->ReadAtPosition(10, bytes, 0), kZKNoErr);
    EXPECT_EQ(file->Close(), kZKNoErr);
    EXPECT_EQ(file->ReadAtPosition(0, bytes, 1), kZKErrFileNotOpen);
}

TEST(File, OwnReplacementGoesInPlaceWhileOpenAndReplacesALinkItself) {
    TestFolder folder;
    const std::string target = folder.WriteFile("target", "elsewhere");
    const std::string path = folder / "cache";
    fs::create_symlink(target, path);
    ZKFile file(ZKFilePath(path), 0);
    ASSERT_EQ(file.CreateOwnForReplace(), kZKNoErr);
    ASSERT_EQ(file.Write("new", 3), kZKNoErr);
    // Creating and writing have changed nothing at the path yet; the link goes when PutInPlace is
    // called.
    EXPECT_TRUE(fs::is_symlink(path));
    ASSERT_EQ(file.PutInPlace(), kZKNoErr);
    // The link itself was replaced and its target left alone, the opposite of a save by path,
    // which writes through a link. The new file is readable by its owner only.
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(ReadFileText(path), "new");
    EXPECT_EQ(PermissionBits(path), 0600);
    EXPECT_EQ(ReadFileText(target), "elsewhere");
    // Still open at the path: later writes land in the file put in place.
    ASSERT_EQ(file.Write("er", 2), kZKNoErr);
    // The two bytes may still wait in the window. SyncData sends them out, so that reading the
    // file by its path shows them while it is open.
    EXPECT_EQ(file.SyncData(), kZKNoErr);
    EXPECT_EQ(ReadFileText(path), "newer");
    EXPECT_EQ(file.Close(), kZKNoErr);
    // The target and the cache file, and no temporary name left over.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
}

TEST(File, LoadsWholeFilesByPath) {
    TestFolder folder;
    const std::string path = folder.WriteFile("abc.txt", std::string("abc\0\0", 5));
    ZKString text;
    EXPECT_EQ(ZKFileLoadContentToString(ZKFilePath(path), &text), kZKNoErr);
    EXPECT_EQ(text.str(), "abc");
    // An empty file is no failure: the status is good, and the text is emptied of the "abc" from
    // the load before.
    EXPECT_EQ(ZKFileLoadContentToString(ZKFilePath(folder.WriteFile("empty", "")), &text),
              kZKNoErr);
    EXPECT_TRUE(text.IsEmpty());
    LogCapture log;
    text = "stale";
    EXPECT_EQ(ZKFileLoadContentToString(ZKFilePath(folder / "none"), &text), kZKErrFileCantOpen);
    EXPECT_TRUE(text.IsEmpty());
}

TEST(File, LoadSizesFromTheOpenFileNotThePath) {
    TestFolder folder;
    const std::string path = folder.WriteFile("doc.txt", "the opened content");
    ZKFile file(ZKFilePath(path), 0);
    // From here on the object reads through its descriptor, and renaming another file over the
    // path does not change what that descriptor refers to. Taking the size from the path would
    // give 5, the length of "short", and cut the 18 bytes of the opened content.
    ASSERT_EQ(file.OpenForRead(), kZKNoErr);
    // Another file now has the name; the open one is still what gets read.
    fs::rename(folder.WriteFile("other.txt", "short"), path);
    ZKString text;
    EXPECT_EQ(ZKFileLoadContentToString(file, &text), kZKNoErr);
    EXPECT_EQ(text.str(), "the opened content");
}

TEST(File, LoadRefusesFilesTooBigForAString) {
    TestFolder folder;
    ZKFile file(ZKFilePath(folder / "huge.bin"), 0);
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    // Sparse: no disk space is used.
    ASSERT_EQ(file.SetFileSize(0xFFFFFFFFull), kZKNoErr);
    LogCapture log;
    ZKString text;
    // The size is checked before memory is taken for it: just under 4 GiB is refused with one log
    // line, and the text comes back empty.
    EXPECT_EQ(ZKFileLoadContentToString(file, &text), kZKErrDataTooBig);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(log.Take().size(), 1u);
}

TEST(File, LoadsResourcesOfTheBundle) {
    ZKString text;
    EXPECT_EQ(ZKFileLoadContentToStringFromResources(kTestResourceName, &text), kZKNoErr);
    EXPECT_EQ(text.str(), kTestResourceText);
    LogCapture log;
    // Two lines are logged: the failed opening first, then the resource error that names what the
    // caller asked for. The text from the first load is cleared.
    EXPECT_EQ(ZKFileLoadContentToStringFromResources("no-such-resource", &text),
              kZKErrResourceNotFound);
    EXPECT_TRUE(text.IsEmpty());
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Error -891"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "# ZKLib Error -895: Can't find resource \"no-such-resource\".\n");
}

TEST(FileMmap, DiskMapsOnlyAtPageOffsets) {
    TestFolder folder;
    ZKFile file(ZKFilePath(folder.WriteFile("m.bin", std::string(110, 'd'))), 0);
    ASSERT_EQ(file.OpenForRead(), kZKNoErr);
    LogCapture log;
    // 100 + 10 is exactly the file's size, so the bounds are fine and the offset is the one thing
    // wrong: a disk mapping has to start at a multiple of the page size.
    EXPECT_EQ(file.MemMap().Map(100, 10), nullptr);
    EXPECT_EQ(file.MemMapLastError(), kZKErrMapBadOffset);
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"# ZKLib Error -883: Can't mmap on file (bad offset) \"" +
                                        file.GetFilePath().String().str() + "\".\n"}));
    // This offset, 2^64 - 4096, is a multiple of 4096 and so passes for aligned on such pages;
    // what must stop it is the file's end.
    EXPECT_EQ(file.MemMap().Map(~0ull - 4095, 10), nullptr);
    EXPECT_EQ(file.MemMapLastError(), kZKErrMapOutOfBounds);
    EXPECT_GE(ZKFileMmap::GetSysPageSize(), 4096u);
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0. Rounding to pages
    // with a mask depends on this.
    EXPECT_EQ(ZKFileMmap::GetSysPageSize() & (ZKFileMmap::GetSysPageSize() - 1), 0u);
}

TEST(FileMmap, StreamMapsAnywhereInsideItsBytes) {
    std::string bytes(200, 's');
    bytes[100] = 'X';
    ZKFile file(bytes.data(), 200);
    ASSERT_EQ(file.OpenForRead(), kZKNoErr);
    const void* data;
    unsigned long long size;
    ASSERT_EQ(file.GetMemoryStreamDataPtr(&data, &size), kZKNoErr);
    // A stream needs no page offset, because its mapping is simply an address inside the bytes it
    // already holds: the data pointer plus 100.
    const void* address = file.MemMap().Map(100, 10);
    EXPECT_EQ(address, static_cast<const char*>(data) + 100);
    EXPECT_EQ(*static_cast<const char*>(address), 'X');
    // The same offset again: one entry, with the later length.
    EXPECT_EQ(file.MemMap().Map(100, 20), address);
    unsigned int index = 9;
    EXPECT_TRUE(file.MemMap().FindItemByAddress(address, &index));
    EXPECT_EQ(index, 0u);
    EXPECT_NE(file.MemMap().Map(0, 1), nullptr);
    EXPECT_TRUE(file.MemMap().FindItemByAddress(data, &index));
    // Index 1 tells two things: mapping offset 100 twice added one entry, not two, and entries
    // stand in the order they were made, not by offset.
    EXPECT_EQ(index, 1u);
}

TEST(FileMmap, DiskMappingShowsLaterWrites) {
    TestFolder folder;
    ZKFile file(ZKFilePath(folder / "live.bin"), 0);
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    ASSERT_EQ(file.Write(std::string(4096, '0').data(), 4096), kZKNoErr);
    // The 4096 bytes were written just before and may still be in the window, so mapping has to
    // send them to the file first or there would be nothing to map.
    const auto* mapped = static_cast<const char*>(file.MemMapAll(nullptr));
    ASSERT_NE(mapped, nullptr);
    ASSERT_EQ(file.SetPos(10), kZKNoErr);
    ASSERT_EQ(file.Write("Z", 1), kZKNoErr);
    // No flush is asked for in between. While a mapping is live a write must reach the file at
    // once; a byte held back in the window would be missing here.
    EXPECT_EQ(mapped[10], 'Z');
}

// Another program shrinks a file that is mapped here, by cutting it or by rewriting it shorter in
// place, inside its second page; a thread then reads the mapping past the new end.
struct CutCase {
    const char* name;
    // Makes the file the given size by its path, without going through the ZKFile that has it
    // mapped, and returns whether that worked.
    std::function<bool(const std::string& path, uint64_t size)> shrink;
    char kept;  // the byte just before the new end, as the mapping shows it afterwards
};

// Cutting keeps the first bytes, so the mapping goes on showing 'a'. Rewriting first empties the
// file and then fills it with 'z', so the same mapping shows the new bytes.
const CutCase kCutCases[] = {
    {"cut",
     [](const std::string& path, uint64_t size) {
         return truncate(path.c_str(), static_cast<off_t>(size)) == 0;
     },
     'a'},
    {"rewritten",
     [](const std::string& path, uint64_t size) {
         const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
         const std::string bytes(size, 'z');
         const bool written = fd >= 0 && write(fd, bytes.data(), size) == ssize_t(size);
         // The descriptor is closed even when the write failed, because close stands before the
         // written flag in the condition.
         return fd >= 0 && close(fd) == 0 && written;
     },
     'z'},
};

TEST(FileMmapThreads, AFileShrunkUnderItsMappingReadsAsZerosPastTheEndAndSaysSo) {
    const uint64_t page = ZKFileMmap::GetSysPageSize();
    for (const CutCase& row : kCutCases) {
        SCOPED_TRACE(row.name);
        TestFolder folder;
        // Four pages, later shrunk to one page and 100 bytes. Pages 2 and 3 then lie wholly past
        // the end, where an ordinary mapping answers a read with SIGBUS.
        const std::string path = folder.WriteFile("cut.bin", std::string(4 * page, 'a'));
        ZKFile file(ZKFilePath(path), 0);
        ZKFile other(ZKFilePath(folder.WriteFile("whole.bin", std::string(page, 'b'))), 0);
        ASSERT_EQ(file.OpenForRead(), kZKNoErr);
        ASSERT_EQ(other.OpenForRead(), kZKNoErr);
        // Volatile, because the bytes change behind the compiler's back: each read must go to
        // memory and not reuse a value loaded before the file was shrunk.
        const auto* mapped = static_cast<const volatile char*>(file.MemMapAll(nullptr));
        const auto* whole = static_cast<const volatile char*>(other.MemMapAll(nullptr));
        ASSERT_NE(mapped, nullptr);
        ASSERT_NE(whole, nullptr);
        // Paged in before the change: the system takes such pages away from the mapping too.
        EXPECT_EQ(mapped[3 * page], 'a');
        // Nothing has been cut yet. The mark is expected to appear only after the file has shrunk
        // and a read has gone past its end.
        EXPECT_FALSE(ZKFileMmap::WasCut(const_cast<const char*>(mapped)));
        ASSERT_TRUE(row.shrink(path, page + 100));
        // The reader is another thread, as the sound files' loader is.
        std::vector<char> tail(2 * page, 'x');
        // Copies the last two pages. The buffer was filled with 'x', so bytes the thread never
        // stored could not be taken for the zeros expected.
        std::thread reader([&] {
            for (uint64_t i = 0; i < tail.size(); ++i) tail[i] = mapped[2 * page + i];
        });
        reader.join();
        EXPECT_TRUE(ZKFileMmap::WasCut(const_cast<const char*>(mapped)));
        EXPECT_EQ(std::count(tail.begin(), tail.end(), 0), static_cast<long>(tail.size()));
        // What the file still holds shows through; another mapping is not cut.
        EXPECT_EQ(mapped[page + 99], row.kept);
        EXPECT_EQ(mapped[0], row.kept);
        EXPECT_EQ(whole[page - 1], 'b');
        EXPECT_FALSE(ZKFileMmap::WasCut(const_cast<const char*>(whole)));
        // Mapped again, the file is what is left of it, whole.
        file.MemUnmapAll();
        unsigned long long size = 0;
        const auto* again = static_cast<const char*>(file.MemMapAll(&size));
        // The new mapping takes the file's present size, page + 100, and starts without the mark
        // that the old one carried.
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(size, page + 100);
        EXPECT_EQ(again[page + 99], row.kept);
        EXPECT_FALSE(ZKFileMmap::WasCut(again));
    }
}

// A file in memory, of the given size, for the children below.
int MemoryFileOfSize(uint64_t size) {
    const int fd = memfd_create("zk-map-guard", MFD_CLOEXEC);
    // This runs in the child of a death test, where a failed step can only be told by the exit
    // code. The codes 90 to 94 each stand for one way to go wrong, and neither expected ending
    // uses them.
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) _exit(90);
    return fd;
}

// In a fresh process: the previous handler first, then a guarded mapping, which installs the
// guard's handler over it; then a fault in a mapping made around the file layer, past the end
// of its file. The guard must hand it on.
void FaultOutsideTheGuard(void (*installPrevious)()) {
    // The order matters: the guard can hand a fault on only to a handler that was there before it,
    // so this must come before the first call to ZKFileLinux::Map.
    installPrevious();
    const uint64_t page = ZKFileLinux::GetPageSize();
    const int guardedFd = MemoryFileOfSize(page);
    if (ZKFileLinux::Map(guardedFd, 0, page) == nullptr) _exit(91);
    const int fd = MemoryFileOfSize(2 * page);
    // Mapped with mmap directly, so the guard has no record of this range. Cutting the file to
    // nothing makes the read below fault.
    const auto* raw =
        static_cast<const volatile char*>(mmap(nullptr, 2 * page, PROT_READ, MAP_SHARED, fd, 0));
    if (raw == MAP_FAILED || ftruncate(fd, 0) != 0) _exit(92);
    // The fault is expected here, and the process should end inside the previous handler. Getting
    // past this line means that the fault was swallowed: 93 if the byte then read as zero, 94
    // otherwise.
    const char byte = raw[page];
    _exit(byte == 0 ? 93 : 94);
}

struct PreviousHandlerCase {
    const char* name;
    void (*install)();
    // Given the child's exit status by EXPECT_EXIT, it says whether the process ended the way this
    // previous handler would end it.
    std::function<bool(int)> ended;
};

const PreviousHandlerCase kPreviousHandlers[] = {
    {"own handler",
     [] {
         // Leaves with _exit, which a signal handler may call. Returning instead would run the
         // faulting read again and raise the same signal without end.
         struct sigaction action {};
         action.sa_handler = [](int) { _exit(42); };
         sigemptyset(&action.sa_mask);
         sigaction(SIGBUS, &action, nullptr);
     },
     ::testing::ExitedWithCode(42)},
    {"system default",
     [] {
         // No core file of a death that is expected.
         const struct rlimit none {};
         // Both limits in the zeroed structure are 0, which turns core files off for this child
         // only, since the handler is installed inside it.
         setrlimit(RLIMIT_CORE, &none);
         signal(SIGBUS, SIG_DFL);
     },
     ::testing::KilledBySignal(SIGBUS)},
};

TEST(FileMmapDeathTest, AFaultOutsideEveryGuardedMappingReachesThePreviousHandler) {
    // The style is a global flag of GoogleTest, kept here so that the last line can put it back
    // for the death tests that run later.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // A fresh process, so that the guard is installed after the previous handler.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const PreviousHandlerCase& row : kPreviousHandlers) {
        SCOPED_TRACE(row.name);
        // The statement runs in the child and the ending is judged in the parent. The empty
        // pattern accepts whatever the child printed.
        EXPECT_EXIT(FaultOutsideTheGuard(row.install), row.ended, "");
    }
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(FileMmap, ClosedDiskFileCannotBeMapped) {
    TestFolder folder;
    ZKFile file(ZKFilePath(folder.WriteFile("c.bin", "x")), 0);
    LogCapture log;
    // The file exists and has a byte to map, but it was never opened. The status must say so
    // rather than speak of bounds.
    EXPECT_EQ(file.MemMapAll(nullptr), nullptr);
    EXPECT_EQ(file.MemMapLastError(), kZKErrFileNotOpen);
}

// A file class that marks its files, as the history file does.
class MarkedFile : public ZKFile {
public:
    // The kind is set in the constructor, so every object of the class carries it from the start,
    // before it is created or opened.
    MarkedFile() : ZKFile(kZKFileMemory) { SetFileKind(0x48495354); }
};

TEST(File, DerivedClassesMarkTheirFiles) {
    // Held through a pointer to the base class: code that knows nothing of the derived type can
    // still read the mark.
    std::unique_ptr<ZKFile> file = std::make_unique<MarkedFile>();
    EXPECT_EQ(file->GetFileKind(), 0x48495354u);
}

}  // namespace
