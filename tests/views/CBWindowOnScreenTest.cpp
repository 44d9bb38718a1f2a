// A body in a window on the test display: splitters driven with mouse events, the pressed
// resizer's picture, a stored origin shown after the first layout, and the screenshot of a window
// split into three boxes.
#include <gtest/gtest.h>

#include <memory>

#include "GuiTestSupport.h"
#include "app/CAppResources.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "kernel/values/ZKValueHelpers.h"
#include "tests/views/ViewsTestSupport.h"
#include "widgets/drawing/JCDrawing.h"

namespace {

// The three-box test looks for exactly this colour in the screenshot, so it has to equal the
// colour that the left renderers paint.
const juce::Colour kLeftColour(0xFF3060A0);

// An absent or undecodable file gives an invalid image rather than an error, which is why the
// tests that compare pictures first assert isValid().
juce::Image LoadPicture(const char* name) {
    const juce::File file = juce::File(ZONOSCRIBE_PICTURES_DIR).getChildFile(name);
    return juce::ImageFileFormat::loadFrom(file);
}

// A document window whose content is a test body of 400 × 600 with the given boxes.
class OnScreenBody : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The controls draw from these shared globals, so they are filled once, before any test
        // builds a body.
        kJCImage_WindBoxSizer = LoadPicture("BtmWindBoxSizer.png");
        kJCImage_WindBoxSeparator = LoadPicture("BtmWindBoxSeparator.png");
    }
    static void TearDownTestSuite() {
        kJCImage_WindBoxSizer = juce::Image();
        kJCImage_WindBoxSeparator = juce::Image();
    }
    void SetUp() override {
        ZGGraphicsMgr::Initialize(ZGGraphicsMgr::kApplicationOptions);
        document = new TrackedDocument(nullptr);
        window = std::make_unique<juce::DocumentWindow>("boxes", juce::Colours::white, 0, true);
        body = std::make_unique<BoxesBody>(document, window.get(), &log);
        // The body gets its size before it becomes the content, because the window then fits
        // itself around the content; every height the tests expect adds up to these 600 pixels.
        body->setSize(400, 600);
        // The window only borrows the body, which stays owned by the fixture's unique_ptr.
        window->setContentNonOwned(body.get(), true);
        window->setTopLeftPosition(20, 20);
        window->setVisible(true);
        PumpMessages(100);
    }
    // The order matters: the window drops its borrowed content before the body is destroyed, the
    // body goes before the window and document whose pointers it was given, and graphics is shut
    // down last, mirroring SetUp.
    void TearDown() override {
        window->clearContentComponent();
        body.reset();
        window.reset();
        document->Delete();
        ZGGraphicsMgr::Terminate();
    }
    void Show(const ZKDictionary& settings) {
        body->ApplyUserSettingsToWindow(settings);
        body->NotifyWindBoxesHasChanged();
        PumpMessages(100);
    }
    // Press, drag to each point in turn and release, on the control, with the modifiers.
    static void Drag(juce::Component& control, std::vector<juce::Point<int>> path,
                     juce::ModifierKeys pressMods, juce::ModifierKeys releaseMods) {
        DeliverMouse(control, kJCMouseDown, {7, 7}, pressMods);
        for (juce::Point<int> p : path) DeliverMouse(control, kJCMouseDrag, p, pressMods);
        // The release lands on the last point of the path, or on the press point when the path is
        // empty. Its modifiers are separate from those of the press and drags, so a test can let a
        // key go just before the release.
        DeliverMouse(control, kJCMouseUp, path.empty() ? juce::Point<int>{7, 7} : path.back(),
                     releaseMods);
    }

    TrackedDocument* document = nullptr;
    CallLog log;
    std::unique_ptr<juce::DocumentWindow> window;
    std::unique_ptr<BoxesBody> body;
};

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kLeftAlt(juce::ModifierKeys::leftButtonModifier |
                                  juce::ModifierKeys::altModifier);
const juce::ModifierKeys kLeftShift(juce::ModifierKeys::leftButtonModifier |
                                    juce::ModifierKeys::shiftModifier);

TEST_F(OnScreenBody, SplittersKeepEveryBoundaryAwayFromTheOuterEdges) {
    Show(BoxSettings({0.5, 0.5}));
    // The casts give both controls one pointer type, which the braced list needs for its element
    // type to be deduced.
    for (auto* control : {static_cast<juce::Component*>(&body->Box(0).Resizer()),
                          static_cast<juce::Component*>(&body->Box(0).Separator())}) {
        // The boxes are not reset between targets, so each drag starts from the boundary the
        // previous one left, and the separator starts where the resizer's last drag ended. The
        // outermost targets lie far beyond the 600 pixels of the body.
        for (int target : {-2000, -150, 40, 150, 2000}) {
            Drag(*control, {{7, target / 2}, {7, target}}, kLeft, kLeft);
            const std::vector<int> heights = body->Heights();
            ASSERT_EQ(heights.size(), 2u);
            EXPECT_GE(heights[0], kCBWindBoxMinDragHeight) << target;
            EXPECT_GE(heights[1], kCBWindBoxMinDragHeight) << target;
            EXPECT_EQ(heights[0] + heights[1], 600);
            EXPECT_NEAR(body->Ratios()[0] + body->Ratios()[1], 1.0, 1e-12);
        }
    }
    // Far up and far down reach the limits exactly.
    Drag(body->Box(0).Resizer(), {{7, -5000}}, kLeft, kLeft);
    EXPECT_EQ(body->Heights()[0], kCBWindBoxMinDragHeight);
    Drag(body->Box(0).Resizer(), {{7, 5000}}, kLeft, kLeft);
    EXPECT_EQ(body->Heights()[1], kCBWindBoxMinDragHeight);
}

TEST_F(OnScreenBody, AltHeldThroughTheGestureSplitsTheBoxInHalves) {
    Show(BoxSettings({0.5, 0.5}));
    // Clears the modified level left by the setup, so that the check at the end counts only what
    // the two gestures add.
    document->SetModified(0);
    // Alt let go before the release: the gesture ends as a resize.
    Drag(body->Box(0).Resizer(), {{7, -40}}, kLeftAlt, kLeft);
    EXPECT_EQ(body->GetWindBoxCount(), 2);
    EXPECT_FALSE(body->Box(0).Resizer().IsSplitMode());
    // The drag ended 47 pixels above the press, from 7 to -40, yet the ratios are exactly
    // unchanged: movement made while Alt is down does not shift the boundary.
    EXPECT_EQ(body->Ratios(), (std::vector<double>{0.5, 0.5}));
    // Alt held from press to release: the box is split, the drag ignored.
    Drag(body->Box(0).Resizer(), {{7, -40}}, kLeftAlt, kLeftAlt);
    ASSERT_EQ(body->GetWindBoxCount(), 3);
    // Only the box that owns the resizer is halved, 0.5 into 0.25 and 0.25, and the other keeps
    // its 0.5. These fractions are exact in binary, so comparing with equality is sound.
    EXPECT_EQ(body->Ratios(), (std::vector<double>{0.25, 0.25, 0.5}));
    EXPECT_EQ(body->GetCurrentWindBox(), body->GetWindBox(0));
    EXPECT_EQ(document->ModifiedLevel(), 2u);
}

TEST_F(OnScreenBody, APlainDoubleClickOnTheResizerClosesItsBox) {
    Show(BoxSettings({0.5, 0.5}));
    // The double click arrives between the second press and its release. That last release goes to
    // the same reference, so the resizer of a box closed by the double click must stay alive until
    // the sequence ends.
    const auto doubleClick = [&](juce::Component& control, juce::ModifierKeys mods) {
        DeliverMouse(control, kJCMouseDown, {7, 7}, mods);
        DeliverMouse(control, kJCMouseUp, {7, 7}, mods);
        DeliverMouse(control, kJCMouseDown, {7, 7}, mods);
        DeliverMouse(control, kJCMouseDoubleClick, {7, 7}, mods);
        DeliverMouse(control, kJCMouseUp, {7, 7}, mods);
    };
    doubleClick(body->Box(0).Separator(), kLeft);
    EXPECT_EQ(body->GetWindBoxCount(), 2);
    doubleClick(body->Box(0).Resizer(), kLeftShift);
    EXPECT_EQ(body->GetWindBoxCount(), 2);
    doubleClick(body->Box(0).Resizer(), kLeft);
    ASSERT_EQ(body->GetWindBoxCount(), 1);
    // The remaining box takes over the closed one's share, 0.5 + 0.5.
    EXPECT_EQ(body->Ratios(), std::vector<double>{1.0});
    body->idlingCallback();
    // The only box stays.
    doubleClick(body->Box(0).Resizer(), kLeft);
    EXPECT_EQ(body->GetWindBoxCount(), 1);
}

TEST_F(OnScreenBody, ThePressedResizerLooksSunken) {
    Show(BoxSettings({0.5, 0.5}));
    ASSERT_TRUE(kJCImage_WindBoxSizer.isValid());
    CBWindBoxResizer& resizer = body->Box(0).Resizer();
    const juce::Rectangle<int> bounds = resizer.getLocalBounds();
    // Builds the reference picture with the drawing calls a resizer is expected to make, on a
    // transparent image of the same size.
    const auto expected = [&](bool pressed) {
        juce::Image image(juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        juce::Graphics g(image);
        JCDrawStdCtrlBackground(g, bounds, juce::Colours::lightgrey, pressed, pressed);
        JCDrawImage(g, kJCImage_WindBoxSizer, bounds);
        return image;
    };
    const auto same = [](const juce::Image& a, const juce::Image& b) {
        // The loops follow the size of the first image, so both images must be equally large.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y)) return false;
        return true;
    };
    const juce::Image released = Snapshot(resizer);
    EXPECT_TRUE(same(released, expected(false)));
    DeliverMouse(resizer, kJCMouseDown, {7, 7}, kLeft);
    EXPECT_TRUE(resizer.IsPressed());
    const juce::Image pressed = Snapshot(resizer);
    SaveScreenshot(pressed, "views_resizer_pressed");
    EXPECT_TRUE(same(pressed, expected(true)));
    // Guards against both states being drawn alike, which would make the sunken look meaningless.
    EXPECT_FALSE(same(pressed, released));
    DeliverMouse(resizer, kJCMouseUp, {7, 7}, kLeft);
    EXPECT_FALSE(resizer.IsPressed());
}

// Renderers read their settings before any layout; the stored origin shows after the first one.
TEST_F(OnScreenBody, AStoredOriginShowsAfterTheFirstLayout) {
    ZKDictionary origin;
    origin.SetValue("OriginX", ZKValueSetasFloat64(6000.0));
    origin.SetValue("OriginY", ZKValueSetasFloat64(0.0));
    Show(BoxSettings({1.0}, {{origin, origin}}));
    for (RecordingRenderer* renderer : body->Renderers()) {
        EXPECT_EQ(renderer->GetScale().GetCurrentMapOrigin(), (ZGPoint{6000.0, 0.0}))
            << renderer->Name();
        // Once the layout has applied the stored origin, nothing may be left waiting to be applied
        // again later.
        EXPECT_FALSE(renderer->GetScale().HasPendingOrigin());
    }
}

TEST_F(OnScreenBody, AWindowSplitInThreeShowsItsBoxesAndResizers) {
    Show(BoxSettings({0.25, 0.25, 0.5}));
    ASSERT_TRUE(kJCImage_WindBoxSizer.isValid());
    const juce::Image shot = Snapshot(*body);
    SaveScreenshot(shot, "views_body_three_boxes");
    const std::vector<int> heights = body->Heights();
    ASSERT_EQ(heights, (std::vector<int>{150, 150, 300}));

    // Down the left renderers' column: one run of their colour per box, as high as the box less
    // its strip, starting at the box's top; the current renderer's frame covers 3 pixels of
    // each side of it.
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < shot.getHeight(); ++y) {
        const bool inRun = shot.getPixelAt(30, y) == kLeftColour;
        // A run is stored as start and length, so start plus length is the next row it expects. A
        // run of 10 rows from 150 continues at row 160, while a match at row 163 opens a new run.
        if (inRun && (runs.empty() || runs.back().first + runs.back().second != y))
            runs.push_back({y, 0});
        if (inRun) ++runs.back().second;
    }
    ASSERT_EQ(runs.size(), 3u);
    int top = 0;
    for (size_t i = 0; i < 3; ++i) {
        const CBRenderer* left = &body->Box(static_cast<int>(i)).Left();
        // The frame hides 3 rows at the top and 3 at the bottom, so the current renderer's run
        // starts 3 lower and is 6 shorter.
        const int frame = body->GetCurrentRenderer() == left ? 3 : 0;
        EXPECT_EQ(runs[i].first, top + frame) << i;
        EXPECT_EQ(runs[i].second, heights[i] - TestBox::kStripHeight - 2 * frame) << i;
        top += heights[i];
    }

    // Each resizer shows its picture at the right end of its box's strip.
    const juce::Rectangle<int> local(0, 0, TestBox::kStripHeight, TestBox::kStripHeight);
    juce::Image expected(juce::Image::ARGB, local.getWidth(), local.getHeight(), true);
    {
        // The inner scope ends the graphics context before the image's pixels are read.
        juce::Graphics g(expected);
        JCDrawStdCtrlBackground(g, local, juce::Colours::lightgrey, false, false);
        JCDrawImage(g, kJCImage_WindBoxSizer, local);
    }
    for (int i = 0; i < 3; ++i) {
        // Converts the resizer's bounds to the body's coordinates, which are those of the
        // screenshot.
        const juce::Rectangle<int> at =
            body->getLocalArea(&body->Box(i).Resizer(), body->Box(i).Resizer().getLocalBounds());
        ASSERT_EQ(at.getBottom(), body->Box(i).getBottom()) << i;
        ASSERT_EQ(at.getRight(), 400) << i;
        int differing = 0;
        int picture = 0;
        for (int y = 0; y < local.getHeight(); ++y) {
            for (int x = 0; x < local.getWidth(); ++x) {
                const juce::Colour seen = shot.getPixelAt(at.getX() + x, at.getY() + y);
                differing += seen != expected.getPixelAt(x, y);
                // Counted separately because two equally blank pictures would also show no
                // difference.
                picture += seen.getBrightness() < 0.5f;
            }
        }
        EXPECT_EQ(differing, 0) << i;
        // The picture's dark marks are there, not only the light background.
        EXPECT_GT(picture, local.getWidth() * 2) << i;
    }
}

}  // namespace
