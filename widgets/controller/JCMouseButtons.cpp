/*
 * Reads the mouse buttons from the system in real time rather than from the last event, and
 * compares the whole set, so left and right together satisfy neither test.
 */
#include "widgets/controller/JCMouseButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace {

constexpr int kButtonsMask = juce::ModifierKeys::allMouseButtonModifiers;

int CurrentButtons() {
    return juce::ModifierKeys::getCurrentModifiersRealtime().getRawFlags() & kButtonsMask;
}

}  // namespace

bool JCGetCurrentMouseButtonStateLeft() {
    return CurrentButtons() == juce::ModifierKeys::leftButtonModifier;
}

bool JCGetCurrentMouseButtonStateRight() {
    return CurrentButtons() == juce::ModifierKeys::rightButtonModifier;
}
