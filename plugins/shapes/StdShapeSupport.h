#pragma once

#include <cmath>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGRect.h"

// What the shape classes share. Their numbers come from records, dictionaries and panels written
// by anyone: each is brought into its range on entry, and a value that is not a number at all
// takes the class's default rather than an end of the range.

// value clamped to [low, high]; fallback when value is NaN.
inline double StdShapeClamp(double value, double low, double high, double fallback) {
    if (std::isnan(value)) return fallback;
    return value < low ? low : (value > high ? high : value);
}

// value as it is when finite, otherwise fallback.
inline double StdShapeFinite(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

// The counter-clockwise rotation by angle (radians) about the centre of r.
inline ZGAffineTransform StdShapeRotationAbout(const ZGRect& r, double angle) {
    const double cx = (r.x0 + r.x1) / 2.0;
    const double cy = (r.y0 + r.y1) / 2.0;
    return ZGAffineTransformConcat(
        ZGAffineTransformConcat(ZGAffineTransformMakeTranslation(-cx, -cy),
                                ZGAffineTransformMakeRotation(angle)),
        ZGAffineTransformMakeTranslation(cx, cy));
}
