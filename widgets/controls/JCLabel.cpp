#include "widgets/controls/JCLabel.h"

JCLabel::JCLabel() : juce::Label(juce::String(), juce::String()) {}

void JCLabel::setFontHeight(float height) {
    setFont(juce::Font(height, juce::Font::plain));
}
