/*
 * Turns view pixels into map coordinates, sorts mouse events by phase and left button, tests
 * shapes against areas, and draws tracked shapes or issues an engine command for a gesture. The
 * coordinate methods share one pointer to the layer's scale and read its bounds on each call, so
 * results follow the current view. Commands go through the shared WKGandler, with the renderer
 * flagged for the duration of the call.
 */
#include "views/score/trackers/CSRendTracker.h"

#include <algorithm>

#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGRectRotated.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/shapes/ZKObjectShape.h"
#include "tree/nodes/ZKNode.h"
#include "views/base/CBMouseEvent.h"
#include "views/base/CBRendScale.h"
#include "views/score/CSRendLayer.h"
#include "widgets/controller/JCController.h"

// The scale is kept by address, so the layer must outlive the tracker's use of it. Without a layer
// the pointer is null, and the coordinate methods fall back to the raw pixel or the null
// rectangle.
CSRendTracker::CSRendTracker(CSRendLayer* layer, unsigned int message, unsigned int options)
    : CBRendTracker(layer, message, options),
      fLayer(layer),
      fScale(layer != nullptr ? &layer->GetScale() : nullptr) {}

CSRendTracker::~CSRendTracker() = default;

const ZKObject* CSRendTracker::ShapeOf(const ZKNode* node) {
    const ZKObject* object = node != nullptr ? node->Object() : nullptr;
    return object != nullptr && object->IsKindOf(ZKObjectShape::_ClassQCastFlag()) ? object
                                                                                   : nullptr;
}

// Offsets from the context origin are scaled, then added to the map origin: with map.x0 100,
// units.x 0.5 and ctx.x0 20, pixel 60 gives 100 + 0.5 * 40 = 120.
ZGPoint CSRendTracker::PixelToMap(const ZGPoint& pixel) const {
    if (fScale == nullptr) return pixel;
    const ZGRect& map = fScale->GetCurrentMapBounds();
    const ZGRect& ctx = fScale->GetCurrentCtxBounds();
    const ZGPoint& units = fScale->GetMapUnitsPerPixel();
    return {map.x0 + units.x * (pixel.x - ctx.x0), map.y0 + units.y * (pixel.y - ctx.y0)};
}

// Both pixels use the present scale, so a pixel stored before a scroll maps to a different point
// afterwards.
ZGRect CSRendTracker::MapRectBetween(const ZGPoint& a, const ZGPoint& b) const {
    const ZGPoint p = PixelToMap(a);
    const ZGPoint q = PixelToMap(b);
    return ZGRect{p.x, p.y, q.x, q.y}.Normalized();
}

ZGRect CSRendTracker::GetVisibleMapRect() const {
    return fScale != nullptr ? fScale->GetCurrentMapBounds() : kZGNullRect;
}

bool CSRendTracker::IsLeftPress(const CBMouseEvent& event) {
    return event.mouseState == kJCMouseDown && event.mods.isLeftButtonDown();
}

bool CSRendTracker::IsLeftDrag(const CBMouseEvent& event) {
    return event.mouseState == kJCMouseDrag && event.mods.isLeftButtonDown();
}

bool CSRendTracker::IsLeftRelease(const CBMouseEvent& event) {
    return event.mouseState == kJCMouseUp && event.mods.isLeftButtonDown();
}

unsigned int CSRendTracker::EventKeys(const CBMouseEvent& event) {
    return static_cast<unsigned int>(event.mods.getRawFlags()) & kJCModifierKeysMask;
}

bool CSRendTracker::AreCurrentKeysExactly(unsigned int keys) {
    return JCKeyIsModifiersExactAND(keys, keys);
}

// Expects normalised boxes. Spans 0 to 10 and 10 to 20 give 10 - 10 = 0, hence no overlap; a
// zero-width box never overlaps.
bool CSRendTracker::BoxesOverlap(const ZGRect& a, const ZGRect& b) {
    return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > 0.0 &&
           std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > 0.0;
}

bool CSRendTracker::ShapeMeetsArea(const ZGRect& box, const ZGRect& bounds, double angle,
                                   const ZGRect& area) {
    // The plain box test comes first and spares the rotated intersection for shapes outside the
    // area.
    return BoxesOverlap(box, area) && ZGRectRotatedIsSect(area, 0.0, bounds, angle);
}

void CSRendTracker::DrawShapeAt(const ZGContext& context, const ZKObject* shape,
                                const ZGRect& bounds, double angle, uint32_t flags) const {
    ZKDrawEvent event;
    event.rect = bounds;
    event.angle = angle;
    event.brush = &kZGNullBrush;
    event.pen = &kZGNullPen;
    event.flags = flags;
    event.client = GetNSClient();
    ZKObjectShape::DrawShape(shape, context, event);
}

bool CSRendTracker::IssueCommand(int (WKGandler::*command)(WKGandlerParam&),
                                 WKGandlerParam& param) const {
    CBRenderer* renderer = GetRenderer();
    // Must be set before the command runs, since the view can be notified during the call.
    renderer->SetTrackerIssuingCommand(true);
    (WKGandler::sShared.*command)(param);
    renderer->SetTrackerIssuingCommand(false);
    return param.Action().ResultKinds() != 0;
}
