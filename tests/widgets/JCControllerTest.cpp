/*
 * Checks how a controller passes mouse events to its two operations, in which order it tells its
 * listeners, how held modifier keys are compared, and what JCEasyCtrlSetup does to each kind of
 * control. RecordingController logs what reaches mouseEvent and mouseMoved, and also serves as the
 * plain controller of the listener and modifier tests. The listener helpers note their turn in a
 * shared vector or destroy the controller from inside its own notification. In the setup test one
 * Owner counts the callbacks, while small fakes supply the setters that the setup calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GuiTestSupport.h"
#include "WaitUntil.h"
#include "widgets/controller/JCController.h"
#include "widgets/controller/JCMouseButtons.h"

namespace {

using juce::ModifierKeys;

// Records every kind and position that reaches the two operations.
class RecordingController : public JCController {
public:
    struct Call {
        int kind;
        juce::Point<int> at;
        bool operator==(const Call&) const = default;
    };
    void mouseEvent(const JCMouseEvent& e) override { events.push_back({e.mouseState, e.getPosition()}); }
    void mouseMoved(const JCMouseEvent& e) override { moves.push_back({e.mouseState, e.getPosition()}); }
    std::vector<Call> events;
    std::vector<Call> moves;
};

const ModifierKeys kLeft(ModifierKeys::leftButtonModifier);

TEST(JCController, MouseKindsReachTheirOperationsThroughTheDragFilter) {
    RecordingController c;
    c.setBounds(0, 0, 100, 40);
    // The filter's starting value before any event has arrived.
    EXPECT_EQ(c.lastMousePosition(), juce::Point<int>(0, 0));
    // The press stores 10,10, so a drag at that place is dropped. The drag to 12,10 differs, is
    // delivered and becomes the stored position, which drops its repeat. Up and double-click pass
    // at that same position because only drags are filtered.
    const struct {
        int kind;
        juce::Point<int> at;
        bool delivered;
        const char* what;
    } steps[] = {
        {4, {10, 10}, true, "down"},
        {5, {10, 10}, false, "a drag at the down position is dropped"},
        {5, {12, 10}, true, "a drag that moved"},
        {5, {12, 10}, false, "a drag repeated at the same place"},
        {6, {12, 10}, true, "up at the last drag's position"},
        {7, {12, 10}, true, "a double-click at the up position"},
        {5, {30, 5}, true, "a later drag elsewhere"},
    };
    std::vector<RecordingController::Call> expected;
    for (const auto& s : steps) {
        DeliverMouse(c, s.kind, s.at, kLeft);
        if (s.delivered) expected.push_back({s.kind, s.at});
        // The whole log is compared after each step, so a missing or extra delivery shows up at
        // the step that caused it.
        EXPECT_EQ(c.events, expected) << s.what;
    }
    EXPECT_EQ(c.lastMousePosition(), juce::Point<int>(30, 5));
    EXPECT_TRUE(c.moves.empty());

    // Enter, move and exit go to mouseMoved, never filtered and never changing the last position.
    for (int kind : {1, 2, 2, 3}) DeliverMouse(c, kind, {30, 5}, {});
    // Both moves at the same place arrive, where a second drag would have been dropped.
    const std::vector<RecordingController::Call> moves = {
        {1, {30, 5}}, {2, {30, 5}}, {2, {30, 5}}, {3, {30, 5}}};
    EXPECT_EQ(c.moves, moves);
    EXPECT_EQ(c.events.size(), expected.size());
}

TEST(JCController, EventCopiesTheJuceEvent) {
    RecordingController c;
    c.setBounds(0, 0, 50, 50);
    const ModifierKeys mods(ModifierKeys::leftButtonModifier | ModifierKeys::shiftModifier);
    const juce::MouseEvent juceEvent = MakeMouseEvent(c, {7, 9}, mods, 2);
    // The kind is given separately, as the JUCE event does not say which callback it belongs to.
    const JCMouseEvent event(juceEvent, kJCMouseDoubleClick);
    EXPECT_EQ(event.mouseState, kJCMouseDoubleClick);
    EXPECT_EQ(event.getPosition(), juce::Point<int>(7, 9));
    EXPECT_EQ(event.mods, mods);
    EXPECT_EQ(event.event.getNumberOfClicks(), 2);
    EXPECT_EQ(event.event.eventComponent, &c);
    EXPECT_EQ(event.event.getMouseDownPosition(), juce::Point<int>(7, 9));
}

// Several of these write to one vector, which records the order between listeners as well as the
// number of calls. The vector is borrowed and must outlive them.
class CountingListener : public JCController::Listener {
public:
    explicit CountingListener(std::vector<int>* order, int id) : fOrder(order), fId(id) {}
    void controllerChanged(JCController*) override { fOrder->push_back(fId); }

private:
    std::vector<int>* fOrder;
    int fId;
};

// Holds the address of the test's unique_ptr, so that resetting it both destroys the controller
// and leaves the test a null pointer to check.
class DeletingListener : public JCController::Listener {
public:
    explicit DeletingListener(std::unique_ptr<RecordingController>* owned) : fOwned(owned) {}
    void controllerChanged(JCController* c) override {
        EXPECT_EQ(c, fOwned->get());
        // The controller is gone from here on and c dangles, so only this listener's own members
        // may be touched afterwards.
        fOwned->reset();
        ++calls;
    }
    int calls = 0;

private:
    std::unique_ptr<RecordingController>* fOwned;
};

TEST(JCController, ListenersAreToldLastAddedFirstOnceEach) {
    RecordingController c;
    std::vector<int> order;
    // Added as 1, 2, 1, 3, they are told 3, 2, 1: the second adding of 1 neither repeats it nor
    // moves it. With 2 removed, 3 and 1 keep their order.
    CountingListener a(&order, 1), b(&order, 2), d(&order, 3);
    c.listeners.add(&a);
    c.listeners.add(&b);
    c.listeners.add(&a);  // already there: not added twice
    c.listeners.add(&d);
    c.sendHasChangedMessage();
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    c.listeners.remove(&b);
    order.clear();
    c.sendHasChangedMessage();
    EXPECT_EQ(order, (std::vector<int>{3, 1}));
}

TEST(JCController, AListenerDeletingTheControllerStopsTheOthers) {
    auto owned = std::make_unique<RecordingController>();
    std::vector<int> order;
    CountingListener first(&order, 1);
    DeletingListener deleter(&owned);
    CountingListener last(&order, 3);
    owned->listeners.add(&first);
    owned->listeners.add(&deleter);
    owned->listeners.add(&last);
    // Listener 3 is told first, then the deleter destroys the controller, and the loop has to stop
    // there without going on to listener 1.
    owned->sendHasChangedMessage();
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(deleter.calls, 1);
    // The last added was told before the deleter; the first added never (AddressSanitizer
    // would report any touch of the deleted controller).
    EXPECT_EQ(order, (std::vector<int>{3}));
}

TEST(JCController, ModifierTruthTable) {
    const unsigned shift = ModifierKeys::shiftModifier;
    const unsigned alt = ModifierKeys::altModifier;
    const unsigned cmd = ModifierKeys::commandModifier;
    // Exact means that no other key may be held. OR accepts a, b or both together; XOR needs the
    // held keys to equal one of a and b but not the other; AND needs them to equal a | b. With alt
    // held, a = alt and b = 0, all three are true, while a = b = cmd fails XOR because both sides
    // match.
    const struct {
        unsigned held;
        unsigned a, b;
        bool exactOr, exactXor, exactAnd;
    } cases[] = {
        {cmd | shift, cmd, shift, true, false, true},
        {cmd, cmd, shift, true, true, false},
        {shift, cmd, shift, true, true, false},
        {0, cmd, shift, false, false, false},
        {alt, cmd, shift, false, false, false},
        {cmd | shift | alt, cmd, shift, false, false, false},
        {cmd, cmd, cmd, true, false, true},
        {0, 0, 0, true, false, true},
        {alt, alt, 0, true, true, true},
    };
    RecordingController c;
    for (const auto& k : cases) {
        // The mouse button held beside the keys never counts.
        const ModifierKeys mods(static_cast<int>(k.held) | ModifierKeys::leftButtonModifier);
        const JCMouseEvent e(MakeMouseEvent(c, {1, 1}, mods), kJCMouseDown);
        EXPECT_EQ(e.isModifiersExactOR(k.a, k.b), k.exactOr) << k.held << " " << k.a << " " << k.b;
        EXPECT_EQ(e.isModifiersExactXOR(k.a, k.b), k.exactXor) << k.held;
        EXPECT_EQ(e.isModifiersExactAND(k.a, k.b), k.exactAnd) << k.held;
    }
    // The free forms read the keyboard's state: nothing is held in the test.
    EXPECT_TRUE(JCKeyIsModifiersExactOR(0, cmd));
    // With nothing held the state is 0, which equals the first argument of the call above but not
    // cmd | shift.
    EXPECT_FALSE(JCKeyIsModifiersExactAND(cmd, shift));
    EXPECT_FALSE(JCMouseEvent::isGlobalLeftDown());
    EXPECT_FALSE(JCMouseEvent::isGlobalRightDown());
    EXPECT_EQ(JCGetCurrentMouseButtonStateLeft(), JCMouseEvent::isGlobalLeftDown());
}

// Stand-ins with the setters of the push button and of the blank component.
class FakePushButton : public RecordingController {
public:
    void setZuttonOptions(unsigned o) { options = o; ++setterCalls; }
    void setZuttonImage(const juce::Image& i) {
        image = i;
        // setterCalls counts only the options calls, so this is true just when the image came
        // before them.
        imageSetBeforeOptions = setterCalls == 0;
    }
    unsigned options = 0;
    int setterCalls = 0;
    juce::Image image;
    bool imageSetBeforeOptions = false;
};

class FakeBlank : public juce::Component {
public:
    void setBackgroundColor(juce::Colour c) { colour = c; }
    juce::Colour colour;
};

// The setup registers the owner itself as listener, so one class takes on all four listener
// interfaces. Separate counters show which kind of callback ran.
class Owner : public juce::Component,
              public JCController::Listener,
              public juce::Slider::Listener,
              public juce::ComboBox::Listener,
              public juce::TextEditor::Listener {
public:
    void controllerChanged(JCController*) override { ++changes; }
    void sliderValueChanged(juce::Slider*) override { ++sliderChanges; }
    void comboBoxChanged(juce::ComboBox*) override { ++boxChanges; }
    void textEditorTextChanged(juce::TextEditor&) override { ++textChanges; }
    int changes = 0, sliderChanges = 0, boxChanges = 0, textChanges = 0;
};

// isVisible reads the component's own flag, so this works although the owner is never put on the
// screen, where isShowing would be false.
bool IsVisibleChildOf(const juce::Component& child, const juce::Component& owner) {
    return child.getParentComponent() == &owner && child.isVisible();
}

TEST(JCController, EasySetupConfiguresAttachesAndShows) {
    Owner owner;

    FakePushButton plain;
    JCEasyCtrlSetup(&owner, plain, 0x24u);
    EXPECT_EQ(plain.options, 0x24u);
    EXPECT_TRUE(IsVisibleChildOf(plain, owner));
    plain.sendHasChangedMessage();
    EXPECT_EQ(owner.changes, 1);

    FakePushButton pictured;
    const juce::Image image(juce::Image::ARGB, 4, 4, true);
    JCEasyCtrlSetup(&owner, pictured, image, 0x3u);
    EXPECT_TRUE(pictured.image == image);
    EXPECT_TRUE(pictured.imageSetBeforeOptions);
    EXPECT_EQ(pictured.options, 0x3u);
    pictured.sendHasChangedMessage();
    EXPECT_EQ(owner.changes, 2);

    // Without an owner the button is only configured.
    FakePushButton orphan;
    // The cast gives the null owner a type; a bare nullptr would leave nothing to deduce it from.
    JCEasyCtrlSetup(static_cast<Owner*>(nullptr), orphan, 0x8u);
    EXPECT_EQ(orphan.options, 0x8u);
    EXPECT_EQ(orphan.getParentComponent(), nullptr);

    RecordingController header;
    // Passed as the base type, so the setup sees a plain controller and gets no options or image.
    JCEasyCtrlSetup(&owner, static_cast<JCController&>(header));
    EXPECT_TRUE(IsVisibleChildOf(header, owner));
    header.sendHasChangedMessage();
    EXPECT_EQ(owner.changes, 3);

    juce::Slider slider;
    JCEasyCtrlSetup(&owner, slider, -2.0, 8.0);
    EXPECT_EQ(slider.getMinimum(), -2.0);
    EXPECT_EQ(slider.getMaximum(), 8.0);
    // An interval of 0 leaves the range continuous, so the 3.5 set below is not snapped to a step.
    EXPECT_EQ(slider.getInterval(), 0.0);
    EXPECT_TRUE(IsVisibleChildOf(slider, owner));
    slider.setValue(3.5, juce::sendNotificationSync);
    EXPECT_EQ(owner.sliderChanges, 1);

    juce::ComboBox filled;
    filled.addItem("one", 1);
    filled.addItem("two", 2);
    JCEasyCtrlSetup(&owner, filled, juce::String("No sound"));
    EXPECT_EQ(filled.getSelectedItemIndex(), 0);
    EXPECT_TRUE(filled.isEnabled());
    // A combo box may post its change notification to the message loop, so the loop is run before
    // the count is trusted to be 0.
    PumpMessages(20);
    EXPECT_EQ(owner.boxChanges, 0);  // chosen without notification
    filled.setSelectedItemIndex(1, juce::sendNotificationSync);
    EXPECT_EQ(owner.boxChanges, 1);

    juce::ComboBox empty;
    JCEasyCtrlSetup(&owner, empty, juce::String("No sound"));
    // With no items the box is disabled and shows the given text in both of its empty states.
    EXPECT_FALSE(empty.isEnabled());
    EXPECT_EQ(empty.getTextWhenNothingSelected(), "No sound");
    EXPECT_EQ(empty.getTextWhenNoChoicesAvailable(), "No sound");
    EXPECT_TRUE(IsVisibleChildOf(empty, owner));

    juce::ComboBox emptyNoText;
    JCEasyCtrlSetup(&owner, emptyNoText, juce::String());
    // Without such a text an empty box is left enabled.
    EXPECT_TRUE(emptyNoText.isEnabled());

    juce::TextEditor editor;
    JCEasyCtrlSetup(&owner, editor, juce::String("Name"), true);
    EXPECT_EQ(editor.getTextToShowWhenEmpty(), "Name");
    EXPECT_TRUE(editor.isReadOnly());
    EXPECT_TRUE(IsVisibleChildOf(editor, owner));
    editor.setReadOnly(false);
    editor.insertTextAtCaret("x");
    // The text editor reports changes through the message loop, so the test has to wait; the check
    // after it makes sure that one insertion gives one callback.
    EXPECT_TRUE(WaitUntil("the owner to hear the change", [&] { return owner.textChanges > 0; }));
    EXPECT_EQ(owner.textChanges, 1);

    FakeBlank blank;
    JCEasyCtrlSetup(&owner, blank, juce::Colour(10, 20, 30));
    EXPECT_EQ(blank.colour, juce::Colour(10, 20, 30));
    EXPECT_TRUE(IsVisibleChildOf(blank, owner));

    // Only detaches the controls. They are local objects, destroyed by their scope and not by the
    // owner.
    owner.removeAllChildren();
}

}  // namespace
