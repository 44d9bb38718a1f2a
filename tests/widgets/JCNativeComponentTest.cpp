#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "GuiTestSupport.h"
#include "NativeDrawingProbe.h"
#include "graphics/low/ZGDisplayScale.h"
#include "graphics/paths/ZGPath.h"
#include "widgets/native/JCNativeViewLinux.h"
#include "widgets/native/JCStaticImageNative.h"

namespace {

// A top-level window that is never put on the screen: enough for the completion calls and for
// snapshots.
class TestWindow : public juce::TopLevelWindow {
public:
    TestWindow() : juce::TopLevelWindow("test", false) { setSize(400, 300); }
    ~TestWindow() override { removeAllChildren(); }
};

bool IsTransparent(const juce::Image& image) {
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x) {
            if (image.getPixelAt(x, y).getAlpha() != 0) return false;
        }
    }
    return true;
}

TEST(JCNativeComponent, NoViewNoDrawingUntilCompleted) {
    ASSERT_EQ(gZGDisplayScale, 1.0);
    ProbeComponent probe;
    probe.setBounds(10, 10, 150, 80);
    probe.repaint();
    probe.repaint(1, 2, 3, 4);
    EXPECT_FALSE(probe.hasNativeView());
    EXPECT_EQ(probe.resizes, 0);
    EXPECT_TRUE(IsTransparent(Snapshot(probe)));
    EXPECT_FALSE(probe.completeCreationIfNeeded());  // no window yet

    // Added to a window later: still nothing until a completion call runs.
    TestWindow window;
    window.addAndMakeVisible(probe);
    EXPECT_TRUE(IsTransparent(Snapshot(probe)));
    EXPECT_EQ(probe.paints, 0);
    EXPECT_EQ(probe.resizes, 0);

    // The first completion sizes the view; later ones create nothing.
    EXPECT_TRUE(probe.completeCreationIfNeeded());
    EXPECT_EQ(probe.resizes, 1);
    EXPECT_EQ(probe.lastSize.width, 150.0);
    EXPECT_EQ(probe.lastSize.height, 80.0);
    JCNativeView* view = probe.getNativeView();
    EXPECT_TRUE(probe.completeCreationIfNeeded());
    EXPECT_TRUE(probe.completeCreationLow(&window));
    EXPECT_EQ(probe.getNativeView(), view);
    EXPECT_EQ(probe.resizes, 1);

    const juce::Image shown = Snapshot(probe);
    EXPECT_EQ(probe.paints, 1);
    EXPECT_FALSE(IsTransparent(shown));
    EXPECT_EQ(view->getCurrentBounds(), juce::Rectangle<int>(0, 0, 150, 80));
    probe.setSize(120, 60);
    EXPECT_EQ(probe.resizes, 2);
    EXPECT_EQ(probe.lastSize.width, 120.0);
    // Promised-file drags do not exist on X11.
    EXPECT_FALSE(probe.startDragFileToSystem(nullptr, "zks"));
}

TEST(JCNativeComponent, CompletionOfChildren) {
    TestWindow window;
    juce::Component box;
    window.addAndMakeVisible(box);
    ProbeComponent direct, nested;
    window.addAndMakeVisible(direct);
    box.addAndMakeVisible(nested);

    // Not recursive: only the window's own children.
    JCNativeComponent::completeCreationOnAllChildren(&window, nullptr, false);
    EXPECT_TRUE(direct.hasNativeView());
    EXPECT_FALSE(nested.hasNativeView());
    // From a component inside the window, its window is found.
    JCNativeComponent::completeCreationOnAllChildren(&box, nullptr, true);
    EXPECT_TRUE(nested.hasNativeView());

    // Outside any window nothing happens.
    juce::Component loose;
    ProbeComponent orphan;
    loose.addAndMakeVisible(orphan);
    JCNativeComponent::completeCreationOnAllChildren(&loose, nullptr, true);
    EXPECT_FALSE(orphan.hasNativeView());
    loose.removeAllChildren();
    box.removeAllChildren();

    // The constructor given a window creates the view at once; the first size reaches it.
    ProbeComponent early(&window);
    EXPECT_TRUE(early.hasNativeView());
    EXPECT_EQ(early.resizes, 0);
    early.setSize(30, 20);
    EXPECT_EQ(early.resizes, 1);
    EXPECT_EQ(early.lastSize.width, 30.0);
}

// Records the repaint requests that reach a component: JUCE hands every one to the component's
// cached image before anything else, whole-component requests as invalidateAll.
class RepaintRecorder : public juce::CachedComponentImage {
public:
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override {
        ++whole;
        return false;
    }
    bool invalidate(const juce::Rectangle<int>&) override {
        ++parts;
        return false;
    }
    void releaseResources() override {}
    int whole = 0;
    int parts = 0;
};

TEST(JCNativeComponent, RepaintsRedrawTheWholeViewOnceItExists) {
    TestWindow window;
    ProbeComponent probe;
    probe.setBounds(20, 30, 200, 100);
    window.addAndMakeVisible(probe);
    auto* recorder = new RepaintRecorder;
    probe.setCachedComponentImage(recorder);  // owned by the component
    recorder->whole = recorder->parts = 0;     // installing it asked for one repaint

    const struct {
        const char* what;
        void (*request)(ProbeComponent&);
    } requests[] = {
        {"repaint of a rectangle",
         [](ProbeComponent& p) { p.repaint(juce::Rectangle<int>(5, 5, 2, 2)); }},
        {"repaint of four ints", [](ProbeComponent& p) { p.repaint(5, 5, 2, 2); }},
        {"repaint()", [](ProbeComponent& p) { p.repaint(); }},
    };
    for (const auto& r : requests) r.request(probe);
    EXPECT_EQ(recorder->whole, 0);
    EXPECT_EQ(recorder->parts, 0);

    ASSERT_TRUE(probe.completeCreationIfNeeded());
    EXPECT_EQ(recorder->whole, 1);  // the new view is shown at once
    for (const auto& r : requests) {
        const int before = recorder->whole;
        r.request(probe);
        EXPECT_EQ(recorder->whole, before + 1) << r.what;
        EXPECT_EQ(recorder->parts, 0) << r.what;
    }
    probe.setCachedComponentImage(nullptr);

    // Whatever JUCE asks to paint, the whole view is drawn.
    ProbeComponent reference;
    reference.setBounds(0, 0, 200, 100);
    window.addAndMakeVisible(reference);
    ASSERT_TRUE(reference.completeCreationIfNeeded());
    juce::Image part(juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g(part);
        g.reduceClipRegion(5, 5, 2, 2);
        probe.paint(g);
    }
    EXPECT_EQ(probe.getNativeView()->getCurrentBounds(), probe.getLocalBounds());
    const juce::Image whole = Snapshot(reference);
    const juce::Image& drawn = probe.getNativeView()->getImage();
    int differing = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) differing += drawn.getPixelAt(x, y) != whole.getPixelAt(x, y);
    }
    EXPECT_EQ(differing, 0);
    window.removeAllChildren();
}

// A picture of one colour, width × height pixels.
ZGImage SolidImage(uint32_t width, uint32_t height, ZGColor colour) {
    ZGBitmap bitmap(width, height, kZGBitmapOptionZeroFill);
    bitmap.ClearPixels(colour);
    return ZGImage(bitmap);
}

TEST(JCStaticImageNative, HighDensityImagesShowAtHalfSizeOrFitted) {
    TestWindow window;
    JCStaticImageNative view;
    view.setBounds(0, 0, 150, 80);
    window.addAndMakeVisible(view);
    const juce::Colour grey(200, 200, 200);
    view.setBackgroundColor(grey);  // completes the view
    ASSERT_TRUE(view.hasNativeView());
    const ZGImage red = SolidImage(200, 100, ZGColor{255, 0, 0, 255});
    const juce::Colour redColour(255, 0, 0);

    const struct {
        const char* what;
        ZGImageQuality quality;
        juce::Rectangle<int> shown;
    } cases[] = {
        // 100 × 50 points, centred.
        {"quality 4", kZGImageQualityHigh2, {25, 15, 100, 50}},
        // Too large at 200 × 100: fitted with its aspect, 150 × 75, centred.
        {"quality 1", kZGImageQualityLow, {0, 3, 150, 75}},
    };
    for (const auto& c : cases) {
        view.setStaticImage(red, c.quality);
        const juce::Image shot = Snapshot(view);
        // Pixels well inside and well outside the expected rectangle (edges may blend).
        const juce::Rectangle<int> inside = c.shown.reduced(1);
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 150; ++x) {
                const juce::Colour px = shot.getPixelAt(x, y);
                if (inside.contains(x, y)) {
                    ASSERT_EQ(px, redColour) << c.what << " at " << x << ", " << y;
                } else if (!c.shown.expanded(1).contains(x, y)) {
                    ASSERT_EQ(px, grey) << c.what << " at " << x << ", " << y;
                }
            }
        }
    }
    window.removeAllChildren();
}

// A picture mostly transparent, with covered, translucent and antialiased pixels, as a page of an
// export is.
ZGImage TranslucentPicture() {
    ZGBitmap bitmap(60, 40, kZGBitmapOptionZeroFill);
    ZGContext c = bitmap.GetContextOfBitmap();
    c.brush = ZGBrush(kZGBrushStyleSolid, ZGColor{20, 30, 160, 255}, ZGColor{});
    c.DrawRect(ZGRect{4, 4, 20, 16});
    ZGPath ellipse;
    ellipse.AddEllipseInRect(ZGRect{18, 10, 56, 36}, true);
    c.brush = ZGBrush(kZGBrushStyleSolid, ZGColor{40, 180, 90, 160}, ZGColor{});
    c.DrawPath(ellipse);
    return ZGImage(bitmap);
}

// The largest byte difference between the shot and what the graphics library draws of the view
// into a bitmap of its size (the shot of an opaque view has no alpha: compared with it opaque).
int DifferenceFromTheGraphicsLibrary(const juce::Image& shot, JCStaticImageNative& view) {
    const ZGBitmap bitmap(static_cast<uint32_t>(view.getWidth()),
                          static_cast<uint32_t>(view.getHeight()), kZGBitmapOptionZeroFill);
    view.nativeViewPaint(bitmap.GetContextOfBitmap());
    return LargestByteDifference(shot.convertedToFormat(juce::Image::ARGB), bitmap);
}

TEST(JCStaticImageNative, ShowsThePictureAsTheGraphicsLibraryDrawsItComposedOncePerChange) {
    TestWindow window;
    // A transparent holder, to see what the view paints around itself.
    juce::Component holder;
    holder.setBounds(0, 0, 400, 300);
    window.addAndMakeVisible(holder);
    JCStaticImageNative view;
    view.setBounds(0, 0, 150, 80);
    holder.addAndMakeVisible(view);
    view.setBackgroundColor(juce::Colour(145, 145, 145));
    ASSERT_TRUE(view.hasNativeView());
    // Nothing behind the view needs painting once it draws.
    EXPECT_TRUE(view.isOpaque());

    // Taken over without a copy of its pixels.
    ZGImage picture = TranslucentPicture();
    const uint32_t images = ZGImage::GetImageGlobalCount();
    view.setStaticImage(std::move(picture), kZGImageQualityHigh);
    EXPECT_TRUE(picture.IsEmpty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(ZGImage::GetImageGlobalCount(), images);

    const struct {
        const char* what;
        int width;
        int height;
    } sizes[] = {
        {"at its size, centred", 150, 80},
        {"fitted into a smaller view", 45, 36},
        {"at its size again", 100, 60},
    };
    int composed = view.getComposeCount();
    for (const auto& c : sizes) {
        view.setSize(c.width, c.height);
        const juce::Image shot = Snapshot(view);
        EXPECT_EQ(view.getComposeCount(), composed + 1) << c.what;
        // Within one for the rounding of translucent pixels over the background.
        const int difference = DifferenceFromTheGraphicsLibrary(shot, view);
        EXPECT_LE(difference, 1) << c.what;
        // Painted again unchanged: the composed picture is only copied.
        const juce::Image again = Snapshot(view);
        EXPECT_EQ(view.getComposeCount(), composed + 1) << c.what;
        EXPECT_EQ(DifferenceFromTheGraphicsLibrary(again, view), difference) << c.what;
        composed = view.getComposeCount();
    }
    SaveScreenshot(Snapshot(view), "static_image_native");
    // JUCE leaves a native component's painting unclipped: nothing of the view shows around it.
    const juce::Image around = Snapshot(holder);
    EXPECT_EQ(around.getPixelAt(view.getRight() + 5, 10).getAlpha(), 0);
    EXPECT_EQ(around.getPixelAt(10, view.getBottom() + 5).getAlpha(), 0);

    // The same colour changes nothing; another one, or another picture, is composed again.
    view.setBackgroundColor(juce::Colour(145, 145, 145));
    Snapshot(view);
    EXPECT_EQ(view.getComposeCount(), composed);
    view.setBackgroundColor(juce::Colour(10, 200, 250));
    const juce::Image blue = Snapshot(view);
    EXPECT_EQ(view.getComposeCount(), composed + 1);
    EXPECT_EQ(blue.getPixelAt(1, 1), juce::Colour(10, 200, 250));
    EXPECT_LE(DifferenceFromTheGraphicsLibrary(blue, view), 1);
    view.setStaticImage(SolidImage(10, 10, ZGColor{255, 0, 0, 255}), kZGImageQualityHigh);
    const juce::Image red = Snapshot(view);
    EXPECT_EQ(view.getComposeCount(), composed + 2);
    EXPECT_EQ(red.getPixelAt(50, 30), juce::Colour(255, 0, 0));
    EXPECT_EQ(red.getPixelAt(44, 30), juce::Colour(10, 200, 250));

    // Opaque pictures at their size are shown from their own pixels; one replacing another is
    // shown from its own.
    view.setSize(150, 80);
    for (const ZGColor colour : {ZGColor{0, 120, 40, 255}, ZGColor{200, 30, 90, 255}}) {
        ZGBitmap opaque(60, 40, kZGBitmapOptionZeroFill);
        DrawProbePicture(opaque.GetContextOfBitmap(), SolidImage(8, 8, colour));
        view.setStaticImage(ZGImage(opaque), kZGImageQualityHigh);
        const juce::Image shot = Snapshot(view);
        EXPECT_LE(DifferenceFromTheGraphicsLibrary(shot, view), 1);
        EXPECT_EQ(shot.getPixelAt(1, 1), juce::Colour(10, 200, 250));
    }

    // No picture: the background alone, nothing composed.
    view.setStaticImage(ZGImage(), kZGImageQualityHigh);
    const int before = view.getComposeCount();
    const juce::Image empty = Snapshot(view);
    EXPECT_EQ(view.getComposeCount(), before);
    EXPECT_EQ(empty.getPixelAt(50, 30), juce::Colour(10, 200, 250));
    window.removeAllChildren();
}

TEST(JCNativeComponent, BridgeDrawsAsTheGraphicsLibraryAtScaleOne) {
    TestWindow window;
    ProbeComponent probe;
    probe.setBounds(0, 0, 160, 90);
    window.addAndMakeVisible(probe);
    ASSERT_TRUE(probe.completeCreationIfNeeded());
    const juce::Image shot = Snapshot(probe);

    ZGBitmap bitmap(160, 90, kZGBitmapOptionZeroFill);
    DrawProbePicture(bitmap.GetContextOfBitmap(), MakeProbeImage());
    EXPECT_EQ(LargestByteDifference(shot, bitmap), 0);
    SaveScreenshot(shot, "native_bridge");

    // The view's image and port were made once for this size, and again only for a new size.
    const JCNativeViewLinux* view = probe.getNativeView();
    Snapshot(probe);
    EXPECT_EQ(view->getAllocationCount(), 1);
    probe.setSize(100, 50);
    Snapshot(probe);
    Snapshot(probe);
    EXPECT_EQ(view->getAllocationCount(), 2);
    window.removeAllChildren();
}

// Draws one rectangle at (0, 0) of its context on white.
class CornerComponent : public JCNativeComponent {
public:
    void nativeViewResized(const ZGSize&) override {}
    void nativeViewPaint(const ZGContext& context) override {
        ZGContext c(context);
        c.ClearPixels(ZGColor{255, 255, 255, 255});
        c.brush = ZGBrush(kZGBrushStyleSolid, ZGColor{0, 160, 0, 255}, ZGColor{});
        c.DrawRect(ZGRect{0, 0, 10, 6});
    }
    void mouseEvent(const JCMouseEvent&) override {}
};

TEST(JCNativeComponent, ContextOriginIsBottomLeft) {
    TestWindow window;
    CornerComponent corner;
    corner.setBounds(0, 0, 40, 30);
    window.addAndMakeVisible(corner);
    ASSERT_TRUE(corner.completeCreationIfNeeded());
    const juce::Image shot = Snapshot(corner);
    const juce::Colour green(0, 160, 0), white(255, 255, 255);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool inRect = x < 10 && y >= 24;
            ASSERT_EQ(shot.getPixelAt(x, y), inRect ? green : white) << x << ", " << y;
        }
    }
    window.removeAllChildren();
}

}  // namespace
