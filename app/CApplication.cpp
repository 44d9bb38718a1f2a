#include "app/CApplication.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/CAppLookAndFeel.h"
#include "app/CAppResources.h"
#include "app/CAppResponder.h"
#include "app/CAppSplashScreen.h"
#include "app/CAppUserFolders.h"
#include "app/CCommands.h"
#include "app/CCommonMenuBar.h"
#include "app/CConsoleLogRoute.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/CGUINative.h"
#include "app/CGandlerLibext.h"
#include "app/CMenuBarHelpers.h"
#include "app/CScreenshotResponder.h"
#include "app/CUtilWindow.h"
#include "app/CUtilWindowConsole.h"
#include "app/JCWindowProgress.h"
#include "app/linux/CDisplayEvents.h"
#include "app/linux/CSignalPipe.h"
#include "app/rubrics/CRubricLibraries.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKDocumentStatus.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/env/WKLibEnv.h"
#include "engine/prefs/WKPrefs.h"
#include "engine/repository/WKRepositoryMgr.h"
#include "engine/start/WKLibStart.h"
#include "export/ZKScoxpMgr.h"
#include "export/ui/CSPanelScoxp.h"
#include "export/ui/CScoxpMgrLibext.h"
#include "graphics/low/ZGDisplayScale.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/files/ZKSystemPath.h"
#include "kernel/linux/ZKFileUtilsLinux.h"
#include "kernel/system/ZKLog.h"
#include "kernel/text/ZKStringEncoding.h"
#include "kernel/threads/ZKIdlingCenter.h"
#include "kernel/threads/ZKIdlingLoop.h"
#include "objects/plugin/ZKInterfaceRecord.h"
#include "sound/analysis/SRRepositoryFolder.h"
#include "sound/device/CAudioDeviceMgr.h"
#include "sound/providers/WKProviderMgr.h"
#include "views/base/CBWindow.h"
#include "views/dialogs/CSPanelPref.h"
#include "views/library/CLWindow.h"
#include "views/score/CSWindow.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogs.h"
#include "widgets/idle/JCIdlingCenter.h"

CApplication* CApplication::sShared = nullptr;

namespace {

constexpr int kTimerPeriodMs = 50;
constexpr int kDoubleClickTimeoutMs = 600;
constexpr int kStartupTicks = 4;
constexpr int kCommandRefreshTicks = 4;
constexpr const char* kScreenshotOption = "--screenshot";
constexpr const char* kArchivesFolder = "Archives";
constexpr const char* kDefaultLibrary = "Repertoires.zkl";
constexpr const char* const kDocumentationFiles[] = {"Zonoscribe.pdf", "LicenceUtilisation.pdf",
                                                     "LicenseAgreement.pdf", "Lisez-Moi.pdf"};

constexpr const char* kRepositoryAccessText =
    "Zonoscribe cannot get the access to the repository, it uses the default one.\n\nYou can "
    "change the directory of repository in the preferences dialog.";
constexpr const char* kRepositoryLowText =
    "The repository disk free space is getting low, that can cause some problems if you want to "
    "generate spectrograms.\n\nYou can change the directory of repository in the preferences "
    "dialog.";
constexpr const char* kPluginsFailedText = "Some plugin(s) cannot be loaded.";
constexpr const char* kPluginsUnloadedText = "The following plugin(s) cannot be loaded:";
constexpr const char* kNameRefusedAdvice = "Rename the file, or open another one.";

CApplication::LogTap sLogTap = nullptr;

// The program's arguments as main received them.
std::vector<std::string>& ProgramArguments() {
    static std::vector<std::string> arguments;
    return arguments;
}
// Made and forgotten on the main thread; the log procedure reaches it only through the route.
std::atomic<CUtilWindowConsole*> sConsole{nullptr};

// The way of the log's lines to the console. Never deleted: a thread may still log while the
// console goes or the process ends, and its lines must find the route's text stack alive.
CConsoleLogRoute& ConsoleRoute() {
    static CConsoleLogRoute* const route = new CConsoleLogRoute;
    return *route;
}
CApplication::FreeSpaceQuery sFreeSpaceQuery = &JCGetDiskFreeSpace;
CApplication::PluginLoader sPluginLoader = &WKLibStart::LoadPlugins;

bool LogToStandardError() {
    const char* where = std::getenv("ZONOSCRIBE_LOG");
    return where != nullptr && std::strcmp(where, "stderr") == 0;
}

// A warning of the start reaches the user as an alert and stays in the log, where a start that
// nobody watched can still be read.
void LogAlertWarning(const juce::String& text, int status) {
    if (status != 0) {
        ZKLogWarning(status, "%s", JC2ZKString(text).c_str());
    } else {
        ZKLog("# Alert: %s\n", JC2ZKString(text).c_str());
    }
    JCAlertWarning(text, status);
}

// The score window behind the window that asked for an export: the window itself, or the one
// that holds the asking view. The export hands the window on as const; stopping its document's
// processes changes the document, not the window.
CSWindow* ScoreWindowOf(const juce::Component* caller) {
    if (caller == nullptr) return nullptr;
    if (const auto* window = dynamic_cast<const CSWindow*>(caller)) {
        return const_cast<CSWindow*>(window);
    }
    return caller->findParentComponentOfClass<CSWindow>();
}

bool ExportCallerIsScoreWindow(const juce::Component* caller) {
    return ScoreWindowOf(caller) != nullptr;
}

bool ExportCallerIsProcessRunning(const juce::Component* caller) {
    const CSWindow* window = ScoreWindowOf(caller);
    return window != nullptr && window->IsProcessRunning();
}

void ExportCallerStopProcesses(const juce::Component* caller) {
    if (CSWindow* window = ScoreWindowOf(caller)) window->DoStopProcesses();
}

void HoldRubricsForExport() {
    CRubrics::sShared.HoldVisibility();
}

void RestoreRubricsAfterExport() {
    CRubrics::sShared.RestoreVisibility();
}

// What the export asked of the score windows and the rubrics before start-up gave it the
// application's: given back at shut-down, before the rubrics and the windows go.
CScoxpScoreWindowCalls sExportScoreWindowBefore{};
CScoxpRubricsCalls sExportRubricsBefore{};
bool sExportCallsInstalled = false;

void InstallExportCalls() {
    if (sExportCallsInstalled) return;
    sExportScoreWindowBefore = CScoxpMgrLibext::SetScoreWindowCalls(
        {&ExportCallerIsScoreWindow, &ExportCallerIsProcessRunning, &ExportCallerStopProcesses});
    sExportRubricsBefore =
        CScoxpSetRubricsCalls({&HoldRubricsForExport, &RestoreRubricsAfterExport});
    sExportCallsInstalled = true;
}

void RemoveExportCalls() {
    if (!sExportCallsInstalled) return;
    CScoxpMgrLibext::SetScoreWindowCalls(sExportScoreWindowBefore);
    CScoxpSetRubricsCalls(sExportRubricsBefore);
    sExportCallsInstalled = false;
}

double PrimaryDisplayScale() {
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr ? display->scale : 1.0;
}

juce::File FolderOf(unsigned int standardPath) {
    return juce::File(ZK2JCString(WKLibEnv::GetStandardPath(standardPath).String()));
}

// The last words of a program whose display went away: what it could not keep. Nothing is saved
// then: a save made from inside whatever call found the display gone could leave a half-written
// file where the user's whole one stood.
std::string DisplayLostWords() {
    std::string text;
    for (const WKDocument* document : WKDocumentMgr::sShared.Documents()) {
        if (!document->IsModified()) continue;
        text += "# The unsaved changes of \"" + ZK2JCString(document->Name()).toStdString() + "\"";
        // A document never saved has its bare name for a path.
        if (document->FilePath().IsAbsolute()) {
            text += " (" + ZK2JCString(document->FilePath().String()).toStdString() + ")";
        }
        text += " are lost.\n";
    }
    if (ZKScoxpMgr::sShared.ProcessCount() > 0) {
        text += "# The export that was running did not end: what it wrote is incomplete.\n";
    }
    return text;
}

}  // namespace

CApplication::CApplication() {
    sShared = this;
}

CApplication::~CApplication() {
    if (sShared == this) sShared = nullptr;
}

void CApplication::SetLogTap(LogTap tap) {
    sLogTap = tap;
}

void CApplication::SetFreeSpaceQuery(FreeSpaceQuery query) {
    sFreeSpaceQuery = query != nullptr ? query : &JCGetDiskFreeSpace;
}

bool CApplication::QueryFreeSpace(const juce::File& folder, double* megabytes,
                                  juce::String* text) {
    return sFreeSpaceQuery(folder, megabytes, text);
}

void CApplication::SetPluginLoader(PluginLoader loader) {
    sPluginLoader = loader != nullptr ? loader : &WKLibStart::LoadPlugins;
}

void CApplication::LogMessage(const char* text) {
    if (text == nullptr) return;
    // Other threads never touch the console itself, which the main thread may be deleting.
    ConsoleRoute().Log(text, juce::MessageManager::existsAndIsCurrentThread());
    if (const LogTap tap = sLogTap) tap(text);
    if (LogToStandardError()) std::fputs(text, stderr);
}

bool CApplication::HasConsoleWindow() {
    return sConsole.load(std::memory_order_acquire) != nullptr;
}

bool CApplication::IsConsoleVisible() {
    const CUtilWindowConsole* console = sConsole.load(std::memory_order_acquire);
    return console != nullptr && console->isVisible();
}

CUtilWindowConsole* CApplication::GetConsoleWindow() {
    return sConsole.load(std::memory_order_acquire);
}

void CApplication::KeepProgramArguments(int argc, const char* const* argv) {
    std::vector<std::string>& kept = ProgramArguments();
    kept.clear();
    for (int i = 1; i < argc; ++i) kept.emplace_back(argv[i]);
}

void CApplication::initialise(const juce::String&) {
    if (InitialiseWithArguments(ProgramArguments()) != 0) {
        setApplicationReturnValue(kStartFailed);
        quit();
    }
}

int CApplication::InitialiseWithArguments(const std::vector<std::string>& arguments) {
    // Every line from the first one on reaches the log procedure's outlets; lines of other
    // threads too, until the plug-ins are loaded.
    ZKSetCustomLogMessageProc(&CApplication::LogMessage, true);
    // Before anything can ask: a screenshot run has nobody to answer.
    if (const auto option = std::find(arguments.begin(), arguments.end(), kScreenshotOption);
        option != arguments.end() && option + 1 != arguments.end()) {
        fScreenshotResponder = std::make_unique<CScreenshotResponder>();
    }
    fResponder = std::make_unique<CAppResponder>(fScreenshotResponder.get());
    // Without a display the first window (the splash screen) would crash the program.
    if (!CDisplayEvents::DisplayReachable()) {
        const char* display = std::getenv("DISPLAY");
        const std::string named =
            display != nullptr && *display != 0
                ? "is \"" + std::string(display) + "\" and no X server answers there"
                : "is not set";
        std::fprintf(stderr,
                     "Zonoscribe can't start: there is no display to show its windows on "
                     "(DISPLAY %s).\n",
                     named.c_str());
        return kStartFailed;
    }
    CDisplayEvents::EndWhenDisplayLost(&DisplayLostWords, kDisplayLost);
    juce::LookAndFeel::setDefaultLookAndFeel(&CAppLookAndFeelGetDefault());
    juce::MouseEvent::setDoubleClickTimeout(kDoubleClickTimeoutMs);
    CAppShowSplashScreen();
    ZKIdlingLoop::SetBackEnd(&fLoopBackEnd);
    fSignalPipe = std::make_unique<CSignalPipe>([this](int) { systemRequestedQuit(); });
    fDisplayEvents = std::make_unique<CDisplayEvents>();

    if (const int err = WKLibStart::Initialize(false)) {
        ZKLogError(err, "Zonoscribe can't start");
        std::fprintf(stderr, "Zonoscribe can't start: the engine refused to start (%d).\n", err);
        return kStartFailed;
    }
    fEngineStarted = true;
    ZGSetDisplayScaleProvider(&PrimaryDisplayScale);
    ZGGraphicsMgr::Initialize(ZGGraphicsMgr::kApplicationOptions);
    WKPrefs::sShared.LoadFromDefaultXmlFile();
    WKCommands::BuildCommandInfoList();
    WKGandler::sShared.SetWKLibExtendedFunctions(std::make_unique<CGandlerLibext>());
    ZKScoxpMgr::sShared.SetZKLibExtendedFunctions(std::make_unique<CScoxpMgrLibext>());
    InstallExportCalls();
    CSWindow::SetDocPrefsEditor(&DoSDialogDocPrefs);
    CAppResources::Initialize();
    LoadJuceApplicationCaches();
    CopyArchiveFilesToAppSupport();
    CCommands::PrepareOptimizedCommandInfos();
    fCommandManager = std::make_unique<juce::ApplicationCommandManager>();
    fCommandManager->registerAllCommandsForTarget(this);
    // JUCE's own quit command would take Ctrl+Q before the menu's Quit, which the silent flag
    // holds back; the key stays with the menu's.
    fCommandManager->getKeyMappings()->clearAllKeyPresses(
        juce::StandardApplicationCommandIDs::quit);
    fCommandManagerReady = true;
    // Linux has no menu bar of the desktop: the application's window carries it and stays
    // shown, so that New, Open and Quit are there while no document is open.
    fMainWindow = std::make_unique<CAppMainWindow>();
    fMainWindow->setVisible(true);
    if (WKPrefs::sShared.Values().Internal_AppUseConsole) {
        auto* console = new CUtilWindowConsole(&ConsoleRoute().GetTextStack());
        sConsole.store(console, std::memory_order_release);
        ConsoleRoute().Attach(console);
        ZKSetCustomLogMessageProc(&CApplication::LogMessage, true);
    }
    WKLibStart::LogWelcome();
    CAudioDeviceMgr::sShared.SetMix(&fDocumentsMix);
    CAudioDeviceMgr::sShared.InitializeWithCurrentPrefs();
    ZKLog("# GRAPHICS: Main Screen Display-Scale:%.2lf\n", gZGDisplayScale);

    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == kScreenshotOption && i + 1 < arguments.size()) {
            const std::string& file = arguments[++i];
            fScreenshotPath = juce::File::getCurrentWorkingDirectory()
                                  .getChildFile(juce::String::fromUTF8(
                                      file.data(), static_cast<int>(file.size())))
                                  .getFullPathName();
        } else if (argument.starts_with('-')) {
            ZKLog("# Option ignored: %s\n", ZKSystemPathForDisplay(argument).c_str());
        } else if (!argument.empty()) {
            ZKFilePath path;
            ZKPathRefusal refusal = ZKPathRefusal::kNone;
            const bool held = ZKFilePathFromSystemArgument(argument, &path, &refusal);
            RequestOpen(path, held ? juce::String() : JCSystemPathForDisplay(argument), refusal);
        }
    }
    startTimer(kTimerPeriodMs);
    return 0;
}

void CApplication::timerCallback() {
    if (fInTick) return;
    const juce::ScopedValueSetter<bool> inTick(fInTick, true);
    if (fStartupCountdown > 0) {
        if (--fStartupCountdown == 0) {
            initialiseComplete();
            fStarted = true;
        }
        return;
    }
    if (!fHeldCommands.empty() && !fHeldCommandPosted && !IsQuestionOpen() &&
        !IsDocumentSetupPending()) {
        // Outside the tick: the command's questions run their own loops, during which the ticks
        // must go on.
        fHeldCommandPosted = true;
        juce::MessageManager::callAsync([] {
            if (CApplication::sShared != nullptr) CApplication::sShared->RunHeldCommand();
        });
    }
    if (fQuitAfterExport) {
        if (ZKScoxpMgr::sShared.ProcessCount() == 0 && !IsQuestionOpen()) {
            fQuitAfterExport = false;
            AttemptQuit(fKeptQuitFlags, nullptr);
        }
    } else if (fQuitKept && !IsQuestionOpen()) {
        AttemptQuit(fKeptQuitFlags, nullptr);
    }
    ZKIdlingCenter::sShared.DoGlobalIdling();
    JCIdlingCenter::sShared.doGlobalIdling();
    if (fCommandRefreshCountdown-- <= 1) {
        fCommandRefreshCountdown = kCommandRefreshTicks;
        if (fCommandRefreshRequests > 0) {
            if (fCommandManagerReady) {
                fCommandManager->commandStatusChanged();
                ++fCommandRefreshesMade;
            }
            fCommandRefreshRequests = 0;
        }
    }
    const bool active = juce::Process::isForegroundProcess();
    if (active != fWasAppActive) {
        fWasAppActive = active;
        if (active) {
            resumed();
        } else {
            suspended();
        }
    }
    if (fScreenshotPath.isNotEmpty() && !fScreenshotTaken) TakeScreenshotAndQuit();
}

void CApplication::resumed() {
    UpdateMenuBarCommands();
}

CCommonMenuBar* CApplication::GetAppMenuBar() const {
    return fMainWindow != nullptr ? fMainWindow->GetMenuBar() : nullptr;
}

juce::ApplicationCommandTarget* CApplication::getNextCommandTarget() {
    return fMainWindow.get();
}

void CApplication::SetCommandManagerSilent(bool silent) {
    fCommandManagerSilent = silent;
    UpdateMenuBarCommands();
}

void CApplication::initialiseComplete() {
    ZKLog("\n");
    if (fUserFoldersAlert.isNotEmpty()) LogAlertWarning(fUserFoldersAlert, 0);
    VerifyAndInitRepository();
    VerifyAndLoadPlugins();
    // After the plug-ins: the inspector reads their descriptions.
    CRubrics::sShared.Initialize();
    // The libraries of the user's list that cannot be read any more, said once with the start's
    // other warnings: otherwise only a mark in a menu the user may not open would tell.
    if (auto* libraries =
            dynamic_cast<CRubricLibraries*>(CRubrics::sShared.FindRubric(CRubrics::kLibraries))) {
        const juce::String unreadable = libraries->TakeUnreadableAtStartText();
        if (unreadable.isNotEmpty()) LogAlertWarning(unreadable, 0);
    }
    // Each request in the order it came; one that comes while an alert above, or an opening's
    // own questions, wait joins the end of the list.
    while (!fPendingOpens.empty()) {
        const PendingOpen request = fPendingOpens.front();
        fPendingOpens.erase(fPendingOpens.begin());
        OpenRequestedPath(request.path, request.refusedName, request.refusal);
    }
}

bool CApplication::HoldUntilStarted(int id, std::function<void()> command) {
    if (fStarted) return false;
    if (!fHeldCommands.empty() && fHeldCommands.back().id == id) {
        ZKLog("# A command asked again while it waits for the start is kept once\n");
        return true;
    }
    fHeldCommands.push_back({id, std::move(command)});
    ZKLog("# A command waits for the start to complete\n");
    return true;
}

void CApplication::RunHeldCommand() {
    fHeldCommandPosted = false;
    if (!fStarted || fIsQuitting || fHeldCommands.empty()) return;
    const HeldCommand command = std::move(fHeldCommands.front());
    fHeldCommands.erase(fHeldCommands.begin());
    command.run();
}

bool CApplication::IsDocumentSetupPending() const {
    for (WKDocument* document : WKDocumentMgr::sShared.Documents()) {
        if (const auto* shown = dynamic_cast<const CDocument*>(document);
            shown != nullptr && !shown->IsSetupComplete()) {
            return true;
        }
    }
    return false;
}

bool CApplication::VerifyAndInitRepository() {
    const ZKFilePath& chosen = WKPrefs::sShared.Values().Repository_DirPath;
    const bool accepted = WKLibEnv::InitRepository(chosen) == 0;
    // The analysis files live wherever the engine settled, the default folder included.
    SRSetRepositoryFolder(WKLibEnv::GetStandardPath(kWKStdPathRepository));
    if (!accepted) {
        LogAlertWarning(kRepositoryAccessText, 0);
        return false;
    }
    if (chosen.IsEmpty()) return true;
    double megabytes = 0.0;
    if (sFreeSpaceQuery(juce::File(ZK2JCString(chosen.String())), &megabytes, nullptr) &&
        megabytes <= GetRepositoryNeededFreeMBytes()) {
        LogAlertWarning(kRepositoryLowText, 0);
    }
    return true;
}

bool CApplication::VerifyAndLoadPlugins() {
    ZKSetCallback_ZKStatus_LogMessage(&CApplication::LogMessage);
    // The plug-ins receive the table as it is when they load: panels, dialogs and the progress
    // window must be in it by then.
    CGUINative::InstallHostEntries(gZKWrap);
    const int status = sPluginLoader();
    if (status != 0) LogAlertWarning(kPluginsFailedText, status);
    const ZKStringArray& unloaded = WKLibStart::GetUnloadedPluginNames();
    if (!unloaded.empty()) {
        juce::String text = juce::String(kPluginsUnloadedText) + "\n\n";
        for (const ZKString& name : unloaded) text << "- " << ZK2JCString(name) << "\n";
        LogAlertWarning(text, 0);
    }
    return status == 0;
}

juce::String CApplication::RequestedFilePath(const juce::String& commandLine) {
    const juce::CharPointer_UTF8 utf8 = commandLine.toUTF8();
    if (!ZKIsUTF8(std::string_view(utf8.getAddress(), utf8.sizeInBytes() - 1))) return {};
    // The trimmed text is the one tested and the one opened: a blank before "/" is no part of
    // the path.
    const juce::String text = commandLine.unquoted().trim();
    return text.startsWithChar('/') ? text : juce::String();
}

void CApplication::anotherInstanceStarted(const juce::String& commandLine) {
    const juce::CharPointer_UTF8 given = commandLine.toUTF8();
    const std::string_view bytes(given.getAddress(), given.sizeInBytes() - 1);
    ZKFilePath path;
    ZKPathRefusal refusal = ZKPathRefusal::kNone;
    if (!ZKIsUTF8(bytes)) {
        // Refused (and logged) by the conversion before JUCE reads the text, which its unquoting
        // and trimming would read past its end.
        ZKFilePathFromSystemPath(bytes, false, &path, &refusal);
        RequestOpen(path, JCSystemPathForDisplay(bytes), refusal);
        return;
    }
    const juce::String text = RequestedFilePath(commandLine);
    if (text.isEmpty()) return;
    const juce::CharPointer_UTF8 utf8 = text.toUTF8();
    const bool held = ZKFilePathFromSystemPath(
        std::string_view(utf8.getAddress(), utf8.sizeInBytes() - 1), false, &path, &refusal);
    RequestOpen(path, held ? juce::String() : text, refusal);
}

void CApplication::RequestOpen(const ZKFilePath& path, const juce::String& refusedName,
                               ZKPathRefusal refusal) {
    if (!fStarted) {
        fPendingOpens.push_back({path, refusedName, refusal});
        return;
    }
    OpenRequestedPath(path, refusedName, refusal);
}

void CApplication::OpenRequestedPath(const ZKFilePath& path, const juce::String& refusedName,
                                     ZKPathRefusal refusal) {
    if (refusedName.isNotEmpty()) {
        fRequestedOpenFailed = true;
        AlertNameRefused(refusedName, refusal);
        return;
    }
    WKGandlerParam param(nullptr);
    param.WithOptionAsZKFilePath("DocPath", path);
    const int status = WKGandler::sShared.DoCmd_DocumentOpen(param, true);
    if (status == 0) return;
    fRequestedOpenFailed = true;
    // A file of no document type makes no document, which would have told the user why.
    if (WKDocumentTypeMgr::sShared.GetTypeFromFileExtension(path.Extension()) == 0) {
        CDocument::AlertOpenFailed(path, 0, status);
    }
}

void CApplication::AlertNameRefused(const juce::String& name, ZKPathRefusal refusal) {
    LogAlertWarning("The file \"" + JCNameForAlert(name) + "\" can't be opened: " +
                        JCPathRefusalText(refusal) + ".\n\n" + kNameRefusedAdvice,
                    0);
}

WKDocument* CApplication::FindDocumentByPath(const ZKFilePath& path) const {
    return WKDocumentMgr::sShared.GetDocumentByFilePath(path);
}

CDocument* CApplication::GetActiveDocument() const {
    return dynamic_cast<CDocument*>(WKDocumentMgr::sShared.ActiveDocument());
}

CDocWindow* CApplication::GetActiveWindow() const {
    CDocument* document = GetActiveDocument();
    return document != nullptr ? document->GetDocWindow() : nullptr;
}

CSWindow* CApplication::GetActiveWindowScore() const {
    CDocWindow* window = GetActiveWindow();
    return window != nullptr ? dynamic_cast<CSWindow*>(window->GetBody()) : nullptr;
}

CBRenderer* CApplication::GetActiveRendererTarget() const {
    CDocWindow* window = GetActiveWindow();
    CBWindow* body = window != nullptr ? window->GetBody() : nullptr;
    return body != nullptr ? body->GetCurrentRenderer() : nullptr;
}

CLWindow* CApplication::GetActiveWindowLibrary() const {
    CDocWindow* window = GetActiveWindow();
    return window != nullptr ? dynamic_cast<CLWindow*>(window->GetBody()) : nullptr;
}

int CApplication::DoNewDocumentFromFile(const ZKFilePath& path) {
    WKGandlerParam param(nullptr);
    param.WithOptionAsZKFilePath("DocPath", path);
    return WKGandler::sShared.DoCmd_DocumentOpen(param, false);
}

void CApplication::systemRequestedQuit() {
    AttemptQuit(kWKDocOpInteractive, nullptr);
}

bool CApplication::AttemptQuit(unsigned int flags, bool* cancelled) {
    bool refused = false;
    if (fIsQuitting) {
        refused = true;
    } else if (IsQuestionOpen()) {
        refused = true;
        if (!fQuitKept) {
            fQuitKept = true;
            fKeptQuitFlags = flags;
            ZKLog("# Quit kept until the modal window closes\n");
        }
    } else {
        fQuitKept = false;
        fExportContinued = false;
        const juce::ScopedValueSetter<bool> quitting(fIsQuitting, true);
        if (!WKDocumentMgr::sShared.Documents().empty()) {
            WKDocumentMgr::sShared.DoCloseAllDocuments(flags, &refused);
        }
        if (!refused) {
            quit();
            if (fSignalPipe != nullptr) fSignalPipe->WakeEventLoop();
        } else if (fExportContinued) {
            fQuitAfterExport = true;
            fKeptQuitFlags = flags;
            ZKLog("# Quit kept until the export ends\n");
        }
    }
    if (cancelled != nullptr) *cancelled = refused;
    return refused;
}

bool CApplication::IsQuestionOpen() const {
    // A question whose window has left the modal state still runs its loop until it returns: a
    // quit carried out from a tick inside that loop would have the loop take JUCE's quit message,
    // and the main loop, which posts nothing more once quitting, would then sleep until the
    // display sends an event.
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0 ||
           (fResponder != nullptr && fResponder->IsAsking());
}

void CApplication::shutdown() {
    // The documents and the exports go below, their windows with them: a display lost meanwhile
    // still ends the program at once, without reading them.
    CDisplayEvents::EndWhenDisplayLost(nullptr, kDisplayLost);
    stopTimer();
    fHeldCommands.clear();
    // The export's questions forget the rubrics and the score windows before they go.
    RemoveExportCalls();
    CRubrics::sShared.Terminate();
    // The export's workers draw the documents and read the sound providers that go below.
    ZKScoxpMgr::sShared.StopAllProcesses();
    JCWindowProgress::Hide();
    // Nothing is exported from here on: the questions go back to the silent interface before
    // the windows they would show go.
    ZKScoxpMgr::sShared.SetZKLibExtendedFunctions(nullptr);
    fSignalPipe.reset();
    fDisplayEvents.reset();
    if (fEngineStarted) {
        CAudioDeviceMgr::sShared.Terminate();
        CAudioDeviceMgr::sShared.SetMix(nullptr);
        WKDocumentMgr::sShared.Terminate();
        WKProviderMgr::sShared.Terminate();
        WKRepositoryMgr::sShared.PurgeGlobalRepositoryFilesOutOfDate();
        WKRepositoryMgr::sShared.Terminate();
        SaveJuceApplicationCaches();
    }
    // Closed before the console goes: from here no line reaches it, and a thread that logs
    // meanwhile writes into the route's stack, which stays.
    ConsoleRoute().Detach();
    sConsole.store(nullptr, std::memory_order_release);
    CUtilWindowMgr::sShared.Terminate();
    CAppHideSplashScreen();
    fResponder.reset();
    fScreenshotResponder.reset();
    fMainWindow.reset();
    fCommandManager.reset();
    fCommandManagerReady = false;
    CCommands::ReleaseOptimizedCommandInfos();
    if (fEngineStarted) {
        CAppResources::Terminate();
        // While the log still runs: a preferences file set aside, or a save that fails, is said.
        if (WKPrefs::sShared.SaveToDefaultXmlFile(false) != 0) {
            ZKLog(
                "# The preferences could not be saved in \"%s\": the changes of this run are "
                "lost.\n",
                WKPrefs::DefaultXmlFilePath().c_str());
        }
    }
    ZKSetCustomLogMessageProc(nullptr, false);
    if (fEngineStarted) {
        ZGGraphicsMgr::Terminate();
        ZGSetDisplayScaleProvider(nullptr);
        SRSetRepositoryFolder(ZKFilePath());
        WKLibStart::Terminate();
        fEngineStarted = false;
    }
    ZKIdlingLoop::SetBackEnd(nullptr);
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

void CApplication::LoadJuceApplicationCaches() {
    fCaches.Load(WKLibEnv::GetStandardPath(kWKStdPathSettings));
}

void CApplication::SaveJuceApplicationCaches() {
    fCaches.Save();
}

void CApplication::CopyArchiveFilesToAppSupport() {
    const juce::File source = juce::File(ZK2JCString(ZKFileUtilsLinux::GetApplicationBundleResourcesDirPath().String()))
                                  .getParentDirectory()
                                  .getChildFile("Bundled")
                                  .getChildFile(kArchivesFolder);
    const juce::File libraries = FolderOf(kWKStdPathLibraries);
    const bool firstStart = !libraries.isDirectory();
    juce::Array<juce::File> folders;
    // The user's plug-in folder too: the next start looks for bundles there and would log its
    // absence every time.
    for (const unsigned int folder : {kWKStdPathUser, kWKStdPathSettings, kWKStdPathLibraries,
                                      kWKStdPathUserPlugins, kWKStdPathTemplates,
                                      kWKStdPathDocumentation}) {
        folders.add(FolderOf(folder));
    }
    // Told once the start has completed, with the start's other warnings.
    fUserFoldersAlert = CAppMakeUserFolders(folders, FolderOf(kWKStdPathSettings));
    if (!source.isDirectory()) return;
    const juce::File documentation = FolderOf(kWKStdPathDocumentation);
    if (documentation.isDirectory()) {
        for (const char* name : kDocumentationFiles) {
            const juce::File from = source.getChildFile(name);
            const juce::File to = documentation.getChildFile(name);
            if (from.existsAsFile() && (!to.existsAsFile() || to.getSize() != from.getSize())) {
                from.copyFileTo(to);
            }
        }
    }
    if (firstStart && libraries.isDirectory()) {
        const juce::File from = source.getChildFile(kDefaultLibrary);
        const juce::File to = libraries.getChildFile(kDefaultLibrary);
        if (from.existsAsFile() && !to.exists()) from.copyFileTo(to);
    }
}

void CApplication::TakeScreenshotAndQuit() {
    // The document given (or the demo) is open once the start has completed and nothing waits.
    if (!fStarted || !fPendingOpens.empty() || IsDocumentSetupPending()) return;
    fScreenshotTaken = true;
    // The picture shows the windows, not the splash screen that would still cover them.
    CAppHideSplashScreen();
    const bool saved = SaveScreenshot(juce::File(fScreenshotPath));
    if (!saved) {
        ZKLog("# The screenshot could not be written to %s\n", JC2ZKString(fScreenshotPath).c_str());
        setApplicationReturnValue(kStartFailed);
    } else if (fRequestedOpenFailed) {
        ZKLog("# The document asked for could not be opened\n");
        setApplicationReturnValue(kRequestedDocumentFailed);
    }
    AttemptQuit(0, nullptr);
}

bool CApplication::SaveScreenshot(const juce::File& file) {
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr) return false;
    const juce::Rectangle<int> screen = display->totalArea;
    juce::Image picture(juce::Image::RGB, juce::jmax(1, screen.getWidth()),
                        juce::jmax(1, screen.getHeight()), true);
    {
        juce::Graphics g(picture);
        g.fillAll(juce::Colours::black);
        juce::Desktop& desktop = juce::Desktop::getInstance();
        // Back to front, as the windows stack: the desktop lists the front window last.
        for (int i = 0; i < desktop.getNumComponents(); ++i) {
            juce::Component* window = desktop.getComponent(i);
            if (window == nullptr || !window->isVisible()) continue;
            const juce::Rectangle<int> bounds = window->getScreenBounds() - screen.getPosition();
            g.drawImageAt(window->createComponentSnapshot(window->getLocalBounds()), bounds.getX(),
                          bounds.getY());
        }
    }
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (!stream.openedOk()) return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream(picture, stream) && stream.getStatus().wasOk();
}
