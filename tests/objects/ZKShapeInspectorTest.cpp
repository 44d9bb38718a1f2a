// The inspector panels of markers and symbols, driven as the inspector drives them: built at
// class set-up, shown over the recording widget layer, filled on opening, and applying each
// control to every edited shape under the change's name.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "kernel/containers/ZTObjectArray.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/plugin/ZKGUIConstants.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "tests/graphics/GeometryPrinters.h"
#include "tests/objects/ObjectsTestEnvironment.h"
#include "tests/objects/ShapeTestSupport.h"
#include "tests/objects/TestClasses.h"
#include "tests/objects/WidgetRecorder.h"

namespace {

// Drives the inspector panels of markers and symbols without a real window and checks what they
// show and what they change. Panels are looked up in the shared registry by class and panel ID,
// and a helper class shows one over recorded widgets, binds it to freshly made shapes and sends it
// events as the inspector would. An open event fills the controls from the first shape; a change
// event carries a control's value to all the shapes and leaves an action name in the event. Since
// the panels are shared, a test closes one before it shows the same one again.
constexpr ZKNSClientID kClient = ZKNSClientIDMake(2);
// The panel IDs: for one selected shape, for several.
constexpr unsigned int kOne = 1;
constexpr unsigned int kSeveral = 2;

// The inspector panel with the ID bound to the class at its set-up, or null.
ZKGUIDescMirror* PanelOf(const ZKClass* cls, unsigned int panelID) {
    // A class has one panel for each ID, so both must match. The walk stops at the first match.
    for (unsigned int i = 0; i < ZKGUITools::sShared.GetDescCount(); ++i) {
        ZKGUIDescMirror* description = ZKGUITools::sShared.GetDescByIndex(i);
        if (description->GetInspectorAssocClass() == cls && description->PanelID() == panelID) {
            return description;
        }
    }
    return nullptr;
}

// Keeps the panel's own order and its repeated IDs, so comparing the result checks the layout as
// well as the set of controls.
std::vector<unsigned int> ControlIDs(const ZKGUIDescMirror* panel) {
    std::vector<unsigned int> ids;
    for (unsigned int i = 0; i < panel->GetControllerCount(); ++i) {
        ids.push_back(panel->GetControllerByIndex(i)->ControlID());
    }
    return ids;
}

// Pins the layout of the four panels. ID 0 occurs several times in some lists, so the expected IDs
// are compared by position, duplicates included.
TEST(ShapeInspector, EachShapeClassHasItsTwoPanels) {
    struct Case {
        const char* what;
        const ZKClass* cls;
        unsigned int panelID;
        std::vector<unsigned int> controls;
        int height;
        // The one selection flag the panel must carry; the other must be absent.
        uint32_t selection;
    };
    const Case cases[] = {
        {"one marker",
         ZKObjectMarker::_Class(),
         kOne,
         {0, 1, 0, 3, 4, 5, 6, 7, 8},
         106,
         kZKGUIPanelMonoSel},
        {"several markers",
         ZKObjectMarker::_Class(),
         kSeveral,
         {0, 1, 2, 4, 5, 6, 7, 8},
         112,
         kZKGUIPanelMultiSel},
        {"one symbol",
         ZKObjectSymbol::_Class(),
         kOne,
         {0, 1, 0, 3, 4, 0, 7, 8, 0, 9, 10},
         106,
         kZKGUIPanelMonoSel},
        {"several symbols",
         ZKObjectSymbol::_Class(),
         kSeveral,
         {0, 1, 2, 0, 3, 4},
         86,
         kZKGUIPanelMultiSel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZKGUIDescMirror* panel = PanelOf(c.cls, c.panelID);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(ControlIDs(panel), c.controls);
        // Starting at -1 shows that GetPanelSize really writes both values, as the expected width
        // is 0.
        int width = -1;
        int height = -1;
        panel->GetPanelSize(&width, &height);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, c.height);
        // Masks out unrelated flags, so a panel carrying both selection flags would fail just like
        // one carrying neither.
        EXPECT_EQ(panel->Flags() & (kZKGUIPanelMonoSel | kZKGUIPanelMultiSel), c.selection);
        // The name field follows every key typed.
        EXPECT_TRUE((panel->GetControllerByID(1)->Flags() & kZKGUICtrlLiveEdit) != 0);
    }
    // The Renumber button sits under the name field of the panels for several shapes.
    int x = 0, y = 0, w = 0, h = 0;
    // The bounds come back as left, top, width and height: the button starts at 106 across and 32
    // down and measures 120 by 20.
    PanelOf(ZKObjectMarker::_Class(), kSeveral)->GetControllerByID(2)->GetBounds(&x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{106, 32, 120, 20}));
    EXPECT_EQ(PanelOf(ZKObjectMarker::_Class(), kSeveral)->GetControllerByID(2)->GetTitle(),
              ZKString("Renumber"));
}

// A panel of a shape class shown natively, editing the shapes made from the arguments.
class ShapePanel {
public:
    // The class that owns the panel and the class of the shapes are given apart, because the
    // symbol panels belong to ZKObjectSymbol while the shapes edited are CTestSymbol. Each
    // argument text makes one shape, and their order decides which one counts as the first.
    ShapePanel(const ZKClass* cls, ZKClassID objectClass, unsigned int panelID,
               std::initializer_list<const char*> arguments)
        : fPanel(PanelOf(cls, panelID)) {
        EXPECT_NE(fPanel, nullptr);
        for (const char* args : arguments) {
            fObjects.push_back(ZKNewWithArgsText<ZKObject>(objectClass, args));
            EXPECT_NE(fObjects.back(), nullptr);
        }
        // Takes the handler from the class's inspector slot, so the events run the code that the
        // class itself registered.
        const auto callback = std::bit_cast<ZKGUICallback>(cls->ResolvedSlot(kZKSlotInspector));
        EXPECT_EQ(fPanel->CreateNativePanel(kZKGUIPanelEmbedded, nullptr, callback, nullptr), 0);
        // Bound only after the native panel exists, and under the same client that Send puts into
        // its events.
        fPanel->SetCurrentEditedObjects(fObjects, kClient);
    }
    ~ShapePanel() {
        // The panel is taken down while the shapes it edits still exist; only then are they
        // deleted.
        fPanel->DetachNativePanel(fPanel->GetNativePanel());
        ZKDeletes(&fObjects);
    }
    // A copy would detach the same panel and delete the same shapes a second time.
    ShapePanel(const ShapePanel&) = delete;
    ShapePanel& operator=(const ShapePanel&) = delete;

    // Sends the event; returns it for its action name.
    ZKGUIEvent Send(ZKGUISignal signal, unsigned int controlID) {
        // Zeroed first, so an empty action name afterwards means that the handler set none.
        ZKGUIEvent event{};
        event.signal = signal;
        event.controlID = controlID;
        event.client = kClient;
        EXPECT_EQ(fPanel->DoCallbackPanel(event), 0);
        return event;
    }
    // The user types or sets a control: the widget layer stores the value without echo, then
    // reports the change.
    ZKGUIEvent Change(unsigned int controlID, const char* value) {
        ZKGUICtrlMirror* control = fPanel->GetControllerByID(controlID);
        EXPECT_NE(control, nullptr) << controlID;
        if (control != nullptr) {
            // Muting covers only the store. The handler must run with refreshing on again, as it
            // may write corrected values back to the controls.
            control->SetMuteRefresh(true);
            control->SetValueAsString(value);
            control->SetMuteRefresh(false);
        }
        return Send(kZKGUISignalChange, controlID);
    }
    ZKGUICtrlMirror* Control(unsigned int controlID) const {
        return fPanel->GetControllerByID(controlID);
    }
    ZKGUIDescMirror* Panel() const { return fPanel; }
    template <class T>
    T* At(size_t i) const {
        // The cast is unchecked: T has to fit the object class given to the constructor, and i
        // must be below Count().
        return static_cast<T*>(fObjects[i]);
    }
    size_t Count() const { return fObjects.size(); }

private:
    // Declared first, so it is built before the other members and destroyed after them; it is
    // still there when the destructor detaches the panel.
    WidgetRecorder fWidgets;
    // Borrowed from the shared registry and never deleted here.
    ZKGUIDescMirror* fPanel;
    // Owned: made in the constructor and deleted in the destructor.
    ZTObjectArray<ZKObject> fObjects;
};

// A control's value: a time control's in seconds, another's as a number.
double Shown(const ShapePanel& panel, unsigned int control, bool time = false) {
    // The caller has to say which controls hold times, since the control is not asked for its
    // kind.
    return time ? panel.Control(control)->GetValueAsTimeHMS()
                : panel.Control(control)->GetValueAsFloat64();
}

// Position 3000 shows as 30 seconds and 4 as 200 hertz, so a second is 100 units and one unit
// upwards is 50 hertz. The second marker differs in every value, which proves that the first one
// is shown.
TEST(MarkerInspector, OpeningShowsTheFirstMarker) {
    {
        ShapePanel panel(ZKObjectMarker::_Class(), ZKObjectMarker::_ClassID(), kOne,
                         {"-name:Cue -pos:(3000;4) -weight:0.25", "-pos:(1;0)"});
        panel.Send(kZKGUISignalOpen, 0);
        EXPECT_EQ(panel.Control(1)->GetValueAsString(), ZKString("Cue"));
        EXPECT_EQ(panel.Control(3)->GetValueAsTimeHMS(), 30);
        EXPECT_TRUE(panel.Control(4)->GetValueAsBool());
        EXPECT_EQ(panel.Control(5)->GetValueAsFloat64(), 200);
        EXPECT_TRUE(panel.Control(5)->IsEnabled());
        EXPECT_TRUE(panel.Control(6)->GetValueAsBool());
        EXPECT_EQ(panel.Control(7)->GetValueAsFloat64(), 0.25);
        // Controls 7 and 8 are two views of the same weight and must agree.
        EXPECT_EQ(panel.Control(8)->GetValueAsFloat64(), 0.25);
        EXPECT_TRUE(panel.Control(7)->IsEnabled());
    }
    // One panel is shown at a time.
    ShapePanel plain(ZKObjectMarker::_Class(), ZKObjectMarker::_ClassID(), kOne, {"-pos:(1;0)"});
    plain.Send(kZKGUISignalOpen, 0);
    // A marker made at height 0 and without a weight has neither option, so the boxes are clear
    // and the fields that depend on them are disabled.
    EXPECT_FALSE(plain.Control(4)->GetValueAsBool());
    EXPECT_FALSE(plain.Control(5)->IsEnabled());
    EXPECT_FALSE(plain.Control(7)->IsEnabled());
    EXPECT_FALSE(plain.Control(8)->IsEnabled());
}

// Each row changes one control and checks both markers. "0:01:00" is 60 seconds, hence position
// 6000; "500" hertz is height 10. Values out of range are clamped: "-5" seconds and "-50" hertz
// become 0, and weight 1.5 becomes 1.
TEST(MarkerInspector, ChangesReachEveryMarkerUnderTheirName) {
    struct Case {
        unsigned int control;
        const char* value;
        const char* action;
        ZGPoint position;
        double weight;
        // Bit 1 stands for the frequency and bit 2 for the weight, so clearing control 4 turns 3
        // into 2 and clearing control 6 turns it into 1. The position and the weight stay as they
        // were, and a typed frequency that ends at 0 leaves its bit set.
        uint32_t options;
        std::vector<std::pair<unsigned int, double>> shown;  // controls afterwards
    };
    // Both markers start at (300; 4) with weight 0.25 and both options.
    const Case cases[] = {
        {3, "0:01:00", "Change Marker Position", {6000, 4}, 0.25, 3, {{3, 60}}},
        {3, "-5", "Change Marker Position", {0, 4}, 0.25, 3, {{3, 0}}},
        {4, "0", "Change Marker Frequency", {300, 4}, 0.25, 2, {{4, 0}}},
        {5, "500", "Change Marker Position", {300, 10}, 0.25, 3, {{5, 500}}},
        {5, "-50", "Change Marker Position", {300, 0}, 0.25, 3, {{5, 0}}},
        {6, "0", "Change Marker Weight", {300, 4}, 0.25, 1, {{6, 0}}},
        {7, "1.5", "Change Marker Weight", {300, 4}, 1, 3, {{7, 1}, {8, 1}}},
        {8, "0.4", "Change Marker Weight", {300, 4}, 0.4, 3, {{7, 0.4}, {8, 0.4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.control << " := " << c.value);
        // A new panel and new markers for each row, so no row sees the changes of the one before.
        ShapePanel panel(ZKObjectMarker::_Class(), ZKObjectMarker::_ClassID(), kOne,
                         {"-pos:(300;4) -weight:0.25", "-pos:(300;4) -weight:0.25"});
        panel.Send(kZKGUISignalOpen, 0);
        const ZKGUIEvent event = panel.Change(c.control, c.value);
        EXPECT_EQ(event.actionName, ZKString(c.action));
        for (size_t i = 0; i < panel.Count(); ++i) {
            const ZKObjectMarker* marker = panel.At<ZKObjectMarker>(i);
            EXPECT_EQ(marker->GetPosition(), c.position) << i;
            EXPECT_EQ(marker->GetWeight(), c.weight) << i;
            EXPECT_EQ(marker->GetOptions(), c.options) << i;
        }
        // Read back after the handler ran, so a clamped value must also appear in the control:
        // typing "1.5" leaves 1 in both weight controls.
        for (const auto& [control, value] : c.shown) {
            EXPECT_EQ(Shown(panel, control, control == 3), value) << control;
        }
    }
    // A control the panel does not know changes nothing and names nothing.
    ShapePanel panel(ZKObjectMarker::_Class(), ZKObjectMarker::_ClassID(), kOne, {"-pos:(300;4)"});
    // The event still has to be answered with 0, which Send checks; only the action name stays
    // empty.
    EXPECT_TRUE(panel.Send(kZKGUISignalChange, 99).actionName.IsEmpty());
    EXPECT_EQ(panel.At<ZKObjectMarker>(0)->GetPosition(), (ZGPoint{300, 4}));
}

// Starts from a marker without options and switches them on one at a time, so the dependent
// controls must follow each change at once, without another open event.
TEST(MarkerInspector, OptionsEnableTheirControls) {
    ShapePanel panel(ZKObjectMarker::_Class(), ZKObjectMarker::_ClassID(), kOne, {"-pos:(1;0)"});
    panel.Send(kZKGUISignalOpen, 0);
    panel.Change(4, "1");
    EXPECT_TRUE(panel.Control(5)->IsEnabled());
    panel.Change(6, "1");
    EXPECT_TRUE(panel.Control(7)->IsEnabled());
    EXPECT_TRUE(panel.Control(8)->IsEnabled());
    panel.Change(7, "0.6");
    // Only control 7 was changed; its partner must have been refreshed by the handler.
    EXPECT_EQ(panel.Control(8)->GetValueAsFloat64(), 0.6);
    panel.Change(6, "0");
    EXPECT_FALSE(panel.Control(7)->IsEnabled());
    // The weight option went away with control 6, while the frequency option set earlier has to
    // survive.
    EXPECT_EQ(panel.At<ZKObjectMarker>(0)->GetOptions(), ZKObjectMarker::kOptionFrequency);
}

// A typed name without a number is counted from 1: "Cue" gives Cue1, Cue2, Cue3. A typed number is
// where counting starts, and its width is kept: "Cue07" gives Cue07, Cue08, Cue09.
TEST(ShapeInspector, RenumberNumbersEveryShapeFromTheNameField) {
    struct Case {
        const char* what;
        const ZKClass* cls;
        ZKClassID objectClass;
        const char* typed;
        std::vector<std::string> names;
        // What the name field shows afterwards: the new name of the first shape, not the text
        // typed.
        const char* field;
        const char* action;
    };
    const Case cases[] = {
        {"markers",
         ZKObjectMarker::_Class(),
         ZKObjectMarker::_ClassID(),
         "Cue",
         {"Cue1", "Cue2", "Cue3"},
         "Cue1",
         "Change Marker Name"},
        {"numbered markers",
         ZKObjectMarker::_Class(),
         ZKObjectMarker::_ClassID(),
         "Cue07",
         {"Cue07", "Cue08", "Cue09"},
         "Cue07",
         "Change Marker Name"},
        {"symbols",
         ZKObjectSymbol::_Class(),
         CTestSymbol::_ClassID(),
         "Note",
         {"Note1", "Note2", "Note3"},
         "Note1",
         "Change Symbol Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShapePanel panel(c.cls, c.objectClass, kSeveral, {"-name:one", "-name:two", "-name:three"});
        panel.Send(kZKGUISignalOpen, 0);
        EXPECT_EQ(panel.Control(1)->GetValueAsString(), ZKString("one"));
        // The text goes into the field without a change event, so the shapes still have their old
        // names when the button is pressed. Renumber must therefore take the name from the field,
        // not from a shape.
        panel.Control(1)->SetMuteRefresh(true);
        panel.Control(1)->SetValueAsString(c.typed);
        panel.Control(1)->SetMuteRefresh(false);
        const ZKGUIEvent event = panel.Send(kZKGUISignalChange, 2);
        EXPECT_EQ(event.actionName, ZKString(c.action));
        std::vector<std::string> names;
        for (size_t i = 0; i < panel.Count(); ++i) {
            // Copied into a std::string, so the names are compared by content and in the order of
            // the shapes.
            names.push_back(panel.At<ZKObject>(i)->Name().c_str());
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(panel.Control(1)->GetValueAsString(), ZKString(c.field));
    }
}

// In contrast to Renumber, typing a name gives every shape the very same one, with no number
// added.
TEST(ShapeInspector, TheNameFieldNamesEveryShape) {
    struct Case {
        const ZKClass* cls;
        ZKClassID objectClass;
        const char* action;
    };
    for (const Case& c :
         {Case{ZKObjectMarker::_Class(), ZKObjectMarker::_ClassID(), "Change Marker Name"},
          Case{ZKObjectSymbol::_Class(), CTestSymbol::_ClassID(), "Change Symbol Name"}}) {
        SCOPED_TRACE(c.action);
        ShapePanel panel(c.cls, c.objectClass, kSeveral, {"-name:a", "-name:b"});
        // No open event comes first: a change has to work on the edited shapes alone.
        const ZKGUIEvent event = panel.Change(1, "Start");
        EXPECT_EQ(event.actionName, ZKString(c.action));
        EXPECT_STREQ(panel.At<ZKObject>(0)->Name().c_str(), "Start");
        EXPECT_STREQ(panel.At<ZKObject>(1)->Name().c_str(), "Start");
    }
}

// The title names the kind of symbol only when a single one is edited. Bounds (100;4;250;10) show
// as 1 to 2.5 seconds and 200 to 500 hertz, and opacity 0.5 shows as 50 in both of its controls.
TEST(SymbolInspector, OpeningTitlesThePanelAndShowsTheFirstSymbol) {
    {
        ShapePanel one(ZKObjectSymbol::_Class(), CTestSymbol::_ClassID(), kOne,
                       {"-name:S -bounds:(100;4;250;10) -opacity:0.5"});
        one.Send(kZKGUISignalOpen, 0);
        EXPECT_EQ(one.Panel()->GetPanelTitle(), ZKString("Symbol (Test Symbol)"));
        EXPECT_TRUE(one.Control(1)->IsEnabled());
        EXPECT_EQ(one.Control(1)->GetValueAsString(), ZKString("S"));
        EXPECT_EQ(one.Control(3)->GetValueAsFloat64(), 50);
        EXPECT_EQ(one.Control(4)->GetValueAsFloat64(), 50);
        EXPECT_EQ(one.Control(7)->GetValueAsTimeHMS(), 1);
        EXPECT_EQ(one.Control(8)->GetValueAsTimeHMS(), 2.5);
        EXPECT_EQ(one.Control(9)->GetValueAsFloat64(), 200);
        EXPECT_EQ(one.Control(10)->GetValueAsFloat64(), 500);
    }
    ShapePanel two(ZKObjectSymbol::_Class(), CTestSymbol::_ClassID(), kSeveral,
                   {"-name:a", "-name:b"});
    two.Send(kZKGUISignalOpen, 0);
    EXPECT_EQ(two.Panel()->GetPanelTitle(), ZKString("Symbol"));
}

// Start and end are edited in pairs, so a change must read both fields and still leave a proper
// rectangle. Typing 4 and 1 seconds gives 100 to 400, and 1000 and 500 hertz give 10 to 20. Two
// equal frequencies of 300 meet at height 6 and are spread to 5.9995 and 6.0005, an extent of
// 0.001.
TEST(SymbolInspector, ChangesKeepTheGeometryValid) {
    struct Case {
        std::vector<std::pair<unsigned int, const char*>> typed;  // all but the last unsent
        const char* action;
        // In the order left, low, right, high: times are the first and third values, frequencies
        // the second and fourth.
        ZGRect bounds;
        double opacity;
        std::vector<std::pair<unsigned int, double>> shown;
    };
    // Every symbol starts with bounds (100; 4; 250; 10) and opacity 0.5.
    const Case cases[] = {
        {{{3, "30"}}, "Change Symbol Opacity", {100, 4, 250, 10}, 0.3, {{3, 30}, {4, 30}}},
        {{{3, "150"}}, "Change Symbol Opacity", {100, 4, 250, 10}, 1, {{3, 100}, {4, 100}}},
        {{{4, "-5"}}, "Change Symbol Opacity", {100, 4, 250, 10}, 0, {{3, 0}, {4, 0}}},
        {{{7, "2"}, {8, "0:03"}},
         "Change Symbol Position",
         {200, 4, 300, 10},
         0.5,
         {{7, 2}, {8, 3}}},
        // Times given the wrong way round are put in order.
        {{{7, "4"}, {8, "1"}}, "Change Symbol Position", {100, 4, 400, 10}, 0.5, {{7, 1}, {8, 4}}},
        {{{9, "1000"}, {10, "500"}},
         "Change Symbol Position",
         {100, 10, 250, 20},
         0.5,
         {{9, 500}, {10, 1000}}},
        // Thinner than the smallest extent: widened about the middle (shown in whole hertz).
        {{{9, "300"}, {10, "300"}},
         "Change Symbol Position",
         {100, 5.9995, 250, 6.0005},
         0.5,
         {{9, 300}, {10, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.typed.back().first);
        ShapePanel panel(ZKObjectSymbol::_Class(), CTestSymbol::_ClassID(), kOne,
                         {"-bounds:(100;4;250;10) -opacity:0.5"});
        panel.Send(kZKGUISignalOpen, 0);
        for (size_t i = 0; i + 1 < c.typed.size(); ++i) {
            // Stored without a change event, so the symbol is untouched until the last value is
            // sent. The handler then finds both new values, as if the pair had been typed
            // together.
            panel.Control(c.typed[i].first)->SetValueAsString(c.typed[i].second);
        }
        const ZKGUIEvent event = panel.Change(c.typed.back().first, c.typed.back().second);
        EXPECT_EQ(event.actionName, ZKString(c.action));
        const CTestSymbol* symbol = panel.At<CTestSymbol>(0);
        // Compared with a tolerance, as the bounds come from converted seconds and hertz and may
        // carry rounding errors.
        ExpectNear(symbol->GetMapBounds(), c.bounds);
        EXPECT_EQ(symbol->GetMapBoundsBox(), symbol->GetMapBounds());
        EXPECT_NEAR(symbol->GetOpacity(), c.opacity, 1e-12);
        for (const auto& [control, value] : c.shown) {
            // Controls 7 and 8 hold times and are read in seconds, the others as plain numbers.
            // Values put in order must show in their new places: 4 and 1 typed, 1 and 4 shown.
            EXPECT_NEAR(Shown(panel, control, control == 7 || control == 8), value, 1e-9)
                << control;
        }
    }
}

}  // namespace
