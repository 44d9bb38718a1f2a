#include "widgets/dialogs/JCColorChooser.h"

#include "widgets/dialogs/JCResponder.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

constexpr int kPanelWidth = 480;
constexpr int kPanelHeight = 320;
constexpr int kDesignWidth = 500;
constexpr int kDesignHeight = 400;
constexpr int kMaximumWidth = 960;
constexpr int kMaximumHeight = 640;
constexpr unsigned int kSelectorFlags = 15;
constexpr unsigned int kButtonFlags = 12;
// Bevelled push buttons with their text centred.
constexpr unsigned int kButtonOptions = 0;
const juce::Rectangle<int> kSelectorDesign(0, 0, 500, 360);
const juce::Rectangle<int> kCancelDesign(280, 368, 96, 24);
const juce::Rectangle<int> kOkDesign(388, 368, 96, 24);

int SelectorFlags(bool alpha) {
    int flags = juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders |
                juce::ColourSelector::showColourspace;
    if (alpha) flags |= juce::ColourSelector::showAlphaChannel;
    return flags;
}

// Gives the values still being typed in the fields inside the component (the selector's hex
// numbers): a field hears its Return, and the loss of the keyboard, only from the message loop,
// after a key that ends the dialog at once.
void GiveTypedValues(juce::Component& component) {
    for (juce::Component* child : component.getChildren()) {
        if (auto* field = dynamic_cast<juce::Label*>(child);
            field != nullptr && field->isBeingEdited()) {
            field->hideEditor(false);
        }
        GiveTypedValues(*child);
    }
}

}  // namespace

CPanelChooseColor::CPanelChooseColor(juce::Colour colour, bool alpha,
                                     juce::ChangeListener* listener)
    : fListener(listener),
      fSelector(SelectorFlags(alpha)),
      fCancel("Cancel", kButtonOptions),
      fOk("Ok", kButtonOptions) {
    fSelector.setCurrentColour(colour, juce::dontSendNotification);
    fSelector.addChangeListener(this);
    addAndMakeVisible(fSelector);
    for (JCPushButton* button : {&fCancel, &fOk}) JCEasyCtrlSetup(this, *button, kButtonOptions);
    setWantsKeyboardFocus(true);
    setSize(kPanelWidth, kPanelHeight);
}

CPanelChooseColor::~CPanelChooseColor() {
    ListenToKeysOf(nullptr);
    fSelector.removeChangeListener(this);
}

void CPanelChooseColor::SetColourMirror(juce::Colour* mirror) {
    fMirror = mirror;
    if (fMirror != nullptr) *fMirror = GetColour();
}

void CPanelChooseColor::resized() {
    const JCAutoResizer resizer({0, 0, kDesignWidth, kDesignHeight}, getLocalBounds(), 0);
    resizer.SetBounds(&fSelector, kSelectorDesign, kSelectorFlags);
    resizer.SetBounds(&fCancel, kCancelDesign, kButtonFlags);
    resizer.SetBounds(&fOk, kOkDesign, kButtonFlags);
}

bool CPanelChooseColor::keyPressed(const juce::KeyPress& key) {
    if (key.isKeyCode(juce::KeyPress::escapeKey)) {
        End(kCancelled);
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::returnKey)) {
        End(kChosen);
        return true;
    }
    return false;
}

bool CPanelChooseColor::keyPressed(const juce::KeyPress& key, juce::Component*) {
    return keyPressed(key);
}

void CPanelChooseColor::parentHierarchyChanged() {
    // Keys that no child takes climb to the window, which may hold the keyboard itself; listening
    // there lets Return reach "Ok" wherever the focus is.
    ListenToKeysOf(getParentComponent() != nullptr ? getTopLevelComponent() : nullptr);
    if (auto* window = findParentComponentOfClass<juce::ResizableWindow>()) {
        // A dialog window sizes itself to its content before it takes the native title bar, and
        // so keeps the frame it no longer draws: the panel is set to its size once the window is
        // complete.
        juce::Component::SafePointer<juce::ResizableWindow> safe(window);
        juce::MessageManager::callAsync([safe] {
            if (safe == nullptr) return;
            safe->setResizeLimits(kPanelWidth, kPanelHeight, kMaximumWidth, kMaximumHeight);
            safe->setContentComponentSize(kPanelWidth, kPanelHeight);
        });
    }
}

void CPanelChooseColor::ListenToKeysOf(juce::Component* window) {
    if (fKeyWindow.getComponent() == window) return;
    if (fKeyWindow != nullptr) fKeyWindow->removeKeyListener(this);
    fKeyWindow = window;
    if (window != nullptr && window != this) window->addKeyListener(this);
}

void CPanelChooseColor::changeListenerCallback(juce::ChangeBroadcaster* source) {
    if (fMirror != nullptr) *fMirror = GetColour();
    if (fListener != nullptr) fListener->changeListenerCallback(source);
}

void CPanelChooseColor::controllerChanged(JCController* controller) {
    End(controller == &fOk ? kChosen : kCancelled);
}

void CPanelChooseColor::End(int code) {
    if (code == kChosen) GiveTypedValues(fSelector);
    fExitCode = code;
    if (fMirror != nullptr) *fMirror = GetColour();
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>()) {
        dialog->exitModalState(code);
    }
}

bool JCDialogChooseColor(juce::Colour* colour, bool alpha, juce::ChangeListener* listener,
                         const juce::Component* parent) {
    if (colour == nullptr) return false;
    juce::Colour shown = *colour;
    auto* panel = new CPanelChooseColor(*colour, alpha, listener);
    panel->SetColourMirror(&shown);
    // The dialog owns the panel and may delete it after the loop has returned: from then on it
    // must neither write here nor call the listener.
    juce::Component::SafePointer<CPanelChooseColor> watched(panel);

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned(panel);
    options.dialogTitle = "Color Picker";
    options.dialogBackgroundColour =
        panel->Selector().findColour(juce::ColourSelector::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.componentToCentreAround =
        parent != nullptr ? const_cast<juce::Component*>(parent)->getTopLevelComponent() : nullptr;
    options.content->setSize(kPanelWidth, kPanelHeight);

    const int code = JCGetResponder().RunDialog(options);
    if (watched != nullptr) {
        watched->SetColourMirror(nullptr);
        watched->SetListener(nullptr);
    }
    if (code == CPanelChooseColor::kCancelled) return false;
    *colour = shown;
    return true;
}
