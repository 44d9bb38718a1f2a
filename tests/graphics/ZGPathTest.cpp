/*
 * Builds small outlines with a path class that keeps its points relative to an origin, then
 * compares the stored elements, both kinds of bounding box and the hit tests with values worked
 * out by hand. The helpers read the native element list, so a test can check what is stored, while
 * the path's own queries answer in absolute coordinates. Every test makes its own paths, so
 * nothing carries over between tests. Inside a test the order of calls matters, because the first
 * anchor sets the origin and later calls extend whatever the earlier ones left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "GeometryPrinters.h"
#include "graphics/curves/ZGBezier.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/low/ZGGraphicsLow.h"
#include "graphics/paths/ZGPath.h"

namespace {

using Type = ZGNativePathElementType;

// For results that pass through trigonometry, division or curve extremes. Where the arithmetic on
// small whole numbers is exact, the tests compare with EXPECT_EQ instead.
constexpr double kTolerance = 1e-9;
// Every ordered comparison with NaN is false, so it probes whether a range check still catches a
// value that is neither too small nor too large.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

ZGPointArray Points(std::vector<ZGPoint> points) {
    return ZGPointArray(points.begin(), points.end());
}

// Leaves the coordinates out, so a test can check the structure of a path apart from its origin.
std::vector<Type> Types(const ZGPath& path) {
    std::vector<Type> types;
    for (const ZGNativePathElement& e : path.NativePath().Elements()) types.push_back(e.type);
    return types;
}

// The index is checked by at(), which throws when a path has fewer elements than expected, so a
// wrong count fails the test instead of reading past the end. Use the reference before changing
// the path again.
const ZGNativePathElement& Element(const ZGPath& path, size_t i) {
    return path.NativePath().Elements().at(i);
}

// The origin is tested too, since a NaN there would spoil every absolute position even when the
// stored offsets look fine.
bool IsFinite(const ZGPath& path) {
    for (const ZGNativePathElement& e : path.NativePath().Elements()) {
        for (const ZGNativePoint& p : e.points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        }
    }
    return std::isfinite(path.Origin().x) && std::isfinite(path.Origin().y);
}

// Uses EXPECT rather than ASSERT so that one failure still reports the other edges; the label
// tells which shape was measured.
void ExpectNear(const ZGRect& actual, const ZGRect& expected, double tolerance, const char* what) {
    EXPECT_NEAR(actual.x0, expected.x0, tolerance) << what;
    EXPECT_NEAR(actual.y0, expected.y0, tolerance) << what;
    EXPECT_NEAR(actual.x1, expected.x1, tolerance) << what;
    EXPECT_NEAR(actual.y1, expected.y1, tolerance) << what;
}

TEST(Path, NewPathIsEmptyAndFindsNothing) {
    const ZGPath path;
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_FALSE(path.HasOrigin());
    EXPECT_EQ(path.GetBoundingBox(), kZGNullRect);
    EXPECT_EQ(path.GetFlattenedBoundingBox(), kZGNullRect);
    // Even a tolerance of 100 finds nothing, because there is no outline to measure a distance
    // from.
    EXPECT_FALSE(path.IsPointOnPath({0, 0}, 100.0, nullptr));
    EXPECT_FALSE(path.IsPointInPath({0, 0}, kZGBrushFillModeWinding));
    // The back end alone gives an empty path the rectangle of no size at its origin.
    const ZGPath moved(nullptr, {3, 4});
    // Emptiness depends on the elements alone: an origin without any still counts as empty.
    EXPECT_TRUE(moved.IsEmpty());
    EXPECT_EQ(ZGGraphicsLow::ZGPathGetBoundingBox(moved, false), (ZGRect{3, 4, 3, 4}));
    EXPECT_EQ(ZGGraphicsLow::ZGPathGetBoundingBox(moved, true), (ZGRect{3, 4, 3, 4}));
}

// A stored point is the absolute point minus the origin, so {15, 12} with origin {10, 10} is kept
// as {5, 2}. The boxes add the origin back.
TEST(Path, StoresPointsRelativeToTheFirstAnchor) {
    ZGPath path;
    path.StartSubPath({10, 10});
    path.AddLine({15, 12});
    EXPECT_EQ(path.Origin(), (ZGPoint{10, 10}));
    EXPECT_EQ(Element(path, 0).points[0], (ZGNativePoint{0, 0}));
    EXPECT_EQ(Element(path, 1).points[0], (ZGNativePoint{5, 2}));
    EXPECT_EQ(path.GetBoundingBox(), (ZGRect{10, 10, 15, 12}));
    // Later anchors leave the origin alone; UpdateOrigin does too once it is set.
    path.AddQuadBezier({20, 20}, {-5, 0});
    path.UpdateOrigin({99, 99});
    EXPECT_EQ(path.Origin(), (ZGPoint{10, 10}));
    // Index 1 of a quadratic is its end point, after the control point: {-5, 0} minus {10, 10}
    // gives {-15, -10}.
    EXPECT_EQ(Element(path, 2).points[1], (ZGNativePoint{-15, -10}));

    ZGPath curve;
    curve.AddCubicBezier({1, 1}, {2, 2}, {7, 3});
    // A curve with no current point gets a move in front of it, anchored at the curve's end point
    // {7, 3} and not at its first control point.
    EXPECT_EQ(curve.Origin(), (ZGPoint{7, 3}));
    EXPECT_EQ(Types(curve), (std::vector<Type>{Type::kMoveTo, Type::kCubicCurveTo}));

    ZGPath unanchored;
    unanchored.UpdateOrigin({4, 5});
    EXPECT_TRUE(unanchored.HasOrigin());
    // An origin set beforehand is kept by the first element, so {6, 5} is stored as {2, 0} and not
    // as {0, 0}.
    unanchored.AddLine({6, 5});
    EXPECT_EQ(Element(unanchored, 0).points[0], (ZGNativePoint{2, 0}));
}

TEST(Path, TransformsMoveTheOriginAndScaleTheStoredPoints) {
    ZGPath path;
    path.AddSegment({10, 10}, {12, 11});
    // A translation changes only the origin; the stored offsets stay as they are.
    path.ApplyTransform(ZGAffineTransformMakeTranslation(5, -5));
    EXPECT_EQ(path.Origin(), (ZGPoint{15, 5}));
    EXPECT_EQ(Element(path, 1).points[0], (ZGNativePoint{2, 1}));

    // A scale has to reach both parts: the origin {15, 5} becomes {30, 10} and the offset {2, 1}
    // becomes {4, 2}, which puts the far end at {34, 12}, twice the old {17, 6}.
    path.ApplyTransform(ZGAffineTransformMakeScale(2, 2));
    EXPECT_EQ(path.Origin(), (ZGPoint{30, 10}));
    EXPECT_EQ(Element(path, 1).points[0], (ZGNativePoint{4, 2}));
    EXPECT_EQ(path.GetBoundingBox(), (ZGRect{30, 10, 34, 12}));

    ZGPath empty;
    // Without an origin there is nothing to move, so the transform must not leave {5, 5} behind as
    // one.
    empty.ApplyTransform(ZGAffineTransformMakeTranslation(5, 5));
    EXPECT_EQ(empty.Origin(), kZGNullPoint);
}

TEST(Path, PointListsNeedEnoughPoints) {
    ZGPath path;
    // Each list here is one point short of its first segment. A rejected list must leave no trace:
    // no move, no origin, and no close even where closing was asked for.
    path.AddLines(Points({{1, 1}}), false);
    path.AddQuadBeziers(Points({{1, 1}, {2, 2}}), false);
    path.AddCubicBeziers(Points({{1, 1}, {2, 2}, {3, 3}}), true);
    path.AddSplineCurves(Points({{1, 1}}), 1.0, false);
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_FALSE(path.HasOrigin());

    ZGPath quads;
    // A start point and one control and end pair use three points; the fourth, {9, 9}, can't
    // complete another pair and is dropped.
    quads.AddQuadBeziers(Points({{0, 0}, {1, 2}, {2, 0}, {9, 9}}), false);
    EXPECT_EQ(Types(quads), (std::vector<Type>{Type::kMoveTo, Type::kQuadCurveTo}));
    EXPECT_EQ(Element(quads, 1).points[1], (ZGNativePoint{2, 0}));

    ZGPath cubics;
    // One start point and two triples use seven of the eight points. The leftover {7, 7} is
    // ignored, but the close is still added.
    cubics.AddCubicBeziers(Points({{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 4}, {5, 5}, {6, 0}, {7, 7}}),
                           true);
    EXPECT_EQ(Types(cubics), (std::vector<Type>{Type::kMoveTo, Type::kCubicCurveTo,
                                                Type::kCubicCurveTo, Type::kCloseSubpath}));
    EXPECT_EQ(Element(cubics, 2).points[2], (ZGNativePoint{6, 0}));
}

TEST(Path, PointListsJoinTheCurrentSubpath) {
    ZGPath path;
    path.AddLines(Points({{0, 0}, {4, 0}, {4, 4}}), true);
    EXPECT_EQ(Types(path), (std::vector<Type>{Type::kMoveTo, Type::kLineTo, Type::kLineTo,
                                              Type::kCloseSubpath}));
    // The close ended the subpath, so a further move is expected at index 4 before the joining
    // line. Indices 5 and 6 then both hold {10, 0}, once as the end of that line and once as the
    // new start.
    path.AddLines(Points({{10, 0}, {12, 0}}), false);
    // A line to the new first point, then a new subpath there.
    EXPECT_EQ(Types(path),
              (std::vector<Type>{Type::kMoveTo, Type::kLineTo, Type::kLineTo, Type::kCloseSubpath,
                                 Type::kMoveTo, Type::kLineTo, Type::kMoveTo, Type::kLineTo}));
    EXPECT_EQ(Element(path, 5).points[0], (ZGNativePoint{10, 0}));
    EXPECT_EQ(Element(path, 6).points[0], (ZGNativePoint{10, 0}));
}

TEST(Path, SplineCurvesFollowTheTension) {
    const ZGPointArray points = Points({{0, 0}, {3, 3}, {6, 0}});
    // Tensions this low, negative or NaN give straight lines, element for element the same as
    // AddLines. NaN needs its own case because a plain "less than" check would let it through.
    for (double tension : {0.05, 0.0, -1.0, kNaN}) {
        ZGPath spline, lines;
        spline.AddSplineCurves(points, tension, true);
        lines.AddLines(points, true);
        EXPECT_EQ(spline.NativePath().Elements(), lines.NativePath().Elements()) << tension;
    }

    ZGPath open;
    open.AddSplineCurves(points, 1.0, false);
    // ASSERT stops the test here, since the checks below index into these elements.
    ASSERT_EQ(Types(open),
              (std::vector<Type>{Type::kMoveTo, Type::kCubicCurveTo, Type::kCubicCurveTo}));
    // Stored relative to the origin (0, 0).
    EXPECT_EQ(Element(open, 1).points[0], (ZGNativePoint{1, 1}));
    // An inner point's tangent is a third of the step between its neighbours: (P2 − P0)/3 = {2,
    // 0}, so the controls around {3, 3} are {1, 3} and {5, 3}. An end point has one neighbour and
    // uses a third of that step, giving {1, 1} after the start and {5, 1} before the end.
    EXPECT_EQ(Element(open, 1).points[1], (ZGNativePoint{1, 3}));
    EXPECT_EQ(Element(open, 2).points[0], (ZGNativePoint{5, 3}));
    EXPECT_EQ(Element(open, 2).points[1], (ZGNativePoint{5, 1}));
    EXPECT_EQ(Element(open, 2).points[2], (ZGNativePoint{6, 0}));

    ZGPath closed;
    closed.AddSplineCurves(points, 1.0, true);
    ASSERT_EQ(Types(closed),
              (std::vector<Type>{Type::kMoveTo, Type::kCubicCurveTo, Type::kCubicCurveTo,
                                 Type::kCubicCurveTo, Type::kCloseSubpath}));
    // With wrapping, point 0's neighbours are points 2 and 1: C0 = P0 + (P1 − P2)/3.
    EXPECT_EQ(Element(closed, 1).points[0], (ZGNativePoint{-1, 1}));
    // The extra curve already returns to point 0, so the close after it adds no visible line.
    EXPECT_EQ(Element(closed, 3).points[2], (ZGNativePoint{0, 0}));
    // The closing curve leaves point 2 along (P0 − P1)/3 and enters P0 against (P1 − P2)/3.
    EXPECT_EQ(Element(closed, 3).points[0], (ZGNativePoint{5, -1}));
    EXPECT_EQ(Element(closed, 3).points[1], (ZGNativePoint{1, -1}));
}

TEST(Path, RectanglesRunCounterClockwiseFromTheLowerLeft) {
    ZGPath path;
    // The corners are given in reverse order. Normalising turns them into {1, 1, 4, 3}, so the
    // origin is the lower left corner and the offsets span 3 by 2.
    path.AddRect({4, 3, 1, 1}, true);
    EXPECT_EQ(path.Origin(), (ZGPoint{1, 1}));
    const ZGNativePoint expected[] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Element(path, i).points[0], expected[i]);
    EXPECT_EQ(Element(path, 4).type, Type::kCloseSubpath);

    ZGPath unnormalised;
    // Without normalising, the outline starts at the first corner as given and runs along x first:
    // 1 − 4 = −3.
    unnormalised.AddRect({4, 3, 1, 1}, false);
    EXPECT_EQ(unnormalised.Origin(), (ZGPoint{4, 3}));
    EXPECT_EQ(Element(unnormalised, 1).points[0], (ZGNativePoint{-3, 0}));

    ZGPath several;
    several.AddRects(ZGRectArray{{5, 5, 2, 2}, {0, 0, 1, 1}}, true);
    EXPECT_EQ(several.Origin(), (ZGPoint{2, 2}));
    // Each rectangle takes five elements: a move, three lines and a close. The second one leaves
    // the origin at the first one's corner.
    EXPECT_EQ(several.NativePath().Elements().size(), 10u);
    several.AddRects(ZGRectArray(), true);
    EXPECT_EQ(several.NativePath().Elements().size(), 10u);
}

TEST(Path, RoundedRectanglesRoundTheirCorners) {
    ZGPath square;
    // A factor this small counts as no rounding, so no tiny arcs are made.
    square.AddRoundedRect({0, 0, 10, 4}, 0.02, false);
    ZGPath plain;
    plain.AddRect({0, 0, 10, 4}, false);
    EXPECT_EQ(square.NativePath().Elements(), plain.NativePath().Elements());

    // Factor 5 is clamped to 1: radius min(10, 4) × 0.5 = 2.
    ZGPath round;
    round.AddRoundedRect({0, 0, 10, 4}, 5, false);
    EXPECT_EQ(round.Origin(), (ZGPoint{0, 0}));
    // The origin is the rectangle's corner, yet the outline starts on the right side. With radius
    // 2 and height 4 that side has no straight part, and its two corner arcs meet at {10, 2}.
    EXPECT_EQ(Element(round, 0).points[0], (ZGNativePoint{10, 2}));
    EXPECT_EQ(round.NativePath().Elements().back().type, Type::kCloseSubpath);
    struct Probe {
        ZGPoint p;
        bool on;
    };
    // The lower left arc has centre {2, 2} and radius 2. Along the diagonal it lies 2/√2 = √2 from
    // the centre on each axis, which leaves about 0.586 from each side.
    const double inset = 2 - std::sqrt(2.0);  // where the corner arc crosses the diagonal
    // The points that must miss include {1, 0}, which lies on the plain rectangle's edge but about
    // 0.236 outside the arc, so square corners would be noticed.
    const Probe probes[] = {
        {{2, 0}, true},
        {{8, 0}, true},
        {{5, 4}, true},
        {{0, 2}, true},
        {{10, 2}, true},
        {{inset, inset}, true},
        {{10 - inset, 4 - inset}, true},
        {{0, 0}, false},
        {{1, 0}, false},
        {{10, 4}, false},
    };
    for (const Probe& probe : probes) {
        EXPECT_EQ(round.IsPointOnPath(probe.p, 1e-3, nullptr), probe.on)
            << probe.p.x << ", " << probe.p.y;
    }
    ExpectNear(round.GetFlattenedBoundingBox(), {0, 0, 10, 4}, kTolerance, "rounded");
    EXPECT_TRUE(round.IsPointInPath({5, 2}, kZGBrushFillModeEvenOdd));
    // {0.1, 0.1} is inside the rectangle but about 2.69 from the arc's centre, beyond the radius
    // of 2.
    EXPECT_FALSE(round.IsPointInPath({0.1, 0.1}, kZGBrushFillModeEvenOdd));
}

TEST(Path, DegenerateRoundedRectanglesArePlainAndFinite) {
    struct Case {
        const char* name;
        ZGRect r;
        double factor;
    };
    // A side of zero length makes the radius zero, where dividing by it would give NaN. A NaN
    // factor can also slip through clamping, so it must end up as no rounding.
    const Case cases[] = {
        {"zero width", {3, 0, 3, 4}, 0.5},      {"zero height", {0, 2, 10, 2}, 1.0},
        {"no extent", {1, 1, 1, 1}, 0.5},       {"NaN factor", {0, 0, 10, 4}, kNaN},
        {"negative factor", {0, 0, 10, 4}, -3},
    };
    for (const Case& c : cases) {
        ZGPath rounded, plain;
        rounded.AddRoundedRect(c.r, c.factor, false);
        plain.AddRect(c.r, false);
        EXPECT_TRUE(IsFinite(rounded)) << c.name;
        EXPECT_EQ(rounded.NativePath().Elements(), plain.NativePath().Elements()) << c.name;
    }
    // An unnormalised rectangle is rounded like its normalised twin.
    ZGPath flipped;
    flipped.AddRoundedRect({10, 4, 0, 0}, 1.0, false);
    // The radius is again 2, so the bottom edge starts at {2, 0}, while the bare corner {0, 0} is
    // about 0.83 away from the arc.
    EXPECT_TRUE(flipped.IsPointOnPath({2, 0}, 1e-9, nullptr));
    EXPECT_FALSE(flipped.IsPointOnPath({0, 0}, 0.1, nullptr));
    ExpectNear(flipped.GetFlattenedBoundingBox(), {0, 0, 10, 4}, kTolerance, "flipped");
}

TEST(Path, EllipticalArcStartsAtItsAnchor) {
    ZGPath path;
    path.AddArc(ZGPoint{0, 0}, ZGSize{2, 1}, 0, kPi);
    EXPECT_EQ(path.Origin(), (ZGPoint{2, 0}));
    EXPECT_EQ(Element(path, 0).points[0], (ZGNativePoint{0, 0}));
    // The start point must match with no tolerance at all. The points after it get 1e-12 because
    // sines and cosines round.
    EXPECT_TRUE(path.IsPointOnPath({2, 0}, 0, nullptr));
    EXPECT_TRUE(path.IsPointOnPath({0, 1}, 1e-12, nullptr));
    EXPECT_TRUE(path.IsPointOnPath({-2, 0}, 1e-12, nullptr));
    // Going from 0 to π passes through {0, 1}, so the lower half must stay empty; a reversed sweep
    // would fail here.
    EXPECT_FALSE(path.IsPointOnPath({0, -1}, 0.1, nullptr));
    ExpectNear(path.GetFlattenedBoundingBox(), {-2, 0, 2, 1}, kTolerance, "half ellipse");

    // The circular and rectangle forms are the same arc.
    ZGPath circle, fromRect, expected;
    circle.AddArc(ZGPoint{1, 1}, 3.0, 0.5, 2.0);
    // The rectangle has centre {1, 1} and half sides of 3, the same circle as the other two. The
    // comparison has no tolerance, so the forms have to agree exactly.
    fromRect.AddArc(ZGRect{-2, -2, 4, 4}, 0.5, 2.0);
    expected.AddArc(ZGPoint{1, 1}, ZGSize{3, 3}, 0.5, 2.0);
    EXPECT_EQ(circle.NativePath().Elements(), expected.NativePath().Elements());
    EXPECT_EQ(fromRect.NativePath().Elements(), expected.NativePath().Elements());
    EXPECT_EQ(fromRect.Origin(), expected.Origin());
}

TEST(Path, ZeroRadiusArcsAndEllipsesStayFinite) {
    ZGPath arc;
    // With no horizontal radius the arc runs straight up from {5, 5} to {5, 7} and back down, so
    // its box has no width.
    arc.AddArc(ZGPoint{5, 5}, ZGSize{0, 2}, 0, kPi);
    EXPECT_TRUE(IsFinite(arc));
    ExpectNear(arc.GetBoundingBox(), {5, 5, 5, 7}, kTolerance, "flat arc");
    EXPECT_TRUE(arc.IsPointOnPath({5, 6.5}, 1e-12, nullptr));

    ZGPath ellipse;
    ellipse.AddEllipseInRect({0, 3, 10, 3}, false);
    EXPECT_TRUE(IsFinite(ellipse));
    ExpectNear(ellipse.GetBoundingBox(), {0, 3, 10, 3}, kTolerance, "flat ellipse");

    ZGPath point;
    point.AddArc(ZGPoint{1, 2}, 0.0, 0, k2Pi);
    EXPECT_TRUE(IsFinite(point));
    EXPECT_EQ(point.GetBoundingBox(), (ZGRect{1, 2, 1, 2}));

    ZGPath nonFinite;
    // An angle or radius that isn't finite rejects the whole arc before the origin is set, so a
    // later shape can still choose its own.
    nonFinite.AddArc(ZGPoint{1, 2}, 1.0, 0, kNaN);
    nonFinite.AddArc(ZGPoint{1, 2}, std::numeric_limits<double>::infinity(), 0, 1);
    EXPECT_TRUE(nonFinite.IsEmpty());
    EXPECT_FALSE(nonFinite.HasOrigin());
}

TEST(Path, EllipseInRectIsFourQuarterArcs) {
    ZGPath path;
    path.AddEllipseInRect({0, 0, 8, 4}, true);
    EXPECT_EQ(Types(path),
              (std::vector<Type>{Type::kMoveTo, Type::kCubicCurveTo, Type::kCubicCurveTo,
                                 Type::kCubicCurveTo, Type::kCubicCurveTo, Type::kCloseSubpath}));
    EXPECT_EQ(path.Origin(), (ZGPoint{0, 0}));
    ExpectNear(path.GetFlattenedBoundingBox(), {0, 0, 8, 4}, kTolerance, "ellipse");
    EXPECT_TRUE(path.IsPointInPath({4, 2}, kZGBrushFillModeEvenOdd));
    // Measured in radii from the centre {4, 2}, the squares add up to about 0.86 + 0.72, more than
    // 1, so the point is outside.
    EXPECT_FALSE(path.IsPointInPath({0.3, 0.3}, kZGBrushFillModeEvenOdd));
    // One radian falls between the ends of the quarter arcs, so the tolerance leaves room for
    // curves and chords that only approximate the ellipse.
    EXPECT_TRUE(path.IsPointOnPath({4 + 4 * std::cos(1.0), 2 + 2 * std::sin(1.0)}, 0.01, nullptr));
}

TEST(Path, TangentArcFromTheCurrentPoint) {
    ZGPath path;
    path.StartSubPath({0, 0});
    // The arc touches the two sides of the corner at {8, 0} and {10, 2}, and a line leads up to it
    // from the current point. The corner itself stays about 0.83 away from the arc.
    path.AddArc(ZGPoint{10, 0}, ZGPoint{10, 10}, 2.0);
    path.AddLine({10, 10});
    EXPECT_TRUE(path.IsPointOnPath({5, 0}, 1e-9, nullptr));
    EXPECT_TRUE(path.IsPointOnPath({10, 5}, 1e-9, nullptr));
    EXPECT_FALSE(path.IsPointOnPath({10, 0}, 0.5, nullptr));
    // Collinear points or no radius give the straight line to the corner.
    ZGPath straight;
    straight.StartSubPath({0, 0});
    straight.AddArc(ZGPoint{5, 0}, ZGPoint{9, 0}, 1.0);
    straight.AddArc(ZGPoint{9, 4}, ZGPoint{0, 4}, 0.0);
    EXPECT_EQ(Types(straight), (std::vector<Type>{Type::kMoveTo, Type::kLineTo, Type::kLineTo}));
    // The path stops at the corner {9, 4}; the second tangent point {0, 4} only gives a direction
    // and isn't reached.
    EXPECT_TRUE(straight.IsPointOnPath({9, 4}, 0, nullptr));
}

TEST(Path, NestedSquaresDifferByFillRule) {
    ZGPath path;
    // Both squares run the same way round. At {5, 5} the winding count is therefore 2, which is
    // inside by winding, but two crossings are even, which is outside by the even-odd rule.
    path.AddRect({0, 0, 10, 10}, false);
    path.AddRect({3, 3, 7, 7}, false);
    EXPECT_FALSE(path.IsPointInPath({5, 5}, kZGBrushFillModeEvenOdd));
    EXPECT_TRUE(path.IsPointInPath({5, 5}, kZGBrushFillModeWinding));
    // Any mode other than 0 counts windings.
    EXPECT_TRUE(path.IsPointInPath({5, 5}, 7));
    EXPECT_TRUE(path.IsPointInPath({1, 1}, kZGBrushFillModeEvenOdd));
    EXPECT_FALSE(path.IsPointInPath({11, 5}, kZGBrushFillModeWinding));
    // Containment is measured in absolute coordinates though the points are stored relative.
    path.ApplyTransform(ZGAffineTransformMakeTranslation(100, 0));
    EXPECT_TRUE(path.IsPointInPath({105, 5}, kZGBrushFillModeWinding));
    EXPECT_FALSE(path.IsPointInPath({5, 5}, kZGBrushFillModeWinding));
}

TEST(Path, AddPathKeepsAbsolutePositions) {
    ZGPath other;
    other.AddSegment({100, 0}, {110, 5});
    ZGPath empty;
    // An empty path takes over the other's origin, so the stored offsets can stay identical.
    empty.AddPath(other);
    EXPECT_EQ(empty.Origin(), (ZGPoint{100, 0}));
    EXPECT_EQ(empty.NativePath().Elements(), other.NativePath().Elements());

    ZGPath path;
    path.AddSegment({0, 0}, {1, 1});
    path.AddPath(other);
    EXPECT_EQ(path.Origin(), (ZGPoint{0, 0}));
    // The receiving path keeps its own origin {0, 0}, so the appended offsets are rebased and the
    // end {10, 5} becomes {110, 5}.
    EXPECT_EQ(Element(path, 3).points[0], (ZGNativePoint{110, 5}));
    path.AddPath(ZGPath());
    EXPECT_EQ(path.NativePath().Elements().size(), 4u);

    // Under a transform every absolute point q of other lands at t(q).
    const ZGAffineTransform t{0, 1, -1, 0, 3, 4};  // a quarter turn, then a move
    ZGPath turned;
    turned.AddPath(other, t);
    const ZGPoint origin = ZGAffineTransformApply(t, {100, 0});
    EXPECT_EQ(turned.Origin(), origin);
    // A turn can change which end is lower or further left, so the expected box is built from both
    // points and not from the order in which they were added.
    EXPECT_EQ(turned.GetBoundingBox(),
              ZGGeometry::GetBoundingBox(Points({origin, ZGAffineTransformApply(t, {110, 5})})));
    ZGPath placed;
    placed.StartSubPath({-50, -50});
    placed.AddPath(other, t);
    const ZGPoint q = ZGAffineTransformApply(t, {110, 5});
    // The lone move is replaced by the appended one.
    ASSERT_EQ(Types(placed), (std::vector<Type>{Type::kMoveTo, Type::kLineTo}));
    // The replaced move still leaves its origin {-50, -50} in force, so storing q means adding 50
    // to each coordinate.
    EXPECT_EQ(Element(placed, 1).points[0], (ZGNativePoint{q.x + 50, q.y + 50}));
}

TEST(Path, ControlBoxOfAFarOutCubicExceedsItsCurveBox) {
    ZGPath path;
    path.StartSubPath({0, 0});
    path.AddCubicBezier({0, 100}, {10, 100}, {10, 0});
    EXPECT_EQ(path.GetBoundingBox(), (ZGRect{0, 0, 10, 100}));
    // At t = 0.5 each upper control point weighs 3/8, so the curve peaks at 2 × 3/8 × 100 = 75,
    // while the control box reaches 100.
    ExpectNear(path.GetFlattenedBoundingBox(), {0, 0, 10, 75}, kTolerance, "curve box");
    EXPECT_EQ(path.Precompute(), path.GetBoundingBox());

    ZGPath quad;
    quad.StartSubPath({5, 5});
    quad.AddQuadBezier({6, 9}, {7, 5});
    quad.CloseSubPath();
    EXPECT_EQ(quad.GetBoundingBox(), (ZGRect{5, 5, 7, 9}));
    // The middle of the quadratic is at 5/4 + 9/2 + 5/4 = 7. The closing line runs along y = 5 and
    // doesn't widen the box.
    ExpectNear(quad.GetFlattenedBoundingBox(), {5, 5, 7, 7}, kTolerance, "quad box");
}

TEST(Path, BoxesFollowEveryChange) {
    ZGPath path;
    path.AddSegment({0, 0}, {1, 1});
    // Both boxes are asked for before the first change, so a result kept from here would show up
    // as stale below.
    EXPECT_EQ(path.GetBoundingBox(), (ZGRect{0, 0, 1, 1}));
    EXPECT_EQ(path.GetFlattenedBoundingBox(), (ZGRect{0, 0, 1, 1}));
    // The changes run in this order on one path and build on each other. One of them appends the
    // path to itself, where reading and growing the same list must not interfere.
    const std::function<void(ZGPath&)> changes[] = {
        [](ZGPath& p) {
            p.AddLine({2, 3});
        },
        [](ZGPath& p) {
            p.StartSubPath({-1, 0});
        },
        [](ZGPath& p) {
            p.AddRect({0, 0, 4, 4}, false);
        },
        [](ZGPath& p) { p.ApplyTransform(ZGAffineTransformMakeScale(2, 2)); },
        [](ZGPath& p) {
            // Writes straight to the native elements, past the path's own methods. The point is an
            // offset from the origin, which is still {0, 0} here.
            p.NativePathToModify()->LineTo({-10, -10});
        },
        [](ZGPath& p) {
            p.AddArc(ZGPoint{20, 20}, 1.0, 0, 1);
        },
        [](ZGPath& p) { p.AddPath(p, ZGAffineTransformMakeTranslation(0, 50)); },
        [](ZGPath& p) {
            // This path is gone when the function returns, so the receiver must hold its own copy
            // of the points.
            ZGPath other;
            other.AddSegment({70, 70}, {80, 90});
            p.AddPath(other);
        },
        [](ZGPath& p) {
            p.AddCubicBezier({-30, 0}, {0, 200}, {1, 1});
        },
    };
    for (const auto& change : changes) {
        change(path);
        // Built from the same elements and origin but never asked for a box before, so its answers
        // are computed anew and serve as the reference.
        ZGPath fresh(&path.NativePath(), path.Origin());
        EXPECT_EQ(path.GetBoundingBox(), fresh.GetBoundingBox());
        EXPECT_EQ(path.GetFlattenedBoundingBox(), fresh.GetFlattenedBoundingBox());
    }
}

TEST(Path, HitToleranceIsMeasuredAfterTheTransform) {
    ZGPath path;
    path.AddSegment({0, 0}, {10, 0});
    struct Case {
        ZGPoint p;
        double tolerance;
        bool on;
    };
    // {12, 0} is 2 beyond the end of the segment, and that distance counts from the end point, not
    // from the line extended. A NaN tolerance finds nothing, while a negative one still finds a
    // point exactly on the line.
    const Case cases[] = {
        {{5, 0}, 0.0, true},     {{5, 0.5}, 0.4, false}, {{5, 0.5}, 0.6, true},
        {{5, -0.5}, 0.6, true},  {{12, 0}, 1.9, false},  {{12, 0}, 2.1, true},
        {{5, 0.5}, kNaN, false}, {{5, 0}, -1.0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path.IsPointOnPath(c.p, c.tolerance, nullptr), c.on)
            << c.p.x << ", " << c.p.y << " within " << c.tolerance;
    }
    // Scaled by 10, 0.5 units are 5 pixels away.
    const ZGAffineTransform toPixels = ZGAffineTransformMakeScale(10, 10);
    // The point is passed untransformed and goes through the same scale as the path; only the
    // tolerance is already in target units.
    EXPECT_FALSE(path.IsPointOnPath({5, 0.5}, 4.0, &toPixels));
    EXPECT_TRUE(path.IsPointOnPath({5, 0.5}, 6.0, &toPixels));
}

TEST(Path, ClosedAndOpenOutlinesHitTestAsDrawn) {
    const ZGPointArray triangle = Points({{0, 0}, {10, 0}, {0, 10}});
    ZGPath closed, open;
    closed.AddLines(triangle, true);
    open.AddLines(triangle, false);
    // The side along x = 0 exists only through the close, so this point tells the two outlines
    // apart, while {5, 5} lies on a side both have.
    EXPECT_TRUE(closed.IsPointOnPath({0, 5}, 0.1, nullptr));
    EXPECT_FALSE(open.IsPointOnPath({0, 5}, 0.1, nullptr));
    EXPECT_TRUE(open.IsPointOnPath({5, 5}, 0.1, nullptr));
    // Inside the filled shape but far from its outline.
    EXPECT_FALSE(closed.IsPointOnPath({2, 2}, 0.5, nullptr));
    EXPECT_TRUE(closed.IsPointInPath({2, 2}, kZGBrushFillModeEvenOdd));

    // Curves count by their chords: a point on a quadratic is found.
    ZGPath dome;
    dome.StartSubPath({0, 0});
    dome.AddQuadBezier({5, 10}, {10, 0});
    const ZGPoint top = ZGBezierQuadGetPoint({0, 0}, {5, 10}, {10, 0}, 0.5);
    // The top is {5, 5}. Such a tight tolerance needs a chord to end exactly at t = 0.5, because a
    // chord across the top would pass below it.
    EXPECT_TRUE(dome.IsPointOnPath(top, 1e-9, nullptr));
    EXPECT_FALSE(dome.IsPointOnPath({5, 10}, 1.0, nullptr));
}

TEST(Path, FittingIntoBounds) {
    ZGPath path;
    path.AddRect({0, 0, 4, 2}, false);
    // Width 4 to 20 and height 2 to 10 both scale by 5, after which the lower left corner moves to
    // {10, 10}.
    path.PutInBounds({10, 10, 30, 20}, false);
    ExpectNear(path.GetBoundingBox(), {10, 10, 30, 20}, kTolerance, "stretched");

    // Keeping the aspect: the 2:1 box is centred in a square.
    ZGPath kept;
    kept.AddRect({0, 0, 4, 2}, false);
    // The smaller of 10/4 and 10/2 applies to both axes. The height becomes 5, and the 5 left over
    // is split into 2.5 below and above.
    kept.PutInBounds({0, 0, 10, 10}, true);
    ExpectNear(kept.GetBoundingBox(), {0, 2.5, 10, 7.5}, kTolerance, "kept aspect, wide");
    ZGPath tall;
    tall.AddRect({0, 0, 1, 4}, false);
    // Here the height sets the limit: 10/4 = 2.5 makes the width 2.5 and leaves 3.75 on each side.
    tall.PutInBounds({0, 0, 10, 10}, true);
    ExpectNear(tall.GetBoundingBox(), {3.75, 0, 6.25, 10}, kTolerance, "kept aspect, tall");

    // A flat path has no box to fit and is left as it was.
    ZGPath flat;
    flat.AddSegment({0, 1}, {4, 1});
    // A height of zero would make the vertical scale a division by zero, so both modes must return
    // before scaling.
    flat.PutInBounds({0, 0, 10, 10}, true);
    EXPECT_EQ(flat.GetBoundingBox(), (ZGRect{0, 1, 4, 1}));
    flat.PutInBounds({0, 0, 10, 10}, false);
    EXPECT_EQ(flat.GetBoundingBox(), (ZGRect{0, 1, 4, 1}));
}

TEST(Path, CopiesAssignmentAndClear) {
    ZGPath path;
    path.AddSegment({1, 2}, {3, 4});
    path.SetName(ZKString("outline"));
    (void)path.GetBoundingBox();

    ZGPath copy(path);
    ZGPath assigned;
    // The target starts with a shape of its own, so the assignment has to replace its elements,
    // origin and box, not add to them.
    assigned.AddRect({0, 0, 9, 9}, false);
    assigned = path;
    for (const ZGPath* p : {&copy, &assigned}) {
        EXPECT_EQ(p->NativePath().Elements(), path.NativePath().Elements());
        EXPECT_EQ(p->Origin(), path.Origin());
        EXPECT_EQ(p->Name(), path.Name());
        EXPECT_EQ(p->GetBoundingBox(), path.GetBoundingBox());
    }
    // Copies are independent.
    copy.AddLine({50, 50});
    EXPECT_EQ(path.NativePath().Elements().size(), 2u);

    // Assigning a path to itself must not clear the contents before they are copied; the name
    // would be lost first.
    assigned.Assign(assigned);
    EXPECT_EQ(assigned.Name(), ZKString("outline"));

    ZGNativePath native;
    native.MoveTo({1, 1});
    native.LineTo({2, 3});
    // The native points are taken as offsets and not rebased, so {1, 1} and {2, 3} land at {11,
    // 11} and {12, 13}.
    const ZGPath adopted(&native, {10, 10});
    EXPECT_TRUE(adopted.HasOrigin());
    EXPECT_EQ(adopted.GetBoundingBox(), (ZGRect{11, 11, 12, 13}));

    // Clearing resets the name and the origin as well as the elements, and the box asked for
    // earlier must not survive.
    path.Clear();
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_FALSE(path.HasOrigin());
    EXPECT_EQ(path.Origin(), kZGNullPoint);
    EXPECT_TRUE(path.Name().IsEmpty());
    EXPECT_EQ(path.GetBoundingBox(), kZGNullRect);
}

}  // namespace
