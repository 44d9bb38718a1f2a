#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CApplication.h"
#include "app/CDocument.h"
#include "kernel/values/ZKDictionary.h"
#include "objects/plugin/ZKInterfaceRecord.h"
#include "tests/kernel/LogCapture.h"
#include "tests/widgets/ScriptedResponder.h"
#include "tests/widgets/WaitUntil.h"
#include "widgets/dialogs/JCResponder.h"

class CDocWindow;

// The whole application in a test process (one scenario a process): the temporary HOME, XDG
// folders, TMPDIR and ZONOSCRIBE_*_DIR of FileTestSupport.h, an application folder with test
// Resources/ and Bundled/Archives/ and the test bundle as its plug-in, and preferences that name
// the Null audio device. The application's log goes to a capture.

// The application folder's archives as the harness writes them: the four documentation files and
// the default library, each a few bytes of its own.
inline constexpr const char* kHarnessDocumentation[] = {"Zonoscribe.pdf", "LicenceUtilisation.pdf",
                                                        "LicenseAgreement.pdf", "Lisez-Moi.pdf"};
inline constexpr const char* kHarnessLibrary = "Repertoires.zkl";

// The test folders, the application folder and the preferences; once per process.
void PrepareHarnessFolders();
// The folders the application knows by number once started, as the harness lays them out.
std::string HarnessUserFolder();       // 11, ending with "/"
std::string HarnessSettingsFolder();   // 12
std::string HarnessArchivesFolder();   // <application>/Bundled/Archives/
std::string HarnessResourcesFolder();  // <application>/Resources/, the program's pictures
// Replaces the preferences file with one that names the Null device and, when not empty, the
// repository folder; with useConsole, the console is asked for ("Internal.AppUseConsole").
void WriteHarnessPrefs(const std::string& repositoryFolder, bool useConsole = false);
// Writes a mono 16-bit WAV of a 440 Hz tone at half scale.
bool WriteToneWav(const std::string& path, double seconds);
// 3000 bytes of no pattern that a document or sound reader knows; false when not written.
bool WriteRandomBytes(const std::string& path);
// The same tone in any format libsndfile writes (SF_FORMAT_* bits), whatever the path's extension,
// at the rate.
bool WriteToneFile(const std::string& path, double seconds, int format, int rate = 44100);
// The same at half scale and another pitch (hertz).
bool WriteToneFileAt(const std::string& path, double seconds, int format, int rate, double hertz);
// Writes a Score (over the sound when one is given, with those user settings: its window's
// "Window" entry) in a child process that starts the engine on its own, so that this process's
// engine starts only once, with the application. False when the child failed.
bool WriteScoreInChild(const std::string& path, const std::string& soundPath,
                       const ZKDictionary& userSettings = ZKDictionary());

// Draws the component (its children included) into NAME.png in the build's screenshots folder;
// the file's path.
std::string SaveComponentPicture(juce::Component& component, const std::string& name);

// The application's own class loading with the recording back layer of tests/engine among the
// classes, for CApplication::SetPluginLoader: Scores can then hold such a layer.
int LoadClassesWithTestBackLayer();
// The same with one more program class of the test's own (none for a null entry).
int LoadClassesWithTestBackLayerAnd(ZKEntryProc entry, const char* name);

class CLRenderer;
class ZKNode;

// The user's hands, as the window system hands their events to the windows' peers.
//
// Types the key into the window, the modifier keys it holds reported meanwhile; whether the key
// was used.
bool TypeKey(juce::Component& window, const juce::KeyPress& key);
// Writes the picture as <name>.png into the screenshots' folder; its path.
std::string SaveScreenshotPicture(const juce::Image& image, const std::string& name);
// Draws the question as the real alert shows it, with the program's looks, into <name>.png in
// the screenshots' folder: the scripted responder answers alerts without showing them.
void SaveAlertPicture(const AskedQuestion& asked, const std::string& name);
// The node's children, in order.
std::vector<ZKNode*> ChildrenOf(ZKNode* parent);
// Where the library view shows a model of the class (its user name), a little inside its first
// point on a coarse grid over the view, in the view's pixels; x is -1 when it shows none.
juce::Point<int> ModelShownAt(const CLRenderer& view, const std::string& className);
// The part of the main display's work area below the main window and left of the visible rubric
// windows: where a user puts a document window beside them, on any display.
juce::Rectangle<int> RoomBesideRubrics();

class AppHarness {
public:
    AppHarness();
    ~AppHarness();
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    // Starts the application with the arguments; its timer is stopped, so that the test ticks it
    // with Tick() (RunTimer lets it run). The splash screen is taken away at once (its going
    // 3 seconds later would move the keyboard focus in the middle of a case), unless kept.
    int Start(const juce::StringArray& arguments = {});
    // The same with the arguments' bytes as a program receives them.
    int StartWithBytes(const std::vector<std::string>& arguments);
    void KeepSplashScreen() { fKeepSplash = true; }
    // Runs the timer's work count times and nothing else: for a case that pins what one pass of
    // the idle clients does, on a clock of its own. A case that waits for something to happen
    // uses WaitFor.
    void Tick(int count = 1);
    // Ticks the application and lets the message loop run (posted calls, paints, chooser
    // answers) until condition holds, for at most the deadline: the sanitizer builds run several
    // times slower than the Release program, and a loaded machine slower still, so a case waits
    // for what it expects rather than for a number of ticks. The failure names what was awaited.
    ::testing::AssertionResult WaitFor(const std::string& what,
                                       const std::function<bool()>& condition,
                                       int deadlineMilliseconds = kWaitUntilDeadlineMs);
    // The start completed: the plug-ins loaded, the rubrics made.
    ::testing::AssertionResult WaitUntilStarted();
    // Every answer the responder was given has been taken: the questions the case scripted were
    // asked.
    ::testing::AssertionResult WaitForAnswers(const std::string& what);
    // The document's first idle call has run: the questions of a new document (a new Score's
    // sound) were asked, and its processes may start.
    ::testing::AssertionResult WaitForSetup(const CDocument& document);
    // The window holds the display's keyboard focus, as the window a user is about to type into
    // does: asked for while it does not (the display reports focus changes late, and a window
    // just shown or brought forward may not have it yet).
    ::testing::AssertionResult WaitForKeyboard(juce::Component& window);
    // Chooses an item of the window's menu bar as a person does who opens the menu with the
    // mouse and walks it with the keys: once the window holds the keyboard, a click on the menu's
    // name (path's first text), then at each level, once the menu holding the item shows, the
    // item highlighted and Right into its submenu, or Return on the last one; then the menus
    // closed. Each step waits for what the last one opens, and a failure names the step.
    ::testing::AssertionResult ChooseFromMenuBar(CDocWindow& window,
                                                 const std::vector<juce::String>& path);
    // A new Score by its command, the question for its sound cancelled as a user cancels it, once
    // its first idle call has run; null, with the failure recorded, when that did not happen.
    CDocument* NewScoreWithoutSound();
    // A new Score by its command over the sound file the user picks when asked for one, once its
    // sound has loaded and its processes have ended; null, with the failure recorded, when that
    // did not happen.
    CDocument* NewScoreOverSound(const std::string& soundPath);
    // Lets the real 50 ms timer and everything else of the message loop run for the time.
    void RunLoop(int milliseconds);
    void RunTimer() { fApp->startTimer(50); }
    // AttemptQuit, then shutdown when the quit was not refused; true when it quit.
    bool Quit(unsigned int flags = 0);
    void Shutdown();

    CApplication& App() { return *fApp; }
    // Answers the application's questions: a case scripts the alerts it expects, and any other
    // question fails it.
    ScriptedResponder& Responder() { return *fResponder; }
    // The lines logged since the last call.
    std::vector<std::string> TakeLog();
    // Whether some line logged since the last TakeLog holds the text (the lines are kept).
    bool Logged(const std::string& text);

private:
    // A new Score by its command, the question for its sound answered as the function scripts
    // it, once its first idle call has run.
    CDocument* NewScoreAnswering(const std::function<void()>& answerTheSound);

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> fJuce;
    std::unique_ptr<ScriptedResponder> fResponder;
    LogCapture fLog{true};
    std::unique_ptr<CApplication> fApp;
    std::vector<std::string> fLines;
    bool fShutDown = false;
    bool fKeepSplash = false;
};

// While it lives, questions go to JUCE's own responder, as in the program; the harness's
// scripted one comes back at its end.
class RealDialogs {
public:
    explicit RealDialogs(AppHarness& harness) : fHarness(harness) { JCSetResponder(&fReal); }
    ~RealDialogs() { JCSetResponder(&fHarness.Responder()); }
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;

private:
    AppHarness& fHarness;
    JCJuceResponder fReal{false};
};
