#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Counts the repaints asked of the component it is set on (which owns it afterwards): JUCE hands
// every repaint request of a visible component, its children's included, to its cached image
// first, on or off the screen. Paints themselves are not counted: the shared display's exposures
// cause some that no code asked for.
class RepaintRequestCounter : public juce::CachedComponentImage {
public:
    explicit RepaintRequestCounter(juce::Component& component) : fComponent(component) {}
    void paint(juce::Graphics& g) override { fComponent.paint(g); }
    bool invalidateAll() override {
        ++requests;
        return true;
    }
    bool invalidate(const juce::Rectangle<int>&) override {
        ++requests;
        return true;
    }
    void releaseResources() override {}
    int requests = 0;

private:
    juce::Component& fComponent;
};
