/*
 * Checks, through the public calls of WKLibEnv and WKRepositoryMgr, where the repository folder
 * lies, which folders are accepted, how sound files are fingerprinted and which aged cache files
 * are purged. The tests work on real temporary folders and swap single system calls or capture the
 * log where a result can't be seen otherwise. Engine state, preferences and the fingerprint cache
 * are shared by the whole process, so the fixture starts and stops the engine around each test and
 * empties that cache. Fingerprints are compared with a small model that computes the same value on
 * its own.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/env/WKEngineStatus.h"
#include "engine/env/WKLibBasicOptions.h"
#include "engine/env/WKLibEnv.h"
#include "engine/prefs/WKPrefs.h"
#include "engine/repository/WKRepositoryMgr.h"
#include "tests/kernel/FileCalls.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"

namespace {

std::string Repository() {
    return WKGetStandardPath(kWKStdPathRepository).c_str();
}

// The trailing slash matters, because tests compare this text exactly with the answered path.
std::string DefaultRepository() {
    return TestRoot() + "cache/zonoscribe/repository/";
}

// Each test starts from a started engine whose repository is unset and unused.
class WKRepositoryTest : public ::testing::Test {
protected:
    // The test folders must exist before the standard paths are built from them, and
    // InitRepository is accepted only in the started state, so EnterStarted comes last.
    void SetUp() override {
        PrepareTestFolders();
        WKLibEnv::InitStandardPaths();
        WKLibEnv::EnterStarted();
    }
    // Terminate drops the fingerprints kept by path, so a later test can't be answered from files
    // of this one.
    void TearDown() override {
        WKLibEnv::EnterStopped();
        WKLibEnv::InitStandardPaths();
        WKRepositoryMgr::sShared.Terminate();
    }
};

TEST_F(WKRepositoryTest, AnswersThePrivateDefaultFolderWhileUnset) {
    // SetUp has already built the paths, so the folder is removed and they are built again. The
    // 0700 bits below then belong to a newly made folder.
    std::filesystem::remove_all(TestRoot() + "cache/zonoscribe");
    WKLibEnv::InitStandardPaths();
    EXPECT_EQ(Repository(), DefaultRepository());
    EXPECT_EQ(PermissionBits(DefaultRepository()), 0700);
    EXPECT_TRUE(WKLibEnv::GetUserRepository().IsEmpty());
}

TEST_F(WKRepositoryTest, RefusesADefaultFolderThatIsALink) {
    std::filesystem::remove_all(TestRoot() + "cache/zonoscribe");
    TestFolder elsewhere;
    std::filesystem::create_directories(TestRoot() + "cache/zonoscribe");
    const std::string link = TestRoot() + "cache/zonoscribe/repository";
    ASSERT_EQ(symlink(elsewhere.Path().c_str(), link.c_str()), 0);
    {
        LogCapture log;
        WKLibEnv::InitStandardPaths();
        EXPECT_EQ(log.Take().size(), 1u);
    }
    EXPECT_EQ(Repository(), "");
    // Removes the link itself, not its target, so that the InitStandardPaths call in TearDown
    // doesn't meet it again.
    std::filesystem::remove(link);
}

TEST_F(WKRepositoryTest, StoresAFolderWithFolderSyntaxAndTestsInsideIt) {
    TestFolder folder;
    const std::string given = folder.MakeFolder("cache");
    // The write test's file, seen through the descriptor it writes to.
    static std::string sWrittenPath;
    sWrittenPath.clear();
    ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
    // A lambda without captures can reach only static variables, hence sWrittenPath. The path is
    // read while the descriptor is open, because the test file is gone once InitRepository
    // returns.
    calls.write = [](int fd, const void* data, size_t size) -> std::ptrdiff_t {
        char link[PATH_MAX] = {};
        const std::string proc = "/proc/self/fd/" + std::to_string(fd);
        // readlink adds no terminating null, so one byte of the zeroed buffer is held back for it.
        if (readlink(proc.c_str(), link, sizeof link - 1) > 0) sWrittenPath = link;
        return ::write(fd, data, size);
    };
    {
        CallsGuard guard(calls);
        // The folder is passed without its final slash. The stored value must have it again, since
        // file names are appended directly, as in given + "name".
        EXPECT_EQ(WKLibEnv::InitRepository(given.substr(0, given.size() - 1).c_str()), 0);
    }
    EXPECT_EQ(std::string(WKLibEnv::GetUserRepository().c_str()), given);
    EXPECT_TRUE(WKLibEnv::IsUserRepositoryOk());
    // Compares only the folder and the four letters of the prefix, because the rest of the name is
    // drawn at random.
    EXPECT_EQ(sWrittenPath.substr(0, given.size() + 4), given + "TEST");
    EXPECT_EQ(CountFolderEntries(given), 0);
    EXPECT_EQ(Repository(), given);
    EXPECT_EQ(std::string(WKGetStandardFilePath(kWKStdPathRepository, "name").c_str()),
              given + "name");
}

TEST_F(WKRepositoryTest, StoresTheDefaultFolderAsAnEmptyEntry) {
    EXPECT_EQ(WKLibEnv::InitRepository(DefaultRepository().c_str()), 0);
    // An empty entry stands for the default folder, so this looks the same as never having set
    // one. IsUserRepositoryOk still answers true.
    EXPECT_TRUE(WKLibEnv::GetUserRepository().IsEmpty());
    EXPECT_TRUE(WKLibEnv::IsUserRepositoryOk());
    EXPECT_EQ(Repository(), DefaultRepository());
}

TEST_F(WKRepositoryTest, RefusesAFolderWhereNoFileCanBeMade) {
    TestFolder folder;
    // A path through a regular file fails for every user, root included.
    const std::string through = folder.WriteFile("plain", "x") + "/sub";
    LogCapture log;
    EXPECT_EQ(WKLibEnv::InitRepository(through.c_str()), kWKErrRepositoryNotFound);
    // The message shows the path with a slash that the caller didn't pass, so folder syntax is
    // applied before the folder is tested.
    EXPECT_EQ(log.Take(),
              std::vector<std::string>{"# ZKLib Error -569: Can't find the repository \"" +
                                       through + "/\".\n"});
    EXPECT_FALSE(WKLibEnv::IsUserRepositoryOk());
    EXPECT_EQ(Repository(), DefaultRepository());
}

TEST_F(WKRepositoryTest, RefusesAChangeBeforeTheStartAndOnceUsed) {
    TestFolder first;
    TestFolder second;
    ASSERT_EQ(WKLibEnv::InitRepository(first.Path().c_str()), 0);
    // This read is more than a check: it uses the repository, after which another folder is
    // refused with kWKErrEngineState and the first stays in force.
    EXPECT_EQ(Repository(), first.Path());
    LogCapture log;
    EXPECT_EQ(WKLibEnv::InitRepository(second.Path().c_str()), kWKErrEngineState);
    EXPECT_EQ(Repository(), first.Path());
    WKLibEnv::EnterStopped();
    EXPECT_EQ(WKLibEnv::InitRepository(second.Path().c_str()), kWKErrEngineState);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(Repository(), "");
}

TEST_F(WKRepositoryTest, AnswersAnEmptyFolderWithoutStandardPaths) {
    // The paths are built while gWKLib is reset, which leaves them empty. The setup is restored
    // only afterwards, so that the read sees those paths and TearDown can build full ones.
    gWKLib.Reset();
    WKLibEnv::InitStandardPaths();
    gWKLib.SetupForCompleteApplication();
    EXPECT_EQ(Repository(), "");
}

// Names drawn from bytes 0, then 1, … : "TESTAAAAAA", then "TESTBBBBBB".
unsigned char sDrawByte = 0;

TEST_F(WKRepositoryTest, NeverFollowsALinkPlantedAtATestName) {
    TestFolder folder;
    TestFolder elsewhere;
    const std::string victim = elsewhere / "victim";
    // The first drawn name, and the bare prefix that a free-name search would try first.
    ASSERT_EQ(symlink(victim.c_str(), (folder / "TESTAAAAAA").c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), (folder / "TEST").c_str()), 0);
    sDrawByte = 0;
    ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
    // Each draw fills the whole buffer with one value. The first gives the taken name
    // "TESTAAAAAA", so InitRepository has to draw again and succeeds with "TESTBBBBBB".
    calls.randomBytes = [](void* buffer, size_t size) { std::memset(buffer, sDrawByte++, size); };
    {
        CallsGuard guard(calls);
        EXPECT_EQ(WKLibEnv::InitRepository(folder.Path().c_str()), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(victim)));
    // Two entries are the two planted links: the test file was removed and the links were left
    // alone.
    EXPECT_EQ(CountFolderEntries(folder.Path()), 2);
}

// The fingerprint as it is defined, written out independently of the product.
uint64_t ModelHash(const std::string& bytes, size_t from, size_t count) {
    uint64_t h = 0;
    for (size_t i = from; i < from + count; ++i) {
        // Rotates the 64-bit state left by 7 bits, then adds the byte as unsigned, so bytes above
        // 127 don't subtract.
        h = ((h << 7) | (h >> 57)) + static_cast<unsigned char>(bytes[i]);
    }
    return h;
}

std::string ModelFingerprint(const std::string& bytes) {
    const uint64_t n = bytes.size();
    // Mixes the hash of at most the first 16384 bytes with the cube of the size. For 10000000
    // bytes the cube exceeds 64 bits and wraps, which is well defined for unsigned values.
    uint64_t h = ModelHash(bytes, 0, n < 16384 ? n : 16384) ^ (n * n * n);
    uint64_t step = n / 100;
    if (step < 32768) step = 32768;
    for (uint64_t k = 0;; ++k) {
        // Samples 1024 bytes at regular distances. With the smallest step, 32768, the first block
        // starts at 49152, so a file needs 50176 bytes to have one. With 10000000 bytes the step
        // is 100000, and 99 blocks from 116384 onwards fit.
        const uint64_t offset = step + 16384 + k * step;
        if (offset + 1024 > n) break;
        h ^= ModelHash(bytes, offset, 1024);
    }
    // Zero means no fingerprint. An empty file ends here, since both its hash and its cube are 0.
    if (h == 0) return "";
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(h));
    return text;
}

// The generator restarts from the same state on each call, so equal sizes give equal bytes and a
// shorter result is the beginning of a longer one.
std::string DrawnBytes(size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

TEST_F(WKRepositoryTest, FingerprintsFilesAsTheModelDoes) {
    TestFolder folder;
    // The sizes cover a file below 16384 bytes, one that ends where the first sample would start,
    // one that holds exactly one sample, and one whose step is a hundredth of its size.
    for (size_t size : {size_t{10}, size_t{49152}, size_t{50176}, size_t{10000000}}) {
        const std::string bytes = DrawnBytes(size);
        const std::string path = folder.WriteFile("sound" + std::to_string(size), bytes);
        const std::string expected = ModelFingerprint(bytes);
        ASSERT_EQ(expected.size(), 16u);
        EXPECT_EQ(
            std::string(WKRepositoryMgr::sShared.GetSoundFileChecksumUUID(path.c_str()).c_str()),
            expected)
            << size;
    }
}

TEST_F(WKRepositoryTest, KeepsAFingerprintUntilTerminate) {
    TestFolder folder;
    const std::string path = folder.WriteFile("sound", DrawnBytes(5000));
    const ZKString first = WKRepositoryMgr::sShared.GetSoundFileChecksumUUID(path.c_str());
    // The content changes under the same path, yet the old fingerprint must be answered until
    // Terminate is called.
    folder.WriteFile("sound", DrawnBytes(6000));
    EXPECT_EQ(WKRepositoryMgr::sShared.GetSoundFileChecksumUUID(path.c_str()), first);
    WKRepositoryMgr::sShared.Terminate();
    EXPECT_EQ(std::string(WKRepositoryMgr::sShared.GetSoundFileChecksumUUID(path.c_str()).c_str()),
              ModelFingerprint(DrawnBytes(6000)));
}

TEST_F(WKRepositoryTest, GivesNoFingerprintForAFifoOrAnUnreadableFileAndCachesNone) {
    TestFolder folder;
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string locked = folder.WriteFile("locked", DrawnBytes(100));
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    LogCapture log;
    {
        // Root may read a file whose mode is 0, so the refusal can be tested only without
        // privileges.
        UnprivilegedScope unprivileged;
        ASSERT_FALSE(unprivileged.Failed());
        EXPECT_EQ(WKRepositoryMgr::sShared.GetSoundFileChecksumUUID(fifo.c_str()), "");
        EXPECT_EQ(WKRepositoryMgr::sShared.GetSoundFileChecksumUUID(locked.c_str()), "");
    }
    EXPECT_EQ(WKRepositoryMgr::sShared.GetSoundFileChecksumUUID(""), "");
    EXPECT_TRUE(log.Take().empty());
    // Nothing was cached: the files answer once they can be read.
    ASSERT_EQ(chmod(locked.c_str(), 0600), 0);
    // The FIFO has to go first, as writing to its path would reach the pipe instead of making a
    // regular file.
    std::filesystem::remove(fifo);
    folder.WriteFile("fifo", DrawnBytes(200));
    EXPECT_EQ(
        std::string(WKRepositoryMgr::sShared.GetSoundFileChecksumUUID(locked.c_str()).c_str()),
        ModelFingerprint(DrawnBytes(100)));
    EXPECT_EQ(std::string(WKRepositoryMgr::sShared.GetSoundFileChecksumUUID(fifo.c_str()).c_str()),
              ModelFingerprint(DrawnBytes(200)));
}

// Gives the entry (link itself when it is one) a modification time hours ago.
void Age(const std::string& path, double hours) {
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= static_cast<time_t>(hours * 3600);
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST_F(WKRepositoryTest, PurgesExactlyTheAgedCacheFilesOfEachKeepMode) {
    struct Row {
        unsigned int keepMode;
        std::vector<std::string> removed;
    };
    // Neighbouring rows enclose each limit: mode 1 spares the file of 1 hour and removes that of
    // 3, while mode 5 removes none. Names follow the order of cacheFiles, because the vectors are
    // compared in order.
    const Row rows[] = {
        {0, {"ZONOS_1h", "ZONOS_3h", "ZONOS_50h", "ZONOS_200h", "ZONOS_800h"}},
        {1, {"ZONOS_3h", "ZONOS_50h", "ZONOS_200h", "ZONOS_800h"}},
        {2, {"ZONOS_50h", "ZONOS_200h", "ZONOS_800h"}},
        {3, {"ZONOS_200h", "ZONOS_800h"}},
        {4, {"ZONOS_800h"}},
        {5, {}},
    };
    const std::vector<std::pair<std::string, double>> cacheFiles = {
        // Ten minutes ahead, so that keep mode 0 never meets it at a turn of the second.
        {"ZONOS_fresh", -0.1}, {"ZONOS_1h", 1},     {"ZONOS_3h", 3},
        {"ZONOS_50h", 50},     {"ZONOS_200h", 200}, {"ZONOS_800h", 800},
    };
    for (const Row& row : rows) {
        // Starting again lets InitRepository accept this row's folder after the previous row has
        // used its own.
        WKLibEnv::EnterStarted();
        TestFolder folder;
        ASSERT_EQ(WKLibEnv::InitRepository(folder.Path().c_str()), 0);
        for (const auto& [name, hours] : cacheFiles) {
            Age(folder.WriteFile(name, "REP2 body"), hours);
        }
        // Old entries that must stay: another signature, too short, another prefix, a folder,
        // a link to a cache file.
        Age(folder.WriteFile("ZONOS_other", "REP1 body"), 900);
        Age(folder.WriteFile("ZONOS_short", "REP"), 900);
        Age(folder.WriteFile("other_800h", "REP2 body"), 900);
        const std::string sub = folder.MakeFolder("ZONOS_folder");
        folder.WriteFile("ZONOS_folder/ZONOS_inside", "REP2 body");
        Age(sub + "ZONOS_inside", 900);
        // The folder is aged last, since creating a file in it renews its modification time.
        Age(sub, 900);
        // Prefix, age and the signature read through the link all match, so only being a link can
        // spare this entry.
        ASSERT_EQ(symlink((folder / "other_800h").c_str(), (folder / "ZONOS_link").c_str()), 0);
        Age(folder / "ZONOS_link", 900);

        ASSERT_EQ(WKPrefs::sShared.SetupFromParametersString(
                      ("Repository_KeepMode=" + std::to_string(row.keepMode)).c_str()),
                  0);
        WKRepositoryMgr::sShared.PurgeGlobalRepositoryFilesOutOfDate();

        std::vector<std::string> removed;
        for (const auto& [name, hours] : cacheFiles) {
            if (!std::filesystem::exists(folder / name)) removed.push_back(name);
        }
        EXPECT_EQ(removed, row.removed) << row.keepMode;
        for (const char* kept : {"ZONOS_other", "ZONOS_short", "other_800h",
                                 "ZONOS_folder/ZONOS_inside", "ZONOS_link"}) {
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(folder / kept)))
                << kept << " " << row.keepMode;
        }
    }
    // The fixture doesn't reset the preferences, so the mode 5 of the last row would otherwise
    // remain for later tests.
    WKPrefs::sShared.SetupFromParametersString("Repository_KeepMode=2");
}

}  // namespace
