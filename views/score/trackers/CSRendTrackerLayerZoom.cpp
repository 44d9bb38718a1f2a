/*
 * Tracks a box from the start pixel and, on release, turns it into a zoom to that box, a one-step
 * zoom in, or nothing, depending on how far the pointer is and has been from the start.
 */
#include "views/score/trackers/CSRendTrackerLayerZoom.h"

#include <cmath>

#include "graphics/geometry/ZGColor.h"
#include "objects/draw/ZKDrawStyles.h"
#include "views/base/CBMouseEvent.h"
#include "views/score/CSRendLayer.h"

CSRendTrackerLayerZoom::CSRendTrackerLayerZoom(CSRendLayer* layer, const ZGPoint& start)
    : CSRendTracker(layer, 0, 0), fStart(start), fLast(start) {}

bool CSRendTrackerLayerZoom::IsFarFromStart(const ZGPoint& pixel) const {
    return std::fabs(pixel.x - fStart.x) >= kMinBoxPixels &&
           std::fabs(pixel.y - fStart.y) >= kMinBoxPixels;
}

void CSRendTrackerLayerZoom::OnTrackerMouse(const CBMouseEvent& event, bool first) {
    CSRendLayer* layer = GetRendLayer();
    if (layer == nullptr) return;
    const ZGPoint& p = event.ctxPoint;
    if (IsLeftDrag(event) || (first && IsLeftPress(event))) {
        if (p == fLast) return;
        fLast = p;
        // Once set, this stays set, so a box pulled back to the start is not taken for a click. A
        // 50 by 3 pixel drag does not set it and zooms in one step.
        if (IsFarFromStart(p)) fMovedFar = true;
        fZoomRect = MapRectBetween(fStart, p);
        layer->NeedsRefresh(kCBRendStateHilite, false);
        return;
    }
    if (!IsLeftRelease(event)) return;
    if (IsFarFromStart(p))
        layer->DoZoomSel(MapRectBetween(fStart, p));
    else if (!fMovedFar)
        layer->DoZoomIn(kJCOrientationBoth);
    SetFinished();
}

void CSRendTrackerLayerZoom::OnTrackerDraw(const ZGContext& context) const {
    if (IsFarFromStart(fLast)) ZGDrawStandardDotsRect(context, fZoomRect, kZGColorBlue);
}
