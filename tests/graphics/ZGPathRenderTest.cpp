/*
 * Draws small shapes through a ZGContext and compares the pixels read back with colours worked out
 * by hand or by small models kept apart from the drawing code. A test builds a DrawingProbe, or a
 * ScaledProbe where the display scale matters, sets the brush, pen, transform or alpha on its
 * context, draws, and then reads pixels. The settings have to come before the draw they are meant
 * for. Brushes and pens with unusual stored values are made by writing a record to a memory file
 * and reading it back. The last two tests call the blend table and the ray geometry directly,
 * without drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "DrawingProbe.h"
#include "GeometryPrinters.h"
#include "graphics/drawing/ZGBrushPatterns.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/drawing/ZGShadingRobot.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/low/ZGDrawMode.h"
#include "graphics/low/ZGGraphicsLow.h"
#include "graphics/low/ZGNativePort.h"
#include "graphics/paths/ZGPath.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Black to white makes the three colour channels equal to 255 times the mix factor, so a gradient
// test can compare one computed grey value per pixel.
constexpr ZGColor kDark{0, 0, 0, 255};
constexpr ZGColor kLight{255, 255, 255, 255};

ZGPath RectPath(const ZGRect& r) {
    ZGPath path;
    path.AddRect(r, false);
    return path;
}

// A brush as a record with the given values would read it back, unclamped.
ZGBrush BrushFromRecord(ZGBrushStyle style, uint16_t patternIndex, ZGColor c1, ZGColor c2,
                        float blend, float angle, float cx, float cy) {
    // The fields have to be written in the order and width in which ReadFromFile takes them. The
    // checks are EXPECT rather than ASSERT because a failing ASSERT returns without a value, which
    // does not compile in a function that returns a brush.
    ZKFile file(kZKFileMemory);
    EXPECT_EQ(file.CreateForReadWrite(), 0);
    EXPECT_EQ(ZKFileWriteUInt16(file, style), 0);
    EXPECT_EQ(ZKFileWriteUInt16(file, 0), 0);
    EXPECT_EQ(ZKFileWriteUInt16(file, patternIndex), 0);
    EXPECT_EQ(ZKFileWriteUInt16(file, 0), 0);
    EXPECT_EQ(ZKFileWriteZGColor(file, c1), 0);
    EXPECT_EQ(ZKFileWriteZGColor(file, c2), 0);
    for (float v : {blend, angle, cx, cy}) EXPECT_EQ(ZKFileWriteFloat32(file, v), 0);
    EXPECT_EQ(ZKFileWriteUInt64(file, 0), 0);
    // Writing leaves the position at the end of the record; without the rewind the read would
    // start there.
    file.SetPos(0);
    ZGBrush brush;
    EXPECT_EQ(brush.ReadFromFile(file), 0);
    return brush;
}

// A solid blue pen of absolute size as a record with the given values would read it back,
// unclamped.
ZGPen PenFromRecord(float size, float ratio, float angle) {
    ZKFile file(kZKFileMemory);
    EXPECT_EQ(file.CreateForReadWrite(), 0);
    // The zero is spelled uint16_t{0} because a braced list in a range-for needs elements of one
    // type; a plain 0 would be an int.
    for (uint16_t v : {kZGPenSizeModeAbsolute, kZGPenLineCapButt, kZGPenLineJoinMiter, uint16_t{0}})
        EXPECT_EQ(ZKFileWriteUInt16(file, v), 0);
    for (float v : {size, ratio, angle}) EXPECT_EQ(ZKFileWriteFloat32(file, v), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ZKFileWriteUInt32(file, 0), 0);
    // The pen record ends with a whole brush record, written by the brush itself so that its
    // layout is not repeated here.
    EXPECT_EQ(ZGBrush(kZGBrushStyleSolid, kZGColorBlue, kZGColorBlue).WriteToFile(file), 0);
    file.SetPos(0);
    ZGPen pen;
    EXPECT_EQ(pen.ReadFromFile(file), 0);
    return pen;
}

// The mix factor of the second colour by an independent reading of the blend rule: the control
// points (0, 0), (mid, 0.5), (1, 1) joined by straight lines, sampled at the table entry of t.
double ModelFactor(double t, double mid) {
    // The table has 512 entries, so t = 1 rounds to 512 and has to be clamped to the last index,
    // 511.
    const double index = std::clamp(std::floor(t * 512 + 0.5), 0.0, 511.0);
    const double p = index / 511.0;
    return p <= mid ? 0.5 * p / mid : 0.5 + 0.5 * (p - mid) / (1 - mid);
}

TEST(PathRender, SolidFillCoversPixelCentresInside) {
    DrawingProbe probe(10, 10);
    probe.ctx.brush.SetStyleSolid(kZGColorRed);
    ASSERT_TRUE(probe.ctx.DrawPath(RectPath({2, 3, 6, 8})));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // A pixel belongs to the shape when its centre does: for the x range 2 to 6 the
            // centres 2.5 to 5.5 qualify, which are pixels 2 to 5. The half-open comparison says
            // the same in whole numbers.
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
            EXPECT_EQ(probe.At(x, y), inside ? kZGColorRed : kZGNullColor) << x << "," << y;
        }
    }
}

TEST(PathRender, ColorFactorScalesRgbOfFillsStrokesAndPatterns) {
    struct Case {
        double factor;
        ZGColor expected;
    };
    // The products are cut off, not rounded, and limited to 255: 200 × 1.003 = 200.6 gives 200,
    // and 200 × 2 = 400 gives 255. NaN counts as factor 0. Alpha stays 255 throughout.
    const Case cases[] = {
        {0.5, {100, 50, 0, 255}}, {2.0, {255, 200, 0, 255}}, {1.003, {200, 100, 0, 255}},
        {0.0, {0, 0, 0, 255}},    {kNaN, {0, 0, 0, 255}},
    };
    const ZGColor colour{200, 100, 0, 255};
    for (const Case& c : cases) {
        DrawingProbe probe(16, 8);
        probe.ctx.colorFactor = c.factor;
        probe.ctx.brush.SetStyleSolid(colour);
        probe.ctx.pen.SetStyleSolid(colour, 2, kZGPenSizeModeAbsolute);
        ASSERT_TRUE(probe.ctx.DrawRect({2, 2, 6, 6}));
        // The 2 wide pen on the edge x = 2 covers x from 1 to 3, so pixel 4 shows the fill alone
        // and pixel 1, outside the rectangle, shows the stroke alone.
        EXPECT_EQ(probe.At(4, 4), c.expected) << c.factor;
        EXPECT_EQ(probe.At(1, 4), c.expected) << c.factor;
        probe.ctx.pen = kZGNullPen;
        // Both pattern colours are the same, so the pixel checked shows the scaled colour
        // whichever cell it falls in.
        probe.ctx.brush.SetStylePattern(colour, colour, 13);
        ASSERT_TRUE(probe.ctx.DrawRect({8, 0, 16, 8}));
        EXPECT_EQ(probe.At(12, 4), c.expected) << c.factor;
    }
}

TEST(PathRender, DrawModesChooseFillAndStroke) {
    struct Case {
        ZGDrawMode mode;
        bool drew;
        ZGColor centre, edge, outsideEdge;
    };
    // The pen straddles the edge x = 4 and covers x from 3 to 5. Pixel 4 lies in both fill and
    // stroke, so blue there proves that the stroke is painted after the fill; pixel 3 is reached
    // by the stroke only. With both parts switched off the call must also report that nothing was
    // drawn.
    const Case cases[] = {
        {kZGDrawModeFillAndStroke, true, kZGColorRed, kZGColorBlue, kZGColorBlue},
        {kZGDrawModeNoStroke, true, kZGColorRed, kZGColorRed, kZGNullColor},
        {kZGDrawModeNoFill, true, kZGNullColor, kZGColorBlue, kZGColorBlue},
        {kZGDrawModeNoFill | kZGDrawModeNoStroke, false, kZGNullColor, kZGNullColor, kZGNullColor},
    };
    for (const Case& c : cases) {
        DrawingProbe probe(16, 16);
        probe.ctx.brush.SetStyleSolid(kZGColorRed);
        probe.ctx.pen.SetStyleSolid(kZGColorBlue, 2, kZGPenSizeModeAbsolute);
        EXPECT_EQ(ZGGraphicsLow::ZGContextDrawPath(probe.ctx, RectPath({4, 4, 12, 12}),
                                                   kZGAffineTransformIdentity, c.mode),
                  c.drew);
        EXPECT_EQ(probe.At(8, 8), c.centre) << c.mode;
        EXPECT_EQ(probe.At(4, 8), c.edge) << c.mode;
        EXPECT_EQ(probe.At(3, 8), c.outsideEdge) << c.mode;
    }
}

TEST(PathRender, EveryPatternPaintsItsCellsFromTheRoundedPhase) {
    // The phases cover zero, positive, negative, fractional and larger than one cell block.
    // Fractions round to the nearest whole pixel, so (-2.4, 1.6) acts as (-2, 2), and 13 acts as 5
    // because the pattern repeats every 8 pixels.
    const ZGPoint phases[] = {{0, 0}, {3, 5}, {-2.4, 1.6}, {13, -9}};
    for (unsigned int index = 1; index <= kZGBrushPatternCount; ++index) {
        for (const ZGPoint& phase : phases) {
            DrawingProbe probe(16, 16);
            probe.ctx.brush.SetStylePattern(kZGColorRed, kZGColorBlue, index);
            probe.ctx.patternPhase = phase;
            ASSERT_TRUE(probe.ctx.DrawRect({0, 0, 16, 16}));
            const int px = static_cast<int>(std::floor(phase.x + 0.5));
            const int py = static_cast<int>(std::floor(phase.y + 0.5));
            // Pattern indexes count from 1 while the table of masks counts from 0.
            const uint64_t mask = kZGBrushPatterns[index - 1];
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    // The remainder of a negative number is negative in C++, so 8 is added and the
                    // remainder taken again. For x = 0 and px = 3 this gives -3, then 5.
                    const int cx = ((x - px) % 8 + 8) % 8;
                    const int cy = ((y - py) % 8 + 8) % 8;
                    // Byte cy of the mask is the row; its bit 7 is column 0.
                    const bool fore = ((mask >> (8 * cy)) & (0x80u >> cx)) != 0;
                    ASSERT_EQ(probe.At(x, y), fore ? kZGColorRed : kZGColorBlue)
                        << "pattern " << index << " phase " << phase.x << "," << phase.y
                        << " pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST(PathRender, PatternCellsKeepTheirSizeUnderTransforms) {
    DrawingProbe probe(32, 32);
    probe.ctx.transform = ZGAffineTransformMakeScale(4, 4);
    probe.ctx.brush.SetStylePattern(kZGColorRed, kZGColorBlue, 2);
    // The two scales multiply to 8, so the 4 × 4 rectangle fills the whole 32 × 32 probe. The red
    // column must still be one pixel wide and come back every 8 pixels; cells that grew with the
    // transform would make it 8 pixels wide.
    ASSERT_TRUE(probe.ctx.DrawPath(RectPath({0, 0, 4, 4}), ZGAffineTransformMakeScale(2, 2)));
    for (int x = 0; x < 32; ++x) {
        EXPECT_EQ(probe.At(x, 20), x % 8 == 0 ? kZGColorRed : kZGColorBlue) << x;
    }
}

// A zero-filled port of width × height pixels at a display scale, antialiasing off.
struct ScaledProbe {
    // Pixels take 4 bytes, and the product is taken in size_t so that it cannot wrap at 32 bits.
    // The context is sized in units, not pixels: 45 pixels at scale 1.5 are 30 units.
    ScaledProbe(uint32_t width, uint32_t height, double scale)
        : memory(size_t{width} * 4 * height, 0),
          port(ZGNativePortCreateForPixels(memory.data(), width, height, width * 4, scale)),
          ctx(port.get(), ZGSize{width / scale, height / scale}) {
        ctx.flags = 0;
    }

    // The pixels as they are now, (x, y) with y up.
    ZGBitmapOfContext Pixels() const { return ZGBitmapOfContext(port.get(), 0); }

    // The order of these members matters. They are initialised from top to bottom, and the port
    // needs the memory's address while the context needs the port; destruction runs the other way,
    // so the pixels outlive the port that was created over them.
    std::vector<uint8_t> memory;
    ZGNativePortPtr port;
    ZGContext ctx;
};

// The colour of the device pixel (x, y), y up, under a pattern brush at a display scale, by an
// independent reading: the pixel's centre in units of the port's base space, less the rounded
// phase, picks the cell (a centre on the edge between two cells takes the lower one), and byte
// cy of the mask is cell row cy counted upward, its bit 7 column 0.
ZGColor PatternModelAt(uint64_t mask, double scale, const ZGPoint& phase, int x, int y,
                       ZGColor fore, ZGColor back) {
    const auto cell = [scale](int pixel, double phase) {
        // At scale 1.5 and phase 0, pixel 1 has its centre at 1.5 / 1.5 = 1, exactly between cells
        // 0 and 1. Taking ceil(1) - 1 = 0 picks the lower cell, where floor would pick cell 1.
        // Away from an edge the two agree: a centre at 0.5 gives cell 0 either way.
        const double at = (pixel + 0.5) / scale - std::floor(phase + 0.5);
        return ((static_cast<int>(std::ceil(at)) - 1) % 8 + 8) % 8;
    };
    const int cx = cell(x, phase.x);
    const int cy = cell(y, phase.y);
    return ((mask >> (8 * cy)) & (0x80u >> cx)) != 0 ? fore : back;
}

TEST(PathRender, PatternFillsAndPensPaintTheCellUnderEachDevicePixel) {
    struct Case {
        double scale;
        uint32_t width, height;  // pixels, not multiples of the cell
        ZGPoint phase;
    };
    // Scales 1.5 and 0.5 put pixel centres on cell edges; at 100 dots per inch over 96 cells
    // repeat every 25 pixels; at the square root of 2 they never repeat in whole pixels.
    const Case cases[] = {
        {1, 37, 29, {3, -5}},          {1, 43, 33, {-2.4, 6.6}},         {2, 46, 34, {5, 1}},
        {3, 50, 47, {-7, 3}},          {1.5, 45, 39, {1, -2}},           {0.5, 40, 36, {3, 1}},
        {100.0 / 96, 52, 31, {-3, 4}}, {std::sqrt(2.0), 41, 37, {2, 5}},
    };
    // Pattern 36 has no symmetry, so a cell flipped or shifted shows.
    constexpr unsigned int kIndex = 36;
    // The mask is read from the table the drawing code's header declares, so the model checks
    // where cells land, not the pattern's design.
    const uint64_t mask = kZGBrushPatterns[kIndex - 1];
    // Each shape drawn by a brush (or a pen) of the given style, under a turning transform.
    const auto draw = [](ZGContext* ctx, ZGBrushStyle style, int shape) {
        const double w = ctx->width;
        const double h = ctx->height;
        // Brush, pen and transform are reset on entry so that a shape is drawn with one of brush
        // or pen only. The phase is left alone, because the caller sets it before calling.
        ctx->brush = kZGNullBrush;
        ctx->pen = kZGNullPen;
        ctx->transform = kZGAffineTransformIdentity;
        ZGBrush brush(style, kZGColorRed, kZGColorBlue);
        if (style == kZGBrushStylePattern) brush.SetStylePattern(kZGColorRed, kZGColorBlue, kIndex);
        switch (shape) {
            case 0:
                ctx->brush = brush;
                return ctx->DrawRect({0, 0, w, h});
            case 1:
                ctx->brush = brush;
                // Moves the centre to the origin, turns by 0.4 radians and moves back, so the
                // ellipse turns about the middle of the drawing. The pattern cells are expected to
                // stay upright, since the model knows nothing of this transform.
                ctx->transform = ZGAffineTransformConcat(
                    ZGAffineTransformConcat(ZGAffineTransformMakeTranslation(-w / 2, -h / 2),
                                            ZGAffineTransformMakeRotation(0.4)),
                    ZGAffineTransformMakeTranslation(w / 2, h / 2));
                return ctx->DrawEllipseInRect({w * 0.1, h * 0.2, w * 0.9, h * 0.8});
            default:
                // The pen is first made solid to fix its width and size mode, then given the brush
                // under test, so solid and pattern strokes have the same outline.
                ctx->pen = ZGPen(kZGBrushStyleSolid, kZGColorRed, kZGColorBlue, h / 6,
                                 kZGPenSizeModeAbsolute);
                ctx->pen.SetBrush(brush);
                return ctx->DrawLines({{w * 0.1, h * 0.1}, {w * 0.9, h * 0.5}, {w * 0.2, h * 0.9}},
                                      false);
        }
    };
    for (const Case& c : cases) {
        for (int shape = 0; shape < 3; ++shape) {
            // The same shape is drawn twice, first solid and then in the pattern. The solid
            // drawing tells which pixels the shape covers, so the test needs no model of ellipse
            // or stroke outlines, only of the cell colours.
            ScaledProbe solid(c.width, c.height, c.scale);
            ASSERT_TRUE(draw(&solid.ctx, kZGBrushStyleSolid, shape));
            ScaledProbe pattern(c.width, c.height, c.scale);
            pattern.ctx.patternPhase = c.phase;
            ASSERT_TRUE(draw(&pattern.ctx, kZGBrushStylePattern, shape));
            const ZGBitmapOfContext covered = solid.Pixels();
            const ZGBitmapOfContext drawn = pattern.Pixels();
            int painted = 0;
            for (uint32_t y = 0; y < c.height; ++y) {
                for (uint32_t x = 0; x < c.width; ++x) {
                    const bool inside = covered.GetPixelColor(x, y).alpha != 0;
                    painted += inside;
                    // Pixels outside the shape must stay empty; pixels inside must have exactly
                    // the model's colour. Antialiasing is off, so there are no partly covered
                    // pixels to allow for.
                    const ZGColor expected =
                        inside ? PatternModelAt(mask, c.scale, c.phase, static_cast<int>(x),
                                                static_cast<int>(y), kZGColorRed, kZGColorBlue)
                               : kZGNullColor;
                    ASSERT_EQ(drawn.GetPixelColor(x, y), expected)
                        << "scale " << c.scale << " shape " << shape << " pixel " << x << "," << y;
                }
            }
            // Guards against an empty solid drawing, with which a pattern that painted nothing
            // would pass as well.
            EXPECT_GT(painted, 0) << "scale " << c.scale << " shape " << shape;
        }
    }
}

TEST(PathRender, GradientsFollowTheTransforms) {
    DrawingProbe probe(64, 4);
    probe.ctx.transform = ZGAffineTransformMakeScale(2, 1);
    probe.ctx.brush.SetStyleLinearGradient(kDark, kLight, 0.5, 0);
    // The scales of the path and of the context multiply to 4 across, so 16 units become 64 pixels
    // and the gradient must stretch with them. Pixel 31 then has t = 31.5 / 64, table index 252
    // and grey 126.
    ASSERT_TRUE(probe.ctx.DrawPath(RectPath({0, 0, 16, 4}), ZGAffineTransformMakeScale(2, 1)));
    for (int x = 0; x < 64; ++x) {
        const double k = ModelFactor((x + 0.5) / 64, 0.5);
        const uint8_t v = static_cast<uint8_t>(std::floor(255 * k + 0.5));
        EXPECT_TRUE(Near(probe.At(x, 1), ZGColor{v, v, v, 255}, 2)) << x;
    }
}

TEST(PathRender, PatternTwoIsAVerticalLineInColumnZero) {
    DrawingProbe probe(16, 8);
    probe.ctx.brush.SetStylePattern(kZGColorRed, kZGColorBlue, 2);
    ASSERT_TRUE(probe.ctx.DrawRect({0, 0, 16, 8}));
    for (int x = 0; x < 16; ++x) {
        // All 8 rows of each column count as painted: the second colour is laid down too, not left
        // transparent between the lines.
        EXPECT_EQ(probe.PaintedInColumn(x), 8);
        EXPECT_EQ(probe.At(x, 3), x % 8 == 0 ? kZGColorRed : kZGColorBlue) << x;
    }
}

TEST(PathRender, StoredPatternIndexesOutOfRangeDrawTheNearestPattern) {
    struct Case {
        uint16_t stored, drawn;
    };
    // The stored index is kept as read, which the GetPatternIndex check confirms, and is limited
    // only when drawing: 0 draws as pattern 1 and 60 as pattern 53.
    for (const Case& c : {Case{0, 1}, Case{60, 53}}) {
        DrawingProbe stored(8, 8);
        stored.ctx.brush = BrushFromRecord(kZGBrushStylePattern, c.stored, kZGColorRed,
                                           kZGColorBlue, 0.5f, 0, 0.5f, 0.5f);
        ASSERT_EQ(stored.ctx.brush.GetPatternIndex(), c.stored);
        ASSERT_TRUE(stored.ctx.DrawRect({0, 0, 8, 8}));
        DrawingProbe drawn(8, 8);
        drawn.ctx.brush.SetStylePattern(kZGColorRed, kZGColorBlue, c.drawn);
        ASSERT_TRUE(drawn.ctx.DrawRect({0, 0, 8, 8}));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) ASSERT_EQ(stored.At(x, y), drawn.At(x, y)) << c.stored;
        }
    }
}

TEST(PathRender, LinearGradientFollowsTheBlendModel) {
    // A blend of 0.5 gives an even ramp; the other two values move the half-and-half mix to a
    // quarter and to four fifths of the width, so a drawing that ignored the blend would fail.
    for (double blend : {0.5, 0.25, 0.8}) {
        DrawingProbe probe(64, 4);
        probe.ctx.brush.SetStyleLinearGradient(kDark, kLight, blend, 0);
        ASSERT_TRUE(probe.ctx.DrawRect({0, 0, 64, 4}));
        for (int x = 0; x < 64; ++x) {
            const double k = ModelFactor((x + 0.5) / 64, blend);
            // The unary plus in the message below makes the 8-bit channel values print as numbers
            // instead of characters. The tolerance of 2 leaves room for rounding in the shading.
            const uint8_t v = static_cast<uint8_t>(std::floor(255 * k + 0.5));
            EXPECT_TRUE(Near(probe.At(x, 1), ZGColor{v, v, v, 255}, 2))
                << "blend " << blend << " x " << x << ": " << +probe.At(x, 1).red << " vs " << +v;
        }
    }
}

TEST(PathRender, LinearGradientDirectionFollowsTheAngle) {
    DrawingProbe across(32, 8);
    across.ctx.brush.SetStyleLinearGradient(kZGColorRed, kZGColorBlue, 0.5, 0);
    ASSERT_TRUE(across.ctx.DrawRect({0, 0, 32, 8}));
    // The end pixels are not pure: the centre of pixel 0 lies at 0.5 / 32 of the way, about 4
    // steps of 255 into the blend, which the tolerance of 8 covers.
    EXPECT_TRUE(Near(across.At(0, 4), kZGColorRed, 8));
    EXPECT_TRUE(Near(across.At(31, 4), kZGColorBlue, 8));

    DrawingProbe down(8, 32);
    down.ctx.brush.SetStyleLinearGradient(kZGColorRed, kZGColorBlue, 0.5, kPi / 2);
    ASSERT_TRUE(down.ctx.DrawRect({0, 0, 8, 32}));
    // With y counted upward, row 31 is the top. An angle of π/2 therefore runs the gradient from
    // top to bottom, with the first colour at the top.
    EXPECT_TRUE(Near(down.At(4, 31), kZGColorRed, 8));
    EXPECT_TRUE(Near(down.At(4, 0), kZGColorBlue, 8));
}

TEST(PathRender, GradientAngleCountsModuloHalfATurn) {
    struct Case {
        float stored, reduced;
    };
    // Angles that differ by π must draw alike: 0.6 + π comes down to 0.6, and -2.5 goes up to
    // about 0.64. Under a full-turn rule the two drawings would run in opposite directions.
    const Case cases[] = {{0.6f + static_cast<float>(kPi), 0.6f}, {-2.5f, -2.5f + kPiF}};
    for (const Case& c : cases) {
        DrawingProbe a(24, 24);
        a.ctx.brush = BrushFromRecord(kZGBrushStyleLinearGradient, 1, kDark, kLight, 0.5f, c.stored,
                                      0.5f, 0.5f);
        ASSERT_TRUE(a.ctx.DrawRect({0, 0, 24, 24}));
        DrawingProbe b(24, 24);
        b.ctx.brush = BrushFromRecord(kZGBrushStyleLinearGradient, 1, kDark, kLight, 0.5f,
                                      c.reduced, 0.5f, 0.5f);
        ASSERT_TRUE(b.ctx.DrawRect({0, 0, 24, 24}));
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) ASSERT_TRUE(Near(a.At(x, y), b.At(x, y), 1)) << x << y;
        }
        // And not the same as the opposite direction.
        EXPECT_FALSE(Near(a.At(0, 12), a.At(23, 12), 40));
    }
}

TEST(PathRender, RadialGradientIsAnEllipseFittedToTheRect) {
    DrawingProbe probe(200, 100);
    probe.ctx.brush.SetStyleRadialGradient(kZGColorRed, kZGColorBlue, 0.5, 0.5, 0.5);
    ASSERT_TRUE(probe.ctx.DrawRect({0, 0, 200, 100}));
    // The outer ellipse passes just inside the corners: their pixels show the second colour
    // within the last steps of the table.
    for (const ZGPoint& corner :
         {ZGPoint{0, 0}, ZGPoint{199, 0}, ZGPoint{0, 99}, ZGPoint{199, 99}}) {
        EXPECT_TRUE(Near(probe.At(int(corner.x), int(corner.y)), kZGColorBlue, 3));
    }
    EXPECT_TRUE(Near(probe.At(100, 50), kZGColorRed, 3));
    // Equal fractions of the two semi-axes (141.4 and 70.7) show equal colours.
    EXPECT_TRUE(Near(probe.At(100 + 70, 50), probe.At(100, 50 + 35), 3));
    // At equal distances in pixels the fractions are 0.25 across and 0.50 upward, so the colours
    // must differ clearly. A circular gradient would fail here.
    EXPECT_FALSE(Near(probe.At(100 + 35, 50), probe.At(100, 50 + 35), 20));
}

TEST(PathRender, RadialBlendPlacesTheMidMixFromTheCentre) {
    // A radial gradient counts its blend from the outside: blend 0.25 puts the mid-mix at three
    // quarters of the radius (0.707 × 100).
    DrawingProbe probe(100, 100);
    probe.ctx.brush.SetStyleRadialGradient(kDark, kLight, 0.25, 0.5, 0.5);
    ASSERT_TRUE(probe.ctx.DrawRect({0, 0, 100, 100}));
    // The factor is the float 0.707 widened to double, which differs slightly from the double
    // 0.707.
    const double radius = 100 * static_cast<double>(0.707f);
    // Along the diagonal, where the whole radius lies inside the square.
    for (int d = 0; d < 50; ++d) {
        // The pixel centre lies d + 0.5 from the middle on both axes, hence the square root of 2.
        // At d = 49 this is 0.990, still short of the outer edge.
        const double t = (d + 0.5) * std::sqrt(2.0) / radius;
        const double k = ModelFactor(t, 0.75);
        const uint8_t v = static_cast<uint8_t>(std::floor(255 * k + 0.5));
        EXPECT_TRUE(Near(probe.At(50 + d, 50 + d), ZGColor{v, v, v, 255}, 2)) << d;
    }
    // The pixel centre (87.5, 87.5) lies at 0.75 of the radius.
    EXPECT_TRUE(Near(probe.At(87, 87), ZGColor{128, 128, 128, 255}, 2));
}

TEST(PathRender, GradientEndsExactlyInTheSecondColour) {
    DrawingProbe probe(64, 4);
    ZTBrushCustomGradient<double> custom;
    const double factors[] = {0, 1};
    const double positions[] = {0, 1};
    custom.SetFactors(factors, positions, 2);
    // The bounds end at 32, half of the drawn width, so the gradient is complete there and the
    // right half must show the second colour with no tolerance at all.
    custom.SetBounds({0, 0, 32, 4});
    probe.ctx.brush.SetStyleLinearGradient(kZGColorRed, kZGColorBlue, custom, 0);
    ASSERT_TRUE(probe.ctx.DrawRect({0, 0, 64, 4}));
    for (int x = 32; x < 64; ++x) EXPECT_EQ(probe.At(x, 2), kZGColorBlue) << x;
    for (int x = 0; x < 32; ++x) {
        // The blend is a straight line from 0 to 1, so the factor is the table index over 511. The
        // index needs no clamp here: its largest value, at x = 31, is 504, which gives blue 252
        // and red 3.
        const double k = std::floor((x + 0.5) / 32 * 512 + 0.5) / 511;
        const auto blue = static_cast<uint8_t>(std::floor(255 * k + 0.5));
        EXPECT_TRUE(
            Near(probe.At(x, 2), ZGColor{static_cast<uint8_t>(255 - blue), 0, blue, 255}, 1))
            << x;
    }
}

TEST(PathRender, CustomGradientWithOnePointShowsTheFirstColour) {
    DrawingProbe probe(32, 4);
    ZTBrushCustomGradient<double> custom;
    const double one[] = {1.0};
    // A single point gives no span to blend over. The point's factor of 1 is not used: the result
    // is the first colour everywhere, in line with the blend table, which is all zeros for a count
    // of 1.
    custom.SetFactors(one, one, 1);
    probe.ctx.brush.SetStyleLinearGradient(kZGColorRed, kZGColorBlue, custom, 0);
    ASSERT_TRUE(probe.ctx.DrawRect({0, 0, 32, 4}));
    for (int x = 0; x < 32; ++x) EXPECT_EQ(probe.At(x, 2), kZGColorRed) << x;
}

TEST(PathRender, GradientsClipByTheNonZeroRule) {
    // The rectangles overlap from x = 6 to 12. The solid fill leaves the overlap empty, as the
    // even-odd rule does, while the gradient fills it. Pixel 8 lies in the overlap and pixel 19
    // beyond both rectangles.
    const ZGRectArray rects{{0, 0, 12, 8}, {6, 0, 18, 8}};
    DrawingProbe solid(20, 8);
    solid.ctx.brush.SetStyleSolid(kZGColorRed);
    ASSERT_TRUE(solid.ctx.DrawRects(rects));
    EXPECT_EQ(solid.At(8, 4), kZGNullColor);
    DrawingProbe gradient(20, 8);
    gradient.ctx.brush.SetStyleLinearGradient(kZGColorRed, kZGColorRed, 0.5, 0);
    ASSERT_TRUE(gradient.ctx.DrawRects(rects));
    EXPECT_EQ(gradient.At(8, 4), kZGColorRed);
    EXPECT_EQ(gradient.At(19, 4), kZGNullColor);
}

TEST(PathRender, GradientOverAFlatBoxFillsNothing) {
    DrawingProbe probe(20, 20);
    probe.ctx.brush.SetStyleLinearGradient(kZGColorRed, kZGColorBlue, 0.5, 0);
    ZGPath line;
    // A horizontal segment has a bounding box of height 0, which gives a gradient nothing to span;
    // the call must return false and leave the pixels untouched.
    line.AddSegment({0, 10}, {20, 10});
    EXPECT_FALSE(probe.ctx.DrawPath(line));
    EXPECT_TRUE(probe.IsBlank());
}

TEST(PathRender, StrokeWidthIsRelativeOrAbsolute) {
    struct Case {
        ZGPenSizeMode mode;
        int painted;
    };
    // Under a scale of 3 a relative width of 2 becomes 6 pixels, while an absolute width stays at
    // 2. The segment lands at y = 30, so row 30, directly above its centre line, is covered in
    // both cases.
    for (const Case& c : {Case{kZGPenSizeModeRelative, 6}, Case{kZGPenSizeModeAbsolute, 2}}) {
        DrawingProbe probe(100, 60);
        probe.ctx.transform = ZGAffineTransformMakeScale(3, 3);
        probe.ctx.pen.SetStyleSolid(kZGColorBlue, 2, c.mode);
        ASSERT_TRUE(probe.ctx.DrawSegment({2, 10}, {30, 10}));
        EXPECT_EQ(probe.PaintedInColumn(50), c.painted) << c.mode;
        EXPECT_EQ(probe.At(50, 30), kZGColorBlue);
    }
}

TEST(PathRender, CalligraphicPenIsThinAlongItsAngle) {
    struct Case {
        double ratio;
        int horizontal, vertical;
    };
    // At angle 0 the ratio narrows the pen across, so a horizontal line keeps its thickness of 10
    // and a vertical one gets 10 × ratio. With ratio 0 the vertical line must still show, one
    // pixel wide.
    for (const Case& c : {Case{0.5, 10, 5}, Case{0.0, 10, 1}, Case{1.0, 10, 10}}) {
        DrawingProbe probe(60, 60);
        probe.ctx.pen.SetStyleSolid(kZGColorBlue, 10, kZGPenSizeModeAbsolute);
        probe.ctx.pen.SetRatio(c.ratio);
        probe.ctx.pen.SetAngle(0);
        ASSERT_TRUE(probe.ctx.DrawSegment({5, 15}, {55, 15}));
        ASSERT_TRUE(probe.ctx.DrawSegment({40, 25}, {40, 55}));
        // Column 20 meets only the horizontal line and row 45 only the vertical one, so each count
        // measures a single stroke.
        EXPECT_EQ(probe.PaintedInColumn(20), c.horizontal) << c.ratio;
        EXPECT_EQ(probe.PaintedInRow(45), c.vertical) << c.ratio;
    }
}

TEST(PathRender, CalligraphicAngleTurnsWithTheTransform) {
    // The pen angle is counted from the call's own rotation: a pen at angle π/2 drawn under a
    // quarter turn is thin across the (turned) direction again.
    DrawingProbe probe(60, 60);
    probe.ctx.pen.SetStyleSolid(kZGColorBlue, 10, kZGPenSizeModeAbsolute);
    probe.ctx.pen.SetRatio(0.5);
    probe.ctx.pen.SetAngle(kPi / 2);
    ZGPath vertical;
    // The quarter turn takes (x, y) to (-y, x), so this segment lands on (40, 25) to (40, 55), the
    // vertical line of the previous test. Pen angle and turn add up to π, which is as thin across
    // as angle 0: 10 × 0.5 = 5.
    vertical.AddSegment({25, -40}, {55, -40});
    const ZGAffineTransform quarter = ZGAffineTransformMakeRotation(kPi / 2);
    ASSERT_TRUE(probe.ctx.DrawPath(vertical, quarter));
    EXPECT_EQ(probe.PaintedInRow(45), 5);
}

TEST(PathRender, GradientPensStrokeInTheirFirstColourAndPatternPensInThePattern) {
    DrawingProbe probe(40, 20);
    probe.ctx.pen =
        ZGPen(kZGBrushStyleLinearGradient, kZGColorRed, kZGColorBlue, 4, kZGPenSizeModeAbsolute);
    ASSERT_TRUE(probe.ctx.DrawSegment({0, 5}, {40, 5}));
    for (int x = 0; x < 40; ++x) EXPECT_EQ(probe.At(x, 5), kZGColorRed) << x;
    ZGBrush pattern;
    // The pattern's colours differ from the gradient's first colour, so a pen that kept its old
    // brush would show red.
    pattern.SetStylePattern(kZGColorGreen, kZGColorBlue, 2);
    probe.ctx.pen.SetBrush(pattern);
    ASSERT_TRUE(probe.ctx.DrawSegment({0, 15}, {40, 15}));
    for (int x = 0; x < 40; ++x) {
        EXPECT_EQ(probe.At(x, 15), x % 8 == 0 ? kZGColorGreen : kZGColorBlue) << x;
    }
}

TEST(PathRender, GlobalAlphaAppliesOncePerDraw) {
    DrawingProbe probe(40, 40);
    probe.ctx.alpha = 0.5;
    probe.ctx.brush.SetStyleSolid(kZGColorRed);
    ASSERT_TRUE(probe.ctx.DrawRect({0, 0, 10, 10}));
    probe.ctx.brush.SetStylePattern(kZGColorRed, kZGColorRed, 13);
    ASSERT_TRUE(probe.ctx.DrawRect({10, 0, 20, 10}));
    probe.ctx.brush.SetStyleLinearGradient(kZGColorRed, kZGColorRed, 0.5, 0);
    ASSERT_TRUE(probe.ctx.DrawRect({20, 0, 30, 10}));
    // One pixel from each of the three fills. Half of 255 is 127.5, so either rounding is
    // accepted. Red equals alpha because the colour reads back multiplied by its alpha; applying
    // alpha twice would bring it down to about 64.
    for (int x : {5, 15, 25}) {
        const ZGColor c = probe.At(x, 5);
        EXPECT_TRUE(c.alpha == 127 || c.alpha == 128) << x << ": " << +c.alpha;
        EXPECT_EQ(c.red, c.alpha) << x;
    }
    // A pattern stroke that crosses itself is seen through the alpha once.
    probe.ctx.brush = kZGNullBrush;
    ZGBrush pattern;
    pattern.SetStylePattern(kZGColorBlue, kZGColorBlue, 13);
    probe.ctx.pen =
        ZGPen(kZGBrushStyleSolid, kZGColorBlue, kZGColorBlue, 4, kZGPenSizeModeAbsolute);
    probe.ctx.pen.SetBrush(pattern);
    // The last segment runs down x = 20 and crosses the first at (20, 30). If the overlap were
    // painted twice its alpha would be about 191, not 127 or 128; pixel (5, 30) lies on the first
    // segment alone and serves as the reference.
    const ZGPointArray cross{{0, 30}, {40, 30}, {20, 38}, {20, 20}};
    ASSERT_TRUE(probe.ctx.DrawLines(cross, false));
    EXPECT_EQ(probe.At(20, 30), probe.At(5, 30));
    EXPECT_TRUE(probe.At(20, 30).alpha == 127 || probe.At(20, 30).alpha == 128);
}

TEST(PathRender, AlphaBelowTheThresholdDrawsNothing) {
    DrawingProbe probe(10, 10);
    // Just below 1 / 255, which is about 0.00392. Both brush and pen are set, so neither part may
    // draw.
    probe.ctx.alpha = 0.0039;
    probe.ctx.brush.SetStyleSolid(kZGColorRed);
    probe.ctx.pen.SetStyleSolid(kZGColorRed, 2);
    EXPECT_FALSE(probe.ctx.DrawPath(RectPath({0, 0, 10, 10})));
    EXPECT_TRUE(probe.IsBlank());
}

TEST(PathRender, UnusableTransformsSkipOneDrawAndKeepThePort) {
    // In order: all zeros, a matrix that flattens y, a NaN entry, an infinite translation, and
    // scales so small that their product, 1e-400, underflows to 0 in a double although neither
    // entry is 0.
    const ZGAffineTransform unusable[] = {
        kZGNullAffineTransform,       {1, 0, 0, 0, 0, 0},
        {kNaN, 0, 0, 1, 0, 0},        {1, 0, 0, 1, std::numeric_limits<double>::infinity(), 0},
        {1e-200, 0, 0, 1e-200, 0, 0},
    };
    for (const ZGAffineTransform& t : unusable) {
        DrawingProbe probe(20, 20);
        probe.ctx.transform = t;
        for (const ZGBrush& brush :
             {ZGBrush(kZGBrushStyleSolid, kZGColorRed, kZGColorRed),
              ZGBrush(kZGBrushStylePattern, kZGColorRed, kZGColorBlue),
              ZGBrush(kZGBrushStyleLinearGradient, kZGColorRed, kZGColorBlue),
              ZGBrush(kZGBrushStyleRadialGradient, kZGColorRed, kZGColorBlue)}) {
            probe.ctx.brush = brush;
            EXPECT_FALSE(probe.ctx.DrawRect({2, 2, 18, 18})) << brush.GetStyle();
        }
        EXPECT_TRUE(probe.IsBlank());
        // A normal draw on the same context follows the refused ones, so a clip or other port
        // state left behind by a skipped draw would show up here.
        probe.ctx.transform = kZGAffineTransformIdentity;
        probe.ctx.brush.SetStyleSolid(kZGColorRed);
        EXPECT_TRUE(probe.ctx.DrawRect({4, 4, 8, 8}));
        EXPECT_EQ(probe.At(6, 6), kZGColorRed);
    }
}

TEST(PathRender, StrokesUnderAZeroTransformShowNothing) {
    DrawingProbe probe(20, 20);
    probe.ctx.transform = kZGNullAffineTransform;
    for (double ratio : {1.0, 0.3}) {
        probe.ctx.pen.SetStyleSolid(kZGColorBlue, 4);
        probe.ctx.pen.SetRatio(ratio);
        // The return value is not checked, because the test asks only that no pixel is painted,
        // whatever the call reports.
        probe.ctx.DrawRect({2, 2, 18, 18});
        probe.ctx.pen.SetStyleSolid(kZGColorBlue, 4, kZGPenSizeModeAbsolute);
        probe.ctx.DrawRect({2, 2, 18, 18});
    }
    EXPECT_TRUE(probe.IsBlank());
    probe.ctx.transform = kZGAffineTransformIdentity;
    EXPECT_TRUE(probe.ctx.DrawRect({2, 2, 18, 18}));
    EXPECT_EQ(probe.At(2, 10), kZGColorBlue);
}

TEST(PathRender, NonFinitePointsAndPhasesSkipCleanly) {
    DrawingProbe probe(20, 20);
    probe.ctx.brush.SetStyleSolid(kZGColorRed);
    ZGPath path;
    path.StartSubPath({0, 0});
    path.AddLine({kNaN, 5});
    path.AddLine({10, 10});
    // One NaN point makes the whole path unusable: the call returns false rather than filling the
    // part made of finite points.
    EXPECT_FALSE(probe.ctx.DrawPath(path));
    probe.ctx.patternPhase = {kNaN, std::numeric_limits<double>::infinity()};
    probe.ctx.brush.SetStylePattern(kZGColorRed, kZGColorBlue, 2);
    // A bad phase, unlike a bad point, does not stop the draw. Pixel (0, 0) is red as it would be
    // with phase 0, since pattern 2 has its line in column 0.
    EXPECT_TRUE(probe.ctx.DrawRect({0, 0, 20, 20}));
    EXPECT_EQ(probe.At(0, 0), kZGColorRed);
}

TEST(PathRender, NaNBrushValuesDrawCleanly) {
    for (ZGBrushStyle style : {kZGBrushStyleLinearGradient, kZGBrushStyleRadialGradient}) {
        DrawingProbe probe(32, 32);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        probe.ctx.brush = BrushFromRecord(style, 1, kZGColorRed, kZGColorBlue, nan, nan, nan, nan);
        // The brush still holds the NaN after reading, so the replacement by usable values has to
        // happen while drawing.
        EXPECT_TRUE(std::isnan(probe.ctx.brush.GetGradientBlend()));
        ASSERT_TRUE(probe.ctx.DrawRect({0, 0, 32, 32}));
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) ASSERT_EQ(probe.At(x, y).alpha, 255) << x << "," << y;
        }
        // Taken as blend 0.5 and centre 0.5 (and angle 0).
        DrawingProbe plain(32, 32);
        plain.ctx.brush = BrushFromRecord(style, 1, kZGColorRed, kZGColorBlue, 0.5f, 0, 0.5f, 0.5f);
        ASSERT_TRUE(plain.ctx.DrawRect({0, 0, 32, 32}));
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) ASSERT_EQ(probe.At(x, y), plain.At(x, y));
        }
    }
    DrawingProbe custom(32, 8);
    ZTBrushCustomGradient<double> g;
    const double factors[] = {kNaN, 1, 0.5};
    const double positions[] = {0, kNaN, 1};
    g.SetFactors(factors, positions, 3);
    g.SetBounds({0, 0, kNaN, 8});
    custom.ctx.brush.SetStyleLinearGradient(kZGColorRed, kZGColorBlue, g, kNaN);
    // With a NaN width in the bounds the test expects no particular result, only that the call
    // returns. The next draw has usable bounds, but still the NaN factor, position and angle, and
    // must paint opaque pixels.
    custom.ctx.DrawRect({0, 0, 32, 8});
    g.SetBounds({0, 0, 32, 8});
    custom.ctx.brush.SetStyleLinearGradient(kZGColorRed, kZGColorBlue, g, kNaN);
    EXPECT_TRUE(custom.ctx.DrawRect({0, 0, 32, 8}));
    EXPECT_EQ(custom.At(16, 4).alpha, 255);
}

TEST(PathRender, PensReadAsTheyStandDrawWithinTheirRange) {
    // Widths beyond 96 draw 96 wide; an angle that is not finite draws as angle 0.
    struct Case {
        float size, ratio, angle;
        double drawnSize;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The stored pen is compared with an ordinary one that has the drawn size and the same ratio
    // but no angle set. The rows with ratio 0.5 show the effect of the angle; at ratio 1 only the
    // size counts.
    const Case cases[] = {
        {1e30f, 1, 0, 96},   {inf, 1, 0, 96},      {10, 0.5f, nan, 10},
        {10, 0.5f, inf, 10}, {10, 0.5f, -inf, 10}, {1e30f, 0.5f, nan, 96},
    };
    for (const Case& c : cases) {
        DrawingProbe stored(128, 160);
        stored.ctx.pen = PenFromRecord(c.size, c.ratio, c.angle);
        ASSERT_EQ(stored.ctx.pen.GetSize(), c.size);
        DrawingProbe drawn(128, 160);
        drawn.ctx.pen.SetStyleSolid(kZGColorBlue, c.drawnSize, kZGPenSizeModeAbsolute);
        drawn.ctx.pen.SetRatio(c.ratio);
        for (DrawingProbe* probe : {&stored, &drawn}) {
            EXPECT_TRUE(probe->ctx.DrawSegment({20, 40}, {108, 40})) << c.size << " " << c.angle;
            // One horizontal and one vertical stroke, because a pen of ratio 0.5 turned by a wrong
            // angle would change their thicknesses. Even at 96 wide they stay apart: the first
            // reaches up to y = 88, the second starts at 100.
            EXPECT_TRUE(probe->ctx.DrawSegment({64, 100}, {64, 150})) << c.size << " " << c.angle;
        }
        // Two empty drawings would be equal too, so the reference has to show something first.
        ASSERT_FALSE(drawn.IsBlank());
        for (int y = 0; y < 160; ++y) {
            for (int x = 0; x < 128; ++x) {
                ASSERT_EQ(stored.At(x, y), drawn.At(x, y))
                    << "size " << c.size << " angle " << c.angle << " pixel " << x << "," << y;
            }
        }
    }
}

TEST(ShadingRobot, BlendTableRampsBetweenControlPointsAndClampsInFloatingPoint) {
    _LowCGShadingRobot robot;
    const double factors[] = {0, 0.5, 1};
    const double positions[] = {0, 0.25, 1};
    robot.SetBlend(factors, positions, 3);
    EXPECT_EQ(robot.table[0], 0.0);
    // The middle control point lands on index 128. Index 64, halfway to it, holds half of its
    // factor, 0.25, and is compared with a small tolerance because it is interpolated.
    EXPECT_EQ(robot.table[128], 0.5);  // floor(0.25 × 511 + 0.5)
    EXPECT_DOUBLE_EQ(robot.table[64], 0.25);
    EXPECT_EQ(robot.table[511], 1.0);
    // An input of 1.0 rounds to index 512 and has to come back to 511. NaN counts as 0. The limit
    // must be applied before converting to an integer, since converting a double as large as 1e300
    // to an int is undefined.
    EXPECT_EQ(robot.FactorAt(1.0), 1.0);
    EXPECT_EQ(robot.FactorAt(kNaN), 0.0);
    EXPECT_EQ(robot.FactorAt(-5), 0.0);
    EXPECT_EQ(robot.FactorAt(1e300), 1.0);

    const double wild[] = {kNaN, 2, -1, std::numeric_limits<double>::infinity()};
    robot.SetBlend(wild, wild, 4);
    // The two comparisons also catch NaN, because any ordered comparison with NaN is false.
    for (double v : robot.table) ASSERT_TRUE(v >= 0.0 && v <= 1.0);
    // The table still holds values from the call before, so zeros here prove that a count of 1
    // overwrites it rather than returning early. The null positions below must give zeros as well.
    robot.SetBlend(factors, positions, 1);
    for (double v : robot.table) ASSERT_EQ(v, 0.0);
    robot.SetBlend(factors, nullptr, 3);
    for (double v : robot.table) ASSERT_EQ(v, 0.0);
}

TEST(ShadingRobot, PointOnRectMeetsTheBoundaryAlongTheRay) {
    struct Case {
        double angle;
        ZGPoint expected;
    };
    const ZGRect r{0, 0, 200, 100};
    // The ray starts at the centre, (100, 50), and stops at the first side it meets. At π/4 the
    // top is reached after 50 units up, hence also 50 across: (150, 100). The angle atan2(50, 100)
    // hits the corner itself. At π + 0.1 the left side is met 100 × tan(0.1), about 10.03, below
    // the centre. NaN is taken as angle 0.
    const Case cases[] = {
        {0, {200, 50}},
        {kPi / 2, {100, 100}},
        {kPi, {0, 50}},
        {-kPi / 2, {100, 0}},
        {kPi / 4, {150, 100}},
        {std::atan2(50, 100), {200, 100}},
        {kPi + 0.1, {0, 50 - 100 * std::tan(0.1)}},
        {kNaN, {200, 50}},
    };
    for (const Case& c : cases) {
        const ZGPoint p = _LowCGShadingPointOnRectAtAngle(r, c.angle);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.angle;
        EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.angle;
    }
}

}  // namespace
