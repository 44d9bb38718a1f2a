// The export's workers at the application's quit.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/prefs/WKDocPrefs.h"
#include "export/ZKScoxpMgr.h"
#include "export/ZKScoxpParam.h"
#include "kernel/files/ZKFile.h"
#include "objects/plugin/WKServices.h"
#include "sound/player/WKAudioSource.h"
#include "tests/app/AppHarness.h"
#include "tests/export/RecordingLibext.h"
#include "tests/kernel/FileTestSupport.h"

namespace {

// Quitting in the middle of a movie: the shut-down stops the workers before the documents and
// the sounds they read go, and nothing is concluded.
TEST(AppExport, QuittingInTheMiddleOfAMovieStopsItsWorkersFirst) {
    PrepareHarnessFolders();
    const std::string sound = TestRoot() + "tone.wav";
    ASSERT_TRUE(WriteToneWav(sound, 20.0));
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    harness.Tick(4);
    std::filesystem::create_directories(WKGetStandardPath(kWKStdPathResources).c_str());
    ASSERT_EQ(ZKFileSaveContentOfString(
                  WKGetStandardFilePath(kWKStdPathResources, kZKScoxpHtmlTemplateFileName),
                  ZKString("<p>$_PageCount pages</p>")),
              0);

    auto* score = new WKDocument(kWKDocumentTypeScore, kWKDocumentFlagMixesAudio);
    ASSERT_EQ(score->OnDocumentNew(ZKString(), 0, false), 0);
    score->Prefs().SetSoundFilePath(ZKFilePath(sound));
    score->AudioSource()->SynchronizeWithDoc(true);
    harness.RunTimer();
    harness.RunLoop(500);

    std::vector<RecordingLibext::Call> calls;
    auto recording = std::make_unique<RecordingLibext>();
    RecordingLibext* ui = recording.get();
    ui->calls = &calls;
    const std::string movie = TestRoot() + "Quit";
    ui->setup = [&](ZKScoxpParam* job) {
        job->SetPageMode(ZKScoxpParam::kPageModeAll);
        job->SetMovieSndType(kZKScoxpSoundTypeWAV);
        job->SetExportDirPath(ZKFilePath(movie));
    };
    ZKScoxpMgr::sShared.SetZKLibExtendedFunctions(std::move(recording));
    // 20 s of sound, pages of a second.
    const ZKScoxpParam job(score, ZKNSClientIDMake(1), ZKFilePath(movie + ".zks"), {320.0, 160.0},
                           {0.0, 0.0, 100.0, 40.0}, {0.0, 0.0, 2000.0, 40.0},
                           kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
    ASSERT_TRUE(job.InputSoundExists());
    ASSERT_TRUE(ZKScoxpMgr::sShared.ExportAsMovie(job, nullptr));
    ASSERT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 2u);
    for (int i = 0; i < 200 && (ui->Of("progress").size() < 2 && ui->Of("end").empty()); ++i) {
        harness.RunLoop(20);
    }
    ASSERT_TRUE(ui->Of("end").empty()) << ui->Of("end")[0].status;
    ASSERT_FALSE(ui->Of("progress").empty());

    EXPECT_TRUE(harness.Quit());
    EXPECT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 0u);
    EXPECT_FALSE(ZKScoxpMgr::sShared.IsIdlingRegistered());
    EXPECT_TRUE(ui->Of("end").empty());
    EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty());
    ZKScoxpMgr::sShared.SetZKLibExtendedFunctions(nullptr);
}

}  // namespace
