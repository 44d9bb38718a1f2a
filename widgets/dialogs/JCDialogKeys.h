#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Escape and Return for a whole modal dialog, wherever its keyboard focus is: a click in a text
// field, a box or a check box must not leave the user without the keys that end a dialog.
//
// Escape clicks the dialog's Cancel, the button of its content registered for the Escape key;
// without one it is left to the window, which closes as its title bar's button does. Return
// clicks the dialog's default button, the one registered for the Return key, when it is enabled
// (a disabled one leaves the key unused); without one the key is left alone. Exceptions: a text
// field hears the key first, so that a typed value is given (Return) before the button acts, and
// a multi-line field keeps its Return for a new line; a focused push button keeps its Return
// (the button the user went to). Keys with modifiers are left alone; but a modifier that the
// keyboard let go unheard by the program (its release went to no window of it, since the window
// that held the keyboard was hidden while the dialog opened) is forgotten as Escape or Return
// goes down, so that these keys come as typed.
//
// The keyboard leaves the focused field for the button before the button acts, as a click on it
// would have it: a field that gives its text when it is left gives it then, not after a Cancel
// has put the values back. While it listens, Escape and Return reach the two buttons only
// through it: their own shortcut handling never sees the keys, so one key press never clicks
// twice. Main thread only.
//
// A file chooser's keys differ in Return: what holds the keyboard keeps it (the file field goes to
// the folder typed or takes the file, the list opens a folder or takes a file), and only a Return
// that nothing used clicks the default button. Escape clicks Cancel before the component holding
// the keyboard hears it, since a chooser's fields would keep it.
class JCDialogKeys : private juce::KeyListener, private juce::FocusChangeListener {
public:
    // Whose keys they are: a dialog's, or a file chooser's.
    enum class Kind { kDialog, kChooser };

    // Listens to the keys of the window (not owned) for as long as both live; the window may be
    // deleted first, as a dialog that deletes itself when dismissed is. Its content holds the
    // buttons.
    explicit JCDialogKeys(juce::ResizableWindow& window, Kind kind = Kind::kDialog);
    ~JCDialogKeys() override;
    JCDialogKeys(const JCDialogKeys&) = delete;
    JCDialogKeys& operator=(const JCDialogKeys&) = delete;

    // Runs the dialog that the options describe in a modal loop, with its keys as above, until it
    // is dismissed; the code it ended with (0 when closed). The window deletes itself.
    static int RunModal(juce::DialogWindow::LaunchOptions& options);

    // Makes the buttons of a dialog's content its Cancel (registered for Escape) and its default
    // button (registered for Return).
    static void SetButtons(juce::Button& cancel, juce::Button& confirm);
    // The first showing button inside the component registered for the key, or null.
    static juce::Button* FindButtonFor(juce::Component& component, const juce::KeyPress& key);

private:
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged(bool isKeyDown, juce::Component* origin) override;
    void globalFocusChanged(juce::Component* focused) override;

    // Hears the keys of the focused component before it does, when it is inside the window.
    void Follow(juce::Component* focused);
    // Clicks the button registered for the key when there is one; whether the key is used.
    bool ClickButtonFor(const juce::KeyPress& key);

    juce::Component::SafePointer<juce::ResizableWindow> fWindow;
    Kind fKind;
    juce::Component::SafePointer<juce::Component> fFollowed;
};
