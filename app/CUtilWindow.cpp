/*
 * Keeps utility windows alive between uses by hiding them, and hands the keyboard focus back when
 * they go. Construction enters a window in the shared manager's list and destruction takes it out,
 * which is what lets the manager's deleting loop end. Showing and hiding both pass through
 * visibilityChanged, which keeps the Window menu in step.
 */
#include "app/CUtilWindow.h"

#include <algorithm>

#include "app/CMenuBarHelpers.h"
#include "widgets/windows/JCWindowPlacement.h"

// The list holds plain pointers and its destructor deletes no window: CloseAndDeleteAllWindows has
// to be called for that.
CUtilWindowMgr CUtilWindowMgr::sShared;

CUtilWindow::CUtilWindow(const juce::String& title, bool resizable)
    : juce::DocumentWindow(title, juce::Colours::lightgrey,
                           juce::DocumentWindow::minimiseButton |
                               juce::DocumentWindow::closeButton |
                               (resizable ? juce::DocumentWindow::maximiseButton : 0),
                           true) {
    setUsingNativeTitleBar(true);
    setResizable(resizable, false);
    FinishSetupCommandTarget();
    CUtilWindowMgr::sShared.AddWindow(this);
}

CUtilWindow::CUtilWindow(juce::Component* content, const juce::String& title, int width, int height,
                         bool resizable)
    : CUtilWindow(title, resizable) {
    // False keeps the window from taking the content's present size; the next call sets the size.
    setContentOwned(content, false);
    JCWindowOnScreen::CentreFittedContent(this, width, height);
}

CUtilWindow::~CUtilWindow() {
    // A window can be deleted while visible, and the visibilityChanged of this class no longer
    // runs after this destructor, so the menu must drop it here.
    CMenuBarHelpers::RemoveFromMenuWindows(this);
    CUtilWindowMgr::sShared.RemoveWindow(this);
}

void CUtilWindow::Show(bool show) {
    if (show) {
        juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
        // Focus already inside this window is not recorded, so a second Show(true) keeps the
        // component remembered by the first.
        if (focused != nullptr && !isParentOf(focused) && focused != this) fFocusBefore = focused;
        setVisible(true);
        toFront(true);
        return;
    }
    // Hidden while it holds the focus, the window leaves the keyboard to no window at all: the
    // display gives it to its root.
    const bool held = isVisible() && (isActiveWindow() || hasKeyboardFocus(true));
    setVisible(false);
    juce::Component* before = fFocusBefore.getComponent();
    fFocusBefore = nullptr;
    if (!held || before == nullptr || !before->isShowing()) return;
    before->getTopLevelComponent()->toFront(true);
    before->grabKeyboardFocus();
}

void CUtilWindow::closeButtonPressed() {
    Show(false);
}

bool CUtilWindow::keyPressed(const juce::KeyPress& key) {
    const juce::ModifierKeys mods = key.getModifiers();
    // Equality with the raw flags means that Ctrl+Shift+W, for one, does not match and goes on to
    // the base class.
    const bool commandW = mods.getRawFlags() == juce::ModifierKeys::commandModifier &&
                          (key.getKeyCode() == 'W' || key.getKeyCode() == 'w');
    const bool escape =
        key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isAnyModifierKeyDown();
    if (commandW || escape) {
        Show(false);
        return true;
    }
    return juce::DocumentWindow::keyPressed(key);
}

void CUtilWindow::visibilityChanged() {
    juce::DocumentWindow::visibilityChanged();
    if (isVisible()) {
        CMenuBarHelpers::AddToMenuWindows(this);
    } else {
        CMenuBarHelpers::RemoveFromMenuWindows(this);
    }
    // JUCE calls this only on the component whose own visibility changed, so the content, which
    // stays visible within its parent, must be told; content that idles only while showing relies
    // on it.
    if (juce::Component* content = getContentComponent()) content->visibilityChanged();
}

void CUtilWindowMgr::AddWindow(CUtilWindow* window) {
    // A window listed twice would keep one entry after RemoveWindow, and the deleting loop would
    // then delete it again.
    if (window != nullptr && !HasWindow(window)) fWindows.push_back(window);
}

void CUtilWindowMgr::RemoveWindow(CUtilWindow* window) {
    const auto it = std::find(fWindows.begin(), fWindows.end(), window);
    if (it != fWindows.end()) fWindows.erase(it);
}

bool CUtilWindowMgr::HasWindow(const CUtilWindow* window) const {
    return std::find(fWindows.begin(), fWindows.end(), window) != fWindows.end();
}

void CUtilWindowMgr::CloseAndDeleteAllWindows() {
    while (!fWindows.empty()) delete fWindows.back();
}
