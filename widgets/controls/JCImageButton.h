#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An image button with the program's standard look for its picture (see
// JCSetupImageButtonStandard).
class JCImageButton : public juce::ImageButton {
public:
    JCImageButton() = default;
    explicit JCImageButton(const juce::Image& image);
};
