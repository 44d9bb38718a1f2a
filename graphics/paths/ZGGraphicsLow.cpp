/*
 * Measures a path by walking its native element list once, front to back. Two walkers share the
 * same pattern: a small state struct holds the subpath start and the current point, and a callback
 * feeds it one element at a time. One walker grows a box from the curves' extents, the other keeps
 * the smallest squared distance to a test point. Elements store only their new points, so each
 * callback must use the current point before moving it on, and the elements must come in path
 * order.
 */
#include "graphics/low/ZGGraphicsLow.h"

#include <algorithm>

#include "graphics/curves/ZGBezier.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/low/ZGLinux.h"
#include "graphics/paths/ZGPath.h"
#include "kernel/system/ZKLimits.h"

namespace {

// The walkers start from the single-precision "huge" value, widened.
constexpr double kHuge = static_cast<double>(kZKHugeFloat32);
// Number of chords per curve in the point-on-path test.
constexpr int kCurveChords = 8;

// The flattened box: the subpath start and current point, and the two corners so far.
struct _LowCGPathMinimax {
    ZGNativePoint start;
    ZGNativePoint current;
    // The corners start inverted, so the first Extend replaces both of them with real coordinates.
    ZGNativePoint min{kHuge, kHuge};
    ZGNativePoint max{-kHuge, -kHuge};

    void Extend(ZGNativePoint lo, ZGNativePoint hi) {
        min = ZGNativePoint{std::min(min.x, lo.x), std::min(min.y, lo.y)};
        max = ZGNativePoint{std::max(max.x, hi.x), std::max(max.y, hi.y)};
    }
};

void _LowCGPathMinimaxCallback(_LowCGPathMinimax* info, const ZGNativePathElement& element) {
    const ZGNativePoint* p = element.points;
    ZGNativePoint lo, hi;
    switch (element.type) {
        case ZGNativePathElementType::kMoveTo:
            info->Extend(p[0], p[0]);
            info->start = info->current = p[0];
            break;
        case ZGNativePathElementType::kLineTo:
            info->Extend(p[0], p[0]);
            info->current = p[0];
            break;
        case ZGNativePathElementType::kQuadCurveTo:
            // The curve begins at the current point, which the element does not store, so current
            // may only advance after this call.
            ZTBezierQuadGetMinimax<ZGNativePoint, double>(info->current, p[0], p[1], &lo, &hi);
            info->Extend(lo, hi);
            info->current = p[1];
            break;
        case ZGNativePathElementType::kCubicCurveTo:
            ZTBezierCubicGetMinimax<ZGNativePoint, double>(info->current, p[0], p[1], p[2], &lo,
                                                           &hi);
            info->Extend(lo, hi);
            info->current = p[2];
            break;
        case ZGNativePathElementType::kCloseSubpath:
            // A close adds no extent, since both of its ends were already counted, but a following
            // element continues from the subpath's start.
            info->current = info->start;
            break;
    }
}

// The point-on-path search: the nearest segment so far, stopping once one is within tolerance.
struct _LowCGPathFinder {
    ZGNativePoint start;
    ZGNativePoint current;
    ZGPoint point;  // the test point, already mapped through transform
    // Kept squared, like smallest, so that no square root is needed: a tolerance of 3 is held as
    // 9.
    double tolerance2 = 0.0;
    double smallest = kHuge;
    ZGAffineTransform transform;

    void SignalSegment(ZGNativePoint a, ZGNativePoint b) {
        // Once a segment is near enough, the remaining ones cost only this test. The walk itself
        // still runs to the end.
        if (!(smallest > tolerance2)) return;
        const ZGPoint ta = ZGAffineTransformApply(transform, ZGPoint{a.x, a.y});
        const ZGPoint tb = ZGAffineTransformApply(transform, ZGPoint{b.x, b.y});
        // A NaN distance leaves smallest as it was, because std::min keeps its first argument when
        // the comparison fails.
        smallest = std::min(smallest, ZGGeometry::GetDistanceToSegment2(point, ta, tb));
    }

    // The curve as chords between its points at t = 0, 1/8, …, 1.
    template <class PointAt>
    void SignalCurve(PointAt pointAt) {
        ZGPoint previous = pointAt(0.0);
        for (int i = 1; i <= kCurveChords; ++i) {
            // The cast keeps the division out of integers, which would give 0 for i below 8; i = 2
            // gives t = 0.25. The last step is exactly 1, so the chords reach the curve's end.
            const ZGPoint next = pointAt(static_cast<double>(i) / kCurveChords);
            SignalSegment({previous.x, previous.y}, {next.x, next.y});
            previous = next;
        }
    }
};

ZGPoint ToPoint(ZGNativePoint p) {
    return ZGPoint{p.x, p.y};
}

void _LowCGPathFinderCallback(_LowCGPathFinder* info, const ZGNativePathElement& element) {
    const ZGNativePoint* p = element.points;
    // Copied before the switch moves current, so the curve lambdas evaluate from the old point.
    const ZGPoint from = ToPoint(info->current);
    switch (element.type) {
        case ZGNativePathElementType::kMoveTo:
            info->start = info->current = p[0];
            break;
        case ZGNativePathElementType::kLineTo:
            info->SignalSegment(info->current, p[0]);
            info->current = p[0];
            break;
        case ZGNativePathElementType::kQuadCurveTo:
            info->SignalCurve([&](double t) {
                return ZGBezierQuadGetPoint(from, ToPoint(p[0]), ToPoint(p[1]), t);
            });
            info->current = p[1];
            break;
        case ZGNativePathElementType::kCubicCurveTo:
            info->SignalCurve([&](double t) {
                return ZGBezierCubicGetPoint(from, ToPoint(p[0]), ToPoint(p[1]), ToPoint(p[2]), t);
            });
            info->current = p[2];
            break;
        case ZGNativePathElementType::kCloseSubpath:
            // The closing edge is part of the outline and must be measured before current jumps
            // back to start.
            info->SignalSegment(info->current, info->start);
            info->current = info->start;
            break;
    }
}

}  // namespace

ZGRect ZGGraphicsLow::ZGPathGetBoundingBox(const ZGPath& path, bool flattened) {
    const ZGNativePath& native = path.NativePath();
    ZGNativeRect box;
    if (!native.IsEmpty()) {
        if (!flattened) {
            // The native box covers control points too, so no walk is needed here.
            box = native.GetBoundingBox();
        } else {
            _LowCGPathMinimax info;
            for (const ZGNativePathElement& element : native.Elements()) {
                _LowCGPathMinimaxCallback(&info, element);
            }
            box = ZGNativeRect{info.min.x, info.min.y, info.max.x - info.min.x,
                               info.max.y - info.min.y};
        }
    }
    // The box is still relative to the path's origin at this point; the conversion takes the
    // origin to place it.
    return ZGLinux::ZGRectConvert(box, path.Origin());
}

bool ZGGraphicsLow::ZGPathIsPointOnPath(const ZGPath& path, const ZGPoint& point, double tolerance,
                                        const ZGAffineTransform& t) {
    const ZGNativePath& native = path.NativePath();
    if (native.IsEmpty()) return false;
    const ZGPoint& origin = path.Origin();
    _LowCGPathFinder info;
    // The elements are relative to the origin, so the point is made relative before mapping. Point
    // and outline then go through the same t, and its translation cancels out of the distances.
    info.point = ZGAffineTransformApply(t, ZGPoint{point.x - origin.x, point.y - origin.y});
    // Written so that a negative or NaN tolerance becomes 0 rather than being squared into a
    // positive number or spreading NaN.
    info.tolerance2 = tolerance > 0.0 ? tolerance * tolerance : 0.0;
    info.transform = t;
    for (const ZGNativePathElement& element : native.Elements()) {
        _LowCGPathFinderCallback(&info, element);
    }
    // A distance equal to the tolerance counts: with tolerance 2, a squared distance of 4 is a
    // hit. A path of moves alone leaves smallest at its huge start value.
    return info.tolerance2 >= info.smallest;
}
