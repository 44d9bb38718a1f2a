/*
 * Checks the element list that ZGNativePath builds and the state behind it: the current point and
 * the start of the open subpath. Tests build a path, then compare the element types, the points
 * and the current point with values worked out by hand or with a second path built another way.
 * Because the subpath start cannot be read directly, some tests add a line after a close, which
 * reveals it as an inserted move. Curved arcs are measured against the true ellipse by sampling,
 * and containment is asked under both fill rules.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "GeometryPrinters.h"
#include "graphics/curves/ZGBezier.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/low/ZGNativePath.h"

namespace {

using Type = ZGNativePathElementType;

// The types of the elements, in order.
std::vector<Type> Types(const ZGNativePath& path) {
    std::vector<Type> types;
    for (const ZGNativePathElement& e : path.Elements()) types.push_back(e.type);
    return types;
}

// Looks at the whole point array of an element, including places its type does not use. That works
// because unused points stay zero.
bool IsFinite(const ZGNativePath& path) {
    for (const ZGNativePathElement& e : path.Elements()) {
        for (const ZGNativePoint& p : e.points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        }
    }
    return true;
}

// The greatest distance, over the path's curves sampled densely, from the ellipse centre +
// (rx·cos θ, ry·sin θ), measured in the ellipse's unit circle.
double GreatestUnitCircleError(const ZGNativePath& path, ZGNativePoint centre, double rx,
                               double ry) {
    // Remains 0 for a path without cubic curves, so a small result proves nothing by itself; the
    // callers check the element types, their number or the end point too.
    double greatest = 0.0;
    ZGNativePoint current;
    for (const ZGNativePathElement& e : path.Elements()) {
        if (e.type == Type::kCubicCurveTo) {
            // Takes 65 samples with both ends included, as i / 64 runs from 0 to 1.
            for (int i = 0; i <= 64; ++i) {
                const ZGPoint p = ZGBezierCubicGetPoint(
                    {current.x, current.y}, {e.points[0].x, e.points[0].y},
                    {e.points[1].x, e.points[1].y}, {e.points[2].x, e.points[2].y}, i / 64.0);
                // Dividing by the radii turns the ellipse into a circle of radius 1, so one
                // tolerance suits all sizes. Both radii must differ from 0; the flat arcs are
                // tested without this function.
                const double r = std::hypot((p.x - centre.x) / rx, (p.y - centre.y) / ry);
                greatest = std::max(greatest, std::fabs(r - 1.0));
            }
        }
        // A close carries no end point to read. Drawing on after one inserts a move first, which
        // sets the current point again before the next curve.
        if (e.type != Type::kCloseSubpath) current = e.EndPoint();
    }
    return greatest;
}

// Each case builds a path and gives the expected types and current point. The rules are that a
// subpath begins with a move, that a move directly after a move replaces it, and that a close
// without an open subpath adds nothing.
TEST(NativePath, ElementListStaysWellFormed) {
    struct Case {
        const char* name;
        std::function<void(ZGNativePath&)> build;
        std::vector<Type> types;
        ZGNativePoint current;
    };
    const Case cases[] = {
        {"line without a point is a move",
         [](ZGNativePath& p) {
             p.LineTo({3, 4});
         },
         {Type::kMoveTo},
         {3, 4}},
        {"curve without a point starts at its control",
         [](ZGNativePath& p) {
             // With no current point, the curve gets a move to its first control point (1, 1) and
             // starts from there.
             p.QuadCurveTo({1, 1}, {2, 0});
         },
         {Type::kMoveTo, Type::kQuadCurveTo},
         {2, 0}},
        {"cubic without a point starts at its first control",
         [](ZGNativePath& p) {
             p.CubicCurveTo({1, 1}, {2, 1}, {3, 0});
         },
         {Type::kMoveTo, Type::kCubicCurveTo},
         {3, 0}},
        {"move after move replaces it",
         [](ZGNativePath& p) {
             p.MoveTo({1, 1});
             p.MoveTo({5, 5});
             p.LineTo({6, 5});
         },
         {Type::kMoveTo, Type::kLineTo},
         {6, 5}},
        {"close returns to the subpath start",
         [](ZGNativePath& p) {
             p.MoveTo({1, 1});
             p.LineTo({5, 1});
             p.LineTo({5, 5});
             p.CloseSubpath();
         },
         {Type::kMoveTo, Type::kLineTo, Type::kLineTo, Type::kCloseSubpath},
         {1, 1}},
        {"line after close starts a new subpath at the start",
         [](ZGNativePath& p) {
             p.MoveTo({1, 1});
             p.LineTo({5, 1});
             p.CloseSubpath();
             // The close left the current point at (1, 1). The line needs an open subpath, so a
             // move to that point goes in before it.
             p.LineTo({1, 7});
         },
         {Type::kMoveTo, Type::kLineTo, Type::kCloseSubpath, Type::kMoveTo, Type::kLineTo},
         {1, 7}},
        {"close on an empty path and a second close are dropped",
         [](ZGNativePath& p) {
             p.CloseSubpath();
             p.MoveTo({0, 0});
             p.LineTo({1, 0});
             p.CloseSubpath();
             p.CloseSubpath();
         },
         {Type::kMoveTo, Type::kLineTo, Type::kCloseSubpath},
         {0, 0}},
    };
    for (const Case& c : cases) {
        ZGNativePath path;
        c.build(path);
        EXPECT_EQ(Types(path), c.types) << c.name;
        EXPECT_EQ(path.CurrentPoint(), c.current) << c.name;
    }
    // The element after the close starts where the closed subpath started.
    ZGNativePath path;
    // Index 5 is the case with the line after the close, so the order of the table matters here.
    // Element 3 is the inserted move.
    cases[5].build(path);
    EXPECT_EQ(path.Elements()[3].points[0], (ZGNativePoint{1, 1}));
}

// Rounds a corner: a line to the first tangent point, then an arc to the second. With a right
// angle at (10, 0) and radius 2, the tangent points lie 2 from the corner, at (8, 0) and (10, 2),
// around the centre (8, 2).
TEST(NativePath, TangentArcTouchesBothLines) {
    ZGNativePath path;
    path.MoveTo({0, 0});
    path.AddArcToPoint({10, 0}, {10, 10}, 2.0);
    ASSERT_EQ(Types(path), (std::vector<Type>{Type::kMoveTo, Type::kLineTo, Type::kCubicCurveTo}));
    EXPECT_EQ(path.Elements()[1].points[0], (ZGNativePoint{8, 0}));
    const ZGNativePoint end = path.CurrentPoint();
    EXPECT_NEAR(end.x, 10.0, 1e-12);
    EXPECT_NEAR(end.y, 2.0, 1e-12);
    // A cubic curve only approximates a circle; for a quarter turn the error is about 2.7e-4 of
    // the radius, hence this limit.
    EXPECT_LT(GreatestUnitCircleError(path, {8, 2}, 2, 2), 3e-4);

    // Other corner angles: the tangent points lie at radius / tan(half angle) from the corner.
    for (double angle : {0.3, 1.0, 2.0, 2.9}) {
        ZGNativePath turned;
        const ZGNativePoint corner{5, 5};
        turned.MoveTo({0, 5});
        // One leg runs from the corner back to (0, 5), in direction π. Pointing the other in
        // direction π - angle makes the corner measure exactly angle.
        turned.AddArcToPoint(corner, {5 + 4 * std::cos(kPi - angle), 5 + 4 * std::sin(kPi - angle)},
                             1.0);
        // For the angle 0.3 this is about 6.6, more than the 5 back to the start, so the tangent
        // point falls at x = -1.6. The arc is not limited to the length of its legs.
        const double reach = 1.0 / std::tan(angle / 2.0);
        EXPECT_NEAR(turned.Elements()[1].points[0].x, 5 - reach, 1e-9) << angle;
        const ZGNativePoint last = turned.CurrentPoint();
        EXPECT_NEAR(std::hypot(last.x - corner.x, last.y - corner.y), reach, 1e-9) << angle;
    }
}

// Where no arc fits, the path gets a line to the corner p1 and stops there, without going on to
// p2. This holds for a straight or folded corner, for a leg without length and for a radius that
// is not above 0.
TEST(NativePath, TangentArcFallsBackToALine) {
    struct Case {
        const char* name;
        ZGNativePoint p1, p2;
        double radius;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"collinear ahead", {5, 0}, {9, 0}, 1.0},
        {"collinear turning back", {5, 0}, {1, 0}, 1.0},
        {"corner on the current point", {0, 0}, {3, 3}, 1.0},
        {"corner on the target", {5, 0}, {5, 0}, 1.0},
        {"zero radius", {5, 0}, {5, 5}, 0.0},
        {"negative radius", {5, 0}, {5, 5}, -1.0},
        {"NaN radius", {5, 0}, {5, 5}, nan},
    };
    for (const Case& c : cases) {
        ZGNativePath path;
        path.MoveTo({0, 0});
        path.AddArcToPoint(c.p1, c.p2, c.radius);
        EXPECT_EQ(Types(path), (std::vector<Type>{Type::kMoveTo, Type::kLineTo})) << c.name;
        EXPECT_EQ(path.CurrentPoint(), c.p1) << c.name;
    }
    ZGNativePath empty;
    // Without a current point there is no first leg either, so the corner becomes a move.
    empty.AddArcToPoint({2, 2}, {4, 0}, 1.0);
    EXPECT_EQ(Types(empty), std::vector<Type>{Type::kMoveTo});
    EXPECT_EQ(empty.CurrentPoint(), (ZGNativePoint{2, 2}));
}

TEST(NativePath, EllipticalArcsUseQuarterTurnPieces) {
    struct Case {
        const char* name;
        double start, sweep;
        // Expected number of curves; 0 skips the exact comparison and leaves the limit of 8.
        size_t cubics;
    };
    const Case cases[] = {
        {"full turn", 0, k2Pi, 4},
        {"half turn", 0.5, kPi, 2},
        {"small", 1, 0.1, 1},
        {"clockwise", 0, -3.5, 3},
        {"just over a quarter", 0, kPi / 2 + 1e-6, 2},
        {"no sweep", 1, 0, 0},
        {"two turns", 0, 2 * k2Pi, 8},
        // Folded back to between one and two turns, ending where the sweep ends.
        {"many turns", 0.25, 1e9, 0},
    };
    for (const Case& c : cases) {
        ZGNativePath path;
        const ZGNativePoint centre{3, -1};
        path.AddEllipticalArc(centre, 4, 2, c.start, c.sweep);
        ASSERT_FALSE(path.IsEmpty()) << c.name;
        EXPECT_EQ(path.Elements()[0].type, Type::kMoveTo) << c.name;
        const size_t cubics = path.Elements().size() - 1;
        if (c.cubics != 0) {
            EXPECT_EQ(cubics, c.cubics) << c.name;
        }
        // Two turns of four curves are the most a path gets, so even a sweep of 1e9 radians does
        // not flood it with elements.
        EXPECT_LE(cubics, 8u) << c.name;
        // The end is worked out from the unfolded angle, as sine and cosine repeat with each turn.
        // Near 1e9 neighbouring doubles lie about 1e-7 apart, which is why the tolerance is 1e-6.
        const double end = c.start + c.sweep;
        EXPECT_NEAR(path.CurrentPoint().x, centre.x + 4 * std::cos(end), 1e-6) << c.name;
        EXPECT_NEAR(path.CurrentPoint().y, centre.y + 2 * std::sin(end), 1e-6) << c.name;
        EXPECT_LT(GreatestUnitCircleError(path, centre, 4, 2), 3e-4) << c.name;
    }
    // The direction follows the sweep's sign: a quarter turn each way from angle 0.
    ZGNativePath counter, clockwise;
    counter.AddEllipticalArc({0, 0}, 1, 1, 0, kPi / 2);
    clockwise.AddEllipticalArc({0, 0}, 1, 1, 0, -kPi / 2);
    EXPECT_NEAR(counter.CurrentPoint().y, 1.0, 1e-12);
    EXPECT_NEAR(clockwise.CurrentPoint().y, -1.0, 1e-12);
}

// An arc added to an open subpath is joined to it by a line to the arc's start. At angle π around
// (5, 0) that start is (4, 0).
TEST(NativePath, EllipticalArcJoinsTheCurrentPoint) {
    ZGNativePath path;
    path.MoveTo({0, 0});
    path.AddEllipticalArc({5, 0}, 1, 1, kPi, kPi);
    EXPECT_EQ(Types(path), (std::vector<Type>{Type::kMoveTo, Type::kLineTo, Type::kCubicCurveTo,
                                              Type::kCubicCurveTo}));
    EXPECT_NEAR(path.Elements()[1].points[0].x, 4.0, 1e-12);
    EXPECT_NEAR(path.Elements()[1].points[0].y, 0.0, 1e-12);
    // Starting where the path already is adds no line.
    ZGNativePath there;
    there.MoveTo({6, 0});
    there.AddEllipticalArc({5, 0}, 1, 1, 0, kPi);
    EXPECT_EQ(Types(there),
              (std::vector<Type>{Type::kMoveTo, Type::kCubicCurveTo, Type::kCubicCurveTo}));
}

// With a radius of 0 the ellipse collapses to a segment, and the path runs along it with a line to
// each turning point and one to the end. The coordinates must stay finite, although nothing can be
// divided by such a radius.
TEST(NativePath, FlatEllipticalArcsBecomeSegments) {
    struct Case {
        const char* name;
        double rx, ry, start, sweep;
        std::vector<ZGNativePoint> points;  // after the move to the start
    };
    const Case cases[] = {
        // x = 0: y runs 0 → 1 → 0 (up to rounding at π).
        {"zero width half turn", 0, 1, 0, kPi, {{0, 1}, {0, std::sin(kPi)}}},
        // y = 0: x runs 2 → −2 → 2.
        {"zero height full turn", 2, 0, 0, k2Pi, {{-2, 0}, {2, 0}}},
        {"zero height clockwise", 2, 0, kPi / 2, -kPi, {{2, 0}, {2 * std::cos(-kPi / 2), 0}}},
        {"zero width inside one slope", 0, 1, 0.1, 0.2, {{0, std::sin(0.3)}}},
        {"both zero", 0, 0, 0, kPi, {}},
    };
    for (const Case& c : cases) {
        ZGNativePath path;
        path.AddEllipticalArc({0, 0}, c.rx, c.ry, c.start, c.sweep);
        EXPECT_TRUE(IsFinite(path)) << c.name;
        // One element more than the listed points: the move to the start.
        ASSERT_EQ(path.Elements().size(), c.points.size() + 1) << c.name;
        for (size_t i = 0; i < c.points.size(); ++i) {
            const ZGNativePathElement& e = path.Elements()[i + 1];
            EXPECT_EQ(e.type, Type::kLineTo) << c.name;
            EXPECT_NEAR(e.points[0].x, c.points[i].x, 1e-12) << c.name << " " << i;
            EXPECT_NEAR(e.points[0].y, c.points[i].y, 1e-12) << c.name << " " << i;
        }
    }
}

// Puts the bad value in the centre, a radius, the start and the sweep in turn. Not even the
// opening move may be added, or the path would no longer be empty.
TEST(NativePath, NonFiniteArcsAddNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        ZGNativePath path;
        path.AddEllipticalArc({bad, 0}, 1, 1, 0, 1);
        path.AddEllipticalArc({0, 0}, bad, 1, 0, 1);
        path.AddEllipticalArc({0, 0}, 1, 1, bad, 1);
        path.AddEllipticalArc({0, 0}, 1, 1, 0, bad);
        EXPECT_TRUE(path.IsEmpty()) << bad;
    }
}

TEST(NativePath, AddPathAndTransformMapEveryPoint) {
    ZGNativePath source;
    source.MoveTo({1, 0});
    source.CubicCurveTo({1, 1}, {2, 1}, {2, 0});
    source.CloseSubpath();

    ZGNativePath target;
    target.MoveTo({-5, -5});
    target.LineTo({-4, -5});
    // Moves the added path 10 to the right, so the second control point (2, 1) arrives at (12, 1).
    // Its close leaves the current point at the shifted start (11, 0).
    target.AddPath(source, {1, 0, 0, 1, 10, 0});
    ASSERT_EQ(Types(target), (std::vector<Type>{Type::kMoveTo, Type::kLineTo, Type::kMoveTo,
                                                Type::kCubicCurveTo, Type::kCloseSubpath}));
    EXPECT_EQ(target.Elements()[3].points[1], (ZGNativePoint{12, 1}));
    EXPECT_EQ(target.CurrentPoint(), (ZGNativePoint{11, 0}));

    // A path added to itself doubles.
    target.AddPath(target, {1, 0, 0, 1, 0, 100});
    EXPECT_EQ(target.Elements().size(), 10u);
    EXPECT_EQ(target.Elements()[9].type, Type::kCloseSubpath);
    EXPECT_EQ(target.Elements()[8].points[2], (ZGNativePoint{12, 100}));

    source.Transform({0, 1, -1, 0, 0, 0});  // a quarter turn
    EXPECT_EQ(source.Elements()[0].points[0], (ZGNativePoint{0, 1}));
    EXPECT_EQ(source.Elements()[1].points[2], (ZGNativePoint{0, 2}));
    // Unused points stay zero, so transformed lists still compare equal to built ones.
    EXPECT_EQ(source.Elements()[2].points[0], (ZGNativePoint{0, 0}));
    // After a close the current point is the subpath start, so Transform has to map that stored
    // state along with the elements: (1, 0) turns into (0, 1).
    EXPECT_EQ(source.CurrentPoint(), (ZGNativePoint{0, 1}));
}

// A polygon appended at once leaves the same list and state as its move, lines and close added
// one by one, whatever the path held before.
TEST(NativePath, PolygonsMatchTheirElementsAddedOneByOne) {
    const std::vector<ZGNativePoint> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    struct Case {
        const char* name;
        std::function<void(ZGNativePath&)> before;
        std::vector<ZGNativePoint> points;
    };
    const Case cases[] = {
        {"into an empty path", [](ZGNativePath&) {}, square},
        {"after a move left alone, which it replaces",
         [](ZGNativePath& p) {
             p.MoveTo({9, 9});
         },
         square},
        {"after an open subpath",
         [](ZGNativePath& p) {
             p.MoveTo({9, 9});
             p.CubicCurveTo({10, 9}, {11, 10}, {11, 11});
         },
         square},
        {"after a closed subpath",
         [](ZGNativePath& p) {
             p.MoveTo({9, 9});
             p.LineTo({10, 9});
             p.CloseSubpath();
         },
         square},
        {"one point", [](ZGNativePath&) {}, {{2, 3}}},
        {"two points after a polygon",
         [](ZGNativePath& p) {
             // The temporary vector lives until the end of this statement, so its pointer is good
             // for the whole call.
             p.AddPolygon(std::vector<ZGNativePoint>{{1, 1}, {2, 2}, {3, 1}}.data(), 3);
         },
         {{2, 3}, {5, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZGNativePath bulk;
        ZGNativePath single;
        c.before(bulk);
        c.before(single);
        bulk.AddPolygon(c.points.data(), c.points.size());
        single.MoveTo(c.points[0]);
        for (size_t i = 1; i < c.points.size(); ++i) single.LineTo(c.points[i]);
        single.CloseSubpath();
        // A lone point gives a move and a close, with no line between them.
        EXPECT_EQ(bulk.Elements(), single.Elements());
        EXPECT_EQ(bulk.CurrentPoint(), single.CurrentPoint());
        // The next subpath starts where both think the closed one began.
        bulk.LineTo({7, 7});
        single.LineTo({7, 7});
        EXPECT_EQ(bulk.Elements(), single.Elements());
    }
    ZGNativePath path;
    path.MoveTo({1, 1});
    // A null pointer or a count of 0 adds nothing and leaves the pending move in place.
    path.AddPolygon(nullptr, 3);
    path.AddPolygon(square.data(), 0);
    EXPECT_EQ(Types(path), std::vector<Type>{Type::kMoveTo});
}

// Copying and mapping in one pass gives what a copy then Transform give, curves, closes and the
// point the next element starts from included, and drops what the path held.
TEST(NativePath, AssignTransformedEqualsACopyTransformed) {
    ZGNativePath source;
    source.MoveTo({1, 0});
    source.CubicCurveTo({1, 1}, {2, 1}, {2, 0});
    source.QuadCurveTo({3, 3}, {4, 0});
    source.CloseSubpath();
    source.MoveTo({5, 5});
    source.LineTo({6, 5});
    const ZGNativeAffineTransform t{0.5, 0, 0, -0.5, 3, 1};
    ZGNativePath expected = source;
    expected.Transform(t);
    ZGNativePath target;
    target.MoveTo({-9, -9});
    // Old content that must vanish: the target is overwritten, not extended.
    target.LineTo({-8, -9});
    target.AssignTransformed(source, t);
    EXPECT_EQ(target.Elements(), expected.Elements());
    EXPECT_EQ(target.CurrentPoint(), expected.CurrentPoint());
    // Equal lists could still hide a different subpath start. After the close the line inserts a
    // move to it, here (5, 5) mapped to (5.5, -1.5), so a stale start would show up.
    target.CloseSubpath();
    expected.CloseSubpath();
    target.LineTo({0, 0});
    expected.LineTo({0, 0});
    EXPECT_EQ(target.Elements(), expected.Elements());
    // Onto itself it maps in place.
    target.AssignTransformed(target, t);
    expected.Transform(t);
    EXPECT_EQ(target.Elements(), expected.Elements());
}

TEST(NativePath, BoundingBoxHoldsControlPoints) {
    EXPECT_EQ(ZGNativePath().GetBoundingBox(), (ZGNativeRect{0, 0, 0, 0}));
    ZGNativePath path;
    path.MoveTo({1, 1});
    path.QuadCurveTo({3, 9}, {5, 1});
    path.CubicCurveTo({-4, 0}, {6, -2}, {2, 2});
    // The box covers the control points and not just the curve: the first curve peaks at y = 5,
    // yet its control point at 9 sets the top. From -4 to 6 is 10 wide, from -2 to 9 is 11 high.
    EXPECT_EQ(path.GetBoundingBox(), (ZGNativeRect{-4, -2, 10, 11}));
}

// Starts at the same corner either way and differs in the order of the other three. The flag is
// true to its word when x0 < x1 and y0 < y1, with y pointing up.
ZGNativePath Square(double x0, double y0, double x1, double y1, bool counterClockwise) {
    ZGNativePath path;
    path.MoveTo({x0, y0});
    if (counterClockwise) {
        path.LineTo({x1, y0});
        path.LineTo({x1, y1});
        path.LineTo({x0, y1});
    } else {
        path.LineTo({x0, y1});
        path.LineTo({x1, y1});
        path.LineTo({x1, y0});
    }
    path.CloseSubpath();
    return path;
}

// Nested squares tell the two rules apart. Inside the inner one, two outlines running the same way
// wind twice, which fills by winding but not by even-odd. Running opposite ways they cancel to 0,
// and both rules leave a hole.
TEST(NativePath, ContainmentCountsByTheFillRule) {
    ZGNativePath sameWay = Square(0, 0, 10, 10, true);
    sameWay.AddPath(Square(3, 3, 7, 7, true), kZGNativeAffineTransformIdentity);
    ZGNativePath opposite = Square(0, 0, 10, 10, true);
    opposite.AddPath(Square(3, 3, 7, 7, false), kZGNativeAffineTransformIdentity);
    // An open triangle fills as if closed.
    ZGNativePath triangle;
    triangle.MoveTo({0, 0});
    triangle.LineTo({10, 0});
    triangle.LineTo({0, 10});
    ZGNativePath circle;
    circle.AddEllipticalArc({0, 0}, 5, 5, 0, k2Pi);
    ZGNativePath dome;
    dome.MoveTo({0, 0});
    // The control point is at height 10 but the curve rises to half of that, so the test points at
    // 4.9 and 5.1 lie on either side of its top.
    dome.QuadCurveTo({5, 10}, {10, 0});

    struct Case {
        const char* name;
        const ZGNativePath* path;
        ZGNativePoint p;
        bool evenOdd, winding;
    };
    const Case cases[] = {
        {"ring of the same way", &sameWay, {1, 1}, true, true},
        {"hole of the same way", &sameWay, {5, 5}, false, true},
        {"outside", &sameWay, {11, 5}, false, false},
        {"hole of the opposite way", &opposite, {5, 5}, false, false},
        {"ring of the opposite way", &opposite, {9, 5}, true, true},
        {"open triangle inside", &triangle, {2, 2}, true, true},
        {"open triangle beyond its open side", &triangle, {6, 6}, false, false},
        {"just inside the circle", &circle, {4.995, 0.1}, true, true},
        {"just outside the circle", &circle, {3.54, 3.54}, false, false},
        {"inside on the diagonal", &circle, {3.53, 3.53}, true, true},
        {"under the dome", &dome, {5, 4.9}, true, true},
        {"above the dome", &dome, {5, 5.1}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.path->ContainsPoint(c.p, kZGBrushFillModeEvenOdd), c.evenOdd) << c.name;
        EXPECT_EQ(c.path->ContainsPoint(c.p, kZGBrushFillModeWinding), c.winding) << c.name;
    }
    EXPECT_FALSE(ZGNativePath().ContainsPoint({0, 0}, kZGBrushFillModeWinding));
}

}  // namespace
