/*
 * Checks how a master layer gathers the layers below its node, draws them, searches them for the
 * shape at a point, fills a magnetic grid and measures the map. Many tests start from a Score, a
 * small tree with each layer shown in one view. The master layer answers from arrays it keeps, so
 * a test that links nodes directly must call SynchronizeFLFastLinks or RebuildLayerArray before
 * reading, while changes announced through a ZKTreeNotifier are picked up by the next reader. Fore
 * layers are judged by the pixels of a DrawingProbe, back layers by the shared BackLayerDrawLog.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/geometry/ZGAffineTransform.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKFindParam.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/shapes/ZKMagneticGrid.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/objects/LayerTestSupport.h"
#include "tests/objects/ShapeTestSupport.h"
#include "tests/objects/TestClasses.h"
#include "tree/notifier/ZKTreeNotifier.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

// Visibility and selection are kept per view client. The fixtures show layers in kView, so a query
// for kOtherView must find nothing although the tree is the same.
const ZKNSClientID kView = ZKNSClientIDMake(2);
const ZKNSClientID kOtherView = ZKNSClientIDMake(3);
constexpr ZGColor kBack{10, 20, 30, 255};
constexpr ZGColor kMarkerColour{0, 255, 0, 255};
// A marker's line at a whole device X lights the column to its left; the marker of a Score is at
// X 30.
constexpr int kMarkerLinePixel = -1;
// Gives column 29. It also lies inside the symbol's X range of 20 to 40, so the colour there tells
// which of the two was drawn last.
constexpr int kMarkerColumn = 30 + kMarkerLinePixel;

// Turns the layers into plain object pointers, so that EXPECT_EQ compares identity and order with
// the objects taken from the nodes.
std::vector<const ZKObject*> ObjectsOf(const ZKObjectMasterLayer::LayerArray& layers) {
    return std::vector<const ZKObject*>(layers.begin(), layers.end());
}

std::vector<const ZKObject*> DrawnLayers(const std::vector<BackLayerDraw>& draws) {
    std::vector<const ZKObject*> layers;
    for (const BackLayerDraw& draw : draws) layers.push_back(draw.layer);
    return layers;
}

// Sets just the rectangle and the view; the other fields keep the defaults of ZKDrawEvent. Without
// the client the shown layers of kView would not be addressed.
ZKDrawEvent EventOver(const ZGRect& rect) {
    ZKDrawEvent event;
    event.rect = rect;
    event.client = kView;
    return event;
}

// A score: master layer → {symbol layer A, group G → {sonogram S, marker layer M}, waveform W},
// every layer shown in the view. A holds a symbol over (20;0)–(40;50), M a marker at X 30.
struct Score {
    // The order of the steps matters: the nodes are added in the tree order that the tests expect,
    // then shown, and the master layer is synchronised last because nodes linked without a
    // notifier do not reach its arrays.
    explicit Score(const ScoreDocument* document = nullptr) : tree(document) {
        ZKNode* top = tree.Top();
        a = tree.Add(top, ZKNew<ZKObjectLayerSymbol>(nullptr));
        g = tree.Add(top, ZKNew<ZKObjectLayerGroup>(nullptr));
        s = tree.Add(g, ZKNew<CTestLayerSpectro>(nullptr));
        m = tree.Add(g, ZKNew<ZKObjectLayerMarker>(nullptr));
        w = tree.Add(top, ZKNew<CTestLayerSignal>(nullptr));
        symbol = tree.Add(a, ZKNew<CTestSymbol>("-bounds:(20;0;40;50)"));
        marker = tree.Add(m, ZKNew<ZKObjectMarker>("-pos:(30;0)"));
        static_cast<ZKObjectLayerMarker*>(m->Object())->SetColor(kMarkerColour);
        for (ZKNode* node : {a, g, s, m, w}) LayerTree::Show(node, kView);
        tree.Master()->SynchronizeFLFastLinks();
        // The result is dropped on purpose: the log is shared between tests, and emptying it here
        // leaves a later Take with the draws of the test itself.
        BackLayerDrawLog::Take();
    }

    // Gives const access, which is enough for drawing, searching and even RebuildLayerArray.
    // SynchronizeFLFastLinks is called on the tree's own pointer instead.
    const ZKObjectMasterLayer& Master() const { return *tree.Master(); }

    LayerTree tree;
    ZKNode* a;
    ZKNode* g;
    ZKNode* s;
    ZKNode* m;
    ZKNode* w;
    ZKNode* symbol;
    ZKNode* marker;
};

// The two lists differ in content as well as order. GetLayers walks parents before children,
// giving A, G, S, M, W. GetDrawingLayers leaves out the group, which has nothing of its own to
// draw, and puts the back layers S and W before the fore layers A and M.
TEST(ZKObjectMasterLayer, ListsLayersInTreeOrderAndDrawsBackLayersFirst) {
    Score score;
    // Every level admits what it holds: the root the master layer, the master layer and the group
    // their layers, the fore layers their shapes.
    EXPECT_EQ(score.tree.Tree().CheckTreeCoherency(), 0);
    EXPECT_EQ(ObjectsOf(score.Master().GetLayers()),
              (std::vector<const ZKObject*>{score.a->Object(), score.g->Object(), score.s->Object(),
                                            score.m->Object(), score.w->Object()}));
    EXPECT_EQ(ObjectsOf(score.Master().GetDrawingLayers()),
              (std::vector<const ZKObject*>{score.s->Object(), score.w->Object(), score.a->Object(),
                                            score.m->Object()}));
}

// A symbol layer is hung below a point object to show that the walk does not descend into
// something that is no layer. Both counts stay those of the plain Score: 5 layers, of which 4
// draw.
TEST(ZKObjectMasterLayer, PassesOverObjectsThatAreNoLayersWithTheirSubtrees) {
    Score score;
    ZKNode* stranger = score.tree.Add(score.tree.Top(), ZKNew<CTestPoint>(nullptr));
    score.tree.Add(stranger, ZKNew<ZKObjectLayerSymbol>(nullptr));
    score.Master().RebuildLayerArray();
    EXPECT_EQ(score.Master().GetLayers().size(), 5u);
    EXPECT_EQ(score.Master().GetDrawingLayers().size(), 4u);
}

TEST(ZKObjectMasterLayer, FollowsTheLinksTheNotifierPublishesWithoutBeingAsked) {
    Score score;
    ZKTreeNotifier notifier(&score.tree.Tree());
    // Linked without the notifier: nothing tells the master layer until its arrays are rebuilt.
    score.tree.Add(score.tree.Top(), ZKNew<ZKObjectLayerSymbol>(nullptr));
    EXPECT_EQ(score.Master().GetLayers().size(), 5u);
    score.Master().RebuildLayerArray();
    EXPECT_EQ(score.Master().GetLayers().size(), 6u);
    // Made through the notifier: the next reader rebuilds.
    ZKNode* added = score.tree.Add(score.g, ZKNew<ZKObjectLayerMarker>(nullptr));
    // The announcement takes two steps: the prepare call names the nodes and the action, then
    // UpdateObjectsStamp publishes it. After that no rebuild is asked for, and the count goes from
    // 6 to 7. The drawing list has one fewer, since the group is not in it.
    ASSERT_EQ(notifier.UpdateObjectsStampPrepare(ZKTreeSelWithNode(&score.tree.Tree(), added),
                                                 kZKTreeActionCreated),
              0);
    notifier.UpdateObjectsStamp(false);
    EXPECT_EQ(score.Master().GetLayers().size(), 7u);
    EXPECT_EQ(score.Master().GetDrawingLayers().size(), 6u);
}

// The arrays hold pointers to layers and shapes, so after a deletion they would point to objects
// that are gone. Each reader is therefore called straight after the deletion, both with the change
// published and with it held back, and must leave out the deleted objects.
TEST(ZKObjectMasterLayer, ReadersSkipWhatTheNotifierSawDeleted) {
    struct Case {
        // A pointer to member, because each case builds its own Score; it picks the same node out
        // of whichever Score is current.
        const char* name;
        // The nodes deleted: a layer or a marker, and the symbol.
        ZKNode* Score::*deleted;
        // Whether the publication is held back, as an open action group holds it.
        bool heldBack;
        std::vector<ZKNode * Score::*> layers;
    };
    const Case cases[] = {
        {"the marker layer", &Score::m, false, {&Score::a, &Score::g, &Score::s, &Score::w}},
        {"the marker layer, held back",
         &Score::m,
         true,
         {&Score::a, &Score::g, &Score::s, &Score::w}},
        {"the marker",
         &Score::marker,
         false,
         {&Score::a, &Score::g, &Score::s, &Score::m, &Score::w}},
        {"the marker, held back",
         &Score::marker,
         true,
         {&Score::a, &Score::g, &Score::s, &Score::m, &Score::w}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Score score;
        ZKTree& tree = score.tree.Tree();
        ZKTreeNotifier notifier(&tree);
        {
            // The arrays are built by a first drawing.
            DrawingProbe probe(64, 64);
            // Drawing once fills the arrays while the shapes still exist. The two asserts show
            // that both shapes leave pixels, so the blank probe further down is due to the
            // deletion and not to a layer that was hidden from the start.
            score.Master().DrawForeLayers(probe.ctx, EventOver({0, 0, 64, 64}));
            ASSERT_EQ(probe.At(kMarkerColumn, 25), kMarkerColour);
            ASSERT_EQ(probe.At(25, 25), CTestSymbol::kBodyColour);
        }
        std::vector<const ZKObject*> layers;
        for (ZKNode* Score::*layer : c.layers) layers.push_back((score.*layer)->Object());
        const ZKTreeSel deleted =
            ZKTreeSelWithRawSelNodes(&tree, ZKNodeArray{score.*c.deleted, score.symbol});
        // The notifier must hear of the deletion while the nodes still exist, so the prepare call
        // comes before DoTreeSelDelete and the stamp after it.
        ASSERT_EQ(notifier.UpdateObjectsStampPrepare(deleted, kZKTreeActionDeleted), 0);
        ASSERT_EQ(tree.DoTreeSelDelete(deleted), 0);
        notifier.UpdateObjectsStamp(c.heldBack);

        // Nothing synchronised by hand.
        DrawingProbe probe(64, 64);
        score.Master().DrawForeLayers(probe.ctx, EventOver({0, 0, 64, 64}));
        EXPECT_TRUE(probe.IsBlank());
        ZKFindParam params;
        // This point lies inside the symbol's area and one unit from the marker, so either shape
        // would be hit if it were still reachable.
        params.point = ZGPoint{31, 25};
        params.client = kView;
        EXPECT_FALSE(score.Master().FindShape(params, kZGAffineTransformIdentity));
        ZKMagneticGrid grid{kZGAffineTransformIdentity};
        score.Master().FillMagneticGrid(&grid, ZGRect{0, 0, 64, 64}, kView);
        EXPECT_TRUE(grid.GetLines().empty());
        // The same rectangle as for a master layer without a document or shapes: 100 wide and 441
        // high.
        EXPECT_EQ(score.Master().GetGlobalMapBounds(), (ZGRect{0, 0, 100, 441}));
        EXPECT_EQ(ObjectsOf(score.Master().GetLayers()), layers);
        // Ends the hold. Publishing after the readers have already passed over the deleted objects
        // must not change the list.
        notifier.UpdateObjectsStamp(false);
        EXPECT_EQ(ObjectsOf(score.Master().GetLayers()), layers) << "published";
    }
}

// The back layers are test classes that record their draws, so the log gives the order: the
// sonogram S first, then the waveform W over it.
TEST(ZKObjectMasterLayer, DrawsTheShownSonogramThenTheWaveforms) {
    Score score;
    DrawingProbe probe(64, 64);
    score.Master().DrawBackLayers(probe.ctx, EventOver({0, 0, 64, 64}));
    EXPECT_EQ(DrawnLayers(BackLayerDrawLog::Take()),
              (std::vector<const ZKObject*>{score.s->Object(), score.w->Object()}));
    EXPECT_EQ(probe.At(5, 5).alpha, 0) << "the sonogram covers the back: nothing is cleared";
}

// With the only sonogram hidden nothing covers the back, so DrawBackLayers has to fill it before
// the waveform: with the document's colour, or with opaque black if there is no document.
TEST(ZKObjectMasterLayer, ClearsToTheBackgroundColourWithoutAShownSonogram) {
    struct Case {
        const char* name;
        bool document;
        ZGColor expected;
    };
    const Case cases[] = {
        {"document", true, kBack},
        {"no document", false, ZGColor{0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the Score, which receives its address, so it is destroyed after it.
        const ScoreDocument document{kBack, WKAudioInfo{}};
        Score score(c.document ? &document : nullptr);
        score.s->NState().SetRealvis(kView, false);
        DrawingProbe probe(16, 16);
        score.Master().DrawBackLayers(probe.ctx, EventOver({0, 0, 16, 16}));
        EXPECT_EQ(DrawnLayers(BackLayerDrawLog::Take()),
                  std::vector<const ZKObject*>{score.w->Object()});
        // Samples corners, edges and middle of the 16 by 16 probe, to show that the whole
        // rectangle is filled.
        for (int y : {0, 7, 15}) {
            for (int x : {0, 7, 15}) EXPECT_EQ(probe.At(x, y), c.expected);
        }
    }
}

// S and the new sonogram are both shown. The one later in tree order wins, in the query as in the
// drawing, and S is left out altogether. The waveform is still drawn after it.
TEST(ZKObjectMasterLayer, DrawsOnlyTheLaterOfTwoShownSonograms) {
    Score score;
    ZKNode* later = score.tree.Add(score.tree.Top(), ZKNew<CTestLayerSpectro>(nullptr));
    LayerTree::Show(later, kView);
    score.Master().RebuildLayerArray();
    EXPECT_EQ(score.Master().GetFirstVisibleLayerSpectro(kView), later->Object());
    EXPECT_EQ(score.Master().GetFirstVisibleLayerSpectro(kOtherView), nullptr);
    DrawingProbe probe(8, 8);
    score.Master().DrawBackLayers(probe.ctx, EventOver({0, 0, 8, 8}));
    EXPECT_EQ(DrawnLayers(BackLayerDrawLog::Take()),
              (std::vector<const ZKObject*>{later->Object(), score.w->Object()}));
}

// The marker's column crosses the symbol, so with both layers shown its colour proves that markers
// go on top. The second point, (25;25), is inside the symbol and away from the marker, and stays
// transparent when the symbols are hidden.
TEST(ZKObjectMasterLayer, DrawsSymbolLayersUnderMarkerLayersAndSkipsHiddenOnes) {
    struct Case {
        const char* name;
        bool showSymbols;
        bool showMarkers;
        ZGColor atMarker;
    };
    const Case cases[] = {
        {"both", true, true, kMarkerColour},
        {"symbols hidden", false, true, kMarkerColour},
        {"markers hidden", true, false, CTestSymbol::kBodyColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Score score;
        score.a->NState().SetRealvis(kView, c.showSymbols);
        score.m->NState().SetRealvis(kView, c.showMarkers);
        DrawingProbe probe(64, 64);
        score.Master().DrawForeLayers(probe.ctx, EventOver({0, 0, 64, 64}));
        EXPECT_EQ(probe.At(kMarkerColumn, 25), c.atMarker);
        EXPECT_EQ(probe.At(25, 25), c.showSymbols ? CTestSymbol::kBodyColour : ZGColor{});
    }
}

// The rectangle picks a range of markers, widened by one neighbour on each side. For 22 to 38 only
// 30 lies inside, and 20 and 40 are added. For 20 to 30 the marker on the left edge counts as the
// left neighbour, so 10 is not drawn, while 40 still follows the one on the right edge. Where no
// neighbour exists, as left of 10 or right of 50, the range just ends.
TEST(ZKObjectMasterLayer, DrawsTheMarkersOfTheRectangleAndOneBeyondEachEdge) {
    LayerTree tree;
    ZKNode* layer = tree.Add(tree.Top(), ZKNew<ZKObjectLayerMarker>(nullptr));
    LayerTree::Show(layer, kView);
    for (int x : {10, 20, 30, 40, 50}) tree.Add(layer, ZKNew<ZKObjectMarker>("-pos:(%d;0)", x));
    tree.Master()->SynchronizeFLFastLinks();
    struct Case {
        ZGRect rect;
        std::vector<int> markers;
    };
    const Case cases[] = {
        {{22, 0, 38, 10}, {20, 30, 40}}, {{20, 0, 30, 10}, {20, 30, 40}},
        {{12, 0, 18, 10}, {10, 20}},     {{0, 0, 5, 10}, {10}},
        {{55, 0, 64, 10}, {50}},
    };
    for (const Case& c : cases) {
        DrawingProbe probe(64, 16);
        tree.Master()->DrawForeLayers(probe.ctx, EventOver(c.rect));
        std::vector<int> columns;
        for (int x : c.markers) columns.push_back(x + kMarkerLinePixel);
        EXPECT_EQ(LitColumns(probe, 8), columns) << c.rect.x0 << " to " << c.rect.x1;
    }
}

// The point is inside the symbol and near the marker, so both qualify and the mode decides.
// Searching all shapes gives the marker, which is drawn on top; both modes that regard selection
// give the symbol, the one selected shape. With the marker layer hidden the symbol is also what
// the plain search finds.
TEST(ZKObjectMasterLayer, FindsSelectedShapesOfLowerLayersFirstInMode2) {
    Score score;
    score.symbol->NState().SetSelected(kView, true, false);
    struct Case {
        int32_t mode;
        bool showMarkers;
        ZKNode* Score::*found;
    };
    const Case cases[] = {
        {kZKFindModeAll, true, &Score::marker},
        {kZKFindModeSelectedFirst, true, &Score::symbol},
        {kZKFindModeSelected, true, &Score::symbol},
        {kZKFindModeAll, false, &Score::symbol},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        score.m->NState().SetRealvis(kView, c.showMarkers);
        ZKFindParam params;
        params.point = ZGPoint{31, 25};
        params.mode = c.mode;
        params.client = kView;
        // No tolerance given: 3 view units, which reach the marker one unit away.
        EXPECT_TRUE(score.Master().FindShape(params, kZGAffineTransformIdentity));
        EXPECT_EQ(params.node, score.*c.found);
        // The search must hand back the mode it was given, so that the same parameters can be used
        // again.
        EXPECT_EQ(params.mode, c.mode);
    }
}

// The node and zone are filled in beforehand to show that a failed search resets both instead of
// leaving an earlier hit. The point is 20 units right of the symbol and 30 from the marker, beyond
// the default tolerance of 3. The second search uses a point that would hit, in a view where no
// layer is shown.
TEST(ZKObjectMasterLayer, FindsNothingOutsideEveryShapeOrLayer) {
    Score score;
    ZKFindParam params;
    params.point = ZGPoint{60, 60};
    params.client = kView;
    params.node = score.a;
    params.zone = kZKFindZoneLeft;
    EXPECT_FALSE(score.Master().FindShape(params, kZGAffineTransformIdentity));
    EXPECT_EQ(params.node, nullptr);
    EXPECT_EQ(params.zone, kZKFindZoneBody);
    params.point = ZGPoint{31, 25};
    params.client = kOtherView;
    EXPECT_FALSE(score.Master().FindShape(params, kZGAffineTransformIdentity));
}

TEST(ZKObjectMasterLayer, FillsTheGridFromTheShownForeLayers) {
    struct Case {
        const char* name;
        bool showSymbols;
        bool showMarkers;
        size_t lines;
    };
    // An unselected symbol gives ten lines, a marker without frequency one.
    const Case cases[] = {
        {"both", true, true, 11},
        {"symbols", true, false, 10},
        {"markers", false, true, 1},
        {"none", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Score score;
        score.a->NState().SetRealvis(kView, c.showSymbols);
        score.m->NState().SetRealvis(kView, c.showMarkers);
        ZKMagneticGrid grid{kZGAffineTransformIdentity};
        score.Master().FillMagneticGrid(&grid, ZGRect{0, 0, 64, 64}, kView);
        EXPECT_EQ(grid.GetLines().size(), c.lines);
    }
}

// The expected widths follow 100 map units per second plus 100 more: 10 s give 1100, 0.25 s gives
// 125. The height is a hundredth of the sample rate but at least 441, so 96 kHz gives 960 and 8
// kHz still 441. A marker at 2000 widens the map to its own X, without the extra 100.
TEST(ZKObjectMasterLayer, CoversTheSoundAndTheShapesOnTheMap) {
    struct Case {
        const char* name;
        bool document;
        WKAudioInfo sound;
        double markerX;
        ZGRect expected;
    };
    const Case cases[] = {
        {"nothing", false, WKAudioInfo{}, 0, {0, 0, 100, 441}},
        {"invalid sound", true, WKAudioInfo{}, 0, {0, 0, 100, 441}},
        {"10 s at 44.1 kHz", true, SoundOf(10, 44100), 0, {0, 0, 1100, 441}},
        {"10 s at 96 kHz", true, SoundOf(10, 96000), 0, {0, 0, 1100, 960}},
        {"marker beyond the sound", true, SoundOf(10, 44100), 2000, {0, 0, 2000, 441}},
        {"short sound", true, SoundOf(0.25, 8000), 0, {0, 0, 125, 441}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScoreDocument document{kBack, c.sound};
        LayerTree tree(c.document ? &document : nullptr);
        ZKNode* layer = tree.Add(tree.Top(), ZKNew<ZKObjectLayerMarker>(nullptr));
        // Zero in the table means that no marker is made.
        if (c.markerX > 0) tree.Add(layer, ZKNew<ZKObjectMarker>("-pos:(%g;0)", c.markerX));
        tree.Master()->SynchronizeFLFastLinks();
        ExpectNear(tree.Master()->GetGlobalMapBounds(), c.expected);
    }
}

// Outside a tree there are no nodes to walk and no document to ask. The readers must still answer:
// an empty list, nothing found, and a back filled with opaque black. No tree owns the object, so
// the test deletes it itself.
TEST(ZKObjectMasterLayer, WithoutANodeHasNoLayers) {
    ZKObjectMasterLayer* master = ZKNew<ZKObjectMasterLayer>(nullptr);
    ASSERT_NE(master, nullptr);
    master->SynchronizeFLFastLinks();
    EXPECT_TRUE(master->GetLayers().empty());
    ZKFindParam params;
    EXPECT_FALSE(master->FindShape(params, kZGAffineTransformIdentity));
    DrawingProbe probe(4, 4);
    master->DrawBackLayers(probe.ctx, EventOver({0, 0, 4, 4}));
    EXPECT_EQ(probe.At(1, 1), (ZGColor{0, 0, 0, 255}));
    ZKClass::DeleteObject(master);
}

// Asks by class alone, without linking anything. The master layer and groups take layers, and
// groups may be nested; a marker layer takes markers but refuses symbols.
TEST(ZKObjectMasterLayer, AcceptsLayersOnly) {
    Score score;
    EXPECT_TRUE(score.tree.Top()->CanAcceptChildrenOfClass(ZKObjectLayerGroup::_Class()));
    EXPECT_TRUE(score.tree.Top()->CanAcceptChildrenOfClass(CTestLayerSignal::_Class()));
    EXPECT_FALSE(score.tree.Top()->CanAcceptChildrenOfClass(ZKObjectMarker::_Class()));
    EXPECT_TRUE(score.g->CanAcceptChildrenOfClass(ZKObjectLayerGroup::_Class()));
    EXPECT_TRUE(score.m->CanAcceptChildrenOfClass(ZKObjectMarker::_Class()));
    EXPECT_FALSE(score.m->CanAcceptChildrenOfClass(CTestSymbol::_Class()));
    EXPECT_TRUE(score.a->CanAcceptChildrenOfClass(CTestSymbol::_Class()));
}

}  // namespace
