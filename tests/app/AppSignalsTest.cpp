// The quit signals. Out of process, the program itself: a signal after the document opened ends
// it as a quit does, documents closed and the preferences and caches written. In the harness: a
// signal while the preferences dialog is open waits for the dialog to close, then quits as the
// quit command does, asking about the unsaved Score.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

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
    // Real dialogs, behind the application's own responder as in the program.
    RealDialogResponder real;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    {
        WKGandlerParam param(nullptr);
        ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentNewScore(param, true), 0);
    }
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    real.Cancel(QuestionKind::kOpenFiles);
    ASSERT_TRUE(harness.WaitForSetup(*document));
    document->SetModified(kWKModifiedStrong);
    juce::ApplicationCommandManager* commands = harness.App().GetCommandManager();
    ASSERT_NE(commands, nullptr);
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
        // A tick of the program's timer while the dialog's loop unwinds, after Escape took the
        // dialog out of the modal state and before the dialog returns, as the running program's
        // timer may give one: the quit waits for the dialog to return. Carried out inside that
        // loop, it would have the loop take JUCE's quit message and leave the main loop asleep.
        bool dialogReturned = false;
        bool tickedWhileUnwinding = false;
        std::function<void()> tickOnceClosed = [&] {
            if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0) {
                juce::MessageManager::callAsync([&] { tickOnceClosed(); });
                return;
            }
            if (dialogReturned) return;
            tickedWhileUnwinding = true;
            harness.App().timerCallback();
        };
        PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000, [&](juce::Component&) {
            sawDialog = true;
            ASSERT_EQ(raise(SIGTERM), 0);
            EXPECT_TRUE(harness.WaitFor("the signal's quit to be kept",
                                        [&] { return harness.App().IsQuitKept(); }));
            EXPECT_FALSE(QuitSent());
            juce::MessageManager::callAsync([&] { tickOnceClosed(); });
        });
        ASSERT_TRUE(commands->invokeDirectly(kWKCmdID_ApplicationShowPreferences, false));
        dialogReturned = true;
        ASSERT_TRUE(sawDialog);
        EXPECT_TRUE(tickedWhileUnwinding);
        EXPECT_TRUE(harness.App().IsQuitKept()) << "nothing was carried out inside the dialog";
        EXPECT_FALSE(QuitSent());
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

// JUCE's own main loop, as the program runs it, ends when a quit comes from a callback that ran
// a nested loop first (as the question about unsaved documents does): such a loop takes the wake-up
// that told the main loop of the quit, and a quitting JUCE posts nothing more. Were the main loop
// left asleep, only the watchdog's signal would wake it, seconds later.
TEST(AppQuitLoop, JucesMainLoopEndsWhenTheQuitComesAfterANestedLoop) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    juce::MessageManager::callAsync([&harness] {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        bool cancelled = true;
        harness.App().AttemptQuit(0, &cancelled);
        EXPECT_FALSE(cancelled);
    });
    std::atomic<bool> ended{false};
    std::atomic<bool> woken{false};
    std::thread watchdog([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!ended.load() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended.load()) {
            woken = true;
            raise(SIGTERM);
        }
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    ended = true;
    watchdog.join();
    EXPECT_TRUE(QuitSent());
    EXPECT_FALSE(woken.load()) << "the main loop slept until the watchdog's signal";
    harness.Shutdown();
}

}  // namespace
