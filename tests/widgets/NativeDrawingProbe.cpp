/*
 * Draws one fixed picture and measures how far two renderings of it lie apart. The picture depends
 * on nothing but the context and the image passed in, so differing pixels come from the way they
 * were drawn. Drawing and comparing share no state, and the comparison gives a single number for a
 * test to judge.
 */
#include "NativeDrawingProbe.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/paths/ZGPath.h"
#include "graphics/text/ZGFont.h"

ZGImage MakeProbeImage() {
    ZGBitmap bitmap(24, 12, kZGBitmapOptionZeroFill);
    // The factors keep both ramps within a byte: 23 × 10 = 230 and 11 × 20 = 220.
    for (uint32_t y = 0; y < 12; ++y) {
        for (uint32_t x = 0; x < 24; ++x) {
            bitmap.SetPixelColor(x, y, ZGColor{static_cast<uint8_t>(x * 10),
                                               static_cast<uint8_t>(y * 20), 128, 255});
        }
    }
    return ZGImage(bitmap);
}

void DrawProbePicture(const ZGContext& context, const ZGImage& image) {
    ZGContext c(context);
    c.ClearPixels(ZGColor{250, 250, 240, 255});

    ZGPath triangle;
    triangle.StartSubPath({12, 10});
    triangle.AddLine({70, 14});
    triangle.AddCubicBezier({60, 50}, {30, 70}, {18, 60});
    triangle.CloseSubPath();
    c.brush = ZGBrush(kZGBrushStyleSolid, ZGColor{220, 40, 30, 255}, ZGColor{});
    c.pen = ZGPen(kZGBrushStyleSolid, ZGColor{20, 30, 160, 255}, ZGColor{}, 2.0,
                  kZGPenSizeModeAbsolute);
    c.DrawPath(triangle);

    ZGPath ellipse;
    ellipse.AddEllipseInRect(ZGRect{80, 8, 140, 40}, true);
    // Partly transparent, so blending is compared too. The triangle's pen still applies, until it
    // is reset for the text.
    c.brush = ZGBrush(kZGBrushStyleSolid, ZGColor{40, 180, 90, 160}, ZGColor{});
    c.DrawPath(ellipse);

    const ZGFont font("DejaVu Sans", 13.0, kZGFontStyleRegular);
    c.brush = ZGBrush(kZGBrushStyleSolid, ZGColor{0, 0, 0, 255}, ZGColor{});
    c.pen = ZGPen();
    c.DrawText(ZKString("440 Hz"), font, ZGPoint{84, 62}, kZGAffineTransformIdentity,
               kZGTextAlignmentLeft);

    c.DrawImage(image, ZGRect{20, 66, 68, 86}, false, kZGImageQualityDefault);
}

int LargestByteDifference(const juce::Image& image, const ZGBitmap& bitmap) {
    if (!image.isValid() || image.getWidth() != static_cast<int>(bitmap.GetWidth()) ||
        image.getHeight() != static_cast<int>(bitmap.GetHeight())) {
        // Two bytes differ by 255 at most, so this cannot pass for a real difference.
        return 256;
    }
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    int largest = 0;
    for (int y = 0; y < data.height; ++y) {
        const uint8_t* a = data.getLinePointer(y);
        const uint8_t* b = bitmap.PixelAddress(0, static_cast<uint32_t>(y));
        for (int i = 0; i < data.width * 4; ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    }
    return largest;
}
