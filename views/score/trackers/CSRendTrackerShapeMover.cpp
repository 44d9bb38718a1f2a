/*
 * Moves a selection of shapes as a preview and commits the move once, on release. The first event
 * switches the layer to a mode that leaves out the selected shapes; drags then turn the pointer's
 * pixel into fOffset through ComputeOffset, and OnTrackerDraw paints the shapes shifted by it. No
 * edit is issued before DoAction sends the translation. The release sets the draw mode back to
 * normal whether or not the edit took place, or the shapes would stay hidden.
 */
#include "views/score/trackers/CSRendTrackerShapeMover.h"

#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "graphics/geometry/ZGRectRotated.h"
#include "objects/shapes/ZKMagneticGrid.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "tree/nodes/ZKNode.h"
#include "views/base/CBMouseEvent.h"
#include "views/score/CSRendLayer.h"

namespace {

bool IsMarker(const ZKObject* object) {
    return object != nullptr && object->IsKindOf(ZKObjectMarker::_Class());
}

}  // namespace

CSRendTrackerShapeMover::CSRendTrackerShapeMover(CSRendLayer* rendLayer, const ZKTreeSel& selection,
                                                 ZKNode* hit, ZKNode* layer, ZKMagneticGrid* grid,
                                                 const ZGPoint& start)
    : CSRendTracker(rendLayer, 0, kCBTrackerEditsTree),
      fSelection(selection),
      fHit(hit),
      fLayer(layer),
      fGrid(grid),
      fStart(start),
      fLast(start) {}

// Defined here because the header just forward-declares ZKMagneticGrid, and unique_ptr needs the
// complete type to delete the grid.
CSRendTrackerShapeMover::~CSRendTrackerShapeMover() = default;

ZGPoint CSRendTrackerShapeMover::ComputeOffset(const ZGPoint& pixel) const {
    const ZGPoint to = PixelToMap(pixel);
    const ZGPoint from = PixelToMap(fStart);
    // The move is measured from the start, not from the previous event: map points (10, 5) and
    // (12.5, 4) give (2.5, -1).
    ZGPoint offset{to.x - from.x, to.y - from.y};
    const ZKObject* hit = fHit != nullptr ? fHit->Object() : nullptr;
    // Only a symbol snaps: a marker has no box to align.
    const bool symbol = hit != nullptr && hit->IsKindOf(ZKObjectSymbol::_ClassQCastFlag());
    const ZGRect snapRect = symbol ? ZKObjectShape::GetMapBoundsBox(hit) : kZGNullRect;
    const bool enabled = symbol && !AreCurrentKeysExactly(juce::ModifierKeys::commandModifier);
    // The grid gets the offset by address and may adjust it. With snapping off it is still called,
    // with enabled false.
    if (fGrid != nullptr) fGrid->AttemptToSnapOnCurrentGrid(&offset, snapRect, enabled);
    return offset;
}

bool CSRendTrackerShapeMover::DoAction(const ZGPoint& offset) {
    CSRendLayer* layer = GetRendLayer();
    if (layer == nullptr) return false;
    WKGandlerParam param(layer->GetDocument());
    param.Action().WithTreeSel(fSelection);
    param.WithOptionAsZGPoint("MapOffset", offset);
    return IssueCommand(&WKGandler::DoCmd_ShapesTranslate, param);
}

void CSRendTrackerShapeMover::OnTrackerMouse(const CBMouseEvent& event, bool first) {
    CSRendLayer* layer = GetRendLayer();
    if (layer == nullptr) return;
    if (first && (IsLeftPress(event) || IsLeftDrag(event))) {
        layer->SetRendDrawMode(kCSDrawModeNoSelected);
        layer->NeedsRefresh(kCBRendStateLastBuffer, false);
    }
    if (IsLeftDrag(event)) {
        const unsigned int keys = EventKeys(event);
        if (event.ctxPoint == fLast && keys == fLastKeys) return;
        const ZGPoint offset = ComputeOffset(event.ctxPoint);
        fLast = event.ctxPoint;
        fLastKeys = keys;
        fOffset = offset;
        layer->NeedsRefresh(kCBRendStateHilite, false);
        return;
    }
    if (!IsLeftRelease(event)) return;
    bool done = false;
    // fLast equals fStart when no drag counted or the last one came back to the start pixel; then
    // no command is issued. Otherwise the offset is computed afresh, from the release pixel and
    // the keys held by then.
    if (!(fLast == fStart)) done = DoAction(ComputeOffset(event.ctxPoint));
    // Not moved, or the edit refused: the shapes reappear where they were.
    if (!done) layer->NeedsRefresh(kCBRendStateLastBuffer, false);
    layer->SetRendDrawMode(kCSDrawModeNormal);
    SetFinished();
}

void CSRendTrackerShapeMover::OnTrackerDraw(const ZGContext& context) const {
    const ZGRect visible = GetVisibleMapRect();
    for (const ZKNode* node : fSelection.Nodes()) {
        const ZKObject* shape = ShapeOf(node);
        if (shape == nullptr) continue;
        // Markers are previewed with their height unchanged: an offset of (2, 30) moves one at (5,
        // 440) to (7, 440).
        const double dy = IsMarker(shape) ? 0.0 : fOffset.y;
        ZGRect bounds = ZKObjectShape::GetMapBounds(shape);
        bounds = {bounds.x0 + fOffset.x, bounds.y0 + dy, bounds.x1 + fOffset.x, bounds.y1 + dy};
        const double angle = ZKObjectShape::GetRotation(shape);
        // The test uses the moved bounds, so a shape dragged into view from outside is drawn.
        if (!ShapeMeetsArea(ZGRectRotatedGetBoundsBox(bounds, angle), bounds, angle, visible))
            continue;
        DrawShapeAt(context, shape, bounds, angle, kCSTrackerDrawShape);
    }
    if (fGrid != nullptr) fGrid->DrawCurrentSnappingLines(context);
}
