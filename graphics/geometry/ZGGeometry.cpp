/*
 * Answers distance, containment, overlap and nearest-element questions on plane figures, thins and
 * maps point lists, and works out how to fit one rectangle into another. Nothing is kept between
 * calls: results come back as return values, through output pointers or in the caller's own list.
 * The point-to-segment distance, the segment intersection and the even-odd polygon test are the
 * building blocks; the nearest-segment search uses the first, and the polygon overlap test joins
 * the other two. Searches compare squared distances and take one square root at the end, where the
 * distance limit is applied too.
 */
#include "graphics/geometry/ZGGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/system/ZKLimits.h"
#include "kernel/system/ZKPlatformDefs.h"

namespace {

// A kept point must move further than this share of the step on one axis (about 1/√2, so that a
// diagonal move of one step counts).
constexpr double kResampleThresholdFactor = 0.707;

double SquaredLength(const ZGPoint& v) {
    return v.x * v.x + v.y * v.y;
}

ZGPoint Difference(const ZGPoint& a, const ZGPoint& b) {
    return ZGPoint{a.x - b.x, a.y - b.y};
}

// The result refers either to the caller's transform or to the shared identity constant, so it is
// usable just as long as the caller's object lives.
const ZGAffineTransform& TransformOrIdentity(const ZGAffineTransform* t) {
    return t != nullptr ? *t : kZGAffineTransformIdentity;
}

// Stores the outputs of the nearest-point and nearest-segment searches.
bool ReportNearest(bool chosen, uint32_t bestIndex, double bestDistance2, double maxDistance,
                   uint32_t* index, double* distance) {
    const double bestDistance = chosen ? std::sqrt(bestDistance2) : kZKHugeFloat64;
    // A limit of 0 or less means no limit, and a distance equal to the limit still counts. A
    // candidate beyond the limit is reported exactly like no candidate at all, so callers never
    // see its index.
    const bool found = chosen && (maxDistance <= 0.0 || maxDistance >= bestDistance);
    if (index != nullptr) *index = found ? bestIndex : kZKNotFound;
    if (distance != nullptr) *distance = found ? bestDistance : kZKHugeFloat64;
    return found;
}

uint32_t Count(const ZGPointArray& points) {
    return static_cast<uint32_t>(points.size());
}
uint32_t Count(const ZGRectArray& rects) {
    return static_cast<uint32_t>(rects.size());
}

}  // namespace

int32_t ZGRoundToPixel(double v) {
    // Halves go up, not away from zero: 2.5 gives 3 and −2.5 gives −2.
    const double rounded = std::floor(v + 0.5);
    // NaN must be caught here, since it fails both range comparisons below and would reach the
    // cast. Converting NaN or an out-of-range double to an integer is undefined in C++, which is
    // why the clamping also comes before the cast; infinities end in the clamps.
    if (std::isnan(rounded)) return 0;
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(rounded);
}

double ZGNormalizeAngle(double a) {
    // fmod keeps the sign of its first argument, so a negative angle is negated first and its
    // remainder taken off a full turn: −π/2 gives 2π − π/2 = 3π/2.
    return a >= 0.0 ? std::fmod(a, k2Pi) : k2Pi - std::fmod(-a, k2Pi);
}

double ZGGeometry::GetDistanceToSegment2(const ZGPoint& p, const ZGPoint& a, const ZGPoint& b) {
    const ZGPoint u = Difference(b, a);
    const ZGPoint ap = Difference(p, a);
    const double length2 = SquaredLength(u);
    // A segment of length zero is the point a; the line formula below would divide 0 by 0.
    if (length2 == 0.0) return SquaredLength(ap);
    // A negative dot product means p lies behind a, so a is the nearest point; the same test from
    // b follows. Past both, the foot of the perpendicular falls on the segment.
    if (ap.x * u.x + ap.y * u.y < 0.0) return SquaredLength(ap);
    const ZGPoint pb = Difference(b, p);
    if (pb.x * u.x + pb.y * u.y < 0.0) return SquaredLength(pb);
    // The cross product is the segment's length times the height of p above its line, so its
    // square over length2 is the squared height. For a = (0, 0), b = (4, 0), p = (2, 3) it is 12,
    // and 144 / 16 = 9.
    const double cross = ap.y * u.x - ap.x * u.y;
    return cross * cross / length2;
}

double ZGGeometry::GetDistanceToSegment(const ZGPoint& p, const ZGPoint& a, const ZGPoint& b) {
    return std::sqrt(GetDistanceToSegment2(p, a, b));
}

bool ZGGeometry::GetIntersectionOfSegments(const ZGPoint& a, const ZGPoint& b, const ZGPoint& c,
                                           const ZGPoint& d, ZGPoint* out) {
    const ZGPoint ab = Difference(b, a);
    const ZGPoint cd = Difference(d, c);
    // Zero when the directions are parallel or a segment has no length; both cases go to the
    // no-meeting exit. For (0, 0)–(4, 4) and (0, 4)–(4, 0) it is −32, s and r are both 0.5, and
    // the meeting point is (2, 2).
    const double den = ab.x * cd.y - ab.y * cd.x;
    if (den != 0.0) {
        const double s = (ab.x * (a.y - c.y) - ab.y * (a.x - c.x)) / den;  // position on c–d
        const double r = (cd.x * (a.y - c.y) - (a.x - c.x) * cd.y) / den;  // position on a–b
        if (s >= 0.0 && s <= 1.0 && r >= 0.0 && r <= 1.0) {
            if (out != nullptr) *out = ZGPoint{a.x + r * ab.x, a.y + r * ab.y};
            return true;
        }
    }
    if (out != nullptr) *out = kZGNullPoint;
    return false;
}

void ZGGeometry::ApplyTransformToPoints(ZGPoint* points, uint32_t count, ZGAffineTransform t) {
    if (points == nullptr) return;
    for (uint32_t i = 0; i < count; ++i) points[i] = ZGAffineTransformApply(t, points[i]);
}

void ZGGeometry::ApplyTransformToPoints(ZGPointArray* points, ZGAffineTransform t) {
    if (points != nullptr) ApplyTransformToPoints(points->data(), Count(*points), t);
}

void ZGGeometry::ApplyTransformToRects(ZGRect* rects, uint32_t count, ZGAffineTransform t) {
    if (rects == nullptr) return;
    for (uint32_t i = 0; i < count; ++i) {
        // Just two opposite corners are mapped, so a rotation or mirroring can leave x1 below x0:
        // a quarter turn takes (0, 0, 2, 1) to about (0, 0, −1, 2). Such rectangles no longer meet
        // what the rectangle form of GetBoundingBox expects.
        const ZGPoint p0 = ZGAffineTransformApply(t, ZGPoint{rects[i].x0, rects[i].y0});
        const ZGPoint p1 = ZGAffineTransformApply(t, ZGPoint{rects[i].x1, rects[i].y1});
        rects[i] = ZGRect{p0.x, p0.y, p1.x, p1.y};
    }
}

void ZGGeometry::ApplyTransformToRects(ZGRectArray* rects, ZGAffineTransform t) {
    if (rects != nullptr) ApplyTransformToRects(rects->data(), Count(*rects), t);
}

ZGRect ZGGeometry::GetBoundingBox(const ZGPoint* points, uint32_t count) {
    if (points == nullptr || count == 0) return kZGNullRect;
    // Starting from the first point rather than from zeros keeps the origin out of the box when no
    // point lies near it.
    ZGRect box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (uint32_t i = 1; i < count; ++i) {
        box.x0 = std::min(box.x0, points[i].x);
        box.y0 = std::min(box.y0, points[i].y);
        box.x1 = std::max(box.x1, points[i].x);
        box.y1 = std::max(box.y1, points[i].y);
    }
    return box;
}

ZGRect ZGGeometry::GetBoundingBox(const ZGPointArray& points) {
    return GetBoundingBox(points.data(), Count(points));
}

ZGRect ZGGeometry::GetBoundingBox(const ZGRect* rects, uint32_t count) {
    if (rects == nullptr || count == 0) return kZGNullRect;
    ZGRect box = rects[0];
    for (uint32_t i = 1; i < count; ++i) {
        // The minimum looks at x0 and y0 alone and the maximum at x1 and y1 alone, which is enough
        // only while x0 <= x1 and y0 <= y1 hold in the input.
        box.x0 = std::min(box.x0, rects[i].x0);
        box.y0 = std::min(box.y0, rects[i].y0);
        box.x1 = std::max(box.x1, rects[i].x1);
        box.y1 = std::max(box.y1, rects[i].y1);
    }
    return box;
}

ZGRect ZGGeometry::GetBoundingBox(const ZGRectArray& rects) {
    return GetBoundingBox(rects.data(), Count(rects));
}

bool ZGGeometry::ResamplePoints(ZGPoint* points, uint32_t* count, double step,
                                const ZGAffineTransform* t) {
    if (points == nullptr || count == nullptr || *count <= 2) return false;
    const ZGAffineTransform& linear = TransformOrIdentity(t);
    const double threshold = kResampleThresholdFactor * step;
    const uint32_t n = *count;
    // The front of the list holds the kept points, and points[kept − 1] is the latest of them.
    // kept never exceeds i inside the loop, so a write never lands on a point still to be read.
    uint32_t kept = 1;
    bool lastKept = false;
    for (uint32_t i = 1; i < n; ++i) {
        // The offset is taken from the last kept point, not from the previous input, so small
        // moves add up. With step 10 the threshold is 7.07, and x = 0, 3, 6, 9, 12 on one line
        // keeps 0 and 9, then 12 as the end point.
        const ZGPoint offset =
            ZGAffineTransformApplyToVector(linear, Difference(points[i], points[kept - 1]));
        lastKept = std::fabs(offset.x) > threshold || std::fabs(offset.y) > threshold;
        // Kept points only ever move towards the front, so points[n − 1] is still the last input.
        if (lastKept) points[kept++] = points[i];
    }
    // Reached without the last point kept, at least one slot is free, so this append stays within
    // the n points. The end point may lie closer to its neighbour than the threshold.
    if (!lastKept) points[kept++] = points[n - 1];
    if (kept == n) return false;
    *count = kept;
    return true;
}

bool ZGGeometry::ResamplePoints(ZGPointArray* points, double step, const ZGAffineTransform* t) {
    if (points == nullptr) return false;
    uint32_t count = Count(*points);
    if (!ResamplePoints(points->data(), &count, step, t)) return false;
    points->resize(count);
    return true;
}

bool ZGGeometry::IsPointInsidePolygon(const ZGPoint* points, uint32_t count, const ZGPoint& p) {
    if (points == nullptr || count < 3) return false;
    // A repeated closing point is dropped because the loop supplies the closing edge itself, by
    // starting from the last remaining point.
    const uint32_t n = points[0] == points[count - 1] ? count - 1 : count;
    bool inside = false;
    ZGPoint from = points[n - 1];
    for (uint32_t i = 0; i < n; ++i) {
        const ZGPoint& to = points[i];
        const double dy = to.y - from.y;
        const double py = p.y - from.y;
        // The sign tells on which side of the edge p lies. Together with the edge's direction it
        // picks edges crossed by a ray from p towards larger x.
        const double cross = (to.x - from.x) * py - (p.x - from.x) * dy;
        // An upward edge covers from.y <= p.y < to.y and a downward one to.y <= p.y < from.y, so a
        // ray through a shared vertex is not counted twice, and horizontal edges never count. In
        // the square (0, 0), (4, 0), (4, 4), (0, 4) with p = (1, 2), only the edge at x = 4
        // toggles, giving inside.
        if ((py >= 0.0 && dy > py && cross > 0.0) || (py < 0.0 && py >= dy && cross < 0.0)) {
            inside = !inside;
        }
        from = to;
    }
    return inside;
}

bool ZGGeometry::IsPointInsidePolygon(const ZGPointArray& points, const ZGPoint& p) {
    return IsPointInsidePolygon(points.data(), Count(points), p);
}

bool ZGGeometry::FindNearestPoint(const ZGPoint* points, uint32_t count, const ZGPoint& p,
                                  double maxDistance, const ZGAffineTransform* t, uint32_t* index,
                                  double* distance) {
    const ZGAffineTransform& map = TransformOrIdentity(t);
    // p is mapped as well, so distances and maxDistance are measured in the space t maps into, not
    // in that of the input points.
    const ZGPoint target = ZGAffineTransformApply(map, p);
    bool chosen = false;
    uint32_t bestIndex = 0;
    double best2 = kZKHugeFloat64;
    // The null test sits in the loop condition so that a null list still reaches ReportNearest,
    // which fills the outputs with their not-found values.
    for (uint32_t i = 0; points != nullptr && i < count; ++i) {
        const double d2 = SquaredLength(Difference(ZGAffineTransformApply(map, points[i]), target));
        // The strict comparison lets the earliest of equally near points win, and a NaN distance
        // is never chosen.
        if (d2 < best2) {
            best2 = d2;
            bestIndex = i;
            chosen = true;
        }
    }
    return ReportNearest(chosen, bestIndex, best2, maxDistance, index, distance);
}

bool ZGGeometry::FindNearestPoint(const ZGPointArray& points, const ZGPoint& p, double maxDistance,
                                  const ZGAffineTransform* t, uint32_t* index, double* distance) {
    return FindNearestPoint(points.data(), Count(points), p, maxDistance, t, index, distance);
}

bool ZGGeometry::FindNearestSegment(const ZGPoint* points, uint32_t count, bool closed,
                                    const ZGPoint& p, double maxDistance,
                                    const ZGAffineTransform* t, uint32_t* index, double* distance) {
    bool chosen = false;
    uint32_t bestIndex = 0;
    double best2 = kZKHugeFloat64;
    if (points != nullptr && count >= 2) {
        const ZGAffineTransform& map = TransformOrIdentity(t);
        const ZGPoint target = ZGAffineTransformApply(map, p);
        const auto consider = [&](const ZGPoint& a, const ZGPoint& b, uint32_t endIndex) {
            // Both ends and the target are already mapped here. Measuring first and scaling
            // afterwards would be wrong for a t that scales the axes differently.
            const double d2 = GetDistanceToSegment2(target, a, b);
            if (d2 < best2) {
                best2 = d2;
                bestIndex = endIndex;
                chosen = true;
            }
        };
        const ZGPoint first = ZGAffineTransformApply(map, points[0]);
        ZGPoint previous = first;
        // Being tested first, the closing segment wins ties: with p exactly on points[0] of a
        // closed list the index is 0, not 1.
        if (closed) consider(ZGAffineTransformApply(map, points[count - 1]), first, 0);
        for (uint32_t i = 1; i < count; ++i) {
            const ZGPoint current = ZGAffineTransformApply(map, points[i]);
            consider(previous, current, i);
            previous = current;
        }
    }
    return ReportNearest(chosen, bestIndex, best2, maxDistance, index, distance);
}

bool ZGGeometry::FindNearestSegment(const ZGPointArray& points, bool closed, const ZGPoint& p,
                                    double maxDistance, const ZGAffineTransform* t, uint32_t* index,
                                    double* distance) {
    return FindNearestSegment(points.data(), Count(points), closed, p, maxDistance, t, index,
                              distance);
}

void ZGGeometry::GetRectTrapezoid(ZGPoint* out, const ZGRect& r) {
    if (out == nullptr) return;
    // Neighbouring entries share a side, so the four points form an outline that the polygon
    // functions can take as it is.
    out[0] = ZGPoint{r.x0, r.y0};
    out[1] = ZGPoint{r.x1, r.y0};
    out[2] = ZGPoint{r.x1, r.y1};
    out[3] = ZGPoint{r.x0, r.y1};
}

void ZGGeometry::GetRectTrapezoid(ZGPointArray* out, const ZGRect& r) {
    if (out == nullptr) return;
    out->resize(4);
    GetRectTrapezoid(out->data(), r);
}

void ZGGeometry::GetRectTrapezoids(ZGPointArray* out, const ZGRectArray& rects) {
    if (out == nullptr) return;
    out->resize(rects.size() * 4);
    for (size_t i = 0; i < rects.size(); ++i) GetRectTrapezoid(out->data() + 4 * i, rects[i]);
}

void ZGGeometry::GenerateRegularPolygon(ZGPoint* out, uint32_t n, const ZGPoint& centre,
                                        double radius, double startAngle) {
    if (out == nullptr || n == 0) return;
    const double step = k2Pi / n;
    double angle = startAngle;
    // The start point is not repeated at the end; the outline is closed by implication, as
    // IsPointInsidePolygon and IsPolygonSect accept it.
    for (uint32_t k = 0; k < n; ++k, angle += step) {
        out[k] = ZGPoint{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
    }
}

void ZGGeometry::GenerateRegularPolygon(ZGPointArray* out, uint32_t n, const ZGPoint& centre,
                                        double radius, double startAngle) {
    if (out == nullptr) return;
    out->resize(n);
    GenerateRegularPolygon(out->data(), n, centre, radius, startAngle);
}

bool ZGGeometry::IsPolygonSect(const ZGPoint* a, uint32_t countA, const ZGPoint* b,
                               uint32_t countB) {
    if (a == nullptr || b == nullptr || countA <= 2 || countB <= 2) return false;
    // The point tests catch one polygon lying wholly inside the other, where no edges meet. The
    // edge tests further down catch shapes crossing like a plus sign, where neither holds a corner
    // of the other.
    for (uint32_t i = 0; i < countA; ++i) {
        if (IsPointInsidePolygon(b, countB, a[i])) return true;
    }
    for (uint32_t j = 0; j < countB; ++j) {
        if (IsPointInsidePolygon(a, countA, b[j])) return true;
    }
    // Edge i runs from point i − 1 to point i; edge 0 is the closing edge.
    for (uint32_t i = 0; i < countA; ++i) {
        // If the list repeats its first point at the end, edge 0 has no length and never meets
        // anything, so both ways of writing a polygon work.
        const ZGPoint& a0 = a[i == 0 ? countA - 1 : i - 1];
        for (uint32_t j = 0; j < countB; ++j) {
            const ZGPoint& b0 = b[j == 0 ? countB - 1 : j - 1];
            if (GetIntersectionOfSegments(a0, a[i], b0, b[j])) return true;
        }
    }
    return false;
}

bool ZGGeometry::IsPolygonSect(const ZGPointArray& a, const ZGPointArray& b) {
    return IsPolygonSect(a.data(), Count(a), b.data(), Count(b));
}

ZGAffineTransform ZGGeometry::GetPlacementAFT(const ZGRect& source, const ZGRect& destination,
                                              ZGPlacement placement) {
    const double sourceWidth = source.Width();
    const double sourceHeight = source.Height();
    // Written as a negated comparison so that a NaN extent also takes this exit; past it the
    // divisions by the source extents are well defined.
    if (!(sourceWidth > 0.0) || !(sourceHeight > 0.0)) return kZGAffineTransformIdentity;
    const double width = destination.Width();
    const double height = destination.Height();

    // The source corner goes to the origin first, so the scalings that follow leave that corner
    // fixed, and the destination's corner is added last, so they do not scale it.
    ZGAffineTransform m = ZGAffineTransformMakeTranslation(-source.x0, -source.y0);
    // The smaller ratio makes both extents fit. A 200 × 100 source in a 100 × 100 destination
    // gives min(0.5, 1) = 0.5 and a placed box of 100 × 50.
    double k = std::min(width / sourceWidth, height / sourceHeight);
    if (k < 1.0) {
        m = ZGAffineTransformConcat(m, ZGAffineTransformMakeScale(k, k));
    } else {
        // Resetting k makes the placed extents below equal the source's own when no shrinking was
        // applied to m.
        k = 1.0;
    }
    const double placedWidth = sourceWidth * k;
    const double placedHeight = sourceHeight * k;

    // A box shrunk to nothing (a destination of zero extent) stays nothing when stretched.
    if (placement & kZGPlacementHStretch) {
        // The factor acts on the already shrunk box, so it is relative to the placed width.
        // Stretch takes precedence over right, and right over centre; with none of them the box
        // stays at the destination's x0 side.
        const double factor = placedWidth != 0.0 ? width / placedWidth : 0.0;
        m = ZGAffineTransformConcat(m, ZGAffineTransformMakeScale(factor, 1.0));
    } else if (placement & kZGPlacementRight) {
        m = ZGAffineTransformConcat(m, ZGAffineTransformMakeTranslation(width - placedWidth, 0.0));
    } else if (placement & kZGPlacementHCenter) {
        m = ZGAffineTransformConcat(
            m, ZGAffineTransformMakeTranslation((width - placedWidth) * 0.5, 0.0));
    }
    if (placement & kZGPlacementVStretch) {
        const double factor = placedHeight != 0.0 ? height / placedHeight : 0.0;
        m = ZGAffineTransformConcat(m, ZGAffineTransformMakeScale(1.0, factor));
    } else if (placement & kZGPlacementTop) {
        // Top is the side of larger y: the free height is added below the box.
        m = ZGAffineTransformConcat(m,
                                    ZGAffineTransformMakeTranslation(0.0, height - placedHeight));
    } else if (placement & kZGPlacementVCenter) {
        // For the 100 × 50 box in a height of 100 this moves it by 25, leaving equal gaps on both
        // sides.
        m = ZGAffineTransformConcat(
            m, ZGAffineTransformMakeTranslation(0.0, (height - placedHeight) * 0.5));
    }
    return ZGAffineTransformConcat(
        m, ZGAffineTransformMakeTranslation(destination.x0, destination.y0));
}
