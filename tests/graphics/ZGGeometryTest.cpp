/*
 * Pins down the results of the geometry helpers: rounding to pixels, angles, distances, hit tests,
 * resampling, transforms, bounding boxes, polygons and placements. Most tests hold a table of
 * cases in a local struct and run one loop over it, streaming part of the input into the failure
 * message so that the failing row can be told. Calls with empty, null or degenerate input sit
 * either in the table or after the loop. The tests share only constants and two squares that are
 * never changed, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "GeometryPrinters.h"
#include "graphics/geometry/ZGGeometry.h"
#include "kernel/system/ZKLimits.h"
#include "kernel/system/ZKPlatformDefs.h"

namespace {

// An absolute bound, which suits the small coordinates used here. Results that can be reached
// without rounding error are compared with EXPECT_EQ instead.
constexpr double kTolerance = 1e-12;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Taking a std::vector lets a test write the points as a nested brace list, and lets the case
// tables below keep plain vectors and convert them only at the call.
ZGPointArray Points(std::vector<ZGPoint> points) {
    return ZGPointArray(points.begin(), points.end());
}

// The same outline twice, once with its last edge implied and once with the first point repeated
// at the end. Polygon tests must give the same answers for both.
const ZGPointArray kSquare = Points({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
const ZGPointArray kClosedSquare = Points({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});

// Halves go up, towards positive infinity, and not away from zero: 2.5 gives 3 but -2.5 gives -2.
// Anything outside the 32-bit range, infinities included, stops at the nearest limit, and NaN
// gives 0.
TEST(Geometry, PixelRoundingSaturatesAndMapsNaNToZero) {
    struct Case {
        double v;
        int32_t pixel;
    };
    // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
    // The rows with 2147483646.6 and -2147483648.4 land right at the limits, where adding a half
    // in 32-bit arithmetic would overflow.
    const Case cases[] = {
        {2.5, 3},
        {-2.5, -2},
        {2.4999, 2},
        {-0.7, -1},
        {2147483646.6, 2147483647},
        {1e300, 2147483647},
        {kInfinity, 2147483647},
        {-2147483648.4, -2147483647 - 1},
        {-1e300, -2147483647 - 1},
        {-kInfinity, -2147483647 - 1},
        {kNaN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ZGRoundToPixel(c.v), c.pixel) << c.v;
}

// The ends of the range are not symmetric: 0 stays 0, while a full negative turn gives k2Pi and
// not 0. Several turns are taken off in one call, so 3 * k2Pi + 0.5 comes back as 0.5.
TEST(Geometry, AnglesNormaliseIntoOneTurn) {
    struct Case {
        double angle;
        double normalised;
    };
    const Case cases[] = {
        {0.0, 0.0},
        {1.0, 1.0},
        {k2Pi + 1.0, 1.0},
        {-1.0, k2Pi - 1.0},
        {-k2Pi, k2Pi},
        {3 * k2Pi + 0.5, 0.5},
        {-3 * k2Pi - 0.5, k2Pi - 0.5},
    };
    for (const Case& c : cases) {
        // Wider than kTolerance, since taking whole turns off a larger angle leaves more rounding
        // error in the small remainder.
        EXPECT_NEAR(ZGNormalizeAngle(c.angle), c.normalised, 1e-9) << c.angle;
    }
}

TEST(Geometry, DistanceToSegmentMeasuresToTheNearestPartOfIt) {
    struct Case {
        ZGPoint p, a, b;
        double distance2;
    };
    // Beyond an end the distance is that to the end point: (-3, 4) to (0, 0) gives 9 + 16 = 25.
    // For the slanted segment, (1, 0) projects onto (0.5, 0.5), which gives 0.25 + 0.25 = 0.5.
    const Case cases[] = {
        {{1, 1}, {0, 0}, {2, 0}, 1.0},    // above the middle
        {{-3, 4}, {0, 0}, {2, 0}, 25.0},  // beyond a
        {{5, -4}, {0, 0}, {2, 0}, 25.0},  // beyond b
        {{0, 0}, {0, 0}, {2, 0}, 0.0},    // on an end
        {{1, 0}, {0, 0}, {2, 2}, 0.5},    // slanted segment
        {{4, 5}, {1, 1}, {1, 1}, 25.0},   // a segment of length zero is its point
        {{1, 1}, {1, 1}, {1, 1}, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ZGGeometry::GetDistanceToSegment2(c.p, c.a, c.b), c.distance2, kTolerance)
            << c.p.x << "," << c.p.y;
        // The plain distance has to agree with the root of the squared one in every row, the zero
        // distances included.
        EXPECT_NEAR(ZGGeometry::GetDistanceToSegment(c.p, c.a, c.b), std::sqrt(c.distance2),
                    kTolerance);
    }
}

TEST(Geometry, SegmentsMeetOnlyWhenTheyCross) {
    struct Case {
        ZGPoint a, b, c, d;
        bool meet;
        ZGPoint at;
    };
    // Touching ends count as meeting, but collinear segments do not, even where they overlap,
    // because they have no single common point. In the fourth row the lines y = x and x + y = 2
    // cross at (1, 1), while the second segment already stops at x = 0.9.
    const Case cases[] = {
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {0, 0}},      // collinear and overlapping
        {{0, 0}, {1, 1}, {1, 1}, {2, 0}, true, {1, 1}},       // touching ends
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},       // crossing
        {{0, 0}, {1, 1}, {0, 2}, {0.9, 1.1}, false, {0, 0}},  // lines cross beyond c–d
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {0, 0}},      // parallel
        {{0, 0}, {4, 0}, {1, -1}, {1, 3}, true, {1, 0}},
    };
    for (const Case& c : cases) {
        // Starts at a point that no row expects, so the checks below also prove that a miss writes
        // (0, 0) instead of leaving the output alone.
        ZGPoint at{-7, -7};
        EXPECT_EQ(ZGGeometry::GetIntersectionOfSegments(c.a, c.b, c.c, c.d, &at), c.meet)
            << c.c.x << "," << c.c.y;
        EXPECT_NEAR(at.x, c.at.x, kTolerance);
        EXPECT_NEAR(at.y, c.at.y, kTolerance);
    }
}

TEST(Geometry, PointsInsidePolygonsFollowTheCrossingRule) {
    // The slanted edge is x + y = 4, so (0.1, 3.8) with a sum of 3.9 lies just inside and (3, 3)
    // outside. A test against the bounding box alone would accept both.
    const ZGPointArray triangle = Points({{0, 0}, {4, 0}, {0, 4}});
    struct Case {
        const ZGPointArray* polygon;
        ZGPoint p;
        bool inside;
    };
    const Case cases[] = {
        {&kSquare, {1, 1}, true},       {&kSquare, {3, 1}, false},
        {&kClosedSquare, {1, 1}, true}, {&kClosedSquare, {3, 1}, false},
        {&kSquare, {1, -0.5}, false},   {&kSquare, {1, 2.5}, false},
        {&kSquare, {-1, 1}, false},     {&triangle, {1, 1}, true},
        {&triangle, {3, 3}, false},     {&triangle, {0.1, 3.8}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZGGeometry::IsPointInsidePolygon(*c.polygon, c.p), c.inside)
            << c.p.x << "," << c.p.y << " in " << c.polygon->size() << " points";
    }
    // The point (1, 1) lies right on the line between these two points, yet fewer than three
    // points enclose nothing. A null array gives false even with a count of 4.
    const ZGPointArray twoPoints = Points({{0, 0}, {2, 2}});
    EXPECT_FALSE(ZGGeometry::IsPointInsidePolygon(twoPoints, {1, 1}));
    EXPECT_FALSE(ZGGeometry::IsPointInsidePolygon(nullptr, 4, {1, 1}));
}

// The result says whether any point was removed, and the kept points come back in their own
// coordinates even when a transform is used for measuring. The first point stays, and the last one
// stays however close it is to the point kept before it.
TEST(Geometry, ResamplingKeepsPointsThatMoveAStepAndAlwaysTheLast) {
    const ZGAffineTransform tenTimes = ZGAffineTransformMakeScale(10.0, 10.0);
    struct Case {
        std::vector<ZGPoint> input;
        double step;
        const ZGAffineTransform* t;
        bool removed;
        std::vector<ZGPoint> output;
    };
    // An offset equal to the step is enough to keep a point, as the third row shows with points
    // exactly 1 apart. In the last row 0.5 is dropped, 1.0 is kept at an offset of 1 from 0, 1.1
    // is dropped at 0.1 from 1.0, and 3 is kept.
    const Case cases[] = {
        {{{0, 0}, {0.1, 0}, {5, 0}}, 1.0, nullptr, true, {{0, 0}, {5, 0}}},
        {{{0, 0}, {0.1, 0}, {0.2, 0}}, 1.0, nullptr, true, {{0, 0}, {0.2, 0}}},
        {{{0, 0}, {1, 0}, {2, 0}}, 1.0, nullptr, false, {{0, 0}, {1, 0}, {2, 0}}},
        {{{0, 0}, {0.1, 0}}, 1.0, nullptr, false, {{0, 0}, {0.1, 0}}},
        // Through the transform, 0.1 becomes 1 and every point moves far enough.
        {{{0, 0}, {0.1, 0}, {0.2, 0.2}}, 1.0, &tenTimes, false, {{0, 0}, {0.1, 0}, {0.2, 0.2}}},
        // Offsets are measured from the last kept point, not from the previous input point.
        {{{0, 0}, {0.5, 0}, {1.0, 0}, {1.1, 0}, {3, 0}},
         1.0,
         nullptr,
         true,
         {{0, 0}, {1.0, 0}, {3, 0}}},
    };
    for (const Case& c : cases) {
        ZGPointArray points = Points(c.input);
        EXPECT_EQ(ZGGeometry::ResamplePoints(&points, c.step, c.t), c.removed) << c.input.size();
        EXPECT_EQ(points, Points(c.output)) << c.input.size();
    }
    // The pointer form leaves the count alone when nothing was removed.
    ZGPoint raw[] = {{0, 0}, {1, 0}, {2, 0}};
    uint32_t count = 3;
    EXPECT_FALSE(ZGGeometry::ResamplePoints(raw, &count, 1.0));
    EXPECT_EQ(count, 3u);
    // Without a count there is nothing to work on, so the call reports that nothing was removed.
    EXPECT_FALSE(ZGGeometry::ResamplePoints(raw, nullptr, 1.0));
}

// A maximum of 0 means no limit, and any other maximum is inclusive: a point 2 away is found with
// a limit of 2.0 but not with 1.0. With a transform both the points and p are mapped before
// measuring, so (1, 0) doubled becomes (2, 0) and lies 2 from the origin.
TEST(Geometry, NearestPointHonoursTheMaximumDistance) {
    const ZGPointArray points = Points({{0, 0}, {10, 0}, {0, 10}, {10, 0}});
    const ZGAffineTransform doubled = ZGAffineTransformMakeScale(2.0, 2.0);
    struct Case {
        ZGPoint p;
        double maxDistance;
        const ZGAffineTransform* t;
        bool found;
        uint32_t index;
        double distance;
    };
    const Case cases[] = {
        {{9, 0}, 0.0, nullptr, true, 1, 1.0},  // the first of two equal points wins
        {{0, 12}, 0.0, nullptr, true, 2, 2.0},
        {{0, 12}, 1.0, nullptr, false, kZKNotFound, kZKHugeFloat64},
        {{0, 12}, 2.0, nullptr, true, 2, 2.0},
        {{1, 0}, 1.5, &doubled, false, kZKNotFound, kZKHugeFloat64},  // 2 apart once mapped
        {{1, 0}, 2.0, &doubled, true, 0, 2.0},
    };
    for (const Case& c : cases) {
        // Neither 77 nor -1 is a result any row expects, so a search that finds nothing must
        // overwrite both outputs with kZKNotFound and kZKHugeFloat64.
        uint32_t index = 77;
        double distance = -1.0;
        EXPECT_EQ(ZGGeometry::FindNearestPoint(points, c.p, c.maxDistance, c.t, &index, &distance),
                  c.found)
            << c.p.x << "," << c.p.y << " max " << c.maxDistance;
        EXPECT_EQ(index, c.index);
        EXPECT_NEAR(distance, c.distance, kTolerance);
    }
    // An empty array finds nothing even without a limit, and the index is still written when the
    // distance output is left out.
    uint32_t index = 0;
    EXPECT_FALSE(ZGGeometry::FindNearestPoint(ZGPointArray(), {0, 0}, 0.0, nullptr, &index));
    EXPECT_EQ(index, kZKNotFound);
}

// A segment is named by the index of the point it runs to. The closing edge of a closed path runs
// back to the first point and therefore reports 0.
TEST(Geometry, NearestSegmentReportsTheSegmentsEndPoint) {
    const ZGPointArray triangle = Points({{0, 0}, {4, 0}, {0, 4}});
    const ZGPointArray onePointPath = Points({{5, 5}, {5, 5}});
    struct Case {
        const ZGPointArray* points;
        bool closed;
        ZGPoint p;
        double maxDistance;
        bool found;
        uint32_t index;
        double distance;
    };
    // The first two rows differ only in the closing edge. With it, (-1, 2) is 1 away from the line
    // x = 0. Without it, the slanted edge x + y = 4 is nearest, at 3 / √2 = √4.5, ahead of the
    // bottom edge at √5.
    const Case cases[] = {
        {&triangle, true, {-1, 2}, 0.0, true, 0, 1.0},  // beside the closing edge
        {&triangle, false, {-1, 2}, 0.0, true, 2, std::sqrt(4.5)},
        {&triangle, true, {2, -1}, 0.0, true, 1, 1.0},
        {&triangle, true, {3, 3}, 0.0, true, 2, std::sqrt(2.0)},
        {&triangle, true, {2, -3}, 2.0, false, kZKNotFound, kZKHugeFloat64},
        {&onePointPath, false, {5, 8}, 5.0, true, 1, 3.0},  // a path of one point can be hit
    };
    for (const Case& c : cases) {
        uint32_t index = 77;
        double distance = -1.0;
        EXPECT_EQ(ZGGeometry::FindNearestSegment(*c.points, c.closed, c.p, c.maxDistance, nullptr,
                                                 &index, &distance),
                  c.found)
            << c.p.x << "," << c.p.y;
        EXPECT_EQ(index, c.index) << c.p.x << "," << c.p.y;
        EXPECT_NEAR(distance, c.distance, kTolerance) << c.p.x << "," << c.p.y;
    }
    // A single stored point has no segment at all, unlike onePointPath, whose repeated point forms
    // one of length zero.
    EXPECT_FALSE(ZGGeometry::FindNearestSegment(Points({{0, 0}}), false, {0, 0}, 0.0));
}

TEST(Geometry, TransformsMoveEveryPointAndRectangleCorner) {
    ZGPointArray points = Points({{1, 2}, {-3, 4}});
    // The six numbers are a, b, c, d, tx, ty, so x becomes 2x + 1 and y becomes 3y + 1: (1, 2)
    // goes to (3, 7).
    ZGGeometry::ApplyTransformToPoints(&points, {2, 0, 0, 3, 1, 1});
    EXPECT_EQ(points, Points({{3, 7}, {-5, 13}}));

    ZGRectArray rects{{0, 0, 2, 1}};
    // Half a turn takes the corner (2, 1) to (-2, -1). The two stored corners are mapped as they
    // are, so code that needs x0 <= x1 must put them in order itself.
    ZGGeometry::ApplyTransformToRects(&rects, ZGAffineTransformMakeRotation(kPi));
    EXPECT_NEAR(rects[0].x0, 0.0, kTolerance);
    EXPECT_NEAR(rects[0].y0, 0.0, kTolerance);
    EXPECT_NEAR(rects[0].x1, -2.0, kTolerance);
    EXPECT_NEAR(rects[0].y1, -1.0, kTolerance);
    EXPECT_GT(rects[0].x0, rects[0].x1);  // not normalised again
    EXPECT_GT(rects[0].y0, rects[0].y1);
}

// One point gives a box of zero size at that point, which differs from kZGNullRect, the answer for
// no items. The box of several rectangles takes the smallest lower and the largest upper
// coordinates, each possibly from a different item.
TEST(Geometry, BoundingBoxesCoverTheirItems) {
    EXPECT_EQ(ZGGeometry::GetBoundingBox(Points({{1, 5}, {-2, 3}, {4, -1}})),
              (ZGRect{-2, -1, 4, 5}));
    EXPECT_EQ(ZGGeometry::GetBoundingBox(Points({{1, 5}})), (ZGRect{1, 5, 1, 5}));
    EXPECT_EQ(ZGGeometry::GetBoundingBox(ZGPointArray()), kZGNullRect);
    EXPECT_EQ(ZGGeometry::GetBoundingBox(ZGRectArray{{0, 0, 1, 1}, {-1, 0.5, 0.5, 3}}),
              (ZGRect{-1, 0, 1, 3}));
    // The cast picks the rectangle version, since a bare nullptr does not say what it points to.
    // The count of 3 must not lead to a read.
    EXPECT_EQ(ZGGeometry::GetBoundingBox(static_cast<const ZGRect*>(nullptr), 3), kZGNullRect);
}

TEST(Geometry, RectangleCornersRunCounterClockwiseFromBottomLeft) {
    ZGPointArray corners;
    ZGGeometry::GetRectTrapezoid(&corners, {1, 2, 3, 4});
    EXPECT_EQ(corners, Points({{1, 2}, {3, 2}, {3, 4}, {1, 4}}));
    // The array still holds four corners from the call before, and exactly eight are expected, so
    // the output is replaced and not appended to. An empty list of rectangles likewise leaves it
    // empty.
    ZGGeometry::GetRectTrapezoids(&corners, ZGRectArray{{0, 0, 1, 1}, {5, 6, 7, 8}});
    EXPECT_EQ(corners, Points({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {5, 6}, {7, 6}, {7, 8}, {5, 8}}));
    ZGGeometry::GetRectTrapezoids(&corners, ZGRectArray());
    EXPECT_TRUE(corners.empty());
}

TEST(Geometry, RegularPolygonsStartAtTheStartAngle) {
    ZGPointArray square;
    ZGGeometry::GenerateRegularPolygon(&square, 4, {0, 0}, 1.0, 0.0);
    const ZGPoint expected[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    ASSERT_EQ(square.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(square[i].x, expected[i].x, kTolerance) << i;
        EXPECT_NEAR(square[i].y, expected[i].y, kTolerance) << i;
    }
    ZGPointArray triangle;
    // Corners run counter-clockwise from the start angle. Here the first is at 90°, (10, 20 + 2),
    // and the next at 210°, where the offsets are 2 · cos = -√3 and 2 · sin = -1.
    ZGGeometry::GenerateRegularPolygon(&triangle, 3, {10, 20}, 2.0, kPi / 2);
    ASSERT_EQ(triangle.size(), 3u);
    EXPECT_NEAR(triangle[0].x, 10.0, kTolerance);
    EXPECT_NEAR(triangle[0].y, 22.0, kTolerance);
    EXPECT_NEAR(triangle[1].x, 10.0 - std::sqrt(3.0), kTolerance);
    EXPECT_NEAR(triangle[1].y, 19.0, kTolerance);
    ZGGeometry::GenerateRegularPolygon(&triangle, 0, {0, 0}, 1.0, 0.0);
    EXPECT_TRUE(triangle.empty());
}

TEST(Geometry, PolygonsIntersectByContainmentOrCrossingEdges) {
    struct Case {
        std::vector<ZGPoint> a;
        std::vector<ZGPoint> b;
        bool sect;
    };
    // Containment has to be tried both ways round, hence the first two rows. In the last row the
    // two-point polygon lies along an edge of the triangle and still does not count as
    // intersecting.
    const Case cases[] = {
        {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {2, 1}, {2, 2}}, true},  // b inside a
        {{{1, 1}, {2, 1}, {2, 2}}, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true},  // a inside b
        // A cross: no corner of either lies inside the other, but their edges meet.
        {{{0, 0}, {4, 0}, {4, 1}, {0, 1}}, {{1, -1}, {2, -1}, {2, 3}, {1, 3}}, true},
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{2, 2}, {3, 2}, {3, 3}}, false},
        {{{0, 0}, {1, 0}}, {{0, 0}, {1, 0}, {1, 1}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZGGeometry::IsPolygonSect(Points(c.a), Points(c.b)), c.sect)
            << c.a.size() << " and " << c.b.size() << " points";
    }
}

// The low hex digit of the placement rules x and the high digit y: 0 aligns to the lower edge, 1
// centres, 2 aligns to the upper edge and 4 stretches. Without stretching, a source that is too
// large shrinks by one factor for both axes, and a smaller one is not enlarged.
TEST(Geometry, PlacementShrinksStretchesAndAligns) {
    struct Case {
        ZGRect source;
        ZGRect destination;
        ZGPlacement placement;
        ZGAffineTransform expected;
    };
    // Centring 10 × 20 in 100 × 100 leaves offsets of 45 and 40. The 200 × 100 source shrinks by
    // 0.5 to 100 × 50, so y moves by 25. For 0x14, x stretches by 200 / 10 = 20 and moves by 100 -
    // 5 · 20 = 0, while y is centred at 200 + 90 and moves by 290 - 5 = 285.
    const Case cases[] = {
        {{0, 0, 10, 20}, {0, 0, 100, 100}, 0x11, {1, 0, 0, 1, 45, 40}},
        {{0, 0, 10, 20}, {0, 0, 100, 100}, 0x44, {10, 0, 0, 5, 0, 0}},
        {{0, 0, 10, 20}, {0, 0, 100, 100}, 0x22, {1, 0, 0, 1, 90, 80}},
        {{0, 0, 10, 20}, {0, 0, 100, 100}, 0x00, {1, 0, 0, 1, 0, 0}},
        {{0, 0, 200, 100}, {0, 0, 100, 100}, 0x11, {0.5, 0, 0, 0.5, 0, 25}},
        {{5, 5, 15, 25}, {100, 200, 300, 400}, 0x14, {20, 0, 0, 1, 0, 285}},
        // "Stretch" read back from its words sets more bits; the stretch bit wins.
        {{0, 0, 10, 20}, {0, 0, 100, 100}, 0x55, {10, 0, 0, 5, 0, 0}},
        // A source without width or height gives the identity whatever the placement.
        {{0, 0, 0, 20}, {0, 0, 100, 100}, 0x11, kZGAffineTransformIdentity},
        {{0, 5, 10, 5}, {0, 0, 100, 100}, 0x44, kZGAffineTransformIdentity},
        // A destination of zero extent: the stretch scales by 0 instead of 0/0.
        {{0, 0, 10, 20}, {3, 4, 3, 100}, 0x44, {0, 0, 0, 0, 3, 4}},
    };
    for (const Case& c : cases) {
        const ZGAffineTransform t =
            ZGGeometry::GetPlacementAFT(c.source, c.destination, c.placement);
        EXPECT_EQ(t, c.expected) << "placement " << c.placement << " of " << c.source.x1 << "x"
                                 << c.source.y1;
    }
}

}  // namespace
