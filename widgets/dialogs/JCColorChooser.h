#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "widgets/controls/JCPushButton.h"

// The colour chooser: a colour selector over "Cancel" and "Ok", laid out from a 500 × 400 design.
// Escape presses "Cancel" and Return "Ok", whichever child has the keyboard; each ends the
// enclosing dialog window's modal state, with 0 and 1. "Ok" first gives a value still being typed
// in one of the selector's fields, as its Return would.
class CPanelChooseColor : public juce::Component,
                          public juce::ChangeListener,
                          public JCController::Listener,
                          private juce::KeyListener {
public:
    static constexpr int kCancelled = 0;
    static constexpr int kChosen = 1;

    // The listener (not owned, may be null) hears every change of the selector's colour.
    CPanelChooseColor(juce::Colour colour, bool alpha, juce::ChangeListener* listener);
    ~CPanelChooseColor() override;

    // The listener from now on (null: none), as when the dialog has ended.
    void SetListener(juce::ChangeListener* listener) { fListener = listener; }
    // The colour the selector shows, and where it is copied whenever it changes (null: nowhere).
    juce::Colour GetColour() const { return fSelector.getCurrentColour(); }
    void SetColourMirror(juce::Colour* mirror);

    juce::ColourSelector& Selector() { return fSelector; }
    JCPushButton& CancelButton() { return fCancel; }
    JCPushButton& OkButton() { return fOk; }
    // The code the panel ended with (kCancelled until "Ok").
    int GetExitCode() const { return fExitCode; }

    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    // A click of "Cancel" or "Ok".
    void controllerChanged(JCController* controller) override;

private:
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    void End(int code);
    void ListenToKeysOf(juce::Component* window);

    juce::ChangeListener* fListener = nullptr;
    juce::Colour* fMirror = nullptr;
    juce::ColourSelector fSelector;
    JCPushButton fCancel;
    JCPushButton fOk;
    int fExitCode = kCancelled;
    juce::Component::SafePointer<juce::Component> fKeyWindow;
};

// Asks for a colour in a dialog ("Color Picker", 480 × 320, resizable up to 960 × 640, centred
// over the parent's window) through the responder. The listener hears the changes while it runs.
// True with the colour written when "Ok" ended it; false with the colour left otherwise.
bool JCDialogChooseColor(juce::Colour* colour, bool alpha, juce::ChangeListener* listener,
                         const juce::Component* parent = nullptr);
