#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An image component that centres its picture and only ever shrinks it to fit.
class JCImageComponent : public juce::ImageComponent {
public:
    // Centred horizontally and vertically, reduced only.
    static constexpr int kPlacement = juce::RectanglePlacement::xMid |
                                      juce::RectanglePlacement::yMid |
                                      juce::RectanglePlacement::onlyReduceInSize;

    JCImageComponent();
    explicit JCImageComponent(const juce::Image& image);
};
