#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/low/ZGNativePort.h"

class JCNativeComponent;

// The view of a native component on Linux: a kept ARGB software image of the component's size
// times the display scale, and a graphics-library port over its pixels (the same premultiplied
// 32-bit layout, y up, one unit of the port being scale pixels). A paint clears the image, lets
// the owner draw the whole view into a context of the component's size in points, and draws the
// image into the component's bounds. The image and port are made again only when the size
// changes.
class JCNativeViewLinux {
public:
    JCNativeViewLinux(JCNativeComponent* owner, double displayScale);

    void paint(juce::Graphics& g);
    // Asks JUCE to repaint the owner's whole area.
    void repaintOwner();

    double getDisplayScale() const { return mDisplayZcale; }
    // The bounds drawn last, origin (0, 0); empty before the first paint.
    juce::Rectangle<int> getCurrentBounds() const { return mCurrBounds; }
    // The image drawn last (null before the first paint).
    const juce::Image& getImage() const { return mImage; }
    // How many times an image and its port were made.
    int getAllocationCount() const { return mAllocationCount; }

private:
    bool prepare(int pixelWidth, int pixelHeight);

    JCNativeComponent* mOwner;
    double mDisplayZcale;
    juce::Rectangle<int> mCurrBounds;
    juce::Image mImage;
    ZGNativePortPtr mPort;
    uint8_t* mPixels = nullptr;
    size_t mByteLength = 0;
    int mAllocationCount = 0;
};
