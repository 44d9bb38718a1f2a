#include "graphics/geometry/ZGAffineTransform.h"

#include <algorithm>
#include <cmath>

#include "graphics/geometry/ZGGeometry.h"

ZGAffineTransform ZGAffineTransformMakeRotation(double angle) {
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    return ZGAffineTransform{cosA, sinA, -sinA, cosA, 0.0, 0.0};
}

ZGAffineTransform ZGAffineTransformInvert(const ZGAffineTransform& t) {
    const double det = t.a * t.d - t.b * t.c;
    if (det == 0.0) return kZGNullAffineTransform;
    const double a = t.d / det;
    const double b = -t.b / det;
    const double c = -t.c / det;
    const double d = t.a / det;
    return ZGAffineTransform{a, b, c, d, -(t.tx * a + t.ty * c), -(t.tx * b + t.ty * d)};
}

void ZGAffineTransformFactorize(const ZGAffineTransform& t, ZGPoint* shear, ZGPoint* scale,
                                double* rotation, ZGPoint* translation) {
    if (translation != nullptr) *translation = ZGPoint{t.tx, t.ty};
    if (shear == nullptr && scale == nullptr && rotation == nullptr) return;

    // u and v are the images of the x and y axes; w is the part of v square to u.
    const double sx = std::hypot(t.a, t.b);
    const ZGPoint u = sx == 0.0 ? ZGPoint{0.0, 0.0} : ZGPoint{t.a / sx, t.b / sx};
    const double f = t.c * u.x + t.d * u.y;
    const ZGPoint w{t.c - f * u.x, t.d - f * u.y};
    double sy = std::hypot(w.x, w.y);
    if (t.a * t.d - t.b * t.c < 0.0) sy = -sy;

    if (shear != nullptr) {
        const double wx = sy == 0.0 ? 0.0 : w.x / sy;
        const double wy = sy == 0.0 ? 0.0 : w.y / sy;
        // Without an image of the x axis there is nothing to shear along.
        *shear = ZGPoint{sx == 0.0 ? 0.0 : (t.c * wy - t.d * wx) / sx, 0.0};
    }
    if (scale != nullptr) *scale = ZGPoint{sx, sy};
    if (rotation != nullptr) {
        // Rounding may push the unit vector's x a hair beyond ±1, where acos has no value.
        const double ux = std::clamp(u.x, -1.0, 1.0);
        const double angle = u.y < 0.0 ? std::acos(-ux) + kPi : std::acos(ux);
        *rotation = ZGNormalizeAngle(angle);
    }
}
