/*
 * Sets up JUCE's scroll bar with the fixed behaviour of the document views.
 */
#include "widgets/controls/JCScrollbar.h"

JCScrollbar::JCScrollbar(JCOrientation orientation)
    : juce::ScrollBar(orientation == kJCOrientationVertical) {
    setAutoHide(false);
    setSingleStepSize(kSingleStepSize);
    setRepaintsOnMouseActivity(false);
}
