#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A plain area filled with one colour (light grey until set).
class JCBlankComponent : public juce::Component {
public:
    JCBlankComponent() = default;

    void setBackgroundColor(juce::Colour colour);
    juce::Colour getBackgroundColor() const { return fColor; }

    void paint(juce::Graphics& g) override;

private:
    juce::Colour fColor = juce::Colours::lightgrey;
};
