#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The crossings that need JUCE's graphics: geometry constants, resource pictures and the
// standard look of image buttons.

// The origin and the empty rectangle, as default arguments and null results.
extern const juce::Point<int> kJCNullPoint;
extern const juce::Rectangle<int> kJCNullRect;

// The picture of that file name in the application's resources folder, read through JUCE's image
// cache. A missing or unreadable file logs −895 "Can't find resource" once and gives the null
// image.
juce::Image JCGetImageFromResources(const juce::String& name);

// Gives a valid image to the button for its three states, the pressed one at half opacity,
// scaled into the button with its proportions kept; nothing for a null image.
void JCSetupImageButtonStandard(juce::ImageButton& button, const juce::Image& image);
