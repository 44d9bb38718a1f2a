/*
 * Checks the state bits that a tree node keeps per client: opened, selected, shown by the user,
 * really visible and dirty. A client identifier picks one bit in 32-bit masks, so a change for one
 * client must leave the bits of another alone. The fixture builds a small tree, the tests change
 * bits through single nodes or through the registry of views, then compare the list of nodes whose
 * bit is set. The last tests write states as property entries, read them back and renumber them
 * when node identifiers change.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "tests/objects/TestClasses.h"
#include "tests/tree/NodeForest.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/nodes/ZKTreeRenum.h"
#include "tree/states/ZKNStateProperties.h"
#include "tree/states/ZKSearchObjectsParam.h"
#include "tree/states/ZKTreeNState.h"

namespace {

// Client 3 has the value 0x300000004, the number in the high word and bit 2 of the masks in the
// low word. Client 5 uses bit 4, so the two never share a bit and one can prove that the other is
// left alone.
const ZKNSClientID kClient = ZKNSClientIDMake(3);
const ZKNSClientID kOther = ZKNSClientIDMake(5);

// Root folder 1 with folder 2 (holding items 4 and 5) and item 3.
class NStateTest : public ::testing::Test {
protected:
    // The array is filled in identifier order because N() finds node id at index id - 1. A node
    // added out of order would make the helpers return the wrong node without any error.
    void SetUp() override {
        nodes = {forest.Folder(1), forest.Folder(2, "alpha"), forest.Item(3, "Beta"),
                 forest.Item(4, "alphabet"),
                 forest.Make(5, CTestItemSub::_ClassID(), "-name:gamma")};
        // Linking as last child keeps the order of the calls, so 2 comes before 3 and 4 before 5.
        // Node 1 has no parent, which makes it the top node in the tests that close nodes.
        N(1)->Link(N(2), kZKLinkModeLastChild);
        N(1)->Link(N(3), kZKLinkModeLastChild);
        N(2)->Link(N(4), kZKLinkModeLastChild);
        N(2)->Link(N(5), kZKLinkModeLastChild);
    }
    ZKNode* N(ZKNodeID id) { return nodes[id - 1]; }
    ZKNodeNState& S(ZKNodeID id) { return N(id)->NState(); }
    // The nodes whose bit is set for the client, by the query.
    std::vector<ZKNodeID> With(bool (ZKNodeNState::*query)(ZKNSClientID) const,
                               ZKNSClientID client = kClient) {
        std::vector<ZKNodeID> ids;
        for (ZKNode* node : nodes) {
            if ((node->NState().*query)(client)) ids.push_back(node->ID());
        }
        return ids;
    }

    NodeForest forest;
    ZKNodeArray nodes;
};

using Ids = std::vector<ZKNodeID>;

TEST(ZKNSClientID, HoldsTheNumberAndItsBit) {
    // The number stands in the high 32 bits and the bit 1 << (number - 1) in the low 32. Number 32
    // gives 0x20 in the high word and 0x80000000 in the low one; 0 and 33 have no bit in a 32-bit
    // mask and give the null client.
    EXPECT_EQ(ZKNSClientIDMake(1), 0x100000001ull);
    EXPECT_EQ(ZKNSClientIDMake(32), 0x0000002080000000ull);
    EXPECT_EQ(ZKNSClientIDMake(0), kZKNullNSClientID);
    EXPECT_EQ(ZKNSClientIDMake(33), kZKNullNSClientID);
    EXPECT_EQ(ZKNSClientNumber(ZKNSClientIDMake(7)), 7u);
    EXPECT_EQ(ZKNSClientBit(ZKNSClientIDMake(7)), 0x40u);
    // Both halves must agree. 0x2100000001 carries number 33, which is out of range, 0x1 has a bit
    // but number 0, and 0x300000001 has number 3 with the bit of client 1, where 3 needs the bit
    // 0x4.
    for (ZKNSClientID bad : {ZKNSClientID{0}, ZKNSClientID{0x2100000001}, ZKNSClientID{0x1},
                             ZKNSClientID{0x300000001}}) {
        EXPECT_FALSE(ZKNSClientIsValid(bad)) << bad;
        EXPECT_EQ(ZKNSClientBit(bad), kZKNullNSClientFG) << bad;
    }
}

// The fixture has already linked the nodes, so this also shows that linking marks nothing dirty.
// Opened and user-visible start with all 32 bits set, before a client has registered.
TEST_F(NStateTest, StartsOpenedAndVisibleForEveryClient) {
    for (ZKNode* node : nodes) {
        const ZKNodeNState& state = node->NState();
        EXPECT_EQ(state.OpenedMask(), 0xFFFFFFFFu);
        EXPECT_EQ(state.UservisMask(), 0xFFFFFFFFu);
        EXPECT_EQ(state.DirtyMask(), 0u);
        EXPECT_EQ(state.SelectedMask(), 0u);
        EXPECT_EQ(state.RealvisMask(), 0u);
    }
}

TEST_F(NStateTest, IgnoresInvalidClients) {
    // The third value matters most: its low word is the bit of client 1, which is set in the
    // opened mask. A query that merely tested the low word would answer true, so the identifier
    // has to be validated first.
    for (ZKNSClientID bad :
         {ZKNSClientID{0}, ZKNSClientID{0x2100000001}, ZKNSClientID{0x300000001}}) {
        S(2).SetSelected(bad, true, false);
        S(2).SetOpened(bad, false);
        S(2).SetUservis(bad, false);
        S(2).SetRealvis(bad, true);
        S(2).SetDirty(bad);
        S(2).SetChanum(bad, 4);
        S(2).SetRChildrenOpened(bad, false, 5, nullptr);
        EXPECT_FALSE(S(2).IsOpened(bad));
        EXPECT_FALSE(S(2).IsUservis(bad));
        EXPECT_FALSE(S(2).ToggleOpened(bad));
        EXPECT_FALSE(S(2).IsParentsOpened(bad, nullptr));
        EXPECT_EQ(S(4).GetChanum(bad), 0);
    }
    // The masks are compared whole rather than per client, so a stray write to another client's
    // bit would show up too.
    for (ZKNode* node : nodes) {
        EXPECT_EQ(node->NState().OpenedMask(), 0xFFFFFFFFu);
        EXPECT_EQ(node->NState().SelectedMask() | node->NState().DirtyMask() |
                      node->NState().RealvisMask(),
                  0u);
    }
}

TEST_F(NStateTest, ClosingDeselectsTheDescendantsButNeverClosesATopNode) {
    // Node 1 has no parent, so closing it is refused: the bit stays set and the node is not marked
    // dirty, as nothing changed.
    S(1).SetOpened(kClient, false);
    EXPECT_TRUE(S(1).IsOpened(kClient));
    EXPECT_FALSE(S(1).IsDirty(kClient));

    S(4).SetSelected(kClient, true, false);
    S(5).SetSelected(kClient, true, false);
    S(4).SetSelected(kOther, true, false);
    // Selecting marks a node dirty for the client that selected it. The selection of node 4 by the
    // other client does not count here, as the helper asks for one client.
    EXPECT_EQ(With(&ZKNodeNState::IsDirty), (Ids{4, 5}));
    // Closing folder 2 takes the selection away from 4 and 5 and clears their dirty bits as well,
    // so the dirty list goes from 4 and 5 to the folder alone. The other client still sees folder
    // 2 opened and keeps its selection.
    S(2).SetOpened(kClient, false);
    EXPECT_FALSE(S(2).IsOpened(kClient));
    EXPECT_EQ(With(&ZKNodeNState::IsSelected), Ids{});
    EXPECT_EQ(With(&ZKNodeNState::IsDirty), Ids{2});
    EXPECT_TRUE(S(4).IsSelected(kOther));
    // A node under the closed folder cannot be selected.
    S(4).SetSelected(kClient, true, false);
    EXPECT_FALSE(S(4).IsSelected(kClient));
    EXPECT_FALSE(S(4).IsParentsOpened(kClient, nullptr));
    // A toggle returns the new state, here true for opened. Reopening does not bring the old
    // selection back; node 4 has to be selected again.
    EXPECT_TRUE(S(2).ToggleOpened(kClient));
    S(4).SetSelected(kClient, true, false);
    EXPECT_TRUE(S(4).IsSelected(kClient));
}

TEST_F(NStateTest, SelectsWithOrWithoutItsDescendants) {
    S(4).SetSelected(kClient, true, false);
    // The last argument decides whether the descendants are deselected as well. With false, node 4
    // keeps its selection next to its parent.
    S(2).SetSelected(kClient, true, false);
    EXPECT_EQ(With(&ZKNodeNState::IsSelected), (Ids{2, 4}));
    S(2).SetSelected(kClient, false, false);
    S(2).ResetDirty(kClient);
    // Node 4 is still selected and dirty from the first call. Toggling folder 2 with true selects
    // the folder, deselects node 4 and clears its dirty bit, so both lists hold 2 alone.
    EXPECT_TRUE(S(2).ToggleSelected(kClient, true));
    EXPECT_EQ(With(&ZKNodeNState::IsSelected), Ids{2});
    EXPECT_EQ(With(&ZKNodeNState::IsDirty), Ids{2});
    EXPECT_FALSE(S(2).ToggleSelected(kClient, false));
}

TEST_F(NStateTest, SelectsAndInvertsChildren) {
    // Node 4 starts selected but not dirty, so the invert has one child to turn off and one to
    // turn on. Both end up dirty, which shows that deselecting marks a node as much as selecting
    // does.
    S(4).SetSelected(kClient, true, false);
    S(4).ResetDirty(kClient);
    S(2).SetChildrenSelectionInvert(kClient);
    EXPECT_EQ(With(&ZKNodeNState::IsSelected), Ids{5});
    EXPECT_EQ(With(&ZKNodeNState::IsDirty), (Ids{4, 5}));
    S(2).SetChildrenSelected(kClient, true);
    EXPECT_EQ(With(&ZKNodeNState::IsSelected), (Ids{4, 5}));
    S(2).SetChildrenSelected(kClient, false);
    EXPECT_EQ(With(&ZKNodeNState::IsSelected), Ids{});
    // Not while the node is closed.
    S(2).SetOpened(kClient, false);
    S(2).SetChildrenSelected(kClient, true);
    S(2).SetChildrenSelectionInvert(kClient);
    EXPECT_EQ(With(&ZKNodeNState::IsSelected), Ids{});
}

TEST_F(NStateTest, OpensAndClosesDescendantsByDepthAndClass) {
    // The third argument is the depth below the node and the node itself is left out: depth 1
    // closes 2 and 3, while 4 and 5 at depth 2 stay opened. Unlike a single close, this marks
    // nothing dirty.
    S(1).SetRChildrenOpened(kClient, false, 1, nullptr);
    EXPECT_EQ(With(&ZKNodeNState::IsOpened), (Ids{1, 4, 5}));
    EXPECT_EQ(With(&ZKNodeNState::IsDirty), Ids{});
    // Depth 0 reaches no node, so 2 and 3 stay closed.
    S(1).SetRChildrenOpened(kClient, true, 0, nullptr);
    EXPECT_EQ(With(&ZKNodeNState::IsOpened), (Ids{1, 4, 5}));
    S(4).SetSelected(kOther, true, false);
    // Folder 2 is closed for this client, so this selection does not take. The same call for the
    // other client works, because its folder 2 is still opened.
    S(4).SetSelected(kClient, true, false);
    // The class argument filters which nodes change. Among the children of 1 just item 3 reopens,
    // and folder 2 stays closed.
    S(1).SetRChildrenOpened(kClient, true, 1, CTestItem::_Class());
    EXPECT_EQ(With(&ZKNodeNState::IsOpened), (Ids{1, 3, 4, 5}));
    // Folder 2 is the one folder within reach and is already closed, so the list stays as it was.
    // Items 3, 4 and 5 are skipped by the class filter.
    S(1).SetRChildrenOpened(kClient, false, 2, CTestFolder::_Class());
    EXPECT_EQ(With(&ZKNodeNState::IsOpened), (Ids{1, 3, 4, 5}));
    // Closing deselects everything from the grandchildren down, for that client only.
    S(1).SetRChildrenOpened(kClient, true, 2, nullptr);
    S(4).SetSelected(kClient, true, false);
    S(1).SetRChildrenOpened(kClient, false, 1, nullptr);
    EXPECT_EQ(With(&ZKNodeNState::IsOpened), (Ids{1, 4, 5}));
    EXPECT_FALSE(S(4).IsSelected(kClient));
    EXPECT_FALSE(S(4).IsDirty(kClient));
    EXPECT_TRUE(S(4).IsSelected(kOther));
}

TEST_F(NStateTest, OpensAncestorsUpToTheFirstOfAnotherClass) {
    // A depth greater than that of the tree is harmless: the call closes 2 to 5 and leaves node 1,
    // from which it starts, opened.
    S(1).SetRChildrenOpened(kClient, false, 5, nullptr);
    // The walk goes up from the parent and stops at the first node that is not of the class.
    // Folder 2 is no item, so nothing opens; with the folder class the walk passes 2 and 1 and
    // opens both. Node 4 itself stays closed in either case.
    S(4).SetParentsOpened(kClient, CTestItem::_Class());
    EXPECT_EQ(With(&ZKNodeNState::IsOpened), Ids{1});
    S(4).SetParentsOpened(kClient, CTestFolder::_Class());
    EXPECT_EQ(With(&ZKNodeNState::IsOpened), (Ids{1, 2}));
    S(1).SetRChildrenOpened(kClient, false, 5, nullptr);
    S(2).SetOpened(kClient, true);
    // Node 4 is closed at this point, yet the answer is true: the walk looks at the ancestors 2
    // and 1 and not at the node's own bit.
    EXPECT_TRUE(S(4).IsParentsOpened(kClient, CTestFolder::_Class()));
    EXPECT_TRUE(S(4).IsParentsOpened(kClient, nullptr));
    // The item class stops the walk at once: no ancestor is an item.
    S(2).SetOpened(kClient, false);
    EXPECT_FALSE(S(4).IsParentsOpened(kClient, nullptr));
    EXPECT_TRUE(S(4).IsParentsOpened(kClient, CTestItem::_Class()));
    // A node without ancestors has nothing that could be closed, so the answer is true.
    EXPECT_TRUE(S(1).IsParentsOpened(kClient, nullptr));
}

TEST_F(NStateTest, KeepsUserVisibilityWithoutDeselecting) {
    S(4).SetSelected(kClient, true, false);
    // Hiding runs over the same depth range as closing, but node 4 keeps its selection, where
    // closing its parent would have removed it.
    S(1).SetRChildrenUservis(kClient, false, 5, nullptr);
    EXPECT_EQ(With(&ZKNodeNState::IsUservis), Ids{1});
    EXPECT_TRUE(S(4).IsSelected(kClient));
    // With a null class the walk goes on to the top, so folder 2 becomes visible again. Items 4
    // and 5 stay hidden, and the check that follows still succeeds for 5 because its own bit is
    // not asked for.
    S(5).SetParentsUservis(kClient, nullptr);
    EXPECT_EQ(With(&ZKNodeNState::IsUservis), (Ids{1, 2}));
    EXPECT_TRUE(S(5).IsParentsUservis(kClient, nullptr));
    EXPECT_FALSE(S(4).IsUservis(kClient));
    // The earlier selection left node 4 dirty. Clearing that first makes sure that the dirty bit
    // seen below comes from the toggle.
    S(4).ResetDirty(kClient);
    EXPECT_TRUE(S(4).ToggleUservis(kClient));
    EXPECT_TRUE(S(4).IsDirty(kClient));
    S(3).SetRealvis(kClient, true);
    EXPECT_EQ(With(&ZKNodeNState::IsRealvis), Ids{3});
    EXPECT_TRUE(S(3).IsDirty(kClient));
    S(3).SetDirtyForAllClients();
    EXPECT_EQ(S(3).DirtyMask(), 0xFFFFFFFFu);
}

TEST_F(NStateTest, KeepsChannelNumbersInTheObject) {
    // A folder has no channel numbers, so setting one reports false and reading one gives 0
    // instead of failing.
    EXPECT_FALSE(S(2).HasChanum());
    EXPECT_FALSE(S(2).SetChanum(kClient, 9));
    EXPECT_EQ(S(2).GetChanum(kClient), 0);
    ASSERT_TRUE(S(4).HasChanum());
    // The result tells whether the number changed: true for 0 to 9, false when 9 is set again.
    EXPECT_TRUE(S(4).SetChanum(kClient, 9));
    EXPECT_FALSE(S(4).SetChanum(kClient, 9));
    EXPECT_EQ(S(4).GetChanum(kClient), 9);
    EXPECT_EQ(S(4).GetChanum(kOther), 0);
    // The number is stored in the object at index client number - 1, so client 3 uses slot 2. The
    // write does not mark the node dirty.
    EXPECT_EQ(static_cast<const CTestItem*>(N(4)->Object())->Chanums()[2], 9);
    EXPECT_FALSE(S(4).IsDirty(kClient));
    EXPECT_TRUE(S(5).HasChanum());
}

// The criteria of a search, as a table row gives them.
struct Criteria {
    uint32_t mode;
    bool byType;
    ZKClassID classID;
    bool byName;
    uint32_t compare;
    const char* text;
    bool caseSensitive;
};

ZKSearchObjectsParam MakeSearch(const Criteria& criteria) {
    ZKSearchObjectsParam search;
    search.mode = criteria.mode;
    search.byType = criteria.byType;
    search.classID = criteria.classID;
    search.byName = criteria.byName;
    search.compare = criteria.compare;
    search.text = criteria.text;
    search.caseSensitive = criteria.caseSensitive;
    return search;
}

TEST(ZKSearchObjectsParam, TellsWhetherItCanSearch) {
    struct Row {
        Criteria criteria;
        bool can;
    };
    const ZKClassID item = CTestItem::_ClassID();
    // Accepted rows use modes 0 to 2 and compare values 0 or 1, with at least one criterion
    // switched on. Refused are mode 3, no criterion at all, a type search with class 0, a name
    // search with an empty text, and compare value 2.
    const Row rows[] = {
        {{0, true, item, false, 0, "", true}, true},  {{2, false, 0, true, 1, "a", true}, true},
        {{3, true, item, false, 0, "", true}, false}, {{0, false, 0, false, 0, "a", true}, false},
        {{0, true, 0, false, 0, "", true}, false},    {{0, false, 0, true, 0, "", true}, false},
        {{0, false, 0, true, 2, "a", true}, false},   {{1, true, item, true, 0, "a", true}, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(MakeSearch(row.criteria).CanSearch(), row.can)
            << row.criteria.mode << " " << row.criteria.text;
    }
}

TEST_F(NStateTest, MatchesObjectsByClassAndName) {
    struct Row {
        Criteria criteria;
        Ids matching;
    };
    const ZKClassID item = CTestItem::_ClassID();
    // A class also matches its subclasses, so the item class finds 5. Compare value 0 wants the
    // whole name and finds just "alpha", while 1 also accepts "alphabet". When both criteria are
    // on, both must hold: "ALPHA" without case fits 2 and 4, but 2 is a folder. An unknown class
    // matches nothing.
    const Row rows[] = {
        {{0, true, item, false, 0, "", true}, {3, 4, 5}},
        {{0, true, CTestItemSub::_ClassID(), false, 0, "", true}, {5}},
        {{0, false, 0, true, 1, "alpha", true}, {2, 4}},
        {{0, false, 0, true, 0, "alpha", true}, {2}},
        {{0, false, 0, true, 0, "beta", true}, {}},
        {{0, false, 0, true, 0, "beta", false}, {3}},
        {{0, true, item, true, 1, "ALPHA", false}, {4}},
        {{0, true, ZKClassIDMake("nosuch"), false, 0, "", true}, {}},
    };
    for (const Row& row : rows) {
        const ZKSearchObjectsParam search = MakeSearch(row.criteria);
        Ids matching;
        for (ZKNode* node : nodes) {
            if (search.ObjectMatch(node)) matching.push_back(node->ID());
        }
        EXPECT_EQ(matching, row.matching) << row.criteria.text;
    }
    ZKSearchObjectsParam any;
    any.byName = false;
    any.classID = ZKObject::_ClassID();
    // The casts choose between the overload for nodes and the one for objects; a bare nullptr
    // would be ambiguous. Both must answer false for null.
    EXPECT_FALSE(any.ObjectMatch(static_cast<const ZKNode*>(nullptr)));
    EXPECT_FALSE(any.ObjectMatch(static_cast<const ZKObject*>(nullptr)));
}

TEST_F(NStateTest, SelectsTheChildrenThatMatchASearch) {
    ZKSearchObjectsParam search;
    search.byType = false;
    search.compare = ZKSearchObjectsParam::kCompareContains;
    search.text = "a";
    struct Step {
        uint32_t mode;
        const char* text;
        bool result;
        bool changed;
        Ids selected;
    };
    // Children of folder 2: 4 "alphabet" and 5 "gamma".
    const Step steps[] = {
        {ZKSearchObjectsParam::kModeReplace, "bet", true, true, {4}},
        {ZKSearchObjectsParam::kModeAdd, "gam", true, true, {4, 5}},
        {ZKSearchObjectsParam::kModeAdd, "gam", false, false, {4, 5}},
        {ZKSearchObjectsParam::kModeWithin, "ph", true, true, {4}},
        {ZKSearchObjectsParam::kModeWithin, "zz", false, true, {}},
        {ZKSearchObjectsParam::kModeReplace, "zz", false, false, {}},
    };
    for (const Step& step : steps) {
        search.mode = step.mode;
        search.text = step.text;
        // The flag starts as the opposite of what is expected, so a call that forgets to write it
        // fails the test.
        bool changed = !step.changed;
        EXPECT_EQ(S(2).SetChildrenSelectionSearch(kClient, search, false, &changed), step.result)
            << step.mode << " " << step.text;
        EXPECT_EQ(changed, step.changed) << step.mode << " " << step.text;
        EXPECT_EQ(With(&ZKNodeNState::IsSelected), step.selected) << step.mode << " " << step.text;
    }
    // A closed node searches only when forced.
    S(2).SetOpened(kClient, false);
    search.mode = ZKSearchObjectsParam::kModeReplace;
    search.text = "gam";
    EXPECT_FALSE(S(2).SetChildrenSelectionSearch(kClient, search, false, nullptr));
    EXPECT_TRUE(S(2).SetChildrenSelectionSearch(kClient, search, true, nullptr));
    EXPECT_EQ(With(&ZKNodeNState::IsSelected), Ids{5});
}

TEST_F(NStateTest, RegistersThirtyOneViewsAtMost) {
    ZKTreeNState registry(nodes);
    // The values are never read. The address of an owner is the key under which the registry knows
    // it.
    int owners[32];
    std::vector<ZKNSClientID> clients;
    for (int& owner : owners) clients.push_back(registry.RegisterGUIClient(&owner));
    for (int i = 0; i < 31; ++i) {
        // Numbers start at 2, so client 1 is never handed out and the 32 bits leave room for 31
        // views. Owner 0 gets 2, owner 30 gets 32, and owner 31 gets the null client.
        EXPECT_EQ(clients[i], ZKNSClientIDMake(i + 2)) << i;
        EXPECT_EQ(registry.GetRegisteredGUIClient(&owners[i]), clients[i]);
    }
    EXPECT_EQ(clients[31], kZKNullNSClientID);
    EXPECT_EQ(registry.GetRegisteredGUIClient(&owners[31]), kZKNullNSClientID);
    EXPECT_EQ(registry.RegisterGUIClient(nullptr), kZKNullNSClientID);

    // An owner that leaves gives its slot to the next one.
    registry.UnregisterGUIClient(&owners[4]);
    EXPECT_EQ(registry.GetRegisteredGUIClient(&owners[4]), kZKNullNSClientID);
    // Owner 4 held number 6. The owner refused above now gets that same identifier, so an
    // identifier must not be kept after its view has left.
    EXPECT_EQ(registry.RegisterGUIClient(&owners[31]), clients[4]);
}

TEST_F(NStateTest, ResetsAClientsBitsWhenItRegisters) {
    ZKTreeNState registry(nodes);
    int view = 0;
    const ZKNSClientID client = registry.RegisterGUIClient(&view);
    ASSERT_EQ(client, ZKNSClientIDMake(2));
    S(3).SetSelected(client, true, false);
    S(2).SetOpened(client, false);
    S(3).SetRealvis(client, true);
    S(3).SetSelected(kOther, true, false);
    // Registering the same view again returns its old identifier and resets its bits in all the
    // nodes to opened and visible, with the rest cleared. A reopened view thus starts afresh.
    EXPECT_EQ(registry.RegisterGUIClient(&view), client);
    for (ZKNode* node : nodes) {
        const ZKNodeNState& state = node->NState();
        EXPECT_TRUE(state.IsOpened(client) && state.IsUservis(client));
        EXPECT_FALSE(state.IsSelected(client) || state.IsDirty(client) || state.IsRealvis(client));
    }
    EXPECT_TRUE(S(3).IsSelected(kOther));

    // Leaving clears the opened and visible bits too. The second call, for a view that is no
    // longer registered, must change nothing for the other client.
    registry.UnregisterGUIClient(&view);
    for (ZKNode* node : nodes) {
        EXPECT_FALSE(node->NState().IsOpened(client) || node->NState().IsUservis(client));
    }
    registry.UnregisterGUIClient(&view);
    EXPECT_TRUE(S(3).IsSelected(kOther));
}

TEST_F(NStateTest, ClonesOpensClosesAndDeselectsEveryNode) {
    ZKTreeNState registry(nodes);
    S(2).SetOpened(kOther, false);
    S(3).SetSelected(kOther, true, false);
    S(3).SetRealvis(kOther, true);
    // Unlike the opened bit, the visible bit of the top node can be cleared, so node 1 is missing
    // from the copied visible list below.
    S(1).SetUservis(kOther, false);
    registry.ResetAllDirty(kOther);
    // The client that receives the bits comes first and the source second. Copying from the null
    // client, tried further down, leaves the receiver as it is.
    registry.Clone(kClient, kOther);
    EXPECT_EQ(With(&ZKNodeNState::IsOpened), (Ids{1, 3, 4, 5}));
    EXPECT_EQ(With(&ZKNodeNState::IsSelected), Ids{3});
    EXPECT_EQ(With(&ZKNodeNState::IsRealvis), Ids{3});
    EXPECT_EQ(With(&ZKNodeNState::IsUservis), (Ids{2, 3, 4, 5}));
    EXPECT_EQ(With(&ZKNodeNState::IsDirty), Ids{});
    registry.Clone(kClient, kZKNullNSClientID);
    EXPECT_EQ(With(&ZKNodeNState::IsSelected), Ids{3});

    registry.DeselectAll(kClient);
    EXPECT_EQ(With(&ZKNodeNState::IsSelected), Ids{});
    // Just node 3 was selected, so it alone becomes dirty; nodes whose selection did not change
    // are not marked.
    EXPECT_EQ(With(&ZKNodeNState::IsDirty), Ids{3});
    registry.OpenAll(kClient);
    EXPECT_EQ(With(&ZKNodeNState::IsOpened).size(), 5u);
    S(4).SetSelected(kClient, true, false);
    // The top node stays opened here as well. Node 4 was selected just before and so was dirty;
    // closing all the nodes clears both bits.
    registry.CloseAll(kClient);
    EXPECT_EQ(With(&ZKNodeNState::IsOpened), Ids{1});
    EXPECT_EQ(With(&ZKNodeNState::IsSelected), Ids{});
    EXPECT_EQ(With(&ZKNodeNState::IsDirty), Ids{});
    S(1).SetDirty(kClient);
    registry.ResetAllDirty(kClient);
    EXPECT_EQ(With(&ZKNodeNState::IsDirty), Ids{});
}

TEST(ZKNStateProperties, WritesAndFindsEntries) {
    ZKValueArray entries;
    SetNStateToProperties(entries, 7, true, false, 0);
    SetNStateToProperties(entries, 9, false, true, 12);
    // A second state for node 7 must not replace the first: the lookup below still finds opened
    // and channel 0, not closed and channel 3.
    SetNStateToProperties(entries, 7, false, false, 3);
    ZKDictionary expected;
    expected.SetValue("ID", ZKValueSetasSInt(7));
    // The opened bit has the value 1 in "NS". A channel number of 0 is left out of the entry, so
    // the dictionary holds just two keys.
    expected.SetValue("NS", ZKValueSetasUInt(1));
    EXPECT_EQ(*entries[0].GetasZKDictionary(), expected);
    EXPECT_EQ(ZKValueGetasUInt(entries[1].GetasZKDictionary()->GetValue("CH"), false), 12u);

    bool opened = false;
    bool uservis = true;
    // Starting at 99 shows that a missing "CH" is reported as 0 and does not leave the caller's
    // variable untouched. Any of the output pointers may be null.
    unsigned char chanum = 99;
    ASSERT_TRUE(GetNStateFromProperties(entries, 7, &opened, &uservis, &chanum));
    EXPECT_TRUE(opened);
    EXPECT_FALSE(uservis);
    EXPECT_EQ(chanum, 0);
    ASSERT_TRUE(GetNStateFromProperties(entries, 9, nullptr, &uservis, &chanum));
    EXPECT_TRUE(uservis);
    EXPECT_EQ(chanum, 12);
    EXPECT_FALSE(GetNStateFromProperties(entries, 8, &opened, nullptr, nullptr));
}

TEST(ZKNStateProperties, RenumbersTheEntriesOfEveryRenderer) {
    auto renderer = [](std::initializer_list<ZKNodeID> ids) {
        ZKValueArray entries;
        for (ZKNodeID id : ids) SetNStateToProperties(entries, id, true, true, 0);
        ZKDictionary settings;
        ZKValue array;
        array.SetasZKValueArray(entries);
        settings.SetValue("NStates", array);
        return ZKValueSetasZKDictionary(settings);
    };
    auto arrayOf = [](std::initializer_list<ZKValue> values) {
        ZKValue array;
        array.SetasZKValueArray(ZKValueArray(values));
        return array;
    };
    ZKDictionary box;
    // The integer between the two dictionaries checks that an element which is no dictionary is
    // passed over and kept in its place.
    box.SetValue("Renderers", arrayOf({renderer({1, 5}), ZKValueSetasSInt(3), renderer({7, 6})}));
    ZKDictionary window;
    window.SetValue("Boxes", arrayOf({ZKValueSetasZKDictionary(box)}));
    ZKDictionary properties;
    properties.SetValue("Window", ZKValueSetasZKDictionary(window));
    properties.SetValue("Other", ZKValueSetasSInt(5));

    // The list maps 1 to 1, 5 to 2 and 7 to 3. Identifier 6 is not in it and becomes 0, while its
    // entry stays, so the second renderer goes from 7 and 6 to 3 and 0.
    RenumberNStateInProperties(&properties, ZKTreeRenum(ZKNodeIDArray{1, 5, 7}, true, 1));
    // The reference points into the properties, so it is taken after the renumbering and holds as
    // long as they are not changed.
    const ZKValueArray& renderers = *properties.GetValue("Window")
                                         .GetasZKDictionary()
                                         ->GetValue("Boxes")
                                         .GetasZKValueArray()
                                         ->at(0)
                                         .GetasZKDictionary()
                                         ->GetValue("Renderers")
                                         .GetasZKValueArray();
    auto ids = [&renderers](size_t r) {
        std::vector<ZKNodeID> found;
        for (const ZKValue& entry :
             *renderers[r].GetasZKDictionary()->GetValue("NStates").GetasZKValueArray()) {
            found.push_back(ZKValueGetasZKNodeID(entry.GetasZKDictionary()->GetValue("ID")));
        }
        return found;
    };
    EXPECT_EQ(ids(0), (std::vector<ZKNodeID>{1, 2}));
    EXPECT_EQ(renderers[1], ZKValueSetasSInt(3));
    EXPECT_EQ(ids(2), (std::vector<ZKNodeID>{3, 0}));
    EXPECT_EQ(ZKValueGetasSInt(properties.GetValue("Other"), false), 5);

    ZKDictionary without;
    without.SetValue("Other", ZKValueSetasSInt(5));
    const ZKDictionary before = without;
    // Properties without a "Window" entry must come out equal to the copy made before.
    RenumberNStateInProperties(&without, ZKTreeRenum(ZKNodeIDArray{1, 5}, true, 1));
    EXPECT_EQ(without, before);
}

// A layer column's edited layer is stored beside its entries and follows the same mapping: the
// reopened view edits the same layer, or none when the layer is gone.
TEST(ZKNStateProperties, RenumbersTheEditedLayerOfEveryRenderer) {
    auto renderer = [](ZKNodeID edited) {
        ZKDictionary settings;
        settings.SetValue("EditedID", ZKValueSetasZKNodeID(edited));
        return ZKValueSetasZKDictionary(settings);
    };
    ZKValue renderers;
    // The three values cover a layer that is kept, one that is gone and none at all: 7 becomes 3,
    // while 6 and 0 both end as 0.
    renderers.SetasZKValueArray(ZKValueArray({renderer(7), renderer(6), renderer(0)}));
    ZKDictionary box;
    box.SetValue("Renderers", renderers);
    ZKValue boxes;
    boxes.SetasZKValueArray(ZKValueArray({ZKValueSetasZKDictionary(box)}));
    ZKDictionary window;
    window.SetValue("Boxes", boxes);
    ZKDictionary properties;
    properties.SetValue("Window", ZKValueSetasZKDictionary(window));

    RenumberNStateInProperties(&properties, ZKTreeRenum(ZKNodeIDArray{1, 5, 7}, true, 1));
    const ZKValueArray& after = *properties.GetValue("Window")
                                     .GetasZKDictionary()
                                     ->GetValue("Boxes")
                                     .GetasZKValueArray()
                                     ->at(0)
                                     .GetasZKDictionary()
                                     ->GetValue("Renderers")
                                     .GetasZKValueArray();
    std::vector<ZKNodeID> edited;
    for (const ZKValue& r : after)
        edited.push_back(ZKValueGetasZKNodeID(r.GetasZKDictionary()->GetValue("EditedID")));
    EXPECT_EQ(edited, (std::vector<ZKNodeID>{3, 0, 0}));
}

}  // namespace
