// Selection caches' paste tests and the pasteboard's symbol style.
#include <gtest/gtest.h>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGPen.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "objects/shapes/ZKObjectSymbolVect.h"
#include "tests/objects/TestClasses.h"
#include "tests/tree/GrownTree.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/core/ZKTree.h"
#include "tree/selections/ZKTreePasteboard.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/selections/ZKTreeSelCache.h"

namespace {

// A Score's symbol layer holding two vector symbols, each with a brush and a pen of its own, and
// a plain symbol.
class PasteboardTest : public ::testing::Test {
protected:
    // The two vector symbols differ in brush, pen color and pen size (3 and 7), so a mix-up
    // between them shows.
    void SetUp() override {
        layer = GrowSymbolLayer(score);
        red = Vector(ZGBrush(kZGBrushStyleSolid, {255, 0, 0, 255}, {0, 0, 0, 0}),
                     ZGPen(kZGBrushStyleSolid, {0, 0, 255, 255}, {0, 0, 0, 0}, 3.0, 0));
        green = Vector(ZGBrush(kZGBrushStyleSolid, {0, 255, 0, 255}, {0, 0, 0, 0}),
                       ZGPen(kZGBrushStyleSolid, {9, 9, 9, 255}, {0, 0, 0, 0}, 7.0, 1));
        plain = score.Add(layer, ZKNew<CTestSymbol>(nullptr));
    }
    ZKNode* Vector(const ZGBrush& brush, const ZGPen& pen) {
        auto* symbol = ZKNew<CTestVectSymbol>(nullptr);
        symbol->SetBrush(brush);
        symbol->SetPen(pen);
        return score.Add(layer, symbol);
    }
    // The cast is unchecked: pass only nodes that hold a vector symbol, such as red, green or
    // their pasted copies, and not plain.
    static const ZKObjectSymbolVect* VectorOf(const ZKNode* node) {
        return static_cast<const ZKObjectSymbolVect*>(node->Object());
    }
    ZKTreeSel Sel(ZKNodeArray nodes) { return ZKTreeSelWithNodes(&score.tree(), nodes); }

    GrownTree score{kScoreDocumentType};
    ZKNode* layer = nullptr;
    ZKNode* red = nullptr;
    ZKNode* green = nullptr;
    ZKNode* plain = nullptr;
};

TEST_F(PasteboardTest, OneVectorSymbolCopiedSetsTheStyleAndAnythingElseDropsIt) {
    // The pasteboard is shared by the whole process, so a style set here would outlast the test;
    // the last cases leave it without one.
    ZKTreePasteboard& pasteboard = ZKTreePasteboard::sShared;
    EXPECT_TRUE(pasteboard.SignalHandlerIsCopying(Sel({red})));
    EXPECT_TRUE(pasteboard.HasSymbolStyle());
    EXPECT_EQ(pasteboard.SymbolBrush(), VectorOf(red)->GetBrush());
    EXPECT_EQ(pasteboard.SymbolPen(), VectorOf(red)->GetPen());
    // Without this, the comparison above would also hold if both brushes were the null brush.
    EXPECT_FALSE(pasteboard.SymbolBrush() == kZGNullBrush);

    // Copying elsewhere leaves the pasteboard's style, and emptying it keeps the style too.
    ZKTreeSelCache other;
    // Green goes to a cache that is not the pasteboard, so the brush checked further down must
    // still be the one of red.
    ASSERT_EQ(score.tree().WriteTreeSelToCache(&other, Sel({green})), 0);
    ASSERT_EQ(score.tree().WriteTreeSelToCache(&pasteboard, Sel({red})), 0);
    pasteboard.Clear();
    EXPECT_TRUE(pasteboard.IsEmpty());
    EXPECT_TRUE(pasteboard.HasSymbolStyle());
    EXPECT_EQ(pasteboard.SymbolBrush(), VectorOf(red)->GetBrush());

    struct Case {
        const char* name;
        ZKNodeArray nodes;
    };
    const Case dropping[] = {
        {"two vector symbols", {red, green}},
        {"a symbol that is no vector symbol", {plain}},
        {"the symbol layer", {layer}},
        {"nothing", {}},
    };
    for (const Case& c : dropping) {
        // Sets a style before each case, so that the false results below come from the drop and
        // not from an earlier case.
        ASSERT_TRUE(pasteboard.SignalHandlerIsCopying(Sel({green})));
        EXPECT_FALSE(pasteboard.SignalHandlerIsCopying(Sel(c.nodes))) << c.name;
        EXPECT_FALSE(pasteboard.HasSymbolStyle()) << c.name;
        EXPECT_EQ(pasteboard.SymbolBrush(), kZGNullBrush) << c.name;
        EXPECT_EQ(pasteboard.SymbolPen(), kZGNullPen) << c.name;
    }
}

// The answers come from what the cache keeps about its top nodes, and an empty cache says no to
// all of them.
TEST_F(PasteboardTest, ACacheTellsWhereItMayGoWithoutBeingRead) {
    ZKTreeSelCache cache;
    for (ZKNode* target : {layer, red, score.root()}) {
        // Runs through six link modes on three targets, so an empty cache is refused everywhere
        // and not just where symbols would not fit.
        for (ZKLinkMode mode = 0; mode <= 5; ++mode) {
            EXPECT_FALSE(cache.CanLink(target, mode)) << target->ID() << " " << mode;
        }
    }
    ASSERT_EQ(score.tree().WriteTreeSelToCache(&cache, Sel({green, red})), 0);
    EXPECT_EQ(cache.TopNodeCount(), 2u);
    // Symbols may go into the layer or beside another symbol, but not inside a symbol or beside
    // the layer. A null target is refused.
    EXPECT_TRUE(cache.CanLink(layer, kZKLinkModeLastChild));
    EXPECT_TRUE(cache.CanLink(red, kZKLinkModeAfter));
    EXPECT_FALSE(cache.CanLink(red, kZKLinkModeFirstChild));
    EXPECT_FALSE(cache.CanLink(layer, kZKLinkModeAfter));
    EXPECT_FALSE(cache.CanLink(nullptr, kZKLinkModeLastChild));
    // Asks for exactly one top node: with two vector symbols it is false although both are of the
    // class.
    EXPECT_FALSE(cache.HasOneNodeOfClass(ZKObjectSymbolVect::_Class()));
    EXPECT_TRUE(cache.HasAllNodesOfClass(ZKObjectSymbolVect::_Class()));
    EXPECT_FALSE(cache.HasAllNodesOfClass(nullptr));

    // Writing replaces the earlier content: the later test for a single node would fail if the
    // symbols had been added up.
    ASSERT_EQ(score.tree().WriteTreeSelToCache(&cache, Sel({red, plain})), 0);
    EXPECT_TRUE(cache.HasAllNodesOfClass(ZKObjectSymbol::_Class()));
    EXPECT_FALSE(cache.HasAllNodesOfClass(ZKObjectSymbolVect::_Class()));
    ASSERT_EQ(score.tree().WriteTreeSelToCache(&cache, Sel({plain})), 0);
    EXPECT_TRUE(cache.HasOneNodeOfClass(ZKObjectSymbol::_Class()));
    EXPECT_FALSE(cache.HasOneNodeOfClass(ZKObjectSymbolVect::_Class()));

    cache.Clear();
    EXPECT_FALSE(cache.CanLink(layer, kZKLinkModeLastChild));
    // With no nodes left the answer is false, not true for want of a counterexample.
    EXPECT_FALSE(cache.HasAllNodesOfClass(ZKObjectSymbol::_Class()));
}

// The cache holds copies, so it can still be pasted after the nodes it was written from are
// deleted.
TEST_F(PasteboardTest, APastedCacheRecreatesTheCutNodesWithNewIdentifiers) {
    ZKTreePasteboard pasteboard;
    ASSERT_EQ(score.tree().WriteTreeSelToCache(&pasteboard, Sel({red, green})), 0);
    ASSERT_EQ(score.tree().DoTreeSelDelete(Sel({red, green})), 0);
    ZKTreeSel pasted;
    ASSERT_EQ(
        score.tree().ReadAndLinkTreeSelFromCache(&pasted, pasteboard, layer, kZKLinkModeFirstChild),
        0);
    // The identifiers are not those of the cut nodes, and the order of the selection is kept: the
    // second node is green, as its pen size 7 shows on the next line.
    EXPECT_EQ(IDsOf(pasted), (std::vector<ZKNodeID>{7, 8}));
    EXPECT_EQ(VectorOf(pasted.Nodes()[1])->GetPen().GetSize(), 7.0f);
    EXPECT_EQ(score.tree().CheckTreeCoherency(), 0);
}

}  // namespace
