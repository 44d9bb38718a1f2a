/*
 * Runs the application inside a test process under the test's control. The free functions lay out
 * the folders, the prefs, the sound files and the saved Scores that a run reads, so they come
 * before the application is started. AppHarness then sets up JUCE, a scripted responder and a log
 * tap, and builds the application on top of them. Once started, the application's own timer is
 * stopped, and time moves on only through Tick and WaitFor, on which the waits, the menu choices
 * and the new Scores rest. Shutting down happens once, whether a quit or the destructor asks for
 * it first.
 */
#include "tests/app/AppHarness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sndfile.h>

#include "app/CAppSplashScreen.h"
#include "app/CCommonMenuBar.h"
#include "app/CDocWindow.h"
#include "app/rubrics/CRubricWindow.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentStatus.h"
#include "engine/prefs/WKDocPrefs.h"
#include "engine/start/WKLibStart.h"
#include "kernel/system/ZKLog.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKObject.h"
#include "sound/player/WKSoundPlayer.h"
#include "tests/engine/TestBackLayer.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/BundleFolders.h"
#include "tests/widgets/WaitUntil.h"
#include "tree/nodes/ZKNode.h"
#include "views/base/CBRendScale.h"
#include "views/library/CLRenderer.h"
#include "views/score/CSWindow.h"

namespace fs = std::filesystem;

namespace {

// Opens the plist and its top-level dict without closing them. What WriteHarnessPrefs puts next
// must be whole key and value pairs.
constexpr const char* kPrefsHead = R"(<?xml version="1.0" encoding="UTF-8" ?>
<plist version="1.0">
<dict>
)";
// Also closes the dict and the plist opened by kPrefsHead, so it has to be written last.
constexpr const char* kNullDevicePrefs = R"(    <key>PortAudio</key>
    <dict>
        <key>BufferSize</key>
        <integer>256</integer>
        <key>OutChannelsBitmap</key>
        <integer>3</integer>
        <key>OutDeviceName</key>
        <string>Null Output</string>
        <key>OutDeviceType</key>
        <string>Null</string>
        <key>SampleRate</key>
        <real>44100</real>
    </dict>
</dict>
</plist>
)";

}  // namespace

std::string HarnessUserFolder() {
    return TestRoot() + "user/";
}

std::string HarnessSettingsFolder() {
    return HarnessUserFolder() + "Settings/";
}

std::string HarnessArchivesFolder() {
    return TestRoot() + "app/Bundled/Archives/";
}

std::string HarnessResourcesFolder() {
    return TestRoot() + "app/Resources/";
}

// Does its work once per process, however many harnesses are made. The flag is set before the work
// starts, so a call that threw part way is not repeated by the next one.
void PrepareHarnessFolders() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    PrepareTestFolders();
    fs::create_directories(HarnessArchivesFolder());
    for (const char* name : kHarnessDocumentation) {
        std::ofstream(HarnessArchivesFolder() + name) << "%PDF test " << name << "\n";
    }
    std::ofstream(HarnessArchivesFolder() + kHarnessLibrary) << "library of the harness";
    InstallBundle(ZK_TEST_BUNDLE_PATH, TestRoot() + "app/Bundled/Plugins/", "TestVect");
    // The program's pictures as the build drew them.
    for (const auto& entry : fs::directory_iterator(ZONOSCRIBE_PICTURES_DIR)) {
        if (entry.path().extension() == ".png") {
            // The pictures of an earlier run may still lie there, and without overwrite_existing
            // copy_file would throw on the first of them. It creates no folders either, so the
            // resources folder has to exist by now.
            fs::copy_file(entry.path(), HarnessResourcesFolder() + entry.path().filename().string(),
                          fs::copy_options::overwrite_existing);
        }
    }
    fs::create_directories(HarnessSettingsFolder());
    WriteHarnessPrefs("");
}

// Replaces the whole prefs file, so settings from an earlier call are gone unless they are passed
// again. An empty repositoryFolder leaves the Repository key out altogether, rather than writing
// an empty path. The path goes into the XML as it stands, so it must hold no characters such as &
// or <.
void WriteHarnessPrefs(const std::string& repositoryFolder, bool useConsole) {
    fs::create_directories(HarnessSettingsFolder());
    std::ofstream prefs(HarnessSettingsFolder() + "Zonoscribe-Prefs.plist");
    prefs << kPrefsHead;
    if (useConsole) {
        prefs << "    <key>Internal</key>\n    <dict>\n        <key>AppUseConsole</key>\n"
              << "        <true/>\n    </dict>\n";
    }
    if (!repositoryFolder.empty()) {
        prefs << "    <key>Repository</key>\n    <dict>\n        <key>DirPath</key>\n"
              << "        <string>" << repositoryFolder << "</string>\n    </dict>\n";
    }
    prefs << kNullDevicePrefs;
}

bool WriteToneWav(const std::string& path, double seconds) {
    return WriteToneFile(path, seconds, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

// The seed is fixed, so each run writes the same 3000 bytes and a test that fails on them can be
// repeated.
bool WriteRandomBytes(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    juce::Random random(84);
    for (int i = 0; i < 3000; ++i) out.put(static_cast<char>(random.nextInt(256)));
    return out.good();
}

bool WriteToneFile(const std::string& path, double seconds, int format, int rate) {
    return WriteToneFileAt(path, seconds, format, rate, 440.0);
}

// Writes a mono sine at half of full scale. The frame count is seconds times rate with the
// fraction dropped: 0.5 seconds at 44100 gives 22050 frames, and at 441 hertz one period spans 100
// of them. The format must be one that libsndfile accepts with a single channel at this rate, or
// opening fails and the result is false.
bool WriteToneFileAt(const std::string& path, double seconds, int format, int rate, double hertz) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    const auto frames = static_cast<sf_count_t>(seconds * rate);
    std::vector<float> samples(static_cast<size_t>(frames));
    for (sf_count_t i = 0; i < frames; ++i) {
        samples[static_cast<size_t>(i)] =
            0.5f * static_cast<float>(std::sin(2.0 * M_PI * hertz * static_cast<double>(i) / rate));
    }
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    // sf_close stands first in the condition so that the file is closed even after a short write;
    // with the operands swapped, a failed write would skip the call.
    return sf_close(file) == 0 && written;
}

int LoadClassesWithTestBackLayer() {
    return LoadClassesWithTestBackLayerAnd(nullptr, nullptr);
}

// Registers classes between RegisterBegin and RegisterComplete: the built-in ones, the test back
// layer, the caller's own class if entry is given, then the external plugins. The first nonzero
// error is returned at once, and RegisterComplete is then not reached. The names of plugins that
// stayed unloaded are passed on to RegisterComplete.
int LoadClassesWithTestBackLayerAnd(ZKEntryProc entry, const char* name) {
    if (const int err = ZKClassMgr::sShared.RegisterBegin()) return err;
    if (const int err = ZKClassBuilder::BuildInternalClasses()) return err;
    if (const int err = ZKClassBuilder::CreateClassWithEntryProc(&CTestBackLayer::pluginMain,
                                                                 "CTestBackLayer", true)) {
        return err;
    }
    if (entry != nullptr) {
        if (const int err = ZKClassBuilder::CreateClassWithEntryProc(entry, name, true)) return err;
    }
    ZKClassBuilder::BuildExternalClasses();
    ZKStringArray unloaded = ZKClassBuilder::UnloadedPluginNames();
    return ZKClassMgr::sShared.RegisterComplete(&unloaded);
}

namespace {

// A Score that saves the user settings it is given, as a document with a window saves its own.
class ScoreWithSettings : public WKDocument {
public:
    explicit ScoreWithSettings(const ZKDictionary& settings)
        : WKDocument(kWKDocumentTypeScore, kWKDocumentFlagNotRegistered), fSettings(settings) {}
    bool GrabUserSettingsFromDocument(ZKDictionary* settings) const override {
        *settings = fSettings;
        return true;
    }

private:
    ZKDictionary fSettings;
};

}  // namespace

// Creates and saves the Score in a forked process, so the engine state that this sets up in memory
// ends with the child and the test process can still start the application from nothing. Each step
// runs only while status is 0. The result is true only for a child that exited by itself with code
// 0; one killed by a signal fails WIFEXITED and gives false.
bool WriteScoreInChild(const std::string& path, const std::string& soundPath,
                       const ZKDictionary& userSettings) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // The child's log tells why it failed.
        ZKSetCustomLogMessageProc([](const char* line) { std::fputs(line, stderr); }, true);
        int status = WKLibStart::Initialize(false);
        // The classes, built-in and bundled, that the document's tree is made of.
        if (status == 0) status = WKLibStart::LoadPlugins();
        if (status == 0) {
            ScoreWithSettings score(userSettings);
            status = score.OnDocumentNew(ZKString(), 0, true);
            // The path has to be set between creating the document and saving it, to be part of
            // what is saved. An empty soundPath leaves the prefs as the new document made them.
            if (status == 0 && !soundPath.empty()) {
                score.Prefs().SetSoundFilePath(ZKFilePath(soundPath));
            }
            bool cancelled = false;
            if (status == 0) status = score.DoDocumentSaveAs(ZKFilePath(path), 0, &cancelled);
        }
        // _exit skips the exit handlers, the static destructors and the flushing of stdio buffers,
        // which the child has as copies from the test process. A plain exit would run them here as
        // well and could print the parent's pending output twice. The inner block has already
        // ended, so the Score is destroyed before this.
        _exit(status == 0 ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sends the key through the window's peer, as the system would. The modifiers are also put into
// JUCE's global state while the key is handled, for code that asks there which keys are held, and
// are cleared afterwards so they don't leak into later events. A window that is not on the desktop
// has no peer and gives false.
bool TypeKey(juce::Component& window, const juce::KeyPress& key) {
    juce::ComponentPeer* peer = window.getPeer();
    if (peer == nullptr) return false;
    juce::ModifierKeys::currentModifiers = key.getModifiers();
    const bool used = peer->handleKeyPress(key);
    juce::ModifierKeys::currentModifiers = {};
    return used;
}

namespace {

// Searches the components below menu depth first and returns the first whose accessibility title
// equals text exactly; menu itself is not tested. The handler belongs to its component, so the
// pointer is good only while the menu is open.
juce::AccessibilityHandler* MenuItemTitled(juce::Component& menu, const juce::String& text) {
    for (juce::Component* child : menu.getChildren()) {
        if (juce::AccessibilityHandler* item = child->getAccessibilityHandler();
            item != nullptr && item->getTitle() == text)
            return item;
        if (juce::AccessibilityHandler* item = MenuItemTitled(*child, text)) return item;
    }
    return nullptr;
}

// Highlights the item of the open menu whose text is that, as the pointer resting on it does;
// false when the menu has no such item.
bool HighlightMenuItem(juce::Component& menu, const juce::String& text) {
    juce::AccessibilityHandler* item = MenuItemTitled(menu, text);
    return item != nullptr && item->getActions().invoke(juce::AccessibilityActionType::focus);
}

// A click on the window's menu bar at the menu of that name; false without such a menu.
bool ClickMenuBarItem(CDocWindow& window, const juce::String& name) {
    auto* bar = dynamic_cast<juce::MenuBarComponent*>(window.getMenuBarComponent());
    juce::ComponentPeer* peer = window.getPeer();
    if (bar == nullptr || peer == nullptr) return false;
    const juce::StringArray names = window.GetMenuBar()->getMenuBarNames();
    int x = 0;
    for (int i = 0; i < names.size(); ++i) {
        // The menu names are taken to lie side by side from x = 0, each as wide as the look and
        // feel says. With widths of 50 and 60, a click on the second name lands at 50 + 60 / 2 =
        // 80.
        const int width = window.getLookAndFeel().getMenuBarItemWidth(*bar, i, names[i]);
        if (names[i] != name) {
            x += width;
            continue;
        }
        // The peer takes positions relative to itself, so the point goes from the bar to the
        // screen and from there into the peer.
        const juce::Point<float> at = peer->globalToLocal(
            bar->localPointToGlobal(juce::Point<int>(x + width / 2, bar->getHeight() / 2))
                .toFloat());
        const juce::int64 now = juce::Time::currentTimeMillis();
        const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
        // The press carries the left button and the release carries no button, at the same spot
        // and 20 ms later, which together make one click.
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, left,
                               juce::MouseInputSource::defaultPressure, 0.0f, now);
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, {},
                               juce::MouseInputSource::defaultPressure, 0.0f, now + 20);
        return true;
    }
    return false;
}

}  // namespace

std::string SaveScreenshotPicture(const juce::Image& image, const std::string& name) {
    std::filesystem::create_directories(ZONO_SCREENSHOT_DIR);
    const std::string path = std::string(ZONO_SCREENSHOT_DIR) + "/" + name + ".png";
    // A JUCE FileOutputStream opens an existing file at its end, so without this the new picture
    // would be added behind the old one. Removing a file that isn't there does no harm.
    std::filesystem::remove(path);
    juce::FileOutputStream stream{juce::File(path)};
    juce::PNGImageFormat png;
    EXPECT_TRUE(stream.openedOk() && png.writeImageToStream(image, stream)) << path;
    return path;
}

// Builds the alert anew from the recorded question and draws it off screen; the snapshot takes its
// size from the bounds that MakeAlertWindow gave the window.
void SaveAlertPicture(const AskedQuestion& asked, const std::string& name) {
    JCAlertQuestion question;
    question.title = asked.title;
    question.message = asked.message;
    question.buttons = asked.buttons;
    question.critical = asked.critical;
    const std::unique_ptr<juce::AlertWindow> alert = JCJuceResponder::MakeAlertWindow(question);
    SaveScreenshotPicture(alert->createComponentSnapshot(alert->getLocalBounds()), name);
}

// Lists the direct children only, in sibling order. The parent must not be null.
std::vector<ZKNode*> ChildrenOf(ZKNode* parent) {
    std::vector<ZKNode*> children;
    for (ZKNode* node = parent->Sub(); node != nullptr; node = node->Next())
        children.push_back(node);
    return children;
}

// Probes the view on a grid of 4 pixels, row by row from the top left, and asks which node lies
// under each point. A first hit at (42, 18) returns (48, 24): the 6 added pixels lead away from
// the model's edge, but the moved point is not probed again. Without a hit the result is (-1, -1).
// A model smaller than the grid step can fall between the probes.
juce::Point<int> ModelShownAt(const CLRenderer& view, const std::string& className) {
    const CBRendScale& scale = view.GetScale();
    const ZGPoint& units = scale.GetMapUnitsPerPixel();
    const ZGRect& map = scale.GetCurrentMapBounds();
    const int height = view.getHeight();
    for (int y = 2; y < height; y += 4) {
        for (int x = 2; x < view.getWidth(); x += 4) {
            // Pixel rows count downwards and map units upwards, hence height - y: in a view 100
            // pixels high, row 2 lies 98 pixels' worth of units above map.y0.
            const ZKNode* node = view.FindNodeAtMapPos(
                ZGPoint{x * units.x + map.x0, (height - y) * units.y + map.y0});
            if (node != nullptr && node->Object() != nullptr &&
                std::string(node->Object()->Class()->UserName().c_str()) == className)
                return {x + 6, y + 6};
        }
    }
    return {-1, -1};
}

AppHarness::AppHarness() {
    PrepareHarnessFolders();
    // As in the program, JUCE knows that it runs an application: the application object's
    // constructor expects it, and the message loop then handles SIGINT as the program's does,
    // until the application's own signal pipe takes it over.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
        // JUCE only looks at whether the function is set, so it may return null; the application
        // itself is made below.
        return nullptr;
    };
    fJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    fResponder = std::make_unique<ScriptedResponder>();
    // Set before the application is made, so that lines logged by its constructor are recorded
    // too.
    CApplication::SetLogTap(&LogCapture::Record);
    fApp = std::make_unique<CApplication>();
}

// The application is shut down and destroyed while the hooks are still in place, so its last log
// lines are recorded. The hooks are static and would otherwise carry over into the next harness.
AppHarness::~AppHarness() {
    Shutdown();
    fApp.reset();
    CApplication::SetLogTap(nullptr);
    CApplication::SetFreeSpaceQuery(nullptr);
    CApplication::SetPluginLoader(nullptr);
}

int AppHarness::Start(const juce::StringArray& arguments) {
    std::vector<std::string> bytes;
    for (const juce::String& argument : arguments) bytes.push_back(argument.toStdString());
    return StartWithBytes(bytes);
}

int AppHarness::StartWithBytes(const std::vector<std::string>& arguments) {
    const int status = fApp->InitialiseWithArguments(arguments);
    // From here on the timer's work is done only by direct calls to timerCallback, so a test
    // decides when it happens. It is stopped whatever the status was.
    fApp->stopTimer();
    if (!fKeepSplash) CAppHideSplashScreen();
    return status;
}

// The ticks follow one another without the message loop in between, so messages they post wait
// until WaitFor or RunLoop runs it.
void AppHarness::Tick(int count) {
    for (int i = 0; i < count; ++i) fApp->timerCallback();
}

::testing::AssertionResult AppHarness::WaitFor(const std::string& what,
                                               const std::function<bool()>& condition,
                                               int deadlineMilliseconds) {
    // A tick between two looks, then the message loop: messages that the tick posts run before
    // the condition is read again.
    return WaitUntil(
        what,
        [&] {
            // Looked at before the tick, so a condition that already holds costs no tick.
            if (condition()) return true;
            fApp->timerCallback();
            return false;
        },
        deadlineMilliseconds);
}

::testing::AssertionResult AppHarness::WaitUntilStarted() {
    return WaitFor("the start to complete", [this] { return fApp->IsStarted(); });
}

::testing::AssertionResult AppHarness::WaitForAnswers(const std::string& what) {
    return WaitFor(what, [this] { return fResponder->AnswersLeft() == 0; });
}

::testing::AssertionResult AppHarness::WaitForSetup(const CDocument& document) {
    return WaitFor("the document's first idle call", [&] { return document.IsSetupComplete(); });
}

::testing::AssertionResult AppHarness::WaitForKeyboard(juce::Component& window) {
    return WaitFor("the window to hold the keyboard", [&window] {
        // Asked for again at each look, since the system may grant the focus late or not at the
        // first request. Passing true lets a focused child count as the window's own focus.
        if (!window.hasKeyboardFocus(true)) window.grabKeyboardFocus();
        return window.getPeer() != nullptr && window.getPeer()->isFocused() &&
               window.hasKeyboardFocus(true);
    });
}

::testing::AssertionResult AppHarness::ChooseFromMenuBar(CDocWindow& window,
                                                     const std::vector<juce::String>& path) {
    // The path is the name of a menu followed by the items to go through. With {"File", "Recent",
    // "Song"}, File is clicked, the right arrow opens Recent, and Return chooses Song. A menu name
    // alone chooses nothing and is refused.
    if (path.size() < 2) return ::testing::AssertionFailure() << "no item to choose";
    if (::testing::AssertionResult held = WaitForKeyboard(window); !held) return held;
    if (!ClickMenuBarItem(window, path[0]))
        return ::testing::AssertionFailure() << "the menu bar has no menu \"" << path[0] << "\"";
    juce::ModalComponentManager& modal = *juce::ModalComponentManager::getInstance();
    for (size_t level = 1; level < path.size(); ++level) {
        const juce::String& text = path[level];
        // The top menu: a submenu opened by the keys is modal over the menu that opened it.
        juce::Component* menu = nullptr;
        ::testing::AssertionResult shown =
            WaitFor("the menu holding \"" + text.toStdString() + "\" on screen", [&] {
                // Read afresh at each look, because a tick or a message may open or close a menu.
                // Waiting for the item's text as well keeps the parent menu from being taken for a
                // submenu that is still opening.
                menu = modal.getNumModalComponents() > 0 ? modal.getModalComponent(0) : nullptr;
                return menu != nullptr && menu->isShowing() &&
                       MenuItemTitled(*menu, text) != nullptr;
            });
        if (!shown) return shown;
        // The key sent below acts on the highlighted item, so the highlight has to come first.
        if (!HighlightMenuItem(*menu, text))
            return ::testing::AssertionFailure() << "\"" << text << "\" could not be highlighted";
        const bool last = level + 1 == path.size();
        const juce::KeyPress key(last ? juce::KeyPress::returnKey : juce::KeyPress::rightKey);
        juce::ComponentPeer* peer = menu->getPeer();
        if (peer == nullptr || !peer->handleKeyPress(key))
            return ::testing::AssertionFailure()
                   << "the menu did not take " << key.getTextDescription() << " on \"" << text
                   << "\"";
    }
    // Succeeds only once nothing is modal any more, so a command that leaves a modal window of its
    // own open makes this wait run to its deadline.
    return WaitFor("the menus closed", [&] { return modal.getNumModalComponents() == 0; });
}

CDocument* AppHarness::NewScoreWithoutSound() {
    return NewScoreAnswering([this] { fResponder->Cancel(QuestionKind::kOpenFiles); });
}

// Returns null, with a test failure added, when the Score can't be made or the sound doesn't load
// in time. A body that is not a CSWindow fails in the same way, after the whole wait.
CDocument* AppHarness::NewScoreOverSound(const std::string& soundPath) {
    CDocument* document = NewScoreAnswering([this, &soundPath] {
        fResponder->AnswerOpenFiles({juce::File(juce::String::fromUTF8(soundPath.c_str()))});
    });
    if (document == nullptr) return nullptr;
    auto* body = dynamic_cast<CSWindow*>(document->GetDocWindow()->GetBody());
    const ::testing::AssertionResult loaded =
        WaitFor("the new Score's sound loaded and its processes ended", [body] {
            return body != nullptr && body->GetPlayer() != nullptr &&
                   body->GetPlayer()->IsValidSoundFile() && !body->IsProcessRunning();
        });
    if (!loaded) {
        ADD_FAILURE() << loaded.message();
        return nullptr;
    }
    return document;
}

// The command makes the document, answerTheSound then queues the reply, and the ticks of
// WaitForSetup carry the document to its first idle call, where the sound question needs that
// reply ready. The active document is taken to be the new one.
CDocument* AppHarness::NewScoreAnswering(const std::function<void()>& answerTheSound) {
    WKGandlerParam param(nullptr);
    const int status = WKGandler::sShared.DoCmd_DocumentNewScore(param, true);
    CDocument* document = fApp->GetActiveDocument();
    if (status != 0 || document == nullptr) {
        ADD_FAILURE() << "no new Score (status " << status << ")";
        return nullptr;
    }
    answerTheSound();
    const ::testing::AssertionResult setUp = WaitForSetup(*document);
    if (!setUp) {
        ADD_FAILURE() << setUp.message();
        return nullptr;
    }
    // An answer still queued here means the question was not asked. That marks the test as failed,
    // but the document is returned all the same.
    EXPECT_EQ(fResponder->AnswersLeft(), 0u) << "the sound was asked for";
    return document;
}

// Runs posted messages without any ticks of the application, unlike WaitFor.
void AppHarness::RunLoop(int milliseconds) {
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

bool AppHarness::Quit(unsigned int flags) {
    // Starts as true, so an attempt that leaves the flag untouched counts as refused and the
    // application stays up.
    bool cancelled = true;
    fApp->AttemptQuit(flags, &cancelled);
    if (!cancelled) Shutdown();
    return !cancelled;
}

void AppHarness::Shutdown() {
    if (fShutDown) return;
    // Set before the call, so a Shutdown reached again from within shutdown, or later from the
    // destructor, returns at once.
    fShutDown = true;
    fApp->shutdown();
}

// Hands over the lines gathered so far, including those that Logged has already moved into fLines,
// and leaves fLines empty, so a line is returned once.
std::vector<std::string> AppHarness::TakeLog() {
    for (std::string& line : fLog.Take()) fLines.push_back(std::move(line));
    std::vector<std::string> lines;
    lines.swap(fLines);
    return lines;
}

// Looks for text as a part of any line since the last TakeLog. The lines are kept, so asking
// doesn't take them away from a later TakeLog.
bool AppHarness::Logged(const std::string& text) {
    for (std::string& line : fLog.Take()) fLines.push_back(std::move(line));
    for (const std::string& line : fLines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

std::string SaveComponentPicture(juce::Component& component, const std::string& name) {
    return SaveScreenshotPicture(
        component.createComponentSnapshot(component.getLocalBounds(), true), name);
}

// Starts from the primary display's user area and cuts off what the visible main window and
// rubrics cover. With an area of 1920 by 1080 at the origin, a main window ending at 80 and
// rubrics at x 1600 and 1500, the room runs from 0 to 1500 and from 80 to 1080. Without a display
// it is empty.
juce::Rectangle<int> RoomBesideRubrics() {
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    juce::Rectangle<int> room = display != nullptr ? display->userArea : juce::Rectangle<int>();
    if (const CAppMainWindow* main =
            CApplication::sShared != nullptr ? CApplication::sShared->GetMainWindow() : nullptr;
        main != nullptr && main->isVisible()) {
        room.setTop(std::max(room.getY(), main->getBottom()));
    }
    for (int i = 0; i < CRubrics::sShared.GetOwnedWindowCount(); ++i) {
        const CRubricWindow* window = CRubrics::sShared.GetOwnedWindow(i);
        // A rubric at or beyond the left edge is passed over, since cutting the room at its x
        // would leave no width.
        if (window == nullptr || !window->isVisible() || window->getX() <= room.getX()) continue;
        room.setRight(std::min(room.getRight(), window->getX()));
    }
    return room;
}
