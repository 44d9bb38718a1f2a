/*
 * Adds plain font sizes and file path text to a JUCE label that starts out empty.
 */
#include "widgets/controls/JCLabel.h"

#include <algorithm>

#include "kernel/files/ZKFilePath.h"
#include "widgets/conversions/JCConversions.h"

namespace {

constexpr float kSmallestFontReduction = 3.0f;
constexpr float kSmallestFontHeight = 9.0f;

}  // namespace

JCLabel::JCLabel() : juce::Label(juce::String(), juce::String()) {}

void JCLabel::setFontHeight(float height) {
    setFont(juce::Font(height, juce::Font::plain));
}

void JCLabel::setFontSmallest() {
    // A default height of 14 gives 11; one of 10 would give 7 and is raised to 9.
    const float height = juce::Font().getHeight() - kSmallestFontReduction;
    setFontHeight(std::max(height, kSmallestFontHeight));
}

void JCLabel::setZKFilePath(const ZKFilePath& path, juce::NotificationType notification) {
    setText(ZK2JCString(path.String()), notification);
}
