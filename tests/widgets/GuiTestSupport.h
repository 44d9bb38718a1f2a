#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

#include "WaitUntil.h"

// The support of the widgets' GUI test programs: JUCE's GUI is started once for the program (a
// GoogleTest environment), events are built as JUCE builds them, and pictures are read from
// snapshots and saved as PNG screenshots.

// The value the variable had when JUCE's GUI was started ("" when unset): the environment that
// the children of its start (its query of the desktop's settings) inherited.
std::string EnvironmentAtGuiStart(const char* name);

// A JUCE mouse event on the component at a position in its coordinates.
juce::MouseEvent MakeMouseEvent(juce::Component& component, juce::Point<int> at,
                                juce::ModifierKeys mods, int clicks = 1);

// Delivers a press, drag, release or double-click (kind 4 to 7) through JUCE's callbacks.
void DeliverMouse(juce::Component& component, int kind, juce::Point<int> at,
                  juce::ModifierKeys mods);

// A document window shown on the screen at that place, holding the content (not owned) at the
// content's size.
std::unique_ptr<juce::DocumentWindow> ShowInWindow(const char* name, juce::Component& content,
                                                   juce::Point<int> topLeft);

// Runs the message loop for that many milliseconds (bounded; never sleeps in its place).
void PumpMessages(int milliseconds);

// Runs the message loop until every message posted so far has been handled (a marker posted now
// has run), for at most the deadline.
::testing::AssertionResult HandlePostedMessages(int deadlineMilliseconds = kWaitUntilDeadlineMs);

// The component drawn into an image at the scale (its bounds × scale pixels).
juce::Image Snapshot(juce::Component& component, float scale = 1.0f);

// Writes the image as NAME.png into the build's screenshots folder; returns the file's path.
std::string SaveScreenshot(const juce::Image& image, const std::string& name);

// The colour of the pixel, unpremultiplied.
juce::Colour PixelAt(const juce::Image& image, int x, int y);

// Sends one mouse event through a window's peer as the display reports it: like the display's
// own handler, it first makes the event's buttons and keys the current modifiers. While a button
// is held JUCE then ignores the crossing events the display sends for its real pointer (a window
// appearing or going away under it); without that, such an event ends the gesture wherever the
// real pointer is, with no button down.
void SendThroughPeer(juce::ComponentPeer& peer, juce::Point<float> inPeer, juce::ModifierKeys mods);

// A small window shown under the display's real pointer, as another program's window may appear
// there on a shared display: the display sends crossing events for the pointer to this program's
// windows. It takes no clicks, so that it is never a drop's target.
class WindowUnderPointer {
public:
    WindowUnderPointer();
    ~WindowUnderPointer();
    // Makes the window paint that many times, running the message loop at most that long for
    // each; false when a paint did not come. JUCE reads the display's events when new ones
    // arrive, so events already fetched may wait for later traffic: every paint is such traffic
    // and gives the crossing events more occasions to be read, without a promise that they are.
    bool WaitForPaints(int paints, int milliseconds);

private:
    class Window;
    std::unique_ptr<Window> fWindow;
};
