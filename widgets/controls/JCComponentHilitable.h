#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A container that can frame itself, 2 pixels inside its bounds, in the hilite colour: while
// hilited, or, with the focus option, while it or one of its children has the keyboard focus.
class JCComponentHilitable : public juce::Component {
public:
    JCComponentHilitable() = default;

    void setHilited(bool hilited);
    void setOptionHilitedWhenFocus(bool on);
    void setHiliteColor(juce::Colour colour);

    bool isHilited() const { return fHilited; }
    bool isOptionHilitedWhenFocus() const { return fHiliteWhenFocused; }
    juce::Colour getHiliteColor() const { return fColor; }
    // Whether the frame is drawn now.
    bool isFrameShown() const;

    void paint(juce::Graphics& g) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    // A child's focus changes the frame as much as the component's own.
    void focusOfChildComponentChanged(FocusChangeType cause) override;

private:
    bool fHilited = false;
    bool fHiliteWhenFocused = false;
    juce::Colour fColor{106, 106, 255};
};
