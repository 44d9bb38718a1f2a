// Panels realised from GUI descriptions: the widget of each control kind, its bounds, items and
// value, the events that widgets send back to the edited objects, modal dialogs through the
// responder, and the table entries that object classes reach them through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/CGUINative.h"
#include "app/CAppLookAndFeel.h"
#include "app/CUtilWindow.h"
#include "app/JCWindowProgress.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKStringArray.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/ZKGUICtrl.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKObject.h"
#include "tests/widgets/GuiTestSupport.h"
#include "tests/widgets/ScriptedResponder.h"
#include "widgets/controller/JCModifiers.h"
#include "widgets/controls/JCColorPicker.h"
#include "widgets/controls/JCComboBox.h"
#include "widgets/controls/JCGroupComponent.h"
#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCPlacementTable.h"
#include "widgets/controls/JCProgressBar.h"
#include "widgets/controls/JCPushButton.h"
#include "widgets/controls/JCSeparator.h"
#include "widgets/controls/JCTextEditor.h"
#include "widgets/drawing/JCStaticImage.h"

namespace {

// A client ID other than kZKNullNSClientID, so that a test can tell an event sent for this client
// from one that carries none: an embedded panel's events must show this value, a modal dialog's
// the null one.
constexpr ZKNSClientID kClient = ZKNSClientIDMake(2);

// An edited object that records every panel event it receives, with the value its control held
// then; a test may act inside the callback.
class RecordingObject : public ZKObject {
public:
    // A copy of the event's fields, taken while it is delivered. The value is kept as text because
    // the control goes on changing with later events, and a test compares the values one after
    // another.
    struct Call {
        ZKGUISignal signal;
        uint32_t controlID;
        uint32_t inProgress;
        uint32_t modifiers;
        uint32_t objectIndex;
        uint32_t objectCount;
        ZKNSClientID client;
        std::string value;
    };

    void _PureVirtualMethod() const override {}

    // Looks the control up by the event's ID and tolerates finding none, recording an empty value
    // then: the opening event of a dialog is sent to this method too. The 0 it returns is the same
    // for each event.
    int Panel(ZKGUIDesc& description, ZKGUIEvent& event) {
        const ZKGUICtrl* control = description.GetController(event.controlID);
        // Recorded before onEvent runs, so the list holds what the widget delivered and not what
        // the test's own reaction wrote into the description afterwards.
        calls.push_back({event.signal, event.controlID, event.inProgress, event.modifiers,
                         event.objectIndex, event.objectCount, event.client,
                         control != nullptr ? control->GetValueAsString().str() : ""});
        if (onEvent) onEvent(description, event);
        return 0;
    }

    std::vector<Call> calls;
    // Both arguments can be changed: tests set the event's action name, write into other controls
    // or close the dialog from here. Left empty, events are merely recorded.
    std::function<void(ZKGUIDesc&, ZKGUIEvent&)> onEvent;
};

// The cast turns a pointer to a member of the derived class into the type the panels take. The
// language allows calling it only on an object that really is a RecordingObject, so a panel opened
// with it must edit such an object.
const ZKGUICallback kCallback = static_cast<ZKGUICallback>(&RecordingObject::Panel);

// Objects are placed where their class puts them: here, in storage the holder owns.
class HeldObject {
public:
    // Placement new builds the object in the holder's own bytes. The pointer it returns is kept,
    // since the bytes themselves are not of the object's type.
    HeldObject() : fObject(new (fBytes) RecordingObject()) {}
    // Nothing was allocated, so there is nothing to free: the destructor is called by hand, and
    // exactly once, as the bytes know nothing of the object living in them.
    ~HeldObject() { fObject->~RecordingObject(); }
    // A copied holder would point into the first one's bytes, and both would destroy the same
    // object.
    HeldObject(const HeldObject&) = delete;
    HeldObject& operator=(const HeldObject&) = delete;
    RecordingObject* operator->() const { return fObject; }
    RecordingObject* get() const { return fObject; }

private:
    // An array of bytes may start at an address the object cannot live at; alignas gives it the
    // object's alignment.
    alignas(RecordingObject) std::byte fBytes[sizeof(RecordingObject)];
    RecordingObject* fObject;
};

// Keeps two records of the same events: a list for tests that look at single fields, and a story
// for tests of order. Two live changes of control 2 followed by the gesture's end read "2 2 | ",
// and an event in progress from control 5 reads "5~ ".
class Listener : public CGUINativePanelListener {
public:
    void ListenToGUINativePanel(const ZKGUIEvent& event) override {
        heard.push_back({event.signal, event.controlID, event.inProgress, event.actionName.str()});
        story += std::to_string(event.controlID) + (event.inProgress != 0 ? "~" : "") + " ";
    }
    void ListenToGUINativePanelGestureEnd() override { story += "| "; }
    struct Heard {
        ZKGUISignal signal;
        uint32_t controlID;
        uint32_t inProgress;
        std::string actionName;
    };
    std::vector<Heard> heard;
    // Each event as its control's ID ("~" after one in progress), each gesture's end as "|".
    std::string story;
};

// Runs the action on the modal component once one shows (within 5 s) and lets the modal loop
// go on: what the action starts happens in that loop.
class OnModal : private juce::Timer {
public:
    // Called before the modal dialog opens, because opening blocks until the dialog is closed. The
    // object is made only when the message loop runs the posted call, and from then on it owns
    // itself: both ways out of timerCallback delete it. What the action captures by reference must
    // live until then.
    static void Post(std::function<void(juce::Component&)> action) {
        juce::MessageManager::callAsync([action] { new OnModal(action); });
    }

private:
    explicit OnModal(std::function<void(juce::Component&)> action)
        : fAction(std::move(action)), fDeadline(juce::Time::getMillisecondCounter() + 5000) {
        // Asks again every 20 ms, since the dialog may not exist yet when the object is made. The
        // ticks are delivered by the modal loop itself once it runs.
        startTimer(20);
    }

    // Three outcomes for a tick: the dialog shows and the action runs, the deadline has passed and
    // the test fails, or neither, and the next tick looks again.
    void timerCallback() override {
        juce::ModalComponentManager* modal = juce::ModalComponentManager::getInstance();
        // Index 0 is the modal component in front; asking for it is left out when there is none.
        juce::Component* target =
            modal->getNumModalComponents() > 0 ? modal->getModalComponent(0) : nullptr;
        // A component can be modal before it is on the screen, so one that is not showing yet is
        // waited for like a missing one.
        if (target != nullptr && target->isShowing()) {
            // Stopped before the action runs: an action that handles messages would otherwise let
            // the timer fire again and run it a second time.
            stopTimer();
            fAction(*target);
            // Comes last, since the action that just ran is a member of this object.
            delete this;
        } else if (juce::Time::getMillisecondCounter() > fDeadline) {
            stopTimer();
            ADD_FAILURE() << "no modal component appeared";
            delete this;
        }
    }

    std::function<void(juce::Component&)> fAction;
    juce::uint32 fDeadline;
};

// The first button under the component with that text.
juce::Button* FindButton(juce::Component& root, const juce::String& text) {
    // Goes depth first, in the order of the children: a child is compared before what lies inside
    // it, and its whole subtree is searched before the next sibling. If two buttons share a text,
    // the one met first that way is returned.
    for (juce::Component* child : root.getChildren()) {
        if (auto* button = dynamic_cast<juce::Button*>(child)) {
            if (button->getButtonText() == text) return button;
        }
        if (juce::Button* found = FindButton(*child, text)) return found;
    }
    return nullptr;
}

// The host tables with the application's panel entries, as the start installs them.
class PanelsTest : public ::testing::Test {
protected:
    // The order matters: the tables are installed first, then the application's entries are
    // written into the kernel's. If the callbacks are still missing, the fatal assertion in SetUp
    // keeps the test's body from running.
    void SetUp() override {
        ZKHostTables::Install();
        CGUINative::InstallHostEntries(&ZKHostTables::KernelTable());
        ASSERT_TRUE(ZKGUITools::IsUserCallbacksInstalled());
    }

    // Builds the embedded panel of the description, editing the object for kClient.
    CGUINativePanel* Embed(ZKGUIDesc& description) {
        // The steps build the panel first and name its objects second, so a widget's event finds
        // fObject and kClient set. The caller owns the returned panel and deletes it before the
        // description, which the tests get by declaring the panel after it.
        ZKGUIDescMirror* mirror = description.Mirror();
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
        // void. After a failure the pointer returned below may be null, which some tests check
        // themselves.
        EXPECT_EQ(mirror->CreateNativePanel(kZKGUIPanelEmbedded, nullptr, kCallback, nullptr), 0);
        mirror->SetCurrentEditedObjects(fObject.get(), kClient);
        return static_cast<CGUINativePanel*>(mirror->GetNativePanel());
    }

    // Gives null both for an ID the description does not have and for a control with no widget
    // bound, so it also works on a panel that was refused or is gone.
    static juce::Component* WidgetOf(ZKGUIDesc& description, unsigned int controlID) {
        ZKGUICtrlMirror* control = description.Mirror()->GetControllerByID(controlID);
        return control != nullptr ? static_cast<juce::Component*>(control->GetNativeController())
                                  : nullptr;
    }

    HeldObject fObject;
};

// --- Realisation -----------------------------------------------------------------------------

struct KindRow {
    // The name put into the description's "-type:" field; the remaining members say what must come
    // of it.
    const char* type;
    std::function<bool(juce::Component*)> isItsWidget;
    // Acts on the widget as a user would; null for kinds that send nothing.
    std::function<void(juce::Component*)> poke;
};

template <typename T>
std::function<bool(juce::Component*)> Is() {
    // A dynamic_cast also accepts classes derived from T, so a row may name the JUCE base class of
    // a widget. A null widget gives false.
    return [](juce::Component* c) { return dynamic_cast<T*>(c) != nullptr; };
}

// Each row builds a panel with a single control of its kind, checks the widget bound to it, acts
// on it where the kind sends events, and then deletes the panel to see both bindings undone.
TEST_F(PanelsTest, EachKindGivesItsWidgetListenedToAndBound) {
    const std::vector<KindRow> rows = {
        {"Button", Is<juce::TextButton>(),
         [](juce::Component* c) {
             // triggerClick only posts the click, so messages must be handled before the object
             // can have heard of it.
             dynamic_cast<juce::Button*>(c)->triggerClick();
             PumpMessages(50);
         }},
        {"PushButton", Is<JCPushButton>(),
         [](juce::Component* c) { dynamic_cast<JCController*>(c)->sendHasChangedMessage(); }},
        {"CheckBox", Is<juce::ToggleButton>(),
         [](juce::Component* c) {
             dynamic_cast<juce::Button*>(c)->triggerClick();
             PumpMessages(50);
         }},
        {"ColorRGB", Is<JCColorPicker>(),
         [](juce::Component* c) {
             dynamic_cast<JCColorPicker*>(c)->setColorValue(juce::Colours::red, true);
         }},
        {"ColorRGBA", Is<JCColorPicker>(),
         [](juce::Component* c) {
             dynamic_cast<JCColorPicker*>(c)->setColorValue(juce::Colours::blue, true);
         }},
        {"PopupMenu", Is<JCComboBox>(),
         [](juce::Component* c) {
             // Needs a second item, which the list "One, Two" set in the loop below provides. The
             // synchronous notification reaches the panel before the call returns, so no messages
             // need handling.
             dynamic_cast<JCComboBox*>(c)->setSelectedItemIndex(1, juce::sendNotificationSync);
         }},
        {"ProgressBar", Is<JCProgressBar>(), nullptr},
        {"PlaceTable", Is<JCPlacementTable>(),
         [](juce::Component* c) {
             dynamic_cast<JCPlacementTable*>(c)->setPlacement(kJCPlaceRight, true);
         }},
        {"StaticBox", Is<JCGroupComponent>(), nullptr},
        {"StaticIcon", Is<JCStaticImage>(), nullptr},
        {"Slider", Is<juce::Slider>(),
         [](juce::Component* c) {
             dynamic_cast<juce::Slider*>(c)->setValue(42.0, juce::sendNotificationSync);
         }},
        {"StaticLine", Is<JCSeparator>(), nullptr},
        {"EditText", Is<JCTextEditor>(),
         [](juce::Component* c) {
             // Set without a change message, so that what the object hears comes from the Return
             // that follows.
             dynamic_cast<JCTextEditor*>(c)->setText("typed", false);
             dynamic_cast<JCTextEditor*>(c)->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
             PumpMessages(50);
         }},
        {"EditNum", Is<JCTextEditor>(),
         [](juce::Component* c) {
             dynamic_cast<JCTextEditor*>(c)->setText("2.5", false);
             dynamic_cast<JCTextEditor*>(c)->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
             PumpMessages(50);
         }},
        {"StaticText", Is<JCLabel>(), nullptr},
    };
    // Fails when a row is lost or added unnoticed, since a kind without a row would simply go
    // untested.
    ASSERT_EQ(rows.size(), 15u);
    for (const KindRow& row : rows) {
        SCOPED_TRACE(row.type);
        ZKGUIDesc description;
        ZKGUICtrl* control =
            description.NewController("-id:1 -type:%s -pos:(10;10) -dim:(120;20)", row.type);
        ASSERT_NE(control, nullptr);
        // Set before the panel is built, so the popup menu starts with its items. It is given to
        // the other kinds too, which must still build and work with a list they have no use for.
        control->SetMenuItemList(ZKString("One, Two"));
        std::unique_ptr<CGUINativePanel> panel(Embed(description));
        ASSERT_NE(panel, nullptr);
        juce::Component* widget = WidgetOf(description, 1);
        ASSERT_NE(widget, nullptr) << "the control is bound to its widget";
        EXPECT_TRUE(row.isItsWidget(widget));
        // The widget sits directly in the panel, and the count of one shows that a kind brings no
        // second component beside it.
        EXPECT_EQ(widget->getParentComponent(), panel.get());
        EXPECT_EQ(panel->getNumChildComponents(), 1);
        EXPECT_TRUE(widget->isVisible()) << "the control's visible flag shows the widget";
        // The control's flag makes the widget visible within its parent, but the new panel itself
        // stays hidden until whoever embeds it shows it.
        EXPECT_FALSE(panel->isVisible());
        if (row.poke) {
            row.poke(widget);
            // The object must have heard something; then the last call is examined, which leaves a
            // widget free to send more than one event for an action.
            ASSERT_FALSE(fObject->calls.empty()) << "the panel listens to the widget";
            EXPECT_EQ(fObject->calls.back().signal, kZKGUISignalChange);
            EXPECT_EQ(fObject->calls.back().controlID, 1u);
        }
        // The object outlives the row. Without clearing, the next row's check for a call would
        // pass on this one's even if its widget were not listened to.
        fObject->calls.clear();
        // Deleting the panel while its description lives on must clear the binding of both the
        // description and the control; a pointer left behind would lead to a deleted widget.
        panel.reset();
        EXPECT_EQ(description.Mirror()->GetNativePanel(), nullptr);
        EXPECT_EQ(control->Mirror()->GetNativeController(), nullptr);
    }
}

// Builds one panel holding most kinds, so that titles and values set before it exists are seen to
// reach the widgets on creation; the later calls then check which changes still reach widgets
// already bound.
TEST_F(PanelsTest, EachKindTakesItsTitleAndValue) {
    ZKGUIDesc description;
    description.NewController("-id:1 -type:Button -pos:(0;0) -dim:(80;20)");
    description.NewController("-id:2 -type:CheckBox -pos:(0;30) -dim:(80;20) -value:1");
    description.NewController("-id:3 -type:StaticText -pos:(0;60) -dim:(80;20)");
    description.NewController("-id:4 -type:StaticBox -pos:(0;90) -dim:(80;60)");
    description.NewController("-id:5 -type:PushButton -pos:(0;160) -dim:(80;20) -value:1");
    description.NewController("-id:6 -type:EditText -pos:(0;190) -dim:(80;20)");
    description.NewController("-id:7 -type:Slider -pos:(0;220) -dim:(80;20) -range:(0;10) -value:4");
    description.NewController("-id:8 -type:ColorRGBA -pos:(0;250) -dim:(30;20)");
    description.NewController("-id:9 -type:PlaceTable -pos:(0;280) -dim:(66;62) -value:34");
    description.NewController("-id:10 -type:ProgressBar -pos:(0;350) -dim:(80;20) -range:(0;8) -value:12");
    description.NewController("-id:11 -type:ProgressBar -pos:(0;380) -dim:(80;20) -range:(0;0) -value:1");
    // Only the first five controls show a title; the field, control 6, gets its text as a value
    // instead.
    for (unsigned int id : {1u, 2u, 3u, 4u, 5u}) description.SetTitle(id, "Title Text");
    description.SetValueAsString(6, "Field Text");
    description.SetValueAsZGColor(8, ZGColor{128, 64, 255, 128});
    // Everything set so far was set with no widget in existence, so the checks below test the
    // filling at creation and not a refresh.
    std::unique_ptr<CGUINativePanel> panel(Embed(description));

    EXPECT_EQ(dynamic_cast<juce::Button*>(WidgetOf(description, 1))->getButtonText(), "Title Text");
    auto* toggle = dynamic_cast<juce::ToggleButton*>(WidgetOf(description, 2));
    EXPECT_EQ(toggle->getButtonText(), "Title Text");
    EXPECT_TRUE(toggle->getToggleState());
    EXPECT_EQ(dynamic_cast<juce::Label*>(WidgetOf(description, 3))->getText(), "Title Text");
    EXPECT_EQ(dynamic_cast<juce::GroupComponent*>(WidgetOf(description, 4))->getText(),
              "Title Text");
    auto* zutton = dynamic_cast<JCPushButton*>(WidgetOf(description, 5));
    EXPECT_EQ(zutton->getZuttonText(), "Title Text");
    // The value 1 given in the description holds the button down, just as it ticks the check box
    // above.
    EXPECT_TRUE(zutton->isZuttonBlocked());
    EXPECT_EQ(dynamic_cast<JCTextEditor*>(WidgetOf(description, 6))->getText(), "Field Text");
    auto* slider = dynamic_cast<juce::Slider*>(WidgetOf(description, 7));
    // The range (0;10) and the value 4 arrive as they are, since the range is usable and the value
    // lies within it.
    EXPECT_EQ(slider->getMinimum(), 0.0);
    EXPECT_EQ(slider->getMaximum(), 10.0);
    EXPECT_EQ(slider->getValue(), 4.0);
    EXPECT_EQ(slider->getTextBoxPosition(), juce::Slider::NoTextBox);
    auto* picker = dynamic_cast<JCColorPicker*>(WidgetOf(description, 8));
    EXPECT_EQ(picker->getZGColorValue(), description.GetValueAsZGColor(8));
    EXPECT_EQ(picker->getOptions(), 13u);
    EXPECT_EQ(dynamic_cast<JCPlacementTable*>(WidgetOf(description, 9))->getPlacement(), 34u);
    EXPECT_TRUE(dynamic_cast<JCPlacementTable*>(WidgetOf(description, 9))->hasStretch());
    auto* bar = dynamic_cast<JCProgressBar*>(WidgetOf(description, 10));
    // The description asks for 12 in a range of 0 to 8: the maximum stays 8, the value is held at
    // 8, and the displayed fraction is 8/8 = 1.
    EXPECT_EQ(bar->getMaximum(), 8.0);
    EXPECT_EQ(bar->getProgressValue(), 8.0) << "clamped to the maximum";
    EXPECT_EQ(bar->getDisplayedFraction(), 1.0);
    auto* empty = dynamic_cast<JCProgressBar*>(WidgetOf(description, 11));
    // With a maximum of 0 the fraction would be a division by zero. The bar takes 0.001 in its
    // place and holds the value 1 at that, which makes the bar full.
    EXPECT_DOUBLE_EQ(empty->getMaximum(), 0.001) << "a range (0;0) still divides";
    EXPECT_DOUBLE_EQ(empty->getProgressValue(), 0.001);

    {
        // As a box or dialog shows it: the small look, on the panels' light grey.
        juce::Component back;
        // Large enough for the lowest control, the bar that starts at 380 and is 20 high; a
        // smaller parent would clip it from the picture.
        back.setSize(200, 420);
        panel->setSize(200, 420);
        panel->setVisible(true);
        back.addAndMakeVisible(panel.get());
        // The look is put on the panel and then on its children by a separate call, so both are
        // needed for the picture to show the widgets in it.
        CAppLookAndFeelSetup(panel.get(), kCAppLookAndFeelSmall);
        CAppLookAndFeelSetupAllChildren(panel.get(), kCAppLookAndFeelSmall, true);
        // The bars show their fraction once their timer has caught up.
        PumpMessages(200);
        juce::Image picture(juce::Image::ARGB, 200, 420, true);
        juce::Graphics g(picture);
        // The image starts transparent; without the fill the widgets would lie on nothing.
        g.fillAll(juce::Colours::lightgrey);
        // Paints into the image directly, so no window on the display is needed.
        back.paintEntireComponent(g, false);
        EXPECT_FALSE(SaveScreenshot(picture, "gui_native_kinds").empty());
        // The parent lives only to the end of this block and does not own the panel, which is used
        // further on; it is taken out while both exist.
        back.removeChildComponent(panel.get());
        // Takes away the look set for the picture, so the panel no longer refers to it when the
        // test goes on and the panel is deleted.
        panel->setLookAndFeel(nullptr);
    }

    // The lower end holds as well: -3 in a range starting at 0 shows as 0, and the fraction is 0.
    // The bar follows the description at once, without a refresh asked for by the test.
    description.SetValueAsFloat64(10, -3.0);
    EXPECT_EQ(bar->getProgressValue(), 0.0);
    EXPECT_EQ(bar->getDisplayedFraction(), 0.0);
    description.SetVisible(3, false);
    EXPECT_FALSE(WidgetOf(description, 3)->isVisible());
    description.SetEnable(1, false);
    EXPECT_FALSE(WidgetOf(description, 1)->isEnabled());
    // The new maximum goes into the control but not to the slider: code that needs another range
    // on screen has to build the panel again.
    description.SetRange(7, 0.0, 1000.0);
    EXPECT_EQ(slider->getMaximum(), 10.0) << "the range is read at creation only";


}

struct BoundsRow {
    const char* type;
    // The position and size as written in the description, next to those the widget must end up
    // with; the rules differ by kind and by the size described.
    juce::Rectangle<int> described;
    juce::Rectangle<int> expected;
};

// The rows stand on both sides of the sizes where a rule changes. A text field moves down by 5,
// and heights of 16 and 22 become 18 while 15 and 30 stay. A colour field moves down by 2: heights
// of 18 and 22 become 19 and 23 stays. A popup menu also moves down by 2: 24 becomes 20 and 25
// stays.
TEST_F(PanelsTest, WidgetsTakeTheBoundsOfTheirKinds) {
    // A slider wider than high is moved by (2, 4) and loses 4 of its width: 100 becomes 96. A
    // width of 2 would give -2 and is held at 0. A slider as high as wide, or higher, keeps its
    // bounds.
    const std::vector<BoundsRow> rows = {
        {"EditText", {10, 10, 100, 22}, {10, 15, 100, 18}},
        {"EditText", {10, 10, 100, 30}, {10, 15, 100, 30}},
        {"EditNum", {0, 0, 50, 16}, {0, 5, 50, 18}},
        {"EditNum", {0, 0, 50, 15}, {0, 5, 50, 15}},
        {"ColorRGB", {5, 5, 30, 18}, {5, 7, 30, 19}},
        {"ColorRGBA", {5, 5, 30, 22}, {5, 7, 30, 19}},
        {"ColorRGBA", {5, 5, 30, 23}, {5, 7, 30, 23}},
        {"PopupMenu", {0, 0, 80, 24}, {0, 2, 80, 20}},
        {"PopupMenu", {0, 0, 80, 25}, {0, 2, 80, 25}},
        {"Slider", {0, 0, 100, 20}, {2, 4, 96, 20}},
        {"Slider", {0, 0, 20, 100}, {0, 0, 20, 100}},
        {"Slider", {0, 0, 20, 20}, {0, 0, 20, 20}},
        {"Slider", {0, 0, 2, 1}, {2, 4, 0, 1}},
        {"Button", {3, 4, 60, 16}, {3, 4, 60, 20}},
        {"StaticText", {3, 4, 60, 24}, {3, 4, 60, 20}},
        {"StaticText", {3, 4, 60, 15}, {3, 4, 60, 15}},
        {"StaticBox", {3, 4, 60, 100}, {3, 4, 60, 100}},
        // Far beyond any screen: held where JUCE's edge arithmetic cannot overflow.
        {"Button", {2000000000, -2000000000, 2000000000, 20},
         {1 << 24, -(1 << 24), 1 << 24, 20}},
    };
    // The last row shows why positions are limited: 2,000,000,000 + 2,000,000,000 for the right
    // edge exceeds what an int holds. At 1 << 24, or 16,777,216, the two add up to 33,554,432,
    // which fits.
    for (const BoundsRow& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + row.described.toString().toStdString());
        ZKGUIDesc description;
        // The bounds go through the description's own text format, so its parsing of negative and
        // very large numbers is tested along with the rules.
        ASSERT_NE(description.NewController("-id:1 -type:%s -pos:(%d;%d) -dim:(%d;%d)", row.type,
                                            row.described.getX(), row.described.getY(),
                                            row.described.getWidth(), row.described.getHeight()),
                  nullptr);
        std::unique_ptr<CGUINativePanel> panel(Embed(description));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(WidgetOf(description, 1)->getBounds(), row.expected);
    }
    ZKGUIDesc description;
    // The direction comes from the described size alone: 20 by 100 is higher than wide and stands,
    // 100 by 20 lies.
    description.NewController("-id:1 -type:Slider -pos:(0;0) -dim:(20;100)");
    description.NewController("-id:2 -type:Slider -pos:(0;0) -dim:(100;20)");
    std::unique_ptr<CGUINativePanel> panel(Embed(description));
    EXPECT_EQ(dynamic_cast<juce::Slider*>(WidgetOf(description, 1))->getSliderStyle(),
              juce::Slider::LinearVertical);
    EXPECT_EQ(dynamic_cast<juce::Slider*>(WidgetOf(description, 2))->getSliderStyle(),
              juce::Slider::LinearHorizontal);
    // Traced for the lying slider: x 10 + 2 = 12, y 20 + 4 = 24, width 50 - 4 = 46, and the height
    // 22 becomes 20.
    description.SetBounds(2, 10, 20, 50, 22);
    EXPECT_EQ(WidgetOf(description, 2)->getBounds(), juce::Rectangle<int>(12, 24, 46, 20))
        << "a refresh applies the rules again";
}

// Texts are compared without conversion when they are plain ASCII: each kind of text, in the
// kernel's encoding (0x8E is "é" there) or not, must reach its widget and stay when unchanged.
TEST_F(PanelsTest, TextsInTheKernelsEncodingReachTheirWidgets) {
    ZKGUIDesc description;
    description.NewController("-id:1 -type:StaticText -pos:(0;0) -dim:(80;20)");
    description.NewController("-id:2 -type:Button -pos:(0;30) -dim:(80;20)");
    description.NewController("-id:3 -type:EditText -pos:(0;60) -dim:(80;22)");
    description.NewController("-id:4 -type:PopupMenu -pos:(0;90) -dim:(80;20)");
    std::unique_ptr<CGUINativePanel> panel(Embed(description));
    auto* label = dynamic_cast<juce::Label*>(WidgetOf(description, 1));
    auto* button = dynamic_cast<juce::Button*>(WidgetOf(description, 2));
    auto* editor = dynamic_cast<juce::TextEditor*>(WidgetOf(description, 3));
    auto* combo = dynamic_cast<JCComboBox*>(WidgetOf(description, 4));
    // The same word in UTF-8, where the last letter takes two bytes. The kernel's text has one
    // byte for it, so a comparison of raw bytes would find the two different.
    const juce::String accented = juce::String::fromUTF8("Caf\xc3\xa9");
    // Each text differs from the one before, so a widget that wrongly took it for unchanged would
    // still show the old one. Going through the empty text and back to plain ASCII tests the way
    // into and out of each kind.
    for (const auto& [kernel, shown] : std::vector<std::pair<std::string, juce::String>>{
             {"Plain", "Plain"}, {"Caf\x8e", accented}, {"", ""}, {"Plain", "Plain"}}) {
        SCOPED_TRACE(shown);
        // One text is sent along three routes, as the title of a label, as the title of a button
        // and as the value of a field.
        description.SetTitle(1, kernel.c_str());
        description.SetTitle(2, kernel.c_str());
        description.SetValueAsString(3, ZKString(kernel.c_str()));
        EXPECT_EQ(label->getText(), shown);
        EXPECT_EQ(button->getButtonText(), shown);
        EXPECT_EQ(editor->getText(), shown);
    }
    description.SetMenuItemList(4, ZKString("One, Caf\x8e"));
    ASSERT_EQ(combo->getNumItems(), 2);
    EXPECT_EQ(combo->getItemText(1), accented);
    // A refill would make new items, enabled again; the disabled item thus tells whether the box
    // was left alone.
    combo->setItemEnabled(1, false);
    description.SetMenuItemList(4, ZKString("One, Caf\x8e"));
    EXPECT_FALSE(combo->isItemEnabled(1)) << "the same accented list is the same list";
    // As many items as before and almost the same text: a comparison that dropped the accent or
    // looked at the count alone would miss this change.
    description.SetMenuItemList(4, ZKString("One, Cafe"));
    EXPECT_EQ(combo->getItemText(1), "Cafe");
    // A label changed behind the control's back comes back to its text at the next refresh.
    label->setText("typed", juce::dontSendNotification);
    // The control's own title has not changed since the loop's last step, so the refresh must
    // compare with what the widget shows. Comparing with the last title sent would leave "typed"
    // standing.
    CGUINative::RefreshController(description.Mirror()->GetControllerByID(1), label);
    EXPECT_EQ(label->getText(), "Plain");
}

// Refilling a box throws away the state of its items, so the refresh compares the texts first. The
// test marks an item to see whether a refill took place.
TEST_F(PanelsTest, PopupItemsAreRefilledOnlyWhenTheyDiffer) {
    ZKGUIDesc description;
    description.NewController("-id:1 -type:PopupMenu -pos:(0;0) -dim:(100;20) -value:1");
    description.SetMenuItemList(1, ZKString("One, Two, Three"));
    std::unique_ptr<CGUINativePanel> panel(Embed(description));
    auto* combo = dynamic_cast<JCComboBox*>(WidgetOf(description, 1));
    ASSERT_EQ(combo->getNumItems(), 3);
    // JUCE keeps the ID 0 for "nothing selected", so an item's ID is its index plus one: 1 for the
    // first and 3 for the third.
    EXPECT_EQ(combo->getItemId(0), 1);
    EXPECT_EQ(combo->getItemId(2), 3);
    // The value is an index counted from zero: 1 selects "Two", whose ID is 2.
    EXPECT_EQ(combo->getSelectedItemIndex(), 1);
    // A mark that a refill would take away.
    combo->setItemEnabled(2, false);

    description.SetMenuItemList(1, ZKString("One, Two, Three"));
    EXPECT_FALSE(combo->isItemEnabled(2)) << "the same list leaves the box as it was";

    // Changes a text in the middle and adds an item at the end; the third text is the same as
    // before, yet its mark must go, because the box is refilled as a whole.
    description.SetMenuItemList(1, ZKString("One, Deux, Three, Four"));
    ASSERT_EQ(combo->getNumItems(), 4);
    EXPECT_TRUE(combo->isItemEnabled(2)) << "a changed text refills the box";
    EXPECT_EQ(combo->getItemText(1), "Deux");
    EXPECT_EQ(combo->getItemId(3), 4);
    // A refill clears the selection as well, so it has to be set again from the control's value,
    // still 1, which now means "Deux".
    EXPECT_EQ(combo->getSelectedItemIndex(), 1) << "the selection is set from the value";
    description.SetMenuIndex(1, 3);
    EXPECT_EQ(combo->getSelectedItemIndex(), 3);

    // Passed as an array, so the empty item stands in the list by itself and does not depend on
    // how a text with commas is split.
    ZKStringArray withEmpty;
    withEmpty.push_back(ZKString("A"));
    withEmpty.push_back(ZKString(""));
    withEmpty.push_back(ZKString("C"));
    description.SetMenuItemList(1, withEmpty);
    // If the empty item were dropped, "C" would move from index 2 to 1, and the box and the
    // control would mean different items by the same index.
    ASSERT_EQ(combo->getNumItems(), 3) << "an empty item keeps its place";
    EXPECT_EQ(combo->getItemText(2), "C");
    // However the box stores an empty item, comparing it with the control's empty text must find
    // them equal; otherwise each refresh would refill this list.
    combo->setItemEnabled(1, false);
    description.SetMenuItemList(1, withEmpty);
    EXPECT_FALSE(combo->isItemEnabled(1)) << "and the same list is still the same";
}

// Creating a panel either succeeds as a whole or leaves the description as it was. Each block
// makes it fail at a different point and then looks for bindings left behind.
TEST_F(PanelsTest, RefusedPanelsLeaveNothingBound) {
    // A value the call does not write by itself, so that the 0 found afterwards must come from the
    // call.
    int result = 77;
    EXPECT_EQ(CGUINative::CreatePanel(nullptr, kZKGUIPanelEmbedded, nullptr, &result), -1);
    EXPECT_EQ(result, 0) << "the result is cleared first";
    {
        ZKGUIDesc description;
        description.NewController("-id:1 -type:Button");
        for (unsigned int kind : {0u, 3u}) {
            // Set again on each turn, because the call before has already cleared it to 0.
            result = 77;
            EXPECT_EQ(CGUINative::CreatePanel(description.Mirror(), kind, nullptr, &result), -1);
            EXPECT_EQ(result, 0);
            EXPECT_EQ(description.Mirror()->GetNativePanel(), nullptr) << kind;
            EXPECT_EQ(description.Mirror()->GetControllerByID(1)->GetNativeController(), nullptr);
        }
    }
    {
        // A control without kind, after one that was built.
        ZKGUIDesc description;
        description.NewController("-id:1 -type:Slider");
        description.NewController("-id:2");
        EXPECT_EQ(CGUINative::CreatePanel(description.Mirror(), kZKGUIPanelEmbedded, nullptr,
                                          nullptr),
                  -1);
        EXPECT_EQ(description.Mirror()->GetNativePanel(), nullptr);
        // The slider was built before the second control failed, so its binding has to be taken
        // back: otherwise the control would keep the address of a widget deleted with the refused
        // panel.
        EXPECT_EQ(description.Mirror()->GetControllerByID(1)->GetNativeController(), nullptr);
    }
    {
        // A control bound already, after one that was built.
        ZKGUIDesc description;
        description.NewController("-id:1 -type:Slider");
        description.NewController("-id:2 -type:Button");
        // Only the address of this variable counts: it makes the control look bound to a widget
        // elsewhere.
        char elsewhere = 0;
        ASSERT_EQ(description.Mirror()->GetControllerByID(2)->AttachNativeController(&elsewhere),
                  0);
        EXPECT_EQ(CGUINative::CreatePanel(description.Mirror(), kZKGUIPanelEmbedded, nullptr,
                                          nullptr),
                  -1);
        EXPECT_EQ(description.Mirror()->GetNativePanel(), nullptr);
        EXPECT_EQ(description.Mirror()->GetControllerByID(1)->GetNativeController(), nullptr);
    }
    {
        // A description bound to a panel already.
        ZKGUIDesc description;
        // Again just an address, this time taking the place of a panel the description already
        // has.
        char other = 0;
        ASSERT_EQ(description.Mirror()->AttachNativePanel(&other), 0);
        EXPECT_EQ(CGUINative::CreatePanel(description.Mirror(), kZKGUIPanelEmbedded, nullptr,
                                          nullptr),
                  -1);
        // The refusal must leave the older binding untouched, neither replaced nor cleared.
        EXPECT_EQ(description.Mirror()->GetNativePanel(), &other);
        // Undone by hand, since the refused call made no panel whose deletion could do it, and the
        // address belongs to a local variable.
        description.Mirror()->DetachNativePanel(&other);
    }
}

// A refresh gets the widget as a plain component and must find out its class before using it. Here
// each control is paired with a widget of another kind, and nothing of that widget may change.
TEST_F(PanelsTest, AWidgetOfAnotherClassIsSkipped) {
    ZKGUIDesc description;
    description.NewController("-id:1 -type:PopupMenu -pos:(4;4) -dim:(80;20) -value:1");
    description.NewController("-id:2 -type:Slider -pos:(4;4) -dim:(80;20) -value:30");
    description.NewController("-id:3 -type:StaticText -pos:(4;4) -dim:(80;20)");
    description.SetMenuItemList(1, ZKString("One, Two"));
    description.SetTitle(3, "Label");
    JCLabel label;
    label.setText("kept", juce::dontSendNotification);
    juce::Slider slider;
    slider.setRange(0.0, 100.0, 0.0);
    // Differs from the value 30 of the description's slider and can be seen to stay.
    slider.setValue(5.0);
    JCComboBox combo;

    CGUINative::RefreshController(description.Mirror()->GetControllerByID(1), &label);
    CGUINative::RefreshController(description.Mirror()->GetControllerByID(3), &slider);
    CGUINative::RefreshController(description.Mirror()->GetControllerByID(2), &combo);
    EXPECT_EQ(label.getText(), "kept");
    EXPECT_EQ(slider.getValue(), 5.0);
    EXPECT_EQ(combo.getNumItems(), 0);
    EXPECT_EQ(combo.getSelectedItemIndex(), -1);
    // No expectation follows: the test passes if a refresh without a widget returns.
    CGUINative::RefreshController(description.Mirror()->GetControllerByID(1), nullptr);
}

// Sliders need finite ends with the start below the end, while a plug-in may set whatever it
// likes. The same rows are put to the function alone and then to a slider built from them, so the
// two cannot drift apart.
TEST_F(PanelsTest, SliderRangesAreMadeUsable) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double minimum, maximum, start, end;
    };
    // Ends in the wrong order are swapped, and equal ends get a width of 1: (3, 3) becomes 3 to 4.
    // Ends that are not finite give 0 to 100. So does -1e308 to 1e308, whose width of 2e308 is
    // more than a double holds, and 1e300 twice, where adding 1 changes nothing and the range
    // would stay empty.
    const std::vector<Row> rows = {
        {0.0, 10.0, 0.0, 10.0},       {10.0, -5.0, -5.0, 10.0},     {3.0, 3.0, 3.0, 4.0},
        {nan, 5.0, 0.0, 100.0},       {1.0, inf, 0.0, 100.0},       {-inf, -inf, 0.0, 100.0},
        {-1e308, 1e308, 0.0, 100.0},  {1e300, 1e300, 0.0, 100.0},   {-2.5, -7.5, -7.5, -2.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.minimum) + " " + std::to_string(row.maximum));
        const juce::Range<double> range = CGUINative::UsableSliderRange(row.minimum, row.maximum);
        EXPECT_EQ(range.getStart(), row.start);
        EXPECT_EQ(range.getEnd(), row.end);

        // The same pair as a plug-in sets it on the control before the panel is built.
        ZKGUIDesc description;
        description.NewController("-id:1 -type:Slider -pos:(0;0) -dim:(100;20)");
        // Must come before the panel is built, as a slider reads its range at creation only.
        description.SetRange(1, row.minimum, row.maximum);
        // The value is made unusable too: whatever the control makes of this text, the slider has
        // to end up with a finite value.
        description.Mirror()->GetControllerByID(1)->SetValueAsString("nan");
        std::unique_ptr<CGUINativePanel> panel(Embed(description));
        auto* slider = dynamic_cast<juce::Slider*>(WidgetOf(description, 1));
        EXPECT_EQ(slider->getMinimum(), row.start);
        EXPECT_EQ(slider->getMaximum(), row.end);
        EXPECT_TRUE(std::isfinite(slider->getValue()));
    }
}

// The first argument chooses the operation: 1 shows the window with its message, 2 moves the bar
// and ignores the text, 0 hides the window. 3 stands for a number without an operation, which must
// change nothing.
TEST_F(PanelsTest, TheProgressWindowFollowsItsOperations) {
    CGUINative::WindowProgress(1, 0.0, ZKString("Working"));
    ASSERT_NE(JCWindowProgress::Panel(), nullptr);
    EXPECT_EQ(JCWindowProgress::Panel()->Message().getText(), "Working");
    EXPECT_TRUE(JCWindowProgress::Window()->isVisible());
    CGUINative::WindowProgress(2, 0.4, ZKString("ignored"));
    EXPECT_DOUBLE_EQ(JCWindowProgress::Panel()->Bar().getProgressValue(), 0.4);
    EXPECT_EQ(JCWindowProgress::Panel()->Message().getText(), "Working");
    // Carries a new fraction and a new text, so that acting on either would show: the bar stays at
    // 0.4 and the message at "Working".
    CGUINative::WindowProgress(3, 0.9, ZKString("Other"));
    EXPECT_DOUBLE_EQ(JCWindowProgress::Panel()->Bar().getProgressValue(), 0.4);
    EXPECT_EQ(JCWindowProgress::Panel()->Message().getText(), "Working");
    EXPECT_TRUE(JCWindowProgress::Window()->isVisible());
    CGUINative::WindowProgress(0, 0.0, ZKString());
    // Hidden but not deleted: the window still exists and can be asked, which is why the test has
    // to delete it itself.
    EXPECT_FALSE(JCWindowProgress::Window()->isVisible());
    // Deleted as the utility windows' manager deletes it at shut-down: none outlives JUCE.
    delete JCWindowProgress::Window();
}

TEST_F(PanelsTest, FileDialogsAskWithTheTitleAndTheTypes) {
    const juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                  .getChildFile("gui_native_dialogs");
    // Only the path matters; the test does not create the file.
    const juce::File chosen = folder.getChildFile("picture.png");
    ScriptedResponder responder;
    // One answer for each dialog below, in the order they are asked: a file to save to, a
    // cancelled save, and a file to open.
    responder.AnswerSaveFile(chosen).Cancel(QuestionKind::kSaveFile).AnswerOpenFiles({chosen});

    ZKFilePath path;
    // These calls return nonzero for a choice and 0 for a cancelled dialog, unlike CreatePanel,
    // where 0 is the success.
    EXPECT_NE(CGUINative::DialogSaveFile(path, ZKString("png,jpg"), ZKString("Save Picture")), 0);
    EXPECT_EQ(responder.Last().kind, QuestionKind::kSaveFile);
    EXPECT_EQ(responder.Last().title, "Save Picture");
    // The types come as one text and reach the dialog as a list, split at the comma.
    EXPECT_EQ(responder.Last().extensions, juce::StringArray({"png", "jpg"}));
    EXPECT_EQ(path.String(), ZKString(chosen.getFullPathName().toRawUTF8()));

    // Copied before the next dialog, to show that cancelling leaves the caller's path as it was.
    const ZKFilePath kept = path;
    EXPECT_EQ(CGUINative::DialogSaveFile(path, ZKString("png"), ZKString("Again")), 0);
    EXPECT_EQ(path.String(), kept.String()) << "a cancelled choice leaves the path";

    ZKFilePath opened;
    EXPECT_NE(CGUINative::DialogOpenFile(opened, ZKString("png"), ZKString("Select Image...")), 0);
    // The dialog is asked as a choice of several files, so the answer is a list; its single entry
    // becomes the path.
    EXPECT_EQ(responder.Last().kind, QuestionKind::kOpenFiles);
    EXPECT_EQ(responder.Last().title, "Select Image...");
    EXPECT_EQ(opened.String(), ZKString(chosen.getFullPathName().toRawUTF8()));
}

// --- Widget to description -------------------------------------------------------------------

TEST_F(PanelsTest, ASliderDragSendsProgressThenOneFinalEvent) {
    // The described width of 104 leaves the widget 100 wide after the slider's rule, so the
    // positions used below lie well within it.
    ZKGUIDesc description;
    description.NewController("-id:5 -type:Slider -pos:(0;0) -dim:(104;20) -range:(0;100)");
    std::unique_ptr<CGUINativePanel> panel(Embed(description));
    Listener listener;
    panel->SetListener(&listener);
    juce::Component* slider = WidgetOf(description, 5);
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const int y = slider->getHeight() / 2;
    // A whole drag: press, three moves and release. The last move repeats the position before it,
    // to show that a move without a change sends no event.
    DeliverMouse(*slider, kJCMouseDown, {20, y}, left);
    DeliverMouse(*slider, kJCMouseDrag, {40, y}, left);
    DeliverMouse(*slider, kJCMouseDrag, {60, y}, left);
    DeliverMouse(*slider, kJCMouseDrag, {60, y}, left);
    DeliverMouse(*slider, kJCMouseUp, {60, y}, left);

    const auto& calls = fObject->calls;
    // At least two events in progress and the final one; the check also makes the index size - 2
    // used below valid.
    ASSERT_GE(calls.size(), 3u);
    // Runs over all calls but the last. Writing i + 1 < size keeps the unsigned subtraction out of
    // the condition.
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].inProgress, 1u) << i;
        if (i > 0) {
            EXPECT_NE(calls[i].value, calls[i - 1].value) << "only changes in progress";
        }
    }
    // The release sends one event more with the flag at 0, by which the object knows the drag is
    // over, though the value is the one it already has.
    EXPECT_EQ(calls.back().inProgress, 0u);
    EXPECT_EQ(calls.back().value, calls[calls.size() - 2].value)
        << "the final event comes even without a change";
    EXPECT_EQ(calls.back().controlID, 5u);
    EXPECT_EQ(calls.back().client, kClient);
    EXPECT_EQ(calls.back().objectCount, 1u);
    // The listener hears the same events as the object, one for one.
    ASSERT_EQ(listener.heard.size(), calls.size());
    EXPECT_EQ(listener.heard.back().inProgress, 0u);
    EXPECT_DOUBLE_EQ(description.GetValueAsFloat64(5),
                     dynamic_cast<juce::Slider*>(slider)->getValue());
}

TEST_F(PanelsTest, TextReachesTheObjectOnReturnUnlessEveryChangeIsAskedFor) {
    ZKGUIDesc description;
    description.NewController("-id:1 -type:EditText -pos:(0;0) -dim:(100;20)");
    description.NewController("-id:2 -type:EditText -pos:(0;30) -dim:(100;20)");
    // Set before the panel is built; it is the only difference between the two fields beside their
    // places.
    description.SetFlag(2, kZKGUICtrlLiveEdit, true);
    std::unique_ptr<CGUINativePanel> panel(Embed(description));
    auto* plain = dynamic_cast<JCTextEditor*>(WidgetOf(description, 1));
    auto* live = dynamic_cast<JCTextEditor*>(WidgetOf(description, 2));

    plain->insertTextAtCaret("ab");
    PumpMessages(50);
    EXPECT_TRUE(fObject->calls.empty()) << "typing sends nothing";
    // The text is on the screen only: the description still holds the old value until it is given.
    EXPECT_EQ(description.GetValueAsString(1), "");
    plain->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    PumpMessages(50);
    ASSERT_EQ(fObject->calls.size(), 1u);
    EXPECT_EQ(fObject->calls[0].value, "ab");
    EXPECT_EQ(fObject->calls[0].inProgress, 0u);
    // The field's text now equals the control's value, so there is nothing to send.
    plain->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    PumpMessages(50);
    EXPECT_EQ(fObject->calls.size(), 1u) << "Return without a change sends nothing";
    // Leaving the field gives what it holds, as Return does.
    plain->insertTextAtCaret("c");
    // Called directly, so the field needs no window and no real keyboard focus to be left.
    plain->focusLost(juce::Component::focusChangedDirectly);
    PumpMessages(50);
    ASSERT_EQ(fObject->calls.size(), 2u);
    EXPECT_EQ(fObject->calls[1].value, "abc");

    fObject->calls.clear();
    // Messages are handled after each insertion, so each event finds the text as it was then, "x"
    // and then "xy"; handled together, both could find the full text.
    live->insertTextAtCaret("x");
    PumpMessages(50);
    live->insertTextAtCaret("y");
    PumpMessages(50);
    ASSERT_EQ(fObject->calls.size(), 2u);
    EXPECT_EQ(fObject->calls[0].value, "x");
    EXPECT_EQ(fObject->calls[1].value, "xy");
}

// The listener hears each of the user's gestures end once, after its last event: a value given
// (Return, or the field left), a box clicked; the keys of a field that sends each change are one
// gesture until Return, leaving the field or another control's change ends it.
TEST_F(PanelsTest, EachGestureEndsOnceAfterItsLastEvent) {
    struct Widgets {
        JCTextEditor* number;
        JCTextEditor* name;
        juce::Button* box;
    };
    // Each character goes in alone and is handled before the next, as typed keys are, so a field
    // that sends each change sends one event per character. A failed assertion in here leaves this
    // function only, not the test.
    const auto typeInto = [](JCTextEditor* field, const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            field->insertTextAtCaret(juce::String::charToString(static_cast<juce::juce_wchar>(*c)));
            ASSERT_TRUE(HandlePostedMessages());
        }
    };
    // The messages are handled before returning, so the end of the gesture is in the story before
    // the next step starts.
    const auto press = [](JCTextEditor* field, const juce::KeyPress& key) {
        field->keyPressed(key);
        ASSERT_TRUE(HandlePostedMessages());
    };
    const auto leave = [](JCTextEditor* field) {
        field->focusLost(juce::Component::focusChangedDirectly);
        ASSERT_TRUE(HandlePostedMessages());
    };
    const juce::KeyPress returnKey(juce::KeyPress::returnKey);
    struct Case {
        const char* what;
        std::function<void(const Widgets&)> act;
        const char* story;
    };
    // Traced for the name: "a" and "b" are sent as they come, "2 2 ", and Return adds just the
    // end, "| ", since the value has already been given. The number sends nothing while it is
    // typed, so its event and its end come together: "1 | ".
    const Case cases[] = {
        {"a number and Return",
         [&](const Widgets& w) {
             typeInto(w.number, "1.5");
             press(w.number, returnKey);
         },
         "1 | "},
        {"a number and the field left",
         [&](const Widgets& w) {
             typeInto(w.number, "2");
             leave(w.number);
         },
         "1 | "},
        {"two numbers, each with Return",
         [&](const Widgets& w) {
             typeInto(w.number, "3");
             press(w.number, returnKey);
             typeInto(w.number, "4");
             press(w.number, returnKey);
         },
         "1 | 1 | "},
        {"a name key by key and Return",
         [&](const Widgets& w) {
             typeInto(w.name, "ab");
             press(w.name, returnKey);
         },
         "2 2 | "},
        {"a name key by key and the field left",
         [&](const Widgets& w) {
             typeInto(w.name, "ab");
             leave(w.name);
         },
         "2 2 | "},
        {"a name key by key, then the box",
         [&](const Widgets& w) {
             typeInto(w.name, "ab");
             // The name's gesture is still open here. It must be ended before the box's own event,
             // which the story shows as "2 2 | 3 | ".
             w.box->triggerClick();
             ASSERT_TRUE(HandlePostedMessages());
         },
         "2 2 | 3 | "},
        {"a name, Return, and the name again",
         [&](const Widgets& w) {
             typeInto(w.name, "a");
             press(w.name, returnKey);
             // Return has ended the first gesture, so this key starts a new one, ended by leaving
             // the field: "2 | 2 | ".
             typeInto(w.name, "b");
             leave(w.name);
         },
         "2 | 2 | "},
    };
    // Description, panel and listener are new for each case, so no gesture left open by one can be
    // counted in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZKGUIDesc description;
        description.NewController("-id:1 -type:EditNum -pos:(0;0) -dim:(100;20) -prec:2");
        description.NewController("-id:2 -type:EditText -pos:(0;30) -dim:(100;20)");
        description.SetFlag(2, kZKGUICtrlLiveEdit, true);
        description.NewController("-id:3 -type:CheckBox -pos:(0;60) -dim:(100;20)");
        std::unique_ptr<CGUINativePanel> panel(Embed(description));
        Listener listener;
        panel->SetListener(&listener);
        const Widgets widgets{dynamic_cast<JCTextEditor*>(WidgetOf(description, 1)),
                              dynamic_cast<JCTextEditor*>(WidgetOf(description, 2)),
                              dynamic_cast<juce::Button*>(WidgetOf(description, 3))};
        // Checked before the cases run, as they use the widgets without looking.
        ASSERT_TRUE(widgets.number != nullptr && widgets.name != nullptr && widgets.box != nullptr);
        c.act(widgets);
        // Comparing the whole text checks the order, the number of events and of ends, and that no
        // event was marked as in progress.
        EXPECT_EQ(listener.story, c.story);
    }
}

// Escape in a single-line field puts its control's value back: a later Return or leaving the
// field sends nothing. Once a value is given or put back, the field's own undo has nothing to
// take back: Ctrl+Z goes on to the window, and the field keeps showing the value.
TEST_F(PanelsTest, EscapePutsTheValueBackAndAGivenValueIsNoFieldUndoAway) {
    ZKGUIDesc description;
    description.NewController("-id:1 -type:EditNum -pos:(0;0) -dim:(100;20) -prec:2");
    description.SetValueAsFloat64(1, 0.25);
    std::unique_ptr<CGUINativePanel> panel(Embed(description));
    auto* field = dynamic_cast<JCTextEditor*>(WidgetOf(description, 1));
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->getText(), "0.25");
    // On the platforms where Ctrl is JUCE's command modifier this is Ctrl+Z. The field returns
    // whether it used a key, and one it did not use goes on to its parents.
    const juce::KeyPress undo('z', juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress redo(
        'z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);

    // Everything is selected so that the insertion replaces the value; without it "0.9" would be
    // added to the text.
    field->selectAll();
    field->insertTextAtCaret("0.9");
    field->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(HandlePostedMessages());
    EXPECT_EQ(field->getText(), "0.25") << "Escape shows the value again";
    EXPECT_FALSE(field->keyPressed(undo)) << "nothing typed is left to take back";
    EXPECT_EQ(field->getText(), "0.25");
    // Both ways of giving a value are tried after Escape. The field's text equals the control's
    // value again, so neither may send an event.
    field->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    field->focusLost(juce::Component::focusChangedDirectly);
    ASSERT_TRUE(HandlePostedMessages());
    EXPECT_TRUE(fObject->calls.empty()) << "the abandoned text is never given";
    EXPECT_EQ(description.GetValueAsString(1), "0.25");

    field->selectAll();
    field->insertTextAtCaret("4000");
    field->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // From here the value is given: the control holds 4000, and the field must have dropped its
    // own undo steps. Otherwise Ctrl+Z would show the older text while the control and the object
    // keep 4000.
    ASSERT_TRUE(HandlePostedMessages());
    ASSERT_EQ(fObject->calls.size(), 1u);
    EXPECT_EQ(description.GetValueAsString(1), "4000");
    EXPECT_FALSE(field->keyPressed(undo)) << "Ctrl+Z after Return is the window's";
    EXPECT_FALSE(field->keyPressed(redo));
    EXPECT_EQ(field->getText(), "4000");
    // Handles what the refused keys may have posted, so that a late event would be counted too.
    ASSERT_TRUE(HandlePostedMessages());
    EXPECT_EQ(fObject->calls.size(), 1u);

    // While a value is being typed, Ctrl+Z takes the typing back in the field.
    field->insertTextAtCaret("1");
    // The typed "1" is not given yet, so the field still has this one step and uses the key
    // itself; "4000" is the text from which the typing started.
    EXPECT_TRUE(field->keyPressed(undo));
    EXPECT_EQ(field->getText(), "4000");
}

// The panel in a window of its own on the display, as an inspector shows it: clicks and keys go
// through the window's peer, as the display hands them over.
class PanelWindow {
public:
    // The window shows the panel without owning it: the test's pointer deletes the panel, so the
    // window must be declared after it and go first. The size of 260 by 160 holds both fields of
    // the test below, whose lowest edge is at 130.
    explicit PanelWindow(CGUINativePanel& panel) {
        fWindow.setUsingNativeTitleBar(true);
        panel.setSize(260, 160);
        panel.setVisible(true);
        fWindow.setContentNonOwned(&panel, true);
        fWindow.setTopLeftPosition(100, 100);
        fWindow.setVisible(true);
    }
    // Lets go of the panel while both still exist, as it belongs to the test.
    ~PanelWindow() { fWindow.clearContentComponent(); }

    void Click(juce::Component& widget) {
        juce::ComponentPeer* peer = fWindow.getPeer();
        ASSERT_NE(peer, nullptr);
        // The peer expects positions relative to its window, so the widget's centre is taken to
        // the screen's coordinates and from there to the window's.
        const juce::Point<float> at = peer->globalToLocal(
            widget.localPointToGlobal(widget.getLocalBounds().getCentre()).toFloat());
        // The press carries the left button and the release carries none, which is how the peer
        // tells them apart.
        SendThroughPeer(*peer, at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
        SendThroughPeer(*peer, at, {});
    }
    // The field clicked and holding the keyboard. Without a window manager the display reports
    // the window's activation after the click, and JUCE then hands the keyboard to the window
    // itself; the peer hears of a deactivation and a reactivation once the field holds the
    // keyboard, which leave it there whenever the report comes.
    bool Focus(juce::TextEditor& field) {
        // The window holds the display's focus first, so that no late report of its activation
        // comes after the click.
        if (!WaitUntil("the panel's window to hold the focus", [this] {
                // Asked for anew at each look, since a single request may come before the display
                // is ready to grant it.
                if (!fWindow.hasKeyboardFocus(true)) fWindow.grabKeyboardFocus();
                return fWindow.getPeer() != nullptr && fWindow.getPeer()->isFocused();
            })) {
            return false;
        }
        Click(field);
        if (!WaitUntil("the field to take the keyboard",
                       [&field] { return field.hasKeyboardFocus(false); })) {
            return false;
        }
        // On losing the focus the peer remembers which component had the keyboard, and on gaining
        // it hands the keyboard back to that one. The field must therefore hold it before the
        // loss, and the loss must come before the gain.
        fWindow.getPeer()->handleFocusLoss();
        fWindow.getPeer()->handleFocusGain();
        return field.hasKeyboardFocus(false);
    }
    void Key(const juce::KeyPress& key) {
        juce::ComponentPeer* peer = fWindow.getPeer();
        ASSERT_NE(peer, nullptr);
        // Code that asks for the current modifiers, and not for the key's own, must see them held
        // during the call. They are cleared afterwards so that the next key or click does not seem
        // to have Ctrl down.
        juce::ModifierKeys::currentModifiers = key.getModifiers();
        peer->handleKeyPress(key);
        juce::ModifierKeys::currentModifiers = {};
    }
    void Type(const std::string& text) {
        // One key per byte, without modifiers: enough for the plain ASCII texts used here.
        for (const char c : text) Key(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
    }

private:
    juce::DocumentWindow fWindow{"panel", juce::Colours::lightgrey, 0, true};
};

// "Serial": the keys go to the field that holds the display's focus, which another program's
// window on the shared test display could take.
class PanelsTestSerial : public PanelsTest {};

// A multi-line field, whose Return starts a line, sends its text when the user leaves it and on
// Ctrl+Return, once each time the text changed; a single-line field sends nothing while it is
// typed into, and its text when it is left.
TEST_F(PanelsTestSerial, AMultiLineTextIsSentWhenItsFieldIsLeftAndOnCtrlReturn) {
    ZKGUIDesc description;
    description.NewController("-id:1 -type:EditText -pos:(10;10) -dim:(200;80)");
    // Must be set before the panel is built, so the field is made with several lines; in the other
    // field Return gives the value.
    description.SetFlag(1, kZKGUICtrlMultiLine, true);
    description.NewController("-id:2 -type:EditText -pos:(10;110) -dim:(200;20)");
    std::unique_ptr<CGUINativePanel> panel(Embed(description));
    Listener listener;
    panel->SetListener(&listener);
    // The object names the action during its callback, and the listener, told afterwards, must
    // hear that name.
    fObject->onEvent = [](ZKGUIDesc&, ZKGUIEvent& event) { event.actionName = "Change Text"; };
    auto* lines = dynamic_cast<JCTextEditor*>(WidgetOf(description, 1));
    auto* single = dynamic_cast<JCTextEditor*>(WidgetOf(description, 2));
    ASSERT_TRUE(lines != nullptr && single != nullptr);
    PanelWindow window(*panel);

    ASSERT_TRUE(window.Focus(*lines));
    window.Type("do re mi");
    window.Key(juce::KeyPress(juce::KeyPress::returnKey));
    window.Type("fa");
    // Handled before the check, so that an event posted by the typing would have arrived by now.
    ASSERT_TRUE(HandlePostedMessages());
    EXPECT_EQ(lines->getText(), "do re mi\nfa") << "Return starts a line";
    EXPECT_TRUE(fObject->calls.empty()) << "typing and Return send nothing";

    // The click moves the keyboard to the other field, and losing it is what makes the first one
    // send.
    window.Click(*single);
    ASSERT_TRUE(WaitUntil("the object to hear the text", [&] { return !fObject->calls.empty(); }))
        << "leaving the field sends its text";
    // The wait above ends at the first call; handling the rest shows that no second one follows.
    ASSERT_TRUE(HandlePostedMessages());
    ASSERT_EQ(fObject->calls.size(), 1u);
    EXPECT_EQ(fObject->calls[0].controlID, 1u);
    EXPECT_EQ(fObject->calls[0].value, "do re mi\nfa");
    EXPECT_EQ(fObject->calls[0].inProgress, 0u);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].actionName, "Change Text");
    EXPECT_EQ(listener.heard[0].inProgress, 0u);

    // Ctrl+Return sends at once and adds no line; leaving the unchanged field again sends nothing.
    window.Click(*lines);
    ASSERT_TRUE(WaitUntil("the lines to take the keyboard",
                          [&] { return lines->hasKeyboardFocus(false); }));
    // The click may have put the caret anywhere in the text, so it is moved to the end before
    // typing goes on.
    window.Key(juce::KeyPress(juce::KeyPress::endKey, juce::ModifierKeys::commandModifier, 0));
    window.Type(" sol");
    window.Key(juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0));
    // No messages are handled in between: Ctrl+Return has sent the text by the time the key
    // returns.
    ASSERT_EQ(fObject->calls.size(), 2u);
    EXPECT_EQ(fObject->calls[1].value, "do re mi\nfa sol");
    EXPECT_EQ(lines->getText(), "do re mi\nfa sol");
    window.Click(*single);
    ASSERT_TRUE(WaitUntil("the line to take the keyboard",
                          [&] { return single->hasKeyboardFocus(false); }));
    // The field has lost the keyboard but its text was given already, so nothing may come of
    // leaving it.
    ASSERT_TRUE(HandlePostedMessages());
    EXPECT_EQ(fObject->calls.size(), 2u) << "an unchanged text is not sent again";

    // The single-line field sends nothing while it is typed into, and gives its text when it
    // is left.
    ASSERT_TRUE(single->hasKeyboardFocus(false));
    window.Type("x");
    ASSERT_EQ(single->getText(), "x") << "the key reached the line";
    ASSERT_TRUE(HandlePostedMessages());
    EXPECT_EQ(fObject->calls.size(), 2u);
    // Leaves the single-line field by a click, the same way as the multi-line one before.
    window.Click(*lines);
    ASSERT_TRUE(WaitUntil("the lines to take the keyboard",
                          [&] { return lines->hasKeyboardFocus(false); }));
    ASSERT_TRUE(HandlePostedMessages());
    ASSERT_EQ(fObject->calls.size(), 3u);
    EXPECT_EQ(fObject->calls[2].value, "x");
    EXPECT_EQ(description.GetValueAsString(2), "x");

    // Whoever gives the panel other objects first has it send what a field still holds.
    window.Type("!");
    // The field keeps the keyboard, so nothing else would send the "!" yet. The call sends it at
    // once, while the old objects are still the ones edited; after a change of objects the text
    // would go to the wrong ones.
    panel->CommitTypedTexts();
    ASSERT_EQ(fObject->calls.size(), 4u);
    EXPECT_EQ(fObject->calls[3].value, "do re mi\nfa sol!");
    // Once given, the text is no longer pending, so calling it again does no harm.
    panel->CommitTypedTexts();
    EXPECT_EQ(fObject->calls.size(), 4u);
}

// An event goes from the widget to the description and the object, and what they write must not
// return to the widget that sent it, while the other widgets are still updated.
TEST_F(PanelsTest, AWrittenBackValueDoesNotBounceAndTheListenerHearsTheActionName) {
    ZKGUIDesc description;
    description.NewController("-id:1 -type:Slider -pos:(0;0) -dim:(100;20) -range:(0;100) -prec:0");
    description.NewController("-id:2 -type:EditText -pos:(0;30) -dim:(100;20)");
    std::unique_ptr<CGUINativePanel> panel(Embed(description));
    Listener listener;
    panel->SetListener(&listener);
    fObject->onEvent = [](ZKGUIDesc& d, ZKGUIEvent& event) {
        event.actionName = "Resize Test";
        // Written while the slider's event is under way, to a control that did not send it.
        d.SetValueAsString(2, "echo");
    };
    auto* slider = dynamic_cast<juce::Slider*>(WidgetOf(description, 1));
    slider->setValue(37.4, juce::sendNotificationSync);
    // The control has a precision of 0 and keeps 37. Writing that back would pull the slider away
    // from the user's 37.4 during a drag.
    EXPECT_EQ(description.GetValueAsString(1), "37");
    EXPECT_DOUBLE_EQ(slider->getValue(), 37.4) << "the rounded value does not come back";
    EXPECT_EQ(dynamic_cast<JCTextEditor*>(WidgetOf(description, 2))->getText(), "echo")
        << "what the object changes itself reaches its widgets";
    // A single event: the text written into the field shows there but is not sent as if a user had
    // typed it.
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].actionName, "Resize Test");
    EXPECT_EQ(listener.heard[0].inProgress, 1u);
}

// Makes events without a panel: the mirror's edited objects are enough to give them their client.
TEST_F(PanelsTest, EventsCarryTheirFieldsAndTheModifiersHeld) {
    ZKGUIDesc description;
    description.Mirror()->SetCurrentEditedObjects(fObject.get(), kClient);
    // The modifiers held are global to JUCE, so they are kept here and put back at the end for the
    // tests that follow.
    const juce::ModifierKeys saved = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers =
        juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier |
                           juce::ModifierKeys::leftButtonModifier);
    ZKGUIEvent event = ZKGUIEventMake(description.Mirror(), kZKGUISignalChange, 9, true);
    EXPECT_EQ(event.signal, kZKGUISignalChange);
    EXPECT_EQ(event.controlID, 9u);
    EXPECT_EQ(event.inProgress, 1u);
    // The left button is among JUCE's modifiers too, but it has no bit here: only the keys are
    // carried over.
    EXPECT_EQ(event.modifiers, kJCKernelModShift | kJCKernelModOption);
    // A new event counts no objects. One delivered to an object carries its count, 1 in the test
    // of the slider's drag.
    EXPECT_EQ(event.objectIndex, 0u);
    EXPECT_EQ(event.objectCount, 0u);
    EXPECT_EQ(event.client, kClient);
    EXPECT_EQ(event.reserved, 0u);
    EXPECT_TRUE(event.actionName.IsEmpty());

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier);
    event = ZKGUIEventMake(nullptr, kZKGUISignalOpen, 0, false);
    EXPECT_EQ(event.modifiers, kJCKernelModCommand) << "Ctrl is the command key";
    // Without a mirror there are no edited objects to take a client from, so the event gets the
    // null one.
    EXPECT_EQ(event.client, kZKNullNSClientID);
    EXPECT_EQ(event.inProgress, 0u);
    juce::ModifierKeys::currentModifiers = saved;
}

// Checks the two translations by table: keys to the kernel's modifier bits, and JUCE's kinds of
// mouse event, together with the button held, to the kernel's mouse states.
TEST(JC2ZKModifiers, KeysBecomeKernelBitsAndMouseKindsStates) {
    using K = juce::ModifierKeys;
    struct Row {
        int flags;
        uint32_t bits;
    };
    // Ctrl and the command key give the same bit, and buttons give none, even two at once.
    for (const Row& row : std::vector<Row>{
             {0, 0},
             {K::shiftModifier, kJCKernelModShift},
             {K::altModifier, kJCKernelModOption},
             {K::ctrlModifier, kJCKernelModCommand},
             {K::commandModifier, kJCKernelModCommand},
             {K::shiftModifier | K::altModifier | K::ctrlModifier,
              kJCKernelModShift | kJCKernelModOption | kJCKernelModCommand},
             {K::leftButtonModifier | K::rightButtonModifier, 0},
         }) {
        // The flags and a key press carrying them must give the same bits.
        EXPECT_EQ(JC2ZKModifiers(row.flags), row.bits) << row.flags;
        EXPECT_EQ(JC2ZKModifiers(juce::KeyPress('a', K(row.flags), 'a')), row.bits);
    }

    juce::Component target;
    target.setSize(10, 10);
    struct MouseRow {
        // The kind of event alone is not enough: the same kind gives another state with another
        // button.
        JCMouseState kind;
        int buttons;
        uint32_t state;
    };
    // Presses, drags, releases and double clicks count for the left button. A press with the right
    // one, a double click with the middle one and a release without a button give none. A move
    // needs no button, and entering gives none even with the left one held.
    for (const MouseRow& row : std::vector<MouseRow>{
             {kJCMouseEnter, K::leftButtonModifier, kJCKernelMouseNone},
             {kJCMouseMove, 0, kJCKernelMouseMoved},
             {kJCMouseExit, 0, kJCKernelMouseNone},
             {kJCMouseDown, K::leftButtonModifier, kJCKernelMousePressed},
             {kJCMouseDown, K::rightButtonModifier, kJCKernelMouseNone},
             {kJCMouseDrag, K::leftButtonModifier, kJCKernelMouseDragged},
             {kJCMouseUp, K::leftButtonModifier, kJCKernelMouseReleased},
             {kJCMouseUp, 0, kJCKernelMouseNone},
             {kJCMouseDoubleClick, K::leftButtonModifier, kJCKernelMouseDoubleClick},
             {kJCMouseDoubleClick, K::middleButtonModifier, kJCKernelMouseNone},
         }) {
        // Shift is added to each row, so the state must come out right with a key held, and the
        // modifiers must show Shift alone whatever the button.
        const juce::MouseEvent juceEvent =
            MakeMouseEvent(target, {2, 2}, K(row.buttons | K::shiftModifier));
        const JCMouseEvent event(juceEvent, row.kind);
        EXPECT_EQ(JC2ZKMouseState(event), row.state) << row.kind << " " << row.buttons;
        EXPECT_EQ(JC2ZKModifiers(event), kJCKernelModShift);
    }
}

// --- Modal dialogs ---------------------------------------------------------------------------

TEST_F(PanelsTest, AModalDialogRunsThroughTheResponderAndEndsItsPanel) {
    // A dialog has its title and size in its description, quoted because the title contains a
    // space.
    ZKGUIDesc description("-title:\"Scripted Dialog\" -dim:(320;140)");
    description.NewController("-id:1 -type:Button -pos:(10;10) -dim:(100;20)");
    ScriptedResponder responder;
    juce::Component* seen = nullptr;
    // Runs in place of a real modal loop, so the dialog can be looked at while it is open: the
    // panel is the content, has the described size and is bound to the description. The number
    // returned becomes the dialog's result.
    responder.AnswerDialog([&](juce::Component& content) {
        seen = &content;
        EXPECT_NE(dynamic_cast<CGUINativePanel*>(&content), nullptr);
        EXPECT_EQ(content.getWidth(), 320);
        EXPECT_EQ(content.getHeight(), 140);
        EXPECT_EQ(description.Mirror()->GetNativePanel(), static_cast<void*>(&content));
        return 5;
    });
    // A value that no answer here gives, so the 5 must have been written by the call.
    int result = -9;
    // The return value says that the dialog was run; how it ended is in the result, and the two
    // must not be mixed up.
    EXPECT_EQ(description.OpenModalDialog(kCallback, fObject.get(), &result), 0);
    EXPECT_EQ(result, 5);
    // Shows that the answer ran. The pointer is compared only, as its panel is deleted by now.
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(responder.Last().title, "Scripted Dialog");
    ASSERT_EQ(fObject->calls.size(), 1u) << "the object filled its controls first";
    EXPECT_EQ(fObject->calls[0].signal, kZKGUISignalOpen);
    EXPECT_EQ(fObject->calls[0].client, kZKNullNSClientID);
    EXPECT_EQ(description.Mirror()->GetNativePanel(), nullptr) << "the panel is gone";
    // Both the edited objects and the widgets' bindings are cleared, so the description can be
    // opened again or embedded afterwards.
    EXPECT_TRUE(description.Mirror()->GetCurrentEditedObjects().empty());
    EXPECT_EQ(description.Mirror()->GetControllerByID(1)->GetNativeController(), nullptr);
}

TEST_F(PanelsTest, AnEmptyDialogOpensAtItsSizeAndEscapeClosesIt) {
    ZKGUIDesc description("-title:\"Empty Dialog\" -dim:(300;120)");
    bool checked = false;
    // Posted before the dialog opens, because opening it blocks; the key and the checks are
    // delivered by the dialog's own loop.
    PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000, [&](juce::Component& modal) {
        auto* window = dynamic_cast<juce::DialogWindow*>(&modal);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->getName(), "Empty Dialog");
        juce::Component* content = window->getContentComponent();
        ASSERT_NE(content, nullptr);
        // With no controls, the size can only come from the description's "-dim".
        EXPECT_EQ(content->getWidth(), 300);
        EXPECT_EQ(content->getHeight(), 120);
        EXPECT_EQ(content->getNumChildComponents(), 0);
        SaveScreenshot(Snapshot(*window), "gui_native_empty_dialog");
        checked = true;
    });
    int result = -9;
    EXPECT_EQ(description.OpenModalDialog(kCallback, fObject.get(), &result), 0);
    // The checks above stand in a function that might not run at all; without this line the test
    // could pass without them.
    EXPECT_TRUE(checked);
    EXPECT_EQ(result, 0) << "JUCE's close result";
    EXPECT_EQ(description.Mirror()->GetNativePanel(), nullptr);
}

TEST_F(PanelsTest, AButtonCallbackEndsTheDialogWithItsCode) {
    ZKGUIDesc description("-title:\"Closing Dialog\" -dim:(240;80)");
    description.NewController("-id:3 -type:Button -pos:(70;30) -dim:(100;20)");
    description.SetTitle(3, "Close");
    // The object also hears the event sent on opening, so the signal and the ID are both checked:
    // closing on any event would end the dialog before it was shown.
    fObject->onEvent = [](ZKGUIDesc& d, ZKGUIEvent& event) {
        if (event.signal == kZKGUISignalChange && event.controlID == 3) {
            // Called from within the button's own event; the 0 says the dialog was found and told
            // to end with the code 7.
            EXPECT_EQ(d.CloseDialog(7), 0);
        }
    };
    bool clicked = false;
    OnModal::Post([&](juce::Component& modal) {
        SaveScreenshot(Snapshot(modal), "gui_native_closing_dialog");
        juce::Button* button = FindButton(modal, "Close");
        ASSERT_NE(button, nullptr);
        // A click as the mouse gives it, delivered by the dialog's own loop.
        button->triggerClick();
        // Set after the click is posted, so it stays false if the button was not found, as the
        // fatal assertion leaves this function early.
        clicked = true;
    });
    int result = -9;
    EXPECT_EQ(description.OpenModalDialog(kCallback, fObject.get(), &result), 0);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(result, 7);
    // The dialog ended with its first code; a second close finds nothing to act on and says so
    // with -1.
    EXPECT_EQ(description.CloseDialog(8), -1) << "no dialog is left to close";
}

// Closing applies to dialogs only. An embedded panel belongs to the window around it and is
// refused with -1, however it is named in the call.
TEST_F(PanelsTest, AnEmbeddedPanelIsNoDialogToClose) {
    ZKGUIDesc description;
    description.NewController("-id:1 -type:Button");
    std::unique_ptr<CGUINativePanel> panel(Embed(description));
    EXPECT_EQ(description.CloseDialog(7), -1);
    // The same refusal when the call is given no panel at all.
    EXPECT_EQ(CGUINative::ClosePanel(description.Mirror(), nullptr, 7), -1);
    juce::Component holder;
    // A parent component does not make the panel a dialog: its place inside the holder must not be
    // taken for a dialog window.
    holder.addChildComponent(panel.get());
    EXPECT_EQ(CGUINative::ClosePanel(description.Mirror(), panel.get(), 7), -1);
    // Taken out while both exist; the holder goes first and does not own the panel.
    holder.removeChildComponent(panel.get());
}

}  // namespace
