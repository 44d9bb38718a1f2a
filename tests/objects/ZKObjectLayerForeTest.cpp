/*
 * Builds small trees holding one marker or symbol layer and checks what the layer reports about
 * the shapes below it: which one lies at a point, what is drawn, the bounds, and the lines given
 * to a magnetic grid. Shapes are added first; the layer's sorted array of them is then rebuilt
 * either by an explicit Sync or by the first call that reads it, and several tests rely on the
 * second way. Selection is set and queried under one shared client ID. The tests of properties and
 * of the inspector panel use a layer outside any tree and therefore delete it themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "graphics/geometry/ZGAffineTransform.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKFindParam.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "objects/shapes/ZKMagneticGrid.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/objects/LayerTestSupport.h"
#include "tests/objects/ShapeTestSupport.h"
#include "tests/objects/TestClasses.h"
#include "tree/notifier/ZKTreeNotifier.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

// Selection is kept per client, so SetSelected, the find parameters and FillMagneticGrid must all
// be given this same ID; with another one, a symbol selected here would not count as selected
// there.
const ZKNSClientID kView = ZKNSClientIDMake(2);

// A layer of class T below a master layer, with shapes added below it; synchronised by Sync.
template <class T>
struct LayerWithShapes {
    // The initialiser of node already uses tree, which works because tree is declared before it;
    // swapping the two members would use the tree before it is constructed.
    LayerWithShapes() : node(tree.Add(tree.Top(), ZKNew<T>(nullptr))) {}
    // The cast is unchecked. It holds because the constructor put an object of exactly class T
    // into this node.
    T& Layer() const { return *static_cast<T*>(node->Object()); }
    ZKNode* Add(ZKObject* shape) { return tree.Add(node, shape); }
    // Returns the ID of the newly built array, or 0 when nothing had changed and the old array was
    // kept.
    uint32_t Sync() { return Layer().SynchronizeFLFastLinks(); }
    // FindShape writes its result into the same structure that carries the query, so the filled
    // parameters are returned whole. With the identity transform the tolerance is in map units
    // too.
    ZKFindParam Find(double x, double y, int32_t mode, double tolerance = 2.0) const {
        ZKFindParam params;
        params.point = ZGPoint{x, y};
        params.tolerance = tolerance;
        params.mode = mode;
        params.client = kView;
        Layer().FindShape(params, kZGAffineTransformIdentity);
        return params;
    }

    LayerTree tree;
    ZKNode* node;
};

// A point to look for in map units, the find mode, and the node and zone expected (null and 0
// for nothing found).
struct FindCase {
    double x;
    double y;
    int32_t mode;
    ZKNode* found;
    ZKFindZone zone;
};

// N is deduced from the table, so cases can be added without keeping a count. The point and mode
// go into each message because a failure inside the loop would otherwise not tell which case it
// was.
template <class T, size_t N>
void ExpectFinds(const LayerWithShapes<T>& layer, const FindCase (&cases)[N]) {
    for (const FindCase& c : cases) {
        const ZKFindParam params = layer.Find(c.x, c.y, c.mode);
        EXPECT_EQ(params.node, c.found) << c.x << ", " << c.y << " mode " << c.mode;
        EXPECT_EQ(params.zone, c.zone) << c.x << ", " << c.y << " mode " << c.mode;
    }
}

// The markers are added out of order, at 10, 30 and 20, so a search by position works only if the
// layer sorts them. Reach is measured along X alone: (11, 40) still finds the marker at 10. Y only
// picks the zone: at (21, 6) the line at 5 is 1 away, within the tolerance of 2, while at (21, 9)
// it is 4 away and the body is reported.
TEST(ZKObjectLayerMarker, FindsTheNearestMarkerWithinReach) {
    LayerWithShapes<ZKObjectLayerMarker> layer;
    ZKNode* m10 = layer.Add(ZKNew<ZKObjectMarker>("-pos:(10;0)"));
    ZKNode* m30 = layer.Add(ZKNew<ZKObjectMarker>("-pos:(30;0)"));
    ZKNode* m20 = layer.Add(ZKNew<ZKObjectMarker>("-pos:(20;5)"));
    // The first reader synchronises the array.
    EXPECT_EQ(layer.Find(20, 0, kZKFindModeAll).node, m20);
    // A result of 0 shows that the Find above has already rebuilt the array.
    EXPECT_EQ(layer.Sync(), 0u);
    const FindCase cases[] = {
        {25, 0, kZKFindModeAll, nullptr, 0},                 // 5 away from both: out of reach
        {15, 40, kZKFindModeAll, nullptr, 0},                // between two: the later, too far
        {11, 40, kZKFindModeAll, m10, kZKFindZoneBody},      // no frequency line
        {21, 6, kZKFindModeAll, m20, kZKFindZoneFrequency},  // near its frequency line
        {21, 9, kZKFindModeAll, m20, kZKFindZoneBody},
        {29, 0, kZKFindModeSelected, nullptr, 0},  // not selected
        {29, 0, kZKFindModeSelectedFirst, m30, kZKFindZoneBody},
    };
    ExpectFinds(layer, cases);
    // The point at 29 found nothing in this mode while the marker was unselected, so the selection
    // alone makes the difference. The last check below also shows that reach includes its limit: a
    // distance of 5 with a tolerance of 5 is a hit.
    m30->NState().SetSelected(kView, true, false);
    EXPECT_EQ(layer.Find(29, 0, kZKFindModeSelected).node, m30);
    // Exactly between two markers the later one is the nearest.
    EXPECT_EQ(layer.Find(25, 0, kZKFindModeAll, 5.0).node, m30);
}

// Runs the same deletion with both values of the flag given to UpdateObjectsStamp; readers must
// drop the deleted marker in either case.
TEST(ZKObjectLayerMarker, ReadersSkipMarkersTheNotifierSawDeleted) {
    for (const bool heldBack : {false, true}) {
        SCOPED_TRACE(heldBack ? "held back" : "published");
        LayerWithShapes<ZKObjectLayerMarker> layer;
        ZKNode* m10 = layer.Add(ZKNew<ZKObjectMarker>("-pos:(10;0)"));
        ZKNode* m30 = layer.Add(ZKNew<ZKObjectMarker>("-pos:(30;0)"));
        // The array has to contain the second marker before the deletion. Without this call the
        // first Find would build it from the remaining node and the test would prove nothing about
        // stale entries.
        ASSERT_NE(layer.Sync(), 0u);
        ZKTreeNotifier notifier(&layer.tree.Tree());
        const ZKTreeSel deleted = ZKTreeSelWithNode(&layer.tree.Tree(), m30);
        // The preparation comes before the deletion, while the selected node is still in the tree,
        // and the stamp update follows it.
        ASSERT_EQ(notifier.UpdateObjectsStampPrepare(deleted, kZKTreeActionDeleted), 0);
        ASSERT_EQ(layer.tree.Tree().DoTreeSelDelete(deleted), 0);
        notifier.UpdateObjectsStamp(heldBack);
        // Nothing synchronised by hand.
        EXPECT_EQ(layer.Find(29, 0, kZKFindModeAll).node, nullptr);
        EXPECT_EQ(layer.Find(11, 0, kZKFindModeAll).node, m10);
        // With the marker at 30 gone, the extent shrinks to the X of the one that remains.
        EXPECT_EQ(layer.Layer().GetMapExtent(), 10);
        ASSERT_EQ(layer.Layer().GetShapes()->size(), 1u);
        EXPECT_EQ((*layer.Layer().GetShapes())[0], m10->Object());
    }
}

// Only a weight strictly below the threshold dims: 0.5 against 0.6 scales 200, 100 and 1 by 0.4 to
// 80, 40 and 0, the last one cut down from 0.4, and leaves alpha at 128. A weight equal to the
// threshold, or none given, keeps the full colour.
TEST(ZKObjectLayerMarker, GivesItsMarkersItsColourDimmedBelowTheThreshold) {
    LayerWithShapes<ZKObjectLayerMarker> layer;
    auto* light = static_cast<ZKObjectMarker*>(
        layer.Add(ZKNew<ZKObjectMarker>("-pos:(1;0) -weight:0.5"))->Object());
    auto* equal = static_cast<ZKObjectMarker*>(
        layer.Add(ZKNew<ZKObjectMarker>("-pos:(2;0) -weight:0.6"))->Object());
    auto* plain =
        static_cast<ZKObjectMarker*>(layer.Add(ZKNew<ZKObjectMarker>("-pos:(3;0)"))->Object());
    EXPECT_EQ(light->DrawingColour(), kZGColorWhite) << "no layer yet";
    layer.Layer().SetColor(ZGColor{200, 100, 1, 128});
    layer.Layer().SetThreshold(0.6);
    // Synchronising is what links each marker to its layer; before it, the marker falls back to
    // white as checked above.
    layer.Sync();
    EXPECT_EQ(light->DrawingColour(), (ZGColor{80, 40, 0, 128}));
    EXPECT_EQ(equal->DrawingColour(), (ZGColor{200, 100, 1, 128}));
    EXPECT_EQ(plain->DrawingColour(), (ZGColor{200, 100, 1, 128}));
}

TEST(ZKObjectLayerMarker, AMarkerMovedOutForgetsItsOldLayer) {
    LayerWithShapes<ZKObjectLayerMarker> layer;
    ZKNode* node = layer.Add(ZKNew<ZKObjectMarker>("-pos:(1;0)"));
    const auto* marker = static_cast<const ZKObjectMarker*>(node->Object());
    layer.Layer().SetColor(ZGColor{200, 100, 1, 255});
    layer.Sync();
    ASSERT_EQ(marker->GetLayerLink(), &layer.Layer());
    // Moved under the master layer, then its old layer deleted before any layer synchronises
    // it again: the marker must not reach the deleted layer.
    node->Unlink();
    // Under the master layer the marker is outside the subtree deleted next, so it survives and
    // can still be asked for its colour.
    layer.tree.Top()->Link(node, kZKLinkModeLastChild);
    EXPECT_EQ(marker->GetLayerLink(), nullptr);
    ASSERT_EQ(layer.tree.Tree().rDoTreeSelDelete(layer.node), 0);
    EXPECT_EQ(marker->DrawingColour(), kZGColorWhite);
}

// The nearest marker on each side of the area counts as well as those inside. For X 22 to 28 that
// gives 20 and 30 but neither 10 nor 40; for 31 to 60 it gives 30 from the left and 40 from
// within. Only the marker at 20 has a frequency line, hence the single horizontal line at 5.
TEST(ZKObjectLayerMarker, AddsGridLinesForTheMarkersAroundTheArea) {
    LayerWithShapes<ZKObjectLayerMarker> layer;
    for (const char* pos : {"(10;0)", "(20;5)", "(30;0)", "(40;0)"})
        layer.Add(ZKNew<ZKObjectMarker>("-pos:%s", pos));
    layer.Sync();
    struct Case {
        ZGRect area;
        std::vector<double> vertical;
        std::vector<double> horizontal;
    };
    const Case cases[] = {
        {{22, 0, 28, 10}, {20, 30}, {5}},
        {{31, 0, 60, 10}, {30, 40}, {}},
        {{22, 10, 28, 10}, {}, {}},  // an empty area
    };
    for (const Case& c : cases) {
        // Lines accumulate in a grid, so each case needs a fresh one.
        ZKMagneticGrid grid(kZGAffineTransformIdentity);
        layer.Layer().FillMagneticGrid(&grid, c.area, kView);
        std::vector<double> vertical;
        std::vector<double> horizontal;
        for (const ZKMagneticGrid::ZKLine& line : grid.GetLines()) {
            if (line.vertical != 0) {
                vertical.push_back(line.position);
                EXPECT_EQ(line.kinds, kZKMagneticMinX | kZKMagneticCenterX | kZKMagneticMaxX);
                // An unbounded line attracts a dragged shape however far away it is along the
                // line, which suits a marker that spans the full height.
                EXPECT_EQ(line.unbounded, 1);
            } else {
                horizontal.push_back(line.position);
                EXPECT_EQ(line.kinds, kZKMagneticMinY | kZKMagneticCenterY | kZKMagneticMaxY);
            }
        }
        EXPECT_EQ(vertical, c.vertical) << c.area.x0;
        EXPECT_EQ(horizontal, c.horizontal) << c.area.x0;
    }
}

// Values outside 0 to 1 are limited, not refused: 1.7 becomes 1 and -2 becomes 0, and the call
// still returns 0. A property absent from the dictionary keeps its former value.
TEST(ZKObjectLayerMarker, TakesLimitedDictionaryValues) {
    struct Case {
        const char* name;
        ZKValue threshold;
        ZKValue color;
        double expectedThreshold;
        ZGColor expectedColor;
    };
    const ZGColor kept{9, 8, 7, 255};
    const Case cases[] = {
        {"too high", ZKValueSetasFloat64(1.7), ZKValue(), 1.0, kept},
        {"too low", ZKValueSetasFloat64(-2), ZKValue(), 0.0, kept},
        {"colour", ZKValue(), ZKValueSetasZGColor(ZGColor{1, 2, 3, 4}), 0.5, ZGColor{1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* layer = ZKNew<ZKObjectLayerMarker>(nullptr);
        layer->SetThreshold(0.5);
        layer->SetColor(kept);
        ZKDictionary dictionary;
        // An empty value stands for a missing key, so it must not be stored.
        if (!c.threshold.IsEmpty()) dictionary.SetValue("Threshold", c.threshold);
        if (!c.color.IsEmpty()) dictionary.SetValue("Color", c.color);
        EXPECT_EQ(layer->kalcSetObjectProperties(dictionary), 0);
        EXPECT_EQ(layer->GetThreshold(), c.expectedThreshold);
        EXPECT_EQ(layer->GetColor(), c.expectedColor);
        // Reading the properties back shows that the limited value is what gets written, not the
        // one passed in.
        ZKDictionary written;
        EXPECT_EQ(layer->kalcGetObjectProperties(&written), 0);
        EXPECT_EQ(ZKValueGetasFloat64(written.GetValue("Threshold"), false), c.expectedThreshold);
        ZGColor color;
        EXPECT_TRUE(ZKValueGetasZGColor(written.GetValue("Color"), &color, false));
        EXPECT_EQ(color, c.expectedColor);
        ZKClass::DeleteObject(layer);
    }
}

// The open signal copies the layer's values into the panel. A change signal goes the other way:
// the layer reads the named control, limits the value, and writes it back to both the slider and
// the number field.
TEST(ZKObjectLayerMarker, KeepsThresholdControlsInStepInItsPanel) {
    ZKGUIDesc* panel = ZKObjectLayerMarker::BuildInspectorGUIDesc();
    EXPECT_EQ(panel->GetPanelTitle(), "Markers");
    auto* layer = ZKNew<ZKObjectLayerMarker>(nullptr);
    layer->SetThreshold(0.125);
    ZKGUIEvent open{};
    open.signal = kZKGUISignalOpen;
    EXPECT_EQ(layer->zkmInspector(*panel, open), 0);
    EXPECT_EQ(panel->GetValueAsFloat64(ZKObjectLayerMarker::kCtrlThresholdSlider), 0.125);
    EXPECT_EQ(panel->GetValueAsZGColor(ZKObjectLayerMarker::kCtrlColor), kZGColorWhite);
    struct Case {
        unsigned int control;
        double value;
        double threshold;
    };
    const Case cases[] = {{ZKObjectLayerMarker::kCtrlThresholdNumber, 1.7, 1.0},
                          {ZKObjectLayerMarker::kCtrlThresholdSlider, 0.3, 0.3}};
    for (const Case& c : cases) {
        // The control gets its value before the signal is sent, because the handler reads it from
        // the panel. Entering 1.7 in the number field must leave 1 in both controls.
        panel->SetValueAsFloat64(c.control, c.value);
        ZKGUIEvent change{};
        change.signal = kZKGUISignalChange;
        change.controlID = c.control;
        EXPECT_EQ(layer->zkmInspector(*panel, change), 0);
        EXPECT_DOUBLE_EQ(layer->GetThreshold(), c.threshold);
        EXPECT_DOUBLE_EQ(panel->GetValueAsFloat64(ZKObjectLayerMarker::kCtrlThresholdNumber),
                         c.threshold);
        EXPECT_DOUBLE_EQ(panel->GetValueAsFloat64(ZKObjectLayerMarker::kCtrlThresholdSlider),
                         c.threshold);
        EXPECT_EQ(change.actionName, "Change Markers Threshold");
    }
    panel->SetValueAsZGColor(ZKObjectLayerMarker::kCtrlColor, ZGColor{10, 20, 30, 255});
    ZKGUIEvent change{};
    change.signal = kZKGUISignalChange;
    change.controlID = ZKObjectLayerMarker::kCtrlColor;
    EXPECT_EQ(layer->zkmInspector(*panel, change), 0);
    EXPECT_EQ(layer->GetColor(), (ZGColor{10, 20, 30, 255}));
    EXPECT_EQ(change.actionName, "Change Markers Color");
    ZKClass::DeleteObject(layer);
    delete panel;
}

TEST(ZKObjectLayerFore, RebuildsItsArrayOnceAndBoundsItsShapes) {
    // A layer without shapes has zero width but its full height. The temporary lives until the end
    // of the statement, so the reference from Layer stays valid during the call.
    EXPECT_EQ(LayerWithShapes<ZKObjectLayerMarker>().Layer().GetGlobalMapBounds(),
              (ZGRect{0, 0, 0, 441}));
    LayerWithShapes<ZKObjectLayerMarker> markers;
    markers.Add(ZKNew<ZKObjectMarker>("-pos:(70;0)"));
    markers.Add(ZKNew<ZKObjectMarker>("-pos:(15;0)"));
    const uint32_t before = markers.Layer().GetArrayID();
    const uint32_t id = markers.Sync();
    EXPECT_GT(id, before);
    EXPECT_EQ(markers.Layer().GetArrayID(), id);
    EXPECT_EQ(markers.Sync(), 0u) << "nothing changed since";
    ASSERT_EQ(markers.Layer().GetShapes()->size(), 2u);
    // The marker at 15 was added second yet comes first, as the array is ordered by X.
    EXPECT_EQ(ZKObjectShape::GetReferenceMapPosX((*markers.Layer().GetShapes())[0]), 15);
    EXPECT_EQ(markers.Layer().GetGlobalMapBounds(), (ZGRect{0, 0, 70, 441}));

    LayerWithShapes<ZKObjectLayerSymbol> symbols;
    symbols.Add(ZKNew<CTestSymbol>("-bounds:(5;0;50;10)"));
    // Seventeen significant digits carry the double through the text unchanged, so the symbol is
    // turned by exactly the angle given.
    symbols.Add(ZKNew<CTestSymbol>("-bounds:(0;0;20;10) -rotation:%.17g", std::numbers::pi / 2));
    // If this marker were taken in, the bounds checked below would reach to 90 instead of 50.
    symbols.Add(ZKNew<ZKObjectMarker>("-pos:(90;0)"));
    symbols.Sync();
    EXPECT_EQ(symbols.Layer().GetShapes()->size(), 2u) << "only symbols";
    // The turned symbol's box is 10 wide about X 10.
    EXPECT_EQ(symbols.Layer().GetGlobalMapBounds(), (ZGRect{0, 0, 50, 441}));
}

// The symbol added last lies on top, so (30, 30), inside both squares, gives the second one unless
// the mode prefers the selected first. Corners count as handles only on a selected symbol. The
// turned one rotates about its centre (120, 5) and covers X 115 to 125 and Y -15 to 25: (120, 15)
// hits it, (105, 5) does not.
TEST(ZKObjectLayerSymbol, FindsTheTopmostSymbolUnderThePointByMode) {
    LayerWithShapes<ZKObjectLayerSymbol> layer;
    ZKNode* low = layer.Add(ZKNew<CTestSymbol>("-bounds:(0;0;40;40)"));
    ZKNode* high = layer.Add(ZKNew<CTestSymbol>("-bounds:(20;20;60;60)"));
    ZKNode* turned = layer.Add(
        ZKNew<CTestSymbol>("-bounds:(100;0;140;10) -rotation:%.17g", std::numbers::pi / 2));
    low->NState().SetSelected(kView, true, false);
    const FindCase cases[] = {
        {30, 30, kZKFindModeAll, high, kZKFindZoneBody},
        {30, 30, kZKFindModeSelectedFirst, low, kZKFindZoneBody},
        {30, 30, kZKFindModeSelected, low, kZKFindZoneBody},
        {30, 30, kZKFindModeSelectedHandles, nullptr, 0},
        {40, 0, kZKFindModeSelectedHandles, low, kZKFindZoneRight | kZKFindZoneBottom},
        {40, 0, kZKFindModeAll, low, kZKFindZoneRight | kZKFindZoneBottom},
        {60, 20, kZKFindModeAll, high, kZKFindZoneBody},  // an unselected symbol's corner
        {120, 15, kZKFindModeAll, turned, kZKFindZoneBody},
        {105, 5, kZKFindModeAll, nullptr, 0},  // inside the unturned rectangle only
        {70, 70, kZKFindModeAll, nullptr, 0},
    };
    ExpectFinds(layer, cases);
}

// The widened rectangle ends at X 42 and Y 31.5. A symbol starting at 41 with width 4 begins at
// 40.8 once widened and is drawn; one at 43 with width 5 begins at 42.75 and is not. Likewise in
// Y, 31 with height 4 gives 30.8, and 32 with height 3 gives 31.85.
TEST(ZKObjectLayerSymbol, DrawsSymbolsNearTheVisibleRectangle) {
    struct Case {
        const char* bounds;
        bool drawn;
    };
    // The visible rectangle is 40 by 30: the layer draws what meets it widened by 2 and 1.5,
    // each symbol widened by 5 % of its own size.
    const Case cases[] = {
        {"(41;10;45;20)", true},
        {"(43;10;48;20)", false},
        {"(10;31;20;35)", true},
        {"(10;32;20;35)", false},
    };
    for (const Case& c : cases) {
        LayerWithShapes<ZKObjectLayerSymbol> layer;
        layer.Add(ZKNew<CTestSymbol>("-bounds:%s", c.bounds));
        ZKDrawEvent event;
        event.rect = ZGRect{0, 0, 40, 30};
        // The probe is larger than the visible rectangle, so a symbol drawn just outside that
        // rectangle still leaves pixels to detect.
        DrawingProbe probe(64, 64);
        EXPECT_EQ(layer.Layer().DrawShapes(probe.ctx, event), 0);
        EXPECT_EQ(!probe.IsBlank(), c.drawn) << c.bounds;
    }
}

// Each edge yields two lines: at Y 20 one aligns the dragged shape's own lower edge, the other
// lets its upper edge touch there. With one line per centre that makes ten. The selected symbol
// adds none, which would otherwise appear at 12, 22, 28 and 58, and neither does the one at X 200,
// beyond the area.
TEST(ZKObjectLayerSymbol, AddsGridLinesAtTheEdgesOfUnselectedSymbols) {
    LayerWithShapes<ZKObjectLayerSymbol> layer;
    layer.Add(ZKNew<CTestSymbol>("-bounds:(10;20;30;60)"));
    ZKNode* selected = layer.Add(ZKNew<CTestSymbol>("-bounds:(12;22;28;58)"));
    layer.Add(ZKNew<CTestSymbol>("-bounds:(200;20;230;60)"));
    selected->NState().SetSelected(kView, true, false);
    ZKMagneticGrid grid(kZGAffineTransformIdentity);
    layer.Layer().FillMagneticGrid(&grid, ZGRect{0, 0, 100, 100}, kView);
    struct Line {
        bool vertical;
        double position;
        uint32_t kinds;
    };
    const Line expected[] = {
        {false, 20, kZKMagneticMaxY},    {false, 60, kZKMagneticMinY},
        {false, 40, kZKMagneticCenterY}, {false, 20, kZKMagneticMinY},
        {false, 60, kZKMagneticMaxY},    {true, 10, kZKMagneticMinX},
        {true, 30, kZKMagneticMaxX},     {true, 20, kZKMagneticCenterX},
        {true, 10, kZKMagneticMaxX},     {true, 30, kZKMagneticMinX},
    };
    // A fatal check, since the loop below indexes the grid's lines by the length of the expected
    // table. The order is compared too, horizontal lines first.
    ASSERT_EQ(grid.GetLines().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ZKMagneticGrid::ZKLine& line = grid.GetLines()[i];
        EXPECT_EQ(line.vertical != 0, expected[i].vertical) << i;
        EXPECT_EQ(line.position, expected[i].position) << i;
        EXPECT_EQ(line.kinds, expected[i].kinds) << i;
        // Bounded lines, unlike those of markers, take the distance to their owner into account
        // when the grid chooses among them.
        EXPECT_EQ(line.unbounded, 0) << i;
    }
}

}  // namespace
