/*
 * Pins how a font description (family, size, style) is resolved to a native font, and the metrics
 * that come from it. Options and the table of shared natives are static, so the fixture stops the
 * fonts around each test. LowInitialize sets the options, which decide whether natives are made at
 * once or at the first query, and whether another family or the default may stand in. A change to
 * a description drops the native or makes a new one, and fonts that find none report zero metrics.
 * The expected names need the DejaVu and Liberation families to be installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "GeometryPrinters.h"
#include "graphics/low/ZGNativeFont.h"
#include "graphics/text/ZGFont.h"
#include "graphics/text/ZGFontFamilyAlias.h"

namespace {

// Every test starts and ends with the fonts stopped and no option set.
class FontTest : public ::testing::Test {
protected:
    // Runs even when nothing was started, and again after tests that have already stopped the
    // fonts, so stopping twice has to do no harm.
    void SetUp() override { ZGFont::LowTerminate(); }
    void TearDown() override { ZGFont::LowTerminate(); }
};

// Gives the family of the face really found, which can differ from GetName, the family asked for.
// Two fonts without a native both give (none) and would compare equal, so check validity before
// comparing names.
std::string Family(const ZGFont& font) {
    const ZGNativeFont* native = font.NativeFont();
    return native != nullptr ? native->GetFamilyNameUTF8() : std::string("(none)");
}

TEST_F(FontTest, EmptyFontIsInvalidAndNeverLooksUp) {
    ZGFont::LowInitialize(7);
    const ZGFont font;
    // An empty font counts as made although it has no native: there is nothing to look up, so the
    // later queries need not try.
    EXPECT_TRUE(font.LowIsNativeMade());
    EXPECT_FALSE(font.IsValid());
    EXPECT_EQ(font.NativeFont(), nullptr);
    EXPECT_EQ(font.GetLineHeight(), 0.0);
    EXPECT_EQ(font.GetTextExtent("abc"), kZGNullSize);
}

TEST_F(FontTest, DesignFamiliesResolveThroughTheirStandIns) {
    struct Case {
        const char* family;
        const char* found;
    };
    const Case cases[] = {
        {"Lucida Grande", "DejaVu Sans"}, {"Helvetica", "Liberation Sans"},
        {"Arial", "Liberation Sans"},     {"Times", "Liberation Serif"},
        {"Courier", "Liberation Mono"},   {"DejaVu Sans Mono", "DejaVu Sans Mono"},
    };
    // Without accepting another family, a stand-in that did not count as the family asked for
    // would leave the font invalid.
    ZGFont::LowInitialize(3);
    for (const Case& c : cases) {
        const ZGFont font(c.family, 12.0, kZGFontStyleRegular);
        EXPECT_TRUE(font.IsValid()) << c.family;
        EXPECT_EQ(Family(font), c.found) << c.family;
        EXPECT_EQ(font.GetName().str(), c.family);
    }
    // The alias lookup is case-sensitive: this spelling matches no design family and comes back
    // unchanged.
    EXPECT_EQ(ZGFontFamilyAlias("lucida grande").str(), "lucida grande");
}

TEST_F(FontTest, UnknownFamilyFallsBackToTheDefaultOnlyWhenAsked) {
    ZGFont::LowInitialize(7);
    const ZGFont fallback("No Such Family Zq", 12.0, kZGFontStyleRegular);
    ASSERT_TRUE(fallback.IsValid());
    EXPECT_EQ(Family(fallback), Family(kZGFontDefault));
    // The fallback takes over the default's family, not its size. The doubled line height of the
    // 12 point font equals the default's, which puts the default at 24 points.
    EXPECT_EQ(fallback.NativeFont()->GetSize(), 12.0);
    EXPECT_NEAR(fallback.GetLineHeight() * 2.0, kZGFontDefault.GetLineHeight(), 1e-9);
    ZGFont::LowTerminate();

    // The options 7 and 3 differ in the bit 4, and without it the unknown family stays unresolved.
    ZGFont::LowInitialize(3);
    const ZGFont refused("No Such Family Zq", 12.0, kZGFontStyleRegular);
    EXPECT_FALSE(refused.IsValid());
    EXPECT_EQ(refused.GetAscent(), 0.0);
    EXPECT_EQ(refused.GetTextExtent("abc"), kZGNullSize);
}

TEST_F(FontTest, AnotherFamilyIsKeptOnlyWithItsOption) {
    // fontconfig always finds some face; only the family check tells that it is not the one.
    ZGFont::LowInitialize(8);
    const ZGFont accepted("No Such Family Zq", 12.0, kZGFontStyleRegular);
    // No fallback is set here, so the font is valid because the option accepts the other face that
    // was found.
    EXPECT_TRUE(accepted.IsValid());
    EXPECT_NE(Family(accepted), "No Such Family Zq");
}

TEST_F(FontTest, SharedKeysFollowTheStyle) {
    struct Case {
        ZGFontStyle style;
        const char* key;
    };
    // Bold and italic make up the suffix. The underline bit 4 adds nothing, so styles 4 to 7
    // repeat the keys of 0 to 3, and styles from 8 on get a question mark.
    const Case cases[] = {
        {0, "F"},   {1, "F B"}, {2, "F I"},  {3, "F IB"}, {4, "F"},
        {5, "F B"}, {6, "F I"}, {7, "F IB"}, {8, "F ?"},  {9, "F ?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZGFont::LowSharedKey("F", c.style).str(), c.key) << c.style;
    }
}

TEST_F(FontTest, BoldFontsOfOneFamilyShareOneEntry) {
    ZGFont::LowInitialize(3);
    const ZGFont small("Lucida Grande", 24.0, kZGFontStyleBold);
    // The entry exists before any query on the font: with natives made eagerly, constructing it
    // was enough.
    EXPECT_TRUE(ZGFont::LowHasSharedNative("Lucida Grande B"));
    const ZGFont large("Lucida Grande", 36.0, kZGFontStyleBold);
    ASSERT_TRUE(small.IsValid());
    ASSERT_TRUE(large.IsValid());
    // The shared entry belongs to family and style; each size still has its own native. Ascents
    // scale with the size, and 36 / 24 gives 1.5.
    EXPECT_NE(small.NativeFont(), large.NativeFont());
    EXPECT_EQ(large.NativeFont()->GetSize(), 36.0);
    EXPECT_NE(large.NativeFont()->GetFaceStyle() & ZGNativeFont::kBold, 0u);
    EXPECT_NEAR(large.GetAscent() / small.GetAscent(), 1.5, 1e-12);

    EXPECT_FALSE(ZGFont::LowHasSharedNative("DejaVu Serif"));
    // Underlining needs no face of its own, so the entry appears under the plain family name.
    const ZGFont underlined("DejaVu Serif", 12.0, kZGFontStyleUnderline);
    EXPECT_TRUE(underlined.IsValid());
    EXPECT_TRUE(ZGFont::LowHasSharedNative("DejaVu Serif"));

    ZGFont::LowTerminate();
    EXPECT_FALSE(ZGFont::LowHasSharedNative("Lucida Grande B"));
}

TEST_F(FontTest, ResizingKeepsTheFaceFound) {
    // The unknown family got the default face through the fallback; a new size must not look
    // the family up again, which would now fail without the fallback.
    ZGFont::LowInitialize(4);
    ZGFont font("No Such Family Zq", 12.0, kZGFontStyleRegular);
    ASSERT_TRUE(font.IsValid());
    const double lineHeight = font.GetLineHeight();
    // From here on, a new lookup of the unknown family has to fail, which tells resizing apart
    // from looking up.
    ZGFont::SetOption(kZGFontOptionFallBackToDefault, false);

    const ZGNativeFont* before = font.NativeFont();
    // Setting the size it already has keeps the very same native.
    font.SetSize(12.0);
    EXPECT_EQ(font.NativeFont(), before);

    font.SetSize(24.0);
    ASSERT_TRUE(font.IsValid());
    EXPECT_EQ(font.NativeFont()->GetSize(), 24.0);
    EXPECT_NEAR(font.GetLineHeight(), 2.0 * lineHeight, 1e-9);

    // Another style needs another face, so the family is looked up again, now without the
    // fallback, and the font becomes invalid.
    font.SetBold(true);
    EXPECT_FALSE(font.IsValid());
}

TEST_F(FontTest, ChangesReachTheDescription) {
    ZGFont font("DejaVu Sans", 10.0, kZGFontStyleRegular);
    font.SetBold(true);
    font.SetItalic(true);
    font.SetUnderline(true);
    EXPECT_EQ(font.GetStyle(), kZGFontStyleBold | kZGFontStyleItalic | kZGFontStyleUnderline);
    font.SetItalic(false);
    EXPECT_EQ(font.GetStyle(), kZGFontStyleBold | kZGFontStyleUnderline);
    // Regular clears the underline as well as bold and italic.
    font.SetRegular();
    EXPECT_EQ(font.GetStyle(), kZGFontStyleRegular);

    // 10 * 1.26 is 12.6 and rounds to 13; without rounding, 13 * 1.5 stays 19.5.
    font.MulSize(1.26, true);
    EXPECT_EQ(font.GetSize(), 13.0);
    font.MulSize(1.5, false);
    EXPECT_EQ(font.GetSize(), 19.5);
    font.SetName("Liberation Serif", 8.0);
    EXPECT_EQ(font.GetName().str(), "Liberation Serif");
    EXPECT_EQ(font.GetSize(), 8.0);
    EXPECT_EQ(Family(font), "Liberation Serif");

    font.Clear();
    EXPECT_FALSE(font.IsValid());
    EXPECT_TRUE(font.GetName().IsEmpty());
}

// The three unequal fonts each differ from a in just one part: size, style or family.
TEST_F(FontTest, EqualityComparesTheDescription) {
    const ZGFont a("DejaVu Sans", 10.0, kZGFontStyleBold);
    EXPECT_TRUE(a.IsEqual(a));
    EXPECT_TRUE(a.IsEqual(ZGFont("DejaVu Sans", 10.0, kZGFontStyleBold)));
    EXPECT_FALSE(a.IsEqual(ZGFont("DejaVu Sans", 10.5, kZGFontStyleBold)));
    EXPECT_FALSE(a.IsEqual(ZGFont("DejaVu Sans", 10.0, kZGFontStyleRegular)));
    EXPECT_FALSE(a.IsEqual(ZGFont("DejaVu Serif", 10.0, kZGFontStyleBold)));
}

TEST_F(FontTest, SizesThatAreNotPositiveNumbersAreInvalid) {
    // Infinity is greater than zero and NaN fails every ordering comparison, so a test for size <=
    // 0 alone would let both pass.
    const double sizes[] = {0.0, -3.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
    for (double size : sizes) {
        const ZGFont font("DejaVu Sans", size, kZGFontStyleRegular);
        EXPECT_FALSE(font.IsValid()) << size;
        EXPECT_EQ(font.GetTextExtent("abc"), kZGNullSize) << size;
    }
}

TEST_F(FontTest, LineHeightIsAscentDescentAndLeading) {
    struct Case {
        const char* family;
    };
    const Case cases[] = {{"DejaVu Sans"}, {"Liberation Sans"}, {"Liberation Serif"}};
    for (const Case& c : cases) {
        const ZGFont font(c.family, 20.0, kZGFontStyleRegular);
        ASSERT_TRUE(font.IsValid()) << c.family;
        EXPECT_GT(font.GetAscent(), 0.0) << c.family;
        EXPECT_GT(font.GetDescent(), 0.0) << c.family;
        EXPECT_GE(font.GetLeading(), 0.0) << c.family;
        EXPECT_DOUBLE_EQ(font.GetLineHeight(),
                         font.GetAscent() + font.GetDescent() + font.GetLeading())
            << c.family;
        // Unhinted metrics scale exactly with the size.
        const ZGFont half(c.family, 10.0, kZGFontStyleRegular);
        EXPECT_DOUBLE_EQ(half.GetLineHeight() * 2.0, font.GetLineHeight()) << c.family;
    }
    // Liberation Sans has a line gap; DejaVu Sans has none.
    EXPECT_GT(ZGFont("Liberation Sans", 20.0, 0).GetLeading(), 0.0);
}

TEST_F(FontTest, TruncationKeepsTheShareOfCharactersThatFits) {
    const ZGFont font("DejaVu Sans", 12.0, kZGFontStyleRegular);
    const ZKString text("0123456789");
    // The limits below are shares of this measured width, so the cases hold whatever the font's
    // exact metrics are.
    const double width = font.GetTextExtent(text).width;
    ASSERT_GT(width, 0.0);
    struct Case {
        double width;
        const char* result;
    };
    // The share of the width is applied to the number of characters: half of 10 keeps 5, and 0.3
    // keeps 3. The dots are added on top, and their own width is not deducted. At a quarter the
    // text is dropped and the dots stand alone, as they do for zero, negative and NaN widths.
    const Case cases[] = {
        {width, "0123456789"},
        {width + 5.0, "0123456789"},
        {width / 2.0, "01234..."},
        {width * 0.3, "012..."},
        {width / 4.0, "..."},
        {0.0, "..."},
        {-10.0, "..."},
        {std::numeric_limits<double>::quiet_NaN(), "..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(font.GetTextTruncated(text, c.width).str(), c.result) << c.width;
    }
}

TEST_F(FontTest, PositionsInBoundsFollowTheAlignment) {
    const ZGFont font("DejaVu Sans", 12.0, kZGFontStyleRegular);
    const double ascent = font.GetAscent();
    const double descent = font.GetDescent();
    const ZGRect r{0.0, 0.0, 101.0, 10.0};
    struct Case {
        int h;
        int v;
        ZGPoint expected;
    };
    // No text is passed in, so x is an anchor and not a left edge corrected by a text width. At -1
    // the baseline lies the descent above the edge 0, and at 1 it lies the ascent below the edge
    // 10. The centre is rounded to whole units: 101 / 2 = 50.5 becomes 51.
    const Case cases[] = {
        {-1, -1, {0.0, descent}},
        {1, 1, {101.0, 10.0 - ascent}},
        {0, 0, {51.0, std::floor(5.0 - (ascent - descent) / 2.0 + 0.5)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(font.GetTextPosInBounds(r, c.h, c.v), c.expected) << c.h << ", " << c.v;
    }
}

TEST_F(FontTest, NameListIsSortedUniqueAndHasTheInstalledFamilies) {
    const ZKStringArray& names = ZGFont::GetFontNameList();
    ASSERT_FALSE(names.empty());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // adjacent_find sees equal neighbours only, so it proves uniqueness because the list is
    // sorted.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_EQ(std::find_if(names.begin(), names.end(),
                           [](const ZKString& name) { return name.IsEmpty(); }),
              names.end());
    for (const char* family : {"DejaVu Sans", "Liberation Sans", "Liberation Mono"}) {
        EXPECT_TRUE(names.Find(ZKString(family))) << family;
    }
    // A second call returns the same object, so references to the list stay usable between calls.
    EXPECT_EQ(&ZGFont::GetFontNameList(), &names);
}

TEST_F(FontTest, FontsBuiltBeforeTheStartGetTheirNativesThenAndLoseThemAtTheStop) {
    const ZGFont early("DejaVu Serif", 14.0, kZGFontStyleRegular);
    // Asked before any query, since IsValid or a metric would make the native on demand and hide
    // the difference.
    EXPECT_FALSE(early.LowIsNativeMade());
    {
        // A font gone before the start must not be touched by it.
        const ZGFont gone("DejaVu Sans", 9.0, kZGFontStyleRegular);
    }
    // The bit 0x100 is no known option and is dropped, which leaves 7. The start also makes the
    // natives of fonts that were built earlier, including the global default font.
    ZGFont::LowInitialize(0x107);
    EXPECT_EQ(ZGFont::GetOptions(), 7u);
    EXPECT_TRUE(early.LowIsNativeMade());
    EXPECT_TRUE(kZGFontDefault.LowIsNativeMade());
    EXPECT_TRUE(early.IsValid());

    const ZGFont eager("DejaVu Serif", 15.0, kZGFontStyleRegular);
    EXPECT_TRUE(eager.LowIsNativeMade());

    ZGFont::LowTerminate();
    EXPECT_EQ(ZGFont::GetOptions(), 0u);
    EXPECT_FALSE(early.LowIsNativeMade());
    // Fonts built after the start keep theirs.
    EXPECT_TRUE(eager.LowIsNativeMade());
    // Used after the stop, a font makes its native again on demand.
    EXPECT_TRUE(early.IsValid());
}

TEST_F(FontTest, NativesWaitForTheFirstQueryWithoutTheEagerOption) {
    ZGFont::LowInitialize(1);
    ZGFont font("DejaVu Sans", 10.0, kZGFontStyleRegular);
    EXPECT_FALSE(font.LowIsNativeMade());
    // IsValid is itself a query and makes the native. Changing the style discards it again until
    // the next query.
    EXPECT_TRUE(font.IsValid());
    font.SetStyle(kZGFontStyleBold);
    EXPECT_FALSE(font.LowIsNativeMade());

    ZGFont::SetOption(kZGFontOptionEagerNatives, true);
    // The option takes effect at the next change: the new native is made within SetStyle, without
    // a query.
    font.SetStyle(kZGFontStyleItalic);
    EXPECT_TRUE(font.LowIsNativeMade());
    const ZGFont copy(font);
    // A copy shares the native instead of looking the font up again.
    EXPECT_EQ(copy.NativeFont(), font.NativeFont());
}

}  // namespace
