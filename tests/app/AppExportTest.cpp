// The export's workers at the application's quit.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/prefs/WKDocPrefs.h"
#include "export/ZKScoxpMgr.h"
#include "export/ZKScoxpParam.h"
#include "export/ui/CSPanelScoxp.h"
#include "export/ui/CScoxpMgrLibext.h"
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
    // The shut-down took the interface away (ui is gone); the calls it recorded stay.
    EXPECT_EQ(typeid(ZKScoxpMgr::sShared.Libext()), typeid(ZKScoxpMgrLibext));
    for (const RecordingLibext::Call& call : calls) EXPECT_NE(call.what, "end");
    EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty());
}

// The running application's export asks through the real dialogs: the settings, the folder and
// the conclusion reach the responder in that order, and the shut-down takes the interface away.
TEST(AppExport, TheRunningApplicationAsksThroughItsDialogs) {
    PrepareHarnessFolders();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    harness.Tick(4);
    ASSERT_NE(dynamic_cast<CScoxpMgrLibext*>(&ZKScoxpMgr::sShared.Libext()), nullptr);
    // Without the movie page's template the export ends before any worker.
    const ZKFilePath pageTemplate =
        WKGetStandardFilePath(kWKStdPathResources, kZKScoxpHtmlTemplateFileName);
    std::filesystem::remove(pageTemplate.c_str());

    const std::string movie = TestRoot() + "Asked";
    const ZKScoxpParam job(nullptr, ZKNSClientIDMake(1), ZKFilePath(movie + ".zks"), {200.0, 100.0},
                           {0.0, 0.0, 100.0, 40.0}, {0.0, 0.0, 400.0, 40.0},
                           kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
    int dialogHeight = 0;
    harness.Responder()
        .AnswerDialog([&dialogHeight](juce::Component& content) {
            auto& panel = dynamic_cast<CSPanelScoxp&>(content);
            dialogHeight = panel.getHeight();
            EXPECT_TRUE(ClickButtonNamed(content, "Export..."));
            return panel.Result();
        })
        .AnswerSaveFolder(juce::File(movie))
        .AnswerAlert(kJCAlertFirstButton);
    EXPECT_FALSE(ZKScoxpMgr::sShared.ExportAsMovie(job, nullptr));
    EXPECT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 0u);

    const std::vector<AskedQuestion>& asked = harness.Responder().Questions();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].kind, QuestionKind::kDialog);
    EXPECT_EQ(asked[0].title, "Export As Movie");
    EXPECT_EQ(dialogHeight, 704);
    EXPECT_EQ(asked[1].kind, QuestionKind::kSaveFolder);
    EXPECT_EQ(asked[1].title, "Export movie to directory");
    EXPECT_EQ(asked[2].kind, QuestionKind::kAlert);
    EXPECT_EQ(asked[2].message,
              "Exportation has failed.\n\n(Error -495: Can't load the Html5 template).");
    EXPECT_TRUE(std::filesystem::is_directory(movie + "/images"));
    EXPECT_TRUE(std::filesystem::is_directory(movie + "/sound"));

    EXPECT_TRUE(harness.Quit());
    EXPECT_EQ(typeid(ZKScoxpMgr::sShared.Libext()), typeid(ZKScoxpMgrLibext));
}

}  // namespace
