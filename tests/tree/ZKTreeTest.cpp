/*
 * Takes trees through their whole life: set up by document type, loaded and saved in binary or
 * dictionary form, searched, cut down by deletions and destroyed. A tree is written as rows of
 * identifier, parent, class and arguments; StoredTree turns them into file bytes and Load reads
 * those into a ZKTree with the flags under test. Loading numbers the nodes from 1 unless
 * kZKTreeFlagKeepIDs is set, so expected identifiers depend on the flags. The count of deleted
 * items is static and shared by the tests, which therefore compare it with a value read
 * beforehand. Queued deletions advance only when idle passes are run by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kernel/threads/ZKIdlingCenter.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/context/ZKContextObject.h"
#include "objects/folders/ZKObjectFolderRoot.h"
#include "tests/kernel/LogCapture.h"
#include "tests/kernel/MemoryStream.h"
#include "tests/tree/GrownTree.h"
#include "tests/tree/NodeForest.h"
#include "tests/tree/StoredTrees.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNodeIDArray.h"
#include "tree/nodes/ZKTreeRenum.h"
#include "tree/nodes/ZKTreeStatus.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/states/ZKNStateProperties.h"

namespace {

using Bytes = MemoryStream::Bytes;


// Two folders under the root, with two items in the first and one in the second.
const std::vector<Row> kSample = {
    {1, 0, kRoot},
    {2, 1, kFolder, "-name:First"},
    {3, 2, kItem, "-name:Left"},
    {4, 2, kItem, "-name:Right -options:1 -linked:3"},
    {5, 1, kFolder, "-name:Second"},
    {6, 5, kItem},
};

// Records a failed write without stopping, since gtest's ASSERT macros cannot be used in a
// function that returns a value. The bytes come back even then. Load them again with the same byte
// order.
Bytes Save(const ZKTree& tree, unsigned int order = kZKFileLittleEndian) {
    MemoryStream stream(order);
    EXPECT_EQ(tree.WriteToBinFile(stream.file()), 0);
    return stream.bytes();
}

// Lists identifiers in the order the tree stores its nodes, so comparisons with it check the
// sorting as well as the content.
std::vector<ZKNodeID> IDs(const ZKTree& tree) {
    std::vector<ZKNodeID> ids;
    for (const ZKNode* node : tree.Nodes()) ids.push_back(node->ID());
    return ids;
}

// True when one captured line contains the whole part. Text spread over two lines is not found.
bool Logged(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

// Needs a tree with at least one node whose first object is a ZKObjectFolderRoot, as the cast is
// unchecked. Null entries become kZKNullClassID, which lets the expected lists include the closing
// null.
std::vector<ZKClassID> RootClasses(const ZKTree& tree) {
    std::vector<ZKClassID> ids;
    const auto* root = static_cast<const ZKObjectFolderRoot*>(tree.Nodes().front()->Object());
    for (const ZKClass* cls : root->AuthoChildClasses()) {
        ids.push_back(cls != nullptr ? cls->ClassID() : kZKNullClassID);
    }
    return ids;
}

// Drives the shared idling centre and not one tree, so whatever is registered there gets the
// passes too.
void RunIdlePasses(unsigned int count) {
    for (unsigned int i = 0; i < count; ++i) ZKIdlingCenter::sShared.DoGlobalIdling();
}

TEST(ZKTree, InitDefaultMakesTheRootFolderOfTheDocumentType) {
    struct Case {
        unsigned int type;
        std::vector<ZKClassID> classes;
    };
    // Each list ends with the null class. For types 0 and 9 it is the only entry, yet
    // initialisation still succeeds and gives a tree with just its root.
    const Case cases[] = {
        {1, {ZKClassIDMake("_flShap"), kZKNullClassID}},
        {2, {ZKClassIDMake("_mastly"), kZKNullClassID}},
        {kTestDocumentType, {kFolder, kItem, kZKNullClassID}},
        // An unknown type lets nothing below the root.
        {0, {kZKNullClassID}},
        {9, {kZKNullClassID}},
    };
    for (const Case& c : cases) {
        ZKTree tree(0);
        ASSERT_EQ(tree.InitDefault(c.type), 0) << c.type;
        EXPECT_EQ(IDs(tree), std::vector<ZKNodeID>{1}) << c.type;
        // The root takes identifier 1, so the next is 2.
        EXPECT_EQ(tree.NextNodeID(), 2) << c.type;
        EXPECT_TRUE(tree.IsDirectAccessInUse()) << c.type;
        EXPECT_EQ(tree.Nodes().front()->Object()->ClassID(), kRoot) << c.type;
        EXPECT_EQ(tree.Nodes().front()->Object()->Context(), tree.Context()) << c.type;
        EXPECT_EQ(RootClasses(tree), c.classes) << c.type;
    }
}

TEST(ZKTree, RefusesToInitialiseATreeTwice) {
    ZKTree tree(0);
    ASSERT_EQ(tree.InitDefault(1), 0);
    // Kept to prove that the refused calls neither replaced the root nor added nodes beside it.
    const ZKNode* root = tree.Nodes().front();
    EXPECT_EQ(tree.InitDefault(1), kZKErrTreeAlreadyInit);
    EXPECT_EQ(tree.InitTopRoot(1), kZKErrTreeAlreadyInit);
    EXPECT_EQ(Load(tree, StoredTree(kSample)), kZKErrTreeAlreadyInit);
    EXPECT_EQ(tree.InitFromDictionary(ZKDictionary(), 1, nullptr), kZKErrTreeAlreadyInit);
    EXPECT_EQ(tree.Nodes().size(), 1u);
    EXPECT_EQ(tree.Nodes().front(), root);
}

TEST(ZKTree, WrittenTreeReloadsByteIdentical) {
    for (unsigned int order : {kZKFileLittleEndian, kZKFileBigEndian}) {
        const Bytes stored = StoredTree(kSample, order);
        ZKTree first(0);
        ASSERT_EQ(Load(first, stored, nullptr, order), 0);
        const Bytes written = Save(first, order);
        // Equal bytes are possible because the sample's identifiers are already 1 to 6, so
        // renumbering changes nothing. The second round trip shows that the written form is stable
        // too.
        EXPECT_EQ(written, stored);
        ZKTree second(0);
        ASSERT_EQ(Load(second, written, nullptr, order), 0);
        EXPECT_EQ(Save(second, order), written);
        EXPECT_EQ(Describe(second.Nodes()), Describe(first.Nodes()));
    }
}

// Rows of a root with one folder that holds every item (a Score's symbols in one layer).
std::vector<Row> FlatRows(ZKNodeID items) {
    std::vector<Row> rows = {{1, 0, kRoot}, {2, 1, kFolder}};
    // Identifiers start at 3, after the root and the folder: 500 items get 3 to 502.
    for (ZKNodeID id = 3; id < items + 3; ++id) rows.push_back({id, 2, kItem});
    return rows;
}

// Rows of folders each inside the one before, each beside an item.
std::vector<Row> NestedRows(ZKNodeID depth) {
    std::vector<Row> rows = {{1, 0, kRoot}};
    ZKNodeID parent = 1;
    for (ZKNodeID level = 0; level < depth; ++level) {
        // Each level takes two identifiers: level 0 gives folder 2 and item 3 under the root,
        // level 1 gives folder 4 and item 5 under folder 2. The numbering has no gaps, so a load
        // that renumbers can still reproduce the same bytes.
        const ZKNodeID folder = 2 + 2 * level;
        rows.push_back({folder, parent, kFolder});
        rows.push_back({folder + 1, parent, kItem});
        parent = folder;
    }
    return rows;
}

TEST(ZKTree, FlatAndNestedTreesReloadByteIdentical) {
    struct Case {
        const char* name;
        std::vector<Row> rows;
    };
    // The two shapes stress opposite things: 500 brothers in one long row, and 60 folders one
    // inside the other.
    const Case cases[] = {{"flat", FlatRows(500)}, {"nested", NestedRows(60)}};
    for (const Case& c : cases) {
        const Bytes stored = StoredTree(c.rows);
        ZKTree first(0);
        ASSERT_EQ(Load(first, stored), 0) << c.name;
        ExpectKeptLinksAsWalked(first.Nodes(), c.name);
        const Bytes written = Save(first);
        EXPECT_EQ(written, stored) << c.name;
        ZKTree second(0);
        ASSERT_EQ(Load(second, written), 0) << c.name;
        EXPECT_EQ(Save(second), written) << c.name;
    }
}

// The parents and last children that nodes keep follow loads (renumbered or keeping sparse
// identifiers), deletions at once or through the queue, and records given out again.
TEST(ZKTree, KeptLinksFollowLoadsDeletionsAndReusedRecords) {
    // Folder 20 holds items 30, 40, 50; folder 60 holds item 70; item 80 is the root's last.
    const Bytes stored = StoredTree({{1, 0, kRoot},
                                     {20, 1, kFolder},
                                     {30, 20, kItem},
                                     {40, 20, kItem},
                                     {50, 20, kItem},
                                     {60, 1, kFolder},
                                     {70, 60, kItem},
                                     {80, 1, kItem}});
    struct Case {
        const char* what;
        ZKNodeID deleted;  // as stored
    };
    // No case deletes the root, so the deleted node's parent always exists and outlives it.
    const Case cases[] = {{"first child", 30},     {"middle child", 40},
                          {"last child", 50},      {"folder with its items", 20},
                          {"the root's last", 80}, {"only child", 70}};
    // Two settings for identifiers times two for deletion, each over six cases, make 24 separate
    // trees.
    for (unsigned int flags : {0u, unsigned{kZKTreeFlagKeepIDs}}) {
        for (unsigned int deletion : {0u, unsigned{kZKTreeFlagDeferredDeletion}}) {
            for (const Case& c : cases) {
                const std::string what = std::string(c.what) + (flags != 0 ? ", kept" : "") +
                                         (deletion != 0 ? ", queued" : "");
                ZKTree tree(flags | deletion);
                ZKTreeRenum renum;
                ASSERT_EQ(Load(tree, stored, &renum), 0) << what;
                ExpectKeptLinksAsWalked(tree.Nodes(), what + ", loaded");
                ZKNodeID id = c.deleted;
                // A renumbering load leaves the stored identifier useless for lookup: 20 becomes 2
                // and 30 becomes 3. MatchID rewrites id in place. With identifiers kept, the
                // stored one is already right.
                if (flags == 0) {
                    ASSERT_TRUE(renum.MatchID(&id, false)) << what;
                }
                ZKNode* node = tree.GetNode(id);
                ASSERT_NE(node, nullptr) << what;
                ZKNode* parent = node->Parent();
                // Only the address is kept, for the comparison further down. The node itself must
                // not be used after the deletion.
                const void* record = node;
                ASSERT_EQ(tree.rDoTreeSelDelete(node), 0) << what;
                EXPECT_EQ(tree.CheckTreeCoherency(), 0) << what;
                ExpectKeptLinksAsWalked(tree.Nodes(), what + ", deleted");

                // A new item takes the last record freed and goes last under the same parent.
                const ZKNodeID next = tree.NextNodeID();
                ZKNode* added = ZKNode::NewNodeWithObject(tree.Allocator(), tree.Context(), next,
                                                          ZKNewWithArgsText<ZKObject>(kItem, ""));
                ASSERT_NE(added, nullptr) << what;
                // Holds with queued deletion as well, so the node record is freed at once even
                // while its object waits. For the folder it also means that its items' records are
                // given back before its own, since the last one freed is the first reused.
                EXPECT_EQ(static_cast<const void*>(added), record) << what;
                parent->Link(added, kZKLinkModeLastChild);
                tree.LowNodes().push_back(added);
                // Comes before the direct-access update because the next identifier sizes that
                // table. A node whose identifier lies beyond the table would switch direct access
                // off.
                ASSERT_EQ(tree.SetupPreferedNextNodeID(next + 1), 0) << what;
                tree.UpdateDANodesWithAddedNodes(ZKNodeArray{added});
                EXPECT_EQ(parent->LastChild(), added) << what;
                EXPECT_EQ(tree.CheckTreeCoherency(), 0) << what;
                ExpectKeptLinksAsWalked(tree.Nodes(), what + ", added");
                tree.ForcePurge();
            }
        }
    }
}

TEST(ZKTree, LoadRenumbersIdentifiersAndTheSavedNodeStatesFollow) {
    const Bytes stored =
        StoredTree({{1, 0, kRoot}, {5, 1, kFolder}, {7, 5, kItem, "-options:1 -linked:5"}});
    ZKTree tree(0);
    ZKTreeRenum renum;
    ASSERT_EQ(Load(tree, stored, &renum), 0);
    EXPECT_EQ(IDs(tree), (std::vector<ZKNodeID>{1, 2, 3}));
    EXPECT_EQ(tree.NextNodeID(), 4);
    EXPECT_EQ(tree.GetNode(3)->Parent(), tree.GetNode(2));
    EXPECT_EQ(static_cast<const CTestItem*>(tree.GetNode(3)->Object())->Linked(), 2);
    for (auto [before, after] : {std::pair{1, 1}, {5, 2}, {7, 3}}) {
        ZKNodeID id = before;
        EXPECT_TRUE(renum.MatchID(&id, false)) << before;
        EXPECT_EQ(id, after) << before;
    }

    // A view's saved states, renumbered with what the load reported.
    ZKValueArray entries;
    // Entries are written under the old identifiers 5 and 7, as a view saved before the load would
    // have them.
    SetNStateToProperties(entries, 5, true, false, 0);
    SetNStateToProperties(entries, 7, false, true, 3);
    ZKDictionary renderer;
    renderer.SetValue("NStates", ZKValueSetasZKValueArray(entries));
    ZKValueArray renderers{ZKValueSetasZKDictionary(renderer)};
    ZKDictionary box;
    box.SetValue("Renderers", ZKValueSetasZKValueArray(renderers));
    ZKDictionary window;
    window.SetValue("Boxes", ZKValueSetasZKValueArray(ZKValueArray{ZKValueSetasZKDictionary(box)}));
    ZKDictionary properties;
    properties.SetValue("Window", ZKValueSetasZKDictionary(window));
    // Reaches the entries through Window, the Boxes, their Renderers and NStates, so the
    // dictionaries above must be nested in just this way. Entry 5 becomes 2 and entry 7 becomes 3.
    RenumberNStateInProperties(&properties, renum);
    const ZKValueArray& saved = *properties.GetValue("Window")
                                     .GetasZKDictionary()
                                     ->GetValue("Boxes")
                                     .GetasZKValueArray()
                                     ->front()
                                     .GetasZKDictionary()
                                     ->GetValue("Renderers")
                                     .GetasZKValueArray()
                                     ->front()
                                     .GetasZKDictionary()
                                     ->GetValue("NStates")
                                     .GetasZKValueArray();
    // The starting values are the opposite of what is expected, so the checks pass only if the
    // call really wrote them.
    bool opened = false;
    bool uservis = true;
    unsigned char channel = 0;
    ASSERT_TRUE(GetNStateFromProperties(saved, 2, &opened, &uservis, &channel));
    EXPECT_TRUE(opened);
    EXPECT_FALSE(uservis);
    ASSERT_TRUE(GetNStateFromProperties(saved, 3, &opened, &uservis, &channel));
    EXPECT_EQ(channel, 3);
    // No entry is left under the old identifier. Null outputs are accepted when only the presence
    // of an entry matters.
    EXPECT_FALSE(GetNStateFromProperties(saved, 5, nullptr, nullptr, nullptr));
}

TEST(ZKTree, KeepFlagKeepsTheIdentifiersFound) {
    const Bytes stored = StoredTree({{1, 0, kRoot}, {5, 1, kFolder}, {7, 5, kItem}});
    ZKTree tree(kZKTreeFlagKeepIDs);
    ASSERT_EQ(Load(tree, stored), 0);
    EXPECT_EQ(IDs(tree), (std::vector<ZKNodeID>{1, 5, 7}));
    // One above the highest identifier, 7, and not the count of nodes plus one. The gaps stay
    // empty, so looking up 2 gives null.
    EXPECT_EQ(tree.NextNodeID(), 8);
    EXPECT_EQ(tree.GetNode(7)->Parent(), tree.GetNode(5));
    EXPECT_EQ(tree.GetNode(2), nullptr);
}

TEST(ZKTree, SmallestIdentifierTwoLoadsOnlyWhenRenumbered) {
    const Bytes stored = StoredTree({{2, 0, kRoot}, {3, 2, kItem}});
    ZKTree renumbered(0);
    // Renumbering turns 2 and 3 into 1 and 2, which gives the root the identifier 1 that the
    // coherency check demands.
    EXPECT_EQ(Load(renumbered, stored), 0);
    EXPECT_EQ(IDs(renumbered), (std::vector<ZKNodeID>{1, 2}));

    // Starts after the successful load, so only messages from the refused one are captured.
    LogCapture capture;
    ZKTree kept(kZKTreeFlagKeepIDs);
    kept.SetName("Kept");
    ZKTreeRenum renum;
    EXPECT_EQ(Load(kept, stored, &renum), kZKErrTreeBadCoherency);
    EXPECT_TRUE(kept.Nodes().empty());
    // A refused load must not hand out a renumbering, since callers would apply it to their saved
    // states.
    EXPECT_TRUE(renum.OldIDs().empty());
    EXPECT_TRUE(Logged(capture.Take(),
                       "-698: Tree \"Kept\" bad coherency (Top-root ID is not equal to 1)"));
}

// Files that load, link and then fail the coherency check: each leaves the tree empty with every
// node record and object given back.
TEST(ZKTree, RefusesIncoherentFilesAndLeavesTheTreeEmpty) {
    struct Case {
        const char* name;
        std::vector<Row> rows;
        Edit edit;
        const char* detail;
    };
    // The detail tells which rule refused the file. Duplicates are reported as such, contradictory
    // links as nodes that can't be linked, nodes that the root does not reach as a bad count, and
    // a parent that does not admit its child comes up only when the structure itself is sound.
    const Case cases[] = {
        {"duplicate identifier",
         {{1, 0, kRoot}, {2, 1, kItem}, {3, 1, kItem}},
         [](auto& nodes) {
             // Takes node 3 out of the chain of brothers, leaving node 2 as the root's only child,
             // before it is given the identifier that node 2 already has.
             nodes[1]->LowSetSubID(2);
             nodes[2]->LowSetNextID(0);
             nodes[3]->LowSetPrevID(0);
             nodes[3]->LowSetSupID(0);
             // Node 3 stored as a second node 2.
             nodes[3]->RenumberIDs(ZKTreeRenum(ZKNodeIDArray{2, 3}, true, 1), true);
         },
         " (Nodes are not sorted by ID or contains duplicates)"},
        {"root inside its own sub-tree",
         {{1, 0, kRoot}, {2, 1, kFolder}, {3, 2, kFolder}},
         [](auto& nodes) {
             // Closes a loop: 1 holds 2, 2 holds 3, and 3 holds 1 again, so the root would have a
             // parent.
             nodes[3]->LowSetSubID(1);
             nodes[1]->LowSetSupID(3);
         },
         " (Can't link correctly nodes)"},
        {"root with a brother",
         {{1, 0, kRoot}, {2, 0, kRoot}},
         [](auto& nodes) {
             // Both ends of the link agree with each other, so the refusal is due to the root
             // having a brother at all.
             nodes[1]->LowSetNextID(2);
             nodes[2]->LowSetPrevID(1);
         },
         " (Can't link correctly nodes)"},
        {"parent and previous brother at once",
         {{1, 0, kRoot}, {2, 1, kItem}, {3, 1, kItem}},
         [](auto& nodes) { nodes[3]->LowSetSupID(1); },
         " (Can't link correctly nodes)"},
        {"brothers in a cycle beside the root",
         {{1, 0, kRoot}, {2, 1, kItem}, {3, 0, kItem}, {4, 0, kItem}},
         [](auto& nodes) {
             // Nodes 3 and 4 each name the other as next and as previous, so every link has its
             // counterpart and linking succeeds. From the root only nodes 1 and 2 of the four can
             // be reached, and the count gives the cycle away.
             nodes[3]->LowSetNextID(4);
             nodes[4]->LowSetPrevID(3);
             nodes[4]->LowSetNextID(3);
             nodes[3]->LowSetPrevID(4);
         },
         " (Bad nodes count)"},
        {"node outside the root's sub-tree",
         {{1, 0, kRoot}, {2, 1, kItem}, {3, 0, kItem}},
         {},
         " (Bad nodes count)"},
        {"child of an item",
         {{1, 0, kRoot}, {2, 1, kItem}, {3, 2, kItem}},
         {},
         " (Some objects are not authorized by their parent)"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        // Identifiers are kept so that the check sees them as stored. Renumbering would alter the
        // very values under test.
        ZKTree tree(kZKTreeFlagKeepIDs);
        tree.SetName("Broken");
        EXPECT_EQ(Load(tree, StoredTree(c.rows, kZKFileLittleEndian, c.edit)),
                  kZKErrTreeBadCoherency)
            << c.name;
        EXPECT_TRUE(tree.Nodes().empty()) << c.name;
        EXPECT_EQ(tree.GetNode(1), nullptr) << c.name;
        // Goes beyond the empty node list: records made before the refusal must have been returned
        // to the allocator too.
        EXPECT_EQ(tree.Allocator().CountAllocatedNodes(), 0u) << c.name;
        EXPECT_TRUE(Logged(capture.Take(), std::string("Tree \"Broken\" bad coherency") + c.detail))
            << c.name;
    }
}

TEST(ZKTree, RefusesNegativeLinksInAWholeTree) {
    const Bytes stored = StoredTree({{1, 0, kRoot}, {2, 1, kItem}}, kZKFileLittleEndian,
                                    [](auto& nodes) { nodes[2]->LowSetNextID(-1); });
    for (unsigned int flags : {0u, unsigned{kZKTreeFlagKeepIDs}}) {
        ZKTree tree(flags);
        EXPECT_EQ(Load(tree, stored), kZKErrTreeBadNodeID) << flags;
        EXPECT_TRUE(tree.Nodes().empty()) << flags;
    }
}

TEST(ZKTree, DirectAccessKeepsItsCapAfterALoad) {
    // Lies 7 below 2147483647, the largest signed 32-bit value, so the next identifier, one
    // higher, still fits. A table sized by it would need over two billion entries for two nodes,
    // so the tree gives the table up with a warning and stays usable.
    constexpr ZKNodeID kFar = 2147483640;
    LogCapture capture;
    ZKTree tree(kZKTreeFlagKeepIDs);
    tree.SetName("Far");
    ASSERT_EQ(Load(tree, StoredTree({{1, 0, kRoot}, {kFar, 1, kItem}})), 0);
    EXPECT_FALSE(tree.IsDirectAccessInUse());
    EXPECT_EQ(tree.NextNodeID(), kFar + 1);
    EXPECT_TRUE(
        Logged(capture.Take(), "Warning 603: Tree \"Far\" can't use direct-access nodes anymore"));
    // Lookups go on by search.
    ASSERT_NE(tree.GetNode(kFar), nullptr);
    EXPECT_EQ(tree.GetNode(kFar)->ID(), kFar);
    EXPECT_EQ(tree.GetNode(1), tree.Nodes().front());
    EXPECT_EQ(tree.GetNode(2), nullptr);
    EXPECT_EQ(tree.CheckTreeCoherency(), 0);
}

TEST(ZKTree, AddedNodesOutsideTheTableSwitchItOff) {
    ZKTree tree(0);
    ASSERT_EQ(Load(tree, StoredTree(kSample)), 0);
    ASSERT_TRUE(tree.IsDirectAccessInUse());
    // As the history does: nodes appended beyond the table the next identifier sizes.
    ZKObject* object = ZKNewWithArgsText<ZKObject>(kItem, "");
    // The sample's next identifier is 7, so 40 falls outside the table.
    ZKNode* stray = ZKNode::NewNodeWithObject(tree.Allocator(), tree.Context(), 40, object);
    ASSERT_NE(stray, nullptr);
    tree.LowNodes().push_back(stray);
    LogCapture capture;
    tree.UpdateDANodesWithAddedNodes(ZKNodeArray{stray});
    EXPECT_FALSE(tree.IsDirectAccessInUse());
    EXPECT_TRUE(Logged(capture.Take(), "Warning 603"));
    EXPECT_EQ(tree.GetNode(40), stray);
    EXPECT_EQ(tree.GetNode(4)->ID(), 4);
    // Undoes the addition by hand. The node has to leave the list before it is deleted, or the
    // tree would still hold a pointer to it when it is destroyed. Its object is detached and
    // deleted first, then the record.
    tree.LowNodes().pop_back();
    ZKClass::DeleteObject(stray->DetachOwnedObject());
    delete stray;
}

TEST(ZKTree, PreferedNextIdentifierStaysWithinItsRange) {
    struct Case {
        ZKNodeID id;
        int status;
        ZKNodeID next;
    };
    // The sample uses 1 to 6, so 7 is the lowest value allowed and 90000 the highest. Both ends
    // are accepted; 6 and 90001 are refused and leave the next identifier at 7.
    const Case cases[] = {
        {90000, 0, 90000}, {7, 0, 7}, {90001, kZKErrTreeBadNodeID, 7}, {6, kZKErrTreeBadNodeID, 7}};
    for (const Case& c : cases) {
        LogCapture capture;
        // A new tree for each case, because accepting 90000 would raise the lower bound for the
        // cases after it.
        ZKTree tree(0);
        ASSERT_EQ(Load(tree, StoredTree(kSample)), 0);
        EXPECT_EQ(tree.SetupPreferedNextNodeID(c.id), c.status) << c.id;
        EXPECT_EQ(tree.NextNodeID(), c.next) << c.id;
        if (c.status != 0) {
            EXPECT_TRUE(Logged(capture.Take(), "Can't setup the next object-ID to " +
                                                   std::to_string(c.id) +
                                                   ", it must be in range [7;90000]"))
                << c.id;
        }
    }
}

TEST(ZKTree, LookupsFindTheTreesOwnNodesAndObjects) {
    ZKTree tree(0);
    ASSERT_EQ(Load(tree, StoredTree(kSample)), 0);
    ZKNodeArray nodes;
    EXPECT_TRUE(tree.GetNodes(ZKNodeIDArray{4, 2}, &nodes));
    // The result follows the order asked for, 4 then 2, and not tree order.
    EXPECT_EQ(nodes, (ZKNodeArray{tree.GetNode(4), tree.GetNode(2)}));
    EXPECT_FALSE(tree.GetNodes(ZKNodeIDArray{2, 99}, &nodes));
    // A missing identifier makes the call return false, but the nodes found are still delivered.
    // They replace the earlier content, as node 4 is gone from the array.
    EXPECT_EQ(nodes, ZKNodeArray{tree.GetNode(2)});

    ZTObjectArray<ZKObject> objects;
    // Folder 2 is dropped by the class filter, yet the call succeeds. Only an identifier without a
    // node, such as 99 below, counts as a failure.
    EXPECT_TRUE(tree.GetObjects(ZKNodeIDArray{2, 3, 4}, &objects, CTestItem::_ClassQCastFlag()));
    EXPECT_EQ(objects,
              (ZTObjectArray<ZKObject>{tree.GetNode(3)->Object(), tree.GetNode(4)->Object()}));
    EXPECT_FALSE(tree.GetObjects(ZKNodeIDArray{2, 99}, &objects, 0));

    ZKTree other(0);
    ASSERT_EQ(Load(other, StoredTree(kSample)), 0);
    EXPECT_TRUE(tree.IsOwnerOfNode(tree.GetNode(6)));
    // The same identifier in an identical tree is not enough: ownership goes by the node itself.
    EXPECT_FALSE(tree.IsOwnerOfNode(other.GetNode(6)));
    EXPECT_FALSE(tree.IsOwnerOfNode(nullptr));
    EXPECT_TRUE(tree.IsOwnerOfObject(tree.GetNode(6)->Object()));
    EXPECT_FALSE(tree.IsOwnerOfObject(other.GetNode(6)->Object()));
    EXPECT_TRUE(tree.IsOwnerOfNodes(ZKNodeArray{tree.GetNode(1), tree.GetNode(3)}));
    EXPECT_FALSE(tree.IsOwnerOfNodes(ZKNodeArray{tree.GetNode(1), other.GetNode(3)}));
    // An empty list is not owned, and a null among the objects spoils the answer for the whole
    // list. Code that tests ownership before acting thus also refuses these inputs.
    EXPECT_FALSE(tree.IsOwnerOfNodes(ZKNodeArray{}));
    EXPECT_FALSE(
        tree.IsOwnerOfObjects(ZTObjectArray<ZKObject>{tree.GetNode(2)->Object(), nullptr}));
}

TEST(ZKTree, DeletingASelectionTakesOutItsSubTrees) {
    ZKTree tree(0);
    ASSERT_EQ(Load(tree, StoredTree(kSample)), 0);
    const int deletedBefore = CTestItem::sDeleted;
    const unsigned int recordsBefore = tree.Allocator().CountAllocatedNodes();
    // Folder 2 brings its items 3 and 4 with it and item 6 is named directly, so four records go.
    // Only three deletions are counted, because the counter belongs to the item class and the
    // folder is none.
    ZKTreeSelWithRawSelNodes selection(&tree, ZKNodeArray{tree.GetNode(2), tree.GetNode(6)});
    ASSERT_EQ(tree.DoTreeSelDelete(selection), 0);
    EXPECT_EQ(IDs(tree), (std::vector<ZKNodeID>{1, 5}));
    EXPECT_EQ(CTestItem::sDeleted, deletedBefore + 3);
    EXPECT_EQ(tree.Allocator().CountAllocatedNodes(), recordsBefore - 4);
    EXPECT_EQ(tree.GetNode(3), nullptr);
    EXPECT_EQ(tree.GetNode(5)->Sub(), nullptr);
    // Freed identifiers are not handed out again: with 5 the highest one left, the next stays 7.
    EXPECT_EQ(tree.NextNodeID(), 7);
    EXPECT_EQ(tree.CheckTreeCoherency(), 0);
    // Without the flag for deferred deletion nothing is queued, and the tree has no reason to
    // register for idling.
    EXPECT_EQ(tree.CountPendingDeletions(), 0u);
    EXPECT_FALSE(tree.IsIdlingRegistered());
}

TEST(ZKTree, DeletionRefusesWhatItMayNotDelete) {
    ZKTree tree(0);
    ASSERT_EQ(Load(tree, StoredTree(kSample)), 0);
    ZKTree other(0);
    ASSERT_EQ(Load(other, StoredTree(kSample)), 0);
    ZKTree readOnly(kZKTreeFlagReadOnly);
    ASSERT_EQ(Load(readOnly, StoredTree(kSample)), 0);
    struct Case {
        const char* name;
        ZKTree* tree;
        ZKTreeSel selection;
        int status;
    };
    // The last case mixes an own node with a foreign one. The whole deletion is refused, so node 3
    // must survive as well.
    const Case cases[] = {
        {"read-only", &readOnly, ZKTreeSelWithNode(&readOnly, readOnly.GetNode(3)),
         kZKErrTreeReadOnly},
        {"empty", &tree, ZKTreeSel(&tree), kZKErrTreeEmptySelection},
        {"other tree", &tree, ZKTreeSelWithNode(&other, other.GetNode(3)), kZKErrTreeOtherTree},
        {"node of another tree", &tree,
         ZKTreeSelWithRawSelNodes(&tree, ZKNodeArray{tree.GetNode(3), other.GetNode(4)}),
         kZKErrTreeOtherTree},
    };
    for (const Case& c : cases) {
        // Taken before the attempt, so that a deletion carried out halfway before the refusal
        // would show.
        const std::string before = Describe(c.tree->Nodes());
        EXPECT_EQ(c.tree->DoTreeSelDelete(c.selection), c.status) << c.name;
        EXPECT_EQ(Describe(c.tree->Nodes()), before) << c.name;
    }
    EXPECT_EQ(tree.rDoTreeSelDelete(other.GetNode(2)), kZKErrTreeOtherTree);
    EXPECT_EQ(readOnly.rDoTreeSelDelete(readOnly.GetNode(2)), kZKErrTreeReadOnly);
    // The earlier refusals leave the tree able to delete. Folder 5 goes and takes item 6 with it.
    EXPECT_EQ(tree.rDoTreeSelDelete(tree.GetNode(5)), 0);
    EXPECT_EQ(IDs(tree), (std::vector<ZKNodeID>{1, 2, 3, 4}));
}

TEST(ZKTree, DeferredDeletionFreesOnTheEighthIdlePass) {
    ZKTree tree(kZKTreeFlagDeferredDeletion);
    ASSERT_EQ(Load(tree, StoredTree(kSample)), 0);
    // The pointer stays usable after the deletion because the queue keeps the object alive, which
    // allows its flags to be read below.
    ZKObject* folder = tree.GetNode(2)->Object();
    const int deletedBefore = CTestItem::sDeleted;
    ASSERT_EQ(tree.DoTreeSelDelete(ZKTreeSelWithNode(&tree, tree.GetNode(2))), 0);
    // The objects leave the tree at once.
    EXPECT_EQ(IDs(tree), (std::vector<ZKNodeID>{1, 5, 6}));
    EXPECT_EQ(tree.CheckTreeCoherency(), 0);
    EXPECT_NE(folder->Flags() & kZKObjectFlagDeletePending, 0u);
    EXPECT_EQ(folder->Node(), nullptr);
    // Folder 2 and items 3 and 4. The item counter further down rises by two only, as it does not
    // count the folder.
    EXPECT_EQ(tree.CountPendingDeletions(), 3u);
    EXPECT_TRUE(tree.IsIdlingRegistered());
    // Seven passes change nothing; the eighth frees the whole queue together and ends the
    // registration for idling.
    RunIdlePasses(7);
    EXPECT_EQ(CTestItem::sDeleted, deletedBefore);
    EXPECT_EQ(tree.CountPendingDeletions(), 3u);
    RunIdlePasses(1);
    EXPECT_EQ(CTestItem::sDeleted, deletedBefore + 2);
    EXPECT_EQ(tree.CountPendingDeletions(), 0u);
    EXPECT_FALSE(tree.IsIdlingRegistered());
}

TEST(ZKTree, HeldObjectWaitsUntilReleasedAndEightPassesMore) {
    ZKTree tree(kZKTreeFlagDeferredDeletion);
    ASSERT_EQ(Load(tree, StoredTree(kSample)), 0);
    ZKObject* item = tree.GetNode(6)->Object();
    item->Hold();
    const int deletedBefore = CTestItem::sDeleted;
    ASSERT_EQ(tree.DoTreeSelDelete(ZKTreeSelWithNode(&tree, tree.GetNode(6))), 0);
    // Far more than the eight passes that would free an object nobody holds. The tree must stay
    // registered meanwhile, or the object would never be freed once released.
    RunIdlePasses(20);
    EXPECT_EQ(CTestItem::sDeleted, deletedBefore);
    EXPECT_TRUE(tree.IsIdlingRegistered());
    // Passes run while the object was held do not count: after the release it takes eight more, so
    // seven are still too few.
    item->Release();
    RunIdlePasses(7);
    EXPECT_EQ(CTestItem::sDeleted, deletedBefore);
    RunIdlePasses(1);
    EXPECT_EQ(CTestItem::sDeleted, deletedBefore + 1);
    EXPECT_FALSE(tree.IsIdlingRegistered());
}

TEST(ZKTree, ObjectsAskingForDeferredDeletionAreQueuedInAnyTree) {
    struct Case {
        unsigned int flags;
        const char* args;
        bool queued;
    };
    // The second case shows that an object can ask for the queue by its own options, even in a
    // tree without the flag. The third shows the tree's flag doing so for an object that does not
    // ask.
    const Case cases[] = {
        {0, "", false},
        {0, "-options:8", true},
        {kZKTreeFlagDeferredDeletion, "", true},
    };
    for (const Case& c : cases) {
        ZKTree tree(c.flags);
        ASSERT_EQ(Load(tree, StoredTree({{1, 0, kRoot}, {2, 1, kItem, c.args}})), 0);
        // Read anew in each turn, since the tree of the turn before deletes its queued item when
        // it is destroyed.
        const int deletedBefore = CTestItem::sDeleted;
        ASSERT_EQ(tree.DoTreeSelDelete(ZKTreeSelWithNode(&tree, tree.GetNode(2))), 0);
        EXPECT_EQ(tree.CountPendingDeletions(), c.queued ? 1u : 0u) << c.args;
        EXPECT_EQ(CTestItem::sDeleted, deletedBefore + (c.queued ? 0 : 1)) << c.args;
    }
}

TEST(ZKTree, DestroyingATreeDeletesTheQueuedObjects) {
    const Bytes stored = StoredTree(kSample);
    const int deletedBefore = CTestItem::sDeleted;
    {
        // The inner block destroys the tree while its queue is full and no idle pass has run, so
        // the deletions counted afterwards are the destructor's work.
        ZKTree tree(kZKTreeFlagDeferredDeletion);
        ASSERT_EQ(Load(tree, stored), 0);
        ASSERT_EQ(tree.DoTreeSelDelete(ZKTreeSelWithNode(&tree, tree.GetNode(2))), 0);
        EXPECT_TRUE(ZKIdlingCenter::sShared.IsClient(&tree));
    }
    // Two queued items and the one left in the tree.
    EXPECT_EQ(CTestItem::sDeleted, deletedBefore + 3);
}

TEST(ZKTree, ThirtyOneViewsRegisterAndTheNextGetsNoClient) {
    ZKTree tree(0);
    ASSERT_EQ(tree.InitDefault(1), 0);
    // One address for each view, so that each registration comes from a different owner.
    int owners[32] = {};
    std::set<ZKNSClientID> clients;
    for (int i = 0; i < 31; ++i) {
        const ZKNSClientID client = tree.NState().RegisterGUIClient(&owners[i]);
        EXPECT_TRUE(ZKNSClientIsValid(client)) << i;
        // The internal client keeps one number for itself. With the 31 views that makes 32, which
        // is why the last owner gets the null client.
        EXPECT_NE(ZKNSClientNumber(client), kZKNSInternalClientNumber) << i;
        clients.insert(client);
    }
    // A set drops repeats, so 31 entries prove that no two views share a client.
    EXPECT_EQ(clients.size(), 31u);
    EXPECT_EQ(tree.NState().RegisterGUIClient(&owners[31]), kZKNullNSClientID);
}

TEST(ZKTree, DictionaryFormReloadsTheSameStructure) {
    // The flag is set only on the tree that writes. The tree that reads back has none and still
    // arrives at the same description.
    ZKTree tree(kZKTreeFlagIDsInDictionaries);
    ASSERT_EQ(Load(tree, StoredTree(kSample)), 0);
    ZKDictionary dictionary;
    ASSERT_EQ(tree.WriteToDictionary(&dictionary), 0);
    ZKTree reloaded(0);
    ZKTreeRenum renum;
    ASSERT_EQ(reloaded.InitFromDictionary(dictionary, kTestDocumentType, &renum), 0);
    EXPECT_EQ(Describe(reloaded.Nodes()), Describe(tree.Nodes()));
    EXPECT_EQ(reloaded.NextNodeID(), 7);
    EXPECT_TRUE(reloaded.IsDirectAccessInUse());

    // A type whose root does not admit the folders refuses the same form.
    ZKTree library(0);
    // The root of type 1 admits neither the test folders nor the items, so the form that loaded
    // above now fails the check and leaves the tree empty.
    EXPECT_EQ(library.InitFromDictionary(dictionary, 1, nullptr), kZKErrTreeBadCoherency);
    EXPECT_TRUE(library.Nodes().empty());
}

TEST(ZKTree, EmptyTreeWritesNoDictionary) {
    ZKTree tree(0);
    ZKDictionary dictionary;
    // Put in first to show that the call clears the dictionary even when it reports failure, so a
    // caller cannot mistake old content for a saved tree.
    dictionary.SetValue("Stale", ZKValueSetasSInt(1));
    EXPECT_EQ(tree.WriteToDictionary(&dictionary), -1);
    EXPECT_TRUE(dictionary.IsEmpty());
    // A tree without nodes counts as coherent, although it cannot be written.
    EXPECT_EQ(tree.CheckTreeCoherency(), 0);
}

TEST(ZKTree, ModifiedFlagFollowsTheObjectsUntilReset) {
    ZKTree tree(0);
    ASSERT_EQ(Load(tree, StoredTree(kSample)), 0);
    EXPECT_FALSE(tree.IsSomeObjectModified());
    tree.GetNode(4)->Object()->SetModified(true);
    // The question itself has an effect: on finding a modified object, the tree sets a flag of its
    // own. That is why the answer stays true once the object is cleared.
    EXPECT_TRUE(tree.IsSomeObjectModified());
    // The tree remembers it even when the object forgets.
    tree.GetNode(4)->Object()->SetModified(false);
    EXPECT_TRUE(tree.IsSomeObjectModified());
    tree.GetNode(3)->Object()->SetModified(true);
    // Clears object 3 without force because the tree's flag is still set from the question above.
    tree.ResetAllObjectsModifiedFlag(false);
    EXPECT_FALSE(tree.GetNode(3)->Object()->IsModified());
    EXPECT_FALSE(tree.IsSomeObjectModified());
    // Without the tree's flag only force clears the objects.
    tree.GetNode(3)->Object()->SetModified(true);
    // Object 3 was marked after the reset and the tree has not been asked since, so its flag is
    // unset and the call leaves the object as it is.
    tree.ResetAllObjectsModifiedFlag(false);
    EXPECT_TRUE(tree.GetNode(3)->Object()->IsModified());
    tree.ResetAllObjectsModifiedFlag(true);
    EXPECT_FALSE(tree.GetNode(3)->Object()->IsModified());
}

TEST(ZKContextObject, FindsObjectsOfItsTreeByIdentifierAndClass) {
    ZKTree tree(0);
    std::vector<Row> rows = kSample;
    // Adds an item of a derived class under folder 5, to tell an exact match of class from a match
    // through the base.
    rows.push_back({7, 5, CTestItemSub::_ClassID()});
    ASSERT_EQ(Load(tree, StoredTree(rows)), 0);
    const ZKContextObject* context = tree.Context();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->Tree(), &tree);
    EXPECT_TRUE(context->WorkingPath().IsEmpty());
    EXPECT_EQ(tree.GetNode(3)->Object()->Context(), context);
    EXPECT_EQ(context->GetObjectInTree(3), tree.GetNode(3)->Object());
    EXPECT_EQ(context->GetObjectInTree(kZKNullNodeID), nullptr);
    EXPECT_EQ(context->GetObjectInTree(99), nullptr);
    EXPECT_EQ(context->GetObjectInTreeT<CTestItem>(3), tree.GetNode(3)->Object());
    // An object of the derived class passes as its base. The reverse fails: item 3 is not a
    // CTestItemSub and gives null, like the folder asked for as an item.
    EXPECT_EQ(context->GetObjectInTreeT<CTestItem>(7), tree.GetNode(7)->Object());
    EXPECT_EQ(context->GetObjectInTreeT<CTestItem>(2), nullptr);
    EXPECT_EQ(context->GetObjectInTreeT<CTestItemSub>(3), nullptr);
    EXPECT_EQ(context->GetObjectInTreeT<CTestFolder>(99), nullptr);
}

TEST(ZKTree, CustomContextReplacesTheTreesOwn) {
    ZKTree tree(0);
    auto* custom = new ZKContextObject(&tree);
    // Has to come before InitDefault, because the root object made there takes the tree's context
    // at that time.
    tree.SetupCustomContextObject(custom);
    ASSERT_EQ(tree.InitDefault(1), 0);
    EXPECT_EQ(tree.Context(), custom);
    EXPECT_EQ(tree.Nodes().front()->Object()->Context(), custom);
}

}  // namespace
