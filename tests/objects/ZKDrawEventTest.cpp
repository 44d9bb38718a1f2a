// What every drawing of a shape has in common: the body and edges rule, the recommended brush and
// pen, the handle marks and dotted frames, and the handles' find zones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/geometry/ZGAffineTransform.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/draw/ZKFindParam.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/graphics/GeometryPrinters.h"

namespace {

TEST(DrawEventRule, BodyAndEdgesFollowTheFlagsAndTheSelection) {
    struct Case {
        uint32_t flags;
        bool bodySelected, bodyUnselected, edgesSelected, edgesUnselected;
    };
    // Without flags the body shows and the edges do not. 0x100 limits the body to selected shapes
    // and 0x200 to unselected ones, both together allow both, and 0x400 hides it whatever else is
    // set. For the edges 0x1000 and 0x2000 switch each case on, and 0x4000 wins over both. The
    // mixed rows show that the two groups do not affect each other.
    const Case cases[] = {
        {0, true, true, false, false},
        {0x100, true, false, false, false},
        {0x200, false, true, false, false},
        {0x300, true, true, false, false},
        {0x400, false, false, false, false},
        {0x700, false, false, false, false},
        {0x1000, true, true, true, false},
        {0x2000, true, true, false, true},
        {0x3000, true, true, true, true},
        {0x4000, true, true, false, false},
        {0x7000, true, true, false, false},
        {0x400 | 0x1000, false, false, true, false},
        {0x100 | 0x2000, true, false, false, true},
        {0x200 | 0x3000, false, true, true, true},
        // Bits the views set for themselves change nothing.
        {0x10 | 0x20 | 0x10000 | 0x20000, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(ZKDrawEventShowsBody(c.flags, true), c.bodySelected);
        EXPECT_EQ(ZKDrawEventShowsBody(c.flags, false), c.bodyUnselected);
        EXPECT_EQ(ZKDrawEventShowsEdges(c.flags, true), c.edgesSelected);
        EXPECT_EQ(ZKDrawEventShowsEdges(c.flags, false), c.edgesUnselected);
    }
}

TEST(DrawEventRecommended, ContextTakesCopiesOfTheBrushAndPen) {
    struct Case {
        uint32_t flags;
        double alpha;
    };
    const ZGBrush brush(kZGBrushStyleSolid, kZGColorRed, kZGColorBlue);
    const ZGPen pen(kZGBrushStyleSolid, kZGColorGreen, kZGNullColor, 3, kZGPenSizeModeAbsolute);
    // The context starts with alpha 0.25. Either of the bits 0x10 and 0x20 raises it to 1, and
    // 0x10000 leaves it alone.
    for (const Case& c :
         {Case{0, 0.25}, Case{0x10, 1.0}, Case{0x20, 1.0}, Case{0x30, 1.0}, Case{0x10000, 0.25}}) {
        SCOPED_TRACE(c.flags);
        ZKDrawEvent event;
        // The event holds plain pointers, so the brush and pen must live as long as it is used.
        // The context afterwards holds equal objects of its own.
        event.brush = &brush;
        event.pen = &pen;
        event.flags = c.flags;
        DrawingProbe probe(4, 4);
        probe.ctx.alpha = 0.25;
        event.SetupContextWithRecommendedBrushAndPen(&probe.ctx);
        EXPECT_EQ(probe.ctx.alpha, c.alpha);
        EXPECT_TRUE(probe.ctx.brush == brush);
        EXPECT_TRUE(probe.ctx.pen == pen);
    }
    // Nothing to set up, and no crash.
    ZKDrawEvent().SetupContextWithRecommendedBrushAndPen(nullptr);
}

TEST(DrawEventRecommended, NewEventRecommendsNothing) {
    ZKDrawEvent event;
    DrawingProbe probe(4, 4);
    // The context gets a visible brush and pen first, so the test can see that an event without
    // either clears them and does not just leave them in place.
    probe.ctx.brush.SetStyleSolid(kZGColorRed);
    probe.ctx.pen.SetStyleSolid(kZGColorRed, 1);
    event.SetupContextWithRecommendedBrushAndPen(&probe.ctx);
    EXPECT_FALSE(probe.ctx.brush.Appears());
    EXPECT_FALSE(probe.ctx.pen.Appears());
}

// A probe whose context fills handle marks in red without a pen.
struct MarkProbe : DrawingProbe {
    MarkProbe(uint32_t width, uint32_t height) : DrawingProbe(width, height) {
        ctx.brush.SetStyleSolid(kZGColorRed);
    }
};

// Turns a braced list into the array type that the drawing functions take, so the tests can write
// their points in place.
ZGPointArray Points(std::initializer_list<ZGPoint> list) {
    ZGPointArray points;
    for (const ZGPoint& p : list) points.push_back(p);
    return points;
}

TEST(HandleMarks, DrawsTheRangeOfPointsInEitherOrder) {
    // Four points along a row, 20 pixels apart.
    const ZGPointArray points = Points({{10, 10}, {30, 10}, {50, 10}, {70, 10}});
    struct Case {
        uint32_t first, last;
        std::vector<bool> drawn;
    };
    // The two indexes may come in either order, and 0xFFFFFFFF is cut to the last point: 2 to
    // 0xFFFFFFFF draws points 2 and 3, and 0xFFFFFFFF twice draws point 3 alone.
    const Case cases[] = {
        {3, 1, {false, true, true, true}},
        {1, 3, {false, true, true, true}},
        {2, 0xFFFFFFFF, {false, false, true, true}},
        {0, 0xFFFFFFFF, {true, true, true, true}},
        {0xFFFFFFFF, 0xFFFFFFFF, {false, false, false, true}},
        {0, 0, {true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        // Marks 6 pixels wide on points 20 pixels apart do not touch, so the pixel at each point
        // tells about that point's mark alone.
        MarkProbe probe(80, 20);
        ZGDrawStandardPoints(probe.ctx, points, c.first, c.last, 6, false);
        for (size_t i = 0; i < points.size(); ++i) {
            const int x = static_cast<int>(points[i].x);
            EXPECT_EQ(probe.At(x, 10) == kZGColorRed, c.drawn[i]) << "point " << i;
        }
    }
}

TEST(HandleMarks, KeepTheirPixelSizeAtEveryZoom) {
    struct Case {
        double size;
        bool ellipses;
        int width;  // of the mark's middle row, in pixels
    };
    // An odd size is drawn as the even size below it: 7 gives 6 pixels.
    for (const Case& c : {Case{6, false, 6}, Case{7, false, 6}, Case{8, false, 8}, Case{6, true, 6},
                          Case{12, true, 12}}) {
        SCOPED_TRACE(testing::Message() << c.size << (c.ellipses ? " ellipse" : " square"));
        // In drawing units the point is at 20, 5 and 80 for the three zooms. A mark scaled with
        // the drawing would be 24 pixels wide at zoom 4 where 6 are expected.
        for (double zoom : {1.0, 4.0, 0.25}) {
            MarkProbe probe(40, 40);
            probe.ctx.transform = ZGAffineTransformMakeScale(zoom, zoom);
            // The point lands on (20, 20) in pixels at every zoom.
            ZGDrawStandardPoints(probe.ctx, Points({{20 / zoom, 20 / zoom}}), 0, 0, c.size,
                                 c.ellipses);
            EXPECT_EQ(probe.PaintedInRow(20), c.width) << "zoom " << zoom;
            EXPECT_EQ(probe.PaintedInColumn(20), c.width) << "zoom " << zoom;
        }
    }
}

TEST(HandleMarks, EllipsesLeaveTheSquaresCornersEmpty) {
    MarkProbe square(40, 40);
    MarkProbe circle(40, 40);
    ZGDrawStandardPoints(square.ctx, Points({{20, 20}}), 0, 0, 12, false);
    ZGDrawStandardPoints(circle.ctx, Points({{20, 20}}), 0, 0, 12, true);
    // A mark of 12 about (20, 20) starts at 14, so (14, 14) is the square's corner pixel. Its
    // centre is 5.5 off on both axes, about 7.8 from the middle and outside the circle's radius of
    // 6.
    EXPECT_EQ(square.At(14, 14), kZGColorRed);
    EXPECT_EQ(circle.At(14, 14), kZGNullColor);
    EXPECT_EQ(circle.At(20, 20), kZGColorRed);
}

TEST(HandleMarks, DrawNothingWhenInvisible) {
    const ZGPointArray points = Points({{10, 10}});
    struct Case {
        const char* what;
        double alpha;
        bool brush, pen;
    };
    // Each case has a single reason to draw nothing. An alpha of 0.003 is less than one step of an
    // 8-bit channel (1/255, about 0.0039), though brush and pen are set; the other case is opaque
    // but has neither.
    for (const Case& c :
         {Case{"transparent", 0.003, true, true}, Case{"no brush or pen", 1, false, false}}) {
        SCOPED_TRACE(c.what);
        DrawingProbe probe(20, 20);
        probe.ctx.alpha = c.alpha;
        if (c.brush) probe.ctx.brush.SetStyleSolid(kZGColorRed);
        if (c.pen) probe.ctx.pen.SetStyleSolid(kZGColorRed, 1, kZGPenSizeModeAbsolute);
        ZGDrawStandardPoints(probe.ctx, points, 0, 0, 6, true);
        EXPECT_TRUE(probe.IsBlank());
    }
    MarkProbe empty(20, 20);
    // With no points there is no last index to cut 0xFFFFFFFF to, so the range must not be read at
    // all.
    ZGDrawStandardPoints(empty.ctx, ZGPointArray(), 0, 0xFFFFFFFF, 6, true);
    EXPECT_TRUE(empty.IsBlank());
}

TEST(HandleMarks, PenOnlyDrawsRings) {
    DrawingProbe probe(40, 40);
    probe.ctx.pen.SetStyleSolid(kZGColorBlue, 1, kZGPenSizeModeAbsolute);
    // The half pixel puts the edges at 14.5 and 26.5, where a pen 1 pixel wide covers the columns
    // 14 and 26 exactly. On a whole number it would be spread over two columns.
    ZGDrawStandardPoints(probe.ctx, Points({{20.5, 20.5}}), 0, 0, 12, false);
    EXPECT_EQ(probe.At(20, 20), kZGNullColor);
    EXPECT_EQ(probe.At(14, 20), kZGColorBlue);
    EXPECT_EQ(probe.At(26, 20), kZGColorBlue);
}

TEST(DottedFrame, StrokesTheRoundedRectangleInDots) {
    DrawingProbe probe(60, 60);
    probe.ctx.transform = ZGAffineTransformMakeScale(2, 2);
    // Corners (10.2, 10.2) and (49.7, 40.4) in pixels round to (10, 10) and (50, 40).
    ZGDrawStandardDotsRect(probe.ctx, ZGRect{5.1, 5.1, 24.85, 20.2}, kZGColorViolet);
    int onEdges = 0;
    int lit = 0;
    for (int x = 0; x < 60; ++x) {
        for (int y = 0; y < 60; ++y) {
            const ZGColor c = probe.At(x, y);
            if (c.alpha == 0) continue;
            ++lit;
            // An exact colour match is possible because the rounded edges let the 2-pixel pen
            // cover whole pixels. A frame between pixels would leave blended colours.
            EXPECT_EQ(c, kZGColorViolet) << x << ", " << y;
            // A 2-pixel pen about the edges x = 10, 50 and y = 10, 40.
            const bool nearVertical = (x == 9 || x == 10) && y >= 9 && y <= 40;
            const bool nearRight = (x == 49 || x == 50) && y >= 9 && y <= 40;
            const bool nearHorizontal =
                (y == 9 || y == 10 || y == 39 || y == 40) && x >= 9 && x <= 50;
            // The conditions are joined with OR, so a corner pixel that lies on two edges still
            // adds 1 and the sum can be compared with the number of lit pixels.
            onEdges += nearVertical || nearRight || nearHorizontal;
        }
    }
    EXPECT_EQ(onEdges, lit);
    // Dots, not a solid line: the frame's pixels are partly lit.
    const int perimeterPixels = 2 * 2 * (40 + 30);
    EXPECT_GT(lit, perimeterPixels / 8);
    EXPECT_LT(lit, perimeterPixels);
}

TEST(FindZone, EveryHandleGivesItsZone) {
    const ZGRect r{10, 20, 50, 40};
    struct Case {
        ZGPoint at;
        ZKFindZone zone;
    };
    // In the result 0x8 marks the edge x = 10, 0x2 the edge x = 50, 0x4 the edge y = 20 and 0x1
    // the edge y = 40. A corner joins two of them: (10, 20) gives 0x8 | 0x4 = 0xC. The first eight
    // rows are also read by index at the end of the test, so new rows belong after them.
    const Case cases[] = {
        {{10, 30}, 0x8},
        {{10, 20}, 0xC},
        {{30, 20}, 0x4},
        {{50, 20}, 0x6},
        {{50, 30}, 0x2},
        {{50, 40}, 0x3},
        {{30, 40}, 0x1},
        {{10, 40}, 0x9},
        // Within the tolerance of 3 on both axes, beyond it on one.
        {{53, 17}, 0x6},
        {{7, 43}, 0x9},
        {{53.5, 20}, 0},
        {{50, 16.5}, 0},
        {{30, 30}, 0},
        {{20, 25}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        // The tolerance applies to each axis by itself: (53, 17) is 3 off on both and still hits
        // the corner (50, 20), though its straight distance is about 4.2.
        EXPECT_EQ(ZKFindZoneOfPoint(c.at, r, 3), c.zone);
    }
    // The handle points, in the order of their zones.
    const ZGPointArray handles = ZKFindZoneHandlePoints(r);
    ASSERT_EQ(handles.size(), kZKHandleCount);
    for (unsigned int i = 0; i < kZKHandleCount; ++i) {
        EXPECT_EQ(handles[i], cases[i].at);
        EXPECT_EQ(kZKHandleZones[i], cases[i].zone);
    }
}

TEST(FindZone, FirstHandleInOrderWinsOnSmallRectangles) {
    // On a rectangle 2 wide and high every handle is within 3 of the centre: the first, the
    // middle of the left edge, wins.
    EXPECT_EQ(ZKFindZoneOfPoint(ZGPoint{1, 1}, ZGRect{0, 0, 2, 2}, 3), 0x8u);
    // The bottom-left corner is nearer the point, yet the left middle comes first in order.
    EXPECT_EQ(ZKFindZoneOfPoint(ZGPoint{0, -1}, ZGRect{0, 0, 2, 2}, 3), 0x8u);
}

}  // namespace
