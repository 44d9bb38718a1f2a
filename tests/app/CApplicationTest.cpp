// The application in a harness: each case starts it once in a process of its own (the engine
// registers its classes once per process) and ends it.
#include "app/CApplication.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/CAppSplashScreen.h"
#include "app/CDocWindow.h"
#include "app/CMenuBarHelpers.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/env/WKLibEnv.h"
#include "engine/prefs/WKDocPrefs.h"
#include "engine/start/WKLibStart.h"
#include "kernel/threads/ZKIdlingClient.h"
#include "kernel/threads/ZKIdlingLoop.h"
#include "objects/plugin/ZKClass.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "sound/analysis/SRRepositoryFolder.h"
#include "sound/device/CAudioDeviceMgr.h"
#include "sound/player/WKAudioSource.h"
#include "tests/app/AppHarness.h"
#include "tests/app/CachesFixture.h"
#include "tests/app/DisplayWindows.h"
#include "tests/app/ProgramProcess.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/BundleFolders.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCResponder.h"
#include "widgets/idle/JCIdlingCenter.h"

namespace fs = std::filesystem;

namespace {

constexpr ZKClassID kBundleClassID = ZKClassIDMake("tstVect");
constexpr const char* kLowSpaceText = "The repository disk free space is getting low";
constexpr const char* kCachesFile = "Zonoscribe-Caches.xml";

class CountingKernelClient : public ZKIdlingClient {
public:
    CountingKernelClient() : ZKIdlingClient("counting", false) {}
    void DoIdling() override { ++fCalls; }
    int fCalls = 0;
};

class CountingWidgetClient : public JCIdlingClient {
public:
    void idlingCallback() override { ++fCalls; }
    int fCalls = 0;
};

std::string StandardFolder(unsigned int index) {
    return WKLibEnv::GetStandardPath(index).String().c_str();
}

size_t FirstLineWith(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos) return i;
    }
    return lines.size();
}

TEST(AppStart, CompletesOnTheFourthTickAndIdlesFromTheFifth) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    EXPECT_TRUE(harness.Logged("Linux "));
    EXPECT_TRUE(harness.Logged("# GRAPHICS: Main Screen Display-Scale:"));
    for (const unsigned int folder : {11u, 12u, 13u, 16u, 17u}) {
        EXPECT_TRUE(fs::is_directory(StandardFolder(folder))) << folder;
    }
    const std::string documentation = StandardFolder(17);
    for (const char* name : kHarnessDocumentation) {
        EXPECT_EQ(ReadFileText(documentation + name), ReadFileText(HarnessArchivesFolder() + name))
            << name;
    }
    EXPECT_EQ(ReadFileText(StandardFolder(13) + kHarnessLibrary),
              ReadFileText(HarnessArchivesFolder() + kHarnessLibrary));

    CountingKernelClient kernelClient;
    CountingWidgetClient widgetClient;
    kernelClient.GiveMeIdling(true);
    widgetClient.giveMeIdling(true);
    harness.Tick(3);
    EXPECT_FALSE(harness.App().IsStarted());
    EXPECT_EQ(ZKClassOfID(kBundleClassID), nullptr);
    harness.Tick();
    EXPECT_TRUE(harness.App().IsStarted());
    EXPECT_NE(ZKClassOfID(kBundleClassID), nullptr);
    EXPECT_EQ(kernelClient.fCalls, 0);
    EXPECT_EQ(widgetClient.fCalls, 0);
    harness.Tick();
    EXPECT_EQ(kernelClient.fCalls, 1);
    EXPECT_EQ(widgetClient.fCalls, 1);
    harness.Tick(2);
    EXPECT_EQ(kernelClient.fCalls, 3);
    EXPECT_EQ(widgetClient.fCalls, 3);
    kernelClient.GiveMeIdling(false);
    widgetClient.giveMeIdling(false);
    EXPECT_TRUE(harness.Quit());
}

// The user's folders hold what a former start left: a documentation file of the same size stays
// as it is, one of another size is replaced, and the default library is not copied into a
// Libraries folder that existed.
TEST(AppStart, CopiesOnlyWhatIsMissingOrChangedInSize) {
    PrepareHarnessFolders();
    const std::string user = HarnessUserFolder();
    fs::create_directories(user + "Documentation");
    fs::create_directories(user + "Libraries");
    const std::string kept = ReadFileText(HarnessArchivesFolder() + kHarnessDocumentation[0]);
    std::string sameSize(kept.size(), 'k');
    std::ofstream(user + "Documentation/" + kHarnessDocumentation[0]) << sameSize;
    std::ofstream(user + "Documentation/" + kHarnessDocumentation[1]) << "another size";

    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    EXPECT_EQ(ReadFileText(user + "Documentation/" + kHarnessDocumentation[0]), sameSize);
    EXPECT_EQ(ReadFileText(user + "Documentation/" + kHarnessDocumentation[1]),
              ReadFileText(HarnessArchivesFolder() + kHarnessDocumentation[1]));
    EXPECT_FALSE(fs::exists(user + "Libraries/" + kHarnessLibrary));
    ASSERT_TRUE(harness.WaitUntilStarted());
    EXPECT_TRUE(harness.Quit());
}

TEST(AppStart, AFailingSizeCheckExitsNonZeroWithoutATimer) {
    WKLibStart::SetCoherencyCheck([] { return -799; });
    AppHarness harness;
    harness.App().initialise({});
    EXPECT_EQ(harness.App().getApplicationReturnValue(), CApplication::kStartFailed);
    EXPECT_FALSE(harness.App().isTimerRunning());
    EXPECT_FALSE(WKLibEnv::IsInitialized());
    EXPECT_TRUE(harness.Logged("-799"));
    harness.Shutdown();
    WKLibStart::SetCoherencyCheck(nullptr);
}

TEST(AppWiring, RepositoryPlayingScoreAndLoopsAreConnected) {
    PrepareHarnessFolders();
    const std::string sound = TestRoot() + "tone.wav";
    ASSERT_TRUE(WriteToneWav(sound, 5.0));
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    EXPECT_FALSE(SRGetRepositoryFolder().IsEmpty());
    EXPECT_EQ(SRGetRepositoryFolder(), WKLibEnv::GetStandardPath(kWKStdPathRepository));

    // The document manager owns the Score and closes it, still playing, at the quit.
    auto* score = new WKDocument(kWKDocumentTypeScore, kWKDocumentFlagMixesAudio);
    ASSERT_EQ(score->OnDocumentNew(ZKString(), 0, false), 0);
    score->Prefs().SetSoundFilePath(ZKFilePath(sound));
    score->AudioSource()->SynchronizeWithDoc(true);
    score->AudioSource()->Player().SetUserPlay(true);
    // The idle passes feed the provider's loader.
    harness.RunTimer();
    ASSERT_TRUE(harness.WaitFor("the Score's sound to load",
                                [&] { return score->AudioSource()->Player().IsValidSoundFile(); }));
    CAudioNullDeviceType* device = CAudioDeviceMgr::sShared.NullDeviceType();
    ASSERT_NE(device, nullptr);
    device->ClearCapture();
    ASSERT_TRUE(device->WaitForBlocks(40));
    float peak = 0.0f;
    for (const float sample : device->CapturedFrames(0)) peak = std::max(peak, std::abs(sample));
    EXPECT_GT(peak, 0.1f);

    int fired = 0;
    ZKIdlingLoop loop([](void* data) { ++*static_cast<int*>(data); }, &fired, 10);
    ASSERT_TRUE(loop.Start());
    EXPECT_TRUE(harness.WaitFor("the loop to fire", [&] { return fired > 0; }));
    loop.Stop();
    EXPECT_TRUE(harness.Quit());
}

// JUCE's timer thread posts a tick again while a modal loop runs inside one: that tick must not
// start a second pass inside the first.
TEST(AppIdle, NoPassRunsInsideAClientsNestedModalLoop) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());

    class NestingClient : public JCIdlingClient {
    public:
        void idlingCallback() override {
            ++fCalls;
            if (fCalls != 1) return;
            fNested = true;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1000);
            fNested = false;
        }
        int fCalls = 0;
        bool fNested = false;
    };
    class Watcher : public ZKIdlingClient {
    public:
        explicit Watcher(const NestingClient& nesting)
            : ZKIdlingClient("watcher", false), fNesting(nesting) {}
        void DoIdling() override {
            ++fCalls;
            if (fNesting.fNested) ++fCallsWhileNested;
        }
        const NestingClient& fNesting;
        int fCalls = 0;
        int fCallsWhileNested = 0;
    };
    NestingClient nesting;
    Watcher watcher(nesting);
    nesting.giveMeIdling(true);
    watcher.GiveMeIdling(true);
    harness.RunTimer();
    // The nested loop holds the first pass for a second; on a loaded machine the next ticks can
    // come late.
    EXPECT_TRUE(harness.WaitFor("both clients to be called again",
                                [&] { return nesting.fCalls > 1 && watcher.fCalls > 1; }));
    EXPECT_EQ(watcher.fCallsWhileNested, 0);
    nesting.giveMeIdling(false);
    watcher.GiveMeIdling(false);
    EXPECT_TRUE(harness.Quit());
}

TEST(AppRequests, EarlyRequestsOpenEachInOrderAfterThePlugInsLaterOnesAtOnce) {
    PrepareHarnessFolders();
    const std::string b = TestRoot() + "b.zks";
    const std::string c = TestRoot() + "c.zks";
    const std::string d = TestRoot() + "d.zks";
    ASSERT_TRUE(WriteScoreInChild(b, ""));
    ASSERT_TRUE(WriteScoreInChild(c, ""));
    ASSERT_TRUE(WriteScoreInChild(d, ""));
    AppHarness harness;
    ASSERT_EQ(harness.Start({juce::String(c), juce::String(b)}), 0);
    const std::vector<CApplication::PendingOpen>& pending = harness.App().GetPendingOpens();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].path, ZKFilePath(c));
    EXPECT_EQ(pending[1].path, ZKFilePath(b));
    harness.Tick(3);
    EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty());
    harness.TakeLog();
    harness.Tick();
    EXPECT_TRUE(harness.App().GetPendingOpens().empty());
    ASSERT_EQ(WKDocumentMgr::sShared.Documents().size(), 2u);
    EXPECT_NE(harness.App().FindDocumentByPath(ZKFilePath(c)), nullptr);
    EXPECT_NE(harness.App().FindDocumentByPath(ZKFilePath(b)), nullptr);
    const std::vector<std::string> lines = harness.TakeLog();
    const size_t plugin = FirstLineWith(lines, "Loaded the plugin");
    const size_t openedC = FirstLineWith(lines, "c.zks");
    const size_t openedB = FirstLineWith(lines, "b.zks");
    EXPECT_LT(plugin, lines.size());
    EXPECT_LT(plugin, openedC);
    EXPECT_LT(openedC, openedB);
    EXPECT_LT(openedB, lines.size());

    harness.App().anotherInstanceStarted(" " + juce::String(d));
    EXPECT_EQ(WKDocumentMgr::sShared.Documents().size(), 3u);
    EXPECT_NE(harness.App().FindDocumentByPath(ZKFilePath(d)), nullptr);
    harness.App().anotherInstanceStarted("x.zks");
    EXPECT_EQ(WKDocumentMgr::sShared.Documents().size(), 3u);
    EXPECT_TRUE(harness.Quit());
}

// A document named on the command line that cannot be opened: the real alert, answered by a key,
// says in words why beside the status, with the splash screen gone and no document window
// shown, then or later.
struct OpenFailureCase {
    const char* name;
    const char* file;
    std::function<void(const std::string& path)> make;
    const char* reason;
    // The file's permissions must hold even for root.
    bool ownPermissions;
};

void PrintTo(const OpenFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class AppOpenFailures : public ::testing::TestWithParam<OpenFailureCase> {};

// The names of the document windows that show, to JUCE or on the display.
std::vector<std::string> ShownDocumentWindows() {
    std::vector<std::string> names;
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i) {
        if (auto* window = dynamic_cast<CDocWindow*>(desktop.getComponent(i));
            window != nullptr && (window->isVisible() || IsViewableOnDisplay(*window))) {
            names.push_back(window->getName().toStdString());
        }
    }
    return names;
}

TEST_P(AppOpenFailures, ShowNoDocumentWindowAndSayWhyInWords) {
    const OpenFailureCase& c = GetParam();
    PrepareHarnessFolders();
    TestFolder folder;
    const std::string path = folder / c.file;
    c.make(path);
    std::optional<OwnPermissionsScope> permissions;
    if (c.ownPermissions && permissions.emplace().Failed()) {
        GTEST_SKIP() << "cannot put root's powers aside";
    }
    AppHarness harness;
    harness.KeepSplashScreen();
    // The alert the user meets, not the script's.
    JCJuceResponder real(false);
    JCResponder* const scripted = JCSetResponder(&real);
    juce::String message;
    bool splashShown = true;
    std::vector<std::string> shownWithTheAlert{"not looked at"};
    PostKeyToModal(juce::KeyPress(juce::KeyPress::returnKey), 120000, [&](juce::Component& modal) {
        // The alert tells its title, then its message, to screen readers.
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(&modal)) {
            message = alert->getDescription().substring(alert->getName().length() + 2);
        }
        splashShown = CAppSplashScreen::GetShown() != nullptr;
        shownWithTheAlert = ShownDocumentWindows();
    });
    ASSERT_EQ(harness.Start({juce::String(path)}), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    ASSERT_TRUE(harness.WaitFor("the alert to be answered", [&] { return message.isNotEmpty(); }));
    const juce::String name = juce::File(path).getFileNameWithoutExtension();
    EXPECT_TRUE(message.startsWith("Failed to open the document \"" + name + "\".\n\n")) << message;
    // The alert breaks a line wider than the display at its blanks: a long path starts a line of
    // its own on a small display.
    EXPECT_TRUE(message.replace("\n", " ").contains(c.reason)) << message;
    EXPECT_TRUE(message.contains("\n\n(Error -")) << message;
    EXPECT_FALSE(message.contains(" )")) << message;
    EXPECT_FALSE(splashShown);
    EXPECT_TRUE(shownWithTheAlert.empty()) << shownWithTheAlert.front();
    harness.RunLoop(50);
    EXPECT_TRUE(ShownDocumentWindows().empty());
    EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty());
    JCSetResponder(scripted);
    EXPECT_TRUE(harness.Quit());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppOpenFailures,
    ::testing::Values(OpenFailureCase{"AFolder", "Scores.zks",
                                      [](const std::string& path) { fs::create_directory(path); },
                                      "It is a folder, not a document file.", false},
                      OpenFailureCase{"AFolderOfNoType", "Scores",
                                      [](const std::string& path) { fs::create_directory(path); },
                                      "It is a folder, not a document file.", false},
                      OpenFailureCase{"AFifo", "pipe.zks",
                                      [](const std::string& path) { mkfifo(path.c_str(), 0600); },
                                      "It is not a regular file", false},
                      OpenFailureCase{"AMissingFile", "gone.zks", [](const std::string&) {},
                                      "There is no file at \"", false},
                      OpenFailureCase{"AnUnreadableFile", "locked.zks",
                                      [](const std::string& path) {
                                          std::ofstream(path) << "score";
                                          fs::permissions(path, fs::perms::none);
                                      },
                                      "You are not allowed to read it", true},
                      OpenFailureCase{"RandomBytes", "noise.zks", &WriteRandomBytes,
                                      "It is not a Zonoscribe Score, or it is damaged.", false},
                      OpenFailureCase{"RandomBytesOfNoType", "noise", &WriteRandomBytes,
                                      "It is not a Zonoscribe document, or it is damaged.", false}),
    [](const auto& info) { return std::string(info.param.name); });

// "Serial": the application asks for a refresh of the commands whenever it comes to the front, and
// another program's window on the shared test display would move the focus in the middle of a
// count.
TEST(AppRequestsSerial, TenRefreshRequestsBetweenTwoChecksGiveOneRefresh) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    // JUCE also refreshes the commands whenever the focus moves, which a busy display does at any
    // time: only the application's own refreshes are counted.
    harness.RunLoop(20);
    // The rubrics build their panels over the first idle passes, and a panel's first refresh asks
    // once for the commands' state: the count starts once the application is quiet. Eight ticks
    // are two check periods, so the next tick is still the one that checks.
    for (int settled = -1, i = 0; i < 10 && settled != harness.App().GetCommandRefreshesMade();
         ++i) {
        settled = harness.App().GetCommandRefreshesMade();
        harness.Tick(8);
        harness.RunLoop(20);
    }
    const int before = harness.App().GetCommandRefreshesMade();
    // The first idle tick checks; the next check comes four ticks later.
    harness.Tick();
    harness.RunLoop(20);
    EXPECT_EQ(harness.App().GetCommandRefreshesMade() - before, 0);
    for (int tick = 0; tick < 4; ++tick) {
        for (int i = 0; i < (tick < 2 ? 5 : 0); ++i) harness.App().UpdateMenuBarCommands();
        harness.Tick();
        harness.RunLoop(20);
    }
    EXPECT_EQ(harness.App().GetCommandRefreshesMade() - before, 1);
    harness.Tick(8);
    harness.RunLoop(20);
    EXPECT_EQ(harness.App().GetCommandRefreshesMade() - before, 1);
    EXPECT_TRUE(harness.Quit());
}

// The free-space query of the repository's volume, as the test sets it.
struct FreeSpace {
    bool known;
    double megabytes;
};
FreeSpace sFreeSpace{true, 0.0};
bool FakeFreeSpace(const juce::File&, double* megabytes, juce::String*) {
    if (megabytes != nullptr) *megabytes = sFreeSpace.known ? sFreeSpace.megabytes : 0.0;
    return sFreeSpace.known;
}

struct RepositoryCase {
    const char* name;
    bool preferenceSet;
    FreeSpace space;
    bool warns;
};

class AppRepository : public ::testing::TestWithParam<RepositoryCase> {};

TEST_P(AppRepository, WarnsOfLowSpaceOnlyWhenKnownAndAtMostTheThreshold) {
    const RepositoryCase& c = GetParam();
    PrepareHarnessFolders();
    const std::string folder = TestRoot() + "repository/";
    fs::create_directories(folder);
    WriteHarnessPrefs(c.preferenceSet ? folder : "");
    sFreeSpace = c.space;
    AppHarness harness;
    CApplication::SetFreeSpaceQuery(&FakeFreeSpace);
    if (c.warns) harness.Responder().AnswerAlert(kJCAlertFirstButton);
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    EXPECT_EQ(harness.Logged(kLowSpaceText), c.warns);
    if (c.warns) {
        ASSERT_EQ(harness.Responder().Questions().size(), 1u);
        EXPECT_TRUE(harness.Responder().Last().message.startsWith(kLowSpaceText));
        EXPECT_TRUE(harness.Responder().Last().critical);
    }
    EXPECT_EQ(SRGetRepositoryFolder(), WKLibEnv::GetStandardPath(kWKStdPathRepository));
    if (c.preferenceSet) {
        EXPECT_EQ(std::string(SRGetRepositoryFolder().String().c_str()), folder);
    }
    EXPECT_TRUE(harness.Quit());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppRepository,
    ::testing::Values(RepositoryCase{"AtThreshold", true, {true, 3000.0}, true},
                      RepositoryCase{"AboveThreshold", true, {true, 3001.0}, false},
                      RepositoryCase{"DefaultRepository", false, {true, 10.0}, false},
                      RepositoryCase{"FullDisk", true, {true, 0.0}, true},
                      RepositoryCase{"UnknownSpace", true, {false, 0.0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The warnings of the start reach the user as alerts, in the order of the start, and stay in
// the log.
TEST(AppStartAlerts, AnUnusableRepositoryAndARefusedBundleAreToldAndLogged) {
    PrepareHarnessFolders();
    WriteHarnessPrefs(TestRoot() + "no-such-repository/");
    const std::string refused = TestRoot() + "app/Bundled/Plugins/NotElf.bundle/Contents/x86_64-linux/";
    fs::create_directories(refused);
    std::ofstream(refused + "NotElf.so") << "not a shared library\n";
    AppHarness harness;
    harness.Responder().AnswerAlert(kJCAlertFirstButton).AnswerAlert(kJCAlertFirstButton);
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    ASSERT_EQ(harness.Responder().Questions().size(), 2u);
    const AskedQuestion& repository = harness.Responder().Questions()[0];
    EXPECT_EQ(repository.message,
              "Zonoscribe cannot get the access to the repository, it uses the default one.\n\n"
              "You can change the directory of repository in the preferences dialog.");
    EXPECT_EQ(repository.title, "Zonoscribe");
    EXPECT_TRUE(repository.critical);
    EXPECT_EQ(repository.buttons, juce::StringArray("Ok"));
    EXPECT_EQ(harness.Responder().Questions()[1].message,
              "The following plugin(s) cannot be loaded:\n\n- NotElf\n");
    EXPECT_TRUE(harness.Logged("# Alert: Zonoscribe cannot get the access to the repository"));
    EXPECT_TRUE(harness.Logged("# Alert: The following plugin(s) cannot be loaded:"));
    // The bundle that loads is there all the same.
    EXPECT_NE(ZKClassOfID(kBundleClassID), nullptr);
    EXPECT_TRUE(harness.Quit());
    fs::remove_all(TestRoot() + "app/Bundled/Plugins/NotElf.bundle");
    WriteHarnessPrefs("");
}

TEST(AppStartAlerts, AFailedPlugInLoadIsToldWithItsStatus) {
    AppHarness harness;
    CApplication::SetPluginLoader([] { return -798; });
    harness.Responder().AnswerAlert(kJCAlertFirstButton);
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    ASSERT_EQ(harness.Responder().Questions().size(), 1u);
    EXPECT_TRUE(
        harness.Responder().Last().message.startsWith("Some plugin(s) cannot be loaded.\n\n(Error -798"));
    EXPECT_TRUE(harness.Logged("-798"));
    EXPECT_TRUE(harness.Logged("Some plugin(s) cannot be loaded."));
    EXPECT_TRUE(harness.Quit());
}

std::string CachesXml(const std::vector<std::string>& paths) {
    juce::StringArray lines;
    for (const std::string& path : paths) lines.add(path);
    juce::XmlElement xml("PROPERTIES");
    juce::XmlElement* value = xml.createNewChildElement("VALUE");
    value->setAttribute("name", "RecentFiles");
    value->setAttribute("val", lines.joinIntoString("\n"));
    return xml.toString().toStdString();
}

// The recent files that the file names, one value each, joined by line breaks here; the former
// form's value, which a save replaces, must be gone.
juce::String RecentFilesIn(const std::string& file) {
    const std::unique_ptr<juce::XmlElement> xml = juce::parseXML(juce::File(file));
    if (xml == nullptr || !xml->hasTagName("PROPERTIES")) return "<unreadable>";
    juce::StringArray paths;
    for (int i = 1; i <= CMenuBarHelpers::kMaxRecentFiles; ++i) {
        for (const auto* value : xml->getChildWithTagNameIterator("VALUE")) {
            if (value->getStringAttribute("name") == "RecentFiles") return "<former form kept>";
            if (value->getStringAttribute("name") == "RecentFile" + juce::String(i)) {
                paths.add(value->getStringAttribute("val"));
            }
        }
    }
    return paths.joinIntoString("\n");
}

TEST(AppCaches, TwelvePathsRestoreTenWrittenBackUnchanged) {
    PrepareHarnessFolders();
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) paths.push_back(TestRoot() + "score" + std::to_string(i) + ".zks");
    const std::string file = HarnessSettingsFolder() + kCachesFile;
    std::ofstream(file) << CachesXml(paths);
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_EQ(CMenuBarHelpers::GetNumberOfRecentFiles(), 10);
    EXPECT_EQ(CMenuBarHelpers::GetFromMenuRecentFiles(0), ZKFilePath(paths[0]));
    EXPECT_EQ(CMenuBarHelpers::GetFromMenuRecentFiles(9), ZKFilePath(paths[9]));
    EXPECT_TRUE(CMenuBarHelpers::GetFromMenuRecentFiles(10).IsEmpty());
    ASSERT_TRUE(harness.WaitUntilStarted());
    EXPECT_TRUE(harness.Quit());
    juce::StringArray ten;
    for (int i = 0; i < 10; ++i) ten.add(paths[static_cast<size_t>(i)]);
    EXPECT_EQ(RecentFilesIn(file), ten.joinIntoString("\n"));
}

TEST(AppCaches, ATruncatedFileStartsEmptyAndIsReplaced) {
    PrepareHarnessFolders();
    const std::string file = HarnessSettingsFolder() + kCachesFile;
    const std::string whole = CachesXml({TestRoot() + "a.zks", TestRoot() + "b.zks"});
    std::ofstream(file) << whole.substr(0, whole.size() / 2);
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    EXPECT_EQ(CMenuBarHelpers::GetNumberOfRecentFiles(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    EXPECT_TRUE(harness.Quit());
    EXPECT_EQ(RecentFilesIn(file), "");
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

struct BadCaches {
    const char* label;
    std::string bytes;
    const char* reason;
};

class AppBadCaches : public testing::TestWithParam<BadCaches> {};

// A caches file that fails the checks starts the program with no recent file, is kept beside
// under its own name with its bytes, and is told in one line; the end writes a new file.
TEST_P(AppBadCaches, StartEmptyKeepTheFileAsideAndSayWhyInOneLine) {
    PrepareHarnessFolders();
    const std::string file = HarnessSettingsFolder() + kCachesFile;
    const std::string aside = HarnessSettingsFolder() + "Zonoscribe-Caches.xml.bad";
    fs::remove(aside);
    std::ofstream(file, std::ios::binary) << GetParam().bytes;
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    EXPECT_EQ(CMenuBarHelpers::GetNumberOfRecentFiles(), 0);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ReadBytes(aside), GetParam().bytes);
    std::vector<std::string> told;
    for (const std::string& line : harness.TakeLog()) {
        if (line.find(kCachesFile) != std::string::npos) told.push_back(line);
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("The caches file \"" + file + "\" can't be read (" + GetParam().reason),
              std::string::npos)
        << told[0];
    EXPECT_NE(told[0].find("it was kept as \"" + aside + "\""), std::string::npos) << told[0];
    ASSERT_TRUE(harness.WaitUntilStarted());
    EXPECT_TRUE(harness.Quit());
    EXPECT_EQ(RecentFilesIn(file), "");
    EXPECT_EQ(ReadBytes(aside), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AppBadCaches,
    testing::Values(
        BadCaches{"ThirtyThousandLevels", Repeated("<a>", 30000), "nested too deep at line 1"},
        BadCaches{"InstructionThenText", "<PROPERTIES><?a?>b</PROPERTIES>",
                  "not a value at line 1"},
        BadCaches{"NotUTF8", "<PROPERTIES>\xFF", "not UTF-8 at line 1"},
        // The toolkit's compressed form: its tag, then a zlib stream of one value.
        BadCaches{
            "CompressedProperties",
            std::string("CPRP\x78\xDA\x63\x64\x60\x60\x08\x4A\x4D\x4E\xCD\x2B\x71\xCB"
                        "\xCC\x49\x2D\x66\xD0\x4F\xD4\xAB\xCA\x2E\x66\x00\x00\x44\xAA\x06\x6C",
                        35),
            "not UTF-8 at line 1"}),
    [](const testing::TestParamInfo<BadCaches>& info) { return info.param.label; });

TEST(AppCaches, AFileKeptBeforeIsNotReplaced) {
    PrepareHarnessFolders();
    const std::string file = HarnessSettingsFolder() + kCachesFile;
    std::ofstream(HarnessSettingsFolder() + "Zonoscribe-Caches.xml.bad") << "first";
    std::ofstream(file) << "second";
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    EXPECT_EQ(ReadBytes(HarnessSettingsFolder() + "Zonoscribe-Caches.xml.bad"), "first");
    EXPECT_EQ(ReadBytes(HarnessSettingsFolder() + "Zonoscribe-Caches.xml.bad-2"), "second");
    EXPECT_TRUE(harness.Logged("it was kept as \"" + HarnessSettingsFolder() +
                               "Zonoscribe-Caches.xml.bad-2\""));
    EXPECT_TRUE(harness.Quit());
}

// A file that the toolkit's properties wrote before (declaration, references of the line breaks
// and of a non-ASCII character) restores its recent files.
TEST(AppCaches, TheToolkitsFormerFileRestoresItsRecentFiles) {
    PrepareHarnessFolders();
    const std::string file = HarnessSettingsFolder() + kCachesFile;
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                        << "  <VALUE name=\"RecentFiles\" val=\"" << TestRoot()
                        << "caf&#233;.zks&#13;&#10;" << TestRoot() << "b.zks\"/>\n</PROPERTIES>\n";
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_EQ(CMenuBarHelpers::GetNumberOfRecentFiles(), 2);
    EXPECT_EQ(
        CMenuBarHelpers::GetFromMenuRecentFiles(0),
        ZKFilePath(JC2ZKString(juce::String::fromUTF8((TestRoot() + "caf\xC3\xA9.zks").c_str()))));
    EXPECT_EQ(CMenuBarHelpers::GetFromMenuRecentFiles(1), ZKFilePath(TestRoot() + "b.zks"));
    EXPECT_TRUE(harness.Quit());
}

// The current folder of the process, set for one case and put back.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder) : fBefore(fs::current_path()) {
        fs::current_path(folder);
    }
    ~CurrentFolder() { fs::current_path(fBefore); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    fs::path fBefore;
};

// A name on the command line whose bytes are not UTF-8 opens nothing, not even the file whose
// name the toolkit's reading of it would give, and the user is told the name as the system
// shows it, each such name in its turn.
TEST(AppRequests, ANameThatIsNotUTF8OpensNothingAndIsTold) {
    PrepareHarnessFolders();
    const std::string folder = TestRoot() + "latin1/";
    fs::create_directories(folder);
    ASSERT_TRUE(WriteScoreInChild(folder + "Score.zks", ""));
    ASSERT_TRUE(WriteScoreInChild(folder + "caf.zks", ""));
    fs::copy_file(folder + "Score.zks", folder + "Score.zks\xE9");
    CurrentFolder current(folder);
    AppHarness harness;
    harness.Responder().AnswerAlert(kJCAlertFirstButton).AnswerAlert(kJCAlertFirstButton);
    ASSERT_EQ(harness.StartWithBytes({"caf\xE9.zks", "Score.zks\xE9"}), 0);
    const std::vector<CApplication::PendingOpen>& pending = harness.App().GetPendingOpens();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_TRUE(pending[0].path.IsEmpty());
    EXPECT_EQ(pending[0].refusedName, "caf?.zks");
    EXPECT_TRUE(pending[1].path.IsEmpty());
    EXPECT_EQ(pending[1].refusedName, "Score.zks?");
    EXPECT_TRUE(harness.Logged("Error -898: The path \"" + folder + "Score.zks?\" can't be held"));
    EXPECT_TRUE(harness.Logged("Error -898: The path \"" + folder + "caf?.zks\" can't be held"));
    ASSERT_TRUE(harness.WaitUntilStarted());
    EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty());
    // Each request is told, in the order given: two alerts at the end of the start, logged too.
    ASSERT_EQ(harness.Responder().Questions().size(), 2u);
    EXPECT_TRUE(harness.Responder().Questions()[0].message.startsWith(
        "The file \"caf?.zks\" can't be opened: "));
    EXPECT_TRUE(harness.Logged("# Alert: The file \"caf?.zks\" can't be opened"));
    EXPECT_TRUE(harness.Logged("# Alert: The file \"Score.zks?\" can't be opened"));
    EXPECT_EQ(harness.Responder().Last().message,
              "The file \"Score.zks?\" can't be opened: its name holds bytes that are not UTF-8 or "
              "characters that Zonoscribe cannot keep in its documents.\n\nRename the file, or "
              "open another one.");
    // Once started, a request opens or is told at once: a text that JUCE holds with the bytes
    // as given, which its trimming would read as "Score.zks", and a name outside Mac Roman.
    harness.Responder().AnswerAlert(kJCAlertFirstButton).AnswerAlert(kJCAlertFirstButton);
    harness.App().anotherInstanceStarted(
        juce::String(juce::CharPointer_UTF8((folder + "Score.zks\xE9").c_str())));
    EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty());
    ASSERT_EQ(harness.Responder().Questions().size(), 3u);
    EXPECT_TRUE(harness.Responder().Last().message.startsWith(
        juce::String("The file \"" + folder + "Score.zks?\" can't be opened")));
    harness.App().anotherInstanceStarted(
        juce::String::fromUTF8((folder + "\xE6\x97\xA5.zks").c_str()));
    EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty());
    ASSERT_EQ(harness.Responder().Questions().size(), 4u);
    EXPECT_TRUE(harness.Responder().Last().message.startsWith(juce::String::fromUTF8(
        ("The file \"" + folder + "\xE6\x97\xA5.zks\" can't be opened").c_str())));
    EXPECT_TRUE(harness.Quit());
}

// The kernel path of a UTF-8 name.
ZKFilePath KernelPathOfUTF8(const std::string& path) {
    return ZKFilePath(JC2ZKString(juce::String::fromUTF8(path.c_str())));
}

// The same names in UTF-8 are names the kernel holds: the document layer is asked for exactly
// those files, the one of a document's extension opens, and no other file does.
TEST(AppRequests, ANameInUTF8ReachesTheDocumentsAsItIs) {
    PrepareHarnessFolders();
    const std::string folder = TestRoot() + "utf8/";
    fs::create_directories(folder);
    ASSERT_TRUE(WriteScoreInChild(folder + "Score.zks", ""));
    fs::copy_file(folder + "Score.zks", folder + "caf\xC3\xA9.zks");
    fs::copy_file(folder + "Score.zks", folder + "Score.zks\xC3\xA9");
    CurrentFolder current(folder);
    AppHarness harness;
    ASSERT_EQ(harness.StartWithBytes({"./sub/../caf\xC3\xA9.zks"}), 0);
    ASSERT_EQ(harness.App().GetPendingOpens().size(), 1u);
    EXPECT_EQ(harness.App().GetPendingOpens()[0].path,
              KernelPathOfUTF8(folder + "caf\xC3\xA9.zks"));
    ASSERT_TRUE(harness.WaitUntilStarted());
    ASSERT_EQ(WKDocumentMgr::sShared.Documents().size(), 1u);
    EXPECT_NE(harness.App().FindDocumentByPath(KernelPathOfUTF8(folder + "caf\xC3\xA9.zks")),
              nullptr);
    // "Score.zks" and "é": no document's extension, and not "Score.zks" either; the user is
    // told that it is no document.
    harness.TakeLog();
    harness.Responder().AnswerAlert(kJCAlertFirstButton);
    harness.App().anotherInstanceStarted(
        juce::String::fromUTF8((folder + "Score.zks\xC3\xA9").c_str()));
    EXPECT_EQ(WKDocumentMgr::sShared.Documents().size(), 1u);
    EXPECT_EQ(harness.App().FindDocumentByPath(ZKFilePath(folder + "Score.zks")), nullptr);
    EXPECT_TRUE(harness.Logged("The document \"" +
                               KernelPathOfUTF8(folder + "Score.zks\xC3\xA9").String().str() +
                               "\" file-format is not recognized"));
    ASSERT_EQ(harness.Responder().Questions().size(), 1u);
    EXPECT_TRUE(harness.Responder().Last().message.contains("not a Zonoscribe document"))
        << harness.Responder().Last().message;
    EXPECT_TRUE(harness.Quit());
}

// Several Scores named on the command line, as a file manager's "Open With" on a selection gives
// them, each open in the real program's start, in the order given. A refused name among them is
// told in its turn, and the run's status says that a document asked for was not opened, but it
// costs the user only that name.
TEST(AppRequests, EveryScoreNamedOnTheCommandLineOpensInTheProgram) {
    PrepareHarnessFolders();
    const std::string folder = TestRoot() + "several/";
    fs::create_directories(folder);
    for (const char* name : {"first.zks", "second.zks", "third.zks"}) {
        ASSERT_TRUE(WriteScoreInChild(folder + name, ""));
    }
    const auto opened = [](const char* name) {
        return std::string("Document Open:\"") + name + "\"";
    };
    struct Row {
        const char* label;
        std::vector<std::string> arguments;
        int status;
        // What the log says, in this order.
        std::vector<std::string> told;
    };
    const Row rows[] = {
        {"three-scores",
         {folder + "first.zks", folder + "second.zks", folder + "third.zks"},
         0,
         {opened("first.zks"), opened("second.zks"), opened("third.zks")}},
        {"a-refused-name-between-two",
         {folder + "first.zks", folder + "caf\xE9.zks", folder + "third.zks"},
         CApplication::kRequestedDocumentFailed,
         {opened("first.zks"), "# Alert: The file \"" + folder + "caf?.zks\" can't be opened",
          opened("third.zks")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::string log;
        ASSERT_EQ(RunProgramToScreenshot(folder + row.label + ".png", row.arguments, &log),
                  row.status)
            << log;
        size_t from = 0;
        for (const std::string& line : row.told) {
            const size_t at = log.find(line, from);
            ASSERT_NE(at, std::string::npos) << line << " after byte " << from << " of\n" << log;
            from = at + line.size();
        }
    }
}

// The texts of the menu's recent-file items, in order.
juce::StringArray RecentItems(const juce::PopupMenu& menu) {
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const int id = it.getItem().itemID;
        if (id >= CMenuBarHelpers::kItemRecentFirst &&
            id < CMenuBarHelpers::kItemRecentFirst + CMenuBarHelpers::kMaxRecentFiles) {
            texts.add(it.getItem().text);
        }
    }
    return texts;
}

// A document whose name holds a line break, opened by the program itself and kept at its quit,
// is the one recent file of the next start, which runs in a folder that holds a file named as
// the name's last line: the menu offers the document and opens it, nothing else.
TEST(AppCaches, ARecentNameWithALineBreakComesBackWholeAfterARestart) {
    PrepareHarnessFolders();
    const std::string folder = TestRoot() + "line-break/";
    fs::create_directories(folder);
    const std::string score = folder + "new\nline.zks";
    ASSERT_TRUE(WriteScoreInChild(score, ""));
    ASSERT_TRUE(WriteScoreInChild(folder + "line.zks", ""));
    fs::remove(HarnessSettingsFolder() + kCachesFile);
    std::string log;
    ASSERT_EQ(RunProgramToScreenshot(folder + "first.png", {score}, &log), 0) << log;

    CurrentFolder current(folder);
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    EXPECT_EQ(CMenuBarHelpers::GetMenuRecentFiles(), juce::StringArray(juce::String(score)));
    EXPECT_EQ(RecentItems(CMenuBarHelpers::BuildMenuRecentFiles()),
              juce::StringArray(juce::String(score)));
    CApplication::DoCmd_DocumentOpenRecent(0);
    ASSERT_EQ(WKDocumentMgr::sShared.Documents().size(), 1u);
    EXPECT_NE(harness.App().FindDocumentByPath(ZKFilePath(score)), nullptr);
    EXPECT_TRUE(harness.Quit());
}

// The former form's paths, one a line, still restore; one that is not absolute is left out
// (logged), never taken in the current folder.
TEST(AppCaches, TheFormerFormLeavesOutARelativePath) {
    PrepareHarnessFolders();
    const std::string folder = TestRoot() + "former-relative/";
    fs::create_directories(folder);
    std::ofstream(folder + "line.zks") << "another";
    const std::string file = HarnessSettingsFolder() + kCachesFile;
    std::ofstream(file) << CachesXml({folder + "new", "line.zks", folder + "b.zks"});
    CurrentFolder current(folder);
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    EXPECT_EQ(CMenuBarHelpers::GetMenuRecentFiles(),
              juce::StringArray(juce::String(folder + "new"), juce::String(folder + "b.zks")));
    EXPECT_TRUE(harness.Logged("names 1 recent file(s) by a relative or overlong path"));
    ASSERT_TRUE(harness.WaitUntilStarted());
    EXPECT_TRUE(harness.Quit());
    EXPECT_EQ(RecentFilesIn(file), juce::String(folder + "new\n" + folder + "b.zks"));
}

// A caches file as large as a start reads, of tens of thousands of values that the program does
// not use: the start restores its recent file, and the file the quit writes, whose indented form
// would be larger, leaves those values out (one line) and is read by the next start.
TEST(AppCaches, AFileOfManyValuesIsWrittenBackAsTheNextStartReadsIt) {
    PrepareHarnessFolders();
    const std::string older = TestRoot() + "many-older.zks";
    const std::string score = TestRoot() + "many.zks";
    ASSERT_TRUE(WriteScoreInChild(score, ""));
    const std::string file = HarnessSettingsFolder() + kCachesFile;
    const std::string aside = HarnessSettingsFolder() + "Zonoscribe-Caches.xml.bad";
    fs::remove(aside);
    std::ofstream(file, std::ios::binary)
        << ManyValuesCachesText({older}, CAppCaches::kMaxFileBytes);
    std::string log;
    ASSERT_EQ(RunProgramToScreenshot(TestRoot() + "many-first.png", {score}, &log), 0) << log;
    EXPECT_EQ(log.find("can't be read"), std::string::npos) << log;
    EXPECT_NE(log.find("value(s) that Zonoscribe does not use were left out"), std::string::npos);
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_LE(fs::file_size(file), CAppCaches::kMaxFileBytes);
    ASSERT_EQ(RunProgramToScreenshot(TestRoot() + "many-second.png", {}, &log), 0) << log;
    EXPECT_EQ(log.find("can't be read"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_EQ(RecentFilesIn(file), juce::String(score + "\n" + older));
}

// What stands in place of a settings file, and what it was kept as. A link leads to an entry of
// the test's own folder "elsewhere", which no start or quit may touch.
struct NotAFile {
    const char* label;
    const char* file;
    // Makes the entry at the path; text is a settings file that a start would read.
    void (*make)(const std::string& path, const std::string& elsewhere, const std::string& text);
    // Whether the entry at the path is what make made, and what a link leads to is as it was.
    bool (*made)(const std::string& path, const std::string& elsewhere, const std::string& text);
    const char* reason;
};

// The one entry that a link leads to.
std::string LinkTarget(const std::string& elsewhere) {
    return elsewhere + "target";
}

// Nothing but the link's target is in its folder: none was renamed there, nor written beside it.
bool ElsewhereHoldsTheTargetAlone(const std::string& elsewhere) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(elsewhere)) {
        names.push_back(entry.path().filename().string());
    }
    return names == std::vector<std::string>{"target"};
}

void MakeFifo(const std::string& path, const std::string&, const std::string&) {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
}
bool IsFifo(const std::string& path, const std::string&, const std::string&) {
    return fs::is_fifo(fs::symlink_status(path));
}
// A folder holding a file: it goes aside whole.
void MakeFolder(const std::string& path, const std::string&, const std::string&) {
    fs::create_directory(path);
    std::ofstream(path + "/inside") << "kept";
}
bool IsThatFolder(const std::string& path, const std::string&, const std::string&) {
    return fs::is_directory(fs::symlink_status(path)) && ReadFileText(path + "/inside") == "kept";
}
void MakeLinkToFifo(const std::string& path, const std::string& elsewhere, const std::string&) {
    ASSERT_EQ(mkfifo(LinkTarget(elsewhere).c_str(), 0600), 0);
    fs::create_symlink(LinkTarget(elsewhere), path);
}
bool IsLinkToTheFifo(const std::string& path, const std::string& elsewhere, const std::string&) {
    return fs::is_symlink(fs::symlink_status(path)) &&
           fs::read_symlink(path) == LinkTarget(elsewhere) &&
           fs::is_fifo(fs::symlink_status(LinkTarget(elsewhere))) &&
           ElsewhereHoldsTheTargetAlone(elsewhere);
}

// A caches file that a start reads and a quit writes again, in the new form.
std::string ReadableCachesText() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE "
           "name=\"RecentFiles\" val=\"" +
           TestRoot() + "linked.zks\"/>\n</PROPERTIES>\n";
}

class AppSettingsNotAFile : public testing::TestWithParam<NotAFile> {};

// An entry in place of a settings file that is no regular file, a link to one of those included,
// is never read nor followed: a real start and quit of the program keeps the entry itself aside
// whole, says so in the one line that names the file (a failed write would be another), writes a
// regular file in its place, and leaves what a link leads to as it was.
TEST_P(AppSettingsNotAFile, IsKeptAsideAtTheStartAndAFileWrittenInItsPlace) {
    const NotAFile& c = GetParam();
    PrepareHarnessFolders();
    const std::string path = HarnessSettingsFolder() + c.file;
    const std::string aside = path + ".bad";
    const std::string elsewhere = TestRoot() + "elsewhere-" + c.label + "/";
    const std::string text =
        c.file == std::string(kCachesFile) ? ReadableCachesText() : ReadBytes(path);
    ASSERT_FALSE(text.empty());
    fs::remove_all(path);
    fs::remove_all(aside);
    fs::create_directories(elsewhere);
    c.make(path, elsewhere, text);
    ASSERT_TRUE(c.made(path, elsewhere, text));
    std::string log;
    ASSERT_EQ(RunProgramToScreenshot(TestRoot() + "not-a-file.png", {}, &log), 0) << log;
    std::vector<std::string> told;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(path) != std::string::npos) told.push_back(line);
    }
    ASSERT_EQ(told.size(), 1u) << log;
    EXPECT_NE(told[0].find("\"" + path + "\" can't be read (" + c.reason + "): it was kept as \"" +
                           aside + "\""),
              std::string::npos)
        << told[0];
    EXPECT_TRUE(c.made(aside, elsewhere, text));
    // Checked first: a FIFO left there would hold the read for ever.
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_FALSE(ReadBytes(path).empty());
}

constexpr const char* kPrefsFile = "Zonoscribe-Prefs.plist";
constexpr const char* kNotRegular = "not a regular file";
constexpr const char* kFolder = "a folder, not a file";
constexpr const char* kLink = "a link to something that is not a regular file";

INSTANTIATE_TEST_SUITE_P(
    Entries, AppSettingsNotAFile,
    testing::Values(NotAFile{"CachesFifo", kCachesFile, &MakeFifo, &IsFifo, kNotRegular},
                    NotAFile{"CachesFolder", kCachesFile, &MakeFolder, &IsThatFolder, kFolder},
                    NotAFile{"CachesLinkToFifo", kCachesFile, &MakeLinkToFifo, &IsLinkToTheFifo,
                             kLink},
                    NotAFile{"PrefsFifo", kPrefsFile, &MakeFifo, &IsFifo, kNotRegular},
                    NotAFile{"PrefsFolder", kPrefsFile, &MakeFolder, &IsThatFolder, kFolder},
                    NotAFile{"PrefsLinkToFifo", kPrefsFile, &MakeLinkToFifo, &IsLinkToTheFifo,
                             kLink}),
    [](const testing::TestParamInfo<NotAFile>& info) { return info.param.label; });

// Started where no display can be had (DISPLAY not set, or naming a server that nobody runs), the
// program says so in one line and ends as a failed start, instead of crashing at its first
// window.
TEST(AppProgram, WithoutADisplayItSaysSoAndEnds) {
    PrepareHarnessFolders();
    struct Case {
        const char* display;
        const char* told;
    };
    const Case cases[] = {
        {nullptr, "(DISPLAY is not set)."},
        {":4071", "(DISPLAY is \":4071\" and no X server answers there)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display != nullptr ? c.display : "unset");
        const EnvGuard env({{"DISPLAY", c.display}});
        ProgramProcess program({});
        ASSERT_TRUE(program.Started());
        EXPECT_EQ(program.WaitForExit(120), CApplication::kStartFailed) << program.Text();
        EXPECT_NE(program.Text().find(std::string("Zonoscribe can't start: there is no display to "
                                                  "show its windows on ") +
                                      c.told),
                  std::string::npos)
            << program.Text();
    }
}

// A user may keep the settings files elsewhere and link them into the Settings folder: a real
// start reads each through its link, says nothing of it, sets nothing aside, and the quit writes
// the caches file (whose recent files it reads in the older form) where the link leads, keeping
// the link.
TEST(AppSettingsLinks, ALinkToASettingsFileIsReadAndTheFileItLeadsToWritten) {
    PrepareHarnessFolders();
    const std::string elsewhere = TestRoot() + "elsewhere-links/";
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    struct Linked {
        std::string path;
        std::string target;
        std::string text;
    };
    std::vector<Linked> links;
    for (const char* file : {kCachesFile, kPrefsFile}) {
        const std::string path = HarnessSettingsFolder() + file;
        const std::string text =
            file == std::string(kCachesFile) ? ReadableCachesText() : ReadBytes(path);
        ASSERT_FALSE(text.empty()) << file;
        const std::string target = elsewhere + file;
        fs::remove_all(path);
        fs::remove_all(path + ".bad");
        std::ofstream(target, std::ios::binary) << text;
        fs::create_symlink(target, path);
        links.push_back({path, target, text});
    }
    std::string log;
    ASSERT_EQ(RunProgramToScreenshot(TestRoot() + "links.png", {}, &log), 0) << log;
    for (const Linked& link : links) {
        SCOPED_TRACE(link.path);
        EXPECT_EQ(log.find(link.path), std::string::npos) << log;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link.path)));
        EXPECT_EQ(fs::read_symlink(link.path), link.target);
        EXPECT_FALSE(fs::exists(fs::symlink_status(link.path + ".bad")));
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(link.target)));
    }
    // Read through its link, the older form's recent file is written back in the newer form.
    const std::string caches = ReadBytes(links[0].target);
    EXPECT_NE(caches, links[0].text);
    EXPECT_NE(caches.find(TestRoot() + "linked.zks"), std::string::npos) << caches;
    EXPECT_NE(ReadBytes(links[1].target).find("<plist"), std::string::npos);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(elsewhere)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{kCachesFile, kPrefsFile}));
}

// A name the kernel can't hold is told with the reason that refused it, whole when short, and
// shortened in its middle when long, so that the reason and the advice always show.
TEST(AppRequests, ARefusedNameIsToldWithItsOwnReason) {
    PrepareHarnessFolders();
    const std::string folder = TestRoot() + "refused/";
    fs::create_directories(folder);
    std::ofstream(folder + "Score.zks") << "document";
    std::ofstream(folder + "Score.zks\xE9") << "document";
    const std::string deep = [] {
        std::string path = "/";
        while (path.size() < 5000 - 10) path += "folder/";
        return path + "Score.zks";
    }();
    const std::string advice = ".\n\nRename the file, or open another one.";
    const std::string tooLong = "its path is longer than the 1023 bytes that Zonoscribe can keep";
    // The name's first 79 characters and last 80 around "…".
    const auto shortened = [](const std::string& name) {
        return name.substr(0, 79) + "\xE2\x80\xA6" + name.substr(name.size() - 80);
    };
    const std::string ascii = "/" + std::string(1029, 'a');
    struct Row {
        const char* label;
        std::string request;
        std::string message;
    };
    const Row rows[] = {
        {"1030 bytes", ascii,
         "The file \"" + shortened(ascii) + "\" can't be opened: " + tooLong + advice},
        {"5000 bytes", deep,
         "The file \"" + shortened(deep) + "\" can't be opened: " + tooLong + advice},
        {"not UTF-8", folder + "Score.zks\xE9",
         "The file \"" + folder +
             "Score.zks?\" can't be opened: its name holds bytes that are not UTF-8 or characters "
             "that Zonoscribe cannot keep in its documents" +
             advice},
    };
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        harness.Responder().AnswerAlert(kJCAlertFirstButton);
        harness.App().anotherInstanceStarted(
            juce::String(juce::CharPointer_UTF8(row.request.c_str())));
        ASSERT_TRUE(harness.WaitForAnswers("the alert"));
        EXPECT_EQ(harness.Responder().Last().message, juce::String::fromUTF8(row.message.c_str()));
    }
    // "Score.zks" as a recent file: JUCE reads the name beside it as the same text.
    CMenuBarHelpers::SetMenuRecentFiles({juce::String(folder + "Score.zks")});
    harness.Responder().AnswerAlert(kJCAlertFirstButton);
    CApplication::DoCmd_DocumentOpenRecent(0);
    ASSERT_TRUE(harness.WaitForAnswers("the alert"));
    EXPECT_EQ(harness.Responder().Last().message,
              juce::String("The file \"" + folder +
                           "Score.zks\" can't be opened: its name reads as the name of another "
                           "file in its folder, so it can stand for more than one file" +
                           advice));
    EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty());
    EXPECT_TRUE(harness.Quit());
}

// Refused while a component is modal, the request is kept, and carried out once none is.
TEST(AppQuit, RefusedWhileAComponentIsModalThenCarriedOutWhenItCloses) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    juce::Component modal;
    modal.setBounds(0, 0, 10, 10);
    modal.enterModalState(false);
    ASSERT_TRUE(modal.isCurrentlyModal());
    bool cancelled = false;
    EXPECT_TRUE(harness.App().AttemptQuit(0, &cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(harness.App().IsQuitKept());
    harness.Tick();
    EXPECT_FALSE(juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    modal.exitModalState(0);
    EXPECT_TRUE(harness.WaitFor("the kept quit", [] {
        return juce::MessageManager::getInstance()->hasStopMessageBeenSent();
    }));
    EXPECT_FALSE(harness.App().IsQuitKept());
    harness.Shutdown();
}

// The application's own bundles in its plug-in folder, in place of the test bundle: each load is
// logged, and the default shapes hold one symbol of each bundled class under "Symbols", by name.
TEST(AppPlugins, BundledPlugInsLoadAndGiveTheDefaultSymbols) {
    PrepareHarnessFolders();
    const std::string folder = TestRoot() + "app/Bundled/Plugins/";
    fs::remove_all(folder + "TestVect.bundle");
    InstallBundle(ZK_NOTATION_PLUGIN_PATH, folder, "NotationPlugin");
    InstallBundle(ZK_RECTANGLE_PLUGIN_PATH, folder, "RectanglePlugin");
    InstallBundle(ZK_SPIRAL_PLUGIN_PATH, folder, "SpiralPlugin");
    InstallBundle(ZK_IMAGE_PLUGIN_PATH, folder, "ImagePlugin");
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    const std::vector<std::string> lines = harness.TakeLog();
    for (const char* bundle : {"NotationPlugin", "RectanglePlugin", "SpiralPlugin", "ImagePlugin"}) {
        const std::string loaded = std::string("# Loaded the plugin \"") + bundle + "\" from";
        EXPECT_LT(FirstLineWith(lines, loaded), lines.size()) << bundle;
    }
    EXPECT_TRUE(WKLibStart::GetUnloadedPluginNames().empty());
    {
        WKDocument library(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered);
        ASSERT_EQ(WKLibStart::BuildTreeOfDefaultShapes(&library), 0);
        std::vector<std::string> symbols;
        for (const ZKNode* node : library.Tree()->Nodes()) {
            const ZKObject* object = node->Object();
            if (object == nullptr || !object->IsKindOf(ZKObjectSymbol::_Class())) continue;
            ASSERT_NE(node->Parent(), nullptr);
            EXPECT_EQ(node->Parent()->Object()->Name(), ZKString("Symbols"));
            symbols.push_back(object->Class()->UserName().c_str());
        }
        EXPECT_EQ(symbols, (std::vector<std::string>{"Image", "Note", "Rectangle", "Spiral"}));
    }
    EXPECT_TRUE(harness.Quit());
}

}  // namespace
