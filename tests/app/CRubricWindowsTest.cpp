// The two rubric windows as the application builds them, on the display: which rubric each shows,
// holds and restores, places, idle calls and what is left after they go.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "RubricPictures.h"
#include "app/CAppResources.h"
#include "app/rubrics/CRubricBase.h"
#include "app/rubrics/CRubricPlayer.h"
#include "app/rubrics/CRubricWindow.h"
#include "app/rubrics/CRubrics.h"
#include "engine/prefs/WKPrefs.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "tests/kernel/FileTestSupport.h"
#include "widgets/idle/JCIdlingCenter.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPlayer = CRubrics::kPlayer;
constexpr int kInspector = CRubrics::kInspector;
constexpr int kNavigation = CRubrics::kNavigation;
constexpr int kLibraries = CRubrics::kLibraries;

// The rubric windows over the program's pictures, as the application builds them once its start
// has completed; deleted after each case.
class RubricWindows : public testing::Test {
protected:
    // The order matters: pictures and preferences have to be there before Initialize builds the
    // rubrics that read them. If the count is not 2, the test's body is skipped, so First and
    // Second are not used without their windows.
    void SetUp() override {
        fPictures = std::make_unique<ScopedProgramPictures>();
        // The preferences as the engine's start sets them: the player's sliders read them.
        WKPrefs::sShared.SetupDefaults();
        CRubrics::sShared.Initialize();
        ASSERT_EQ(CRubrics::sShared.GetOwnedWindowCount(), 2);
    }
    // The rubrics are shared by the whole process, so holds left by a test that failed halfway are
    // given back first; otherwise the next test would start with hidden windows.
    void TearDown() override {
        while (CRubrics::sShared.GetHoldCount() > 0) CRubrics::sShared.RestoreVisibility();
        // The windows go before the pictures that their rubrics show.
        CRubrics::sShared.Terminate();
        fPictures.reset();
    }

    // Good only between Initialize and Terminate, as the window behind the reference is deleted by
    // the latter.
    static CRubricWindow& First() { return *CRubrics::sShared.GetOwnedWindow(0); }
    static CRubricWindow& Second() { return *CRubrics::sShared.GetOwnedWindow(1); }

    std::unique_ptr<ScopedProgramPictures> fPictures;
};

// A window's picture with its title drawn above it, where the window manager would put it.
std::string SaveWindowPicture(juce::DocumentWindow& window, const std::string& name) {
    // The snapshot holds only the component, without the native title bar, so the picture is made
    // higher by that bar and the body drawn below it.
    const juce::Image body = window.createComponentSnapshot(window.getLocalBounds(), true);
    juce::Image image(juce::Image::ARGB, body.getWidth(), body.getHeight() + kJCTitleBarHeight,
                      true);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(225, 225, 225));
    g.setColour(juce::Colours::black);
    g.drawText(window.getName(), 0, 0, image.getWidth(), kJCTitleBarHeight,
               juce::Justification::centred);
    g.drawImageAt(body, 0, kJCTitleBarHeight);
    return SaveScreenshot(image, name);
}

TEST_F(RubricWindows, ShowHideHoldAndRestoreFollowTheRubricsNumbers) {
    // One row of the table: an action and the state expected right after it. The rows run in order
    // on the same windows, so each starts from what the one before left, and moving or removing
    // one changes what follows.
    struct Step {
        const char* what;
        std::function<void()> act;
        // A rubric counts as visible only while its window is shown and it is the current one
        // there. So at most one of the last three is true, and none when the second window is
        // hidden.
        bool player, inspector, navigation, libraries;
        bool firstVisible, secondVisible;
        // The title outlives hiding: a hidden second window keeps the name of the rubric it showed
        // last.
        const char* secondTitle;
    };
    CRubrics& r = CRubrics::sShared;
    const Step steps[] = {
        {"after the start", [] {}, true, false, false, true, true, true, "Libraries (F5)"},
        {"toggling the inspector switches the second window to it",
         [&] { r.ToggleVisible(kInspector); }, true, true, false, false, true, true,
         "Inspector (F3)"},
        {"toggling it again hides the second window", [&] { r.ToggleVisible(kInspector); }, true,
         false, false, false, true, false, "Inspector (F3)"},
        {"showing the libraries", [&] { r.SetVisible(kLibraries, true); }, true, false, false,
         true, true, true, "Libraries (F5)"},
        {"hiding the navigation hides the whole second window",
         [&] { r.SetVisible(kNavigation, false); }, true, false, false, false, true, false,
         "Libraries (F5)"},
        {"the libraries again", [&] { r.SetVisible(kLibraries, true); }, true, false, false, true,
         true, true, "Libraries (F5)"},
        {"number 0 and an unknown number change nothing",
         [&] {
             // Both directions are tried, since hiding a rubric hides its whole window and an
             // unknown number must not do so.
             r.SetVisible(0, true);
             r.SetVisible(9999, true);
             r.SetVisible(0, false);
             r.SetVisible(9999, false);
         },
         true, false, false, true, true, true, "Libraries (F5)"},
        {"a first hold hides both", [&] { EXPECT_EQ(r.HoldVisibility(), 1); }, false, false,
         false, false, false, false, "Libraries (F5)"},
        {"a second hold", [&] { EXPECT_EQ(r.HoldVisibility(), 2); }, false, false, false, false,
         false, false, "Libraries (F5)"},
        {"showing and toggling during the hold change nothing",
         [&] {
             // Requests made during a hold are dropped, not kept for later: the last restore
             // brings back the player and the libraries, not the inspector asked for here.
             r.SetVisible(kInspector, true);
             r.ToggleVisible(kPlayer);
             r.ToggleVisible(kNavigation);
         },
         false, false, false, false, false, false, "Libraries (F5)"},
        {"one restore of two keeps them hidden", [&] { r.RestoreVisibility(); }, false, false,
         false, false, false, false, "Libraries (F5)"},
        {"the last restore shows them as they were", [&] { r.RestoreVisibility(); }, true, false,
         false, true, true, true, "Libraries (F5)"},
        {"a third restore does nothing", [&] { r.RestoreVisibility(); }, true, false, false, true,
         true, true, "Libraries (F5)"},
        {"the close button hides the second window", [] { Second().closeButtonPressed(); },
         true, false, false, false, true, false, "Libraries (F5)"},
        {"a window closed before a hold stays closed after the restore",
         [&] {
             // The pair restores the state found at the hold. The second window was closed then,
             // so it is not opened.
             r.HoldVisibility();
             r.RestoreVisibility();
         },
         true, false, false, false, true, false, "Libraries (F5)"},
        {"its command shows it again", [&] { r.ToggleVisible(kLibraries); }, true, false, false,
         true, true, true, "Libraries (F5)"},
        {"the player's command hides the first window", [&] { r.ToggleVisible(kPlayer); }, false,
         false, false, true, false, true, "Libraries (F5)"},
    };
    for (const Step& step : steps) {
        // Adds the step's description to a failure, which otherwise would only name the line in
        // this loop.
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(r.IsVisible(kPlayer), step.player);
        EXPECT_EQ(r.IsVisible(kInspector), step.inspector);
        EXPECT_EQ(r.IsVisible(kNavigation), step.navigation);
        EXPECT_EQ(r.IsVisible(kLibraries), step.libraries);
        EXPECT_EQ(First().isVisible(), step.firstVisible);
        EXPECT_EQ(Second().isVisible(), step.secondVisible);
        EXPECT_EQ(Second().getName(), juce::String(step.secondTitle));
        EXPECT_EQ(First().getName(), juce::String("Player (F2)"));
        // The window shows its current rubric only.
        const CRubricBase* current = Second().GetCurrentRubric();
        ASSERT_NE(current, nullptr);
        for (int i = 0; i < Second().GetRubricCount(); ++i) {
            // In JUCE isVisible is the component's own flag, whatever its parents do. The current
            // rubric therefore keeps it even in the steps where the window is hidden.
            EXPECT_EQ(Second().GetRubric(i)->isVisible(), Second().GetRubric(i) == current);
        }
    }
}

// A click on a tab of the second window, as the window system hands it over, shows that rubric
// and marks its tab alone as the current one.
TEST_F(RubricWindows, ATabClickShowsItsRubric) {
    // The loop below starts from the libraries and ends with them, so each of its three clicks has
    // to change the current tab.
    CRubrics::sShared.SetVisible(kLibraries, true);
    // The window system needs its messages handled before the window is really on the display.
    PumpMessages(50);
    ASSERT_TRUE(Second().isShowing());
    for (const int number : {kInspector, kNavigation, kLibraries}) {
        unsigned int index = 0;
        ASSERT_TRUE(Second().FindRubricIndexByCmdID(number, &index));
        juce::Button* tab = Second().GetRubricTab(static_cast<int>(index));
        ASSERT_NE(tab, nullptr);
        juce::ComponentPeer* peer = Second().getPeer();
        ASSERT_NE(peer, nullptr);
        // The centre goes from the tab to the screen and from there to the window's peer, which
        // expects its own coordinates.
        const juce::Point<float> at = peer->globalToLocal(
            tab->localPointToGlobal(tab->getLocalBounds().getCentre()).toFloat());
        // The stamps are spread by the rubric's number, so clicks sent shortly after one another
        // do not look like a double click.
        const juce::int64 time = juce::Time::currentTimeMillis() + 1000 * number;
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                               juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                               juce::MouseInputSource::defaultPressure, 0.0f, time);
        // The same place with no button held is the release; with the press 20 ms earlier it makes
        // the click.
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                               juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f,
                               time + 20);
        PumpMessages(20);
        EXPECT_TRUE(CRubrics::sShared.IsVisible(number)) << number;
        EXPECT_EQ(Second().GetCurrentRubric()->GetNumber(), number);
        EXPECT_EQ(Second().getName(), Second().GetCurrentRubric()->GetTitle());
        for (int i = 0; i < Second().GetRubricCount(); ++i) {
            // Compared for each tab, so the check also fails when the tab left behind stays
            // marked.
            EXPECT_EQ(Second().GetRubricTab(i)->getToggleState(), i == static_cast<int>(index))
                << number << " " << i;
        }
    }
}

TEST_F(RubricWindows, TheWindowsHoldTheirRubricsInOrderAndInitializeOnlyOnce) {
    EXPECT_EQ(First().GetRubricCount(), 1);
    EXPECT_NE(dynamic_cast<CRubricPlayer*>(First().GetRubric(0)), nullptr);
    ASSERT_EQ(Second().GetRubricCount(), 3);
    const std::pair<int, const char*> expected[] = {
        {kInspector, "Inspector (F3)"}, {kNavigation, "Navigation (F4)"},
        {kLibraries, "Libraries (F5)"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Second().GetRubric(i)->GetNumber(), expected[i].first);
        EXPECT_EQ(Second().GetRubric(i)->GetTitle(), juce::String(expected[i].second));
        // A start value that no rubric has: if the search found the rubric but did not write the
        // index, 99 would remain.
        unsigned int index = 99;
        EXPECT_TRUE(Second().FindRubricIndexByCmdID(expected[i].first, &index));
        EXPECT_EQ(index, static_cast<unsigned int>(i));
        EXPECT_EQ(CRubrics::sShared.FindRubric(expected[i].first), Second().GetRubric(i));
    }
    // The index pointer may be null when only the answer matters. The player's number is known,
    // but it belongs to the other window.
    EXPECT_FALSE(Second().FindRubricIndexByCmdID(0, nullptr));
    EXPECT_FALSE(Second().FindRubricIndexByCmdID(kPlayer, nullptr));
    EXPECT_TRUE(First().isAlwaysOnTop());
    EXPECT_FALSE(First().isResizable());
    EXPECT_TRUE(Second().isResizable());

    // A second call must not build a second pair; the counts stay at 2 both for the owned and for
    // the registered windows.
    CRubrics::sShared.Initialize();
    EXPECT_EQ(CRubrics::sShared.GetOwnedWindowCount(), 2);
    EXPECT_EQ(CRubrics::sShared.GetRubricWindowCount(), 2);
}

TEST_F(RubricWindows, BothWindowsStandAtTheRightEdgeAtTheirSizes) {
    // The expected places are computed from the screen's work area and the margins, so the test
    // does not depend on the display's size.
    const juce::Rectangle<int> work = JCWindowOnScreen::GetParentScreenBounds(&First());
    const int mx = JCWindowOnScreen::sCurrWindowMarginX;
    const int my = JCWindowOnScreen::sCurrWindowMarginY;
    // The native title bar stands above the content, inside the margins.
    const juce::Rectangle<int> first =
        First().getContentComponentBorder().subtractedFrom(First().getBounds());
    EXPECT_EQ(first.getWidth(), kCRubricGlobalWidth);
    EXPECT_EQ(first.getHeight(), kCRubricPlayerHeight);
    EXPECT_EQ(first.getRight(), work.getRight() - mx);
    // The bar takes its height between the margin and the content, so the content starts that much
    // lower.
    EXPECT_EQ(first.getY(), work.getY() + my + kJCTitleBarHeight);

    const juce::Rectangle<int> second =
        Second().getContentComponentBorder().subtractedFrom(Second().getBounds());
    EXPECT_EQ(second.getWidth(), kCRubricGlobalWidth);
    // The height follows the screen: a work area 1080 high gives 840. The window is placed from
    // the bottom edge, which leaves the room above it for the player.
    EXPECT_EQ(second.getHeight(), work.getHeight() - 240);
    EXPECT_EQ(second.getRight(), work.getRight() - mx);
    EXPECT_EQ(second.getBottom(), work.getBottom() - my);
    // The two do not overlap, title bar included.
    EXPECT_GE(second.getY() - kJCTitleBarHeight, first.getBottom());

    const juce::ComponentBoundsConstrainer* limits = Second().getConstrainer();
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits->getMinimumWidth(), 252);
    // Equal limits fix the width, so the window can be resized in height only, from 300 to 8192.
    EXPECT_EQ(limits->getMaximumWidth(), 252);
    EXPECT_EQ(limits->getMinimumHeight(), 300);
    EXPECT_EQ(limits->getMaximumHeight(), 8192);

    // A single rubric covers its window's content; the rubrics of the second window cover it
    // below their row of tabs, also after a resize, and each tab names its rubric.
    EXPECT_EQ(First().GetRubric(0)->getBounds(), First().GetRubricsContent().getLocalBounds());
    // A window with a single rubric has no row of tabs, and asking for one gives null.
    EXPECT_EQ(First().GetRubricTab(0), nullptr);
    // The rubrics must follow the new height at once: the checks come without any messages handled
    // in between.
    Second().setSize(kCRubricGlobalWidth, 400);
    for (int i = 0; i < Second().GetRubricCount(); ++i) {
        EXPECT_EQ(Second().GetRubric(i)->getY(), CRubricWindow::kTabRowHeight) << i;
        EXPECT_EQ(Second().GetRubric(i)->getHeight(), 400 - CRubricWindow::kTabRowHeight) << i;
        EXPECT_EQ(Second().GetRubric(i)->getWidth(), kCRubricGlobalWidth) << i;
        const juce::Button* tab = Second().GetRubricTab(i);
        ASSERT_NE(tab, nullptr) << i;
        EXPECT_EQ(tab->getButtonText(), Second().GetRubric(i)->GetTitle()) << i;
        EXPECT_TRUE(tab->isShowing()) << i;
        // The tab ends inside the row and so does not cover the rubric that starts right below it.
        EXPECT_LE(tab->getBottom(), CRubricWindow::kTabRowHeight) << i;
    }

    // Lets pending layout and painting run before the pictures are taken.
    PumpMessages(50);
    const std::string firstFile = SaveWindowPicture(First(), "rubric_window_player");
    const std::string secondFile = SaveWindowPicture(Second(), "rubric_window_second");
    EXPECT_TRUE(fs::is_regular_file(firstFile));
    EXPECT_TRUE(fs::is_regular_file(secondFile));
}

// A rubric that counts its idle calls.
class CountingRubric : public CRubricBase {
public:
    // The counter belongs to the test, which declares it before the window so that it outlives the
    // rubric writing to it.
    CountingRubric(const juce::String& title, int number, int* calls)
        : CRubricBase(title, number), fCalls(calls) {}
    void idlingCallbackSub() override { ++*fCalls; }

private:
    int* fCalls;
};

TEST_F(RubricWindows, IdleCallsReachOnlyTheCurrentRubricOfAShowingWindow) {
    int a = 0;
    int b = 0;
    CRubricWindow window(true);
    window.setBounds(100, 100, kCRubricGlobalWidth, 300);
    // An empty window asks for no idle calls; they start when its first rubric is added and shown.
    EXPECT_FALSE(window.isIdlingRegistered());
    window.AddRubricOwned(new CountingRubric("A", 9001, &a));
    window.AddRubricOwned(new CountingRubric("B", 9002, &b));
    // The first rubric became current and the window showed, with the idle calls.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.getName(), juce::String("A"));
    EXPECT_TRUE(window.isIdlingRegistered());

    // The passes are made by hand and no messages are handled in between, so the counts can be
    // exact.
    for (int pass = 0; pass < 3; ++pass) JCIdlingCenter::sShared.doGlobalIdling();
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 0);

    // Adding B left A current. Only this request switches, after which A's count stays at 3 while
    // B gets the two passes.
    window.SetRubricVisible(9002, true);
    EXPECT_EQ(window.getName(), juce::String("B"));
    for (int pass = 0; pass < 2; ++pass) JCIdlingCenter::sShared.doGlobalIdling();
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 2);

    // Hidden: one last call lets the current rubric see that it is no longer shown, then none.
    window.SetRubricVisible(9001, false);
    // Rubric 9001 was not the current one, yet hiding it hides the whole window, as a window is
    // shown or hidden together with its rubrics.
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.isIdlingRegistered());
    // From 2 to 3 without a pass of the idling centre: the window makes the last call itself while
    // hiding. The pass below then reaches nobody.
    EXPECT_EQ(b, 3);
    JCIdlingCenter::sShared.doGlobalIdling();
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 3);

    // A hold hides it too; the restore brings the calls back.
    window.SetRubricVisible(9002, true);
    window.HoldVisibility();
    // Showing B again made no call of its own; the hold's parting call raises 3 to 4.
    EXPECT_EQ(b, 4);
    JCIdlingCenter::sShared.doGlobalIdling();
    EXPECT_EQ(b, 4);
    // The restore only registers the window again. The count reaches 5 with the pass after it.
    window.RestoreVisibility();
    JCIdlingCenter::sShared.doGlobalIdling();
    EXPECT_EQ(b, 5);
    EXPECT_EQ(a, 3);
}

TEST_F(RubricWindows, AfterTerminateEveryRequestIsHarmless) {
    // The fixture's TearDown calls Terminate once more, so the test builds the windows again at
    // its end.
    CRubrics::sShared.Terminate();
    EXPECT_EQ(CRubrics::sShared.GetOwnedWindowCount(), 0);
    EXPECT_EQ(CRubrics::sShared.GetRubricWindowCount(), 0);
    EXPECT_EQ(CRubrics::sShared.FindRubric(kPlayer), nullptr);
    // What a Library window does as the documents close later in the shut-down.
    CRubrics::sShared.NotifyRefreshPlayer();
    CRubrics::sShared.NotifyRefreshInspector();
    CRubrics::sShared.NotifyRefreshLibraries();
    CRubrics::sShared.NotifyDropFollowed(nullptr, true);
    // With no rubric to ask, the answer is the null selection and not one left from a deleted
    // window.
    EXPECT_EQ(CRubrics::sShared.GetCurrentShapeModel().TreeSelID(), kZKNullTreeSel.TreeSelID());
    EXPECT_FALSE(CRubrics::sShared.IsVisible(kPlayer));
    // There is no rubric to turn on, so the toggle leaves the player not visible.
    CRubrics::sShared.ToggleVisible(kPlayer);
    EXPECT_FALSE(CRubrics::sShared.IsVisible(kPlayer));
    // A window still registered for idle calls after its deletion would be called here.
    JCIdlingCenter::sShared.doGlobalIdling();
    // A second start builds them again.
    CRubrics::sShared.Initialize();
    EXPECT_EQ(CRubrics::sShared.GetOwnedWindowCount(), 2);
    EXPECT_TRUE(CRubrics::sShared.IsVisible(kPlayer));
}

TEST(RubricsBeforeInitialize, TheShapeModelIsTheNullSelection) {
    // An object of its own, not the shared one, so it is certain that Initialize never ran on it.
    CRubrics rubrics;
    EXPECT_EQ(rubrics.GetCurrentShapeModel().TreeSelID(), kZKNullTreeSel.TreeSelID());
    EXPECT_EQ(rubrics.FindRubric(kPlayer), nullptr);
    // Terminate without an Initialize before it must find nothing to delete and leave the count at
    // 0.
    rubrics.Terminate();
    EXPECT_EQ(rubrics.GetOwnedWindowCount(), 0);
}

}  // namespace
