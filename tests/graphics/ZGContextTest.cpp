/*
 * Pins how a drawing context turns shapes, transforms, clips and state into pixels. Tests of the
 * state alone use a null port; the others draw through a DrawingProbe or a port over plain memory
 * and look at single pixels or count painted ones. Drawing calls return whether something was
 * drawn, which depends on the port, on a visible brush or pen, on the alpha and on a shape that is
 * not empty. Rectangles are given by their edges, left, top, right, bottom, and may come with the
 * edges swapped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DrawingProbe.h"
#include "GeometryPrinters.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/low/ZGNativePort.h"
#include "graphics/paths/ZGPath.h"

namespace {

TEST(Context, SizeIsRoundedAndStateStartsPlain) {
    // Sizes go to the nearest whole number: 99.5 becomes 100 and 10.4 becomes 10.
    const ZGContext ctx(nullptr, ZGSize{99.5, 10.4});
    EXPECT_EQ(ctx.width, 100.0);
    EXPECT_EQ(ctx.height, 10.0);
    EXPECT_EQ(ctx.flags, kZGContextFlagAntialias);
    EXPECT_EQ(ctx.alpha, 1.0);
    EXPECT_EQ(ctx.colorFactor, 1.0);
    EXPECT_EQ(ctx.transform, kZGAffineTransformIdentity);
    EXPECT_EQ(ctx.brush, kZGNullBrush);
    EXPECT_EQ(ctx.pen, kZGNullPen);
    EXPECT_FALSE(ctx.HasClip());
}

TEST(Context, WithoutPortNothingDraws) {
    ZGContext ctx(nullptr, ZGSize{10, 10});
    // The brush is visible, so the refusals below come from the missing port and not from an empty
    // drawing state.
    ctx.brush.SetStyleSolid(kZGColorRed);
    EXPECT_FALSE(ctx.DrawRect({0, 0, 5, 5}));
    EXPECT_FALSE(ctx.ClearPixels());
}

TEST(Context, ClipRectIsNormalisedAndEmptyLeavesNone) {
    ZGContext ctx(nullptr, ZGSize{10, 10});
    // The left edge 5 lies right of the edge 2; normalising swaps them into 2 to 5.
    ctx.SetClipRect({5, 1, 2, 4});
    ASSERT_TRUE(ctx.HasClip());
    EXPECT_EQ(ctx.GetClipPath()->GetBoundingBox(), (ZGRect{2, 1, 5, 4}));
    // A rectangle without width does not clip everything away. It removes the clip set before, and
    // drawing is unrestricted again.
    ctx.SetClipRect({3, 1, 3, 4});
    EXPECT_FALSE(ctx.HasClip());
    EXPECT_EQ(ctx.GetClipPath(), nullptr);
    ctx.SetClipPath(ZGPath());
    EXPECT_FALSE(ctx.HasClip());
}

TEST(Context, CopiesOwnTheirClipAndState) {
    ZGContext a(nullptr, ZGSize{10, 10});
    a.SetClipRect({0, 0, 4, 4});
    a.brush.SetStyleSolid(kZGColorRed);
    ZGContext b(a);
    ASSERT_TRUE(b.HasClip());
    EXPECT_NE(b.GetClipPath(), a.GetClipPath());
    a.ResetClip();
    a.brush.SetStyleSolid(kZGColorBlue);
    EXPECT_TRUE(b.HasClip());
    EXPECT_EQ(b.brush.GetColor(), kZGColorRed);
    // Self-assignment must not free the clip before copying it.
    b = b;
    EXPECT_TRUE(b.HasClip());
    a = b;
    EXPECT_TRUE(a.HasClip());
    a.alpha = 0.5;
    // Resets the drawing state and the clip but keeps the size, which belongs to the port's area.
    a.ResetAll();
    EXPECT_FALSE(a.HasClip());
    EXPECT_EQ(a.alpha, 1.0);
    EXPECT_EQ(a.brush, kZGNullBrush);
    EXPECT_EQ(a.width, 10.0);
}

TEST(Context, ClearPixelsPaintsOpaqueRgbIgnoringTheDrawingState) {
    DrawingProbe probe(8, 8);
    probe.ctx.transform = ZGAffineTransformMakeScale(3, 3);
    probe.ctx.alpha = 0.2;
    probe.ctx.SetClipRect({0, 0, 1, 1});
    // The edges are rounded to whole pixels: 1.4, 2.6, 3.5, 4 become 1, 3, 4, 4, which covers
    // columns 1 to 3 of row 3. The colour's alpha of 0 is replaced by 255.
    EXPECT_TRUE(probe.ctx.ClearPixelsRect(ZGColor{10, 20, 30, 0}, {1.4, 2.6, 3.5, 4}));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 3 && y < 4;
            EXPECT_EQ(probe.At(x, y), inside ? (ZGColor{10, 20, 30, 255}) : kZGNullColor)
                << x << "," << y;
        }
    }
    // The rectangle starts at 8.5, right of the last column 7, so no pixel is left to paint.
    EXPECT_FALSE(probe.ctx.ClearPixelsRect(kZGColorRed, {8.5, 0, 20, 8}));
    EXPECT_TRUE(probe.ctx.ClearPixels());
    EXPECT_EQ(probe.At(7, 7), kZGColorBlack);
}

TEST(Context, FitRuleKeepsAspectOrStretches) {
    struct Case {
        ZGRect source, dest;
        bool keepAspect;
        ZGAffineTransform expected;
    };
    // With the aspect kept, the smaller scale wins and the rest is split evenly: 10 by 20 into 100
    // by 100 allows 10 and 5, so 5 is used, the width becomes 50 and the margin 25. In the flipped
    // case the source offset counts too: 25 - 2 * 5 = 15 and 100 + 3 * 5 = 115. A source without
    // width or height gives the null transform.
    const Case cases[] = {
        {{0, 0, 10, 20}, {0, 0, 100, 100}, true, {5, 0, 0, 5, 25, 0}},
        {{0, 0, 20, 10}, {0, 0, 100, 100}, true, {5, 0, 0, 5, 0, 25}},
        {{0, 0, 10, 20}, {0, 0, 100, 100}, false, {10, 0, 0, 5, 0, 0}},
        {{2, 3, 12, 23}, {0, 100, 100, 0}, true, {5, 0, 0, -5, 15, 115}},
        {{0, 0, 10, 0}, {0, 0, 100, 100}, true, kZGNullAffineTransform},
        {{0, 0, 0, 10}, {0, 0, 100, 100}, false, kZGNullAffineTransform},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZGContextGetFitTransform(c.source, c.dest, c.keepAspect), c.expected);
    }
}

TEST(Context, PathFittedWithAspectIsCentred) {
    DrawingProbe probe(100, 100);
    probe.ctx.brush.SetStyleSolid(kZGColorRed);
    ZGPath path;
    path.AddRect({3, 4, 13, 24}, false);
    ASSERT_TRUE(probe.ctx.DrawPath(path, ZGRect{0, 0, 100, 100}, true));
    // The 10 by 20 path is scaled by 5 to 50 by 100, which fills columns 25 to 74 over the full
    // height.
    EXPECT_EQ(probe.PaintedInRow(50), 50);
    EXPECT_EQ(probe.At(24, 50), kZGNullColor);
    EXPECT_EQ(probe.At(25, 50), kZGColorRed);
    EXPECT_EQ(probe.At(74, 50), kZGColorRed);
    EXPECT_EQ(probe.At(75, 50), kZGNullColor);
    EXPECT_EQ(probe.PaintedInColumn(50), 100);
}

TEST(Context, FlatPathFitsDrawNothingAndLeaveThePortUsable) {
    DrawingProbe probe(20, 20);
    probe.ctx.brush.SetStyleSolid(kZGColorRed);
    probe.ctx.pen.SetStyleSolid(kZGColorBlue, 2);
    ZGPath flat;
    flat.AddSegment({0, 5}, {10, 5});
    // The fill is skipped; the stroke of a path collapsed to one point shows nothing.
    probe.ctx.DrawPath(flat, ZGRect{0, 0, 20, 20}, true);
    EXPECT_TRUE(probe.IsBlank());
    // A normal rectangle right after the degenerate fit shows that no unusable transform was left
    // behind in the port.
    EXPECT_TRUE(probe.ctx.DrawRect({2, 2, 6, 6}));
    EXPECT_EQ(probe.At(3, 3), kZGColorRed);
}

TEST(Context, SegmentsStrokeOnly) {
    DrawingProbe probe(20, 20);
    probe.ctx.brush.SetStyleSolid(kZGColorRed);
    // A segment has no area, so the visible brush does not count and without a pen nothing is
    // drawn.
    EXPECT_FALSE(probe.ctx.DrawSegment({2, 10}, {18, 10}));
    probe.ctx.pen.SetStyleSolid(kZGColorBlue, 2, kZGPenSizeModeAbsolute);
    EXPECT_TRUE(probe.ctx.DrawSegment({2, 10}, {18, 10}));
    // A pen of 2 centred on y = 10 covers 9 to 11, exactly two rows.
    EXPECT_EQ(probe.PaintedInColumn(10), 2);
    EXPECT_EQ(probe.At(10, 10), kZGColorBlue);
}

TEST(Context, ShapesNormaliseAndSkipEmptyOrInvisible) {
    DrawingProbe probe(20, 20);
    probe.ctx.brush.SetStyleSolid(kZGColorRed);
    EXPECT_FALSE(probe.ctx.DrawRect({4, 4, 4, 10}));
    EXPECT_FALSE(probe.ctx.DrawEllipseInRect({4, 4, 10, 4}));
    // Just below 1/255 (about 0.00392), the smallest step of an 8-bit alpha, so the shapes count
    // as invisible.
    probe.ctx.alpha = 0.0039;
    EXPECT_FALSE(probe.ctx.DrawRect({0, 0, 20, 20}));
    EXPECT_FALSE(probe.ctx.DrawRoundedRect({0, 0, 20, 20}, 0.5));
    EXPECT_TRUE(probe.IsBlank());
    probe.ctx.alpha = 1;
    EXPECT_TRUE(probe.ctx.DrawEllipseInRect({20, 20, 0, 0}));
    EXPECT_EQ(probe.At(10, 10), kZGColorRed);
    EXPECT_EQ(probe.At(0, 0), kZGNullColor);
    probe.bitmap.ClearPixels();
    const ZGRectArray rects{{0, 0, 2, 2}, {4, 4, 6, 6}};
    // The shift moves the second square to rows 18 and 19, and the first to rows 14 and 15.
    EXPECT_TRUE(probe.ctx.DrawRects(rects, ZGAffineTransformMakeTranslation(0, 14)));
    EXPECT_EQ(probe.At(5, 19), kZGColorRed);
    EXPECT_EQ(probe.At(3, 17), kZGNullColor);
}

TEST(Context, ClipUsesTheContextTransformAndTheNonZeroRule) {
    DrawingProbe probe(24, 24);
    probe.ctx.brush.SetStyleSolid(kZGColorRed);
    probe.ctx.transform = ZGAffineTransformMakeScale(2, 2);
    ZGPath clip;
    clip.AddRect({1, 1, 11, 11}, false);
    clip.AddRect({3, 3, 9, 9}, false);
    probe.ctx.SetClipPath(clip);
    // The fill under its own transform: the clip stays in the context's coordinates.
    ZGPath all;
    all.AddRect({0, 0, 24, 24}, false);
    // The path's transform is combined with the context's: 0.5 times 2 gives 1, so the fill
    // reaches all 24 pixels. The clip is scaled by 2 alone, and its outer square from 1 to 11
    // covers 2 to 22.
    ASSERT_TRUE(probe.ctx.DrawPath(all, ZGAffineTransformMakeScale(0.5, 0.5)));
    EXPECT_EQ(probe.At(1, 1), kZGNullColor);
    EXPECT_EQ(probe.At(2, 2), kZGColorRed);
    // Both squares wind the same way: the inner one stays inside by the non-zero rule.
    EXPECT_EQ(probe.At(12, 12), kZGColorRed);
    EXPECT_EQ(probe.At(21, 21), kZGColorRed);
    EXPECT_EQ(probe.At(22, 22), kZGNullColor);
}

TEST(Context, PortsWithADisplayScaleDrawInUnitsOfScalePixels) {
    // 16 rows of 64 bytes, at 4 bytes a pixel. The buffer is declared before the port that draws
    // into it, so it is destroyed after it.
    std::vector<uint8_t> memory(16 * 4 * 16, 0);
    ZGNativePortPtr port = ZGNativePortCreateForPixels(memory.data(), 16, 16, 64, 2.0);
    ASSERT_NE(port, nullptr);
    ZGContext ctx(port.get(), ZGSize{8, 8});
    // Without antialiasing the edges are hard, and each pixel can be compared exactly.
    ctx.flags = 0;
    ctx.brush.SetStyleSolid(kZGColorGreen);
    // At 2 pixels per unit, the edges 1, 2, 3, 3 become 2, 4, 6, 6: columns 2 to 5 of rows 4 and
    // 5.
    ASSERT_TRUE(ctx.DrawRect({1, 2, 3, 3}));
    ZGBitmapOfContext pixels(port.get(), 0);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 4 && y < 6;
            EXPECT_EQ(pixels.GetPixelColor(x, y), inside ? kZGColorGreen : kZGNullColor);
        }
    }
}

}  // namespace
