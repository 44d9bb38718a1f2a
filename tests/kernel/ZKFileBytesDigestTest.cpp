// The digest of a file's bytes: what the file holds decides it, never its date, size alone or
// inode number, however the file is read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "kernel/files/ZKFileBytesDigest.h"
#include "kernel/values/ZKDigest.h"
#include "tests/kernel/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

ZKFilePath PathOf(const std::string& path) {
    return ZKFilePath(path.c_str());
}

// Bytes of no short period, n of them.
std::string Bytes(size_t n, unsigned seed) {
    std::string bytes(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

uint64_t DigestOf(const std::string& path) {
    uint64_t digest = 0;
    EXPECT_TRUE(ZKFileBytesDigest::OfFile(PathOf(path), &digest)) << path;
    return digest;
}

}  // namespace

// A file's digest is the published XXH64 (seed 0) of its bytes, which any other program that
// digests the file so can compare with.
TEST(FileBytesDigest, GivesThePublishedValuesOfItsHash) {
    struct Case {
        std::string bytes;
        uint64_t digest;
    };
    const Case cases[] = {
        {"", 0xEF46DB3751D8E999ULL},
        {"abc", 0x44BC2CF5AD770999ULL},
        {"The quick brown fox jumps over the lazy dog", 0x0B242D361FDA71BCULL},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(DigestOf(folder.WriteFile("file", c.bytes)), c.digest);
    }
}

// A file read in steps of any size, across the hash's 32-byte stripes and the reader's blocks,
// gives what the bytes give at once.
TEST(FileBytesDigest, StepsOfAnySizeGiveTheDigestOfTheWholeFile) {
    TestFolder folder;
    for (const size_t size : {size_t{1}, size_t{31}, size_t{33}, size_t{100000},
                              static_cast<size_t>(ZKFileBytesDigest::kReadBytes) + 77}) {
        const std::string bytes = Bytes(size, static_cast<unsigned>(size));
        const std::string path = folder.WriteFile("file", bytes);
        const uint64_t expected = ZKDigest::Of(bytes.data(), bytes.size());
        for (const uint64_t step : {uint64_t{1}, uint64_t{7}, uint64_t{32}, uint64_t{65537},
                                    ZKFileBytesDigest::kReadBytes * 4}) {
            if (step == 1 && size > 100) continue;
            SCOPED_TRACE(std::to_string(size) + " bytes in steps of " + std::to_string(step));
            ZKFileBytesDigest digest;
            ASSERT_TRUE(digest.Start(PathOf(path)));
            EXPECT_EQ(digest.Value(), 0u);
            while (digest.Step(step)) {
            }
            EXPECT_TRUE(digest.IsDone());
            EXPECT_EQ(digest.Value(), expected);
        }
    }
}

// Each way the file may be touched without changing what it holds keeps the digest; a change of
// one byte in place, same size and date, gives another.
TEST(FileBytesDigest, FollowsTheBytesNotTheFilesDateOrInode) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
        bool sameDigest;
    };
    const std::string original = Bytes(70000, 3);
    const Case cases[] = {
        {"times refreshed",
         [](const std::string& path) {
             fs::last_write_time(path, fs::last_write_time(path) + std::chrono::hours(1));
         },
         true},
        {"copied beside it and renamed over it",
         [](const std::string& path) {
             fs::copy_file(path, path + ".copy");
             fs::rename(path + ".copy", path);
         },
         true},
        {"one byte rewritten in place, its date put back",
         [&](const std::string& path) {
             const auto time = fs::last_write_time(path);
             std::string bytes = original;
             bytes[40000] = static_cast<char>(bytes[40000] ^ 1);
             FILE* file = std::fopen(path.c_str(), "r+");
             ASSERT_NE(file, nullptr);
             std::fwrite(bytes.data(), 1, bytes.size(), file);
             std::fclose(file);
             fs::last_write_time(path, time);
         },
         false},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.WriteFile("take.wav", original);
        const uint64_t before = DigestOf(path);
        c.change(path);
        EXPECT_EQ(DigestOf(path) == before, c.sameDigest);
    }
}

// What cannot be read whole has no digest: nothing at the path, a folder, a FIFO (refused
// without waiting for a writer), and a file cut while it is read.
TEST(FileBytesDigest, FailsOnWhatCannotBeReadWhole) {
    TestFolder folder;
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {folder / "missing.wav", folder.MakeFolder("folder"), fifo}) {
        SCOPED_TRACE(path);
        ZKFileBytesDigest digest;
        EXPECT_FALSE(digest.Start(PathOf(path)));
        EXPECT_TRUE(digest.HasFailed());
        EXPECT_FALSE(digest.Step(ZKFileBytesDigest::kReadBytes));
        uint64_t value = 1;
        EXPECT_FALSE(ZKFileBytesDigest::OfFile(PathOf(path), &value));
        EXPECT_EQ(value, 0u);
    }

    const std::string path = folder.WriteFile("cut.wav", Bytes(300000, 5));
    ZKFileBytesDigest digest;
    ASSERT_TRUE(digest.Start(PathOf(path)));
    ASSERT_TRUE(digest.Step(100000));
    fs::resize_file(path, 150000);
    while (digest.Step(100000)) {
    }
    EXPECT_TRUE(digest.HasFailed());
    EXPECT_FALSE(digest.IsDone());
    EXPECT_EQ(digest.Value(), 0u);
}
