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

bool JCDialogKeys::keyStateChanged(bool, juce::Component* origin) {
    // Heard here first at the window (the last of its listeners): the buttons' own shortcut
    // handling would click them again when the key comes up.
    return origin == fWindow.getComponent() &&
           (kEscape.isCurrentlyDown() || kReturn.isCurrentlyDown());
}
