/*
 * Draws text into small off-screen bitmaps and reads the pixels back to check where the ink landed
 * and in which colour. Most placement checks reduce the bitmap to the box of its painted pixels
 * and compare that with the bounding box of the same text added to a path, or with positions
 * worked out from the font's line height. The y axis points up throughout, so later lines have
 * smaller y. Tests that draw several cases build a new probe for each, because ink left by an
 * earlier case would widen the box. The last test compares whole bitmaps between two threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DrawingProbe.h"
#include "GeometryPrinters.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/paths/ZGPath.h"
#include "graphics/text/ZGFont.h"

namespace {

// Glyph edges land within this many pixels of where the outlines put them: pixels are painted
// when their centre is inside, and Pango's sizes are kept in 1/1024 of a point.
constexpr double kPixelSlack = 1.0;

// The box of the painted pixels, y up, as pixel edges (x0, y0, x1, y1); kZGNullRect when blank.
ZGRect InkOf(const DrawingProbe& probe) {
    // The limits start inside out, so the first painted pixel replaces all four. The upper edges
    // take x + 1 and y + 1: a single pixel at (5, 7) gives the box 5, 7, 6, 8.
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (int y = 0; y < static_cast<int>(probe.bitmap.GetHeight()); ++y) {
        for (int x = 0; x < static_cast<int>(probe.bitmap.GetWidth()); ++x) {
            if (probe.At(x, y).alpha == 0) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x + 1);
            y1 = std::max(y1, y + 1);
        }
    }
    // With no painted pixel, x1 is still INT32_MIN and x0 INT32_MAX, which is the only way x1 can
    // be the smaller.
    if (x1 < x0) return kZGNullRect;
    return ZGRect{static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1),
                  static_cast<double>(y1)};
}

// Uses EXPECT, not ASSERT, so one bad case reports every edge that is off; the text in what tells
// which case of a loop it was.
void ExpectNearBox(const ZGRect& drawn, const ZGRect& outline, const std::string& what) {
    EXPECT_NEAR(drawn.x0, outline.x0, kPixelSlack) << what;
    EXPECT_NEAR(drawn.y0, outline.y0, kPixelSlack) << what;
    EXPECT_NEAR(drawn.x1, outline.x1, kPixelSlack) << what;
    EXPECT_NEAR(drawn.y1, outline.y1, kPixelSlack) << what;
}

// Takes no transform, so its box is comparable only with text drawn under the identity transform.
// The check inside is an EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value.
ZGRect OutlineBox(const ZKString& text, const ZGFont& font, ZGPoint at, ZGTextAlignment a) {
    ZGPath path;
    EXPECT_TRUE(path.AddText(text, font, at, a));
    return path.GetFlattenedBoundingBox();
}

class TextDrawTest : public ::testing::Test {
protected:
    // Only the fixture's own probe gets this brush; a test that makes further probes has to set
    // theirs.
    TextDrawTest() { probe.ctx.brush.SetStyleSolid(kZGColorBlack); }

    const ZGFont font{"DejaVu Sans", 30.0, kZGFontStyleRegular};
    DrawingProbe probe{200, 200};
};

TEST_F(TextDrawTest, DrawnInkLiesWhereTheOutlinesAre) {
    struct Case {
        const char* text;
        ZGTextAlignment alignment;
    };
    // "HIH" has no kerning pair, so the drawn line and the outlines agree glyph for glyph.
    const Case cases[] = {
        {"HIH", kZGTextAlignmentLeft},      {"HIH", kZGTextAlignmentCenter},
        {"HIH", kZGTextAlignmentRight},     {"H\nHIH\nI", kZGTextAlignmentRight},
        {"H\r\nI", kZGTextAlignmentCenter},
    };
    // The point must leave room for the whole text, here up to two line heights below y = 150. Ink
    // cut off at the bitmap's edge would give a smaller box than the outlines.
    const ZGPoint at{100.0, 150.0};
    for (const Case& c : cases) {
        DrawingProbe draw(200, 200);
        draw.ctx.brush.SetStyleSolid(kZGColorBlack);
        ASSERT_TRUE(draw.ctx.DrawText(c.text, font, at, kZGAffineTransformIdentity, c.alignment));
        ExpectNearBox(InkOf(draw), OutlineBox(c.text, font, at, c.alignment),
                      std::string(c.text) + " alignment " + std::to_string(c.alignment));
    }
}

TEST_F(TextDrawTest, RightAlignmentPutsTheInkEdgeAtThePoint) {
    ASSERT_TRUE(probe.ctx.DrawText("AB", font, ZGPoint{100.0, 100.0}, kZGAffineTransformIdentity,
                                   kZGTextAlignmentRight));
    EXPECT_NEAR(InkOf(probe).x1, 100.0, kPixelSlack);
}

TEST_F(TextDrawTest, FirstBaselineLiesAtThePointAndLinesStepDown) {
    const double h = font.GetLineHeight();
    ASSERT_TRUE(probe.ctx.DrawText("H\nH\nH", font, ZGPoint{10.0, 150.0},
                                   kZGAffineTransformIdentity, kZGTextAlignmentLeft));
    const ZGRect ink = InkOf(probe);
    // "H" stands on its baseline: the top line's capital rises from y = 150, the last sits on
    // 150 − 2h.
    EXPECT_NEAR(ink.y0, 150.0 - 2.0 * h, kPixelSlack);
    // The top edge of the ink belongs to the first line alone, so the outline of a single "H" at
    // the same point is enough to compare with.
    const ZGRect oneH = OutlineBox("H", font, ZGPoint{10.0, 150.0}, kZGTextAlignmentLeft);
    EXPECT_NEAR(ink.y1, oneH.y1, kPixelSlack);
}

// The carriage return and the line feed each end a line, so the second "H" stands two line heights
// below the first, not one.
TEST_F(TextDrawTest, CarriageReturnLineFeedGivesThreeLines) {
    const double h = font.GetLineHeight();
    ASSERT_TRUE(probe.ctx.DrawText("H\r\nH", font, ZGPoint{10.0, 150.0}, kZGAffineTransformIdentity,
                                   kZGTextAlignmentLeft));
    EXPECT_NEAR(InkOf(probe).y0, 150.0 - 2.0 * h, kPixelSlack);
    // The middle line is empty.
    EXPECT_EQ(probe.PaintedInRow(static_cast<int>(150.0 - h + h / 4.0)), 0);
}

TEST_F(TextDrawTest, TextInBoundsIsCentredOnTheRoundedCentre) {
    const ZGRect r{20.0, 40.0, 121.0, 90.0};
    ASSERT_TRUE(probe.ctx.DrawText("HIH", font, r, 0, 0));
    const ZGRect ink = InkOf(probe);
    // The middle of the bounds is (20 + 121) / 2 = 70.5, which rounds to 71. "HIH" reads the same
    // both ways, so the middle of its ink is the middle of the line.
    EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, 71.0, kPixelSlack);
    EXPECT_GT(ink.y0, r.y0);
    EXPECT_LT(ink.y1, r.y1);
}

TEST_F(TextDrawTest, NothingIsDrawnWithoutPaintAlphaTextOrFont) {
    struct Case {
        const char* what;
        double alpha;
        bool brush;
        const char* text;
        bool validFont;
    };
    // Each row spoils one condition and keeps the other three good, so a drawing that gets through
    // points to the condition that was missed.
    const Case cases[] = {
        {"no brush or pen", 1.0, false, "A", true},
        {"alpha below the threshold", 0.0039, true, "A", true},
        {"empty text", 1.0, true, "", true},
        {"invalid font", 1.0, true, "A", false},
    };
    for (const Case& c : cases) {
        DrawingProbe p(50, 50);
        p.ctx.alpha = c.alpha;
        // The first case relies on a new probe's context having neither brush nor pen.
        if (c.brush) p.ctx.brush.SetStyleSolid(kZGColorBlack);
        const ZGFont f = c.validFont ? font : ZGFont();
        EXPECT_FALSE(p.ctx.DrawText(c.text, f, ZGPoint{5.0, 20.0}, kZGAffineTransformIdentity,
                                    kZGTextAlignmentLeft))
            << c.what;
        EXPECT_TRUE(p.IsBlank()) << c.what;
    }
}

TEST_F(TextDrawTest, PenAloneStrokesWithoutFilling) {
    const ZGFont big("DejaVu Sans", 150.0, kZGFontStyleRegular);
    // The fixture has set a solid brush, which would fill the letter and hide what the pen does
    // alone.
    probe.ctx.brush = kZGNullBrush;
    probe.ctx.pen.SetStyleSolid(kZGColorBlue, 1.0, kZGPenSizeModeAbsolute);
    ASSERT_TRUE(probe.ctx.DrawText("I", big, ZGPoint{100.0, 20.0}, kZGAffineTransformIdentity,
                                   kZGTextAlignmentCenter));
    const ZGRect ink = InkOf(probe);
    // Must stop the test here when nothing was drawn, since the box is turned into pixel positions
    // below.
    ASSERT_FALSE(ink.IsEmpty());
    const int midX = static_cast<int>((ink.x0 + ink.x1) / 2.0);
    const int midY = static_cast<int>((ink.y0 + ink.y1) / 2.0);
    // At this size the stem of the "I" is far wider than the pen's line of 1, so its middle stays
    // unpainted. The column at ink.x0 is the leftmost painted one and belongs to the stroke.
    EXPECT_EQ(probe.At(midX, midY).alpha, 0);
    EXPECT_EQ(probe.At(static_cast<int>(ink.x0), midY), kZGColorBlue);
}

TEST_F(TextDrawTest, TransparentBrushColourFillsInBlack) {
    // The first colour has alpha 0 and the second is red, yet the pixel in the middle of the stem
    // is expected to be opaque black.
    probe.ctx.brush.SetStylePattern(ZGColor{255, 0, 0, 0}, kZGColorRed, 13);
    const ZGFont big("DejaVu Sans", 150.0, kZGFontStyleRegular);
    ASSERT_TRUE(probe.ctx.DrawText("I", big, ZGPoint{100.0, 20.0}, kZGAffineTransformIdentity,
                                   kZGTextAlignmentCenter));
    const ZGRect ink = InkOf(probe);
    EXPECT_EQ(probe.At(static_cast<int>((ink.x0 + ink.x1) / 2.0),
                       static_cast<int>((ink.y0 + ink.y1) / 2.0)),
              kZGColorBlack);
}

TEST_F(TextDrawTest, ColourFactorAndClipApply) {
    const ZGFont big("DejaVu Sans", 150.0, kZGFontStyleRegular);
    probe.ctx.brush.SetStyleSolid(ZGColor{200, 100, 0, 255});
    probe.ctx.colorFactor = 0.5;
    // With y up, the clip keeps the foot of the letter, from its baseline at 20 to 60. The cut is
    // a whole pixel edge, so the top of the ink is compared exactly.
    probe.ctx.SetClipRect(ZGRect{0.0, 0.0, 200.0, 60.0});
    ASSERT_TRUE(probe.ctx.DrawText("I", big, ZGPoint{100.0, 20.0}, kZGAffineTransformIdentity,
                                   kZGTextAlignmentCenter));
    const ZGRect ink = InkOf(probe);
    EXPECT_EQ(ink.y1, 60.0);
    // The factor halves the colour channels, 200 to 100 and 100 to 50, and leaves alpha at 255.
    // Row 40 lies midway between baseline and clip edge.
    EXPECT_EQ(probe.At(static_cast<int>((ink.x0 + ink.x1) / 2.0), 40), (ZGColor{100, 50, 0, 255}));
}

TEST_F(TextDrawTest, TransformsPlaceTheText) {
    // A quarter turn about the start point: the line runs upwards.
    const ZGAffineTransform turn = ZGAffineTransformMakeRotation(kPi / 2.0);
    ASSERT_TRUE(probe.ctx.DrawText(
        "HIHIH", font, ZGPoint{0.0, 0.0},
        ZGAffineTransformConcat(turn, ZGAffineTransformMakeTranslation(100.0, 20.0)),
        kZGTextAlignmentLeft));
    const ZGRect ink = InkOf(probe);
    EXPECT_GT(ink.Height(), 2.0 * ink.Width());
    // After the quarter turn the letters' tops point left, so the baseline is the vertical line x
    // = 100 and bounds the ink on the right.
    EXPECT_NEAR(ink.x1, 100.0, kPixelSlack);
}

TEST_F(TextDrawTest, StringsAreDrawnForThePointsThereAre) {
    ZKStringArray strings;
    for (const char* s : {"1", "2", "3"}) strings.push_back(s);
    ZGPointArray points;
    points.push_back({30.0, 100.0});
    points.push_back({130.0, 100.0});
    ASSERT_TRUE(probe.ctx.DrawStrings(strings, font, points, kZGAffineTransformIdentity,
                                      kZGTextAlignmentCenter));
    const ZGRect ink = InkOf(probe);
    // The ink runs from the "1" at the first point to the "2" at the second; the third string has
    // no point. With no points at all, the call below returns false.
    EXPECT_NEAR(ink.x0, OutlineBox("1", font, points[0], kZGTextAlignmentCenter).x0, kPixelSlack);
    EXPECT_NEAR(ink.x1, OutlineBox("2", font, points[1], kZGTextAlignmentCenter).x1, kPixelSlack);
    EXPECT_FALSE(probe.ctx.DrawStrings(strings, font, ZGPointArray(), kZGAffineTransformIdentity,
                                       kZGTextAlignmentCenter));
}

// Lines laid out once are drawn again from a cache: the same text must still follow every
// change of font, style and antialiasing, and draw as a line laid out afresh on another thread
// (whose cache is empty) draws it, also after the cache filled up and started over.
TEST_F(TextDrawTest, RepeatedTextFollowsItsFontAndDrawsAsLaidOutAfresh) {
    const ZGFont small{"DejaVu Sans", 18.0, kZGFontStyleRegular};
    const ZGFont bold{"DejaVu Sans", 30.0, kZGFontStyleBold};
    const ZGFont underlined{"DejaVu Sans", 30.0, kZGFontStyleUnderline};
    struct Drawing {
        const ZGFont* font;
        bool antialias;
    };
    // All entries draw the same text. Some pairs differ only in size, only in style or only in
    // antialiasing, so a cached line reused across any of these changes would show up as different
    // pixels.
    const std::vector<Drawing> drawings = {{&font, false},       {&small, false}, {&bold, false},
                                           {&underlined, false}, {&font, true},   {&small, true}};
    const ZGPoint at{100.0, 120.0};
    const auto draw = [&at](const Drawing& d) {
        auto probe = std::make_unique<DrawingProbe>(200, 200);
        probe->ctx.brush.SetStyleSolid(kZGColorBlack);
        if (d.antialias) probe->ctx.flags |= kZGContextFlagAntialias;
        EXPECT_TRUE(probe->ctx.DrawText("HIH", *d.font, at, kZGAffineTransformIdentity,
                                        kZGTextAlignmentCenter));
        return probe;
    };
    // Compares as many bytes as the first bitmap holds, so both must have the same size; draw
    // makes all of them 200 by 200.
    const auto samePixels = [](const DrawingProbe& a, const DrawingProbe& b) {
        return std::equal(a.bitmap.GetPixels(), a.bitmap.GetPixels() + a.bitmap.GetByteLength(),
                          b.bitmap.GetPixels());
    };
    std::vector<std::unique_ptr<DrawingProbe>> fresh(drawings.size());
    // Joining at once keeps the captured references valid and makes sure every fresh drawing is
    // finished before this thread reads it.
    std::thread([&] {
        for (size_t i = 0; i < drawings.size(); ++i) fresh[i] = draw(drawings[i]);
    }).join();
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < drawings.size(); ++i) {
            const auto probe = draw(drawings[i]);
            EXPECT_TRUE(samePixels(*probe, *fresh[i])) << "drawing " << i << " round " << round;
            // An underline is ink beside the letters, and antialiasing can paint partly covered
            // edge pixels, so only the first three drawings are held against the outlines. The
            // others rest on the pixel comparison.
            if (!drawings[i].antialias && !drawings[i].font->IsUnderline()) {
                ExpectNearBox(InkOf(*probe),
                              OutlineBox("HIH", *drawings[i].font, at, kZGTextAlignmentCenter),
                              "drawing " + std::to_string(i));
            }
        }
        // Enough other texts to fill the cache, which then starts over.
        DrawingProbe other(40, 40);
        other.ctx.brush.SetStyleSolid(kZGColorBlack);
        // The numbers 0 to 1099 give 1100 different texts. They go to a separate probe, and only
        // their passing through this thread's cache matters, so the results are not checked.
        for (int n = 0; n < 1100; ++n) {
            other.ctx.DrawText(ZKString(std::to_string(n).c_str()), small, ZGPoint{0.0, 20.0},
                               kZGAffineTransformIdentity, kZGTextAlignmentLeft);
        }
    }
}

}  // namespace
