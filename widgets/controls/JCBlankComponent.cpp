/*
 * Fills its whole area with one stored colour and asks for a repaint only when that colour
 * changes.
 */
#include "widgets/controls/JCBlankComponent.h"

#include "widgets/drawing/JCDrawing.h"

void JCBlankComponent::setBackgroundColor(juce::Colour colour) {
    if (colour == fColor) return;
    fColor = colour;
    repaint();
}

void JCBlankComponent::paint(juce::Graphics& g) {
    JCDrawFillRect(g, getLocalBounds(), fColor, 0);
}
