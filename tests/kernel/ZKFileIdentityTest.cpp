// A file's identity across the ways a file changes on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "kernel/files/ZKFileIdentity.h"
#include "kernel/files/ZKFileUtils.h"
#include "tests/kernel/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Every lookup also checks that the returned flag agrees with `known`, so the tests below need to
// look only at the identity. The identity starts in its default state, which is what a failed
// lookup is later compared with.
ZKFileIdentity IdentityOf(const std::string& path) {
    ZKFileIdentity identity;
    EXPECT_EQ(ZKFileUtils::GetFileIdentity(ZKFilePath(path.c_str()), &identity), identity.known);
    return identity;
}

}  // namespace

TEST(FileIdentity, NamesARegularFileOnlyAndFollowsLinks) {
    TestFolder folder;
    const std::string file = folder.WriteFile("sound.wav", "0123456789");
    const ZKFileIdentity identity = IdentityOf(file);
    EXPECT_TRUE(identity.known);
    EXPECT_EQ(identity.size, 10u);
    EXPECT_NE(identity.inode, 0u);
    EXPECT_EQ(IdentityOf(file), identity);

    // A link has an inode of its own, so an equal identity here means that the lookup went through
    // the link to its target.
    fs::create_symlink(file, folder / "link.wav");
    EXPECT_EQ(IdentityOf(folder / "link.wav"), identity);

    // A missing file, a folder, a device and an empty path must all give the default identity,
    // with nothing half filled in.
    for (const std::string& none : {folder / "missing.wav", folder.MakeFolder("folder"),
                                    std::string("/dev/null"), std::string()}) {
        SCOPED_TRACE(none);
        EXPECT_EQ(IdentityOf(none), ZKFileIdentity());
    }
}

// Each way another program changes a file gives another identity; reading it or changing what
// is beside it gives the same.
TEST(FileIdentity, ChangesWithEveryWayAFileIsChangedOnDisk) {
    struct Case {
        const char* what;
        std::function<void(const TestFolder&, const std::string&)> change;
        bool changed;
    };
    const auto rewrite = [](const TestFolder& folder, const std::string& content) {
        folder.WriteFile("sound.wav", content);
    };
    const Case cases[] = {
        {"read", [](const TestFolder&, const std::string& path) { ReadFileText(path); }, false},
        {"another file beside it written",
         [](const TestFolder& folder, const std::string&) { folder.WriteFile("other", "x"); },
         false},
        {"rewritten longer in place",
         [&](const TestFolder& folder, const std::string&) { rewrite(folder, "0123456789ab"); },
         true},
        {"rewritten shorter in place",
         [&](const TestFolder& folder, const std::string&) { rewrite(folder, "0123"); }, true},
        // Same size, same file: only the time tells, a nanosecond later than it was.
        {"written in place again at the same size",
         [](const TestFolder&, const std::string& path) {
             // Moving the stored time forward by hand makes the difference certain; two quick
             // writes could fall within one tick of the file system's clock.
             const auto time = fs::last_write_time(path);
             fs::last_write_time(path, time + std::chrono::nanoseconds(1));
         },
         true},
        {"replaced by a file of the same size and time",
         [](const TestFolder& folder, const std::string& path) {
             // Both files exist at once, so their inodes must differ. Removing the old one first
             // could let the new one receive the same inode number, and size and time already
             // match.
             const std::string beside = folder.WriteFile("beside.tmp", "9876543210");
             fs::last_write_time(beside, fs::last_write_time(path));
             fs::rename(beside, path);
         },
         true},
        {"removed", [](const TestFolder&, const std::string& path) { fs::remove(path); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        const std::string path = folder.WriteFile("sound.wav", "0123456789");
        const ZKFileIdentity before = IdentityOf(path);
        // An unknown identity before the change would equal the unknown one after "removed", so
        // the comparison means something only from a known start.
        ASSERT_TRUE(before.known);
        c.change(folder, path);
        EXPECT_EQ(IdentityOf(path) == before, !c.changed);
    }
}
