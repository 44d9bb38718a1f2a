#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "objects/plugin/ZKGUIEvent.h"
#include "widgets/controller/JCController.h"

class ZKFilePath;
class ZKGUICtrlMirror;
class ZKGUIDescMirror;
class ZKString;
struct ZKKernelHostTable;

// Hears every event that a panel sent to its description, once the edited objects' callback has
// filled it (the action name among others), and the end of each of the user's gestures.
class CGUINativePanelListener {
public:
    virtual ~CGUINativePanelListener() = default;
    virtual void ListenToGUINativePanel(const ZKGUIEvent& event) = 0;
    // The user's gesture in the panel is over: a value given (Return, Tab, a field left, a click
    // on a box or a menu), a drag released, or the typing stream of a field that sends each key
    // ended. The events sent since make one edit; the next event starts another. Nothing by
    // default.
    virtual void ListenToGUINativePanelGestureEnd() {}
};

// The live panel of one GUI description: one widget per control, each a hidden child at the
// bounds its control gives, kept in step with its control in both directions. The panel binds
// itself to the description while it lives. It paints nothing and never lays its children out.
// A text field gives its text when it loses the keyboard focus, and a single-line one on Return
// too (and sends each change with flag 8, a typing stream that Return or leaving ends); a
// multi-line one, whose Return starts a line, on Ctrl+Return. Escape in a single-line field puts
// the control's value back. Once a text is given (or put back), the field's own undo starts from
// it: Ctrl+Z there goes on to the window, and the field never shows again a text that was typed
// over and not given. Main thread only.
class CGUINativePanel : public juce::Component,
                        public juce::Button::Listener,
                        public juce::ComboBox::Listener,
                        public juce::Slider::Listener,
                        public juce::TextEditor::Listener,
                        public juce::KeyListener,
                        public JCController::Listener {
public:
    explicit CGUINativePanel(ZKGUIDescMirror* description);
    // Unbinds the description (which forgets its widgets, callback and edited objects), then
    // deletes the widgets.
    ~CGUINativePanel() override;
    CGUINativePanel(const CGUINativePanel&) = delete;
    CGUINativePanel& operator=(const CGUINativePanel&) = delete;

    // Not owned; null to stop listening.
    void SetListener(CGUINativePanelListener* listener) { fListener = listener; }
    CGUINativePanelListener* GetListener() const { return fListener; }
    ZKGUIDescMirror* GetDescription() const { return fDescription; }

    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* comboBox) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void controllerChanged(JCController* controller) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    // Ctrl+Return in a multi-line text field sends its text; every other key goes on to the field.
    using juce::Component::keyPressed;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

    // Sends what the text fields hold and their controls do not have yet, as the fields' own
    // messages about the last key or about leaving them would: a multi-line field gives its
    // text, a field that sends each change its last key (its typing stream goes on), and a
    // single-line field keeps its typing for its Return or for being left. For whoever is about
    // to give the panel other objects, or to fill it again from them. The callback may rebuild
    // what shows the panel.
    void CommitTypedTexts();
    // The keyboard focus left the panel: every field gives its typed text at once, and a typing
    // stream ends, before whatever took the focus handles the click that moved it.
    void focusOfChildComponentChanged(FocusChangeType cause) override;

    // While the panel runs as a dialog: the smallest size its window may take (0 when embedded).
    void SetDialogMinimumSize(int width, int height);
    void parentHierarchyChanged() override;

private:
    // What an event is in the user's gesture: a step of a drag that goes on, a key of a typing
    // stream that the next key continues, or the gesture's end.
    enum class Gesture { kInProgress, kStreamGoesOn, kEnds };

    // The control bound to the widget; null when none is.
    ZKGUICtrlMirror* ControlOf(juce::Component* widget) const;
    // The control's value written from its widget with refreshing muted, so that the write never
    // comes back to the widget; whether the value text changed.
    template <typename Write>
    static bool WriteBack(ZKGUICtrlMirror* control, Write write);
    // A change event of the control to the description's callback, then to the listener; an
    // open typing stream of another control ends first.
    void Dispatch(const ZKGUICtrlMirror* control, Gesture gesture);
    // The open gesture ends, for the listener.
    void EndGesture();
    // The field's text to its control: at each key only when the control sends each change (an
    // unreadable number then waits); when given, whenever it differs, an unreadable number
    // showing the value again, and the field's own undo starting afresh.
    void TextChanged(juce::TextEditor& editor, bool given);
    // The texts of CommitTypedTexts, or with left those of every field that holds typing, each
    // given, and the typing stream's end.
    void SendTypedTexts(bool left);

    ZKGUIDescMirror* fDescription;
    CGUINativePanelListener* fListener = nullptr;
    // The control whose typing stream is open: its next key continues the edit of the last.
    const ZKGUICtrlMirror* fStreamControl = nullptr;
    int fDialogMinWidth = 0;
    int fDialogMinHeight = 0;
};

// The application's side of GUI descriptions: panels built from them, modal dialogs, refreshes
// of single widgets, the file dialogs and the progress window that object classes (plug-ins
// included) reach through the kernel host table.
class CGUINative {
public:
    // The five steps of a slider's range from its control's pair: a reversed pair is swapped, an
    // empty one becomes (minimum, minimum + 1), and a pair that is not finite, whose length is
    // not, or that stays empty at that magnitude falls back to 0..100. JUCE's slider needs an
    // increasing, finite range.
    static juce::Range<double> UsableSliderRange(double minimum, double maximum);

    // Builds the panel of kind 1 (embedded: left bound to the description, parent unused) or 2
    // (modal: the open event sent, the dialog run, the panel destroyed, its code in *result).
    // *result is 0 first. −1, with nothing left behind, for a null description, another kind, a
    // control of an unknown kind or one bound already.
    static int CreatePanel(ZKGUIDescMirror* description, unsigned int kind, void* parent,
                           int* result);
    // Runs the panel as a modal dialog of the title and size through the responder, after
    // stopping every player and process; the code the dialog ended with. The panel is out of the
    // dialog window (which deletes itself) when this returns.
    static int RunModalDialog(CGUINativePanel* panel, const juce::String& title, int width,
                              int height);
    // Ends the dialog window that holds the panel with the code: 0, or −1 for a null panel or
    // one in no dialog window.
    static int ClosePanel(ZKGUIDescMirror* description, void* panel, int code);
    // Brings the widget in line with its control; nothing for a null widget, and every step that
    // needs another widget class than the control's kind makes is skipped.
    static void RefreshController(const ZKGUICtrlMirror* control, void* widget);
    // The file choosers with the title first and the types second; non-zero when confirmed.
    static int DialogSaveFile(ZKFilePath& path, const ZKString& types, const ZKString& title);
    static int DialogOpenFile(ZKFilePath& path, const ZKString& types, const ZKString& title);
    // 0 hides the progress window, 1 shows it with the message, 2 sets its progress; any other
    // operation does nothing.
    static void WindowProgress(unsigned int operation, double progress, const ZKString& message);

    // Stores the six entries into the kernel host table; nothing for a null table.
    static void InstallHostEntries(ZKKernelHostTable* table);
};

// An event of the description (null: the null client) with the current modifiers in kernel bits;
// object index and count 0, the action name empty.
ZKGUIEvent ZKGUIEventMake(const ZKGUIDescMirror* description, ZKGUISignal signal,
                          unsigned int controlID, bool inProgress);
