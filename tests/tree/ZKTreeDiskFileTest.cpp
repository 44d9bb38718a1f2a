// Trees saved to and loaded from disk files, through the table of system calls: how many calls
// they cost, and what a full disk, short reads and a cut file do to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "kernel/files/ZKFile.h"
#include "kernel/linux/ZKFileLinux.h"
#include "kernel/system/ZKStatus.h"
#include "tests/kernel/FileCalls.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"
#include "tests/kernel/MemoryStream.h"
#include "tests/tree/StoredTrees.h"
#include "tree/core/ZKTree.h"

namespace {

using Bytes = MemoryStream::Bytes;

int sReads = 0;
int sWrites = 0;
// Bytes the disk still takes before it is full.
unsigned long long sRoom = ~0ull;
int sChoppy = 0;

std::ptrdiff_t CountingRead(int fd, void* buffer, size_t size) {
    ++sReads;
    return ZKFileLinux::kSystemCalls.read(fd, buffer, size);
}
std::ptrdiff_t FillingWrite(int fd, const void* data, size_t size) {
    ++sWrites;
    if (sRoom == 0) {
        errno = ENOSPC;
        return -1;
    }
    const std::ptrdiff_t n =
        ZKFileLinux::kSystemCalls.write(fd, data, std::min<unsigned long long>(size, sRoom));
    if (n > 0) sRoom -= static_cast<unsigned long long>(n);
    return n;
}
// At most 5 bytes a call, and interrupted every third call.
std::ptrdiff_t ChoppyRead(int fd, void* buffer, size_t size) {
    if (++sChoppy % 3 == 0) {
        errno = EINTR;
        return -1;
    }
    return ZKFileLinux::kSystemCalls.read(fd, buffer, std::min<size_t>(size, 5));
}

ZKFileLinuxCalls Calls() {
    sReads = sWrites = 0;
    sRoom = ~0ull;
    ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
    calls.read = &CountingRead;
    calls.write = &FillingWrite;
    return calls;
}

// Folders of 99 items under the root, n nodes in all.
std::vector<Row> Rows(int n) {
    std::vector<Row> rows = {{1, 0, kRoot}};
    ZKNodeID folder = 0;
    for (ZKNodeID id = 2; id <= static_cast<ZKNodeID>(n); ++id) {
        if (folder == 0 || (id - folder) % 100 == 0) {
            folder = id;
            rows.push_back({id, 1, kFolder, "-name:Folder"});
        } else {
            rows.push_back({id, folder, kItem, "-name:Object"});
        }
    }
    return rows;
}

Bytes Save(const ZKTree& tree) {
    MemoryStream stream;
    EXPECT_EQ(tree.WriteToBinFile(stream.file()), 0);
    return stream.bytes();
}

Bytes FileBytes(const std::string& path) {
    const std::string text = ReadFileText(path);
    return Bytes(text.begin(), text.end());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    ZKFile file{ZKFilePath(path), 0};
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    ASSERT_EQ(file.Write(bytes.data(), bytes.size()), kZKNoErr);
    ASSERT_EQ(file.Close(), kZKNoErr);
}

// The tree's save to the file at the path, replacing it: the save's status, or else the close's.
int SaveTo(const ZKTree& tree, const std::string& path) {
    ZKFile file{ZKFilePath(path), 0};
    int status = file.CreateForReplace();
    if (status != kZKNoErr) return status;
    status = tree.WriteToBinFile(file);
    const int closing = file.Close();
    return status != kZKNoErr ? status : closing;
}

int LoadFrom(ZKTree& tree, const std::string& path) {
    ZKFile file{ZKFilePath(path), 0};
    if (const int err = file.OpenForRead()) return err;
    return tree.InitFromBinFile(file, nullptr);
}

class TreeOnDisk : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sStored = new Bytes(StoredTree(Rows(10000)));
        sTree = new ZKTree(0);
        ASSERT_EQ(Load(*sTree, *sStored), 0);
        sSaved = new Bytes(Save(*sTree));
    }
    static void TearDownTestSuite() {
        delete sTree;
        delete sStored;
        delete sSaved;
    }
    // At most two calls a window, and a few more.
    static int Bound(size_t bytes) {
        const size_t window = ZKFile::kDefaultWindowSize;
        return static_cast<int>(2 * ((bytes + window - 1) / window) + 4);
    }

    static Bytes* sStored;
    static ZKTree* sTree;
    // The tree's save to a memory stream.
    static Bytes* sSaved;
    TestFolder fFolder;
};

Bytes* TreeOnDisk::sStored = nullptr;
ZKTree* TreeOnDisk::sTree = nullptr;
Bytes* TreeOnDisk::sSaved = nullptr;

TEST_F(TreeOnDisk, SavesAndLoadsWithFewCalls) {
    const std::string path = fFolder / "tree.bin";
    CallsGuard guard(Calls());
    ASSERT_EQ(SaveTo(*sTree, path), kZKNoErr);
    EXPECT_LE(sWrites, Bound(sSaved->size())) << sSaved->size() << " bytes";
    EXPECT_TRUE(FileBytes(path) == *sSaved);

    ZKTree loaded(0);
    ASSERT_EQ(LoadFrom(loaded, path), 0);
    EXPECT_LE(sReads, Bound(sSaved->size())) << sSaved->size() << " bytes";
    EXPECT_TRUE(Save(loaded) == *sSaved);
}

TEST_F(TreeOnDisk, LoadsTheSameTreeThroughShortReadsAndInterruptions) {
    const std::string path = fFolder / "tree.bin";
    WriteBytes(path, *sSaved);
    ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
    calls.read = &ChoppyRead;
    CallsGuard guard(calls);
    sChoppy = 0;
    ZKTree loaded(0);
    ASSERT_EQ(LoadFrom(loaded, path), 0);
    EXPECT_GT(sChoppy, static_cast<int>(sSaved->size() / 5));
    EXPECT_TRUE(Save(loaded) == *sSaved);
}

// The disk fills up after k bytes of the save, for k at every edge of a window and at seeded
// offsets: the save fails with −889, one line names ENOSPC, and the old file stays as it was.
TEST_F(TreeOnDisk, FullDiskAtAnyByteLeavesTheReplacedFileWhole) {
    const std::string path = fFolder / "tree.bin";
    const Bytes old = {'o', 'l', 'd'};
    WriteBytes(path, old);
    const size_t total = sSaved->size();
    const size_t window = ZKFile::kDefaultWindowSize;
    std::set<unsigned long long> rooms;
    for (size_t edge = window / 2; edge < total + window; edge += window / 2) {
        for (size_t k : {edge - 1, edge, edge + 1}) rooms.insert(std::min(k, total - 1));
    }
    std::mt19937 random(2026);
    for (int i = 0; i < 200; ++i) rooms.insert(random() % total);
    rooms.insert(0);
    for (unsigned long long room : rooms) {
        CallsGuard guard(Calls());
        sRoom = room;
        LogCapture log;
        EXPECT_EQ(SaveTo(*sTree, path), kZKErrFileWrite) << "room " << room;
        const std::vector<std::string> lines = log.Take();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.find("ENOSPC") != std::string::npos;
                                }),
                  1)
            << "room " << room;
        ASSERT_TRUE(FileBytes(path) == old) << "room " << room;
    }
}

TEST(TreeDiskFile, CutFileNeverLoadsAsAnotherTree) {
    TestFolder folder;
    const Bytes stored = StoredTree({
        {1, 0, kRoot},
        {2, 1, kFolder, "-name:First"},
        {3, 2, kItem, "-name:Left"},
        {4, 2, kItem, "-name:Right"},
        {5, 1, kFolder, "-name:Second"},
    });
    const std::string path = folder / "cut.bin";
    LogCapture log;
    for (size_t cut = 0; cut < stored.size(); ++cut) {
        WriteBytes(path, Bytes(stored.begin(), stored.begin() + static_cast<long>(cut)));
        ZKTree tree(0);
        EXPECT_LT(LoadFrom(tree, path), 0) << "cut at " << cut;
    }
    WriteBytes(path, stored);
    ZKTree tree(0);
    EXPECT_EQ(LoadFrom(tree, path), 0);
}

}  // namespace
