/*
 * Keeps the state that drawing uses (clip, brush, pen, alpha, transform) and turns shapes into
 * paths for ZGGraphicsLow, which does the drawing. Rectangles, ellipses and lines are built as a
 * ZGPath and end in the DrawPath overload that takes a transform, while DrawSegment calls the low
 * layer itself because it must not fill. Clearing pixels uses no path and goes through
 * ClearPixelsRect. The context passes itself along with each call to the low layer, so state must
 * be set before drawing.
 */
#include "graphics/drawing/ZGContext.h"

#include <cmath>
#include <memory>

#include "graphics/low/ZGDrawMode.h"
#include "graphics/low/ZGGraphicsLow.h"
#include "graphics/paths/ZGPath.h"

// The size is rounded to whole units, halves up: 100.5 by 99.4 becomes 101 by 99.
ZGContext::ZGContext(ZGNativePort* p, const ZGSize& size)
    : port(p), width(std::floor(size.width + 0.5)), height(std::floor(size.height + 0.5)) {}

// Defining these after ZGPath.h is included gives them the complete type that copying or freeing
// the clip path needs.
ZGContext::ZGContext(const ZGContext& other) = default;
ZGContext::ZGContext(ZGContext&& other) noexcept = default;
ZGContext& ZGContext::operator=(const ZGContext& other) = default;
ZGContext& ZGContext::operator=(ZGContext&& other) noexcept = default;
ZGContext::~ZGContext() = default;

// The port and the size are kept; only the drawing state goes back to its defaults.
void ZGContext::ResetAll() {
    fClipPath.reset();
    flags = kZGContextFlagAntialias;
    alpha = 1.0;
    colorFactor = 1.0;
    transform = kZGAffineTransformIdentity;
    brush = kZGNullBrush;
    pen = kZGNullPen;
    patternPhase = kZGNullPoint;
}

void ZGContext::ResetClip() {
    fClipPath.reset();
}

void ZGContext::SetClipRect(const ZGRect& r) {
    fClipPath.reset();
    const ZGRect n = r.Normalized();
    // An empty rectangle leaves the context without a clip, not with one that hides everything;
    // HasClip then returns false.
    if (n.IsEmpty()) return;
    fClipPath = std::make_unique<ZGPath>();
    fClipPath->AddRect(n, false);
}

void ZGContext::SetClipPath(const ZGPath& p) {
    fClipPath.reset();
    if (!p.IsEmpty()) fClipPath = std::make_unique<ZGPath>(p);
}

bool ZGContext::HasClip() const {
    return fClipPath && !fClipPath->IsEmpty();
}

bool ZGContext::ClearPixels() const {
    return ClearPixelsRect(kZGNullColor, ZGRect{0.0, 0.0, width, height});
}

bool ZGContext::ClearPixels(ZGColor c) const {
    return ClearPixelsRect(c, ZGRect{0.0, 0.0, width, height});
}

bool ZGContext::ClearPixelsRect(ZGColor c, const ZGRect& r) const {
    return ZGGraphicsLow::ZGContextClearPixels(*this, c, r);
}

namespace {

// Whether a shape would show anything with this state.
bool ShapeAppears(const ZGContext& ctx) {
    return ctx.alpha >= kZGContextMinAlpha && (ctx.brush.Appears() || ctx.pen.Appears());
}

// Draws the shape that add puts into a path for the normalised rectangle r, when it shows.
template <class AddShape>
bool DrawShape(const ZGContext& ctx, const ZGRect& r, AddShape add) {
    // The emptiness test and add both use the normalised rectangle, and no path is built when
    // nothing would show.
    const ZGRect n = r.Normalized();
    if (n.IsEmpty() || !ShapeAppears(ctx)) return false;
    ZGPath path;
    add(path, n);
    return ctx.DrawPath(path);
}

}  // namespace

bool ZGContext::DrawRect(const ZGRect& r) const {
    return DrawShape(*this, r, [](ZGPath& p, const ZGRect& n) { p.AddRect(n, false); });
}

bool ZGContext::DrawEllipseInRect(const ZGRect& r) const {
    return DrawShape(*this, r, [](ZGPath& p, const ZGRect& n) { p.AddEllipseInRect(n, false); });
}

bool ZGContext::DrawRoundedRect(const ZGRect& r, double radiusFactor) const {
    return DrawShape(*this, r, [radiusFactor](ZGPath& p, const ZGRect& n) {
        p.AddRoundedRect(n, radiusFactor, false);
    });
}

bool ZGContext::DrawSegment(const ZGPoint& a, const ZGPoint& b) const {
    // Only the pen counts, since a segment has no inside to fill. The negated comparison also
    // rejects a NaN alpha.
    if (!(alpha >= kZGContextMinAlpha) || !pen.Appears()) return false;
    ZGPath path;
    path.AddSegment(a, b);
    return ZGGraphicsLow::ZGContextDrawPath(*this, path, kZGAffineTransformIdentity,
                                            kZGDrawModeNoFill);
}

bool ZGContext::DrawLines(const ZGPointArray& points, bool closed) const {
    return DrawLines(points, kZGAffineTransformIdentity, closed);
}

bool ZGContext::DrawLines(const ZGPointArray& points, const ZGAffineTransform& t,
                          bool closed) const {
    ZGPath path;
    path.AddLines(points, closed);
    return DrawPath(path, t);
}

bool ZGContext::DrawRects(const ZGRectArray& rects) const {
    return DrawRects(rects, kZGAffineTransformIdentity);
}

bool ZGContext::DrawRects(const ZGRectArray& rects, const ZGAffineTransform& t) const {
    ZGPath path;
    path.AddRects(rects, false);
    return DrawPath(path, t);
}

bool ZGContext::DrawPath(const ZGPath& p) const {
    return DrawPath(p, kZGAffineTransformIdentity);
}

bool ZGContext::DrawPath(const ZGPath& p, const ZGAffineTransform& t) const {
    return ZGGraphicsLow::ZGContextDrawPath(*this, p, t, kZGDrawModeFillAndStroke);
}

bool ZGContext::DrawPath(const ZGPath& p, const ZGRect& dest, bool keepAspect) const {
    if (p.IsEmpty()) return false;
    return DrawPath(p, ZGContextGetFitTransform(p.GetBoundingBox(), dest, keepAspect));
}

// Scales each axis so that source lands on dest; keepAspect first shrinks one side of dest about
// its centre. Source 200 × 100 into 100 × 100 at the origin: qS = 0.5 is not above qD = 1, so c =
// 50, h = 25 and y runs from 25 to 75. Both scales are then 0.5 and the offsets 0 and 25.
ZGAffineTransform ZGContextGetFitTransform(const ZGRect& source, const ZGRect& dest,
                                           bool keepAspect) {
    const double sw = source.x1 - source.x0;
    const double sh = source.y1 - source.y0;
    ZGRect d = dest;
    if (keepAspect) {
        const double dw = d.x1 - d.x0;
        const double qD = dw == 0.0 ? 0.0 : (d.y1 - d.y0) / dw;
        const double qS = sw == 0.0 ? 0.0 : std::fabs(sh / sw);
        // One reversed side of dest makes qD negative; s cancels the sign borrowed from the other
        // side, so the recomputed side keeps its own direction.
        const double s = qD < 0.0 ? -1.0 : 1.0;
        if (qS > std::fabs(qD)) {
            const double c = (d.x0 + d.x1) / 2.0;
            // In this branch qS is above zero, so the division is defined.
            const double h = (d.y1 - d.y0) * 0.5 * s / qS;
            d.x0 = c - h;
            d.x1 = c + h;
        } else {
            const double c = (d.y0 + d.y1) / 2.0;
            const double h = (d.x1 - d.x0) * 0.5 * s * qS;
            d.y0 = c - h;
            d.y1 = c + h;
        }
    }
    if (sw == 0.0 || sh == 0.0) return kZGNullAffineTransform;
    const double a = (d.x1 - d.x0) / sw;
    const double dd = (d.y1 - d.y0) / sh;
    // The offsets pin the corners together: a · source.x0 + (d.x0 − a · source.x0) = d.x0, and
    // likewise for y.
    return ZGAffineTransform{a, 0.0, 0.0, dd, d.x0 - a * source.x0, d.y0 - dd * source.y0};
}
