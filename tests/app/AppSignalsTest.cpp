// The quit signals. Out of process, the program itself: a signal after the document opened ends
// it as a quit does, documents closed and the preferences and caches written. In the harness: a
// signal while the preferences dialog is open waits for the dialog to close, then quits as the
// quit command does, asking about the unsaved Score.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "app/CDocument.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKDocumentStatus.h"
#include "tests/app/AppHarness.h"
#include "tests/app/ProgramProcess.h"
#include "tests/kernel/FileTestSupport.h"
#include "widgets/dialogs/JCDialogs.h"

namespace fs = std::filesystem;

namespace {

class AppSignals : public ::testing::TestWithParam<int> {};

TEST_P(AppSignals, EndTheProgramAsAQuitDoes) {
    PrepareHarnessFolders();
    const std::string sound = TestRoot() + "signal-tone.wav";
    const std::string score = TestRoot() + "signal.zks";
    ASSERT_TRUE(WriteToneWav(sound, 2.0));
    ASSERT_TRUE(WriteScoreInChild(score, sound));
    const std::string prefs = HarnessSettingsFolder() + "Zonoscribe-Prefs.plist";
    const std::string caches = HarnessSettingsFolder() + "Zonoscribe-Caches.xml";
    const std::string prefsBefore = ReadFileText(prefs);
    fs::remove(caches);

    ProgramProcess program({score});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForLog("Document Open:\"signal.zks\"", 120)) << program.Text();
    ASSERT_TRUE(program.WaitForLog("# Ok", 30)) << program.Text();
    program.Signal(GetParam());
    EXPECT_EQ(program.WaitForExit(60), 0) << program.Text();
    EXPECT_NE(ReadFileText(prefs), prefsBefore);
    EXPECT_NE(ReadFileText(prefs).find("PortAudio"), std::string::npos);
    EXPECT_TRUE(fs::exists(caches));
}

INSTANTIATE_TEST_SUITE_P(Signals, AppSignals, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "Term" : "Interrupt");
                         });

bool QuitSent() {
    return juce::MessageManager::getInstance()->hasStopMessageBeenSent();
}

// The preferences dialog opened by its command, for real; while it is open the signal is sent and
// the program keeps running; then Escape closes it. The question about the unsaved Score comes
// only then: "Cancel" keeps the program running and forgets the request, "Don't Save" quits.
TEST(AppSignalsWhileModal, ATermSignalWaitsForThePreferencesToCloseThenQuitsAsTheCommandDoes) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    {
        WKGandlerParam param(nullptr);
        ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentNewScore(param, true), 0);
    }
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    harness.Responder().Cancel(QuestionKind::kOpenFiles);
    ASSERT_TRUE(harness.WaitForSetup(*document));
    document->SetModified(kWKModifiedStrong);
    juce::ApplicationCommandManager* commands = harness.App().GetCommandManager();
    ASSERT_NE(commands, nullptr);

    RealDialogResponder real;
    const juce::String question = "Do you want to save the changes to \"" +
                                  juce::String(document->Name().c_str()) + "\" before closing ?";
    struct Case {
        const char* what;
        int answer;
        bool quits;
    };
    for (const Case c : {Case{"Cancel", kJCAlertThirdButton, false},
                         Case{"Don't Save", kJCAlertSecondButton, true}}) {
        SCOPED_TRACE(c.what);
        const size_t asked = real.Questions().size();
        bool sawDialog = false;
        PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000, [&](juce::Component&) {
            sawDialog = true;
            ASSERT_EQ(raise(SIGTERM), 0);
            EXPECT_TRUE(harness.WaitFor("the signal's quit to be kept",
                                        [&] { return harness.App().IsQuitKept(); }));
            EXPECT_FALSE(QuitSent());
        });
        ASSERT_TRUE(commands->invokeDirectly(kWKCmdID_ApplicationShowPreferences, false));
        ASSERT_TRUE(sawDialog);
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        // Nothing asked or closed while the dialog stood.
        EXPECT_EQ(real.Questions().size(), asked);
        EXPECT_EQ(WKDocumentMgr::sShared.Documents().size(), 1u);

        real.AnswerAlert(c.answer);
        EXPECT_TRUE(harness.WaitFor("the question about the unsaved Score",
                                    [&] { return real.AnswersLeft() == 0; }));
        ASSERT_EQ(real.Questions().size(), asked + 1);
        EXPECT_EQ(real.Last().kind, QuestionKind::kAlert);
        EXPECT_EQ(real.Last().message, question);
        EXPECT_FALSE(harness.App().IsQuitKept());
        EXPECT_EQ(QuitSent(), c.quits);
        EXPECT_EQ(WKDocumentMgr::sShared.Documents().size(), c.quits ? 0u : 1u);
    }
    harness.Shutdown();
}

}  // namespace
