#pragma once

#include <string>

#include <juce_events/juce_events.h>

// Hands the display's events that wait in Xlib's queue to JUCE. JUCE reads the display's events
// in a callback that its event loop runs when the connection to the X server has bytes to read;
// some of its own calls (the wait for a shared-memory paint's completion among them) read every
// event that has come in while they pick out one, and leave the others queued with nothing left
// on the connection to wake the loop. Those others hold the exposures of what a closed chooser,
// menu or alert uncovered, and the windows kept their pictures until the next input event, a
// pointer's move. A short timer looks at the queue and runs JUCE's callback when it holds
// anything. Message thread only.
class CDisplayEvents : private juce::Timer {
public:
    static constexpr int kPeriodMs = 20;

    CDisplayEvents();
    ~CDisplayEvents() override;
    CDisplayEvents(const CDisplayEvents&) = delete;
    CDisplayEvents& operator=(const CDisplayEvents&) = delete;

    // Dispatches the events that wait in the queue, if any; how many waited (0 without a
    // display).
    static int DispatchQueued();
    // Whether the X server that DISPLAY names could be reached: JUCE opens it at its first use
    // and, without one, leaves its windows to fail in their first call to it.
    static bool DisplayReachable();

    // What the program's last words are when its connection to the X server breaks: called on
    // the message thread only; an empty text says nothing more.
    using LastWords = std::string (*)();
    // How the program ends when its connection to the X server breaks (the server ended, the
    // display went away). Xlib would end it with exit() from inside the call that found the
    // connection broken: the static objects' destructors would then run while the message
    // thread is still inside that call and the audio and export threads still run, and reach
    // what is already gone. Instead a line that says the display was lost, and the text of
    // lastWords when set, go to the standard error (the console window went with the display),
    // and the process ends at once with exitCode, running nothing more. Call it once the
    // display is open (DisplayReachable): JUCE installs its own handler when it opens it. Called
    // again, it replaces the words and the code; a null lastWords says only the first line.
    static void EndWhenDisplayLost(LastWords lastWords, int exitCode);

private:
    void timerCallback() override;
};
