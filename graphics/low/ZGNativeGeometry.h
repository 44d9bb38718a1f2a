#pragma once

// The geometry of the native 2-D graphics layer: the number layout that the drawing back end hands
// to the platform as it is. The graphics library's own values (ZGPoint, ZGRect,
// ZGAffineTransform) cross into it only through ZGLinux, which adds the offsets between a path's
// relative coordinates and absolute ones.

// A point of the native layer.
struct ZGNativePoint {
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const ZGNativePoint&, const ZGNativePoint&) = default;
};

// A rectangle of the native layer: an origin and a size (negative for an unnormalised one).
struct ZGNativeRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    friend bool operator==(const ZGNativeRect&, const ZGNativeRect&) = default;
};

// An affine map of the native layer, with the numbers in the order and meaning of
// ZGAffineTransform: (x, y) becomes (a·x + c·y + tx, b·x + d·y + ty).
struct ZGNativeAffineTransform {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    double tx = 0.0;
    double ty = 0.0;

    friend bool operator==(const ZGNativeAffineTransform&,
                           const ZGNativeAffineTransform&) = default;
};

inline constexpr ZGNativeAffineTransform kZGNativeAffineTransformIdentity{1.0, 0.0, 0.0,
                                                                          1.0, 0.0, 0.0};

// The image of p under t.
inline constexpr ZGNativePoint ZGNativePointApply(const ZGNativeAffineTransform& t,
                                                  const ZGNativePoint& p) {
    return ZGNativePoint{t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}
