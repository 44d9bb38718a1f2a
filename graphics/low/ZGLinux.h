#pragma once

#include <memory>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "graphics/low/ZGNativeGeometry.h"
#include "kernel/containers/ZTArray.h"

class ZGNativePath;

// Conversions between the library's geometry values and the native layer's. Every conversion adds
// an offset point, with which callers move between a path's relative coordinates (the native
// side) and absolute ones.
class ZGLinux {
public:
    // (p.x + o.x, p.y + o.y).
    static ZGPoint ZGPointConvert(const ZGNativePoint& p, const ZGPoint& o);
    // (r.x + o.x, r.y + o.y, r.x + o.x + r.width, r.y + o.y + r.height).
    static ZGRect ZGRectConvert(const ZGNativeRect& r, const ZGPoint& o);
    // (p.x + o.x, p.y + o.y).
    static ZGNativePoint CGPointConvert(const ZGPoint& p, const ZGPoint& o);
    // Origin (r.x0 + o.x, r.y0 + o.y), size (r.x1 − r.x0, r.y1 − r.y0): negative for an
    // unnormalised rectangle.
    static ZGNativeRect CGRectConvert(const ZGRect& r, const ZGPoint& o);
    // out gets one native point per point, each offset by o.
    static void CGPointsConvert(const ZGPointArray& points, ZTArray<ZGNativePoint>& out,
                                const ZGPoint& o);
    // out gets one native rectangle per rectangle, each normalised first when asked (coordinates
    // swapped so that x0 <= x1 and y0 <= y1), then converted as CGRectConvert does.
    static void CGRectsConvert(const ZGRectArray& rects, ZTArray<ZGNativeRect>& out,
                               const ZGPoint& o, bool normalize);
    // The same six numbers in the same order.
    static ZGAffineTransform ZGMatrixConvert(const ZGNativeAffineTransform& t);
    static ZGNativeAffineTransform CGMatrixConvert(const ZGAffineTransform& t);
    // A new native path holding p's elements mapped through t; empty when p is null or empty.
    static std::unique_ptr<ZGNativePath> CGPathCreateCopyAndTransform(
        const ZGNativePath* p, const ZGNativeAffineTransform& t);
};
