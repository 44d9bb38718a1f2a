/*
 * Drives a colour picker with synthetic mouse events and checks the colour it ends with and the
 * notifications it sends on the way. PickerFixture joins a picker to a Recorder, which reads the
 * colour and the editing flag back during the callback. In the scripted dialog tests the answer is
 * queued first and a double-click then runs it: ChooseInSelector makes a live change, and End
 * presses a button and returns the exit code. Option numbers are sums of bits: 1 tells changes
 * while editing, 2 tells the end even without a change, 4 turns the wheel off and 8 lets the alpha
 * be edited.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GuiTestSupport.h"
#include "ScriptedResponder.h"
#include "widgets/controls/JCColorPicker.h"
#include "widgets/dialogs/JCColorChooser.h"

namespace {

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);

// Each notification with the colour and the editing flag it carried.
struct Notification {
    juce::Colour colour;
    bool editing;
    // Memberwise, so comparing two vectors checks the number, order, colour with alpha and flag of
    // the notifications at once.
    friend bool operator==(const Notification&, const Notification&) = default;
};

// GoogleTest finds this by argument-dependent lookup and prints mismatching lists with it. The
// alpha is part of the text because in the drag tests the colours differ in nothing else.
void PrintTo(const Notification& n, std::ostream* os) {
    *os << n.colour.toDisplayString(true) << (n.editing ? " editing" : " final");
}

// The callback brings only the controller, so the state has to be read here, while the
// notification is being sent. Reading it later would give the picker's last state for earlier
// entries too.
struct Recorder : JCController::Listener {
    void controllerChanged(JCController* controller) override {
        auto* picker = dynamic_cast<JCColorPicker*>(controller);
        ASSERT_NE(picker, nullptr);
        heard.push_back({picker->getColorValue(), picker->isEditing()});
    }
    std::vector<Notification> heard;
};

// Sets the dialog's selector as the user would; its change reaches the picker as a live change
// once the message loop has run.
void ChooseInSelector(juce::Component& content, juce::Colour colour) {
    auto* panel = dynamic_cast<CPanelChooseColor*>(&content);
    // A failed assertion returns from this helper only; the calling answer still goes on to press
    // its button.
    ASSERT_NE(panel, nullptr);
    panel->Selector().setCurrentColour(colour);
    // The selector broadcasts its change asynchronously. Without running the loop, End could press
    // the button before the picker had heard of the colour.
    PumpMessages(40);
}

// Returns the exit code the panel holds after the click, which the answers hand back as the
// dialog's result; -1 marks content that is not a colour panel. EXPECT is used because the fatal
// ASSERT macros do not compile in a function that returns a value.
int End(juce::Component& content, const char* button) {
    EXPECT_TRUE(ClickButtonNamed(content, button));
    auto* panel = dynamic_cast<CPanelChooseColor*>(&content);
    return panel != nullptr ? panel->GetExitCode() : -1;
}

struct PickerFixture {
    explicit PickerFixture(unsigned int options) : picker(options) {
        picker.setBounds(0, 0, 40, 20);
        picker.listeners.add(&recorder);
    }
    // This body runs before the members are destroyed, and the recorder goes before the picker, so
    // the listener has to be taken out here or the picker would keep a pointer to a dead object.
    ~PickerFixture() { picker.listeners.remove(&recorder); }
    JCColorPicker picker;
    Recorder recorder;
};

TEST(JCColorPicker, CancelledDialogRestoresTheStartingColourWithTheEditingFlagOfItsOptions) {
    const juce::Colour start(10, 20, 30);
    const juce::Colour live(200, 100, 50);
    // Both option sets contain bit 1, so the live colour is heard in each. 7 = 4 + 2 + 1 also has
    // bit 2 and tells the restored colour as final, while 13 = 8 + 4 + 1 tells it as one more
    // change during editing.
    const struct {
        unsigned int options;
        bool editingWhenRestored;
    } cases[] = {{13, true}, {7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        PickerFixture f(c.options);
        f.picker.setColorValue(start, false);
        ScriptedResponder script;
        bool editingInDialog = false;
        script.AnswerDialog([&](juce::Component& content) {
            // Read while the dialog is open; by the time the double-click returns the flag must be
            // false again.
            editingInDialog = f.picker.isEditing();
            ChooseInSelector(content, live);
            return End(content, "Cancel");
        });
        // The whole dialog runs inside this call, so the checks can follow without pumping
        // messages.
        DeliverMouse(f.picker, kJCMouseDoubleClick, {10, 10}, kLeft);
        EXPECT_TRUE(editingInDialog);
        const std::vector<Notification> expected = {{live, true}, {start, c.editingWhenRestored}};
        EXPECT_EQ(f.recorder.heard, expected);
        EXPECT_EQ(f.picker.getColorValue(), start);
        EXPECT_FALSE(f.picker.isEditing());
        // None left means the dialog did open and used up its answer.
        EXPECT_EQ(script.AnswersLeft(), 0u);
    }
}

// Option 5 lacks bit 8, so the alpha of 128 is kept out of the dialog: it is offered 10, 20, 30 at
// alpha 255, the live change carries 255 as well, and only the confirmed colour is given 128
// again.
TEST(JCColorPicker, WithoutAlphaTheDialogEditsOpaqueAndTheConfirmedColourGetsItsAlphaBack) {
    PickerFixture f(5);
    f.picker.setColorValue(juce::Colour(10, 20, 30).withAlpha(static_cast<juce::uint8>(128)),
                           false);
    const juce::Colour chosen(40, 180, 90);
    juce::Colour offered;
    ScriptedResponder script;
    script.AnswerDialog([&](juce::Component& content) {
        // The reference cast throws if the content has another type. A fatal assertion is not
        // possible here because the lambda returns an int.
        offered = dynamic_cast<CPanelChooseColor&>(content).GetColour();
        ChooseInSelector(content, chosen);
        return End(content, "Ok");
    });
    DeliverMouse(f.picker, kJCMouseDoubleClick, {10, 10}, kLeft);
    EXPECT_EQ(offered, juce::Colour(10, 20, 30));
    const juce::Colour result = chosen.withAlpha(static_cast<juce::uint8>(128));
    const std::vector<Notification> expected = {{chosen, true}, {result, false}};
    EXPECT_EQ(f.recorder.heard, expected);
    EXPECT_EQ(f.picker.getColorValue(), result);
    // The same value in the other colour type, whose fields run red, green, blue, alpha.
    EXPECT_EQ(f.picker.getZGColorValue(), (ZGColor{40, 180, 90, 128}));
}

// Neither 0 nor 2 has bit 1, so the live change made through the selector reaches the picker but
// is not told; the first notification is the final one.
TEST(JCColorPicker, ConfirmedDialogNotifiesOnceWithoutLiveNotificationsAndOnlyWhenChanged) {
    const juce::Colour start(10, 20, 30);
    for (const unsigned int options : {0u, 2u}) {
        SCOPED_TRACE(options);
        PickerFixture f(options);
        f.picker.setColorValue(start, false);
        ScriptedResponder script;
        // Changed and confirmed: one final notification.
        script.AnswerDialog([&](juce::Component& content) {
            ChooseInSelector(content, juce::Colours::orange);
            return End(content, "Ok");
        });
        DeliverMouse(f.picker, kJCMouseDoubleClick, {10, 10}, kLeft);
        std::vector<Notification> expected = {{juce::Colours::orange, false}};
        EXPECT_EQ(f.recorder.heard, expected);

        // Confirmed as it was: told only with option 2.
        f.recorder.heard.clear();
        // The picker still holds orange from the first round, so Ok without touching the selector
        // confirms the colour it already has.
        script.AnswerDialog([&](juce::Component& content) { return End(content, "Ok"); });
        DeliverMouse(f.picker, kJCMouseDoubleClick, {10, 10}, kLeft);
        expected = options == 2 ? std::vector<Notification>{{juce::Colours::orange, false}}
                                : std::vector<Notification>{};
        EXPECT_EQ(f.recorder.heard, expected);
    }
}

// The right-button double-click comes while the picker is still enabled, and the left one only
// after it is disabled, so each refusal has a single cause.
TEST(JCColorPicker, DisabledOrRightButtonOpensNoDialog) {
    PickerFixture f(13);
    ScriptedResponder script;  // any question would fail the test
    DeliverMouse(f.picker, kJCMouseDoubleClick, {10, 10},
                 juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    f.picker.setEnabled(false);
    DeliverMouse(f.picker, kJCMouseDoubleClick, {10, 10}, kLeft);
    EXPECT_TRUE(script.Questions().empty());
}

// An alpha drag: a press at y, drags to each of the ys, and a release at the last.
void Drag(JCColorPicker& picker, int from, std::initializer_list<int> to) {
    DeliverMouse(picker, kJCMouseDown, {10, from}, kLeft);
    int last = from;
    for (const int y : to) {
        DeliverMouse(picker, kJCMouseDrag, {10, y}, kLeft);
        last = y;
    }
    DeliverMouse(picker, kJCMouseUp, {10, last}, kLeft);
}

TEST(JCColorPicker, AlphaDragRaisesTheAlphaOneStepEveryTwoPixelsUpward) {
    const juce::Colour start = juce::Colour(200, 50, 20).withAlpha(static_cast<juce::uint8>(100));
    {
        PickerFixture f(8);
        f.picker.setColorValue(start, false);
        bool editingWhileDragging = false;
        // The press fixes the origin of the gesture: the alpha becomes 100 + (30 - y) / 2, so the
        // drag to y = 10 gives 110.
        DeliverMouse(f.picker, kJCMouseDown, {10, 30}, kLeft);
        DeliverMouse(f.picker, kJCMouseDrag, {10, 10}, kLeft);
        editingWhileDragging = f.picker.isEditing();
        EXPECT_EQ(f.picker.getColorValue().getAlpha(), 110);
        DeliverMouse(f.picker, kJCMouseUp, {10, 10}, kLeft);
        EXPECT_TRUE(editingWhileDragging);
        EXPECT_FALSE(f.picker.isEditing());
        // Without bit 1 the drag already changes the colour but stays silent; the release sends
        // the one notification.
        const std::vector<Notification> expected = {{start.withAlpha(juce::uint8(110)), false}};
        EXPECT_EQ(f.recorder.heard, expected);
    }
    {
        // Odd pixels round half up; the alpha stays within 0..255.
        PickerFixture f(8);
        f.picker.setColorValue(start, false);
        DeliverMouse(f.picker, kJCMouseDown, {10, 30}, kLeft);
        DeliverMouse(f.picker, kJCMouseDrag, {10, 33}, kLeft);
        EXPECT_EQ(f.picker.getColorValue().getAlpha(), 99);  // 100 - 1.5 + 0.5 = 99
        // 100 - 970 / 2 = -385, held to 0. The next drag is again measured from the press: 100 +
        // 1030 / 2 = 615, held to 255.
        DeliverMouse(f.picker, kJCMouseDrag, {10, 1000}, kLeft);
        EXPECT_EQ(f.picker.getColorValue().getAlpha(), 0);
        DeliverMouse(f.picker, kJCMouseDrag, {10, -1000}, kLeft);
        EXPECT_EQ(f.picker.getColorValue().getAlpha(), 255);
        DeliverMouse(f.picker, kJCMouseUp, {10, -1000}, kLeft);
    }
}

TEST(JCColorPicker, DragBackToTheStartNotifiesAtTheEndOnlyWithOption2) {
    const juce::Colour start = juce::Colour(200, 50, 20).withAlpha(static_cast<juce::uint8>(100));
    // The drag from 30 to 20 raises the alpha from 100 to 105, and the way back to 30 restores
    // 100. So 8 has nothing to tell, 10 = 8 + 2 tells the end anyway, and 9 = 8 + 1 tells both
    // steps.
    const struct {
        unsigned int options;
        std::vector<Notification> expected;
    } cases[] = {
        {8, {}},
        {10, {{start, false}}},
        // Live: each change while editing, then nothing at the end (back where it began).
        {9, {{start.withAlpha(juce::uint8(105)), true}, {start, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        PickerFixture f(c.options);
        f.picker.setColorValue(start, false);
        // The detour over 20 is needed: a drag event at the press position itself is dropped by
        // the controller's filter.
        Drag(f.picker, 30, {20, 30});
        EXPECT_EQ(f.recorder.heard, c.expected);
        EXPECT_FALSE(f.picker.isEditing());
    }
    // Without the alpha option a drag changes nothing.
    PickerFixture plain(5);
    plain.picker.setColorValue(start, false);
    Drag(plain.picker, 30, {10});
    EXPECT_EQ(plain.picker.getColorValue(), start);
    EXPECT_TRUE(plain.recorder.heard.empty());
}

juce::MouseWheelDetails Wheel(float dx, float dy) {
    // Value-initialised, so the flags of the details that are not set here start as false.
    juce::MouseWheelDetails wheel{};
    wheel.deltaX = dx;
    wheel.deltaY = dy;
    return wheel;
}

TEST(JCColorPicker, WheelChangesTheAlphaWithOption8AndNotWithOption12) {
    const juce::Colour start = juce::Colour(1, 2, 3).withAlpha(static_cast<juce::uint8>(200));
    // Each step starts from the alpha the one before left. A delta of 1 takes 25 off, so 0.2 gives
    // 200 - 5 = 195 and -0.4 then gives 195 + 10 = 205; 0.5 gives 192.5, which becomes 193.
    const struct {
        float dx, dy;
        int alpha;  // after the wheel; 200 is unchanged
    } steps[] = {
        {0.0f, 0.2f, 195},    // 200 - 5
        {-0.4f, 0.0f, 205},   // the horizontal delta when the vertical one is 0
        {0.5f, 0.0f, 193},    // 205 - 12.5, a half rounded up
        {0.0f, 0.0f, 193},    // nothing
        {0.0f, -20.0f, 255},  // held to 255
        {0.0f, 20.0f, 0},     // held to 0
    };
    PickerFixture f(8);
    f.picker.setColorValue(start, false);
    const juce::MouseEvent at = MakeMouseEvent(f.picker, {10, 10}, {});
    size_t expectedNotifications = 0;
    int alpha = 200;
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.dx << " " << s.dy);
        f.picker.mouseWheelMove(at, Wheel(s.dx, s.dy));
        EXPECT_EQ(f.picker.getColorValue().getAlpha(), s.alpha);
        // A step that leaves the alpha as it was must stay silent, so the zero delta adds nothing
        // and the six steps end with five notifications.
        if (s.alpha != alpha) ++expectedNotifications;
        alpha = s.alpha;
        EXPECT_EQ(f.recorder.heard.size(), expectedNotifications);
    }
    // The alpha is 0 by now; putting 200 back shows that red, green and blue survived full
    // transparency.
    EXPECT_EQ(f.picker.getColorValue().withAlpha(juce::uint8(200)), start);
    EXPECT_FALSE(f.recorder.heard.back().editing);

    // 12 = 8 + 4 allows alpha editing but has the wheel turned off; 5 = 4 + 1 lacks the alpha bit
    // as well.
    for (const unsigned int options : {12u, 5u}) {
        SCOPED_TRACE(options);
        PickerFixture still(options);
        still.picker.setColorValue(start, false);
        still.picker.mouseWheelMove(at, Wheel(0.0f, 0.4f));
        EXPECT_EQ(still.picker.getColorValue(), start);
        EXPECT_TRUE(still.recorder.heard.empty());
    }
    PickerFixture disabled(8);
    disabled.picker.setColorValue(start, false);
    disabled.picker.setEnabled(false);
    disabled.picker.mouseWheelMove(at, Wheel(0.0f, 0.4f));
    EXPECT_EQ(disabled.picker.getColorValue(), start);
}

// Compares every pixel with a model: a black frame one pixel wide, a white one inside it, then the
// colour and, with bit 8, the grey field.
TEST(JCColorPicker, PaintsTheOpaqueColourAndWithOption8TheAlphaAsGreyOnTheRightQuarter) {
    const juce::Colour colour = juce::Colour(200, 50, 20).withAlpha(static_cast<juce::uint8>(64));
    const int w = 40;
    const int h = 20;
    for (const unsigned int options : {8u, 5u}) {
        SCOPED_TRACE(options);
        JCColorPicker picker(options);
        picker.setBounds(0, 0, w, h);
        picker.setColorValue(colour, false);
        const juce::Image image = Snapshot(picker);
        // Inner width 36: the colour takes floor(36 × 0.75 + 0.5) = 27 of it.
        const int split = options == 8 ? 2 + 27 : w - 2;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                juce::Colour expected;
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                    expected = juce::Colours::black;
                } else if (x == 1 || y == 1 || x == w - 2 || y == h - 2) {
                    expected = juce::Colours::white;
                } else if (x < split) {
                    // The value has alpha 64, yet this part is expected at full opacity.
                    expected = juce::Colour(200, 50, 20);
                } else {
                    expected = juce::Colour(191, 191, 191);  // 255 - 64
                }
                // Fatal, so a wrong picture stops at its first bad pixel instead of reporting up
                // to 800 of them.
                ASSERT_EQ(PixelAt(image, x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(JCColorPicker, SettersNotifyOnlyChangesAndOnlyWhenAsked) {
    PickerFixture f(13);
    f.picker.setColorValue(juce::Colours::red, false);
    // A notification is asked for, but the colour is already red, so nothing is sent.
    f.picker.setColorValue(juce::Colours::red, true);
    EXPECT_TRUE(f.recorder.heard.empty());
    f.picker.setZGColorValue(ZGColor{0, 0, 255, 255}, true);
    ASSERT_EQ(f.recorder.heard.size(), 1u);
    EXPECT_EQ(f.recorder.heard[0].colour, juce::Colour(0, 0, 255));
    // Clearing bit 4 turns 13 into 9 and leaves the other options alone.
    f.picker.setOption(kJCColorPickerNoWheel, false);
    EXPECT_EQ(f.picker.getOptions(), 9u);
    f.picker.setOptions(5);
    EXPECT_EQ(f.picker.getOptions(), 5u);
    // Only a colour selector's changes are taken.
    juce::ChangeBroadcaster other;
    // The argument is the broadcaster that changed. This one is no colour selector, so the count
    // stays at 1.
    f.picker.changeListenerCallback(&other);
    EXPECT_EQ(f.recorder.heard.size(), 1u);
}

// The real dialog on the display: a double-click on the swatch opens it, the posted Return ends
// it, and the picker takes the colour the user chose.
TEST(JCColorPicker, OnScreenDoubleClickOpensTheRealDialogAndReturnSetsTheColour) {
    juce::DocumentWindow window("picker", juce::Colours::lightgrey, 0, true);
    window.setUsingNativeTitleBar(true);
    auto* picker = new JCColorPicker(5);
    picker->setSize(60, 30);
    picker->setColorValue(juce::Colours::blue, false);
    Recorder recorder;
    picker->listeners.add(&recorder);
    // The window takes ownership of the picker and will delete it; true also makes the window fit
    // the picker's size.
    window.setContentOwned(picker, true);
    window.setTopLeftPosition(80, 80);
    window.setVisible(true);
    PumpMessages(200);
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);

    const juce::Colour chosen(0x2a, 0x7f, 0x3c);
    bool dialogSeen = false;
    // Set up before the clicks, because the modal dialog holds the test inside the mouse handling
    // until something ends it.
    PostKeyToModal(juce::KeyPress(juce::KeyPress::returnKey), 5000, [&](juce::Component& dialog) {
        dialogSeen = true;
        // A std::function, since a lambda cannot call itself by name. It searches depth first
        // because the panel may sit at any level below the dialog window.
        std::function<CPanelChooseColor*(juce::Component&)> find =
            [&](juce::Component& c) -> CPanelChooseColor* {
            if (auto* p = dynamic_cast<CPanelChooseColor*>(&c)) return p;
            for (auto* child : c.getChildren()) {
                if (auto* p = find(*child)) return p;
            }
            return nullptr;
        };
        CPanelChooseColor* panel = find(dialog);
        ASSERT_NE(panel, nullptr);
        panel->Selector().setCurrentColour(chosen);
        // Lets the selector's change reach the picker before Return confirms the dialog.
        PumpMessages(40);
    });
    // Two clicks as the display reports them: JUCE makes the second one a double-click.
    const juce::Point<float> at =
        peer->getComponent().getLocalPoint(picker, juce::Point<int>(30, 15)).toFloat();
    // JUCE derives presses and releases from the change in the held buttons: the left button held
    // is a press, no modifiers at all is the release.
    const auto send = [&](juce::ModifierKeys mods) {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
    };
    for (int click = 0; click < 2; ++click) {
        send(kLeft);
        send({});
    }
    PumpMessages(50);
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(picker->getColorValue(), chosen);
    ASSERT_FALSE(recorder.heard.empty());
    // Option 5 has bit 1, so live changes may come first; only the last entry is fixed.
    EXPECT_EQ(recorder.heard.back(), (Notification{chosen, false}));
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // The recorder is declared after the window and so dies before the window deletes the picker;
    // it must be off the list by then.
    picker->listeners.remove(&recorder);
}

}  // namespace
