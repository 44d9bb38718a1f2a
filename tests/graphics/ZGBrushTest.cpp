/*
 * Pins the behaviour of brushes and pens: defaults, clamping in the setters, visibility, deep
 * copies, seeded randomising and the binary records. GoldenBrush and GoldenPen build fixed objects
 * through the setters, and the byte tables beside them hold the records these must give in either
 * byte order. The record tests write an object to a memory stream, compare the bytes, then read
 * the table into an object that starts with other values. Setters clamp while record reading takes
 * values as stored, so the two ways in are tested apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "GeometryPrinters.h"
#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGPen.h"
#include "graphics/geometry/ZGGeometry.h"
#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/system/ZKSys.h"
#include "tests/kernel/LogCapture.h"
#include "tests/kernel/MemoryStream.h"

namespace {

using Bytes = MemoryStream::Bytes;

using Stream = MemoryStream;

// The blend, angle and centres (0.25, 1.5, 0.125, 0.75) have exact float values, so records and
// read-back objects can be compared without a tolerance. A change here has to be made in both byte
// tables too.
ZGBrush GoldenBrush() {
    ZGBrush b;
    b.SetStyleLinearGradient({1, 2, 3, 4}, {5, 6, 7, 8}, 0.25, 1.5);
    b.SetFillMode(kZGBrushFillModeWinding);
    b.SetPatternIndex(7);
    b.SetGradientCenterX(0.125);
    b.SetGradientCenterY(0.75);
    return b;
}

// A brush record takes 40 bytes in either order. The colour components 1 to 8 are single bytes and
// keep their sequence in both tables; wider fields are swapped.
const Bytes kGoldenBrushLittle = {
    0x03, 0x00, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
    0x07, 0x08, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0x3E,
    0x00, 0x00, 0x40, 0x3F, 0,    0,    0,    0,    0,    0,    0,    0,
};
const Bytes kGoldenBrushBig = {
    0x00, 0x03, 0x00, 0x01, 0x00, 0x07, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
    0x07, 0x08, 0x3E, 0x80, 0x00, 0x00, 0x3F, 0xC0, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00,
    0x3F, 0x40, 0x00, 0x00, 0,    0,    0,    0,    0,    0,    0,    0,
};

ZGPen GoldenPen() {
    ZGPen p(kZGBrushStyleSolid, kZGColorRed, kZGColorBlue, 2.5, kZGPenSizeModeAbsolute);
    p.SetLineCap(kZGPenLineCapRound);
    p.SetLineJoin(kZGPenLineJoinBevel);
    p.SetRatio(0.5);
    p.SetAngle(0.75);
    // Replaces the solid brush that the constructor made, so the pen's record ends in the golden
    // brush's bytes.
    p.SetBrush(GoldenBrush());
    return p;
}

Bytes GoldenPenBytes(bool big) {
    Bytes head = big ? Bytes{0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x40, 0x20,
                             0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x3F, 0x40, 0x00, 0x00}
                     : Bytes{0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                             0x20, 0x40, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x40, 0x3F};
    // The 20 bytes above are padded with zeros to 40, and the 40-byte brush record follows, which
    // makes 80 bytes for a pen.
    head.resize(40, 0);
    const Bytes& brush = big ? kGoldenBrushBig : kGoldenBrushLittle;
    head.insert(head.end(), brush.begin(), brush.end());
    return head;
}

TEST(Brush, DefaultsAndConstructors) {
    const ZGBrush b;
    EXPECT_EQ(b.GetStyle(), kZGBrushStyleNone);
    EXPECT_EQ(b.GetFillMode(), kZGBrushFillModeEvenOdd);
    EXPECT_EQ(b.GetPatternIndex(), 1);
    EXPECT_EQ(b.GetGradientBlend(), 0.5f);
    EXPECT_EQ(b.GetGradientCenterX(), 0.5f);
    EXPECT_EQ(b.GetCustomGradient(), nullptr);
    // Style 9 lies past the last style, so the constructor clamps it to the radial gradient just
    // as SetStyle does.
    EXPECT_EQ(ZGBrush(9, kZGColorRed, kZGColorBlue).GetStyle(), kZGBrushStyleRadialGradient);
    const ZGPen p;
    EXPECT_EQ(p.GetSizeMode(), kZGPenSizeModeRelative);
    EXPECT_EQ(p.GetSize(), 1.0f);
    EXPECT_EQ(p.GetRatio(), 1.0f);
    // Constructor arguments are limited as well: a size of 500 becomes 96, and the size mode 7
    // ends as relative.
    EXPECT_EQ(ZGPen(kZGBrushStyleSolid, kZGColorRed, kZGColorRed, 500, 7).GetSize(), 96.0f);
    EXPECT_EQ(ZGPen(kZGBrushStyleSolid, kZGColorRed, kZGColorRed, 5, 7).GetSizeMode(),
              kZGPenSizeModeRelative);
}

TEST(Brush, SettersClampAndNormalise) {
    ZGBrush b;
    b.SetPatternIndex(0);
    EXPECT_EQ(b.GetPatternIndex(), 1);
    b.SetPatternIndex(200);
    EXPECT_EQ(b.GetPatternIndex(), 53);
    struct AngleCase {
        double given, stored;
    };
    // Angles are brought back by whole turns: -π/2 becomes 3π/2 and 7.0 becomes about 0.717. A
    // full negative turn ends at 2π, not at 0, so the upper end belongs to the range.
    for (const AngleCase& c :
         {AngleCase{-kPi / 2, 3 * kPi / 2}, AngleCase{-k2Pi, k2Pi}, AngleCase{7.0, 7.0 - k2Pi}}) {
        b.SetGradientAngle(c.given);
        EXPECT_FLOAT_EQ(b.GetGradientAngle(), static_cast<float>(c.stored)) << c.given;
    }
    // NaN compares false with any bound, so a plain min/max could let it through; it has to end at
    // 0 like a negative blend.
    for (double v : {-1.0, std::nan("")}) {
        b.SetGradientBlend(v);
        EXPECT_EQ(b.GetGradientBlend(), 0.0f);
    }
    b.SetGradientCenterY(4);
    EXPECT_EQ(b.GetGradientCenterY(), 1.0f);
    b.SetFillMode(9);
    EXPECT_EQ(b.GetFillMode(), kZGBrushFillModeWinding);
    b.SetStyle(12);
    EXPECT_EQ(b.GetStyle(), kZGBrushStyleRadialGradient);

    ZGPen p;
    // A pen's angle repeats after half a turn, unlike a brush's: 3π/2 less π gives π/2.
    p.SetAngle(3 * kPi / 2);
    EXPECT_FLOAT_EQ(p.GetAngle(), static_cast<float>(kPi / 2));
    p.SetSize(-3);
    EXPECT_EQ(p.GetSize(), 0.0f);
    p.SetRatio(2);
    EXPECT_EQ(p.GetRatio(), 1.0f);
    p.SetLineCap(9);
    p.SetLineJoin(9);
    EXPECT_EQ(p.GetLineCap(), 2);
    EXPECT_EQ(p.GetLineJoin(), 2);
    p.SetSizeMode(0);
    EXPECT_EQ(p.GetSizeMode(), kZGPenSizeModeAbsolute);
}

TEST(Brush, AppearsByStyleAndAlpha) {
    const ZGColor clear{255, 0, 0, 0};
    struct Case {
        ZGBrushStyle style;
        ZGColor c1, c2;
        bool appears;
    };
    // A solid brush depends on its first colour alone. Patterns and gradients appear as soon as
    // either colour has some alpha, and the None style stays invisible even with opaque colours.
    const Case cases[] = {
        {kZGBrushStyleNone, kZGColorRed, kZGColorRed, false},
        {kZGBrushStyleSolid, clear, kZGColorRed, false},
        {kZGBrushStyleSolid, kZGColorRed, clear, true},
        {kZGBrushStylePattern, clear, kZGColorRed, true},
        {kZGBrushStyleLinearGradient, clear, clear, false},
        {kZGBrushStyleRadialGradient, kZGColorRed, clear, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZGBrush(c.style, c.c1, c.c2).Appears(), c.appears) << c.style;
    }
    // A pen also needs a size: with an opaque solid brush, size 0 draws nothing and size 1 does.
    ZGPen p(kZGBrushStyleSolid, kZGColorRed, kZGColorRed, 0, kZGPenSizeModeAbsolute);
    EXPECT_FALSE(p.Appears());
    p.SetSize(1);
    EXPECT_TRUE(p.Appears());
}

TEST(Brush, CopiesDuplicateTheCustomGradientAndArrow) {
    ZTBrushCustomGradient<double> g;
    const float factors[] = {0, 1};
    g.SetFactors(factors, factors, 2);
    g.SetBounds({1, 2, 3, 4});
    ZGBrush a;
    a.SetStyleRadialGradient(kZGColorRed, kZGColorBlue, g, 0.2, 0.3);
    ZGBrush b(a);
    ASSERT_NE(b.GetCustomGradient(), nullptr);
    // The pointers must differ while the brushes compare equal, so equality cannot rest on the
    // gradient's address.
    EXPECT_NE(b.GetCustomGradient(), a.GetCustomGradient());
    EXPECT_EQ(b, a);
    // Changing to the solid style drops the gradient of a. The copy still has its two factors and
    // its bounds, which a shared pointer to freed memory would not give.
    a.SetStyleSolid(kZGColorRed);
    EXPECT_EQ(a.GetCustomGradient(), nullptr);
    EXPECT_EQ(b.GetCustomGradient()->FactorCount(), 2u);
    EXPECT_EQ(b.GetCustomGradient()->Bounds(), (ZGRect{1, 2, 3, 4}));

    ZGPen p;
    ZGPenCustomArrow arrow;
    // Arrow values are clamped too: the size 50 becomes 20 and the ratio -1 becomes 0.
    arrow.SetBegArrow(50, -1);
    EXPECT_EQ(arrow.GetBegSize(), 20.0f);
    EXPECT_EQ(arrow.GetBegRatio(), 0.0f);
    p.SetCustomArrow(arrow);
    // q exists before it gets the value, so this goes through assignment, where the brush above
    // went through the copy constructor.
    ZGPen q;
    q = p;
    ASSERT_NE(q.GetCustomArrow(), nullptr);
    EXPECT_NE(q.GetCustomArrow(), p.GetCustomArrow());
    EXPECT_TRUE(q.GetCustomArrow()->HasBegArrow());
}

TEST(Brush, RecordsMatchGoldenBytesInBothOrders) {
    struct Case {
        unsigned int order;
        const Bytes& brush;
        bool big;
    };
    for (const Case& c : {Case{kZKFileLittleEndian, kGoldenBrushLittle, false},
                          Case{kZKFileBigEndian, kGoldenBrushBig, true}}) {
        Stream out(c.order);
        ASSERT_EQ(GoldenBrush().WriteToFile(out.file()), 0);
        EXPECT_EQ(out.bytes(), c.brush);
        EXPECT_EQ(out.bytes().size(), kZGBrushRecordSize);
        Stream in(c.brush, c.order);
        ZGBrush read;
        // The target starts with red colours, a custom gradient and another angle, so a match with
        // the golden brush cannot come from values that were there before.
        read.SetStyleLinearGradient(kZGColorRed, kZGColorRed, ZTBrushCustomGradient<double>(), 0);
        ASSERT_EQ(read.ReadFromFile(in.file()), 0);
        EXPECT_EQ(read, GoldenBrush());

        Stream penOut(c.order);
        ASSERT_EQ(GoldenPen().WriteToFile(penOut.file()), 0);
        EXPECT_EQ(penOut.bytes(), GoldenPenBytes(c.big));
        EXPECT_EQ(penOut.bytes().size(), kZGPenRecordSize);
        Stream penIn(GoldenPenBytes(c.big), c.order);
        ZGPen pen;
        ZGPenCustomArrow arrow;
        arrow.SetEndArrow(3, 0.5);
        pen.SetCustomArrow(arrow);
        ASSERT_EQ(pen.ReadFromFile(penIn.file()), 0);
        // The record does not hold the arrow: reading keeps it.
        ASSERT_NE(pen.GetCustomArrow(), nullptr);
        // The golden pen has no arrow, so the kept one must go before the two can be compared.
        pen.ResetCustomArrow();
        EXPECT_EQ(pen, GoldenPen());
    }
}

TEST(Brush, RecordsKeepStoredValuesAsTheyStand) {
    // Reading bypasses the clamping of the setters: style 9 and pattern index 0 come back
    // unchanged, where SetStyle and SetPatternIndex would give the radial gradient and 1.
    Bytes bytes = kGoldenBrushLittle;
    bytes[0] = 9;      // style
    bytes[4] = 0;      // pattern index
    // With the zero bytes at 16 and 17, the little-endian float becomes 0x7FC00000, a quiet NaN.
    bytes[18] = 0xC0;  // blend: NaN
    bytes[19] = 0x7F;
    Stream in(bytes, kZKFileLittleEndian);
    ZGBrush b;
    ASSERT_EQ(b.ReadFromFile(in.file()), 0);
    EXPECT_EQ(b.GetStyle(), 9);
    EXPECT_EQ(b.GetPatternIndex(), 0);
    EXPECT_TRUE(std::isnan(b.GetGradientBlend()));
    EXPECT_FALSE(b.Appears());
    Stream out(kZKFileLittleEndian);
    ASSERT_EQ(b.WriteToFile(out.file()), 0);
    // The bytes are compared rather than the brushes, since NaN is unequal even to itself.
    EXPECT_EQ(out.bytes(), bytes);
}

TEST(Brush, TruncatedRecordsGiveTheReadErrorAndTheNullValue) {
    LogCapture log;
    // Lengths run from nothing to one byte short of 40. Fields read before the cut must not
    // survive, so the whole brush falls back to the null value.
    for (size_t length : {0, 1, 20, 32, 39}) {
        const Bytes cut(kGoldenBrushLittle.begin(), kGoldenBrushLittle.begin() + length);
        Stream in(cut, kZKFileLittleEndian);
        ZGBrush b = GoldenBrush();
        EXPECT_EQ(b.ReadFromFile(in.file()), kZKErrFileRead) << length;
        EXPECT_EQ(b, kZGNullBrush) << length;
    }
    // Lengths 6 and 30 end inside the pen's own part, 40 ends just before the brush, and 79 lacks
    // the last byte.
    for (size_t length : {6, 30, 40, 79}) {
        const Bytes full = GoldenPenBytes(false);
        const Bytes cut(full.begin(), full.begin() + length);
        Stream in(cut, kZKFileLittleEndian);
        ZGPen p = GoldenPen();
        // A successful read keeps the arrow, but a failed one must remove it along with the rest.
        p.SetCustomArrow(ZGPenCustomArrow());
        EXPECT_EQ(p.ReadFromFile(in.file()), kZKErrFileRead) << length;
        EXPECT_EQ(p, kZGNullPen) << length;
        EXPECT_EQ(p.GetCustomArrow(), nullptr);
    }
    EXPECT_FALSE(log.Take().empty());
}

TEST(Brush, WritesStopAtTheFirstFailure) {
    LogCapture log;
    // The file is constructed but not opened, so the first field written already fails.
    ZKFile closed(kZKFileMemory);
    EXPECT_EQ(GoldenBrush().WriteToFile(closed), kZKErrFileNotOpen);
    EXPECT_EQ(GoldenPen().WriteToFile(closed), kZKErrFileNotOpen);
    // One log entry for each object shows that writing stopped at once; going on through the
    // fields would log more.
    EXPECT_EQ(log.Take().size(), 2u);
}

TEST(Brush, SeededRandomizeRepeats) {
    for (ZGBrushStyle style : {kZGBrushStyleSolid, kZGBrushStylePattern,
                               kZGBrushStyleLinearGradient, kZGBrushStyleRadialGradient}) {
        for (double amount : {0.2, 0.5, 1.0}) {
            ZGPen first(style, {10, 20, 30, 40}, {50, 60, 70, 80}, 4, kZGPenSizeModeAbsolute);
            ZGPen second = first;
            // Both runs start from the same seed, so equal pens mean that Randomize takes its
            // random numbers in a fixed sequence and depends on nothing else that varies.
            arh::randomInit(1234);
            first.Randomize(amount);
            arh::randomInit(1234);
            second.Randomize(amount);
            EXPECT_EQ(first, second) << style << " " << amount;
            EXPECT_GE(first.GetSize(), 1.0f);
            EXPECT_LE(first.GetSize(), 32.0f);
            EXPECT_LE(first.GetBrush().GetStyle(), kZGBrushStyleRadialGradient);
            EXPECT_GE(first.GetBrush().GetColor().alpha, 16);
        }
    }
    // Below 0.4 the style stays; a gradient's values stay within their ranges.
    ZGBrush b;
    b.SetStyleRadialGradient(kZGColorRed, kZGColorBlue, 0.5, 0.5, 0.5);
    arh::randomInit(99);
    // The seed is set once before the loop, so each round starts from the last result and drift
    // out of the ranges would build up over 50 rounds.
    for (int i = 0; i < 50; ++i) {
        b.Randomize(0.3);
        ASSERT_EQ(b.GetStyle(), kZGBrushStyleRadialGradient);
        ASSERT_GE(b.GetGradientCenterX(), 0.0f);
        ASSERT_LE(b.GetGradientCenterX(), 1.0f);
        ASSERT_GE(b.GetColor2().alpha, 16);
    }
    // A None brush stays as it is.
    ZGBrush none;
    none.SetColor({1, 2, 3, 4});
    none.Randomize(0.2);
    EXPECT_EQ(none.GetColor(), (ZGColor{1, 2, 3, 4}));
}

}  // namespace
