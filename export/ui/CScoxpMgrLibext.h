#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "export/ZKScoxpMgr.h"

// What the export's questions need of the window that asked: whether it is a score window
// (false for anything else, in which case nothing is asked), whether its document has a process
// running, and stopping them. Main thread only.
struct CScoxpScoreWindowCalls {
    bool (*isScoreWindow)(const juce::Component* caller);
    bool (*isProcessRunning)(const juce::Component* caller);
    void (*stopProcesses)(const juce::Component* caller);
};

// The application's side of the export manager's questions, progress and alerts: the shared
// progress window, Yes/No questions and alerts of the widget layer. The caller the manager passes
// on is the asking window's component. Main thread only.
class CScoxpMgrLibext : public ZKScoxpMgrLibext {
public:
    // The answer to any other status than 0 is this text, a blank line, the reason in words when
    // there is one (why the system refused, and what to do) and a blank line, then the status with
    // its reason.
    static juce::String ConclusionText(const ZKString& message, int status,
                                       const juce::String& reason = {});
    // The reason of an export status: the export's own, its workers', the sound writers' and
    // the thread's; a pointer to the log for any other.
    static const char* StatusText(int status);

    // Installs the score window's calls (every entry set) and returns the ones it replaces. The
    // first ones, which the application replaces at start-up, know no score window.
    static CScoxpScoreWindowCalls SetScoreWindowCalls(const CScoxpScoreWindowCalls& calls);

    bool ExecuteTool(const ZKFilePath& tool, const ZKString& arguments,
                     const ZKString& more) override;
    // The settings dialog over the job: true when confirmed, the job then holding its choices.
    bool DoDialogExportSetup(ZKScoxpParam* param, const ZKGUICaller* caller) override;
    bool DoDialogExportPageSetup(const ZKGUICaller* caller) override;
    bool DoDialogExportPrintAndPrint(const ZKScoxpParam& param, bool* printed,
                                     const ZKGUICaller* caller) override;
    void DoWindowProgressShow(const ZKString& message) override;
    void DoWindowProgressSetMessage(const ZKString& message) override;
    void DoWindowProgressSetProgress(double fraction) override;
    void DoWindowProgressSimulateProgress(double seconds) override;
    void DoWindowProgressSimulateWait(double seconds) override;
    void DoWindowProgressSetIndeterminate() override;
    void DoWindowProgressHide() override;
    // True when the caller's document has no process running, or when the user chose to stop
    // them and they stopped; false when the user chose to leave them running.
    bool DoAlertAskStopProcesses(const ZKGUICaller* caller) override;
    void DoAlertConclusion(const ZKString& message, int status) override;
};
