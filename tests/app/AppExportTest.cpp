// The export in the running application: its workers at the quit, its questions through the
// real dialogs, the rubric windows around its settings and the stop question of a computing
// Score.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/rubrics/CRubricWindow.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "export/ZKScoxpMgr.h"
#include "export/ZKScoxpParam.h"
#include "export/ui/CSPanelScoxp.h"
#include "export/ui/CScoxpMgrLibext.h"
#include "kernel/files/ZKFile.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/plugin/WKServices.h"
#include "sound/player/WKAudioSource.h"
#include "tests/app/AppHarness.h"
#include "tests/engine/TestBackLayer.h"
#include "tests/export/RecordingLibext.h"
#include "tests/kernel/FileTestSupport.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "views/score/CSWindow.h"
#include "widgets/dialogs/JCResponder.h"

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

// A job over no document, whose settings dialog the cases answer.
ZKScoxpParam JobOver(const WKDocument* document, const std::string& path) {
    return ZKScoxpParam(document, ZKNSClientIDMake(1), ZKFilePath(path + ".zks"), {200.0, 100.0},
                        {0.0, 0.0, 100.0, 40.0}, {0.0, 0.0, 400.0, 40.0},
                        kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
}

// The settings dialog, cancelled: the visibility of each rubric window while it ran.
ScriptedResponder::Drive CancelNoting(std::vector<bool>* shown, int* holds) {
    return [shown, holds](juce::Component& content) {
        for (int i = 0; i < CRubrics::sShared.GetOwnedWindowCount(); ++i) {
            shown->push_back(CRubrics::sShared.GetOwnedWindow(i)->isVisible());
        }
        *holds = CRubrics::sShared.GetHoldCount();
        EXPECT_TRUE(ClickButtonNamed(content, "Cancel"));
        return dynamic_cast<CSPanelScoxp&>(content).Result();
    };
}

// The rubric windows go while the export's settings dialog runs and come back as they were:
// a hidden one stays hidden.
TEST(AppExport, TheSettingsDialogHidesTheRubricWindowsWhileItRuns) {
    PrepareHarnessFolders();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    harness.Tick(4);
    ASSERT_EQ(CRubrics::sShared.GetOwnedWindowCount(), 2);
    CRubrics::sShared.SetVisible(CRubrics::kPlayer, false);
    CRubrics::sShared.SetVisible(CRubrics::kLibraries, true);
    const std::vector<bool> before{false, true};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(CRubrics::sShared.GetOwnedWindow(i)->isVisible(), before[i]) << i;
    }

    std::vector<bool> during;
    int holds = 0;
    harness.Responder().AnswerDialog(CancelNoting(&during, &holds));
    EXPECT_TRUE(ZKScoxpMgr::sShared.ExportAsImages(JobOver(nullptr, TestRoot() + "Rubrics"),
                                                   nullptr));
    ASSERT_EQ(harness.Responder().Questions().size(), 1u);
    EXPECT_EQ(harness.Responder().Last().title, "Export As Images");
    EXPECT_EQ(during, (std::vector<bool>{false, false}));
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(CRubrics::sShared.GetHoldCount(), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(CRubrics::sShared.GetOwnedWindow(i)->isVisible(), before[i]) << i;
    }
    EXPECT_TRUE(CRubrics::sShared.IsVisible(CRubrics::kLibraries));

    EXPECT_TRUE(harness.Quit());
}

// The export asked by a Score's window whose document computes asks first whether to stop:
// No leaves the computing alone and starts nothing; Yes stops it, then the settings come. A Score
// at rest, or a caller that is no score window, is not asked.
TEST(AppExport, TheStopQuestionComesWhileTheScoreWindowsDocumentComputes) {
    PrepareHarnessFolders();
    CApplication::SetPluginLoader(&LoadClassesWithTestBackLayer);
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    harness.Tick(4);
    WKGandlerParam create(nullptr);
    ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentNewScore(create, true), 0);
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    auto* window = dynamic_cast<CSWindow*>(document->GetDocWindow()->GetBody());
    ASSERT_NE(window, nullptr);
    ZKNode* group = nullptr;
    for (ZKNode* node : document->Tree()->Nodes()) {
        if (group == nullptr && node->Object()->IsKindOf(ZKObjectLayerGroup::_Class())) {
            group = node;
        }
    }
    ASSERT_NE(group, nullptr);
    ZKTreeActionParam add(document->Tree());
    add.WithNewObject(ZKNew<CTestBackLayer>(nullptr)).WithTargetNode(group, kZKLinkModeLastChild);
    ASSERT_EQ(document->TreeHandler().DoAddNewObjects(add), 0);
    CTestBackLayer* layer = nullptr;
    for (ZKNode* node : document->Tree()->Nodes()) {
        if (node->Object()->IsKindOf(CTestBackLayer::_Class())) {
            layer = static_cast<CTestBackLayer*>(node->Object());
        }
    }
    ASSERT_NE(layer, nullptr);
    layer->stopEndsIdling = true;
    const auto stops = [] {
        int count = 0;
        for (const std::string& call : CTestBackLayer::Calls()) {
            count += call.ends_with(" process_stop") ? 1 : 0;
        }
        return count;
    };
    const juce::String question =
        "Another process is still running, do you want to stop it before to start the export ?";
    const ZKScoxpParam job = JobOver(document, TestRoot() + "Stop");
    ScriptedResponder& responder = harness.Responder();
    std::vector<bool> shown;
    int holds = 0;

    struct Case {
        const char* name;
        bool running;
        bool fromWindow;
        int answer;  // -1: not asked
        bool dialog;
        int stops;  // by the question, then by the dialog, which stops every document's
        bool runningAfter;
    };
    const Case cases[] = {
        {"No", true, true, kJCAlertSecondButton, false, 0, true},
        {"Yes", true, true, kJCAlertFirstButton, true, 2, false},
        {"at rest", false, true, -1, true, 1, false},
        {"no score window", true, false, -1, true, 1, false},
    };
    for (const Case& c : cases) {
        CTestBackLayer::Calls().clear();
        ASSERT_EQ(layer->kallSetIdling(c.running), 0) << c.name;
        ASSERT_EQ(window->IsProcessRunning(), c.running) << c.name;
        const size_t asked = responder.Questions().size();
        if (c.answer >= 0) responder.AnswerAlert(c.answer);
        if (c.dialog) responder.AnswerDialog(CancelNoting(&shown, &holds));
        EXPECT_TRUE(ZKScoxpMgr::sShared.ExportAsImages(job, c.fromWindow ? window : nullptr))
            << c.name;
        const std::vector<AskedQuestion>& questions = responder.Questions();
        ASSERT_EQ(questions.size(), asked + (c.answer >= 0 ? 1u : 0u) + (c.dialog ? 1u : 0u))
            << c.name;
        if (c.answer >= 0) {
            EXPECT_EQ(questions[asked].kind, QuestionKind::kAlert) << c.name;
            EXPECT_EQ(questions[asked].message, question) << c.name;
        }
        if (c.dialog) {
            EXPECT_EQ(responder.Last().title, "Export As Images") << c.name;
        }
        EXPECT_EQ(stops(), c.stops) << c.name;
        EXPECT_EQ(window->IsProcessRunning(), c.runningAfter) << c.name;
        EXPECT_EQ(responder.AnswersLeft(), 0u) << c.name;
        EXPECT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 0u) << c.name;
    }
    // The question stands before the dialog, which hid the rubrics each time it ran.
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(CRubrics::sShared.GetHoldCount(), 0);

    EXPECT_TRUE(harness.Quit(0x2000));
}

}  // namespace
