// Which bundles may be loaded: only regular files inside a plug-in folder that no one else can
// replace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "objects/linux/ZKPluginLoaderLinux.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"
#include "tests/objects/BundleFolders.h"

namespace fs = std::filesystem;

namespace {

// Builds bundles in a test folder, spoils them in different ways and expects the loader to refuse
// them with a matching reason. The fixture prepares one plug-in folder and its canonical list
// before each test; helpers install a bundle, name its executable and run the check against that
// list. Tests either call the check directly and search the reason for a phrase, or go through the
// full load and also compare the log and the entry pointer.
class PluginLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fPlugins = fFolder.MakeFolder("Plugins");
        fFolders = ZKPluginLoaderLinux::CanonicalFolders({ZKFilePath(fPlugins)});
    }

    // A bundle whose executable is a copy of the test bundle; returns the bundle's path.
    std::string MakeBundle(const std::string& folder, const std::string& name) {
        // The folder must end in a slash, because the returned path is plain concatenation:
        // "Plugins/" and "Good" give "Plugins/Good.bundle".
        InstallBundle(ZK_TEST_BUNDLE_PATH, folder, name);
        return folder + name + ".bundle";
    }

    std::string Executable(const std::string& bundle, const std::string& name) {
        // Must match the layout that InstallBundle creates, since tests change modes and owners at
        // this path. The executable carries the bundle's own name.
        return bundle + "/Contents/x86_64-linux/" + name + ".so";
    }

    bool Check(const std::string& bundle, std::string* reason) {
        std::string realPath;
        return ZKPluginLoaderLinux::CheckBundle(ZKFilePath(bundle), fFolders, &realPath, reason);
    }

    TestFolder fFolder;
    std::string fPlugins;
    ZKFilePathArray fFolders;
};

// Five paths go in and two come out: the plain path, the link and the path with ".." resolve to
// one entry, the empty path is dropped, and the missing folder stays as it was written.
TEST_F(PluginLoaderTest, CanonicalisesFoldersAndKeepsEachOnce) {
    fs::create_directory_symlink(fPlugins, fFolder / "Link");
    const ZKFilePathArray folders =
        ZKPluginLoaderLinux::CanonicalFolders({ZKFilePath(fPlugins), ZKFilePath(fFolder / "Link/"),
                                               ZKFilePath(fFolder / "Plugins/../Plugins/"),
                                               ZKFilePath(), ZKFilePath(fFolder / "Missing/")});
    const std::string real = fs::canonical(fPlugins).string() + "/";
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_STREQ(folders[0].c_str(), real.c_str());
    EXPECT_STREQ(folders[1].c_str(), (fFolder / "Missing/").c_str());
}

// The bundle lies one level down in "Sub/", so it need not sit directly in a listed folder. The
// path handed back is the resolved one of the executable, not of the bundle.
TEST_F(PluginLoaderTest, AcceptsABundleOfTheUserInsideAPluginFolder) {
    const std::string bundle = MakeBundle(fPlugins + "Sub/", "Good");
    std::string realPath;
    std::string reason;
    EXPECT_TRUE(ZKPluginLoaderLinux::CheckBundle(ZKFilePath(bundle), fFolders, &realPath, &reason))
        << reason;
    EXPECT_EQ(realPath, fs::canonical(Executable(bundle, "Good")).string());
}

// A write bit for the group or for others is enough for a refusal, be it on the executable, its
// folder or the bundle folder. In 0757 the last digit carries that bit, in 0775 the middle one.
TEST_F(PluginLoaderTest, RefusesWhatOthersCouldReplace) {
    struct Row {
        const char* what;
        std::string path;  // relative to the bundle folder, "" for the bundle folder itself
        fs::perms mode;
    };
    const Row rows[] = {
        {"writable by all", "Contents/x86_64-linux/Open.so", fs::perms(0757)},
        {"writable by the group", "Contents/x86_64-linux/Open.so", fs::perms(0775)},
        {"folder writable by all", "Contents/x86_64-linux", fs::perms(0777)},
        {"bundle writable by all", "", fs::perms(0777)},
    };
    for (const Row& row : rows) {
        const std::string bundle = MakeBundle(fPlugins, "Open");
        fs::permissions(bundle + "/" + row.path, row.mode);
        std::string reason;
        EXPECT_FALSE(Check(bundle, &reason)) << row.what;
        EXPECT_NE(reason.find("others may write it"), std::string::npos) << reason;
        // Every row reuses the name "Open", so the next one must start from a fresh copy with
        // unspoiled modes.
        fs::remove_all(bundle);
    }
}

TEST_F(PluginLoaderTest, RefusesExecutablesOutsideThePluginFolders) {
    const std::string outside = MakeBundle(fFolder / "Elsewhere/", "Away");
    const std::string bundle = fPlugins + "Linked.bundle";
    fs::create_directories(bundle + "/Contents/x86_64-linux");
    // The bundle folder itself is real and lies in the plug-in folder; only its executable leads
    // out. The refusal therefore depends on where the executable resolves to.
    fs::create_symlink(Executable(outside, "Away"), Executable(bundle, "Linked"));
    std::string reason;
    EXPECT_FALSE(Check(bundle, &reason));
    EXPECT_NE(reason.find("outside the plug-in folders"), std::string::npos) << reason;
    EXPECT_FALSE(Check(outside, &reason));
    EXPECT_NE(reason.find("outside the plug-in folders"), std::string::npos) << reason;
}

TEST_F(PluginLoaderTest, RefusesWhatIsNotARegularFile) {
    const std::string bundle = fPlugins + "Folder.bundle";
    // Creates a directory at the very path where the executable is expected, so the path exists
    // but is of the wrong kind.
    fs::create_directories(Executable(bundle, "Folder"));
    std::string reason;
    EXPECT_FALSE(Check(bundle, &reason));
    EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
    EXPECT_FALSE(Check(fPlugins + "Missing.bundle", &reason));
    EXPECT_NE(reason.find("does not exist"), std::string::npos) << reason;
}

TEST_F(PluginLoaderTest, RefusesABundleThatIsALinkWithItsReason) {
    // Even a link to a bundle that could be loaded from where it lies.
    const std::string target = MakeBundle(fPlugins + "Sub/", "Twin");
    std::string reason;
    // Shows that the target passes on its own, so the refusal below can only come from the link.
    ASSERT_TRUE(Check(target, &reason)) << reason;
    const std::string link = fPlugins + "Twin.bundle";
    fs::create_directory_symlink(target, link);
    LogCapture log;
    ZKEntryProc entry = nullptr;
    EXPECT_EQ(ZKPluginLoaderLinux::LoadPlugin(ZKFilePath(link), fFolders, &entry, nullptr),
              kZKErrPluginCantLoad);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{
                              "# ZKLib Error -568: Can't load the plugin \"Twin\".\n",
                              "# \"" + link + "\" is a symbolic link, which is not followed.\n"}));
}

TEST_F(PluginLoaderTest, RefusesFilesOfAnotherUser) {
    // Changing a file's owner takes root's rights on Linux, so an ordinary user skips the test
    // instead of failing at chown.
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const std::string bundle = MakeBundle(fPlugins, "Foreign");
    // 65534 is the customary unprivileged "nobody".
    ASSERT_EQ(chown(Executable(bundle, "Foreign").c_str(), 65534, 65534), 0);
    std::string reason;
    EXPECT_FALSE(Check(bundle, &reason));
    EXPECT_NE(reason.find("belongs to another user"), std::string::npos) << reason;
}

TEST_F(PluginLoaderTest, LogsARefusedBundleWithItsReason) {
    const std::string bundle = MakeBundle(fPlugins, "Writable");
    fs::permissions(Executable(bundle, "Writable"), fs::perms(0666));
    LogCapture log;
    // Starts as a non-null dummy that is never called, so the null check below proves that a
    // refused load clears the caller's pointer.
    ZKEntryProc entry = reinterpret_cast<ZKEntryProc>(&log);
    std::string realPath;
    EXPECT_EQ(ZKPluginLoaderLinux::LoadPlugin(ZKFilePath(bundle), fFolders, &entry, &realPath),
              kZKErrPluginCantLoad);
    EXPECT_EQ(entry, nullptr);
    const std::vector<std::string> lines = log.Take();
    // Stops the test here on a wrong count, since the lines are indexed next.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "# ZKLib Error -568: Can't load the plugin \"Writable\".\n");
    EXPECT_NE(lines[1].find("others may write it"), std::string::npos) << lines[1];
}

}  // namespace
