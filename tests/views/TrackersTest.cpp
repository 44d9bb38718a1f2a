// The score view's mouse trackers, attached to a real layer view and fed mouse events through the
// view's routing: scrolling, zooming, band selection, moving and resizing shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "LayeredRenderer.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKTreeHandler.h"
#include "graphics/geometry/ZGColor.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/shapes/ZKMagneticGrid.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "tests/engine/CommandScore.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/states/ZKNodeNState.h"
#include "views/base/CBRendScale.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"
#include "views/score/trackers/CSRendTrackerLayerHand.h"
#include "views/score/trackers/CSRendTrackerLayerZoom.h"
#include "views/score/trackers/CSRendTrackerShapeMover.h"
#include "views/score/trackers/CSRendTrackerShapeResizer.h"
#include "views/score/trackers/CSRendTrackerShapeSelector.h"
#include "widgets/controller/JCController.h"

namespace {

// At zoom 1 with the origin at (0;0) a view pixel is also a map unit, so the tests use the same
// numbers for pointer positions and shape bounds.
constexpr int kViewWidth = 400;
constexpr int kViewHeight = 300;
// The pixels of a 16 × 16 area round a framed 10 × 10 symbol.
constexpr int kFrameArea = 16 * 16;

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kRight(juce::ModifierKeys::rightButtonModifier);
constexpr int kShift = juce::ModifierKeys::shiftModifier;
constexpr int kAlt = juce::ModifierKeys::altModifier;
// JUCE makes this the same flag as Ctrl except on Apple platforms, where it is the Cmd key.
constexpr int kCommand = juce::ModifierKeys::commandModifier;

// The Score's two symbols ("Star" at (0;0;10;10), "Moon" at (20;5;30;25)) and a marker at 150 s/100
// without frequency and one at 250 with one, in a layer view of 400 × 300 pixels at one map unit a
// pixel, shown with its layer column; the view hears the Score's tree actions.
class TrackerScore : public CommandScore {
protected:
    void SetUp() override {
        CommandScore::SetUp();
        timeMarker = AddMarker(ZKNew<ZKObjectMarker>("-pos:(150;0)"));
        freqMarker = AddMarker(ZKNew<ZKObjectMarker>("-pos:(250;40)"));
        ASSERT_NE(timeMarker, nullptr);
        ASSERT_NE(freqMarker, nullptr);
        column = std::make_unique<CSRendCtrl>(score, nullptr);
        view = std::make_unique<CSRendLayer>(score, nullptr);
        column->SetRendLayer(view.get());
        view->SetRendCtrl(column.get());
        view->setSize(kViewWidth, kViewHeight);
        column->nativeViewResized({200.0, static_cast<double>(kViewHeight)});
        view->nativeViewResized({static_cast<double>(kViewWidth), kViewHeight});
        column->RefreshIfNeeded();
        view->ShouldRecalcLayerVisibilityState(true);
        view->RefreshIfNeeded();
        Paint();
        // The lambda uses the view through the fixture, so it must be taken off before the view is
        // destroyed, as TearDown does.
        score->listener = [this](const ZKTreeActionParam& param) {
            view->ListenToGandler(param);
        };
        // Clears what the set-up itself may have counted; the tests compare this with the exact
        // number of actions they cause.
        score->notified = 0;
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    }
    void TearDown() override {
        // The current keys are global to JUCE and would otherwise stay held for the next test.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        score->listener = nullptr;
        view.reset();
        column.reset();
        CommandScore::TearDown();
    }

    // The handler gets the address of the pointer and so can change it; a marker that is null
    // afterwards gives a null node, which SetUp turns into a failed test.
    ZKNode* AddMarker(ZKObject* marker) {
        EXPECT_EQ(score->TreeHandler().DoEasyAddNewObject(&marker, markerLayer->Object(),
                                                          kZKLinkModeLastChild),
                  0);
        EXPECT_EQ(score->History().Reopen(), 0);
        return marker != nullptr ? marker->Node() : nullptr;
    }

    // The view drawn into a picture of its size (pixels y upward, as the view's).
    std::unique_ptr<ViewPicture> Paint() {
        auto picture = std::make_unique<ViewPicture>(kViewWidth, kViewHeight);
        picture->Paint(*view);
        return picture;
    }

    // A mouse event of the kind at the view pixel (x, y upward), the keyboard holding the keys
    // of mods meanwhile, through the view's own routing.
    void Mouse(int kind, double x, double y, juce::ModifierKeys mods = kLeft) {
        // The keys are set before the event goes out, for code that asks JUCE for the current keys
        // instead of the event's.
        juce::ModifierKeys::currentModifiers =
            juce::ModifierKeys(mods.getRawFlags() & static_cast<int>(kJCModifierKeysMask));
        // JUCE counts y from the top: a point at y 100 in this view, 300 pixels high, is sent as
        // 200. Fractions are rounded to whole pixels first.
        const juce::Point<int> at(static_cast<int>(std::lround(x)),
                                  kViewHeight - static_cast<int>(std::lround(y)));
        view->mouseEvent(JCMouseEvent(MakeMouseEvent(*view, at, mods), kind));
    }
    static juce::ModifierKeys LeftWith(int keys) {
        return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | keys);
    }

    void Select(const std::vector<ZKNode*>& nodes) {
        for (ZKNode* node : nodes) node->NState().SetSelected(view->GetNSClient(), true, false);
        // The refresh lets the view take in the new states before a test hands ViewSelection() to
        // a tracker.
        view->ImmediateRefresh(kCBRendStateLastBuffer, true);
    }
    bool IsSelected(const ZKNode* node) const {
        return node->NState().IsSelected(view->GetNSClient());
    }
    static ZGRect BoundsOf(const ZKNode* node) {
        return ZKObjectShape::GetMapBounds(node->Object());
    }
    const ZKTreeSel& ViewSelection() const { return view->GetCurrentTreeSelForInspector(); }

    ZKNode* Star() const { return symbols[0]; }
    ZKNode* Moon() const { return symbols[1]; }

    std::unique_ptr<CSRendCtrl> column;
    std::unique_ptr<CSRendLayer> view;
    ZKNode* timeMarker = nullptr;
    ZKNode* freqMarker = nullptr;
};

void ExpectRect(const ZGRect& actual, const ZGRect& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x0, expected.x0, tolerance);
    EXPECT_NEAR(actual.y0, expected.y0, tolerance);
    EXPECT_NEAR(actual.x1, expected.x1, tolerance);
    EXPECT_NEAR(actual.y1, expected.y1, tolerance);
}

// The pixels of the colour in the picture's area (x, y upward, width, height).
int CountColour(const ViewPicture& picture, ZGColor colour, int x0, int y0, int width,
                int height) {
    int count = 0;
    // The area is half open: x0 58 with width 5 covers 58 to 62. The match is exact, so a blended
    // pixel isn't counted, and the area must lie inside the picture.
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x)
            if (picture.Bitmap().GetPixelColor(static_cast<uint32_t>(x),
                                               static_cast<uint32_t>(y)) == colour)
                ++count;
    return count;
}

ZGColor PixelOf(const ViewPicture& picture, int x, int y) {
    return picture.Bitmap().GetPixelColor(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

// Saves the picture as a PNG screenshot, top row first.
void SavePicture(const ViewPicture& picture, const std::string& name) {
    juce::Image image(juce::Image::ARGB, picture.Width(), picture.Height(), true);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            // JUCE images start at the top row, the picture at the bottom one: image row 0 comes
            // from picture row 299.
            const ZGColor c = PixelOf(picture, x, picture.Height() - 1 - y);
            image.setPixelAt(x, y, juce::Colour(c.red, c.green, c.blue, c.alpha));
        }
    SaveScreenshot(image, name);
}

// --- Hand ----------------------------------------------------------------------------------------

TEST_F(TrackerScore, AHandDragScrollsWithThePointerAndBackToItsStartLeavesTheOrigin) {
    ASSERT_TRUE(view->GetScale().SetCurrentZoomRatio({2.0, 2.0}));
    view->ImmediateRefreshScrollTo({20.0, 20.0}, false);
    const ZGPoint origin = view->GetScale().GetCurrentMapOrigin();
    ASSERT_EQ(origin, (ZGPoint{20.0, 20.0}));

    // The press point goes to the constructor, so no mouse-down is sent here. The view runs the
    // tracker and ends it; the test doesn't delete it.
    ASSERT_TRUE(view->AttachRendTracker(new CSRendTrackerLayerHand(view.get(), {200.0, 150.0})));
    Mouse(kJCMouseDrag, 200.0, 150.0);
    EXPECT_EQ(view->GetScale().GetCurrentMapOrigin(), origin) << "the first drag is at the start";
    // Two map units a pixel at zoom 2: 50 pixels left and down show 25 units more to the right
    // and the top.
    Mouse(kJCMouseDrag, 150.0, 100.0);
    EXPECT_EQ(view->GetScale().GetCurrentMapOrigin(), (ZGPoint{45.0, 45.0}));
    // A right-button release is no end of the gesture.
    Mouse(kJCMouseUp, 150.0, 100.0, kRight);
    EXPECT_TRUE(view->IsRendTrackerRunning());
    // Back at the press point the origin is the starting one again, 45 - 50 / 2 = 20, because the
    // offset is measured from the press and the drags between leave no drift.
    Mouse(kJCMouseDrag, 200.0, 150.0);
    EXPECT_EQ(view->GetScale().GetCurrentMapOrigin(), origin);
    Mouse(kJCMouseUp, 200.0, 150.0);
    EXPECT_FALSE(view->IsRendTrackerRunning());
    EXPECT_EQ(view->GetScale().GetCurrentMapOrigin(), origin);
    EXPECT_EQ(view->GetRendDrawMode(), 0u);
}

// --- Zoom ----------------------------------------------------------------------------------------

TEST_F(TrackerScore, AZoomClickZoomsInOneStepOnBothAxesAndMarksTheScore) {
    const ZGPoint zoom = view->GetScale().GetCurrentZoomRatio();
    score->SetModified(kWKModifiedNone);
    ASSERT_TRUE(view->AttachRendTracker(new CSRendTrackerLayerZoom(view.get(), {200.0, 150.0})));
    Mouse(kJCMouseDown, 200.0, 150.0);
    // Less than 4 pixels away on one axis: still a click.
    Mouse(kJCMouseDrag, 210.0, 152.0);
    Mouse(kJCMouseUp, 210.0, 152.0);
    EXPECT_FALSE(view->IsRendTrackerRunning());
    // A step is the square root of 2, so two clicks double the zoom. The pointer went 10 pixels
    // across but 2 up, and the shorter distance decides.
    EXPECT_DOUBLE_EQ(view->GetScale().GetCurrentZoomRatio().x, zoom.x * std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(view->GetScale().GetCurrentZoomRatio().y, zoom.y * std::sqrt(2.0));
    EXPECT_EQ(score->ModifiedLevel(), kWKModifiedWeak);
}

TEST_F(TrackerScore, AZoomBoxShowsItsRectangleUnlessReleasedNearTheStart) {
    // drags holds the pointer positions before the release; the last one is the corner of the
    // rectangle the tracker must report, while release decides what happens to the scale.
    struct Case {
        const char* name;
        ZGPoint start;
        std::vector<ZGPoint> drags;
        ZGPoint release;
        ZGPoint zoom;    // expected
        ZGPoint origin;  // expected
    };
    // Four pixels already count as a box, so the 4 × 4 case zooms: 400 / 4 and 300 / 4 ask for 100
    // and 75, both cut to 16. In the last two cases the release is 2 pixels off across (102
    // against 100) or 3 off in height (47 against 50), and one short side is enough to cancel
    // although the other is 40 or 50 long.
    const Case cases[] = {
        // 40 × 30 pixels at one unit a pixel fill the 400 × 300 view: ten times closer.
        {"box", {100.0, 50.0}, {{120.0, 70.0}}, {140.0, 80.0}, {10.0, 10.0}, {100.0, 50.0}},
        // 4 × 4 pixels ask for 100 times closer; the scale stops at its largest zoom.
        {"4x4", {100.0, 50.0}, {{104.0, 54.0}}, {104.0, 54.0}, {16.0, 16.0}, {100.0, 50.0}},
        // Dragged to a box, then released within 4 pixels of the start across: nothing.
        {"back across", {100.0, 50.0}, {{140.0, 80.0}}, {102.0, 90.0}, {1.0, 1.0}, {0.0, 0.0}},
        {"back up", {100.0, 50.0}, {{140.0, 80.0}}, {150.0, 47.0}, {1.0, 1.0}, {0.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may leave the zoom at 10 or 16, so it is put back to 1. The second
        // condition accepts a false result if the zoom is 1 anyway.
        ASSERT_TRUE(view->GetScale().SetCurrentMapBounds({0.0, 0.0}, {1.0, 1.0}) ||
                    view->GetScale().GetCurrentZoomRatio() == (ZGPoint{1.0, 1.0}));
        view->ImmediateRefreshScrollTo({0.0, 0.0}, false);
        score->SetModified(kWKModifiedNone);
        auto* tracker = new CSRendTrackerLayerZoom(view.get(), c.start);
        ASSERT_TRUE(view->AttachRendTracker(tracker));
        Mouse(kJCMouseDown, c.start.x, c.start.y);
        for (const ZGPoint& p : c.drags) Mouse(kJCMouseDrag, p.x, p.y);
        EXPECT_TRUE(tracker->HasMovedFar());
        ExpectRect(tracker->GetZoomRect(),
                   ZGRect{c.start.x, c.start.y, c.drags.back().x, c.drags.back().y}.Normalized());
        Mouse(kJCMouseUp, c.release.x, c.release.y);
        EXPECT_FALSE(view->IsRendTrackerRunning());
        EXPECT_EQ(view->GetScale().GetCurrentZoomRatio(), c.zoom);
        EXPECT_EQ(view->GetScale().GetCurrentMapOrigin(), c.origin);
        // Only a zoom that changed the scale marks the Score.
        EXPECT_EQ(score->ModifiedLevel(),
                  (c.zoom == ZGPoint{1.0, 1.0}) ? kWKModifiedNone : kWKModifiedWeak);
    }
}

// --- Band selection ------------------------------------------------------------------------------

TEST_F(TrackerScore, TheBandTogglesTheShapesItReachesAndLeaves) {
    // One symbol starts selected and the other not, so the band's toggling shows in both
    // directions.
    Select({Moon()});
    ASSERT_TRUE(IsSelected(Moon()));
    auto* tracker = new CSRendTrackerShapeSelector(view.get(), ViewSelection(), symbolLayer,
                                                   {40.0, 40.0});
    ASSERT_TRUE(view->AttachRendTracker(tracker));
    Mouse(kJCMouseDrag, 40.0, 40.0);
    EXPECT_EQ(view->GetRendDrawMode(), 0x4000u);
    EXPECT_FALSE(IsSelected(Star()));
    EXPECT_TRUE(IsSelected(Moon()));

    // star and moon are the selection expected after the drag: the state before the gesture,
    // flipped while the band overlaps the symbol.
    struct Step {
        ZGPoint to;
        bool star;
        bool moon;
    };
    // The band runs from (40;40) to the pointer. At (5;3) it covers x 5 to 40 and y 3 to 40 and so
    // meets both symbols; at (25;12) it begins right of the Star's edge at 10 but still meets the
    // Moon; at (35;30) it is beyond the Moon's corner (30;25). The steps run in one gesture, so
    // their order matters: they show that the states are derived from the starting selection and
    // not from the step before.
    const Step steps[] = {
        // Over both: the Star enters, the Moon, selected before, leaves.
        {{5.0, 3.0}, true, false},
        // Still over both: nothing changes.
        {{6.0, 2.0}, true, false},
        // Pulled back over the Moon alone: the Star leaves, the Moon stays out.
        {{25.0, 12.0}, false, false},
        // Away from both: the Moon is selected again.
        {{35.0, 30.0}, false, true},
        // Its edges only touching the Moon's (x 30, y 25): no overlap.
        {{30.0, 25.0}, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.to.x << "," << s.to.y);
        Mouse(kJCMouseDrag, s.to.x, s.to.y);
        EXPECT_EQ(IsSelected(Star()), s.star);
        EXPECT_EQ(IsSelected(Moon()), s.moon);
        ExpectRect(tracker->GetBandRect(), ZGRect{40.0, 40.0, s.to.x, s.to.y}.Normalized());
    }
    // Shapes of other layers are never touched.
    EXPECT_FALSE(IsSelected(timeMarker));
    Mouse(kJCMouseDrag, 5.0, 3.0);
    Mouse(kJCMouseUp, 5.0, 3.0, kRight);
    EXPECT_TRUE(view->IsRendTrackerRunning());
    Mouse(kJCMouseUp, 5.0, 3.0);
    EXPECT_FALSE(view->IsRendTrackerRunning());
    EXPECT_EQ(view->GetRendDrawMode(), 0u);
    // The view's selection is rebuilt from the states: the Star alone.
    ASSERT_EQ(ViewSelection().Nodes().size(), 1u);
    EXPECT_EQ(ViewSelection().Nodes()[0], Star());
}

TEST_F(TrackerScore, ABandWithoutHeightOrWidthSelectsNothing) {
    for (const ZGPoint& to : {ZGPoint{0.0, 8.0}, ZGPoint{25.0, 0.0}}) {
        SCOPED_TRACE(testing::Message() << to.x << "," << to.y);
        // The first band runs from (40;8) to (0;8), a line across both symbols; the second from
        // (25;8) to (25;0), a line through the Moon's lower part. Both cross a shape, so it is the
        // missing area that keeps them from selecting.
        const ZGPoint start{to.y == 0.0 ? 25.0 : 40.0, 8.0};
        auto* tracker =
            new CSRendTrackerShapeSelector(view.get(), ViewSelection(), symbolLayer, start);
        ASSERT_TRUE(view->AttachRendTracker(tracker));
        Mouse(kJCMouseDrag, start.x, start.y);
        Mouse(kJCMouseDrag, to.x, to.y);
        Mouse(kJCMouseUp, to.x, to.y);
        EXPECT_FALSE(IsSelected(Star()));
        EXPECT_FALSE(IsSelected(Moon()));
    }
}

TEST_F(TrackerScore, TheBandFramesTheSelectedShapesOverAContentWithoutFrames) {
    // The band from (60;60) to (120;100) stays clear of both symbols, so the Moon keeps its
    // selection through the gesture.
    Select({Moon()});
    ASSERT_TRUE(view->AttachRendTracker(
        new CSRendTrackerShapeSelector(view.get(), ViewSelection(), symbolLayer, {60.0, 60.0})));
    Mouse(kJCMouseDrag, 60.0, 60.0);
    Mouse(kJCMouseDrag, 120.0, 100.0);
    view->RefreshIfNeeded();
    const auto shot = Paint();
    SavePicture(*shot, "views_tracker_band");
    // The dotted blue band: its left and right edges at x 60 and 120, from y 60 to 100.
    EXPECT_GT(CountColour(*shot, kZGColorBlue, 58, 62, 5, 36), 10);
    // The strip is 5 pixels wide round x 120 and 36 rows high, y 62 to 97, which leaves out the
    // corners. Part of the rows stay empty in a dotted line, hence more than 10 and not 36.
    EXPECT_GT(CountColour(*shot, kZGColorBlue, 118, 62, 5, 36), 10);
    // Nothing blue inside it.
    EXPECT_EQ(CountColour(*shot, kZGColorBlue, 70, 70, 40, 20), 0);
    Mouse(kJCMouseUp, 120.0, 100.0);
    view->RefreshIfNeeded();
    const auto after = Paint();
    EXPECT_EQ(CountColour(*after, kZGColorBlue, 58, 62, 5, 36), 0);
}

// --- Moving --------------------------------------------------------------------------------------

TEST_F(TrackerScore, AMoveIsOneTranslationThatOneUndoTakesBack) {
    Select({Star(), Moon()});
    const std::string before = TreeForm();
    ASSERT_TRUE(view->AttachRendTracker(new CSRendTrackerShapeMover(
        view.get(), ViewSelection(), Star(), symbolLayer, nullptr, {5.0, 5.0})));
    Mouse(kJCMouseDrag, 5.0, 5.0);
    EXPECT_EQ(view->GetRendDrawMode(), 0x4200u);
    Mouse(kJCMouseDrag, 15.0, 10.0);
    Mouse(kJCMouseDrag, 25.0, 15.0);
    auto* mover = static_cast<CSRendTrackerShapeMover*>(view->GetRendTracker());
    // Measured from the press, 25 - 5 and 15 - 5, and not added up over the drags, which would
    // give (30;15).
    EXPECT_EQ(mover->GetCurrentOffset(), (ZGPoint{20.0, 10.0}));
    // Nothing is changed until the release.
    EXPECT_EQ(TreeForm(), before);
    Mouse(kJCMouseUp, 25.0, 15.0, kRight);
    EXPECT_TRUE(view->IsRendTrackerRunning());
    EXPECT_EQ(score->notified, 0);
    Mouse(kJCMouseUp, 25.0, 15.0);
    EXPECT_FALSE(view->IsRendTrackerRunning());
    EXPECT_EQ(view->GetRendDrawMode(), 0u);
    // Two shapes moved, yet a single tree action was issued; this is what lets one undo take both
    // back.
    EXPECT_EQ(score->notified, 1);
    EXPECT_EQ(BoundsOf(Star()), (ZGRect{20.0, 10.0, 30.0, 20.0}));
    EXPECT_EQ(BoundsOf(Moon()), (ZGRect{40.0, 15.0, 50.0, 35.0}));
    ExpectOneStepThroughExecutor(before, TreeForm(), "Move Symbols");
}

TEST_F(TrackerScore, TwoMovesAreTwoStepsToUndo) {
    Select({Star()});
    const std::string before = TreeForm();
    for (int i = 0; i < 2; ++i) {
        view->RefreshIfNeeded();
        ASSERT_TRUE(view->AttachRendTracker(new CSRendTrackerShapeMover(
            view.get(), ViewSelection(), Star(), symbolLayer, nullptr, {5.0, 5.0})));
        Mouse(kJCMouseDrag, 5.0, 5.0);
        Mouse(kJCMouseDrag, 8.0, 5.0);
        Mouse(kJCMouseUp, 8.0, 5.0);
    }
    // Each move adds 3, so the left edge goes 0, 3, 6 and the two undos bring it to 3 and then 0.
    // Had the moves been merged into one step, the first undo would go straight back to 0.
    EXPECT_EQ(BoundsOf(Star()), (ZGRect{6.0, 0.0, 16.0, 10.0}));
    WKGandlerParam undo(score);
    ASSERT_EQ(WKGandler::sShared.DoCmd_EditUndo(undo), 0);
    EXPECT_EQ(BoundsOf(Star()), (ZGRect{3.0, 0.0, 13.0, 10.0}));
    WKGandlerParam again(score);
    ASSERT_EQ(WKGandler::sShared.DoCmd_EditUndo(again), 0);
    EXPECT_EQ(TreeForm(), before);
}

TEST_F(TrackerScore, AReleaseWhereTheMoveBeganIssuesNothing) {
    Select({Star()});
    const std::string before = TreeForm();
    ASSERT_TRUE(view->AttachRendTracker(new CSRendTrackerShapeMover(
        view.get(), ViewSelection(), Star(), symbolLayer, nullptr, {5.0, 5.0})));
    // The drag at the press point starts the gesture with an offset of (0;0), so the release finds
    // nothing to commit: no notification and an unchanged tree.
    Mouse(kJCMouseDrag, 5.0, 5.0);
    Mouse(kJCMouseUp, 5.0, 5.0);
    EXPECT_FALSE(view->IsRendTrackerRunning());
    EXPECT_EQ(score->notified, 0);
    EXPECT_EQ(TreeForm(), before);
    EXPECT_EQ(view->GetRendDrawMode(), 0u);
    // The content is drawn again with the shapes at their places.
    EXPECT_GE(view->GetRefreshState(), kCBRendStateLastBuffer);
}

TEST_F(TrackerScore, AnEditDuringAMoveEndsItWithoutItsCommand) {
    Select({Star()});
    const std::string before = TreeForm();
    ASSERT_TRUE(view->AttachRendTracker(new CSRendTrackerShapeMover(
        view.get(), ViewSelection(), Star(), symbolLayer, nullptr, {5.0, 5.0})));
    // A first move is finished before the gesture under test, so the undo has a step to take back
    // while the second tracker runs.
    Mouse(kJCMouseDrag, 5.0, 5.0);
    Mouse(kJCMouseDrag, 8.0, 5.0);
    Mouse(kJCMouseUp, 8.0, 5.0);
    const std::string moved = TreeForm();
    view->RefreshIfNeeded();
    ASSERT_TRUE(view->AttachRendTracker(new CSRendTrackerShapeMover(
        view.get(), ViewSelection(), Star(), symbolLayer, nullptr, {8.0, 5.0})));
    Mouse(kJCMouseDrag, 8.0, 5.0);
    Mouse(kJCMouseDrag, 30.0, 50.0);
    // An undo typed meanwhile takes the first move back and ends this one.
    WKGandlerParam undo(score);
    // The undo goes through the command code and not through the view; the view learns of it by
    // the listener installed in SetUp.
    ASSERT_EQ(WKGandler::sShared.DoCmd_EditUndo(undo), 0);
    EXPECT_EQ(TreeForm(), before);
    EXPECT_EQ(view->GetRendDrawMode(), 0u);
    const int notified = score->notified;
    Mouse(kJCMouseUp, 30.0, 50.0);
    EXPECT_FALSE(view->IsRendTrackerRunning());
    EXPECT_EQ(score->notified, notified);
    EXPECT_EQ(TreeForm(), before);
    // Guards the comparisons above: if the first move had changed nothing, they would hold without
    // proving anything.
    EXPECT_NE(TreeForm(), moved);
}

TEST_F(TrackerScore, MarkersMoveInTimeOnly) {
    timeMarker->NState().SetSelected(view->GetNSClient(), true, false);
    freqMarker->NState().SetSelected(view->GetNSClient(), true, false);
    const ZKTreeSel selection =
        Selection({timeMarker, freqMarker});  // the markers' own layer is edited
    ASSERT_TRUE(view->AttachRendTracker(new CSRendTrackerShapeMover(
        view.get(), selection, timeMarker, markerLayer, nullptr, {150.0, 100.0})));
    Mouse(kJCMouseDrag, 150.0, 100.0);
    Mouse(kJCMouseDrag, 170.0, 130.0);
    Mouse(kJCMouseUp, 170.0, 130.0);
    const auto position = [](const ZKNode* node) {
        return static_cast<const ZKObjectMarker*>(node->Object())->GetPosition();
    };
    // The drag goes 20 across and 30 up; both times move by 20 while the heights 0 and 40 stay.
    EXPECT_EQ(position(timeMarker), (ZGPoint{170.0, 0.0}));
    EXPECT_EQ(position(freqMarker), (ZGPoint{270.0, 40.0}));
}

TEST_F(TrackerScore, TheMovedSymbolSnapsToAGridLineUnlessCtrlIsHeld) {
    Select({Star()});
    // A fresh grid for each tracker, made from the view's present transform and filled for the map
    // area it shows. It is handed to the tracker and not deleted here.
    const auto grid = [this] {
        auto* g = new ZKMagneticGrid(view->GetMapToCtxTransform());
        score->TreeHandler().GetObjectMasterLayer()->FillMagneticGrid(
            g, view->GetScale().GetCurrentMapBounds(), view->GetNSClient());
        return g;
    };
    // 12 units right takes the Star's right edge (22) within reach of the Moon's left one (20).
    struct Case {
        const char* name;
        int keysAtRelease;
        // The expected left edge of the Star, which is also the x offset, as the Star starts at 0.
        double left;
    };
    // Without a correction the offset is 17 - 5 = 12. Snapping the right edge from 22 to 20 takes
    // 2 off and gives 10. Ctrl leaves 12; Shift is in the list to show that it doesn't turn
    // snapping off.
    for (const Case& c : {Case{"magnetic", 0, 10.0}, Case{"ctrl held", kCommand, 12.0},
                          Case{"shift held", kShift, 10.0}}) {
        SCOPED_TRACE(c.name);
        const std::string before = TreeForm();
        view->RefreshIfNeeded();
        ASSERT_TRUE(view->AttachRendTracker(new CSRendTrackerShapeMover(
            view.get(), ViewSelection(), Star(), symbolLayer, grid(), {5.0, 5.0})));
        Mouse(kJCMouseDrag, 5.0, 5.0);
        Mouse(kJCMouseDrag, 17.0, 65.0, LeftWith(c.keysAtRelease));
        auto* mover = static_cast<CSRendTrackerShapeMover*>(view->GetRendTracker());
        EXPECT_EQ(mover->GetCurrentOffset(), (ZGPoint{c.left, 60.0}));
        Mouse(kJCMouseUp, 17.0, 65.0, LeftWith(c.keysAtRelease));
        EXPECT_EQ(BoundsOf(Star()), (ZGRect{c.left, 60.0, c.left + 10.0, 70.0}));
        // Takes the Star back to 0, so that the next case starts from the same tree.
        WKGandlerParam undo(score);
        ASSERT_EQ(WKGandler::sShared.DoCmd_EditUndo(undo), 0);
        EXPECT_EQ(TreeForm(), before);
    }
}

TEST_F(TrackerScore, ReleasingCtrlSnapsAgainAtTheNextEvent) {
    Select({Star()});
    // Kept as a pointer so that the test can ask for the snapped line; it is read only while the
    // tracker that was given it is running.
    auto* grid = new ZKMagneticGrid(view->GetMapToCtxTransform());
    score->TreeHandler().GetObjectMasterLayer()->FillMagneticGrid(
        grid, view->GetScale().GetCurrentMapBounds(), view->GetNSClient());
    ASSERT_TRUE(view->AttachRendTracker(new CSRendTrackerShapeMover(
        view.get(), ViewSelection(), Star(), symbolLayer, grid, {5.0, 5.0})));
    Mouse(kJCMouseDrag, 5.0, 5.0);
    Mouse(kJCMouseDrag, 17.0, 65.0);
    auto* mover = static_cast<CSRendTrackerShapeMover*>(view->GetRendTracker());
    EXPECT_EQ(mover->GetCurrentOffset().x, 10.0);
    // Ctrl pressed with the mouse still: the view sends the press again with the new keys.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(kCommand);
    view->modifierKeysChanged(juce::ModifierKeys(kCommand));
    EXPECT_EQ(mover->GetCurrentOffset().x, 12.0);
    EXPECT_EQ(grid->GetLastVerticalLine(), kZKNotFound) << "the grid forgets its snap";
    // A drag with Ctrl still held: free.
    Mouse(kJCMouseDrag, 17.0, 66.0, LeftWith(kCommand));
    EXPECT_EQ(mover->GetCurrentOffset().x, 12.0);
    // Ctrl let go: the next event snaps again.
    Mouse(kJCMouseDrag, 17.0, 65.0);
    EXPECT_EQ(mover->GetCurrentOffset().x, 10.0);
    EXPECT_NE(grid->GetLastVerticalLine(), kZKNotFound);

    view->RefreshIfNeeded();
    const auto shot = Paint();
    SavePicture(*shot, "views_tracker_move");
    // The snapped line (x 20, the Moon's left edge and the moved Star's right one) in the
    // grid's red runs on above the Star (y 60 to 70) and the Moon.
    EXPECT_GT(CountColour(*shot, ZKMagneticGrid::kGridColor, 18, 72, 5, 16), 3);
    EXPECT_EQ(CountColour(*shot, ZKMagneticGrid::kGridColor, 40, 72, 5, 16), 0);
    // The Star (whose test body draws nothing on black) is framed where it goes, and hidden
    // where it was: nothing but the background there.
    const ZGColor background = PixelOf(*shot, 100, 200);
    // The area reaches from 7 to 22 across and 57 to 72 up, the moved Star's (10;60;20;70) with a
    // margin for its frame; more than 20 of its 256 pixels must differ from the background.
    EXPECT_GT(kFrameArea - CountColour(*shot, background, 7, 57, 16, 16), 20);
    // The Star's old place, 0 to 10, with room for a frame; the Moon begins at 20 and stays out of
    // it.
    EXPECT_EQ(CountColour(*shot, background, 0, 0, 13, 13), 13 * 13);
    Mouse(kJCMouseUp, 17.0, 65.0);
    EXPECT_EQ(BoundsOf(Star()), (ZGRect{10.0, 60.0, 20.0, 70.0}));
}

// --- Resizing ------------------------------------------------------------------------------------

TEST_F(TrackerScore, AResizeFollowsTheHandleAndTheKeys) {
    struct Case {
        const char* name;
        // A corner handle is two zones joined with a bitwise or.
        ZKFindZone zone;
        ZGPoint from;
        ZGPoint to;
        // Alt mirrors the drag about the centre (25;15): a right edge at 35 puts the left one at
        // 15. With Shift added the width goes from 10 to 20 and the height from 20 to 40, which
        // gives y -5 to 35.
        int keys;
        // The Moon is 10 wide and 20 high. Dragged past the left edge, the sides change places, so
        // 12 becomes the left one. Dragged onto it, the width doesn't fall to 0 but stops at 0.1
        // round x 20, 19.95 to 20.05. With Shift a right edge at 40 doubles the width, so the
        // height doubles to 40 and the top goes to 45 though the pointer stays at y 25.
        ZGRect expected;
    };
    // The Moon is (20;5;30;25).
    const Case cases[] = {
        {"right edge", kZKFindZoneRight, {30.0, 15.0}, {36.0, 15.0}, 0, {20.0, 5.0, 36.0, 25.0}},
        {"past the left edge", kZKFindZoneRight, {30.0, 15.0}, {12.0, 15.0}, 0,
         {12.0, 5.0, 20.0, 25.0}},
        {"onto the left edge", kZKFindZoneRight, {30.0, 15.0}, {20.0, 15.0}, 0,
         {19.95, 5.0, 20.05, 25.0}},
        {"shift keeps proportions", kZKFindZoneRight | kZKFindZoneTop, {30.0, 25.0},
         {40.0, 25.0}, kShift, {20.0, 5.0, 40.0, 45.0}},
        {"alt keeps the centre", kZKFindZoneRight, {30.0, 15.0}, {35.0, 15.0}, kAlt,
         {15.0, 5.0, 35.0, 25.0}},
        {"shift and alt keep both", kZKFindZoneRight | kZKFindZoneTop, {30.0, 25.0},
         {35.0, 25.0}, kShift | kAlt, {15.0, -5.0, 35.0, 35.0}},
        {"ctrl is neither", kZKFindZoneRight, {30.0, 15.0}, {35.0, 15.0}, kCommand,
         {20.0, 5.0, 35.0, 25.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = TreeForm();
        auto* tracker =
            new CSRendTrackerShapeResizer(view.get(), Moon(), symbolLayer, c.from, c.zone);
        ASSERT_TRUE(view->AttachRendTracker(tracker));
        Mouse(kJCMouseDrag, c.from.x, c.from.y);
        EXPECT_EQ(view->GetRendDrawMode(), 0x4200u);
        Mouse(kJCMouseDrag, c.to.x, c.to.y, LeftWith(c.keys));
        // Asked before the release; the same rectangle is then expected in the tree, so the
        // preview and the result must agree.
        ExpectRect(tracker->GetCurrentBounds(), c.expected, 1e-6);
        Mouse(kJCMouseUp, c.to.x, c.to.y, LeftWith(c.keys));
        EXPECT_FALSE(view->IsRendTrackerRunning());
        EXPECT_EQ(view->GetRendDrawMode(), 0u);
        ExpectRect(BoundsOf(Moon()), c.expected, 1e-6);
        // The least width is 0.1; the 1e-9 allows for rounding, since 20.05 - 19.95 isn't exact in
        // doubles.
        EXPECT_GE(BoundsOf(Moon()).Width(), 0.1 - 1e-9);
        // Gives the Moon back its first bounds, on which the positions of the next case rely.
        WKGandlerParam undo(score);
        ASSERT_EQ(WKGandler::sShared.DoCmd_EditUndo(undo), 0);
        EXPECT_EQ(TreeForm(), before);
    }
}

TEST_F(TrackerScore, AMarkersFrequencyHandleMovesItAndAltKeepsItsTime) {
    const auto position = [this] {
        return static_cast<const ZKObjectMarker*>(freqMarker->Object())->GetPosition();
    };
    // The handle goes from (250;40) to (260;70): without keys both coordinates follow, with Alt
    // the time stays 250 and the frequency still goes to 70.
    for (const int keys : {0, kAlt}) {
        SCOPED_TRACE(keys);
        const std::string before = TreeForm();
        ASSERT_TRUE(view->AttachRendTracker(new CSRendTrackerShapeResizer(
            view.get(), freqMarker, markerLayer, {250.0, 40.0}, kZKFindZoneFrequency)));
        Mouse(kJCMouseDrag, 250.0, 40.0);
        Mouse(kJCMouseDrag, 260.0, 70.0, LeftWith(keys));
        Mouse(kJCMouseUp, 260.0, 70.0, LeftWith(keys));
        EXPECT_EQ(position(), (ZGPoint{keys == kAlt ? 250.0 : 260.0, 70.0}));
        WKGandlerParam undo(score);
        ASSERT_EQ(WKGandler::sShared.DoCmd_EditUndo(undo), 0);
        EXPECT_EQ(TreeForm(), before);
    }
}

TEST_F(TrackerScore, AResizeReleasedWhereItBeganIssuesNothingAndARightReleaseEndsNothing) {
    const std::string before = TreeForm();
    // The right button's release comes first, while the gesture runs, so that both rules are
    // checked in one go: it must not end the tracker, and the left release after it finds the edge
    // at 30 where it began.
    ASSERT_TRUE(view->AttachRendTracker(new CSRendTrackerShapeResizer(
        view.get(), Moon(), symbolLayer, {30.0, 15.0}, kZKFindZoneRight)));
    Mouse(kJCMouseDrag, 30.0, 15.0);
    Mouse(kJCMouseUp, 30.0, 15.0, kRight);
    EXPECT_TRUE(view->IsRendTrackerRunning());
    Mouse(kJCMouseUp, 30.0, 15.0);
    EXPECT_FALSE(view->IsRendTrackerRunning());
    EXPECT_EQ(score->notified, 0);
    EXPECT_EQ(TreeForm(), before);
    EXPECT_EQ(view->GetRendDrawMode(), 0u);
}

}  // namespace
