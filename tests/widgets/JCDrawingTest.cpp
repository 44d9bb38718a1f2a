/*
 * Checks drawing functions by what they leave on small images: single pixels, counts of inked
 * pixels and returned boxes. The tests start from a transparent canvas, so a pixel that was not
 * painted has alpha 0 and an overrun shows up beside the expected area. Text expectations are
 * computed from the font's own measurements at run time, so they follow whatever font the machine
 * supplies. The text tests share one font and two colours through a fixture; the others set up
 * their own values. Most tests walk a table of cases and name the failing one in the message.
 */
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "widgets/drawing/JCDrawing.h"

namespace {

// The fourth argument clears the image, so it starts fully transparent. Without that the alpha
// checks below would read whatever the memory held. The software type keeps the pixels in ordinary
// memory, where getPixelAt reads them directly.
juce::Image Canvas(int w, int h) {
    return juce::Image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

// The colour a pixel of the standard background of a 10 × 10 rectangle at (0, 0) must have: the
// outline, the fill drawn inside it, and the four one-pixel bevels from (1, 1) to (9, 9), drawn
// top-left first (the bottom-right ones run along the outline's right and bottom sides).
juce::Colour ExpectedBackground(int x, int y, juce::Colour fill, juce::Colour topLeft,
                                juce::Colour bottomRight) {
    // A bevel line covers 1 to 8 and stops short of 9. That is why (9, 1) belongs to the
    // bottom-right bevel and not to the top one, and why (9, 9) keeps the outline's black.
    const auto inner = [](int v) { return v >= 1 && v <= 8; };
    if (x == 0 || y == 0 || (x == 9 && y == 9)) return kJCColorBlack;
    if ((x == 9 && inner(y)) || (y == 9 && inner(x))) return bottomRight;
    if ((y == 1 && inner(x)) || (x == 1 && inner(y))) return topLeft;
    // What remains is x and y from 2 to 8, 7 pixels each way.
    return fill;
}

// Compares a whole 10 × 10 control background, pixel by pixel, for the four combinations of the
// darkened and sunken flags.
TEST(JCDrawing, StandardControlBackgroundByPixels) {
    const juce::Colour colour(200, 100, 50);
    const juce::Colour shade(160, 80, 40);  // × 0.8, truncated
    // Darkening takes the fill and both edges to three fifths: 200 gives 120, white's 255 gives
    // 153 and the shade's 160 gives 96. Sinking exchanges the two edge colours and leaves the fill
    // alone, so both flags together are the darkened colours with the edges swapped.
    const struct {
        const char* what;
        bool darkened, sunken;
        juce::Colour fill, topLeft, bottomRight;
    } cases[] = {
        {"raised", false, false, colour, kJCColorWhite, shade},
        {"sunken swaps the edges", false, true, colour, shade, kJCColorWhite},
        {"darkened", true, false, juce::Colour(120, 60, 30), juce::Colour(153, 153, 153),
         juce::Colour(96, 48, 24)},
        {"darkened and sunken", true, true, juce::Colour(120, 60, 30), juce::Colour(96, 48, 24),
         juce::Colour(153, 153, 153)},
    };
    for (const auto& c : cases) {
        // Two pixels larger than the rectangle on the right and at the bottom, so that drawing
        // past either side is caught as a pixel that should have stayed transparent.
        juce::Image image = Canvas(12, 12);
        {
            juce::Graphics g(image);
            JCDrawStdCtrlBackground(g, {0, 0, 10, 10}, colour, c.darkened, c.sunken);
        }
        int fillCount = 0;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                const juce::Colour expected =
                    x >= 10 || y >= 10 ? kJCColorNull
                                       : ExpectedBackground(x, y, c.fill, c.topLeft, c.bottomRight);
                // ASSERT leaves the test at the first wrong pixel, so one misplaced line does not
                // produce dozens of messages; the cases after it are then not run.
                ASSERT_EQ(PixelAt(image, x, y), expected) << c.what << " at " << x << ", " << y;
                // Adds 1 when the condition holds. In all four cases the fill differs from black
                // and from both edge colours, so a bevel pixel cannot be counted as fill.
                fillCount += x < 10 && y < 10 && expected == c.fill;
            }
        }
        // The 8 × 8 fill shows inside the bevels as 7 × 7.
        EXPECT_EQ(fillCount, 49) << c.what;
    }
}

// Three one-pixel samples, black, white and a mixed colour, go through both conversions together.
TEST(JCDrawing, LightenAndDarkenEveryColourChannel) {
    juce::Image image = Canvas(3, 1);
    image.setPixelAt(0, 0, juce::Colour(0, 0, 0));
    image.setPixelAt(1, 0, juce::Colour(255, 255, 255));
    image.setPixelAt(2, 0, juce::Colour(100, 10, 200));
    const juce::Image light = JCImageMakeLighten(image);
    const juce::Image dark = JCImageMakeDarken(image);
    // The expected values follow 0.6 × v for darkening and 0.6 × v + 96 for lightening: 100 gives
    // 60 and 156, 10 gives 6 and 102. White therefore drops to 249 when lightened, since the
    // formula pulls towards a light grey and not towards 255.
    const struct {
        int x;
        juce::Colour lightened, darkened;
    } cases[] = {
        {0, juce::Colour(96, 96, 96), juce::Colour(0, 0, 0)},
        {1, juce::Colour(249, 249, 249), juce::Colour(153, 153, 153)},
        {2, juce::Colour(156, 102, 216), juce::Colour(60, 6, 120)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(light.getPixelAt(c.x, 0), c.lightened) << c.x;
        EXPECT_EQ(dark.getPixelAt(c.x, 0), c.darkened) << c.x;
    }
    // The source is left as it was; a null image gives a null image.
    EXPECT_EQ(image.getPixelAt(1, 0), juce::Colour(255, 255, 255));
    // Callers may pass an image that was never loaded; the result then has to be tested with
    // isValid before use.
    EXPECT_FALSE(JCImageMakeLighten(juce::Image()).isValid());
}

// Fits a rectangle with the model's aspect into the area and centres it there.
TEST(JCDrawing, ProportionalRectangles) {
    // The side that limits is kept and the other follows from the aspect: for a 50 × 100 area and
    // a 20 × 10 model the height is 50 × 10 / 20 = 25, at y = (100 − 25) / 2 = 37.5, taken as 38.
    // The area without width keeps its height of 30, so the width is 30 × 10 / 20 = 15 and x is 5
    // − 7.5 = −2.5, taken as −2. Such a result is wider than its area.
    const struct {
        juce::Rectangle<int> area, model, expected;
    } cases[] = {
        {{0, 0, 100, 50}, {0, 0, 20, 20}, {25, 0, 50, 50}},    // taller model: height kept
        {{0, 0, 50, 100}, {0, 0, 20, 10}, {0, 38, 50, 25}},    // wider model: width kept, 37.5 → 38
        {{10, 10, 40, 20}, {0, 0, 0, 20}, {20, 10, 20, 20}},   // a model without width is square
        {{5, 5, 0, 30}, {0, 0, 10, 20}, {-2, 5, 15, 30}},      // an area without width counts as square
        {{0, 0, 60, 30}, {0, 0, 40, 20}, {0, 0, 60, 30}},      // the same aspect fills the area
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JCRectMakeProportional(c.area, c.model), c.expected)
            << c.area.toString() << " / " << c.model.toString();
    }
}

class JCDrawTextTest : public ::testing::Test {
protected:
    // Expected widths are asked of this same object, so a substituted font changes both sides of a
    // comparison alike.
    const juce::Font font{"DejaVu Sans", 14.0f, juce::Font::plain};
    const juce::Colour ink{juce::Colours::black};
    // Opaque and unlike the ink, so a background pixel can be compared exactly and is not mistaken
    // for text.
    const juce::Colour back{juce::Colour(0, 200, 0)};
};

// Runs the same text through the point form, where x is an anchor, and the rectangle form, where
// the text is placed between two sides.
TEST_F(JCDrawTextTest, AlignmentOfBothForms) {
    const juce::String text("Sonogram");
    const int width = font.getStringWidth(text);
    // The box height is the font height rounded to the nearest whole pixel, not cut off; 14.0
    // gives 14.
    const int height = static_cast<int>(std::floor(font.getHeight() + 0.5f));
    // Flags of 0 mean left. At the point, x = 100 is the text's left end, right end or middle. In
    // the rectangle the free space is 160 − width, added in full for right and halved for centred.
    // With both flags set the result must equal that of right alone.
    const struct {
        const char* what;
        bool atPoint;
        unsigned flags;
        int expectedX;
    } cases[] = {
        {"point, left", true, 0, 100},
        {"point, right: ends at the point", true, kJCTextAlignRight, 100 - width},
        {"point, centred on the point", true, kJCTextAlignCenter, 100 - width / 2},
        {"rect, left", false, 0, 20},
        {"rect, right", false, kJCTextAlignRight, 20 + 160 - width},
        {"rect, centred", false, kJCTextAlignCenter, 20 + (160 - width) / 2},
        {"rect, right wins over centred", false, kJCTextAlignRight | kJCTextAlignCenter,
         20 + 160 - width},
    };
    for (const auto& c : cases) {
        juce::Image image = Canvas(200, 40);
        juce::Graphics g(image);
        const juce::Rectangle<int> box =
            c.atPoint ? JCDrawText(g, text, font, juce::Point<int>(100, 10), c.flags, ink, back)
                      : JCDrawText(g, text, font, juce::Rectangle<int>(20, 10, 160, 20), c.flags,
                                   ink, back);
        // The y of 10 holds for the rectangle form too: the text sits at the top of the
        // 20-pixel-high rectangle and is not centred vertically.
        EXPECT_EQ(box, juce::Rectangle<int>(c.expectedX, 10, width, height)) << c.what;
        // Ink lies inside the box and nowhere left of it.
        int inside = 0, outside = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 200; ++x) {
                // No background flag is set, so a pixel with any alpha is text. The box is widened
                // by 1 sideways and 4 up and down before counting, because smoothed glyph edges
                // may reach slightly past the measured box.
                const bool inked = image.getPixelAt(x, y).getAlpha() > 0;
                (box.expanded(1, 4).contains(x, y) ? inside : outside) += inked;
            }
        }
        // Guards against an empty drawing, which would pass the check for stray ink below.
        EXPECT_GT(inside, 20) << c.what;
        EXPECT_EQ(outside, 0) << c.what;
    }
    juce::Image image = Canvas(10, 10);
    juce::Graphics g(image);
    // Empty text has neither width nor height, but the box still reports the point it was asked
    // for.
    EXPECT_EQ(JCDrawText(g, {}, font, juce::Point<int>(3, 4), 0, ink, back),
              juce::Rectangle<int>(3, 4, 0, 0));
}

// Tells painted background from bare canvas at the corners of the box and one pixel beyond them.
TEST_F(JCDrawTextTest, BackgroundBoxes) {
    const juce::String text("Hz");
    // Cut to a whole number here, whereas the text box height is rounded.
    const int fh = static_cast<int>(font.getHeight());
    // At least 1, so that fonts lower than 8 pixels still get a margin; a height of 14 gives 14 /
    // 8 = 1.
    const int pad = std::max(1, fh / 8);
    {
        // Rectangle form: the whole rectangle, square or rounded.
        juce::Image square = Canvas(100, 40), round = Canvas(100, 40);
        juce::Graphics gs(square), gr(round);
        JCDrawText(gs, text, font, juce::Rectangle<int>(10, 5, 80, 30), kJCTextBackBox, ink, back);
        JCDrawText(gr, text, font, juce::Rectangle<int>(10, 5, 80, 30), kJCTextBackRound, ink,
                   back);
        // The rectangle covers x 10 to 89 and y 5 to 34, so this and the next check are its first
        // and last pixels, and the two after them lie just outside.
        EXPECT_EQ(square.getPixelAt(10, 5), back);
        EXPECT_EQ(square.getPixelAt(89, 34), back);
        EXPECT_EQ(square.getPixelAt(9, 5).getAlpha(), 0);
        EXPECT_EQ(square.getPixelAt(90, 34).getAlpha(), 0);
        // The rounded corners (radius fh / 2 + 1) leave the corner pixels bare.
        EXPECT_LT(round.getPixelAt(10, 5).getAlpha(), 255);
        // With a height of 14 the radius is 8, so the curves use y 5 to 12 and 27 to 34 on this
        // side. Row 20 lies on the straight part between them, where the colour must be full.
        EXPECT_EQ(round.getPixelAt(10, 20), back);
        EXPECT_EQ(round.getPixelAt(50, 5), back);
    }
    {
        // Point form: the text's box widened by one font height and padded by an eighth of it.
        juce::Image image = Canvas(120, 50);
        juce::Graphics g(image);
        const juce::Rectangle<int> box =
            JCDrawText(g, text, font, juce::Point<int>(40, 15), kJCTextBackBox, ink, back);
        // The returned box is that of the text alone, so the background is worked out from it. For
        // a height of 14 and text at (40, 15) it starts at x = 26, y = 14 and is 14 + 2 = 16 high.
        const juce::Rectangle<int> backBox(box.getX() - fh, 15 - pad, box.getWidth() + 2 * fh,
                                           box.getHeight() + 2 * pad);
        EXPECT_EQ(image.getPixelAt(backBox.getX(), backBox.getY()), back);
        EXPECT_EQ(image.getPixelAt(backBox.getRight() - 1, backBox.getBottom() - 1), back);
        EXPECT_EQ(image.getPixelAt(backBox.getX() - 1, backBox.getY()).getAlpha(), 0);
        EXPECT_EQ(image.getPixelAt(backBox.getX(), backBox.getBottom()).getAlpha(), 0);
    }
}

// Text too wide for its rectangle is cut to the share of characters that matches the share of the
// width.
TEST_F(JCDrawTextTest, TruncationKeepsTheShareThatFits) {
    const juce::String text("abcdefghijklmnopqrst");  // 20 characters
    const int width = font.getStringWidth(text);
    // Keeps the case widths meaningful: with a very narrow font, width * 3 / 20 - 1 could fall to
    // zero or below.
    ASSERT_GT(width, 80);
    // The number kept is 20 × rectWidth / width, cut off, and the dots come on top of it. The
    // widths are rounded up so that the share does not slip under the wanted count: for a width of
    // 161, 81 gives 10.06 and so 10 characters, while 80 would give 9.94 and so 9.
    const struct {
        int rectWidth;
        juce::String shown;
    } cases[] = {
        {width + 5, text},                                        // fits: untouched
        {(width + 1) / 2, text.substring(0, 10) + "..."},  // half the width: 10 characters
        {(2 * width + 4) / 5, text.substring(0, 8) + "..."},  // 40 %: 8 characters
        {width * 3 / 20 - 1, "..."},                              // fewer than 3: "..." alone
        {0, "..."},
    };
    for (const auto& c : cases) {
        juce::Image image = Canvas(400, 30);
        juce::Graphics g(image);
        const juce::Rectangle<int> box = JCDrawText(
            g, text, font, juce::Rectangle<int>(0, 0, c.rectWidth, 20), kJCTextTruncate, ink, back);
        // The returned width stands in for the drawn string: it equals the width of the shortened
        // text with its dots, not that of the rectangle.
        EXPECT_EQ(box.getWidth(), font.getStringWidth(c.shown)) << c.rectWidth << " " << c.shown;
    }
    // The point form never truncates.
    juce::Image image = Canvas(400, 30);
    juce::Graphics g(image);
    EXPECT_EQ(JCDrawText(g, text, font, juce::Point<int>(0, 0), kJCTextTruncate, ink, back)
                  .getWidth(),
              width);
}

// Draws a picture smaller than its rectangle and checks all pixels: picture, surrounding colour
// and untouched canvas.
TEST(JCDrawing, ImagesCentredUnscaled) {
    juce::Image picture = Canvas(4, 2);
    picture.clear(picture.getBounds(), juce::Colours::red);
    juce::Image image = Canvas(12, 12);
    {
        juce::Graphics g(image);
        JCDrawImage(g, picture, juce::Rectangle<int>(1, 1, 9, 9), juce::Colours::blue);
    }
    // (9 − 4) / 2 = 2 and (9 − 2) / 2 = 3 from the rectangle's corner.
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool inRect = x >= 1 && x < 10 && y >= 1 && y < 10;
            // The picture starts at 1 + 2 = 3 and 1 + 3 = 4, keeping its own size of 4 × 2. The
            // odd pixel left over vertically, 9 − 2 = 7, goes below it.
            const bool inPicture = x >= 3 && x < 7 && y >= 4 && y < 6;
            const juce::Colour expected =
                inPicture ? juce::Colours::red : inRect ? juce::Colours::blue : kJCColorNull;
            ASSERT_EQ(image.getPixelAt(x, y), expected) << x << ", " << y;
        }
    }
    // Values no measurement gives, so an output that was not written is noticed.
    int width = -1, height = -1;
    const juce::Font font("DejaVu Sans", 11.5f, juce::Font::plain);
    JCGetTextExtent(font, "abc", &width, &height);
    EXPECT_EQ(width, font.getStringWidth("abc"));
    // 11.5 is rounded up to 12, as in the height of a drawn text box.
    EXPECT_EQ(height, 12);
    // Both outputs are optional; the check is that the call returns at all.
    JCGetTextExtent(font, "abc", nullptr, nullptr);
}

}  // namespace
