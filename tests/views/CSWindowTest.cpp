// The score window over a Score: its layout in the four full-screen modes, the boxes' grid, the
// toolbar and the info bar, the options and selections kept in the document's preferences, the
// play keys, the idle following of playback, the stored box settings and the properties applied.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "app/CAppResources.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/documents/WKDocument.h"
#include "engine/prefs/WKDocPrefs.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "sound/settings/WKSoundSettings.h"
#include "tests/engine/CommandScore.h"
#include "tests/views/ViewsTestSupport.h"
#include "views/score/CSInfoBar.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSToolBar.h"
#include "views/score/CSWindBox.h"
#include "views/score/CSWindow.h"

namespace {

using Rect = juce::Rectangle<int>;

// Adds the "Btm" prefix and the ".png" ending to the name and looks in the folder fixed when the
// tests are built, so Foo is read from BtmFoo.png. A file that cannot be read or decoded gives a
// null image, not an error.
juce::Image LoadPicture(const char* name) {
    const juce::File file =
        juce::File(ZONOSCRIBE_PICTURES_DIR).getChildFile("Btm" + juce::String(name) + ".png");
    return juce::ImageFileFormat::loadFrom(file);
}

// The fixture owns the window, and the frame when there is one, over the score made by
// CommandScore. A case calls Make first, which may be repeated and replaces the previous window,
// then drives the window and reads its parts. References to a window or to its boxes end with the
// next Make, or when the window is reset.
class ScoreWindow : public CommandScore {
protected:
    // The pictures are global images shared by the cases, so they are loaded once for the suite
    // and not before each case.
    static void SetUpTestSuite() {
// C_APP_JUCE_IMAGES applies the macro to each picture name: the same word gives the variable
// through ## and the file through #, so the two cannot drift apart.
#define LOAD_PICTURE(name) kJCImage_##name = LoadPicture(#name);
        C_APP_JUCE_IMAGES(LOAD_PICTURE)
#undef LOAD_PICTURE
    }
    static void TearDownTestSuite() {
// Assigning a null image releases the pixels while JUCE is still running, instead of leaving that
// to the destruction of globals at exit.
#define DROP_PICTURE(name) kJCImage_##name = juce::Image();
        C_APP_JUCE_IMAGES(DROP_PICTURE)
#undef DROP_PICTURE
    }
    void SetUp() override {
        // Comes first, because it provides the score whose preferences are set next.
        CommandScore::SetUp();
        // The options as a new document has them, whatever the application's defaults say.
        score->Prefs().Gui_SelectOnAllLayers = true;
        score->Prefs().Gui_MagnetismEnabled = true;
    }
    void TearDown() override {
        // The order matters: the frame refers to the window without owning it, so it lets go
        // first; then the window goes while the score it shows still exists, and the base class
        // ends last.
        if (frame != nullptr) frame->clearContentComponent();
        window.reset();
        frame.reset();
        CommandScore::TearDown();
    }

    // A window of w × h with one box per ratio and synchronised panels as given; on screen in a
    // document window when asked, its renderers drawn once.
    CSWindow& Make(int w, int h, const std::vector<double>& ratios = {1.0}, bool sync = false,
                   bool onScreen = false) {
        // The same order as in TearDown, since Make can be called again in one case. On the first
        // call both pointers are null and the resets do nothing.
        if (frame != nullptr) frame->clearContentComponent();
        window.reset();
        frame.reset();
        // Written before the window is built, so that its first layout already follows it.
        score->Prefs().Gui_SynchronizeBoxes = sync;
        window = std::make_unique<CSWindow>(score, nullptr);
        if (onScreen) {
            // No title bar buttons are asked for, and the true puts the frame on the desktop
            // straight away.
            frame = std::make_unique<juce::DocumentWindow>("score", juce::Colours::lightgrey, 0,
                                                           true);
            // The window learns of its frame before its settings and its size are applied.
            window->SetDocumentWindow(frame.get());
        }
        window->ApplyUserSettingsToWindow(BoxSettings(ratios));
        window->setSize(w, h);
        window->ResizeWindowContent();
        if (onScreen) {
            // The fixture keeps the ownership of the window; the true makes the frame take its
            // size from the window, not the reverse.
            frame->setContentNonOwned(window.get(), true);
            frame->setTopLeftPosition(10, 10);
            frame->setVisible(true);
            // Lets the message loop run, so that the frame is shown and painted before the case
            // looks at it.
            PumpMessages(150);
        }
        return *window;
    }
    // Every renderer drawn, nothing left to refresh (the display may be slow: a few rounds).
    bool Settle() {
        // Each round asks every renderer to refresh and then looks at what is left. The message
        // loop runs only between rounds that left something, and after 30 of them the answer is
        // false, so callers must test it.
        for (int round = 0; round < 30; ++round) {
            bool pending = false;
            for (int i = 0; i < window->GetWindBoxCount(); ++i) {
                for (CBRenderer* r : window->GetWindBox(i)->GetRenderers()) {
                    // Refreshing comes before reading the state: a renderer that finishes here no
                    // longer counts as pending.
                    r->RefreshIfNeeded();
                    pending = pending || r->GetRefreshState() != kCBRendStateNone;
                }
            }
            if (!pending) return true;
            PumpMessages(50);
        }
        return false;
    }
    // The pointer is followed unchecked, so the index must be that of a box the window has.
    CSWindBox& Box(int index) { return *window->GetScoreWindBox(static_cast<unsigned int>(index)); }

    std::unique_ptr<juce::DocumentWindow> frame;
    std::unique_ptr<CSWindow> window;
};

// ------------------------------------------------------------------------------------------------
// Window layout.

TEST_F(ScoreWindow, StacksTheBoxesBetweenTheBarsInEveryModeAndCount) {
    struct Case {
        const char* name;
        int w, h;
        unsigned int mode;
        // The share of the stacked height given to each box, from top to bottom; their count is
        // the number of boxes.
        std::vector<double> ratios;
        bool sync;
        // In the window's coordinates, one for each ratio.
        std::vector<Rect> boxes;
        Rect toolBar;  // empty: hidden
        Rect infoBar;  // empty: hidden
    };
    // Neighbours overlap by one pixel: the toolbar covers y 0 to 43 and the first box starts at
    // 43. With one box, 43 + 533 = 576 and the info bar starts at 575. Synchronised, the last box
    // is 15 higher: 259 + 15 = 274, or 98 + 15 = 113 for nine. Nine boxes of 52 need 468 pixels,
    // so their stack ends at 511, past the bottom of a window 400 high.
    const std::vector<Case> cases = {
        {"small window lays out as 200 x 160", 150, 100, 0, {1.0}, false,
         {{0, 43, 200, 93}}, {0, 0, 200, 44}, {0, 135, 182, 26}},
        {"one box, synchronised", 800, 600, 0, {1.0}, true,
         {{0, 43, 800, 533}}, {0, 0, 800, 44}, {0, 575, 782, 26}},
        {"two halves, synchronised: the last gets the extra", 800, 600, 0, {0.5, 0.5}, true,
         {{0, 43, 800, 259}, {0, 302, 800, 274}}, {0, 0, 800, 44}, {0, 575, 782, 26}},
        {"two halves, not synchronised", 800, 600, 0, {0.5, 0.5}, false,
         {{0, 43, 800, 267}, {0, 310, 800, 267}}, {0, 0, 800, 44}, {0, 576, 782, 25}},
        {"mode 1 as mode 0", 800, 600, 1, {0.5, 0.5}, true,
         {{0, 43, 800, 259}, {0, 302, 800, 274}}, {0, 0, 800, 44}, {0, 575, 782, 26}},
        {"mode 2 as mode 0", 800, 600, 2, {1.0}, false,
         {{0, 43, 800, 533}}, {0, 0, 800, 44}, {0, 575, 782, 26}},
        {"mode 3: the boxes fill the window", 800, 600, 3, {0.5, 0.5}, true,
         {{0, 0, 800, 293}, {0, 293, 800, 308}}, {}, {}},
        {"nine boxes never below 52 pixels", 800, 400, 0,
         std::vector<double>(9, 1.0 / 9), false,
         {{0, 43, 800, 52}, {0, 95, 800, 52}, {0, 147, 800, 52}, {0, 199, 800, 52},
          {0, 251, 800, 52}, {0, 303, 800, 52}, {0, 355, 800, 52}, {0, 407, 800, 52},
          {0, 459, 800, 52}},
         {0, 0, 800, 44}, {0, 510, 782, 20}},
        {"nine boxes in mode 3, synchronised", 900, 900, 3, std::vector<double>(9, 1.0 / 9), true,
         {{0, 0, 900, 98}, {0, 98, 900, 98}, {0, 196, 900, 98}, {0, 294, 900, 98},
          {0, 392, 900, 98}, {0, 490, 900, 98}, {0, 588, 900, 98}, {0, 686, 900, 98},
          {0, 784, 900, 113}},
         {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSWindow& w = Make(c.w, c.h, c.ratios, c.sync);
        w.SetFullScreenMode(c.mode);
        // Stops the case on a wrong count, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(w.GetWindBoxCount(), static_cast<int>(c.boxes.size()));
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(w.GetWindBox(static_cast<int>(i))->getBounds(), c.boxes[i]);
        }
        // An empty rectangle in the table stands for a hidden bar, whose bounds are then not
        // compared.
        EXPECT_EQ(w.GetToolBar().isVisible(), !c.toolBar.isEmpty());
        EXPECT_EQ(w.GetInfoBar().isVisible(), !c.infoBar.isEmpty());
        if (!c.toolBar.isEmpty()) {
            EXPECT_EQ(w.GetToolBar().getBounds(), c.toolBar);
        }
        if (!c.infoBar.isEmpty()) {
            EXPECT_EQ(w.GetInfoBar().getBounds(), c.infoBar);
        }
        // Leaves full screen before the next window is made, so that the hold on the rubrics does
        // not last into the next case.
        w.SetFullScreenMode(0);
    }
}

// ------------------------------------------------------------------------------------------------
// Box grid.

TEST_F(ScoreWindow, LaysTheBoxOutOnItsGridInEachMode) {
    // Each case: the box's size, the mode, whether the box shows the navigation row; then the
    // bounds expected of its parts (x measured from the left or, negative, from the right edge).
    struct Case {
        int boxW, boxH;
        unsigned int mode;
    };
    for (const Case c : {Case{800, 400, 0}, Case{1000, 600, 0}, Case{800, 400, 2},
                         Case{1000, 600, 2}, Case{800, 400, 3}, Case{1000, 600, 3}}) {
        SCOPED_TRACE(testing::Message() << c.boxW << "x" << c.boxH << " mode " << c.mode);
        // The bars take 67 pixels from a single box, as in the table above where a window of 600
        // leaves 533. In mode 3 there are no bars and the box has the window's height.
        const int windowH = c.mode == 3 ? c.boxH : c.boxH + 67;
        Make(c.boxW, windowH);
        window->SetFullScreenMode(c.mode);
        CSWindBox& box = Box(0);
        // The expected bounds below are computed from the box's size, so the case stops if the
        // window height chosen above did not give it.
        ASSERT_EQ(box.getWidth(), c.boxW);
        ASSERT_EQ(box.getHeight(), c.boxH);
        const int W = c.boxW;
        const int H = c.boxH;
        // Modes 0 and 1 show the column at the left, modes 2 and 3 do not.
        const bool list = c.mode < 2;
        // The column's 18 pixel scrollbar and its 216 pixels of content; without the column the
        // view starts at 0.
        const int L = list ? 234 : 0;
        // The parts meet without gaps. For 800 x 400 in mode 0 the layer view is {234, 0, 530,
        // 364}, with the ruler at y 364 and the scrollbar at y 382. That scrollbar is 494 wide and
        // ends at 728, where the "go to" button starts. At the right the frequency scrollbar ends
        // at 346, followed by the two zoom buttons and the resizer at 346, 364 and 382.
        const struct {
            const char* name;
            juce::Component* part;
            Rect bounds;
        } parts[] = {
            {"layer view", box.GetRendLayer(), {L, 0, W - 36 - L, H - 36}},
            {"time ruler", &box.GetTimeRuler(), {L, H - 36, W - 36 - L, 18}},
            {"time scrollbar", &box.GetViewScrollbarX(), {L, H - 18, W - 72 - L, 18}},
            {"go to", &box.GetButton(CSBoxButton::kGoto), {W - 72, H - 18, 18, 18}},
            {"zoom out x", &box.GetButton(CSBoxButton::kZoomOutX), {W - 54, H - 18, 18, 18}},
            {"zoom in x", &box.GetButton(CSBoxButton::kZoomInX), {W - 36, H - 18, 18, 18}},
            {"corner", &box.GetCornerButton(), {W - 36, H - 36, 18, 18}},
            {"freq ruler", &box.GetFreqRuler(), {W - 36, 0, 18, H - 36}},
            {"freq scrollbar", &box.GetViewScrollbarY(), {W - 18, 0, 18, H - 54}},
            {"zoom in y", &box.GetButton(CSBoxButton::kZoomInY), {W - 18, H - 54, 18, 18}},
            {"zoom out y", &box.GetButton(CSBoxButton::kZoomOutY), {W - 18, H - 36, 18, 18}},
            {"resizer", &box.GetResizer(), {W - 18, H - 18, 18, 18}},
        };
        for (const auto& p : parts) {
            SCOPED_TRACE(p.name);
            EXPECT_TRUE(p.part->isVisible());
            EXPECT_EQ(p.part->getBounds(), p.bounds);
        }
        EXPECT_EQ(box.GetRendCtrl()->isVisible(), list);
        EXPECT_EQ(box.GetCtrlScrollbarY().isVisible(), list);
        EXPECT_EQ(box.GetSeparator().isVisible(), list);
        if (list) {
            EXPECT_EQ(box.GetCtrlScrollbarY().getBounds(), Rect(0, 0, 18, H - 18));
            EXPECT_EQ(box.GetRendCtrl()->getBounds(), Rect(18, 0, 216, H - 18));
            EXPECT_EQ(box.GetSeparator().getBounds(), Rect(0, H - 18, 234, 18));
        }
        // The only box is the last one: its separator has nothing below to move.
        EXPECT_FALSE(box.GetSeparator().isEnabled());
        window->SetFullScreenMode(0);
    }
}

// While the boxes are synchronised, only the last one has the row with the time scrollbar, "go to"
// and the zoom buttons. The box above it gains those 18 pixels: its view is H - 18 high instead of
// H - 36.
TEST_F(ScoreWindow, SynchronisedBoxesShareOneNavigationRowAtTheBottom) {
    Make(800, 667, {0.5, 0.5}, true);
    CSWindBox& upper = Box(0);
    CSWindBox& lower = Box(1);
    const int W = 800;
    const int H = upper.getHeight();
    // The upper box: no scrollbar row, the view and ruler one row lower.
    EXPECT_FALSE(upper.GetViewScrollbarX().isVisible());
    EXPECT_FALSE(upper.GetButton(CSBoxButton::kGoto).isVisible());
    EXPECT_FALSE(upper.GetButton(CSBoxButton::kZoomOutX).isVisible());
    EXPECT_FALSE(upper.GetButton(CSBoxButton::kZoomInX).isVisible());
    // 270 is the 234 of the column at the left plus the 36 of the ruler and scrollbar at the
    // right, which leaves 530 of 800.
    EXPECT_EQ(upper.GetRendLayer()->getBounds(), Rect(234, 0, W - 270, H - 18));
    EXPECT_EQ(upper.GetTimeRuler().getBounds(), Rect(234, H - 18, W - 270, 18));
    EXPECT_EQ(upper.GetCornerButton().getBounds(), Rect(W - 36, H - 18, 18, 18));
    EXPECT_EQ(upper.GetFreqRuler().getBounds(), Rect(W - 36, 0, 18, H - 18));
    EXPECT_TRUE(upper.GetSeparator().isEnabled());
    // The lower box keeps it.
    EXPECT_TRUE(lower.GetViewScrollbarX().isVisible());
    EXPECT_TRUE(lower.GetButton(CSBoxButton::kGoto).isVisible());
    EXPECT_FALSE(lower.GetSeparator().isEnabled());

    // Off, every box has its own row again.
    window->SetOptionSynchronizeBoxes(false);
    EXPECT_TRUE(upper.GetViewScrollbarX().isVisible());
    EXPECT_EQ(upper.GetRendLayer()->getHeight(), upper.getHeight() - 36);
}

TEST_F(ScoreWindow, PictureShowsTheBarsTheBoxAndTheBlackView) {
    CSWindow& w = Make(1000, 640, {0.5, 0.5}, false, true);
    w.GetInfoBar().DisplaySoundInfo("stereo-sine.wav  2 channels  0:02.000");
    w.GetInfoBar().DisplayCoordinates("0:01.250  440 Hz");
    const juce::Image picture = Snapshot(w);
    SaveScreenshot(picture, "score_window_two_boxes");
    // The picture is of the whole window, so the middle of a part is first converted from the
    // part's own coordinates to the window's.
    const auto centre = [&](juce::Component& part) {
        const juce::Point<int> at = w.getLocalPoint(&part, part.getLocalBounds().getCentre());
        return PixelAt(picture, at.x, at.y);
    };
    // The score's background is black by default, drawn opaque; the toolbar is light grey.
    const juce::Colour view = centre(*w.GetRendLayer(0u));
    EXPECT_EQ(view.getAlpha(), 255);
    // A limit, not an exact black, so that small differences in drawing do not matter.
    EXPECT_LT(view.getBrightness(), 0.2f) << view.toDisplayString(true);
    const juce::Colour bar = centre(w.GetToolBar());
    EXPECT_EQ(bar.getAlpha(), 255);
    EXPECT_GT(bar.getBrightness(), 0.6f) << bar.toDisplayString(true);
    // The blocked button is the one of the current tool, here the selection tool that a new window
    // starts with.
    EXPECT_TRUE(w.GetToolBar().GetCursors().GetButton(kCSToolModeSelect).isZuttonBlocked());
    w.SetFullScreenMode(2);
    PumpMessages(100);
    const juce::Image full = Snapshot(w);
    SaveScreenshot(full, "score_window_two_boxes_mode2");
    EXPECT_EQ(w.GetRendLayer(0u)->getX(), 0);
    // A point near the left edge of the view. In mode 0 the column lies there, so a black pixel
    // shows that the view was really drawn over the freed space.
    const juce::Point<int> at = w.getLocalPoint(w.GetRendLayer(0u), juce::Point<int>(10, 10));
    EXPECT_EQ(PixelAt(full, at.x, at.y).getAlpha(), 255);
    EXPECT_LT(PixelAt(full, at.x, at.y).getBrightness(), 0.2f);
    w.SetFullScreenMode(0);
}

// Alt replaces the zoom of one axis by a command that both axes share: 8249 and 8250 become 8248,
// and 8252 and 8253 become 8251. Synchronisation matters for "go to" alone, which then addresses
// the window instead of the box; alt does not change that button.
TEST(ScoreBoxButtons, ChooseTheirCommandAndTarget) {
    const struct {
        CSBoxButton button;
        bool alt;
        bool sync;
        CSBoxButtonAction action;
    } cases[] = {
        {CSBoxButton::kZoomOutX, false, false, {8249, false}},
        {CSBoxButton::kZoomOutX, true, false, {8248, false}},
        {CSBoxButton::kZoomOutY, false, true, {8250, false}},
        {CSBoxButton::kZoomOutY, true, true, {8248, false}},
        {CSBoxButton::kZoomInX, false, true, {8252, false}},
        {CSBoxButton::kZoomInX, true, false, {8251, false}},
        {CSBoxButton::kZoomInY, false, false, {8253, false}},
        {CSBoxButton::kZoomInY, true, true, {8251, false}},
        {CSBoxButton::kGoto, false, false, {8254, false}},
        {CSBoxButton::kGoto, true, false, {8254, false}},
        {CSBoxButton::kGoto, false, true, {8254, true}},
        {CSBoxButton::kGoto, true, true, {8254, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.button) << " alt " << c.alt
                                        << " sync " << c.sync);
        const CSBoxButtonAction action = CSWindBoxButtonAction(c.button, c.alt, c.sync);
        EXPECT_EQ(action.command, c.action.command);
        EXPECT_EQ(action.toWindow, c.action.toWindow);
    }
}

// ------------------------------------------------------------------------------------------------
// Toolbar and info bar.

TEST(ScoreToolBar, ShowsTheCommandButtonsThatFitTheArea) {
    using B = CSToolBarCommands;
    // The widths come in pairs one pixel apart, on both sides of a limit. The kAlignHorTop button
    // ends at 308 + 32 = 340 and shows from a width of 489, where the first rubric button starts
    // at 489 - 146 = 343. The buttons of an alignment group appear together, not one by one.
    const struct {
        int width;
        std::vector<B::Button> shown;  // besides the four rubric buttons
    } cases[] = {
        {186, {}},
        {187, {B::kProperties}},
        {274, {B::kProperties, B::kProcesses}},
        {275, {B::kProperties, B::kProcesses, B::kGroup}},
        {318, {B::kProperties, B::kProcesses, B::kGroup}},
        {319, {B::kProperties, B::kProcesses, B::kGroup, B::kUngroup}},
        {450, {B::kProperties, B::kProcesses, B::kGroup, B::kUngroup, B::kToFront, B::kToBack}},
        {451, {B::kProperties, B::kProcesses, B::kGroup, B::kUngroup, B::kToFront, B::kToBack,
               B::kAlignVerLeft, B::kAlignVerCenter, B::kAlignVerRight}},
        {488, {B::kProperties, B::kProcesses, B::kGroup, B::kUngroup, B::kToFront, B::kToBack,
               B::kAlignVerLeft, B::kAlignVerCenter, B::kAlignVerRight}},
        {489, {B::kProperties, B::kProcesses, B::kGroup, B::kUngroup, B::kToFront, B::kToBack,
               B::kAlignVerLeft, B::kAlignVerCenter, B::kAlignVerRight, B::kAlignHorTop,
               B::kAlignHorCenter, B::kAlignHorBottom}},
    };
    // Indexed by the button's enum value. These positions do not depend on the width: a button is
    // either at its place or hidden, without moving closer to the others. The rubric buttons are
    // measured from the right edge instead and are checked apart.
    const Rect fixed[B::kButtonCount] = {
        {6, 4, 32, 32},   {50, 4, 32, 32},  {94, 4, 32, 32},  {138, 4, 32, 32},
        {182, 4, 32, 32}, {226, 4, 32, 32}, {308, 25, 32, 9}, {308, 16, 32, 9},
        {308, 7, 32, 9},  {273, 4, 9, 32},  {282, 4, 9, 32},  {291, 4, 9, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const auto bounds = B::ComputeLayout(c.width, 40);
        for (unsigned int i = 0; i < B::kPlayer; ++i) {
            SCOPED_TRACE(i);
            const bool shown = std::find(c.shown.begin(), c.shown.end(), i) != c.shown.end();
            if (shown) {
                EXPECT_EQ(bounds[i], fixed[i]);
            } else {
                // A button that does not fit is moved to kHiddenY, so its y alone tells that it is
                // hidden.
                EXPECT_EQ(bounds[i].getY(), B::kHiddenY);
            }
        }
        EXPECT_EQ(bounds[B::kPlayer], Rect(c.width - 146, 4, 32, 32));
        EXPECT_EQ(bounds[B::kInspector], Rect(c.width - 112, 4, 32, 32));
        EXPECT_EQ(bounds[B::kNavigation], Rect(c.width - 78, 4, 32, 32));
        EXPECT_EQ(bounds[B::kLibraries], Rect(c.width - 44, 4, 32, 32));
    }
}

TEST_F(ScoreWindow, ToolBarPlacesItsToolsAndCommandArea) {
    CSWindow& w = Make(800, 600);
    CSToolBar& bar = w.GetToolBar();
    // The three parts fill the width in turn: 2 + 140 = 142, 142 + 2 = 144, and 144 + 656 = 800.
    EXPECT_EQ(bar.GetCursors().getBounds(), Rect(2, 2, 140, 40));
    EXPECT_EQ(bar.GetSeparator().getBounds(), Rect(142, 3, 2, 38));
    EXPECT_EQ(bar.GetCommands().getBounds(), Rect(144, 2, 656, 40));
    for (unsigned int i = 0; i < kCSToolModeCount; ++i) {
        // The step is 31 for a width of 32, so neighbouring buttons share one pixel column: they
        // start at 6, 37, 68 and 99.
        EXPECT_EQ(bar.GetCursors().GetButton(i).getBounds(),
                  Rect(6 + 31 * static_cast<int>(i), 6, 32, 28));
    }
    // The command area is 656 wide: every button shows, the rubrics at its right end.
    EXPECT_EQ(bar.GetCommands().GetButton(CSToolBarCommands::kAlignHorTop).getBounds(),
              Rect(308, 7, 32, 9));
    // Measured from the right end of the area: 656 - 44 = 612.
    EXPECT_EQ(bar.GetCommands().GetButton(CSToolBarCommands::kLibraries).getBounds(),
              Rect(612, 4, 32, 32));
}

// The bar stands alone here, without a window. Its left label has two uses: the sound information,
// or the number of processes while there is progress. Information that arrives during progress is
// kept and appears when the progress is hidden.
TEST(ScoreInfoBar, ShowsProgressOrTheSoundAndKeepsTheSoundForLater) {
    CSInfoBar bar(nullptr);
    bar.setBounds(0, 0, 782, 26);
    bar.DisplaySoundInfo("sine.wav 0:02.000");
    EXPECT_EQ(bar.GetInfoLabel().getText(), "sine.wav 0:02.000");
    EXPECT_FALSE(bar.GetProgressBar().isVisible());

    // The fraction becomes a whole percentage held within 0 to 100: 0.504 gives 50, 1.2 gives 100
    // and -0.3 gives 0. A value that is not finite gives 0, even plus infinity, which is not taken
    // as a full bar. A count of 0 leaves the text empty but still shows the bar.
    const struct {
        unsigned int count;
        double fraction;
        const char* text;
        double value;
    } cases[] = {
        {1, 0.504, "1 Process", 50},
        {3, 1.2, "3 Processes", 100},
        {2, -0.3, "2 Processes", 0},
        {0, 0.5, "", 50},
        {1, std::numeric_limits<double>::quiet_NaN(), "1 Process", 0},
        {2, -std::numeric_limits<double>::infinity(), "2 Processes", 0},
        {2, std::numeric_limits<double>::infinity(), "2 Processes", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.fraction);
        bar.SetProgressBarValue(c.count, c.fraction);
        EXPECT_TRUE(bar.IsProgressShown());
        EXPECT_TRUE(bar.GetProgressBar().isVisible());
        EXPECT_EQ(bar.GetInfoLabel().getText(), c.text);
        EXPECT_EQ(bar.GetProgressBar().getProgressValue(), c.value);
    }
    // Laid out on the 600 x 20 design stretched to 782 x 26, centred vertically.
    EXPECT_EQ(bar.GetProgressBar().getBounds(), Rect(8, 6, 206, 14));
    EXPECT_EQ(bar.GetInfoLabel().getBounds(), Rect(220, 6, 366, 14));
    EXPECT_EQ(bar.GetCoordinatesLabel().getBounds(), Rect(594, 6, 180, 14));

    // New sound information waits until the progress goes.
    bar.DisplaySoundInfo("other.wav 0:01.000");
    // The text of the last entry in the table, since the progress is still shown.
    EXPECT_EQ(bar.GetInfoLabel().getText(), "2 Processes");
    bar.HideProgressBar();
    EXPECT_FALSE(bar.GetProgressBar().isVisible());
    EXPECT_EQ(bar.GetInfoLabel().getText(), "other.wav 0:01.000");
    // Without the progress bar the label starts at the bar's x of 8 and keeps its own right edge:
    // 8 + 578 and 220 + 366 are both 586.
    EXPECT_EQ(bar.GetInfoLabel().getBounds(), Rect(8, 6, 578, 14));
}

// ------------------------------------------------------------------------------------------------
// Keys and commands.

TEST_F(ScoreWindow, TabRotatesTheToolsAndTheViewsFollow) {
    CSWindow& w = Make(800, 600);
    CSToolBarCursors& tools = w.GetToolBar().GetCursors();
    const juce::KeyPress tab(juce::KeyPress::tabKey);
    const juce::KeyPress shiftTab(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    // Gathers the index of each blocked button, so comparing with a list of one also shows that
    // the previous tool's button was released.
    const auto blocked = [&] {
        std::vector<unsigned int> out;
        for (unsigned int i = 0; i < kCSToolModeCount; ++i)
            if (tools.GetButton(i).isZuttonBlocked()) out.push_back(i);
        return out;
    };
    EXPECT_EQ(tools.GetToolMode(), kCSToolModeSelect);
    EXPECT_EQ(blocked(), std::vector<unsigned int>{0});
    EXPECT_TRUE(w.OnKeyPressed(shiftTab));
    EXPECT_EQ(tools.GetToolMode(), kCSToolModeCreate);
    EXPECT_EQ(blocked(), std::vector<unsigned int>{3});
    EXPECT_EQ(w.GetLayerViewTool(), kCSToolModeCreate);
    EXPECT_EQ(w.GetRendLayer(0u)->GetCursorMode(), CSRendLayer::CursorModeFor(kCSToolModeCreate, 0));
    EXPECT_TRUE(w.OnKeyPressed(tab));
    EXPECT_EQ(tools.GetToolMode(), kCSToolModeSelect);
    EXPECT_TRUE(w.OnKeyPressed(tab));
    EXPECT_TRUE(w.OnKeyPressed(tab));
    EXPECT_EQ(tools.GetToolMode(), kCSToolModeScroll);
    EXPECT_EQ(blocked(), std::vector<unsigned int>{2});
    EXPECT_EQ(w.GetRendLayer(0u)->GetCursorMode(), CSRendLayer::CursorModeFor(kCSToolModeScroll, 0));

    // Values above 3 are ignored; a click on a tool button chooses it.
    tools.SetToolMode(4);
    EXPECT_EQ(tools.GetToolMode(), kCSToolModeScroll);
    // Calls what a click on the button leads to, without a mouse event.
    tools.controllerChanged(&tools.GetButton(1));
    EXPECT_EQ(tools.GetToolMode(), kCSToolModeZoom);
    EXPECT_EQ(blocked(), std::vector<unsigned int>{1});
}

TEST_F(ScoreWindow, SpacePlaysAtTheKeysSpeedAndReturnGoesToTheSelection) {
    CSWindow& w = Make(800, 600);
    WKSoundPlayer* player = w.GetPlayer();
    ASSERT_NE(player, nullptr);
    // The window plays through the document's own player, not one of its own, so what the keys do
    // can be read on either.
    ASSERT_EQ(player, &score->AudioSource()->Player());
    // The settings are shared by the process and handed over as a whole, so a copy is changed and
    // set back. A top speed of 4 is above both speeds the keys use.
    WKSoundSettings::Player limits = WKSoundSettings::sShared.GetPlayer();
    limits.speedMax = 4.0;
    WKSoundSettings::sShared.SetPlayer(limits);
    const juce::KeyPress space(juce::KeyPress::spaceKey);
    const juce::KeyPress shiftSpace(juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0);

    EXPECT_TRUE(w.OnKeyPressed(space));
    EXPECT_TRUE(player->IsUserPlay());
    EXPECT_EQ(player->GetUserSpeed(), 1.0);
    EXPECT_TRUE(w.OnKeyPressed(space));
    EXPECT_FALSE(player->IsUserPlay());
    EXPECT_EQ(player->GetUserSpeed(), 1.0);
    EXPECT_TRUE(w.OnKeyPressed(shiftSpace));
    EXPECT_TRUE(player->IsUserPlay());
    EXPECT_EQ(player->GetUserSpeed(), 0.5);
    // Stopping leaves the speed as it was.
    EXPECT_TRUE(w.OnKeyPressed(space));
    EXPECT_FALSE(player->IsUserPlay());
    EXPECT_EQ(player->GetUserSpeed(), 0.5);

    EXPECT_TRUE(w.OnKeyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(player->GetUserTime(), player->GetTimeSelection().begin);
}

// The window holds the rubrics once for as long as it is in a mode other than 0. The counts below
// follow 0 to 3, back to 0, then 2 to 3, and last a window destroyed while still in mode 3.
TEST_F(ScoreWindow, FullScreenHidesTheBarsAndColumnsAndHoldsTheRubrics) {
    CSWindow& w = Make(800, 600, {0.5, 0.5}, false);
    // The hold count belongs to the process and the checks below use absolute numbers, so they
    // need it to start at 0.
    ASSERT_EQ(CRubrics::sShared.GetHoldCount(), 0);
    EXPECT_TRUE(w.DoMenuCommand(kWKCmdID_ZiewFSModeToggle));
    EXPECT_EQ(w.GetFullScreenMode(), 3u);
    EXPECT_FALSE(w.GetToolBar().isVisible());
    EXPECT_FALSE(w.GetInfoBar().isVisible());
    EXPECT_FALSE(w.GetRendCtrl(0u)->isVisible());
    EXPECT_FALSE(w.GetRendCtrl(1u)->isVisible());
    EXPECT_EQ(w.GetWindBox(0)->getY(), 0);
    EXPECT_EQ(w.GetRendLayer(0u)->getX(), 0);
    // The window holds the rubrics: one more hold makes two.
    EXPECT_EQ(CRubrics::sShared.HoldVisibility(), 2);
    CRubrics::sShared.RestoreVisibility();

    // Ticked as the current mode; from 3 the toggle goes back to 0.
    juce::ApplicationCommandInfo info(kWKCmdID_ZiewFSModeLayersOnly);
    EXPECT_TRUE(w.OnMenuUpdate(kWKCmdID_ZiewFSModeLayersOnly, info));
    EXPECT_TRUE((info.flags & juce::ApplicationCommandInfo::isTicked) != 0);
    EXPECT_TRUE(w.DoMenuCommand(kWKCmdID_ZiewFSModeToggle));
    EXPECT_EQ(w.GetFullScreenMode(), 0u);
    EXPECT_TRUE(w.GetToolBar().isVisible());
    EXPECT_TRUE(w.GetInfoBar().isVisible());
    EXPECT_TRUE(w.GetRendCtrl(0u)->isVisible());
    EXPECT_EQ(w.GetWindBox(0)->getY(), 43);
    EXPECT_EQ(CRubrics::sShared.GetHoldCount(), 0);

    // Mode 1 or 2 toggles to 3; moving between full-screen modes keeps one hold.
    EXPECT_TRUE(w.DoMenuCommand(kWKCmdID_ZiewFSModeLayersBars));
    EXPECT_EQ(w.GetFullScreenMode(), 2u);
    EXPECT_TRUE(w.GetToolBar().isVisible());
    EXPECT_FALSE(w.GetRendCtrl(0u)->isVisible());
    EXPECT_TRUE(w.DoMenuCommand(kWKCmdID_ZiewFSModeToggle));
    EXPECT_EQ(w.GetFullScreenMode(), 3u);
    EXPECT_EQ(CRubrics::sShared.GetHoldCount(), 1);
    // A mode outside 0 to 3 is ignored, not clamped or reset.
    w.SetFullScreenMode(7);
    EXPECT_EQ(w.GetFullScreenMode(), 3u);

    // A window closed in full screen gives its hold back.
    window.reset();
    // A result of 1 means that the count was 0 before this call, so the window's hold had gone.
    EXPECT_EQ(CRubrics::sShared.HoldVisibility(), 1);
    CRubrics::sShared.RestoreVisibility();
    EXPECT_EQ(CRubrics::sShared.GetHoldCount(), 0);
}

TEST_F(ScoreWindow, OffersItsCommandsAsTheSoundAndProcessesAllow) {
    CSWindow& w = Make(800, 600);
    // No sound yet: nothing to process or split; the sound may be attached.
    const struct {
        int id;
        bool offered;
    } cases[] = {
        {kWKCmdID_ViewWindBoxSplitAutomatic, false},
        {kWKCmdID_ZiewOptionSynchronizeBoxes, true},
        {kWKCmdID_ZiewOptionSelectOnAllLayers, true},
        {kWKCmdID_ZiewOptionMagnetismEnabled, true},
        {kWKCmdID_ZiewFSMode, true},
        {kWKCmdID_ZiewFSModeToggle, true},
        {kWKCmdID_ZiewFSModeDisabled, true},
        {kWKCmdID_ZiewFSModeLayersOnly, true},
        {kWKCmdID_ScoreStartProcesses, false},
        {kWKCmdID_ScoreStopProcesses, false},
        {kWKCmdID_ScoreAttachSoundFile, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(w.CanMenuCommand(c.id), c.offered);
    }
    // The toolbar's first idle pass enables its buttons as the commands are offered, and then
    // refreshes only on a change of processes or selection.
    CSToolBar& bar = w.GetToolBar();
    // The refresh is driven by the idle callback, which the case calls itself, so the number of
    // passes is exact.
    bar.idlingCallbackSub();
    EXPECT_EQ(bar.GetButtonsUpdateCount(), 1u);
    EXPECT_FALSE(bar.GetCommands().GetButton(CSToolBarCommands::kProcesses).isEnabled());
    EXPECT_TRUE(bar.GetCommands().GetButton(CSToolBarCommands::kPlayer).isEnabled());
    for (int i = 0; i < 5; ++i) bar.idlingCallbackSub();
    // Five more passes with nothing changed add no refresh, which keeps the idle work small.
    EXPECT_EQ(bar.GetButtonsUpdateCount(), 1u);
    // A new sound may change what the processes button offers: one more refresh.
    w.NotifySoundFileHasChanged(false);
    bar.idlingCallbackSub();
    // The second pass shows that the change is used up by the first: two passes, one refresh.
    bar.idlingCallbackSub();
    EXPECT_EQ(bar.GetButtonsUpdateCount(), 2u);
}

TEST_F(ScoreWindow, ContextualMenuListsTheOfferedCommandsAndTheTickedOptions) {
    CSWindow& w = Make(800, 600, {0.5, 0.5});
    w.SetOptionMagnetismEnabled(false);
    // The menu is built but not shown, so its items can be read without a modal loop.
    JCPopupMenu menu = w.BuildContextualMenu();
    const juce::PopupMenu::Item* sync = menu.findItemByID(kWKCmdID_ZiewOptionSynchronizeBoxes);
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->text, "Synchronized Panels");
    EXPECT_FALSE(sync->isTicked);  // the fixture's windows start without synchronised panels
    const juce::PopupMenu::Item* magnet = menu.findItemByID(kWKCmdID_ZiewOptionMagnetismEnabled);
    ASSERT_NE(magnet, nullptr);
    EXPECT_FALSE(magnet->isTicked);
    const juce::PopupMenu::Item* all = menu.findItemByID(kWKCmdID_ZiewOptionSelectOnAllLayers);
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(all->isTicked);
    // Two boxes: one may close; no sound: no automatic split.
    EXPECT_NE(menu.findItemByID(kWKCmdID_ViewWindBoxCloseCurrent), nullptr);
    // A command that is not offered is left out of the menu, not listed as disabled, so looking it
    // up gives null.
    EXPECT_EQ(menu.findItemByID(kWKCmdID_ViewWindBoxSplitAutomatic), nullptr);
    // Steps through the ids one by one, which relies on the full-screen commands having
    // consecutive values from the toggle to the last mode.
    for (int id = kWKCmdID_ZiewFSModeToggle; id <= kWKCmdID_ZiewFSModeLayersOnly; ++id) {
        EXPECT_NE(menu.findItemByID(id), nullptr) << id;
    }
}

// ------------------------------------------------------------------------------------------------
// Options and selections.

TEST_F(ScoreWindow, EachOptionCommandTogglesItsPreferenceOnce) {
    CSWindow& w = Make(800, 600, {0.5, 0.5}, true);
    WKDocPrefs& prefs = score->Prefs();
    const struct {
        int id;
        // A pointer to the member lets one loop read the preference that belongs to each command.
        bool WKDocPrefs::*field;
    } cases[] = {
        {kWKCmdID_ZiewOptionSynchronizeBoxes, &WKDocPrefs::Gui_SynchronizeBoxes},
        {kWKCmdID_ZiewOptionSelectOnAllLayers, &WKDocPrefs::Gui_SelectOnAllLayers},
        {kWKCmdID_ZiewOptionMagnetismEnabled, &WKDocPrefs::Gui_MagnetismEnabled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Cleared for each command, so that the level read below was raised by this one and not by
        // the one before it.
        score->SetModified(kWKModifiedNone);
        const bool before = prefs.*c.field;
        const auto stamp = prefs.ChangeStamp();
        EXPECT_TRUE(w.DoMenuCommand(c.id));
        EXPECT_EQ(prefs.*c.field, !before);
        // One write for one command, although the window has two boxes that show the option.
        EXPECT_EQ(prefs.ChangeStamp(), stamp + 1);
        EXPECT_EQ(score->ModifiedLevel(), kWKModifiedStrong);
        juce::ApplicationCommandInfo info(c.id);
        ASSERT_TRUE(w.OnMenuUpdate(c.id, info));
        EXPECT_EQ((info.flags & juce::ApplicationCommandInfo::isTicked) != 0, !before);
    }
    // Setting the value it has changes nothing.
    score->SetModified(kWKModifiedNone);
    const auto stamp = prefs.ChangeStamp();
    w.SetOptionMagnetismEnabled(prefs.Gui_MagnetismEnabled);
    w.SetOptionSynchronizeBoxes(prefs.Gui_SynchronizeBoxes);
    EXPECT_EQ(prefs.ChangeStamp(), stamp);
    EXPECT_EQ(score->ModifiedLevel(), kWKModifiedNone);
}

TEST_F(ScoreWindow, ANewTimeSelectionReachesEveryViewAndThePlayerOnce) {
    // With three boxes, a selection that reached just the first or the current one would be
    // noticed.
    CSWindow& w = Make(800, 600, {0.3, 0.3, 0.4});
    WKDocPrefs& prefs = score->Prefs();
    score->SetModified(kWKModifiedNone);
    // The checks count from here: + 1 for the time selection, still + 1 when it is set again, + 2
    // after the frequency selection.
    const auto stamp = prefs.ChangeStamp();
    const ZGInterval time{0.25, 0.75};
    w.SetTimeSelection(time);
    EXPECT_EQ(prefs.Gui_TimeSelection, time);
    EXPECT_EQ(prefs.ChangeStamp(), stamp + 1);
    EXPECT_EQ(score->ModifiedLevel(), kWKModifiedStrong);
    for (unsigned int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.GetRendLayer(i)->GetScale().GetRulerSelectionX(), time);
    }

    // The same selection again changes nothing in the document.
    score->SetModified(kWKModifiedNone);
    w.SetTimeSelection(time);
    EXPECT_EQ(prefs.ChangeStamp(), stamp + 1);
    EXPECT_EQ(score->ModifiedLevel(), kWKModifiedNone);

    const ZGInterval freq{200.0, 800.0};
    w.SetFreqSelection(freq);
    EXPECT_EQ(prefs.Gui_FreqSelection, freq);
    EXPECT_EQ(prefs.ChangeStamp(), stamp + 2);
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.GetRendLayer(i)->GetScale().GetRulerSelectionY(), freq) << i;
    }

    // A drag on a box's time ruler reaches the document and the other boxes while the button is
    // still held, not only at its release.
    JCRulebar& ruler = static_cast<CSWindBox*>(w.GetWindBox(0))->GetTimeRuler();
    // The view shows the empty Score's one map unit: the selection rounds to whole units.
    ASSERT_GT(ruler.getWidth(), 500);
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    DeliverMouse(ruler, kJCMouseDown, {20, 9}, left);
    DeliverMouse(ruler, kJCMouseDrag, {500, 9}, left);
    // Read before the button is released: a selection that was passed on at the release alone
    // would still equal the earlier one and fail below.
    const ZGInterval dragged = prefs.Gui_TimeSelection;
    EXPECT_LT(dragged.begin, dragged.end);
    EXPECT_NE(dragged, time);
    EXPECT_EQ(w.GetRendLayer(2)->GetScale().GetRulerSelectionX(), dragged);
    DeliverMouse(ruler, kJCMouseUp, {500, 9}, left);
    // The release keeps what the drag chose and neither clears nor rounds it again.
    EXPECT_EQ(prefs.Gui_TimeSelection, dragged);
}

// ------------------------------------------------------------------------------------------------
// Settings.

TEST_F(ScoreWindow, BoxesKeepTheirRatiosAndSeparatorPositionThroughTheSettings) {
    CSWindow& w = Make(800, 600, {0.25, 0.75});
    ZKDictionary settings;
    w.GrabUserSettingsFromWindow(&settings);
    const ZKValueArray* boxes = settings.GetValue("Boxes").GetasZKValueArray();
    ASSERT_NE(boxes, nullptr);
    ASSERT_EQ(boxes->size(), 2u);
    for (const ZKValue& value : *boxes) {
        // The getter gives null for a value of another type, so the pointer is checked before it
        // is used.
        const ZKDictionary* box = value.GetasZKDictionary();
        ASSERT_NE(box, nullptr);
        long long sepPos = 0;
        EXPECT_TRUE(box->GetValue("SepPos").GetasInteger(&sepPos, true));
        // 220 is also the position a box takes when none is stored, so a fresh window writes out
        // that default.
        EXPECT_EQ(sepPos, 220);
    }

    // Read back: the stored position, or 220 when missing or not an integer.
    const struct {
        const char* name;
        ZKValue value;  // empty: missing
        int expected;
    } cases[] = {
        {"integer", ZKValueSetasSInt(300), 300},
        {"missing", ZKValue(), 220},
        {"text", ZKValueSetasZKString("300"), 220},
        {"float", ZKValueSetasFloat64(300.0), 220},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZKDictionary box;
        box.SetValue("Ratio", ZKValueSetasFloat64(1.0));
        // A value of type 0 is an empty one. The key is then left out altogether, which is what
        // the "missing" entry tests.
        if (c.value.Type() != 0) box.SetValue("SepPos", c.value);
        ZKValueArray list;
        list.push_back(ZKValueSetasZKDictionary(box));
        ZKDictionary stored;
        stored.SetValue("Boxes", ZKValueSetasZKValueArray(list));
        // Destroyed first on purpose: the assignment below builds the new window before it drops
        // the old one, and two windows would share the score for a moment.
        window.reset();
        window = std::make_unique<CSWindow>(score, nullptr);
        window->ApplyUserSettingsToWindow(stored);
        EXPECT_EQ(Box(0).GetSepPos(), c.expected);
    }
}

// ------------------------------------------------------------------------------------------------
// Properties.

TEST_F(ScoreWindow, AppliesAnEditedCopyOfThePreferences) {
    CSWindow& w = Make(800, 600, {0.5, 0.5}, false, true);
    score->SetModified(kWKModifiedNone);
    // A full copy, because the document's own preferences are changed below and the old state is
    // needed as one side of the comparison.
    const WKDocPrefs before = score->Prefs();
    // An unchanged copy leaves the document as it was.
    EXPECT_FALSE(w.ApplyEditedDocPrefs(before, before));
    EXPECT_FALSE(score->IsModified());

    // An edited comment: level 2, every renderer redrawn.
    ASSERT_TRUE(Settle());
    WKDocPrefs edited = before;
    // Assigned directly and not through a setter, so the copy keeps the old stamp. The higher
    // stamp found in the document below comes from applying the copy.
    edited.Comment_Text = "A new comment";
    EXPECT_TRUE(w.ApplyEditedDocPrefs(before, edited));
    EXPECT_EQ(score->ModifiedLevel(), kWKModifiedStrong);
    EXPECT_EQ(score->Prefs().Comment_Text, ZKString("A new comment"));
    EXPECT_GT(score->Prefs().ChangeStamp(), before.ChangeStamp());
    for (int i = 0; i < w.GetWindBoxCount(); ++i) {
        for (CBRenderer* r : w.GetWindBox(i)->GetRenderers()) {
            // Read with no message loop in between, since a refresh that ran first would clear the
            // state.
            EXPECT_EQ(r->GetRefreshState(), kCBRendStateAllBuffers);
        }
    }
}

// ------------------------------------------------------------------------------------------------
// Idle following of playback.

TEST_F(ScoreWindow, PlaybackMovesOnlyTheCursorsBetweenOneRedrawAtStartAndStop) {
    CSWindow& w = Make(800, 600, {0.5, 0.5}, false, true);
    WKSoundPlayer* player = w.GetPlayer();
    // A first tick before the counters are read, so that work left from opening the window is not
    // counted as the effect of playing.
    w.idlingCallbackSub();
    const unsigned int redraws = w.GetFullRedrawCount();
    const unsigned int cursors = w.GetCursorUpdateCount();

    player->SetUserPlay(true);
    w.idlingCallbackSub();
    EXPECT_EQ(w.GetFullRedrawCount(), redraws + 1);
    for (int i = 0; i < 10; ++i) w.idlingCallbackSub();
    EXPECT_EQ(w.GetFullRedrawCount(), redraws + 1);
    EXPECT_EQ(w.GetCursorUpdateCount(), cursors + 10);
    player->SetUserPlay(false);
    w.idlingCallbackSub();
    EXPECT_EQ(w.GetFullRedrawCount(), redraws + 2);
    w.idlingCallbackSub();
    EXPECT_EQ(w.GetFullRedrawCount(), redraws + 2);
    EXPECT_EQ(w.GetCursorUpdateCount(), cursors + 10);

    // A start or stop redraws the layer views, not the columns.
    ASSERT_TRUE(Settle());
    player->SetUserPlay(true);
    w.idlingCallbackSub();
    EXPECT_EQ(w.GetRendLayer(0u)->GetRefreshState(), kCBRendStateAllBuffers);
    EXPECT_EQ(w.GetRendLayer(1u)->GetRefreshState(), kCBRendStateAllBuffers);
    EXPECT_EQ(w.GetRendCtrl(0u)->GetRefreshState(), kCBRendStateNone);
    // Stops the player and lets the window see it, so that nothing is playing when the fixture
    // takes the window down.
    player->SetUserPlay(false);
    w.idlingCallbackSub();
}

}  // namespace
