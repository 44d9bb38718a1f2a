/*
 * Draws a centred line whose direction follows the component's shape at each paint, so resizing
 * can turn it.
 */
#include "widgets/controls/JCSeparator.h"

#include <algorithm>
#include <cmath>

#include "widgets/drawing/JCDrawing.h"

void JCSeparator::setSeparatorColor(juce::Colour colour) {
    if (colour == fColor) return;
    fColor = colour;
    repaint();
}

void JCSeparator::setSeparatorThickness(int inset) {
    // Held to the limits before comparing, so 9 on an inset of 4 asks no repaint.
    inset = std::clamp(inset, kMinInset, kMaxInset);
    if (inset == fInset) return;
    fInset = inset;
    repaint();
}

void JCSeparator::paint(juce::Graphics& g) {
    const int w = getWidth();
    const int h = getHeight();
    // A square component gets the vertical line.
    if (h < w) {
        const int y = static_cast<int>(std::lround(h * 0.5));
        JCDrawLine(g, {fInset, y}, {w - fInset, y}, fColor, 1);
    } else {
        const int x = static_cast<int>(std::lround(w * 0.5));
        JCDrawLine(g, {x, fInset}, {x, h - fInset}, fColor, 1);
    }
}
