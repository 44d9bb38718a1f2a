#include "app/rubrics/CRubricWindow.h"

#include "app/rubrics/CRubricBase.h"
#include "widgets/native/JCNativeComponent.h"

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
    fContent.deleteAllChildren();
    clearContentComponent();
}

void CRubricWindow::AddRubricOwned(CRubricBase* rubric) {
    if (rubric == nullptr) return;
    fRubrics.add(rubric);
    rubric->setVisible(false);
    fContent.addChildComponent(rubric);
    JCNativeComponent::completeCreationOnAllChildren(rubric, this, true);
    rubric->setBounds(fContent.getLocalBounds());
    if (fRubrics.size() == 1) SetRubricVisible(rubric->GetNumber(), true);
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

bool CRubricWindow::IsRubricVisible(int number) const {
    if (!isVisible() || number == 0 || fCurrentIndex < 0) return false;
    return fRubrics[fCurrentIndex]->GetNumber() == number;
}

void CRubricWindow::SetRubricVisible(int number, bool show) {
    unsigned int index = 0;
    if (!FindRubricIndexByCmdID(number, &index)) return;
    if (!show) {
        setVisible(false);
        return;
    }
    fCurrentIndex = static_cast<int>(index);
    setName(fRubrics[fCurrentIndex]->GetTitle());
    for (int i = 0; i < fRubrics.size(); ++i) fRubrics[i]->setVisible(i == fCurrentIndex);
    setVisible(true);
}

void CRubricWindow::HoldVisibility() {
    fHeldVisibility = isVisible();
    setVisible(false);
}

void CRubricWindow::RestoreVisibility() {
    setVisible(fHeldVisibility);
    fHeldVisibility = false;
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
    for (CRubricBase* rubric : fRubrics) rubric->setBounds(fContent.getLocalBounds());
}

void CRubricWindow::closeButtonPressed() {
    setVisible(false);
}

void CRubricWindow::idlingCallback() {
    if (CRubricBase* rubric = GetCurrentRubric()) rubric->idlingCallbackSub();
}
