/*
 * Translates points, rectangles, matrices and paths between the library's form and the native one.
 * Rectangles need real work, being two corners on one side and an origin with a size on the other.
 * The array versions apply the single-value ones to each element.
 */
#include "graphics/low/ZGLinux.h"

#include "graphics/low/ZGNativePath.h"

ZGPoint ZGLinux::ZGPointConvert(const ZGNativePoint& p, const ZGPoint& o) {
    return ZGPoint{p.x + o.x, p.y + o.y};
}

ZGRect ZGLinux::ZGRectConvert(const ZGNativeRect& r, const ZGPoint& o) {
    // The far corner is the shifted origin plus the size: x 10, width 30 and offset 5 give x0 15
    // and x1 45.
    return ZGRect{r.x + o.x, r.y + o.y, r.x + o.x + r.width, r.y + o.y + r.height};
}

ZGNativePoint ZGLinux::CGPointConvert(const ZGPoint& p, const ZGPoint& o) {
    return ZGNativePoint{p.x + o.x, p.y + o.y};
}

ZGNativeRect ZGLinux::CGRectConvert(const ZGRect& r, const ZGPoint& o) {
    // The offset moves the origin only, as it would cancel out in the size. With x0 10 and x1 4
    // the width is -6.
    return ZGNativeRect{r.x0 + o.x, r.y0 + o.y, r.x1 - r.x0, r.y1 - r.y0};
}

void ZGLinux::CGPointsConvert(const ZGPointArray& points, ZTArray<ZGNativePoint>& out,
                              const ZGPoint& o) {
    out.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) out[i] = CGPointConvert(points[i], o);
}

void ZGLinux::CGRectsConvert(const ZGRectArray& rects, ZTArray<ZGNativeRect>& out, const ZGPoint& o,
                             bool normalize) {
    out.resize(rects.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        // Normalising has to come first, while both corners are still known.
        out[i] = CGRectConvert(normalize ? rects[i].Normalized() : rects[i], o);
    }
}

ZGAffineTransform ZGLinux::ZGMatrixConvert(const ZGNativeAffineTransform& t) {
    return ZGAffineTransform{t.a, t.b, t.c, t.d, t.tx, t.ty};
}

ZGNativeAffineTransform ZGLinux::CGMatrixConvert(const ZGAffineTransform& t) {
    return ZGNativeAffineTransform{t.a, t.b, t.c, t.d, t.tx, t.ty};
}

std::unique_ptr<ZGNativePath> ZGLinux::CGPathCreateCopyAndTransform(
    const ZGNativePath* p, const ZGNativeAffineTransform& t) {
    auto copy = std::make_unique<ZGNativePath>();
    // A null p still yields a path object, so callers need not test the result for null.
    if (p != nullptr) copy->AddPath(*p, t);
    return copy;
}
