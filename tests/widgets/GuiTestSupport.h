#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

// The support of the widgets' GUI test programs: JUCE's GUI is started once for the program (a
// GoogleTest environment), events are built as JUCE builds them, and pictures are read from
// snapshots and saved as PNG screenshots.

// A JUCE mouse event on the component at a position in its coordinates.
juce::MouseEvent MakeMouseEvent(juce::Component& component, juce::Point<int> at,
                                juce::ModifierKeys mods, int clicks = 1);

// Delivers a press, drag, release or double-click (kind 4 to 7) through JUCE's callbacks.
void DeliverMouse(juce::Component& component, int kind, juce::Point<int> at,
                  juce::ModifierKeys mods);

// Runs the message loop for that many milliseconds (bounded; never sleeps in its place).
void PumpMessages(int milliseconds);

// The component drawn into an image at the scale (its bounds × scale pixels).
juce::Image Snapshot(juce::Component& component, float scale = 1.0f);

// Writes the image as NAME.png into the build's screenshots folder; returns the file's path.
std::string SaveScreenshot(const juce::Image& image, const std::string& name);

// The colour of the pixel, unpremultiplied.
juce::Colour PixelAt(const juce::Image& image, int x, int y);
