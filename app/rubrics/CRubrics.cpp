/*
 * Passes requests for rubrics, known by number, on to every listed window and leaves it to each
 * window to ignore numbers it does not hold. fWindows lists the windows to show and hide,
 * fOwnedWindows those that Initialize built and Terminate deletes. The hold count gates all
 * showing and hiding by number. Refresh requests take another path, straight to the four rubric
 * ports, which are null before Initialize and after Terminate.
 */
#include "app/rubrics/CRubrics.h"

#include "app/CAppLookAndFeel.h"
#include "app/rubrics/CRubricBase.h"
#include "app/rubrics/CRubricInspector.h"
#include "app/rubrics/CRubricLibraries.h"
#include "app/rubrics/CRubricNavigation.h"
#include "app/rubrics/CRubricPlayer.h"
#include "app/rubrics/CRubricWindow.h"
#include "objects/plugin/WKServices.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

// The corners of the screen that the two windows take, inside the screen's margins.
constexpr unsigned int kPlaceTopRight = 6;
constexpr unsigned int kPlaceBottomRight = 12;
// The second window leaves that much of the screen's height to the player above it.
constexpr int kSecondWindowHeightLess = 240;
constexpr int kSecondWindowMinHeight = 300;
constexpr int kSecondWindowMaxHeight = 8192;

}  // namespace

CRubrics CRubrics::sShared;

// A window listed twice would be held twice, and its second hold would overwrite the visibility it
// had kept; duplicates are therefore left out.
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
    // The request is dropped, not kept for the end of the hold.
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

// A rubric behind another tab counts as not visible, so the first toggle brings it to the front
// and the next one hides its window. During a hold nothing happens.
void CRubrics::ToggleVisible(int number) {
    SetVisible(number, !IsVisible(number));
}

// Two nested holds return 1 and 2; the first restore then only lowers the count to 1, and the
// second reaches 0 and brings the windows back.
int CRubrics::HoldVisibility() {
    if (fHoldCount == 0) {
        for (CRubricWindowPort* window : fWindows) window->HoldVisibility();
    }
    return ++fHoldCount;
}

void CRubrics::RestoreVisibility() {
    // A restore without a hold is ignored, so the count never falls below zero.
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

// Passed on as a direct call, not as a flag for the next idle pass, by which time the document may
// be gone.
void CRubrics::NotifyDropFollowed(const WKDocument* document, bool closing) {
    for (CRubricRefreshPort* rubric : {fPlayer, fInspector, fNavigation, fLibraries}) {
        if (rubric != nullptr) rubric->NotifyDropFollowed(document, closing);
    }
}

CRubricWindow* CRubrics::GetOwnedWindow(int index) const {
    // juce::Array answers an index out of range with a default value, here null.
    return fOwnedWindows[index];
}

CRubricBase* CRubrics::FindRubric(int number) const {
    for (CRubricWindow* window : fOwnedWindows) {
        unsigned int index = 0;
        if (window->FindRubricIndexByCmdID(number, &index)) {
            return window->GetRubric(static_cast<int>(index));
        }
    }
    return nullptr;
}

void CRubrics::Initialize() {
    if (!fOwnedWindows.isEmpty()) return;
    WKLocaleSetDomain("Application");
    const auto title = [](const char* text) {
        // Set again at each lookup, so that a title does not depend on what ran since the last
        // one.
        WKLocaleSetDomain("Application");
        return ZK2JCString(ZKString(WKLocaleGetString(text)));
    };

    auto* first = new CRubricWindow(false);
    JCWindowOnScreen::SetBoundsAtScreenPlace(first, kCRubricGlobalWidth, kCRubricPlayerHeight,
                                             kPlaceTopRight, 0, 0, false);
    fOwnedWindows.add(first);
    AddRubricWindow(first);
    CAppLookAndFeelSetup(first, kCAppLookAndFeelSmall);
    auto* player = new CRubricPlayer(title("Player (F2)"), kPlayer);
    first->AddRubricOwned(player);
    // Only after the rubric is in the window, so that its controls are among the children reached.
    CAppLookAndFeelSetupAllChildren(first, kCAppLookAndFeelSmall, true);

    auto* second = new CRubricWindow(true);
    const int screenHeight = JCWindowOnScreen::GetParentScreenBounds(second).getHeight();
    // On a screen 1080 high this asks for a height of 840; the 240 left over hold the player's 155
    // and 85 to spare.
    JCWindowOnScreen::SetBoundsAtScreenPlace(second, kCRubricGlobalWidth,
                                             screenHeight - kSecondWindowHeightLess,
                                             kPlaceBottomRight, 0, 0, false);
    // Equal least and greatest widths leave only the height to the user.
    second->setResizeLimits(kCRubricGlobalWidth, kSecondWindowMinHeight, kCRubricGlobalWidth,
                            kSecondWindowMaxHeight);
    fOwnedWindows.add(second);
    AddRubricWindow(second);
    CAppLookAndFeelSetup(second, kCAppLookAndFeelSmall);
    auto* inspector = new CRubricInspector(title("Inspector (F3)"), kInspector);
    auto* navigation = new CRubricNavigation(title("Navigation (F4)"), kNavigation);
    auto* libraries = new CRubricLibraries(title("Libraries (F5)"), kLibraries);
    second->AddRubricOwned(inspector);
    second->AddRubricOwned(navigation);
    second->AddRubricOwned(libraries);
    CAppLookAndFeelSetupAllChildren(second, kCAppLookAndFeelSmall, true);

    SetRubrics(player, inspector, navigation, libraries);
    // The inspector, added first, became current with its window; this switches to the libraries.
    SetVisible(kLibraries, true);
}

void CRubrics::Terminate() {
    // The documents closed later in the shut-down still call in: nothing may reach a rubric.
    SetRubrics(nullptr, nullptr, nullptr, nullptr);
    while (!fOwnedWindows.isEmpty()) {
        CRubricWindow* window = fOwnedWindows.getLast();
        // Out of both lists before the delete, so that no call made while the window goes can find
        // it there. The arrays hold plain pointers, hence the explicit delete.
        fOwnedWindows.removeLast();
        RemoveRubricWindow(window);
        delete window;
    }
}
