/*
 * Runs score exports as a queue of processes that the idle calls advance one step at a time. An
 * export copies the caller's parameters, puts its questions through fLibext, makes the folders,
 * notes in fWritten what the job will create, and pushes one process for pictures or two for a
 * movie, under one job number. DoIdling starts the front process, gives it its main-thread steps
 * and goes on to the next when it is done. Its success path, EndFirstJob and StopJobs all call
 * SettleWritten, which keeps or deletes the job's files. A single view is saved at once, and
 * printing is left to fLibext.
 */
#include "export/ZKScoxpMgr.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "export/ZKScoxpHelpers.h"
#include "export/ZKScoxpMgrProcess.h"
#include "export/ZKScoxpParam.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKLogReason.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKStringEncoding.h"
#include "kernel/text/ZKStringForms.h"
#include "objects/plugin/WKServices.h"

namespace {

// Serves the page duration as well as the overlap: 12.5 is written "12.50000".
constexpr int kOverlapDecimals = 5;
// Room reserved in advance, not a limit: a fifth process makes the vector grow.
constexpr size_t kQueueCapacity = 4;
constexpr char kLocaleDomain[] = "Application";
// These texts are also what WKLocaleGetString is given, so changing one changes the lookup.
constexpr char kTextSuccess[] = "Export Successful.";
constexpr char kTextError[] = "Error";

// The folder created; false, logged with the system's reason, when it could not be.
bool CreateDir(const ZKFilePath& path) {
    if (ZKFileUtils::CreateDir(path)) return true;
    ZKLogErrorWithErrno(kZKErrFileCantOpen, "Can't create the export folder \"%s\"", path.c_str());
    return false;
}

// A folder beside the path's that does not exist yet, created: false when neither works.
bool MakeNewDir(ZKFilePath* path) {
    // The search works on the caller's path in place, so callers must go on with the path as it
    // stands after this call, not with the one they asked for.
    return ZKFileUtils::SearchUnusedDirNameInDir(path, nullptr, nullptr) && CreateDir(*path);
}

// Writes one to three bytes: U+00E9 becomes C3 A9, and U+20AC becomes E2 82 AC.
void AppendUTF8(std::string* out, char32_t c) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        // Mac Roman reaches no further than the basic plane.
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Fixed(double value) {
    // std::to_chars ignores the locale: "." whatever the user's settings.
    char text[400];
    // The largest double has 309 digits before the point; with a sign, the point and five decimals
    // that is 316 characters, which fit in the 400.
    const auto result =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, kOverlapDecimals);
    if (result.ec != std::errc()) return "0.00000";
    return std::string(text, result.ptr);
}

std::string Integer(long long value) {
    return std::to_string(value);
}

// The separator is "/" because the result goes into the HTML page; being relative, it still holds
// when the movie's folder is moved as a whole.
std::string RelativePath(const char* folder, const ZKString& name) {
    return std::string(folder) + "/" + name.c_str();
}

}  // namespace

// The base interface.

bool ZKScoxpMgrLibext::ExecuteTool(const ZKFilePath&, const ZKString&, const ZKString&) {
    return false;
}
bool ZKScoxpMgrLibext::DoDialogExportSetup(ZKScoxpParam*, const ZKGUICaller*) {
    return false;
}
bool ZKScoxpMgrLibext::DoDialogExportPageSetup(const ZKGUICaller*) {
    return false;
}
bool ZKScoxpMgrLibext::DoDialogExportPrintAndPrint(const ZKScoxpParam&, bool*,
                                                   const ZKGUICaller*) {
    return false;
}
// The empty progress calls let DoIdling run unchanged when no window is provided.
void ZKScoxpMgrLibext::DoWindowProgressShow(const ZKString&) {}
void ZKScoxpMgrLibext::DoWindowProgressSetMessage(const ZKString&) {}
void ZKScoxpMgrLibext::DoWindowProgressSetProgress(double) {}
void ZKScoxpMgrLibext::DoWindowProgressSimulateProgress(double) {}
void ZKScoxpMgrLibext::DoWindowProgressSimulateWait(double) {}
void ZKScoxpMgrLibext::DoWindowProgressSetIndeterminate() {}
void ZKScoxpMgrLibext::DoWindowProgressHide() {}
// Answers as a refusal: with this base interface AskStopAndSetup fails at its first question, so
// no export begins.
bool ZKScoxpMgrLibext::DoAlertAskStopProcesses(const ZKGUICaller*) {
    return false;
}
void ZKScoxpMgrLibext::DoAlertConclusion(const ZKString&, int) {}

// The manager.

ZKScoxpMgr ZKScoxpMgr::sShared;

// fLibext is filled at once with the base interface, and SetZKLibExtendedFunctions keeps it
// filled, so the other methods call it without a null test.
ZKScoxpMgr::ZKScoxpMgr()
    : ZKIdlingClient("ZKScoxpMgr", true), fLibext(std::make_unique<ZKScoxpMgrLibext>()) {
    fQueue.reserve(kQueueCapacity);
}

ZKScoxpMgr::~ZKScoxpMgr() {
    // Stops the workers but settles nothing: files already written stay on the disk.
    StopAndDeleteQueue();
}

void ZKScoxpMgr::SetZKLibExtendedFunctions(std::unique_ptr<ZKScoxpMgrLibext> libext) {
    // Takes ownership and destroys the previous interface; null brings the base one back.
    fLibext = libext != nullptr ? std::move(libext) : std::make_unique<ZKScoxpMgrLibext>();
}

bool ZKScoxpMgr::AskStopAndSetup(ZKScoxpParam* copy, const ZKGUICaller* caller) {
    // The order matters: when the first question is refused, the setup dialog does not open. The
    // dialog edits the copy, so the caller's parameters keep their values.
    return fLibext->DoAlertAskStopProcesses(caller) &&
           fLibext->DoDialogExportSetup(copy, caller);
}

// Answers true also when the user refuses a question; false is kept for a failure, which has then
// been shown by ConcludeSetup.
bool ZKScoxpMgr::ExportAsImages(const ZKScoxpParam& param, const ZKGUICaller* caller) {
    ZKScoxpParam copy(param);
    copy.SetKind(ZKScoxpParam::kKindImages);
    if (!AskStopAndSetup(&copy, caller)) return true;
    // Forgets the reason of any earlier failure, so that the alert does not show it for this
    // export.
    ZKLogSetLastErrno(0);
    // Starts as a failure so that a page mode without a case below is reported.
    int status = kZKScoxpErrProcess;
    switch (copy.PageMode()) {
        case ZKScoxpParam::kPageModeView:
            // Drawn and written before the call returns, without a queue entry or a new folder.
            // Success shows no alert here.
            status = ZKScoxpHelpers::SaveOneImage(copy.ExportFilePath(), copy, 1);
            break;
        case ZKScoxpParam::kPageModeFromView:
        case ZKScoxpParam::kPageModeAll: {
            ZKFilePath folder = copy.ExportDirPath();
            status = MakeNewDir(&folder) ? 0 : kZKScoxpErrImagesDir;
            if (status == 0) {
                const uint32_t job = NewJob();
                Written written{job, {}, {}};
                NotePictures(&written, copy, folder, copy.ImageType().FileExtension());
                // Noted before the process is queued, so that a stop at any later moment finds the
                // list of what to delete.
                fWritten.push_back(std::move(written));
                status = BuildAndSaveImagesProcess(copy, folder, job);
            }
            break;
        }
        default: break;
    }
    if (status != 0) ConcludeSetup(status);
    return status == 0;
}

bool ZKScoxpMgr::ExportAsMovie(const ZKScoxpParam& param, const ZKGUICaller* caller) {
    ZKScoxpParam copy(param);
    copy.SetKind(ZKScoxpParam::kKindMovie);
    if (!AskStopAndSetup(&copy, caller)) return true;
    ZKLogSetLastErrno(0);
    // Other movie types are refused before any folder is made.
    if (!(copy.MovieType().Name() == kZKScoxpMovieTypeHTML5.Name())) {
        ConcludeSetup(kZKScoxpErrProcess);
        return false;
    }
    // A Score whose sound cannot be read has no sound to give the movie: silence would stand in
    // for it.
    if (copy.InputSoundUnreadable() && copy.MovieSndType().Name() != kZKScoxpSoundTypeNONE.Name()) {
        ConcludeSetup(kZKScoxpErrSoundUnreadable);
        return false;
    }
    ZKFilePath movieDir = copy.ExportDirPath();
    // Each step below runs only while status is 0, so the first failure is the one reported.
    int status = MakeNewDir(&movieDir) ? 0 : kZKScoxpErrHtmlDir;
    ZKFilePath imagesDir = movieDir;
    imagesDir.AppendComponent(kZKScoxpHtmlImagesDirName);
    if (status == 0 && !CreateDir(imagesDir)) status = kZKScoxpErrImagesDir;
    ZKFilePath soundDir = movieDir;
    soundDir.AppendComponent(kZKScoxpHtmlSoundDirName);
    if (status == 0 && !CreateDir(soundDir)) status = kZKScoxpErrSoundDir;
    // Silence is allowed, so a score without sound still gets a file name, which the page and the
    // sound process then share.
    const ZKFilePath soundFile = ComputeSoundFilePath(copy, soundDir, true);
    // The page needs only the parameters and the sound's name, so it is written before any picture
    // exists, and a failure here queues nothing.
    if (status == 0) status = BuildAndSaveMovieHTML5(copy, movieDir, soundFile);
    if (status != 0) {
        // The folders made so far stay: they may already hold what the user wants to see.
        ConcludeSetup(status);
        return false;
    }
    // Pictures first, then the sound, as one job.
    const uint32_t job = NewJob();
    ZKFilePath page = movieDir;
    page.SetFileName(kZKScoxpHtmlHomeFileName);
    // The parent folder comes first and NotePictures appends the pictures' folder last.
    // SettleWritten removes folders from the end: pictures, sound, then the movie folder, which
    // could not go while it still held the others.
    Written written{job, {page, soundFile}, {movieDir, soundDir}};
    NotePictures(&written, copy, imagesDir, copy.MovieImgType().FileExtension());
    fWritten.push_back(std::move(written));
    BuildAndSaveImagesProcess(copy, imagesDir, job);
    BuildAndSaveSoundProcess(copy, soundFile, true, job);
    return true;
}

// A refusal answers false here, unlike in the two file exports. Nothing is queued.
bool ZKScoxpMgr::ExportForPrint(const ZKScoxpParam& param, const ZKGUICaller* caller) {
    ZKScoxpParam copy(param);
    copy.SetKind(ZKScoxpParam::kKindPrint);
    if (!AskStopAndSetup(&copy, caller)) return false;
    bool printed = false;
    return fLibext->DoDialogExportPrintAndPrint(copy, &printed, caller);
}

bool ZKScoxpMgr::PageSetupDialog(const ZKGUICaller* caller) {
    return fLibext->DoDialogExportPageSetup(caller);
}

void ZKScoxpMgr::PushProcessAndStart(std::unique_ptr<ZKScoxpMgrProcess> process, uint32_t job) {
    if (process == nullptr) return;
    // Only queued: DoIdling starts the process once it reaches the front, so processes run in the
    // order of these calls.
    fQueue.push_back({std::move(process), job, false});
    GiveMeIdling(true);
}

int ZKScoxpMgr::BuildAndSaveImagesProcess(const ZKScoxpParam& param, const ZKFilePath& folder,
                                          uint32_t job) {
    PushProcessAndStart(ZKScoxpMgrProcess::NewForBuildAndSaveImages(param, folder), job);
    return 0;
}

int ZKScoxpMgr::BuildAndSaveSoundProcess(const ZKScoxpParam& param, const ZKFilePath& file,
                                         bool allowSilence, uint32_t job) {
    // The movie export passes true and so gets a sound process in either case; with neither sound
    // nor silence nothing is queued and the answer is still 0.
    if (param.InputSoundUsed() || allowSilence) {
        PushProcessAndStart(ZKScoxpMgrProcess::NewForBuildAndSaveSound(param, file), job);
    }
    return 0;
}

void ZKScoxpMgr::StopAndDeleteQueue() {
    // All are stopped before the first is deleted.
    for (Queued& queued : fQueue) queued.process->Stop();
    while (!fQueue.empty()) fQueue.pop_back();
}

// Lists names, not existing files: with three pages it notes img0001 to img0003 before any is
// drawn. The folder and extension must be those given to the pictures process, or a stopped job
// would leave its files behind.
void ZKScoxpMgr::NotePictures(Written* written, const ZKScoxpParam& param, const ZKFilePath& folder,
                              const ZKString& extension) const {
    for (uint32_t page = 1; page <= param.PageCount(); ++page) {
        written->files.push_back(ZKScoxpHelpers::GetOneImageFileName(folder, extension, page));
    }
    written->folders.push_back(folder);
}

// Success only forgets the list; failure deletes the files first, then the folders they were in.
// The entry goes in both cases, so a second call for the same job does nothing.
void ZKScoxpMgr::SettleWritten(uint32_t job, bool success) {
    const auto found = std::find_if(fWritten.begin(), fWritten.end(),
                                    [job](const Written& written) { return written.job == job; });
    if (found == fWritten.end()) return;
    if (!success) {
        for (const ZKFilePath& file : found->files) ZKFileUtils::RemoveFile(file);
        // The folders that still hold something (a file the user put there) stay.
        for (auto folder = found->folders.rbegin(); folder != found->folders.rend(); ++folder) {
            ZKFileUtils::RemoveDir(*folder);
        }
    }
    fWritten.erase(found);
}

// Works in passes: collect the job numbers, stop their processes, erase them, settle their files.
// The match reads the process, so it is applied before anything is erased. If a movie's pictures
// and sound are both job 7, matching either one stops both.
template <class Match>
void ZKScoxpMgr::StopJobs(Match match) {
    std::vector<uint32_t> jobs;
    for (const Queued& queued : fQueue) {
        // A job with two matching processes is noted once.
        if (match(queued) && std::find(jobs.begin(), jobs.end(), queued.job) == jobs.end()) {
            jobs.push_back(queued.job);
        }
    }
    // A job is stopped whole, each of its processes waiting for its thread.
    const auto stopped = [&jobs](const Queued& queued) {
        return std::find(jobs.begin(), jobs.end(), queued.job) != jobs.end();
    };
    for (Queued& queued : fQueue) {
        if (stopped(queued)) queued.process->Stop();
    }
    // From last to first, as the shut-down always deleted them.
    for (auto queued = fQueue.end(); queued != fQueue.begin();) {
        --queued;
        // erase gives the position after the removed entry, and the next decrement steps to the
        // one before it. With A, B, C in the queue, erasing C gives the end, and the next round
        // looks at B.
        if (stopped(*queued)) queued = fQueue.erase(queued);
    }
    // Only now, with the workers stopped, can the files be deleted without one of them writing
    // another.
    for (const uint32_t job : jobs) SettleWritten(job, false);
}

void ZKScoxpMgr::StopAllProcesses() {
    if (fQueue.empty()) return;
    GiveMeIdling(false);
    StopJobs([](const Queued&) { return true; });
}

// Looks at the queue alone, so it covers waiting jobs as well as the running one, but not a single
// view, which is never queued.
bool ZKScoxpMgr::IsExportingDocument(uint32_t documentID) const {
    return std::any_of(fQueue.begin(), fQueue.end(), [documentID](const Queued& queued) {
        return queued.process->Param().DocumentID() == documentID;
    });
}

void ZKScoxpMgr::StopJobsOfDocument(uint32_t documentID) {
    if (!IsExportingDocument(documentID)) return;
    StopJobs([documentID](const Queued& queued) {
        return queued.process->Param().DocumentID() == documentID;
    });
    // Jobs of other documents go on, so idling and the progress window are left to them.
    if (!fQueue.empty()) return;
    GiveMeIdling(false);
    fLibext->DoWindowProgressHide();
}

void ZKScoxpMgr::EndFirstJob(const char* message, int status) {
    // A copy, since the front entry is erased below while the number is still needed.
    const uint32_t job = fQueue.front().job;
    // Only the first process has run; the others of its job wait and are stopped all the same,
    // so that none is deleted with a thread.
    for (Queued& queued : fQueue) {
        if (queued.job == job) queued.process->Stop();
    }
    std::erase_if(fQueue, [job](const Queued& queued) { return queued.job == job; });
    // The files are settled after the job's processes have been stopped and erased, and the alert
    // comes last, when the queue and the window already show the job as ended.
    SettleWritten(job, status == 0);
    if (fQueue.empty()) GiveMeIdling(false);
    fLibext->DoWindowProgressHide();
    WKLocaleSetDomain(kLocaleDomain);
    fLibext->DoAlertConclusion(ZKString(WKLocaleGetString(message)), status);
}

// For failures before anything is queued: no progress window has been shown, so none is hidden.
void ZKScoxpMgr::ConcludeSetup(int status) {
    WKLocaleSetDomain(kLocaleDomain);
    fLibext->DoAlertConclusion(ZKString(WKLocaleGetString(kTextError)), status);
}

// Each pass does one thing and returns: tidy an empty queue, wait on a hold, start the front
// process, advance it, or conclude it. The references first and process point into the queue, so
// they must not be used once an entry has been erased.
void ZKScoxpMgr::DoIdling() {
    if (fQueue.empty() || fQueue.front().process == nullptr) {
        // With nothing to run, idling is switched off until the next push asks for it again.
        fQueue.clear();
        GiveMeIdling(false);
        fLibext->DoWindowProgressHide();
        return;
    }
    Queued& first = fQueue.front();
    ZKScoxpMgrProcess& process = *first.process;
    if (fHolds > 0) {
        // The worker runs on; only its end waits, so that the answer still finds it stoppable.
        if (first.started && !process.IsDone()) {
            process.MainThreadStep();
            fLibext->DoWindowProgressSetProgress(process.Progress());
        }
        // During a hold a waiting process is not started either.
        return;
    }
    if (!first.started) {
        const int started = process.Start();
        const bool running = process.Thread().IsRunning();
        if (started == 0 && running) {
            // Marked only when the thread really runs; the following passes then advance the
            // process instead of starting it again.
            first.started = true;
            WKLocaleSetDomain(kLocaleDomain);
            fLibext->DoWindowProgressShow(process.GetMessage());
            return;
        }
        // A start that reports success without a thread is a failure all the same.
        EndFirstJob(kTextError, started != 0 ? started : kZKScoxpErrProcess);
        return;
    }
    // The worker's drawing, which must happen here, comes before its progress is read.
    process.MainThreadStep();
    // The status below is read only once the worker is done.
    if (!process.IsDone()) {
        fLibext->DoWindowProgressSetProgress(process.Progress());
        return;
    }
    const int status = process.Status();
    if (status != 0) {
        // The alert reads the worker's reason on this thread.
        ZKLogSetLastErrno(process.SystemErrno());
        EndFirstJob(kTextError, status);
        return;
    }
    // Copied because the erase below destroys the entry that first refers to.
    const uint32_t job = first.job;
    // A finished process is stopped too, before its deletion.
    process.Stop();
    fQueue.erase(fQueue.begin());
    const bool jobGoesOn = std::any_of(fQueue.begin(), fQueue.end(),
                                       [job](const Queued& queued) { return queued.job == job; });
    // The job's next process starts on the next pass and shows the window with its own message.
    if (jobGoesOn) return;
    // Reached only after the job's last process. If a movie's sound fails after its pictures
    // succeeded, EndFirstJob therefore still finds the list and deletes both.
    SettleWritten(job, true);
    if (fQueue.empty()) GiveMeIdling(false);
    fLibext->DoWindowProgressHide();
    WKLocaleSetDomain(kLocaleDomain);
    fLibext->DoAlertConclusion(ZKString(WKLocaleGetString(kTextSuccess)), 0);
}

void ZKScoxpMgr::ReleaseConclusions() {
    // Holds are counted: two need two releases, and a release without a hold leaves the count at
    // 0.
    if (fHolds > 0) --fHolds;
}

bool ZKScoxpMgr::IsEndHeld() const {
    // True when the front worker has finished and only the hold delays its conclusion, which comes
    // with the first pass after the last release.
    return fHolds > 0 && !fQueue.empty() && fQueue.front().process != nullptr &&
           fQueue.front().started && fQueue.front().process->IsDone();
}

// Real sound takes the extension of the movie's sound type; silence is an MP3 file whatever that
// type is. With neither, the path is empty.
ZKFilePath ZKScoxpMgr::ComputeSoundFilePath(const ZKScoxpParam& param, const ZKFilePath& soundDir,
                                            bool allowSilence) {
    ZKFilePath path = soundDir;
    if (param.InputSoundUsed()) {
        path.SetFileName(kZKScoxpSoundFileName);
        path.SetExtension(param.MovieSndType().FileExtension());
    } else if (allowSilence) {
        path.SetFileName(kZKScoxpSilenceFileName);
        path.SetExtension(kZKScoxpSoundTypeMP3.FileExtension());
    } else {
        path.Clear();
    }
    return path;
}

// Turns Mac Roman bytes into UTF-8 and replaces the five characters that have a meaning in HTML. A
// "<" followed by the byte 8E gives "&lt;" and then C3 A9.
std::string ZKScoxpMgr::EscapeHtmlText(const ZKString& text) {
    std::string out;
    out.reserve(text.Length());
    for (const char byte : text.view()) {
        switch (byte) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            // The cast keeps bytes from 80 up positive where char is signed.
            default: AppendUTF8(&out, ZKMacRomanToUnicode(static_cast<unsigned char>(byte)));
        }
    }
    return out;
}

// Goes through the template once, from left to right, and does not search inserted values: a title
// containing "$_PageCount" appears as typed. With 12 pages, "<b>$_PageCount</b>$_X" becomes
// "<b>12</b>$_X".
std::string ZKScoxpMgr::FillMovieTemplate(std::string_view pageTemplate,
                                          const ZKScoxpParam& param,
                                          const ZKFilePath& soundFile) {
    char colour[16];
    strSetasZGColorHex(colour, param.CursorColor(), false);
    // In points, without the doubling of high-resolution pictures: a page of 800 by 600 points
    // drawn in 1600 by 1200 pixels is given as 800 by 600. Fractions are cut off below.
    const ZGSize size = param.ImageCtxSize();
    const struct {
        std::string_view name;
        std::string value;
    } values[] = {
        {"$_DocumentTitle", EscapeHtmlText(param.ExportTitle())},
        {"$_SoundFilePath", RelativePath(kZKScoxpHtmlSoundDirName, soundFile.FileName())},
        {"$_ImageFilePath", RelativePath(kZKScoxpHtmlImagesDirName, kZKScoxpImageFileName)},
        {"$_ImageFileExt", param.MovieImgType().FileExtension().c_str()},
        {"$_ImageWidth", Integer(static_cast<int>(size.width))},
        {"$_ImageHeight", Integer(static_cast<int>(size.height))},
        {"$_RulebarHeight", Integer(static_cast<int>(kZKScoxpRulebarThickness))},
        {"$_PageCount", Integer(param.PageCount())},
        {"$_PageDuration", Fixed(param.PageDuration())},
        {"$_PageOverlap", Fixed(param.PageOverlap(true))},
        {"$_OptionFlags", Integer(param.OptionFlagsForExternals())},
        {"$_CursorColor", colour},
    };
    std::string page;
    page.reserve(pageTemplate.size());
    size_t position = 0;
    while (position < pageTemplate.size()) {
        const size_t next = pageTemplate.find("$_", position);
        if (next == std::string_view::npos) break;
        page.append(pageTemplate.substr(position, next - position));
        const std::string_view rest = pageTemplate.substr(next);
        // The first name that the text starts with wins, so a new name that begins with another
        // one must stand before it in the table.
        const auto* found = std::find_if(std::begin(values), std::end(values),
                                         [&](const auto& v) { return rest.starts_with(v.name); });
        if (found != std::end(values)) {
            page += found->value;
            position = next + found->name.size();
        } else {
            // An unknown name stays in the page: its "$_" is copied here and the rest follows as
            // ordinary text. Moving on by two also keeps the loop from finding the same mark
            // again.
            page += "$_";
            position = next + 2;
        }
    }
    // The text after the last mark, or the whole template when it has none.
    if (position < pageTemplate.size()) page.append(pageTemplate.substr(position));
    return page;
}

int ZKScoxpMgr::BuildAndSaveMovieHTML5(const ZKScoxpParam& param, const ZKFilePath& movieDir,
                                       const ZKFilePath& soundFile) {
    const ZKFilePath templatePath =
        WKGetStandardFilePath(kWKStdPathResources, kZKScoxpHtmlTemplateFileName);
    ZKFilePath pagePath = movieDir;
    pagePath.SetFileName(kZKScoxpHtmlHomeFileName);
    ZKString pageTemplate;
    // A missing template and an unreadable one give the same error, before the page file is
    // touched.
    if (templatePath.IsEmpty() || ZKFileLoadContentToString(templatePath, &pageTemplate) != 0) {
        return kZKScoxpErrHtmlTemplate;
    }
    const ZKString page(FillMovieTemplate(pageTemplate.view(), param, soundFile));
    if (ZKFileSaveContentOfString(pagePath, page) != 0) return kZKScoxpErrHtmlSave;
    return 0;
}
