#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A JUCE label without name or text, with a shortcut for a plain font of a given height.
class JCLabel : public juce::Label {
public:
    JCLabel();

    void setFontHeight(float height);
};
