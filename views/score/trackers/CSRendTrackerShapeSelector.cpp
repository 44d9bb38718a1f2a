/*
 * Selects shapes with a band by changing the selection live, during the drag, instead of with a
 * command at the end. Each drag compares the band up to fLast with the band up to the new pixel,
 * and ComputeEnclosingSelection toggles the shapes that differ between them. OnTrackerDraw then
 * reads the selected state back from the nodes to draw the frames, which the layer's draw mode
 * leaves out until the release sets it back to normal.
 */
#include "views/score/trackers/CSRendTrackerShapeSelector.h"

#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGRectRotated.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/shapes/ZKObjectShape.h"
#include "tree/nodes/ZKNode.h"
#include "tree/states/ZKNodeNState.h"
#include "views/base/CBMouseEvent.h"
#include "views/score/CSRendLayer.h"

CSRendTrackerShapeSelector::CSRendTrackerShapeSelector(CSRendLayer* rendLayer,
                                                       const ZKTreeSel& selection, ZKNode* layer,
                                                       const ZGPoint& start)
    : CSRendTracker(rendLayer, 0, 0),
      fSelection(selection),
      fLayer(layer),
      fStart(start),
      fLast(start) {}

void CSRendTrackerShapeSelector::ComputeEnclosingSelection(const ZGRect& previous,
                                                           const ZGRect& current) {
    if (fLayer == nullptr) return;
    const ZKNSClientID client = GetNSClient();
    const auto toggle = [&previous, &current, client](const ZKObject* shape) {
        // Most shapes lie outside both bands: their box alone tells, and the rotated test
        // needs the bounds and the angle of the few others only.
        const ZGRect box = ZKObjectShape::GetMapBoundsBox(shape);
        const bool nearPrevious = BoxesOverlap(box, previous);
        const bool nearCurrent = BoxesOverlap(box, current);
        if (!nearPrevious && !nearCurrent) return;
        const ZGRect bounds = ZKObjectShape::GetMapBounds(shape);
        const double angle = ZKObjectShape::GetRotation(shape);
        const bool inPrevious = nearPrevious && ZGRectRotatedIsSect(previous, 0.0, bounds, angle);
        const bool inCurrent = nearCurrent && ZGRectRotatedIsSect(current, 0.0, bounds, angle);
        // A difference is what toggles. A band growing over a shape gives false, then true: one
        // toggle. While it stays over the shape both are true and nothing happens, which keeps the
        // state from flipping at each drag.
        if (inPrevious != inCurrent && shape->Node() != nullptr)
            shape->Node()->NState().ToggleSelected(client, false);
    };
    for (const ZKNode* node = fLayer->Sub(); node != nullptr; node = node->Next())
        if (const ZKObject* shape = ShapeOf(node)) toggle(shape);
}

void CSRendTrackerShapeSelector::OnTrackerMouse(const CBMouseEvent& event, bool first) {
    CSRendLayer* layer = GetRendLayer();
    if (layer == nullptr) return;
    if (first && (IsLeftPress(event) || IsLeftDrag(event))) {
        layer->SetRendDrawMode(kCSDrawModeNoFrames);
        layer->NeedsRefresh(kCBRendStateLastBuffer, false);
    }
    if (IsLeftDrag(event)) {
        const unsigned int keys = EventKeys(event);
        if (event.ctxPoint == fLast && keys == fLastKeys) return;
        // The old band has to be taken before fLast moves on; with both bands ending at the new
        // pixel, no shape would differ and nothing would be toggled.
        const ZGRect previous = MapRectBetween(fStart, fLast);
        const ZGRect current = MapRectBetween(fStart, event.ctxPoint);
        ComputeEnclosingSelection(previous, current);
        fLast = event.ctxPoint;
        fLastKeys = keys;
        fBandRect = current;
        fHasBand = true;
        layer->NeedsRefresh(kCBRendStateHilite, false);
        return;
    }
    if (!IsLeftRelease(event)) return;
    // The drags have already changed the selection, so the release issues no command and just has
    // the content redrawn.
    layer->NeedsRefresh(kCBRendStateLastBuffer, true);
    layer->SetRendDrawMode(kCSDrawModeNormal);
    SetFinished();
}

void CSRendTrackerShapeSelector::OnTrackerDraw(const ZGContext& context) const {
    if (fLayer != nullptr) {
        const ZGRect visible = GetVisibleMapRect();
        const ZKNSClientID client = GetNSClient();
        for (const ZKNode* node = fLayer->Sub(); node != nullptr; node = node->Next()) {
            const ZKObject* shape = ShapeOf(node);
            // The live state is read from the node for this view's client; fSelection still holds
            // the selection from the start.
            if (shape == nullptr || !node->NState().IsSelected(client)) continue;
            const ZGRect bounds = ZKObjectShape::GetMapBounds(shape);
            const double angle = ZKObjectShape::GetRotation(shape);
            if (!ShapeMeetsArea(ZKObjectShape::GetMapBoundsBox(shape), bounds, angle, visible))
                continue;
            DrawShapeAt(context, shape, bounds, angle, kCSTrackerDrawFrame);
        }
    }
    // Until a drag has set the band there is no rectangle to show.
    if (fHasBand) ZGDrawStandardDotsRect(context, fBandRect, kZGColorBlue);
}
