#pragma once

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

private:
    void timerCallback() override;
};
