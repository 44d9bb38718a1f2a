/*
 * Renders small controls into images with Snapshot and compares their pixels, beside the values
 * their getters report. Tests with several inputs run a table of cases, and SCOPED_TRACE names the
 * row that failed. The hilite frame depends on the keyboard focus, which needs a real window:
 * HiliteWindow builds one, and FocusOn moves the focus inside it before any pixel is read. JUCE
 * animates the progress bar, so that test waits for the picture to arrive instead of reading it
 * once.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "GuiTestSupport.h"
#include "WaitUntil.h"
#include "widgets/controls/JCBlankComponent.h"
#include "widgets/controls/JCComponentHilitable.h"
#include "widgets/controls/JCGroupComponent.h"
#include "widgets/controls/JCImageButton.h"
#include "widgets/controls/JCImageComponent.h"
#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCProgressBar.h"
#include "widgets/controls/JCSeparator.h"

namespace {

// The frame checks compare against this exact value, and the frame test first confirms that it is
// the control's default colour.
const juce::Colour kHilite(106, 106, 255);

// The image is created uncleared because clear() then writes every pixel anyway.
juce::Image Solid(int w, int h, juce::Colour colour) {
    juce::Image image(juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    image.clear(image.getBounds(), colour);
    return image;
}

// The inset is set before the control has a size, so its limits of 1 and 4 cannot come from the
// bounds. For 60 x 5 with inset 2 the line runs along x from column 2 to column 57, in row 3,
// which is 2.5 rounded up.
TEST(JCSeparator, OnePixelLineAlongTheLongerSideInsideTheInsets) {
    const struct {
        const char* what;
        int w, h, thickness;
        // What getSeparatorThickness() returns once the value is clamped. It shortens the line at
        // both ends, while the line itself stays one pixel wide.
        int storedInset;
        bool horizontal;
        int across;  // the line's row (column)
    } cases[] = {
        {"100 x 4, inset 4", 100, 4, 4, 4, true, 2},
        {"inset 9 is held to 4", 100, 4, 9, 4, true, 2},
        {"inset 0 is held to 1", 100, 4, 0, 1, true, 2},
        {"odd height rounds the half up", 60, 5, 2, 2, true, 3},
        {"vertical", 6, 80, 3, 3, false, 3},
        {"square is vertical", 10, 10, 1, 1, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JCSeparator separator;
        separator.setSeparatorColor(juce::Colour(255, 0, 0));
        separator.setSeparatorThickness(c.thickness);
        EXPECT_EQ(separator.getSeparatorThickness(), c.storedInset);
        separator.setBounds(0, 0, c.w, c.h);
        const juce::Image image = Snapshot(separator);
        const int length = c.horizontal ? c.w : c.h;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const int along = c.horizontal ? x : y;
                const int at = c.horizontal ? y : x;
                const bool onLine =
                    at == c.across && along >= c.storedInset && along < length - c.storedInset;
                // Colour(0u) is fully transparent, so a background painted by the separator would
                // fail here too. The assertion stops at the first wrong pixel instead of reporting
                // thousands.
                ASSERT_EQ(image.getPixelAt(x, y),
                          onLine ? juce::Colour(255, 0, 0) : juce::Colour(0u))
                    << x << "," << y;
            }
        }
    }
    JCSeparator white;
    EXPECT_EQ(white.getSeparatorColor(), juce::Colours::white);
    EXPECT_EQ(white.getSeparatorThickness(), 1);
}

// A hilitable container on screen holding a child that takes the keyboard focus, and a sibling
// that takes it elsewhere.
struct HiliteWindow {
    HiliteWindow() : window("hilite", juce::Colours::white, 0, true) {
        content.setSize(200, 100);
        // The child covers (20,20) to (59,39) of this 80 x 60 area, clear of the frame and of the
        // points that frameShown() samples.
        hilitable.setBounds(10, 10, 80, 60);
        child.setBounds(20, 20, 40, 20);
        child.setWantsKeyboardFocus(true);
        elsewhere.setBounds(120, 10, 40, 20);
        elsewhere.setWantsKeyboardFocus(true);
        hilitable.addAndMakeVisible(child);
        content.addAndMakeVisible(hilitable);
        content.addAndMakeVisible(elsewhere);
        window.setUsingNativeTitleBar(true);
        window.setContentNonOwned(&content, true);
        window.setTopLeftPosition(60, 60);
        window.setVisible(true);
        // The window is shown asynchronously, so the loop has to run before a test asks for focus.
        PumpMessages(150);
    }
    // The window does not own the content, and the content is destroyed first because it is
    // declared later. Detaching it here leaves the window no child that is about to go.
    ~HiliteWindow() { window.clearContentComponent(); }

    // The frame 2 pixels wide around the bounds in the hilite colour, and nothing inside it.
    bool frameShown() {
        const juce::Image image = Snapshot(hilitable);
        const int w = hilitable.getWidth();
        const int h = hilitable.getHeight();
        // Samples both pixel rings of the frame at two opposite corners and along the four sides.
        // One miss means that there is no complete frame.
        for (const auto& p : {juce::Point<int>(0, 0),
                              {1, 1},
                              {w - 1, h - 1},
                              {w - 2, h - 2},
                              {w / 2, 0},
                              {w / 2, 1},
                              {0, h / 2},
                              {1, h / 2},
                              {w - 1, 5},
                              {5, h - 2}}) {
            if (image.getPixelAt(p.x, p.y) != kHilite) return false;
        }
        // The third pixel inwards must differ, or the frame is too thick. These two checks record
        // a failure of their own and leave the result true.
        EXPECT_NE(image.getPixelAt(2, 2), kHilite);
        EXPECT_NE(image.getPixelAt(w - 3, h / 2), kHilite);
        return true;
    }
    // Searches for the default hilite colour alone, so it holds while the control still has that
    // colour.
    bool nothingDrawn() {
        const juce::Image image = Snapshot(hilitable);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y) == kHilite) return false;
        return true;
    }

    // Declared first and therefore destroyed last, after the components shown in it.
    juce::DocumentWindow window;
    juce::Component content;
    JCComponentHilitable hilitable;
    juce::Component child;
    juce::Component elsewhere;
};

// The X server gives the window the input focus asynchronously (once it is mapped), JUCE moves
// the keyboard focus only inside a focused window, and late focus events of earlier requests may
// take it away again: ask until the focus has stayed through a few passes of the loop (bounded).
void FocusOn(juce::Component& component) {
    // Counts passes in a row with the focus held, and one loss starts it again at 0. The loop
    // gives up after 100 passes of 20 ms without reporting it, so callers must check the focus
    // themselves.
    int kept = 0;
    for (int i = 0; i < 100 && kept < 3; ++i) {
        if (!component.hasKeyboardFocus(false)) component.grabKeyboardFocus();
        PumpMessages(20);
        kept = component.hasKeyboardFocus(false) ? kept + 1 : 0;
    }
}

// The rows share one window, so the focus carries over from row to row, while both flags are set
// afresh. The frame is expected when the control is hilited, or when the option is on and the
// focus lies inside it.
TEST(JCComponentHilitable, FrameOnlyWhenHilitedOrFocusedWithTheOption) {
    HiliteWindow w;
    ASSERT_TRUE(w.window.isShowing());
    EXPECT_EQ(w.hilitable.getHiliteColor(), kHilite);
    const struct {
        const char* what;
        bool hilited, option;
        // 0 leaves the focus where it is. That is enough for the two rows using it, because their
        // option is off and the focus then has no effect.
        int focus;  // 0 none elsewhere, 1 the child, 2 the sibling outside
        bool frame;
    } cases[] = {
        {"plain", false, false, 0, false},
        {"hilited", true, false, 0, true},
        {"child focused without the option", false, false, 1, false},
        {"child focused with the option", false, true, 1, true},
        {"focus elsewhere with the option", false, true, 2, false},
        {"hilited, focus elsewhere", true, true, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w.hilitable.setHilited(c.hilited);
        w.hilitable.setOptionHilitedWhenFocus(c.option);
        if (c.focus == 1) FocusOn(w.child);
        if (c.focus == 2) FocusOn(w.elsewhere);
        if (c.focus == 1) {
            // Without this check a focus that never arrived would look like a fault of the frame.
            ASSERT_TRUE(w.child.hasKeyboardFocus(false));
        } else if (c.focus == 2) {
            ASSERT_TRUE(w.elsewhere.hasKeyboardFocus(false));
        }
        EXPECT_EQ(w.hilitable.isFrameShown(), c.frame);
        if (c.frame) {
            EXPECT_TRUE(w.frameShown());
        } else {
            EXPECT_TRUE(w.nothingDrawn());
        }
    }
    // A new colour must show in the next snapshot. This comes last because the two frame helpers
    // know the default colour alone.
    w.hilitable.setHilited(true);
    w.hilitable.setHiliteColor(juce::Colour(0, 200, 0));
    EXPECT_EQ(Snapshot(w.hilitable).getPixelAt(1, 1), juce::Colour(0, 200, 0));
}

// The fraction is the value divided by the stored maximum, 150 / 200 = 0.75. A maximum below 1, or
// NaN, is stored as 1, so the division never meets zero: with a maximum of 0 a value of 0.5 gives
// 0.5.
TEST(JCProgressBar, FractionOfAMaximumOfAtLeastOne) {
    const struct {
        const char* what;
        double maximum, value;
        double storedMaximum, fraction;
    } cases[] = {
        {"maximum below 1", 0.5, 0.25, 1.0, 0.25},
        {"zero maximum", 0.0, 0.5, 1.0, 0.5},
        {"NaN maximum", std::numeric_limits<double>::quiet_NaN(), 0.75, 1.0, 0.75},
        {"maximum 4", 4.0, 1.0, 4.0, 0.25},
        {"maximum 200", 200.0, 150.0, 200.0, 0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JCProgressBar bar(c.maximum);
        EXPECT_EQ(bar.getMaximum(), c.storedMaximum);
        EXPECT_EQ(bar.getDisplayedFraction(), 0.0);
        bar.setProgressValue(c.value);
        // The value is kept as it was given, and only the displayed fraction is scaled.
        EXPECT_EQ(bar.getProgressValue(), c.value);
        EXPECT_DOUBLE_EQ(bar.getDisplayedFraction(), c.fraction);
    }
}

// The bar's filled part, along its middle row, in the foreground colour.
int FilledColumns(JCProgressBar& bar) {
    const juce::Image image = Snapshot(bar);
    const juce::Colour fill = bar.findColour(juce::ProgressBar::foregroundColourId);
    // Only exact matches count, so blended pixels at the end of the fill are left out. The callers
    // allow 4 columns of difference for that.
    int filled = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt(x, image.getHeight() / 2) == fill) ++filled;
    return filled;
}

TEST(JCProgressBar, TheBarShowsTheFractionWithoutPercentage) {
    // The maximum of 0.5 is raised to 1, so 0.25 fills a quarter of the 200 pixels, 50 columns,
    // and not half. A percentage drawn over the middle row would take matching columns away.
    JCProgressBar bar(0.5);
    bar.setBounds(0, 0, 200, 20);
    bar.setVisible(true);
    bar.setProgressValue(0.25);
    // JUCE's bar moves towards the fraction on its timer.
    EXPECT_TRUE(WaitUntil("the bar to fill a quarter",
                          [&] { return std::abs(FilledColumns(bar) - 50) <= 4; }));
    bar.setProgressValue(0.75);
    EXPECT_TRUE(WaitUntil("the bar to fill three quarters",
                          [&] { return std::abs(FilledColumns(bar) - 150) <= 4; }));
}

TEST(JCBlankComponent, FillsItsBounds) {
    JCBlankComponent blank;
    EXPECT_EQ(blank.getBackgroundColor(), juce::Colours::lightgrey);
    blank.setBounds(0, 0, 7, 5);
    const juce::Colour colour(12, 34, 56);
    blank.setBackgroundColor(colour);
    const juce::Image image = Snapshot(blank);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(image.getPixelAt(x, y), colour);
}

// An image smaller than the component keeps its size: 10 x 6 in 30 x 30 starts at ((30 - 10) / 2,
// (30 - 6) / 2) = (10, 12). A larger one shrinks in proportion: 60 x 30 becomes 30 x 15.
TEST(JCImageComponent, CentredAndOnlyReduced) {
    JCImageComponent empty;
    EXPECT_EQ(empty.getImagePlacement().getFlags(), 292);
    const juce::Colour red(255, 0, 0);
    const struct {
        const char* what;
        int iw, ih;
        juce::Rectangle<int> covered;  // in a 30 × 30 component
    } cases[] = {
        {"small: unscaled, centred", 10, 6, {10, 12, 10, 6}},
        {"large: reduced to fit", 60, 30, {0, 7, 30, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JCImageComponent component(Solid(c.iw, c.ih, red));
        component.setBounds(0, 0, 30, 30);
        const juce::Image image = Snapshot(component);
        // Inside the covered area (away from its resampled edges) red, outside nothing.
        const juce::Rectangle<int> inner = c.covered.reduced(1);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                if (inner.contains(x, y)) {
                    ASSERT_EQ(image.getPixelAt(x, y), red) << x << "," << y;
                } else if (!c.covered.expanded(1).contains(x, y)) {
                    ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0) << x << "," << y;
                }
            }
        }
    }
}

TEST(JCImageButton, TheStandardLook) {
    const juce::Image picture = Solid(12, 12, juce::Colour(0, 0, 255));
    JCImageButton plain;
    EXPECT_FALSE(plain.getNormalImage().isValid());
    JCImageButton button(picture);
    EXPECT_TRUE(button.getNormalImage().isValid());
    // One picture given to the constructor also serves as the image for the pressed state.
    EXPECT_TRUE(button.getDownImage().isValid());
    button.setBounds(0, 0, 24, 24);
    const juce::Image image = Snapshot(button);
    EXPECT_EQ(image.getPixelAt(12, 12), juce::Colour(0, 0, 255));
}

TEST(JCLabelAndGroup, EmptyAndPlainFontOfAHeight) {
    JCLabel label;
    EXPECT_TRUE(label.getName().isEmpty());
    EXPECT_TRUE(label.getText().isEmpty());
    // Starts from a bold italic font, so that setFontHeight() is seen to replace the style as well
    // as the height.
    label.setFont(juce::Font(30.0f, juce::Font::bold | juce::Font::italic));
    label.setFontHeight(13.0f);
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 13.0f);
    EXPECT_EQ(label.getFont().getStyleFlags(), juce::Font::plain);

    JCGroupComponent group;
    EXPECT_TRUE(group.getName().isEmpty());
    EXPECT_TRUE(group.getText().isEmpty());
}

}  // namespace
