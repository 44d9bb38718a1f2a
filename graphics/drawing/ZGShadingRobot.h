#pragma once

#include <cstdint>

#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"

// The number of steps of a gradient's blend table.
inline constexpr int kZGShadingSteps = 512;

// A gradient between two colours along t in [0, 1]: a table of 512 mix factors of the second
// colour, built once per gradient fill from control points (factor at position).
struct _LowCGShadingRobot {
    ZGColor color1;
    ZGColor color2;
    double table[kZGShadingSteps] = {};

    // Clears the table, then, with both arrays and count ≥ 2, ramps linearly between each pair of
    // consecutive control points: entries floor(p × 511 + 0.5) of the two positions, the later
    // one taking exactly its factor; a pair whose end does not lie after its start is skipped.
    // Positions and factors are clamped to [0, 1] before any index is made, NaN and infinities
    // counting as 0. Entries outside the control points stay 0 (the first colour).
    void SetBlend(const double* factors, const double* positions, int count);

    // The table index of t: floor(t × 512 + 0.5) clamped to 0..511; t NaN or infinite counts
    // as 0.
    static int IndexAt(double t);
    // The factor k at t: table[IndexAt(t)].
    double FactorAt(double t) const { return table[IndexAt(t)]; }
    // The colour components at t, each (c1 + (c2 − c1) × k) in 0..255: red, green, blue, alpha.
    void ColorAt(double t, double out[4]) const;
};

// Where the ray from the centre of r (normalised first) in the direction phi (radians,
// counter-clockwise from +x) meets r's boundary.
ZGPoint _LowCGShadingPointOnRectAtAngle(const ZGRect& r, double phi);

// A gradient position, blend or centre as stored in a brush, made safe to compute with: NaN and
// infinities become fallback, everything else is clamped to [0, 1].
double ZGShadingClampUnit(double v, double fallback);
