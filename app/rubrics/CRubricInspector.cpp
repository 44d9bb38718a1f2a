#include "app/rubrics/CRubricInspector.h"

#include "app/CApplication.h"
#include "app/CDocWindow.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "views/base/CBRenderer.h"
#include "views/base/CBWindow.h"
#include "views/score/CSWindow.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/drawing/JCDrawing.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

constexpr int kDesignWidth = 200;
constexpr int kDesignHeight = 400;
constexpr unsigned int kTopFullWidth = kJCBindLeft | kJCBindRight | kJCBindTop;
constexpr unsigned int kBottomFullWidth = kJCBindLeft | kJCBindRight | kJCBindBottom;
constexpr unsigned int kStretched = kJCBindLeft | kJCBindRight | kJCBindTop | kJCBindBottom;

juce::String Localised(const char* text) {
    WKLocaleSetDomain("Application");
    return ZK2JCString(ZKString(WKLocaleGetString(text)));
}

// Whether the two name the same nodes and objects in the same way. Only the pointers are
// compared: the followed copy may name objects freed since.
bool NamesTheSame(const ZKTreeSel& a, const ZKTreeSel& b) {
    return a.Tree() == b.Tree() && a.Nodes() == b.Nodes() && a.Objects() == b.Objects() &&
           a.CommonParent() == b.CommonParent() && a.CommonBaseClass() == b.CommonBaseClass() &&
           a.HasTimeSel() == b.HasTimeSel() && a.TimeSel() == b.TimeSel();
}

}  // namespace

CRubricInspector::CRubricInspector(const juce::String& title, int number)
    : CRubricBase(title, number), fList(kCRubricGlobalWidth) {
    fHeader.listeners.add(this);
    addAndMakeVisible(fHeader);
    fViewport.setScrollBarsShown(true, false);
    fViewport.setViewedComponent(&fList, false);
    addAndMakeVisible(fViewport);
    fFooter.setBackgroundColor(kJCColorStdPanelHeader);
    addAndMakeVisible(fFooter);
    fSeparator.setSeparatorColor(juce::Colours::white);
    fSeparator.setSeparatorThickness(1);
    addAndMakeVisible(fSeparator);
    fNote.setText(Localised("* Not yet available for Linux."), juce::dontSendNotification);
    fNote.setColour(juce::Label::textColourId, juce::Colours::grey);
    fNote.setJustificationType(juce::Justification::centred);
    addChildComponent(fNote);
    CreateAllInspBoxes();
    NotifyCurrentTreeSelHasChanged();
}

CRubricInspector::~CRubricInspector() {
    fHeader.listeners.remove(this);
    fViewport.setViewedComponent(nullptr, false);
}

void CRubricInspector::CreateAllInspBoxes() {
    for (unsigned int index = 0;; ++index) {
        ZKGUIDescMirror* description = ZKGUITools::sShared.GetDescByIndex(index);
        if (description == nullptr) break;
        const ZKClass* cls = ZKClassOfID(description->GetInspectorAssocClassID());
        if (cls == nullptr || !cls->DeclaredSlot(kZKSlotInspector).IsSet()) continue;
        fList.AddBoxOwned(new CInspBox(this, description));
    }
}

void CRubricInspector::NotifyCurrentTreeSelHasChanged() {
    fHeader.RefreshInfoForCurrentTreeSel(fTreeSel);
    for (int index = 0; index < fList.GetBoxCount(); ++index) {
        auto* box = dynamic_cast<CInspBox*>(fList.GetBox(index));
        if (box != nullptr) box->NotifyCurrentTreeSelHasChanged();
    }
    fList.ComputeBoxesPlace();
    // The -nomac: option marks the panels that the Mac version could not serve. Linux draws every
    // setting of them (the Cairo ports stroke with calligraphic pens), so the note, which would
    // call a working panel unavailable and point at no panel, stays hidden here.
    fNote.setVisible(false);
}

void CRubricInspector::idlingCallbackSub() {
    if (IsRubricVisible()) {
        CBWindow* window = FindActiveWindow();
        CBRenderer* renderer = window != nullptr ? window->GetCurrentRenderer() : nullptr;
        const ZKTreeSel& selection =
            renderer != nullptr ? renderer->GetCurrentTreeSelForInspector() : kZKNullTreeSel;
        if (!fWasVisible) fForceRefresh = true;
        fWasVisible = true;
        const uint32_t id = selection.TreeSelID();
        const bool unchanged = id == fLastTreeSelID && !fForceRefresh;
        if (!unchanged) CommitTypedTexts();
        if (!unchanged && id != 0) {
            fWindow = window;
            fRenderer = renderer;
            // A view builds its selection anew after every edit. While the new one names what
            // the rubric follows, the rubric keeps its copy: the history makes the edits of one
            // selection one step, and a name typed key by key must stay one.
            // (The texts just sent may have left the view's selection to be built again.)
            if (selection.TreeSelID() != 0 && !NamesTheSame(selection, fTreeSel)) {
                fTreeSel = selection;
            }
            fLastTreeSelID = id;
            NotifyCurrentTreeSelHasChanged();
        } else if (!unchanged) {
            ClearFollowed();
        }
        // Whether the selection was kept or taken, a running analysis gives the idling panels
        // their next passes.
        if (id != 0 && IsWindowProcessRunning(window)) fBoxIdleCountdown = kBoxIdlePasses;
    } else if (fWasVisible) {
        fWasVisible = false;
        CommitTypedTexts();
        ClearFollowed();
    }
    if (fBoxIdleCountdown > 0) {
        for (int index = 0; index < fList.GetBoxCount(); ++index) {
            auto* box = dynamic_cast<CInspBox*>(fList.GetBox(index));
            if (box != nullptr && box->isVisible()) box->DoBoxIdling();
        }
        --fBoxIdleCountdown;
    }
    fForceRefresh = false;
}

void CRubricInspector::CommitTypedTexts() {
    // The field's own focus loss comes later, as a posted message: by then the panel would show
    // the next selection's objects and its text would be lost.
    for (int index = 0; index < fList.GetBoxCount(); ++index) {
        auto* box = dynamic_cast<CInspBox*>(fList.GetBox(index));
        if (box != nullptr && box->isVisible()) box->CommitTypedTexts();
    }
}

void CRubricInspector::ClearFollowed() {
    fWindow = nullptr;
    fRenderer = nullptr;
    fTreeSel = kZKNullTreeSel;
    fLastTreeSelID = 0;
    fBoxIdleCountdown = 0;
    NotifyCurrentTreeSelHasChanged();
}

void CRubricInspector::NotifyDropFollowed(const WKDocument*, bool) {
    for (int index = 0; index < fList.GetBoxCount(); ++index) {
        if (auto* box = dynamic_cast<CInspBox*>(fList.GetBox(index)))
            box->ResetCurrentEditedObjects();
    }
    fWindow = nullptr;
    fRenderer = nullptr;
    // The copy's node and object pointers may be freed before the next pass; nothing reads them
    // until that pass takes the selection again.
    fTreeSel = kZKNullTreeSel;
    fLastTreeSelID = 0;
    fBoxIdleCountdown = 0;
    fForceRefresh = true;
}

void CRubricInspector::controllerChanged(JCController* controller) {
    if (controller != &fHeader || fRenderer == nullptr || fHeader.GetCommand() == 0) return;
    fRenderer->DoMenuCommand(fHeader.GetCommand());
}

void CRubricInspector::resized() {
    const JCAutoResizer resizer({0, 0, kDesignWidth, kDesignHeight}, getLocalBounds(), 0);
    resizer.SetBounds(&fHeader, 0, 0, kDesignWidth, kCRubricHeaderHeight, kTopFullWidth);
    resizer.SetBounds(&fViewport, 0, kCRubricHeaderHeight, kDesignWidth,
                      kDesignHeight - kCRubricHeaderHeight - kCRubricFooterHeight, kStretched);
    resizer.SetBounds(&fFooter, 0, kDesignHeight - kCRubricFooterHeight, kDesignWidth,
                      kCRubricFooterHeight, kBottomFullWidth);
    resizer.SetBounds(&fSeparator, 0, kDesignHeight - kCRubricFooterHeight, kDesignWidth, 2,
                      kBottomFullWidth);
    resizer.SetBounds(&fNote, 8, 377, 184, 16, kBottomFullWidth);
    // The boxes follow the view's width.
    fList.ComputeBoxesPlace();
}

CBWindow* CRubricInspector::FindActiveWindow() const {
    if (CApplication::sShared == nullptr) return nullptr;
    CDocWindow* window = CApplication::sShared->GetActiveWindow();
    return window != nullptr ? window->GetBody() : nullptr;
}

bool CRubricInspector::IsWindowProcessRunning(const CBWindow* window) const {
    const auto* score = dynamic_cast<const CSWindow*>(window);
    return score != nullptr && score->IsProcessRunning();
}
