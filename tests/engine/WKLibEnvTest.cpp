/*
 * Checks the table of standard folders and the application's named properties. Each test gets
 * prepared test folders, then lays out the table itself, and the expected paths are put together
 * from the test root. The table is global to the process, so the fixture lays it out once more
 * after each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/env/WKEngineStatus.h"
#include "engine/env/WKLibEnv.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"

namespace {

class WKLibEnvTest : public ::testing::Test {
protected:
    void SetUp() override { PrepareTestFolders(); }
    // Replaces whatever layout the test left, such as the one made without the user folder's
    // override.
    void TearDown() override { WKLibEnv::InitStandardPaths(); }

    static std::string Path(unsigned int index) { return WKGetStandardPath(index).c_str(); }
};

TEST_F(WKLibEnvTest, LaysOutTheBundledAndUserFolders) {
    WKLibEnv::InitStandardPaths();
    const std::string root = TestRoot();
    struct Row {
        unsigned int index;
        std::string path;
    };
    // Folder paths end with a slash. The temporary folder carries the effective user ID, so user
    // 1000 gets "tmp/zonoscribe-1000/". Index 0, the count itself and 1000 name no folder and give
    // an empty path.
    const Row rows[] = {
        {0, ""},
        {kWKStdPathApplication, root + "app/"},
        {kWKStdPathTemporary, root + "tmp/zonoscribe-" + std::to_string(geteuid()) + "/"},
        {kWKStdPathRepository, root + "cache/zonoscribe/repository/"},
        {kWKStdPathBase, root + "app/Bundled/"},
        {kWKStdPathResources, root + "app/Bundled/Resources/"},
        {kWKStdPathLanguages, root + "app/Bundled/Resources/Languages/"},
        {kWKStdPathAppPlugins, root + "app/Bundled/Plugins/"},
        {kWKStdPathShaders, root + "app/Bundled/Shaders/"},
        {kWKStdPathTools, root + "app/Bundled/Tools/"},
        {kWKStdPathAppDocuments, root + "app/Bundled/Documents/"},
        {kWKStdPathUser, root + "user/"},
        {kWKStdPathSettings, root + "user/Settings/"},
        {kWKStdPathLibraries, root + "user/Libraries/"},
        {kWKStdPathUserPlugins, root + "user/Plugins/"},
        {kWKStdPathScripts, root + "user/Scripts/"},
        {kWKStdPathTemplates, root + "user/Templates/"},
        {kWKStdPathDocumentation, root + "user/Documentation/"},
        {kWKStdPathSystemUser, root + "home/"},
        {kWKStdPathSystemDesktop, root + "home/Desktop/"},
        {kWKStdPathSystemDocuments, root + "home/Documents/"},
        {kWKStdPathSystemPictures, root + "home/Pictures/"},
        {kWKStdPathSystemMovies, root + "home/Videos/"},
        {kWKStdPathSystemMusic, root + "home/Music/"},
        {kWKStdPathCount, ""},
        {1000, ""},
    };
    for (const Row& row : rows) EXPECT_EQ(Path(row.index), row.path) << row.index;
    // Compares addresses: an index out of range yields the shared null path itself, so the
    // returned reference stays valid.
    EXPECT_EQ(&WKGetStandardPath(kWKStdPathCount), &kZKNullFilePath);
}

TEST_F(WKLibEnvTest, PutsTheUserFolderInTheDocumentsFolderWithoutOverride) {
    {
        // A null value takes the variable out of the environment for this block. The layout has to
        // run inside it; the paths can be read after the guard is gone because the table keeps
        // what it worked out.
        EnvGuard noOverride({{"ZONOSCRIBE_USER_DIR", nullptr}});
        WKLibEnv::InitStandardPaths();
    }
    // Without the override the user folder moves below the documents folder, and its subfolders,
    // such as the plug-ins, move with it.
    EXPECT_EQ(Path(kWKStdPathUser), TestRoot() + "home/Documents/Zonoscribe/");
    EXPECT_EQ(Path(kWKStdPathUserPlugins), TestRoot() + "home/Documents/Zonoscribe/Plugins/");
}

TEST_F(WKLibEnvTest, GivesFilePathsInStandardFolders) {
    WKLibEnv::InitStandardPaths();
    // The folder's path already ends with a slash, so the file name follows it directly.
    EXPECT_EQ(std::string(WKGetStandardFilePath(kWKStdPathSettings, "Prefs.plist").c_str()),
              TestRoot() + "user/Settings/Prefs.plist");
}

}  // namespace

namespace {

TEST_F(WKLibEnvTest, AnswersTheApplicationsProperties) {
    struct Row {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        {"ApplicationName", "Zonoscribe"},
        {"ApplicationVersion", "3.9.1b"},
        {"ApplicationDirPath", TestRoot() + "app/"},
    };
    for (const Row& row : rows) {
        ZKValue value;
        EXPECT_EQ(WKGetApplicationProperty(row.name, &value), 0) << row.name;
        // The folder property is a string value as well, not a path value.
        EXPECT_EQ(value.Type(), kZKValueTypeString) << row.name;
        EXPECT_EQ(std::string(ZKValueGetasZKString(value).c_str()), row.text) << row.name;
    }
}

TEST_F(WKLibEnvTest, RefusesOtherPropertyNamesExactly) {
    // Three near misses: a name in the wrong case, the beginning of a valid name and an empty
    // name. Each must fail, so names are matched whole and by case.
    for (const char* name : {"applicationname", "Application", ""}) {
        LogCapture log;
        // Filled beforehand to show that a failed lookup empties the caller's value, so an old
        // result can't be mistaken for an answer.
        ZKValue value = ZKValueSetasZKString("stale");
        EXPECT_EQ(WKGetApplicationProperty(name, &value), kWKErrNoAppProperty) << name;
        EXPECT_TRUE(value.IsEmpty());
        EXPECT_EQ(log.Take(), std::vector<std::string>{
                                  std::string("# ZKLib Error -570: Application don't have the "
                                              "property \"") +
                                  name + "\".\n"});
    }
}

}  // namespace
