#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A one-pixel line across the middle of the component, along its longer side (horizontal when it
// is wider than high), stopping the inset short of both ends.
class JCSeparator : public juce::Component {
public:
    static constexpr int kMinInset = 1;
    static constexpr int kMaxInset = 4;

    JCSeparator() = default;

    void setSeparatorColor(juce::Colour colour);
    // The end inset, held to 1..4 (the line itself stays one pixel wide).
    void setSeparatorThickness(int inset);

    juce::Colour getSeparatorColor() const { return fColor; }
    int getSeparatorThickness() const { return fInset; }

    void paint(juce::Graphics& g) override;

private:
    juce::Colour fColor = juce::Colours::white;
    int fInset = kMinInset;
};
