#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Which axes a scroll bar or a zoom works on; the values are bits, so both axes are 3.
enum JCOrientation : int {
    kJCOrientationHorizontal = 1,
    kJCOrientationVertical = 2,
    kJCOrientationBoth = 3
};

// The scroll bar of the document views: always shown (a view whose content fits keeps its bar
// where the user expects it), moved by 20 pixels per arrow step, and not repainted when the mouse
// merely passes over it, since the views repaint their bars themselves when they scroll.
class JCScrollbar : public juce::ScrollBar {
public:
    static constexpr double kSingleStepSize = 20.0;

    // Vertical for kJCOrientationVertical alone, horizontal for anything else.
    explicit JCScrollbar(JCOrientation orientation);

    JCOrientation getOrientation() const {
        return isVertical() ? kJCOrientationVertical : kJCOrientationHorizontal;
    }
};
