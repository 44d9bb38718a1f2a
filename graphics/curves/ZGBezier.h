#pragma once

#include <cstdint>

#include "graphics/geometry/ZGPoint.h"

// Quadratic (P0, P1, P2) and cubic (P0, P1, P2, P3) Bézier curves: a point at a parameter, the
// exact bounding box, and conversion into point lists. Both degrees follow the same rules.
//
// Sampling modes of the Resampled functions: 1, 2, 3 sample regularly with 5, 9 and 17 points;
// 4, 5, 6 subdivide adaptively with precision 1, 2 and 4; any other mode subdivides with
// precision 2.
//
// The Append functions only append to the array they are given (never null). Each Get function
// returns a new array filled by the Append function of the same name.

inline constexpr uint32_t kZGBezierRegularMaxCount = 1024;
inline constexpr double kZGBezierMinPrecision = 0.25;
inline constexpr double kZGBezierMaxPrecision = 16.0;

// The point of the curve at t (Bernstein form; t is not limited to [0, 1]).
ZGPoint ZGBezierQuadGetPoint(ZGPoint p0, ZGPoint p1, ZGPoint p2, double t);
ZGPoint ZGBezierCubicGetPoint(ZGPoint p0, ZGPoint p1, ZGPoint p2, ZGPoint p3, double t);

// The lower-left (*min) and upper-right (*max) corners of the curve's exact bounding box: the end
// points plus the points where either coordinate has an extremum strictly inside (0, 1). Either
// output may be null.
void ZGBezierQuadGetMinimax(ZGPoint p0, ZGPoint p1, ZGPoint p2, ZGPoint* min, ZGPoint* max);
void ZGBezierCubicGetMinimax(ZGPoint p0, ZGPoint p1, ZGPoint p2, ZGPoint p3, ZGPoint* min,
                             ZGPoint* max);

// Appends points by the sampling mode (above).
void ZGBezierQuadAppendResampled(ZGPointArray* out, ZGPoint p0, ZGPoint p1, ZGPoint p2,
                                 uint32_t mode, bool includeFirst);
void ZGBezierCubicAppendResampled(ZGPointArray* out, ZGPoint p0, ZGPoint p1, ZGPoint p2, ZGPoint p3,
                                  uint32_t mode, bool includeFirst);

// Appends the points at t = i/(n − 1) for i = 0 (includeFirst) or 1 up to n − 1; n is limited to
// kZGBezierRegularMaxCount and nothing is appended when it is below 2. The last point is always
// the curve's end point.
void ZGBezierQuadAppendResampledRegular(ZGPointArray* out, ZGPoint p0, ZGPoint p1, ZGPoint p2,
                                        uint32_t count, bool includeFirst);
void ZGBezierCubicAppendResampledRegular(ZGPointArray* out, ZGPoint p0, ZGPoint p1, ZGPoint p2,
                                         ZGPoint p3, uint32_t count, bool includeFirst);

// Appends [P0,] the middles of the pieces that recursive halving finds flat within 0.5/precision,
// in order along the curve, then the end point. The precision is clamped to
// [kZGBezierMinPrecision, kZGBezierMaxPrecision] (NaN counts as the minimum). Halving stops at
// depth 8, where a piece contributes its middle whether flat or not, so at most 256 interior
// points are appended. The first halving of a cubic is always made.
void ZGBezierQuadAppendResampledAdaptive(ZGPointArray* out, ZGPoint p0, ZGPoint p1, ZGPoint p2,
                                         double precision, bool includeFirst);
void ZGBezierCubicAppendResampledAdaptive(ZGPointArray* out, ZGPoint p0, ZGPoint p1, ZGPoint p2,
                                          ZGPoint p3, double precision, bool includeFirst);

ZGPointArray ZGBezierQuadGetResampled(ZGPoint p0, ZGPoint p1, ZGPoint p2, uint32_t mode,
                                      bool includeFirst);
ZGPointArray ZGBezierCubicGetResampled(ZGPoint p0, ZGPoint p1, ZGPoint p2, ZGPoint p3,
                                       uint32_t mode, bool includeFirst);
ZGPointArray ZGBezierQuadGetResampledRegular(ZGPoint p0, ZGPoint p1, ZGPoint p2, uint32_t count,
                                             bool includeFirst);
ZGPointArray ZGBezierCubicGetResampledRegular(ZGPoint p0, ZGPoint p1, ZGPoint p2, ZGPoint p3,
                                              uint32_t count, bool includeFirst);
ZGPointArray ZGBezierQuadGetResampledAdaptive(ZGPoint p0, ZGPoint p1, ZGPoint p2, double precision,
                                              bool includeFirst);
ZGPointArray ZGBezierCubicGetResampledAdaptive(ZGPoint p0, ZGPoint p1, ZGPoint p2, ZGPoint p3,
                                               double precision, bool includeFirst);

// The exact-box functions for any point type P with members x and y of number type N (the native
// path's points): the points are widened to ZGPoint, and the corners narrowed back to N. Either
// output may be null.
template <class P, class N>
void ZTBezierQuadGetMinimax(P p0, P p1, P p2, P* min, P* max) {
    ZGPoint lo, hi;
    ZGBezierQuadGetMinimax({p0.x, p0.y}, {p1.x, p1.y}, {p2.x, p2.y}, &lo, &hi);
    if (min != nullptr) *min = P{static_cast<N>(lo.x), static_cast<N>(lo.y)};
    if (max != nullptr) *max = P{static_cast<N>(hi.x), static_cast<N>(hi.y)};
}
template <class P, class N>
void ZTBezierCubicGetMinimax(P p0, P p1, P p2, P p3, P* min, P* max) {
    ZGPoint lo, hi;
    ZGBezierCubicGetMinimax({p0.x, p0.y}, {p1.x, p1.y}, {p2.x, p2.y}, {p3.x, p3.y}, &lo, &hi);
    if (min != nullptr) *min = P{static_cast<N>(lo.x), static_cast<N>(lo.y)};
    if (max != nullptr) *max = P{static_cast<N>(hi.x), static_cast<N>(hi.y)};
}
