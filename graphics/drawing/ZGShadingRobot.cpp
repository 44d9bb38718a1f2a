/*
 * Computes the numbers behind a gradient. SetBlend turns control points into a table of mix
 * factors, and ColorAt looks up the factor for a position and mixes the two colours with it; until
 * SetBlend has run the table is all 0 and gives the first colour. Positions and factors are made
 * finite and clamped before they are used. A separate function finds where a ray from a
 * rectangle's centre leaves the rectangle.
 */
#include "graphics/drawing/ZGShadingRobot.h"

#include <algorithm>
#include <cmath>

#include "graphics/geometry/ZGGeometry.h"

namespace {

// The table entry of a control position: clamped in floating point before the conversion, so
// that no index leaves the table.
int PositionIndex(double position, double last) {
    return static_cast<int>(std::floor(ZGShadingClampUnit(position, 0.0) * last + 0.5));
}

}  // namespace

double ZGShadingClampUnit(double v, double fallback) {
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, 0.0, 1.0);
}

void _LowCGShadingRobot::SetBlend(const double* factors, const double* positions, int count) {
    std::fill(std::begin(table), std::end(table), 0.0);
    if (factors == nullptr || positions == nullptr || count < 2) return;
    constexpr double kLast = kZGShadingSteps - 1;
    for (int i = 1; i < count; ++i) {
        const int s = PositionIndex(positions[i - 1], kLast);
        const int e = PositionIndex(positions[i], kLast);
        // Points on the same entry would divide by zero below. A hard step still works: with
        // positions 0, 0.5, 0.5, 1 and factors 0, 1, 0, 1 the first pair ends with entry 256 at 1,
        // the middle pair is skipped, and the last pair starts by setting entry 256 to 0.
        if (e <= s) continue;
        const double f0 = ZGShadingClampUnit(factors[i - 1], 0.0);
        const double f1 = ZGShadingClampUnit(factors[i], 0.0);
        const double step = (f1 - f0) / (e - s);
        for (int j = s; j < e; ++j) table[j] = f0 + step * (j - s);
        table[e] = f1;
    }
}

int _LowCGShadingRobot::IndexAt(double t) {
    // t = 1 gives 512, one past the table, which the clamp brings back to 511.
    const double index = std::floor((std::isfinite(t) ? t : 0.0) * kZGShadingSteps + 0.5);
    return static_cast<int>(std::clamp(index, 0.0, kZGShadingSteps - 1.0));
}

void _LowCGShadingRobot::ColorAt(double t, double out[4]) const {
    const double k = FactorAt(t);
    const uint8_t c1[4] = {color1.red, color1.green, color1.blue, color1.alpha};
    const uint8_t c2[4] = {color2.red, color2.green, color2.blue, color2.alpha};
    // The bytes are promoted to int, so the difference may be negative: from 200 to 100 with k =
    // 0.25 gives 175.
    for (int i = 0; i < 4; ++i) out[i] = c1[i] + (c2[i] - c1[i]) * k;
}

ZGPoint _LowCGShadingPointOnRectAtAngle(const ZGRect& rect, double phi) {
    const ZGRect r = rect.Normalized();
    const double hw = (r.x1 - r.x0) / 2.0;
    const double hh = (r.y1 - r.y0) / 2.0;
    const ZGPoint centre{r.x0 + hw, r.y0 + hh};
    // Turns phi into the matching angle on a square of half side 1, which the last line stretches
    // back. For half sizes 100 and 50 and phi = 45°, psi is about 63.4°, u is 0.5 and v is 1,
    // giving the offset (50, 50), which is on the 45° ray.
    double psi = std::atan2(hw * std::sin(phi), hh * std::cos(phi));
    if (!std::isfinite(psi)) psi = 0.0;
    if (psi < 0.0) psi += k2Pi;
    constexpr double kQuarter = kPi / 2.0;
    const int quadrant = static_cast<int>(std::floor(psi / kQuarter));
    const double rho = std::fmod(psi, kQuarter);
    const bool first = rho < kPi / 4.0;
    // Only the tangent of the angle up to 45° is used, so one coordinate is ±1 and the other stays
    // within the side.
    const double near = std::tan(rho);
    const double far = std::tan(kQuarter - rho);
    double u = 0.0;
    double v = 0.0;
    switch (quadrant) {
        case 0:
            u = first ? 1.0 : far;
            v = first ? near : 1.0;
            break;
        case 1:
            u = first ? -near : -1.0;
            v = first ? 1.0 : far;
            break;
        case 2:
            u = first ? -1.0 : -far;
            v = first ? -near : -1.0;
            break;
        default:
            u = first ? near : 1.0;
            v = first ? -1.0 : -far;
            break;
    }
    return ZGPoint{centre.x + hw * u, centre.y + hh * v};
}
