#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "GuiTestSupport.h"
#include "widgets/controls/JCSpinEditor.h"

namespace {

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);

struct Recorder : JCController::Listener {
    void controllerChanged(JCController* controller) override {
        auto* spin = dynamic_cast<JCSpinEditor*>(controller);
        ASSERT_NE(spin, nullptr);
        values.push_back(spin->getValueAsSInt());
    }
    std::vector<int> values;
};

struct SpinFixture {
    explicit SpinFixture(unsigned int options, int a = 0, int b = 100, int value = 0)
        : spin(options) {
        spin.setBounds(0, 0, 80, 22);
        spin.setValueRange(a, b, false);
        spin.setValueAsSInt(value, false);
        spin.listeners.add(&recorder);
    }
    ~SpinFixture() { spin.listeners.remove(&recorder); }
    // Types into an emptied field as the keyboard would (up to the field's length).
    juce::String Type(const juce::String& text) {
        spin.getEditor().clear();
        spin.getEditor().insertTextAtCaret(text);
        return spin.getEditor().getText();
    }
    JCSpinEditor spin;
    Recorder recorder;
};

TEST(JCSpinEditor, StartsAtZeroInTheRangeZeroToHundred) {
    JCSpinEditor spin(0);
    EXPECT_EQ(spin.getValueAsSInt(), 0);
    EXPECT_EQ(spin.getMinimum(), 0);
    EXPECT_EQ(spin.getMaximum(), 100);
    EXPECT_EQ(spin.getEditor().getText(), "0");
    // A signed integer, whatever the range: the range holds what is typed.
    EXPECT_EQ(spin.getEditor().getFormat(), kJCTextEditFormatInteger);
}

// Every character typed goes in, a minus sign too (the range then holds the value): a field that
// dropped the sign would turn -1234 into 1234.
TEST(JCSpinEditor, FieldAcceptsTheLongerEndsTextPlusTwoCharacters) {
    const struct {
        int a, b;
        const char* typed;
        const char* accepted;
    } cases[] = {
        {-5, 200, "-123456", "-1234"},        // 3 + 2 = 5 characters, the minus sign among them
        {200, -5, "-123456", "-1234"},        // the ends in either order
        {0, 100, "-123456", "-1234"},         // 3 + 2 characters
        {0, 5, "-123456", "-123"},            // at least 4
        {-1000, 10, "-100000", "-100000"},    // the minimum's text is the longer: 5 + 2 = 7
        {-1000, 10, "-10000000", "-100000"},  // no more than that
        {0, 99999, "123456789", "1234567"},   // 5 + 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b << " " << c.typed);
        SpinFixture f(0, c.a, c.b);
        EXPECT_EQ(f.Type(c.typed), c.accepted);
    }
}

TEST(JCSpinEditor, TheMinimumOfALongNegativeRangeCanBeTypedAndTaken) {
    SpinFixture f(0, -1000, 10, 0);
    EXPECT_EQ(f.Type("-1000"), "-1000");
    f.spin.textEditorReturnKeyPressed(f.spin.getEditor());
    EXPECT_EQ(f.spin.getValueAsSInt(), -1000);
    EXPECT_EQ(f.recorder.values, std::vector<int>{-1000});
}

TEST(JCSpinEditor, SettingClampsShowsAndNotifiesOnceOnChange) {
    SpinFixture f(0, -5, 200, 0);
    f.spin.setValueAsSInt(300, true);
    EXPECT_EQ(f.spin.getValueAsSInt(), 200);
    EXPECT_EQ(f.spin.getEditor().getText(), "200");
    f.spin.setValueAsSInt(300, true);
    EXPECT_EQ(f.recorder.values, std::vector<int>{200});
    f.spin.setValueAsSInt(-50, false);
    EXPECT_EQ(f.spin.getEditor().getText(), "-5");
    EXPECT_EQ(f.recorder.values, std::vector<int>{200});

    // A narrower range holds the value again.
    f.spin.setValueRange(10, 0, true);
    EXPECT_EQ(f.spin.getValueAsSInt(), 0);
    EXPECT_EQ(f.recorder.values, (std::vector<int>{200, 0}));
}

TEST(JCSpinEditor, UnsignedValuesAboveTheIntRangeClampToTheMaximum) {
    const struct {
        int a, b;
        unsigned int value;
        int expected;
    } cases[] = {
        {0, 100, 3000000000u, 100},
        {0, 100, 0x80000000u, 100},
        {0, 100, UINT_MAX, 100},
        {-5, INT_MAX, UINT_MAX, INT_MAX},
        {-5, INT_MAX, static_cast<unsigned int>(INT_MAX), INT_MAX},
        {-20, -10, 7u, -10},
        {10, 100, 3u, 10},
        {0, 100, 42u, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b << " " << c.value);
        SpinFixture f(0, c.a, c.b, (c.a + c.b) / 2);
        f.spin.setValueAsUInt(c.value, true);
        EXPECT_EQ(f.spin.getValueAsSInt(), c.expected);
        EXPECT_EQ(f.spin.getEditor().getText(), juce::String(c.expected));
    }
}

TEST(JCSpinEditor, TypedTextIsTakenOnReturnOrFocusLossHeldToTheRange) {
    SpinFixture f(0, -5, 200, 50);
    f.Type("150");
    EXPECT_EQ(f.spin.getValueAsSInt(), 50);  // not before it is confirmed
    // Return through the field, as the keyboard delivers it.
    EXPECT_TRUE(f.spin.getEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    PumpMessages(30);
    EXPECT_EQ(f.spin.getValueAsSInt(), 150);
    EXPECT_EQ(f.recorder.values, std::vector<int>{150});

    f.Type("999");
    f.spin.textEditorFocusLost(f.spin.getEditor());
    EXPECT_EQ(f.spin.getValueAsSInt(), 200);
    EXPECT_EQ(f.spin.getEditor().getText(), "200");
    f.spin.getEditor().setText("99999999999999999999", false);
    f.spin.textEditorFocusLost(f.spin.getEditor());
    EXPECT_EQ(f.spin.getValueAsSInt(), 200);
    EXPECT_EQ(f.recorder.values, (std::vector<int>{150, 200}));
}

// What is typed is read whole or refused: a text that is no number leaves the value and shows it
// again, never a number made of the digits that were found in it.
TEST(JCSpinEditor, TypedTextIsReadWholeOrRefused) {
    const struct {
        const char* typed;
        int value;  // from 50, in -5..200
        const char* shown;
    } cases[] = {
        {"120", 120, "120"}, {" 7 ", 7, "7"},    {"-3", -3, "-3"},    {"-300", -5, "-5"},
        {"2,5", 2, "2"},     {"3.5", 4, "4"},    {"1e2", 100, "100"}, {"", 50, "50"},
        {"12ab", 50, "50"},  {"1:05", 50, "50"}, {"1-2", 50, "50"},   {"--", 50, "50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SpinFixture f(0, -5, 200, 50);
        EXPECT_EQ(f.Type(c.typed), c.typed);
        EXPECT_TRUE(f.spin.getEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
        ASSERT_TRUE(HandlePostedMessages());
        EXPECT_EQ(f.spin.getValueAsSInt(), c.value);
        EXPECT_EQ(f.spin.getEditor().getText(), c.shown);
        EXPECT_EQ(f.recorder.values.size(), c.value != 50 ? 1u : 0u);
    }
}

TEST(JCSpinEditor, SetTextReplacesOnlyTheTextAndNotifiesWhenAsked) {
    SpinFixture f(0, 0, 100, 40);
    f.spin.setText("40", true);
    EXPECT_TRUE(f.recorder.values.empty());
    f.spin.setText("--", true);
    EXPECT_EQ(f.spin.getEditor().getText(), "--");
    EXPECT_EQ(f.spin.getValueAsSInt(), 40);
    EXPECT_EQ(f.recorder.values, std::vector<int>{40});
    f.spin.setText("", false);
    EXPECT_EQ(f.recorder.values.size(), 1u);
}

juce::MouseWheelDetails Wheel(float dx, float dy) {
    juce::MouseWheelDetails wheel{};
    wheel.deltaX = dx;
    wheel.deltaY = dy;
    return wheel;
}

TEST(JCSpinEditor, WheelStepsTwentyFivePerUnitWithinTheRange) {
    SpinFixture f(0, 0, 100, 50);
    const juce::MouseEvent at = MakeMouseEvent(f.spin, {10, 10}, {});
    f.spin.mouseWheelMove(at, Wheel(0.0f, 0.2f));
    EXPECT_EQ(f.spin.getValueAsSInt(), 45);
    f.spin.mouseWheelMove(at, Wheel(-0.5f, 0.0f));  // 45 + 12.5, a half rounded up
    EXPECT_EQ(f.spin.getValueAsSInt(), 58);
    f.spin.mouseWheelMove(at, Wheel(0.0f, 0.0f));
    f.spin.mouseWheelMove(at, Wheel(0.0f, -100.0f));
    EXPECT_EQ(f.spin.getValueAsSInt(), 100);
    f.spin.mouseWheelMove(at, Wheel(0.0f, -1.0f));  // already at the maximum: no notification
    EXPECT_EQ(f.recorder.values, (std::vector<int>{45, 58, 100}));

    SpinFixture ignored(kJCSpinNoWheel, 0, 100, 50);
    ignored.spin.mouseWheelMove(at, Wheel(0.0f, 0.2f));
    EXPECT_EQ(ignored.spin.getValueAsSInt(), 50);
    SpinFixture disabled(0, 0, 100, 50);
    disabled.spin.setEnabled(false);
    disabled.spin.mouseWheelMove(at, Wheel(0.0f, 0.2f));
    EXPECT_EQ(disabled.spin.getValueAsSInt(), 50);
}

// A press on the arrows at y, drags to each of the ys, and a release at the last.
void Drag(JCSpinController& arrows, int from, std::initializer_list<int> to) {
    DeliverMouse(arrows, kJCMouseDown, {5, from}, kLeft);
    int last = from;
    for (const int y : to) {
        DeliverMouse(arrows, kJCMouseDrag, {5, y}, kLeft);
        last = y;
    }
    DeliverMouse(arrows, kJCMouseUp, {5, last}, kLeft);
}

TEST(JCSpinEditor, ArrowDragStepsEveryTwoPixelsAndNotifiesByItsOptions) {
    const struct {
        const char* what;
        unsigned int options;
        std::initializer_list<int> ys;
        int value;
        std::vector<int> notified;
    } cases[] = {
        {"down 10 pixels, told at the end", 0, {15, 20}, 45, {45}},
        {"while dragging too", kJCSpinNotifyWhileDragging, {15, 20}, 45, {48, 45, 45}},
        {"up 20 pixels", 0, {-10}, 60, {60}},
        {"back home: nothing", 0, {20, 10}, 50, {}},
        {"back home with option 2", kJCSpinNotifyUnchanged, {20, 10}, 50, {50}},
        {"back home, told while dragging", kJCSpinNotifyWhileDragging, {20, 10}, 50, {45, 50}},
        {"held to the range", 0, {500}, 0, {0}},
        {"not moved", kJCSpinNotifyUnchanged, {}, 50, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SpinFixture f(c.options, 0, 100, 50);
        Drag(f.spin.getArrows(), 10, c.ys);
        EXPECT_EQ(f.spin.getValueAsSInt(), c.value);
        EXPECT_EQ(f.spin.getEditor().getText(), juce::String(c.value));
        EXPECT_EQ(f.recorder.values, c.notified);
        EXPECT_FALSE(f.spin.getArrows().isDragging());
    }
    // The right button does nothing.
    SpinFixture f(0, 0, 100, 50);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    DeliverMouse(f.spin.getArrows(), kJCMouseDown, {5, 10}, right);
    DeliverMouse(f.spin.getArrows(), kJCMouseDrag, {5, 40}, right);
    EXPECT_EQ(f.spin.getValueAsSInt(), 50);
}

TEST(JCSpinEditor, ArrowsTakeHalfTheHeightBetweenTwelveAndTwentyFourPixels) {
    const struct {
        int w, h, arrows;
    } cases[] = {{80, 20, 12}, {80, 22, 12}, {80, 25, 13}, {80, 40, 20}, {80, 60, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        JCSpinEditor spin(0);
        spin.setBounds(5, 7, c.w, c.h);
        EXPECT_EQ(spin.getEditor().getBounds(), juce::Rectangle<int>(0, 0, c.w - c.arrows, c.h));
        EXPECT_EQ(spin.getArrows().getBounds(),
                  juce::Rectangle<int>(c.w - c.arrows, 0, c.arrows, c.h));
    }
}

TEST(JCSpinEditor, ArrowsDrawAFaintOutlineAndTwoTrianglesFillingTheInset) {
    JCSpinEditor spin(0);
    spin.setBounds(0, 0, 80, 40);  // arrows 20 × 40
    JCSpinController& arrows = spin.getArrows();
    const juce::Image image = Snapshot(arrows);
    const juce::Colour outline = PixelAt(image, 0, 20);
    EXPECT_EQ(outline.getAlpha(), 51);
    EXPECT_EQ(outline.getRed(), 0);
    // The path stretched over the inset (2, 2, 16, 36): the up triangle's base spans the width
    // just above the middle (y 17.75), its tip at the top; the down triangle mirrors it.
    const juce::Colour arrow = PixelAt(image, 10, 16);
    EXPECT_EQ(arrow.getAlpha(), 128);
    EXPECT_EQ(arrow.getRed(), 0);
    EXPECT_EQ(PixelAt(image, 10, 24).getAlpha(), 128);
    EXPECT_EQ(PixelAt(image, 4, 16).getAlpha(), 128);  // wide at the base
    EXPECT_EQ(PixelAt(image, 15, 24).getAlpha(), 128);
    EXPECT_EQ(PixelAt(image, 4, 4).getAlpha(), 0);    // narrow at the tip
    EXPECT_EQ(PixelAt(image, 10, 20).getAlpha(), 0);  // the gap between the two
    EXPECT_EQ(PixelAt(image, 10, 1).getAlpha(), 0);   // the inset
    EXPECT_GT(PixelAt(image, 10, 3).getAlpha(), 0);   // the tip reaches the inset
    EXPECT_GT(PixelAt(image, 10, 36).getAlpha(), 0);
    const juce::Path& path = JCSpinController::getContentPath();
    EXPECT_EQ(path.getBounds(), juce::Rectangle<float>(0.0f, -8.0f, 2.0f, 16.0f));
}

}  // namespace
