/*
 * Resizes one shape by the handle the gesture took hold of. The constructor records the shape's
 * bounds and rotation, and ComputeNewBounds derives each result from that record and the given
 * pixel, so successive drags do not build on one another. Drags store the result in fCurrentBounds
 * for OnTrackerDraw; the release computes it once more and passes it to DoAction. The layer's draw
 * mode hides the selected shapes from the first event until the release restores it.
 */
#include "views/score/trackers/CSRendTrackerShapeResizer.h"

#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "objects/draw/ZGBoundsFromFindZone.h"
#include "objects/shapes/ZKObjectShape.h"
#include "tree/nodes/ZKNode.h"
#include "views/base/CBMouseEvent.h"
#include "views/score/CSRendLayer.h"

namespace {

constexpr unsigned int kShift = juce::ModifierKeys::shiftModifier;
constexpr unsigned int kAlt = juce::ModifierKeys::altModifier;

}  // namespace

CSRendTrackerShapeResizer::CSRendTrackerShapeResizer(CSRendLayer* rendLayer, ZKNode* shape,
                                                     ZKNode* layer, const ZGPoint& start,
                                                     ZKFindZone zone)
    : CSRendTracker(rendLayer, 0, kCBTrackerEditsTree),
      fShape(shape),
      fLayer(layer),
      fStart(start),
      fLast(start),
      fZone(zone) {
    if (const ZKObject* object = ShapeOf(shape)) {
        fStartBounds = ZKObjectShape::GetMapBounds(object);
        fRotation = ZKObjectShape::GetRotation(object);
    }
}

ZGRect CSRendTrackerShapeResizer::ComputeNewBounds(const ZGPoint& pixel) const {
    const ZGPoint p = PixelToMap(pixel);
    const bool alt = AreCurrentKeysExactly(kAlt);
    // This handle yields a point, with equal corners. From a start at x 2, a pointer at map (3.5,
    // 440) gives (3.5, 440), or (2, 440) with Alt alone; other key combinations count as no key.
    if (fZone == kZKFindZoneFrequency) {
        const double x = alt ? (fStartBounds.x0 + fStartBounds.x1) / 2.0 : p.x;
        return {x, p.y, x, p.y};
    }
    // Alt with Shift fails the exact test for either key alone, so the pair has its own test.
    const bool both = AreCurrentKeysExactly(kShift | kAlt);
    const bool keepCentre = alt || both;
    const bool keepProportions = AreCurrentKeysExactly(kShift) || both;
    return ZGComputeBoundsFromFindZone(fStartBounds, fRotation, p, fZone, keepCentre,
                                       keepProportions);
}

bool CSRendTrackerShapeResizer::DoAction(const ZGRect& bounds) {
    CSRendLayer* layer = GetRendLayer();
    if (layer == nullptr || fShape == nullptr) return false;
    WKGandlerParam param(layer->GetDocument());
    param.Action().WithTreeNode(fShape);
    param.WithOptionAsZGRect("MapBounds", bounds);
    return IssueCommand(&WKGandler::DoCmd_ShapesResize, param);
}

void CSRendTrackerShapeResizer::OnTrackerMouse(const CBMouseEvent& event, bool first) {
    CSRendLayer* layer = GetRendLayer();
    if (layer == nullptr) return;
    if (first && (IsLeftPress(event) || IsLeftDrag(event))) {
        layer->SetRendDrawMode(kCSDrawModeNoSelected);
        layer->NeedsRefresh(kCBRendStateLastBuffer, false);
    }
    if (IsLeftDrag(event)) {
        const unsigned int keys = EventKeys(event);
        // A key change alone must get past this test, since the same pixel can give other bounds
        // under other keys.
        if (event.ctxPoint == fLast && keys == fLastKeys) return;
        fLast = event.ctxPoint;
        fLastKeys = keys;
        fCurrentBounds = ComputeNewBounds(event.ctxPoint);
        // Marks fCurrentBounds as filled; before this it is the null rectangle and must not be
        // drawn.
        fDragged = true;
        layer->NeedsRefresh(kCBRendStateHilite, false);
        return;
    }
    if (!IsLeftRelease(event)) return;
    bool done = false;
    // Coming back to the exact start pixel before the release counts as not moved, so no command
    // is issued for it.
    if (!(fLast == fStart)) done = DoAction(ComputeNewBounds(event.ctxPoint));
    // Not moved, or the edit refused: the shape reappears as it was.
    if (!done) layer->NeedsRefresh(kCBRendStateLastBuffer, false);
    layer->SetRendDrawMode(kCSDrawModeNormal);
    SetFinished();
}

void CSRendTrackerShapeResizer::OnTrackerDraw(const ZGContext& context) const {
    const ZKObject* shape = ShapeOf(fShape);
    if (shape == nullptr) return;
    // Until the first drag the shape shows where it is, since the view hides it.
    DrawShapeAt(context, shape, fDragged ? fCurrentBounds : fStartBounds, fRotation,
                kCSTrackerDrawShape);
}
