// The analysis processes of a Score opened in the running application: they wait for the missing
// sound's question and for a sound, and start at the first idle call when the sound is there.
// The application loads the built-in and bundled classes and a back layer that records its
// process calls, so that the Scores the cases write and open hold one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/CApplication.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocProcess.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentStatus.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "tests/app/AppHarness.h"
#include "tests/engine/TestBackLayer.h"
#include "tests/kernel/FileTestSupport.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "views/score/CSWindow.h"
#include "widgets/dialogs/JCResponder.h"
#include "widgets/idle/JCIdlingCenter.h"

namespace fs = std::filesystem;

namespace {

double sNowMicroseconds = 0.0;
double TestClock() {
    return sNowMicroseconds;
}

class ProcessesApp {
public:
    ProcessesApp() {
        PrepareHarnessFolders();
        CApplication::SetPluginLoader(&LoadClassesWithTestBackLayer);
        EXPECT_EQ(harness.Start(), 0);
        EXPECT_TRUE(harness.WaitUntilStarted());
        JCIdlingCenter::sShared.setClock(TestClock);
    }
    ~ProcessesApp() {
        JCIdlingCenter::sShared.setClock(nullptr);
        EXPECT_TRUE(harness.Quit());
    }

    // One application tick once the documents' idle period has passed.
    void IdleOnce() {
        sNowMicroseconds += 1000.0 * (CDocument::kIdlePeriodMs + 10);
        harness.Tick();
    }

    // A Score over the sound, with one recording back layer in its first layer group, written
    // by a document of this process that the application never sees.
    static bool WriteScore(const std::string& path, const std::string& sound, bool autoStart) {
        WKDocument score(kWKDocumentTypeScore, kWKDocumentFlagNotRegistered);
        if (score.OnDocumentNew(ZKString(), 0, true) != 0) return false;
        ZKNode* group = nullptr;
        for (ZKNode* node : score.Tree()->Nodes()) {
            if (node->Object()->IsKindOf(ZKObjectLayerGroup::_Class())) {
                group = node;
                break;
            }
        }
        if (group == nullptr) return false;
        ZKTreeActionParam param(score.Tree());
        param.WithNewObject(ZKNew<CTestBackLayer>(nullptr))
            .WithTargetNode(group, kZKLinkModeLastChild);
        if (score.TreeHandler().DoAddNewObjects(param) != 0) return false;
        score.Prefs().SetSoundFilePath(ZKFilePath(sound.c_str()));
        score.Prefs().SetProcessAutoStart(autoStart);
        bool cancelled = false;
        return score.DoDocumentSaveAs(ZKFilePath(path.c_str()), 0, &cancelled) == 0;
    }

    CDocument* Open(const std::string& path) {
        WKGandlerParam param(nullptr);
        param.WithOptionAsZKFilePath("DocPath", ZKFilePath(path.c_str()));
        EXPECT_EQ(WKGandler::sShared.DoCmd_DocumentOpen(param, true), 0);
        return harness.App().GetActiveDocument();
    }
    void Close(CDocument* document) {
        WKGandlerParam param(document);
        EXPECT_EQ(WKGandler::sShared.DoCmd_DocumentClose(param, false), 0);
    }

    // The process starts that the document's recording layer received, as their calls read.
    static std::vector<std::string> Starts(const CDocument& document) {
        std::vector<std::string> starts;
        const ZKNode* layer = document.Process().GetFirstNodeLayerOfClass(CTestBackLayer::_ClassID());
        if (layer == nullptr) return {"no recording layer"};
        const std::string prefix = std::to_string(layer->ID()) + " process_start";
        for (const std::string& call : CTestBackLayer::Calls()) {
            if (call.rfind(prefix, 0) == 0) starts.push_back(call.substr(call.find(' ') + 1));
        }
        return starts;
    }

    AppHarness harness;
};

using Starts = std::vector<std::string>;

TEST(AppDocProcesses, AMissingSoundHoldsTheProcessesUntilOneIsAttached) {
    ProcessesApp app;
    AppHarness& harness = app.harness;
    TestFolder folder;
    const std::string gone = folder / "gone.wav";
    const std::string found = folder / "found.wav";
    ASSERT_TRUE(WriteToneWav(gone, 0.5));
    ASSERT_TRUE(WriteToneWav(found, 0.5));
    const std::string path = folder / "missing.zks";
    ASSERT_TRUE(ProcessesApp::WriteScore(path, gone, true));
    ASSERT_TRUE(fs::remove(gone));
    const juce::String question =
        "The sound file \"gone\" was not found.\n\nDo you want to find this sound file ?";

    // "No": asked once, nothing attached, nothing started, however many idle calls follow.
    CTestBackLayer::Calls().clear();
    CDocument* declined = app.Open(path);
    ASSERT_NE(declined, nullptr);
    ASSERT_NE(dynamic_cast<CSWindow*>(declined->GetDocWindow()->GetBody()), nullptr);
    EXPECT_EQ(ProcessesApp::Starts(*declined), Starts{});
    harness.Responder().AnswerAlert(kJCAlertSecondButton);
    for (int i = 0; i < 4; ++i) app.IdleOnce();
    ASSERT_EQ(harness.Responder().Questions().size(), 1u);
    EXPECT_EQ(harness.Responder().Last().message, question);
    EXPECT_EQ(ProcessesApp::Starts(*declined), Starts{});
    EXPECT_FALSE(declined->IsModified());
    app.Close(declined);

    // "Yes" and the panel cancelled: nothing attached, nothing started.
    CTestBackLayer::Calls().clear();
    CDocument* cancelled = app.Open(path);
    ASSERT_NE(cancelled, nullptr);
    harness.Responder().AnswerAlert(kJCAlertFirstButton).Cancel(QuestionKind::kOpenFiles);
    for (int i = 0; i < 3; ++i) app.IdleOnce();
    ASSERT_EQ(harness.Responder().Questions().size(), 3u);
    EXPECT_EQ(harness.Responder().Questions()[1].message, question);
    EXPECT_EQ(harness.Responder().Last().title, "Choose a Sound File");
    EXPECT_EQ(ProcessesApp::Starts(*cancelled), Starts{});
    EXPECT_FALSE(cancelled->IsModified());
    app.Close(cancelled);

    // "Yes" and a sound chosen: attached, and the processes start with the document's mode.
    CTestBackLayer::Calls().clear();
    CDocument* attached = app.Open(path);
    ASSERT_NE(attached, nullptr);
    ASSERT_TRUE(attached->Prefs().Process_AutoStart);
    EXPECT_EQ(ProcessesApp::Starts(*attached), Starts{});
    harness.Responder().AnswerAlert(kJCAlertFirstButton).AnswerOpenFiles({juce::File(found)});
    app.IdleOnce();
    ASSERT_EQ(harness.Responder().Questions().size(), 5u);
    EXPECT_EQ(harness.Responder().Questions()[3].message, question);
    EXPECT_EQ(harness.Responder().Last().title, "Choose a Sound File");
    EXPECT_EQ(std::string(attached->Prefs().Sound_FilePath.c_str()), found);
    EXPECT_TRUE(attached->IsModified());
    EXPECT_EQ(ProcessesApp::Starts(*attached), Starts{"process_start:1"});
    // Started once: later idle calls ask nothing and start nothing more.
    for (int i = 0; i < 3; ++i) app.IdleOnce();
    EXPECT_EQ(harness.Responder().Questions().size(), 5u);
    EXPECT_EQ(ProcessesApp::Starts(*attached), Starts{"process_start:1"});
    EXPECT_EQ(harness.Responder().AnswersLeft(), 0u);
    app.Close(attached);
}

TEST(AppDocProcesses, APresentSoundStartsTheProcessesAtTheFirstIdleCallInTheDocumentsMode) {
    ProcessesApp app;
    AppHarness& harness = app.harness;
    TestFolder folder;
    const std::string sound = folder / "tone.wav";
    ASSERT_TRUE(WriteToneWav(sound, 0.5));
    struct Case {
        const char* file;
        bool autoStart;
        const char* start;
    };
    for (const Case& c : {Case{"auto.zks", true, "process_start:1"},
                          Case{"manual.zks", false, "process_start:0"}}) {
        SCOPED_TRACE(c.file);
        const std::string path = folder / c.file;
        ASSERT_TRUE(ProcessesApp::WriteScore(path, sound, c.autoStart));
        CTestBackLayer::Calls().clear();
        CDocument* document = app.Open(path);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->Prefs().Process_AutoStart, c.autoStart);
        // Not inside the command that opened it.
        EXPECT_EQ(ProcessesApp::Starts(*document), Starts{});
        app.IdleOnce();
        EXPECT_EQ(ProcessesApp::Starts(*document), Starts{c.start});
        for (int i = 0; i < 3; ++i) app.IdleOnce();
        EXPECT_EQ(ProcessesApp::Starts(*document), Starts{c.start});
        app.Close(document);
    }
    EXPECT_TRUE(harness.Responder().Questions().empty());
}

}  // namespace
