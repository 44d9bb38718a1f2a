#include "views/score/trackers/CSRendTrackerShapeSelector.h"

#include "graphics/geometry/ZGColor.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/shapes/ZKObjectShape.h"
#include "tree/nodes/ZKNode.h"
#include "tree/states/ZKNodeNState.h"
#include "views/base/CBMouseEvent.h"
#include "views/score/CSRendLayer.h"

namespace {

const ZKObject* ShapeOf(const ZKNode* node) {
    const ZKObject* object = node != nullptr ? node->Object() : nullptr;
    return object != nullptr && object->IsKindOf(ZKObjectShape::_ClassQCastFlag()) ? object
                                                                                   : nullptr;
}

bool InBand(const ZKObject* shape, const ZGRect& band) {
    return CSRendTracker::ShapeMeetsArea(ZKObjectShape::GetMapBoundsBox(shape),
                                         ZKObjectShape::GetMapBounds(shape),
                                         ZKObjectShape::GetRotation(shape), band);
}

}  // namespace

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
    for (ZKNode* node = fLayer->Sub(); node != nullptr; node = node->Next()) {
        const ZKObject* shape = ShapeOf(node);
        if (shape == nullptr) continue;
        if (InBand(shape, previous) != InBand(shape, current))
            node->NState().ToggleSelected(client, false);
    }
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
            if (shape == nullptr || !node->NState().IsSelected(client)) continue;
            const ZGRect bounds = ZKObjectShape::GetMapBounds(shape);
            const double angle = ZKObjectShape::GetRotation(shape);
            if (!ShapeMeetsArea(ZKObjectShape::GetMapBoundsBox(shape), bounds, angle, visible))
                continue;
            DrawShapeAt(context, shape, bounds, angle, kCSTrackerDrawFrame);
        }
    }
    if (fHasBand) ZGDrawStandardDotsRect(context, fBandRect, kZGColorBlue);
}
