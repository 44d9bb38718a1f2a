/*
 * Hands the export manager's requests to the widget layer, converting kernel strings and the
 * caller on the way to a dialog, the progress window or an alert. Score windows are reached
 * through one file-wide table of function pointers, which SetScoreWindowCalls replaces and
 * DoAlertAskStopProcesses reads. A finished export ends in DoAlertConclusion, which decides
 * whether the system's reason applies and has ConclusionText join it to the words StatusText gives
 * for the status.
 */
#include "export/ui/CScoxpMgrLibext.h"

#include <cstdio>

#include "app/JCWindowProgress.h"
#include "export/ZKScoxpHelpers.h"
#include "export/ZKScoxpMgrProcess.h"
#include "export/ui/CSPanelScoxp.h"
#include "export/ui/CScoxpPrintStuff.h"
#include "kernel/system/ZKLogReason.h"
#include "kernel/system/ZKStatus.h"
#include "objects/plugin/WKServices.h"
#include "sound/descriptions/WKSoundStatus.h"
#include "views/dialogs/CBWriteFailure.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogs.h"

namespace {

// Selected again before both translated lookups below, so neither depends on the domain in force
// when it is called.
constexpr char kLocaleDomain[] = "Application";
// The progress window's options, which it does not use.
constexpr unsigned int kProgressOptions = 3;
// Tools run with their arguments split at blanks.
constexpr unsigned int kToolOptions = 3;

// The statuses of the external tools, which no export of this program runs any more.
constexpr int kErrStool = -491;
constexpr int kErrToolMingex = -490;
constexpr int kErrToolMoviexp = -489;

bool NoScoreWindow(const juce::Component*) {
    return false;
}
bool NoProcess(const juce::Component*) {
    return false;
}
void NoStop(const juce::Component*) {}

// Its entries are called without a null test, so it starts with functions that do nothing rather
// than with null pointers.
CScoxpScoreWindowCalls sScoreWindow{&NoScoreWindow, &NoProcess, &NoStop};

// The cast is not checked at run time: the pointer must have been made from a juce::Component.
// Null stays null.
const juce::Component* CallerComponent(const ZKGUICaller* caller) {
    return static_cast<const juce::Component*>(caller);
}

}  // namespace

// Returns string literals, so the pointer stays valid and nobody frees it. The words are not
// passed through the locale lookup.
const char* CScoxpMgrLibext::StatusText(int status) {
    switch (status) {
        case kZKScoxpErrHtmlDir:
            return "Can't create directory to build Html5 page";
        case kZKScoxpErrTempDir:
            return "Can't create temporary directory to build movie";
        case kZKScoxpErrImagesDir:
            return "Can't create directory of images";
        case kZKScoxpErrSoundDir:
            return "Can't create directory of sound";
        case kZKScoxpErrHtmlTemplate:
            return "Can't load the Html5 template";
        case kZKScoxpErrHtmlSave:
            return "Can't save the Html5 script";
        case kZKScoxpErrImageSave:
            return "Can't save an image";
        case kZKScoxpErrImageBuild:
            return "Can't build an image";
        case kErrStool:
            return "Problem with stool";
        case kErrToolMingex:
            return "Problem with tool mingex";
        case kErrToolMoviexp:
            return "Problem with tool moviexp";
        // The statuses that reach the export from its workers and the sound writers.
        case kZKScoxpErrProcess:
            return "The Score was closed while it was exported, or its sound could not be prepared";
        case kZKScoxpErrSoundUnreadable:
            return "The Score's sound file cannot be read: it is missing, or its format is not "
                   "one the program reads. Choose it again with Score > Attach Sound File, then "
                   "export again";
        case kZKScoxpErrSoundChanged:
            return "The Score's sound changed during the export: its file was rewritten, cut or "
                   "removed on disk, or the sound was replaced. The Score shows the sound as it "
                   "is now: look at it, then export again";
        case kWKErrSoundFileOpen:
            return "Can't create the sound file";
        case kWKErrSoundFileWrite:
            return "Can't write the whole sound file";
        // Both mean a call made out of turn on the sound file, so they share one text.
        case kWKErrSoundFileAlreadyOpen:
        case kWKErrSoundFileNotOpen:
            return "The sound file was not written in order";
        case kZKErrThreadStart:
            return "Can't start the export's work: the system refused a new thread";
        default:
            return "Unexpected failure, described in the program's log";
    }
}

// On failure the message is ignored. Status -490 with the reason "Disk full." gives, untranslated,
// "Exportation has failed.", then "Disk full.", then "(Error -490: Problem with tool mingex).",
// with a blank line between them.
juce::String CScoxpMgrLibext::ConclusionText(const ZKString& message, int status,
                                             const juce::String& reason) {
    if (status == 0) return ZK2JCString(message);
    WKLocaleSetDomain(kLocaleDomain);
    // The longest 32-bit status, -2147483648, takes 11 characters; with the 9 around it and the
    // final zero that makes 21, so 32 is enough.
    char code[32];
    std::snprintf(code, sizeof(code), "(Error %d: ", status);
    juce::String text(WKLocaleGetString("Exportation has failed."));
    if (reason.isNotEmpty()) text << "\n\n" << reason;
    text << "\n\n" << code << StatusText(status) << ").";
    return text;
}

// The entries are copied unchecked, and a null one would crash at the next question. Passing the
// returned set back in restores the former calls.
CScoxpScoreWindowCalls CScoxpMgrLibext::SetScoreWindowCalls(const CScoxpScoreWindowCalls& calls) {
    const CScoxpScoreWindowCalls previous = sScoreWindow;
    sScoreWindow = calls;
    return previous;
}

bool CScoxpMgrLibext::ExecuteTool(const ZKFilePath& tool, const ZKString& arguments,
                                  const ZKString& more) {
    return JCExecuteTool(ZK2JCString(ZKString(tool.c_str())), ZK2JCString(arguments),
                         ZK2JCString(more), kToolOptions, nullptr);
}

bool CScoxpMgrLibext::DoDialogExportSetup(ZKScoxpParam* param, const ZKGUICaller* caller) {
    return DoSDialogScoxp(param, CallerComponent(caller));
}

bool CScoxpMgrLibext::DoDialogExportPageSetup(const ZKGUICaller* caller) {
    return DoDialogPageSetup(CallerComponent(caller));
}

// The print entry leaves the printed flag untouched, so the caller must give it a value before
// reading it.
bool CScoxpMgrLibext::DoDialogExportPrintAndPrint(const ZKScoxpParam& param, bool* printed,
                                                  const ZKGUICaller* caller) {
    return DoDialogPrintAndPrint(param, printed, CallerComponent(caller));
}

void CScoxpMgrLibext::DoWindowProgressShow(const ZKString& message) {
    JCWindowProgress::Show(ZK2JCString(message), kProgressOptions);
}

void CScoxpMgrLibext::DoWindowProgressSetMessage(const ZKString& message) {
    JCWindowProgress::SetMessage(ZK2JCString(message));
}

void CScoxpMgrLibext::DoWindowProgressSetProgress(double fraction) {
    JCWindowProgress::SetProgress(fraction);
}

void CScoxpMgrLibext::DoWindowProgressSimulateProgress(double seconds) {
    JCWindowProgress::SimulateProgress(seconds);
}

void CScoxpMgrLibext::DoWindowProgressSimulateWait(double seconds) {
    JCWindowProgress::SimulateWait(seconds);
}

void CScoxpMgrLibext::DoWindowProgressSetIndeterminate() {
    JCWindowProgress::SetIndeterminate();
}

void CScoxpMgrLibext::DoWindowProgressHide() {
    JCWindowProgress::Hide();
}

// Returns true when the export may go on. A null caller or a window that is not a score window
// passes without a question.
bool CScoxpMgrLibext::DoAlertAskStopProcesses(const ZKGUICaller* caller) {
    const juce::Component* window = CallerComponent(caller);
    // Null is tested first, so the installed calls never receive it.
    if (window == nullptr || !sScoreWindow.isScoreWindow(window)) return true;
    if (sScoreWindow.isProcessRunning(window)) {
        WKLocaleSetDomain(kLocaleDomain);
        const juce::String question(WKLocaleGetString(
            "Another process is still running, do you want to stop it before to start the "
            "export ?"));
        if (JCAlertAskYesNo(question, true)) sScoreWindow.stopProcesses(window);
    }
    // Asked afresh instead of trusting the answer given: a process that outlives the stop request
    // still blocks the export, and one that ended by itself while the question was open no longer
    // does, even after a No.
    return !sScoreWindow.isProcessRunning(window);
}

void CScoxpMgrLibext::DoAlertConclusion(const ZKString& message, int status) {
    if (status == 0) {
        JCAlertMessage(ConclusionText(message, status));
    } else {
        // The system's reason that the failure left on this thread, the manager's own or the one
        // its worker handed over. Only a write has the user's folder or disk to blame: the
        // program's own page template that cannot be read, a picture that cannot be drawn, or
        // the Score's sound that cannot be read, is not the folder's to mend.
        const bool written = status != kZKScoxpErrHtmlTemplate && status != kZKScoxpErrImageBuild &&
                             status != kZKScoxpErrSoundUnreadable &&
                             status != kZKScoxpErrSoundChanged;
        // Any status outside the four above takes the errno path, so a new one that no write can
        // cause must join that list. For kZKScoxpErrImageBuild the reason is empty and the alert
        // shows just the heading and the status.
        const juce::String reason =
            written ? CBDescribeWriteFailure(ZKLogLastErrno(), ZKFilePath(), CBWriteAction::kExport)
                    : juce::String();
        JCAlertError(ConclusionText(message, status, reason), 0);
    }
}
