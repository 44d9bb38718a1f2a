#pragma once

#include "graphics/images/ZGImage.h"
#include "graphics/low/ZGImageQuality.h"
#include "widgets/native/JCNativeComponent.h"

// Shows one graphics-library image on a background colour: at its size in points (a quality-4
// image being of double density) centred when it fits, else fitted into the bounds with its
// aspect kept.
//
// The picture is composed over the background (always opaque) once per image, colour and size
// into an opaque image that every paint then only copies: a picture is megabytes, and drawing it
// into the view's buffer and that buffer into the window at every paint cost many times the
// picture itself. An opaque picture shown at its size needs no composing: it is read from its own
// pixels.
class JCStaticImageNative : public JCNativeComponent {
public:
    JCStaticImageNative() = default;
    explicit JCStaticImageNative(juce::TopLevelWindow* window) : JCNativeComponent(window) {}

    void setStaticImage(const ZGImage& image, ZGImageQuality quality);
    // The same, the image taken over without a copy of its pixels.
    void setStaticImage(ZGImage&& image, ZGImageQuality quality);
    void setBackgroundColor(juce::Colour colour);

    void nativeViewResized(const ZGSize&) override {}
    void nativeViewPaint(const ZGContext& context) override;
    void mouseEvent(const JCMouseEvent&) override {}
    void paint(juce::Graphics& g) override;

    // How many times the picture was composed over the background for showing.
    int getComposeCount() const { return fComposeCount; }

private:
    // After a change of the image, its quality or the background: composed again at next paint.
    void changed();
    // Composes the picture for the component's current size unless it is done already.
    void composeIfNeeded();
    // Drops the shown image when it reads the picture's own pixels, before the picture goes.
    void letPictureGo();

    ZGImage fImage;
    ZGImageQuality fQuality = kZGImageQualityDefault;
    juce::Colour fBackground = juce::Colours::lightgrey;
    // The picture over the background, opaque, and where it goes in the component; the rest of
    // the component is plain background.
    juce::Image fShown;
    juce::Rectangle<int> fShownArea;
    // The component's size the picture was composed for; empty when it is to be made again.
    juce::Rectangle<int> fShownFor;
    // Whether the shown image reads fImage's pixels (declared after it, so it goes first).
    bool fShownIsPicture = false;
    // What the graphics library draws into when the picture is scaled.
    juce::Image fDrawn;
    int fComposeCount = 0;
};
