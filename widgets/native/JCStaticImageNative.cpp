#include "widgets/native/JCStaticImageNative.h"

#include "graphics/drawing/ZGContext.h"

void JCStaticImageNative::setStaticImage(const ZGImage& image, ZGImageQuality quality) {
    completeCreationIfNeeded();
    fImage.Assign(image);
    fQuality = quality;
    repaint();
}

void JCStaticImageNative::setBackgroundColor(juce::Colour colour) {
    completeCreationIfNeeded();
    if (colour == fBackground) return;
    fBackground = colour;
    repaint();
}

void JCStaticImageNative::nativeViewPaint(const ZGContext& context) {
    ZGContext ctx(context);
    ctx.ClearPixels(ZGColor{fBackground.getRed(), fBackground.getGreen(), fBackground.getBlue(),
                            fBackground.getAlpha()});
    if (fImage.IsEmpty()) return;
    const double divisor = fQuality == kZGImageQualityHigh2 ? 2.0 : 1.0;
    const double width = fImage.GetWidth() / divisor;
    const double height = fImage.GetHeight() / divisor;
    const double boundsWidth = getWidth();
    const double boundsHeight = getHeight();
    if (boundsWidth >= width && boundsHeight >= height) {
        const double x = (boundsWidth - width) / 2;
        const double y = (boundsHeight - height) / 2;
        ctx.DrawImage(fImage, ZGRect{x, y, x + width, y + height}, false, fQuality);
    } else {
        ctx.DrawImage(fImage, ZGRect{0, 0, boundsWidth, boundsHeight}, true, fQuality);
    }
}
