/*
 * Defines the shared default, quick and editing styles and draws point marks and dotted frames
 * whose size does not follow the zoom. Both functions take positions through the context's
 * transform themselves and then draw on a copy whose transform is the identity, so the caller's
 * context stays unchanged.
 */
#include "objects/draw/ZKDrawStyles.h"

#include <algorithm>
#include <cmath>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/paths/ZGPath.h"

const ZGBrush kZGBrushDefault(kZGBrushStyleNone, ZGColor{255, 255, 153, 255},
                              ZGColor{204, 51, 255, 255});
const ZGPen kZGPenDefault(kZGBrushStyleSolid, ZGColor{102, 136, 170, 255},
                          ZGColor{255, 136, 170, 255}, 2.0, kZGPenSizeModeAbsolute);
const ZGBrush kZGBrushQuick(kZGBrushStyleNone, kZGNullColor, kZGNullColor);
const ZGPen kZGPenQuick(kZGBrushStyleSolid, kZGColorSelected, kZGNullColor, 1.0,
                        kZGPenSizeModeAbsolute);
const ZGBrush kZGBrushEditing(kZGBrushStyleNone, kZGNullColor, kZGNullColor);
const ZGPen kZGPenEditing(kZGBrushStyleSolid, kZGColorSelEdit, kZGNullColor, 1.0,
                          kZGPenSizeModeAbsolute);

namespace {

// The pattern of the dotted frame.
constexpr unsigned int kDotsPatternIndex = 21;
constexpr double kDotsPenSize = 2.0;

// A copy of the context that draws in device pixels.
ZGContext LowDeviceContext(const ZGContext& ctx) {
    // The copy keeps the caller's other settings, so the marks use its brush and pen.
    ZGContext device(ctx);
    device.transform = kZGAffineTransformIdentity;
    return device;
}

}  // namespace

void ZGDrawStandardPoints(const ZGContext& ctx, const ZGPointArray& points, uint32_t first,
                          uint32_t last, double size, bool ellipses) {
    // The empty case must leave here, since size() - 1 would wrap below. The negated comparison
    // also turns away an alpha that is NaN.
    if (points.empty() || !(ctx.alpha >= kZGContextMinAlpha)) return;
    if (!ctx.brush.Appears() && !ctx.pen.Appears()) return;
    // Rounded down to whole pixels: size 7 gives 3, a mark 6 wide.
    const double half = std::floor(size / 2.0);
    const uint32_t lastIndex = points.size() - 1;
    // The ends may come in either order and beyond the array: with 5 points, 7 and 2 draw the
    // points 2 to 4.
    const uint32_t from = std::min({first, last, lastIndex});
    const uint32_t to = std::min(std::max(first, last), lastIndex);
    ZGPath path;
    for (uint32_t i = from; i <= to; ++i) {
        const ZGPoint q = ZGAffineTransformApply(ctx.transform, points[i]);
        const ZGRect mark{q.x - half, q.y - half, q.x + half, q.y + half};
        if (ellipses) {
            path.AddEllipseInRect(mark, false);
        } else {
            path.AddRect(mark, false);
        }
    }
    LowDeviceContext(ctx).DrawPath(path);
}

void ZGDrawStandardDotsRect(const ZGContext& ctx, const ZGRect& r, ZGColor colour) {
    ZGPen pen(kZGBrushStylePattern, colour, kZGNullColor, kDotsPenSize, kZGPenSizeModeAbsolute);
    // The pattern is set on a copy of the pen's brush, so it must be handed back to the pen.
    ZGBrush dots = pen.GetBrush();
    dots.SetPatternIndex(kDotsPatternIndex);
    pen.SetBrush(dots);
    // Only two opposite corners are transformed, so the frame's sides stay parallel to the device
    // axes.
    const ZGPoint p0 = ZGAffineTransformApply(ctx.transform, ZGPoint{r.x0, r.y0});
    const ZGPoint p1 = ZGAffineTransformApply(ctx.transform, ZGPoint{r.x1, r.y1});
    ZGContext device = LowDeviceContext(ctx);
    device.brush = kZGNullBrush;
    device.pen = pen;
    device.DrawRect(ZGRect{
        static_cast<double>(ZGRoundToPixel(p0.x)), static_cast<double>(ZGRoundToPixel(p0.y)),
        static_cast<double>(ZGRoundToPixel(p1.x)), static_cast<double>(ZGRoundToPixel(p1.y))});
}
