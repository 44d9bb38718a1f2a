/*
 * Tests the application's preferences from property list to sound engine: loading over the
 * defaults with clamping, saving, keeping unreadable files aside, copying, and handing sound
 * values to the engine's own record. Most tests start from a fresh object holding the defaults and
 * work in a folder of their own. Those that use the default file first point ZONOSCRIBE_USER_DIR
 * at that folder and then call WKLibEnv::InitStandardPaths, so that the standard paths follow the
 * variable. The hand-over tests at the end change WKPrefs::sShared, gWKLib and
 * WKSoundSettings::sShared, which the whole program shares, and so have to put them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/env/WKLibBasicOptions.h"
#include "engine/env/WKLibEnv.h"
#include "engine/prefs/WKPrefs.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "sound/settings/WKSoundSettings.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"

namespace fs = std::filesystem;

namespace {

// A relative path: the fixtures are found when the tests run from the folder that contains
// "tests".
const std::string kData = "tests/data/prefs/";

// Returns a new object each time, so that a test can change its preferences without touching
// another's. SetupDefaults is called explicitly rather than leaving the values to the constructor.
WKPrefs Defaults() {
    WKPrefs prefs;
    prefs.SetupDefaults();
    return prefs;
}

// The preferences read from a fixture file over the defaults.
WKPrefs Loaded(const std::string& name, int* status = nullptr) {
    WKPrefs prefs = Defaults();
    // The object is returned even if the load fails. A caller that cares passes status.
    const int result = prefs.LoadFromXmlFile(ZKFilePath(kData + name));
    if (status != nullptr) *status = result;
    return prefs;
}

// The library paths and the embedded document and export preferences are compared on their own,
// beside the member table. The paths have to be empty to count as default.
bool SameAsDefaults(const WKPrefs& prefs) {
    const WKPrefs defaults = Defaults();
    return prefs.AreEqualMemberValues(defaults) && prefs.RubricLibPaths().empty() &&
           prefs.DefaultDocPrefs().IsEqual(defaults.DefaultDocPrefs()) &&
           prefs.DefaultExportPrefs().IsEqual(defaults.DefaultExportPrefs());
}

TEST(WKPrefsTest, LoadsFixtureFilesWithinTheRanges) {
    struct Row {
        const char* file;
        // Returns double whatever the member's type is, so that bools, integers and floats fit
        // into one table.
        std::function<double(const WKPrefsValues&)> member;
        double expected;
    };
    // The expected numbers are what is left after the load has brought each value into its range.
    // One file can serve several rows, and it is loaded anew for each of them.
    const Row rows[] = {
        {"born-fade-duration.plist", [](auto& v) { return v.Engine_BornFadeDuration; }, 0.01},
        {"transient-speed-max.plist", [](auto& v) { return v.Player_SpeedMax; }, 4},
        {"buffer-size-small.plist", [](auto& v) { return v.PortAudio_BufferSize; }, 8},
        {"buffer-size-large.plist", [](auto& v) { return v.PortAudio_BufferSize; }, 50000},
        {"keep-mode.plist", [](auto& v) { return v.Repository_KeepMode; }, 5},
        {"provider-sizes.plist", [](auto& v) { return v.Provider_SimultaneousLoad; }, 1},
        {"provider-sizes.plist", [](auto& v) { return v.Provider_ReadBlockSizeMB; }, 4095},
        {"provider-sizes.plist", [](auto& v) { return v.Provider_SoundMaxSizeMB; }, 4095},
        // A value of the wrong type keeps the default; NaN and infinities end in the range.
        {"wrong-types.plist", [](auto& v) { return v.Internal_VerboseLevel; }, 1},
        {"wrong-types.plist", [](auto& v) { return v.Internal_AppUseConsole; }, 0},
        {"wrong-types.plist", [](auto& v) { return v.Engine_BornFadeDuration; }, 0.0001},
        {"wrong-types.plist", [](auto& v) { return v.Engine_SpanFadeDuration; }, 0.01},
        {"wrong-types.plist", [](auto& v) { return v.Engine_ZoneFadeDuration; }, 0.0001},
        {"wrong-types.plist", [](auto& v) { return v.PortAudio_SampleRate; }, 100},
    };
    for (const Row& row : rows) {
        LogCapture log;
        int status = -1;
        const WKPrefs prefs = Loaded(row.file, &status);
        EXPECT_EQ(status, kZKNoErr) << row.file;
        EXPECT_EQ(row.member(prefs.Values()), row.expected) << row.file;
        // Clamping a value on load does not count as a change, and it logs nothing. Otherwise
        // merely starting the program would rewrite the user's file.
        EXPECT_FALSE(prefs.IsModified()) << row.file;
        EXPECT_TRUE(log.Take().empty()) << row.file;
    }
    // The keep mode in this file ends as 5, and mode 5 gives -1 instead of a number of hours.
    EXPECT_EQ(Loaded("keep-mode.plist").GetRepositoryKeepDurationInHours(), -1);
    EXPECT_TRUE(Loaded("wrong-types.plist").Values().PortAudio_OutDeviceName.IsEmpty());
    EXPECT_TRUE(SameAsDefaults(Loaded("empty.plist")));
    // Without "Default" the embedded preferences keep their defaults.
    const WKPrefs defaults = Defaults();
    const WKPrefs loaded = Loaded("born-fade-duration.plist");
    EXPECT_TRUE(loaded.DefaultExportPrefs().IsEqual(defaults.DefaultExportPrefs()));
    EXPECT_TRUE(loaded.DefaultDocPrefs().IsEqual(defaults.DefaultDocPrefs()));
}

// Compares the file text as a whole, so a change in key order, number format or layout fails here
// as well as a changed default. The golden file then has to change with the code, and other tests
// here use it too.
TEST(WKPrefsTest, SavesTheDefaultsAsTheGoldenFile) {
    const TestFolder folder;
    const std::string path = folder / "prefs.plist";
    WKPrefs prefs = Defaults();
    // The false makes the save write without regard to the modified flag, which fresh defaults do
    // not have set.
    EXPECT_EQ(prefs.SaveToXmlFile(ZKFilePath(path), false), kZKNoErr);
    EXPECT_EQ(ReadFileText(path), ReadFileText(kData + "defaults.plist"));

    ZKDictionary saved;
    ASSERT_EQ(saved.LoadFromXmlFile(ZKFilePath(path), true, nullptr), kZKNoErr);
    std::vector<std::string> keys;
    for (const auto& entry : saved) keys.push_back(entry.first.c_str());
    // The keys come out in character order. "_Version" is last because "_" (0x5F) sorts after the
    // capital letters, which end at 0x5A.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"Default", "Engine", "Internal", "Player", "PortAudio",
                                        "Provider", "Repository", "Rubric", "_Version"}));
    EXPECT_EQ(ZKValueGetasUInt(saved.GetValue("_Version"), false), 3u);
    // A member's dotted key, such as "Player.VolumeMin", is looked up through the nested
    // dictionaries. The two bools must differ: a stored member has its key in the file, a
    // transient one does not.
    for (unsigned int index = 0; index < prefs.MemberCount(); ++index) {
        const WKPrefMember& member = prefs.Member(index);
        const bool transient = (member.Flags() & kWKPrefFlagTransient) != 0;
        EXPECT_NE(saved.ContainsKey(member.Key()), transient) << member.Key().c_str();
    }
}

// A value clamped in memory leaves the file as the user wrote it until something really changes.
TEST(WKPrefsTest, SavesOnlyWhenModifiedAfterAMereClamp) {
    const TestFolder folder;
    const std::string content = ReadFileText(kData + "buffer-size-large.plist");
    const std::string path = folder.WriteFile("prefs.plist", content);
    unsigned long long before = 0;
    ASSERT_EQ(ZKFileUtils::GetFileInfo(ZKFilePath(path), nullptr, nullptr, &before), kZKNoErr);
    // Old enough that a rewrite would show in the modification time.
    ASSERT_EQ(system(("touch -d '2000-01-01' '" + path + "'").c_str()), 0);
    // Read after the touch, so before holds the old date. A rewrite would set the present time,
    // and the two would differ.
    ASSERT_EQ(ZKFileUtils::GetFileInfo(ZKFilePath(path), nullptr, nullptr, &before), kZKNoErr);

    WKPrefs prefs = Defaults();
    ASSERT_EQ(prefs.LoadFromXmlFile(ZKFilePath(path)), kZKNoErr);
    EXPECT_EQ(prefs.Values().PortAudio_BufferSize, 50000u);
    // With true, an unmodified object writes nothing and still reports success.
    EXPECT_EQ(prefs.SaveToXmlFile(ZKFilePath(path), true), kZKNoErr);
    unsigned long long after = 0;
    ASSERT_EQ(ZKFileUtils::GetFileInfo(ZKFilePath(path), nullptr, nullptr, &after), kZKNoErr);
    EXPECT_EQ(after, before);
    EXPECT_EQ(ReadFileText(path), content);

    // A setter, unlike the clamp, marks the preferences as modified, so the same save call now
    // writes.
    EXPECT_TRUE(prefs.SetPortAudioOutDeviceName("Out"));
    EXPECT_EQ(prefs.SaveToXmlFile(ZKFilePath(path), true), kZKNoErr);
    EXPECT_NE(ReadFileText(path), content);
    // Saving does not clear the flag, so it can't be used to tell whether the file is up to date.
    EXPECT_TRUE(prefs.IsModified());
}

// The volume minimum stands for silence: gain 0 gives -42 instead of minus infinity, and -42 gives
// gain 0.
TEST(WKPrefsTest, KeepsTheVolumeThresholdInStepWithTheMinimum) {
    WKPrefs prefs = Defaults();
    EXPECT_EQ(prefs.EngineVolumeFromGain(0.0), -42.0);
    EXPECT_EQ(prefs.EngineGainFromVolume(-42.0), 0.0);
    prefs.SetupFromParametersString("Player_VolumeMin=-60");
    // -50 lies below the old minimum and above the new one. If the threshold had stayed at -42,
    // the gain would be 0 and the way back could not give -50.
    EXPECT_NEAR(prefs.EngineVolumeFromGain(prefs.EngineGainFromVolume(-50.0)), -50.0, 1e-9);
    EXPECT_EQ(prefs.EngineGainFromVolume(-60.0), 0.0);
    // Decibels of amplitude: 10 to the power of -20/20 is 0.1.
    EXPECT_NEAR(prefs.EngineGainFromVolume(-20.0), 0.1, 1e-12);
    EXPECT_FALSE(prefs.IsModified());
}

TEST(WKPrefsTest, FirstStartCreatesTheSettingsFolderAndTheFile) {
    const TestFolder folder;
    // The folder does not exist yet, neither it nor its Settings folder: the load has to create
    // both.
    const std::string user = folder / "fresh/";
    EnvGuard env({{"ZONOSCRIBE_USER_DIR", user.c_str()}});
    WKLibEnv::InitStandardPaths();
    LogCapture log;
    WKPrefs prefs = Defaults();
    // A missing file is the normal first start, not an error: it logs nothing, and the file is
    // written from the values in memory.
    EXPECT_EQ(prefs.LoadFromDefaultXmlFile(), kZKNoErr);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(ReadFileText(user + "Settings/Zonoscribe-Prefs.plist"),
              ReadFileText(kData + "defaults.plist"));
    EXPECT_TRUE(prefs.SetRepositoryDirPath(ZKFilePath("/repository/")));
    // Writes because the setter above marked a change. The new object below proves that the value
    // went through the file.
    EXPECT_EQ(prefs.SaveToDefaultXmlFile(true), kZKNoErr);
    WKPrefs again = Defaults();
    EXPECT_EQ(again.LoadFromDefaultXmlFile(), kZKNoErr);
    EXPECT_EQ(again.Values().Repository_DirPath, ZKFilePath("/repository/"));
    WKLibEnv::InitStandardPaths();
}

// Loading a bad file by its path leaves it where it is. The save that would replace it first puts
// it aside, so no content is lost.
TEST(WKPrefsTest, KeepsAnUnreadableFileAsideBeforeReplacingIt) {
    const std::string golden = ReadFileText(kData + "defaults.plist");
    // A hundred thousand arrays opened and none closed. A reader that called itself for each level
    // could run out of stack, so this has to end in an error status, and in one that differs from
    // the status for broken text.
    std::string nested = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>A</key>";
    for (int i = 0; i < 100000; ++i) nested += "<array>";
    struct Row {
        const char* what;
        std::string content;
        int status;
    };
    // The first row cuts the golden file in half. The second replaces the eight characters of
    // "<string>" by the same tag and two bytes: 0xC3 opens a two-byte sequence and needs a byte
    // from 0x80 to 0xBF next, but 0x28 is "(".
    const Row rows[] = {
        {"truncated", golden.substr(0, golden.size() / 2), kZKErrXmlCantRead},
        {"invalid UTF-8",
         std::string(golden).replace(golden.find("<string>"), 8, "<string>\xC3\x28"),
         kZKErrXmlCantRead},
        {"nested", nested, kZKErrXmlBadStructure},
    };
    for (const Row& row : rows) {
        // A new folder for each row, so the name ending in ".bad" is free each time.
        const TestFolder folder;
        const std::string path = folder.WriteFile("Zonoscribe-Prefs.plist", row.content);
        WKPrefs prefs = Defaults();
        LogCapture log;
        EXPECT_EQ(prefs.LoadFromXmlFile(ZKFilePath(path)), row.status) << row.what;
        // Taking the load's line here empties the capture, so the check after the save sees the
        // save's line alone.
        EXPECT_EQ(log.Take().size(), 1u) << row.what;
        // A failed load changes nothing, not even for entries that could be read before the error.
        EXPECT_TRUE(SameAsDefaults(prefs)) << row.what;

        EXPECT_EQ(prefs.SaveToXmlFile(ZKFilePath(path), false), kZKNoErr) << row.what;
        const std::string bad = folder / "Zonoscribe-Prefs.plist.bad";
        EXPECT_EQ(log.Take(), std::vector<std::string>{"# The unreadable preferences file was "
                                                       "kept as \"" +
                                                       bad + "\".\n"})
            << row.what;
        EXPECT_EQ(ReadFileText(bad), row.content) << row.what;
        // The object still holds the defaults, so the new file equals the golden one.
        EXPECT_EQ(ReadFileText(path), golden) << row.what;

        // The file is good again: later saves replace it.
        EXPECT_EQ(prefs.LoadFromXmlFile(ZKFilePath(path)), kZKNoErr) << row.what;
        // A real change, so the save with true writes. The good load has ended the state in which
        // a save keeps the old file aside: the kept file stays as it was and nothing is logged.
        EXPECT_TRUE(prefs.SetPortAudioOutDeviceName("Out"));
        EXPECT_EQ(prefs.SaveToXmlFile(ZKFilePath(path), true), kZKNoErr) << row.what;
        EXPECT_EQ(ReadFileText(bad), row.content) << row.what;
        EXPECT_TRUE(log.Take().empty()) << row.what;
    }
}

// Each unreadable file is kept under a name of its own: a second never replaces the first.
TEST(WKPrefsTest, KeepsEveryUnreadableFileUnderANameOfItsOwn) {
    const TestFolder folder;
    const std::string path = folder / "Zonoscribe-Prefs.plist";
    const std::string contents[] = {"first <plist", "second <plist", "third <plist"};
    const std::string kept[] = {folder / "Zonoscribe-Prefs.plist.bad",
                                folder / "Zonoscribe-Prefs.plist.bad-2",
                                folder / "Zonoscribe-Prefs.plist.bad-3"};
    // One object goes through all rounds, so each failed load has to prepare the next save anew,
    // after a save that succeeded.
    WKPrefs prefs = Defaults();
    LogCapture log;
    for (size_t i = 0; i < std::size(contents); ++i) {
        folder.WriteFile("Zonoscribe-Prefs.plist", contents[i]);
        // Asks for any error, since the exact status does not matter here.
        EXPECT_NE(prefs.LoadFromXmlFile(ZKFilePath(path)), kZKNoErr) << i;
        // Drops the load's line, to leave the capture empty for the save.
        log.Take();
        EXPECT_EQ(prefs.SaveToXmlFile(ZKFilePath(path), false), kZKNoErr) << i;
        EXPECT_EQ(log.Take(), std::vector<std::string>{"# The unreadable preferences file was "
                                                       "kept as \"" +
                                                       kept[i] + "\".\n"})
            << i;
    }
    for (size_t i = 0; i < std::size(contents); ++i) EXPECT_EQ(ReadFileText(kept[i]), contents[i]);
    // The current file and the three kept ones. A leftover temporary file would make it five.
    EXPECT_EQ(CountFolderEntries(folder.Path()), 4);
}

// An entry in place of a preferences file, made by a test row; a link leads to "target" in the
// folder elsewhere, which only the row writes.
struct PrefsEntry {
    // Names the row in the trace of a failing check.
    const char* what;
    std::function<void(const std::string& path, const std::string& elsewhere)> make;
    // Whether the entry at the path is what make made, and what a link leads to is as it was.
    std::function<bool(const std::string& path, const std::string& elsewhere)> made;
    // What a load of a named path returns. The start from the default path puts the entry aside
    // and reports success instead. kZKErrXmlCantRead also tells the test of named entries that the
    // row made a regular file.
    int status;
    // The words that the log line gives in parentheses.
    std::string reason;
};

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// Shows that nothing was added beside the target, neither a kept file nor a temporary one.
bool TargetAloneIn(const std::string& elsewhere) {
    return Names(elsewhere) == std::vector<std::string>{"target"};
}

std::vector<PrefsEntry> EntriesThatAreNoPreferencesFile() {
    // The checks use symlink_status, which does not follow links, so a link is not taken for the
    // thing it leads to. Opening a FIFO for reading waits for a writer, and none comes here: code
    // that opened one would hang the test.
    return {
        {"FIFO", [](const std::string& path, const std::string&) { mkfifo(path.c_str(), 0600); },
         [](const std::string& path, const std::string&) {
             return fs::is_fifo(fs::symlink_status(path));
         },
         kZKErrFileCantOpen, "not a regular file"},
        {"folder",
         [](const std::string& path, const std::string&) {
             fs::create_directory(path);
             // A file inside shows that the folder is kept with its content, not replaced by an
             // empty one.
             std::ofstream(path + "/inside") << "kept";
         },
         [](const std::string& path, const std::string&) {
             return fs::is_directory(fs::symlink_status(path)) &&
                    ReadFileText(path + "/inside") == "kept";
         },
         kZKErrFileCantOpen, "a folder, not a file"},
        {"link to a FIFO",
         [](const std::string& path, const std::string& elsewhere) {
             mkfifo((elsewhere + "target").c_str(), 0600);
             fs::create_symlink(elsewhere + "target", path);
         },
         [](const std::string& path, const std::string& elsewhere) {
             // Three things have to hold: the link still has its text, its target is still a FIFO,
             // and nothing new lies beside the target.
             return fs::read_symlink(path) == elsewhere + "target" &&
                    fs::is_fifo(fs::symlink_status(elsewhere + "target")) &&
                    TargetAloneIn(elsewhere);
         },
         kZKErrFileCantOpen, "a link to something that is not a regular file"},
        {"link that leads nowhere",
         [](const std::string& path, const std::string& elsewhere) {
             fs::create_symlink(elsewhere + "missing", path);
         },
         [](const std::string& path, const std::string& elsewhere) {
             // Writing through this link would create "missing", so the folder elsewhere has to
             // stay empty.
             return fs::read_symlink(path) == elsewhere + "missing" && Names(elsewhere).empty();
         },
         kZKErrFileCantOpen, "a link that leads nowhere"},
        // Sparse: no byte of it is ever on the disk, and none may be read.
        {"one byte too large",
         [](const std::string& path, const std::string&) {
             std::ofstream(path) << "<plist";
             // Extends the file to one byte over the limit, the smallest size that is refused. The
             // start "<plist" stays in place.
             fs::resize_file(path, WKPrefs::kMaxFileBytes + 1);
         },
         [](const std::string& path, const std::string&) {
             return fs::is_regular_file(fs::symlink_status(path)) &&
                    fs::file_size(path) == WKPrefs::kMaxFileBytes + 1;
         },
         kZKErrXmlCantRead, "larger than " + std::to_string(WKPrefs::kMaxFileBytes) + " bytes"},
    };
}

// The Settings folder's own file: what can't be a preferences file there is neither opened nor
// read. The start keeps the entry itself aside at once, whole and of its kind, says so in one
// line, leaves what a link there leads to as it was, and writes a regular file in its place with
// the values it kept.
TEST(WKPrefsTest, AnEntryThatIsNoPreferencesFileIsKeptAsideUnreadAtOnce) {
    for (const PrefsEntry& row : EntriesThatAreNoPreferencesFile()) {
        SCOPED_TRACE(row.what);
        const TestFolder folder;
        const std::string user = folder.MakeFolder("user");
        const std::string settings = folder.MakeFolder("user/Settings");
        const std::string elsewhere = folder.MakeFolder("elsewhere");
        const std::string path = settings + "Zonoscribe-Prefs.plist";
        const std::string bad = settings + "Zonoscribe-Prefs.plist.bad";
        row.make(path, elsewhere);
        // The check runs on the new entry first, so that its result after the load means
        // something.
        ASSERT_TRUE(row.made(path, elsewhere));
        {
            // The guard ends with this block. The InitStandardPaths call after it then works out
            // the paths without this folder, which the test removes.
            EnvGuard env({{"ZONOSCRIBE_USER_DIR", user.c_str()}});
            WKLibEnv::InitStandardPaths();
            WKPrefs prefs = Defaults();
            // A value that is not a default, set before the load. Finding it in the new file
            // proves that the file was written from the object in memory.
            ASSERT_TRUE(prefs.SetPortAudioOutDeviceName("Kept"));
            LogCapture log;
            // Success, although the entry was refused: the start has recovered and a good file is
            // in place.
            EXPECT_EQ(prefs.LoadFromDefaultXmlFile(), kZKNoErr);
            const std::vector<std::string> lines = log.Take();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("The preferences file \"" + path + "\" can't be read (" +
                                    row.reason + "): it was kept as \"" + bad + "\""),
                      std::string::npos)
                << lines[0];
            EXPECT_EQ(prefs.Values().PortAudio_OutDeviceName, ZKString("Kept"));
        }
        WKLibEnv::InitStandardPaths();
        // The same check, now at the kept name. A rename keeps the entry's kind, which a copy of
        // its content would not.
        EXPECT_TRUE(row.made(bad, elsewhere));
        // Asserted before the text is read, because reading a FIFO left at this path would block.
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_NE(ReadFileText(path).find("<string>Kept</string>"), std::string::npos);
        EXPECT_EQ(Names(settings),
                  (std::vector<std::string>{"Zonoscribe-Prefs.plist", "Zonoscribe-Prefs.plist.bad"}));
    }
}

// A path that a caller names may be anything of the system's, a device among them: what can't be
// a preferences file is refused unread with one line and left where it is, never renamed; a save
// to it replaces only a regular file, itself, and leaves any other entry and what a link leads to
// as they were.
TEST(WKPrefsTest, ANamedEntryThatIsNoPreferencesFileIsLeftWhereItIs) {
    for (const PrefsEntry& row : EntriesThatAreNoPreferencesFile()) {
        SCOPED_TRACE(row.what);
        const TestFolder folder;
        const std::string elsewhere = folder.MakeFolder("elsewhere");
        // A name unlike the standard one, in a folder that is not the Settings folder.
        const std::string path = folder / "named";
        row.make(path, elsewhere);
        ASSERT_TRUE(row.made(path, elsewhere));
        WKPrefs prefs = Defaults();
        ASSERT_TRUE(prefs.SetPortAudioOutDeviceName("Kept"));
        LogCapture log;
        // The same entries as in the test before, but a named path gives the error to the caller
        // and nothing is renamed.
        EXPECT_EQ(prefs.LoadFromXmlFile(ZKFilePath(path)), row.status);
        const std::vector<std::string> lines = log.Take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("The preferences file \"" + path + "\" can't be read (" +
                                row.reason + "): the preferences keep their values"),
                  std::string::npos)
            << lines[0];
        EXPECT_TRUE(row.made(path, elsewhere));
        // No kept file has appeared: the load alone moves nothing.
        EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"elsewhere", "named"}));
        EXPECT_EQ(prefs.Values().PortAudio_OutDeviceName, ZKString("Kept"));
        if (row.status == kZKErrXmlCantRead) {
            // A regular file: its bytes are kept aside by the save, as an unreadable file's are.
            EXPECT_EQ(prefs.SaveToXmlFile(ZKFilePath(path), false), kZKNoErr);
            // The kept file lies in the folder of the named file but takes the standard file's
            // name, not "named.bad".
            EXPECT_TRUE(row.made(folder / "Zonoscribe-Prefs.plist.bad", elsewhere));
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        } else {
            // The save fails too, even with false, and leaves the entry as it was. A caller has to
            // remove such an entry or choose another path.
            EXPECT_EQ(prefs.SaveToXmlFile(ZKFilePath(path), false), kZKErrFileCantOpen);
            EXPECT_TRUE(row.made(path, elsewhere));
            EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"elsewhere", "named"}));
        }
    }
}

// A user may keep the preferences elsewhere and link them into the Settings folder: the start
// reads the file the link leads to, and a save replaces that file and keeps the link.
TEST(WKPrefsTest, ALinkToAPreferencesFileIsReadAndItsFileReplacedByTheSave) {
    const TestFolder folder;
    const std::string user = folder.MakeFolder("user");
    const std::string settings = folder.MakeFolder("user/Settings");
    const std::string elsewhere = folder.MakeFolder("elsewhere");
    const std::string path = settings + "Zonoscribe-Prefs.plist";
    const std::string target = elsewhere + "target";
    // The target is written by the save itself, so it is a complete file that the load accepts.
    WKPrefs written = Defaults();
    ASSERT_TRUE(written.SetPortAudioOutDeviceName("Linked"));
    ASSERT_EQ(written.SaveToXmlFile(ZKFilePath(target), false), kZKNoErr);
    fs::create_symlink(target, path);
    {
        EnvGuard env({{"ZONOSCRIBE_USER_DIR", user.c_str()}});
        WKLibEnv::InitStandardPaths();
        WKPrefs prefs = Defaults();
        LogCapture log;
        EXPECT_EQ(prefs.LoadFromDefaultXmlFile(), kZKNoErr);
        EXPECT_TRUE(log.Take().empty());
        EXPECT_EQ(prefs.Values().PortAudio_OutDeviceName, ZKString("Linked"));
        ASSERT_TRUE(prefs.SetPortAudioOutDeviceName("Saved"));
        // The path given is the link. Renaming a new file onto it would replace the link and leave
        // the old values in the target.
        EXPECT_EQ(prefs.SaveToXmlFile(ZKFilePath(path), false), kZKNoErr);
    }
    WKLibEnv::InitStandardPaths();
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path)));
    EXPECT_EQ(fs::read_symlink(path), target);
    EXPECT_NE(ReadFileText(target).find("<string>Saved</string>"), std::string::npos);
    // Neither folder has gained an entry: there is no kept file, since the old one was readable,
    // and no temporary file was left behind.
    EXPECT_EQ(Names(settings), std::vector<std::string>{"Zonoscribe-Prefs.plist"});
    EXPECT_EQ(Names(elsewhere), std::vector<std::string>{"target"});
}

// A save that cannot finish must not have begun to overwrite the old file.
TEST(WKPrefsTest, AFailedSaveLeavesTheOldFile) {
    const TestFolder folder;
    const std::string old = ReadFileText(kData + "keep-mode.plist");
    const std::string path = folder.WriteFile("prefs.plist", old);
    WKPrefs prefs = Defaults();
    // The limit is far below the size of the saved preferences, so the write fails partway, as on
    // a full disk. The status is checked inside the call, and the bool result is handed out.
    EXPECT_TRUE(RunWithFileSizeLimit(64, [&] {
        LogCapture log;
        return prefs.SaveToXmlFile(ZKFilePath(path), false) == kZKErrXmlCantWrite;
    }));
    EXPECT_EQ(ReadFileText(path), old);
}

TEST(WKPrefsTest, SettersReportAndMarkOnlyChanges) {
    WKPrefs prefs = Defaults();
    // Works on copies of the embedded preferences: a change reaches the object when the copy is
    // handed to a setter.
    WKDocPrefs docPrefs = prefs.DefaultDocPrefs();
    docPrefs.Spectro_WindSizeL2 = 12;
    ZKScoxpPrefs exportPrefs = prefs.DefaultExportPrefs();
    ZKDictionary exportKeys;
    exportKeys.SetValue("ImageType", ZKValueSetasZKString("Tiff"));
    // Only the image type is in the dictionary. The other export values keep what they were copied
    // with.
    exportPrefs.ReadFromDictionary(exportKeys);
    ZKFilePathArray paths;
    paths.push_back(ZKFilePath("/libraries/"));
    struct Row {
        const char* what;
        std::function<bool()> set;
    };
    // Each call sets the same value again, so the first is a change and the second is not.
    const Row rows[] = {
        {"paths", [&] { return prefs.SetRubricLibPaths(paths); }},
        {"repository", [&] { return prefs.SetRepositoryDirPath(ZKFilePath("/r/")); }},
        {"doc prefs", [&] { return prefs.SetDefaultDocPrefs(docPrefs); }},
        {"export prefs", [&] { return prefs.SetDefaultExportPrefs(exportPrefs); }},
        {"device", [&] { return prefs.SetPortAudioOutDeviceName("Device"); }},
        {"verbose level", [&] { return prefs.SetInternalVerboseLevel(12); }},
    };
    for (const Row& row : rows) {
        const ZKStampVers stamp = prefs.ChangeStamp();
        EXPECT_TRUE(row.set()) << row.what;
        EXPECT_TRUE(prefs.IsModified()) << row.what;
        // Exactly one step for a change and none for a repeat, so code that remembers the stamp
        // can tell whether anything changed.
        EXPECT_EQ(prefs.ChangeStamp(), stamp + 1) << row.what;
        EXPECT_FALSE(row.set()) << row.what;
        EXPECT_EQ(prefs.ChangeStamp(), stamp + 1) << row.what;
    }
    EXPECT_EQ(prefs.RubricLibPaths(), paths);
    EXPECT_EQ(prefs.DefaultDocPrefs().Spectro_WindSizeL2, 12u);
    // The document preferences kept here belong to no owner.
    EXPECT_EQ(prefs.DefaultDocPrefs().Owner(), nullptr);
    EXPECT_EQ(prefs.DefaultExportPrefs().ImageType().Name(), ZKString("Tiff"));
    // 12 is clamped to 9. The setter has to compare after clamping: the repeated 12 becomes 9,
    // equals the stored 9 and reports no change.
    EXPECT_EQ(prefs.Values().Internal_VerboseLevel, 9u);
}

// Gives the source a change in each part that a copy has to carry: member table, transient member,
// library paths, document and export preferences.
TEST(WKPrefsTest, CopiesCarryEverything) {
    ZKDictionary stored;
    ASSERT_EQ(stored.LoadFromXmlFile(ZKFilePath(kData + "defaults.plist"), true, nullptr),
              kZKNoErr);
    stored.SetValue("Default.ExportPrefs.ImageType", ZKValueSetasZKString("Png"));
    stored.SetValue("Default.DocPrefs.Comments.CommentTitle", ZKValueSetasZKString("T"));
    stored.SetValue("Internal.AppUseConsole", ZKValueSetasBool(true));
    WKPrefs source;
    source.ReadFromDictionary(stored);
    // This member is not stored in the file, so a copy that went through a dictionary would lose
    // it.
    source.SetupFromParametersString("Player_SpeedMax=8");
    ZKFilePathArray paths;
    paths.push_back(ZKFilePath("/libraries/"));
    source.SetRubricLibPaths(paths);

    const WKPrefs defaults = Defaults();
    // Makes sure that the source differs from the defaults in each part. Without that, a copy that
    // missed a part could still compare equal.
    ASSERT_FALSE(source.AreEqualMemberValues(defaults));
    ASSERT_FALSE(source.DefaultDocPrefs().IsEqual(defaults.DefaultDocPrefs()));
    ASSERT_FALSE(source.DefaultExportPrefs().IsEqual(defaults.DefaultExportPrefs()));

    const WKPrefs constructed(source);
    WKPrefs assigned = Defaults();
    assigned = source;
    // The cast gives both list items the same pointer type, which the braced list needs.
    for (const WKPrefs* copy : {&constructed, static_cast<const WKPrefs*>(&assigned)}) {
        EXPECT_TRUE(copy->AreEqualMemberValues(source));
        EXPECT_EQ(copy->Values().Player_SpeedMax, 8.0);
        EXPECT_TRUE(copy->IsModified());
        EXPECT_EQ(copy->ChangeStamp(), source.ChangeStamp());
        EXPECT_EQ(copy->RubricLibPaths(), paths);
        EXPECT_TRUE(copy->DefaultDocPrefs().IsEqual(source.DefaultDocPrefs()));
        EXPECT_TRUE(copy->DefaultExportPrefs().IsEqual(source.DefaultExportPrefs()));
        ZKDictionary written;
        copy->WriteToDictionary(&written);
        ZKDictionary fromSource;
        source.WriteToDictionary(&fromSource);
        // Compares the written form too, which covers the embedded preferences together with the
        // members.
        EXPECT_TRUE(written.IsEqual(fromSource));
    }
}

TEST(WKPrefsTest, LogsItsMembersUnderTheProductsName) {
    const WKPrefs prefs = Defaults();
    LogCapture log;
    prefs.LogInfoPrefs();
    const std::vector<std::string> lines = log.Take();
    // Two lines more than members: the heading at the front and an empty line at the end.
    ASSERT_EQ(lines.size(), prefs.MemberCount() + 2);
    EXPECT_EQ(lines.front(), "Zonoscribe Prefs:\n");
    EXPECT_EQ(lines[1], "Internal_VerboseLevel                UInt         1\n");
    EXPECT_EQ(lines.back(), "\n");
}

TEST(WKPrefsTest, GivesTheKeepDurationOfEachMode) {
    // The index is the keep mode: nothing, two hours, two days (48), a week (7 * 24 = 168), thirty
    // days (30 * 24 = 720), and -1 for the last, which is no number of hours.
    const int hours[] = {0, 2, 48, 168, 720, -1};
    for (unsigned int mode = 0; mode < std::size(hours); ++mode) {
        WKPrefs prefs = Defaults();
        // The temporary string lives until the end of the whole statement, so its c_str() is valid
        // during the call.
        prefs.SetupFromParametersString(ZKString().Assignf("Repository_KeepMode=%u", mode).c_str());
        EXPECT_EQ(prefs.GetRepositoryKeepDurationInHours(), hours[mode]) << mode;
    }
}

}  // namespace

namespace {

// The sound engine reads its provider, player and engine values from its own record, which the
// application's preferences fill on every change; a working copy of the preferences leaves it
// alone.
TEST(WKPrefsTest, TheSharedPreferencesHandTheSoundValuesToTheSoundEngine) {
    // The shared object is put back at the end, so that later tests find the values they would
    // find without this test.
    const WKPrefs saved = WKPrefs::sShared;
    WKPrefs::sShared.SetupDefaults();
    const WKPrefs defaults = WKPrefs::sShared;
    // Inside a group the keys lack the group's name: "ReadBlockSizeMB" in "Provider" is the member
    // "Provider.ReadBlockSizeMB".
    ZKDictionary provider;
    provider.SetValue("SimultaneousLoad", ZKValueSetasUInt(0));
    provider.SetValue("ReadBlockSizeMB", ZKValueSetasUInt(16));
    provider.SetValue("UseMemoryMapping", ZKValueSetasBool(false));
    ZKDictionary engine;
    engine.SetValue("BornFadeDuration", ZKValueSetasFloat64(0.002));
    engine.SetValue("ZoneFadeDuration", ZKValueSetasFloat64(0.008));
    ZKDictionary file;
    file.SetValue("Provider", ZKValueSetasZKDictionary(provider));
    file.SetValue("Engine", ZKValueSetasZKDictionary(engine));

    // Reads the same values as the shared object does below, yet the sound engine's record has to
    // stay at the defaults.
    WKPrefs copy;
    ASSERT_EQ(copy.ReadFromDictionary(file), 0);
    EXPECT_EQ(WKSoundSettings::sShared.ReadBlockSizeMB(),
              defaults.Values().Provider_ReadBlockSizeMB);

    ASSERT_EQ(WKPrefs::sShared.ReadFromDictionary(file), 0);
    EXPECT_EQ(WKSoundSettings::sShared.SimultaneousLoad(), 1u);  // clamped before handing over
    EXPECT_EQ(WKSoundSettings::sShared.ReadBlockSizeMB(), 16u);
    EXPECT_FALSE(WKSoundSettings::sShared.UseMemoryMapping());
    // The player's scrubbing members are never in the file.
    WKPrefs::sShared.SetupFromParametersString("Player_ScratchAlgoMode=2");
    WKPrefs::sShared.SetupFromParametersString("Player_ScratchAutoStopDelay=0.5");
    EXPECT_EQ(WKSoundSettings::sShared.ScratchAlgoMode(), 2u);
    EXPECT_EQ(WKSoundSettings::sShared.ScratchAutoStopDelay(), 0.1);  // clamped
    // Not set by anything above: a hand-over passes the untouched members on with their current
    // values.
    EXPECT_EQ(WKSoundSettings::sShared.ScratchSmoothness(), 0.8);
    // Read from the dictionary before the two parameter texts: their hand-overs did not put the
    // engine group back.
    EXPECT_EQ(WKSoundSettings::sShared.BornFadeDuration(), 0.002);
    EXPECT_EQ(WKSoundSettings::sShared.ZoneFadeDuration(), 0.008);

    // Assignment to the shared object is a change as well, so the sound engine's record follows
    // back to the defaults.
    WKPrefs::sShared = defaults;
    EXPECT_EQ(WKSoundSettings::sShared.ReadBlockSizeMB(),
              defaults.Values().Provider_ReadBlockSizeMB);
    EXPECT_TRUE(WKSoundSettings::sShared.UseMemoryMapping());
    EXPECT_EQ(WKSoundSettings::sShared.ScratchAlgoMode(), 1u);
    EXPECT_EQ(WKSoundSettings::sShared.BornFadeDuration(), 0.005);
    WKPrefs::sShared = saved;
}

}  // namespace

namespace {

// Stands for any member in an aggregate initialiser, so that the members of a group can be counted.
struct AnyMember {
    // Converts to whatever type the member at its place has. It is used in a requires expression,
    // which is checked but not run.
    template <class T>
    operator T() const {
        return T{};
    }
};

// Tries the group with one more item each time. An aggregate refuses more initialisers than it has
// members, so the first count that fails is one too many: for a group of four, one to four items
// compile, five do not, and the result is 4. The group has to stay a plain aggregate: a
// constructor would change what is counted, and an array member would count once for each element.
template <class Group, class... Members>
constexpr std::size_t MemberCount() {
    if constexpr (requires { Group{Members{}..., AnyMember{}}; }) {
        return MemberCount<Group, Members..., AnyMember>();
    } else {
        return sizeof...(Members);
    }
}

// Ties each row to the group whose members it helps to count.
enum class SoundGroup { kProvider, kPlayer, kEngine };

// One member of the sound engine's groups: the preference that sets it, a value other than its
// default, and where the sound engine reads it.
struct HandOverRow {
    SoundGroup group;
    const char* preference;
    // The text as it stands after "=" in a parameter text.
    const char* value;
    bool stored;  // in the preferences file; a transient member only comes from a parameter text
    // The number that value must become in the sound engine. Switches are compared as 0 and 1.
    double expected;
    std::function<double(const WKSoundSettings&)> read;
};

// Each macro makes a reader for one member of its group. The conversion to double lets switches,
// counts and durations share one column.
#define ZONO_PROVIDER(member) \
    [](const WKSoundSettings& s) { return double(s.GetProvider().member); }
#define ZONO_PLAYER(member) [](const WKSoundSettings& s) { return double(s.GetPlayer().member); }
#define ZONO_ENGINE(member) [](const WKSoundSettings& s) { return double(s.GetEngine().member); }

// Each value differs from the sound engine's default and lies within the member's range, since a
// clamped value would not match the expected one. The switches are set to 0 because they are on by
// default. A new member of a group needs a row here with the right stored flag, which decides
// whether it travels through the file or through a parameter text.
const HandOverRow kHandOverRows[] = {
    {SoundGroup::kProvider, "Provider_PreferSysReader", "0", true, 0,
     ZONO_PROVIDER(preferSysReader)},
    {SoundGroup::kProvider, "Provider_UseMemoryMapping", "0", true, 0,
     ZONO_PROVIDER(useMemoryMapping)},
    {SoundGroup::kProvider, "Provider_SimultaneousLoad", "5", true, 5,
     ZONO_PROVIDER(simultaneousLoad)},
    {SoundGroup::kProvider, "Provider_SoundMaxSizeMB", "1000", true, 1000,
     ZONO_PROVIDER(soundMaxSizeMB)},
    {SoundGroup::kProvider, "Provider_ReadBlockSizeMB", "4", true, 4,
     ZONO_PROVIDER(readBlockSizeMB)},
    {SoundGroup::kPlayer, "Player_ScratchAlgoMode", "2", false, 2, ZONO_PLAYER(scratchAlgoMode)},
    {SoundGroup::kPlayer, "Player_ScratchSmoothness", "0.5", false, 0.5,
     ZONO_PLAYER(scratchSmoothness)},
    {SoundGroup::kPlayer, "Player_ScratchAutoStopDelay", "0.02", false, 0.02,
     ZONO_PLAYER(scratchAutoStopDelay)},
    {SoundGroup::kPlayer, "Player_DefaultLoopMode", "1", true, 1, ZONO_PLAYER(defaultLoopMode)},
    {SoundGroup::kPlayer, "Player_MinSelDuration", "0.005", true, 0.005,
     ZONO_PLAYER(minSelDuration)},
    {SoundGroup::kPlayer, "Player_VolumeMin", "-30", false, -30, ZONO_PLAYER(volumeMin)},
    {SoundGroup::kPlayer, "Player_VolumeMax", "20", false, 20, ZONO_PLAYER(volumeMax)},
    {SoundGroup::kPlayer, "Player_SpeedMax", "8", false, 8, ZONO_PLAYER(speedMax)},
    {SoundGroup::kPlayer, "Player_RwdFwdSpeed", "20", false, 20, ZONO_PLAYER(rwdFwdSpeed)},
    {SoundGroup::kPlayer, "Player_RwdFwdGainAttenuation", "0.25", false, 0.25,
     ZONO_PLAYER(rwdFwdGainAttenuation)},
    {SoundGroup::kPlayer, "Player_ScratchEnabled", "0", true, 0, ZONO_PLAYER(scratchEnabled)},
    {SoundGroup::kEngine, "Engine_BornFadeDuration", "0.002", true, 0.002,
     ZONO_ENGINE(bornFadeDuration)},
    {SoundGroup::kEngine, "Engine_ZoneFadeDuration", "0.003", true, 0.003,
     ZONO_ENGINE(zoneFadeDuration)},
    {SoundGroup::kEngine, "Engine_SpanFadeDuration", "0.004", true, 0.004,
     ZONO_ENGINE(spanFadeDuration)},
    {SoundGroup::kEngine, "Engine_ResamplingQuality", "1", true, 1, ZONO_ENGINE(resamplingQuality)},
};

#undef ZONO_PROVIDER
#undef ZONO_PLAYER
#undef ZONO_ENGINE

std::size_t RowsOf(SoundGroup group) {
    // The count is signed, while MemberCount gives an unsigned size. The cast lets the two be
    // compared without mixing signs.
    return static_cast<std::size_t>(
        std::count_if(std::begin(kHandOverRows), std::end(kHandOverRows),
                      [&](const HandOverRow& row) { return row.group == group; }));
}

// Joins the rows of one kind into a single parameter text. For stored rows it begins
// "Provider_PreferSysReader=0;Provider_UseMemoryMapping=0;".
std::string ParametersText(bool stored) {
    std::string text;
    for (const HandOverRow& row : kHandOverRows) {
        if (row.stored != stored) continue;
        text += std::string(row.preference) + "=" + row.value + ";";
    }
    return text;
}

// Every row's value, and the engine's RealTime switch as given.
void ExpectHandedOver(bool realTime, const char* context) {
    // Expects rather than asserts, so that one run names each member that did not arrive.
    for (const HandOverRow& row : kHandOverRows) {
        EXPECT_EQ(row.read(WKSoundSettings::sShared), row.expected)
            << row.preference << ", " << context;
    }
    EXPECT_EQ(WKSoundSettings::sShared.RealTime(), realTime) << "RealTime, " << context;
}

// The engine's switches handed over with the preferences, as the engine's start installs it, and
// everything put back at the end.
class SoundHandOverTest : public ::testing::Test {
protected:
    // From here on a change of the global switches calls the hand-over function, which passes them
    // on together with the shared preferences.
    void SetUp() override { WKLibBasicOptions::SetHandOver(&WKPrefs::HandOverSharedToSound); }
    // The order matters: the switches and the preferences are put back while the hand-over is
    // still installed, so the sound engine's record follows them. If it were removed first,
    // RealTime would stay as the test left it.
    void TearDown() override {
        gWKLib.SetupForCompleteApplication();
        WKPrefs::sShared = fSaved;
        WKLibBasicOptions::SetHandOver(nullptr);
    }

private:
    // Copied when the fixture object is made, before SetUp, and anew for each test.
    const WKPrefs fSaved = WKPrefs::sShared;
};

// Every member of a group the sound engine reads has a row: a member added to a group without a
// row here, and without a hand-over, fails the count.
TEST(WKPrefsTest, TheHandOverTableCoversEveryMemberOfTheSoundGroups) {
    // The groups have 5, 11 and 4 rows.
    EXPECT_EQ(RowsOf(SoundGroup::kProvider), MemberCount<WKSoundSettings::Provider>());
    EXPECT_EQ(RowsOf(SoundGroup::kPlayer), MemberCount<WKSoundSettings::Player>());
    EXPECT_EQ(RowsOf(SoundGroup::kEngine), MemberCount<WKSoundSettings::Engine>());
    for (const HandOverRow& row : kHandOverRows) {
        const WKSoundSettings defaults;
        // A row that expected the default would pass even if its member were not handed over at
        // all.
        EXPECT_NE(row.read(defaults), row.expected) << row.preference << " keeps its default";
    }
}

// Follows the values on their whole way: parameter text, file, shared preferences, sound engine.
// Changes that concern none of them come next, to show that each later hand-over passes the full
// set on again.
TEST_F(SoundHandOverTest, EveryMemberTheSoundEngineReadsIsHandedOverAndStaysSo) {
    const TestFolder folder;
    const ZKFilePath path(folder / "prefs.plist");
    {
        // A local object, so that writing the file does not touch the sound engine's record.
        WKPrefs file = Defaults();
        ASSERT_EQ(file.SetupFromParametersString(ParametersText(true).c_str()), 0);
        // Needs false: a parameter text does not mark the preferences as modified, so a save with
        // true would write nothing.
        ASSERT_EQ(file.SaveToXmlFile(path, false), kZKNoErr);
    }
    // The switch off (the program runs with it on, which is also the sound engine's default).
    ASSERT_EQ(gWKLib.SetupFromParametersString("RealTime=0"), 0);
    EXPECT_FALSE(WKSoundSettings::sShared.RealTime()) << "the switch's own change";
    // Starts from the defaults, so that each expected value has to come from the file or from the
    // parameter text below.
    WKPrefs::sShared.SetupDefaults();
    ASSERT_EQ(WKPrefs::sShared.LoadFromXmlFile(path), kZKNoErr);
    // Sets the members that the file does not hold. Doing this after the load shows that the
    // second hand-over keeps what the first one brought.
    ASSERT_EQ(WKPrefs::sShared.SetupFromParametersString(ParametersText(false).c_str()), 0);
    ExpectHandedOver(false, "loaded");

    // An unrelated change hands the groups over again: nothing falls back to its default.
    EXPECT_TRUE(WKPrefs::sShared.SetPortAudioOutDeviceName("Other"));
    ExpectHandedOver(false, "after an unrelated change");
    // The verbose level lies outside the three groups and has its own place in the sound engine's
    // record, so it is checked apart from the rows.
    EXPECT_TRUE(WKPrefs::sShared.SetInternalVerboseLevel(3));
    EXPECT_EQ(WKSoundSettings::sShared.VerboseLevel(), 3u);
    ExpectHandedOver(false, "after the verbose level");

    // The switches' change hands the preferences' members over with it, unchanged.
    EXPECT_EQ(gWKLib.SetupForCompleteApplication(), 0);
    ExpectHandedOver(true, "after the switches");
    // The reset turns RealTime off and hands that over at once. The preferences' values stay,
    // since they are not part of the switches.
    gWKLib.Reset();
    ExpectHandedOver(false, "after the switches' reset");
    // A local set of switches is no one's: the sound engine keeps the global one's.
    WKLibBasicOptions local;
    // This would turn RealTime on if it reached the sound engine. The global switches are off from
    // the reset above, so the two cases can be told apart.
    EXPECT_EQ(local.SetupForCompleteApplication(), 0);
    ExpectHandedOver(false, "after a local set of switches");
}

}  // namespace
