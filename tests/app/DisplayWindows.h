#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the X server shows, asked over a connection of the test's own: a window can stand on the
// display while its component still counts as hidden, as one brought to the front does; and a
// window's pixels on the display are what it last painted there, which its component's snapshot,
// drawn anew, does not tell.

// Whether the component's window is mapped and viewable on the display; false without a window.
bool IsViewableOnDisplay(juce::Component& window);
// The pixels of the component's window as the display holds them (the pointer is not moved); a
// null image without a window.
juce::Image PixelsOnDisplay(juce::Component& window);
// The share of the window's pixels on the display that differ (by more than a rounding) from its
// component's snapshot drawn now; 1 when the display has no picture of it.
double ShareUnlikeItsDrawing(juce::Component& window);
// Presses and releases the key (its modifiers held meanwhile) on the keyboard of the display, as
// a person types it: the window that the display gives the keyboard receives it, or none, as the
// key that the display's layout makes of it with those modifiers (Shift with "=" is "+" on a US
// keyboard). False when the display cannot make keys.
bool TypeOnDisplay(const juce::KeyPress& key);
// Presses (down) or releases the modifier keys on the keyboard of the display, which keeps them so
// until told otherwise: keys typed meanwhile come with them. False when the display cannot make
// keys.
bool HoldModifiersOnDisplay(const juce::ModifierKeys& mods, bool down);
// Releases the modifier keys on the display's keyboard while no window has its keyboard focus,
// then gives that focus back to the component's window: the program never hears their release,
// as when the window holding the keyboard went away (hidden by the program) while they were held.
// False when the display cannot make keys or the component has no window.
bool ReleaseModifiersUnheard(const juce::ModifierKeys& mods, juce::Component& window);
// Moves the display's pointer to the point of the component (in its coordinates) and clicks its
// left button there, as a person does: the window under the pointer receives the click, after
// the display's earlier events. False when the display cannot make clicks.
bool ClickOnDisplay(juce::Component& component, juce::Point<int> at);
// Makes on the display the atoms that a window manager has made before any program starts
// (WM_PROTOCOLS, WM_DELETE_WINDOW): JUCE takes only the atoms that exist when it opens its
// connection, and without them it never hears a window's close. False without a display.
bool InternWindowManagerAtoms();
// Asks the component's window to close as a window manager does when the user clicks the close
// button of its title bar (WM_DELETE_WINDOW, sent to the window); the program must have started
// after InternWindowManagerAtoms. False without a window.
bool CloseOnDisplay(juce::Component& window);
