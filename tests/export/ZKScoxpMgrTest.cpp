/*
 * Drives the export manager from its entries to its conclusions and checks what it asks, shows,
 * writes and reports. Jobs get in by two routes: the export entries, steered by the answers and
 * the setup callback of ui, and Push, which queues scripted workers whose end the test decides.
 * Queued work moves only with idle passes, which the tests run singly or pump until a condition
 * holds. The journal keeps what the scripted workers did and calls keeps what the interface was
 * told; many tests compare the order of these records.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/ZKScoxpHelpers.h"
#include "export/ZKScoxpMgr.h"
#include "export/ZKScoxpMgrProcess.h"
#include "kernel/linux/ZKFileLinux.h"
#include "kernel/linux/ZKThreadLinux.h"
#include "kernel/system/ZKStatus.h"
#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderMgr.h"
#include "tests/export/ExportManagerScore.h"

namespace {

using Call = RecordingLibext::Call;

// Takes the place of the write call and fails as write does on a full disk, with -1 and errno set,
// so the code under test goes down its ordinary error path.
std::ptrdiff_t FullDisk(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

// Reports EAGAIN, the error a system gives when it has no room for another thread, and leaves the
// thread object untouched.
int RefuseThread(std::thread*, void (*)(void*), void*) {
    return EAGAIN;
}

// What the test's processes did, kept outside them since the manager deletes them.
struct Journal {
    // Entries read "start x", "stop x" or "delete x", in the order they happened. ThreadCallback
    // does not write here, so the worker's own thread stays away from this unlocked vector.
    std::vector<std::string> events;
};

// A worker the test drives: it finishes with the status the test gives it, or never starts a
// thread although its start reports success.
class ScriptedProcess : public ZKScoxpMgrProcess {
public:
    ScriptedProcess(const ZKScoxpParam& param, Journal* journal, std::string name,
                    bool startsAThread = true)
        : ZKScoxpMgrProcess(param),
          fJournal(journal),
          fName(std::move(name)),
          fStartsAThread(startsAThread) {
        Thread().SetRealTimeMode(0.001);
    }
    ~ScriptedProcess() override {
        // The thread has to stop before this class's members go, because ThreadCallback reads
        // fFinish and fStatus. Leaving it to the base destructor would be too late: by then those
        // members are already destroyed.
        Thread().Stop();
        fJournal->events.push_back("delete " + fName);
    }

    // The start is recorded before the outcome is known. With fStartsAThread false it returns 0,
    // the success value, and no thread ever runs.
    int Start() override {
        fJournal->events.push_back("start " + fName);
        return fStartsAThread ? Thread().Start() : 0;
    }
    // Also recorded for a process that was never started, which is how the tests see that waiting
    // members of a job are stopped too.
    void Stop() override {
        Thread().Stop();
        fJournal->events.push_back("stop " + fName);
    }
    double Progress() const override { return fProgress.load(); }
    ZKString GetMessage() const override { return ZKString(("Working on " + fName).c_str()); }
    void MainThreadStep() override { ++fSteps; }
    // Does nothing until Finish has been called. The status is set through Fail before SetDone, so
    // whoever sees the process done finds its status in place; 0 passes through the same call and
    // stands for success.
    void ThreadCallback() override {
        if (fFinish.load()) {
            Fail(fStatus.load());
            SetDone();
        }
    }

    // The status is stored before the flag, so a worker that sees the flag reads the right status.
    // It may be called before the process starts; the worker then ends at its first callback.
    void Finish(int status) {
        fStatus = status;
        fFinish = true;
    }
    std::atomic<double> fProgress{0.0};
    int fSteps = 0;

private:
    // Not owned. The destructor still writes to it, so the journal must outlive the process.
    Journal* fJournal;
    std::string fName;
    bool fStartsAThread;
    std::atomic<int> fStatus{0};
    std::atomic<bool> fFinish{false};
};

class ZKScoxpMgrTest : public ExportManagerScore {
protected:
    // Queues a scripted process as part of the job; the process stays reachable.
    ScriptedProcess* Push(const std::string& name, uint32_t job, bool startsAThread = true) {
        auto process = std::make_unique<ScriptedProcess>(Job(200.0), &journal, name, startsAThread);
        // Taken before the move, since the manager owns the process afterwards. The pointer is
        // good only until the manager deletes the process, when its job ends or is stopped.
        ScriptedProcess* raw = process.get();
        manager->PushProcessAndStart(std::move(process), job);
        return raw;
    }
    // Exactly one idle pass, for tests that check what a single pass does.
    void Pass() { ZKIdlingCenter::sShared.DoGlobalIdling(); }

    Journal journal;
};

// A true from the image and movie entries does not mean that something was exported: ending at the
// question counts as handled, not as a failure. The print entry returns false, as nothing was
// printed.
TEST_F(ZKScoxpMgrTest, TheBaseInterfaceEndsEveryEntryAtTheStopQuestion) {
    manager->SetZKLibExtendedFunctions(nullptr);
    ZKScoxpParam job = Job(200.0);
    job.SetPageMode(ZKScoxpParam::kPageModeAll);
    EXPECT_TRUE(manager->ExportAsImages(job, nullptr));
    EXPECT_TRUE(manager->ExportAsMovie(job, nullptr));
    EXPECT_FALSE(manager->ExportForPrint(job, nullptr));
    EXPECT_FALSE(manager->PageSetupDialog(nullptr));
    EXPECT_EQ(manager->ProcessCount(), 0u);
    EXPECT_FALSE(manager->IsIdlingRegistered());
    EXPECT_TRUE(Names(folder).empty());
}

TEST_F(ZKScoxpMgrTest, DecliningOrCancellingEndsTheEntrySilently) {
    struct Row {
        bool stop, confirm;
        std::vector<std::string> asked;
    };
    // Answering no to the stop question ends the entry before the setup is shown. Answering yes
    // and then cancelling gets one step further.
    const Row rows[] = {{false, true, {"ask"}}, {true, false, {"ask", "setup"}}};
    for (const Row& row : rows) {
        calls.clear();
        ui->stopAnswer = row.stop;
        ui->confirm = row.confirm;
        ZKScoxpParam job = Job(200.0);
        EXPECT_TRUE(manager->ExportAsImages(job, nullptr));
        EXPECT_TRUE(manager->ExportAsMovie(job, nullptr));
        EXPECT_FALSE(manager->ExportForPrint(job, nullptr));
        std::vector<std::string> asked;
        for (const Call& call : calls) asked.push_back(call.what);
        // The three entries must ask the same questions in the same order, so the row's list is
        // repeated three times: the second row expects ask, setup, ask, setup, ask, setup.
        std::vector<std::string> expected;
        for (int entry = 0; entry < 3; ++entry) {
            expected.insert(expected.end(), row.asked.begin(), row.asked.end());
        }
        EXPECT_EQ(asked, expected);
    }
    EXPECT_FALSE(manager->IsIdlingRegistered());
    EXPECT_TRUE(Names(folder).empty());
}

TEST_F(ZKScoxpMgrTest, GivesEachEntryItsKindAndPrintsThroughTheInterface) {
    ui->printAnswer = true;
    ui->pageSetupAnswer = true;
    ui->setup = [](ZKScoxpParam* job) { job->SetPageMode(ZKScoxpParam::kPageModeAll); };
    EXPECT_TRUE(manager->ExportForPrint(Job(200.0), nullptr));
    EXPECT_TRUE(manager->PageSetupDialog(nullptr));
    ASSERT_EQ(ui->Of("setup").size(), 1u);
    EXPECT_EQ(ui->Of("setup")[0].value, ZKScoxpParam::kKindPrint);
    ASSERT_EQ(ui->Of("print").size(), 1u);
    EXPECT_EQ(ui->Of("print")[0].value, ZKScoxpParam::kKindPrint);
    EXPECT_EQ(ui->Of("print")[0].status, 1) << "the printed flag starts false";
    EXPECT_EQ(ui->Of("pagesetup").size(), 1u);
    // Printing gives its result through the return value alone and reports no conclusion.
    EXPECT_TRUE(ui->Of("end").empty());
}

// A single picture is written inside the call, with no process queued, so the file can be read
// without an idle pass. Success shows no window and reports no conclusion; a failure does report
// one, as the "single picture" row of AFailedQuickStepConcludesWithItsStatus checks.
TEST_F(ZKScoxpMgrTest, SavesTheViewsPictureBeforeTheEntryReturns) {
    ui->setup = [this](ZKScoxpParam* job) {
        EXPECT_EQ(job->Kind(), ZKScoxpParam::kKindImages);
        job->SetPageMode(ZKScoxpParam::kPageModeView);
        job->SetImageType(kZKScoxpImageTypePNG);
        job->SetExportFilePath(ZKFilePath(File("View.png")));
    };
    EXPECT_TRUE(manager->ExportAsImages(Job(200.0), nullptr));
    EXPECT_FALSE(ReadPixels(File("View.png")).IsEmpty());
    EXPECT_TRUE(ui->Of("show").empty());
    EXPECT_TRUE(ui->Of("end").empty());
    EXPECT_FALSE(manager->IsIdlingRegistered());
}

TEST_F(ZKScoxpMgrTest, ASeriesExportedTwiceGoesToASecondFolderAndRegistersAgain) {
    ui->setup = [this](ZKScoxpParam* job) {
        job->SetPageMode(ZKScoxpParam::kPageModeAll);
        job->SetExportDirPath(ZKFilePath(File("Series")));
    };
    // Counted on a job of its own, to make sure that a length of 200 gives the five pages that the
    // file names below rely on.
    const uint32_t pages = [&] {
        ZKScoxpParam job = Job(200.0);
        job.SetPageMode(ZKScoxpParam::kPageModeAll);
        return job.PageCount();
    }();
    ASSERT_EQ(pages, 5u);
    // Both rounds ask for the folder Series. The second finds it taken and gets Series1, and has
    // to register for idling anew because the first round's end took the manager off.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(manager->ExportAsImages(Job(200.0), nullptr));
        EXPECT_TRUE(manager->IsIdlingRegistered()) << round;
        EXPECT_EQ(manager->ProcessCount(), 1u);
        ASSERT_TRUE(PumpToTheEnd());
        EXPECT_EQ(manager->ProcessCount(), 0u);
    }
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"Series", "Series1"}));
    for (const char* series : {"Series/", "Series1/"}) {
        EXPECT_EQ(Names(File(series)),
                  (std::vector<std::string>{"img0001.jpg", "img0002.jpg", "img0003.jpg",
                                            "img0004.jpg", "img0005.jpg"}));
    }
    const std::vector<Call> ends = ui->Of("end");
    ASSERT_EQ(ends.size(), 2u);
    for (const Call& end : ends) {
        EXPECT_EQ(end.text, "Export Successful.");
        EXPECT_EQ(end.status, 0);
    }
    // The last word of each round: the window hidden, then the conclusion.
    EXPECT_EQ(calls[calls.size() - 2].what, "hide");
    EXPECT_EQ(calls.back().what, "end");
}

// The movie is one job of two processes, pictures and then sound. Each shows its own text, but
// only the job as a whole concludes.
TEST_F(ZKScoxpMgrTest, AMovieShowsPicturesThenSoundAndConcludesOnceAfterTheSound) {
    ASSERT_NE(Attach("voice.wav", 4000), nullptr);
    ui->setup = [this](ZKScoxpParam* job) {
        EXPECT_EQ(job->Kind(), ZKScoxpParam::kKindMovie);
        job->SetPageMode(ZKScoxpParam::kPageModeAll);
        job->SetMovieSndType(kZKScoxpSoundTypeWAV);
        job->SetExportDirPath(ZKFilePath(File("Movie")));
    };
    ZKScoxpParam job = Job(200.0);
    job.SetKind(ZKScoxpParam::kKindMovie);
    job.SetPageMode(ZKScoxpParam::kPageModeAll);
    ASSERT_TRUE(manager->ExportAsMovie(job, nullptr));
    ASSERT_EQ(manager->ProcessCount(), 2u);
    EXPECT_EQ(manager->JobOfProcess(0), manager->JobOfProcess(1));
    ASSERT_TRUE(PumpToTheEnd());

    std::vector<std::string> shown;
    // Lies below every valid progress, so the first value of a phase passes the order check and is
    // judged by the range alone.
    double last = -1.0;
    size_t progresses = 0;
    for (const Call& call : calls) {
        if (call.what == "show") {
            shown.push_back(call.text);
            // Progress may not fall within a phase but starts over with the next one, so a new
            // text resets the comparison.
            last = -1.0;
        } else if (call.what == "progress") {
            EXPECT_GE(call.value, last) << "after " << shown.back();
            EXPECT_GE(call.value, 0.0);
            EXPECT_LE(call.value, 1.0);
            last = call.value;
            ++progresses;
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Exporting Images...", "Exporting Sound..."}));
    EXPECT_GT(progresses, 0u);
    ASSERT_EQ(ui->Of("end").size(), 1u);
    EXPECT_EQ(calls.back().what, "end");
    EXPECT_EQ(calls.back().text, "Export Successful.");
    EXPECT_EQ(calls.back().status, 0);

    EXPECT_EQ(Names(File("Movie/")), (std::vector<std::string>{"home.html", "images", "sound"}));
    EXPECT_EQ(Names(File("Movie/images/")).size(), 5u);
    WKProvider* written = LoadedProvider(File("Movie/sound/sound.wav"));
    ASSERT_NE(written, nullptr);
    // The written sound is as long as the job's duration at the sample rate, with the fraction of
    // a frame cut off by the cast.
    EXPECT_EQ(written->GetFileInfo().frameCount,
              static_cast<uint64_t>(job.GlobalDuration() * kRate));
}

// The folders are made before the template is read, so this failure leaves them behind, empty. It
// comes before anything is queued, which is why no worker and no idling remain.
TEST_F(ZKScoxpMgrTest, AMovieWithoutItsTemplateLeavesThreeFoldersAndNoWorker) {
    std::filesystem::remove(templatePath);
    ui->setup = [this](ZKScoxpParam* job) { job->SetExportDirPath(ZKFilePath(File("Movie"))); };
    EXPECT_FALSE(manager->ExportAsMovie(Job(200.0), nullptr));
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"Movie"}));
    EXPECT_EQ(Names(File("Movie/")), (std::vector<std::string>{"images", "sound"}));
    EXPECT_TRUE(Names(File("Movie/images/")).empty());
    EXPECT_TRUE(Names(File("Movie/sound/")).empty());
    EXPECT_EQ(manager->ProcessCount(), 0u);
    EXPECT_FALSE(manager->IsIdlingRegistered());
    const std::vector<Call> ends = ui->Of("end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].status, kZKScoxpErrHtmlTemplate);
}

// Each quick step that fails ends its entry with false and one conclusion of its status.
TEST_F(ZKScoxpMgrTest, AFailedQuickStepConcludesWithItsStatus) {
    struct Row {
        const char* what;
        bool movie;
        std::function<void(ZKScoxpParam*)> setup;
        int status;
    };
    // This folder is never created. The paths built on it fail because the manager does not make
    // missing parents.
    const std::string missing = File("missing/");
    const Row rows[] = {
        {"movie folder", true,
         [&](ZKScoxpParam* job) { job->SetExportDirPath(ZKFilePath(missing + "Movie")); },
         kZKScoxpErrHtmlDir},
        {"movie type", true,
         [&](ZKScoxpParam* job) {
             // The folder is one that could be made, so the failure can come only from the null
             // movie type.
             job->SetMovieType(kZKScoxpMovieTypeNull);
             job->SetExportDirPath(ZKFilePath(File("Typeless")));
         },
         kZKScoxpErrProcess},
        {"series folder", false,
         [&](ZKScoxpParam* job) {
             job->SetPageMode(ZKScoxpParam::kPageModeFromView);
             job->SetExportDirPath(ZKFilePath(missing + "Series"));
         },
         kZKScoxpErrImagesDir},
        {"single picture", false,
         [&](ZKScoxpParam* job) {
             job->SetPageMode(ZKScoxpParam::kPageModeView);
             job->SetExportFilePath(ZKFilePath(missing + "View.jpg"));
         },
         kZKScoxpErrImageSave},
    };
    for (const Row& row : rows) {
        // Cleared for each row, so that the single conclusion counted below belongs to this row's
        // entry.
        calls.clear();
        ui->setup = row.setup;
        const bool result = row.movie ? manager->ExportAsMovie(Job(200.0), nullptr)
                                      : manager->ExportAsImages(Job(200.0), nullptr);
        EXPECT_FALSE(result) << row.what;
        const std::vector<Call> ends = ui->Of("end");
        ASSERT_EQ(ends.size(), 1u) << row.what;
        EXPECT_EQ(ends[0].status, row.status) << row.what;
        EXPECT_EQ(manager->ProcessCount(), 0u) << row.what;
        EXPECT_FALSE(manager->IsIdlingRegistered()) << row.what;
    }
    // None of the four failures leaves a file or folder behind, not even the movie whose folder
    // path was usable.
    EXPECT_TRUE(Names(folder).empty());
}

// A movie over a Score whose sound file can no longer be read fails in words before it makes a
// folder, never a movie of silence in the sound's place; the same Score exported with no sound,
// chosen in its settings, makes the movie of silence it asked for.
TEST_F(ZKScoxpMgrTest, AMovieOverASoundThatCannotBeReadFailsBeforeWritingAnything) {
    WKProvider* provider = Attach("voice.wav", 4000);
    ASSERT_NE(provider, nullptr);
    ASSERT_TRUE(CutFile(File("voice.wav"), 20));
    // The file is cut while the Score still holds its provider, and the follow call must report a
    // reread, so the export meets a sound whose file changed under it.
    ASSERT_EQ(WKProviderMgr::sShared.FollowFileOnDisk(provider), WKProviderMgr::kFollowReread);
    ui->setup = [this](ZKScoxpParam* job) { job->SetExportDirPath(ZKFilePath(File("Movie"))); };
    EXPECT_FALSE(manager->ExportAsMovie(Job(200.0), nullptr));
    std::vector<Call> ends = ui->Of("end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].status, kZKScoxpErrSoundUnreadable);
    EXPECT_EQ(manager->ProcessCount(), 0u);
    // Only the cut sound file is there: the failure came before the Movie folder was made.
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"voice.wav"}));

    calls.clear();
    ui->setup = [this](ZKScoxpParam* job) {
        // With no sound asked for, the unreadable file no longer matters, and the same Score
        // exports.
        job->SetMovieSndType(kZKScoxpSoundTypeNONE);
        job->SetExportDirPath(ZKFilePath(File("Movie")));
    };
    ASSERT_TRUE(manager->ExportAsMovie(Job(200.0), nullptr));
    ASSERT_TRUE(PumpToTheEnd());
    ends = ui->Of("end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].text, "Export Successful.");
    EXPECT_EQ(Names(File("Movie/sound/")), (std::vector<std::string>{"silence.mp3"}));
}

// Job one holds a1 and a2, job two holds b1. When a1 fails, a2 is dropped without ever starting,
// and b1 still runs to its own conclusion.
TEST_F(ZKScoxpMgrTest, TheFirstFailureEndsItsJobAndTheOtherJobsGoOn) {
    const uint32_t first = manager->NewJob();
    const uint32_t second = manager->NewJob();
    ScriptedProcess* a1 = Push("a1", first);
    Push("a2", first);
    ScriptedProcess* b1 = Push("b1", second);
    EXPECT_TRUE(manager->IsIdlingRegistered());
    EXPECT_TRUE(journal.events.empty()) << "nothing starts before an idle pass";

    // One pass starts one process: a1 runs while a2 and b1 wait.
    Pass();
    EXPECT_EQ(journal.events, (std::vector<std::string>{"start a1"}));
    ASSERT_EQ(ui->Of("show").size(), 1u);
    EXPECT_EQ(ui->Of("show")[0].text, "Working on a1");
    // Exactly representable in binary, so the value shown can be compared with plain equality.
    a1->fProgress = 0.25;
    Pass();
    EXPECT_EQ(a1->fSteps, 1) << "the main-thread step comes on every pass after the start";
    ASSERT_EQ(ui->Of("progress").size(), 1u);
    EXPECT_EQ(ui->Of("progress")[0].value, 0.25);

    a1->Finish(kZKScoxpErrImageSave);
    // The worker finishes on its own thread, so the number of passes until the manager notices is
    // not fixed.
    ASSERT_TRUE(PumpUntil([&] { return !ui->Of("end").empty(); }));
    EXPECT_EQ(journal.events, (std::vector<std::string>{"start a1", "stop a1", "stop a2",
                                                        "delete a1", "delete a2"}));
    ASSERT_EQ(manager->ProcessCount(), 1u);
    EXPECT_EQ(manager->JobOfProcess(0), second);
    EXPECT_TRUE(manager->IsIdlingRegistered());
    ASSERT_EQ(ui->Of("end").size(), 1u);
    EXPECT_EQ(ui->Of("end")[0].status, kZKScoxpErrImageSave);
    EXPECT_EQ(ui->Of("end")[0].text, "Error");
    EXPECT_EQ(calls[calls.size() - 2].what, "hide");

    // From here a1 points at a deleted process and must not be used. The pass that ended the first
    // job did not start b1; that takes one more.
    journal.events.clear();
    Pass();
    EXPECT_EQ(journal.events, (std::vector<std::string>{"start b1"}));
    b1->Finish(0);
    ASSERT_TRUE(PumpToTheEnd());
    EXPECT_EQ(journal.events, (std::vector<std::string>{"start b1", "stop b1", "delete b1"}));
    const std::vector<Call> ends = ui->Of("end");
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1].status, 0);
    EXPECT_EQ(ends[1].text, "Export Successful.");
}

TEST_F(ZKScoxpMgrTest, AJobWhoseProcessesSucceedConcludesAfterItsLast) {
    const uint32_t job = manager->NewJob();
    ScriptedProcess* first = Push("first", job);
    ScriptedProcess* second = Push("second", job);
    // Finished before it starts, so it ends at its first callback. The second process stays open
    // until told, which holds the job at the point to be checked.
    first->Finish(0);
    // A second text means the second process has started, so the first one's success is already
    // dealt with.
    ASSERT_TRUE(PumpUntil([&] { return ui->Of("show").size() == 2; }));
    EXPECT_TRUE(ui->Of("end").empty()) << "no conclusion while the job's next process waits";
    EXPECT_TRUE(ui->Of("hide").empty());
    second->Finish(0);
    ASSERT_TRUE(PumpToTheEnd());
    ASSERT_EQ(ui->Of("end").size(), 1u);
    EXPECT_EQ(ui->Of("end")[0].status, 0);
}

// A start that fails, or that reports success without a thread, ends its job with one failure
// conclusion; the job behind it still runs.
TEST_F(ZKScoxpMgrTest, AStartWithoutAThreadEndsItsJob) {
    const uint32_t first = manager->NewJob();
    // Its Start returns 0 but runs no thread, so it would never be done. The manager has to notice
    // this by itself, or the queue would wait for ever.
    Push("lost", first, false);
    Push("behind", first);
    ScriptedProcess* other = Push("other", manager->NewJob());
    other->Finish(0);
    ASSERT_TRUE(PumpToTheEnd());
    EXPECT_EQ(journal.events, (std::vector<std::string>{
                                  "start lost", "stop lost", "stop behind", "delete lost",
                                  "delete behind", "start other", "stop other", "delete other"}));
    const std::vector<Call> ends = ui->Of("end");
    ASSERT_EQ(ends.size(), 2u);
    // The process gave no error of its own, so the manager supplies this one.
    EXPECT_EQ(ends[0].status, kZKScoxpErrProcess);
    EXPECT_EQ(ends[0].text, "Error");
    EXPECT_EQ(ends[1].status, 0);
    EXPECT_EQ(ui->Of("show").size(), 1u) << "only the process that ran showed the window";
}

TEST_F(ZKScoxpMgrTest, AMovieWhosePicturesCannotBeWrittenFailsAloneWithoutItsSound) {
    ASSERT_NE(Attach("voice.wav", 4000), nullptr);
    // One callback serves both entries; the job's kind picks the folder, so the two exports can be
    // told apart on disk.
    ui->setup = [this](ZKScoxpParam* job) {
        job->SetPageMode(ZKScoxpParam::kPageModeAll);
        job->SetMovieSndType(kZKScoxpSoundTypeWAV);
        job->SetExportDirPath(
            ZKFilePath(File(job->Kind() == ZKScoxpParam::kKindMovie ? "Movie" : "Series")));
    };
    ASSERT_TRUE(manager->ExportAsMovie(Job(200.0), nullptr));
    ASSERT_TRUE(manager->ExportAsImages(Job(200.0), nullptr));
    // Pictures and sound of the movie, then the pictures of the series.
    ASSERT_EQ(manager->ProcessCount(), 3u);

    // A copy of the real calls with only write replaced, so folders and files can still be created
    // and the failure comes when data is written.
    ZKFileLinuxCalls full = ZKFileLinux::kSystemCalls;
    full.write = &FullDisk;
    const ZKFileLinuxCalls previous = ZKFileLinux::SetCalls(full);
    // The disk has room again once the movie has ended, for the series behind it.
    ui->onConclusion = [&](int) { ZKFileLinux::SetCalls(previous); };
    const bool ended = PumpToTheEnd();
    // The calls are shared by the whole program, so they are put back before any assertion can
    // leave the test, even if no conclusion ever came.
    ZKFileLinux::SetCalls(previous);
    ASSERT_TRUE(ended);

    const std::vector<Call> ends = ui->Of("end");
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].status, kZKScoxpErrImageSave);
    EXPECT_NE(ends[0].text, "Export Successful.");
    EXPECT_EQ(ends[1].status, 0);
    EXPECT_EQ(ends[1].text, "Export Successful.");
    std::vector<std::string> shown;
    for (const Call& call : ui->Of("show")) shown.push_back(call.text);
    // Two texts for three processes: the movie's pictures and the series'.
    EXPECT_EQ(shown, (std::vector<std::string>{"Exporting Images...", "Exporting Images..."}))
        << "the movie's sound never started";
    // Nothing is left of the failed movie: no page names a sound or a picture never written.
    EXPECT_FALSE(std::filesystem::exists(File("Movie")))
        << ::testing::PrintToString(Names(File("Movie")));
    EXPECT_EQ(Names(File("Series/")).size(), 5u);
}

TEST_F(ZKScoxpMgrTest, AWorkerWhoseThreadCannotStartFailsAloneAndTheQueueGoesOn) {
    ASSERT_NE(Attach("voice.wav", 4000), nullptr);
    ui->setup = [this](ZKScoxpParam* job) {
        job->SetPageMode(ZKScoxpParam::kPageModeAll);
        job->SetMovieSndType(kZKScoxpSoundTypeWAV);
        job->SetExportDirPath(
            ZKFilePath(File(job->Kind() == ZKScoxpParam::kKindMovie ? "Movie" : "Series")));
    };
    ASSERT_TRUE(manager->ExportAsMovie(Job(200.0), nullptr));
    ASSERT_TRUE(manager->ExportAsImages(Job(200.0), nullptr));
    ASSERT_EQ(manager->ProcessCount(), 3u);

    ZKThreadLinuxCalls refuse = ZKThreadLinux::kSystemCalls;
    refuse.start = &RefuseThread;
    const ZKThreadLinuxCalls previous = ZKThreadLinux::SetCalls(refuse);
    // One pass is enough for the failure to be met and the whole movie job dropped, so the real
    // calls can return at once and the series starts normally.
    Pass();
    ZKThreadLinux::SetCalls(previous);
    EXPECT_EQ(manager->ProcessCount(), 1u) << "the movie's sound went with its pictures";
    ASSERT_TRUE(PumpToTheEnd());

    const std::vector<Call> ends = ui->Of("end");
    ASSERT_EQ(ends.size(), 2u);
    // The code from the failed thread start reaches the conclusion unchanged, unlike a start that
    // claims success without a thread, which ends with kZKScoxpErrProcess.
    EXPECT_EQ(ends[0].status, kZKErrThreadStart);
    EXPECT_EQ(ends[0].text, "Error");
    EXPECT_EQ(ends[1].status, 0);
    EXPECT_TRUE(Names(File("Movie/images/")).empty());
    EXPECT_TRUE(Names(File("Movie/sound/")).empty());
    EXPECT_EQ(Names(File("Series/")).size(), 5u);
}

// Every process is stopped before the first is deleted. The deletion runs backwards here, whereas
// a failed job deletes its processes first to last.
TEST_F(ZKScoxpMgrTest, StoppingAllStopsFirstToLastDeletesLastToFirstAndReportsNothing) {
    const uint32_t first = manager->NewJob();
    Push("a1", first);
    Push("a2", first);
    Push("b1", manager->NewJob());
    Pass();
    ASSERT_EQ(journal.events, (std::vector<std::string>{"start a1"}));
    // The running process has already shown the window, so silence is checked by the number of
    // calls staying the same.
    const size_t before = calls.size();
    manager->StopAllProcesses();
    EXPECT_EQ(journal.events, (std::vector<std::string>{"start a1", "stop a1", "stop a2", "stop b1",
                                                        "delete b1", "delete a2", "delete a1"}));
    EXPECT_EQ(manager->ProcessCount(), 0u);
    EXPECT_FALSE(manager->IsIdlingRegistered());
    EXPECT_EQ(calls.size(), before) << "nothing hidden, nothing concluded";
    // A later export registers again.
    Push("c1", manager->NewJob())->Finish(0);
    EXPECT_TRUE(manager->IsIdlingRegistered());
    ASSERT_TRUE(PumpToTheEnd());
    EXPECT_EQ(ui->Of("end").size(), 1u);
}

TEST_F(ZKScoxpMgrTest, TheDestructorStopsAndDeletesWhatIsLeft) {
    Push("running", manager->NewJob());
    Push("waiting", manager->NewJob());
    // Leaves one process running and one never started, so the destructor meets both kinds.
    Pass();
    ASSERT_EQ(journal.events, (std::vector<std::string>{"start running"}));
    // As at the program's exit, where the idle centre may already be gone.
    manager->GiveMeIdling(false);
    // The destructor has to stop and delete the processes in the order StopAllProcesses uses,
    // although the manager is no longer registered for idling.
    manager.reset();
    EXPECT_EQ(journal.events,
              (std::vector<std::string>{"start running", "stop running", "stop waiting",
                                        "delete waiting", "delete running"}));
    ui = nullptr;
    EXPECT_EQ(calls.back().what, "show") << "nothing hidden, nothing concluded";
}

}  // namespace
