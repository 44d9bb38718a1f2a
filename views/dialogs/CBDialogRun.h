#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the views' small modal dialogs share: how they are launched and how their buttons end
// them. Main thread only.

// Runs the panel (not owned, already at its size) in a modal dialog window through the
// responder: the title, light grey, Escape closes, native title bar, centred on the top-level
// window of near (the screen when null). The code the dialog ended with, 0 when closed.
int CBRunPanelDialog(juce::Component& panel, const juce::String& title, const juce::Component* near,
                     bool resizable = false);

// Ends the dialog window that holds the panel with the result; nothing without one, as when a
// test drives the panel alone.
void CBEndPanelDialog(juce::Component& panel, int result);

// The text in the "Application" domain of the locale.
juce::String CBLocalised(const char* text);
