/*
 * Stacks the rubrics in one content area and shows the one at fCurrentIndex. A click on a tab does
 * not switch here directly: it goes to the shared manager, which comes back through
 * SetRubricVisible. Showing and hiding the window lead to visibilityChanged, which starts or stops
 * the idle calls that idlingCallback hands to the current rubric. Commands go to the active
 * document window, looked up anew at each call.
 */
#include "app/rubrics/CRubricWindow.h"

#include "app/CApplication.h"
#include "app/CDocWindow.h"
#include "app/rubrics/CRubricBase.h"
#include "widgets/native/JCNativeComponent.h"

namespace {

CDocWindow* ActiveDocWindow() {
    return CApplication::sShared != nullptr ? CApplication::sShared->GetActiveWindow() : nullptr;
}

}  // namespace

CRubricWindow::CRubricWindow(bool resizable)
    : juce::DocumentWindow(juce::String(), juce::Colours::lightgrey,
                           juce::DocumentWindow::closeButton, true) {
    setUsingNativeTitleBar(true);
    setAlwaysOnTop(true);
    setResizable(resizable, false);
    setContentNonOwned(&fContent, false);
    FinishSetupCommandTarget();
}

CRubricWindow::~CRubricWindow() {
    giveMeIdling(false);
    fRubrics.clear();
    fCurrentIndex = -1;
    // The tabs belong to fTabs but are children of the content too: deleted here, they leave it,
    // and deleteAllChildren below does not delete them a second time.
    fTabs.clear();
    fContent.deleteAllChildren();
    clearContentComponent();
}

void CRubricWindow::AddRubricOwned(CRubricBase* rubric) {
    if (rubric == nullptr) return;
    fRubrics.add(rubric);
    rubric->setVisible(false);
    fContent.addChildComponent(rubric);
    JCNativeComponent::completeCreationOnAllChildren(rubric, this, true);
    // The loop starts at the number of tabs already there: the second rubric brings two tabs (0
    // and 1), each later one a single tab.
    if (fRubrics.size() > 1) {
        // A tab for each rubric, the first one's included, as soon as there are two.
        for (int i = fTabs.size(); i < fRubrics.size(); ++i) {
            auto* tab = fTabs.add(new juce::TextButton(fRubrics[i]->GetTitle()));
            const int number = fRubrics[i]->GetNumber();
            tab->setRadioGroupId(1);
            // SetRubricVisible sets the toggle state instead, so a click that the manager ignores
            // during a hold marks no other tab.
            tab->setClickingTogglesState(false);
            tab->setToggleState(i == fCurrentIndex, juce::dontSendNotification);
            tab->setConnectedEdges((i > 0 ? juce::Button::ConnectedOnLeft : 0) |
                                   juce::Button::ConnectedOnRight);
            // Through the rubrics' shared state, as the rubric's key shows it.
            tab->onClick = [number] { CRubrics::sShared.SetVisible(number, true); };
            fContent.addAndMakeVisible(tab);
        }
        fTabs.getLast()->setConnectedEdges(juce::Button::ConnectedOnLeft);
    }
    PlaceRubrics();
    if (fRubrics.size() == 1) SetRubricVisible(rubric->GetNumber(), true);
}

juce::Button* CRubricWindow::GetRubricTab(int index) const {
    return index >= 0 && index < fTabs.size() ? fTabs[index] : nullptr;
}

void CRubricWindow::PlaceRubrics() {
    juce::Rectangle<int> area = fContent.getLocalBounds();
    if (!fTabs.isEmpty()) {
        juce::Rectangle<int> row = area.removeFromTop(kTabRowHeight).reduced(2, 1);
        const int count = fTabs.size();
        const int width = row.getWidth();
        for (int i = 0; i < count; ++i) {
            // Both edges are computed from the whole width, so the rounding leaves no gap at the
            // end: a row of 248 with three tabs has its left edges at 0, 82 and 165, and widths of
            // 82, 83 and 83.
            const int left = width * i / count;
            fTabs[i]->setBounds(row.getX() + left, row.getY(), width * (i + 1) / count - left,
                                row.getHeight());
        }
    }
    // The hidden rubrics are sized too, so switching needs no new layout.
    for (CRubricBase* rubric : fRubrics) rubric->setBounds(area);
}

bool CRubricWindow::FindRubricIndexByCmdID(int number, unsigned int* index) const {
    if (number == 0) return false;
    for (int i = 0; i < fRubrics.size(); ++i) {
        if (fRubrics[i]->GetNumber() == number) {
            if (index != nullptr) *index = static_cast<unsigned int>(i);
            return true;
        }
    }
    return false;
}

CRubricBase* CRubricWindow::GetCurrentRubric() const {
    return fCurrentIndex >= 0 ? fRubrics[fCurrentIndex] : nullptr;
}

// A minimised window still counts as visible here, while visibilityChanged asks isShowing, which
// is false for it.
bool CRubricWindow::IsRubricVisible(int number) const {
    if (!isVisible() || number == 0 || fCurrentIndex < 0) return false;
    return fRubrics[fCurrentIndex]->GetNumber() == number;
}

void CRubricWindow::SetRubricVisible(int number, bool show) {
    unsigned int index = 0;
    if (!FindRubricIndexByCmdID(number, &index)) return;
    if (!show) {
        // fCurrentIndex stays, so the window comes back with the same rubric.
        setVisible(false);
        return;
    }
    fCurrentIndex = static_cast<int>(index);
    setName(fRubrics[fCurrentIndex]->GetTitle());
    for (int i = 0; i < fRubrics.size(); ++i) fRubrics[i]->setVisible(i == fCurrentIndex);
    for (int i = 0; i < fTabs.size(); ++i)
        fTabs[i]->setToggleState(i == fCurrentIndex, juce::dontSendNotification);
    // Last, because it can lead to visibilityChanged and the start of the idle calls, which need
    // the new current rubric in place.
    setVisible(true);
}

// Must not be called twice in a row: the second call would record the window as hidden, and
// RestoreVisibility would leave it so. The manager therefore calls it for the first of nested
// holds only.
void CRubricWindow::HoldVisibility() {
    fHeldVisibility = isVisible();
    setVisible(false);
}

void CRubricWindow::RestoreVisibility() {
    // Shown again, a window takes the keyboard (JUCE brings it to the front with the focus): the
    // keyboard stays in the window that the user works in.
    const juce::Component::SafePointer<juce::Component> focused(
        juce::Component::getCurrentlyFocusedComponent());
    setVisible(fHeldVisibility);
    fHeldVisibility = false;
    // The safe pointer is null if the component was deleted meanwhile; the focus is taken back
    // only where it was really lost.
    if (focused != nullptr && focused->isShowing() && !focused->hasKeyboardFocus(false))
        focused->grabKeyboardFocus();
}

void CRubricWindow::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) {
    if (CDocWindow* window = ActiveDocWindow()) {
        window->getCommandInfo(id, info);
    } else {
        CAppCommandTarget::getCommandInfo(id, info);
    }
}

bool CRubricWindow::perform(const InvocationInfo& info) {
    if (CDocWindow* window = ActiveDocWindow()) return window->perform(info);
    return CAppCommandTarget::perform(info);
}

void CRubricWindow::visibilityChanged() {
    juce::DocumentWindow::visibilityChanged();
    const bool showing = isShowing();
    if (showing && !isIdlingRegistered()) {
        giveMeIdling(true);
    } else if (!showing && isIdlingRegistered()) {
        giveMeIdling(false);
        // One last call, in which the current rubric finds itself no longer shown and lets go of
        // what it follows: without calls it would keep following it while hidden.
        idlingCallback();
    }
}

void CRubricWindow::resized() {
    juce::DocumentWindow::resized();
    // After the base class, which gives the content the bounds that are divided here.
    PlaceRubrics();
}

void CRubricWindow::closeButtonPressed() {
    setVisible(false);
}

void CRubricWindow::idlingCallback() {
    if (CRubricBase* rubric = GetCurrentRubric()) rubric->idlingCallbackSub();
}
