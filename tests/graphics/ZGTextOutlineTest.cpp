/*
 * Checks how text is split into lines and characters and how it becomes glyph outlines in a path.
 * Expected places are mostly not fixed numbers: OutlineBox draws a reference text on a fresh path,
 * Moved shifts that box to where another alignment or line should put it, and ExpectNear compares
 * the edges. The outline tests share the fixture's font of size 20. The y axis points up, so each
 * further line of a text lies at a smaller y.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GeometryPrinters.h"
#include "graphics/paths/ZGPath.h"
#include "graphics/text/ZGFont.h"
#include "graphics/text/ZGTextLines.h"

namespace {

// Absolute, in path units: shifted boxes go through extra additions and may differ from the drawn
// ones in the last bits.
constexpr double kTolerance = 1e-9;

// Copies the UTF-16 code units one for one, so surrogates, paired or not, reach the code under
// test unchanged.
ZKUniStringArray Units(const std::u16string& text) {
    return ZKUniStringArray(text.begin(), text.end());
}

// The outline box of a text added to a fresh path.
ZGRect OutlineBox(const ZKString& text, const ZGFont& font, ZGPoint at, ZGTextAlignment a) {
    ZGPath path;
    // A failure here is recorded but does not stop the test; the box returned is then that of a
    // path to which no text was added.
    EXPECT_TRUE(path.AddText(text, font, at, a)) << text.str();
    return path.GetFlattenedBoundingBox();
}

ZGRect Moved(const ZGRect& r, double dx, double dy) {
    return ZGRect{r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
}

// EXPECT rather than ASSERT, so that one run reports every edge that is off; what names the case
// in the message.
void ExpectNear(const ZGRect& a, const ZGRect& b, const std::string& what) {
    EXPECT_NEAR(a.x0, b.x0, kTolerance) << what;
    EXPECT_NEAR(a.y0, b.y0, kTolerance) << what;
    EXPECT_NEAR(a.x1, b.x1, kTolerance) << what;
    EXPECT_NEAR(a.y1, b.y1, kTolerance) << what;
}

class TextOutlineTest : public ::testing::Test {
protected:
    const ZGFont font{"DejaVu Sans", 20.0, kZGFontStyleRegular};
};

// Ranges are half open, in code units, and a break belongs to no line. CR and LF each break by
// themselves: in "a\r\nb" the units are a=0, CR=1, LF=2, b=3, which gives {0,1}, the empty {2,2}
// and {3,4}. An empty text still has one line, and a break at the end opens an empty last one.
TEST(TextLines, BreakAtEveryCarriageReturnAndLineFeed) {
    struct Case {
        std::u16string text;
        ZTArray<ZGTextLine> lines;
    };
    const Case cases[] = {
        {u"", {{0, 0}}},
        {u"ab", {{0, 2}}},
        {u"a\nb", {{0, 1}, {2, 3}}},
        {u"a\r\nb", {{0, 1}, {2, 2}, {3, 4}}},
        {u"a\n", {{0, 1}, {2, 2}}},
        {u"\r", {{0, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        const ZKUniStringArray units = Units(c.text);
        EXPECT_EQ(ZGTextSplitLines(units), c.lines) << c.text.size();
        // The answer must be true for a lone LF as well, whatever the function's name suggests:
        // "a\nb" has two lines and no CR.
        EXPECT_EQ(IsOneAtLeastCharCR(units), c.lines.size() > 1) << c.text.size();
    }
}

TEST(TextLines, SurrogatePairsAreOneCharacter) {
    // Five units make four characters: a, the pair for U+1D11E, a high surrogate without its
    // partner, and z. The unpaired one must come out as U+FFFD without swallowing the z after it.
    const ZKUniStringArray units = Units(u"a\U0001D11E\xD800z");
    std::u32string seen;
    ZGTextForEachCharacter(units, ZGTextLine{0, static_cast<uint32_t>(units.size())},
                           [&seen](char32_t c) { seen.push_back(c); });
    EXPECT_EQ(seen, U"a\U0001D11E\uFFFDz");
}

TEST_F(TextOutlineTest, RightAlignedOutlineEndsAtItsPoint) {
    struct Case {
        ZGTextAlignment alignment;
        double edge;  // 0 left ink edge, 1 centre, 2 right ink edge
    };
    // The reference for all the cases below: its x0 and x1 are ink edges, which need not coincide
    // with the point or the advance width.
    const ZGRect left = OutlineBox("AB", font, ZGPoint{0.0, 0.0}, kZGTextAlignmentLeft);
    ASSERT_LT(left.x0, left.x1);
    const ZGRect right = OutlineBox("AB", font, ZGPoint{50.0, 0.0}, kZGTextAlignmentRight);
    EXPECT_NEAR(right.x1, 50.0, kTolerance);
    // Right alignment puts the ink's right edge on the point. If the left-aligned ink ran from 1
    // to 27, the shift would be 50 - 27 = 23 and the box would run from 24 to 50.
    ExpectNear(right, Moved(left, 50.0 - left.x1, 0.0), "right");
    const ZGRect centre = OutlineBox("AB", font, ZGPoint{50.0, 7.0}, kZGTextAlignmentCenter);
    EXPECT_NEAR((centre.x0 + centre.x1) / 2.0, 50.0, kTolerance);
    // The middle of the ink goes to x = 50; the y of 7 only lifts the box, as alignment acts on x
    // alone.
    ExpectNear(centre, Moved(left, 50.0 - (left.x0 + left.x1) / 2.0, 7.0), "centre");
    // Unknown alignments are left.
    ExpectNear(OutlineBox("AB", font, ZGPoint{3.0, 4.0}, 9), Moved(left, 3.0, 4.0), "other");
}

TEST_F(TextOutlineTest, LinesStepDownByOneLineHeight) {
    const double h = font.GetLineHeight();
    const ZGPoint at{10.0, 100.0};
    const ZGRect a = OutlineBox("A", font, at, kZGTextAlignmentLeft);
    // The g is on the third line, so its baseline is two line heights below the point. The
    // expected box takes its top from A and its bottom from g, and its sides from whichever letter
    // reaches further.
    const ZGRect g = OutlineBox("g", font, ZGPoint{at.x, at.y - 2.0 * h}, kZGTextAlignmentLeft);
    // The first baseline lies at the point; CR LF gives three lines, the middle one empty.
    ExpectNear(OutlineBox("A\r\ng", font, at, kZGTextAlignmentLeft),
               ZGRect{std::min(a.x0, g.x0), g.y0, std::max(a.x1, g.x1), a.y1}, "CR LF");
    // With a single LF the g is on the second line, one line height down.
    const ZGRect gOne = OutlineBox("g", font, ZGPoint{at.x, at.y - h}, kZGTextAlignmentLeft);
    ExpectNear(OutlineBox("A\ng", font, at, kZGTextAlignmentLeft),
               ZGRect{std::min(a.x0, gOne.x0), gOne.y0, std::max(a.x1, gOne.x1), a.y1}, "LF");
}

TEST_F(TextOutlineTest, EachLineIsAlignedOnItsOwn) {
    const double h = font.GetLineHeight();
    ZGPath path;
    ASSERT_TRUE(path.AddText("I\nWWW\nI", font, ZGPoint{0.0, 0.0}, kZGTextAlignmentCenter));
    const ZGRect whole = path.GetFlattenedBoundingBox();
    // The widest line stands second, hence the baseline at -h. Only x is compared: centred on the
    // same point, the narrow lines must stay within the wide one's sides.
    const ZGRect wide = OutlineBox("WWW", font, ZGPoint{0.0, -h}, kZGTextAlignmentCenter);
    EXPECT_NEAR(whole.x0, wide.x0, kTolerance);
    EXPECT_NEAR(whole.x1, wide.x1, kTolerance);
    EXPECT_NEAR((whole.x0 + whole.x1) / 2.0, 0.0, kTolerance);
}

// For a text with breaks the extent measures ink, not advances and line heights. The empty lines
// of "x\r\n\rWy" count only through the distance they put between inked lines, and the one after
// "a\n" adds nothing.
TEST_F(TextOutlineTest, ExtentOfABrokenTextIsItsOutlineBox) {
    for (const char* text : {"Ag\nB", "x\r\n\rWy", "a\n"}) {
        const ZGRect box = OutlineBox(text, font, ZGPoint{-3.0, 8.0}, kZGTextAlignmentLeft);
        const ZGSize extent = font.GetTextExtent(text);
        EXPECT_NEAR(extent.width, box.Width(), kTolerance) << text;
        EXPECT_NEAR(extent.height, box.Height(), kTolerance) << text;
    }
}

TEST_F(TextOutlineTest, ExtentOfOneLineAddsAdvancesWithoutKerning) {
    // "AV" is kerned tighter in a shaped layout; here it measures as its two letters.
    const ZGSize av = font.GetTextExtent("AV");
    EXPECT_DOUBLE_EQ(av.width, font.GetTextExtent("A").width + font.GetTextExtent("V").width);
    // One line is as high as the font's size, 20, whatever ink its letters have; a text with
    // breaks is measured by its outline box instead.
    EXPECT_EQ(av.height, 20.0);
    // Advances count where outlines have no ink.
    EXPECT_GT(font.GetTextExtent("A A").width, av.width);
    EXPECT_EQ(font.GetTextExtent(""), kZGNullSize);
}

// AddText takes Mac Roman bytes and AddUText takes UTF-16 units; both ways must lead to the same
// glyph.
TEST_F(TextOutlineTest, MacRomanTextOutlinesAsItsUnicodeCharacters) {
    // 0x8E is "é" in Mac Roman.
    const ZGRect mac = OutlineBox("\x8E", font, ZGPoint{0.0, 0.0}, kZGTextAlignmentLeft);
    ZGPath path;
    ASSERT_TRUE(path.AddUText(Units(u"\u00E9"), font, ZGPoint{0.0, 0.0}, kZGTextAlignmentLeft));
    ExpectNear(mac, path.GetFlattenedBoundingBox(), "e acute");
    ZGPath plainE;
    ASSERT_TRUE(plainE.AddText("e", font, ZGPoint{0.0, 0.0}, kZGTextAlignmentLeft));
    // The accent must rise above a plain e, which rules out that both calls merely agreed on a
    // letter without it.
    EXPECT_GT(mac.y1, plainE.GetFlattenedBoundingBox().y1);
}

TEST_F(TextOutlineTest, OutlinesAreClosedAndFillTheirInk) {
    ZGPath path;
    ASSERT_TRUE(path.AddText("O", font, ZGPoint{100.0, 50.0}, kZGTextAlignmentLeft));
    EXPECT_EQ(path.Origin(), (ZGPoint{100.0, 50.0}));
    const ZGRect box = path.GetFlattenedBoundingBox();
    const ZGPoint centre{(box.x0 + box.x1) / 2.0, (box.y0 + box.y1) / 2.0};
    // The ring of the O is filled, its counter is not.
    EXPECT_FALSE(path.IsPointInPath(centre, 1));
    // Half a unit inside the left edge at mid-height lies in the ring's stroke, and half a unit
    // outside it lies beyond the ink.
    EXPECT_TRUE(path.IsPointInPath(ZGPoint{box.x0 + 0.5, centre.y}, 1));
    EXPECT_FALSE(path.IsPointInPath(ZGPoint{box.x0 - 0.5, centre.y}, 1));
    int closes = 0;
    for (const ZGNativePathElement& e : path.NativePath().Elements()) {
        closes += e.type == ZGNativePathElementType::kCloseSubpath;
    }
    // One closed subpath for the outer contour of the O and one for its counter.
    EXPECT_EQ(closes, 2);
}

// Refused calls must leave no trace: AddText returns false and the path has neither elements nor
// an origin. Spaces are a different case, as the call succeeds and sets the origin although no
// element is added.
TEST_F(TextOutlineTest, NothingIsAddedForAnEmptyTextOrAnInvalidFont) {
    ZGPath path;
    EXPECT_FALSE(path.AddText("", font, ZGPoint{1.0, 1.0}, kZGTextAlignmentLeft));
    EXPECT_FALSE(path.AddUText(ZKUniStringArray(), font, ZGPoint{1.0, 1.0}, kZGTextAlignmentLeft));
    EXPECT_FALSE(path.AddText("a", ZGFont(), ZGPoint{1.0, 1.0}, kZGTextAlignmentLeft));
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_FALSE(path.HasOrigin());
    // A text of spaces adds nothing visible but still anchors the path.
    EXPECT_TRUE(path.AddText("  ", font, ZGPoint{1.0, 1.0}, kZGTextAlignmentLeft));
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_TRUE(path.HasOrigin());
}

TEST_F(TextOutlineTest, OutlinesJoinAPathRelativeToItsOrigin) {
    ZGPath path;
    // The rectangle lies far below and to the left of the letter, so the joint box takes its right
    // and top edges from the H and its left edge from the rectangle. The H must land where it does
    // on a fresh path, despite the earlier content.
    path.AddRect(ZGRect{-500.0, -500.0, -490.0, -490.0}, false);
    ASSERT_TRUE(path.AddText("H", font, ZGPoint{30.0, 40.0}, kZGTextAlignmentLeft));
    const ZGRect alone = OutlineBox("H", font, ZGPoint{30.0, 40.0}, kZGTextAlignmentLeft);
    const ZGRect both = path.GetFlattenedBoundingBox();
    EXPECT_NEAR(both.x1, alone.x1, kTolerance);
    EXPECT_NEAR(both.y1, alone.y1, kTolerance);
    EXPECT_EQ(both.x0, -500.0);
}

}  // namespace
