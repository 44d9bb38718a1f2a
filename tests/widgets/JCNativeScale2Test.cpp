#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "NativeDrawingProbe.h"
#include "graphics/low/ZGNativePort.h"
#include "graphics/low/ZGDisplayScale.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "widgets/native/JCNativeViewLinux.h"

namespace {

double AnswerTwo() {
    return 2.0;
}

// The graphics library reads the display scale once, when it starts: this program starts it with
// a provider that answers 2, as on a high-density screen.
class Scale2Environment : public ::testing::Environment {
public:
    void SetUp() override {
        ZGSetDisplayScaleProvider(&AnswerTwo);
        ZGGraphicsMgr::Initialize(0);
    }
    void TearDown() override {
        ZGGraphicsMgr::Terminate();
        ZGSetDisplayScaleProvider(nullptr);
    }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new Scale2Environment);

TEST(JCNativeComponentScale2, BridgeDrawsAsTheGraphicsLibraryWithinOne) {
    ASSERT_EQ(gZGDisplayScale, 2.0);
    juce::TopLevelWindow window("test", false);
    ProbeComponent probe;
    probe.setBounds(0, 0, 160, 90);
    window.addAndMakeVisible(probe);
    ASSERT_TRUE(probe.completeCreationIfNeeded());
    EXPECT_EQ(probe.getNativeView()->getDisplayScale(), 2.0);

    const juce::Image shot = Snapshot(probe, 2.0f);
    ASSERT_EQ(shot.getWidth(), 320);
    ASSERT_EQ(shot.getHeight(), 180);
    // The view's own image holds twice the points in each direction.
    EXPECT_EQ(probe.getNativeView()->getImage().getWidth(), 320);

    // The same drawing into a bitmap of the pixel size, through a port of that display scale over
    // its pixels, as the graphics library's own buffers draw at that scale.
    ZGBitmap bitmap(320, 180, kZGBitmapOptionZeroFill);
    const ZGNativePortPtr port = ZGNativePortCreateForPixels(bitmap.GetPixels(), 320, 180,
                                                             bitmap.GetBytesPerRow(), 2.0);
    ASSERT_NE(port, nullptr);
    DrawProbePicture(ZGContext(port.get(), ZGSize{160, 90}), MakeProbeImage());
    ZGNativePortFlush(port.get());
    EXPECT_LE(LargestByteDifference(shot, bitmap), 1);
    SaveScreenshot(shot, "native_bridge_scale2");
    window.removeAllChildren();
}

}  // namespace
