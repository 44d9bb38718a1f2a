// Two layered renderers in one box of a body on the test display: the current one's frame, its
// colour during a drag, a toggle's pressed picture and a message box, found in the screenshot.
#include <gtest/gtest.h>

#include <memory>

#include "GuiTestSupport.h"
#include "LayeredRenderer.h"
#include "graphics/images/ZGImage.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "tests/views/ViewsTestSupport.h"
#include "views/base/CBRendTracker.h"

namespace {

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);

juce::Colour Opaque(ZGColor c) {
    return juce::Colour(c.red, c.green, c.blue);
}

class OnScreenRenderers : public ::testing::Test {
protected:
    void SetUp() override {
        ZGGraphicsMgr::Initialize(ZGGraphicsMgr::kApplicationOptions);
        document = new TrackedDocument(nullptr);
        window = std::make_unique<juce::DocumentWindow>("renderers", juce::Colours::white, 0, true);
        body = std::make_unique<LayeredBody>(document, window.get());
        body->setSize(600, 320);
        window->setContentNonOwned(body.get(), true);
        window->setTopLeftPosition(20, 20);
        window->setVisible(true);
        body->ApplyUserSettingsToWindow(BoxSettings({1.0}));
        body->NotifyWindBoxesHasChanged();
        PumpMessages(100);
    }
    void TearDown() override {
        window->clearContentComponent();
        body.reset();
        window.reset();
        document->Delete();
        ZGGraphicsMgr::Terminate();
    }

    TrackedDocument* document = nullptr;
    std::unique_ptr<juce::DocumentWindow> window;
    std::unique_ptr<LayeredBody> body;
};

TEST_F(OnScreenRenderers, TheCurrentFrameAPressedToggleAndAMessageBoxShow) {
    LayeredRenderer& left = body->Box(0).Left();
    LayeredRenderer& right = body->Box(0).Right();
    ASSERT_GT(left.getWidth(), 100);
    ASSERT_TRUE(left.hasNativeView());
    left.SetAsCurrentRendererTarget(true);
    right.info = "Zoom 200 %";
    right.ImmediateRefresh(kCBRendStateHilite, false);

    // A toggle over the view's pixels 20 to 60 from the left and the top, its pressed picture
    // plain green.
    ZGBitmap green(16, 16, 0);
    green.ClearPixels(ZGColor{0, 200, 0, 255});
    const double height = left.getHeight();
    auto* toggle =
        new CBRendTrackerToggle(&left, 3, nullptr, {20.0, height - 60.0, 60.0, height - 20.0},
                                ZGImage(), ZGImage(green), ZGImage(), ZGImage());
    ASSERT_TRUE(left.AttachRendTracker(toggle));
    DeliverMouse(left, kJCMouseDown, {40, 40}, kLeft);
    ASSERT_TRUE(toggle->IsInside());
    PumpMessages(100);

    const juce::Image shot = Snapshot(*body);
    SaveScreenshot(shot, "views_renderers_current_toggle_info");
    const int middle = left.getHeight() / 2;
    const juce::Colour frame = Opaque(CBRendHelpers::kColorHilited);
    EXPECT_EQ(PixelAt(shot, left.getX() + 1, middle), frame);
    EXPECT_NE(PixelAt(shot, right.getX() + 1, middle), frame);
    EXPECT_EQ(PixelAt(shot, left.getX() + 40, 40), juce::Colour(0, 200, 0));

    const ZGRect box = CBRendHelpers::DisplayInfoRect(right.getWidth(), right.info);
    ASSERT_GT(box.Width(), 40.0);
    // y up in the view: the box's top edge lies box.y1 pixels above the bottom.
    const int boxLeft = right.getX() + static_cast<int>(box.x0);
    const int boxMiddle = right.getHeight() - static_cast<int>((box.y0 + box.y1) / 2.0);
    const juce::Colour inside = PixelAt(shot, boxLeft + 3, boxMiddle);
    EXPECT_GT(inside.getBlue(), 150) << inside.toDisplayString(true);
    EXPECT_LT(inside.getRed(), 100) << inside.toDisplayString(true);
    const juce::Colour outside = PixelAt(shot, boxLeft - 4, boxMiddle);
    EXPECT_NE(outside, inside);
    // A box 21 pixels high (twice the font's size × 0.85, plus one), 12 pixels in from the
    // view's right and bottom edges, with the text in white inside it.
    EXPECT_EQ(box.y0, 12.0);
    EXPECT_EQ(box.Height(), 21.0);
    EXPECT_EQ(box.x1, right.getWidth() - 12.0);
    const int boxRight = right.getX() + static_cast<int>(box.x1);
    const int boxTop = right.getHeight() - static_cast<int>(box.y1);
    // The box's translucent blue over whatever lies below it.
    const auto tinted = [&](int x, int y) {
        const juce::Colour c = PixelAt(shot, x, y);
        return c.getRed() < 100 && c.getGreen() < 100 && c.getBlue() >= 160;
    };
    EXPECT_TRUE(tinted(boxRight - 2, boxMiddle));
    EXPECT_FALSE(tinted(boxRight + 2, boxMiddle));
    // Its ends are rounded: the top edge is checked half way along, above the text.
    const int boxCentre = (boxLeft + boxRight) / 2;
    EXPECT_TRUE(tinted(boxCentre, boxTop + 1));
    EXPECT_FALSE(tinted(boxCentre, boxTop - 2));
    int white = 0;
    for (int x = boxLeft; x < boxRight; ++x)
        for (int y = boxTop; y < boxTop + 21; ++y) {
            const juce::Colour c = PixelAt(shot, x, y);
            if (c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200) ++white;
        }
    EXPECT_GT(white, 20);
    DeliverMouse(left, kJCMouseUp, {40, 40}, kLeft);
    EXPECT_FALSE(left.IsRendTrackerRunning());

    // A drag over the right one shows its frame in the high colour.
    right.itemDragEnter({CBRenderer::kDragDescription, &left, {30, 30}});
    PumpMessages(100);
    const juce::Image dragging = Snapshot(*body);
    SaveScreenshot(dragging, "views_renderers_drag_over");
    EXPECT_EQ(PixelAt(dragging, right.getX() + 1, middle),
              Opaque(CBRendHelpers::kColorHilitedHigh));
    right.itemDragExit({CBRenderer::kDragDescription, &left, {30, 30}});
}

}  // namespace
