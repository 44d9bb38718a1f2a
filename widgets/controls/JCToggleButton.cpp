/*
 * Shows one of four pictures, chosen by a state and a pressed flag, and flips the state when the
 * left button is released while the flag is set. Presses and drags update the flag through
 * JCTrackPressed, and getShownImage reads both fields for painting.
 */
#include "widgets/controls/JCToggleButton.h"

#include "widgets/controls/JCPressTracking.h"
#include "widgets/drawing/JCDrawing.h"

JCToggleButton::JCToggleButton(const juce::Image& off, const juce::Image& offPressed,
                               const juce::Image& on, const juce::Image& onPressed,
                               const juce::Image& fifth)
    : fOff(off), fOffPressed(offPressed), fOn(on), fOnPressed(onPressed), fFifth(fifth) {}

void JCToggleButton::setZuttonState(bool state, bool notify) {
    // An equal state sends no message even with notify true, so a listener that sets the same
    // state again starts no loop.
    if (state == fState) return;
    fState = state;
    repaint();
    if (notify) sendHasChangedMessage();
}

const juce::Image& JCToggleButton::getShownImage() const {
    if (fState) return fPressed ? fOnPressed : fOn;
    return fPressed ? fOffPressed : fOff;
}

void JCToggleButton::paint(juce::Graphics& g) {
    JCDrawImage(g, getShownImage(), getLocalBounds());
}

void JCToggleButton::mouseEvent(const JCMouseEvent& event) {
    if (!isEnabled() || !event.mods.isLeftButtonDown()) return;
    switch (event.mouseState) {
        case kJCMouseDown:
        case kJCMouseDrag:
            if (JCTrackPressed(*this, event, &fPressed)) repaint();
            break;
        case kJCMouseUp:
            if (fPressed) {
                fState = !fState;
                // Cleared before the message, so listeners find the button released and already in
                // its new state.
                fPressed = false;
                repaint();
                // Last: a listener may delete the button.
                sendHasChangedMessage();
            } else {
                repaint();
            }
            break;
        default:
            break;
    }
}

void JCToggleButton::enablementChanged() {
    repaint();
}
