/*
 * Runs the kernel's folder walk, path lookups and file operations against real files, folders,
 * links and FIFOs, and compares the results with expected paths, flags and log lines. Tests that
 * need files build their tree under a local TestFolder, so they share no entries. EnvGuard sets
 * the environment variables that the lookups read, and has to be in place before the lookup is
 * called. LogCapture collects the log lines, and Take() hands them over and empties it, so a
 * second Take() shows what was logged since the first. Where permission bits matter,
 * UnprivilegedScope comes after the tree and its modes are set up.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "LogCapture.h"
#include "kernel/files/ZKDirectoryParser.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/linux/ZKFileUtilsLinux.h"
#include "kernel/system/ZKStatus.h"

namespace fs = std::filesystem;

namespace {

// The paths a parser found, relative to the folder, sorted.
std::vector<std::string> Found(const ZKDirectoryParser& parser, const TestFolder& folder) {
    // Turns the parser's result into plain strings that tests can compare with a literal list. The
    // folder's path ends in a slash, so what remains after cutting it is a relative name such as
    // "sub/c.zkl".
    std::vector<std::string> names;
    for (const ZKFilePath& path : parser.FoundFilePaths()) {
        std::string text = path.String().str();
        // Searching backwards from position 0 can match at the very start and nowhere else, which
        // makes this a prefix test. A path outside the folder keeps its full text and so shows up
        // as a mismatch.
        if (text.rfind(folder.Path(), 0) == 0) text.erase(0, folder.Path().size());
        names.push_back(text);
    }
    // The order in which a folder lists its entries is unspecified, so without sorting the
    // comparisons would depend on the file system.
    std::sort(names.begin(), names.end());
    return names;
}

// The walk's example tree, with links that must not be followed.
void MakeLibraryTree(const TestFolder& folder) {
    folder.WriteFile("a.zkl", "a");
    folder.WriteFile(".hidden.zkl", "h");
    folder.WriteFile("b.txt", "b");
    // A .zkl file inside a bundle: a walk that went into bundles as if they were plain folders
    // would report it.
    folder.WriteFile("X.bundle/Contents/inner.zkl", "x");
    folder.WriteFile("sub/c.zkl", "c");
    // Following this link would report c.zkl a second time, as "loop/c.zkl".
    fs::create_directory_symlink(folder / "sub", folder / "loop");
    fs::create_symlink(folder / "a.zkl", folder / "link.zkl");
    // This link leads back to the top folder, so a walk that followed it would go round in
    // circles.
    fs::create_directory_symlink(folder.Path(), folder / "sub/up");
    // Has the bundle extension but is a link to one, which makes it the entry that tells reporting
    // a link apart from following it.
    fs::create_directory_symlink(folder / "X.bundle", folder / "sub/L.bundle");
}

// A link named as a bundle is reported, not followed, so that the bundle loader can say why it
// refuses it.
TEST(DirectoryParser, FindsFilesAndBundlesButNoHiddenOrLinkedEntries) {
    // The same tree is searched three ways: by extension for files, by extension for bundles, and
    // by the start of the name.
    TestFolder folder;
    MakeLibraryTree(folder);
    ZKDirectoryParserForFilesWithExtension libraries("zkl");
    EXPECT_EQ(libraries.GrabFilePaths(ZKFilePath(folder.Path()), true), kZKNoErr);
    // Five names are left out for different reasons: ".hidden.zkl" is hidden, "b.txt" has another
    // extension, "inner.zkl" lies inside a bundle, "link.zkl" is a link, and the linked folders
    // would only repeat what is listed.
    EXPECT_EQ(Found(libraries, folder), (std::vector<std::string>{"a.zkl", "sub/c.zkl"}));

    // The extension is given in capitals while the entries use lower case, so the match must
    // ignore case.
    ZKDirectoryParserForFilesWithExtension bundles("BUNDLE");
    EXPECT_EQ(bundles.GrabFilePaths(ZKFilePath(folder.Path()), true), kZKNoErr);
    EXPECT_EQ(Found(bundles, folder), (std::vector<std::string>{"X.bundle", "sub/L.bundle"}));

    // This walk passes false and so stays in the top folder. Of the entries there, "a.zkl" alone
    // starts with "a".
    ZKDirectoryParserForFilesNameStartingWith startingWithA("a");
    EXPECT_EQ(startingWithA.GrabFilePaths(ZKFilePath(folder.Path()), false), kZKNoErr);
    EXPECT_EQ(Found(startingWithA, folder), (std::vector<std::string>{"a.zkl"}));
}

// One folder that cannot be opened costs a warning but neither the result code nor the files of
// its neighbours.
TEST(DirectoryParser, SkipsAnUnreadableSubFolderAndGoesOn) {
    TestFolder folder;
    std::vector<std::string> expected;
    // Sixteen readable folders, "a/a.zkl" to "p/p.zkl", make it likely that some are listed after
    // the locked one.
    for (char c = 'a'; c <= 'p'; ++c) {
        const std::string name = std::string(1, c) + "/" + c + ".zkl";
        folder.WriteFile(name, "x");
        expected.push_back(name);
    }
    folder.WriteFile("locked/hidden.zkl", "x");
    // Mode 0 takes away reading and searching, so opening the folder fails for an ordinary user.
    // It has to be set after the file inside has been written.
    ASSERT_EQ(chmod((folder / "locked").c_str(), 0), 0);
    // The walk must meet files after the folder it cannot open.
    std::string last;
    // Listing the folder here shows which entry comes last. If that is "locked", nothing would
    // prove that the walk goes on, so another folder is added.
    for (const auto& entry : fs::directory_iterator(folder.Path())) last = entry.path().filename();
    if (last == "locked") {
        folder.WriteFile("z/z.zkl", "x");
        expected.push_back("z/z.zkl");
    }
    // The superuser can open a folder whatever its mode, so the failure would not occur without
    // giving up those rights. Where that is impossible, the test is skipped instead of failing.
    UnprivilegedScope unprivileged;
    if (unprivileged.Failed()) GTEST_SKIP() << "cannot drop privileges";
    LogCapture log;
    ZKDirectoryParserForFilesWithExtension parser("zkl");
    EXPECT_EQ(parser.GrabFilePaths(ZKFilePath(folder.Path()), true), kZKNoErr);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Found(parser, folder), expected);
    const std::vector<std::string> lines = log.Take();
    // Exactly one line is expected: the locked folder is reported once, and its sixteen or
    // seventeen neighbours cause no message.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Warning 897"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(folder.Path() + "locked/"), std::string::npos) << lines[0];
}

// Names on disk are UTF-8 while the parser's paths are Mac Roman, so a name must be converted
// before it can be reported. One that has no Mac Roman form is left out with a warning, and the
// walk still succeeds.
TEST(DirectoryParser, SkipsNamesThatMacRomanCannotHold) {
    TestFolder folder;
    folder.WriteFile("\xC3\xA9t\xC3\xA9.zkl", "x");         // été: held in Mac Roman
    folder.WriteFile("\xE6\x97\xA5\xE6\x9C\xAC.zkl", "x");  // 日本: not held
    LogCapture log;
    ZKDirectoryParserForFilesWithExtension parser("zkl");
    EXPECT_EQ(parser.GrabFilePaths(ZKFilePath(folder.Path()), true), kZKNoErr);
    // The letter é is the two bytes C3 A9 in UTF-8 and the single byte 8E in Mac Roman, so the
    // seven-byte name stem on disk shrinks to three bytes plus the extension...
    EXPECT_EQ(Found(parser, folder), (std::vector<std::string>{"\x8Et\x8E.zkl"}));
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Warning 898"), std::string::npos) << lines[0];
}

// The same missing folder is tried through the plain walk, which returns the error silently, and
// through the parser, which also logs it. The last part covers lists of folders.
TEST(DirectoryParser, ReportsMissingFolders) {
    TestFolder folder;
    folder.WriteFile("there/x.zkl", "x");
    const ZKFilePath there(folder / "there/"), missing(folder / "missing/");
    LogCapture log;
    EXPECT_EQ(ZKFileUtils::ParseDirectory(
                  missing, true, [](const ZKFilePath&, void*) { return true; }, nullptr),
              kZKErrDirNotFound);
    EXPECT_TRUE(log.Take().empty());

    ZKDirectoryParserForFilesWithExtension parser("zkl");
    EXPECT_EQ(parser.GrabFilePaths(missing, true), kZKErrDirNotFound);
    std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "# ZKLib Error -897: Can't find the directory \"" + missing.String().str() + "\".\n");

    // The starting value 99 is none of the expected results, so a call that left the count
    // untouched would be noticed.
    unsigned int count = 99;
    // The count is the number of folders that could not be walked. With one missing and one
    // present it is 1, and the single success is enough for the call as a whole to succeed.
    EXPECT_EQ(parser.GrabFilePaths(ZKFilePathArray{missing, there}, true, &count), kZKNoErr);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(Found(parser, folder), (std::vector<std::string>{"there/x.zkl"}));
    // With no folder left to walk the call fails, and the count of 2 shows that the same path
    // listed twice is counted twice.
    EXPECT_EQ(parser.GrabFilePaths(ZKFilePathArray{missing, missing}, true, &count),
              kZKErrDirNotFound);
    EXPECT_EQ(count, 2u);
    // The path found by the call before must be gone: a new search starts from an empty result
    // even when it fails.
    EXPECT_TRUE(parser.FoundFilePaths().empty());
    // Throws away the messages of the two list searches, so that the check below sees just what
    // the empty list logs.
    log.Take();
    // An empty list yields the same error as a list of missing folders, but there is no folder to
    // name and so no log line.
    EXPECT_EQ(parser.GrabFilePaths(ZKFilePathArray{}, true, &count), kZKErrDirNotFound);
    EXPECT_TRUE(log.Take().empty());
}

// The callback's return value steers the walk: true goes on, false ends it. Ending it early is not
// an error, so the result is still kZKNoErr.
TEST(DirectoryParser, StopsWhenTheCallbackSaysSo) {
    TestFolder folder;
    for (const char* name : {"1", "2", "3", "s/4"}) folder.WriteFile(name, "x");
    // The callback returns true on its first call, as 1 < 2, and false on its second, as 2 < 2
    // fails. Two of the four files are therefore visited, and a stop that did not take effect
    // would give a higher number.
    int calls = 0;
    EXPECT_EQ(
        ZKFileUtils::ParseDirectory(
            ZKFilePath(folder.Path()), true,
            [](const ZKFilePath&, void* data) { return ++*static_cast<int*>(data) < 2; }, &calls),
        kZKNoErr);
    EXPECT_EQ(calls, 2);
}

// The path "d" reads like a file name, yet it must be walked as a folder, and the slash must be
// put in when the names are joined: "d/x.zkl", not "dx.zkl".
TEST(DirectoryParser, WalksAFolderGivenWithoutTrailingSlash) {
    TestFolder folder;
    folder.WriteFile("d/x.zkl", "x");
    ZKDirectoryParserForFilesWithExtension parser("zkl");
    EXPECT_EQ(parser.GrabFilePaths(ZKFilePath(folder / "d"), true), kZKNoErr);
    EXPECT_EQ(Found(parser, folder), (std::vector<std::string>{"d/x.zkl"}));
}

// ParseUserDirs works on text handed to it, so the syntax can be tested with no file and with "/h"
// as the home folder.
TEST(FileUtils, ParsesUserDirsEntries) {
    struct Case {
        const char* content;
        const char* key;
        bool found;
        const char* path;
    };
    // A value counts if it is quoted, closed and either absolute or begins with $HOME as a whole
    // word, so "$HOMEX/a" is refused. Backslash escapes are resolved: a\"b\\c becomes a"b\c. Of
    // several lines for one key the last valid one wins: "/second" replaces "/first", and the
    // relative "bad" after it changes nothing.
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "DOCUMENTS", true, "/h/Docs"},
        {"# c\n  XDG_DOCUMENTS_DIR = \"/abs/d\"  # tail\n", "DOCUMENTS", true, "/abs/d"},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"", "DOCUMENTS", true, "/h"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\\\\c\"", "DOCUMENTS", true, "/h/a\"b\\c"},
        {"XDG_DOCUMENTS_DIR=\"$HOMEX/a\"", "DOCUMENTS", false, ""},
        {"XDG_DOCUMENTS_DIR=\"rel/a\"", "DOCUMENTS", false, ""},
        {"XDG_DOCUMENTS_DIR=\"/unterminated", "DOCUMENTS", false, ""},
        {"XDG_DOCUMENTS_DIR=/unquoted", "DOCUMENTS", false, ""},
        {"XDG_DOCUMENTS_DIRX=\"/x\"", "DOCUMENTS", false, ""},
        {"#XDG_DOCUMENTS_DIR=\"/x\"", "DOCUMENTS", false, ""},
        {"XDG_MUSIC_DIR=\"/m\"", "DOCUMENTS", false, ""},
        {"XDG_DOCUMENTS_DIR=\"/first\"\nXDG_DOCUMENTS_DIR=\"/second\"\nXDG_DOCUMENTS_DIR=\"bad\"",
         "DOCUMENTS", true, "/second"},
        {"", "DOCUMENTS", false, ""},
    };
    for (const Case& c : cases) {
        std::string path;
        EXPECT_EQ(ZKFileUtilsLinux::ParseUserDirs(c.content, c.key, "/h", &path), c.found)
            << c.content;
        // The path is compared only after a success, so these cases leave open what it holds when
        // no entry is found.
        if (c.found) {
            EXPECT_EQ(path, c.path) << c.content;
        }
    }
}

// Covers folders named in user-dirs.dirs, folders missing from it, and the base folders that come
// from environment variables.
TEST(FileUtils, StandardUserFoldersFollowXdg) {
    TestFolder folder;
    // MakeFolder returns its path with a trailing slash, which is why the expected values below
    // append names directly to home.
    const std::string home = folder.MakeFolder("home"), config = folder.MakeFolder("conf");
    folder.WriteFile("conf/user-dirs.dirs",
                     "# written by xdg-user-dirs-update\n"
                     "XDG_DESKTOP_DIR=\"/elsewhere/Bureau\"\n"
                     "XDG_DOCUMENTS_DIR=\"$HOME/Papers/Mine\"\n"
                     "XDG_VIDEOS_DIR=\"$HOME/Films\"\n");
    // The null entries stand for variables that are not set, so the data and cache folders must
    // come from the defaults below the home folder.
    EnvGuard env({{"HOME", home.c_str()},
                  {"XDG_CONFIG_HOME", config.c_str()},
                  {"XDG_DATA_HOME", nullptr},
                  {"XDG_CACHE_HOME", nullptr}});
    struct Case {
        const char* name;
        std::string expected;
    };
    // "User" is the parent of the documents folder: with documents in Papers/Mine/ it is Papers/,
    // not the home folder. Music and Pictures have no line in the file and fall back to folders in
    // home. Names are matched exactly, so "documents" in lower case gives an empty path like an
    // unknown name.
    const Case cases[] = {
        {"Documents", home + "Papers/Mine/"},
        {"User", home + "Papers/"},
        {"Desktop", "/elsewhere/Bureau/"},
        {"Movies", home + "Films/"},
        {"Music", home + "Music/"},
        {"Pictures", home + "Pictures/"},
        {"Preferences", config},
        {"ApplicationSupport", home + ".local/share/"},
        {"Caches", home + ".cache/"},
        {"documents", ""},
        {"Library", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZKFileUtils::GetStandardUserFolderPath(c.name).String().str(), c.expected)
            << c.name;
    }
}

// With no user-dirs.dirs to be found, documents go to home + "Documents/", and their parent, which
// is what "User" returns, is the home folder itself.
TEST(FileUtils, StandardUserFoldersFallBackToHome) {
    TestFolder folder;
    const std::string home = folder.MakeFolder("home");
    const std::string data = folder.MakeFolder("data");
    // A relative XDG_CONFIG_HOME counts as not set, so the preferences path below is home +
    // ".config/". The absolute XDG_DATA_HOME is taken as given.
    EnvGuard env({{"HOME", home.c_str()},
                  {"XDG_CONFIG_HOME", "relative/is/ignored"},
                  {"XDG_DATA_HOME", data.c_str()}});
    EXPECT_EQ(ZKFileUtils::GetStandardUserFolderPath("Documents").String().str(),
              home + "Documents/");
    EXPECT_EQ(ZKFileUtils::GetStandardUserFolderPath("User").String().str(), home);
    EXPECT_EQ(ZKFileUtils::GetStandardUserFolderPath("Preferences").String().str(),
              home + ".config/");
    EXPECT_EQ(ZKFileUtils::GetStandardUserFolderPath("ApplicationSupport").String().str(), data);
}

// The home folder exists on disk, but its name cannot be written as a ZKFilePath. Callers get an
// empty path and one logged error instead of a path with altered characters that would lead
// elsewhere.
TEST(FileUtils, FolderThatMacRomanCannotHoldGivesAnEmptyPath) {
    TestFolder folder;
    const std::string home = folder.MakeFolder("\xE6\x97\xA5");
    EnvGuard env({{"HOME", home.c_str()}, {"XDG_CONFIG_HOME", nullptr}});
    LogCapture log;
    EXPECT_TRUE(ZKFileUtils::GetStandardUserFolderPath("Documents").IsEmpty());
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Error -898"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("\xE6"), std::string::npos) << "the log line is Mac Roman text";
}

TEST(FileUtils, OverridesTheApplicationAndUserRoots) {
    TestFolder folder;
    const std::string app = folder.MakeFolder("app");
    // The override is tidied before use: "app/./sub/.." comes back as "app/", though no folder
    // "sub" has been made.
    EnvGuard env({{"ZONOSCRIBE_APP_DIR", (app + "./sub/..").c_str()},
                  {"ZONOSCRIBE_USER_DIR", (folder / "user").c_str()}});
    // Starts as the opposite of the expected value, so the check below proves that the call wrote
    // to it.
    bool bundled = true;
    EXPECT_EQ(ZKFileUtilsLinux::FindApplicationDirPath(&bundled).String().str(), app);
    EXPECT_FALSE(bundled);
    // A Resources folder inside the application folder is what makes it count as bundled. Adding
    // it between two calls also shows that the second call looks again instead of repeating its
    // first answer.
    folder.MakeFolder("app/Resources");
    EXPECT_EQ(ZKFileUtilsLinux::FindApplicationDirPath(&bundled).String().str(), app);
    EXPECT_TRUE(bundled);
    // The folder "user" has not been made, so the override is returned without regard to whether
    // it exists, with the trailing slash added.
    EXPECT_EQ(ZKFileUtilsLinux::GetUserRootOverride().String().str(), folder / "user/");
}

// Null values stand for overrides that are not set. The application folder is then the one that
// holds the running program, and the user root override is empty.
TEST(FileUtils, ApplicationFolderIsTheProgramsFolderWithoutOverride) {
    EnvGuard env({{"ZONOSCRIBE_APP_DIR", nullptr}, {"ZONOSCRIBE_USER_DIR", nullptr}});
    bool bundled = true;
    const ZKFilePath app = ZKFileUtilsLinux::FindApplicationDirPath(&bundled);
    ASSERT_TRUE(app.HasDirectorySyntax());
    ZKFilePath program = app;
    // The program's own file name is spelled out here, so renaming the test program means changing
    // this line too.
    program.SetFileName("zk_kernel_tests");
    EXPECT_TRUE(ZKFileUtils::FileExists(program)) << program.c_str();
    EXPECT_TRUE(ZKFileUtilsLinux::GetUserRootOverride().IsEmpty());
}

TEST(FileUtils, ApplicationBundleHoldsTheResources) {
    // The test program's application folder is the one its environment set up.
    bool bundled = false;
    // Unlike FindApplicationDirPath, which other tests call with changed variables, this accessor
    // is expected to give the folder prepared for the whole test program.
    const ZKFilePath& app = ZKFileUtils::GetApplicationDirPath(&bundled);
    EXPECT_TRUE(bundled);
    EXPECT_TRUE(ZKFileUtils::IsBundledApplication());
    EXPECT_FALSE(ZKFileUtils::IsConsoleApplication());
    EXPECT_EQ(ZKFileUtilsLinux::GetApplicationBundleResourcesDirPath().String().str(),
              app.String().str() + "Resources/");
    const ZKFilePath resource =
        ZKFileUtilsLinux::GetApplicationBundleResourceFilePath(kTestResourceName);
    // Looking up a file that really lies in the Resources folder shows that the path is usable and
    // not merely well formed.
    EXPECT_TRUE(ZKFileUtils::FileIsReadable(resource));
}

TEST(FileUtils, TemporaryFolderIsPrivate) {
    TestFolder folder;
    EnvGuard env({{"TMPDIR", folder.Path().c_str()}});
    // The effective user id is part of the name, so users who share one TMPDIR get separate
    // folders. User 1000 gets "zonoscribe-1000/".
    const std::string expected = folder / ("zonoscribe-" + std::to_string(geteuid()) + "/");
    EXPECT_EQ(ZKFileUtils::GetSystemTemporaryDirPath().String().str(), expected);
    // Mode 0700 lets the owner in and nobody else. The calls after this one show that the state is
    // checked again whenever the path is asked for, not just when the folder is first made.
    EXPECT_EQ(PermissionBits(expected), 0700);

    // Opened up by someone: closed again.
    ASSERT_EQ(chmod(expected.c_str(), 0777), 0);
    EXPECT_EQ(ZKFileUtils::GetSystemTemporaryDirPath().String().str(), expected);
    EXPECT_EQ(PermissionBits(expected), 0700);

    // Cleaned away meanwhile: made again.
    fs::remove(expected);
    EXPECT_EQ(ZKFileUtils::GetSystemTemporaryDirPath().String().str(), expected);
    EXPECT_TRUE(fs::is_directory(expected));
}

// A link already sits at the exact name the temporary folder would take. Accepting it would put
// temporary files into the folder it leads to, so the lookup returns an empty path and logs one
// line.
TEST(FileUtils, TemporaryFolderRefusesAPlantedLink) {
    TestFolder folder;
    const std::string elsewhere = folder.MakeFolder("elsewhere");
    const std::string tmp = folder.MakeFolder("tmp");
    fs::create_directory_symlink(elsewhere, tmp + "zonoscribe-" + std::to_string(geteuid()));
    EnvGuard env({{"TMPDIR", tmp.c_str()}});
    LogCapture log;
    EXPECT_TRUE(ZKFileUtils::GetSystemTemporaryDirPath().IsEmpty());
    EXPECT_EQ(log.Take().size(), 1u);
    // The name search builds on the temporary folder, so it must pass the failure on as an empty
    // path rather than return a name in some other place.
    EXPECT_TRUE(ZKFileUtils::GetUnusedFileNameInTemporaryDir("").IsEmpty());
}

TEST(FileUtils, UnusedTemporaryNameIsFreeAndNotCreated) {
    TestFolder folder;
    EnvGuard env({{"TMPDIR", folder.Path().c_str()}});
    const ZKFilePath temporary = ZKFileUtils::GetSystemTemporaryDirPath();
    for (const char* prefix : {"", "take_"}) {
        const ZKFilePath path = ZKFileUtils::GetUnusedFileNameInTemporaryDir(prefix);
        EXPECT_EQ(path.Path(), temporary.String());
        // An empty prefix is replaced by "tmp_".
        const std::string expectedPrefix = prefix[0] == '\0' ? "tmp_" : prefix;
        EXPECT_EQ(path.FileName().str().substr(0, expectedPrefix.size()), expectedPrefix);
        // Six characters follow the prefix, so "take_" gives a name of 5 + 6 = 11 characters and
        // the default one of 4 + 6 = 10.
        EXPECT_EQ(path.FileName().Length(), expectedPrefix.size() + 6);
        // Asking about the entry itself, without following links, means that even a dangling link
        // at this name would count as taken.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path.c_str())));
    }
}

TEST(FileUtils, SearchesUnusedFileNames) {
    TestFolder folder;
    // These names leave "Take2.wav" and "New Take 2.wav" as the first free numbers, and they
    // include a name with nothing before its extension.
    for (const char* name : {"Take.wav", "Take1.wav", "New Take.wav", "New Take 1.wav", ".wav"}) {
        folder.WriteFile(name, "x");
    }
    struct Case {
        const char* name;
        bool withCounter;
        unsigned int counter;
        const char* format;
        bool found;
        const char* expected;
        unsigned int counterAfter;
    };
    // Without a counter the plain name is tried first and numbers start at 1. With one, the number
    // is used at once: "Free.wav" and 7 give "Free7.wav" and leave 8 for the next call. A base
    // name containing a space gets a space before its number. A format needs exactly one number
    // conversion: "%%%u" has one and a literal percent sign, while "%s", "%u%u" and "none" are
    // refused.
    const Case cases[] = {
        {"Take.wav", false, 0, nullptr, true, "Take2.wav", 0},
        {"Free.wav", false, 0, nullptr, true, "Free.wav", 0},
        {"Free.wav", true, 7, nullptr, true, "Free7.wav", 8},
        {"New Take.wav", false, 0, nullptr, true, "New Take 2.wav", 0},
        {"Take.wav", false, 0, "-%03u", true, "Take-001.wav", 0},
        {"Take.wav", false, 0, "%%%u", true, "Take%1.wav", 0},
        {"Take.wav", false, 0, "%s", false, "Take.wav", 0},
        {"Take.wav", false, 0, "%u%u", false, "Take.wav", 0},
        {"Take.wav", false, 0, "none", false, "Take.wav", 0},
        {".wav", false, 0, nullptr, false, ".wav", 0},
    };
    for (const Case& c : cases) {
        ZKFilePath path(folder / c.name);
        unsigned int counter = c.counter;
        EXPECT_EQ(ZKFileUtils::SearchUnusedFileNameInDir(&path, c.withCounter ? &counter : nullptr,
                                                         c.format),
                  c.found)
            << c.name << " " << (c.format ? c.format : "");
        // Checked for the failing cases too: a refused search must leave the caller's path as it
        // was.
        EXPECT_EQ(path.String().str(), folder / c.expected) << c.name;
        if (c.withCounter) {
            EXPECT_EQ(counter, c.counterAfter) << c.name;
        }
    }
    ZKFilePath empty;
    EXPECT_FALSE(ZKFileUtils::SearchUnusedFileNameInDir(&empty, nullptr, nullptr));
}

// Follows the same numbering as for files. The path may come with or without a trailing slash, and
// the result has one in both forms.
TEST(FileUtils, SearchesUnusedFolderNames) {
    TestFolder folder;
    folder.MakeFolder("New Folder");
    folder.MakeFolder("Take");
    folder.MakeFolder("Take1");
    ZKFilePath path(folder / "New Folder/");
    EXPECT_TRUE(ZKFileUtils::SearchUnusedDirNameInDir(&path, nullptr, nullptr));
    EXPECT_EQ(path.String().str(), folder / "New Folder 1/");
    path = folder / "Take";
    EXPECT_TRUE(ZKFileUtils::SearchUnusedDirNameInDir(&path, nullptr, nullptr));
    EXPECT_EQ(path.String().str(), folder / "Take2/");
    // A free name is kept without a number, but the slash is still added.
    path = folder / "Free";
    EXPECT_TRUE(ZKFileUtils::SearchUnusedDirNameInDir(&path, nullptr, nullptr));
    EXPECT_EQ(path.String().str(), folder / "Free/");
}

// Every kind of entry takes a name, for new files as for new folders: a folder "Take" would make a
// file "Take" fail to be written, and a file, a link or a FIFO "Take" a folder "Take" fail to be
// made.
TEST(FileUtils, AnyEntryTakesANameForNewFilesAndFolders) {
    TestFolder folder;
    const std::string target = folder.WriteFile("target", "x");
    struct Entry {
        const char* kind;
        std::function<void(const std::string&)> make;
    };
    // The dangling link is the telling entry: a test that follows links would call its name free,
    // yet making a folder there would fail.
    const Entry entries[] = {
        {"file", [](const std::string& path) { std::ofstream(path) << "x"; }},
        {"folder", [](const std::string& path) { fs::create_directory(path); }},
        {"link", [&](const std::string& path) { fs::create_symlink(target, path); }},
        {"dangling link",
         [&](const std::string& path) { fs::create_symlink(folder / "gone", path); }},
        {"fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
    };
    for (const Entry& entry : entries) {
        const std::string base = std::string("Take ") + entry.kind;
        entry.make(folder / base);
        EXPECT_TRUE(ZKFileUtils::EntryExists(ZKFilePath(folder / base))) << entry.kind;
        // The system refuses a path with a trailing slash when the entry is not a folder, so the
        // slash must be dropped before looking or a plain file would seem absent.
        EXPECT_TRUE(ZKFileUtils::EntryExists(ZKFilePath(folder / base + "/"))) << entry.kind;

        ZKFilePath file(folder / base);
        EXPECT_TRUE(ZKFileUtils::SearchUnusedFileNameInDir(&file, nullptr, nullptr)) << entry.kind;
        // The slash operator binds tighter than the plus, so this is the full path with " 1" added
        // at its end.
        EXPECT_EQ(file.String().str(), folder / base + " 1") << entry.kind;
        ZKFilePath dir(folder / base);
        EXPECT_TRUE(ZKFileUtils::SearchUnusedDirNameInDir(&dir, nullptr, nullptr)) << entry.kind;
        EXPECT_EQ(dir.String().str(), folder / base + " 1/") << entry.kind;
        // The numbered name taken by that kind of entry too moves on to the next number.
        entry.make(folder / base + " 1");
        dir = ZKFilePath(folder / base + "/");
        EXPECT_TRUE(ZKFileUtils::SearchUnusedDirNameInDir(&dir, nullptr, nullptr)) << entry.kind;
        EXPECT_EQ(dir.String().str(), folder / base + " 2/") << entry.kind;
        // Making the folder for real proves that the name found is free for use and not just
        // reported as such.
        EXPECT_TRUE(ZKFileUtils::CreateDir(dir)) << entry.kind;
    }
    EXPECT_FALSE(ZKFileUtils::EntryExists(ZKFilePath(folder / "free")));
    EXPECT_FALSE(ZKFileUtils::EntryExists(ZKFilePath()));
}

// GetEntryKind answers for the place a link leads to, IsLink for the entry itself, so the two are
// checked side by side on the same paths.
TEST(FileUtils, NamesTheKindOfEntryLinksLeadTo) {
    TestFolder folder;
    const std::string file = folder.WriteFile("f.zks", "x");
    const std::string dir = folder.MakeFolder("d.zks");
    fs::create_symlink(file, folder / "to-file");
    fs::create_directory_symlink(dir, folder / "to-folder");
    fs::create_symlink(folder / "gone", folder / "dangling");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        ZKFileUtils::EntryKind kind;
    };
    // The folder appears with and without a trailing slash, since MakeFolder returns the form with
    // one. A dangling link and an empty path both count as missing, and a FIFO is neither file nor
    // folder.
    const Case cases[] = {
        {file, ZKFileUtils::kEntryFile},
        {dir, ZKFileUtils::kEntryFolder},
        {folder / "d.zks", ZKFileUtils::kEntryFolder},
        {folder / "to-file", ZKFileUtils::kEntryFile},
        {folder / "to-folder", ZKFileUtils::kEntryFolder},
        {folder / "dangling", ZKFileUtils::kEntryMissing},
        {folder / "missing", ZKFileUtils::kEntryMissing},
        {folder / "pipe", ZKFileUtils::kEntryOther},
        {"", ZKFileUtils::kEntryMissing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZKFileUtils::GetEntryKind(ZKFilePath(c.path)), c.kind) << c.path;
        // The overload that takes an error code does not throw, so a path that cannot be looked up
        // just gives "not a link".
        std::error_code ec;
        const bool link = fs::is_symlink(fs::symlink_status(c.path, ec));
        EXPECT_EQ(ZKFileUtils::IsLink(ZKFilePath(c.path)), link) << c.path;
    }
    // GetEntryKind calls this same entry missing, so a caller who needs to know whether the name
    // is taken cannot rely on the kind alone.
    EXPECT_TRUE(ZKFileUtils::IsLink(ZKFilePath(folder / "dangling")));
}

TEST(FileUtils, CreatesAndRemovesFoldersAndFiles) {
    TestFolder folder;
    const ZKFilePath made(folder / "made/");
    EXPECT_TRUE(ZKFileUtils::CreateDir(made));
    EXPECT_TRUE(ZKFileUtils::DirExists(made));
    // Making a folder that is already there succeeds, so callers need not check for it first.
    EXPECT_TRUE(ZKFileUtils::CreateDir(made));
    // 0777 before the creation mask, never the sticky or set-id bits.
    EXPECT_EQ(PermissionBits(made.c_str()) & 07000, 0);
    // Missing parent folders are not made along the way.
    EXPECT_FALSE(ZKFileUtils::CreateDir(ZKFilePath(folder / "no/parent/")));
    // The reason is the creation's: the name is taken, though the look after it finds nothing
    // where the link leads.
    fs::create_symlink(folder / "gone", folder / "dangling");
    // Cleared first, so that the value checked below must come from this call and not from an
    // earlier failure.
    errno = 0;
    EXPECT_FALSE(ZKFileUtils::CreateDir(ZKFilePath(folder / "dangling/")));
    EXPECT_EQ(errno, EEXIST);

    folder.WriteFile("made/f.txt", "x");
    // A folder that still holds a file is left alone: removal does not reach into its contents.
    EXPECT_FALSE(ZKFileUtils::RemoveDir(made));
    EXPECT_TRUE(ZKFileUtils::RemoveFile(ZKFilePath(folder / "made/f.txt")));
    // Removing a file that is gone fails, while removing a folder that is gone, further down,
    // succeeds. Callers have to treat the two results differently.
    EXPECT_FALSE(ZKFileUtils::RemoveFile(ZKFilePath(folder / "made/f.txt")));
    EXPECT_TRUE(ZKFileUtils::RemoveDir(made));
    EXPECT_TRUE(ZKFileUtils::RemoveDir(made));
    EXPECT_FALSE(ZKFileUtils::DirExists(made));
}

TEST(FileUtils, RenamesAFileOverAnother) {
    TestFolder folder;
    const std::string from = folder.WriteFile("a.txt", "new");
    const std::string to = folder.WriteFile("b.txt", "old");
    EXPECT_TRUE(ZKFileUtils::RenameFile(ZKFilePath(from), ZKFilePath(to)));
    EXPECT_FALSE(ZKFileUtils::FileExists(ZKFilePath(from)));
    EXPECT_EQ(ReadFileText(to), "new");
    // The source has been moved away by now. Neither this attempt nor the one with an empty source
    // may harm the existing target.
    EXPECT_FALSE(ZKFileUtils::RenameFile(ZKFilePath(from), ZKFilePath(to)));
    EXPECT_FALSE(ZKFileUtils::RenameFile(ZKFilePath(), ZKFilePath(to)));
    EXPECT_EQ(ReadFileText(to), "new");
}

TEST(FileUtils, KeepsAFileAsideUnderTheFirstFreeNameWithoutReplacingAnother) {
    TestFolder folder;
    folder.WriteFile("c.xml.bad", "kept first");
    folder.WriteFile("c.xml.bad-2", "kept second");
    const std::string path = folder.WriteFile("c.xml", "third");
    ZKFilePath aside;
    // The number 3 limits how many names are tried: "c.xml.bad", then "c.xml.bad-2", then
    // "c.xml.bad-3". The first carries no number, and with two of them taken the last is used.
    ASSERT_TRUE(ZKFileUtils::KeepAside(ZKFilePath(path), "c.xml.bad", 3, &aside));
    EXPECT_EQ(aside, ZKFilePath(folder / "c.xml.bad-3"));
    EXPECT_FALSE(ZKFileUtils::FileExists(ZKFilePath(path)));
    EXPECT_EQ(ReadFileText(folder / "c.xml.bad"), "kept first");
    EXPECT_EQ(ReadFileText(folder / "c.xml.bad-2"), "kept second");
    EXPECT_EQ(ReadFileText(folder / "c.xml.bad-3"), "third");
    // Every name taken: the file stays where it is.
    folder.WriteFile("c.xml", "fourth");
    // The limit is reached with all three names taken, so the call gives up rather than overwrite
    // one or go on to a fourth.
    EXPECT_FALSE(ZKFileUtils::KeepAside(ZKFilePath(path), "c.xml.bad", 3, &aside));
    EXPECT_EQ(ReadFileText(path), "fourth");
    EXPECT_EQ(ReadFileText(folder / "c.xml.bad-3"), "third");
}

// An entry of any kind goes aside as it is, and whatever holds a kept name keeps it: a folder
// renamed onto an empty folder kept before would replace it.
TEST(FileUtils, KeepsAFolderAsideWithoutReplacingAFolderKeptBefore) {
    TestFolder folder;
    // This kept folder is left empty on purpose: a plain rename fails on a folder with contents
    // but would silently take the place of an empty one.
    folder.MakeFolder("c.xml.bad");
    folder.MakeFolder("c.xml");
    folder.WriteFile("c.xml/inside", "kept");
    ZKFilePath aside;
    ASSERT_TRUE(ZKFileUtils::KeepAside(ZKFilePath(folder / "c.xml"), "c.xml.bad", 3, &aside));
    EXPECT_EQ(aside, ZKFilePath(folder / "c.xml.bad-2"));
    // The folder moves as a whole, so its contents are found under the new name.
    EXPECT_EQ(ReadFileText(folder / "c.xml.bad-2/inside"), "kept");
    EXPECT_TRUE(ZKFileUtils::DirExists(ZKFilePath(folder / "c.xml.bad/")));
    EXPECT_FALSE(ZKFileUtils::EntryExists(ZKFilePath(folder / "c.xml")));
}

// A link goes aside as itself, never followed: what it leads to stays where it is, as it was,
// and nothing is renamed or made in its folder, whatever kind of entry it is.
TEST(FileUtils, KeepsALinkAsideAndLeavesWhatItLeadsToAlone) {
    TestFolder folder;
    const std::string elsewhere = folder.MakeFolder("elsewhere");
    folder.WriteFile("elsewhere/file", "target bytes");
    folder.WriteFile("elsewhere/folder/inside", "kept");
    ASSERT_EQ(mkfifo((elsewhere + "fifo").c_str(), 0600), 0);
    const std::string settings = folder.MakeFolder("settings");
    // The first three targets exist as different kinds of entry and the fourth does not exist,
    // which makes its link a dangling one.
    const std::string targets[] = {elsewhere + "file", elsewhere + "folder", elsewhere + "fifo",
                                   elsewhere + "missing"};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        const std::string path = settings + "c.xml";
        fs::create_symlink(target, path);
        ZKFilePath aside;
        // With a limit of 1 the only name allowed is "c.xml.bad" itself, so any leftover from the
        // round before would make this fail.
        ASSERT_TRUE(ZKFileUtils::KeepAside(ZKFilePath(path), "c.xml.bad", 1, &aside));
        EXPECT_EQ(aside, ZKFilePath(settings + "c.xml.bad"));
        // The link's text must be unchanged, which shows that the link was moved and not replaced
        // by a copy of its target.
        EXPECT_EQ(fs::read_symlink(settings + "c.xml.bad"), target);
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        EXPECT_EQ(ReadFileText(elsewhere + "file"), "target bytes");
        EXPECT_EQ(ReadFileText(elsewhere + "folder/inside"), "kept");
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(elsewhere + "fifo")));
        // The file, the folder and the FIFO make three. A fourth entry would mean that something
        // was made through the dangling link, and fewer that a target was moved.
        EXPECT_EQ(CountFolderEntries(elsewhere), 3);
        // Frees the kept name for the next round. It removes the link and not its target.
        fs::remove(settings + "c.xml.bad");
    }
}

TEST(FileUtils, TellsFilesFromFolders) {
    TestFolder folder;
    folder.WriteFile("f.txt", "x");
    folder.MakeFolder("d");
    fs::create_symlink(folder / "f.txt", folder / "link.txt");
    struct Case {
        std::string path;
        bool file;
        bool dir;
    };
    // Links are followed, so "link.txt" counts as a file. A folder is recognised with or without
    // the trailing slash, and a missing or empty path is neither.
    const Case cases[] = {
        {folder / "f.txt", true, false},    {folder / "d", false, true},
        {folder / "d/", false, true},       {folder / "link.txt", true, false},
        {folder / "missing", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZKFileUtils::FileExists(ZKFilePath(c.path)), c.file) << c.path;
        EXPECT_EQ(ZKFileUtils::DirExists(ZKFilePath(c.path)), c.dir) << c.path;
    }
}

TEST(FileUtils, AsksPermissions) {
    TestFolder folder;
    const std::string readOnly = folder.WriteFile("r.txt", "x");
    const std::string tool = folder.WriteFile("tool", "#!/bin/sh\n");
    const std::string closed = folder.MakeFolder("closed");
    // The modes are set before rights are given up, while the process still acts as the owner of
    // these entries. They grant the owner and everyone else the same reading and executing rights,
    // so the answers do not depend on which user asks.
    chmod(readOnly.c_str(), 0444);
    chmod(tool.c_str(), 0755);
    chmod(closed.c_str(), 0555);
    // The superuser may write regardless of the mode bits, which would turn the two refusals of
    // writing below into passes.
    UnprivilegedScope unprivileged;
    if (unprivileged.Failed()) GTEST_SKIP() << "cannot drop privileges";
    EXPECT_TRUE(ZKFileUtils::FileIsReadable(ZKFilePath(readOnly)));
    EXPECT_FALSE(ZKFileUtils::FileIsWritable(ZKFilePath(readOnly)));
    EXPECT_FALSE(ZKFileUtils::FileIsExecutable(ZKFilePath(readOnly)));
    EXPECT_TRUE(ZKFileUtils::FileIsExecutable(ZKFilePath(tool)));
    EXPECT_TRUE(ZKFileUtils::DirIsReadable(ZKFilePath(closed)));
    EXPECT_FALSE(ZKFileUtils::DirIsWritable(ZKFilePath(closed)));
    // The folder can be read, as shown above, but the question for files must say no to anything
    // that is a folder.
    EXPECT_FALSE(ZKFileUtils::FileIsReadable(ZKFilePath(closed)));
}

TEST(FileUtils, GivesFileInfo) {
    TestFolder folder;
    const std::string path = folder.WriteFile("f.bin", "12345");
    // Taken just after the file is written, so both times should lie close to it. The five seconds
    // allowed below absorb a slow run and coarse time stamps.
    const unsigned long long now = static_cast<unsigned long long>(std::time(nullptr));
    unsigned long long size = 0, created = 0, modified = 0;
    EXPECT_EQ(ZKFileUtils::GetFileInfo(ZKFilePath(path), &size, &created, &modified), kZKNoErr);
    EXPECT_EQ(size, 5u);
    EXPECT_NEAR(static_cast<double>(modified), static_cast<double>(now), 5.0);
    EXPECT_NEAR(static_cast<double>(created), static_cast<double>(now), 5.0);
    // The three results are optional, and a null pointer skips one without failing the call.
    EXPECT_EQ(ZKFileUtils::GetFileInfo(ZKFilePath(path), nullptr, nullptr, nullptr), kZKNoErr);

    LogCapture log;
    for (const std::string& other : {folder / "missing", folder.Path()}) {
        // Set to 9 so that values left untouched would show: the sum below would be 27 instead of
        // 0. A failed call must clear all three results.
        size = created = modified = 9;
        EXPECT_EQ(ZKFileUtils::GetFileInfo(ZKFilePath(other), &size, &created, &modified),
                  kZKErrFileInfo);
        EXPECT_EQ(size + created + modified, 0u);
    }
    // The failure is reported by the return value alone, for a missing file as well as for a
    // folder.
    EXPECT_TRUE(log.Take().empty());
}

// Every name a user may reach one file by, and names of other files that look alike.
TEST(FileUtils, KnowsOneFileByAnyOfItsNames) {
    TestFolder folder;
    const std::string file = folder.WriteFile("real/Score.zks", "score");
    folder.WriteFile("real/Other.zks", "other");
    fs::create_symlink(file, folder / "link.zks");
    // A hard link is a second name with no trace of the first, so comparing resolved paths cannot
    // reveal it. The device and inode numbers can.
    fs::create_hard_link(file, folder / "hard.zks");
    fs::create_directory_symlink(folder / "real", folder / "through");
    fs::create_symlink(folder / "link.zks", folder / "chain.zks");
    // A copy holds the same bytes but is another file.
    fs::copy_file(file, folder / "copy.zks");
    struct Case {
        const char* what;
        std::string a;
        std::string b;
        bool same;
    };
    // For files that exist the file itself decides. If neither exists, their folders are compared
    // as files would be and then the names, which makes "through/New.zks" and "real/New.zks" one.
    // An existing and a missing file differ, and so does an empty path from a file.
    const Case cases[] = {
        {"itself", file, file, true},
        {"a link", folder / "link.zks", file, true},
        {"a link to a link", folder / "chain.zks", file, true},
        {"a hard link", folder / "hard.zks", file, true},
        {"a folder reached through a link", folder / "through/Score.zks", file, true},
        {"\"..\" through a linked folder", folder / "through/../real/Score.zks", file, true},
        {"another file", folder / "real/Other.zks", file, false},
        {"a copy", folder / "copy.zks", file, false},
        // Not there yet: the same name in the same folder, however the folder is reached.
        {"a missing file through a linked folder", folder / "through/New.zks",
         folder / "real/New.zks", true},
        {"missing files of other names", folder / "real/New.zks", folder / "real/Newer.zks", false},
        {"a missing file and an existing one", folder / "real/New.zks", file, false},
        {"an empty path", "", file, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZKFileUtils::IsSameFile(ZKFilePath(c.a.c_str()), ZKFilePath(c.b.c_str())),
                  c.same);
        // The question is asked the other way round as well, since the answer must not depend on
        // the order of the arguments.
        EXPECT_EQ(ZKFileUtils::IsSameFile(ZKFilePath(c.b.c_str()), ZKFilePath(c.a.c_str())),
                  c.same);
    }
}

// The changes another program makes to a file, each seen against the identity taken before.
TEST(FileUtils, AFileIdentityTellsEveryKindOfChange) {
    TestFolder folder;
    const std::string path = folder.WriteFile("Score.zks", "12345");
    // Reads the identity afresh each time it is called. It uses EXPECT because the ASSERT macros
    // return without a value, which a function that returns one cannot do.
    const auto identity = [&] {
        ZKFileIdentity found;
        EXPECT_TRUE(ZKFileUtils::GetFileIdentity(ZKFilePath(path.c_str()), &found));
        return found;
    };
    // A direct stat of the same untouched file supplies the numbers that the identity must hold.
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const ZKFileIdentity before = identity();
    EXPECT_TRUE(before.known);
    EXPECT_EQ(before.size, 5u);
    EXPECT_EQ(before.inode, static_cast<uint64_t>(st.st_ino));
    EXPECT_EQ(before.device, static_cast<uint64_t>(st.st_dev));
    EXPECT_EQ(before.modifiedSeconds, static_cast<uint64_t>(st.st_mtim.tv_sec));
    EXPECT_EQ(before.modifiedNanoseconds, static_cast<uint32_t>(st.st_mtim.tv_nsec));
    EXPECT_TRUE(identity().IsUnchanged(before));

    // IsUnchanged must be false after every one of these changes. The field sameFile says whether
    // the path still leads to the same file on disk or to another one put in its place.
    struct Change {
        const char* what;
        std::function<void()> make;
        bool sameFile;
    };
    // The changes build on one another and their order matters: the first leaves seven bytes, and
    // the third relies on that size.
    const Change changes[] = {
        {"rewritten in place, longer",
         [&] { std::ofstream(path, std::ios::binary | std::ios::trunc) << "1234567"; }, true},
        // The same size and second: only the nanoseconds tell.
        {"touched one nanosecond later",
         [&] {
             struct stat now {};
             ASSERT_EQ(stat(path.c_str(), &now), 0);
             // The access time is passed back as it was, so the modification time is the one that
             // moves.
             timespec times[2] = {now.st_atim, now.st_mtim};
             // The remainder keeps the value within the range the system accepts: 999999999
             // becomes 0 instead of 1000000000. It still differs from the old value, which is all
             // the test needs.
             times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
             ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         },
         true},
        {"replaced in one step by a file of the same size and time",
         [&] {
             struct stat now {};
             ASSERT_EQ(stat(path.c_str(), &now), 0);
             // Seven bytes, the size the file has had since the first change. With the times
             // copied as well, the inode is what gives the new file away.
             const std::string other = folder.WriteFile("new.tmp", "abcdefg");
             const timespec times[2] = {now.st_atim, now.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
             fs::rename(other, path);
         },
         false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Taken anew for each change, so that one change is judged by itself and not together with
        // those before it.
        const ZKFileIdentity earlier = identity();
        change.make();
        const ZKFileIdentity later = identity();
        EXPECT_FALSE(later.IsUnchanged(earlier));
        EXPECT_EQ(later.IsSameFile(earlier), change.sameFile);
    }

    // No regular file: nothing known, never the same as anything.
    for (const std::string& other : {folder / "missing", folder.Path()}) {
        // Starts as a copy of a known identity, so the checks below prove that a failed call
        // clears it.
        ZKFileIdentity none = before;
        EXPECT_FALSE(ZKFileUtils::GetFileIdentity(ZKFilePath(other.c_str()), &none));
        EXPECT_FALSE(none.known);
        // Even compared with itself an unknown identity is not the same, so two failed lookups
        // cannot pass for an unchanged file.
        EXPECT_FALSE(none.IsSameFile(none));
    }
}

// A replacement's identity, read on the new file once in place, is what the path then shows.
TEST(FileUtils, AReplacementKnowsTheIdentityOfTheFileItPutInPlace) {
    TestFolder folder;
    const std::string path = folder.WriteFile("Score.zks", "old");
    ZKFileIdentity old;
    ASSERT_TRUE(ZKFileUtils::GetFileIdentity(ZKFilePath(path.c_str()), &old));
    ZKFile file(ZKFilePath(path.c_str()), 0);
    // The order matters: the replacement is written first, then put in place, and its identity is
    // read while the file is still open, since a closed one has none to give.
    ASSERT_EQ(file.CreateForReplace(), kZKNoErr);
    ASSERT_EQ(file.Write("new bytes", 9), kZKNoErr);
    ASSERT_EQ(file.PutInPlace(), kZKNoErr);
    ZKFileIdentity written;
    ASSERT_TRUE(file.GetFileIdentity(&written));
    ASSERT_EQ(file.Close(), kZKNoErr);
    ZKFileIdentity shown;
    ASSERT_TRUE(ZKFileUtils::GetFileIdentity(ZKFilePath(path.c_str()), &shown));
    // The identity read through the open file and the one read by path afterwards must agree in
    // full, so a caller can keep the first and later detect changes made by others.
    EXPECT_TRUE(shown.IsUnchanged(written));
    EXPECT_EQ(written.size, 9u);
    // The path now leads to a new file, not to the old one with new contents.
    EXPECT_FALSE(written.IsSameFile(old));

    // A memory stream, open, has no file; a closed disk file has none either.
    ZKFile stream(kZKFileMemory);
    ASSERT_EQ(stream.CreateForReadWrite(), kZKNoErr);
    // Begins with a known identity, as does the closed file below, to show that failure resets it.
    ZKFileIdentity none = written;
    EXPECT_FALSE(stream.GetFileIdentity(&none));
    EXPECT_FALSE(none.known);
    none = written;
    EXPECT_FALSE(file.GetFileIdentity(&none));
    EXPECT_FALSE(none.known);
}

}  // namespace
