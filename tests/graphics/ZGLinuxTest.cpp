/*
 * Checks the conversions between the library's geometry and the native layer's, and the way the
 * display scale is obtained. The library's rectangles hold four edges and the native ones an
 * origin with a size, so most of the numbers show one form turned into the other with an offset
 * added. The scale test installs a provider in global state and has to remove it again.
 */
#include <gtest/gtest.h>

#include <limits>

#include "GeometryPrinters.h"
#include "graphics/low/ZGDisplayScale.h"
#include "graphics/low/ZGGraphicsLow.h"
#include "graphics/low/ZGLinux.h"
#include "graphics/low/ZGNativePath.h"

namespace {

TEST(Linux, PointAndRectConversionsAddTheOffset) {
    EXPECT_EQ(ZGLinux::ZGPointConvert({1.5, -2}, {10, 20}), (ZGPoint{11.5, 18}));
    EXPECT_EQ(ZGLinux::CGPointConvert({1.5, -2}, {10, 20}), (ZGNativePoint{11.5, 18}));
    // Origin and size become edges: left 1 + 10 = 11, right 11 + 3 = 14, top 2 + 20 = 22, bottom
    // 22 + 4 = 26.
    EXPECT_EQ(ZGLinux::ZGRectConvert({1, 2, 3, 4}, {10, 20}), (ZGRect{11, 22, 14, 26}));
    // An unnormalised rectangle gives a negative size.
    EXPECT_EQ(ZGLinux::CGRectConvert({10, 20, 5, 30}, {1, 1}), (ZGNativeRect{11, 21, -5, 10}));
    // The two rectangle forms convert back and forth.
    const ZGRect r{-3, 4, 8, 9.5};
    const ZGPoint o{2, -7};
    EXPECT_EQ(ZGLinux::ZGRectConvert(ZGLinux::CGRectConvert(r, o), {-o.x, -o.y}), r);
}

TEST(Linux, ArrayConversionsResizeAndNormaliseOnRequest) {
    const ZGPointArray points{{1, 2}, {3, 4}};
    // Starts longer than the input, to show that the output is cut to the input's length and old
    // entries go.
    ZTArray<ZGNativePoint> nativePoints(5);
    ZGLinux::CGPointsConvert(points, nativePoints, {0, 0});
    EXPECT_EQ(nativePoints, (ZTArray<ZGNativePoint>{{1, 2}, {3, 4}}));
    ZGLinux::CGPointsConvert(points, nativePoints, {1, -1});
    EXPECT_EQ(nativePoints, (ZTArray<ZGNativePoint>{{2, 1}, {4, 3}}));
    ZGLinux::CGPointsConvert(ZGPointArray(), nativePoints, {1, -1});
    EXPECT_TRUE(nativePoints.empty());

    const ZGRectArray rects{{10, 20, 5, 30}, {0, 0, 1, 1}};
    ZTArray<ZGNativeRect> nativeRects;
    ZGLinux::CGRectsConvert(rects, nativeRects, {1, 1}, true);
    // Normalising swaps the edges 10 and 5 before the offset is added: left 5 + 1 = 6, width 5.
    // Without it the width stays -5.
    EXPECT_EQ(nativeRects, (ZTArray<ZGNativeRect>{{6, 21, 5, 10}, {1, 1, 1, 1}}));
    ZGLinux::CGRectsConvert(rects, nativeRects, {1, 1}, false);
    EXPECT_EQ(nativeRects, (ZTArray<ZGNativeRect>{{11, 21, -5, 10}, {1, 1, 1, 1}}));
}

TEST(Linux, MatricesKeepTheirSixNumbers) {
    const ZGAffineTransform t{1, 2, 3, 4, 5, 6};
    const ZGNativeAffineTransform n = ZGLinux::CGMatrixConvert(t);
    EXPECT_EQ(n, (ZGNativeAffineTransform{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ZGLinux::ZGMatrixConvert(n), t);
    // Both map a point alike.
    const ZGPoint p = ZGAffineTransformApply(t, {-1, 0.5});
    EXPECT_EQ(ZGNativePointApply(n, {-1, 0.5}), (ZGNativePoint{p.x, p.y}));
}

TEST(Linux, PathCopyUnderTransform) {
    // A null source gives an empty path, not a null result.
    EXPECT_TRUE(ZGLinux::CGPathCreateCopyAndTransform(nullptr, kZGNativeAffineTransformIdentity)
                    ->IsEmpty());
    const ZGNativePath empty;
    EXPECT_TRUE(ZGLinux::CGPathCreateCopyAndTransform(&empty, {2, 0, 0, 2, 1, 1})->IsEmpty());

    ZGNativePath path;
    path.MoveTo({1, 1});
    path.QuadCurveTo({2, 3}, {4, 1});
    path.CloseSubpath();
    // Doubles x and adds 10, and flips y: (2, 3) becomes (14, -3).
    const auto copy = ZGLinux::CGPathCreateCopyAndTransform(&path, {2, 0, 0, -1, 10, 0});
    ZGNativePath expected;
    expected.MoveTo({12, -1});
    expected.QuadCurveTo({14, -3}, {18, -1});
    expected.CloseSubpath();
    EXPECT_EQ(copy->Elements(), expected.Elements());
    // The source is left alone.
    EXPECT_EQ(path.Elements()[0].points[0], (ZGNativePoint{1, 1}));
}

// The provider is a plain function without user data, so the answer for each case travels through
// this variable.
double sAnsweredScale = 2.0;
double AnswerScale() {
    return sAnsweredScale;
}

TEST(Linux, DisplayScaleComesFromTheProviderAndDefaultsToOne) {
    EXPECT_EQ(gZGDisplayScale, 1.0);
    EXPECT_EQ(ZGGraphicsLow::ZGGetMainScreenDisplayScale(), 1.0);

    ZGSetDisplayScaleProvider(&AnswerScale);
    struct Case {
        double answered;
        double scale;
    };
    // Answers that are not both positive and finite fall back to 1.
    const Case cases[] = {
        {2.0, 2.0},
        {1.5, 1.5},
        {0.0, 1.0},
        {-2.0, 1.0},
        {std::numeric_limits<double>::quiet_NaN(), 1.0},
        {std::numeric_limits<double>::infinity(), 1.0},
    };
    for (const Case& c : cases) {
        sAnsweredScale = c.answered;
        EXPECT_EQ(ZGGraphicsLow::ZGGetMainScreenDisplayScale(), c.scale) << c.answered;
    }
    // Asking does not store: the library's start does.
    EXPECT_EQ(gZGDisplayScale, 1.0);

    // Later tests must find no provider installed.
    ZGSetDisplayScaleProvider(nullptr);
    EXPECT_EQ(ZGGraphicsLow::ZGGetMainScreenDisplayScale(), 1.0);
}

}  // namespace
