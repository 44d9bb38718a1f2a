/*
 * Checks how the notation device turns drawing calls into a vector path: lines become thick bars,
 * polygons and rectangles closed outlines, and texts glyph shapes. Each test makes its own device,
 * draws, and compares path elements, bounding boxes or hit tests with values worked out
 * beforehand. Shapes pile up in the path until ClearPath or BeginDraw, so tests clear it between
 * cases. Origin, pen, font and alignment are device state that later calls depend on.
 */
#include "plugins/notation/CGuidoDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/LogCapture.h"

namespace {

using Type = ZGNativePathElementType;

// One element of a path with its absolute end point.
struct Piece {
    Type type;
    double x = 0.0;
    double y = 0.0;
};

// Elements are stored relative to the path's origin, which is added back here. A close element has
// no end point of its own; it gets a zero point as a filler, and ExpectPieces does not compare it.
std::vector<Piece> Pieces(const ZGPath& path) {
    std::vector<Piece> pieces;
    const ZGPoint origin = path.Origin();
    for (const ZGNativePathElement& e : path.NativePath().Elements()) {
        const ZGNativePoint end = e.type == Type::kCloseSubpath ? ZGNativePoint{} : e.EndPoint();
        pieces.push_back(Piece{e.type, end.x + origin.x, end.y + origin.y});
    }
    return pieces;
}

void ExpectPieces(const ZGPath& path, const std::vector<Piece>& expected) {
    const std::vector<Piece> actual = Pieces(path);
    // Must be fatal, since the loop indexes both lists by the same i. It leaves this helper but
    // not the calling test.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].type, expected[i].type);
        if (expected[i].type == Type::kCloseSubpath) continue;
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-4);
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4);
    }
}

// For a unit direction (dx, dy) the bar starts at the line's start plus (dy, -dx). Rightward (1,
// 0) gives (0, -1), so the outline begins at (0, -1); upward (0, -1) gives (-1, 0), so it begins
// at (9, 10). The order of the corners follows from this and is part of the check.
TEST(GuidoDevice, LinesBecomeBarsTwoUnitsThickAboutTheLine) {
    CGuidoDevice device;
    device.MoveTo(0, 0);
    device.LineTo(100, 0);
    ExpectPieces(device.GetPath(), {{Type::kMoveTo, 0, -1},
                                    {Type::kLineTo, 100, -1},
                                    {Type::kLineTo, 100, 1},
                                    {Type::kLineTo, 0, 1},
                                    {Type::kCloseSubpath}});
    // Upward and leftward lines turn the same bar about their start.
    device.ClearPath();
    device.MoveTo(10, 10);
    device.LineTo(10, -40);
    ExpectPieces(device.GetPath(), {{Type::kMoveTo, 9, 10},
                                    {Type::kLineTo, 9, -40},
                                    {Type::kLineTo, 11, -40},
                                    {Type::kLineTo, 11, 10},
                                    {Type::kCloseSubpath}});
    device.ClearPath();
    device.MoveTo(30, 0);
    device.LineTo(0, 0);
    ExpectPieces(device.GetPath(), {{Type::kMoveTo, 30, 1},
                                    {Type::kLineTo, 0, 1},
                                    {Type::kLineTo, 0, -1},
                                    {Type::kLineTo, 30, -1},
                                    {Type::kCloseSubpath}});
}

TEST(GuidoDevice, LinesAddTheOriginButThePenKeepsThePointGiven) {
    CGuidoDevice device;
    device.SetOrigin(10, 20);
    device.MoveTo(0, 0);
    device.LineTo(50, 0);
    device.LineTo(50, 30);
    // The second bar runs from (50, 0) to (50, 30), which the origin moves to (60, 20) and (60,
    // 50). Had the pen kept the shifted point (60, 20), the origin would count twice and the bar
    // would start around (70, 40).
    ExpectPieces(device.GetPath(), {{Type::kMoveTo, 10, 19},
                                    {Type::kLineTo, 60, 19},
                                    {Type::kLineTo, 60, 21},
                                    {Type::kLineTo, 10, 21},
                                    {Type::kCloseSubpath},
                                    {Type::kMoveTo, 61, 20},
                                    {Type::kLineTo, 61, 50},
                                    {Type::kLineTo, 59, 50},
                                    {Type::kLineTo, 59, 20},
                                    {Type::kCloseSubpath}});
}

TEST(GuidoDevice, AZeroLengthLineAddsNothingButMovesThePen) {
    CGuidoDevice device;
    device.MoveTo(0, 0);
    device.LineTo(0, 0.0004f);
    EXPECT_TRUE(device.GetPath().IsEmpty());
    // The next line starts where the short one ended.
    device.LineTo(10, 0.0004f);
    // The offset of 0.0004 is larger than the 1e-4 tolerance of ExpectPieces, so a pen left at y =
    // 0 would fail here.
    ExpectPieces(device.GetPath(), {{Type::kMoveTo, 0, 0.0004f - 1},
                                    {Type::kLineTo, 10, 0.0004f - 1},
                                    {Type::kLineTo, 10, 0.0004f + 1},
                                    {Type::kLineTo, 0, 0.0004f + 1},
                                    {Type::kCloseSubpath}});
}

TEST(GuidoDevice, PolygonsAddTheirPointsReversedPlusTheOrigin) {
    CGuidoDevice device;
    device.SetOrigin(1, 2);
    const float xs[] = {0, 10, 10};
    const float ys[] = {0, 0, 10};
    device.Polygon(xs, ys, 3);
    // The last point (10, 10) comes first, as (10 + 1, 10 + 2) = (11, 12).
    ExpectPieces(device.GetPath(), {{Type::kMoveTo, 11, 12},
                                    {Type::kLineTo, 11, 2},
                                    {Type::kLineTo, 1, 2},
                                    {Type::kCloseSubpath}});
    device.ClearPath();
    // A count of zero or less, or a missing coordinate array, must leave the path empty.
    device.Polygon(xs, ys, 0);
    device.Polygon(xs, ys, -3);
    device.Polygon(nullptr, ys, 3);
    device.Polygon(xs, nullptr, 3);
    EXPECT_TRUE(device.GetPath().IsEmpty());
}

TEST(GuidoDevice, RectanglesGoFromLeftBottomToRightTopAsGiven) {
    CGuidoDevice device;
    device.SetOrigin(100, 0);
    device.Rectangle(1, 2, 3, 4);
    // The arguments are left, top, right, bottom: the outline starts at left 1 + 100 and bottom 4,
    // then goes right and up.
    ExpectPieces(device.GetPath(), {{Type::kMoveTo, 101, 4},
                                    {Type::kLineTo, 103, 4},
                                    {Type::kLineTo, 103, 2},
                                    {Type::kLineTo, 101, 2},
                                    {Type::kCloseSubpath}});
    // Not normalised: right before left stays so.
    device.ClearPath();
    device.SetOrigin(0, 0);
    device.Rectangle(5, 0, 1, 2);
    ExpectPieces(device.GetPath(), {{Type::kMoveTo, 5, 2},
                                    {Type::kLineTo, 1, 2},
                                    {Type::kLineTo, 1, 0},
                                    {Type::kLineTo, 5, 0},
                                    {Type::kCloseSubpath}});
}

TEST(GuidoDevice, ArcsAddNothingAndLogTheirLine) {
    LogCapture log;
    CGuidoDevice device;
    device.Arc(0, 0, 10, 10, 0, 5, 10, 5);
    EXPECT_TRUE(device.GetPath().IsEmpty());
    // Comparing the whole list also shows that nothing else was logged.
    EXPECT_EQ(log.Take(),
              std::vector<std::string>{"### WARNING: GuidoLib call CGuidoDevice::Arc() !\n"});
}

TEST(GuidoDevice, TextsMoveDownBySizeForTopAndUpForBottom) {
    CGuidoDevice device;
    const GFontInfos* font = device.CreateLFont("Times", 40, 2, false, false);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->font->IsBold());
    device.SelectFont(font);
    // Draws the same text at the same point for each alignment, so differences between the boxes
    // come from the flags alone. The path is cleared first, or the box would take in the earlier
    // texts.
    auto boxFor = [&](unsigned flags) {
        device.ClearPath();
        device.SetTextAlign(flags);
        device.PrintAt(10, 100, "42", -1);
        return device.GetPath().GetBoundingBox();
    };
    const ZGRect base = boxFor(kVGAlignBase | kVGAlignLeft);
    ASSERT_GT(base.y1 - base.y0, 10.0);
    // Glyphs stand upright above their baseline, y growing downward.
    EXPECT_LT(base.y1, 101.0);
    EXPECT_LT(base.y0, 80.0);
    const ZGRect top = boxFor(kVGAlignTop | kVGAlignLeft);
    // Top alignment moves the baseline down by the full font size, 40.
    EXPECT_NEAR(top.y0 - base.y0, 40.0, 1e-3);
    const ZGRect bottom = boxFor(kVGAlignBottom | kVGAlignLeft);
    // Bottom alignment moves it up by 0.35 of the size: 0.35 * 40 = 14 units.
    EXPECT_NEAR(bottom.y0 - base.y0, -0.35f * 40.0f, 1e-3);
    // Centred on the point.
    const ZGRect centred = boxFor(kVGAlignCenter);
    EXPECT_NEAR((centred.x0 + centred.x1) / 2, 10.0, 1e-3);
    // The length counts: one byte of the two.
    device.ClearPath();
    device.SetTextAlign(kVGAlignLeft);
    device.PrintAt(10, 100, "42", 1);
    const ZGRect one = device.GetPath().GetBoundingBox();
    // Dropping the second digit must take more than 5 units off the right edge.
    EXPECT_LT(one.x1, base.x1 - 5.0);
}

TEST(GuidoDevice, TextExtentsAreMeasuredInTheCurrentOrGivenFont) {
    CGuidoDevice device;
    // Starting at -1 shows that the device writes zeros itself when no font is selected.
    float w = -1;
    float h = -1;
    device.GetTextExtent("42", 2, &w, &h);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 0.0f);
    const GFontInfos* small = device.CreateLFont("Times", 20, 0, false, false);
    const GFontInfos* large = device.CreateLFont("Times", 40, 0, false, false);
    device.SelectFont(small);
    device.GetTextExtent("42", 2, &w, &h);
    float lw = 0;
    float lh = 0;
    // The small font stays selected; the large one is passed for this call. Size 40 against 20
    // must double both width and height.
    device.GetScreenTextExtent("42", 2, &lw, &lh, large);
    EXPECT_GT(w, 5.0f);
    EXPECT_NEAR(lw, 2 * w, 1e-3);
    EXPECT_NEAR(lh, 2 * h, 1e-3);
    device.GetSymbolExtent('4', &w, &h);
    device.GetScreenSymbolExtent('4', &lw, &lh, large);
    EXPECT_NEAR(lw, 2 * w, 1e-3);
}

TEST(GuidoDevice, BeginDrawClearsPathFontAndPen) {
    CGuidoDevice device;
    device.SelectFont(device.CreateLFont("Times", 40, 0, false, false));
    device.MoveTo(50, 50);
    device.LineTo(60, 50);
    // Without something in the path beforehand, the check after BeginDraw would prove nothing.
    ASSERT_FALSE(device.GetPath().IsEmpty());
    EXPECT_TRUE(device.BeginDraw());
    EXPECT_TRUE(device.GetPath().IsEmpty());
    // No font: texts add nothing.
    device.PrintAt(10, 10, "4", 1);
    device.DrawSymbol(10, 10, '4');
    EXPECT_TRUE(device.GetPath().IsEmpty());
    // The pen starts at (0, 0).
    device.LineTo(10, 0);
    // A pen left over from the earlier line would start this bar near (60, 50) instead.
    ExpectPieces(device.GetPath(), {{Type::kMoveTo, 0, -1},
                                    {Type::kLineTo, 10, -1},
                                    {Type::kLineTo, 10, 1},
                                    {Type::kLineTo, 0, 1},
                                    {Type::kCloseSubpath}});
}

TEST(GuidoDevice, FontsLiveAsLongAsTheDevice) {
    CGuidoDevice device;
    const GFontInfos* font = device.CreateLFont("Times", 12, 0, true, true);
    EXPECT_EQ(device.GetFontCount(), 1u);
    EXPECT_TRUE(font->font->IsItalic());
    EXPECT_TRUE(font->font->IsUnderline());
    // DeleteFont does not release the font: the count stays at 1 and the pointer can still be
    // selected.
    device.DeleteFont(font);
    EXPECT_EQ(device.GetFontCount(), 1u);
    // SelectFont returns the font selected before, so the first call gives null and the second
    // gives this font.
    EXPECT_EQ(device.SelectFont(font), nullptr);
    EXPECT_EQ(device.SelectFont(nullptr), font);
}

TEST(GuidoDevice, TheBaseDrawsLinesAndFramesThroughMoveToAndLineTo) {
    CGuidoDevice device;
    device.Line(0, 0, 20, 0);
    // One bar is a move, three lines and a close, five pieces; a frame is four such bars, 4 * 5 =
    // 20.
    EXPECT_EQ(Pieces(device.GetPath()).size(), 5u);
    device.ClearPath();
    device.Frame(0, 0, 20, 10);
    EXPECT_EQ(Pieces(device.GetPath()).size(), 20u);
    // (10, 5) lies in the hollow middle of the frame, while (10, 0.5) lies in the top bar, which
    // reaches from y = -1 to 1.
    EXPECT_FALSE(device.GetPath().IsPointInPath(ZGPoint{10, 5}, kZGBrushFillModeWinding));
    EXPECT_TRUE(device.GetPath().IsPointInPath(ZGPoint{10, 0.5}, kZGBrushFillModeWinding));
    // Pens and brushes never reach the path.
    device.SelectPen(VGColor{255, 0, 0, 255}, 10);
    EXPECT_EQ(device.GetPenWidth(), 10.0f);
    EXPECT_EQ(device.NativeDC(), nullptr);
    EXPECT_TRUE(device.IsValid());
    EXPECT_FALSE(device.AllowNonProportional());
    EXPECT_EQ(device.LoadBitMap("x"), nullptr);
}

}  // namespace
