/*
 * Paints a native component through an off-screen image. Each paint makes sure that image and port
 * fit the component's size in pixels, clears the pixels, lets the owner draw into them through a
 * context and hands the image to JUCE. The port works directly on the image's memory, so the two
 * are replaced together and direct pixel access is bracketed by port calls.
 */
#include "widgets/native/JCNativeViewLinux.h"

#include <cmath>
#include <cstring>

#include "graphics/drawing/ZGContext.h"
#include "graphics/low/ZGDisplayScale.h"
#include "widgets/native/JCNativeComponent.h"
#include "widgets/native/JCNativeView.h"

JCNativeViewLinux::JCNativeViewLinux(JCNativeComponent* owner, double displayScale)
    : mOwner(owner), mDisplayZcale(displayScale) {}

bool JCNativeViewLinux::prepare(int pixelWidth, int pixelHeight) {
    if (mPort != nullptr && mImage.getWidth() == pixelWidth && mImage.getHeight() == pixelHeight) {
        return true;
    }
    // The old port goes first, because it points into the pixels of the image replaced next.
    mPort.reset();
    mPixels = nullptr;
    mImage = juce::Image(juce::Image::ARGB, pixelWidth, pixelHeight, true,
                         juce::SoftwareImageType());
    // A software image's pixels stay where they are for the image's life: the port may keep them.
    const juce::Image::BitmapData data(mImage, juce::Image::BitmapData::readWrite);
    mPort = ZGNativePortCreateForPixels(data.data, static_cast<uint32_t>(pixelWidth),
                                        static_cast<uint32_t>(pixelHeight),
                                        static_cast<uint32_t>(data.lineStride), mDisplayZcale);
    ++mAllocationCount;
    if (mPort == nullptr) {
        // Dropping the image makes the next paint's size check fail, so creation is tried again.
        mImage = {};
        return false;
    }
    mPixels = data.data;
    mByteLength = static_cast<size_t>(data.lineStride) * static_cast<size_t>(pixelHeight);
    return true;
}

void JCNativeViewLinux::paint(juce::Graphics& g) {
    const int width = mOwner->getWidth();
    const int height = mOwner->getHeight();
    if (width <= 0 || height <= 0) return;
    // Rounds to the nearest pixel and never to none: 101 at scale 1.5 gives 152.
    const int pixelWidth = std::max(1, static_cast<int>(std::lround(width * mDisplayZcale)));
    const int pixelHeight = std::max(1, static_cast<int>(std::lround(height * mDisplayZcale)));
    if (!prepare(pixelWidth, pixelHeight)) return;

    // The owner draws the whole view every time, over transparent pixels as a view of its own
    // would start.
    ZGNativePortFlush(mPort.get());
    // The clearing bypasses the port, hence the flush before it and the dirty mark after it.
    std::memset(mPixels, 0, mByteLength);
    ZGNativePortMarkDirty(mPort.get());
    const ZGContext context(mPort.get(), ZGSize{static_cast<double>(width),
                                                static_cast<double>(height)});
    const juce::Rectangle<int> bounds(0, 0, width, height);
    if (mCurrBounds != bounds) mCurrBounds = bounds;
    mOwner->nativeViewPaint(context);
    // The owner's drawing must have reached the pixels before JUCE reads the image.
    ZGNativePortFlush(mPort.get());

    // JUCE draws images with the current opacity, which could be left over from earlier drawing.
    g.setOpacity(1.0f);
    if (pixelWidth == width && pixelHeight == height) {
        g.drawImageAt(mImage, 0, 0);
    } else {
        g.drawImage(mImage, 0, 0, width, height, 0, 0, pixelWidth, pixelHeight);
    }
}

void JCNativeViewLinux::repaintOwner() {
    // The qualified call is needed: the owner's own repaint() hides JUCE's and leads back here,
    // without end.
    mOwner->juce::Component::repaint();
}

JCNativeView* JCNativeViewCreate(JCNativeComponent* owner, juce::TopLevelWindow*) {
    // The scale is copied here; a later change of the global doesn't reach this view.
    return new JCNativeViewLinux(owner, gZGDisplayScale);
}

void JCNativeViewDelete(JCNativeView* view) {
    delete view;
}

bool JCNativeViewActivateGPort(JCNativeView*) {
    return true;
}

void JCNativeViewDeactivateGPort(JCNativeView*) {}

void JCNativeViewRepaint(JCNativeView* view) {
    if (view != nullptr) view->repaintOwner();
}

void JCNativeViewPaint(JCNativeView* view, juce::Graphics& g) {
    if (view != nullptr) view->paint(g);
}

bool JCNativeViewStartDragFileToSystem(void*, const char*) {
    return false;
}
