#pragma once

#include "widgets/controller/JCController.h"

// A two-state button drawn with four pictures (off, off pressed, on, on pressed), unscaled and
// centred; the folding headers of the inspector boxes use it. A click flips the state and is
// reported through sendHasChangedMessage on the release of the left button inside the button.
class JCToggleButton : public JCController {
public:
    // The fifth picture is kept for the owner (a transition picture such as a half-open folder);
    // painting never uses it.
    JCToggleButton(const juce::Image& off, const juce::Image& offPressed, const juce::Image& on,
                   const juce::Image& onPressed, const juce::Image& fifth);

    // When the state differs: stores it, repaints and, when notify is true, tells the listeners.
    void setZuttonState(bool state, bool notify);
    bool getZuttonState() const { return fState; }
    bool isZuttonPressed() const { return fPressed; }
    const juce::Image& getFifthImage() const { return fFifth; }
    // The picture for the current state and pressed flag.
    const juce::Image& getShownImage() const;

    void paint(juce::Graphics& g) override;
    void mouseEvent(const JCMouseEvent& event) override;
    void enablementChanged() override;

private:
    juce::Image fOff;
    juce::Image fOffPressed;
    juce::Image fOn;
    juce::Image fOnPressed;
    juce::Image fFifth;
    bool fState = false;
    bool fPressed = false;
};
