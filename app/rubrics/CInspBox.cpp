/*
 * Lays out the inspector's stack of foldable boxes and ties each one to the selection being
 * inspected. A click climbs from a header's buttons to the header, the box and the list, each
 * level sending its own change, and the list then places the boxes again. A new selection comes in
 * from the other side: NotifyCurrentTreeSelHasChanged fills and shows a box or hides it, but moves
 * nothing, so ComputeBoxesPlace has to follow once the boxes have been told. The fold button holds
 * the only record of whether a box is open.
 */
#include "app/rubrics/CInspBox.h"

#include <bit>

#include "app/CAppResources.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKGUIConstants.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "tree/selections/ZKTreeSel.h"
#include "views/base/CBRenderer.h"
#include "views/base/CBWindow.h"
#include "widgets/conversions/JCConversions.h"

namespace {

constexpr unsigned int kTitleButtonOptions = kJCZuttonFlat | kJCZuttonAlignLeft;
constexpr int kDefaultListWidth = 100;
constexpr int kListBottomMargin = 16;
constexpr int kPanelBottomMargin = 4;

// The class of the description when it declares an inspector of its own; null otherwise.
ZKClass* InspectedClassOf(const ZKGUIDescMirror* description) {
    // A null description ends here, so a class returned by this function also proves that the
    // description is there; CInspBox's constructor relies on it.
    if (description == nullptr) return nullptr;
    ZKClass* cls = ZKClassOfID(description->GetInspectorAssocClassID());
    if (cls == nullptr || !cls->DeclaredSlot(kZKSlotInspector).IsSet()) return nullptr;
    return cls;
}

// Exactly Alt, or exactly Alt and Ctrl (the command key here): fold every box alike.
bool IsFoldAllModifiers() {
    // JUCE's raw flags also carry the mouse buttons. The tests below are for equality and fail on
    // any extra bit, so the flags outside the mask are dropped first.
    const int keys = juce::ModifierKeys::getCurrentModifiers().getRawFlags() &
                     static_cast<int>(kJCModifierKeysMask);
    return keys == juce::ModifierKeys::altModifier ||
           keys == (juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier);
}

}  // namespace

// --- Header ------------------------------------------------------------------------------------

CInspBoxHeader::CInspBoxHeader()
    : fFold(kJCImage_FolderClosed, kJCImage_FolderClosedCK, kJCImage_FolderOpened,
            kJCImage_FolderOpenedCK, kJCImage_FolderOpening),
      fTitle(kTitleButtonOptions) {
    // The title button draws a back colour of its own and has to match the bar. fColor is declared
    // after the buttons, so it has its value in this body but not yet in their initialisers.
    fTitle.setZuttonBackColor(fColor);
    fFold.listeners.add(this);
    fTitle.listeners.add(this);
    addAndMakeVisible(fFold);
    addAndMakeVisible(fTitle);
}

CInspBoxHeader::~CInspBoxHeader() {
    fFold.listeners.remove(this);
    fTitle.listeners.remove(this);
}

void CInspBoxHeader::SetBoxHeaderColor(juce::Colour colour) {
    if (colour == fColor) return;
    fColor = colour;
    fTitle.setZuttonBackColor(colour);
    repaint();
}

void CInspBoxHeader::controllerChanged(JCController* controller) {
    if (controller == &fTitle) {
        // The title button holds no fold state, so a click on it flips the fold button. That is
        // done quietly, or the flip would come back here as a second change. A click on the fold
        // button itself arrives with the state already flipped.
        fFold.setZuttonState(!fFold.getZuttonState(), false);
    } else if (controller != &fFold) {
        return;
    }
    sendHasChangedMessage();
}

void CInspBoxHeader::mouseEvent(const JCMouseEvent&) {}

void CInspBoxHeader::paint(juce::Graphics& g) {
    g.fillAll(fColor);
}

void CInspBoxHeader::resized() {
    fFold.setBounds(4, 4, 12, 12);
    // The title ends 8 pixels before the right edge: in a header 200 wide it runs from 20 to 192.
    fTitle.setBounds(20, 2, getWidth() - 28, 16);
}

// --- Box base ----------------------------------------------------------------------------------

CInspBoxBase::CInspBoxBase() {
    fHeader.listeners.add(this);
    addAndMakeVisible(fHeader);
}

CInspBoxBase::~CInspBoxBase() {
    fHeader.listeners.remove(this);
    // A JUCE component does not delete its children, so the owned panel goes here. A derived
    // destructor has run by now and could still reach the panel.
    delete fPanel;
}

void CInspBoxBase::InitBox(juce::Component* panel, unsigned int order, int panelHeight,
                           bool opened) {
    // With a null panel nothing is kept: the order and the panel height stay 0 and the fold button
    // is not touched. On a second call the new panel is not taken over and stays the caller's.
    if (panel == nullptr || fPanel != nullptr) return;
    fPanel = panel;
    fOrder = order;
    fPanelHeight = panelHeight;
    addChildComponent(panel);
    fHeader.FoldButton().setZuttonState(opened, false);
}

void CInspBoxBase::ResizeBox(int width, int* y) {
    // A box without a panel is laid out as closed whatever its fold button says. With a panel
    // height of 100 and y at 0, an open box is 127 high and moves y to 136; a closed one is 23
    // high and moves y to 24.
    const bool open = fPanel != nullptr && IsOpened();
    const int height = open ? fPanelHeight + kPanelTop : kHeaderHeight;
    const int gap = open ? kOpenedGap : kClosedGap;
    setBounds(0, *y, width, height);
    // The fold may change with the size unchanged: the panel's place follows it all the same.
    resized();
    *y += height + gap;
}

void CInspBoxBase::controllerChanged(JCController* controller) {
    if (controller == &fHeader) sendHasChangedMessage();
}

void CInspBoxBase::mouseEvent(const JCMouseEvent&) {}

void CInspBoxBase::resized() {
    fHeader.setBounds(0, 0, getWidth(), kHeaderHeight);
    if (fPanel == nullptr) return;
    // A box that has no height yet would give a negative panel height.
    const int panelHeight = juce::jmax(0, getHeight() - kHeaderHeight);
    if (IsOpened()) {
        fPanel->setBounds(0, kPanelTop, getWidth(), panelHeight);
        fPanel->setVisible(true);
    } else {
        // Far to the right, out of sight and out of the mouse's way.
        fPanel->setBounds(1000, 0, getWidth(), panelHeight);
        fPanel->setVisible(false);
    }
}

// --- Box of a description ----------------------------------------------------------------------

CInspBox::CInspBox(CInspBoxOwner* inspector, ZKGUIDescMirror* description)
    : fInspector(inspector), fDescription(description) {
    ZKClass* cls = InspectedClassOf(description);
    CGUINativePanel* panel = nullptr;
    if (cls != nullptr) {
        // The slot is reread as a callback bit for bit, which compiles only while both types have
        // the same size.
        const auto callback = std::bit_cast<ZKGUICallback>(cls->ResolvedSlot(kZKSlotInspector));
        if (description->CreateNativePanel(kZKGUIPanelEmbedded, this, callback, nullptr) == 0 &&
            description->GetNativePanel() != nullptr) {
            panel = static_cast<CGUINativePanel*>(description->GetNativePanel());
            // Set only once the panel exists: a null fClass marks a box that can never fit a
            // selection.
            fClass = cls;
            panel->SetListener(this);
        }
    }
    int panelHeight = 0;
    if (description != nullptr) description->GetPanelSize(nullptr, &panelHeight);
    // A description that gives no height would show its panel as a sliver under the header:
    // the panel then reaches down to its lowest control.
    if (panel != nullptr && panelHeight <= 0) {
        // If the lowest control ends at 96, the panel becomes 100 high.
        for (const juce::Component* widget : panel->getChildren())
            panelHeight = juce::jmax(panelHeight, widget->getBottom() + kPanelBottomMargin);
    }
    const bool opened =
        description != nullptr && (description->Flags() & kZKGUIPanelOpened) != 0;
    // The class's depth is the order value, so the list puts the boxes of smaller depth higher up.
    InitBox(panel, fClass != nullptr ? static_cast<unsigned int>(fClass->Depth()) : 0u,
            panelHeight, opened);
    if (description != nullptr) {
        const ZKString& title = description->GetPanelTitle();
        // The fallback name comes from cls and not from fClass, so a box whose panel could not be
        // built still gets a title.
        Header().TitleButton().setZuttonText(
            ZK2JCString(title.IsEmpty() && cls != nullptr ? cls->UserName() : title));
    }
}

CInspBox::~CInspBox() {
    // The base destructor deletes the panel only after this body. The panel must let go of its
    // listener now, or it would hold a pointer to a part of the box that is already gone.
    if (auto* panel = dynamic_cast<CGUINativePanel*>(GetPanel())) panel->SetListener(nullptr);
}

bool CInspBox::IsGUIDescOptionNomac() const {
    return fDescription != nullptr && (fDescription->Flags() & kZKGUIPanelNoMac) != 0;
}

void CInspBox::NotifyCurrentTreeSelHasChanged() {
    const ZKTreeSel& selection = fInspector->GetInspectedTreeSel();
    const ZKClass* common = selection.CommonBaseClass();
    const size_t count = selection.Nodes().size();
    const uint32_t flags = fDescription != nullptr ? fDescription->Flags() : 0;
    // Three selected objects need the multiple-selection flag, one needs the single-selection
    // flag, and an empty selection never fits. A set fClass also means that fDescription is not
    // null, so the code past this test uses it unchecked.
    const bool fits = common != nullptr && fClass != nullptr && common->IsKindOf(fClass) &&
                      ((count == 1 && (flags & kZKGUIPanelMonoSel) != 0) ||
                       (count > 1 && (flags & kZKGUIPanelMultiSel) != 0));
    if (!fits) {
        ResetCurrentEditedObjects();
        setVisible(false);
        return;
    }
    const CBRenderer* renderer = fInspector->GetInspectedRenderer();
    // The objects are handed over before the open signal, so that they are in place when the
    // panel's callback runs. The signal is sent at each fitting selection, also when the box was
    // already showing.
    fDescription->SetCurrentEditedObjects(
        selection.Objects(), renderer != nullptr ? renderer->GetNSClient() : kZKNullNSClientID);
    ZKGUIEvent event = ZKGUIEventMake(fDescription, kZKGUISignalOpen, 0, false);
    fDescription->DoCallbackPanel(event);
    SetBoxHeaderColor(count == 1 ? kColorBoxHeaderMonoSel : kColorBoxHeaderMultiSel);
    // Read after the callback, so that a title changed during it shows at once.
    const ZKString& title = fDescription->GetPanelTitle();
    Header().TitleButton().setZuttonText(ZK2JCString(title.IsEmpty() ? fClass->UserName() : title));
    setVisible(true);
}

void CInspBox::DoBoxIdling() {
    // A box hidden by its last selection has let its objects go, and so it gets no idle events.
    if (fDescription == nullptr || fDescription->GetCurrentEditedObjects().empty() ||
        !fDescription->IsIdling())
        return;
    ZKGUIEvent event = ZKGUIEventMake(fDescription, kZKGUISignalIdle, 0, false);
    fDescription->DoCallbackPanel(event);
}

void CInspBox::ResetCurrentEditedObjects() {
    if (fDescription != nullptr) fDescription->ResetCurrentEditedObjects();
}

void CInspBox::CommitTypedTexts() {
    if (auto* panel = dynamic_cast<CGUINativePanel*>(GetPanel())) panel->CommitTypedTexts();
}

void CInspBox::ListenToGUINativePanel(const ZKGUIEvent& event) {
    CBWindow* window = fInspector->GetInspectedWindow();
    // The selection is asked of the owner at each event and not kept in the box, so an edit is
    // recorded against the owner's latest pass. Without a window the event is dropped.
    if (window != nullptr) window->OnEditingTreeSelObjectsContent(event, fInspector->GetInspectedTreeSel());
}

void CInspBox::ListenToGUINativePanelGestureEnd() {
    CBWindow* window = fInspector->GetInspectedWindow();
    if (window != nullptr) window->OnEditingGestureEnded();
}

// --- List --------------------------------------------------------------------------------------

CInspBoxList::CInspBoxList(int width) : fWidth(width < 1 ? kDefaultListWidth : width) {}

CInspBoxList::~CInspBoxList() {
    // The list stops listening while the boxes are alive; they are its child components, and
    // deleteAllChildren then deletes them.
    for (CInspBoxBase* box : fBoxes) box->listeners.remove(this);
    deleteAllChildren();
}

void CInspBoxList::AddBoxOwned(CInspBoxBase* box) {
    if (box == nullptr || fBoxes.contains(box)) return;
    // The walk passes equal orders, so boxes of the same order keep the sequence in which they
    // were added: with orders 0, 1, 1, 3 a new 1 goes in at index 3.
    int index = 0;
    while (index < fBoxes.size() && fBoxes[index]->GetOrder() <= box->GetOrder()) ++index;
    fBoxes.insert(index, box);
    box->listeners.add(this);
    addChildComponent(box);
}

void CInspBoxList::ComputeBoxesPlace() {
    // The first pass finds the list's height, which decides whether a scroll bar is needed.
    PlaceBoxes(fWidth);
    // In a scrolling view the boxes take the width that its vertical scroll bar leaves them once
    // the list is taller than the view: the bar would otherwise cover their right edge.
    const juce::Viewport* viewport = findParentComponentOfClass<juce::Viewport>();
    if (viewport == nullptr || viewport->getWidth() <= 0) return;
    const bool scrolls = getHeight() > viewport->getHeight();
    // In a view 200 wide with a bar of 8, a list that is too tall gets 192. A box's height does
    // not depend on its width, so the second pass cannot undo the decision.
    const int width = viewport->getWidth() - (scrolls ? viewport->getScrollBarThickness() : 0);
    if (width > 0 && width != getWidth()) PlaceBoxes(width);
}

void CInspBoxList::PlaceBoxes(int width) {
    int y = 0;
    for (CInspBoxBase* box : fBoxes) {
        // Hidden boxes take no room and keep their old bounds.
        if (box->isVisible()) box->ResizeBox(width, &y);
    }
    setBounds(0, 0, width, y + kListBottomMargin);
}

void CInspBoxList::controllerChanged(JCController* controller) {
    auto* changed = dynamic_cast<CInspBoxBase*>(controller);
    if (changed == nullptr || !fBoxes.contains(changed)) return;
    if (IsFoldAllModifiers()) {
        const bool opened = changed->IsOpened();
        for (CInspBoxBase* box : fBoxes) {
            // SetOpened is quiet, so this loop does not call controllerChanged again for each box.
            // Hidden boxes keep their own fold state.
            if (box->isVisible()) box->SetOpened(opened);
        }
    }
    ComputeBoxesPlace();
}
