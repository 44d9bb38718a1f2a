/*
 * Checks how tree nodes own their object, link to each other, log the changes of their links,
 * decide which children they accept and take their memory from an allocator. A node stores parent,
 * first-child and brother links as pointers with matching identifiers, and just the first child of
 * a parent holds the pointer up. Most link tests build a small forest, apply one operation and
 * compare all the links with a table. A long random run compares them with a simple model instead.
 * The allocator has to outlive its nodes, so it or the forest that holds it is declared first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "kernel/system/ZKStatus.h"
#include "objects/plugin/ZKClassArray.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "tests/kernel/LogCapture.h"
#include "tests/objects/TestClasses.h"
#include "tests/tree/NodeForest.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/nodes/ZKNodeIDArray.h"
#include "tree/nodes/ZKNodeLinkLog.h"
#include "tree/nodes/ZKTreeRenum.h"
#include "tree/nodes/ZKTreeStatus.h"

namespace {

// Looks for a part of a line, so that a test does not depend on what the log puts before or after
// the message.
bool HasLineWith(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&text](const std::string& line) { return line.find(text) != line.npos; });
}

TEST(ZKNode, OwnsTheObjectItIsMadeWith) {
    NodeForest forest;
    ZKObject* object = ZKNew<CTestItem>("-name:item");
    ASSERT_NE(object, nullptr);
    ZKNode* node =
        forest.Keep(ZKNode::NewNodeWithObject(forest.allocator(), TestContext(), 7, object));
    ASSERT_NE(node, nullptr);
    // The error is a static member, as a creation that fails returns null and leaves no node to
    // ask. A creation that succeeds sets it to 0.
    EXPECT_EQ(ZKNode::sErrorNew, 0);
    EXPECT_EQ(node->ID(), 7);
    EXPECT_EQ(node->Object(), object);
    EXPECT_EQ(object->Node(), node);
    EXPECT_EQ(object->Context(), TestContext());
    EXPECT_EQ(node->Allocator(), &forest.allocator());
    // Asking twice must give the same state object; a fresh one per call would lose the bits set
    // through it.
    EXPECT_EQ(&node->NState(), &node->NState());
    EXPECT_EQ(node->NState().Node(), node);
}

TEST(ZKNode, RefusesAMissingOrOwnedObject) {
    NodeForest forest;
    ZKNode* owner = forest.Item(2);
    ZKObject* owned = owner->Object();
    // Cleared so that the code checked next comes from the first refused call and not from an
    // earlier test.
    ZKNode::sErrorNew = 0;
    EXPECT_EQ(ZKNode::NewNodeWithObject(forest.allocator(), TestContext(1), 3, nullptr), nullptr);
    EXPECT_EQ(ZKNode::sErrorNew, kZKErrGeneric);
    // An object belongs to at most one node. The refusal leaves its node and context as they were,
    // even though a different context was passed, and the count of 1 shows that no record stays
    // behind for the failed nodes.
    EXPECT_EQ(ZKNode::NewNodeWithObject(forest.allocator(), TestContext(1), 3, owned), nullptr);
    EXPECT_EQ(ZKNode::sErrorNew, kZKErrTreeObjectOwned);
    EXPECT_EQ(owned->Node(), owner);
    EXPECT_EQ(owned->Context(), TestContext());
    EXPECT_EQ(forest.allocator().CountAllocatedNodes(), 1u);
}

TEST(ZKNode, GivesAnObjectTheTreeContextWithAWarning) {
    NodeForest forest;
    ZKObject* object = ZKNew<CTestItem>("-name:item");
    // The object gets a context of its own before it has a node. The node then replaces it with
    // the context of the tree, which is allowed but logged as warning 602.
    object->AttachContextObject(TestContext(2));
    LogCapture capture;
    forest.Keep(ZKNode::NewNodeWithObject(forest.allocator(), TestContext(), 2, object));
    EXPECT_EQ(object->Context(), TestContext());
    EXPECT_TRUE(HasLineWith(capture.Take(), "Warning 602"));
}

TEST(ZKNode, DetachesItsObjectWithoutDeletingIt) {
    NodeForest forest;
    ZKNode* node = forest.Item(2);
    ZKObject* object = node->Object();
    // Detaching clears the link on both sides and the object's context as well. From here the
    // caller owns the object and has to delete it; a second detach finds nothing and returns null.
    EXPECT_EQ(node->DetachOwnedObject(), object);
    EXPECT_EQ(node->Object(), nullptr);
    EXPECT_EQ(object->Node(), nullptr);
    EXPECT_EQ(object->Context(), nullptr);
    EXPECT_EQ(node->DetachOwnedObject(), nullptr);
    ZKClass::DeleteObject(object);
}

TEST(ZKNode, DeletingAnOwnerNodeWarnsAndDeletesItsObject) {
    ZKNodeAllocator allocator;
    ZKNode* node =
        ZKNode::NewNodeWithObject(allocator, TestContext(), 4, ZKNew<CTestItem>("-name:item"));
    // The counter is shared by all the items of the program, so the test compares it with its
    // value before the deletion rather than with a fixed number.
    const int deleted = CTestItem::sDeleted;
    LogCapture capture;
    // The node still owns its object, so its deletion takes the object along and logs a warning.
    // The record goes back to the allocator, whose count of nodes falls to 0.
    delete node;
    const std::vector<std::string> lines = capture.Take();
    EXPECT_TRUE(HasLineWith(lines,
                            "Warning 605: Delete a node of class <tstItem> still owner of its "
                            "object (force deletion)."))
        << (lines.empty() ? "" : lines[0]);
    EXPECT_EQ(CTestItem::sDeleted, deleted + 1);
    EXPECT_EQ(allocator.CountAllocatedNodes(), 0u);
}

TEST(ZKNode, DeletingAnEmptiedNodeSaysNothing) {
    ZKNodeAllocator allocator;
    ZKNode* node =
        ZKNode::NewNodeWithObject(allocator, TestContext(), 4, ZKNew<CTestItem>("-name:item"));
    // Once the object is detached, deleting the node is the normal case: it logs nothing and
    // leaves the object to the test.
    ZKObject* object = node->DetachOwnedObject();
    LogCapture capture;
    delete node;
    EXPECT_TRUE(capture.Take().empty());
    ZKClass::DeleteObject(object);
}

// The structure a test expects of one node: identifiers of its parent (as Parent() finds it),
// first child, previous and next brothers, 0 for none.
struct Shape {
    ZKNodeID id, parent, sub, prev, next;
};

// Compares by identifier, so a failure names nodes rather than addresses. It also runs the node's
// own link check on the nodes that a test lists. Nodes left out of the list are not looked at.
void ExpectShape(const std::vector<ZKNode*>& nodes, std::initializer_list<Shape> shapes) {
    auto idOf = [](const ZKNode* node) { return node != nullptr ? node->ID() : 0; };
    for (const Shape& shape : shapes) {
        const ZKNode* node = nullptr;
        for (const ZKNode* candidate : nodes) {
            if (candidate->ID() == shape.id) node = candidate;
        }
        ASSERT_NE(node, nullptr) << shape.id;
        EXPECT_EQ(idOf(node->Parent()), shape.parent) << shape.id;
        EXPECT_EQ(idOf(node->Sub()), shape.sub) << shape.id;
        EXPECT_EQ(idOf(node->Prev()), shape.prev) << shape.id;
        EXPECT_EQ(idOf(node->Next()), shape.next) << shape.id;
        EXPECT_TRUE(node->CheckNodeLinks()) << shape.id;
    }
}

// Folder 1 with children 2, 3, 4; 5 and 6 free.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Identifiers run from 1 and are added in order, so N() can use index id - 1. Nodes 5 and
        // 6 stay free for the tests to link.
        for (ZKNodeID id = 1; id <= 6; ++id) nodes.push_back(forest.Folder(id));
        nodes[0]->Link(nodes[1], kZKLinkModeLastChild);
        nodes[0]->Link(nodes[2], kZKLinkModeLastChild);
        nodes[0]->Link(nodes[3], kZKLinkModeLastChild);
    }
    ZKNode* N(ZKNodeID id) { return nodes[id - 1]; }

    NodeForest forest;
    std::vector<ZKNode*> nodes;
};

TEST_F(LinkTest, LinksLastChildrenInOrder) {
    ExpectShape(nodes, {{1, 0, 2, 0, 0}, {2, 1, 0, 0, 3}, {3, 1, 0, 2, 4}, {4, 1, 0, 3, 0}});
    EXPECT_EQ(N(2)->Sup(), N(1));
    // Just the first child stores a link to the parent. Node 3 has neither the pointer nor the
    // identifier, yet Parent() still answers 1, as the shapes above show.
    EXPECT_EQ(N(3)->Sup(), nullptr);
    EXPECT_EQ(N(2)->SupID(), 1);
    EXPECT_EQ(N(3)->SupID(), 0);
    EXPECT_EQ(N(3)->PrevID(), 2);
}

TEST_F(LinkTest, LinksAChainBeforeAFirstChildInTheParentsSlot) {
    // Setting the next brother also sets the previous one on the other side, so 5 and 6 form a
    // chain. Linking its head moves the whole chain.
    N(5)->SetNext(N(6));
    // Node 2 was the first child, so the head of the chain takes over its place: folder 1 now
    // points to 5, node 5 holds the link up, and node 2 loses both its pointer and its identifier
    // of the parent.
    N(2)->Link(N(5), kZKLinkModeBefore);
    ExpectShape(nodes, {{1, 0, 5, 0, 0}, {5, 1, 0, 0, 6}, {6, 1, 0, 5, 2}, {2, 1, 0, 6, 3}});
    EXPECT_EQ(N(2)->Sup(), nullptr);
    EXPECT_EQ(N(2)->SupID(), 0);
}

TEST_F(LinkTest, LinksTheLastChildOfALeafAsItsFirst) {
    // Node 2 has no children yet, so there is no last brother to append to and 5 must become the
    // first child, with the link to its parent.
    N(2)->Link(N(5), kZKLinkModeLastChild);
    ExpectShape(nodes, {{2, 1, 5, 0, 3}, {5, 2, 0, 0, 0}});
}

TEST_F(LinkTest, LinksAfterAndAsFirstChild) {
    N(3)->Link(N(5), kZKLinkModeAfter);
    // The two links give the order 6, 2, 3, 5, 4. Node 2 is no longer first and now has 6 before
    // it.
    N(1)->Link(N(6), kZKLinkModeFirstChild);
    ExpectShape(nodes, {{1, 0, 6, 0, 0},
                        {6, 1, 0, 0, 2},
                        {2, 1, 0, 6, 3},
                        {3, 1, 0, 2, 5},
                        {5, 1, 0, 3, 4},
                        {4, 1, 0, 5, 0}});
}

TEST_F(LinkTest, UnlinkingAFirstChildMakesItsNextBrotherTheFirst) {
    // The link to the parent must pass to node 3, because the parent is reached through the first
    // child. If it were lost, nodes 3 and 4 would hang under nothing.
    N(2)->Unlink();
    ExpectShape(nodes, {{1, 0, 3, 0, 0}, {3, 1, 0, 0, 4}, {2, 0, 0, 0, 0}});
    EXPECT_EQ(N(3)->Sup(), N(1));
    EXPECT_EQ(N(3)->SupID(), 1);
    EXPECT_EQ(N(1)->SubID(), 3);
}

TEST_F(LinkTest, UnlinkingKeepsTheChildren) {
    // Node 5 hangs under 3 before 3 is taken out. The brothers 2 and 4 close the gap, and 5 leaves
    // together with its parent.
    N(3)->Link(N(5), kZKLinkModeFirstChild);
    N(3)->Unlink();
    ExpectShape(nodes, {{2, 1, 0, 0, 4}, {4, 1, 0, 2, 0}, {3, 0, 5, 0, 0}, {5, 3, 0, 0, 0}});
}

TEST_F(LinkTest, IgnoresAnUnknownMode) {
    // The valid modes are 1 to 4, so 0 and 5 lie just outside on either side. Neither may change a
    // link.
    N(2)->Link(N(5), 0);
    N(2)->Link(N(5), 5);
    ExpectShape(nodes, {{2, 1, 0, 0, 3}, {5, 0, 0, 0, 0}});
}

TEST_F(LinkTest, Navigates) {
    // Makes the path 1, 4, 5, 6, so node 6 sits at level 3 when the top node counts as level 0.
    N(4)->Link(N(5), kZKLinkModeFirstChild);
    N(5)->Link(N(6), kZKLinkModeFirstChild);
    EXPECT_EQ(N(6)->TopRoot(), N(1));
    EXPECT_EQ(N(6)->GrandParent(), N(4));
    EXPECT_EQ(N(1)->TopRoot(), N(1));
    EXPECT_EQ(N(1)->LastChild(), N(4));
    EXPECT_EQ(N(2)->LastChild(), nullptr);
    EXPECT_EQ(N(3)->FirstBrother(), N(2));
    EXPECT_EQ(N(3)->LastBrother(), N(4));
    EXPECT_TRUE(N(4)->IsOneOfPrevBrother(N(2)));
    EXPECT_FALSE(N(2)->IsOneOfPrevBrother(N(4)));
    EXPECT_TRUE(N(2)->IsOneOfNextBrother(N(4)));
    EXPECT_FALSE(N(2)->IsOneOfNextBrother(nullptr));
    EXPECT_EQ(N(1)->CountChildren(), 3u);
    // The count includes the node it starts from: 1 to 6 gives six, and node 4 with 5 and 6 below
    // it gives three.
    EXPECT_EQ(N(1)->CountNodesWithRChildren(), 6u);
    EXPECT_EQ(N(4)->CountNodesWithRChildren(), 3u);
    EXPECT_TRUE(N(4)->FindNodeWithRChildren(N(6)));
    EXPECT_FALSE(N(4)->FindNodeWithRChildren(N(3)));
    EXPECT_EQ(N(6)->GetHierarchyLevel(), 3u);
    EXPECT_TRUE(N(1)->HasHierarchyLevel(0));

    ZKNodeArray children;
    N(1)->GrabChildren(&children);
    EXPECT_EQ(children, (ZKNodeArray{N(2), N(3), N(4)}));
    std::vector<ZKNodeID> order;
    // The walk visits a node before its children and its children before its next brother. The
    // argument is the node at which it ends, so the second walk, started at 4, covers 4, 5 and 6
    // and does not climb out to node 1.
    for (ZKNode* node = N(1); node != nullptr; node = node->NextInRChildren(N(1))) {
        order.push_back(node->ID());
    }
    EXPECT_EQ(order, (std::vector<ZKNodeID>{1, 2, 3, 4, 5, 6}));
    order.clear();
    for (ZKNode* node = N(4); node != nullptr; node = node->NextInRChildren(N(4))) {
        order.push_back(node->ID());
    }
    EXPECT_EQ(order, (std::vector<ZKNodeID>{4, 5, 6}));
}

// Folder 1 with children 2, 3, 4; 3 with children 5 and 6; 7 and 8 free. n[i] is node i.
using ForestNodes = std::vector<ZKNode*>;
ForestNodes SampleForest(NodeForest& forest) {
    // The null at index 0 lets the tests write n[id] without subtracting 1. Callers that pass the
    // nodes on start at begin() + 1 to leave it out.
    ForestNodes n{nullptr};
    for (ZKNodeID id = 1; id <= 8; ++id) n.push_back(forest.Folder(id));
    for (ZKNodeID id : {2, 3, 4}) n[1]->Link(n[id], kZKLinkModeLastChild);
    for (ZKNodeID id : {5, 6}) n[3]->Link(n[id], kZKLinkModeLastChild);
    return n;
}

// After the link (of a node unlinked first when it is in the tree), every node keeps the
// parent and last child that a walk finds.
TEST(ZKNode, KeepsParentAndLastChildAsWalkedAfterEveryLinkMode) {
    struct Row {
        const char* what;
        ZKNodeID moved;  // 7 followed by 8 when chain
        ZKNodeID target;
        ZKLinkMode mode;
        bool chain;
    };
    const Row rows[] = {
        {"first child of a parent", 7, 1, kZKLinkModeFirstChild, false},
        {"first child of a leaf", 7, 2, kZKLinkModeFirstChild, false},
        {"last child after others", 7, 1, kZKLinkModeLastChild, false},
        {"last child of a leaf", 7, 4, kZKLinkModeLastChild, false},
        {"a chain as first children", 7, 3, kZKLinkModeFirstChild, true},
        {"a chain as last children", 7, 3, kZKLinkModeLastChild, true},
        {"before a first child", 7, 5, kZKLinkModeBefore, false},
        {"before a last child", 7, 6, kZKLinkModeBefore, false},
        {"after a middle child", 7, 2, kZKLinkModeAfter, false},
        {"a chain after the last child", 7, 6, kZKLinkModeAfter, true},
        {"a chain before the top node", 7, 1, kZKLinkModeBefore, true},
        {"after the top node", 7, 1, kZKLinkModeAfter, false},
        {"an unknown mode", 7, 1, 0, false},
        {"another unknown mode", 7, 1, 5, false},
        {"the last child moved first", 4, 1, kZKLinkModeFirstChild, false},
        {"the first child moved last", 2, 1, kZKLinkModeLastChild, false},
        {"a sub-tree moved under a free node", 3, 7, kZKLinkModeLastChild, false},
    };
    for (const Row& row : rows) {
        NodeForest forest;
        const ForestNodes n = SampleForest(forest);
        // Comes before the chain is made, because taking 7 out afterwards would part it from 8.
        // For a node that is free already it changes nothing.
        n[row.moved]->Unlink();
        // Linked by its head 7, the chain must bring 8 along, and the last child kept by the
        // parent may then have to be 8 rather than 7.
        if (row.chain) n[7]->SetNext(n[8]);
        n[row.target]->Link(n[row.moved], row.mode);
        // Compares all eight nodes and not just the moved one, as a link also changes what the old
        // brothers, the new brothers and the parents keep.
        ExpectKeptLinksAsWalked(ForestNodes(n.begin() + 1, n.end()), row.what);
    }
}

TEST(ZKNode, KeepsParentAndLastChildAsWalkedAfterUnlinksAndPrimitives) {
    struct Row {
        const char* what;
        // Lambdas without captures convert to a plain function pointer, so a row can hold its own
        // operation and receives the forest as its argument.
        void (*operate)(const ForestNodes& n);
    };
    const Row rows[] = {
        {"unlinking a first child", [](const ForestNodes& n) { n[2]->Unlink(); }},
        {"unlinking a middle child with children", [](const ForestNodes& n) { n[3]->Unlink(); }},
        {"unlinking the last child", [](const ForestNodes& n) { n[4]->Unlink(); }},
        {"unlinking every child",
         [](const ForestNodes& n) {
             // Takes out the last child first and then the one left, so node 3 must end with no
             // last child at all.
             n[6]->Unlink();
             n[5]->Unlink();
         }},
        {"parent and previous pointers set",
         [](const ForestNodes& n) {
             // These calls set single links instead of going through Link. The parent and last
             // child that nodes keep must follow them as well: 8 joins 7, which already hangs
             // under 4.
             n[7]->SetSup(n[4]);
             n[8]->SetPrev(n[7]);
         }},
        {"previous then first-child pointers set",
         [](const ForestNodes& n) {
             n[8]->SetPrev(n[7]);
             n[4]->SetSub(n[7]);
         }},
        {"a next brother set on the last child", [](const ForestNodes& n) { n[6]->SetNext(n[7]); }},
        {"a listed chain linked as children",
         [](const ForestNodes& n) {
             // The array first ties its nodes together as brothers. The chain is then linked by
             // its head, as one made with SetNext would be.
             ZKNodeArray{n[7], n[8]}.LinkAsList();
             n[2]->Link(n[7], kZKLinkModeLastChild);
         }},
    };
    for (const Row& row : rows) {
        NodeForest forest;
        const ForestNodes n = SampleForest(forest);
        row.operate(n);
        ExpectKeptLinksAsWalked(ForestNodes(n.begin() + 1, n.end()), row.what);
    }
}

// A change of a parent's children as the log names it: identifiers, 0 for no node.
struct LoggedChange {
    ZKNodeID parent;
    ZKNodeID node;
    ZKNodeLinkKind kind;
    friend bool operator==(const LoggedChange&, const LoggedChange&) = default;
    // Needed for sorting. The test compares which changes were logged and how often, not in which
    // order.
    friend bool operator<(const LoggedChange& a, const LoggedChange& b) {
        return std::tie(a.parent, a.node, a.kind) < std::tie(b.parent, b.node, b.kind);
    }
};

// Every way the children of a node change is logged, one entry per node linked or unlinked and
// one per relink that the log does not itemise, and counted on the parent as often as logged:
// what a cache of the children (the symbol layers' hit index) follows.
TEST(ZKNode, LogsAndCountsEveryChangeOfAParentsChildren) {
    constexpr auto kLinked = ZKNodeLinkKind::kLinked;
    constexpr auto kUnlinked = ZKNodeLinkKind::kUnlinked;
    constexpr auto kRelinked = ZKNodeLinkKind::kRelinked;
    struct Row {
        const char* what;
        void (*operate)(const ForestNodes& n);
        std::vector<LoggedChange> logged;
    };
    const Row rows[] = {
        {"a node linked last",
         [](const ForestNodes& n) { n[1]->Link(n[7], kZKLinkModeLastChild); },
         {{1, 7, kLinked}}},
        {"a free chain of two linked first",
         [](const ForestNodes& n) {
             // Neither node has a parent at this point, so joining them logs nothing. The later
             // link logs one entry for 7 and one for 8.
             n[7]->SetNext(n[8]);
             n[3]->Link(n[7], kZKLinkModeFirstChild);
         },
         {{3, 7, kLinked}, {3, 8, kLinked}}},
        {"a node linked before a child",
         [](const ForestNodes& n) { n[4]->Link(n[7], kZKLinkModeBefore); },
         {{1, 7, kLinked}}},
        {"a node linked after the last child",
         [](const ForestNodes& n) { n[6]->Link(n[7], kZKLinkModeAfter); },
         {{3, 7, kLinked}}},
        {"a child with children unlinked",
         [](const ForestNodes& n) { n[3]->Unlink(); },
         {{1, 3, kUnlinked}}},
        {"a child moved to another parent",
         [](const ForestNodes& n) {
             n[5]->Unlink();
             n[2]->Link(n[5], kZKLinkModeLastChild);
         },
         {{3, 5, kUnlinked}, {2, 5, kLinked}}},
        {"a first child set",
         [](const ForestNodes& n) { n[4]->SetSub(n[7]); },
         {{4, 0, kRelinked}}},
        {"a parent pointer set",
         [](const ForestNodes& n) { n[7]->SetSup(n[4]); },
         {{4, 0, kRelinked}}},
        {"a next brother set on the last child",
         [](const ForestNodes& n) { n[6]->SetNext(n[7]); },
         {{3, 0, kRelinked}, {3, 0, kRelinked}}},
        {"a previous brother set",
         [](const ForestNodes& n) { n[7]->SetPrev(n[4]); },
         {{1, 0, kRelinked}, {1, 0, kRelinked}}},
        {"a listed chain that still hangs under a parent",
         [](const ForestNodes& n) {
             ZKNodeArray{n[5], n[7]}.LinkAsList();
         },
         {{3, 0, kRelinked}}},
        {"nodes relinked from their link identifiers",
         [](const ForestNodes& n) {
             // These calls write identifiers without touching pointers. The array then finds the
             // nodes by these identifiers and sets the pointers, which is the moment when parent 7
             // is logged.
             n[7]->LowSetSubID(8);
             n[8]->LowSetSupID(7);
             ZKNodeArray{n[7], n[8]}.RelinkNodesFromLinkIDs();
         },
         {{7, 0, kRelinked}}},
        {"nodes put back from their negated links",
         [](const ForestNodes& n) {
             const ZKNodeArray moved{n[2], n[4]};
             ZKNodeIDArray ids;
             // The identifiers must be taken before the nodes are unlinked, as unlinking clears
             // them. Applied again, they are links without pointers, and the last call turns them
             // back into pointers.
             moved.GrabNodeLinkIDs(&ids);
             moved.UnlinkNodes();
             ASSERT_EQ(moved.ApplyNodeLinkIDs(ids), 0);
             // Runs over all eight nodes, since the moved nodes 2 and 4 have to find 1 and 3,
             // which were never taken out.
             ASSERT_EQ(ZKNodeArray(n.begin() + 1, n.end()).RelinkNodesWithNegativeLinkIDs(), 0);
         },
         {{1, 2, kUnlinked}, {1, 4, kUnlinked}, {1, 2, kLinked}, {1, 4, kLinked}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NodeForest forest;
        const ForestNodes n = SampleForest(forest);
        std::vector<uint32_t> counts;
        // Building the forest has already counted changes, so the test compares with these
        // starting values. They are stored from index 0, hence i - 1 further down.
        for (size_t i = 1; i < n.size(); ++i) counts.push_back(n[i]->ChildLinkChanges());
        const ZKNodeLinkLog& log = forest.allocator().LinkLog();
        const uint64_t first = log.Count();
        row.operate(n);
        std::vector<ZKNodeLinkChange> changes;
        // The range runs from the number of the first change wanted up to, but not including, the
        // second number. A count read before the operation thus marks where its changes begin.
        ASSERT_TRUE(log.GetChanges(first, log.Count(), &changes));
        std::vector<LoggedChange> logged;
        for (const ZKNodeLinkChange& change : changes) {
            logged.push_back(LoggedChange{
                change.parent->ID(), change.node != nullptr ? change.node->ID() : 0, change.kind});
        }
        std::vector<LoggedChange> expected = row.logged;
        std::sort(logged.begin(), logged.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(logged, expected);
        for (size_t i = 1; i < n.size(); ++i) {
            const auto times =
                std::count_if(logged.begin(), logged.end(),
                              [&](const LoggedChange& c) { return c.parent == n[i]->ID(); });
            // The parent's counter and the log must agree. A node that is no parent in the log
            // must have a difference of 0.
            EXPECT_EQ(n[i]->ChildLinkChanges() - counts[i - 1], static_cast<uint32_t>(times))
                << "node " << i;
        }
    }
}

TEST(ZKNode, TheLinkLogKeepsOnlyItsLastChanges) {
    NodeForest forest;
    const ForestNodes n = SampleForest(forest);
    const ZKNodeLinkLog& log = n[1]->LinkLog();
    const uint64_t first = log.Count();
    // The first unlink finds node 7 free and logs nothing; after that, one round logs two changes.
    // With a size of 8, for example, five rounds give 9 changes, one more than the log holds.
    for (unsigned int i = 0; i < kZKNodeLinkLogSize / 2 + 1; ++i) {
        n[7]->Unlink();
        n[1]->Link(n[7], kZKLinkModeLastChild);
    }
    const uint64_t now = log.Count();
    EXPECT_EQ(now - first, 2 * (kZKNodeLinkLogSize / 2) + 1);
    std::vector<ZKNodeLinkChange> changes;
    // The oldest change has been dropped, so the whole request is refused and the list stays
    // empty. A reader gets no partial answer and knows that it must start again.
    EXPECT_FALSE(log.GetChanges(first, now, &changes));
    EXPECT_TRUE(changes.empty());
    // Leaves out the two oldest changes, so the rest is still in the log: with a size of 8,
    // changes 3 to 9, which are 7 entries. The newest one stands last.
    ASSERT_TRUE(log.GetChanges(first + 2, now, &changes));
    ASSERT_EQ(changes.size(), size_t{kZKNodeLinkLogSize - 1});
    EXPECT_EQ(changes.back().kind, ZKNodeLinkKind::kLinked);
    EXPECT_EQ(changes.back().node, n[7]);
    EXPECT_EQ(changes.back().parent, n[1]);
    // A range that ends after the newest change is refused as well, rather than cut short.
    EXPECT_FALSE(log.GetChanges(now, now + 1, &changes));
}

// A tree's log holds the changes of its own nodes' children, whichever tree the child came
// from, and none of another tree's, however many: those would push its own out of the log.
TEST(ZKNode, EachTreeLogsOnlyTheChangesOfItsOwnNodesChildren) {
    NodeForest ours;
    NodeForest theirs;
    ZKNode* parent = ours.Folder(1);
    ZKNode* child = ours.Folder(2);
    ZKNode* otherParent = theirs.Folder(1);
    ZKNode* stranger = theirs.Folder(2);
    // Logs two changes per round, twice what a log can hold. If both trees shared one log, this
    // would fill it and the count of the first tree would not be 0.
    for (unsigned int i = 0; i < kZKNodeLinkLogSize; ++i) {
        otherParent->Link(stranger, kZKLinkModeLastChild);
        stranger->Unlink();
    }
    EXPECT_EQ(parent->LinkLog().Count(), 0u);
    parent->Link(child, kZKLinkModeLastChild);
    // A node of the other tree becomes a child here. The change belongs to the log of the parent's
    // tree, and so does the unlink that follows.
    parent->Link(stranger, kZKLinkModeFirstChild);
    stranger->Unlink();
    child->Unlink();
    // The same in the other direction: a child of the first tree under a parent of the second is
    // logged in the second.
    otherParent->Link(child, kZKLinkModeLastChild);
    child->Unlink();

    using Change = std::tuple<const ZKNode*, const ZKNode*, ZKNodeLinkKind>;
    const auto changesOf = [](const ZKNodeLinkLog& log) {
        std::vector<ZKNodeLinkChange> changes;
        // Takes the last four changes, or fewer if the log has less. The count is unsigned, so
        // without the minimum a count below 4 would wrap round to a huge start.
        EXPECT_TRUE(log.GetChanges(log.Count() - std::min<uint64_t>(log.Count(), 4), log.Count(),
                                   &changes));
        std::vector<Change> listed;
        for (const ZKNodeLinkChange& c : changes) listed.emplace_back(c.parent, c.node, c.kind);
        return listed;
    };
    EXPECT_EQ(changesOf(parent->LinkLog()),
              (std::vector<Change>{{parent, child, ZKNodeLinkKind::kLinked},
                                   {parent, stranger, ZKNodeLinkKind::kLinked},
                                   {parent, stranger, ZKNodeLinkKind::kUnlinked},
                                   {parent, child, ZKNodeLinkKind::kUnlinked}}));
    // The order counts here, since nothing is sorted. The first two entries are the last round of
    // the loop above, followed by the two changes made with the child.
    EXPECT_EQ(changesOf(otherParent->LinkLog()),
              (std::vector<Change>{{otherParent, stranger, ZKNodeLinkKind::kLinked},
                                   {otherParent, stranger, ZKNodeLinkKind::kUnlinked},
                                   {otherParent, child, ZKNodeLinkKind::kLinked},
                                   {otherParent, child, ZKNodeLinkKind::kUnlinked}}));
    EXPECT_EQ(otherParent->LinkLog().Count(), 2 * uint64_t{kZKNodeLinkLogSize} + 2);
}

TEST(ZKNode, ChecksEveryBrokenLink) {
    struct Row {
        const char* what;
        void (*breakLinks)(ZKNode* a, ZKNode* b);
    };
    const Row rows[] = {
        {"parent and previous", [](ZKNode*, ZKNode* b) { b->SetSup(b->Prev()); }},
        {"positive id without pointer", [](ZKNode* a, ZKNode*) { a->LowSetNextID(9); }},
        {"parent id differs", [](ZKNode* a, ZKNode*) { a->Sub()->LowSetSupID(9); }},
        {"first child id differs", [](ZKNode* a, ZKNode*) { a->LowSetSubID(9); }},
        {"previous id differs", [](ZKNode*, ZKNode* b) { b->LowSetPrevID(9); }},
        {"next not mutual", [](ZKNode*, ZKNode* b) { b->Prev()->SetNext(nullptr); }},
    };
    for (const Row& row : rows) {
        NodeForest forest;
        ZKNode* root = forest.Folder(1);
        ZKNode* a = forest.Folder(2);
        ZKNode* b = forest.Folder(3);
        root->Link(a, kZKLinkModeLastChild);
        root->Link(b, kZKLinkModeLastChild);
        // Gives node 2 a child, so that there are first-child and parent links to break as well as
        // links between brothers.
        a->Link(forest.Folder(4), kZKLinkModeFirstChild);
        // The links must be right before the row breaks one, or the failure seen below would prove
        // nothing.
        ASSERT_TRUE(a->CheckNodeLinks() && b->CheckNodeLinks());
        row.breakLinks(a, b);
        // Asks all four nodes, because a broken link may be noticed by the node at its other end
        // and not by the one that was changed.
        const bool allGood = root->CheckNodeLinks() && a->CheckNodeLinks() && b->CheckNodeLinks() &&
                             a->Sub()->CheckNodeLinks();
        EXPECT_FALSE(allGood) << row.what;
    }
}

TEST(ZKNode, AcceptsNegativeLinkIdentifiersWithoutPointers) {
    NodeForest forest;
    ZKNode* node = forest.Folder(3);
    // A negative identifier marks a link that is not tied to a pointer yet, so a missing pointer
    // is no error for it.
    node->LowSetSupID(-5);
    node->LowSetNextID(-9);
    EXPECT_TRUE(node->CheckNodeLinks());
}

// A reference model of the forest: each node's parent and its brother chain.
class ForestModel {
public:
    explicit ForestModel(int n) : fParent(n, -1), fChains(n) {
        // At the start there is one chain per node, holding just that node: all are free, and no
        // node has a chain of children yet.
        for (int i = 0; i < n; ++i) fChains[i] = {i};
        fChainOf.resize(n);
        for (int i = 0; i < n; ++i) fChainOf[i] = i;
        fChildChain.assign(n, -1);
    }
    // The chain (index) that holds node i, and the chain of i's children (−1 none).
    int ChainOf(int i) const { return fChainOf[i]; }
    const std::vector<int>& Chain(int c) const { return fChains[c]; }
    int Parent(int i) const { return fParent[i]; }
    // A node whose children have all left keeps its chain, which is then empty, so both cases have
    // to give -1.
    int FirstChild(int i) const {
        return fChildChain[i] >= 0 && !fChains[fChildChain[i]].empty()
                   ? fChains[fChildChain[i]].front()
                   : -1;
    }
    int LastChild(int i) const {
        return fChildChain[i] >= 0 && !fChains[fChildChain[i]].empty()
                   ? fChains[fChildChain[i]].back()
                   : -1;
    }
    int Neighbour(int i, int step) const {
        const std::vector<int>& chain = fChains[fChainOf[i]];
        // The position is signed, so a step of -1 from the first place gives -1 and falls out of
        // the range instead of wrapping round.
        const auto at = std::find(chain.begin(), chain.end(), i) - chain.begin() + step;
        return at >= 0 && at < static_cast<long>(chain.size()) ? chain[at] : -1;
    }
    // A chain without a parent may be moved only by its first node, as linking takes the given
    // node and the brothers after it.
    bool IsTopHead(int i) const { return fParent[i] < 0 && fChains[fChainOf[i]].front() == i; }
    // Whether a is b or one of b's ancestors.
    bool IsAncestorOrSelf(int a, int b) const {
        for (int p = b; p >= 0; p = fParent[p]) {
            if (p == a) return true;
        }
        return false;
    }

    void Unlink(int i) {
        std::vector<int>& chain = fChains[fChainOf[i]];
        chain.erase(std::find(chain.begin(), chain.end(), i));
        fParent[i] = -1;
        // Adding a chain may move the list of chains in memory, which ends the reference taken
        // above. It is not used after this line, and the new chain is reached by its index.
        const int own = NewChain();
        fChains[own] = {i};
        fChainOf[i] = own;
    }
    // Moves the whole top chain of head relative to target.
    void Link(int head, ZKLinkMode mode, int target) {
        // A copy, because the next line empties the old chain. That chain stays in the list
        // without nodes, so the indexes of the others do not shift.
        std::vector<int> moved = fChains[fChainOf[head]];
        fChains[fChainOf[head]].clear();
        int destination;
        std::vector<int>::iterator at;
        int parent;
        if (mode == kZKLinkModeFirstChild || mode == kZKLinkModeLastChild) {
            // The chain of children is made when it is first needed, before a reference into the
            // list of chains is taken, as adding one could end such a reference.
            if (fChildChain[target] < 0) fChildChain[target] = NewChain();
            destination = fChildChain[target];
            std::vector<int>& chain = fChains[destination];
            at = mode == kZKLinkModeFirstChild ? chain.begin() : chain.end();
            parent = target;
        } else {
            destination = fChainOf[target];
            std::vector<int>& chain = fChains[destination];
            // Inserting at the target's place puts the chain before it, and one place further puts
            // it after. Next to 3 in the chain 2, 3, 4, a node 7 gives 2, 7, 3, 4 or 2, 3, 7, 4.
            at = std::find(chain.begin(), chain.end(), target) + (mode == kZKLinkModeAfter ? 1 : 0);
            // New brothers share the target's parent, which is -1 when the target itself is free.
            // The chains then simply join at the top.
            parent = fParent[target];
        }
        fChains[destination].insert(at, moved.begin(), moved.end());
        for (int i : moved) {
            fChainOf[i] = destination;
            fParent[i] = parent;
        }
    }

private:
    int NewChain() {
        fChains.emplace_back();
        return static_cast<int>(fChains.size() - 1);
    }

    std::vector<int> fParent;
    std::vector<std::vector<int>> fChains;
    std::vector<int> fChainOf;
    std::vector<int> fChildChain;
};

TEST(ZKNode, KeepsLinksRightThroughARandomSequenceOfLinksAndUnlinks) {
    constexpr int kNodes = 40;
    constexpr int kSteps = 10000;
    NodeForest forest;
    std::vector<ZKNode*> nodes;
    for (int i = 0; i < kNodes; ++i) nodes.push_back(forest.Folder(i + 1));
    ForestModel model(kNodes);
    // The fixed seed repeats the same sequence on each run with the same library, so the step
    // number in a failure message can be reached again.
    std::mt19937 random(20240613);
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    auto indexOf = [](const ZKNode* node) { return node != nullptr ? node->ID() - 1 : -1; };

    for (int step = 0; step < kSteps; ++step) {
        if (pick(2) == 0) {
            const int i = pick(kNodes);
            nodes[i]->Unlink();
            model.Unlink(i);
        } else {
            const int head = pick(kNodes);
            const int target = pick(kNodes);
            // Tries that cannot be linked are skipped, and the check below is skipped with them,
            // as nothing has changed.
            if (!model.IsTopHead(head)) continue;
            // The target may not lie in the moved chain or below it.
            const std::vector<int>& chain = model.Chain(model.ChainOf(head));
            // Putting a chain next to or below one of its own nodes would close a ring, and walks
            // along the links would not end.
            if (std::any_of(chain.begin(), chain.end(),
                            [&](int c) { return model.IsAncestorOrSelf(c, target); })) {
                continue;
            }
            // Gives 1 to 4, the four modes that link.
            const auto mode = static_cast<ZKLinkMode>(1 + pick(4));
            nodes[target]->Link(nodes[head], mode);
            model.Link(head, mode, target);
        }
        // Looks at all the nodes after a change, so damage to a node that was not involved is
        // caught at the step that caused it.
        for (int i = 0; i < kNodes; ++i) {
            const ZKNode* node = nodes[i];
            ASSERT_TRUE(node->CheckNodeLinks()) << "step " << step << " node " << i + 1;
            ASSERT_EQ(indexOf(node->Parent()), model.Parent(i)) << "step " << step;
            ASSERT_EQ(indexOf(node->Sub()), model.FirstChild(i)) << "step " << step;
            ASSERT_EQ(indexOf(node->LastChild()), model.LastChild(i)) << "step " << step;
            ASSERT_EQ(indexOf(node->Prev()), model.Neighbour(i, -1)) << "step " << step;
            ASSERT_EQ(indexOf(node->Next()), model.Neighbour(i, 1)) << "step " << step;
        }
    }
}

TEST(ZKNode, AcceptsChildrenOfTheAuthorisedClassesAndTheirSubclasses) {
    NodeForest forest;
    ZKNode* folder = forest.Folder(1);
    ZKNode* item = forest.Item(2);
    struct Row {
        const ZKClass* cls;
        bool inFolder;
    };
    // An authorised class brings its subclasses with it, so the item subclass is accepted. The
    // base class ZKObject is refused: being above an authorised class is not enough. An item
    // accepts nothing, whatever the class.
    const Row rows[] = {
        {CTestFolder::_Class(), true}, {CTestItem::_Class(), true}, {CTestItemSub::_Class(), true},
        {CTestPoint::_Class(), false}, {ZKObject::_Class(), false}, {nullptr, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(folder->CanAcceptChildrenOfClass(row.cls), row.inFolder)
            << (row.cls != nullptr ? row.cls->ClassName().c_str() : "null");
        EXPECT_FALSE(item->CanAcceptChildrenOfClass(row.cls));
    }
    EXPECT_TRUE(folder->CanAcceptChildren());
    EXPECT_FALSE(item->CanAcceptChildren());
}

TEST(ZKNode, DecidesLinksByTheTargetOrItsParent) {
    NodeForest forest;
    ZKNode* root = forest.Folder(1);
    ZKNode* item = forest.Item(2);
    root->Link(item, kZKLinkModeFirstChild);
    ZKNode* sub = forest.Make(3, CTestItemSub::_ClassID());
    ZKNode* point = forest.Make(4, CTestPoint::_ClassID());
    struct Row {
        const ZKNode* target;
        ZKLinkMode mode;
        ZKNodeArray candidates;
        bool allowed;
    };
    // For the child modes the target must accept the candidates; for before and after it is the
    // target's parent. The item may thus get a brother but no child, and the root, without a
    // parent, can get no brother. One refused candidate refuses the whole set, and an empty set is
    // refused too.
    const Row rows[] = {
        {root, kZKLinkModeFirstChild, {sub}, true},
        {root, kZKLinkModeLastChild, {sub, point}, false},
        {item, kZKLinkModeAfter, {sub}, true},
        {item, kZKLinkModeBefore, {sub}, true},
        {item, kZKLinkModeFirstChild, {sub}, false},
        {root, kZKLinkModeAfter, {sub}, false},
        {root, kZKLinkModeNone, {sub}, false},
        {root, kZKLinkModeFirstChild, {}, false},
    };
    for (const Row& row : rows) {
        // The same candidates are given as nodes, as objects and as classes. The answer must not
        // depend on the form in which they are passed.
        ZTObjectArray<ZKObject> objects;
        ZKClassArray classes;
        for (const ZKNode* node : row.candidates) {
            objects.push_back(node->Object());
            classes.push_back(node->Object()->Class());
        }
        const std::string where = std::to_string(row.target->ID()) + " mode " +
                                  std::to_string(row.mode) + " count " +
                                  std::to_string(row.candidates.size());
        EXPECT_EQ(row.target->CanLinkWithNodes(row.candidates, row.mode), row.allowed) << where;
        EXPECT_EQ(row.target->CanLinkWithObjects(objects, row.mode), row.allowed) << where;
        EXPECT_EQ(row.target->CanLinkWithObjectsOfClass(classes, row.mode), row.allowed) << where;
        if (row.candidates.size() == 1) {
            EXPECT_EQ(row.target->CanLinkWithObjectsOfClass(classes[0], row.mode), row.allowed)
                << where;
        }
    }
    // The cast picks the version that takes one class. Without it the call could also mean a list.
    EXPECT_FALSE(root->CanLinkWithObjectsOfClass(static_cast<const ZKClass*>(nullptr),
                                                 kZKLinkModeFirstChild));
}

TEST(ZKNode, RenumbersItsIdentifiersAndTheObjectsOwn) {
    NodeForest forest;
    ZKNode* root = forest.Folder(10);
    ZKNode* keeper = forest.Make(30, CTestItem::_ClassID(), "-options:1 -linked:20");
    ZKNode* plain = forest.Make(20, CTestItem::_ClassID(), "-linked:20");
    root->Link(keeper, kZKLinkModeFirstChild);
    // Goes in as first child, before the keeper, so the children are in the order 20, 30 and have
    // links to each other to renumber.
    root->Link(plain, kZKLinkModeFirstChild);
    const ZKTreeRenum renum(ZKNodeIDArray{10, 20, 30}, false, 1);
    // Maps 10 to 1, 20 to 2 and 30 to 3. A node renumbers its own identifier and those of its
    // links, so each of the three has to be called. Links of 0 pass even though other values below
    // 1 are not allowed here.
    EXPECT_EQ(root->RenumberIDs(renum, false), 0);
    EXPECT_EQ(keeper->RenumberIDs(renum, false), 0);
    EXPECT_EQ(plain->RenumberIDs(renum, false), 0);
    EXPECT_EQ(root->ID(), 1);
    EXPECT_EQ(root->SubID(), 2);
    EXPECT_EQ(keeper->ID(), 3);
    EXPECT_EQ(keeper->PrevID(), 2);
    EXPECT_EQ(plain->NextID(), 3);
    EXPECT_EQ(static_cast<CTestItem*>(keeper->Object())->Linked(), 2);
    // Without the option the object's own identifiers are not its node's business.
    EXPECT_EQ(static_cast<CTestItem*>(plain->Object())->Linked(), 20);
}

TEST(ZKNode, FailsARenumberingThatDoesNotMap) {
    struct Row {
        const char* what;
        ZKNodeID id;
        ZKNodeID nextID;
        const char* args;
        bool allowNonPositive;
    };
    // Identifiers 10 and 20 are known. The first row fails on the node itself, the second on a
    // link, the third on a negative link that is not allowed, and the last on the object's own
    // identifier 55, which the permission for negative links does not excuse.
    const Row rows[] = {
        {"unknown identifier", 99, 0, "", false},
        {"unknown link", 10, 77, "", false},
        {"negative link refused", 10, -4, "", false},
        {"object's identifier unknown", 10, 0, "-options:1 -linked:55", true},
    };
    const ZKTreeRenum renum(ZKNodeIDArray{10, 20}, true, 1);
    for (const Row& row : rows) {
        NodeForest forest;
        ZKNode* node = forest.Make(row.id, CTestItem::_ClassID(), row.args);
        // Writes the identifier alone, so the row needs no second node to point to.
        node->LowSetNextID(row.nextID);
        EXPECT_EQ(node->RenumberIDs(renum, row.allowNonPositive), kZKErrTreeBadNodeID) << row.what;
    }
    NodeForest forest;
    ZKNode* node = forest.Item(20);
    node->LowSetNextID(-4);
    // The same negative link passes when it is allowed and is kept as it is, while the node's own
    // identifier goes from 20 to 2.
    EXPECT_EQ(node->RenumberIDs(renum, true), 0);
    EXPECT_EQ(node->ID(), 2);
    EXPECT_EQ(node->NextID(), -4);
}

TEST(ZKNodeAllocator, AddsBlocksOfTheSizesAsked) {
    struct Row {
        unsigned int asked;
        unsigned int records;
    };
    // The number asked for plus 1 is rounded up to a multiple of 4096, and one record of that is
    // not available for nodes. So 4095 fits into 4096 and gives 4095, while 5000 is rounded up to
    // 8192 and gives 8191.
    const Row rows[] = {{0, 0},       {1, 4095},    {4095, 4095}, {4096, 8191},
                        {5000, 8191}, {8191, 8191}, {8192, 12287}};
    for (const Row& row : rows) {
        ZKNodeAllocator allocator;
        allocator.ExpandMemory(row.asked);
        EXPECT_EQ(allocator.CountRecords(), row.records) << row.asked;
        EXPECT_EQ(allocator.CountAllocatedNodes(), 0u);
    }
}

TEST(ZKNodeAllocator, ReusesFreedRecordsBeforeAddingABlock) {
    ZKNodeAllocator allocator;
    std::vector<void*> records;
    // Takes exactly one block. The block is added on demand, since no memory was asked for in
    // advance.
    for (int i = 0; i < 4095; ++i) records.push_back(allocator.AllocateNodeMemory());
    EXPECT_EQ(allocator.CountRecords(), 4095u);
    // Records come out in block order, zeroed.
    EXPECT_EQ(static_cast<char*>(records[1]) - static_cast<char*>(records[0]),
              static_cast<std::ptrdiff_t>(sizeof(ZKNode)));
    allocator.FreeNodeMemory(records[17]);
    allocator.FreeNodeMemory(nullptr);
    // The freed record must come back before a new block is added, so the total stays at 4095.
    // With the block full again, the next request adds a second one and gives 8190.
    EXPECT_EQ(allocator.AllocateNodeMemory(), records[17]);
    EXPECT_EQ(allocator.CountRecords(), 4095u);
    allocator.AllocateNodeMemory();
    EXPECT_EQ(allocator.CountRecords(), 8190u);
}

TEST(ZKNodeAllocator, CountsLiveNodesAndFreesEmptyBlocks) {
    ZKNodeAllocator allocator;
    allocator.ExpandMemory(1);
    // Made while there is just one block, so the node lies in the first one. The two blocks added
    // next stay empty.
    ZKNode* node = new (&allocator) ZKNode(&allocator, TestContext(), 1, nullptr);
    allocator.ExpandMemory(1);
    allocator.ExpandMemory(1);
    EXPECT_EQ(allocator.CountRecords(), 3u * 4095u);
    EXPECT_EQ(allocator.CountAllocatedNodes(), 1u);
    // Gives back the two blocks without a live node, so the total falls from 12285 to 4095. The
    // node's block must stay where it is, as pointers to the node are in use.
    allocator.OptimizeMemory();
    EXPECT_EQ(allocator.CountRecords(), 4095u);
    EXPECT_EQ(allocator.CountAllocatedNodes(), 1u);
    // The free list was rebuilt over the block that stays: every other record is handed out.
    std::vector<void*> records;
    // Together with the live node, 4094 records fill the block. If the rebuilt free list missed
    // one, a second block would appear; if it held the node's record, the search below would find
    // it.
    for (int i = 0; i < 4094; ++i) records.push_back(allocator.AllocateNodeMemory());
    EXPECT_EQ(allocator.CountRecords(), 4095u);
    EXPECT_EQ(std::find(records.begin(), records.end(), node), records.end());
    delete node;
    // The raw records are still out, yet the count is 0: it follows nodes that were constructed
    // and not memory that was handed out.
    EXPECT_EQ(allocator.CountAllocatedNodes(), 0u);
}

}  // namespace
