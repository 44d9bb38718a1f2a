/*
 * Runs single mouse gestures for a renderer, feeding it refresh requests while they last and one
 * message at their end. The base class keeps the started and finished state and sends the message
 * through the renderer's ListenToTracker. The two subclasses read presses and drags to update what
 * is shown, then on the left release call SendTrackerMessage before SetFinished. Neither repaints
 * by itself: they only ask with NeedsRefresh, and the renderer acts on that after the event.
 */
#include "views/base/CBRendTracker.h"

#include "graphics/drawing/ZGContext.h"
#include "tree/nodes/ZKNode.h"
#include "views/base/CBMouseEvent.h"
#include "views/base/CBRenderer.h"

namespace {

bool IsLeftPressOrDrag(const CBMouseEvent& event) {
    return (event.mouseState == kJCMouseDown || event.mouseState == kJCMouseDrag) &&
           event.mods.isLeftButtonDown();
}

bool IsLeftRelease(const CBMouseEvent& event) {
    return event.mouseState == kJCMouseUp && event.mods.isLeftButtonDown();
}

// All four edges count as inside, so on a rectangle from 0 to 10 both x = 0 and x = 10 hit.
bool Contains(const ZGRect& r, const ZGPoint& p) {
    return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

}  // namespace

CBRendTracker::CBRendTracker(CBRenderer* renderer, unsigned int message, unsigned int options)
    : fRenderer(renderer),
      fClient(renderer != nullptr ? renderer->GetNSClient() : kZKNullNSClientID),
      fOptions(options),
      fMessage(message) {}

CBRendTracker::~CBRendTracker() = default;

void CBRendTracker::OnTrackerMouseMoved(const CBMouseEvent&) {}

bool CBRendTracker::OnTrackerKeyPressed(const juce::KeyPress&) {
    return false;
}

void CBRendTracker::OnTrackerDraw(const ZGContext&) const {}

// Works once: a second call returns early, so the modal loop is asked to end only by the first.
void CBRendTracker::SetFinished() {
    if (fFinished) return;
    if (IsModal() && fRenderer != nullptr) fRenderer->EndModalRendererIfRunning();
    fFinished = true;
}

void CBRendTracker::SendTrackerMessage(ZKNode* node) const {
    if (fMessage != 0 && fRenderer != nullptr) fRenderer->ListenToTracker(fMessage, node);
}

CBRendTrackerToggle::CBRendTrackerToggle(CBRenderer* renderer, unsigned int message, ZKNode* node,
                                         const ZGRect& rect, const ZGImage& current,
                                         const ZGImage& pressed, const ZGImage& next,
                                         const ZGImage& opening)
    : CBRendTracker(renderer, message, 0),
      fNode(node),
      fRect(rect),
      fCurrent(current),
      fPressed(pressed),
      fNext(next),
      fOpening(opening) {}

void CBRendTrackerToggle::OnTrackerMouse(const CBMouseEvent& event, bool) {
    const bool inside = Contains(fRect, event.mapPoint);
    // Only crossing the edge asks for a redraw; a drag that stays on one side falls through and
    // does nothing.
    if (inside != fInside && IsLeftPressOrDrag(event)) {
        fInside = inside;
        if (GetRenderer() != nullptr) GetRenderer()->NeedsRefresh(kCBRendStateHilite, false);
        return;
    }
    if (!IsLeftRelease(event)) return;
    if (inside) SendTrackerMessage(fNode);
    fInside = false;
    SetFinished();
}

void CBRendTrackerToggle::OnTrackerDraw(const ZGContext& context) const {
    if (fInside) context.DrawImage(fPressed, fRect, true, 0);
}

CBRendTrackerSelector::CBRendTrackerSelector(CBRenderer* renderer, unsigned int message,
                                             ZKNode* anchor)
    : CBRendTracker(renderer, message, 0),
      fAnchor(anchor),
      fAnchorParent(anchor != nullptr ? anchor->Parent() : nullptr),
      fSelect(anchor == nullptr || !anchor->NState().IsSelected(GetNSClient())) {}

// Pointer events can jump over siblings, so the whole run between the last node and the new one is
// marked. With siblings A B C D, a jump from A to D marks all four, and a jump back from D to B
// marks B to D.
void CBRendTrackerSelector::OnTrackerMouse(const CBMouseEvent& event, bool) {
    if (IsLeftPressOrDrag(event)) {
        ZKNode* node =
            GetRenderer() != nullptr ? GetRenderer()->FindNodeAtMapPos(event.mapPoint) : nullptr;
        // Nodes under another parent are ignored, which keeps the walk along Next within one list
        // of siblings.
        if (node == nullptr || node == fLastNode || node->Parent() != fAnchorParent) return;
        const ZKNSClientID client = GetNSClient();
        ZKNode* from = node;
        ZKNode* to = node;
        if (fLastNode != nullptr && fLastNode->IsOneOfNextBrother(node)) {
            from = fLastNode;
        } else if (fLastNode != nullptr && fLastNode->IsOneOfPrevBrother(node)) {
            to = fLastNode;
        }
        for (ZKNode* n = from; n != nullptr; n = n->Next()) {
            n->NState().SetSelected(client, fSelect, false);
            if (n == to) break;
        }
        // Passing true drops the renderer's cached selection, which is not read again while a
        // tracker is attached.
        GetRenderer()->NeedsRefresh(kCBRendStateInPlace, true);
        fLastNode = node;
        return;
    }
    if (!IsLeftRelease(event)) return;
    SendTrackerMessage(fAnchor);
    SetFinished();
}
