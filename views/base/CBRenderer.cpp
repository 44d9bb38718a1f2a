#include "views/base/CBRenderer.h"

#include <algorithm>

#include "engine/documents/WKDocument.h"
#include "graphics/drawing/ZGContext.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "tree/core/ZKTree.h"
#include "views/base/CBWindow.h"
#include "widgets/controls/JCScrollbar.h"

CBRenderer::CBRenderer(WKDocument* document, CBWindow* window, unsigned int options,
                       unsigned int bufferCount)
    : fDocument(document),
      fTree(document != nullptr ? document->Tree() : nullptr),
      fScale(std::make_unique<CBRendScale>(options)),
      fWindow(window),
      fClearBeforeDrawing(bufferCount != 0 && (options & kCBRendClearBeforeDrawing) != 0),
      fRecordMapTransform((options & kCBRendRecordMapTransform) != 0),
      fDirtyTracking((options & kCBRendDirtyTracking) != 0),
      fHasWindow(window != nullptr),
      fBufferCount(bufferCount) {
    if (fDocument != nullptr) fDocument->RetainUse();
    if (fTree != nullptr) fNSClient = fTree->NState().RegisterGUIClient(this);
    setInterceptsMouseClicks(true, false);
}

CBRenderer::~CBRenderer() {
    fScale->AttachScrollbars(this, nullptr, nullptr);
    fScale->AttachRulebars(this, nullptr, nullptr);
    fScale.reset();
    if (fTree != nullptr) fTree->NState().UnregisterGUIClient(this);
    if (fDocument != nullptr && fDocument->ReleaseUse() <= 0) fDocument->Delete();
}

void CBRenderer::ApplyUserSettingsToRenderer(const ZKDictionary&) {}

void CBRenderer::GrabUserSettingsFromRenderer(ZKDictionary*) const {}

bool CBRenderer::OnMenuUpdate(int, juce::ApplicationCommandInfo&) const {
    return false;
}

bool CBRenderer::OnMenuCommand(const juce::ApplicationCommandTarget::InvocationInfo&) {
    return false;
}

bool CBRenderer::OnKeyPressed(const juce::KeyPress&) {
    return false;
}

const ZKTreeSel& CBRenderer::GetCurrentTreeSelForInspector() const {
    return fCurrentTreeSel;
}

ZKNode* CBRenderer::GetCurrentTargetNode() const {
    return fCurrentTargetNode;
}

bool CBRenderer::GetCurrentSelMapPos(ZGPoint*) const {
    return false;
}

ZKNode* CBRenderer::FindNodeAtMapPos(const ZGPoint&) const {
    return nullptr;
}

CBRendItem* CBRenderer::FindItemAtMapPos(const ZGPoint&) const {
    return nullptr;
}

void CBRenderer::ListenToGandler(const ZKTreeActionParam& param) {
    if ((param.ResultKinds() & 0xFF) == 0 && param.CommandID() != -1) return;
    if (fTree != nullptr) fTree->NState().ApplyTreeSel(fNSClient, param.ResultTreeSel(), true);
    ImmediateRefresh(kCBRendStateItems, true);
}

bool CBRenderer::CanRunRendTracker() const {
    return true;
}

bool CBRenderer::CanRunRendTrackerForEdit() const {
    return CanRunRendTracker() && fTree != nullptr && !fTree->IsReadOnly();
}

void CBRenderer::scrollBarMoved(juce::ScrollBar* bar, double newRangeStart) {
    const JCScrollbar* attached = nullptr;
    if (bar == nullptr) return;
    // Only the bars attached to the scale count.
    for (JCScrollbar* candidate : {fScale->GetScrollbarX(), fScale->GetScrollbarY()})
        if (candidate != nullptr && static_cast<juce::ScrollBar*>(candidate) == bar)
            attached = candidate;
    ZGPoint shift;
    if (attached == nullptr || !fScale->HandleScrollbarEvent(attached, newRangeStart, &shift))
        return;
    NeedsRefreshScrolled(shift);
    RefreshIfNeeded();
}

void CBRenderer::rulebarChanged(JCRulebar*, const JCRulebar::MessArgs*) {}

void CBRenderer::idlingCallbackSub() {}

bool CBRenderer::isInterestedInDragSource(const SourceDetails&) {
    return false;
}

void CBRenderer::itemDragEnter(const SourceDetails&) {}

void CBRenderer::itemDragMove(const SourceDetails&) {}

void CBRenderer::itemDragExit(const SourceDetails&) {}

void CBRenderer::itemDropped(const SourceDetails&) {}

void CBRenderer::dragOperationEnded(const juce::DragAndDropTarget::SourceDetails&) {}

void CBRenderer::OnMouseEventLow(const CBMouseEvent& event) {
    bool activating = false;
    if (fWindow != nullptr && event.mouseState == kJCMouseDown) {
        activating = !IsCurrentRendererTarget();
        fWindow->SetCurrentRendererTarget(this, false);
    }
    OnMouseEvent(event, activating);
    RefreshIfNeeded();
}

void CBRenderer::OnMouseEvent(const CBMouseEvent&, bool) {}

void CBRenderer::OnMouseMoved(const CBMouseEvent&) {}

void CBRenderer::ListenToTracker(unsigned int, ZKNode*) {}

void CBRenderer::StartDragging(const CBMouseEvent&, const ZKTreeSel&, const ZGImage*) {}

void CBRenderer::OnDraggingOver(const ZKTreeSel&, const ZGPoint&, bool, bool) {}

void CBRenderer::OnDraggingDrop(const ZKTreeSel&, const ZGPoint&, bool) {}

void CBRenderer::OnDraggingLeave() {}

bool CBRenderer::DoDraggingFindNodeAtPoint(const ZKTreeSel&, const ZGPoint&, ZKNode**,
                                           ZKLinkMode*) {
    return false;
}

ZGRect CBRenderer::DoDraggingHiliteNode(const ZGContext&, ZKNode*, ZKLinkMode) {
    return kZGNullRect;
}

void CBRenderer::OnRendStateRedrawOverAll(const ZGContext&) {}

void CBRenderer::OnRendStateScaleHasChanged() {}

ZGRect CBRenderer::GetCurrentItemsDirtyCtxRect(const ZGRect&) const {
    return kZGNullRect;
}

void CBRenderer::nativeViewResized(const ZGSize& size) {
    if (!fScale->SetCurrentCtxSize(size)) return;
    NeedsRefresh(kCBRendStateBoundsOnly, false);
    RefreshIfNeeded();
}

void CBRenderer::nativeViewPaint(const ZGContext& context) {
    fRefreshState = std::max(fRefreshState, kCBRendStateHilite);
    ZGContext whole(context);
    OnRendStateRedrawItems(whole, {0.0, 0.0, context.width, context.height}, 0, fDrawMode);
    OnRendStateRedrawOverAll(context);
    fRefreshState = kCBRendStateNone;
    fScrollDelta = kZGNullPoint;
}

CBMouseEvent CBRenderer::MakeMouseEvent(const JCMouseEvent& event) const {
    const juce::Point<int> p = event.getPosition();
    const ZGPoint ctx{static_cast<double>(p.x), static_cast<double>(getHeight() - p.y)};
    const ZGRect& map = fScale->GetCurrentMapBounds();
    const ZGRect& view = fScale->GetCurrentCtxBounds();
    ZGPoint mapPoint;
    if (view.Width() != 0.0 && view.Height() != 0.0) {
        mapPoint.x = map.x0 + (ctx.x - view.x0) * (map.Width() / view.Width());
        mapPoint.y = map.y0 + (ctx.y - view.y0) * (map.Height() / view.Height());
    }
    return CBMouseEvent(event, ctx, mapPoint);
}

void CBRenderer::mouseEvent(const JCMouseEvent& event) {
    OnMouseEventLow(MakeMouseEvent(event));
}

void CBRenderer::mouseMoved(const JCMouseEvent& event) {
    OnMouseMoved(MakeMouseEvent(event));
    RefreshIfNeeded();
}

bool CBRenderer::CanMenuCommand(int commandID) const {
    if (commandID == 0) return false;
    juce::ApplicationCommandInfo info(commandID);
    return OnMenuUpdate(commandID, info) &&
           (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
}

bool CBRenderer::DoMenuCommand(int commandID) {
    if (!CanMenuCommand(commandID)) return false;
    return OnMenuCommand(juce::ApplicationCommandTarget::InvocationInfo(commandID));
}

void CBRenderer::NeedsRefresh(CBRendState state, bool invalidateSelection) {
    fRefreshState = std::max(fRefreshState, state);
    if (invalidateSelection && fSelectionValid) LowInvalidateCurrentTreeSel();
}

void CBRenderer::ImmediateRefresh(CBRendState state, bool invalidateSelection) {
    NeedsRefresh(state, invalidateSelection);
    RefreshIfNeeded();
}

void CBRenderer::RefreshHiliteness(bool now) {
    NeedsRefresh(kCBRendStateHilite, false);
    if (now) RefreshIfNeeded();
}

void CBRenderer::NeedsRefreshScrolled(const ZGPoint& pixels) {
    NeedsRefresh(kCBRendStateScrolled, false);
    fScrollDelta.x += pixels.x;
    fScrollDelta.y += pixels.y;
}

void CBRenderer::ImmediateRefreshScrolled(const ZGPoint& pixels) {
    NeedsRefreshScrolled(pixels);
    RefreshIfNeeded();
}

bool CBRenderer::RefreshIfNeeded() {
    if (fRefreshState <= kCBRendStateNone) return false;
    if (fRefreshState >= kCBRendStateItems) OnRendStateUpdateItems();
    if (fRefreshState >= kCBRendStateBoundsOnly)
        OnRendStateUpdateBounds(fRefreshState == kCBRendStateBoundsOnly);
    if (fRefreshState >= kCBRendStateBounds) fScale->SetChanged();
    if (fScale->HasChanged()) {
        fScale->UpdateBarsIfNeeded();
        OnRendStateScaleHasChanged();
    }
    // The items and their bounds are up to date; what is left is drawing.
    if (fRefreshState >= kCBRendStateBoundsOnly) fRefreshState = 5;
    repaint();
    return true;
}

void CBRenderer::AttachScrollbars(JCScrollbar* horizontal, JCScrollbar* vertical) {
    fScale->AttachScrollbars(this, horizontal, vertical);
}

void CBRenderer::AttachRulebars(JCRulebar* horizontal, JCRulebar* vertical) {
    fScale->AttachRulebars(this, horizontal, vertical);
}

bool CBRenderer::IsCurrentRendererTarget() const {
    return fWindow != nullptr && fWindow->GetCurrentRenderer() == this;
}

void CBRenderer::SetAsCurrentRendererTarget(bool hiliteNow) {
    if (fWindow != nullptr) fWindow->SetCurrentRendererTarget(this, hiliteNow);
}

void CBRenderer::OnEditingTreeSelObjectsContent(const ZKGUIEvent& event,
                                                const ZKTreeSel& selection) {
    fChangeInProgress = event.inProgress != 0;
    if (fDirtyTracking) {
        selection.SetNStateDirty(fNSClient);
        NeedsRefresh(2, false);
    } else {
        NeedsRefresh(4, false);
    }
    RefreshIfNeeded();
    fChangeInProgress = false;
}

void CBRenderer::OnClosing() {
    fScale->AttachScrollbars(this, nullptr, nullptr);
    fScale->AttachRulebars(this, nullptr, nullptr);
    fWindow = nullptr;
    fHasWindow = false;
    if (fTree != nullptr) fTree->NState().UnregisterGUIClient(this);
    fNSClient = kZKNullNSClientID;
}

void CBRenderer::LowInvalidateCurrentTreeSel() {
    fSelectionValid = false;
    fCurrentTreeSel = kZKNullTreeSel;
    fCurrentTargetNode = nullptr;
}
