#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "NativeDrawingProbe.h"
#include "graphics/low/ZGNativePort.h"
#include "graphics/low/ZGDisplayScale.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "widgets/native/JCNativeViewLinux.h"
#include "widgets/native/JCStaticImageNative.h"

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

// The static picture, composed once outside the view, shows at the display's density as the view
// would draw it.
TEST(JCStaticImageNativeScale2, ShowsThePictureAsTheGraphicsLibraryDrawsItWithinOne) {
    juce::TopLevelWindow window("test", false);
    JCStaticImageNative view;
    view.setBounds(0, 0, 80, 50);
    window.addAndMakeVisible(view);
    view.setBackgroundColor(juce::Colour(145, 145, 145));
    ASSERT_TRUE(view.hasNativeView());
    view.setStaticImage(MakeProbeImage(), kZGImageQualityHigh);
    const juce::Image shot = Snapshot(view, 2.0f);
    ASSERT_EQ(shot.getWidth(), 160);

    ZGBitmap bitmap(160, 100, kZGBitmapOptionZeroFill);
    const ZGNativePortPtr port =
        ZGNativePortCreateForPixels(bitmap.GetPixels(), 160, 100, bitmap.GetBytesPerRow(), 2.0);
    ASSERT_NE(port, nullptr);
    view.nativeViewPaint(ZGContext(port.get(), ZGSize{80, 50}));
    ZGNativePortFlush(port.get());
    // The shot of an opaque view has no alpha.
    EXPECT_LE(LargestByteDifference(shot.convertedToFormat(juce::Image::ARGB), bitmap), 1);
    EXPECT_EQ(view.getComposeCount(), 1);
    window.removeAllChildren();
}

}  // namespace
