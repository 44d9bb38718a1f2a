/*
 * Pans the layer while the left button drags, by scrolling to an origin worked out from where the
 * gesture began.
 */
#include "views/score/trackers/CSRendTrackerLayerHand.h"

#include "views/base/CBMouseEvent.h"
#include "views/base/CBRendScale.h"
#include "views/score/CSRendLayer.h"

CSRendTrackerLayerHand::CSRendTrackerLayerHand(CSRendLayer* layer, const ZGPoint& start)
    : CSRendTracker(layer, 0, 0),
      fStartOrigin(GetRendScale() != nullptr ? GetRendScale()->GetCurrentMapOrigin() : ZGPoint{}),
      fStart(start),
      fLast(start) {}

void CSRendTrackerLayerHand::OnTrackerMouse(const CBMouseEvent& event, bool) {
    if (IsLeftRelease(event)) {
        SetFinished();
        return;
    }
    if (!IsLeftDrag(event) || event.ctxPoint == fLast || GetRendLayer() == nullptr) return;
    const ZGPoint& units = GetRendScale()->GetMapUnitsPerPixel();
    // Counting from the start origin keeps small errors from adding up. At 0.5 map units per
    // pixel, dragging 10 pixels right lowers the origin's x by 5.
    const ZGPoint origin{fStartOrigin.x - units.x * (event.ctxPoint.x - fStart.x),
                         fStartOrigin.y - units.y * (event.ctxPoint.y - fStart.y)};
    GetRendLayer()->ImmediateRefreshScrollTo(origin, false);
    fLast = event.ctxPoint;
}
