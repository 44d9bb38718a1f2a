/*
 * Draws a frame around a container when it is hilited or, if so configured, focused. The setters
 * repaint only on a real change, and paint asks isFrameShown() each time, so no separate drawn
 * state has to be kept in step.
 */
#include "widgets/controls/JCComponentHilitable.h"

#include "widgets/drawing/JCDrawing.h"

void JCComponentHilitable::setHilited(bool hilited) {
    if (hilited == fHilited) return;
    fHilited = hilited;
    repaint();
}

void JCComponentHilitable::setOptionHilitedWhenFocus(bool on) {
    if (on == fHiliteWhenFocused) return;
    fHiliteWhenFocused = on;
    repaint();
}

void JCComponentHilitable::setHiliteColor(juce::Colour colour) {
    if (colour == fColor) return;
    fColor = colour;
    repaint();
}

bool JCComponentHilitable::isFrameShown() const {
    // The argument true makes the focus of a child count as well.
    return fHilited || (fHiliteWhenFocused && hasKeyboardFocus(true));
}

void JCComponentHilitable::paint(juce::Graphics& g) {
    if (isFrameShown()) JCDrawStrokeRect(g, getLocalBounds(), fColor, 2, 0);
}

void JCComponentHilitable::focusGained(FocusChangeType) {
    repaint();
}

void JCComponentHilitable::focusLost(FocusChangeType) {
    repaint();
}

void JCComponentHilitable::focusOfChildComponentChanged(FocusChangeType) {
    // Needed when the focus moves into, out of or between children.
    repaint();
}
