#include "widgets/dialogs/JCDialogKeys.h"

namespace {

const juce::KeyPress kEscape(juce::KeyPress::escapeKey);
const juce::KeyPress kReturn(juce::KeyPress::returnKey);

// A single-line field gives its Escape and Return on once its listeners heard them; a multi-line
// one still takes Return as a new line.
void PassEndingKeysOn(juce::Component& component) {
    if (auto* editor = dynamic_cast<juce::TextEditor*>(&component)) {
        editor->setEscapeAndReturnKeysConsumed(false);
    }
    for (juce::Component* child : component.getChildren()) PassEndingKeysOn(*child);
}

// The modifier keys as JUCE's table of the keys down names them on Linux (their X keysyms
// without the high byte, marked as extended keys): left and right Shift, Ctrl and Alt.
constexpr int kExtendedKey = 0x10000000;
struct ModifierKey {
    int flag;
    int left;
    int right;
};
constexpr ModifierKey kModifierKeys[] = {
    {juce::ModifierKeys::shiftModifier, 0xe1 | kExtendedKey, 0xe2 | kExtendedKey},
    {juce::ModifierKeys::ctrlModifier, 0xe3 | kExtendedKey, 0xe4 | kExtendedKey},
    {juce::ModifierKeys::altModifier, 0xe9 | kExtendedKey, 0xea | kExtendedKey},
};

// Forgets the modifier keys that JUCE still counts as held while the keyboard has let them go.
// Their release went to no window of the program when the window holding the keyboard went away
// under them: a floating window that a dialog's command hides while the dialog runs. JUCE then
// hands every key after with them (Escape as Ctrl+Escape) until a modifier key or the mouse is
// used again. Its table of the keys down is right, since the display sends it whenever a window
// of the program takes the keyboard.
void ForgetReleasedModifiers() {
    juce::ModifierKeys& mods = juce::ModifierKeys::currentModifiers;
    for (const ModifierKey& key : kModifierKeys) {
        if (mods.testFlags(key.flag) && !juce::KeyPress::isKeyCurrentlyDown(key.left) &&
            !juce::KeyPress::isKeyCurrentlyDown(key.right)) {
            mods = mods.withoutFlags(key.flag);
        }
    }
}

// A button that acts when clicked, rather than one that holds a state.
bool IsPushButton(const juce::Component* component) {
    const auto* button = dynamic_cast<const juce::Button*>(component);
    return button != nullptr && !button->getClickingTogglesState();
}

}  // namespace

JCDialogKeys::JCDialogKeys(juce::ResizableWindow& window, Kind kind)
    : fWindow(&window), fKind(kind) {
    window.addKeyListener(this);
    if (fKind == Kind::kDialog) PassEndingKeysOn(window);
    juce::Desktop::getInstance().addFocusChangeListener(this);
    Follow(juce::Component::getCurrentlyFocusedComponent());
}

JCDialogKeys::~JCDialogKeys() {
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    Follow(nullptr);
    if (fWindow != nullptr) fWindow->removeKeyListener(this);
}

int JCDialogKeys::RunModal(juce::DialogWindow::LaunchOptions& options) {
    juce::DialogWindow* window = options.launchAsync();
    const JCDialogKeys keys(*window);
    return window->runModalLoop();
}

void JCDialogKeys::SetButtons(juce::Button& cancel, juce::Button& confirm) {
    cancel.addShortcut(kEscape);
    confirm.addShortcut(kReturn);
}

juce::Button* JCDialogKeys::FindButtonFor(juce::Component& component, const juce::KeyPress& key) {
    for (juce::Component* child : component.getChildren()) {
        if (!child->isVisible()) continue;
        if (auto* button = dynamic_cast<juce::Button*>(child);
            button != nullptr && button->isRegisteredForShortcut(key)) {
            return button;
        }
        if (juce::Button* found = FindButtonFor(*child, key)) return found;
    }
    return nullptr;
}

void JCDialogKeys::Follow(juce::Component* focused) {
    if (focused != nullptr && (fWindow == nullptr || !fWindow->isParentOf(focused))) return;
    if (focused == fFollowed.getComponent()) return;
    if (fFollowed != nullptr) fFollowed->removeKeyListener(this);
    fFollowed = focused;
    if (focused == nullptr) return;
    // A field the dialog made after it was shown (a page of tabs) gives the keys on too.
    if (fKind == Kind::kDialog) PassEndingKeysOn(*focused);
    focused->addKeyListener(this);
}

void JCDialogKeys::globalFocusChanged(juce::Component* focused) {
    Follow(focused);
}

bool JCDialogKeys::ClickButtonFor(const juce::KeyPress& key) {
    juce::Component* content = fWindow != nullptr ? fWindow->getContentComponent() : nullptr;
    juce::Button* button = content != nullptr ? FindButtonFor(*content, key) : nullptr;
    if (button == nullptr) return false;
    if (!button->isEnabled()) return true;
    // As a click on the button would, the keyboard leaves the field first: a field that gives
    // its text when it is left gives it before the button acts, not after a Cancel.
    if (button->getWantsKeyboardFocus()) {
        button->grabKeyboardFocus();
    } else if (fWindow->isParentOf(juce::Component::getCurrentlyFocusedComponent())) {
        juce::Component::unfocusAllComponents();
    }
    button->triggerClick();
    return true;
}

bool JCDialogKeys::keyPressed(const juce::KeyPress& key, juce::Component* origin) {
    const bool escape = key == kEscape;
    if (!escape && key != kReturn) return false;
    if (fKind == Kind::kChooser) {
        // What holds the keyboard keeps its Return; one that nothing used reaches the window.
        if (!escape && origin != fWindow.getComponent()) return false;
        return ClickButtonFor(key);
    }
    // The field's listeners hear the key first (a typed value is given on Return); it then
    // passes the key on to the window, where it comes back here, unless it starts a line.
    if (dynamic_cast<juce::TextEditor*>(origin) != nullptr) return false;
    if (!escape && IsPushButton(origin)) return false;
    return ClickButtonFor(key);
}

bool JCDialogKeys::keyStateChanged(bool isKeyDown, juce::Component* origin) {
    // Heard as the keyboard's Escape or Return goes down, before JUCE makes its key press with
    // the modifiers it counts as held: those that the keyboard let go unheard are forgotten.
    if (isKeyDown && (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::escapeKey) ||
                      juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::returnKey))) {
        ForgetReleasedModifiers();
    }
    // Heard here first at the window (the last of its listeners): the buttons' own shortcut
    // handling would click them again when the key comes up.
    return origin == fWindow.getComponent() &&
           (kEscape.isCurrentlyDown() || kReturn.isCurrentlyDown());
}
