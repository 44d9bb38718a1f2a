#pragma once

#include "widgets/controller/JCController.h"

// The pressed look of the program's buttons: while the left button is down after a press inside,
// the button is pressed exactly while the mouse is inside its bounds (left and top edges
// included, right and bottom excluded). Returns whether the flag changed.
inline bool JCTrackPressed(const juce::Component& button, const JCMouseEvent& event,
                           bool* pressed) {
    const bool inside = button.getLocalBounds().contains(event.getPosition());
    if (inside == *pressed) return false;
    *pressed = inside;
    return true;
}
