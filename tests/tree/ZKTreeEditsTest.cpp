// The tree's edits that copy, move and add nodes: pastes and their renumbering, duplicates,
// moves, new objects, the refusals that leave the tree as it was, and the references that
// aliases keep across a paste.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/files/ZKFileTyped.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueArray.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/plugin/ZKClassArray.h"
#include "objects/shapes/ZKObjectSymbolAlias.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/objects/TestClasses.h"
#include "tests/tree/GrownTree.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKTreeStatus.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/selections/ZKTreeSelCache.h"

namespace {

using IDs = std::vector<ZKNodeID>;
using Bytes = std::vector<unsigned char>;

// The sub-tree under the node as text, in pre-order: each node's depth below it, class and name.
std::string Shape(const ZKNode* top) {
    // Identifiers are left out on purpose, so that a copy with new identifiers has the same text
    // as its original. The walk is bounded by top and does not go on to its brothers.
    std::string text;
    for (const ZKNode* node = top; node != nullptr; node = node->NextInRChildren(top)) {
        unsigned int depth = 0;
        // Depth is counted by climbing to top, which itself gets 0, so the text does not depend on
        // where in its tree the sub-tree hangs.
        for (const ZKNode* up = node; up != top; up = up->Parent()) ++depth;
        text += std::to_string(depth) + " " + ZKClassIDToString(node->Object()->ClassID()).c_str() +
                " " + node->Object()->Name().c_str() + ";";
    }
    return text;
}

// The identifiers of the node's children, in order.
IDs ChildIDs(const ZKNode* node) {
    ZKNodeArray children;
    node->GrabChildren(&children);
    return IDsOf(children);
}

// The sample tree (see GrowSample) with the edits at hand.
class TreeEditsTest : public ::testing::Test {
protected:
    void SetUp() override { GrowSample(grown); }
    ZKTree& tree() { return grown.tree(); }
    ZKNode* N(ZKNodeID id) { return grown.node(id); }
    // The nodes go in exactly as listed, repeats and nested nodes included, so that the edits
    // under test have to sort them out themselves.
    ZKTreeSel Raw(const IDs& ids) {
        return ZKTreeSelWithRawSelNodes(&tree(), NodesOf(tree(), ids));
    }

    GrownTree grown;
};

TEST_F(TreeEditsTest, PastedNodesTakeTheNextIdentifiersInTheOrderOfTheirOldOnes) {
    GrownTree source;
    // Moving the next identifier leaves gaps in the source: the folder takes 12, its first item 13
    // and, after the second move, the other item 30.
    ASSERT_EQ(source.tree().SetupPreferedNextNodeID(12), 0);
    ZKNode* folder = source.Folder(source.root(), "Copied");
    source.Item(folder, "-name:Twelve");
    ASSERT_EQ(source.tree().SetupPreferedNextNodeID(30), 0);
    source.Item(folder, "-name:Thirty");
    ASSERT_EQ(IDsOf(source.tree().Nodes()), (IDs{1, 12, 13, 30}));
    ZKTreeSelCache cache;
    ASSERT_EQ(source.tree().WriteTreeSelToCache(&cache, ZKTreeSelWithNode(&source.tree(), folder)),
              0);
    EXPECT_EQ(cache.TopNodeCount(), 1u);

    // Starting at 50 keeps the new identifiers apart from both the old ones and the sample's 1 to
    // 6. By rank, 12 becomes 50, 13 becomes 51 and 30 becomes 52, so the source's gap is closed.
    ASSERT_EQ(tree().SetupPreferedNextNodeID(50), 0);
    ZKTreeSel pasted;
    ASSERT_EQ(tree().ReadAndLinkTreeSelFromCache(&pasted, cache, N(5), kZKLinkModeAfter), 0);
    EXPECT_EQ(IDsOf(pasted), IDs{50});
    EXPECT_EQ(ChildIDs(N(1)), (IDs{2, 5, 50}));
    EXPECT_EQ(ChildIDs(N(50)), (IDs{51, 52}));
    EXPECT_EQ(Shape(N(50)), Shape(folder));
    // The check covers the old nodes as well, since linking 50 after 5 changes links around it.
    // Zero is accepted as a link, a negative value is not.
    for (const ZKNode* node : tree().Nodes()) {
        for (ZKNodeID link : {node->SupID(), node->SubID(), node->PrevID(), node->NextID()}) {
            EXPECT_GE(link, 0) << node->ID();
        }
    }
    EXPECT_EQ(tree().CheckTreeCoherency(), 0);
    EXPECT_EQ(tree().NextNodeID(), 53);
}

TEST(TreeEdits, ACacheFromAnotherTreePastesAsOneFromTheSameTree) {
    // Both forms of the cache, the default one and the dictionary, must give the same paste.
    for (uint32_t flags : {0u, kZKTreeSelCacheDictionary}) {
        GrownTree source;
        GrownTree other;
        // Both trees are grown alike, so after the same paste at the same place their saved bytes
        // can be compared directly.
        GrowSample(source);
        GrowSample(other);
        ZKTreeSelCache cache(flags);
        ASSERT_EQ(
            source.tree().WriteTreeSelToCache(
                &cache, ZKTreeSelWithRawSelNodes(&source.tree(), NodesOf(source.tree(), {2, 6}))),
            0);
        ZKTreeSel here;
        ZKTreeSel there;
        ASSERT_EQ(source.tree().ReadAndLinkTreeSelFromCache(&here, cache, source.node(5),
                                                            kZKLinkModeLastChild),
                  0);
        ASSERT_EQ(other.tree().ReadAndLinkTreeSelFromCache(&there, cache, other.node(5),
                                                           kZKLinkModeLastChild),
                  0);
        // Folder 2 with items 3 and 4 takes 7, 8 and 9, so item 6, the second top node, gets 10.
        // The selection lists top nodes only.
        EXPECT_EQ(IDsOf(here), (IDs{7, 10})) << flags;
        EXPECT_EQ(IDsOf(there), (IDs{7, 10})) << flags;
        EXPECT_EQ(Shape(source.node(5)), Shape(other.node(5))) << flags;
        EXPECT_EQ(SavedBytes(source.tree()), SavedBytes(other.tree())) << flags;
        EXPECT_EQ(source.tree().CheckTreeCoherency(), 0) << flags;
        EXPECT_EQ(other.tree().CheckTreeCoherency(), 0) << flags;
    }
}

TEST_F(TreeEditsTest, CopyToMakesNewObjectsFromTheirRecords) {
    GrownTree other;
    ZKTreeSel copies;
    ASSERT_EQ(
        other.tree().DoTreeSelCopyTo(&copies, Raw({5, 3}), other.root(), kZKLinkModeFirstChild), 0);
    // The copies keep the selection's order and take identifiers in their old ones' order.
    EXPECT_EQ(IDsOf(copies), (IDs{3, 2}));
    EXPECT_EQ(ChildIDs(other.root()), (IDs{3, 2}));
    EXPECT_EQ(Shape(other.node(3)), Shape(N(5)));
    EXPECT_EQ(Shape(other.node(2)), Shape(N(3)));
    // The copied item has an object of its own; sharing one would tie the two trees together.
    EXPECT_NE(other.node(4)->Object(), N(6)->Object());
    EXPECT_EQ(other.tree().CheckTreeCoherency(), 0);
    // The selection handed back belongs to the tree that received the copies, not to the one they
    // came from.
    EXPECT_EQ(copies.Tree(), &other.tree());
}

TEST_F(TreeEditsTest, DuplicatesFollowTheirOriginals) {
    ZKTreeSel copies;
    ASSERT_EQ(tree().DoTreeSelDuplicate(&copies, Raw({3, 4})), 0);
    // Each copy goes right after its own original. Placing the copies together after the last
    // original would give 3, 4, 7, 8.
    EXPECT_EQ(ChildIDs(N(2)), (IDs{3, 7, 4, 8}));
    EXPECT_EQ(IDsOf(copies), (IDs{7, 8}));
    EXPECT_EQ(N(7)->Object()->Name(), ZKString("Left"));

    ASSERT_EQ(tree().DoTreeSelDuplicate(&copies, Raw({5})), 0);
    // Items 7 and 8 were used up above, so the folder's copy is 9 and the item inside it takes 10.
    EXPECT_EQ(ChildIDs(N(1)), (IDs{2, 5, 9}));
    EXPECT_EQ(Shape(N(9)), Shape(N(5)));
    EXPECT_EQ(tree().CheckTreeCoherency(), 0);
}

// A selection given with repeats and with nodes inside another selected node: every edit takes
// the outer node once.
TEST_F(TreeEditsTest, RepeatsAndNestedNodesGoOnceWithTheirOuterNode) {
    // Folder 2 appears twice, and item 3 is already inside it, so what remains is folder 2 with
    // its two items: three nodes for each copy.
    const ZKTreeSel tangled = Raw({2, 2, 3});

    ZKTreeSelCache cache;
    ASSERT_EQ(tree().WriteTreeSelToCache(&cache, tangled), 0);
    EXPECT_EQ(cache.TopNodeCount(), 1u);
    ZKTreeSel pasted;
    ASSERT_EQ(tree().ReadAndLinkTreeSelFromCache(&pasted, cache, N(6), kZKLinkModeAfter), 0);
    EXPECT_EQ(IDsOf(pasted), IDs{7});
    EXPECT_EQ(ChildIDs(N(5)), (IDs{6, 7}));
    EXPECT_EQ(tree().CheckTreeCoherency(), 0);

    ZKTreeSel copies;
    ASSERT_EQ(tree().DoTreeSelCopyTo(&copies, tangled, N(5), kZKLinkModeFirstChild), 0);
    // The paste above used 7 to 9, so this copy runs from 10 to 12 and the duplicate below from 13
    // to 15. A node taken twice would shift these numbers.
    EXPECT_EQ(IDsOf(copies), IDs{10});
    EXPECT_EQ(ChildIDs(N(5)), (IDs{10, 6, 7}));
    ASSERT_EQ(tree().DoTreeSelDuplicate(&copies, tangled), 0);
    EXPECT_EQ(IDsOf(copies), IDs{13});
    EXPECT_EQ(ChildIDs(N(1)), (IDs{2, 13, 5}));
    EXPECT_EQ(tree().CheckTreeCoherency(), 0);

    ZKTreeSel moved;
    ASSERT_EQ(tree().DoTreeSelMove(&moved, tangled, N(5), kZKLinkModeAfter), 0);
    EXPECT_EQ(IDsOf(moved), IDs{2});
    EXPECT_EQ(moved.CommonParent(), N(1));
    EXPECT_EQ(ChildIDs(N(1)), (IDs{13, 5, 2}));
    EXPECT_EQ(ChildIDs(N(2)), (IDs{3, 4}));
    // Six sample nodes and three copies of three nodes make 15; the move adds none.
    EXPECT_EQ(tree().Nodes().size(), 15u);
    EXPECT_EQ(tree().CheckTreeCoherency(), 0);
}

TEST_F(TreeEditsTest, MovesKeepIdentifiersAndTheGivenOrder) {
    ZKTreeSel moved;
    ASSERT_EQ(tree().DoTreeSelMove(&moved, Raw({6, 3}), N(2), kZKLinkModeFirstChild), 0);
    // The first node given becomes the first child and the next one follows it, so 6 comes before
    // 3 even though 3 was already in this folder. Item 4, which is not selected, ends up last.
    EXPECT_EQ(ChildIDs(N(2)), (IDs{6, 3, 4}));
    EXPECT_EQ(ChildIDs(N(5)), IDs{});
    EXPECT_EQ(IDsOf(moved), (IDs{6, 3}));
    EXPECT_EQ(moved.CommonParent(), N(2));
    // The node is found under its old identifier, and the next identifier below is still 7: a move
    // uses up none.
    EXPECT_EQ(tree().GetNode(6), N(6));
    EXPECT_EQ(tree().NextNodeID(), 7);
    EXPECT_EQ(tree().CheckTreeCoherency(), 0);
}

TEST_F(TreeEditsTest, NewObjectsTakeNodesInTheirOrder) {
    // Once added, the two objects belong to nodes of the tree, so the test does not delete them as
    // the refusal test does with its own.
    ZKObject* left = ZKNewWithArgsText<ZKObject>(CTestItem::_ClassID(), "-name:A");
    ZKObject* right = ZKNewWithArgsText<ZKObject>(CTestFolder::_ClassID(), "-name:B");
    ZKTreeSel added;
    ZKNode* first = nullptr;
    ASSERT_EQ(tree().DoTreeSelAddNewObjects(&added, &first, N(3), kZKLinkModeAfter, {left, right}),
              0);
    EXPECT_EQ(ChildIDs(N(2)), (IDs{3, 7, 8, 4}));
    // The node handed back is that of the first object in the list, here 7, and the second object
    // follows it as 8.
    EXPECT_EQ(first, N(7));
    EXPECT_EQ(added.Objects(), (ZTObjectArray<ZKObject>{left, right}));
    EXPECT_EQ(left->Node(), N(7));
    EXPECT_EQ(tree().NextNodeID(), 9);
    EXPECT_EQ(tree().CheckTreeCoherency(), 0);
}

TEST_F(TreeEditsTest, MoveTargetsStepOutOfTheSelection) {
    // Four brothers under folder 2: items 3, 4 and 7, with folder 8 (holding item 9) second.
    ZKNode* n2 =
        grown.Add(N(3), ZKNewWithArgsText<ZKObject>(CTestFolder::_ClassID(), ""), kZKLinkModeAfter);
    grown.Item(n2);
    grown.Add(N(4), ZKNewWithArgsText<ZKObject>(CTestItem::_ClassID(), ""), kZKLinkModeAfter);
    // By identifier the row is item 3, folder 7 holding item 8, item 4 and item 9. The names n1 to
    // n4 go by place in this row, not by identifier.
    ASSERT_EQ(ChildIDs(N(2)), (IDs{3, 7, 4, 9}));
    ZKNode* n1 = N(3);
    ZKNode* n3 = N(4);
    ZKNode* n4 = N(9);
    GrownTree other;
    GrowSample(other);
    // Folder 7 and item 4 are selected, which leaves a free brother on either side: 3 before them
    // and 9 after.
    const ZKTreeSel middle = Raw({7, 4});
    struct Case {
        const char* name;
        ZKTreeSel selection;
        ZKNode* target;
        ZKLinkMode mode;
        bool can;
        ZKNode* adjusted;
        ZKLinkMode adjustedMode;
    };
    // Modes are written as numbers: 1 is first child, 3 before and 4 after. A target inside the
    // selection would move along with it, so it is swapped for a place that stays put. After 4,
    // with 7 and 4 selected, becomes before 9. Before 4, with 9 selected too, has no free brother
    // to the right and becomes after 3. With the whole row selected only the parent is left.
    const Case cases[] = {
        {"after a selected node: before the next free brother", middle, n3, 4, true, n4, 3},
        {"into a free node: unchanged", middle, n4, 1, true, n4, 1},
        {"into a selected node's child", middle, N(8), 2, false, nullptr, 0},
        {"into a selected node", middle, n3, 1, false, nullptr, 0},
        {"before a selected node: after the previous free brother", Raw({7, 4, 9}), n3, 3, true, n1,
         4},
        {"all brothers selected: first child of their parent", Raw({3, 7, 4, 9}), n3, 3, true, N(2),
         1},
        {"no mode", middle, n4, 0, false, nullptr, 0},
        {"no target", middle, nullptr, 1, false, nullptr, 0},
        {"another tree's selection", ZKTreeSelWithNode(&other.tree(), other.node(3)), n4, 3, false,
         nullptr, 0},
        {"another tree's target", middle, other.node(3), 3, false, nullptr, 0},
        {"an empty selection", ZKTreeSel(&tree()), n4, 3, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        // CanTreeSelMove writes to both arguments, so each case works on copies. On a refusal it
        // sets them to null and 0.
        ZKNode* target = c.target;
        ZKLinkMode mode = c.mode;
        EXPECT_EQ(tree().CanTreeSelMove(c.selection, &target, &mode), c.can) << c.name;
        EXPECT_EQ(target, c.adjusted) << c.name;
        EXPECT_EQ(mode, c.adjustedMode) << c.name;
    }
}

// What a refused edit must leave as it was: the saved bytes, every node with its object, the
// next identifier.
struct TreeState {
    // The snapshot saves the tree to get its bytes, so it has to be taken while no record failures
    // are asked for.
    explicit TreeState(const ZKTree& tree)
        : bytes(SavedBytes(tree)), nodes(tree.Nodes()), nextID(tree.NextNodeID()) {
        tree.Nodes().GrabObjects(&objects);
    }
    // The defaulted comparison takes in each member, so one added later is compared without
    // further code.
    bool operator==(const TreeState&) const = default;

    Bytes bytes;
    ZKNodeArray nodes;
    ZTObjectArray<ZKObject> objects;
    ZKNodeID nextID;
};

// The dictionary holding the children given under "SubObjects".
ZKDictionary Holding(ZKDictionary dictionary, std::vector<ZKDictionary> children) {
    ZKValueArray forms;
    // Each child is moved into a new value at the end of the array, so the order of the children
    // is the order given.
    for (ZKDictionary& child : children) forms.emplace_back().SetasZKDictionary(std::move(child));
    ZKValue value;
    value.SetasZKValueArray(std::move(forms));
    dictionary.SetValue("SubObjects", std::move(value));
    return dictionary;
}

// The dictionary form of a new object of the class, holding the children given.
ZKDictionary Entry(ZKClassID cls, std::vector<ZKDictionary> children = {}) {
    // The object exists just long enough to be written to its dictionary form; it never gets a
    // node and is deleted before the return.
    ZKObject* object = ZKNewWithArgsText<ZKObject>(cls, "");
    ZKDictionary entry;
    EXPECT_EQ(ZKClass::WriteObjectToDictionary(object, entry), 0);
    ZKClass::DeleteObject(object);
    // Without children the entry is returned as written, with no empty "SubObjects" array added to
    // it.
    return children.empty() ? entry : Holding(std::move(entry), std::move(children));
}

// Asks for record failures of the test items while it lives.
struct RecordFailures {
    // Each number is how many records still succeed before one fails: 1 lets the first through and
    // fails the second, and -1 asks for no failure. The counters are static, so they apply to the
    // test items of every tree.
    RecordFailures(int writes, int reads) {
        CTestItem::sWritesBeforeFailure = writes;
        CTestItem::sReadsBeforeFailure = reads;
    }
    // Resetting in the destructor keeps the failures from reaching later tests, even when an
    // assertion leaves the scope early.
    ~RecordFailures() {
        CTestItem::sWritesBeforeFailure = -1;
        CTestItem::sReadsBeforeFailure = -1;
    }
    // A copy would switch the failures off at its own end while the first object still lives.
    RecordFailures(const RecordFailures&) = delete;
    RecordFailures& operator=(const RecordFailures&) = delete;
};

TEST_F(TreeEditsTest, RefusalsLeaveTheTreeAsItWas) {
    grown.Folder(N(2), "Inner");  // 7, inside folder 2
    GrownTree readOnly(kTestDocumentType, kZKTreeFlagReadOnly);
    GrowSample(readOnly);
    GrownTree other;
    GrowSample(other);
    ZKTreeSelCache items;
    ASSERT_EQ(tree().WriteTreeSelToCache(&items, Raw({3, 4})), 0);
    ZKTreeSelCache folders;
    ASSERT_EQ(tree().WriteTreeSelToCache(&folders, Raw({5})), 0);
    const ZKTreeSelCache empty;
    // A top node whose cached identifier names none of the cached nodes.
    ZKTreeSelCache mismatched;
    ASSERT_EQ(tree().WriteTreeSelToCache(&mismatched, Raw({3})), 0);
    // This relies on the stream's layout: the top node's identifier has to stand at position 4.
    ASSERT_EQ(mismatched.Stream().SetPos(4), 0);
    ASSERT_EQ(ZKFileWriteZKNodeID(mismatched.Stream(), 6), 0);
    // An item holding an item, inside a folder.
    ZKTreeSelCache nested(kZKTreeSelCacheDictionary);
    // The content is built by hand because an item refuses children, so no tree could be written
    // out in this shape. The outer folder may well go into folder 5; the forbidden link lies two
    // levels further down, so checking the top node alone would miss it.
    nested.Dictionary() =
        Holding({}, {Entry(CTestFolder::_ClassID(),
                           {Entry(CTestItem::_ClassID(), {Entry(CTestItem::_ClassID())})})});
    // A dictionary filled by hand needs its summary set by hand too. It names one top node of the
    // folder class and says nothing of the items below.
    nested.SetContentInfo(1, ZKClassArray{CTestFolder::_Class()}, CTestFolder::_Class(), 0);
    ZKObject* a = ZKNewWithArgsText<ZKObject>(CTestItem::_ClassID(), "");
    ZKObject* b = ZKNewWithArgsText<ZKObject>(CTestItem::_ClassID(), "");
    ZKObject* folder = ZKNewWithArgsText<ZKObject>(CTestFolder::_ClassID(), "");

    ZKTree* ro = &readOnly.tree();
    ZKTree* rw = &tree();
    const ZKTreeSel some = Raw({3});
    const ZKTreeSel none(rw);
    const ZKTreeSel foreign = ZKTreeSelWithNode(&other.tree(), other.node(3));
    using Edit = std::function<int(ZKTree&, ZKTreeSel*)>;
    auto read = [](const ZKTreeSelCache& cache, ZKNode* target, ZKLinkMode mode) -> Edit {
        // The cache is held by reference and so must outlive the cases, while the makers below
        // copy the selections they are given.
        return [&cache, target, mode](ZKTree& t, ZKTreeSel* out) {
            return t.ReadAndLinkTreeSelFromCache(out, cache, target, mode);
        };
    };
    auto copy = [](const ZKTreeSel& sel, ZKNode* target, ZKLinkMode mode) -> Edit {
        return [sel, target, mode](ZKTree& t, ZKTreeSel* out) {
            return t.DoTreeSelCopyTo(out, sel, target, mode);
        };
    };
    auto move = [](const ZKTreeSel& sel, ZKNode* target, ZKLinkMode mode) -> Edit {
        return [sel, target, mode](ZKTree& t, ZKTreeSel* out) {
            return t.DoTreeSelMove(out, sel, target, mode);
        };
    };
    auto duplicate = [](const ZKTreeSel& sel) -> Edit {
        return [sel](ZKTree& t, ZKTreeSel* out) { return t.DoTreeSelDuplicate(out, sel); };
    };
    auto multi = [](const ZKTreeSel& targets, const ZKTreeSelCache& cache) -> Edit {
        return [targets, &cache](ZKTree& t, ZKTreeSel* out) {
            return t.DoTreeSelMultiCopy(out, targets, cache);
        };
    };
    auto add = [](ZKNode* target, ZKLinkMode mode, ZTObjectArray<ZKObject> objects) -> Edit {
        return [target, mode, objects](ZKTree& t, ZKTreeSel* out) {
            // The root is put in first so that the check below proves the refused edit reset the
            // pointer. That check also means this maker suits refused edits only.
            ZKNode* first = t.GetNode(kZKRootNodeID);
            const int status = t.DoTreeSelAddNewObjects(out, &first, target, mode, objects);
            EXPECT_EQ(first, nullptr);
            return status;
        };
    };
    // The target and the selection come from the read-only tree itself, so these cases cannot be
    // refused for belonging to another tree.
    ZKNode* roTarget = readOnly.node(5);
    const ZKTreeSel roSel = ZKTreeSelWithNode(ro, readOnly.node(3));
    struct Case {
        const char* name;
        ZKTree* tree;
        Edit edit;
        int status;
    };
    // Each case has a status of its own to match, so a refusal for the wrong reason fails too. For
    // "move into itself" the target, folder 7, lies inside the selected folder 2. For "add an
    // object twice" the repeat comes last, after two objects that could have been added, and
    // neither of them may stay linked.
    const Case cases[] = {
        {"read-only read", ro, read(items, roTarget, 2), kZKErrTreeReadOnly},
        {"read-only copy", ro, copy(roSel, roTarget, 2), kZKErrTreeReadOnly},
        {"read-only duplicate", ro, duplicate(roSel), kZKErrTreeReadOnly},
        {"read-only multi-copy", ro, multi(roSel, items), kZKErrTreeReadOnly},
        {"read-only move", ro, move(roSel, roTarget, 2), kZKErrTreeReadOnly},
        {"read-only add", ro, add(roTarget, 2, {a}), kZKErrTreeReadOnly},
        {"empty cache", rw, read(empty, N(5), 2), kZKErrTreeEmptySelection},
        {"empty copy", rw, copy(none, N(5), 2), kZKErrTreeEmptySelection},
        {"empty duplicate", rw, duplicate(none), kZKErrTreeEmptySelection},
        {"no targets", rw, multi(none, items), kZKErrTreeEmptySelection},
        {"empty move", rw, move(none, N(5), 2), kZKErrTreeEmptySelection},
        {"read without target", rw, read(items, nullptr, 2), kZKErrTreeNoTarget},
        {"copy without target", rw, copy(some, nullptr, 2), kZKErrTreeNoTarget},
        {"move without target", rw, move(some, nullptr, 2), kZKErrTreeNoTarget},
        {"add without target", rw, add(nullptr, 2, {a}), kZKErrTreeNoTarget},
        {"read without mode", rw, read(items, N(5), 0), kZKErrTreeNoLinkMode},
        {"read with mode 5", rw, read(items, N(5), 5), kZKErrTreeNoLinkMode},
        {"copy without mode", rw, copy(some, N(5), 0), kZKErrTreeNoLinkMode},
        {"move with mode 5", rw, move(some, N(5), 5), kZKErrTreeNoLinkMode},
        {"add without mode", rw, add(N(5), 0, {a}), kZKErrTreeNoLinkMode},
        {"add nothing", rw, add(N(5), 2, {}), kZKErrTreeNoObjects},
        {"read at a foreign target", rw, read(items, other.node(5), 2), kZKErrTreeOtherTree},
        {"copy to a foreign target", rw, copy(some, other.node(5), 2), kZKErrTreeOtherTree},
        {"move to a foreign target", rw, move(some, other.node(5), 2), kZKErrTreeOtherTree},
        {"add at a foreign target", rw, add(other.node(5), 2, {a}), kZKErrTreeOtherTree},
        {"duplicate a foreign selection", rw, duplicate(foreign), kZKErrTreeOtherTree},
        {"move a foreign selection", rw, move(foreign, N(5), 2), kZKErrTreeOtherTree},
        {"foreign targets", rw, multi(foreign, items), kZKErrTreeOtherTree},
        {"read into an item", rw, read(items, N(3), 1), kZKErrTreeCantLink},
        {"read below an item, deep down", rw, read(nested, N(5), 2), kZKErrTreeCantLink},
        {"copy a folder into an item", rw, copy(Raw({5}), N(6), 1), kZKErrTreeCantLink},
        {"duplicate the root", rw, duplicate(Raw({3, 1})), kZKErrTreeCantLink},
        {"move into an item", rw, move(some, N(4), 2), kZKErrTreeCantLink},
        {"move into itself", rw, move(Raw({5, 2}), N(7), 1), kZKErrTreeCantLink},
        {"add a folder into an item", rw, add(N(3), 1, {folder}), kZKErrTreeCantLink},
        {"add an object twice", rw, add(N(5), 2, {a, b, a}), kZKErrTreeObjectOwned},
        {"a top identifier of no cached node", rw, read(mismatched, N(5), 2), kZKErrTreeBadNodeID},
    };
    for (const Case& c : cases) {
        // The snapshot is taken anew for each case, as the cases work on two different trees.
        const TreeState before(*c.tree);
        // The output starts as a selection of the root, so finding it without a tree afterwards
        // shows that the refused edit cleared it.
        ZKTreeSel out = ZKTreeSelWithNode(c.tree, c.tree->GetNode(kZKRootNodeID));
        EXPECT_EQ(c.edit(*c.tree, &out), c.status) << c.name;
        EXPECT_TRUE(TreeState(*c.tree) == before) << c.name;
        EXPECT_EQ(out.Tree(), nullptr) << c.name;
        EXPECT_EQ(out.TreeSelID(), 0u) << c.name;
        EXPECT_EQ(c.tree->CheckTreeCoherency(), 0) << c.name;
        // After a refusal the objects have neither node nor context, so they still belong to the
        // caller and can serve in the next case.
        for (const ZKObject* object : {a, b, folder}) {
            EXPECT_EQ(object->Node(), nullptr) << c.name;
            EXPECT_EQ(object->Context(), nullptr) << c.name;
        }
    }
    EXPECT_EQ(ZKTreeSelCache().TopNodeCount(), 0u);
    // This has to follow the loop, because the cases read the same cache. A failed write does not
    // keep the two items it held but leaves it empty.
    EXPECT_EQ(tree().WriteTreeSelToCache(&items, none), kZKErrTreeEmptySelection);
    EXPECT_TRUE(items.IsEmpty());
    for (ZKObject* object : {a, b, folder}) ZKClass::DeleteObject(object);
}

TEST_F(TreeEditsTest, ADuplicateFailingMidwayTakesBackTheCopiesMade) {
    const TreeState before(tree());
    ZKTreeSel out;
    {
        // Item 3 is written and read back after itself; writing item 4 fails.
        const RecordFailures failures(1, -1);
        EXPECT_EQ(tree().DoTreeSelDuplicate(&out, Raw({3, 4})), CTestItem::kRecordFailure);
    }
    // The block has ended and the failures are off again, so the save inside this snapshot runs
    // just as it did for the first one.
    EXPECT_TRUE(TreeState(tree()) == before);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(ChildIDs(N(2)), (IDs{3, 4}));
    EXPECT_EQ(tree().CheckTreeCoherency(), 0);
}

TEST_F(TreeEditsTest, AMultiCopyFailingMidwayTakesBackThePastesMade) {
    ZKTreeSelCache cache;
    ASSERT_EQ(tree().WriteTreeSelToCache(&cache, Raw({3})), 0);
    const TreeState before(tree());
    ZKTreeSel out;
    {
        // Pasted after item 3; reading it again after item 6 fails.
        const RecordFailures failures(-1, 1);
        // The item's own status comes through unchanged, although the first of the two pastes had
        // succeeded.
        EXPECT_EQ(tree().DoTreeSelMultiCopy(&out, Raw({3, 6}), cache), CTestItem::kRecordFailure);
    }
    EXPECT_TRUE(TreeState(tree()) == before);
    EXPECT_EQ(tree().CheckTreeCoherency(), 0);
    ASSERT_EQ(tree().DoTreeSelMultiCopy(&out, Raw({3, 6}), cache), 0);
    // The same call now succeeds and uses 7 and 8, so the identifier of the paste taken back was
    // free again.
    EXPECT_EQ(IDsOf(out), (IDs{7, 8}));
    EXPECT_EQ(ChildIDs(N(2)), (IDs{3, 7, 4}));
    EXPECT_EQ(ChildIDs(N(5)), (IDs{6, 8}));
}

// A Score's symbol layer with a symbol [4] and an alias of it [5].
class AliasEditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        layer = GrowSymbolLayer(score);
        symbol = score.Add(layer, ZKNew<CTestSymbol>("-bounds:(10;10;30;30)"));
        // The alias names its symbol by identifier in its arguments, so the symbol must already be
        // in the tree and have one.
        alias = score.Add(
            layer, ZKNew<ZKObjectSymbolAlias>("-bounds:(50;20;90;80) -oid:%d", symbol->ID()));
        ASSERT_EQ(IDsOf(ZKNodeArray{symbol, alias}), (IDs{4, 5}));
    }
    // The cast is unchecked: the selection must not be empty, and its first object must be an
    // alias.
    static const ZKObjectSymbolAlias* AliasOf(const ZKTreeSel& selection) {
        return static_cast<const ZKObjectSymbolAlias*>(selection.Objects().front());
    }

    GrownTree score{kScoreDocumentType};
    ZKNode* layer = nullptr;
    ZKNode* symbol = nullptr;
    ZKNode* alias = nullptr;
};

TEST_F(AliasEditsTest, ADuplicatedAliasDrawsItsSymbol) {
    ZKTreeSel copies;
    ASSERT_EQ(score.tree().DoTreeSelDuplicate(&copies, ZKTreeSelWithNode(&score.tree(), alias)), 0);
    const ZKObjectSymbolAlias* copy = AliasOf(copies);
    EXPECT_EQ(copy->GetReferencedID(), symbol->ID());
    DrawingProbe probe(100, 100);
    ZKDrawEvent event;
    event.rect = copy->GetMapBounds();
    EXPECT_EQ(copy->DrawShape(probe.ctx, event), 0);
    // The point is the middle of the alias's bounds, 50 to 90 across and 20 to 80 down. The
    // symbol's own bounds end at 30, so its colour can appear here only if the copy draws the
    // symbol in its own place.
    EXPECT_TRUE(Near(probe.At(70, 50), CTestSymbol::kBodyColour, 1));
}

TEST_F(AliasEditsTest, AReferenceOutsideTheCopyNamesNoOtherDocumentsNode) {
    ZKTreeSelCache cache;
    ASSERT_EQ(score.tree().WriteTreeSelToCache(&cache, ZKTreeSelWithNode(&score.tree(), alias)), 0);
    // Another Score whose node 4 is an unrelated symbol and whose next identifier is the alias's
    // own, so that the alias keeps its identifier.
    GrownTree other(kScoreDocumentType);
    ZKNode* otherLayer = GrowSymbolLayer(other);
    // This symbol gets identifier 4, the very number the cached alias refers to, so a reference
    // carried over unchanged would find a wrong symbol instead of none.
    other.Add(otherLayer, ZKNew<CTestSymbol>("-bounds:(0;0;5;5)"));
    ZKTreeSel pasted;
    ASSERT_EQ(
        other.tree().ReadAndLinkTreeSelFromCache(&pasted, cache, otherLayer, kZKLinkModeLastChild),
        0);
    EXPECT_EQ(IDsOf(pasted), IDs{5});
    EXPECT_EQ(AliasOf(pasted)->GetReferencedID(), kZKNullNodeID);
    EXPECT_EQ(AliasOf(pasted)->LowGetOriginalSymbol(), nullptr);

    // In its own tree it names its symbol while the symbol is there, and nothing once deleted.
    ASSERT_EQ(score.tree().ReadAndLinkTreeSelFromCache(&pasted, cache, layer, kZKLinkModeLastChild),
              0);
    EXPECT_EQ(AliasOf(pasted)->GetReferencedID(), symbol->ID());
    // The cache itself is not touched by the deletion. The paste below reads the same record as
    // the one above, so the different result comes from looking the symbol up in the tree at the
    // time of the paste.
    ASSERT_EQ(score.tree().DoTreeSelDelete(ZKTreeSelWithNode(&score.tree(), symbol)), 0);
    ASSERT_EQ(score.tree().ReadAndLinkTreeSelFromCache(&pasted, cache, layer, kZKLinkModeLastChild),
              0);
    EXPECT_EQ(AliasOf(pasted)->GetReferencedID(), kZKNullNodeID);
}

TEST_F(AliasEditsTest, AReferenceInsideTheCopyFollowsIt) {
    ZKTreeSel copies;
    ASSERT_EQ(score.tree().DoTreeSelCopyTo(
                  &copies, ZKTreeSelWithNodes(&score.tree(), ZKNodeArray{symbol, alias}), layer,
                  kZKLinkModeLastChild),
              0);
    ASSERT_EQ(IDsOf(copies), (IDs{6, 7}));
    // The symbol's copy is 6 and the alias's copy is 7. The reference moves from 4 to 6 although
    // symbol 4 is still in the same tree and would also have been valid.
    EXPECT_EQ(static_cast<const ZKObjectSymbolAlias*>(copies.Objects()[1])->GetReferencedID(), 6);
}

TEST_F(AliasEditsTest, AMultiCopyPastesWhereTheCacheIsAdmitted) {
    // This symbol takes identifier 6, so the pastes below start at 7.
    ZKNode* second = score.Add(layer, ZKNew<CTestSymbol>("-bounds:(0;0;5;5)"));
    ZKTreeSelCache cache;
    ASSERT_EQ(score.tree().WriteTreeSelToCache(&cache, ZKTreeSelWithNode(&score.tree(), symbol)),
              0);
    ZKTreeSel pasted;
    // The symbol layer's parent, the master layer, refuses symbols.
    ASSERT_EQ(
        score.tree().DoTreeSelMultiCopy(
            &pasted, ZKTreeSelWithRawSelNodes(&score.tree(), ZKNodeArray{symbol, layer, second}),
            cache),
        0);
    // There are three targets but two pastes. Pasting after the layer would put a symbol into the
    // master layer, so that target is passed over without making the whole edit fail.
    EXPECT_EQ(IDsOf(pasted), (IDs{7, 8}));
    // Copy 7 follows symbol 4, ahead of the alias 5, and copy 8 follows symbol 6.
    EXPECT_EQ(ChildIDs(layer), (IDs{4, 7, 5, 6, 8}));
    EXPECT_EQ(score.tree().CheckTreeCoherency(), 0);
}

}  // namespace
