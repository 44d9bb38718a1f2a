#pragma once

#include "graphics/images/ZGImage.h"
#include "graphics/low/ZGImageQuality.h"
#include "widgets/native/JCNativeComponent.h"

// Shows one graphics-library image on a background colour: at its size in points (a quality-4
// image being of double density) centred when it fits, else fitted into the bounds with its
// aspect kept.
class JCStaticImageNative : public JCNativeComponent {
public:
    JCStaticImageNative() = default;
    explicit JCStaticImageNative(juce::TopLevelWindow* window) : JCNativeComponent(window) {}

    void setStaticImage(const ZGImage& image, ZGImageQuality quality);
    void setBackgroundColor(juce::Colour colour);

    void nativeViewResized(const ZGSize&) override {}
    void nativeViewPaint(const ZGContext& context) override;
    void mouseEvent(const JCMouseEvent&) override {}

private:
    ZGImage fImage;
    ZGImageQuality fQuality = kZGImageQualityDefault;
    juce::Colour fBackground = juce::Colours::lightgrey;
};
