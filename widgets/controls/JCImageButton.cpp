/*
 * Applies the shared standard image setup to a button at construction.
 */
#include "widgets/controls/JCImageButton.h"

#include "widgets/conversions/JCConversionsGui.h"

JCImageButton::JCImageButton(const juce::Image& image) {
    JCSetupImageButtonStandard(*this, image);
}
