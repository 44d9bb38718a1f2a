// The X11 declarations of JUCE's own windowing: this file alone includes them, outside the
// library's precompiled header and batches (app/CMakeLists.txt).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/linux/CDisplayEvents.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

CDisplayEvents::CDisplayEvents() {
    startTimer(kPeriodMs);
}

CDisplayEvents::~CDisplayEvents() {
    stopTimer();
}

int CDisplayEvents::DispatchQueued() {
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr) return 0;
    int queued = 0;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        // QueuedAlready: what Xlib holds, without reading the connection.
        queued = juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAlready);
    }
    if (queued > 0) {
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(
            juce::X11Symbols::getInstance()->xConnectionNumber(display));
    }
    return queued;
}

bool CDisplayEvents::DisplayReachable() {
    const juce::XWindowSystem* system = juce::XWindowSystem::getInstance();
    return system != nullptr && system->getDisplay() != nullptr;
}

void CDisplayEvents::timerCallback() {
    DispatchQueued();
}
