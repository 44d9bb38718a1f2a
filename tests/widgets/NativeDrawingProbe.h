#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/images/ZGImage.h"
#include "widgets/native/JCNativeComponent.h"

// A drawing of paths, text and an image through the graphics library, the same for a native
// component and for a bitmap drawn directly, so that their pixels can be compared.
void DrawProbePicture(const ZGContext& context, const ZGImage& image);
// A small picture of its own (a colour ramp) for DrawProbePicture.
ZGImage MakeProbeImage();

// A native component that draws DrawProbePicture and counts the calls it receives.
class ProbeComponent : public JCNativeComponent {
public:
    ProbeComponent() : fImage(MakeProbeImage()) {}
    explicit ProbeComponent(juce::TopLevelWindow* window)
        : JCNativeComponent(window), fImage(MakeProbeImage()) {}

    void nativeViewResized(const ZGSize& size) override {
        ++resizes;
        lastSize = size;
    }
    void nativeViewPaint(const ZGContext& context) override {
        ++paints;
        DrawProbePicture(context, fImage);
    }
    void mouseEvent(const JCMouseEvent&) override {}
    // Also records the area JUCE asked to paint.
    void paint(juce::Graphics& g) override {
        lastClip = g.getClipBounds();
        JCNativeComponent::paint(g);
    }

    int resizes = 0;
    int paints = 0;
    ZGSize lastSize;
    juce::Rectangle<int> lastClip;

private:
    ZGImage fImage;
};

// The largest difference of one byte between the image's pixels (its memory rows) and the
// bitmap's; 256 when their sizes differ.
int LargestByteDifference(const juce::Image& image, const ZGBitmap& bitmap);
