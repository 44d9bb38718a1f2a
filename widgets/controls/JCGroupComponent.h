#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A JUCE group frame without name or title until the owner gives it one.
class JCGroupComponent : public juce::GroupComponent {
public:
    JCGroupComponent();
};
