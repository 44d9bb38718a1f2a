/*
 * Draws the widget layer's shapes, pictures and text on a juce::Graphics and prepares the pictures
 * themselves. Larger shapes are composed from the line, stroke and fill helpers, each of which
 * sets the graphics colour and leaves it changed, so the order of calls decides what lies on top
 * and which colour is current. Both text forms share one routine that measures, shortens, aligns,
 * fills the background and then draws.
 */
#include "widgets/drawing/JCDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Adds one half and truncates, as the layout rules round.
int RoundHalfUp(double value) {
    return static_cast<int>(value + 0.5);
}

// Truncates each channel and drops the alpha, so the result is opaque whatever c was: a channel of
// 222 at 0.8 is 177.6 and becomes 177.
juce::Colour Scaled(juce::Colour c, double factor) {
    return juce::Colour(static_cast<juce::uint8>(c.getRed() * factor),
                        static_cast<juce::uint8>(c.getGreen() * factor),
                        static_cast<juce::uint8>(c.getBlue() * factor));
}

template <typename Transform>
juce::Image MapChannels(const juce::Image& image, Transform transform) {
    if (!image.isValid()) return {};
    // Handles to a juce::Image share their pixels, so without createCopy the caller's picture
    // would change too.
    juce::Image copy = image.createCopy();
    juce::Image::BitmapData data(copy, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y) {
        for (int x = 0; x < data.width; ++x) {
            const juce::Colour c = data.getPixelColour(x, y);
            data.setPixelColour(
                x, y,
                juce::Colour(transform(c.getRed()), transform(c.getGreen()),
                             transform(c.getBlue()), c.getAlpha()));
        }
    }
    return copy;
}

}  // namespace

// A model relatively taller than the area takes its full height, any other its full width; the
// other side is then centred. In an area of 100 x 50 at 0, 0 a 50 x 50 model gives 25, 0, 50, 50,
// and a 200 x 50 model gives 0, 13, 100, 25, since 12.5 rounds up. A width below 1 counts as
// aspect 1, which avoids dividing by zero.
juce::Rectangle<int> JCRectMakeProportional(const juce::Rectangle<int>& area,
                                            const juce::Rectangle<int>& model) {
    const double modelAspect =
        model.getWidth() < 1 ? 1.0 : static_cast<double>(model.getHeight()) / model.getWidth();
    const double areaAspect =
        area.getWidth() < 1 ? 1.0 : static_cast<double>(area.getHeight()) / area.getWidth();
    const double x = area.getX();
    const double y = area.getY();
    const double w = area.getWidth();
    const double h = area.getHeight();
    if (modelAspect > areaAspect) {
        const double halfWidth = (h / 2) / modelAspect;
        return {RoundHalfUp(x + w / 2 - halfWidth), area.getY(), RoundHalfUp(2 * halfWidth),
                area.getHeight()};
    }
    const double halfHeight = (w / 2) * modelAspect;
    return {area.getX(), RoundHalfUp(y + h / 2 - halfHeight), area.getWidth(),
            RoundHalfUp(2 * halfHeight)};
}

juce::Image JCImageMakeDarken(const juce::Image& image) {
    return MapChannels(image, [](juce::uint8 c) { return static_cast<juce::uint8>(c * 0.6); });
}

juce::Image JCImageMakeLighten(const juce::Image& image) {
    return MapChannels(image,
                       [](juce::uint8 c) { return static_cast<juce::uint8>(c * 0.6 + 96.2); });
}

juce::Image JCImageMakeFromXPM(const char* const* xpm) {
    juce::Image image;
    XPMDecoderClientForJuce client(&image);
    // The client fills the local image, so a decode that fails midway hands none of its pixels to
    // the caller.
    if (XPMDecoder_ReadDataFromLines(&client, xpm) != kXPMNoErr) return {};
    return image;
}

// Thin straight lines leave out the far end: from 2, 5 to 6, 5 the columns 2 to 5 are filled, and
// equal points draw nothing. The ends may come in either order.
void JCDrawLine(juce::Graphics& g, juce::Point<int> p1, juce::Point<int> p2, juce::Colour colour,
                int thickness, int) {
    g.setColour(colour);
    // Whole-pixel lines as integer rectangles: JUCE fills those straight through any clip, where
    // its float lines build an edge table each.
    if (thickness == 1 && p1.x == p2.x) {
        g.fillRect(p1.x, std::min(p1.y, p2.y), 1, std::abs(p2.y - p1.y));
    } else if (thickness == 1 && p1.y == p2.y) {
        g.fillRect(std::min(p1.x, p2.x), p1.y, std::abs(p2.x - p1.x), 1);
    } else {
        g.drawLine(juce::Line<int>(p1, p2).toFloat(), static_cast<float>(thickness));
    }
}

void JCDrawStrokeRect(juce::Graphics& g, const juce::Rectangle<int>& rect, juce::Colour colour,
                      int thickness, int corner, int) {
    g.setColour(colour);
    if (corner >= 1) {
        // This stroke is centred on the rectangle's edge, so half of it lies outside; the square
        // form below stays inside.
        g.drawRoundedRectangle(rect.toFloat(), static_cast<float>(corner),
                               static_cast<float>(thickness));
    } else if (thickness > 0) {
        // The four sides as integer rectangles, split as JUCE's drawRect splits them, which would
        // fill them through a float rectangle list and an edge table.
        juce::Rectangle<int> r = rect;
        // Each call shrinks r, so the sides never overlap and a translucent colour is not laid
        // twice on the corners. For 10 x 6 and thickness 1, top and bottom are 10 x 1, left and
        // right 1 x 4. In a rectangle one row high the top takes it all and the others are empty.
        const juce::Rectangle<int> sides[] = {r.removeFromTop(thickness),
                                              r.removeFromBottom(thickness),
                                              r.removeFromLeft(thickness),
                                              r.removeFromRight(thickness)};
        for (const juce::Rectangle<int>& side : sides) {
            if (!side.isEmpty()) g.fillRect(side);
        }
    }
}

void JCDrawFillRect(juce::Graphics& g, const juce::Rectangle<int>& rect, juce::Colour colour,
                    int corner, int) {
    g.setColour(colour);
    if (corner >= 1) {
        g.fillRoundedRectangle(rect.toFloat(), static_cast<float>(corner));
    } else {
        g.fillRect(rect);
    }
}

void JCDrawStrokeFillRect(juce::Graphics& g, const juce::Rectangle<int>& rect,
                          juce::Colour strokeColour, juce::Colour fillColour, int thickness,
                          int corner, int, int) {
    JCDrawFillRect(g, rect, fillColour, corner);
    JCDrawStrokeRect(g, rect, strokeColour, thickness, corner);
}

void JCDrawStdCtrlBackground(juce::Graphics& g, const juce::Rectangle<int>& rect,
                             juce::Colour colour, bool darkened, bool sunken) {
    juce::Colour fill = colour;
    juce::Colour topLeft = sunken ? Scaled(colour, 0.8) : kJCColorWhite;
    juce::Colour bottomRight = sunken ? kJCColorWhite : Scaled(colour, 0.8);
    // Darkening follows the choice of bevel colours, so the shaded edge is scaled twice: 222
    // becomes 177, then 106, beside a fill of 133.
    if (darkened) {
        fill = Scaled(fill, 0.6);
        topLeft = Scaled(topLeft, 0.6);
        bottomRight = Scaled(bottomRight, 0.6);
    }
    JCDrawStrokeRect(g, rect, kJCColorStdControllerBorder, 1, 0);
    const juce::Rectangle<int> inner(rect.getX() + 1, rect.getY() + 1,
                                     std::max(0, rect.getWidth() - 2),
                                     std::max(0, rect.getHeight() - 2));
    JCDrawFillRect(g, inner, fill, 0);
    const int x1 = inner.getX();
    const int y1 = inner.getY();
    // x2 and y2 lie one past the inner area, on the outline's last column and row. For 10 x 10 at
    // 0, 0 the bottom-right lines therefore recolour column 9 and row 9 from 1 to 8, and must come
    // after the outline.
    const int x2 = x1 + inner.getWidth();
    const int y2 = y1 + inner.getHeight();
    JCDrawLine(g, {x1, y1}, {x2, y1}, topLeft, 1);
    JCDrawLine(g, {x1, y1}, {x1, y2}, topLeft, 1);
    JCDrawLine(g, {x2, y2}, {x2, y1}, bottomRight, 1);
    JCDrawLine(g, {x2, y2}, {x1, y2}, bottomRight, 1);
}

void JCDrawImage(juce::Graphics& g, const juce::Image& image, juce::Point<int> at) {
    // JUCE draws images with the current opacity, so a translucent colour set earlier would fade
    // the picture.
    g.setOpacity(1.0f);
    g.drawImageAt(image, at.x, at.y);
}

void JCDrawImage(juce::Graphics& g, const juce::Image& image, const juce::Rectangle<int>& rect) {
    if (!image.isValid() || rect.isEmpty()) return;
    // An odd spare pixel goes to the right or bottom: 16 in 21 leaves 2 and 3. A larger image
    // overhangs the rectangle, as nothing clips it here.
    JCDrawImage(g, image,
                juce::Point<int>(rect.getX() + (rect.getWidth() - image.getWidth()) / 2,
                                 rect.getY() + (rect.getHeight() - image.getHeight()) / 2));
}

void JCDrawImage(juce::Graphics& g, const juce::Image& image, const juce::Rectangle<int>& rect,
                 juce::Colour background) {
    JCDrawFillRect(g, rect, background, 0);
    JCDrawImage(g, image, rect);
}

void JCGetTextExtent(const juce::Font& font, const juce::String& text, int* width, int* height) {
    if (width != nullptr) *width = font.getStringWidth(text);
    if (height != nullptr) *height = static_cast<int>(std::floor(font.getHeight() + 0.5f));
}

namespace {

// The point form passes a rectangle of zero width, so the same alignment sums serve both: a text
// 40 wide at x 100 starts at 60 when right-aligned and at 80 when centred.
juce::Rectangle<int> DrawTextLow(juce::Graphics& g, juce::String text, const juce::Font& font,
                                 const juce::Rectangle<int>& rect, bool atPoint, unsigned flags,
                                 juce::Colour textColour, juce::Colour backColour) {
    if (text.isEmpty()) return {rect.getX(), rect.getY(), 0, 0};
    g.setFont(font);
    int width = 0;
    int height = 0;
    JCGetTextExtent(font, text, &width, &height);
    if (!atPoint && (flags & kJCTextTruncate) != 0) {
        const int available = std::max(0, rect.getWidth());
        if (width > available) {
            // The cut is an estimate by average character width: 20 characters measuring 200 in a
            // space of 100 keep 10, plus the dots. With two or fewer kept, only the dots remain.
            // The new text is measured again because alignment and the returned box use its width.
            const double ratio = std::clamp(static_cast<double>(available) / width, 0.0, 1.0);
            const int keep = static_cast<int>(text.length() * ratio);
            text = keep > 2 ? text.substring(0, keep) + "..." : juce::String("...");
            JCGetTextExtent(font, text, &width, &height);
        }
    }
    int x = rect.getX();
    if ((flags & kJCTextAlignRight) != 0) {
        x += rect.getWidth() - width;
    } else if ((flags & kJCTextAlignCenter) != 0) {
        x += (rect.getWidth() - width) / 2;
    }
    const int y = rect.getY();
    if ((flags & (kJCTextBackBox | kJCTextBackRound)) != 0) {
        const int fh = static_cast<int>(font.getHeight());
        juce::Rectangle<int> box = rect;
        // In the rectangle form the box is the whole rectangle; at a point it grows around the
        // text. A font height of 16 adds 16 on each side and 2 above and below.
        if (atPoint) {
            const int pad = std::max(1, fh / 8);
            box = {x - fh, y - pad, std::max(0, width + 2 * fh), std::max(0, height + 2 * pad)};
        }
        JCDrawFillRect(g, box, backColour, (flags & kJCTextBackRound) != 0 ? fh / 2 + 1 : 0);
    }
    // Set only now, because filling the box changes the current colour.
    g.setColour(textColour);
    g.drawSingleLineText(text, x, y + static_cast<int>(std::floor(font.getAscent() + 0.5f)),
                         juce::Justification::left);
    return {x, y, width, height};
}

}  // namespace

juce::Rectangle<int> JCDrawText(juce::Graphics& g, const juce::String& text,
                                const juce::Font& font, juce::Point<int> at, unsigned flags,
                                juce::Colour textColour, juce::Colour backColour) {
    return DrawTextLow(g, text, font, {at.x, at.y, 0, 0}, true, flags, textColour, backColour);
}

juce::Rectangle<int> JCDrawText(juce::Graphics& g, const juce::String& text,
                                const juce::Font& font, const juce::Rectangle<int>& rect,
                                unsigned flags, juce::Colour textColour, juce::Colour backColour) {
    return DrawTextLow(g, text, font, rect, false, flags, textColour, backColour);
}

int XPMDecoderClientForJuce::CreateImage(unsigned int width, unsigned int height) {
    *fTarget = juce::Image(juce::Image::ARGB, static_cast<int>(width), static_cast<int>(height),
                           true);
    return 0;
}

void XPMDecoderClientForJuce::SetMaskColor(unsigned char r, unsigned char g, unsigned char b) {
    fMaskColor = juce::Colour(r, g, b);
}

// The mask has to be set before the pixels arrive. Until then it is transparent black, which no
// opaque pixel equals, so a picture without a mask keeps its black pixels. Masked pixels stay as
// CreateImage cleared them.
void XPMDecoderClientForJuce::SetPixel(unsigned int x, unsigned int y, unsigned char r,
                                       unsigned char g, unsigned char b) {
    const juce::Colour colour(r, g, b);
    if (colour == fMaskColor) return;
    fTarget->setPixelAt(static_cast<int>(x), static_cast<int>(y), colour);
}
