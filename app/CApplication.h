#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CAppCaches.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKSystemPath.h"
#include "sound/device/CAudioDocumentsMix.h"
#include "widgets/idle/JCIdlingLoopBackEnd.h"

class CAppMainWindow;
class CAppResponder;
class CScreenshotResponder;
class CBRenderer;
class CLWindow;
class CDocument;
class CDocWindow;
class CSWindow;
class CCommonMenuBar;
class CDisplayEvents;
class CSignalPipe;
class CUtilWindowConsole;
class WKDocument;

// The application object: starts the engine and the user interface in a fixed order, drives every
// periodic activity of the main thread from one 50 ms timer, completes the start on its fourth tick
// (repository, plug-ins, the document asked for meanwhile), takes file-open and quit requests, and
// stops everything in the reverse order. One instance, reached through sShared. Main thread only,
// but for LogMessage.
class CApplication : public juce::JUCEApplication, public juce::Timer {
public:
    static CApplication* sShared;

    // The statuses of a start, also the program's exit code when it is not 0.
    static constexpr int kStartFailed = 1;
    // The exit code of a screenshot run whose document asked for could not be opened.
    static constexpr int kRequestedDocumentFailed = 2;
    // The exit code of a program whose display went away under it: it ends at once, saying on
    // the standard error which documents had unsaved changes (CDisplayEvents::EndWhenDisplayLost).
    static constexpr int kDisplayLost = 3;

    CApplication();
    ~CApplication() override;
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    const juce::String getApplicationName() override { return fName; }
    const juce::String getApplicationVersion() override { return fVersion; }
    // A second launch starts a second program. Refusing it would not hand its files to this one
    // on Linux, where JUCE 7 never delivers the message to the first copy: the second would quit
    // without opening anything. Two copies on one Score are caught at the save instead, which
    // asks before it replaces a file another program changed.
    bool moreThanOneInstanceAllowed() override { return true; }
    // Starts (InitialiseWithArguments) with the arguments that KeepProgramArguments kept, JUCE's
    // text of them being no faithful copy of their bytes.
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    // A text that names a file to open: after leading blanks are trimmed it must start with "/".
    // Before the start has completed it replaces the one waiting; afterwards it opens at once. A
    // name that the kernel can't hold is refused (RequestOpen).
    void anotherInstanceStarted(const juce::String& commandLine) override;
    // A quit that may ask about unsaved documents (AttemptQuit with the interactive flag).
    void systemRequestedQuit() override;
    void suspended() override {}
    // Back at the front: one refresh of the menu commands.
    void resumed() override;

    // The program's arguments as main received their bytes, for initialise; main keeps them
    // before JUCE starts.
    static void KeepProgramArguments(int argc, const char* const* argv);

    // The start itself, with the arguments' bytes as the system gave them. Arguments that begin
    // with "-" are options ("--screenshot FILE"; others are logged and ignored); each other one is
    // a file-open request for the kernel path that ZKFilePathFromSystemArgument makes of it (the
    // current folder's file for a relative name). 0, or kStartFailed when the engine refused to
    // start (logged, also to stderr); the program then quits with that code and no timer runs.
    int InitialiseWithArguments(const std::vector<std::string>& arguments);

    // One tick of the 50 ms timer: the start-up countdown, then a kept quit request once no
    // question is open, the kernel's and the widget layer's idle passes, the command refresh and
    // the front check. A tick that comes while one runs (JUCE's timer thread posts again while a
    // modal loop runs inside a tick) returns at once.
    void timerCallback() override;

    // Raise the request counter of the menu commands' refresh; at most one refresh runs every
    // fourth tick, however many requests came.
    void SetCommandManagerSilent(bool silent);
    bool IsCommandManagerSilent() const { return fCommandManagerSilent; }
    void UpdateMenuBarCommands() { ++fCommandRefreshRequests; }
    // How many coalesced refreshes the ticks have made; JUCE's own refreshes on focus changes
    // are not among them.
    int GetCommandRefreshesMade() const { return fCommandRefreshesMade; }

    // The main window's menu bar; null without a main window.
    CCommonMenuBar* GetAppMenuBar() const;
    CAppMainWindow* GetMainWindow() const { return fMainWindow.get(); }
    // After the application's own commands, the main window's: the commands that need no
    // document are found even while no window has the keyboard focus.
    juce::ApplicationCommandTarget* getNextCommandTarget() override;

    // The application's commands (CApplicationCommands.cpp). The about box; its text.
    static void DoCmd_ApplicationShowAbout();
    static juce::String GetAboutText();
    // The user's product folder, and the web page, opened by the desktop's program for them.
    static void DoCmd_ApplicationShowAppHome();
    static void DoCmd_ApplicationShowWebHelp();
    static void DoCmd_ApplicationShowWebSite();
    static juce::String GetWebSiteAddress();
    // The preferences dialog (on its last tab, or on "Audio"), and the loaded sounds' window.
    static void DoCmd_ApplicationShowPreferences();
    static void DoCmd_ApplicationShowPrefAudioSetup();
    static void DoCmd_ApplicationShowProviders();
    // Shows a hidden console and hides a visible one; empties it. Nothing without a console.
    static void DoCmd_ApplicationShowConsole();
    static void DoCmd_ApplicationClearConsole();
    // The open panels: each chosen file opened (as a template, imported) by its own command.
    static void DoCmd_DocumentOpenDialog();
    static void DoCmd_DocumentImportDialog();
    static void DoCmd_DocumentFromZemplateDialog();
    // Opens the file as File > Open opens each file chosen: an open document of that file is
    // brought forward, and a file that cannot be opened is said in an alert, with why. The
    // command's status.
    static int DoCmd_DocumentOpenFile(const ZKFilePath& path);
    // The entries of the recent files, the templates and the windows of the menus.
    static void DoCmd_DocumentOpenRecent(int index);
    static void DoCmd_DocumentOpenRecentClear();
    static void DoCmd_DocumentFromZemplateInMenu(int index);
    static void DoCmd_DocumentShowWindowInMenu(int index);
    // The alert that a file was not opened because the kernel can't hold its name, which it
    // gives as the system shows it (its middle left out when long, JCNameForAlert), with the
    // reason; logged too, as the alerts of the start are.
    static void AlertNameRefused(const juce::String& name, ZKPathRefusal refusal);

    // The open document of that file, or null.
    WKDocument* FindDocumentByPath(const ZKFilePath& path) const;
    // The engine's active document, its window and the current renderer of its body; each null
    // when there is none.
    CDocument* GetActiveDocument() const;
    CDocWindow* GetActiveWindow() const;
    // The body of the active document's window when it is a score window, else null.
    CSWindow* GetActiveWindowScore() const;
    CBRenderer* GetActiveRendererTarget() const;
    // The active window's body when it shows a Library, else null.
    CLWindow* GetActiveWindowLibrary() const;
    // Opens a document without asking or saying anything, as a script does; the command's
    // status.
    int DoNewDocumentFromFile(const ZKFilePath& path);

    juce::ApplicationCommandManager* GetCommandManager() const { return fCommandManager.get(); }

    // Closes every document (asking when flags hold 0x1000) and quits; refused (cancelled true)
    // while another attempt runs or a question is open (a modal component, or a question whose
    // loop has not returned yet). Returns and stores the cancel. A request refused because a
    // question is open is kept (the first one, with its flags, while several come) and carried out
    // by the first tick that finds none open: a quit signal that comes while a dialog is open is
    // never lost. One refused because an attempt runs is not kept: that attempt answers it. One
    // refused because a document's close was answered "Continue Export" (NoteExportContinued) is
    // kept with its flags, whoever asked (a menu, a key, the main window's close, a quit signal):
    // the user let the export finish in order to quit after it. The first tick that finds no
    // export left and no question open carries it out, so the export's last alert, its success or
    // its failure in words, is answered before the quit. Any other refusal (a save question
    // cancelled) forgets the request.
    bool AttemptQuit(unsigned int flags, bool* cancelled);
    // A document's close during its export was answered "Continue Export": the quit attempt that
    // is closing it, if one is, waits for the exports to end (CDocument::DoDocumentClose).
    void NoteExportContinued() { fExportContinued = true; }
    // Whether an attempt is closing the documents now: their questions are asked for a quit.
    bool IsQuitting() const { return fIsQuitting; }
    // Whether a refused request waits for the last question to end.
    bool IsQuitKept() const { return fQuitKept; }
    // Whether a request waits for the exports to end.
    bool IsQuitKeptForExport() const { return fQuitAfterExport; }

    // The free megabytes at or below which the repository's disk counts as short.
    static double GetRepositoryNeededFreeMBytes() { return 3000.0; }

    // The log procedure: the console when there is one, the test tap, stderr under
    // ZONOSCRIBE_LOG=stderr; dropped otherwise. Any thread until the plug-ins are loaded.
    static void LogMessage(const char* text);

    // Whether the console was made at start-up (the preference "Internal.AppUseConsole"), and
    // whether it shows; the console itself, or null.
    static bool HasConsoleWindow();
    static bool IsConsoleVisible();
    static CUtilWindowConsole* GetConsoleWindow();

    // For tests: where log lines also go (null: nowhere); any thread may log through it.
    using LogTap = void (*)(const char* text);
    static void SetLogTap(LogTap tap);
    // For tests: the free-space query of the repository's volume (null: JCGetDiskFreeSpace).
    using FreeSpaceQuery = bool (*)(const juce::File& folder, double* megabytes,
                                    juce::String* text);
    static void SetFreeSpaceQuery(FreeSpaceQuery query);
    // The free space of the folder's volume through that query.
    static bool QueryFreeSpace(const juce::File& folder, double* megabytes, juce::String* text);
    // For tests: what loads the plug-ins at the end of the start (null: the engine's loader).
    using PluginLoader = int (*)();
    static void SetPluginLoader(PluginLoader loader);

    // The start-up's progress: the ticks left before it completes, and whether it has.
    int GetStartupCountdown() const { return fStartupCountdown; }
    bool IsStarted() const { return fStarted; }
    // A command asked for by a key or a menu before the start has completed, when the plug-ins
    // and the repository that it needs are not there yet: kept after those asked before it, and
    // run once the start has completed, from the message loop, as the person who pressed them
    // meanwhile expects: in the order they came, each once the one before has finished asking
    // (its questions answered, the documents it made or opened set up, their questions asked
    // too), as if the person had waited for each. The id names the command or the menu item: one
    // asked again right after itself is kept once, since a key held down repeats and nothing
    // showed yet for a second press to add to. True when kept. Once started: false, and the caller
    // runs it.
    bool HoldUntilStarted(int id, std::function<void()> command);
    bool HasHeldCommand() const { return !fHeldCommands.empty(); }
    // A file-open request that waits for the start to complete: the file to open, or the name
    // refused and why.
    struct PendingOpen {
        ZKFilePath path;
        juce::String refusedName;
        ZKPathRefusal refusal = ZKPathRefusal::kNone;
    };
    // The requests waiting for the start to complete, in the order they came: each is carried
    // out when the start completes, as the files a file manager opens together all open.
    const std::vector<PendingOpen>& GetPendingOpens() const { return fPendingOpens; }
    // The file that --screenshot names (empty without the option).
    const juce::String& GetScreenshotPath() const { return fScreenshotPath; }
    // The file that a file-open request names: the unquoted text with leading and trailing
    // blanks trimmed, when it starts with "/"; empty otherwise, and for a text that is not UTF-8.
    static juce::String RequestedFilePath(const juce::String& commandLine);

    // Draws the visible top-level windows at their places into one picture of the main display's
    // size and writes it as PNG; false when it cannot be written.
    static bool SaveScreenshot(const juce::File& file);

private:
    // The steps of the start that run on the fourth tick.
    void initialiseComplete();
    // Runs the first command that HoldUntilStarted kept, if any.
    void RunHeldCommand();
    // A document made or opened whose first idle call has not run: its questions (a new Score's
    // sound) are still to come.
    bool IsDocumentSetupPending() const;
    bool VerifyAndInitRepository();
    bool VerifyAndLoadPlugins();
    // A file-open request: the kernel path of the file, or, for a name that the kernel can't
    // hold (already logged by the conversion), that name as the system shows it, which is then
    // told in an alert and nothing opens, never another file in its place.
    void RequestOpen(const ZKFilePath& path, const juce::String& refusedName,
                     ZKPathRefusal refusal);
    void OpenRequestedPath(const ZKFilePath& path, const juce::String& refusedName,
                           ZKPathRefusal refusal);
    // A modal component, or a question asked through the responder that has not returned.
    bool IsQuestionOpen() const;
    // A step of the screenshot option: once the start has completed and no document is still
    // waiting (to be opened, or for its first idle call and its questions), the picture is
    // written and the program quits, with kRequestedDocumentFailed when the document asked for
    // could not be opened.
    void TakeScreenshotAndQuit();

    void LoadJuceApplicationCaches();
    void SaveJuceApplicationCaches();
    void CopyArchiveFilesToAppSupport();

    std::unique_ptr<juce::ApplicationCommandManager> fCommandManager;
    CAppCaches fCaches;
    std::unique_ptr<CAppMainWindow> fMainWindow;
    bool fCommandManagerReady = false;
    bool fCommandManagerSilent = false;
    std::vector<PendingOpen> fPendingOpens;
    struct HeldCommand {
        int id;
        std::function<void()> run;
    };
    std::vector<HeldCommand> fHeldCommands;
    // The first held command is posted to the message loop and has not run yet.
    bool fHeldCommandPosted = false;
    int fStartupCountdown = 4;
    int fCommandRefreshRequests = 0;
    int fCommandRefreshCountdown = 0;
    int fCommandRefreshesMade = 0;
    juce::String fName = "Zonoscribe";
    juce::String fVersion = "3.9.1b";

    // What this start set up, so that a stop after a failed start undoes only that.
    bool fEngineStarted = false;
    bool fStarted = false;
    bool fInTick = false;
    bool fWasAppActive = true;
    bool fIsQuitting = false;
    bool fQuitKept = false;
    unsigned int fKeptQuitFlags = 0;
    // The kept request waits for the exports to end; a close of the attempt running now was
    // answered "Continue Export".
    bool fQuitAfterExport = false;
    bool fExportContinued = false;
    juce::String fScreenshotPath;
    // What the start could not make of the user's folders, said to the user once (empty: all).
    juce::String fUserFoldersAlert;
    bool fScreenshotTaken = false;
    bool fRequestedOpenFailed = false;
    // Every question passes the application's responder; a screenshot run's are answered by
    // nobody.
    std::unique_ptr<CScreenshotResponder> fScreenshotResponder;
    std::unique_ptr<CAppResponder> fResponder;
    CAudioDocumentsMix fDocumentsMix;
    JCIdlingLoopBackEnd fLoopBackEnd;
    std::unique_ptr<CSignalPipe> fSignalPipe;
    std::unique_ptr<CDisplayEvents> fDisplayEvents;
};
