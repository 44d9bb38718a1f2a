// Tree selections: the builders, their order and reductions, the class queries, the view
// clients' selections and a selection in a tree nested as deep as it is large.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "objects/folders/ZKObjectFolderRoot.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "objects/shapes/ZKObjectSymbolAlias.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "tests/kernel/MemoryStream.h"
#include "tests/tree/GrownTree.h"
#include "tests/tree/NodeForest.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNodeIDArray.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/states/ZKTreeNState.h"

namespace {

using IDs = std::vector<ZKNodeID>;

// Gives each test a sample tree of its own, so a test may relink nodes or change states without
// touching the next one. The expectations rest on its shape: root 1 holds folder 2 with items 3
// and 4, then folder 5 with item 6.
class TreeSelTest : public ::testing::Test {
protected:
    void SetUp() override { GrowSample(grown); }
    ZKTree* tree() { return &grown.tree(); }
    ZKNode* N(ZKNodeID id) { return grown.node(id); }
    // Dereferences the node without a check, so pass only identifiers that the sample holds.
    ZKObject* O(ZKNodeID id) { return N(id)->Object(); }

    GrownTree grown;
};

TEST_F(TreeSelTest, NodesComeOutInTreeOrderOnceAndWithoutWhatTheyHold) {
    struct Case {
        const char* name;
        IDs given;
        IDs expected;
        // 0 stands for no common parent. The check below turns it into a null pointer instead of
        // looking up a node.
        ZKNodeID parent;
    };
    // The parent is that of the nodes left after the reduction, not of those given: {4, 2, 3}
    // shrinks to folder 2, which holds the other two, so the parent expected is root 1 and not 2.
    // In {6, 2} the parents are 5 and 1, which gives none.
    const Case cases[] = {
        {"the root alone is kept", {1}, {1}, 0},
        {"the root with another gives the other", {1, 3}, {3}, 2},
        {"a node with its descendant gives the node", {4, 2, 3}, {2}, 1},
        {"a repeated node comes once", {3, 3}, {3}, 2},
        {"tree order whatever the input order", {6, 4, 3}, {3, 4, 6}, 0},
        {"brothers in their order", {4, 3}, {3, 4}, 2},
        {"folders before the items of other folders", {6, 2}, {2, 6}, 0},
    };
    for (const Case& c : cases) {
        const ZKTreeSelWithNodes selection(tree(), NodesOf(*tree(), c.given));
        EXPECT_EQ(IDsOf(selection), c.expected) << c.name;
        EXPECT_EQ(selection.CommonParent(), c.parent != 0 ? N(c.parent) : nullptr) << c.name;
        // Must stop the test on a mismatch, because the loop below indexes both arrays with the
        // same counter.
        ASSERT_EQ(selection.Objects().size(), selection.Nodes().size()) << c.name;
        for (size_t i = 0; i < selection.Nodes().size(); ++i) {
            EXPECT_EQ(selection.Objects()[i], selection.Nodes()[i]->Object()) << c.name;
        }
    }
}

TEST_F(TreeSelTest, IdentifiersAndObjectsBuildTheSameOrderedSelections) {
    // Identifier 99 matches no node and is skipped, while the others are kept and sorted. A free
    // object behaves otherwise and empties its whole selection.
    const ZKNodeIDArray ids{6, 99, 4, 3};
    EXPECT_EQ(IDsOf(ZKTreeSelWithNodeIDs(tree(), ids)), (IDs{3, 4, 6}));
    // The root given beside another identifier is left out even though 99 matches nothing, so the
    // result is empty, while the root given alone as a node is kept.
    EXPECT_EQ(IDsOf(ZKTreeSelWithNodeIDs(tree(), ZKNodeIDArray{1, 99})), IDs{});
    EXPECT_EQ(IDsOf(ZKTreeSelWithNodeID(tree(), 5)), IDs{5});
    EXPECT_EQ(IDsOf(ZKTreeSelWithNodeID(tree(), 99)), IDs{});
    // Object 3 disappears because folder 2, which holds it, is also given.
    EXPECT_EQ(IDsOf(ZKTreeSelWithObjects(tree(), {O(6), O(3), O(2)})), (IDs{2, 6}));
    EXPECT_EQ(IDsOf(ZKTreeSelWithObject(tree(), O(4))), IDs{4});
}

TEST_F(TreeSelTest, NodesOfAnotherTreeAreNotFound) {
    GrownTree other;
    GrowSample(other);
    // Both trees use the same identifiers, so nodes 3 and 6 here have namesakes in the fixture's
    // tree. Only node 4 may come out: membership goes by the node itself, not by its number.
    const ZKTreeSelWithNodes selection(tree(), ZKNodeArray{other.node(3), N(4), other.node(6)});
    EXPECT_EQ(selection.Nodes(), ZKNodeArray{N(4)});
    // Building must leave no mark behind on the foreign nodes that it turned down.
    for (ZKNodeID id : {3, 6}) EXPECT_FALSE(other.node(id)->NState().SelectedMask() & 1) << id;
}

TEST_F(TreeSelTest, AFreeObjectGivesAnEmptySelectionWithANewID) {
    // An object that no node holds belongs to no tree, so this test has to delete it itself at the
    // end.
    ZKObject* free = ZKNewWithArgsText<ZKObject>(CTestItem::_ClassID(), "");
    ASSERT_NE(free, nullptr);
    struct Case {
        const char* name;
        // Returns the base class by value, so whatever a builder works out has to live in
        // ZKTreeSel itself to survive the conversion.
        std::function<ZKTreeSel()> build;
    };
    const Case cases[] = {
        {"objects",
         [&] {
             return ZKTreeSelWithObjects(tree(), {O(3), free});
         }},
        {"object", [&] { return ZKTreeSelWithObject(tree(), free); }},
        {"raw objects",
         [&] {
             return ZKTreeSelWithRawSelObjects(tree(), {free, O(3)});
         }},
    };
    for (const Case& c : cases) {
        // Each call takes an identifier from the counter, so a selection that takes exactly one
        // afterwards gets before + 1. Emptiness caused by the free object does not spare that
        // identifier, unlike a missing tree.
        const uint32_t before = ZKTreeSel::NextTreeSelID();
        const ZKTreeSel selection = c.build();
        EXPECT_TRUE(selection.IsEmpty()) << c.name;
        EXPECT_TRUE(selection.Objects().empty()) << c.name;
        EXPECT_EQ(selection.TreeSelID(), before + 1) << c.name;
    }
    ZKClass::DeleteObject(free);
}

TEST_F(TreeSelTest, RawSelectionsKeepTheOrderAndTheRepeats) {
    const ZKTreeSelWithRawSelNodes nodes(tree(), NodesOf(*tree(), {4, 3, 4}));
    EXPECT_EQ(IDsOf(nodes), (IDs{4, 3, 4}));
    EXPECT_EQ(nodes.Objects(), (ZTObjectArray<ZKObject>{O(4), O(3), O(4)}));
    // Nodes 4, 3 and 4 all hang from folder 2, so the repeat does no harm. Objects 6 and 2 below
    // have parents 5 and 1, hence none in common.
    EXPECT_EQ(nodes.CommonParent(), N(2));
    const ZKTreeSelWithRawSelObjects objects(tree(), {O(6), O(2), O(6)});
    EXPECT_EQ(IDsOf(objects), (IDs{6, 2, 6}));
    EXPECT_EQ(objects.CommonParent(), nullptr);
    // A single null node empties the whole raw selection, although node 3 is valid.
    EXPECT_TRUE(ZKTreeSelWithRawSelNodes(tree(), ZKNodeArray{N(3), nullptr}).IsEmpty());
}

TEST_F(TreeSelTest, ChildrenSelectionsNameTheirParent) {
    // Item 3 has no children. The selection is empty but still reports the node asked about as its
    // parent, so emptiness does not imply a null common parent. The class query answers false here
    // and not true for want of a counterexample.
    const ZKTreeSelWithChildrenOfNode leaf(tree(), N(3));
    EXPECT_TRUE(leaf.IsEmpty());
    EXPECT_EQ(leaf.CommonParent(), N(3));
    EXPECT_EQ(leaf.CommonBaseClass(), nullptr);
    EXPECT_FALSE(leaf.HasAllNodesOfClass(ZKObject::_Class()));

    const ZKTreeSelWithChildrenOfNode first(tree(), N(2));
    EXPECT_EQ(IDsOf(first), (IDs{3, 4}));
    EXPECT_EQ(first.CommonParent(), N(2));
    EXPECT_EQ(first.CommonBaseClass(), CTestItem::_Class());

    // Children come out parent by parent in the order given: 6 from folder 5 first, then 3 and 4
    // from folder 2. This is not tree order, which would start with 3.
    const ZKTreeSelWithChildrenOfNodes both(tree(), NodesOf(*tree(), {5, 2}));
    EXPECT_EQ(IDsOf(both), (IDs{6, 3, 4}));
    EXPECT_EQ(both.CommonParent(), nullptr);
    EXPECT_EQ(ZKTreeSelWithChildrenOfNodes(tree(), NodesOf(*tree(), {2})).CommonParent(), N(2));
    EXPECT_TRUE(ZKTreeSelWithChildrenOfNodes(tree(), ZKNodeArray{N(2), nullptr}).IsEmpty());
}

TEST_F(TreeSelTest, WithoutATreeBuildersStayEmptyAndTakeNoID) {
    ZKObject* object = O(3);
    // Kept as functions so that each builder runs inside the loop, right after the counter is
    // read.
    const std::function<ZKTreeSel()> builders[] = {
        [] { return ZKTreeSel(nullptr); },
        [&] { return ZKTreeSelWithNode(nullptr, N(3)); },
        [&] {
            return ZKTreeSelWithNodes(nullptr, NodesOf(*tree(), {3, 4}));
        },
        [] { return ZKTreeSelWithNodeID(nullptr, 3); },
        [] {
            return ZKTreeSelWithNodeIDs(nullptr, ZKNodeIDArray{3, 4});
        },
        [&] { return ZKTreeSelWithObject(nullptr, object); },
        [&] { return ZKTreeSelWithObjects(nullptr, {object}); },
        [] { return ZKTreeSelWithNState(nullptr, ZKNSClientIDMake(2)); },
        [&] { return ZKTreeSelWithChildrenOfNode(nullptr, N(2)); },
        [&] { return ZKTreeSelWithChildrenOfNodes(nullptr, NodesOf(*tree(), {2})); },
        [&] { return ZKTreeSelWithRawSelNodes(nullptr, NodesOf(*tree(), {3})); },
        [&] { return ZKTreeSelWithRawSelObjects(nullptr, {object}); },
    };
    for (size_t i = 0; i < std::size(builders); ++i) {
        const uint32_t before = ZKTreeSel::NextTreeSelID();
        const ZKTreeSel selection = builders[i]();
        EXPECT_EQ(selection.TreeSelID(), 0u) << i;
        EXPECT_TRUE(selection.IsEmpty()) << i;
        EXPECT_EQ(selection.Tree(), nullptr) << i;
        // The counter has moved only by this call itself, which proves that the builder took no
        // identifier. Had it taken one, the result would be before + 2.
        EXPECT_EQ(ZKTreeSel::NextTreeSelID(), before + 1) << i;
    }
    EXPECT_EQ(kZKNullTreeSel.Tree(), nullptr);
    EXPECT_EQ(kZKNullTreeSel.TreeSelID(), 0u);
    EXPECT_FALSE(kZKNullTreeSel.HasTimeSel());
}

TEST_F(TreeSelTest, CopiesAreTheSameInstanceAndMovesMakeANewOne) {
    ZKTreeSelWithNodes selection(tree(), NodesOf(*tree(), {3, 4}));
    selection.SetTimeSel({1.5, 2.5});
    const ZKTreeSel copy = selection;
    EXPECT_EQ(copy.TreeSelID(), selection.TreeSelID());
    EXPECT_TRUE(copy.HasTimeSel());
    EXPECT_EQ(copy.TimeSel(), (ZKTimeIntv{1.5, 2.5}));
    selection.ClearTimeSel();
    EXPECT_FALSE(selection.HasTimeSel());
    EXPECT_EQ(selection.TimeSel(), kZKNullTimeIntv);

    // Item 4 moves to the second folder: the items no longer share a parent.
    N(4)->Unlink();
    // The receiver is the target and the argument is the node that moves. Node 4 must be unlinked
    // from folder 2 first.
    N(5)->Link(N(4), kZKLinkModeFirstChild);
    const uint32_t before = selection.TreeSelID();
    // The common parent was worked out when the selection was built, so it needs this call after a
    // move. The nodes and their order stay; the identifier becomes a newer one, since the
    // selection now describes another situation.
    selection.UpdateAfterMoved();
    EXPECT_EQ(selection.CommonParent(), nullptr);
    EXPECT_GT(selection.TreeSelID(), before);
    EXPECT_EQ(selection.Objects(), (ZTObjectArray<ZKObject>{O(3), O(4)}));
    EXPECT_EQ(selection.CommonBaseClass(), CTestItem::_Class());
}

TEST_F(TreeSelTest, LinksWhereTheTargetAdmitsEveryNode) {
    const ZKTreeSelWithNodes items(tree(), NodesOf(*tree(), {3, 6}));
    EXPECT_TRUE(items.CanLink(N(5), kZKLinkModeLastChild));
    // The target may itself belong to the selection: placing items after item 3 asks folder 2 to
    // admit them. As first children of item 3 they are refused, because an item takes none.
    EXPECT_TRUE(items.CanLink(N(3), kZKLinkModeAfter));
    EXPECT_FALSE(items.CanLink(N(3), kZKLinkModeFirstChild));
    // The cast picks the overload, since a bare nullptr would fit both the node and the object
    // form.
    EXPECT_FALSE(items.CanLink(static_cast<const ZKNode*>(nullptr), kZKLinkModeLastChild));
    EXPECT_TRUE(items.CanLink(O(2), kZKLinkModeFirstChild));
    EXPECT_FALSE(items.CanLink(static_cast<const ZKObject*>(nullptr), kZKLinkModeFirstChild));
    ZKObject* free = ZKNewWithArgsText<ZKObject>(CTestFolder::_ClassID(), "");
    // The class alone is not enough: this folder has no node in the tree, so nothing can be linked
    // under it.
    EXPECT_FALSE(items.CanLink(free, kZKLinkModeFirstChild));
    ZKClass::DeleteObject(free);
}

TEST_F(TreeSelTest, DirtyMarksOnlyForValidClients) {
    const ZKTreeSelWithNodes selection(tree(), NodesOf(*tree(), {3, 6}));
    // Three ways to be invalid: the null identifier, one with 33 in its upper half, and that of
    // client 4 with an extra low bit. None may mark anything.
    const ZKNSClientID invalid[] = {kZKNullNSClientID, (ZKNSClientID{33} << 32) | 1,
                                    ZKNSClientIDMake(4) | 1};
    for (ZKNSClientID client : invalid) {
        selection.SetNStateDirty(client);
        for (ZKNodeID id : {3, 6}) EXPECT_EQ(N(id)->NState().DirtyMask(), 0u) << id;
    }
    selection.SetNStateDirty(ZKNSClientIDMake(4));
    // Client 4 owns bit 3 of the mask, 1 << (4 - 1) = 0x8. Node 4 is outside the selection, and
    // its mask stays 0 here as well as after the call for all clients.
    for (ZKNodeID id : {3, 6}) EXPECT_EQ(N(id)->NState().DirtyMask(), 0x8u) << id;
    EXPECT_EQ(N(4)->NState().DirtyMask(), 0u);
    selection.SetNStateDirtyForAllClients();
    for (ZKNodeID id : {3, 6}) EXPECT_EQ(N(id)->NState().DirtyMask(), ~0u) << id;
    EXPECT_EQ(N(4)->NState().DirtyMask(), 0u);
}

TEST_F(TreeSelTest, AViewSeesTheSelectionItWasGivenUnderOpenedParents) {
    const char owner = 0;
    const ZKNSClientID view = tree()->NState().RegisterGUIClient(&owner);
    ASSERT_NE(view, kZKNullNSClientID);
    N(5)->NState().SetOpened(view, false);
    const ZKTreeSelWithRawSelNodes wanted(tree(), NodesOf(*tree(), {3, 6, 2}));

    // With false, closed folders stay closed. Item 6 lies under closed folder 5 and is not
    // selected. Item 3 is selected along with folder 2, but reading the states back gives {2}
    // alone, because the folder holds the item.
    tree()->NState().ApplyTreeSel(view, wanted, false);
    EXPECT_EQ(IDsOf(ZKTreeSelWithNState(tree(), view)), (IDs{2}));
    EXPECT_TRUE(N(3)->NState().IsSelected(view));
    EXPECT_FALSE(N(6)->NState().IsSelected(view));

    // With true, folder 5 is opened for the view, so item 6 can be selected and the selection read
    // back becomes {2, 6}.
    tree()->NState().ApplyTreeSel(view, wanted, true);
    EXPECT_TRUE(N(5)->NState().IsOpened(view));
    EXPECT_EQ(IDsOf(ZKTreeSelWithNState(tree(), view)), (IDs{2, 6}));

    // Another tree's selection only deselects; the root never counts as selected.
    GrownTree other;
    GrowSample(other);
    // The foreign node 3 has a namesake in this tree, which must not become selected in its place.
    tree()->NState().ApplyTreeSel(view, ZKTreeSelWithNode(&other.tree(), other.node(3)), true);
    EXPECT_TRUE(ZKTreeSelWithNState(tree(), view).IsEmpty());
    EXPECT_FALSE(N(3)->NState().IsSelected(view));
    // Goes straight to the node's state, past ApplyTreeSel, and the root must still not show up as
    // selected.
    N(1)->NState().SetSelected(view, true, false);
    EXPECT_TRUE(ZKTreeSelWithNState(tree(), view).IsEmpty());
    EXPECT_FALSE(N(1)->NState().IsSelected(view));
    EXPECT_TRUE(ZKTreeSelWithNState(tree(), kZKNullNSClientID).IsEmpty());
}

// A Score whose symbol layer holds an alias and a group, two subclasses of the symbols.
TEST(TreeSelClasses, QueriesAnswerForSubclassesAndTheirSharedBase) {
    GrownTree score(kScoreDocumentType);
    ZKNode* layer = GrowSymbolLayer(score);
    ZKNode* alias = score.Add(layer, ZKNew<ZKObjectSymbolAlias>(nullptr));
    ZKNode* group = score.Add(layer, ZKNew<ZKObjectSymbolGroup>(nullptr));
    ASSERT_NE(group, nullptr);
    const ZKClass* symbol = ZKObjectSymbol::_Class();
    const ZKClass* aliases = ZKObjectSymbolAlias::_Class();
    const ZKClass* groups = ZKObjectSymbolGroup::_Class();

    const ZKTreeSelWithNodes both(&score.tree(), ZKNodeArray{group, alias});
    // Neither class derives from the other, so the nearest base they share is the answer.
    EXPECT_EQ(both.CommonBaseClass(), symbol);
    EXPECT_TRUE(both.HasAllNodesOfClass(symbol));
    EXPECT_TRUE(both.HasAllObjectsOfClass(ZKObject::_Class()));
    EXPECT_FALSE(both.HasAllNodesOfClass(aliases));
    EXPECT_FALSE(both.HasAllNodesOfClass(groups));
    EXPECT_FALSE(both.HasAllNodesOfClass(nullptr));
    EXPECT_TRUE(both.HasOneNodeAtLeastOfClass(aliases));
    EXPECT_TRUE(both.HasOneObjectAtLeastOfClass(groups));
    EXPECT_FALSE(both.HasOneNodeAtLeastOfClass(ZKObjectLayerSymbol::_Class()));
    EXPECT_EQ(both.NodeCountOfClass(symbol), 2u);
    EXPECT_EQ(both.ObjectCountOfClass(aliases), 1u);
    EXPECT_EQ(both.NodeCountOfClass(nullptr), 0u);
    // Means exactly one: two symbols match, so the answer is false, where the AtLeast form is
    // content with a single match.
    EXPECT_FALSE(both.HasOneNodeOfClass(symbol));
    EXPECT_TRUE(both.HasUniqueCommonParentOfClass(ZKObjectLayerSymbol::_Class()));
    EXPECT_FALSE(both.HasUniqueCommonParentOfClass(ZKObjectMasterLayer::_Class()));

    const ZKTreeSelWithNode one(&score.tree(), alias);
    EXPECT_TRUE(one.HasOneNodeOfClass(aliases));
    EXPECT_TRUE(one.HasOneNodeOfClass(symbol));
    EXPECT_FALSE(one.HasOneNodeOfClass(groups));
    // Has a tree but no nodes. The queries for all nodes, for at least one and for a common parent
    // are all false, so callers need no separate check for emptiness.
    const ZKTreeSel empty(&score.tree());
    EXPECT_FALSE(empty.HasAllNodesOfClass(ZKObject::_Class()));
    EXPECT_FALSE(empty.HasOneNodeAtLeastOfClass(ZKObject::_Class()));
    EXPECT_FALSE(empty.HasUniqueCommonParent());
}

// Folders each holding the next, as deep as the tree is large: every walk of a selection must
// go without recursion.
TEST(TreeSelDepth, AChainOfAHundredThousandFoldersBuildsItsSelections) {
    constexpr ZKNodeID kDepth = 100000;
    MemoryStream stored;
    {
        // The inner block ends the forest's life before the load, so the tree is built from the
        // stored bytes alone.
        NodeForest forest;
        ZKNodeArray nodes{forest.Make(kZKRootNodeID, ZKObjectFolderRoot::_ClassID())};
        for (ZKNodeID id = 2; id <= kDepth + 1; ++id) {
            nodes.push_back(forest.Folder(id));
            // The folder just added is at the end of the array, so size() - 2 is the one before
            // it, which becomes its parent. Identifiers run without a gap from 1 to 100001, and
            // loading therefore does not change them.
            nodes[nodes.size() - 2]->Link(nodes.back(), kZKLinkModeFirstChild);
        }
        ASSERT_EQ(nodes.WriteNodesToFile(stored.file(), false), 0);
    }
    ZKTree tree(0);
    stored.rewind();
    ASSERT_EQ(tree.InitFromBinFile(stored.file(), nullptr), 0);
    ZKNode* deepest = tree.GetNode(kDepth + 1);
    ZKNode* middle = tree.GetNode(kDepth / 2);
    ASSERT_NE(deepest, nullptr);

    const ZKTreeSelWithNodes selection(&tree, ZKNodeArray{deepest, middle});
    // Folder 50000 has the deepest one 50001 levels below it, so the reduction has to notice this
    // distant ancestor and keep only the middle folder, whose parent is 49999.
    EXPECT_EQ(selection.Nodes(), ZKNodeArray{middle});
    EXPECT_EQ(selection.CommonParent(), tree.GetNode(kDepth / 2 - 1));

    const char owner = 0;
    const ZKNSClientID view = tree.NState().RegisterGUIClient(&owner);
    // Passing false opens nothing, so the deepest folder can be selected only because none above
    // it is closed for this view.
    tree.NState().ApplyTreeSel(view, ZKTreeSelWithNode(&tree, deepest), false);
    EXPECT_EQ(ZKTreeSelWithNState(&tree, view).Nodes(), ZKNodeArray{deepest});
}

}  // namespace
