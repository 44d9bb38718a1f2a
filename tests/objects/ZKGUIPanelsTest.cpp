// Panels as the widget layer and the inspector use them: native panels over a recording widget
// layer, events dispatched to the edited objects, modal dialogs, the registry of panels, the
// binding of inspector panels to classes, and the file dialogs and progress window.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/host/ZKClassKernel.h"
#include "objects/plugin/ZKGUICtrl.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKGUIDialogs.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "tests/kernel/LogCapture.h"
#include "tests/objects/ObjectsTestEnvironment.h"
#include "tests/objects/TestClasses.h"
#include "tests/objects/WidgetRecorder.h"

namespace {

// The tests know the bundle's class only by this id, so its objects are made and handled as plain
// ZKObject, and their state is read back through dictionaries.
constexpr ZKClassID kBundleClassID = ZKClassIDMake("tstVect");
// This has to match the id of the slider in the bundle's own inspector panel, because the test
// looks the control up by it and stops when the lookup gives null.
constexpr unsigned int kBundleSliderID = 21;
// The view client the panels edit objects for.
constexpr ZKNSClientID kClient = ZKNSClientIDMake(2);

// The inspector panel the class was given at its set-up, or null.
ZKGUIDescMirror* InspectorOf(ZKClassID id) {
    const ZKClass* cls = ZKClass::GetClassOfID(id);
    // The panels are found by a linear walk over the shared registry, which also holds panels that
    // belong to no class. The first panel bound to the class wins.
    for (unsigned int i = 0; i < ZKGUITools::sShared.GetDescCount(); ++i) {
        ZKGUIDescMirror* description = ZKGUITools::sShared.GetDescByIndex(i);
        // A panel without a class reports a null class. Without the test of cls, an unknown class
        // id would match the first such panel.
        if (cls != nullptr && description->GetInspectorAssocClass() == cls) return description;
    }
    return nullptr;
}

// The class's inspector method, as the inspector hands it to a native panel.
ZKGUICallback InspectorMethod(ZKClassID id) {
    // The slot table holds the method under a general type, so it is reinterpreted bit for bit as
    // a callback. The class must be registered, since the lookup result is used without a null
    // test.
    return std::bit_cast<ZKGUICallback>(ZKClass::GetClassOfID(id)->ResolvedSlot(kZKSlotInspector));
}

ZKDictionary PropertiesOf(const ZKObject* object) {
    ZKDictionary properties;
    // A failed write is reported as a test failure but does not stop the caller, who still gets
    // the dictionary as far as it was filled.
    EXPECT_EQ(ZKClass::WriteObjectToDictionary(object, properties), 0);
    return properties;
}

ZKGUIEvent EventOf(ZKGUISignal signal, uint32_t controlID) {
    // Value initialization zeroes the remaining fields, so an event counts as a finished change
    // unless a test sets inProgress. The object index and count are left for the dispatch to fill
    // in.
    ZKGUIEvent event{};
    event.signal = signal;
    event.controlID = controlID;
    event.client = kClient;
    return event;
}

// Runs the same path for a class of the application and one of a bundle: build the native panel,
// set two edited objects, store a slider value, dispatch one change event and read both objects
// back.
TEST(GUIPanels, PanelsOfTheApplicationAndOfABundleReachEveryEditedObject) {
    struct Row {
        const char* name;
        ZKClassID id;
        unsigned int sliderID;
        const char* valueKey;
        const char* labelKey;
        const char* actionName;
    };
    const Row rows[] = {
        {"application", CTestPoint::_ClassID(), CTestPoint::kSliderID, "X", "Note",
         "Move Test Point"},
        {"bundle", kBundleClassID, kBundleSliderID, "Size", "Label", "Resize Test Vector"},
    };
    // Only the address of this variable matters; it is the parent handed through to the widget
    // layer.
    char parent = 0;
    for (const Row& row : rows) {
        // A new recorder for each row starts with empty lists, so created[0] and NativePanel(0)
        // refer to this row's panel.
        WidgetRecorder widgets;
        ZKGUIDescMirror* panel = InspectorOf(row.id);
        ASSERT_NE(panel, nullptr) << row.name;
        EXPECT_EQ(panel->GetInspectorAssocClassID(), row.id);
        ObjectGuard first(ZKNew<ZKObject>(row.id, nullptr));
        ObjectGuard second(ZKNew<ZKObject>(row.id, nullptr));
        ASSERT_NE(first.object, nullptr);
        ASSERT_NE(second.object, nullptr);

        ASSERT_EQ(panel->CreateNativePanel(kZKGUIPanelEmbedded, &parent, InspectorMethod(row.id),
                                           nullptr),
                  0);
        ASSERT_EQ(widgets.created.size(), 1u) << row.name;
        EXPECT_EQ(widgets.created[0].description, panel);
        EXPECT_EQ(widgets.created[0].kind, kZKGUIPanelEmbedded);
        EXPECT_EQ(widgets.created[0].parent, &parent);
        // Building the panel refreshes each control once, and nothing else has asked for a refresh
        // up to here.
        EXPECT_EQ(widgets.refreshed.size(), panel->GetControllerCount());
        panel->SetCurrentEditedObjects(ZTObjectArray<ZKObject>{first.object, second.object},
                                       kClient);

        // The user moves the slider: the widget layer stores the value without echo.
        ZKGUICtrlMirror* slider = panel->GetControllerByID(row.sliderID);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(panel->GetControllerByNative(slider->GetNativeController()), slider);
        // Muting keeps the new value from being sent back to the widget it came from. The refresh
        // count checked below therefore stays at the number reached when the panel was built.
        slider->SetMuteRefresh(true);
        slider->SetValueAsFloat64(6.5);
        slider->SetMuteRefresh(false);
        EXPECT_EQ(widgets.refreshed.size(), panel->GetControllerCount());

        // The event names the control but carries no value; the 6.5 reaches the objects from the
        // slider's stored value.
        ZKGUIEvent event = EventOf(kZKGUISignalChange, row.sliderID);
        EXPECT_EQ(panel->DoCallbackPanel(event), 0) << row.name;
        // The dispatch writes into the caller's event, so the number of objects and the name of
        // the step can be read from it afterwards.
        EXPECT_EQ(event.objectCount, 2u);
        EXPECT_EQ(event.actionName, row.actionName);
        const ZKObject* objects[] = {first.object, second.object};
        // Each label is the object's index and the object count as the inspector method saw them.
        // With two objects the first call has index 0 of 2 and the second 1 of 2, which proves
        // that each object got its own call.
        const char* labels[] = {"0/2", "1/2"};
        for (int i = 0; i < 2; ++i) {
            const ZKDictionary properties = PropertiesOf(objects[i]);
            EXPECT_EQ(ZKValueGetasFloat64(properties.GetValue(row.valueKey), false), 6.5)
                << row.name << " " << i;
            EXPECT_EQ(ZKValueGetasZKString(properties.GetValue(row.labelKey)), labels[i])
                << row.name << " " << i;
        }
        // The panel belongs to its class and outlives this test. If it stayed bound, the next
        // attempt to build it natively would be refused with -1.
        EXPECT_EQ(panel->DetachNativePanel(WidgetRecorder::NativePanel(0)), 0);
    }
}

// The application's test class's inspector panel, built natively over the recording widget
// layer and editing three points (x 1, 2, 3) for a view client.
class GUIDispatchTest : public ::testing::Test {
protected:
    // The panel comes from the shared registry and is only borrowed, while the three points belong
    // to the fixture. The recorded calls are cleared last, so a test counts only the calls it
    // causes itself.
    void SetUp() override {
        fPanel = InspectorOf(CTestPoint::_ClassID());
        ASSERT_NE(fPanel, nullptr);
        for (const char* args : {"-x:1", "-x:2", "-x:3"}) {
            fObjects.push_back(ZKNewWithArgsText<ZKObject>(CTestPoint::_ClassID(), args));
            ASSERT_NE(fObjects.back(), nullptr);
        }
        ASSERT_EQ(fPanel->CreateNativePanel(kZKGUIPanelEmbedded, nullptr,
                                            InspectorMethod(CTestPoint::_ClassID()), nullptr),
                  0);
        fPanel->SetCurrentEditedObjects(fObjects, kClient);
        CTestPoint::InspectorCalls().clear();
    }

    // Runs after the test body has ended, so the static hook is dropped first: its captures may
    // refer to locals that are gone. The panel is detached before the points are deleted, because
    // detaching also clears its list of edited objects.
    void TearDown() override {
        CTestPoint::sDuringInspector = nullptr;
        // Some tests detach the panel themselves, and a second detach would have no native panel
        // to name.
        if (fPanel->GetNativePanel() != nullptr)
            fPanel->DetachNativePanel(fPanel->GetNativePanel());
        ZKDeletes(&fObjects);
    }

    const std::vector<CTestPoint::InspectorCall>& Calls() const {
        return CTestPoint::InspectorCalls();
    }

    // As a member it exists before SetUp and until after TearDown, so the widget layer is in place
    // both when the panel is built and when it is detached.
    WidgetRecorder fWidgets;
    ZKGUIDescMirror* fPanel = nullptr;
    // Owns the points until ZKDeletes in TearDown. The panel is given the same pointers, and their
    // order here is the order in which a change visits them.
    ZTObjectArray<ZKObject> fObjects;
};

// Open and idle concern the panel as a whole, so one call with index 0 is enough. The object count
// still says 3, which lets the method know that it edits a selection of several objects.
TEST_F(GUIDispatchTest, OpenAndIdleEventsReachTheFirstObjectOnce) {
    for (ZKGUISignal signal : {kZKGUISignalOpen, kZKGUISignalIdle}) {
        CTestPoint::InspectorCalls().clear();
        ZKGUIEvent event = EventOf(signal, 0);
        EXPECT_EQ(fPanel->DoCallbackPanel(event), 0) << signal;
        ASSERT_EQ(Calls().size(), 1u) << signal;
        EXPECT_EQ(Calls()[0].object, fObjects[0]);
        EXPECT_EQ(Calls()[0].signal, signal);
        EXPECT_EQ(Calls()[0].objectIndex, 0u);
        EXPECT_EQ(Calls()[0].objectCount, 3u);
        EXPECT_EQ(Calls()[0].client, kClient);
    }
    // The first point has x 1, shown with two decimals as "1.00". The idle event that followed
    // left the control as it was.
    EXPECT_EQ(fPanel->GetControllerByID(CTestPoint::kSliderID)->GetValueAsString(), "1.00")
        << "the open event showed the first point";
}

// A change is dispatched once for each edited object, with the index counting 0, 1, 2 and the
// count staying at 3.
TEST_F(GUIDispatchTest, AChangeReachesEveryObjectInOrder) {
    ZKGUIEvent event = EventOf(kZKGUISignalChange, CTestPoint::kSliderID);
    event.inProgress = 1;
    EXPECT_EQ(fPanel->DoCallbackPanel(event), 0);
    ASSERT_EQ(Calls().size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Calls()[i].object, fObjects[i]);
        EXPECT_EQ(Calls()[i].objectIndex, i);
        EXPECT_EQ(Calls()[i].objectCount, 3u);
        EXPECT_EQ(Calls()[i].controlID, CTestPoint::kSliderID);
    }
    // The dispatch writes the index and count into the event but leaves the caller's mark of an
    // unfinished drag alone.
    EXPECT_EQ(event.inProgress, 1u);
}

// The points moved to 7 first; then a finished change that leaves every point as it was names no
// step, while another value, or a drag still going on, keeps the name the class gave.
TEST_F(GUIDispatchTest, AChangeThatLeavesEveryObjectAsItWasNamesNoStep) {
    struct Case {
        const char* what;
        const char* value;
        uint32_t inProgress;
        const char* name;
    };
    const Case cases[] = {
        {"the same value again", "7", 0, ""},
        {"another value", "8", 0, "Move Test Point"},
        {"the same value while dragging", "7", 1, "Move Test Point"},
    };
    ZKGUICtrlMirror* slider = fPanel->GetControllerByID(CTestPoint::kSliderID);
    for (const Case& c : cases) {
        // Moving to 6 and then to 7 leaves all three points at 7 by a real move, whatever the
        // previous case left behind. After the second case, for instance, they stand at 8.
        for (const char* settled : {"6", "7"}) {
            slider->SetValueAsString(settled);
            ZKGUIEvent move = EventOf(kZKGUISignalChange, CTestPoint::kSliderID);
            ASSERT_EQ(fPanel->DoCallbackPanel(move), 0);
        }
        // From 7, a finished change to "7" alters nothing and ends with an empty name, while "8"
        // alters the points and keeps "Move Test Point". With inProgress 1 the name stays even
        // though the value is the same.
        slider->SetValueAsString(c.value);
        ZKGUIEvent event = EventOf(kZKGUISignalChange, CTestPoint::kSliderID);
        event.inProgress = c.inProgress;
        EXPECT_EQ(fPanel->DoCallbackPanel(event), 0) << c.what;
        EXPECT_EQ(event.actionName, ZKString(c.name)) << c.what;
    }
}

// The signal and the control id must fit together before an object is called. Each pair listed
// here is refused with -1 and leaves the event untouched.
TEST_F(GUIDispatchTest, MismatchedSignalsAndControlsReachNoObject) {
    struct Case {
        ZKGUISignal signal;
        uint32_t controlID;
    };
    const Case cases[] = {{3, 0}, {1, 5}, {2, 11}, {4, 0}, {4, 11}, {0, 0}};
    for (const Case& c : cases) {
        ZKGUIEvent event = EventOf(c.signal, c.controlID);
        // A running dispatch overwrites the index and the count. Finding 77 in both afterwards
        // shows that the refusal came before anything was written.
        event.objectIndex = 77;
        event.objectCount = 77;
        EXPECT_EQ(fPanel->DoCallbackPanel(event), -1) << c.signal << " " << c.controlID;
        EXPECT_EQ(event.objectIndex, 77u);
        EXPECT_EQ(event.objectCount, 77u);
    }
    EXPECT_TRUE(Calls().empty());
}

// While a panel's callback runs, a further event for the same panel is dropped with -1 and not
// queued. Without this guard the hook below would start a new dispatch from inside every call.
TEST_F(GUIDispatchTest, DropsAnEventThatArrivesDuringACallback) {
    std::vector<int> nested;
    // The hook runs inside the inspector method, once for each of the three objects, and tries to
    // dispatch a change through the same panel each time.
    CTestPoint::sDuringInspector = [&nested](ZKGUIDesc& description, ZKGUIEvent&) {
        ZKGUIEvent again = EventOf(kZKGUISignalChange, CTestPoint::kSliderID);
        nested.push_back(description.Mirror()->DoCallbackPanel(again));
    };
    ZKGUIEvent event = EventOf(kZKGUISignalChange, CTestPoint::kSliderID);
    EXPECT_EQ(fPanel->DoCallbackPanel(event), 0);
    EXPECT_EQ(Calls().size(), 3u) << "the running callback is not entered again";
    EXPECT_EQ(nested, std::vector<int>({-1, -1, -1}));
    // The hook has to go before the next event, or it would run again and add a fourth entry to
    // the nested results.
    CTestPoint::sDuringInspector = nullptr;
    ZKGUIEvent later = EventOf(kZKGUISignalOpen, 0);
    EXPECT_EQ(fPanel->DoCallbackPanel(later), 0) << "the guard is lifted afterwards";
    // The three calls of the change plus one for the open event, which goes to the first object
    // only.
    EXPECT_EQ(Calls().size(), 4u);
}

// A status other than 0 from the inspector method ends the loop and becomes the result of the
// dispatch. The refusing point stands second of three, so there are two calls and the third object
// is not reached.
TEST_F(GUIDispatchTest, StopsAtTheFirstObjectThatRefuses) {
    // The test class answers an inspector call with the negative count it was given, here -5.
    ObjectGuard refusing(ZKNew<ZKObject>(CTestPoint::_ClassID(), "-count:-5"));
    fPanel->SetCurrentEditedObjects(
        ZTObjectArray<ZKObject>{fObjects[0], refusing.object, fObjects[1]}, kClient);
    ZKGUIEvent event = EventOf(kZKGUISignalChange, CTestPoint::kSliderID);
    EXPECT_EQ(fPanel->DoCallbackPanel(event), -5);
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[1].object, refusing.object);
}

// The inspector method may change the selection while the dispatch is running. The hook cuts three
// objects down to one during the first call, so the loop finds nothing at index 1 and ends after a
// single call instead of using the old list.
TEST_F(GUIDispatchTest, ReadsTheEditedObjectsAgainAfterEachCall) {
    CTestPoint::sDuringInspector = [this](ZKGUIDesc& description, ZKGUIEvent&) {
        description.Mirror()->SetCurrentEditedObjects(fObjects[0], kClient);
    };
    ZKGUIEvent event = EventOf(kZKGUISignalChange, CTestPoint::kSliderID);
    EXPECT_EQ(fPanel->DoCallbackPanel(event), 0);
    EXPECT_EQ(Calls().size(), 1u);
}

// An event needs both a native panel and at least one edited object. Each is taken away in turn,
// and the dispatch answers -1 without a call.
TEST_F(GUIDispatchTest, RefusesEventsWithoutObjectsOrNativePanel) {
    fPanel->ResetCurrentEditedObjects();
    EXPECT_EQ(fPanel->GetClient(), kZKNullNSClientID);
    ZKGUIEvent event = EventOf(kZKGUISignalOpen, 0);
    EXPECT_EQ(fPanel->DoCallbackPanel(event), -1);
    fPanel->SetCurrentEditedObjects(fObjects[1], kClient);
    EXPECT_EQ(fPanel->GetCurrentEditedObjects().size(), 1u);
    // The cast selects the overload for a single object. A null object gives an empty selection,
    // not a list with a null in it.
    fPanel->SetCurrentEditedObjects(static_cast<ZKObject*>(nullptr), kClient);
    EXPECT_TRUE(fPanel->GetCurrentEditedObjects().empty());
    fPanel->SetCurrentEditedObjects(fObjects, kClient);
    // The objects were set again just before, so the refusal that follows is brought about by the
    // detach.
    ASSERT_EQ(fPanel->DetachNativePanel(WidgetRecorder::NativePanel(0)), 0);
    EXPECT_EQ(fPanel->DoCallbackPanel(event), -1);
    EXPECT_TRUE(Calls().empty());
}

// Attaching to a bound panel is refused, and so is detaching with a different or null native
// panel. These refusals leave the binding as it was, which the successful detach after them
// confirms.
TEST_F(GUIDispatchTest, DetachingThePanelClearsEveryBinding) {
    EXPECT_EQ(fPanel->AttachNativePanel(WidgetRecorder::NativePanel(5)), -1);
    EXPECT_EQ(fPanel->DetachNativePanel(WidgetRecorder::NativePanel(5)), -1);
    EXPECT_EQ(fPanel->DetachNativePanel(nullptr), -1);
    EXPECT_EQ(fPanel->DetachNativePanel(WidgetRecorder::NativePanel(0)), 0);
    EXPECT_EQ(fPanel->GetNativePanel(), nullptr);
    EXPECT_EQ(fPanel->GetCallback(), nullptr);
    EXPECT_TRUE(fPanel->GetCurrentEditedObjects().empty());
    EXPECT_EQ(fPanel->GetClient(), kZKNullNSClientID);
    for (unsigned int i = 0; i < fPanel->GetControllerCount(); ++i) {
        EXPECT_EQ(fPanel->GetControllerByIndex(i)->GetNativeController(), nullptr) << i;
    }
    // An index equal to the count is one past the end and gives null.
    EXPECT_EQ(fPanel->GetControllerByIndex(fPanel->GetControllerCount()), nullptr);
    // After the detach every control has a null native controller, so a plain comparison would
    // match the first one. A lookup by null has to give null all the same.
    EXPECT_EQ(fPanel->GetControllerByNative(nullptr), nullptr);
    // A null native panel is refused even when the panel is free.
    EXPECT_EQ(fPanel->AttachNativePanel(nullptr), -1);
}

// A second build is refused while the first native panel is bound and works again after a detach.
// The panel built last is released by TearDown.
TEST_F(GUIDispatchTest, BuildsOneNativePanelAtATime) {
    const ZKGUICallback method = InspectorMethod(CTestPoint::_ClassID());
    EXPECT_EQ(fPanel->CreateNativePanel(kZKGUIPanelEmbedded, nullptr, method, nullptr), -1);
    ASSERT_EQ(fPanel->DetachNativePanel(WidgetRecorder::NativePanel(0)), 0);
    // A missing method is refused before the widget layer is asked, so the recorder still holds
    // the one panel from SetUp.
    EXPECT_EQ(fPanel->CreateNativePanel(kZKGUIPanelEmbedded, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(fWidgets.created.size(), 1u);
    EXPECT_EQ(fPanel->CreateNativePanel(kZKGUIPanelEmbedded, nullptr, method, nullptr), 0);
    EXPECT_EQ(fWidgets.created.size(), 2u);
}

// No recorder is installed here, so building a panel or opening a dialog fails with -399. Such a
// failure must leave no trace in the panel: no callback, no edited objects and no changed result.
TEST(GUIPanels, RefusesNativePanelsWithoutTheWidgetLayer) {
    LogCapture capture;
    ZKGUIDesc description("-title:Lonely");
    ObjectGuard point(ZKNew<ZKObject>(CTestPoint::_ClassID(), nullptr));
    const ZKGUICallback method = InspectorMethod(CTestPoint::_ClassID());
    ZKGUIDescMirror* panel = description.Mirror();
    EXPECT_EQ(panel->CreateNativePanel(kZKGUIPanelEmbedded, nullptr, method, nullptr), -399);
    EXPECT_EQ(panel->CreateNativePanel(kZKGUIPanelEmbedded, nullptr, method, nullptr), -399);
    // An arbitrary value that must survive, since a dialog that did not open has no code to
    // return.
    int result = 12;
    EXPECT_EQ(description.OpenModalDialog(method, point.object, &result), -399);
    EXPECT_EQ(result, 12);
    EXPECT_TRUE(panel->GetCurrentEditedObjects().empty()) << "the object may be deleted next";
    EXPECT_EQ(description.CloseDialog(1), -1);
    EXPECT_EQ(panel->GetCallback(), nullptr);
    // Two builds and one dialog failed, yet a single line was logged.
    EXPECT_EQ(capture.Take(),
              std::vector<std::string>{"# ZKLib Error -399: GUITools are not initialized.\n"});
}

TEST(GUIPanels, WarnsOnlyOnceWhileTheWidgetLayerIsMissing) {
    LogCapture capture;
    {
        // Each half of the test uses a new instance, so the silence of the second one cannot come
        // from a warning the first has already given.
        ZKGUITools tools;
        EXPECT_FALSE(ZKGUITools::IsUserCallbacksInstalled());
        tools.ShowWarningOneTime();
        tools.ShowWarningOneTime();
    }
    EXPECT_EQ(capture.Take().size(), 1u);
    // A recorder made with false still counts as an installed widget layer, though it lacks the
    // entries for the file dialogs and the progress window.
    WidgetRecorder widgets(false);
    EXPECT_TRUE(ZKGUITools::IsUserCallbacksInstalled());
    ZKGUITools tools;
    tools.ShowWarningOneTime();
    EXPECT_TRUE(capture.Take().empty());
}

// A modal dialog is built, opened and released within one call, so when it returns the panel has
// no native panel and no edited objects left.
TEST(GUIPanels, ModalDialogEditsTheObjectAndReturnsItsCode) {
    WidgetRecorder widgets;
    widgets.modalCode = 3;
    ZKGUIDesc description("-title:\"%s\" -dim:(200;80)", "Point");
    // The slider takes the id that the class's inspector method looks for; this lets the method
    // fill a panel that is not the class's own. With -prec:2 the point's x of 4 reads "4.00".
    description.NewController("-id:%u -type:Slider -range:(0;10) -prec:2", CTestPoint::kSliderID);
    ObjectGuard point(ZKNew<ZKObject>(CTestPoint::_ClassID(), "-x:4"));
    ObjectGuard other(ZKNew<ZKObject>(CTestPoint::_ClassID(), nullptr));
    // This earlier selection and client must give way to the dialog's object. The open event below
    // names the point, with a null client.
    description.Mirror()->SetCurrentEditedObjects(other.object, kClient);
    CTestPoint::InspectorCalls().clear();
    const ZKGUICallback method = InspectorMethod(CTestPoint::_ClassID());
    int result = -1;
    EXPECT_EQ(description.OpenModalDialog(method, point.object, &result), 0);
    EXPECT_EQ(result, 3);
    ASSERT_EQ(widgets.created.size(), 1u);
    EXPECT_EQ(widgets.created[0].kind, kZKGUIPanelModal);
    EXPECT_EQ(widgets.created[0].parent, nullptr);
    const std::vector<CTestPoint::InspectorCall>& calls = CTestPoint::InspectorCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].object, point.object);
    EXPECT_EQ(calls[0].signal, kZKGUISignalOpen);
    EXPECT_EQ(calls[0].objectCount, 1u);
    EXPECT_EQ(calls[0].client, kZKNullNSClientID);
    EXPECT_EQ(description.GetValueAsString(CTestPoint::kSliderID), "4.00");
    EXPECT_EQ(description.Mirror()->GetNativePanel(), nullptr);
    EXPECT_TRUE(description.Mirror()->GetCurrentEditedObjects().empty());

    // Without a method or an object nothing is opened. A null result pointer is allowed and only
    // means that the code is not handed back, so the recorder ends with two panels: the first
    // dialog and this last one.
    EXPECT_EQ(description.OpenModalDialog(nullptr, point.object, &result), -1);
    EXPECT_EQ(description.OpenModalDialog(method, nullptr, &result), -1);
    EXPECT_EQ(description.OpenModalDialog(method, point.object, nullptr), 0);
    EXPECT_EQ(widgets.created.size(), 2u);
}

// Closing needs a bound native panel. Before that it answers -1 without asking the widget layer;
// afterwards the code 5 is passed on and the layer's own status, 4, comes back.
TEST(GUIPanels, CloseDialogReachesTheWidgetLayerForABoundPanel) {
    WidgetRecorder widgets;
    widgets.closeStatus = 4;
    ZKGUIDesc description;
    EXPECT_EQ(description.CloseDialog(5), -1);
    EXPECT_TRUE(widgets.closed.empty());
    ZKGUIDescMirror* panel = description.Mirror();
    ASSERT_EQ(panel->CreateNativePanel(kZKGUIPanelEmbedded, nullptr,
                                       InspectorMethod(CTestPoint::_ClassID()), nullptr),
              0);
    EXPECT_EQ(description.CloseDialog(5), 4);
    ASSERT_EQ(widgets.closed.size(), 1u);
    EXPECT_EQ(widgets.closed[0].description, panel);
    EXPECT_EQ(widgets.closed[0].panel, WidgetRecorder::NativePanel(0));
    EXPECT_EQ(widgets.closed[0].code, 5);
    // Asking for the close did not unbind the panel, so it is still detached by hand.
    EXPECT_EQ(panel->DetachNativePanel(WidgetRecorder::NativePanel(0)), 0);
}

TEST(GUIPanels, RegistryKeepsTheLivePanelsInOrderOfCreation) {
    // The inspector panels of the classes are already registered, so positions and counts are
    // taken relative to this number.
    const unsigned int before = ZKGUITools::sShared.GetDescCount();
    auto first = std::make_unique<ZKGUIDesc>("-id:1");
    auto second = std::make_unique<ZKGUIDesc>("-id:2");
    ASSERT_EQ(ZKGUITools::sShared.GetDescCount(), before + 2);
    EXPECT_EQ(ZKGUITools::sShared.GetDescByIndex(before), first->Mirror());
    EXPECT_EQ(ZKGUITools::sShared.GetDescByIndex(before + 1), second->Mirror());
    EXPECT_EQ(ZKGUITools::sShared.GetDescByIndex(before + 2), nullptr);
    // Destroying a panel removes it from the registry and moves the later ones up: the second
    // panel goes from before + 1 to before.
    first.reset();
    EXPECT_EQ(ZKGUITools::sShared.GetDescCount(), before + 1);
    EXPECT_EQ(ZKGUITools::sShared.GetDescByIndex(before), second->Mirror());

    ZKGUITools tools;
    // Of these three calls only the first adds an entry, since a panel already listed and a null
    // are both ignored.
    tools.AddDesc(second->Mirror());
    tools.AddDesc(second->Mirror());
    tools.AddDesc(nullptr);
    EXPECT_EQ(tools.GetDescCount(), 1u);
    tools.RemoveDesc(nullptr);
    tools.RemoveDesc(second->Mirror());
    EXPECT_EQ(tools.GetDescCount(), 0u);
}

// The class id can be set a single time. A refused null id does not use up that chance, but once
// an id is set, both the id and the class setter refuse.
TEST(GUIPanels, InspectorClassIsSetOnce) {
    ZKGUIDesc description;
    ZKGUIDescMirror* panel = description.Mirror();
    EXPECT_EQ(panel->SetInspectorAssocClassID(kZKNullClassID), -1);
    EXPECT_EQ(panel->SetInspectorAssocClassID(CTestPoint::_ClassID()), 0);
    EXPECT_EQ(panel->SetInspectorAssocClassID(kBundleClassID), -1);
    EXPECT_EQ(panel->SetInspectorAssocClass(ZKClass::GetClassOfID(kBundleClassID)), -1);
    EXPECT_EQ(panel->SetInspectorAssocClass(nullptr), -1);
    EXPECT_EQ(panel->GetInspectorAssocClassID(), CTestPoint::_ClassID());
    // Setting the id alone does not bind a class object, so a search by class such as InspectorOf
    // would not find this panel.
    EXPECT_EQ(panel->GetInspectorAssocClass(), nullptr);
}

// A class takes inspector panels only until its set-up is finished. The closed class refuses with
// a logged error, while the other refusals in this test log nothing.
TEST(GUIPanels, BindsAPanelToAClassOnlyWhileTheClassIsOpen) {
    LogCapture capture;
    ZKGUIDesc description;
    ZKClass* closed = ZKClass::GetClassOfID(CTestPoint::_ClassID());
    EXPECT_EQ(ZKClass::AddInspectorGUIDesc(closed, &description), kZKErrClassClosed);
    EXPECT_EQ(capture.Take(), std::vector<std::string>{
                                  "# ZKLib Error -794: Class <CTestPoint> is already inited.\n"});
    EXPECT_EQ(ZKClass::AddInspectorGUIDesc(nullptr, &description), -1);
    EXPECT_EQ(description.Mirror()->GetInspectorAssocClassID(), kZKNullClassID);

    const ZKClassInfo info{ZKClassIDMake("tstOpen"), ZKObject::_ClassID(), nullptr, nullptr,
                           sizeof(ZKObject),         "CTestOpen"};
    // Built directly from its info and not taken through the set-up, so it still accepts a panel.
    ZKClass open(info, kZKClassFlagPlugin, 0);
    EXPECT_EQ(ZKClassKernel::AddInspectorGUIDesc(&open, nullptr), -1);
    const ZKGUIDescTable* table = gZKGUIDescWrap;
    // With the table taken away, the panel constructed next gets no mirror and cannot be bound.
    // The table is put back at once because the calls that follow depend on it.
    gZKGUIDescWrap = nullptr;
    ZKGUIDesc withoutRecord;
    gZKGUIDescWrap = table;
    EXPECT_EQ(ZKClassKernel::AddInspectorGUIDesc(&open, &withoutRecord), -1);
    EXPECT_EQ(ZKClassKernel::AddInspectorGUIDesc(&open, &description), 0);
    // In contrast to setting the id alone, this binding sets both the class and its id.
    EXPECT_EQ(description.Mirror()->GetInspectorAssocClass(), &open);
    EXPECT_EQ(description.Mirror()->GetInspectorAssocClassID(), ZKClassIDMake("tstOpen"));
    // A panel that already has a class is refused even when the same class asks again.
    EXPECT_EQ(ZKClassKernel::AddInspectorGUIDesc(&open, &description), -1);
    EXPECT_TRUE(capture.Take().empty());
}

// The path goes both ways: it is the starting point of the dialog and receives the chosen file.
// The second dialog therefore starts at picture.png, the result of the first.
TEST(GUIDialogs, ReachTheirEntriesInTheServiceTable) {
    WidgetRecorder widgets;
    widgets.chosenPath = "/home/someone/picture.png";
    ZKFilePath path("/start/");
    EXPECT_EQ(ZKGUIDialogOpenFile(path, "bmp;png", "Open Picture"), 1);
    EXPECT_EQ(path, ZKFilePath("/home/someone/picture.png"));
    widgets.dialogAnswer = 0;
    widgets.chosenPath = "/start/";
    EXPECT_EQ(ZKGUIDialogSaveFile(path, "png", "Save Picture"), 0);
    ZKGUIWindowProgress(2, 0.25, "Drawing");
    ASSERT_EQ(widgets.dialogs.size(), 2u);
    EXPECT_FALSE(widgets.dialogs[0].save);
    EXPECT_EQ(widgets.dialogs[0].types, "bmp;png");
    EXPECT_EQ(widgets.dialogs[0].title, "Open Picture");
    EXPECT_EQ(widgets.dialogs[0].startPath, "/start/");
    EXPECT_TRUE(widgets.dialogs[1].save);
    EXPECT_EQ(widgets.dialogs[1].startPath, "/home/someone/picture.png");
    ASSERT_EQ(widgets.progress.size(), 1u);
    EXPECT_EQ(widgets.progress[0].mode, 2u);
    // 0.25 has an exact binary form, so it can be compared without a tolerance.
    EXPECT_EQ(widgets.progress[0].progress, 0.25);
    EXPECT_EQ(widgets.progress[0].text, "Drawing");
}

// Missing entries are answered with 0, the same answer as for a dialog that chose nothing. The
// path stays as it was, and the progress call simply does nothing.
TEST(GUIDialogs, AnswerZeroWithoutTheirEntries) {
    WidgetRecorder widgets(false);
    ZKFilePath path("/start/file.txt");
    EXPECT_EQ(ZKGUIDialogOpenFile(path, "txt", "Open"), 0);
    EXPECT_EQ(ZKGUIDialogSaveFile(path, "txt", "Save"), 0);
    ZKGUIWindowProgress(1, 0, "Nothing to show");
    EXPECT_EQ(path, ZKFilePath("/start/file.txt"));
    EXPECT_TRUE(widgets.dialogs.empty());
    EXPECT_TRUE(widgets.progress.empty());
}

// The bundle's object uses its label as the path, so the dialog starts at "/data/" and the chosen
// file ends up in the label. The command returns the dialog's answer, 1.
TEST(GUIDialogs, ABundleReachesThemThroughItsOwnTable) {
    WidgetRecorder widgets;
    widgets.chosenPath = "/data/scan.tif";
    ObjectGuard bundleObject(ZKNew<ZKObject>(kBundleClassID, "-label:/data/"));
    ASSERT_NE(bundleObject.object, nullptr);
    EXPECT_EQ(bundleObject.object->kallExecute("-open:%s -progress:%s", "png;tif", "Opening"), 1);
    ASSERT_EQ(widgets.dialogs.size(), 1u);
    EXPECT_EQ(widgets.dialogs[0].types, "png;tif");
    EXPECT_EQ(widgets.dialogs[0].title, "Open Test");
    EXPECT_EQ(widgets.dialogs[0].startPath, "/data/");
    ASSERT_EQ(widgets.progress.size(), 1u);
    EXPECT_EQ(widgets.progress[0].mode, 1u);
    EXPECT_EQ(widgets.progress[0].text, "Opening");
    EXPECT_EQ(ZKValueGetasZKString(PropertiesOf(bundleObject.object).GetValue("Label")),
              "/data/scan.tif");
}

}  // namespace
