/*
 * Keeps a picture with its lightened copy, both renewed together, so that painting only has to
 * pick one by the enabled state.
 */
#include "widgets/drawing/JCStaticImage.h"

#include "widgets/drawing/JCDrawing.h"

JCStaticImage::JCStaticImage(const juce::Image& image) {
    if (image.isValid()) keep(image);
}

void JCStaticImage::keep(const juce::Image& image) {
    fImage = image;
    fDisabledImage = JCImageMakeLighten(image);
}

void JCStaticImage::setStaticImage(const juce::Image& image) {
    keep(image);
    // Without this, setting the earlier XPM array again would be skipped and this picture would
    // stay.
    fLastXPM = nullptr;
    repaint();
}

void JCStaticImage::setStaticImageWithXPM(const char* const* xpm) {
    if (xpm == fLastXPM) return;
    keep(JCImageMakeFromXPM(xpm));
    fLastXPM = xpm;
    repaint();
}

void JCStaticImage::enablementChanged() {
    repaint();
}

void JCStaticImage::paint(juce::Graphics& g) {
    const juce::Rectangle<int> bounds = getLocalBounds();
    if (!fImage.isValid() || bounds.isEmpty()) return;
    JCDrawImage(g, isEnabled() ? fImage : fDisabledImage, bounds);
}
