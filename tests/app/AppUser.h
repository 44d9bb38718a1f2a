#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/app/AppHarness.h"

// Mouse and keys as the window system hands them to a window: through its peer, with the
// modifier keys it reports at that moment.
class User {
public:
    void Press(juce::Component& component, juce::Point<int> at, juce::ModifierKeys mods = {}) {
        Send(component, at, mods.withFlags(juce::ModifierKeys::leftButtonModifier));
    }
    void Drag(juce::Component& component, juce::Point<int> at, juce::ModifierKeys mods = {}) {
        Send(component, at, mods.withFlags(juce::ModifierKeys::leftButtonModifier), 20);
    }
    void Release(juce::Component& component, juce::Point<int> at, juce::ModifierKeys mods = {}) {
        Send(component, at, mods.withoutMouseButtons(), 20);
        juce::ModifierKeys::currentModifiers = {};
    }
    void Click(juce::Component& component, juce::Point<int> at, juce::ModifierKeys mods = {}) {
        // Far enough apart from the last never to count as a double-click.
        fTime += 1000;
        Press(component, at, mods);
        Release(component, at, mods);
    }
    void ClickCentre(juce::Component& component, juce::ModifierKeys mods = {}) {
        Click(component, component.getLocalBounds().getCentre(), mods);
    }
    // A press, a drag through steps and a release, in the component's coordinates.
    void DragFromTo(juce::Component& component, juce::Point<int> from, juce::Point<int> to) {
        fTime += 1000;
        Press(component, from);
        // The pointer's first motion is a pixel away, as the window system reports it; the
        // gesture starts there.
        Drag(component, from + juce::Point<int>(to.x > from.x ? 1 : -1, 0));
        for (int step = 1; step <= 8; ++step) {
            Drag(component, from + (to - from) * step / 8);
        }
        Release(component, to);
    }
    bool Key(juce::Component& window, const juce::KeyPress& key) { return TypeKey(window, key); }

private:
    void Send(juce::Component& component, juce::Point<int> at, juce::ModifierKeys mods,
              int later = 0) {
        juce::ComponentPeer* peer = component.getPeer();
        ASSERT_NE(peer, nullptr) << component.getName();
        const juce::Point<float> inPeer =
            peer->globalToLocal(component.localPointToGlobal(at).toFloat());
        juce::ModifierKeys::currentModifiers = mods;
        fTime += later;
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                               juce::MouseInputSource::defaultPressure, 0.0f, fTime);
    }

    juce::int64 fTime = juce::Time::currentTimeMillis();
};
