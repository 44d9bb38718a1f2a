#include "tests/app/DisplayWindows.h"

#include <X11/Xlib.h>

bool IsViewableOnDisplay(juce::Component& window) {
    static Display* const display = XOpenDisplay(nullptr);
    juce::ComponentPeer* peer = window.getPeer();
    if (display == nullptr || peer == nullptr) return false;
    XWindowAttributes attributes{};
    const auto id = reinterpret_cast<::Window>(peer->getNativeHandle());
    return XGetWindowAttributes(display, id, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}
