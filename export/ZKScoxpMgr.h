#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"
#include "kernel/threads/ZKIdlingClient.h"

class ZKScoxpMgrProcess;
class ZKScoxpParam;

// The window that asked for an export, passed through to the user interface unchanged.
using ZKGUICaller = void;

// The fixed names of the files and folders that exports write.
inline constexpr char kZKScoxpSoundFileName[] = "sound";
inline constexpr char kZKScoxpSilenceFileName[] = "silence";
inline constexpr char kZKScoxpHtmlImagesDirName[] = "images";
inline constexpr char kZKScoxpHtmlSoundDirName[] = "sound";
inline constexpr char kZKScoxpHtmlHomeFileName[] = "home.html";
inline constexpr char kZKScoxpHtmlTemplateFileName[] = "HtmlTemplate.html";

// What the export asks of the user interface. The base class answers every question with false
// and shows nothing: it stands in until the application installs its own.
class ZKScoxpMgrLibext {
public:
    virtual ~ZKScoxpMgrLibext() = default;

    virtual bool ExecuteTool(const ZKFilePath& tool, const ZKString& arguments,
                             const ZKString& more);
    virtual bool DoDialogExportSetup(ZKScoxpParam* param, const ZKGUICaller* caller);
    virtual bool DoDialogExportPageSetup(const ZKGUICaller* caller);
    virtual bool DoDialogExportPrintAndPrint(const ZKScoxpParam& param, bool* printed,
                                             const ZKGUICaller* caller);
    virtual void DoWindowProgressShow(const ZKString& message);
    virtual void DoWindowProgressSetMessage(const ZKString& message);
    virtual void DoWindowProgressSetProgress(double fraction);
    virtual void DoWindowProgressSimulateProgress(double seconds);
    virtual void DoWindowProgressSimulateWait(double seconds);
    virtual void DoWindowProgressSetIndeterminate();
    virtual void DoWindowProgressHide();
    virtual bool DoAlertAskStopProcesses(const ZKGUICaller* caller);
    virtual void DoAlertConclusion(const ZKString& message, int status);
};

// The export manager: the one service through which a view exports what it shows. Each entry
// asks the user through the installed ZKScoxpMgrLibext, does the quick steps at once and queues
// the long ones as worker processes, which the kernel's idle passes start one at a time, follow
// and conclude. The processes an entry queues form one job: the first failure of a process ends
// its job (the processes still waiting are dropped) and every job ends in exactly one
// conclusion, but for a job stopped by StopJobsOfDocument or StopAllProcesses, which ends
// without one. A job that does not succeed (failed or stopped) leaves nothing half made: the
// files it was to write and the folders it made are removed, though never a file someone else
// put there, so that no movie page names a sound or picture that was never written. Main thread
// only.
class ZKScoxpMgr : public ZKIdlingClient {
public:
    static ZKScoxpMgr sShared;

    ZKScoxpMgr();
    // Stops and deletes the processes still queued, leaving the idle centre alone: at the
    // program's exit the centre may be gone already.
    ~ZKScoxpMgr() override;
    ZKScoxpMgr(const ZKScoxpMgr&) = delete;
    ZKScoxpMgr& operator=(const ZKScoxpMgr&) = delete;

    // Installs the user interface (null: the base class, which does nothing).
    void SetZKLibExtendedFunctions(std::unique_ptr<ZKScoxpMgrLibext> libext);
    ZKScoxpMgrLibext& Libext() const { return *fLibext; }

    // The entries. The caller's job is copied and given the entry's kind. Declining to stop the
    // caller's document processes or cancelling the settings dialog ends the entry silently
    // (true for pictures and movie, false for print). A failing quick step ends the entry with
    // false after the failure's conclusion; a single picture that is written ends it without
    // any; queued workers conclude from the idle passes. A movie with a sound over a Score whose
    // sound cannot be read fails before anything is written (kZKScoxpErrSoundUnreadable).
    bool ExportAsImages(const ZKScoxpParam& param, const ZKGUICaller* caller);
    bool ExportAsMovie(const ZKScoxpParam& param, const ZKGUICaller* caller);
    bool ExportForPrint(const ZKScoxpParam& param, const ZKGUICaller* caller);
    bool PageSetupDialog(const ZKGUICaller* caller);

    // A number for a new job.
    uint32_t NewJob() { return ++fLastJob; }
    // Appends the process (owned from now on) to the queue as part of the job, and registers
    // with the idle centre. Nothing starts here: the process starts on an idle pass once it is
    // first in the queue.
    void PushProcessAndStart(std::unique_ptr<ZKScoxpMgrProcess> process, uint32_t job);
    // Queues a picture worker for the job and folder. 0.
    int BuildAndSaveImagesProcess(const ZKScoxpParam& param, const ZKFilePath& folder,
                                  uint32_t job);
    // Queues a sound worker writing the file when the job uses the document's sound or silence
    // is allowed; otherwise nothing. 0.
    int BuildAndSaveSoundProcess(const ZKScoxpParam& param, const ZKFilePath& file,
                                 bool allowSilence, uint32_t job);

    // For shut-down: unregisters from the idle centre, stops every queued process from first to
    // last (each waits for its thread), then deletes them from last to first, and removes what
    // their jobs wrote. Nothing is shown or reported. Nothing on an empty queue.
    void StopAllProcesses();
    // Whether a job over the document (its identifier) is queued or running.
    bool IsExportingDocument(uint32_t documentID) const;
    // Stops every job over the document, as StopAllProcesses stops them all, and removes what
    // they wrote; the progress window goes once no job is left. Nothing is concluded.
    void StopJobsOfDocument(uint32_t documentID);

    // Starts the first process, follows it (its main-thread step, then its progress) and
    // concludes its job; unregisters and hides the progress window once the queue is empty.
    // While held, a running process is still followed, but none starts and none that has ended
    // goes on to its job's end.
    void DoIdling() override;

    // Holds the idle passes' starts and conclusions, for a question about stopping the exports:
    // a job that ends under the question would otherwise keep its files and conclude on top of
    // a question that still says it runs. Holds count; each HoldConclusions is matched by one
    // ReleaseConclusions, after which the next idle pass goes on where it stopped.
    void HoldConclusions() { ++fHolds; }
    void ReleaseConclusions();
    // Whether the first process has ended while held, its job waiting for the release.
    bool IsEndHeld() const;

    // The queue's length, and the job of its i-th process.
    size_t ProcessCount() const { return fQueue.size(); }
    uint32_t JobOfProcess(size_t i) const { return fQueue[i].job; }

    // The movie's sound file in the sound folder: "sound" with the movie sound format's
    // extension when the job uses the document's sound, else "silence.mp3" when silence is
    // allowed, else the empty path.
    static ZKFilePath ComputeSoundFilePath(const ZKScoxpParam& param, const ZKFilePath& soundDir,
                                           bool allowSilence);
    // Writes the movie folder's "home.html" from the application's template: 0,
    // kZKScoxpErrHtmlTemplate when the template cannot be read, kZKScoxpErrHtmlSave when the page
    // cannot be written.
    static int BuildAndSaveMovieHTML5(const ZKScoxpParam& param, const ZKFilePath& movieDir,
                                      const ZKFilePath& soundFile);
    // The page of a template for a job and its sound file: every placeholder of the template
    // replaced in one pass from left to right, so that no value is searched for placeholders.
    // The title is written as UTF-8 escaped for HTML text and attributes; numbers always with
    // "." as decimal separator.
    static std::string FillMovieTemplate(std::string_view pageTemplate, const ZKScoxpParam& param,
                                         const ZKFilePath& soundFile);
    // The Mac Roman text as UTF-8 with &, <, >, " and ' written as character references.
    static std::string EscapeHtmlText(const ZKString& text);

private:
    struct Queued {
        std::unique_ptr<ZKScoxpMgrProcess> process;
        uint32_t job = 0;
        bool started = false;
    };
    // What a job writes: its files, then the folders it made for them, removed in reverse.
    struct Written {
        uint32_t job = 0;
        std::vector<ZKFilePath> files;
        std::vector<ZKFilePath> folders;
    };

    // The settings dialog over a copy of the job of that kind: false when the user declined to
    // stop the document's processes or cancelled.
    bool AskStopAndSetup(ZKScoxpParam* copy, const ZKGUICaller* caller);
    // Ends the first process's job: stops and deletes the first process and every other one of
    // its job, unregisters once the queue is empty, hides the progress window, then concludes.
    // The queue is settled before the conclusion, whose alert runs a nested loop.
    void EndFirstJob(const char* message, int status);
    // The conclusion of an entry whose quick steps failed with status (not 0).
    void ConcludeSetup(int status);
    void StopAndDeleteQueue();
    // Stops and deletes the queued processes of the jobs that match, and removes what they
    // wrote.
    template <class Match>
    void StopJobs(Match match);
    // Records the pictures a job writes into the folder it made (with the folder itself).
    void NotePictures(Written* written, const ZKScoxpParam& param, const ZKFilePath& folder,
                      const ZKString& extension) const;
    // Removes what the job wrote (files it did not write are not there, or not its own names)
    // and forgets the record; with success, only forgets it.
    void SettleWritten(uint32_t job, bool success);

    std::unique_ptr<ZKScoxpMgrLibext> fLibext;
    std::vector<Queued> fQueue;
    std::vector<Written> fWritten;
    uint32_t fLastJob = 0;
    int fHolds = 0;
};
