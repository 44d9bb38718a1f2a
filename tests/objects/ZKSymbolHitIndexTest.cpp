// The symbol layer's indexed hit test against the plain scan of every child from the last one:
// both must give the same node and zone for every point, find mode and view, also after symbols
// were moved, turned, deleted, made, and relinked.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "graphics/geometry/ZGAffineTransform.h"
#include "objects/draw/ZKFindParam.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "objects/shapes/ZKObjectSymbolAlias.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "objects/shapes/ZKSymbolLifeLog.h"
#include "tests/kernel/WaitFor.h"
#include "tests/objects/LayerTestSupport.h"
#include "tests/objects/TestClasses.h"
#include "tests/objects/TreeGrowth.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeAllocator.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/nodes/ZKNodeLinkLog.h"

namespace {

const ZKNSClientID kView = ZKNSClientIDMake(2);
// The modes of the find parameters, and one that no mode names (searched as mode 0).
constexpr int32_t kModes[] = {kZKFindModeAll,
                              kZKFindModeSelected,
                              kZKFindModeSelectedFirst,
                              kZKFindModeSelectedHandles,
                              kZKFindModeSelectedHandlesFirst,
                              7};
// The map the symbols lie on.
constexpr double kMapWidth = 400.0;
constexpr double kMapHeight = 100.0;

// A view the points are looked for through, with its tolerance in view units.
struct View {
    const char* name;
    ZGAffineTransform mapToView;
    double tolerance;
};

// Zoomed in and out, flipped, shifted far away, without and with a negative tolerance, a
// tolerance that reaches over the whole map, and a view that turns the map (which the index
// leaves to the scan).
const View kViews[] = {
    {"identity", kZGAffineTransformIdentity, 2.0},
    {"score view", ZGAffineTransformMakeScale(0.32, 4.9), 3.0},
    {"zoomed in", ZGAffineTransform{40.0, 0.0, 0.0, 25.0, -300.0, 10.0}, 6.0},
    {"flipped", ZGAffineTransform{-1.5, 0.0, 0.0, -0.5, 800.0, 70.0}, 3.0},
    {"far away", ZGAffineTransform{0.02, 0.0, 0.0, 3.0, 1e9, -1e7}, 3.0},
    {"no tolerance", ZGAffineTransformMakeScale(2.0, 3.0), 0.0},
    {"negative tolerance", ZGAffineTransformMakeScale(2.0, 3.0), -1.5},
    {"wide reach", ZGAffineTransformMakeScale(1.0, 1.0), 500.0},
    {"turned", ZGAffineTransformMakeRotation(0.3), 3.0},
};

// Two symbol layers below a master layer, filled with overlapping, turned symbols, groups holding
// symbols, aliases and a node that is no symbol; a third of the symbols selected for the view.
class TwoLayers {
public:
    explicit TwoLayers(uint32_t seed = 20240611)
        : fRandom(seed),
          fNodeA(fTree.Add(fTree.Top(), ZKNew<ZKObjectLayerSymbol>(nullptr))),
          fNodeB(fTree.Add(fTree.Top(), ZKNew<ZKObjectLayerSymbol>(nullptr))) {
        for (int i = 0; i < 60; ++i) AddRandomSymbol(i % 4 == 0 ? fNodeB : fNodeA);
        // A symbol too large to be bounded among the others, which the index tests always.
        fTree.Add(fNodeA, ZKNew<CTestSymbol>("-bounds:(-1e250;40;1e250;44)"));
        fTree.Add(fNodeA, ZKNew<ZKObjectMarker>("-pos:(50;50)"));
        for (int i = 0; i < 20; ++i) AddRandomSymbol(fNodeA);
    }

    ZKObjectLayerSymbol& A() const { return *static_cast<ZKObjectLayerSymbol*>(fNodeA->Object()); }
    ZKObjectLayerSymbol& B() const { return *static_cast<ZKObjectLayerSymbol*>(fNodeB->Object()); }
    ZKNode* NodeA() const { return fNodeA; }
    ZKNode* NodeB() const { return fNodeB; }
    LayerTree& Tree() { return fTree; }
    std::mt19937& Random() { return fRandom; }
    double Uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(fRandom);
    }

    // A symbol under the parent (or beside it, by the link mode): a plain one, a group of two,
    // or an alias of the first node, turned in two cases out of five, selected in one out of
    // three.
    ZKNode* AddRandomSymbol(ZKNode* parent, ZKLinkMode mode = kZKLinkModeLastChild) {
        const double x = Uniform(0.0, kMapWidth);
        const double y = Uniform(0.0, kMapHeight);
        const double w = Uniform(0.5, 60.0);
        const double h = Uniform(0.5, 20.0);
        const double rotation = Uniform(0.0, 1.0) < 0.4 ? Uniform(0.0, 2 * std::numbers::pi) : 0.0;
        const int kind = std::uniform_int_distribution<int>(0, 5)(fRandom);
        ZKNode* node = nullptr;
        if (kind == 0) {
            node = AddTreeNode(
                fTree.Tree(), parent,
                ZKNew<ZKObjectSymbolGroup>("-bounds:(%.17g;%.17g;%.17g;%.17g) -rotation:%.17g", x,
                                           y, x + w, y + h, rotation),
                mode);
            fTree.Add(node, ZKNew<CTestSymbol>("-bounds:(0;0;0.5;0.5)"));
            fTree.Add(node, ZKNew<CTestSymbol>("-bounds:(0.5;0.5;1;1)"));
        } else if (kind == 1 && !fSymbols.empty()) {
            node = AddTreeNode(
                fTree.Tree(), parent,
                ZKNew<ZKObjectSymbolAlias>(
                    "-oid:%d -bounds:(%.17g;%.17g;%.17g;%.17g) -rotation:%.17g",
                    static_cast<int>(fSymbols.front()->ID()), x, y, x + w, y + h, rotation),
                mode);
        } else {
            node =
                AddTreeNode(fTree.Tree(), parent,
                            ZKNew<CTestSymbol>("-bounds:(%.17g;%.17g;%.17g;%.17g) -rotation:%.17g",
                                               x, y, x + w, y + h, rotation),
                            mode);
        }
        if (std::uniform_int_distribution<int>(0, 2)(fRandom) == 0)
            node->NState().SetSelected(kView, true, false);
        fSymbols.push_back(node);
        return node;
    }

    // count plain symbols linked as one chain beside the node (after it), as a paste links
    // them.
    void AddSymbolChain(ZKNode* node, int count) {
        ZKTree& tree = fTree.Tree();
        ZKNodeArray chain;
        for (int i = 0; i < count; ++i) {
            const double x = Uniform(0.0, kMapWidth);
            const double y = Uniform(0.0, kMapHeight);
            const ZKNodeID id = tree.NextNodeID();
            ZKNode* added = ZKNode::NewNodeWithObject(
                tree.Allocator(), tree.Context(), id,
                ZKNew<CTestSymbol>("-bounds:(%.17g;%.17g;%.17g;%.17g)", x, y, x + 20, y + 5));
            ASSERT_NE(added, nullptr);
            tree.LowNodes().push_back(added);
            ASSERT_EQ(tree.SetupPreferedNextNodeID(id + 1), 0);
            chain.push_back(added);
            fSymbols.push_back(added);
        }
        node->Link(chain.LinkAsList(), kZKLinkModeAfter);
        tree.UpdateDANodesWithAddedNodes(chain);
    }

    // The symbol nodes added, in order; deleted ones are taken out.
    std::vector<ZKNode*>& Symbols() { return fSymbols; }

private:
    std::mt19937 fRandom;
    LayerTree fTree;
    ZKNode* fNodeA;
    ZKNode* fNodeB;
    std::vector<ZKNode*> fSymbols;
};

ZKObjectSymbol* SymbolAt(ZKNode* node) {
    return static_cast<ZKObjectSymbol*>(node->Object());
}

// The points to look for: anywhere on the map and around it, and for some symbols on the
// handles of their bounds (turned with them) and just inside and outside the reach of unturned
// edges.
std::vector<ZGPoint> PointsOver(TwoLayers& layers, const View& view) {
    std::vector<ZGPoint> points;
    for (int i = 0; i < 60; ++i) {
        points.push_back(ZGPoint{layers.Uniform(-20.0, kMapWidth + 20.0),
                                 layers.Uniform(-20.0, kMapHeight + 20.0)});
    }
    // The reach of the tolerance in map units along each axis.
    const double reachX = view.tolerance / std::fabs(view.mapToView.a);
    const double reachY = view.tolerance / std::fabs(view.mapToView.d);
    for (int i = 0; i < 20; ++i) {
        const ZKObjectSymbol* symbol =
            SymbolAt(layers.Symbols()[layers.Random()() % layers.Symbols().size()]);
        const ZGRect& r = symbol->GetMapBounds();
        const ZGPoint c{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
        const double cosA = std::cos(symbol->GetRotation());
        const double sinA = std::sin(symbol->GetRotation());
        for (const ZGPoint& handle : ZKFindZoneHandlePoints(r)) {
            const ZGPoint d{handle.x - c.x + layers.Uniform(-1.0, 1.0) * reachX,
                            handle.y - c.y + layers.Uniform(-1.0, 1.0) * reachY};
            points.push_back(ZGPoint{c.x + cosA * d.x - sinA * d.y, c.y + sinA * d.x + cosA * d.y});
        }
        if (symbol->GetRotation() == 0.0) {
            for (const double side : {-1.0, 1.0}) {
                const double edge = side < 0 ? r.x0 - reachX : r.x1 + reachX;
                points.push_back(ZGPoint{edge, c.y});
                points.push_back(ZGPoint{std::nextafter(edge, side * HUGE_VAL), c.y});
            }
        }
    }
    return points;
}

// Every point of every view in every mode: the layer's answer is the scan's.
void ExpectFindsAsTheScan(TwoLayers& layers, const char* stage) {
    for (const View& view : kViews) {
        const std::vector<ZGPoint> points = PointsOver(layers, view);
        for (const ZKObjectLayerSymbol* layer : {&layers.A(), &layers.B()}) {
            int hits = 0;
            for (const ZGPoint& point : points) {
                for (const int32_t mode : kModes) {
                    ZKFindParam indexed;
                    indexed.point = point;
                    indexed.tolerance = view.tolerance;
                    indexed.mode = mode;
                    indexed.client = kView;
                    ZKFindParam scanned = indexed;
                    const bool found = layer->FindShape(indexed, view.mapToView);
                    ASSERT_EQ(found, layer->FindShapeByScan(scanned, view.mapToView))
                        << stage << ", " << view.name << ", mode " << mode << " at " << point.x
                        << ", " << point.y;
                    ASSERT_EQ(indexed.node, scanned.node)
                        << stage << ", " << view.name << ", mode " << mode << " at " << point.x
                        << ", " << point.y;
                    ASSERT_EQ(indexed.zone, scanned.zone)
                        << stage << ", " << view.name << ", mode " << mode << " at " << point.x
                        << ", " << point.y;
                    hits += found ? 1 : 0;
                }
            }
            // The points must reach symbols for the comparison to mean something.
            EXPECT_GT(hits, 0) << stage << ", " << view.name;
        }
    }
}

// A new rectangle for the symbol: nudged, or moved across the map.
void MoveSymbol(TwoLayers& layers, ZKObjectSymbol* symbol, bool far) {
    ZGRect r = symbol->GetMapBounds();
    const double dx = far ? layers.Uniform(-kMapWidth, kMapWidth) / 2 : layers.Uniform(-2.0, 2.0);
    const double dy = far ? layers.Uniform(-kMapHeight, kMapHeight) / 2 : layers.Uniform(-2.0, 2.0);
    symbol->SetMapBounds(ZGRect{r.x0 + dx, r.y0 + dy, r.x1 + dx * 1.5, r.y1 + dy});
}

TEST(ZKSymbolHitIndex, FindsWhatTheScanFindsOverRandomLayers) {
    TwoLayers layers;
    ExpectFindsAsTheScan(layers, "as made");
}

TEST(ZKSymbolHitIndex, FollowsSymbolsMovedAndTurnedThroughTheirSetters) {
    TwoLayers layers;
    // Once first, so that the indexes exist before the symbols change.
    ExpectFindsAsTheScan(layers, "as made");
    std::vector<ZKNode*>& symbols = layers.Symbols();
    struct Change {
        const char* stage;
        size_t count;
        bool far;
        bool turn;
    };
    // A few nudged, a few moved far, turned, more than the index bounds again in place, and more
    // than the log of changes holds between two looks.
    const Change changes[] = {
        {"three nudged", 3, false, false},       {"three moved far", 3, true, false},
        {"five turned", 5, false, true},         {"forty moved far and turned", 40, true, true},
        {"six hundred moved", 600, true, false},
    };
    for (const Change& change : changes) {
        for (size_t i = 0; i < change.count; ++i) {
            ZKObjectSymbol* symbol = SymbolAt(symbols[layers.Random()() % symbols.size()]);
            MoveSymbol(layers, symbol, change.far);
            if (change.turn) symbol->SetRotation(layers.Uniform(-7.0, 7.0));
        }
        ExpectFindsAsTheScan(layers, change.stage);
    }
}

TEST(ZKSymbolHitIndex, FollowsSymbolsDeletedAndMade) {
    TwoLayers layers;
    ExpectFindsAsTheScan(layers, "as made");
    std::vector<ZKNode*>& symbols = layers.Symbols();
    for (int i = 0; i < 25; ++i) {
        const size_t at = layers.Random()() % symbols.size();
        ASSERT_EQ(layers.Tree().Tree().rDoTreeSelDelete(symbols[at]), 0);
        symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(at));
    }
    ExpectFindsAsTheScan(layers, "deleted");
    for (int i = 0; i < 25; ++i)
        layers.AddRandomSymbol(i % 2 == 0 ? layers.NodeA() : layers.NodeB());
    ExpectFindsAsTheScan(layers, "made");
}

TEST(ZKSymbolHitIndex, FollowsSymbolsRelinkedOnceTheLayersRebuildTheirLinks) {
    TwoLayers layers;
    ExpectFindsAsTheScan(layers, "as made");
    std::vector<ZKNode*>& symbols = layers.Symbols();
    // Some raised to the top, some lowered to the bottom, some taken to the other layer.
    for (int i = 0; i < 30; ++i) {
        ZKNode* node = symbols[layers.Random()() % symbols.size()];
        node->Unlink();
        switch (i % 3) {
            case 0:
                layers.NodeA()->Link(node, kZKLinkModeLastChild);
                break;
            case 1:
                layers.NodeA()->Link(node, kZKLinkModeFirstChild);
                break;
            default:
                layers.NodeB()->Link(node, kZKLinkModeFirstChild);
                break;
        }
    }
    layers.A().RebuildFastLinks();
    layers.B().RebuildFastLinks();
    ExpectFindsAsTheScan(layers, "relinked");
}

// At the symbol's centre, in every mode: the layer's answer is the scan's; whether it found one.
bool ExpectFindsAtAsTheScan(const ZKObjectLayerSymbol& layer, const ZKNode* node,
                            const char* stage) {
    const ZGRect& r = SymbolAt(const_cast<ZKNode*>(node))->GetMapBounds();
    const ZGPoint centre{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    bool anyFound = false;
    for (const int32_t mode : kModes) {
        ZKFindParam indexed;
        indexed.point = centre;
        indexed.tolerance = 2.0;
        indexed.mode = mode;
        indexed.client = kView;
        ZKFindParam scanned = indexed;
        const bool found = layer.FindShape(indexed, kZGAffineTransformIdentity);
        EXPECT_EQ(found, layer.FindShapeByScan(scanned, kZGAffineTransformIdentity))
            << stage << ", mode " << mode;
        EXPECT_EQ(indexed.node, scanned.node) << stage << ", mode " << mode;
        EXPECT_EQ(indexed.zone, scanned.zone) << stage << ", mode " << mode;
        anyFound = anyFound || found;
    }
    return anyFound;
}

// A node's own Unlink and Link, with nothing recorded and no stamp moved, are seen by the next
// hit test: an unlinked symbol is no longer found there, a symbol linked late is.
TEST(ZKSymbolHitIndex, FollowsNodesUnlinkedAndLinkedWithoutAStamp) {
    TwoLayers layers;
    ExpectFindsAsTheScan(layers, "as made");
    // A plain symbol on top of layer A, selected so that every mode may take it.
    ZKNode* node = layers.Tree().Add(layers.NodeA(), ZKNew<CTestSymbol>("-bounds:(150;40;170;60)"));
    node->NState().SetSelected(kView, true, false);
    layers.A().SynchronizeFLFastLinks();
    EXPECT_TRUE(ExpectFindsAtAsTheScan(layers.A(), node, "on top"));

    node->Unlink();
    layers.A().SynchronizeFLFastLinks();
    ExpectFindsAtAsTheScan(layers.A(), node, "unlinked");
    ZKFindParam params;
    params.point = ZGPoint{160, 50};
    params.tolerance = 2.0;
    params.client = kView;
    layers.A().FindShape(params, kZGAffineTransformIdentity);
    EXPECT_NE(params.node, node) << "a node out of the layer is never its answer";

    // Linked back after the index was built for the layer without it.
    layers.NodeA()->Link(node, kZKLinkModeLastChild);
    EXPECT_TRUE(ExpectFindsAtAsTheScan(layers.A(), node, "linked late"));
    ZKFindParam again = params;
    EXPECT_TRUE(layers.A().FindShape(again, kZGAffineTransformIdentity));
    EXPECT_EQ(again.node, node);

    // Taken to the other layer, whose index was built too.
    ExpectFindsAsTheScan(layers, "before the move");
    node->Unlink();
    layers.NodeB()->Link(node, kZKLinkModeLastChild);
    ExpectFindsAtAsTheScan(layers.A(), node, "moved away");
    EXPECT_TRUE(ExpectFindsAtAsTheScan(layers.B(), node, "moved in"));
}

TEST(ZKSymbolHitIndex, SkipsSymbolsTakenFromTheirNodes) {
    TwoLayers layers;
    ExpectFindsAsTheScan(layers, "as made");
    // Their nodes stay among the children, owning nothing; the symbols live on elsewhere.
    std::vector<ZKObject*> taken;
    for (int i = 0; i < 10; ++i) {
        ZKNode* node = layers.Symbols()[static_cast<size_t>(i) * 7];
        taken.push_back(node->DetachOwnedObject());
    }
    std::erase_if(layers.Symbols(), [](const ZKNode* node) { return node->Object() == nullptr; });
    ExpectFindsAsTheScan(layers, "taken");
    for (ZKObject* object : taken) ZKClass::DeleteObject(object);
}

// Symbols made and deleted outside the layers, and indexed symbols deleted while their nodes
// stay linked, change no link: the index follows them without being built anew, and never hands
// out a deleted symbol, even when a new one took its address.
TEST(ZKSymbolHitIndex, FollowsSymbolsDeletedAndMadeWithoutARelink) {
    TwoLayers layers;
    ExpectFindsAsTheScan(layers, "as made");
    std::vector<ZKObject*> free;
    for (int i = 0; i < 5; ++i) free.push_back(ZKNew<CTestSymbol>("-bounds:(10;10;390;90)"));
    ZKClass::DeleteObject(ZKNew<CTestSymbol>(nullptr));
    ExpectFindsAsTheScan(layers, "made and deleted elsewhere");

    // Indexed symbols taken from their nodes and deleted; as many made anew, which may take
    // their addresses, then moved so that the log of geometry changes names them.
    for (int i = 0; i < 6; ++i) {
        ZKNode* node = layers.Symbols()[static_cast<size_t>(i) * 5 + 1];
        ZKClass::DeleteObject(node->DetachOwnedObject());
    }
    std::erase_if(layers.Symbols(), [](const ZKNode* node) { return node->Object() == nullptr; });
    for (int i = 0; i < 6; ++i) {
        auto* symbol = ZKNew<CTestSymbol>("-bounds:(0;0;400;100)");
        symbol->SetMapBounds(ZGRect{1, 1, 399, 99});
        free.push_back(symbol);
    }
    ExpectFindsAsTheScan(layers, "deleted from their nodes");

    // More deletions between two looks than the log of life changes keeps.
    for (unsigned int i = 0; i < kZKSymbolLifeLogSize; ++i)
        ZKClass::DeleteObject(ZKNew<CTestSymbol>(nullptr));
    ZKClass::DeleteObject(layers.Symbols()[3]->DetachOwnedObject());
    std::erase_if(layers.Symbols(), [](const ZKNode* node) { return node->Object() == nullptr; });
    ExpectFindsAsTheScan(layers, "past the log");
    for (ZKObject* object : free) ZKClass::DeleteObject(object);
}

// What the index of a parent's symbols describes now.
ZKSymbolHitIndex::Key KeyOf(const ZKNode* parent) {
    return ZKSymbolHitIndex::Key{parent, parent->ChildLinkChanges(), parent->LinkLog().Count(),
                                 ZKObjectSymbol::GetLifeChangeCount(),
                                 ZKObjectSymbol::GetGeometryChangeCount()};
}

// The candidates' nodes and symbols, topmost first.
std::vector<std::pair<const ZKNode*, const ZKObjectSymbol*>> CandidatesOf(ZKSymbolHitIndex& index,
                                                                          const ZGPoint& point,
                                                                          const View& view) {
    std::vector<std::pair<const ZKNode*, const ZKObjectSymbol*>> found;
    if (!index.FindCandidates(point, view.mapToView, view.tolerance)) return found;
    for (const ZKSymbolHitIndex::Candidate& c : index.Candidates())
        found.emplace_back(c.node, c.symbol);
    return found;
}

// The symbol nodes among the parent's children, in order.
std::vector<ZKNode*> SymbolChildren(const ZKNode* parent) {
    std::vector<ZKNode*> children;
    for (ZKNode* node = parent->Sub(); node != nullptr; node = node->Next()) {
        if (ZKSymbolHitIndex::SymbolOf(node) != nullptr) children.push_back(node);
    }
    return children;
}

// A random series of symbols drawn into layer A (on top, between two, or pasted three at once),
// deleted from it through the tree, moved and turned, raised or lowered within it, and taken to
// layer B: an index that follows the series answers every point as an index built
// afresh from the children does, and as the plain scan does, while it is built anew only now and
// then (past a quarter of its symbols changed).
TEST(ZKSymbolHitIndex, FollowsARandomSeriesOfLinksUnlinksAndMovesAsAFreshBuildAnswers) {
    constexpr int kSteps = 400;
    for (const uint32_t seed : {1u, 77u, 4242u, 20240611u}) {
        SCOPED_TRACE(seed);
        TwoLayers layers(seed);
        // A layer large enough that a quarter of it takes many changes.
        for (int i = 0; i < 400; ++i) layers.AddRandomSymbol(layers.NodeA());
        ZKNode* const a = layers.NodeA();
        ZKSymbolHitIndex followed;
        followed.Update(KeyOf(a));
        // Built afresh from the children after every step.
        ZKSymbolHitIndex fresh;
        const auto pick = [&](const std::vector<ZKNode*>& nodes) {
            return nodes[layers.Random()() % nodes.size()];
        };
        for (int step = 0; step < kSteps; ++step) {
            std::vector<ZKNode*> children = SymbolChildren(a);
            // The first symbol stays: the aliases drawn name it.
            children.erase(std::remove(children.begin(), children.end(), layers.Symbols().front()),
                           children.end());
            ASSERT_GT(children.size(), 10u);
            const int what = std::uniform_int_distribution<int>(0, 9)(layers.Random());
            switch (what) {
                case 0:
                case 1:
                    layers.AddRandomSymbol(a);
                    break;
                case 2:
                    layers.AddRandomSymbol(pick(children),
                                           step % 2 == 0 ? kZKLinkModeBefore : kZKLinkModeAfter);
                    break;
                case 3: {
                    ZKNode* node = pick(children);
                    std::erase(layers.Symbols(), node);
                    ASSERT_EQ(layers.Tree().Tree().rDoTreeSelDelete(node), 0);
                    break;
                }
                case 4:
                    // Pasted: three symbols linked at once, after one of the children.
                    layers.AddSymbolChain(pick(children), 3);
                    break;
                case 5:
                case 6: {
                    ZKObjectSymbol* symbol = SymbolAt(pick(children));
                    MoveSymbol(layers, symbol, step % 3 == 0);
                    if (step % 4 == 0) symbol->SetRotation(layers.Uniform(-7.0, 7.0));
                    break;
                }
                case 7: {
                    // Raised to the top, lowered to the bottom, or put between two others.
                    ZKNode* node = pick(children);
                    node->Unlink();
                    if (step % 3 == 0) {
                        a->Link(node, kZKLinkModeLastChild);
                    } else if (step % 3 == 1) {
                        a->Link(node, kZKLinkModeFirstChild);
                    } else {
                        ZKNode* other = pick(children);
                        if (other == node) other = a->LastChild();
                        other->Link(node, kZKLinkModeBefore);
                    }
                    break;
                }
                default: {
                    ZKNode* node = pick(children);
                    node->Unlink();
                    layers.NodeB()->Link(node, kZKLinkModeFirstChild);
                    break;
                }
            }
            followed.Update(KeyOf(a));
            fresh.Invalidate();
            fresh.Update(KeyOf(a));
            for (const View& view : {kViews[0], kViews[1], kViews[2]}) {
                for (int i = 0; i < 8; ++i) {
                    const ZGPoint point{layers.Uniform(-20.0, kMapWidth + 20.0),
                                        layers.Uniform(-20.0, kMapHeight + 20.0)};
                    ASSERT_EQ(CandidatesOf(followed, point, view), CandidatesOf(fresh, point, view))
                        << "step " << step << " (change " << what << "), " << view.name << " at "
                        << point.x << ", " << point.y;
                }
            }
        }
        // Each step changes one to three symbols of about 450: a build past every 110 changes
        // or so, not one a step.
        EXPECT_GT(followed.GetBuildCount(), 1u) << "builds";
        EXPECT_LE(followed.GetBuildCount(), 1u + kSteps / 40) << "builds";
        ExpectFindsAsTheScan(layers, "after a random series");
    }
}

// A document loading on a worker thread links and unlinks the nodes of its own tree without a
// pause, while the layer of another tree is edited and its index read: between two looks, more of
// the loader's changes than a log holds. The index follows the layer's own changes one by one,
// answers as an index built afresh does, and is never built anew for the loader's changes.
TEST(ZKSymbolHitIndexThreads, FollowsItsLayerWhileALoadingThreadLinksAnotherTree) {
    constexpr int kRounds = 12;
    constexpr size_t kLoadedNodes = 64;
    TwoLayers layers;
    ZKNode* const a = layers.NodeA();
    ZKSymbolHitIndex followed;
    followed.Update(KeyOf(a));
    std::atomic<uint64_t> loaded{0};
    // Stopped and joined at the end of the test, however it ends, before the layers go.
    const std::jthread loader([&loaded](const std::stop_token& stop) {
        ZKNodeAllocator allocator;
        ZKNode* const top = new (&allocator) ZKNode(&allocator, nullptr, 1, nullptr);
        std::vector<ZKNode*> nodes;
        for (size_t i = 0; i < kLoadedNodes; ++i) {
            nodes.push_back(new (&allocator)
                                ZKNode(&allocator, nullptr, static_cast<ZKNodeID>(i + 2), nullptr));
        }
        while (!stop.stop_requested()) {
            for (ZKNode* node : nodes) top->Link(node, kZKLinkModeLastChild);
            for (ZKNode* node : nodes) node->Unlink();
            loaded.fetch_add(2 * kLoadedNodes);
        }
        for (ZKNode* node : nodes) delete node;
        delete top;
    });
    ZKSymbolHitIndex fresh;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const uint64_t before = loaded.load();
        ASSERT_TRUE(WaitFor([&] { return loaded.load() >= before + 2 * kZKNodeLinkLogSize; }))
            << "the loading thread stopped";
        // A symbol raised to the top, then one drawn over it.
        std::vector<ZKNode*> children = SymbolChildren(a);
        ZKNode* raised = children[layers.Random()() % children.size()];
        raised->Unlink();
        a->Link(raised, kZKLinkModeLastChild);
        ZKNode* drawn = layers.AddRandomSymbol(a);

        followed.Update(KeyOf(a));
        fresh.Invalidate();
        fresh.Update(KeyOf(a));
        std::vector<ZGPoint> points;
        for (const ZKNode* node : {raised, drawn}) {
            const ZGRect& r = SymbolAt(const_cast<ZKNode*>(node))->GetMapBounds();
            points.push_back(ZGPoint{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2});
        }
        for (int i = 0; i < 8; ++i) {
            points.push_back(ZGPoint{layers.Uniform(-20.0, kMapWidth + 20.0),
                                     layers.Uniform(-20.0, kMapHeight + 20.0)});
        }
        for (const ZGPoint& point : points) {
            ASSERT_EQ(CandidatesOf(followed, point, kViews[0]),
                      CandidatesOf(fresh, point, kViews[0]))
                << "at " << point.x << ", " << point.y;
        }
        const auto atDrawn = CandidatesOf(followed, points[1], kViews[0]);
        ASSERT_FALSE(atDrawn.empty());
        EXPECT_EQ(atDrawn.front().first, drawn) << "the symbol drawn last is on top";
    }
    EXPECT_EQ(followed.GetBuildCount(), 1u) << "builds";
}

}  // namespace
