// Vector symbols: their brush and pen by default, in records of either byte order and in
// dictionaries, the brush and pen their draw events recommend, and the pen and brush panels.
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGPen.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/shapes/ZKObjectSymbolVect.h"
#include "tests/objects/ObjectRecords.h"
#include "tests/objects/ObjectsTestEnvironment.h"
#include "tests/objects/ShapeTestSupport.h"
#include "tests/objects/TestClasses.h"

namespace {

// The bundle's class under the vector symbols. Its record with the name "v": both class IDs (16
// bytes), the object level (12), the shape level (16) and the symbol level (64), then the vector
// level.
constexpr ZKClassID kBundleClassID = ZKClassIDMake("tstVect");
// The sum is 108 bytes. It holds only while the name and its end fit in four bytes, as "v" does:
// the object level is then four bytes, a text size of 4 and the padded text. A longer name in
// NewVect would move the vector level and break the offsets built on this constant.
constexpr size_t kVectorLevelOffset = 16 + 12 + 16 + 64;

// Goes through ZKNew<ZKObject> with a class ID, since the bundle's class has no C++ type here; the
// cast relies on that class descending from the vector symbols. A failed creation comes back as
// null, so tests guard the result and then assert it. The one-letter name is what
// kVectorLevelOffset counts on.
ZKObjectSymbolVect* NewVect() {
    return static_cast<ZKObjectSymbolVect*>(ZKNew<ZKObject>(kBundleClassID, "-name:v"));
}

// A brush and a pen far from the defaults.
ZGBrush PatternBrush() {
    // Eight different channel values make a swapped channel or a swapped pair of colours show up
    // in a comparison. Pattern 7 lies inside the 1 to 53 that the panel accepts.
    ZGBrush brush;
    brush.SetStylePattern(ZGColor{10, 20, 30, 40}, ZGColor{50, 60, 70, 80}, 7);
    return brush;
}

ZGPen WidePen() {
    // 12.5, 0.25 and 1.0 are exact in binary, so the pen can be compared with == after being
    // written and read. The second colour plays no part in a solid style, but the record keeps it
    // while the dictionary drops it.
    ZGPen pen(kZGBrushStyleSolid, ZGColor{1, 2, 3, 255}, ZGColor{4, 5, 6, 255}, 12.5,
              kZGPenSizeModeRelative);
    pen.SetRatio(0.25);
    pen.SetAngle(1.0);
    return pen;
}

TEST(VectorSymbol, StartsWithTheDefaultBrushAndPen) {
    ZKObjectSymbolVect* vect = NewVect();
    ObjectGuard guard(vect);
    ASSERT_NE(vect, nullptr);
    EXPECT_EQ(vect->GetBrush(), kZGBrushDefault);
    // Comparing with the constants alone would still pass if the constants themselves changed, so
    // the style and the pen size are also checked as plain values.
    EXPECT_EQ(vect->GetBrush().GetStyle(), kZGBrushStyleNone);
    EXPECT_EQ(vect->GetPen(), kZGPenDefault);
    EXPECT_EQ(vect->GetPen().GetBrush().GetStyle(), kZGBrushStyleSolid);
    EXPECT_EQ(vect->GetPen().GetSize(), 2.0f);
}

TEST(VectorSymbolRecord, Holds136BytesAndRoundTripsInBothByteOrders) {
    ZKObjectSymbolVect* vect = NewVect();
    ObjectGuard guard(vect);
    ASSERT_NE(vect, nullptr);
    vect->SetBrush(PatternBrush());
    vect->SetPen(WidePen());
    // The same object is written and read once in each byte order; the expected bytes are built in
    // that order too.
    for (unsigned int order : {1u, 2u}) {
        SCOPED_TRACE(order);
        const std::vector<uint8_t> record = RecordOf(vect, order);
        // Strictly greater, because the bundle's class writes fields of its own after this level.
        // The check also keeps the iterators below inside the record.
        ASSERT_GT(record.size(), kVectorLevelOffset + ZKObjectSymbolVect::kRecordLevelSize);
        std::vector<uint8_t> expected = BrushAndPenRecords(PatternBrush(), WidePen(), order);
        // The brush and the pen take 120 bytes together; with the 16 reserved zeros appended
        // below, that makes the 136 of kRecordLevelSize.
        expected.insert(expected.end(), 16, 0);
        ASSERT_EQ(expected.size(), ZKObjectSymbolVect::kRecordLevelSize);
        const auto level = record.begin() + kVectorLevelOffset;
        EXPECT_EQ(std::vector<uint8_t>(level, level + ZKObjectSymbolVect::kRecordLevelSize),
                  expected);

        auto* copy = static_cast<ZKObjectSymbolVect*>(ObjectFrom(record, 1, order));
        ObjectGuard copyGuard(copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetBrush(), PatternBrush());
        EXPECT_EQ(copy->GetPen(), WidePen());
        // Writing the copy again compares the whole record, including the name and the bundle's
        // own fields, which have no getter here.
        EXPECT_EQ(RecordOf(copy, order), record);
    }
}

TEST(VectorSymbolRecord, SkipsItsReservedBytesAndRefusesARecordCutShort) {
    ZKObjectSymbolVect* vect = NewVect();
    ObjectGuard guard(vect);
    ASSERT_NE(vect, nullptr);
    vect->SetPen(WidePen());
    std::vector<uint8_t> record = RecordOf(vect, 2);
    // 108 + 136 - 16 = 228: the reserved bytes are 228 to 243 of the record.
    const size_t reserved = kVectorLevelOffset + ZKObjectSymbolVect::kRecordLevelSize - 16;
    // A non-zero filler is needed, since zeros would look the same whether the reader dropped them
    // or carried them over.
    for (size_t i = reserved; i < reserved + 16; ++i) record[i] = 0xA5;
    auto* copy = static_cast<ZKObjectSymbolVect*>(ObjectFrom(record, 1, 2));
    ObjectGuard copyGuard(copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPen(), WidePen());
    // The copy writes zeros again, so the filler was not kept. The bundle's fields behind the
    // reserved bytes also match, so reading went on at the right place.
    EXPECT_EQ(RecordOf(copy, 2), RecordOf(vect, 2));

    // Cut inside the brush, inside the pen and inside the reserved bytes.
    for (size_t cut : {size_t{20}, size_t{60}, size_t{130}}) {
        SCOPED_TRACE(cut);
        // The cut counts from the start of the vector level: 20 leaves 128 bytes of record. At 130
        // the brush and the pen are complete and only reserved bytes are lacking, so the reader
        // must insist on those too, although it ignores their values.
        const std::vector<uint8_t> shortRecord(record.begin(),
                                               record.begin() + kVectorLevelOffset + cut);
        ZKObject* broken = ObjectFrom(shortRecord, 1, 2);
        ObjectGuard brokenGuard(broken);
        EXPECT_EQ(broken, nullptr);
    }
}

TEST(VectorSymbolDictionary, RoundTripsAndKeepsWhatIsAbsent) {
    ZKObjectSymbolVect* vect = NewVect();
    ObjectGuard guard(vect);
    ASSERT_NE(vect, nullptr);
    vect->SetBrush(PatternBrush());
    vect->SetPen(WidePen());
    ZKDictionary dictionary;
    ASSERT_EQ(vect->zkmGetObjectProperties(&dictionary), 0);
    EXPECT_FALSE(dictionary.GetValue(ZKString("Brush")).IsEmpty());
    EXPECT_FALSE(dictionary.GetValue(ZKString("Pen")).IsEmpty());

    // The copy starts with the default brush and pen, so what matches below can only have come
    // through the dictionary.
    ZKObjectSymbolVect* copy = NewVect();
    ObjectGuard copyGuard(copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->zkmSetObjectProperties(dictionary), 0);
    // The pen's solid brush keeps only its first colour in the dictionary form.
    ZGPen expectedPen = WidePen();
    // The brush is taken out as a copy, changed and put back. The second colour, absent from the
    // dictionary, is expected to be the default pen's and not the {4, 5, 6, 255} of WidePen.
    ZGBrush penBrush = expectedPen.GetBrush();
    penBrush.SetColor2(kZGPenDefault.GetBrush().GetColor2());
    expectedPen.SetBrush(penBrush);
    EXPECT_EQ(copy->GetBrush(), PatternBrush());
    EXPECT_EQ(copy->GetPen(), expectedPen);

    // An empty dictionary is no error and resets nothing: an absent key leaves the brush or pen as
    // it was.
    EXPECT_EQ(copy->zkmSetObjectProperties(ZKDictionary()), 0);
    EXPECT_EQ(copy->GetBrush(), PatternBrush());
    EXPECT_EQ(copy->GetPen(), expectedPen);
}

TEST(VectorSymbolDrawing, EventsRecommendTheSymbolsOwnBrushAndPen) {
    ZKObjectSymbolVect* vect = NewVect();
    ObjectGuard guard(vect);
    ASSERT_NE(vect, nullptr);
    vect->SetBrush(PatternBrush());
    ZKDrawEvent event;
    ZKDrawEventSetupForSymbol(event, vect);
    // The addresses are compared, not the values: the event points at the symbol's own members, so
    // it must not be used after the symbol is gone. The pen was left at its default, yet the event
    // still points into the symbol and not at kZGPenDefault.
    EXPECT_EQ(event.brush, &vect->GetBrush());
    EXPECT_EQ(event.pen, &vect->GetPen());
}

// A panel of the class with the inspector events sent to one symbol.
struct Panel {
    explicit Panel(unsigned int kind)
        : desc(ZKObjectSymbolVect::BuildInspectorGUIDesc(kind)), vect(NewVect()), guard(vect) {}

    // Plays the part of the inspector: the handler reads the controls of desc, edits vect and
    // writes the action name into the event. The name returned is empty when the handler gave
    // none.
    std::string Send(ZKGUISignal signal, unsigned int control) {
        ZKGUIEvent event{};
        event.signal = signal;
        event.controlID = control;
        event.objectCount = 1;
        // An EXPECT, because an ASSERT returns without a value and cannot stand in a function that
        // returns a string.
        EXPECT_EQ(vect->zkmInspector(*desc, event), 0);
        return event.actionName.c_str();
    }
    // The value must be in the control before the signal goes out, because the handler reads it
    // from there; the event carries just the control's number.
    std::string Change(unsigned int control, double value) {
        desc->SetValueAsFloat64(control, value);
        return Send(kZKGUISignalChange, control);
    }
    std::string ChooseMenu(unsigned int control, unsigned int index) {
        // Menu items count from 0, and for control 8 the index is the style's own number: 0 is
        // "None", 4 the radial gradient.
        desc->SetMenuIndex(control, index);
        return Send(kZKGUISignalChange, control);
    }
    // Which of the style-dependent brush controls show: second colour, pattern, blend, gradient
    // angle, gradient centre (the three controls of a row agree).
    std::vector<bool> Shown() const {
        // Gives five flags, from control 10 alone and then from the rows 11 to 13, 14 to 16, 17 to
        // 19 and 20 to 22. Expected lists in the tests follow this order.
        std::vector<bool> shown{desc->IsVisible(10)};
        for (unsigned int first : {11u, 14u, 17u, 20u}) {
            const bool row = desc->IsVisible(first);
            // A row that disagrees fails with the number of its first control, whose state is the
            // one returned.
            EXPECT_EQ(desc->IsVisible(first + 1), row) << first;
            EXPECT_EQ(desc->IsVisible(first + 2), row) << first;
            shown.push_back(row);
        }
        return shown;
    }

    // The order of these members matters: they are initialised as declared, and guard takes the
    // pointer that vect must already hold.
    std::unique_ptr<ZKGUIDesc> desc;
    ZKObjectSymbolVect* vect;
    ObjectGuard guard;
};

TEST(VectorSymbolInspector, ThePenPanelMarksTheGradientStyles) {
    Panel pen(ZKObjectSymbolVect::kInspectorPen);
    Panel brush(ZKObjectSymbolVect::kInspectorBrush);
    ASSERT_NE(pen.desc, nullptr);
    ASSERT_NE(brush.desc, nullptr);
    EXPECT_EQ(pen.desc->DescID(), 1u);
    EXPECT_EQ(pen.desc->GetPanelTitle(), ZKString("Pen"));
    EXPECT_EQ(brush.desc->DescID(), 2u);
    EXPECT_EQ(brush.desc->GetPanelTitle(), ZKString("Brush"));
    const std::vector<std::string> penStyles{"None", "Solid", "Hatched", "Linear Gradient *",
                                             "Radial Gradient *"};
    const std::vector<std::string> brushStyles{"None", "Solid", "Hatched", "Linear Gradient",
                                               "Radial Gradient"};
    // Both pairs deduce to the same type, a Panel pointer with a vector of strings, which lets
    // them share one braced list.
    for (const auto& [panel, styles] :
         {std::pair{&pen, penStyles}, std::pair{&brush, brushStyles}}) {
        // Asserted first, so that the loop stays within the menu's items.
        ASSERT_EQ(panel->desc->GetMenuItemCount(8), styles.size());
        for (unsigned int i = 0; i < styles.size(); ++i) {
            EXPECT_STREQ(panel->desc->GetMenuItemAtIndex(8, i).c_str(), styles[i].c_str());
        }
    }
    EXPECT_EQ(pen.desc->GetMenuItemCount(1), 2u);
    // Both panels number their shared controls alike. The size mode menu is number 1 on the pen
    // panel, and the brush panel has no such control at all.
    EXPECT_EQ(brush.desc->GetController(1), nullptr);
    int width = 0;
    int height = 0;
    pen.desc->GetPanelSize(&width, &height);
    // The pen panel is 104 taller than the brush panel; the width is fetched but not tested.
    EXPECT_EQ(height, 210);
    brush.desc->GetPanelSize(&width, &height);
    EXPECT_EQ(height, 106);
}

TEST(VectorSymbolInspector, TheStyleShowsTheControlsItUses) {
    struct Case {
        unsigned int style;
        std::vector<bool> shown;
    };
    // The order makes each row both appear and vanish. Going from 3 to 4 keeps the second colour
    // and the blend but swaps the angle for the centre, and the closing 0 hides all five.
    const Case cases[] = {
        {2, {true, true, false, false, false}},   {1, {false, false, false, false, false}},
        {3, {true, false, true, true, false}},    {4, {true, false, true, false, true}},
        {0, {false, false, false, false, false}},
    };
    // One panel serves all cases, so each style must also undo what the one before it had shown.
    Panel panel(ZKObjectSymbolVect::kInspectorBrush);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(panel.ChooseMenu(8, c.style), "Change Symbol Brush Style");
        EXPECT_EQ(panel.vect->GetBrush().GetStyle(), c.style);
        EXPECT_EQ(panel.Shown(), c.shown);
    }
    // A style past the last counts as the last.
    ZKObjectSymbolVect::LowComputeStateOfBrushPanel(*panel.desc, 9);
    // The last case was "None", which hides everything, so these controls were shown by the direct
    // call with 9, treated here as 4.
    EXPECT_EQ(panel.Shown(), (std::vector<bool>{true, false, true, false, true}));
}

TEST(VectorSymbolInspector, ChangesAreClampedAndShownAsStored) {
    struct Case {
        unsigned int kind;
        unsigned int control;
        double typed;
        double shown;
        unsigned int twin;  // the other control showing the same value
        const char* action;
    };
    // Kind 1 is the pen panel and 2 the brush panel. Sizes, ratios and patterns stop at their
    // limits, while angles wrap: a pen angle of 200 becomes 200 - 180 = 20, and a gradient angle
    // of 450 comes back as 90. The last row edits the pen's own brush, hence kind 1 with a brush
    // action.
    const Case cases[] = {
        {1, 2, 200, 96, 3, "Change Symbol Pen Size"},
        {1, 3, -5, 0, 2, "Change Symbol Pen Size"},
        {1, 4, 1.5, 1, 5, "Change Symbol Pen Ratio"},
        {1, 6, 200, 20, 7, "Change Symbol Pen Angle"},
        {2, 12, 60, 53, 13, "Change Symbol Brush Pattern"},
        {2, 12, 0, 1, 13, "Change Symbol Brush Pattern"},
        {2, 15, 2, 1, 16, "Change Symbol Brush Gradient"},
        {2, 18, 450, 90, 19, "Change Symbol Brush Pattern"},
        {1, 15, -1, 0, 16, "Change Symbol Brush Gradient"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // A new panel and symbol for each case, so that no earlier edit shows through.
        Panel panel(c.kind);
        EXPECT_EQ(panel.Change(c.control, c.typed), c.action);
        // The controls are read again after the change: the handler has written the stored value
        // back to the edited control and to its twin. The tolerance leaves room for converting an
        // angle to radians and back.
        EXPECT_NEAR(panel.desc->GetValueAsFloat64(c.control), c.shown, 1e-4);
        EXPECT_NEAR(panel.desc->GetValueAsFloat64(c.twin), c.shown, 1e-4);
    }
}

TEST(VectorSymbolInspector, ThePenPanelEditsThePenAndItsBrushOnly) {
    Panel panel(ZKObjectSymbolVect::kInspectorPen);
    EXPECT_EQ(panel.Change(2, 7), "Change Symbol Pen Size");
    EXPECT_EQ(panel.vect->GetPen().GetSize(), 7.0f);
    EXPECT_EQ(panel.Change(6, 90), "Change Symbol Pen Angle");
    // The panel works in degrees and the pen in radians, so 90 is stored as half of pi.
    EXPECT_NEAR(panel.vect->GetPen().GetAngle(), std::numbers::pi / 2, 1e-6);
    EXPECT_EQ(panel.ChooseMenu(1, 1), "Change Symbol Pen Size Mode");
    EXPECT_EQ(panel.vect->GetPen().GetSizeMode(), kZGPenSizeModeRelative);
    // Colours have no helper in Panel, so the two steps are made by hand: first the value, then
    // the signal.
    panel.desc->SetValueAsZGColor(9, ZGColor{9, 8, 7, 255});
    EXPECT_EQ(panel.Send(kZKGUISignalChange, 9), "Change Symbol Brush Color");
    EXPECT_EQ(panel.vect->GetPen().GetBrush().GetColor(), (ZGColor{9, 8, 7, 255}));
    EXPECT_EQ(panel.Change(12, 5), "Change Symbol Brush Pattern");
    EXPECT_EQ(panel.vect->GetPen().GetBrush().GetPatternIndex(), 5);
    // Controls from 8 up have the same numbers and action names on both panels. The symbol's fill
    // must therefore stay at its default while the pen's brush is edited.
    EXPECT_EQ(panel.vect->GetBrush(), kZGBrushDefault);
}

TEST(VectorSymbolInspector, TheBrushPanelEditsTheFillOnly) {
    Panel panel(ZKObjectSymbolVect::kInspectorBrush);
    // The fill's style is still "None", for which control 10 is not shown, yet the change is
    // stored.
    panel.desc->SetValueAsZGColor(10, ZGColor{1, 2, 3, 4});
    EXPECT_EQ(panel.Send(kZKGUISignalChange, 10), "Change Symbol Brush Color");
    EXPECT_EQ(panel.vect->GetBrush().GetColor2(), (ZGColor{1, 2, 3, 4}));
    // The pen's controls are not on this panel: nothing changes, nothing is named.
    EXPECT_EQ(panel.Change(2, 50), "");
    EXPECT_EQ(panel.vect->GetPen(), kZGPenDefault);

    // A panel of another ID edits nothing.
    ZKGUIDesc other("-id:7");
    // Control 2 has the number of the pen size and holds 50, a size the pen could take, so nothing
    // but the panel's ID tells the handler to leave the pen alone.
    other.NewController("-id:2 -type:EditNum -pos:(0;0) -dim:(10;10)");
    other.SetValueAsFloat64(2, 50);
    ZKGUIEvent event{};
    event.signal = kZKGUISignalChange;
    event.controlID = 2;
    // Sent without Panel::Send, which would pass the panel's own description.
    EXPECT_EQ(panel.vect->zkmInspector(other, event), 0);
    EXPECT_TRUE(event.actionName.IsEmpty());
    EXPECT_EQ(panel.vect->GetPen(), kZGPenDefault);
}

TEST(VectorSymbolInspector, TheCentreSliderRunsUpward) {
    Panel panel(ZKObjectSymbolVect::kInspectorBrush);
    ZGBrush brush;
    // The centre is x 0.3 and y 0.2; two different values make a mix-up of the axes visible.
    brush.SetStyleRadialGradient(ZGColor{}, ZGColor{}, 0.5, 0.3, 0.2);
    panel.vect->SetBrush(brush);
    // Setting the brush from code does not refresh the panel here; the open signal fills the
    // controls from the symbol. The slider turns y over, so 0.2 shows as 1 - 0.2 = 0.8, while x is
    // shown as it is.
    panel.Send(kZKGUISignalOpen, 0);
    EXPECT_NEAR(panel.desc->GetValueAsFloat64(22), 0.8, 1e-6);
    EXPECT_NEAR(panel.desc->GetValueAsFloat64(21), 0.3, 1e-6);
    EXPECT_EQ(panel.desc->GetMenuIndex(8), 4u);
    EXPECT_EQ(panel.Shown(), (std::vector<bool>{true, false, true, false, true}));

    EXPECT_EQ(panel.Change(22, 0.9), "Change Symbol Brush Gradient");
    // The same turn on the way back: a slider at 0.9 stores 1 - 0.9 = 0.1.
    EXPECT_NEAR(panel.vect->GetBrush().GetGradientCenterY(), 0.1, 1e-6);
    EXPECT_EQ(panel.Change(21, 0.6), "Change Symbol Brush Gradient");
    EXPECT_NEAR(panel.vect->GetBrush().GetGradientCenterX(), 0.6, 1e-6);
}

TEST(VectorSymbolInspector, OpeningThePenPanelShowsThePen) {
    Panel panel(ZKObjectSymbolVect::kInspectorPen);
    panel.vect->SetPen(WidePen());
    panel.Send(kZKGUISignalOpen, 0);
    EXPECT_EQ(panel.desc->GetMenuIndex(1), 1u);
    // The size field shows whole numbers, the slider the size itself.
    EXPECT_NEAR(panel.desc->GetValueAsFloat64(3), 12.5, 1e-6);
    EXPECT_NEAR(panel.desc->GetValueAsFloat64(5), 0.25, 1e-6);
    // The pen's angle of 1 radian is shown in degrees, about 57.2958.
    EXPECT_NEAR(panel.desc->GetValueAsFloat64(7), 180 / std::numbers::pi, 1e-4);
    EXPECT_EQ(panel.desc->GetMenuIndex(8), 1u);
    EXPECT_EQ(panel.desc->GetValueAsZGColor(9), (ZGColor{1, 2, 3, 255}));
}

}  // namespace
