#include "graphics/curves/ZGBezier.h"

#include <algorithm>
#include <cmath>

namespace {

// Halving stops at this depth: one call yields at most 2^8 pieces.
constexpr int kMaxDepth = 8;
// Below this, twice a control triangle's area counts as zero (the control points are on the chord).
constexpr double kFlatArea = 1e-30;

// Fixed precisions of the adaptive sampling modes.
constexpr double kModePrecisionFine = 4.0;
constexpr double kModePrecisionDefault = 2.0;
constexpr double kModePrecisionCoarse = 1.0;

ZGPoint Middle(ZGPoint a, ZGPoint b) {
    return ZGPoint{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

// The box as two corners, grown point by point.
struct Box {
    ZGPoint min;
    ZGPoint max;

    Box(ZGPoint a, ZGPoint b)
        : min{std::min(a.x, b.x), std::min(a.y, b.y)},
          max{std::max(a.x, b.x), std::max(a.y, b.y)} {}

    void Add(ZGPoint p) {
        min = ZGPoint{std::min(min.x, p.x), std::min(min.y, p.y)};
        max = ZGPoint{std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    void Store(ZGPoint* outMin, ZGPoint* outMax) const {
        if (outMin != nullptr) *outMin = min;
        if (outMax != nullptr) *outMax = max;
    }
};

bool IsInside(double t) {
    return t > 0.0 && t < 1.0;
}

// The parameters where the derivative of a quadratic along one axis vanishes.
void AddQuadExtremum(Box* box, double a0, double a1, double a2, ZGPoint p0, ZGPoint p1,
                     ZGPoint p2) {
    const double denominator = a0 - 2.0 * a1 + a2;
    const double t = denominator != 0.0 ? -(a1 - a0) / denominator : 0.0;
    if (IsInside(t)) box->Add(ZGBezierQuadGetPoint(p0, p1, p2, t));
}

// The roots in (0, 1) of the derivative of a cubic along one axis (divided by 3).
void AddCubicExtrema(Box* box, double a0, double a1, double a2, double a3, ZGPoint p0, ZGPoint p1,
                     ZGPoint p2, ZGPoint p3) {
    const double k2 = a3 - 3.0 * a2 + 3.0 * a1 - a0;
    const double k1 = 2.0 * (a0 - 2.0 * a1 + a2);
    const double k0 = a1 - a0;
    double candidates[2];
    int count = 0;
    if (k2 != 0.0) {
        const double q = k1 * k1 - 4.0 * k2 * k0;
        if (q >= 0.0) {
            const double root = std::sqrt(q);
            candidates[count++] = (-k1 + root) / (2.0 * k2);
            candidates[count++] = (-k1 - root) / (2.0 * k2);
        }
    } else if (k1 != 0.0) {
        candidates[count++] = -k0 / k1;
    }
    for (int i = 0; i < count; ++i) {
        if (IsInside(candidates[i])) box->Add(ZGBezierCubicGetPoint(p0, p1, p2, p3, candidates[i]));
    }
}

double ModePrecision(uint32_t mode) {
    switch (mode) {
        case 4:
            return kModePrecisionCoarse;
        case 6:
            return kModePrecisionFine;
        default:
            return kModePrecisionDefault;
    }
}

// 0 for the adaptive modes, else the number of regular points.
uint32_t ModeRegularCount(uint32_t mode) {
    switch (mode) {
        case 1:
            return 5;
        case 2:
            return 9;
        case 3:
            return 17;
        default:
            return 0;
    }
}

// The squared flatness tolerance of a precision: (0.5 / p)².
double SquaredTolerance(double precision) {
    // NaN fails the first test and takes the coarsest precision.
    if (!(precision >= kZGBezierMinPrecision)) precision = kZGBezierMinPrecision;
    if (precision > kZGBezierMaxPrecision) precision = kZGBezierMaxPrecision;
    return 0.25 / (precision * precision);
}

double SquaredDistance(ZGPoint a, ZGPoint b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Twice the signed area of the triangle (p, end, end + chord), the measure of p's distance from the
// chord line times the chord's length.
double ChordArea(ZGPoint p, ZGPoint end, ZGPoint chord) {
    return (p.x - end.x) * chord.y - (p.y - end.y) * chord.x;
}

void SubdivideQuad(ZGPointArray* out, ZGPoint p0, ZGPoint p1, ZGPoint p2, double tolerance2,
                   int depth) {
    const ZGPoint m01 = Middle(p0, p1);
    const ZGPoint m12 = Middle(p1, p2);
    const ZGPoint mid = Middle(m01, m12);
    const ZGPoint chord{p2.x - p0.x, p2.y - p0.y};
    const double e = ChordArea(p1, p2, chord);
    const bool flat = std::fabs(e) > kFlatArea
                          ? (chord.x * chord.x + chord.y * chord.y) * tolerance2 >= e * e
                          : SquaredDistance(mid, Middle(p0, p2)) <= tolerance2;
    if (flat || depth == kMaxDepth) {
        out->push_back(mid);
        return;
    }
    SubdivideQuad(out, p0, m01, mid, tolerance2, depth + 1);
    SubdivideQuad(out, mid, m12, p2, tolerance2, depth + 1);
}

void SubdivideCubic(ZGPointArray* out, ZGPoint p0, ZGPoint p1, ZGPoint p2, ZGPoint p3,
                    double tolerance2, int depth) {
    const ZGPoint m01 = Middle(p0, p1);
    const ZGPoint m12 = Middle(p1, p2);
    const ZGPoint m23 = Middle(p2, p3);
    const ZGPoint m012 = Middle(m01, m12);
    const ZGPoint m123 = Middle(m12, m23);
    const ZGPoint mid = Middle(m012, m123);
    // The whole curve is always halved once, so that a closed loop (whose chord is empty and
    // gives the tests below nothing to measure) is never taken for one flat piece.
    bool flat = false;
    if (depth > 0) {
        const ZGPoint chord{p3.x - p0.x, p3.y - p0.y};
        const double e1 = std::fabs(ChordArea(p1, p3, chord));
        const double e2 = std::fabs(ChordArea(p2, p3, chord));
        const double limit = (chord.x * chord.x + chord.y * chord.y) * tolerance2;
        const bool has1 = e1 > kFlatArea;
        const bool has2 = e2 > kFlatArea;
        if (has1 && has2) {
            flat = limit >= (e1 + e2) * (e1 + e2);
        } else if (has2) {
            flat = limit >= e2 * e2;
        } else if (has1) {
            flat = limit >= e1 * e1;
        } else {
            flat = SquaredDistance(mid, Middle(p0, p3)) <= tolerance2;
        }
    }
    // A piece still not flat at the last depth keeps its middle all the same: dropping it would
    // cut the curve short by a chord wherever it is very large or very sharply bent.
    if (flat || depth == kMaxDepth) {
        out->push_back(mid);
        return;
    }
    SubdivideCubic(out, p0, m01, m012, mid, tolerance2, depth + 1);
    SubdivideCubic(out, mid, m123, m23, p3, tolerance2, depth + 1);
}

// Appends B(i/(n − 1)) for the regular sampling of a curve given as a point function.
template <class PointAt>
void AppendRegular(ZGPointArray* out, uint32_t count, bool includeFirst, PointAt pointAt) {
    count = std::min(count, kZGBezierRegularMaxCount);
    if (count < 2) return;
    const uint32_t last = count - 1;
    const uint32_t added = includeFirst ? count : last;
    // Raised to the number of new points only: reserving old size + new on every call would
    // reallocate on each of many small appends to one array.
    if (out->capacity() < added) out->reserve(added);
    const double step = 1.0 / last;
    for (uint32_t i = includeFirst ? 0 : 1; i <= last; ++i) out->push_back(pointAt(step * i));
}

// A new array filled by an Append function.
template <class... Args>
ZGPointArray Collect(void (*append)(ZGPointArray*, Args...), Args... args) {
    ZGPointArray out;
    append(&out, args...);
    return out;
}

}  // namespace

ZGPoint ZGBezierQuadGetPoint(ZGPoint p0, ZGPoint p1, ZGPoint p2, double t) {
    const double u = 1.0 - t;
    const double b0 = u * u;
    const double b1 = 2.0 * t * u;
    const double b2 = t * t;
    return ZGPoint{b0 * p0.x + b1 * p1.x + b2 * p2.x, b0 * p0.y + b1 * p1.y + b2 * p2.y};
}

ZGPoint ZGBezierCubicGetPoint(ZGPoint p0, ZGPoint p1, ZGPoint p2, ZGPoint p3, double t) {
    const double u = 1.0 - t;
    const double b0 = u * u * u;
    const double b1 = 3.0 * t * u * u;
    const double b2 = 3.0 * t * t * u;
    const double b3 = t * t * t;
    return ZGPoint{b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                   b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y};
}

void ZGBezierQuadGetMinimax(ZGPoint p0, ZGPoint p1, ZGPoint p2, ZGPoint* min, ZGPoint* max) {
    Box box(p0, p2);
    AddQuadExtremum(&box, p0.x, p1.x, p2.x, p0, p1, p2);
    AddQuadExtremum(&box, p0.y, p1.y, p2.y, p0, p1, p2);
    box.Store(min, max);
}

void ZGBezierCubicGetMinimax(ZGPoint p0, ZGPoint p1, ZGPoint p2, ZGPoint p3, ZGPoint* min,
                             ZGPoint* max) {
    Box box(p0, p3);
    AddCubicExtrema(&box, p0.x, p1.x, p2.x, p3.x, p0, p1, p2, p3);
    AddCubicExtrema(&box, p0.y, p1.y, p2.y, p3.y, p0, p1, p2, p3);
    box.Store(min, max);
}

void ZGBezierQuadAppendResampled(ZGPointArray* out, ZGPoint p0, ZGPoint p1, ZGPoint p2,
                                 uint32_t mode, bool includeFirst) {
    const uint32_t count = ModeRegularCount(mode);
    if (count != 0) {
        ZGBezierQuadAppendResampledRegular(out, p0, p1, p2, count, includeFirst);
    } else {
        ZGBezierQuadAppendResampledAdaptive(out, p0, p1, p2, ModePrecision(mode), includeFirst);
    }
}

void ZGBezierCubicAppendResampled(ZGPointArray* out, ZGPoint p0, ZGPoint p1, ZGPoint p2, ZGPoint p3,
                                  uint32_t mode, bool includeFirst) {
    const uint32_t count = ModeRegularCount(mode);
    if (count != 0) {
        ZGBezierCubicAppendResampledRegular(out, p0, p1, p2, p3, count, includeFirst);
    } else {
        ZGBezierCubicAppendResampledAdaptive(out, p0, p1, p2, p3, ModePrecision(mode),
                                             includeFirst);
    }
}

void ZGBezierQuadAppendResampledRegular(ZGPointArray* out, ZGPoint p0, ZGPoint p1, ZGPoint p2,
                                        uint32_t count, bool includeFirst) {
    AppendRegular(out, count, includeFirst,
                  [&](double t) { return ZGBezierQuadGetPoint(p0, p1, p2, t); });
}

void ZGBezierCubicAppendResampledRegular(ZGPointArray* out, ZGPoint p0, ZGPoint p1, ZGPoint p2,
                                         ZGPoint p3, uint32_t count, bool includeFirst) {
    AppendRegular(out, count, includeFirst,
                  [&](double t) { return ZGBezierCubicGetPoint(p0, p1, p2, p3, t); });
}

void ZGBezierQuadAppendResampledAdaptive(ZGPointArray* out, ZGPoint p0, ZGPoint p1, ZGPoint p2,
                                         double precision, bool includeFirst) {
    if (includeFirst) out->push_back(p0);
    SubdivideQuad(out, p0, p1, p2, SquaredTolerance(precision), 0);
    out->push_back(p2);
}

void ZGBezierCubicAppendResampledAdaptive(ZGPointArray* out, ZGPoint p0, ZGPoint p1, ZGPoint p2,
                                          ZGPoint p3, double precision, bool includeFirst) {
    if (includeFirst) out->push_back(p0);
    SubdivideCubic(out, p0, p1, p2, p3, SquaredTolerance(precision), 0);
    out->push_back(p3);
}

ZGPointArray ZGBezierQuadGetResampled(ZGPoint p0, ZGPoint p1, ZGPoint p2, uint32_t mode,
                                      bool includeFirst) {
    return Collect(ZGBezierQuadAppendResampled, p0, p1, p2, mode, includeFirst);
}

ZGPointArray ZGBezierCubicGetResampled(ZGPoint p0, ZGPoint p1, ZGPoint p2, ZGPoint p3,
                                       uint32_t mode, bool includeFirst) {
    return Collect(ZGBezierCubicAppendResampled, p0, p1, p2, p3, mode, includeFirst);
}

ZGPointArray ZGBezierQuadGetResampledRegular(ZGPoint p0, ZGPoint p1, ZGPoint p2, uint32_t count,
                                             bool includeFirst) {
    return Collect(ZGBezierQuadAppendResampledRegular, p0, p1, p2, count, includeFirst);
}

ZGPointArray ZGBezierCubicGetResampledRegular(ZGPoint p0, ZGPoint p1, ZGPoint p2, ZGPoint p3,
                                              uint32_t count, bool includeFirst) {
    return Collect(ZGBezierCubicAppendResampledRegular, p0, p1, p2, p3, count, includeFirst);
}

ZGPointArray ZGBezierQuadGetResampledAdaptive(ZGPoint p0, ZGPoint p1, ZGPoint p2, double precision,
                                              bool includeFirst) {
    return Collect(ZGBezierQuadAppendResampledAdaptive, p0, p1, p2, precision, includeFirst);
}

ZGPointArray ZGBezierCubicGetResampledAdaptive(ZGPoint p0, ZGPoint p1, ZGPoint p2, ZGPoint p3,
                                               double precision, bool includeFirst) {
    return Collect(ZGBezierCubicAppendResampledAdaptive, p0, p1, p2, p3, precision, includeFirst);
}
