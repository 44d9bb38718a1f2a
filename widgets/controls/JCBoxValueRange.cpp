/*
 * Lays out and configures a pair of number fields with the word "to" between them. Text listeners,
 * input restrictions and precision go to both fields alike, so the two ends accept and round the
 * same input. The label between them keeps a fixed width and the fields share what is left.
 */
#include "widgets/controls/JCBoxValueRange.h"

#include <algorithm>

JCBoxValueRange::JCBoxValueRange(JCTextEditFormat format, int maxLength)
    : fLow(format, maxLength), fHigh(format, maxLength) {
    fLabel.setText("to", juce::dontSendNotification);
    fLabel.setJustificationType(juce::Justification::centred);
    fLabel.setBorderSize(juce::BorderSize<int>(0));
    setFloatPrecision(kFloatPrecision);
    addAndMakeVisible(fLow);
    addAndMakeVisible(fLabel);
    addAndMakeVisible(fHigh);
}

void JCBoxValueRange::addListener(juce::TextEditor::Listener* listener) {
    fLow.addListener(listener);
    fHigh.addListener(listener);
}

void JCBoxValueRange::setInputRestrictions(int maxLength, const juce::String& allowedCharacters) {
    fLow.setInputRestrictions(maxLength, allowedCharacters);
    fHigh.setInputRestrictions(maxLength, allowedCharacters);
}

void JCBoxValueRange::setFloatPrecision(int precision) {
    fLow.setFloatPrecision(precision);
    fHigh.setFloatPrecision(precision);
}

void JCBoxValueRange::resized() {
    // The clamp keeps the fields at zero width when the label alone fills the box. An odd
    // remainder leaves one pixel free on the right: a width of 125 gives two fields of 50 and ends
    // at 124.
    const int half = std::max(0, getWidth() - kLabelWidth) / 2;
    const int height = getHeight();
    fLow.setBounds(0, 0, half, height);
    fLabel.setBounds(half, 0, kLabelWidth, height);
    fHigh.setBounds(half + kLabelWidth, 0, half, height);
}
