#pragma once

#include <concepts>

#include <juce_gui_basics/juce_gui_basics.h>

// The mouse kinds that a controller's two mouse operations receive.
using JCMouseState = int;
inline constexpr JCMouseState kJCMouseEnter = 1;
inline constexpr JCMouseState kJCMouseMove = 2;
inline constexpr JCMouseState kJCMouseExit = 3;
inline constexpr JCMouseState kJCMouseDown = 4;
inline constexpr JCMouseState kJCMouseDrag = 5;
inline constexpr JCMouseState kJCMouseUp = 6;
inline constexpr JCMouseState kJCMouseDoubleClick = 7;

// JUCE's modifier bits that the exact tests compare: shift, ctrl, alt and command (on Linux
// command is Ctrl, so that bit and ctrl's are the same one). Mouse-button bits never count.
inline constexpr unsigned kJCModifierKeysMask =
    juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
    juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;

// The exact tests on a modifier state m (masked to the keys above):
//   ExactOR:  m is exactly a, exactly b, or exactly a ∪ b;
//   ExactXOR: m is exactly a or exactly b, but not both (false when a = b);
//   ExactAND: m is exactly a ∪ b.
bool JCModifiersExactOR(const juce::ModifierKeys& m, unsigned a, unsigned b);
bool JCModifiersExactXOR(const juce::ModifierKeys& m, unsigned a, unsigned b);
bool JCModifiersExactAND(const juce::ModifierKeys& m, unsigned a, unsigned b);
// The same on the keyboard's current state.
bool JCKeyIsModifiersExactOR(unsigned a, unsigned b);
bool JCKeyIsModifiersExactXOR(unsigned a, unsigned b);
bool JCKeyIsModifiersExactAND(unsigned a, unsigned b);

// A JUCE mouse event (every field copied) with its kind. JUCE's event class is final, so the event
// is held rather than derived from; its modifiers and position are at hand as members.
class JCMouseEvent {
public:
    JCMouseEvent(const juce::MouseEvent& juceEvent, JCMouseState kind)
        : event(juceEvent), mods(juceEvent.mods), mouseState(kind) {}

    juce::Point<int> getPosition() const { return event.getPosition(); }

    // Whether the system's pressed mouse buttons are exactly the left (the right) one now.
    static bool isGlobalLeftDown();
    static bool isGlobalRightDown();

    bool isModifiersExactOR(unsigned a, unsigned b) const {
        return JCModifiersExactOR(mods, a, b);
    }
    bool isModifiersExactXOR(unsigned a, unsigned b) const {
        return JCModifiersExactXOR(mods, a, b);
    }
    bool isModifiersExactAND(unsigned a, unsigned b) const {
        return JCModifiersExactAND(mods, a, b);
    }

    const juce::MouseEvent event;
    const juce::ModifierKeys mods;
    const JCMouseState mouseState;
};

// The drag filter shared by every component that turns JUCE's mouse callbacks into kinds: a drag
// at the position of the last down, drag, up or double-click is dropped, so a drag that has not
// moved since the press is never delivered, nor one repeated at the same place.
class JCMouseDragFilter {
public:
    // Whether the event goes on; when it does, its position becomes the last one.
    bool accept(const JCMouseEvent& event);
    juce::Point<int> lastPosition() const { return fLast; }

private:
    juce::Point<int> fLast;
};

// The base of the program's custom-drawn controls: JUCE's seven mouse callbacks become
// mouseMoved (enter, move, exit) and mouseEvent (down, drag, up, double-click, through the drag
// filter), and changes reach the owners through a list of listeners.
class JCController : public juce::Component {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void controllerChanged(JCController* controller) = 0;
    };

    JCController() = default;

    virtual void mouseEvent(const JCMouseEvent& event) = 0;
    virtual void mouseMoved(const JCMouseEvent& event);

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

    // Down, drag, up and double-click events: the drag filter, then mouseEvent.
    void mouseEventLow(const JCMouseEvent& event);

    // Tells every listener, the last added first; a listener that deletes the controller ends the
    // round (nothing touches the controller afterwards).
    void sendHasChangedMessage();

    juce::Point<int> lastMousePosition() const { return fDragFilter.lastPosition(); }

    // Not owned; add only what is not there yet (juce::ListenerList::add does so).
    juce::ListenerList<Listener> listeners;

private:
    JCMouseDragFilter fDragFilter;
};

// JCEasyCtrlSetup: configures a control for its owner, attaches the owner as the control's
// listener and adds the control to the owner as a visible child, in one call.

// Push buttons: options (and first a picture); the owner listens when it is one.
template <typename T, typename Button>
    requires std::derived_from<Button, JCController> &&
             requires(Button& b, unsigned options) { b.setZuttonOptions(options); }
void JCEasyCtrlSetup(T* owner, Button& button, unsigned options) {
    button.setZuttonOptions(options);
    if constexpr (std::derived_from<T, JCController::Listener>) {
        if (owner != nullptr) button.listeners.add(owner);
    }
    if (owner != nullptr) owner->addAndMakeVisible(button);
}

template <typename T, typename Button, typename Image>
    requires std::derived_from<Button, JCController> &&
             requires(Button& b, unsigned options, const Image& image) {
                 b.setZuttonImage(image);
                 b.setZuttonOptions(options);
             }
void JCEasyCtrlSetup(T* owner, Button& button, const Image& image, unsigned options) {
    button.setZuttonImage(image);
    JCEasyCtrlSetup(owner, button, options);
}

// Other controllers (headers, splitters): attached as they are.
template <typename T>
    requires std::derived_from<T, JCController::Listener>
void JCEasyCtrlSetup(T* owner, JCController& controller) {
    controller.listeners.add(owner);
    owner->addAndMakeVisible(controller);
}

// A slider over [minimum, maximum], continuous.
template <typename T>
    requires std::derived_from<T, juce::Slider::Listener>
void JCEasyCtrlSetup(T* owner, juce::Slider& slider, double minimum, double maximum) {
    slider.setRange(minimum, maximum, 0.0);
    slider.addListener(owner);
    owner->addAndMakeVisible(slider);
}

// A combo box: its first item chosen silently when it has items; otherwise a non-empty
// emptyText is shown as its placeholder and the box disabled.
template <typename T>
    requires std::derived_from<T, juce::ComboBox::Listener>
void JCEasyCtrlSetup(T* owner, juce::ComboBox& box, const juce::String& emptyText) {
    if (box.getNumItems() > 0) {
        box.setSelectedItemIndex(0, juce::dontSendNotification);
    } else if (emptyText.isNotEmpty()) {
        box.setTextWhenNoChoicesAvailable(emptyText);
        box.setTextWhenNothingSelected(emptyText);
        box.setEnabled(false);
    }
    box.addListener(owner);
    owner->addAndMakeVisible(box);
}

// A text field: a non-empty hint shown in grey while it is empty, and its read-only flag.
template <typename T>
    requires std::derived_from<T, juce::TextEditor::Listener>
void JCEasyCtrlSetup(T* owner, juce::TextEditor& editor, const juce::String& hint, bool readOnly) {
    if (hint.isNotEmpty()) editor.setTextToShowWhenEmpty(hint, juce::Colours::grey);
    editor.setReadOnly(readOnly);
    editor.addListener(owner);
    owner->addAndMakeVisible(editor);
}

// A plain coloured area: its colour; nobody listens.
template <typename T, typename Blank>
    requires std::derived_from<Blank, juce::Component> &&
             requires(Blank& b, juce::Colour c) { b.setBackgroundColor(c); }
void JCEasyCtrlSetup(T* owner, Blank& blank, juce::Colour colour) {
    blank.setBackgroundColor(colour);
    owner->addAndMakeVisible(blank);
}
