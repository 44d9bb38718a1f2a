#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the X server shows, asked over a connection of the test's own: a window can stand on the
// display while its component still counts as hidden, as one brought to the front does.

// Whether the component's window is mapped and viewable on the display; false without a window.
bool IsViewableOnDisplay(juce::Component& window);
