/*
 * Tests push and toggle buttons through what they draw and what they report. A case sets up a
 * button, sends it mouse events through DeliverMouse, reads pixels from a Snapshot and counts
 * listener messages. Pictures are solid colours and the measured text is blue on orange, so that
 * the scanning helpers can find a part by colour and compare its position with numbers worked out
 * from the button's size. Snapshots paint at once, so the cases need no message loop, save the
 * blink case, which runs it to let time pass.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "GuiTestSupport.h"
#include "widgets/controls/JCPushButton.h"
#include "widgets/controls/JCToggleButton.h"
#include "widgets/drawing/JCDrawing.h"

namespace {

using juce::ModifierKeys;

const ModifierKeys kLeft(ModifierKeys::leftButtonModifier);
// This colour passes neither IsRed nor IsTextInk, so plain background does not count as picture or
// text.
const juce::Colour kBack(200, 100, 50);
const juce::Colour kBackDarkened(120, 60, 30);  // × 0.6, truncated
const juce::Colour kTextColour(0, 0, 255);

juce::Image Solid(int w, int h, juce::Colour colour) {
    juce::Image image(juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    image.clear(image.getBounds(), colour);
    return image;
}

// The first column (row) from the left (top) of the image that holds a pixel for which the
// predicate holds; nullopt when none does.
std::optional<int> FirstColumn(const juce::Image& image,
                               const std::function<bool(juce::Colour)>& is) {
    // Columns form the outer loop, so the first hit is the leftmost one whatever its row.
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (is(image.getPixelAt(x, y))) return x;
    return std::nullopt;
}
std::optional<int> LastColumn(const juce::Image& image,
                              const std::function<bool(juce::Colour)>& is) {
    // The result is the last column that holds a hit, not one past it: 16 columns from 20 give 35.
    for (int x = image.getWidth() - 1; x >= 0; --x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (is(image.getPixelAt(x, y))) return x;
    return std::nullopt;
}
std::optional<int> FirstRow(const juce::Image& image, const std::function<bool(juce::Colour)>& is) {
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (is(image.getPixelAt(x, y))) return y;
    return std::nullopt;
}

bool IsRed(juce::Colour c) {
    // An exact match, so that a lightened or blended red does not count; the disabled case relies
    // on it.
    return c == juce::Colour(255, 0, 0);
}
// Blue text ink over the orange back colour, anti-aliased edges included.
bool IsTextInk(juce::Colour c) {
    // The margin of 40 sets how much ink an edge pixel needs: half covered it is about (100, 50,
    // 152) and counts, at 40 % it is about (120, 60, 132) and does not.
    return c.getBlue() > c.getRed() + 40;
}

bool SameRegion(const juce::Image& a, const juce::Image& b, const juce::Rectangle<int>& area) {
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y)) return false;
    return true;
}

class ChangeCounter : public JCController::Listener {
public:
    void controllerChanged(JCController*) override { ++changes; }
    int changes = 0;
};

// A centred button holding a 16 × 12 red image and a blue text, as wide as the content plus 40,
// so that the content starts at 20.
struct ImageTextButton {
    ImageTextButton() : button(Solid(16, 12, juce::Colour(255, 0, 0)), 0) {
        button.setZuttonBackColor(kBack);
        button.setZuttonText("Hello");
        button.setZuttonTextFont(juce::Font(15.0f));
        button.setZuttonTextColor(kTextColour);
        textWidth = juce::Font(15.0f).getStringWidth("Hello");
        // The content is 16 + 4 + text wide, so the 40 left over put the picture at 20 and the
        // text at 20 + 16 + 4 = 40. With height 24, the 12 rows of the picture start at 6. The
        // text must be measured in the button's own font for this to hold.
        button.setBounds(0, 0, 16 + 4 + textWidth + 40, 24);
    }
    JCPushButton button;
    int textWidth = 0;
};

TEST(JCPushButton, ImageAndTextColumnsCentredAndShiftedWhilePressed) {
    ImageTextButton b;
    EXPECT_EQ(b.button.getImageOrigin(), juce::Point<int>(20, 6));
    EXPECT_EQ(b.button.getTextOrigin().x, 40);

    const juce::Image idle = Snapshot(b.button);
    SaveScreenshot(idle, "push-button-image-text");
    EXPECT_EQ(FirstColumn(idle, IsRed), 20);
    EXPECT_EQ(LastColumn(idle, IsRed), 35);
    EXPECT_EQ(FirstRow(idle, IsRed), 6);
    const std::optional<int> ink = FirstColumn(idle, IsTextInk);
    ASSERT_TRUE(ink.has_value());
    // The text column starts at 40; the first glyph's side bearing may leave a pixel or two.
    EXPECT_GE(*ink, 40);
    EXPECT_LE(*ink, 42);
    const std::optional<int> inkTop = FirstRow(idle, IsTextInk);
    ASSERT_TRUE(inkTop.has_value());
    // The bevelled background is drawn raised: the outline at the corner, white inside it.
    EXPECT_EQ(idle.getPixelAt(0, 0), kJCColorBlack);
    EXPECT_EQ(idle.getPixelAt(1, 1), kJCColorWhite);

    DeliverMouse(b.button, kJCMouseDown, {5, 5}, kLeft);
    ASSERT_TRUE(b.button.isZuttonPressed());
    // No release is sent, so the button stays pressed for the rest of the case. Picture and text
    // both move one pixel right and down, and the picture keeps its exact red although the
    // background darkens.
    const juce::Image pressed = Snapshot(b.button);
    EXPECT_EQ(FirstColumn(pressed, IsRed), 21);
    EXPECT_EQ(FirstRow(pressed, IsRed), 7);
    EXPECT_EQ(FirstColumn(pressed, IsTextInk), *ink + 1);
    EXPECT_EQ(FirstRow(pressed, IsTextInk), *inkTop + 1);
    // Sunken and darkened while pressed.
    EXPECT_EQ(pressed.getPixelAt(5, 20), kBackDarkened);

    // Option 0x02 keeps the content still.
    b.button.setZuttonOptions(kJCZuttonNoPressShift);
    // Still pressed, so content back at 20 can come only from the option.
    const juce::Image still = Snapshot(b.button);
    EXPECT_EQ(FirstColumn(still, IsRed), 20);
    EXPECT_EQ(FirstColumn(still, IsTextInk), *ink);
}

TEST(JCPushButton, AlignmentsAndMarginsByPixels) {
    const int w = 60;
    // The picture is 16 wide in 60: centred it starts at (60 − 16) / 2 = 22, at the right with
    // margin 8 at 60 − 8 − 16 = 36, and flat at the right at 44. lastRed is the last red column
    // itself, 15 after the first.
    const struct {
        const char* what;
        unsigned int options;
        int firstRed, lastRed;
        bool outline;
    } cases[] = {
        {"centred", 0, 22, 37, true},
        {"left, margin 8", kJCZuttonAlignLeft, 8, 23, true},
        {"right, margin 8", kJCZuttonAlignRight, 36, 51, true},
        {"both alignments align left", kJCZuttonAlignLeft | kJCZuttonAlignRight, 8, 23, true},
        {"flat left, no margin", kJCZuttonFlat | kJCZuttonAlignLeft, 0, 15, false},
        {"flat right, no margin", kJCZuttonFlat | kJCZuttonAlignRight, 44, 59, false},
        {"flat, both alignments", kJCZuttonFlat | 0x0C, 0, 15, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JCPushButton button(Solid(16, 10, juce::Colour(255, 0, 0)), c.options);
        button.setZuttonBackColor(kBack);
        button.setBounds(0, 0, w, 20);
        const juce::Image image = Snapshot(button);
        EXPECT_EQ(FirstColumn(image, IsRed), c.firstRed);
        EXPECT_EQ(LastColumn(image, IsRed), c.lastRed);
        EXPECT_EQ(FirstRow(image, IsRed), 5);
        // Flat: the back colour reaches the corners, no outline and no bevel.
        EXPECT_EQ(image.getPixelAt(0, 0), c.outline ? kJCColorBlack : kBack);
        EXPECT_EQ(image.getPixelAt(w - 1, 19), c.outline ? kJCColorBlack : kBack);
        if (!c.outline) {
            // Away from the picture, only the back colour.
            const int x = c.firstRed == 0 ? w - 2 : 1;
            // x is 58 when the picture starts at 0 and 1 when it starts at 44, so the column lies
            // clear of it; all its rows must be plain.
            for (int y = 0; y < 20; ++y) EXPECT_EQ(image.getPixelAt(x, y), kBack) << y;
        }
    }
}

TEST(JCPushButton, BlockedIsSunkenOnlyWithOption0x10AndIgnoresClicks) {
    JCPushButton button("Go", 0);
    button.setZuttonBackColor(kBack);
    button.setBounds(0, 0, 50, 20);
    ChangeCounter counter;
    button.listeners.add(&counter);
    // Column 3 lies inside the bevel and left of the text, so the pixel at (3, 10) shows the plain
    // fill.
    const juce::Image normal = Snapshot(button);
    EXPECT_EQ(normal.getPixelAt(3, 10), kBack);

    button.setZuttonBlocked(true);
    EXPECT_TRUE(Snapshot(button).getPixelAt(3, 10) == kBack);
    // The whole picture is compared, as one pixel would miss a changed bevel or text.
    EXPECT_TRUE(SameRegion(Snapshot(button), normal, button.getLocalBounds()))
        << "blocked without 0x10 looks normal";

    button.setZuttonOption(kJCZuttonSunkenBlocked, true);
    const juce::Image sunken = Snapshot(button);
    // Both factors apply to the bevel checked below: 200 × 0.8 × 0.6 = 96, 100 gives 48 and 50
    // gives 24, while the outline stays black.
    EXPECT_EQ(sunken.getPixelAt(3, 10), kBackDarkened);
    // Sunken: the top-left bevel is the shade (× 0.8), darkened (× 0.6).
    EXPECT_EQ(sunken.getPixelAt(1, 1), juce::Colour(96, 48, 24));
    EXPECT_EQ(sunken.getPixelAt(0, 0), kJCColorBlack);

    for (int kind : {kJCMouseDown, kJCMouseUp}) DeliverMouse(button, kind, {10, 10}, kLeft);
    EXPECT_EQ(counter.changes, 0);
    EXPECT_FALSE(button.isZuttonPressed());

    button.setZuttonBlocked(false);
    // The sunken option is still set here, so the normal look shows that it acts only together
    // with blocking.
    EXPECT_TRUE(SameRegion(Snapshot(button), normal, button.getLocalBounds()));
    for (int kind : {kJCMouseDown, kJCMouseUp}) DeliverMouse(button, kind, {10, 10}, kLeft);
    EXPECT_EQ(counter.changes, 1);
}

TEST(JCPushButton, DisabledShowsTheLightenedImageInTheKeptTextColour) {
    ImageTextButton b;
    const juce::Image image = Solid(16, 12, juce::Colour(255, 0, 0));
    const juce::Image enabled = Snapshot(b.button);
    b.button.setEnabled(false);
    const juce::Image disabled = Snapshot(b.button);
    SaveScreenshot(disabled, "push-button-disabled");

    // The expected colour comes from the drawing function and is then pinned to numbers, so a
    // change in the function or in the button's use of it fails the case.
    const juce::Colour lightened = JCImageMakeLighten(image).getPixelAt(0, 0);
    EXPECT_EQ(lightened, juce::Colour(249, 96, 96));
    for (int y = 6; y < 18; ++y)
        for (int x = 20; x < 36; ++x)
            ASSERT_EQ(disabled.getPixelAt(x, y), lightened) << x << "," << y;
    EXPECT_FALSE(FirstColumn(disabled, IsRed).has_value());
    // The text is drawn exactly as when enabled.
    const juce::Rectangle<int> textArea(36, 0, b.button.getWidth() - 36, 24);
    // The text area starts at 36, right after the picture. Ink is required first, because two
    // snapshots without text would compare equal as well.
    EXPECT_TRUE(FirstColumn(disabled, IsTextInk).has_value());
    EXPECT_TRUE(SameRegion(enabled, disabled, textArea));

    // Disabled buttons ignore the mouse.
    ChangeCounter counter;
    b.button.listeners.add(&counter);
    for (int kind : {kJCMouseDown, kJCMouseUp}) DeliverMouse(b.button, kind, {10, 10}, kLeft);
    EXPECT_EQ(counter.changes, 0);
}

TEST(JCPushButton, PushedImageShowsWhilePressed) {
    JCPushButton button(Solid(10, 10, juce::Colour(255, 0, 0)),
                        Solid(10, 10, juce::Colour(0, 255, 0)), kJCZuttonNoPressShift);
    // Centred in 30 × 30, the 10 × 10 pictures cover 10 to 19, so (15, 15) lies in them. The press
    // at (2, 2) misses the picture but hits the button, which is enough.
    button.setBounds(0, 0, 30, 30);
    EXPECT_EQ(Snapshot(button).getPixelAt(15, 15), juce::Colour(255, 0, 0));
    DeliverMouse(button, kJCMouseDown, {2, 2}, kLeft);
    EXPECT_EQ(Snapshot(button).getPixelAt(15, 15), juce::Colour(0, 255, 0));
    DeliverMouse(button, kJCMouseUp, {2, 2}, kLeft);
    EXPECT_EQ(Snapshot(button).getPixelAt(15, 15), juce::Colour(255, 0, 0));
}

TEST(JCPushButton, ClicksReportedOnReleaseInside) {
    // Steps pair a kind for DeliverMouse (4 press, 5 drag, 6 release, 7 double-click) with a
    // position. The button spans 0 to 49, so x = 50 is already outside. In the double-click case
    // the two releases make both changes and the final 7 adds none.
    const struct {
        const char* what;
        std::vector<std::pair<int, juce::Point<int>>> steps;
        ModifierKeys mods;
        int changes;
    } cases[] = {
        {"press and release inside", {{4, {10, 10}}, {6, {10, 10}}}, kLeft, 1},
        {"press, leave, return, release",
         {{4, {10, 10}}, {5, {80, 10}}, {5, {10, 12}}, {6, {10, 12}}},
         kLeft,
         1},
        {"release outside", {{4, {10, 10}}, {5, {80, 10}}, {6, {80, 10}}}, kLeft, 0},
        {"the right edge is outside", {{4, {10, 10}}, {5, {50, 10}}, {6, {50, 10}}}, kLeft, 0},
        {"the left and top edges are inside", {{4, {0, 0}}, {6, {0, 0}}}, kLeft, 1},
        {"a double-click is two clicks",
         {{4, {10, 10}}, {6, {10, 10}}, {4, {10, 10}}, {6, {10, 10}}, {7, {10, 10}}},
         kLeft,
         2},
        {"the right button does nothing",
         {{4, {10, 10}}, {6, {10, 10}}},
         ModifierKeys(ModifierKeys::rightButtonModifier),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JCPushButton button("OK", 0);
        button.setBounds(0, 0, 50, 20);
        ChangeCounter counter;
        button.listeners.add(&counter);
        for (const auto& [kind, at] : c.steps) {
            DeliverMouse(button, kind, at, c.mods);
            if (kind == kJCMouseDown || kind == kJCMouseDrag) {
                // The pressed state must follow the pointer during the gesture: out at (80, 10),
                // in again at (10, 12). With the right button it is expected to stay false.
                EXPECT_EQ(button.isZuttonPressed(),
                          c.mods.isLeftButtonDown() && button.getLocalBounds().contains(at));
            }
        }
        EXPECT_EQ(counter.changes, c.changes);
        EXPECT_FALSE(button.isZuttonPressed());
    }
}

TEST(JCPushButton, OptionsKeepFiveBits) {
    JCPushButton button(0xFFu);
    EXPECT_EQ(button.getZuttonOptions(), 0x1Fu);
    // The result tells whether the kept bits changed: 0x3F after 0 is a change to 0x1F, and 0x1F
    // after that is none.
    EXPECT_TRUE(button.setZuttonOptions(0));
    EXPECT_TRUE(button.setZuttonOptions(0x3F));
    EXPECT_EQ(button.getZuttonOptions(), 0x1Fu);
    EXPECT_FALSE(button.setZuttonOptions(0x1F)) << "unchanged";
    EXPECT_FALSE(button.setZuttonOption(0, false)) << "a zero mask does nothing";
    EXPECT_FALSE(button.setZuttonOption(0x20, false)) << "bits beyond five are no mask";
    // Of 0x22 only 0x02 is within the five bits, so clearing it turns 0x1F into 0x1D.
    EXPECT_TRUE(button.setZuttonOption(0x22, false));
    EXPECT_EQ(button.getZuttonOptions(), 0x1Du);
    EXPECT_FALSE(button.setZuttonOption(0x01, true));
    EXPECT_TRUE(button.setZuttonOption(0x02, true));
    EXPECT_EQ(button.getZuttonOptions(), 0x1Fu);
}

TEST(JCPushButton, OneXPMArrayIsDecodedOnceUntilAnImageIsSet) {
    const char* icon[] = {"3 2 2 1", "r c #FF0000", "b c #0000FF", "rbr", "brb", nullptr};
    // Equal text in a second array: the button is expected to recognise an array by its address,
    // not its contents.
    const char* sameText[] = {"3 2 2 1", "r c #FF0000", "b c #0000FF", "rbr", "brb", nullptr};
    JCPushButton button(kJCZuttonFlat);
    button.setZuttonImageWithXPM(icon);
    const juce::Image first = button.getZuttonImage();  // kept: its pixels stay allocated
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(first.getPixelAt(1, 0), juce::Colour(0, 0, 255));
    EXPECT_EQ(button.getZuttonImageDisabled().getPixelAt(1, 0), juce::Colour(96, 96, 249));

    button.setZuttonImageWithXPM(icon);
    EXPECT_EQ(button.getZuttonImage().getPixelData(), first.getPixelData()) << "not decoded again";
    button.setZuttonImageWithXPM(sameText);
    // Held like the first image: were its pixels freed, a later image could get the same address
    // and the comparison would mean nothing.
    const juce::Image other = button.getZuttonImage();
    EXPECT_NE(other.getPixelData(), first.getPixelData()) << "another array is decoded";

    button.setZuttonImageWithXPM(icon);
    const juce::Image again = button.getZuttonImage();
    EXPECT_NE(again.getPixelData(), other.getPixelData());
    // Setting an image directly must drop the remembered array; otherwise the next call with icon
    // would keep the 4 × 4 picture.
    button.setZuttonImage(Solid(4, 4, juce::Colour(0, 255, 0)));
    EXPECT_EQ(button.getZuttonImage().getWidth(), 4);
    button.setZuttonImageWithXPM(icon);
    EXPECT_NE(button.getZuttonImage().getPixelData(), again.getPixelData())
        << "after setZuttonImage the same array is decoded again";
    EXPECT_EQ(button.getZuttonImage().getWidth(), 3);
}

TEST(JCPushButton, BlinkIsAcceptedWithoutEffect) {
    ImageTextButton b;
    const juce::Image before = Snapshot(b.button);
    b.button.doZuttonBlink(3);
    // Lets timers and posted messages run, so that a late effect of the blink would show in the
    // snapshot.
    PumpMessages(50);
    EXPECT_TRUE(SameRegion(before, Snapshot(b.button), b.button.getLocalBounds()));
}

// An owner that listens to its buttons, as toolbars and panels do.
class Owner : public juce::Component, public JCController::Listener {
public:
    void controllerChanged(JCController* c) override { clicked.push_back(c); }
    std::vector<JCController*> clicked;
};

TEST(JCPushButton, EasySetupAttachesTheOwner) {
    Owner owner;
    owner.setBounds(0, 0, 100, 50);
    // Declared after the owner, so the buttons are destroyed first, while their parent and
    // listener still exists.
    JCPushButton first(0);
    JCPushButton second(0);
    // 0x20 lies outside the five option bits and is dropped, so just the flat option is read back.
    JCEasyCtrlSetup(&owner, first, kJCZuttonFlat | 0x20);
    JCEasyCtrlSetup(&owner, second, Solid(5, 5, juce::Colour(255, 0, 0)), kJCZuttonAlignLeft);
    EXPECT_EQ(first.getZuttonOptions(), kJCZuttonFlat);
    EXPECT_EQ(second.getZuttonOptions(), kJCZuttonAlignLeft);
    EXPECT_EQ(second.getZuttonImage().getWidth(), 5);
    EXPECT_TRUE(second.getZuttonImageDisabled().isValid());
    EXPECT_EQ(first.getParentComponent(), &owner);
    EXPECT_TRUE(second.isVisible());
    second.setBounds(0, 0, 30, 20);
    for (int kind : {kJCMouseDown, kJCMouseUp}) DeliverMouse(second, kind, {3, 3}, kLeft);
    EXPECT_EQ(owner.clicked, (std::vector<JCController*>{&second}));
}

// Each picture has its own grey, so one pixel names the look: 10 off, 20 off and pressed, 30 on,
// 40 on and pressed. The fifth, 50, is checked through its getter.
struct ToggleFixture {
    ToggleFixture()
        : toggle(Solid(8, 8, juce::Colour(10, 10, 10)), Solid(8, 8, juce::Colour(20, 20, 20)),
                 Solid(8, 8, juce::Colour(30, 30, 30)), Solid(8, 8, juce::Colour(40, 40, 40)),
                 Solid(8, 8, juce::Colour(50, 50, 50))) {
        toggle.setBounds(0, 0, 20, 20);
        toggle.listeners.add(&counter);
    }
    juce::Colour centre() { return Snapshot(toggle).getPixelAt(10, 10); }
    JCToggleButton toggle;
    ChangeCounter counter;
};

TEST(JCToggleButton, SilentSetAndNotifyingClick) {
    ToggleFixture f;
    EXPECT_FALSE(f.toggle.getZuttonState());
    EXPECT_EQ(f.centre(), juce::Colour(10, 10, 10));
    // Unscaled and centred: the 8 × 8 picture covers 6..13.
    const juce::Image off = Snapshot(f.toggle);
    EXPECT_EQ(off.getPixelAt(6, 6), juce::Colour(10, 10, 10));
    // Outside the picture the toggle paints nothing, so the snapshot stays transparent there.
    EXPECT_EQ(off.getPixelAt(5, 5).getAlpha(), 0);
    EXPECT_EQ(off.getPixelAt(14, 14).getAlpha(), 0);

    // The second argument asks for a message; without it the state and the look change silently.
    f.toggle.setZuttonState(true, false);
    EXPECT_TRUE(f.toggle.getZuttonState());
    EXPECT_EQ(f.counter.changes, 0);
    EXPECT_EQ(f.centre(), juce::Colour(30, 30, 30));
    f.toggle.setZuttonState(true, true);
    EXPECT_EQ(f.counter.changes, 0) << "no change, no message";
    f.toggle.setZuttonState(false, true);
    EXPECT_EQ(f.counter.changes, 1);

    // A click on the off button: the off-pressed look while down, then on and one message.
    DeliverMouse(f.toggle, kJCMouseDown, {3, 3}, kLeft);
    EXPECT_EQ(f.centre(), juce::Colour(20, 20, 20));
    EXPECT_EQ(f.counter.changes, 1);
    DeliverMouse(f.toggle, kJCMouseUp, {3, 3}, kLeft);
    EXPECT_TRUE(f.toggle.getZuttonState());
    EXPECT_EQ(f.counter.changes, 2);
    EXPECT_EQ(f.centre(), juce::Colour(30, 30, 30));
    DeliverMouse(f.toggle, kJCMouseDown, {3, 3}, kLeft);
    EXPECT_EQ(f.centre(), juce::Colour(40, 40, 40));
    // Released outside: no flip, no message.
    DeliverMouse(f.toggle, kJCMouseDrag, {30, 3}, kLeft);
    // At x = 30 the pointer is past the 20 wide toggle, so the release cancels the click.
    DeliverMouse(f.toggle, kJCMouseUp, {30, 3}, kLeft);
    EXPECT_TRUE(f.toggle.getZuttonState());
    EXPECT_EQ(f.counter.changes, 2);
    EXPECT_EQ(f.toggle.getFifthImage().getPixelAt(0, 0), juce::Colour(50, 50, 50));

    f.toggle.setEnabled(false);
    for (int kind : {kJCMouseDown, kJCMouseUp}) DeliverMouse(f.toggle, kind, {3, 3}, kLeft);
    EXPECT_TRUE(f.toggle.getZuttonState());
    EXPECT_EQ(f.counter.changes, 2);
}

}  // namespace
