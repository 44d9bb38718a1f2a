// The user's folders at the start, without ZONOSCRIBE_USER_DIR: in a home without its documents
// folder the program makes them with their parents and keeps its preferences and recent files
// across a restart (the program itself, out of process); a folder that cannot be made is told to
// the user once, in words (in the harness). One case a process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/app/AppHarness.h"
#include "tests/app/ProgramProcess.h"
#include "tests/kernel/FileTestSupport.h"
#include "widgets/dialogs/JCDialogs.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsLost = "Your settings will not be kept";

// HOME as a session sets it, without the folder's closing "/".
std::string NoEndSlash(const std::string& folder) {
    return folder.substr(0, folder.find_last_not_of('/') + 1);
}

// The start of a first use: a fresh home and nothing else, as a new user's session gives it.
EnvGuard FirstUseEnvironment(const std::string& home) {
    return EnvGuard({{"HOME", NoEndSlash(home).c_str()},
                     {"ZONOSCRIBE_USER_DIR", nullptr},
                     {"ZONOSCRIBE_APP_DIR", nullptr},
                     {"XDG_CONFIG_HOME", nullptr},
                     {"XDG_DATA_HOME", nullptr},
                     {"XDG_CACHE_HOME", nullptr}});
}

TEST(AppUserFolders, AnEmptyHomeKeepsThePreferencesAndRecentFilesAcrossARestart) {
    PrepareHarnessFolders();
    TestFolder folder;
    const std::string score = folder / "kept.zks";
    ASSERT_TRUE(WriteScoreInChild(score, ""));
    const std::string home = folder.MakeFolder("home");
    const std::string product = home + "Documents/Zonoscribe/";
    const std::string prefs = product + "Settings/Zonoscribe-Prefs.plist";
    const std::string caches = product + "Settings/Zonoscribe-Caches.xml";
    const EnvGuard environment = FirstUseEnvironment(home);

    std::string log;
    ASSERT_EQ(RunProgramToScreenshot(folder / "first.png", {score}, &log), 0) << log;
    for (const char* made : {"Settings", "Libraries", "Plugins", "Templates", "Documentation"}) {
        EXPECT_TRUE(fs::is_directory(product + made)) << made;
    }
    ASSERT_TRUE(fs::is_regular_file(prefs)) << log;
    EXPECT_NE(ReadFileText(caches).find(score), std::string::npos) << ReadFileText(caches);

    // A preference the user changed, as the preferences dialog would have stored it: the second
    // start reads it and writes it back; a start that lost the file would write the default.
    const std::string written = ReadFileText(prefs);
    const std::regex keepMode(R"((<key>KeepMode</key>\s*<integer>)(\d+)(</integer>))");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(written, found, keepMode)) << written;
    const std::string changed = found[2] == "4" ? "3" : "4";
    std::ofstream(prefs) << std::regex_replace(written, keepMode, "$01" + changed + "$03");

    // The second start reads and writes its files without a failure (-891), and finds every
    // folder it looks in (-897).
    ASSERT_EQ(RunProgramToScreenshot(folder / "second.png", {}, &log), 0) << log;
    EXPECT_EQ(log.find("-891"), std::string::npos) << log;
    EXPECT_EQ(log.find("-897"), std::string::npos) << log;
    std::smatch after;
    const std::string rewritten = ReadFileText(prefs);
    ASSERT_TRUE(std::regex_search(rewritten, after, keepMode)) << rewritten;
    EXPECT_EQ(after[2], changed);
    EXPECT_NE(ReadFileText(caches).find(score), std::string::npos) << ReadFileText(caches);
}

// What stands in the way of the user's folders, under the fresh home, and what the user is told.
struct Blocked {
    const char* name;
    // A file put there; none for a home with nothing in the way.
    const char* file;
    bool settingsLost;
};

class AppUserFoldersBlocked : public ::testing::TestWithParam<Blocked> {};

TEST_P(AppUserFoldersBlocked, AreMadeOrToldOnceInWords) {
    const Blocked& c = GetParam();
    PrepareHarnessFolders();
    TestFolder folder;
    const std::string home = folder.MakeFolder("home");
    if (c.file != nullptr) folder.WriteFile(std::string("home/") + c.file, "in the way\n");
    const EnvGuard environment(
        {{"HOME", NoEndSlash(home).c_str()}, {"ZONOSCRIBE_USER_DIR", nullptr}});

    AppHarness harness;
    if (c.file != nullptr) harness.Responder().AnswerAlert(kJCAlertFirstButton);
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    if (c.file == nullptr) {
        EXPECT_TRUE(harness.Responder().Questions().empty());
        EXPECT_TRUE(fs::is_directory(home + "Documents/Zonoscribe/Settings"));
    } else {
        ASSERT_EQ(harness.Responder().Questions().size(), 1u);
        const juce::String message = harness.Responder().Last().message;
        EXPECT_TRUE(message.contains("\"" + home + c.file + "\" is a file, not a folder"))
            << message;
        EXPECT_EQ(message.contains(kSettingsLost), c.settingsLost) << message;
        EXPECT_TRUE(harness.Logged("# Alert: Zonoscribe cannot create the folder"));
    }
    EXPECT_TRUE(harness.Quit());
}

INSTANTIATE_TEST_SUITE_P(Homes, AppUserFoldersBlocked,
                         ::testing::Values(Blocked{"NothingInTheWay", nullptr, false},
                                           Blocked{"DocumentsIsAFile", "Documents", true},
                                           Blocked{"LibrariesIsAFile",
                                                   "Documents/Zonoscribe/Libraries", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
