/*
 * Checks how affine transforms are composed, inverted and taken apart, and how a colour packs into
 * a 32-bit word. A transform {a, b, c, d, tx, ty} maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty),
 * and Concat applies its first argument first, which the order of factors in the rebuild test
 * depends on. Results that involve trigonometry or division are mostly compared within kTolerance,
 * results that come out exact with EXPECT_EQ.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GeometryPrinters.h"
#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGGeometry.h"

namespace {

constexpr double kTolerance = 1e-12;

// Compares field by field, so a failure shows which entry is off; what tells which check it came
// from.
void ExpectNear(const ZGAffineTransform& actual, const ZGAffineTransform& expected,
                const char* what) {
    EXPECT_NEAR(actual.a, expected.a, kTolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, kTolerance) << what;
    EXPECT_NEAR(actual.c, expected.c, kTolerance) << what;
    EXPECT_NEAR(actual.d, expected.d, kTolerance) << what;
    EXPECT_NEAR(actual.tx, expected.tx, kTolerance) << what;
    EXPECT_NEAR(actual.ty, expected.ty, kTolerance) << what;
}

TEST(AffineTransform, ConcatAppliesTheFirstTransformFirst) {
    const ZGAffineTransform move = ZGAffineTransformMakeTranslation(1.0, 2.0);
    const ZGAffineTransform scale = ZGAffineTransformMakeScale(10.0, 100.0);
    const ZGPoint p{3.0, 4.0};

    // Moving first gives (3 + 1)·10 = 40 and (4 + 2)·100 = 600; scaling first gives 3·10 + 1 = 31
    // and 4·100 + 2 = 402.
    const ZGPoint moveThenScale = ZGAffineTransformApply(ZGAffineTransformConcat(move, scale), p);
    EXPECT_EQ(moveThenScale, (ZGPoint{40.0, 600.0}));
    const ZGPoint scaleThenMove = ZGAffineTransformApply(ZGAffineTransformConcat(scale, move), p);
    EXPECT_EQ(scaleThenMove, (ZGPoint{31.0, 402.0}));

    // Composition agrees with applying one transform after the other.
    const ZGAffineTransform t{0.5, -1.5, 2.0, 0.25, 7.0, -3.0};
    const ZGAffineTransform u = ZGAffineTransformMakeRotation(0.3);
    const ZGPoint once = ZGAffineTransformApply(ZGAffineTransformConcat(t, u), p);
    const ZGPoint twice = ZGAffineTransformApply(u, ZGAffineTransformApply(t, p));
    EXPECT_NEAR(once.x, twice.x, kTolerance);
    EXPECT_NEAR(once.y, twice.y, kTolerance);
}

TEST(AffineTransform, RotationTurnsCounterClockwise) {
    // In doubles cos(π/2) is a tiny number rather than 0, so the point is compared within the
    // tolerance.
    const ZGPoint p = ZGAffineTransformApply(ZGAffineTransformMakeRotation(kPi / 2), {1.0, 0.0});
    EXPECT_NEAR(p.x, 0.0, kTolerance);
    EXPECT_NEAR(p.y, 1.0, kTolerance);
}

TEST(AffineTransform, InverseUndoesAndSingularGivesZeros) {
    const ZGAffineTransform transforms[] = {
        {2.0, 0.0, 0.0, 4.0, 1.0, -1.0},
        {0.0, 1.0, -1.0, 0.0, 5.0, 6.0},
        {1.0, 0.0, 2.0, -3.0, 0.5, 0.25},
    };
    // The inverse has to work from either side. The third transform also mirrors: its determinant
    // is 1·(−3) − 0·2 = −3.
    for (const ZGAffineTransform& t : transforms) {
        ExpectNear(ZGAffineTransformConcat(t, ZGAffineTransformInvert(t)),
                   kZGAffineTransformIdentity, "t then inverse");
        ExpectNear(ZGAffineTransformConcat(ZGAffineTransformInvert(t), t),
                   kZGAffineTransformIdentity, "inverse then t");
    }
    // The determinant is 1·4 − 2·2 = 0, so there is no inverse; the translation (3, 3) must not
    // show up in the result either.
    EXPECT_EQ(ZGAffineTransformInvert({1.0, 2.0, 2.0, 4.0, 3.0, 3.0}), kZGNullAffineTransform);
}

TEST(AffineTransform, FactorizesIntoShearScaleRotationAndTranslation) {
    struct Case {
        ZGAffineTransform t;
        ZGPoint shear;
        ZGPoint scale;
        double rotation;
    };
    // The image (a, b) of the x axis gives scale.x as its length and the rotation as its angle. In
    // the third case (2, 0) gives 2 and 0, and c = scale.x·shear.x = 2 leaves a shear of 1. A
    // mirroring shows as a negative scale.y, and an angle of −π/2 is reported as 1.5π.
    const Case cases[] = {
        {{0.0, 1.0, -1.0, 0.0, 5.0, 6.0}, {0.0, 0.0}, {1.0, 1.0}, kPi / 2},
        {{1.0, 0.0, 0.0, -1.0, 0.0, 0.0}, {0.0, 0.0}, {1.0, -1.0}, 0.0},
        {{2.0, 0.0, 2.0, 3.0, 0.0, 0.0}, {1.0, 0.0}, {2.0, 3.0}, 0.0},
        {{-1.0, 0.0, 0.0, -1.0, 0.0, 0.0}, {0.0, 0.0}, {1.0, 1.0}, kPi},
        {{0.0, -2.0, 2.0, 0.0, 0.0, 0.0}, {0.0, 0.0}, {2.0, 2.0}, 1.5 * kPi},
        // No image of the x axis: the rotation is π/2 and there is nothing to shear.
        {{0.0, 0.0, 1.0, 1.0, 0.0, 0.0}, {0.0, 0.0}, {0.0, std::sqrt(2.0)}, kPi / 2},
    };
    for (const Case& c : cases) {
        // Values that no case expects, so an output left unwritten fails the checks below.
        ZGPoint shear{-9.0, -9.0};
        ZGPoint scale{-9.0, -9.0};
        double rotation = -9.0;
        ZGPoint translation{-9.0, -9.0};
        ZGAffineTransformFactorize(c.t, &shear, &scale, &rotation, &translation);
        EXPECT_NEAR(shear.x, c.shear.x, kTolerance) << c.t.a << " " << c.t.b;
        EXPECT_EQ(shear.y, 0.0);
        EXPECT_NEAR(scale.x, c.scale.x, kTolerance) << c.t.a << " " << c.t.b;
        EXPECT_NEAR(scale.y, c.scale.y, kTolerance) << c.t.a << " " << c.t.b;
        EXPECT_NEAR(rotation, c.rotation, kTolerance) << c.t.a << " " << c.t.b;
        EXPECT_EQ(translation, (ZGPoint{c.t.tx, c.t.ty}));
    }
}

TEST(AffineTransform, FactorsRebuildTheTransform) {
    const ZGAffineTransform transforms[] = {
        {1.0, 0.0, 0.0, 1.0, 0.0, 0.0},     {0.3, 0.8, -1.2, 0.4, 2.0, -7.0},
        {-2.0, 0.5, 0.75, 3.0, 1.0, 1.0},   {0.0, -1.0, 1.0, 0.0, 0.0, 0.0},
        {1.5, -1.5, -0.2, -0.9, -4.0, 9.0}, {-0.6, -0.8, 0.8, -0.6, 0.0, 0.0},
        {4.0, 0.0, 3.0, -0.5, 0.0, 0.0},
    };
    for (const ZGAffineTransform& t : transforms) {
        ZGPoint shear, scale, translation;
        double rotation = 0.0;
        ZGAffineTransformFactorize(t, &shear, &scale, &rotation, &translation);
        EXPECT_GE(rotation, 0.0);
        EXPECT_LE(rotation, k2Pi);
        // The factors apply in this order: shear along x, scale, rotation, translation. The first
        // matrix joins shear and scale, x' = scale.x·(x + shear.x·y) and y' = scale.y·y; another
        // order would not give t back.
        const ZGAffineTransform rebuilt = ZGAffineTransformConcat(
            ZGAffineTransformConcat(
                ZGAffineTransform{scale.x, 0.0, scale.x * shear.x, scale.y, 0.0, 0.0},
                ZGAffineTransformMakeRotation(rotation)),
            ZGAffineTransformMakeTranslation(translation.x, translation.y));
        ExpectNear(rebuilt, t, "rebuilt from its factors");
    }
}

TEST(AffineTransform, FactorizeFillsOnlyWhatIsAsked) {
    ZGPoint translation;
    ZGAffineTransformFactorize({2.0, 0.0, 0.0, 2.0, 3.0, 4.0}, nullptr, nullptr, nullptr,
                               &translation);
    EXPECT_EQ(translation, (ZGPoint{3.0, 4.0}));
    // Starts outside the range of rotations, so the check fails if nothing is written when the
    // rotation is asked for alone.
    double rotation = -1.0;
    ZGAffineTransformFactorize({0.0, 1.0, -1.0, 0.0, 0.0, 0.0}, nullptr, nullptr, &rotation,
                               nullptr);
    EXPECT_NEAR(rotation, kPi / 2, kTolerance);
}

TEST(Color, WordPutsRedInTheLowByte) {
    // Alpha takes the top byte. The four different bytes of 0x80402010 below would reveal any two
    // channels being swapped, which pure red cannot do for green and blue.
    EXPECT_EQ(kZGColorRed.Word(), 0xFF0000FFu);
    EXPECT_EQ(ZGColor::FromWord(0xFF000000u), kZGColorBlack);
    EXPECT_EQ(ZGColor::FromWord(0x80402010u), (ZGColor{0x10, 0x20, 0x40, 0x80}));
    EXPECT_EQ(ZGColor::FromWord(kZGColorCyan.Word()), kZGColorCyan);
}

}  // namespace
