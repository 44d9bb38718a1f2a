#include <gtest/gtest.h>

#include <string>

#include "DrawingProbe.h"
#include "GeometryPrinters.h"
#include "graphics/rulebar/ZGRulebarRender.h"

namespace {

constexpr ZGColor kText{0, 0, 255, 255};
constexpr ZGColor kLine{255, 0, 0, 255};
constexpr ZGColor kBack{255, 255, 255, 255};
constexpr ZGColor kSelection{0, 255, 0, 255};
const ZGRulebarColors kColors{kText, kLine, kBack, kSelection};

class RulebarDrawTest : public ::testing::Test {
protected:
    const ZGFont font{"DejaVu Sans", 11.0, kZGFontStyleRegular};
};

// How many pixels of the colour the rectangle of pixels [x0, x1) × [y0, y1) holds.
int PixelsOf(const DrawingProbe& probe, ZGColor colour, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) n += probe.At(x, y) == colour;
    }
    return n;
}

int LinePixels(const DrawingProbe& probe, int x0, int x1, int y0, int y1) {
    return PixelsOf(probe, kLine, x0, x1, y0, y1);
}

int TextPixels(const DrawingProbe& probe, int x0, int x1, int y0, int y1) {
    return PixelsOf(probe, kText, x0, x1, y0, y1);
}

TEST_F(RulebarDrawTest, EmptyRangesAndFlatRulersLeaveTheBitmapUntouched) {
    struct Case {
        const char* what;
        ZGRect rect;
        ZGInterval range;
    };
    const Case cases[] = {
        {"empty range", {0, 0, 200, 20}, {50, 50}},
        {"reversed range", {0, 0, 200, 20}, {60, 50}},
        {"no thickness", {0, 5, 200, 5}, {0, 1000}},
    };
    for (const Case& c : cases) {
        DrawingProbe probe(200, 20);
        ZGRulebarRender::DrawHorizontalRulebar(probe.ctx, kZGRulebarStyle_TimeSec, c.rect, c.range,
                                               kZGNullInterval, 0, font, kColors);
        EXPECT_TRUE(probe.IsBlank()) << c.what;
        ZGRulebarRender::DrawVerticalRulebar(probe.ctx, kZGRulebarStyle_TimeSec, c.rect, c.range,
                                             kZGNullInterval, 0, font, kColors);
        EXPECT_TRUE(probe.IsBlank()) << c.what;
    }
}

TEST_F(RulebarDrawTest, HorizontalTicksHangFromTheTopEdge) {
    // 0 to 10 s on 200 pixels: a label every 5 s (100 pixels), a tick every second (20 pixels).
    DrawingProbe probe(200, 30);
    ZGRulebarRender::DrawHorizontalRulebar(
        probe.ctx, kZGRulebarStyle_TimeSec, ZGRect{0, 0, 200, 30}, ZGInterval{0, 1000},
        kZGNullInterval, kZGRulebarFlagNoFrame | kZGRulebarFlagNoUnit, font, kColors);
    // A tick at a whole pixel u covers one of the columns u − 1 and u.
    const auto tickRows = [&probe](int u) {
        int rows = 0;
        for (int y = 0; y < 30; ++y) rows += LinePixels(probe, u - 1, u + 1, y, y + 1) > 0;
        return rows;
    };
    EXPECT_EQ(tickRows(100), 5);
    EXPECT_EQ(LinePixels(probe, 99, 101, 25, 30), 5);  // rows 25 to 29, the top ones
    EXPECT_EQ(tickRows(120), 2);
    EXPECT_EQ(LinePixels(probe, 119, 121, 28, 30), 2);
    EXPECT_EQ(tickRows(110), 0);
    EXPECT_EQ(probe.At(110, 15), kBack);
}

TEST_F(RulebarDrawTest, LabelsAndUnitSitInTheMiddleOfTheThickness) {
    // 0 to 10 s on 400 pixels: a label every 2 s (80 pixels), a tick every second.
    DrawingProbe probe(400, 30);
    ZGRulebarRender::DrawHorizontalRulebar(probe.ctx, kZGRulebarStyle_TimeSec,
                                           ZGRect{0, 0, 400, 30}, ZGInterval{0, 1000},
                                           kZGNullInterval, 0, font, kColors);
    // The label "4" centred one pixel right of its tick at 160, clear of the edges.
    EXPECT_GT(TextPixels(probe, 150, 172, 5, 25), 0);
    EXPECT_EQ(TextPixels(probe, 150, 172, 0, 5) + TextPixels(probe, 150, 172, 25, 30), 0);
    EXPECT_EQ(TextPixels(probe, 172, 230, 0, 30), 0);
    // "[sec]" ends three quarters of the font size before the far end.
    EXPECT_GT(TextPixels(probe, 365, 389, 5, 25), 0);
    EXPECT_EQ(probe.At(200, 0), kLine);
}

TEST_F(RulebarDrawTest, FlagsDropFrameAndUnitOnly) {
    DrawingProbe with(400, 30);
    DrawingProbe without(400, 30);
    for (DrawingProbe* p : {&with, &without}) {
        ZGRulebarRender::DrawHorizontalRulebar(
            p->ctx, kZGRulebarStyle_TimeSec, ZGRect{0, 0, 400, 30}, ZGInterval{0, 1000},
            ZGInterval{100, 300}, p == &without ? 3u : 0u, font, kColors);
    }
    EXPECT_EQ(with.At(200, 0), kLine);
    EXPECT_EQ(without.At(200, 0), kBack);
    // Where "[sec]" begins; without it, the last label "10" takes the few pixels before the end.
    EXPECT_GT(TextPixels(with, 365, 383, 5, 25), 0);
    EXPECT_EQ(TextPixels(without, 365, 383, 5, 25), 0);
    EXPECT_GT(TextPixels(without, 383, 400, 5, 25), 0);
    // Background, selection, ticks and labels stay.
    EXPECT_EQ(without.At(100, 15), kSelection);
    EXPECT_EQ(without.At(300, 15), kBack);
    EXPECT_EQ(LinePixels(without, 159, 161, 25, 30), 5);
    EXPECT_GT(TextPixels(without, 150, 172, 5, 25), 0);
}

// The text pixels of a label "0" drawn whole, in the middle of a ruler: 0 s on a ruler from
// -5 s to 5 s.
int WholeZeroPixels(const ZGFont& font, bool vertical) {
    DrawingProbe probe(vertical ? 50 : 300, vertical ? 300 : 30);
    const unsigned flags = kZGRulebarFlagNoFrame | kZGRulebarFlagNoUnit;
    if (vertical) {
        ZGRulebarRender::DrawVerticalRulebar(probe.ctx, kZGRulebarStyle_TimeSec,
                                             ZGRect{10, 50, 40, 250}, ZGInterval{-500, 500},
                                             kZGNullInterval, flags, font, kColors);
        return TextPixels(probe, 10, 40, 135, 165);
    }
    ZGRulebarRender::DrawHorizontalRulebar(probe.ctx, kZGRulebarStyle_TimeSec,
                                           ZGRect{50, 0, 250, 30}, ZGInterval{-500, 500},
                                           kZGNullInterval, flags, font, kColors);
    return TextPixels(probe, 135, 165, 0, 30);
}

TEST_F(RulebarDrawTest, TheLabelsAtTheEndsAreMovedInsideWhileTheirTicksStay) {
    // 0 to 10 s on 200 pixels, the ruler drawn 50 pixels in from the bitmap's edge: labels "0",
    // "5" and "10" on the ticks at 0, 100 and 200 pixels.
    const unsigned flags = kZGRulebarFlagNoFrame | kZGRulebarFlagNoUnit;
    const int whole = WholeZeroPixels(font, false);
    ASSERT_GT(whole, 10);
    DrawingProbe probe(300, 30);
    ZGRulebarRender::DrawHorizontalRulebar(probe.ctx, kZGRulebarStyle_TimeSec,
                                           ZGRect{50, 0, 250, 30}, ZGInterval{0, 1000},
                                           kZGNullInterval, flags, font, kColors);
    // Nothing spills past either end, and the "0" is all there, just inside the start.
    EXPECT_EQ(TextPixels(probe, 0, 50, 0, 30), 0);
    EXPECT_EQ(TextPixels(probe, 250, 300, 0, 30), 0);
    EXPECT_EQ(TextPixels(probe, 50, 52, 0, 30), 0);
    EXPECT_EQ(TextPixels(probe, 50, 65, 0, 30), whole);
    EXPECT_GT(TextPixels(probe, 230, 250, 0, 30), 0);
    // The ticks stay at the ends; the middle label stays centred on its tick.
    EXPECT_EQ(LinePixels(probe, 49, 51, 25, 30), 5);
    EXPECT_EQ(LinePixels(probe, 249, 251, 25, 30), 5);
    EXPECT_GT(TextPixels(probe, 146, 156, 0, 30), 0);
    EXPECT_EQ(TextPixels(probe, 70, 140, 0, 30) + TextPixels(probe, 160, 225, 0, 30), 0);

    // Vertically the same, the length running up from y 50.
    const int wholeUp = WholeZeroPixels(font, true);
    ASSERT_GT(wholeUp, 10);
    DrawingProbe up(50, 300);
    ZGRulebarRender::DrawVerticalRulebar(up.ctx, kZGRulebarStyle_TimeSec, ZGRect{10, 50, 40, 250},
                                         ZGInterval{0, 1000}, kZGNullInterval, flags, font,
                                         kColors);
    EXPECT_EQ(TextPixels(up, 0, 50, 0, 50), 0);
    EXPECT_EQ(TextPixels(up, 0, 50, 250, 300), 0);
    EXPECT_EQ(TextPixels(up, 10, 40, 50, 65), wholeUp);
    EXPECT_EQ(LinePixels(up, 10, 15, 49, 51), 5);
}

TEST_F(RulebarDrawTest, ALabelUnderTheUnitIsLeftOutRatherThanPeekingAroundIt) {
    // "10" at the far end of 0 to 10 s would lie under "[sec]": the end shows the unit alone,
    // as on a ruler whose last label is far from its end (0 to 9 s).
    DrawingProbe covered(300, 30);
    ZGRulebarRender::DrawHorizontalRulebar(covered.ctx, kZGRulebarStyle_TimeSec,
                                           ZGRect{50, 0, 250, 30}, ZGInterval{0, 1000},
                                           kZGNullInterval, kZGRulebarFlagNoFrame, font, kColors);
    DrawingProbe clear(300, 30);
    ZGRulebarRender::DrawHorizontalRulebar(clear.ctx, kZGRulebarStyle_TimeSec,
                                           ZGRect{50, 0, 230, 30}, ZGInterval{0, 900},
                                           kZGNullInterval, kZGRulebarFlagNoFrame, font, kColors);
    const int unitAlone = TextPixels(clear, 170, 230, 0, 30);
    ASSERT_GT(unitAlone, 10);
    EXPECT_EQ(TextPixels(covered, 190, 250, 0, 30), unitAlone);
}

TEST_F(RulebarDrawTest, SelectionIsClippedToTheRange) {
    DrawingProbe probe(200, 20);
    ZGRulebarRender::DrawHorizontalRulebar(
        probe.ctx, kZGRulebarStyle_TimeSec, ZGRect{0, 0, 200, 20}, ZGInterval{0, 1000},
        ZGInterval{-500, 250}, kZGRulebarFlagNoFrame, font, kColors);
    EXPECT_EQ(probe.At(2, 1), kSelection);
    EXPECT_EQ(probe.At(49, 1), kSelection);
    EXPECT_EQ(probe.At(51, 1), kBack);
}

TEST_F(RulebarDrawTest, VerticalTicksStandOutFromTheLeftSide) {
    // The ruler fills x 10 to 40, its length running up y from 0 to 200.
    DrawingProbe probe(50, 200);
    ZGRulebarRender::DrawVerticalRulebar(probe.ctx, kZGRulebarStyle_TimeSec, ZGRect{10, 0, 40, 200},
                                         ZGInterval{0, 1000}, kZGNullInterval,
                                         kZGRulebarFlagNoFrame, font, kColors);
    const auto tickColumns = [&probe](int u) {
        int columns = 0;
        for (int x = 0; x < 50; ++x) columns += LinePixels(probe, x, x + 1, u - 1, u + 1) > 0;
        return columns;
    };
    EXPECT_EQ(tickColumns(100), 5);
    EXPECT_EQ(LinePixels(probe, 10, 15, 99, 101), 5);
    EXPECT_EQ(tickColumns(120), 2);
    EXPECT_EQ(LinePixels(probe, 10, 12, 119, 121), 2);
    EXPECT_EQ(probe.At(5, 100).alpha, 0);
    EXPECT_EQ(probe.At(45, 100).alpha, 0);
    EXPECT_EQ(probe.At(25, 110), kBack);
}

}  // namespace
