/*
 * Checks the geometry of rectangles turned by an angle in radians about their own centre: bounding
 * box, corners, moving about another pivot, overlap, and the point where a ray from the centre
 * meets the rim. Most tests run a table of worked cases and compare within a small tolerance,
 * while unrotated input is also held to exact equality. Recentring and corner turning are checked
 * together against a plain matrix transform.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GeometryPrinters.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/geometry/ZGRectRotated.h"

namespace {

// Needed because kPi is rounded: std::cos(kPi / 2) gives about 6e-17 instead of 0.
constexpr double kTolerance = 1e-9;

void ExpectNear(const ZGPoint& actual, const ZGPoint& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
}

void ExpectNear(const ZGRect& actual, const ZGRect& expected, const char* what) {
    EXPECT_NEAR(actual.x0, expected.x0, kTolerance) << what;
    EXPECT_NEAR(actual.y0, expected.y0, kTolerance) << what;
    EXPECT_NEAR(actual.x1, expected.x1, kTolerance) << what;
    EXPECT_NEAR(actual.y1, expected.y1, kTolerance) << what;
}

TEST(RectRotated, BoundsBoxHoldsTheTurnedCorners) {
    struct Case {
        const char* name;
        ZGRect r;
        double angle;
        ZGRect box;
    };
    // The sine and cosine of an eighth turn. The 2 × 2 square's corners lie √2 = 2 * s from its
    // centre, which gives the box of that case.
    const double s = std::sqrt(0.5);
    // In the quarter turn the centre (1, 0.5) stays and the half sizes 1 and 0.5 change places: x
    // runs from 1 - 0.5 to 1 + 0.5, y from 0.5 - 1 to 0.5 + 1.
    const Case cases[] = {
        {"quarter turn", {0, 0, 2, 1}, kPi / 2, {0.5, -0.5, 1.5, 1.5}},
        {"full turn is unrotated", {0, 0, 2, 1}, k2Pi, {0, 0, 2, 1}},
        {"minus a full turn", {0, 0, 2, 1}, -k2Pi, {0, 0, 2, 1}},
        {"eighth turn", {-1, -1, 1, 1}, kPi / 4, {-2 * s, -2 * s, 2 * s, 2 * s}},
        {"half turn", {3, 4, 7, 5}, kPi, {3, 4, 7, 5}},
        {"negative angle", {0, 0, 2, 1}, -kPi / 2, {0.5, -0.5, 1.5, 1.5}},
    };
    for (const Case& c : cases) ExpectNear(ZGRectRotatedGetBoundsBox(c.r, c.angle), c.box, c.name);
    // An angle that normalises to exactly 0 returns the rectangle untouched.
    const ZGRect odd{0.1, 0.2, 0.7, 0.9};
    // Exact comparison on purpose: 0.1 and 0.7 have no exact binary form, so arithmetic through
    // the centre could change their last bits.
    EXPECT_EQ(ZGRectRotatedGetBoundsBox(odd, k2Pi), odd);
    EXPECT_EQ(ZGRectRotatedGetBoundsBox(odd, 0.0), odd);
}

TEST(RectRotated, TrapezoidTurnsTheCornersInOrder) {
    ZGPoint out[4];
    // The corners are numbered from (x0, y0) through (x1, y0) and (x1, y1) to (x0, y1), and keep
    // their numbers when turned. Corner 0 is (-1, -1) from the centre (1, 1); a quarter turn makes
    // that (1, -1), hence (2, 0).
    ZGRectRotatedGetTrapezoid({0, 0, 2, 2}, kPi / 2, out);
    ExpectNear(out[0], {2, 0}, "corner 0");
    ExpectNear(out[1], {2, 2}, "corner 1");
    ExpectNear(out[2], {0, 2}, "corner 2");
    ExpectNear(out[3], {0, 0}, "corner 3");

    ZGRectRotatedGetTrapezoid({1, 2, 4, 3}, 0.0, out);
    EXPECT_EQ(out[0], (ZGPoint{1, 2}));
    EXPECT_EQ(out[1], (ZGPoint{4, 2}));
    EXPECT_EQ(out[2], (ZGPoint{4, 3}));
    EXPECT_EQ(out[3], (ZGPoint{1, 3}));
}

TEST(RectRotated, RecenterMovesTheCentreAroundThePivot) {
    struct Case {
        const char* name;
        ZGRect r;
        ZGPoint pivot;
        double angle;
        ZGRect moved;
    };
    // The result keeps its size and is not itself turned; just the centre moves. In the quarter
    // turn the centre (3, 1) goes to (-1, 3), and the 2 × 2 size around it gives {-2, 2, 0, 4}.
    const Case cases[] = {
        {"half turn about the origin", {0, 0, 2, 2}, {0, 0}, kPi, {-2, -2, 0, 0}},
        {"about its own centre", {1, 1, 5, 3}, {3, 2}, 0.7, {1, 1, 5, 3}},
        {"quarter turn", {2, 0, 4, 2}, {0, 0}, kPi / 2, {-2, 2, 0, 4}},
        {"unrotated", {2, 0, 4, 2}, {10, 10}, 0.0, {2, 0, 4, 2}},
    };
    for (const Case& c : cases) {
        ExpectNear(ZGRectRotatedRecenter(c.r, c.pivot, c.angle), c.moved, c.name);
    }
    // Turning the recentred rectangle about its own centre gives the corners that turning the
    // original about the pivot gives.
    const ZGRect r{1, 2, 4, 3};
    const ZGPoint pivot{-3, 5};
    const double angle = 1.1;
    ZGPoint expected[4];
    ZGGeometry::GetRectTrapezoid(expected, r);
    // The matrices act in the order they are joined: pivot to the origin, rotation, then back.
    // Another order would turn about a different point.
    ZGGeometry::ApplyTransformToPoints(
        expected, 4,
        ZGAffineTransformConcat(
            ZGAffineTransformConcat(ZGAffineTransformMakeTranslation(-pivot.x, -pivot.y),
                                    ZGAffineTransformMakeRotation(angle)),
            ZGAffineTransformMakeTranslation(pivot.x, pivot.y)));
    ZGPoint actual[4];
    ZGRectRotatedGetTrapezoid(ZGRectRotatedRecenter(r, pivot, angle), angle, actual);
    for (int i = 0; i < 4; ++i) ExpectNear(actual[i], expected[i], "turned corner");
}

TEST(RectRotated, OverlapOfTurnedRectangles) {
    struct Case {
        const char* name;
        ZGRect a;
        double angleA;
        ZGRect b;
        double angleB;
        bool overlap;
    };
    // Sharing an edge does not count as overlap. The diamond has its centre at 2.7 and reaches
    // 0.707 to each side, so its box starts at 1.993, inside the square. Its nearest edge, though,
    // is the line x + y = 4.693, and the square's corner reaches a sum of just 4.
    const Case cases[] = {
        {"touching unrotated", {0, 0, 1, 1}, 0, {1, 0, 2, 1}, 0, false},
        {"overlapping unrotated", {0, 0, 2, 2}, 0, {1, 1, 3, 3}, 0, true},
        {"apart unrotated", {0, 0, 1, 1}, 0, {3, 3, 4, 4}, 0, false},
        // A small turned square wholly inside a large rectangle: its corners lie within b.
        {"turned inside large", {4, 4, 5, 5}, kPi / 4, {0, 0, 10, 10}, 0, true},
        {"large around turned", {0, 0, 10, 10}, 0, {4, 4, 5, 5}, kPi / 4, true},
        {"both turned inside", {4, 4, 5, 5}, kPi / 4, {0, 0, 10, 10}, kPi / 6, true},
        // A diamond near a square's corner: the boxes overlap, the shapes do not.
        {"diamond beside corner", {2.2, 2.2, 3.2, 3.2}, kPi / 4, {0, 0, 2, 2}, 0, false},
        // A long thin bar crossing a square: no corner inside either, only edges meet.
        {"crossing bars", {-5, 0.9, 7, 1.1}, kPi / 2 + 0.01, {0, 0, 2, 2}, k2Pi, true},
        // Turned, far apart.
        {"turned far apart", {0, 0, 1, 1}, 0.3, {5, 5, 6, 6}, 0.0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZGRectRotatedIsSect(c.a, c.angleA, c.b, c.angleB), c.overlap) << c.name;
        // Swapping the two rectangles must not change the answer, even where just one of them has
        // a corner inside the other.
        EXPECT_EQ(ZGRectRotatedIsSect(c.b, c.angleB, c.a, c.angleA), c.overlap) << c.name;
    }
}

TEST(RectRotated, PointOnRimAtAngle) {
    struct Case {
        ZGRect r;
        double angle;
        ZGPoint point;
    };
    // The ray starts at the centre (2, 1). At kPi / 4 it climbs 1 per unit and meets y = 2 at x =
    // 3; at slope 0.25 it reaches x = 4 first, at y = 1 + 2 * 0.25. Adding 2π to -1e-17 rounds to
    // 2π itself, so a quadrant taken from the angle has to cope with a whole turn.
    const Case cases[] = {
        {{0, 0, 4, 2}, 0, {4, 1}},
        {{0, 0, 4, 2}, kPi / 2, {2, 2}},
        {{0, 0, 4, 2}, kPi / 4, {3, 2}},
        {{0, 0, 4, 2}, kPi, {0, 1}},
        {{0, 0, 4, 2}, 3 * kPi / 2, {2, 0}},
        {{0, 0, 4, 2}, -kPi / 4, {3, 0}},
        {{0, 0, 4, 2}, 5 * kPi / 4, {1, 0}},
        {{0, 0, 4, 2}, 3 * kPi / 4, {1, 2}},
        // The ray leaves through the right side when it is flatter than the diagonal.
        {{0, 0, 4, 2}, std::atan(0.25), {4, 1.5}},
        // Not normalised, and an angle beyond a turn.
        {{4, 2, 0, 0}, k2Pi + kPi / 4, {3, 2}},
        // Just below a full turn the quadrant is the last one.
        {{0, 0, 4, 2}, -1e-17, {4, 1}},
        // No extent: the centre.
        {{3, 3, 3, 3}, 1.0, {3, 3}},
    };
    for (const Case& c : cases) {
        const ZGPoint p = ZGRectRotatedGetPointOnRectAtAngle(c.r, c.angle);
        EXPECT_NEAR(p.x, c.point.x, kTolerance) << c.angle;
        EXPECT_NEAR(p.y, c.point.y, kTolerance) << c.angle;
    }
}

}  // namespace
