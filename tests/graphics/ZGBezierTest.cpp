/*
 * Checks the Bézier functions for quadratic and cubic curves: points at a parameter, exact
 * bounding boxes, and sampling into polylines at regular or adaptive steps. The Curve struct sends
 * each call to the function of its degree, so one table of cases can run over both. Curve::At is
 * checked against worked values first; the box, regular and adaptive tests then use it as their
 * reference. Tolerances loosen where sampling or large coordinates make 1e-12 unreachable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "GeometryPrinters.h"
#include "graphics/curves/ZGBezier.h"
#include "graphics/geometry/ZGGeometry.h"

namespace {

constexpr double kTolerance = 1e-12;

// Takes a vector so that tests can write the points as a braced list.
ZGPointArray Points(std::vector<ZGPoint> points) {
    return ZGPointArray(points.begin(), points.end());
}

void ExpectPointsNear(const ZGPointArray& actual, const ZGPointArray& expected, const char* what) {
    // On different sizes this returns before the loop could read past the shorter array. It leaves
    // only this helper; the calling test goes on, already marked as failed.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, kTolerance) << what << " point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, kTolerance) << what << " point " << i;
    }
}

// A curve of either degree; quadratics leave p3 unused.
struct Curve {
    // Picks the function family in each method below and also which point End() returns.
    bool cubic;
    ZGPoint p0, p1, p2, p3;

    ZGPoint At(double t) const {
        return cubic ? ZGBezierCubicGetPoint(p0, p1, p2, p3, t)
                     : ZGBezierQuadGetPoint(p0, p1, p2, t);
    }
    void Minimax(ZGPoint* min, ZGPoint* max) const {
        if (cubic) {
            ZGBezierCubicGetMinimax(p0, p1, p2, p3, min, max);
        } else {
            ZGBezierQuadGetMinimax(p0, p1, p2, min, max);
        }
    }
    // A higher precision means a closer fit: the polyline may stray from the curve by 0.5 /
    // precision. Without includeFirst, p0 is left out and the end point still comes last.
    ZGPointArray Adaptive(double precision, bool includeFirst) const {
        return cubic ? ZGBezierCubicGetResampledAdaptive(p0, p1, p2, p3, precision, includeFirst)
                     : ZGBezierQuadGetResampledAdaptive(p0, p1, p2, precision, includeFirst);
    }
    // The count includes the first point even when includeFirst leaves it out, so 5 without the
    // first gives 4 points.
    ZGPointArray Regular(uint32_t count, bool includeFirst) const {
        return cubic ? ZGBezierCubicGetResampledRegular(p0, p1, p2, p3, count, includeFirst)
                     : ZGBezierQuadGetResampledRegular(p0, p1, p2, count, includeFirst);
    }
    ZGPointArray Mode(uint32_t mode, bool includeFirst) const {
        return cubic ? ZGBezierCubicGetResampled(p0, p1, p2, p3, mode, includeFirst)
                     : ZGBezierQuadGetResampled(p0, p1, p2, mode, includeFirst);
    }
    ZGPoint End() const { return cubic ? p3 : p2; }
};

// The three shapes stress different things: the arch peaks at (1, 1), the loop crosses itself
// because its inner control points swap sides in x, and the wave bends both ways, passing through
// the middle of its chord at (15, 0).
const Curve kArch{false, {0, 0}, {1, 2}, {2, 0}, {}};
const Curve kLoop{true, {0, 0}, {40, 60}, {-20, 60}, {30, 0}};
const Curve kWave{true, {0, 0}, {10, 30}, {20, -30}, {30, 0}};

TEST(Bezier, PointsFollowTheBernsteinForm) {
    struct Case {
        Curve curve;
        double t;
        ZGPoint point;
    };
    const Case cases[] = {
        {kArch, 0.0, {0, 0}},
        {kArch, 0.5, {1, 1}},
        {kArch, 1.0, {2, 0}},
        {kArch, 0.25, {0.5, 0.75}},
        {kWave, 0.0, {0, 0}},
        {kWave, 1.0, {30, 0}},
        {kWave, 0.5, {15, 0}},
        // 3·0.25·0.75²·(10, 30) + 3·0.25²·0.75·(20, −30) + 0.25³·(30, 0)
        {kWave, 0.25, {7.5, 8.4375}},
    };
    // For the arch at t = 0.25 the form gives 2·0.25·0.75·(1, 2) + 0.25²·(2, 0) = (0.5, 0.75).
    for (const Case& c : cases) {
        const ZGPoint p = c.curve.At(c.t);
        EXPECT_NEAR(p.x, c.point.x, kTolerance) << c.t;
        EXPECT_NEAR(p.y, c.point.y, kTolerance) << c.t;
    }
}

TEST(Bezier, MinimaxIsTheExactBoxOfTheCurve) {
    struct Case {
        const char* name;
        Curve curve;
        ZGPoint min, max;
    };
    // For the wave, y = 90·t·(1 − t)·(1 − 2t), whose derivative vanishes at t = (3 ± √3)/6; the
    // values there are ±15/√3 = ±8.66, well inside the control points' ±30.
    const Case cases[] = {
        // The x extremum's denominator is 0 and adds nothing; y peaks at t = 0.5.
        {"arch", kArch, {0, 0}, {2, 1}},
        {"quad straight", {false, {0, 0}, {1, 1}, {2, 2}, {}}, {0, 0}, {2, 2}},
        // x peaks at t = 0.75, beyond the end point.
        {"quad overshooting control", {false, {0, 0}, {3, 1}, {2, 2}, {}}, {0, 0}, {2.25, 2}},
        // The x extremum lies at t = −1, outside the curve: only the end points count.
        {"quad extremum outside", {false, {0, 0}, {1, 1}, {3, 2}, {}}, {0, 0}, {3, 2}},
        {"cubic bump", {true, {0, 0}, {0, 1}, {1, 1}, {1, 0}}, {0, 0}, {1, 0.75}},
        // k2 = 0 on y: the single root −k0/k1 = 0.5.
        {"cubic with k2 zero", {true, {0, 0}, {1, 3}, {2, 3}, {3, 0}}, {0, 0}, {3, 2.25}},
        // The x derivative vanishes at t = 1 exactly: ends are excluded and the box is the ends'.
        {"extremum at the end", {true, {0, 0}, {1, 1}, {1, 2}, {1, 3}}, {0, 0}, {1, 3}},
        // Both axes have an extremum inside: up to four points join the box.
        {"cubic wave", kWave, {0, -8.660254037844386}, {30, 8.660254037844386}},
    };
    for (const Case& c : cases) {
        ZGPoint min, max;
        c.curve.Minimax(&min, &max);
        EXPECT_NEAR(min.x, c.min.x, 1e-9) << c.name;
        EXPECT_NEAR(min.y, c.min.y, 1e-9) << c.name;
        EXPECT_NEAR(max.x, c.max.x, 1e-9) << c.name;
        EXPECT_NEAR(max.y, c.max.y, 1e-9) << c.name;
    }
}

TEST(Bezier, MinimaxAgreesWithDenseSamplingAndTakesOptionalOutputs) {
    for (const Curve& curve : {kArch, kLoop, kWave}) {
        ZGPoint min, max;
        curve.Minimax(&min, &max);
        ZGPointArray samples;
        // With steps of 1e-5 the nearest sample misses an extremum by at most half a step, and
        // since the curve is level there the error stays far below 1e-6.
        for (int i = 0; i <= 100000; ++i) samples.push_back(curve.At(i / 100000.0));
        const ZGRect sampled = ZGGeometry::GetBoundingBox(samples);
        EXPECT_NEAR(min.x, sampled.x0, 1e-6);
        EXPECT_NEAR(min.y, sampled.y0, 1e-6);
        EXPECT_NEAR(max.x, sampled.x1, 1e-6);
        EXPECT_NEAR(max.y, sampled.y1, 1e-6);
        // Samples lie on the curve, so they can never reach outside the exact box; these two
        // checks are therefore one-sided and without tolerance.
        EXPECT_LE(min.x, sampled.x0);
        EXPECT_GE(max.y, sampled.y1);

        // Either output may be null, and asking for one alone must give the same value as asking
        // for both. The call with two nulls only has to return.
        ZGPoint onlyMin, onlyMax;
        curve.Minimax(&onlyMin, nullptr);
        curve.Minimax(nullptr, &onlyMax);
        curve.Minimax(nullptr, nullptr);
        EXPECT_EQ(onlyMin, min);
        EXPECT_EQ(onlyMax, max);
    }
}

TEST(Bezier, RegularSamplingCountsAndEndsAtTheEndPoint) {
    struct Case {
        uint32_t count;
        bool includeFirst;
        size_t produced;
    };
    // Fewer than 2 points cannot hold both ends and give nothing; counts above 1024 are cut to
    // 1024. Leaving out the first point takes one off afterwards, hence 1023 for 5000.
    const Case cases[] = {
        {0, true, 0}, {1, true, 0},  {1, false, 0},      {2, true, 2},       {2, false, 1},
        {5, true, 5}, {5, false, 4}, {1024, true, 1024}, {5000, true, 1024}, {5000, false, 1023},
    };
    for (const Curve& curve : {kArch, kWave}) {
        for (const Case& c : cases) {
            const ZGPointArray points = curve.Regular(c.count, c.includeFirst);
            ASSERT_EQ(points.size(), c.produced) << c.count << " " << c.includeFirst;
            // front() and back() of an empty array are undefined.
            if (points.empty()) continue;
            // Compared exactly: the last sample has to be the end point itself, without rounding,
            // so that adjoining curves meet.
            EXPECT_EQ(points.back(), curve.End());
            if (c.includeFirst) {
                EXPECT_EQ(points.front(), curve.p0);
            }
        }
    }
    // Five points without the first: t = 0.25, 0.5, 0.75 and 1.
    ExpectPointsNear(kWave.Regular(5, false),
                     Points({kWave.At(0.25), kWave.At(0.5), kWave.At(0.75), kWave.p3}), "count 5");
}

TEST(Bezier, AppendKeepsWhatTheArrayHeld) {
    ZGPointArray points = Points({{-1, -1}, {-2, -2}});
    // Three points without the first are t = 0.5 and t = 1, that is (1, 1) and (2, 0).
    ZGBezierQuadAppendResampledRegular(&points, kArch.p0, kArch.p1, kArch.p2, 3, false);
    ZGBezierCubicAppendResampledAdaptive(&points, kWave.p0, kWave.p1, kWave.p2, kWave.p3, 1.0,
                                         true);
    ZGPointArray expected = Points({{-1, -1}, {-2, -2}, {1, 1}, {2, 0}});
    const ZGPointArray wave = kWave.Adaptive(1.0, true);
    expected.insert(expected.end(), wave.begin(), wave.end());
    EXPECT_EQ(points, expected);
}

TEST(Bezier, AdaptiveSamplingOfStraightCurves) {
    // Evenly spaced control points make the position linear in t. The quadratic is flat at once
    // and gives its middle and its end; the cubic's two halves give theirs at t = 0.25 and 0.75,
    // for example 0.25·(3, 9) = (0.75, 2.25).
    const Curve straightQuad{false, {0, 0}, {2, 1}, {4, 2}, {}};
    const Curve straightCubic{true, {0, 0}, {1, 3}, {2, 6}, {3, 9}};
    ExpectPointsNear(straightQuad.Adaptive(2.0, true), Points({{0, 0}, {2, 1}, {4, 2}}),
                     "quad with first");
    ExpectPointsNear(straightQuad.Adaptive(2.0, false), Points({{2, 1}, {4, 2}}), "quad");
    // The cubic's first split is forced, so its middle is not produced.
    ExpectPointsNear(straightCubic.Adaptive(2.0, true),
                     Points({{0, 0}, {0.75, 2.25}, {2.25, 6.75}, {3, 9}}), "cubic with first");
    ExpectPointsNear(straightCubic.Adaptive(2.0, false),
                     Points({{0.75, 2.25}, {2.25, 6.75}, {3, 9}}), "cubic");
}

// The largest distance from the curve to the polyline through the samples.
double GreatestDeviation(const Curve& curve, const ZGPointArray& samples) {
    // Takes 4001 points of the curve, finds the nearest segment for each and keeps the worst
    // distance. With fewer than two samples there is no segment, so the result is infinite and a
    // bound on it fails instead of passing unnoticed.
    double greatest = 0.0;
    for (int i = 0; i <= 4000; ++i) {
        const ZGPoint p = curve.At(i / 4000.0);
        double nearest = std::numeric_limits<double>::infinity();
        for (size_t j = 1; j < samples.size(); ++j) {
            nearest =
                std::min(nearest, ZGGeometry::GetDistanceToSegment(p, samples[j - 1], samples[j]));
        }
        greatest = std::max(greatest, nearest);
    }
    return greatest;
}

TEST(Bezier, AdaptiveSamplingStaysWithinTheTolerance) {
    for (const Curve& curve : {kArch, kLoop, kWave}) {
        for (double precision : {0.25, 1.0, 4.0, 16.0}) {
            const ZGPointArray samples = curve.Adaptive(precision, true);
            // The bound is 2 units at precision 0.25 and 0.03125 at 16; the factor 1.001 leaves
            // room for rounding.
            EXPECT_LE(GreatestDeviation(curve, samples), 0.5 / precision * 1.001) << precision;
            // Every sample lies on the curve, in order: the x of the arch grows.
            if (!curve.cubic) {
                // The arch has x = 2t, so strict growth also rules out a point produced twice. The
                // distance check alone would not notice either mistake.
                for (size_t i = 1; i < samples.size(); ++i) {
                    EXPECT_LT(samples[i - 1].x, samples[i].x);
                }
            }
        }
    }
}

TEST(Bezier, AdaptivePrecisionIsClampedAndDepthBounded) {
    struct Case {
        double given;
        double clamped;
    };
    // NaN compares false with everything, so a plain comparison with the limits could let it
    // through; it has to end at the lower limit, 0.25.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {{0.0, 0.25}, {-3.0, 0.25}, {nan, 0.25}, {100.0, 16.0}};
    for (const Curve& curve : {kLoop, kWave}) {
        for (const Case& c : cases) {
            EXPECT_EQ(curve.Adaptive(c.given, true), curve.Adaptive(c.clamped, true)) << c.given;
        }
        // Makes sure the two limits give different samplings, without which the equalities above
        // would prove little.
        EXPECT_NE(curve.Adaptive(0.25, true), curve.Adaptive(16.0, true));
    }
    // A huge curve is never flat enough: halving stops at depth 8, whose 256 pieces each still
    // give their middle, at t = 1/512, 3/512, …
    for (const Curve& huge : {Curve{true, {0, 0}, {4e6, 6e6}, {-2e6, 6e6}, {3e6, 0}},
                              Curve{false, {0, 0}, {4e6, 6e6}, {3e6, 0}, {}}}) {
        const ZGPointArray samples = huge.Adaptive(16.0, true);
        // The first point, 256 middles and the end point.
        ASSERT_EQ(samples.size(), 258u);
        EXPECT_EQ(samples.front(), huge.p0);
        EXPECT_EQ(samples.back(), huge.End());
        for (size_t k = 1; k <= 256; ++k) {
            const ZGPoint expected = huge.At((2.0 * k - 1.0) / 512.0);
            // Coordinates run into the millions, where neighbouring doubles are already about
            // 5e-10 apart, so kTolerance could not be met.
            EXPECT_NEAR(samples[k].x, expected.x, 1e-6);
            EXPECT_NEAR(samples[k].y, expected.y, 1e-6);
        }
    }
}

TEST(Bezier, ModesChooseTheSampling) {
    for (const Curve& curve : {kArch, kWave}) {
        // Modes 1 to 3 give 5, 9 and 17 regular points, modes 4 to 6 adaptive precisions 1, 2 and
        // 4. The values on either side, 0 and 7, fall back to precision 2, the same as mode 5.
        EXPECT_EQ(curve.Mode(1, true), curve.Regular(5, true));
        EXPECT_EQ(curve.Mode(2, false), curve.Regular(9, false));
        EXPECT_EQ(curve.Mode(3, true), curve.Regular(17, true));
        EXPECT_EQ(curve.Mode(4, true), curve.Adaptive(1.0, true));
        EXPECT_EQ(curve.Mode(5, false), curve.Adaptive(2.0, false));
        EXPECT_EQ(curve.Mode(6, true), curve.Adaptive(4.0, true));
        EXPECT_EQ(curve.Mode(0, true), curve.Adaptive(2.0, true));
        EXPECT_EQ(curve.Mode(7, true), curve.Adaptive(2.0, true));
    }
}

// A point type of the native layer's shape with single-precision numbers.
struct FloatPoint {
    float x;
    float y;
};

TEST(Bezier, MinimaxAdaptersWorkOnOtherPointTypes) {
    FloatPoint min{}, max{};
    // The template arguments are spelled out because a braced point has no type to deduce them
    // from.
    ZTBezierQuadGetMinimax<FloatPoint, float>({0, 0}, {1, 2}, {2, 0}, &min, &max);
    EXPECT_FLOAT_EQ(min.x, 0.0f);
    EXPECT_FLOAT_EQ(min.y, 0.0f);
    EXPECT_FLOAT_EQ(max.x, 2.0f);
    EXPECT_FLOAT_EQ(max.y, 1.0f);
    // max still holds (2, 1) from the arch. The cubic's smaller (1, 0.75) must replace it, not be
    // merged into it.
    ZTBezierCubicGetMinimax<FloatPoint, float>({0, 0}, {0, 1}, {1, 1}, {1, 0}, nullptr, &max);
    EXPECT_FLOAT_EQ(max.x, 1.0f);
    EXPECT_FLOAT_EQ(max.y, 0.75f);
}

}  // namespace
