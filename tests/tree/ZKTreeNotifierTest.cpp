/*
 * Checks how a notifier turns edits of a node tree into stamp changes, and how it carries messages
 * and idle calls to the objects of the nodes. An edit is prepared while its nodes are still in
 * place, which leaves temporary flags on objects; publishing then turns the flags into stamp
 * moves, and cancelling drops them. Messages go down the tree at once, while idle calls wait for a
 * pass of the shared idling center. The test objects record the calls they get in one shared log,
 * which a test empties before it acts and reads afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kernel/threads/ZKIdlingCenter.h"
#include "objects/context/ZKMessage.h"
#include "tests/kernel/LogCapture.h"
#include "tests/objects/TestClasses.h"
#include "tests/tree/StoredTrees.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/nodes/ZKTreeStatus.h"
#include "tree/notifier/ZKTreeNotifier.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

// 1 root → {2 A → {3 B → {4 c, 5 d}, 6 E → {7 f}}, 8 G → {9 h}}: folders in capitals, items in
// small letters.
const std::vector<Row> kSample = {
    {1, 0, kRoot},   {2, 1, kFolder}, {3, 2, kFolder}, {4, 3, kItem}, {5, 3, kItem},
    {6, 2, kFolder}, {7, 6, kItem},   {8, 1, kFolder}, {9, 8, kItem},
};

// A fresh tree with its own notifier. Expected results are written in the identifiers of kSample:
// node 4 is c, and the way up from it is 3, 2, 1.
struct Sample {
    Sample() {
        // A fatal ASSERT cannot be used in a constructor, so a failed load is reported here and
        // the test goes on.
        EXPECT_EQ(Load(tree, StoredTree(kSample)), 0);
        tree.SetName("Sample");
        // The log is shared by all samples, so it is emptied here and a test sees just the calls
        // it causes itself.
        ObjectCalls::Take();
    }
    ~Sample() { ObjectCalls::Take(); }

    ZKNode* Node(ZKNodeID id) const { return tree.GetNode(id); }
    // The identifier must be in the tree, as the node is used without a null check.
    ZKObject* Object(ZKNodeID id) const { return tree.GetNode(id)->Object(); }
    // The nodes of the identifiers exactly as given.
    ZKTreeSel Sel(const std::vector<ZKNodeID>& ids) {
        ZKNodeArray nodes;
        for (ZKNodeID id : ids) nodes.push_back(tree.GetNode(id));
        return ZKTreeSelWithRawSelNodes(&tree, nodes);
    }

    ZKTree tree{0};
    // Declared after the tree it points to, so it is built later and destroyed first.
    ZKTreeNotifier notifier{&tree};
};

using Stamps = std::map<ZKNodeID, std::array<uint32_t, kZKObjectStampCount>>;

// Keyed by identifier and not by pointer, so a snapshot stays usable after some of its nodes are
// deleted.
Stamps StampsOf(const ZKTree& tree) {
    Stamps stamps;
    for (const ZKNode* node : tree.Nodes()) {
        for (unsigned int i = 0; i < kZKObjectStampCount; ++i)
            stamps[node->ID()][i] = node->Object()->Stamp(i);
    }
    return stamps;
}

// The stamps that moved since before, by node still in the tree: each stamp's index as many
// times as it moved ("12": stamps 1 and 2 by one each; "11": stamp 1 by two).
std::map<ZKNodeID, std::string> Moved(const Stamps& before, const ZKTree& tree) {
    std::map<ZKNodeID, std::string> moved;
    // Walks the nodes present now: a deleted node drops out of the result, and a node missing from
    // the earlier snapshot would make at() throw.
    for (const auto& [id, now] : StampsOf(tree)) {
        std::string changes;
        for (unsigned int i = 0; i < kZKObjectStampCount; ++i) {
            // Counts up with != instead of <, so a stamp that wraps from 4294967295 to 0 still
            // counts as one move.
            for (uint32_t n = before.at(id)[i]; n != now[i]; ++n) changes += char('0' + i);
        }
        if (!changes.empty()) moved[id] = changes;
    }
    return moved;
}

// One edit as the edit engine frames it: prepared on the selection, performed (a deletion
// deletes the nodes; a move links them as last children of the new parent and prepares the
// places they reach too).
struct Edit {
    // A mask of kZKTreeAction bits. The deleted bit also makes Perform delete the nodes; the other
    // bits are just passed to the notifier.
    uint32_t kinds;
    std::vector<ZKNodeID> nodes;
    // The null identifier means that nothing moves.
    ZKNodeID moveUnder = kZKNullNodeID;
};

// Leaves the publishing to the caller. A failed ASSERT returns from this function alone, so the
// calling test goes on and compares what was done so far.
void Perform(Sample& s, const Edit& edit) {
    const ZKTreeSel selection = s.Sel(edit.nodes);
    // Comes before the edit itself, because the objects to flag are the parents above the nodes,
    // and these can no longer be reached from nodes that are deleted or moved.
    ASSERT_EQ(s.notifier.UpdateObjectsStampPrepare(selection, edit.kinds), 0);
    if ((edit.kinds & kZKTreeActionDeleted) != 0) {
        ASSERT_EQ(s.tree.DoTreeSelDelete(selection), 0);
    }
    if (edit.moveUnder != kZKNullNodeID) {
        // The selection holds the nodes themselves, so it still names them while they are between
        // two parents.
        for (ZKNode* node : selection.Nodes()) {
            node->Unlink();
            s.Node(edit.moveUnder)->Link(node, kZKLinkModeLastChild);
        }
        // The first call flagged the old parent and its ancestors; this one, made after the link,
        // flags the new ones. Without it a move would leave the new parent unaware of its child.
        ASSERT_EQ(s.notifier.UpdateObjectsStampPrepare(s.Sel(edit.nodes), edit.kinds), 0);
    }
}

constexpr uint32_t kCreated = kZKTreeActionCreated;
constexpr uint32_t kDeleted = kZKTreeActionDeleted;
constexpr uint32_t kLinked = kZKTreeActionLinked;
constexpr uint32_t kRevised = kZKTreeActionRevised;

// One or more edits and the stamps they move, in the notation of Moved. A node whose stamps should
// stay put is left out of the map.
struct StampCase {
    const char* name;
    std::vector<Edit> edits;
    std::map<ZKNodeID, std::string> moved;
};

// Stamp 0 moves for a revised object, 1 for its parent, 2 for the parent and all further
// ancestors; 3 and 4 do the same as 1 and 2 when a child is created, deleted or linked. In the
// last case, revising 4 marks 3, 2 and 1, then moving 3 marks 2 and 8 with 3 and 4. Node 8 gets
// stamp 2 as well, since the revision below it is still unpublished when it arrives there.
const StampCase kStampCases[] = {
    {"revising an item at depth 3", {{kRevised, {4}}}, {{4, "0"}, {3, "12"}, {2, "2"}, {1, "2"}}},
    {"revising two brothers",
     {{kRevised, {4, 5}}},
     {{4, "0"}, {5, "0"}, {3, "12"}, {2, "2"}, {1, "2"}}},
    {"deleting two brothers", {{kDeleted, {4, 5}}}, {{3, "34"}, {2, "4"}, {1, "4"}}},
    {"deleting under two parents",
     {{kDeleted, {4, 7}}},
     {{3, "34"}, {6, "34"}, {2, "4"}, {1, "4"}}},
    {"creating a top folder", {{kCreated, {8}}}, {{1, "34"}}},
    {"revising the root", {{kRevised, {1}}}, {{1, "0"}}},
    {"linking the root, which has no parent", {{kLinked, {1}}}, {}},
    {"kinds the notifier does not read", {{0x1 | 0x1000, {4}}}, {}},
    {"revising brothers in turn",
     {{kRevised, {4}}, {kRevised, {5}}},
     {{4, "0"}, {5, "0"}, {3, "12"}, {2, "2"}, {1, "2"}}},
    {"revising, then deleting elsewhere",
     {{kRevised, {4}}, {kDeleted, {7}}},
     {{4, "0"}, {3, "12"}, {6, "34"}, {2, "24"}, {1, "24"}}},
    {"revising, then moving the revised item's parent",
     {{kRevised, {4}}, {kLinked, {3}, 8}},
     {{4, "0"}, {3, "12"}, {2, "234"}, {8, "234"}, {1, "24"}}},
};

// Ancestors shared by several edited nodes must move once per publication: revising 4 and 5 gives
// node 3 "12", not "1122". Cases with two edits run only as a group, since publishing after each
// edit would move the shared ancestors twice.
TEST(ZKTreeNotifier, PublishingMovesTheStampsOfTheEditedObjectsAndTheirAncestorsOnce) {
    for (const StampCase& c : kStampCases) {
        // Each edit published at once, for the cases of one edit.
        if (c.edits.size() == 1) {
            Sample s;
            const Stamps before = StampsOf(s.tree);
            Perform(s, c.edits[0]);
            // False publishes the flags at once; true, used for the group below, keeps them for a
            // later call.
            s.notifier.UpdateObjectsStamp(false);
            EXPECT_EQ(Moved(before, s.tree), c.moved) << c.name;
            EXPECT_EQ(s.notifier.CheckObjectsFlags(), 0) << c.name;
        }
        // Inside a group held to its end: nothing moves before.
        Sample s;
        const Stamps before = StampsOf(s.tree);
        for (const Edit& edit : c.edits) {
            Perform(s, edit);
            s.notifier.UpdateObjectsStamp(true);
        }
        EXPECT_EQ(Moved(before, s.tree), (std::map<ZKNodeID, std::string>{})) << c.name;
        // Publishes what all the edits of the group have gathered. Flags from different edits
        // merge, so revising 4 and then 5 still gives node 2 a single "2".
        s.notifier.UpdateObjectsStamp(false);
        EXPECT_EQ(Moved(before, s.tree), c.moved) << c.name << " (group)";
        EXPECT_EQ(s.notifier.CheckObjectsFlags(), 0) << c.name << " (group)";
    }
}

// The check reports flags that were prepared but not yet published. It gives an error and one log
// line that names the tree, and it leaves the flags in place, as the later publication shows.
TEST(ZKTreeNotifier, CheckObjectsFlagsFailsWhileAFlagRemains) {
    Sample s;
    LogCapture log;
    ASSERT_EQ(s.notifier.UpdateObjectsStampPrepare(s.Sel({4}), kRevised), 0);
    EXPECT_EQ(s.notifier.CheckObjectsFlags(), kZKErrTreeBadCoherency);
    // Taken before the next check, which fails too and would add to the captured lines.
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("-698"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("Tree \"Sample\" bad coherency (Still temporary flags in object)"),
              std::string::npos)
        << lines[0];
    // Holding back is not publishing, so the flags stay and the check still fails.
    s.notifier.UpdateObjectsStamp(true);
    EXPECT_EQ(s.notifier.CheckObjectsFlags(), kZKErrTreeBadCoherency) << "held back";
    s.notifier.UpdateObjectsStamp(false);
    EXPECT_EQ(s.notifier.CheckObjectsFlags(), 0);
}

// Cancelling is the way out for an edit that was prepared but not carried through.
TEST(ZKTreeNotifier, CancellingClearsTheFlagsWithoutMovingAnyStamp) {
    Sample s;
    const Stamps before = StampsOf(s.tree);
    // Two kinds of action under two parents, so all five sorts of stamp have something pending
    // when the cancel comes.
    ASSERT_EQ(s.notifier.UpdateObjectsStampPrepare(s.Sel({4, 7}), kRevised | kDeleted), 0);
    s.notifier.UpdateObjectsStampCancel();
    EXPECT_EQ(s.notifier.CheckObjectsFlags(), 0);
    // Would move the stamps if the cancel had left a flag behind.
    s.notifier.UpdateObjectsStamp(false);
    EXPECT_EQ(Moved(before, s.tree), (std::map<ZKNodeID, std::string>{}));
}

// A refused call must leave no flag in either tree, even when the nodes it was given are real
// nodes of the other one.
TEST(ZKTreeNotifier, PrepareRefusesEmptySelectionsAndThoseOfAnotherTree) {
    Sample s;
    Sample other;
    struct Case {
        const char* name;
        ZKTreeSel selection;
        int status;
    };
    // An empty selection is reported as such even when it has no tree. The last case claims the
    // right tree but holds a foreign node, so comparing the tree of the selection alone would not
    // catch it.
    const Case cases[] = {
        {"the null selection", ZKTreeSel(), kZKErrTreeEmptySelection},
        {"an empty selection of the tree", ZKTreeSel(&s.tree), kZKErrTreeEmptySelection},
        {"a selection of another tree", other.Sel({4}), kZKErrTreeOtherTree},
        {"a node of another tree", ZKTreeSelWithNode(&s.tree, other.Node(4)), kZKErrTreeOtherTree},
    };
    const Stamps before = StampsOf(s.tree);
    const Stamps otherBefore = StampsOf(other.tree);
    for (const Case& c : cases) {
        EXPECT_EQ(s.notifier.UpdateObjectsStampPrepare(c.selection, kRevised | kDeleted), c.status)
            << c.name;
    }
    EXPECT_EQ(s.notifier.CheckObjectsFlags(), 0);
    EXPECT_EQ(other.notifier.CheckObjectsFlags(), 0);
    // Publishing both trees shows that no refused call left something pending that the flag check
    // overlooked.
    s.notifier.UpdateObjectsStamp(false);
    other.notifier.UpdateObjectsStamp(false);
    EXPECT_EQ(Moved(before, s.tree), (std::map<ZKNodeID, std::string>{}));
    EXPECT_EQ(Moved(otherBefore, other.tree), (std::map<ZKNodeID, std::string>{}));
}

// The record each node should leave, in the order of the identifiers. The value is the second
// number given to the message.
std::vector<ObjectCall> Messages(const std::vector<ZKNodeID>& ids, int32_t value) {
    std::vector<ObjectCall> calls;
    for (ZKNodeID id : ids) calls.push_back({ObjectCall::kMessage, id, value});
    return calls;
}

// Delivery is depth first: from node 2 it goes to 3, then 4 and 5 below it, then 6 and 7, and it
// does not cross to the brother 8.
TEST(ZKTreeNotifier, MessagesReachTheNodeFirstThenItsDescendantsInOrder) {
    const ZKMessage message(7, 42);
    struct Case {
        const char* name;
        std::function<void(Sample& s, Sample& other, ZKObject* free)> send;
        std::vector<ZKNodeID> reached;
    };
    // Null needs the casts to choose between the node and the object overload. The starting points
    // that belong to no node of this tree reach nobody, in the other tree either.
    const Case cases[] = {
        {"from a node",
         [&](Sample& s, Sample&, ZKObject*) {
             s.notifier.SendMessageToObjectChildren(s.Node(2), message);
         },
         {2, 3, 4, 5, 6, 7}},
        {"from an object",
         [&](Sample& s, Sample&, ZKObject*) {
             s.notifier.SendMessageToObjectChildren(s.Object(8), message);
         },
         {8, 9}},
        {"to all objects (the root folder does not record)",
         [&](Sample& s, Sample&, ZKObject*) { s.notifier.SendMessageToAllObjects(message); },
         {2, 3, 4, 5, 6, 7, 8, 9}},
        {"from null",
         [&](Sample& s, Sample&, ZKObject*) {
             s.notifier.SendMessageToObjectChildren(static_cast<ZKNode*>(nullptr), message);
             s.notifier.SendMessageToObjectChildren(static_cast<ZKObject*>(nullptr), message);
         },
         {}},
        {"from an object without node",
         [&](Sample& s, Sample&, ZKObject* free) {
             s.notifier.SendMessageToObjectChildren(free, message);
         },
         {}},
        {"from a node of another tree",
         [&](Sample& s, Sample& other, ZKObject*) {
             s.notifier.SendMessageToObjectChildren(other.Node(2), message);
         },
         {}},
    };
    for (const Case& c : cases) {
        Sample s;
        Sample other;
        // An object that was never put in a tree, for the case that starts from an object without
        // node.
        ObjectGuard free(ZKNew<CTestItem>(nullptr));
        c.send(s, other, free.object);
        EXPECT_EQ(ObjectCalls::Take(), Messages(c.reached, 42)) << c.name;
    }
}

// The walk has to survive losing the node it stands on, together with that node's parent and its
// next brother.
TEST(ZKTreeNotifier, AListenerThatDeletesNodesEndsTheirDelivery) {
    Sample s;
    // c deletes its own parent B, and itself with it, while it listens.
    ObjectCalls::sOnCall = [&s](ZKObject*, const ObjectCall& call) {
        // Node 4 is reached after 2 and 3. Deleting 3 here removes 3, 4 and 5 while the walk is
        // inside them.
        if (call.node == 4) {
            EXPECT_EQ(s.tree.rDoTreeSelDelete(s.Node(3)), 0);
        }
    };
    s.notifier.SendMessageToAllObjects(ZKMessage(1, 5));
    // Node 5 is missing because it was deleted before its turn; the walk picks up again at 6, the
    // next node still in the tree.
    EXPECT_EQ(ObjectCalls::Take(), Messages({2, 3, 4, 6, 7, 8, 9}, 5));
}

// The rows of a chain of folders depth deep below the root.
std::vector<Row> Chain(ZKNodeID depth) {
    std::vector<Row> rows = {{1, 0, kRoot}};
    // Each folder's parent is the one before it, so the identifiers run from 1 to depth + 1 with
    // no branch.
    for (ZKNodeID id = 2; id <= depth + 1; ++id) rows.push_back({id, id - 1, kFolder});
    return rows;
}

// A walk that called itself for each level would need 100000 nested calls here, so both the
// delivery and the stamps have to manage without such depth on the stack.
TEST(ZKTreeNotifier, ReachesEveryFolderOfAChainTenToTheFiveDeep) {
    constexpr ZKNodeID kDepth = 100000;
    ZKTree tree(0);
    {
        // So many identifiers switch the direct-access table off.
        LogCapture log;
        ASSERT_EQ(Load(tree, StoredTree(Chain(kDepth))), 0);
    }
    ZKTreeNotifier notifier(&tree);
    ObjectCalls::Take();
    notifier.SendMessageToAllObjects(ZKMessage(2, 9));
    const std::vector<ObjectCall> calls = ObjectCalls::Take();
    // One call per folder: the root records nothing, so call i comes from node i + 2.
    ASSERT_EQ(calls.size(), static_cast<size_t>(kDepth));
    for (size_t i = 0; i < calls.size(); ++i) {
        ASSERT_EQ(calls[i], (ObjectCall{ObjectCall::kMessage, static_cast<ZKNodeID>(i + 2), 9}))
            << i;
    }

    // Revising the deepest folder tells its parent that a child was, and every ancestor that
    // something below was.
    ASSERT_EQ(
        notifier.UpdateObjectsStampPrepare(ZKTreeSelWithNode(&tree, tree.Nodes().back()), kRevised),
        0);
    notifier.UpdateObjectsStamp(false);
    for (const ZKNode* node : tree.Nodes()) {
        const bool deepest = node == tree.Nodes().back();
        // In a chain the sub node is the single child, so this is true just for the folder right
        // above the deepest one.
        const bool parent = node->Sub() == tree.Nodes().back();
        // The deepest folder moves stamp 0 alone, its parent 1 and 2, and the others above just 2.
        // Stamps 3 and 4 keep their starting value, because nothing was created, deleted or
        // linked.
        const std::array<uint32_t, kZKObjectStampCount> expected = {
            kZKNullStampVers + (deepest ? 1 : 0), kZKNullStampVers + (parent ? 1 : 0),
            kZKNullStampVers + (deepest ? 0 : 1), kZKNullStampVers, kZKNullStampVers};
        for (unsigned int i = 0; i < kZKObjectStampCount; ++i)
            ASSERT_EQ(node->Object()->Stamp(i), expected[i])
                << "node " << node->ID() << ", stamp " << i;
    }
}

std::vector<ObjectCall> IdleCalls(const std::vector<ZKNodeID>& ids) {
    std::vector<ObjectCall> calls;
    for (ZKNodeID id : ids) calls.push_back({ObjectCall::kIdle, id, 0});
    return calls;
}

// Registers the notifier for idling and has the objects of the nodes ask for idle calls.
void AskForIdleCalls(Sample& s, const std::vector<ZKNodeID>& ids) {
    // Repeating this for a registered notifier does no harm: the tests call the helper several
    // times and still see one call per object on each pass.
    s.notifier.GiveMeIdling(true);
    for (ZKNodeID id : ids) ASSERT_EQ(s.Object(id)->kallSetIdling(true), 0) << id;
}

// The root's flag is how the notifier learns that its list of objects to call is out of date; a
// pass that rebuilds the list clears it.
bool RootToldOfAWish(const Sample& s) {
    return (s.Object(kZKRootNodeID)->Flags() & kZKObjectFlagIdleChanged) != 0;
}

// Registering the notifier is not enough to be called: the object has to ask too. A wish made
// between two passes takes effect on the next one.
TEST(ZKTreeNotifier, CallsTheObjectsThatAskForIdleCallsFromTheNextPass) {
    Sample s;
    AskForIdleCalls(s, {});
    ZKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_EQ(ObjectCalls::Take(), IdleCalls({}));
    AskForIdleCalls(s, {5});
    ZKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_EQ(ObjectCalls::Take(), IdleCalls({5}));
    AskForIdleCalls(s, {4});
    ZKIdlingCenter::sShared.DoGlobalIdling();
    // Node 5 asked first, yet 4 is called before it, so the order of asking does not count.
    EXPECT_EQ(ObjectCalls::Take(), IdleCalls({4, 5})) << "in identifier order";
    ZKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_EQ(ObjectCalls::Take(), IdleCalls({4, 5})) << "on every pass";
    ASSERT_EQ(s.Object(5)->kallSetIdling(false), 0);
    ZKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_EQ(ObjectCalls::Take(), IdleCalls({4}));
    s.notifier.GiveMeIdling(false);
    ZKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_EQ(ObjectCalls::Take(), IdleCalls({})) << "unregistered";
}

// The notifier keeps a list between passes, so a deleted node may still be on it when the next
// pass begins.
TEST(ZKTreeNotifier, NeverCallsAnObjectAfterItsNodeIsDeleted) {
    Sample s;
    AskForIdleCalls(s, {4, 9});
    ZKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_EQ(ObjectCalls::Take(), IdleCalls({4, 9}));
    ASSERT_EQ(s.tree.rDoTreeSelDelete(s.Node(3)), 0);
    // This pass steps over the deleted node 4, still calls 9, and leaves the root flagged so that
    // the following pass rebuilds the list.
    ZKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_EQ(ObjectCalls::Take(), IdleCalls({9}));
    EXPECT_TRUE(RootToldOfAWish(s)) << "the list is rebuilt on the next pass";
    ZKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_EQ(ObjectCalls::Take(), IdleCalls({9}));
    EXPECT_FALSE(RootToldOfAWish(s));
}

// Here the deletion happens in the middle of a pass, after the list was made and before node 5 had
// its turn.
TEST(ZKTreeNotifier, AnIdleCallThatDeletesAListedNodePassesItOver) {
    Sample s;
    AskForIdleCalls(s, {4, 5});
    // Builds the list with 4 and 5 on it; without this first pass the deletion would not meet a
    // listed node.
    ZKIdlingCenter::sShared.DoGlobalIdling();
    ObjectCalls::Take();
    ObjectCalls::sOnCall = [&s](ZKObject*, const ObjectCall& call) {
        if (call.node == 4) {
            EXPECT_EQ(s.tree.rDoTreeSelDelete(s.Node(5)), 0);
        }
    };
    ZKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_EQ(ObjectCalls::Take(), IdleCalls({4}));
    ZKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_EQ(ObjectCalls::Take(), IdleCalls({4}));
}

// Only a change of wish needs the tree. The same wish returns 0 and tells nobody, even outside a
// tree, while a change outside one fails and leaves the object without the wish, whichever way it
// was asked.
TEST(ZKObjectRoot, SetIdlingTellsTheTopOfTheTreeOrFailsOutsideOne) {
    struct Case {
        const char* name;
        bool inTree;
        bool wishBefore;
        bool asked;
        int status;
        bool wishAfter;
        bool rootTold;
    };
    const Case cases[] = {
        {"asking in a tree", true, false, true, 0, true, true},
        {"giving up in a tree", true, true, false, 0, false, true},
        {"the same wish in a tree", true, true, true, 0, true, false},
        {"asking outside a tree", false, false, true, kZKErrGeneric, false, false},
        {"giving up outside a tree", false, true, false, kZKErrGeneric, false, false},
        {"the same wish outside a tree", false, false, false, 0, false, false},
    };
    for (const Case& c : cases) {
        Sample s;
        ObjectGuard free(ZKNew<CTestItem>(nullptr));
        ZKObject* object = c.inTree ? s.Object(4) : free.object;
        // Sets the flag directly, so the earlier wish does not reach the root and cannot be
        // mistaken for the effect of the call under test.
        object->SetFlags(kZKObjectFlagWantsIdle, c.wishBefore);
        EXPECT_EQ(object->kallSetIdling(c.asked), c.status) << c.name;
        EXPECT_EQ((object->Flags() & kZKObjectFlagWantsIdle) != 0, c.wishAfter) << c.name;
        EXPECT_EQ(RootToldOfAWish(s), c.rootTold) << c.name;
    }
}

}  // namespace
