#pragma once

#include "graphics/geometry/ZGPoint.h"

// An affine map of the plane acting on row vectors: (x, y) becomes
// (a·x + c·y + tx, b·x + d·y + ty). Transforms compose in the order written: "T then U" applies
// T first.
struct ZGAffineTransform {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    double tx = 0.0;
    double ty = 0.0;

    friend bool operator==(const ZGAffineTransform&, const ZGAffineTransform&) = default;
};

// All six numbers 0: maps every point to the origin. Not the identity.
inline constexpr ZGAffineTransform kZGNullAffineTransform{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
inline constexpr ZGAffineTransform kZGAffineTransformIdentity{1.0, 0.0, 0.0, 1.0, 0.0, 0.0};

inline constexpr ZGAffineTransform ZGAffineTransformMakeTranslation(double tx, double ty) {
    return ZGAffineTransform{1.0, 0.0, 0.0, 1.0, tx, ty};
}
inline constexpr ZGAffineTransform ZGAffineTransformMakeScale(double sx, double sy) {
    return ZGAffineTransform{sx, 0.0, 0.0, sy, 0.0, 0.0};
}
// The counter-clockwise rotation by the angle in radians about the origin.
ZGAffineTransform ZGAffineTransformMakeRotation(double angle);

// The transform that applies t first, then u.
inline constexpr ZGAffineTransform ZGAffineTransformConcat(const ZGAffineTransform& t,
                                                           const ZGAffineTransform& u) {
    return ZGAffineTransform{t.a * u.a + t.b * u.c,          t.a * u.b + t.b * u.d,
                             t.c * u.a + t.d * u.c,          t.c * u.b + t.d * u.d,
                             t.tx * u.a + t.ty * u.c + u.tx, t.tx * u.b + t.ty * u.d + u.ty};
}

// The image of p under t.
inline constexpr ZGPoint ZGAffineTransformApply(const ZGAffineTransform& t, const ZGPoint& p) {
    return ZGPoint{t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// The image of the vector v under the linear part of t (no translation).
inline constexpr ZGPoint ZGAffineTransformApplyToVector(const ZGAffineTransform& t,
                                                        const ZGPoint& v) {
    return ZGPoint{t.a * v.x + t.c * v.y, t.b * v.x + t.d * v.y};
}

// The inverse of t; kZGNullAffineTransform (all zeros) when t is singular (a·d − b·c = 0).
ZGAffineTransform ZGAffineTransformInvert(const ZGAffineTransform& t);

// Splits t into a shear along x, a scale, a rotation and a translation such that t maps p to
// translation + R(rotation)·(scale.x·(p.x + shear.x·p.y), scale.y·p.y), R being the
// counter-clockwise rotation. shear is (s, 0); scale.y is negative when t mirrors; rotation lies in
// [0, 2π] (normalised as ZGNormalizeAngle does). Each output is optional (null is skipped).
// A transform whose first column is zero (a = b = 0) gives rotation π/2 and shear 0.
void ZGAffineTransformFactorize(const ZGAffineTransform& t, ZGPoint* shear, ZGPoint* scale,
                                double* rotation, ZGPoint* translation);
