// The placement helpers: the resizer's binding and the windows' places as pure arithmetic over
// chosen work areas, then real windows on the test display.
#include "widgets/windows/JCWindowPlacement.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "GuiTestSupport.h"

namespace {

using Rect = juce::Rectangle<int>;

// One placement by JCAutoResizer: the parent's rectangle in the design and now, the child's
// rectangle in the design, and the place it must get. The cases below fill the fields by position,
// so changing the order of the fields changes what their numbers mean.
struct BindCase {
    // Becomes part of the test's name through the lambda at the end of the instantiation.
    // GoogleTest accepts only letters, digits and underscores there, and each name once in a
    // suite.
    const char* name;
    Rect design;
    Rect current;
    // With 0 the design is in pixels. Another value is the size in pixels of one design cell: with
    // 18, a child of 1 × 1 comes out as 18 × 18.
    int scale;
    Rect child;
    // In these cases 0x01, 0x02, 0x04 and 0x08 hold the left, top, right and bottom edges, 0x30
    // centres both ways, 0x100 scales across and 0x700 scales uniformly.
    unsigned int flags;
    Rect expected;
};

class AutoResizerBind : public ::testing::TestWithParam<BindCase> {};

TEST_P(AutoResizerBind, PlacesTheChildFromItsDesign) {
    const BindCase& c = GetParam();
    const JCAutoResizer resizer(c.design, c.current, c.scale);
    EXPECT_EQ(resizer.Bind(c.child, c.flags), c.expected);
    // Each case also goes through the overload taking four numbers, so that the two cannot drift
    // apart.
    EXPECT_EQ(resizer.Bind(c.child.getX(), c.child.getY(), c.child.getWidth(),
                           c.child.getHeight(), c.flags),
              c.expected);
}

// An anchored edge follows the parent's growth: 620 × 420 to 700 × 500 is 80 each way, so a child
// at y 380 held at the bottom goes to 460, and one 622 wide held on both sides widens to 702.
// Centring moves by half, rounded down: 81 gives 40. Cells of 18 make the design 20 × 18 = 360
// wide, so in 400 column 16 lands on 288 + 40 = 328. The uniform scale is the smaller of 480 / 500
// and 320 / 400, so at 0.8 a place of 100 becomes 80.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoResizerBind,
    ::testing::Values(
        BindCase{"BottomAnchoredMovesDown", {0, 0, 620, 420}, {0, 0, 700, 500}, 0,
                 {16, 380, 144, 24}, 0x09, {16, 460, 144, 24}},
        BindCase{"AllEdgesStretch", {0, 0, 620, 420}, {0, 0, 700, 500}, 0, {-1, 4, 622, 417},
                 0x0F, {-1, 4, 702, 497}},
        BindCase{"RightAndBottomMove", {0, 0, 620, 420}, {0, 0, 700, 500}, 0, {400, 380, 96, 24},
                 0x0C, {480, 460, 96, 24}},
        BindCase{"LeftAndTopAloneKeep", {0, 0, 620, 420}, {0, 0, 700, 500}, 0, {400, 380, 96, 24},
                 0x03, {400, 380, 96, 24}},
        BindCase{"CentredMovesByHalf", {0, 0, 620, 420}, {0, 0, 701, 501}, 0, {300, 200, 20, 20},
                 0x30, {340, 240, 20, 20}},
        BindCase{"CellsOfEighteen", {0, 0, 20, 20}, {0, 0, 400, 360}, 18, {16, 19, 1, 1}, 0x0C,
                 {328, 342, 18, 18}},
        BindCase{"ScaledAcrossOnly", {0, 0, 100, 100}, {0, 0, 200, 100}, 0, {10, 20, 30, 40},
                 0x100, {20, 20, 60, 40}},
        BindCase{"ScalingPutsAnchorsAside", {0, 0, 100, 100}, {0, 0, 200, 300}, 0,
                 {10, 20, 30, 40}, 0x10F, {20, 20, 60, 40}},
        BindCase{"UniformIsOneAtTheDesignSize", {0, 0, 500, 400}, {0, 0, 500, 400}, 0,
                 {10, 20, 30, 40}, 0x700, {10, 20, 30, 40}},
        BindCase{"UniformTakesTheSmallerRatio", {0, 0, 500, 400}, {0, 0, 480, 320}, 0,
                 {100, 100, 50, 50}, 0x700, {80, 80, 40, 40}},
        BindCase{"ShrunkBelowNothingIsEmpty", {0, 0, 620, 420}, {0, 0, 100, 100}, 0,
                 {0, 0, 100, 100}, 0x0F, {0, 0, 0, 0}},
        BindCase{"FollowsTheCurrentOrigin", {0, 0, 620, 420}, {30, 40, 620, 420}, 0,
                 {16, 380, 144, 24}, 0x09, {46, 420, 144, 24}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutoResizer, SetBoundsGivesTheComponentItsPlaceAndIgnoresNull) {
    const JCAutoResizer resizer({0, 0, 620, 420}, {0, 0, 700, 500}, 0);
    juce::Component child;
    resizer.SetBounds(&child, {16, 380, 144, 24}, 0x09);
    EXPECT_EQ(child.getBounds(), Rect(16, 460, 144, 24));
    resizer.SetBounds(&child, 400, 380, 96, 24, 0x0C);
    EXPECT_EQ(child.getBounds(), Rect(480, 460, 96, 24));
    // Passes when the call simply returns, as there is no component whose bounds could be read.
    resizer.SetBounds(nullptr, 1, 2, 3, 4, 0);
    // A resizer made without rectangles hands the child back unchanged, even with all four edges
    // anchored.
    EXPECT_EQ(JCAutoResizer().Bind(5, 6, 7, 8, 0x0F), Rect(5, 6, 7, 8));
}

// Both the content asked for and the one expected lie below the title bar, so no expected top is
// less than the work area's top plus 21.
struct WorkAreaCase {
    const char* name;
    Rect work;
    Rect content;
    int minimumWidth;
    // Counts the title bar, unlike the content's height: a minimum of 200 leaves 200 - 21 = 179 of
    // content. A minimum of 0 still leaves the floor of 80, which is 59 of content.
    int minimumHeight;
    Rect expected;
};

class PlaceInWorkArea : public ::testing::TestWithParam<WorkAreaCase> {};

TEST_P(PlaceInWorkArea, KeepsTheWindowAndItsTitleBarInside) {
    const WorkAreaCase& c = GetParam();
    EXPECT_EQ(JCPlaceContentInWorkArea(c.work, c.content, c.minimumWidth, c.minimumHeight),
              c.expected);
}

// With a work area starting at 22, the content starts at 22 + 21 = 43 at the earliest and is at
// most 878 - 21 = 857 high. A window past the bottom right keeps its size and is moved back to
// 1440 - 400 = 1040 and 900 - 300 = 600. The cases of INT_MAX and INT_MIN guard the arithmetic: a
// right edge computed as left plus width in plain int would overflow there.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceInWorkArea,
    ::testing::Values(
        WorkAreaCase{
            "BelowTheMenuBar", {0, 22, 1440, 878}, {100, 0, 400, 300}, 0, 0, {100, 43, 400, 300}},
        WorkAreaCase{"WiderThanTheScreen",
                     {0, 22, 1440, 878},
                     {100, 100, 2000, 300},
                     0,
                     0,
                     {0, 100, 1440, 300}},
        WorkAreaCase{"TallerThanTheScreen",
                     {0, 22, 1440, 878},
                     {10, 100, 400, 2000},
                     0,
                     0,
                     {10, 43, 400, 857}},
        WorkAreaCase{"PastTheBottomRight",
                     {0, 22, 1440, 878},
                     {1300, 800, 400, 300},
                     0,
                     0,
                     {1040, 600, 400, 300}},
        WorkAreaCase{
            "TinyGrowsToEighty", {0, 0, 1280, 800}, {50, 50, 10, 10}, 0, 0, {50, 50, 80, 59}},
        WorkAreaCase{
            "MinimumsWin", {0, 0, 1280, 800}, {50, 50, 100, 100}, 300, 200, {50, 50, 300, 179}},
        WorkAreaCase{
            "OffsetScreen", {1280, 0, 1024, 768}, {0, 0, 400, 300}, 0, 0, {1280, 21, 400, 300}},
        WorkAreaCase{"LargestValues",
                     {0, 0, 1280, 800},
                     {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                     0,
                     0,
                     {0, 21, 1280, 779}},
        WorkAreaCase{"SmallestValues",
                     {0, 0, 1280, 800},
                     {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
                     0,
                     0,
                     {0, 21, 80, 59}}),
    [](const auto& info) { return std::string(info.param.name); });

// A whole frame, wherever a file put it, ends inside the work area, as large as it was where
// the area allows.
TEST(PlaceFrameInWorkArea, KeepsTheWholeFrameInside) {
    // The rectangle here is the whole frame with its title bar, so its top may be the work area's
    // own top and no 21 is kept free above it.
    const Rect work(0, 0, 1280, 800);
    struct Case {
        const char* name;
        Rect frame;
        Rect expected;
    };
    // The place gives way before the size: a frame 700 wide off the right goes to 1280 - 700 =
    // 580. Only a side longer than the area is cut, as 803 is to 800, and it then starts at the
    // area's edge.
    const Case cases[] = {
        {"inside", {100, 100, 700, 500}, {100, 100, 700, 500}},
        {"off the left", {-650, 200, 700, 500}, {0, 200, 700, 500}},
        {"off the right", {1200, 200, 700, 500}, {580, 200, 700, 500}},
        {"off the top", {300, -3, 700, 500}, {300, 0, 700, 500}},
        {"off the bottom", {300, 780, 700, 500}, {300, 300, 700, 500}},
        {"taller", {50, 50, 700, 803}, {50, 0, 700, 800}},
        {"far away", {INT_MAX, INT_MIN, 700, 500}, {580, 0, 700, 500}},
        {"huge", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 1280, 800}},
    };
    // EXPECT_EQ carries on after a mismatch, so one run reports each failing case, told apart by
    // the name in its message.
    for (const Case& c : cases) {
        EXPECT_EQ(JCPlaceFrameInWorkArea(work, c.frame, 0, 0), c.expected) << c.name;
    }
}

// A window's content keeps its size where the work area holds it with the margins and the title
// bar, and takes the room otherwise, never below 80 on a side.
TEST(FitContentSize, KeepsTheSizeWhereThereIsRoomAndTakesTheRoomOtherwise) {
    struct Case {
        const char* name;
        Rect work;
        int width;
        int height;
        // Lies at 0, 0 in each case, because the fit yields a size and not a place: moving the
        // work area to 300, 200 leaves the result as it was.
        Rect expected;
    };
    // The room of a 1024 × 600 work area: 1000 × 555 (12 on each side, 21 of title bar).
    const Case cases[] = {
        {"room enough", {0, 0, 1280, 800}, 360, 704, {0, 0, 360, 704}},
        {"exactly the room", {0, 0, 1024, 600}, 1000, 555, {0, 0, 1000, 555}},
        {"too tall", {0, 0, 1024, 600}, 360, 704, {0, 0, 360, 555}},
        {"too wide and tall", {0, 0, 1024, 600}, 1024, 640, {0, 0, 1000, 555}},
        {"scale 2 on 1920 x 1080", {0, 0, 960, 540}, 1024, 640, {0, 0, 936, 495}},
        {"moved work area", {300, 200, 1024, 600}, 1024, 640, {0, 0, 1000, 555}},
        {"tiny wanted", {0, 0, 1024, 600}, 10, 0, {0, 0, 80, 80}},
        {"tiny display", {0, 0, 50, 60}, 400, 300, {0, 0, 80, 80}},
    };
    // On the display of 50 × 60 the room is 50 - 24 = 26 by 60 - 24 - 21 = 15. The floor of 80
    // wins over it, so the content can end up larger than the display.
    for (const Case& c : cases) {
        EXPECT_EQ(JCFitContentSize(c.work, c.width, c.height), c.expected) << c.name;
    }
}

struct CornerCase {
    const char* name;
    Rect work;
    int width;
    // Counts the title bar, while the expected rectangle is the content alone: 321 asked for gives
    // 300.
    int totalHeight;
    int minimumWidth;
    int minimumHeight;
    unsigned int flags;
    Rect expected;
};

class PlaceAtCorner : public ::testing::TestWithParam<CornerCase> {};

TEST_P(PlaceAtCorner, PutsTheWindowInsideTheMargins) {
    const CornerCase& c = GetParam();
    // The margins are passed as plain numbers rather than read from JCWindowOnScreen, so these
    // cases do not depend on what another test left there.
    EXPECT_EQ(JCPlaceContentAtCorner(c.work, 10, 10, c.width, c.totalHeight, c.minimumWidth,
                                     c.minimumHeight, c.flags),
              c.expected);
}

// At the bottom right, x is 1440 - 10 - 400 = 1030 and y is 900 - 10 - 300 = 590. At the top left,
// y is 22 + 10 + 21 = 53. A window too large gets what the margins leave, 1280 - 20 = 1260 by 800
// - 20 - 21 = 759. The minimums raise 448 × 280 to 600 × 400, of which 379 is content.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceAtCorner,
    ::testing::Values(
        CornerCase{"BottomRight", {0, 22, 1440, 878}, 400, 321, 0, 0, 0x0C, {1030, 590, 400, 300}},
        CornerCase{"TopLeft", {0, 22, 1440, 878}, 400, 321, 0, 0, 0x00, {10, 53, 400, 300}},
        CornerCase{"SmallGrowsToEighty", {0, 22, 1440, 878}, 50, 51, 0, 0, 0x00, {10, 53, 80, 59}},
        CornerCase{"LargerThanTheRoom", {0, 0, 1280, 800}, 2000, 2000, 0, 0, 0x0C,
                   {10, 31, 1260, 759}},
        CornerCase{"RatioKeepsItsMinimum", {0, 0, 1280, 800}, 448, 280, 600, 400, 0x0C,
                   {670, 411, 600, 379}}),
    [](const auto& info) { return std::string(info.param.name); });

// The margins are static and outlive a test. This one ends with the defaults back in place, and
// the window tests below set them again first, so the order of the tests does not matter.
TEST(WindowOnScreen, MarginsNeverGoNegativeAndComeBackToTen) {
    // Each axis is limited by itself: -5 becomes 0 while 30 stays.
    JCWindowOnScreen::SetCurrentWindowMargins(-5, 30);
    EXPECT_EQ(JCWindowOnScreen::sCurrWindowMarginX, 0);
    EXPECT_EQ(JCWindowOnScreen::sCurrWindowMarginY, 30);
    JCWindowOnScreen::SetDefaultWindowMargins();
    EXPECT_EQ(JCWindowOnScreen::sCurrWindowMarginX, 10);
    EXPECT_EQ(JCWindowOnScreen::sCurrWindowMarginY, 10);
}

// A document window as the program makes them: native title bar, which the display without a
// window manager does not draw, so that the window's bounds are its content's.
std::unique_ptr<juce::DocumentWindow> MakeWindow() {
    // The last argument puts the window on the desktop as soon as it is made.
    auto window = std::make_unique<juce::DocumentWindow>(
        "Placed", juce::Colours::lightgrey, juce::DocumentWindow::allButtons, true);
    window->setUsingNativeTitleBar(true);
    window->setResizable(true, false);
    return window;
}

TEST(WindowOnScreen, APlacedWindowSitsInTheBottomRightCornerInsideTheMargins) {
    JCWindowOnScreen::SetDefaultWindowMargins();
    auto window = MakeWindow();
    window->setVisible(true);
    const Rect work = JCWindowOnScreen::GetParentScreenBounds(window.get());
    // Stops the test here, since places measured against an empty area would prove nothing.
    ASSERT_FALSE(work.isEmpty());
    EXPECT_EQ(work, JCWindowOnScreen::GetParentScreenBounds(nullptr));
    // The 300 is the height of the content alone. The ratio test below has its heights counted
    // with the title bar.
    JCWindowOnScreen::SetBoundsAtScreenPlace(window.get(), 400, 300, 0x0C, 0, 0, true);
    PumpMessages(50);
    const Rect placed = window->getScreenBounds();
    EXPECT_EQ(placed.getWidth(), 400);
    EXPECT_EQ(placed.getHeight(), 300);
    EXPECT_EQ(placed.getRight(), work.getRight() - 10);
    EXPECT_EQ(placed.getBottom(), work.getBottom() - 10);
    ASSERT_NE(window->getConstrainer(), nullptr);
    // The call asked for minimums of 0, yet the user must not be able to shrink the window below
    // 80.
    EXPECT_EQ(window->getConstrainer()->getMinimumWidth(), 80);
    EXPECT_EQ(window->getConstrainer()->getMaximumWidth(), 8192);
}

TEST(WindowOnScreen, AWindowOfARatioKeepsItsMinimum) {
    JCWindowOnScreen::SetDefaultWindowMargins();
    auto window = MakeWindow();
    window->setVisible(true);
    const Rect work = JCWindowOnScreen::GetParentScreenBounds(window.get());
    // 0.35 of the test display is smaller than the minimums.
    const int minimumWidth = static_cast<int>(work.getWidth() * 0.35) + 100;
    const int minimumHeight = static_cast<int>(work.getHeight() * 0.35) + 100;
    JCWindowOnScreen::SetBoundsWithScreenRatio(window.get(), 0.35, 0.35, 0x00, minimumWidth,
                                               minimumHeight, true);
    PumpMessages(50);
    const Rect placed = window->getScreenBounds();
    EXPECT_EQ(placed.getWidth(), minimumWidth);
    EXPECT_EQ(placed.getHeight(), minimumHeight - kJCTitleBarHeight);
    EXPECT_EQ(placed.getX(), work.getX() + 10);
    // The room for the title bar is kept above the content although this display draws none, so
    // the top is the margin plus the bar.
    EXPECT_EQ(placed.getY(), work.getY() + 10 + kJCTitleBarHeight);
    EXPECT_EQ(window->getConstrainer()->getMinimumWidth(), minimumWidth);

    // Back inside the screen from a place off its left and top.
    JCWindowOnScreen::SetBounds(window.get(), {-500, -500, minimumWidth, 400});
    PumpMessages(50);
    // SetBounds leaves out the margins: the window comes back to the very edge of the work area,
    // with only the title bar's height above its content.
    EXPECT_EQ(window->getScreenBounds().getTopLeft(),
              juce::Point<int>(work.getX(), work.getY() + kJCTitleBarHeight));
}

}  // namespace
