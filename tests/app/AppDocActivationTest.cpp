// Document windows becoming active and inactive in the running application, on the display:
// the keyboard focus moves as a click would move it, without bringing a window to the front (the
// test display has no window manager to restack windows), so that only the windows' activation
// makes a document the active one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/CApplication.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/rubrics/CRubricPlayer.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKDocumentStatus.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "tests/app/AppHarness.h"
#include "tests/kernel/FileTestSupport.h"
#include "views/score/CSWindow.h"

namespace fs = std::filesystem;

namespace {

class ActivationApp {
public:
    ActivationApp() {
        PrepareHarnessFolders();
        const std::string sound = TestRoot() + "activation.wav";
        // Long enough that no playback reaches its end however slowly a loaded machine runs
        // the steps: a player stopped by its end would pass for one the rubric stopped.
        bool written = WriteToneWav(sound, 30.0);
        for (const char* name : {"first.zks", "second.zks"}) {
            paths.push_back(TestRoot() + name);
            fs::remove(paths.back());
            written = written && WriteScoreInChild(paths.back(), sound);
        }
        EXPECT_TRUE(written);
        EXPECT_EQ(harness.Start(), 0);
        EXPECT_TRUE(harness.WaitUntilStarted());
    }
    ~ActivationApp() { EXPECT_TRUE(harness.Quit()); }

    CDocument* Open(int index) {
        WKGandlerParam param(nullptr);
        param.WithOptionAsZKFilePath("DocPath", ZKFilePath(paths[index].c_str()));
        EXPECT_EQ(WKGandler::sShared.DoCmd_DocumentOpen(param, true), 0);
        return harness.App().GetActiveDocument();
    }

    // Gives the component the keyboard focus and lets JUCE find the window that it makes
    // active; another program's window on a shared display may take the focus back, so the
    // focus is asked for again until the window is active.
    bool Focus(juce::Component& component) {
        auto* window = component.findParentComponentOfClass<juce::TopLevelWindow>();
        if (window == nullptr) window = dynamic_cast<juce::TopLevelWindow*>(&component);
        if (window == nullptr) return false;
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (!component.hasKeyboardFocus(true)) component.grabKeyboardFocus();
            harness.RunLoop(20);
            if (window->isActiveWindow()) return true;
        }
        return false;
    }

    // The rubrics' passes, until the player rubric shows that player (null: none).
    ::testing::AssertionResult RubricFollows(const WKSoundPlayer* player, CRubricPlayer& rubric) {
        return harness.WaitFor("the player rubric to show the active document's player",
                               [&] { return rubric.GetCurrentPlayer() == player; });
    }

    AppHarness harness;
    std::vector<std::string> paths;
};

// Alone on the test display: another program's window there could take the focus it reads.
TEST(AppDocActivationSerial, TheActiveWindowsDocumentIsTheActiveOneAndTheRubricsFollowIt) {
    ActivationApp app;
    AppHarness& harness = app.harness;
    auto* rubric = dynamic_cast<CRubricPlayer*>(CRubrics::sShared.FindRubric(CRubrics::kPlayer));
    ASSERT_NE(rubric, nullptr);
    ASSERT_TRUE(CRubrics::sShared.IsVisible(CRubrics::kPlayer));
    CDocument* first = app.Open(0);
    CDocument* second = app.Open(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    CDocWindow& firstWindow = *first->GetDocWindow();
    CDocWindow& secondWindow = *second->GetDocWindow();
    auto* firstBody = dynamic_cast<CSWindow*>(firstWindow.GetBody());
    auto* secondBody = dynamic_cast<CSWindow*>(secondWindow.GetBody());
    ASSERT_NE(firstBody, nullptr);
    ASSERT_NE(secondBody, nullptr);
    WKSoundPlayer& firstPlayer = first->AudioSource()->Player();
    WKSoundPlayer& secondPlayer = second->AudioSource()->Player();
    // The windows' mapping, which brings each to the front with the focus, is over before the
    // test moves the focus: the second window, opened last, is then the active one, and a late
    // mapping of it cannot take the focus back in the middle of a step.
    ASSERT_TRUE(harness.WaitFor("the second window, opened last, to be the active one", [&] {
        return secondWindow.isActiveWindow() && !firstWindow.isActiveWindow();
    }));
    EXPECT_EQ(harness.App().GetActiveDocument(), second);
    ASSERT_TRUE(app.RubricFollows(&secondPlayer, *rubric));

    // The first window becomes active: its document is the active one, the commands go to it
    // (its document alone is modified, so that "Save" shows which one answers), and the player
    // rubric takes its player, stopping the second one's playback.
    first->SetModified(kWKModifiedStrong);
    secondPlayer.SetUserPlay(true);
    ASSERT_TRUE(app.Focus(firstWindow));
    EXPECT_FALSE(secondWindow.isActiveWindow());
    EXPECT_EQ(harness.App().GetActiveDocument(), first);
    EXPECT_EQ(harness.App().GetActiveWindow(), &firstWindow);
    EXPECT_EQ(harness.App().GetActiveWindowScore(), firstBody);
    juce::ApplicationCommandManager* commands = harness.App().GetCommandManager();
    ASSERT_NE(commands, nullptr);
    juce::ApplicationCommandInfo save(kWKCmdID_DocumentSave);
    EXPECT_EQ(commands->getTargetForCommand(kWKCmdID_DocumentSave, save),
              static_cast<juce::ApplicationCommandTarget*>(&firstWindow));
    EXPECT_TRUE((save.flags & juce::ApplicationCommandInfo::isDisabled) == 0)
        << "the first document is modified";
    EXPECT_TRUE(app.RubricFollows(&firstPlayer, *rubric));
    EXPECT_EQ(rubric->GetCurrentScoreWindow(), firstBody);
    EXPECT_FALSE(secondPlayer.IsUserPlay());

    // And back to the second, the first playing.
    firstPlayer.SetUserPlay(true);
    ASSERT_TRUE(app.Focus(secondWindow));
    EXPECT_FALSE(firstWindow.isActiveWindow());
    EXPECT_EQ(harness.App().GetActiveDocument(), second);
    EXPECT_EQ(harness.App().GetActiveWindowScore(), secondBody);
    EXPECT_EQ(commands->getTargetForCommand(kWKCmdID_DocumentSave, save),
              static_cast<juce::ApplicationCommandTarget*>(&secondWindow));
    EXPECT_TRUE((save.flags & juce::ApplicationCommandInfo::isDisabled) != 0)
        << "the second document is not modified";
    EXPECT_TRUE(app.RubricFollows(&secondPlayer, *rubric));
    EXPECT_EQ(rubric->GetCurrentScoreWindow(), secondBody);
    EXPECT_FALSE(firstPlayer.IsUserPlay());

    // The second window becomes inactive because the rubrics' window became active: its
    // document stays the active one, so the rubric keeps its player and lets it play.
    secondPlayer.SetUserPlay(true);
    ASSERT_TRUE(app.Focus(*rubric));
    EXPECT_FALSE(secondWindow.isActiveWindow());
    EXPECT_FALSE(firstWindow.isActiveWindow());
    EXPECT_EQ(harness.App().GetActiveDocument(), second);
    for (int pass = 0; pass < 8; ++pass) harness.Tick();
    EXPECT_EQ(rubric->GetCurrentPlayer(), &secondPlayer);
    EXPECT_TRUE(secondPlayer.IsUserPlay());
    secondPlayer.SetUserPlay(false);
}

// Counts X11's reports that the window stands in front.
class FrontReports : public juce::ComponentListener {
public:
    explicit FrontReports(juce::Component& window) : fWindow(window) {
        fWindow.addComponentListener(this);
    }
    ~FrontReports() override { fWindow.removeComponentListener(this); }
    FrontReports(const FrontReports&) = delete;
    FrontReports& operator=(const FrontReports&) = delete;

    void componentBroughtToFront(juce::Component&) override { ++fCount; }
    int Count() const { return fCount; }

private:
    juce::Component& fWindow;
    int fCount = 0;
};

// Alone on the test display. A Score window moved while the keyboard is in the player rubric
// (the server then reports it standing in front) is not the user's choice of a document: the
// document of the window clicked last stays the active one, which the rubrics follow.
TEST(AppDocActivationSerial, AScoreWindowMovedWhileARubricHoldsTheKeyboardLeavesTheActiveDocument) {
    ActivationApp app;
    AppHarness& harness = app.harness;
    auto* rubric = dynamic_cast<CRubricPlayer*>(CRubrics::sShared.FindRubric(CRubrics::kPlayer));
    ASSERT_NE(rubric, nullptr);
    CDocument* first = app.Open(0);
    CDocument* second = app.Open(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    CDocWindow& firstWindow = *first->GetDocWindow();
    CDocWindow& secondWindow = *second->GetDocWindow();
    ASSERT_TRUE(harness.WaitFor("the second window, opened last, to be the active one",
                                [&] { return secondWindow.isActiveWindow(); }));
    ASSERT_TRUE(app.Focus(firstWindow));
    ASSERT_EQ(harness.App().GetActiveDocument(), first);
    ASSERT_TRUE(app.Focus(*rubric));
    ASSERT_EQ(harness.App().GetActiveDocument(), first);
    ASSERT_TRUE(app.RubricFollows(&first->AudioSource()->Player(), *rubric));

    // The second window, topmost since it was opened last, moved by 30 pixels: the server's
    // report of it in front comes back through the display.
    FrontReports reports(secondWindow);
    secondWindow.setTopLeftPosition(secondWindow.getPosition() + juce::Point<int>(30, 30));
    ASSERT_TRUE(harness.WaitFor("the display's report that the moved window stands in front",
                                [&] { return reports.Count() > 0; }));
    EXPECT_TRUE(rubric->getTopLevelComponent()->hasKeyboardFocus(true));
    EXPECT_EQ(harness.App().GetActiveDocument(), first);

    // A click on the moved window is the user's choice.
    ASSERT_TRUE(app.Focus(secondWindow));
    EXPECT_EQ(harness.App().GetActiveDocument(), second);
    EXPECT_TRUE(app.RubricFollows(&second->AudioSource()->Player(), *rubric));
}

}  // namespace
