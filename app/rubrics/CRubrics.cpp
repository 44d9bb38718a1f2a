#include "app/rubrics/CRubrics.h"

CRubrics CRubrics::sShared;

void CRubrics::AddRubricWindow(CRubricWindowPort* window) {
    if (window != nullptr) fWindows.addIfNotAlreadyThere(window);
}

void CRubrics::RemoveRubricWindow(CRubricWindowPort* window) {
    fWindows.removeFirstMatchingValue(window);
}

void CRubrics::SetRubrics(CRubricRefreshPort* player, CRubricRefreshPort* inspector,
                          CRubricRefreshPort* navigation, CRubricRefreshPort* libraries) {
    fPlayer = player;
    fInspector = inspector;
    fNavigation = navigation;
    fLibraries = libraries;
}

void CRubrics::SetVisible(int number, bool show) {
    if (fHoldCount != 0) return;
    for (CRubricWindowPort* window : fWindows) window->SetRubricVisible(number, show);
}

bool CRubrics::IsVisible(int number) const {
    if (fHoldCount != 0) return false;
    for (const CRubricWindowPort* window : fWindows) {
        if (window->IsRubricVisible(number)) return true;
    }
    return false;
}

void CRubrics::ToggleVisible(int number) {
    SetVisible(number, !IsVisible(number));
}

int CRubrics::HoldVisibility() {
    if (fHoldCount == 0) {
        for (CRubricWindowPort* window : fWindows) window->HoldVisibility();
    }
    return ++fHoldCount;
}

void CRubrics::RestoreVisibility() {
    if (fHoldCount < 1) return;
    if (--fHoldCount == 0) {
        for (CRubricWindowPort* window : fWindows) window->RestoreVisibility();
    }
}

void CRubrics::NotifyRefreshPlayer() {
    if (fPlayer != nullptr) fPlayer->NotifyForceRefresh();
}

void CRubrics::NotifyRefreshInspector() {
    if (fInspector != nullptr) fInspector->NotifyForceRefresh();
    if (fNavigation != nullptr) fNavigation->NotifyForceRefresh();
}

void CRubrics::NotifyRefreshLibraries() {
    if (fLibraries != nullptr) fLibraries->NotifyForceRefresh();
}

ZKTreeSel CRubrics::GetCurrentShapeModel() const {
    return fLibraries != nullptr ? fLibraries->GetCurrentShapeModel() : kZKNullTreeSel;
}
