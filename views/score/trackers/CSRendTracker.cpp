#include "views/score/trackers/CSRendTracker.h"

#include <algorithm>

#include "graphics/geometry/ZGRectRotated.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/shapes/ZKObjectShape.h"
#include "views/base/CBMouseEvent.h"
#include "views/score/CSRendLayer.h"

namespace {

constexpr unsigned int kKeyBitsMask = 0xF;

}  // namespace

CSRendTracker::CSRendTracker(CSRendLayer* layer, unsigned int message, unsigned int options)
    : CBRendTracker(layer, message, options),
      fLayer(layer),
      fScale(layer != nullptr ? &layer->GetScale() : nullptr) {}

CSRendTracker::~CSRendTracker() = default;

ZGPoint CSRendTracker::PixelToMap(const ZGPoint& pixel) const {
    const ZGPoint origin = fScale->GetCurrentMapOrigin();
    const ZGPoint& perPixel = fScale->GetMapUnitsPerPixel();
    return {origin.x + perPixel.x * pixel.x, origin.y + perPixel.y * pixel.y};
}

ZGRect CSRendTracker::MapRectBetween(const ZGPoint& a, const ZGPoint& b) const {
    const ZGPoint p = PixelToMap(a);
    const ZGPoint q = PixelToMap(b);
    return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

ZGRect CSRendTracker::GetVisibleMapRect() const {
    return fScale->GetCurrentMapBounds();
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
    return static_cast<unsigned int>(event.mods.getRawFlags()) & kKeyBitsMask;
}

bool CSRendTracker::AreCurrentKeysExactly(unsigned int keys) {
    return (static_cast<unsigned int>(juce::ModifierKeys::getCurrentModifiers().getRawFlags()) &
            kKeyBitsMask) == keys;
}

bool CSRendTracker::BoxesOverlap(const ZGRect& a, const ZGRect& b) {
    return std::min(a.x1, b.x1) > std::max(a.x0, b.x0) && std::min(a.y1, b.y1) > std::max(a.y0, b.y0);
}

bool CSRendTracker::ShapeMeetsArea(const ZGRect& box, const ZGRect&, double, const ZGRect& area) {
    return BoxesOverlap(box, area);
}

void CSRendTracker::DrawShapeAt(const ZGContext& context, const ZKObject* shape,
                                const ZGRect& bounds, double angle, uint32_t flags) const {
    ZKDrawEvent event;
    event.rect = bounds;
    event.angle = angle;
    event.flags = flags;
    event.client = GetNSClient();
    ZKObjectShape::DrawShape(shape, context, event);
}
