// The tree handler: the Checks and Cans in their order, the targets the paste, move and copy-to
// checks choose, and the Dos with their stamps, records and results, including the ones that
// fail after they changed the tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/threads/ZKIdlingCenter.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/plugin/ZKObject.h"
#include "tests/kernel/LogCapture.h"
#include "tests/tree/GrownTree.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/handler/ZKTreeHandler.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKTreeStatus.h"
#include "tree/selections/ZKTreePasteboard.h"
#include "tree/selections/ZKTreeSelCache.h"

namespace {

using IDs = std::vector<ZKNodeID>;
using Bytes = std::vector<unsigned char>;

// Command ID that Param gives its edits and that CanUndo and DoUndo must hand back. The easy group
// test uses kCommand + 1 to tell its step from these.
constexpr int kCommand = 8250;

// A post-treatment that counts its calls and answers with a status of its own.
class CountingClient : public ZKTreeActionPostTreatmentClient {
public:
    explicit CountingClient(int status) : fStatus(status) {}
    // The answer becomes the edit's own status: with 0 the edit stands, with another status the
    // handler takes it back and returns that status.
    int ApplyTreeActionPostTreatment(int, const ZKTreeSel&) const override {
        ++calls;
        return fStatus;
    }
    // Mutable because the post-treatment call is const, and the tests still have to count it.
    mutable int calls = 0;

private:
    int fStatus;
};

// The sample tree (root [1]; folder [2] with items [3] and [4]; folder [5] with item [6]) with
// its handler and an open history, the cache mode set by the parameter.
class TreeHandlerTest : public ::testing::TestWithParam<unsigned int> {
public:
    void SetUp() override {
        // Set before the sample is grown and the history opened, so that both happen under the
        // mode being tested.
        ZKFile::SetPreferedModeCache(GetParam());
        GrowSample(grown);
        // Opened after the growing, so Recorded starts at 0 and the first undo can go back no
        // further than the sample.
        ASSERT_EQ(handler.ReopenHistory(), 0);
        ZKTreePasteboard::sShared.Clear();
    }
    void TearDown() override {
        // The failure switches are static. Left set by a test that stopped halfway, they would
        // make writes fail in the tests after it.
        CTestItem::sWritesBeforeFailure = -1;
        CTestItem::sFailOnce = false;
        ZKTreePasteboard::sShared.Clear();
        ZKFile::SetPreferedModeCache(kZKFileMemory);
    }

    ZKTree& tree() { return grown.tree(); }
    ZKNode* N(ZKNodeID id) { return grown.node(id); }
    // Keeps the IDs as they are given, repeats and nested nodes included, so that reducing them to
    // top nodes is left to the handler.
    ZKTreeSel Raw(const IDs& ids) {
        return ZKTreeSelWithRawSelNodes(&tree(), NodesOf(tree(), ids));
    }
    // A parameter on the tree named after the test command, with the raw selection.
    ZKTreeActionParam Param(const IDs& ids = {}) {
        ZKTreeActionParam param(&tree());
        param.SetActionName(kCommand, "Edit");
        // With no IDs, no selection is set at all; this is the case the checks answer with -688.
        if (!ids.empty()) param.WithTreeSel(Raw(ids));
        return param;
    }
    // Counts the steps that were undone but can still be redone, too, so an undo does not lower
    // it.
    size_t Recorded() const { return handler.History().Actions().size(); }
    // The tree holds together and no stamp flag was left behind.
    void ExpectSound() {
        EXPECT_EQ(tree().CheckTreeCoherency(), 0);
        EXPECT_EQ(handler.Notifier().CheckObjectsFlags(), 0);
    }

    GrownTree grown;
    // Declared after grown, because it is built from the address of grown's tree.
    ZKTreeHandler handler{&grown.tree()};
};

INSTANTIATE_TEST_SUITE_P(CacheModes, TreeHandlerTest,
                         ::testing::Values(kZKFileMemory, kZKFileTemporary),
                         [](const ::testing::TestParamInfo<unsigned int>& info) {
                             return std::string(info.param == kZKFileMemory ? "Memory"
                                                                            : "TemporaryFiles");
                         });

TEST_P(TreeHandlerTest, ChecksRefuseInTheirOrderAndCansFollowThem) {
    // Grown the same way as the fixture's tree, so both have the same node IDs. A node can be told
    // to be foreign only by the tree it belongs to, not by its ID.
    GrownTree other;
    GrowSample(other);
    GrownTree readOnly(kTestDocumentType, 1);
    GrowSample(readOnly);
    ZKTreeHandler readOnlyHandler(&readOnly.tree());
    ZKTreeActionParam readOnlySel(&readOnly.tree());
    readOnlySel.WithTreeSel(ZKTreeSelWithNode(&readOnly.tree(), readOnly.node(3)));
    ZKTreeActionParam otherTree(&other.tree());
    otherTree.WithTreeSel(ZKTreeSelWithNode(&other.tree(), other.node(3)));
    // A one-node selection that claims this tree but names a node of the other.
    ZKTreeActionParam foreign = Param();
    foreign.WithTreeSel(ZKTreeSelWithNode(&tree(), other.node(3)));

    // One selection with the status expected from each check; 0 means allowed. The field named on
    // picks the handler, as the read-only tree has its own.
    struct Row {
        const char* what;
        const ZKTreeHandler* on;
        ZKTreeActionParam param;
        int del, cut, dup, revise, rename, copy;
    };
    // Copying only reads, so it alone is allowed on the read-only tree. The top node cannot be
    // deleted, cut or duplicated, not even among others, but it can be revised, renamed and
    // copied. Rename is the one check that wants a single node, and answers -689 to two.
    const Row rows[] = {
        {"read-only", &readOnlyHandler, readOnlySel, -691, -691, -691, -691, -691, 0},
        {"empty", &handler, Param(), -688, -688, -688, -688, -688, -688},
        {"another tree", &handler, otherTree, -690, -690, -690, -690, -690, -690},
        {"a foreign node", &handler, foreign, -690, -690, -690, -690, -690, -690},
        {"the top node", &handler, Param({1}), -689, -689, -689, 0, 0, 0},
        {"the top node among others", &handler, Param({3, 1}), -689, -689, -689, 0, -689, 0},
        {"two nodes", &handler, Param({3, 4}), 0, 0, 0, 0, -689, 0},
        {"one node", &handler, Param({6}), 0, 0, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.on->CheckDelete(row.param), row.del);
        EXPECT_EQ(row.on->CheckCutToPasteboard(row.param), row.cut);
        EXPECT_EQ(row.on->CheckDuplicate(row.param), row.dup);
        EXPECT_EQ(row.on->CheckReviseObjects(row.param), row.revise);
        EXPECT_EQ(row.on->CheckRename(row.param), row.rename);
        EXPECT_EQ(row.on->CheckCopyToPasteboard(row.param), row.copy);
        // Each Can must agree with its Check in every row, so a menu that asks the Can and an edit
        // that runs the Check never part ways.
        EXPECT_EQ(row.on->CanDelete(row.param), row.del == 0);
        EXPECT_EQ(row.on->CanCutToPasteboard(row.param), row.cut == 0);
        EXPECT_EQ(row.on->CanDuplicate(row.param), row.dup == 0);
        EXPECT_EQ(row.on->CanReviseObjects(row.param), row.revise == 0);
        EXPECT_EQ(row.on->CanRename(row.param), row.rename == 0);
        EXPECT_EQ(row.on->CanCopyToPasteboard(row.param), row.copy == 0);
    }

    // Read-only refuses the rest first too.
    ZKTreeActionParam add(&readOnly.tree());
    EXPECT_EQ(readOnlyHandler.CheckPasteFromPasteboard(add, nullptr, nullptr, nullptr), -691);
    EXPECT_EQ(readOnlyHandler.CheckMoveTo(readOnlySel, nullptr, nullptr), -691);
    EXPECT_EQ(readOnlyHandler.CheckCopyTo(readOnlySel, nullptr, nullptr), -691);
    EXPECT_EQ(readOnlyHandler.CheckAddNewObjects(add), -691);
    EXPECT_FALSE(readOnlyHandler.CanBeModified());
    EXPECT_EQ(readOnlyHandler.CheckCanBeModified(), -691);

    // Adding: no objects, no target, a target of another tree, a target that refuses.
    ZKObject* item = ZKNew<CTestItem>(nullptr);
    // Lacks both objects and target, and -682 comes back: the objects are asked for before the
    // target.
    ZKTreeActionParam none = Param();
    EXPECT_EQ(handler.CheckAddNewObjects(none), -682);
    ZKTreeActionParam noTarget = Param();
    noTarget.WithNewObject(item);
    EXPECT_EQ(handler.CheckAddNewObjects(noTarget), -685);
    // The form that also takes a class must refuse for the same reason as the plain one.
    EXPECT_EQ(handler.CheckAddNewObjects(noTarget, CTestItem::_Class()), -685);
    ZKTreeActionParam farTarget = Param();
    // Node 2 exists in both trees under the same ID, so -690 can only come from comparing the
    // trees.
    farTarget.WithNewObject(item).WithTargetNode(other.node(2), kZKLinkModeLastChild);
    EXPECT_EQ(handler.CheckAddNewObjects(farTarget), -690);
    ZKTreeActionParam intoItem = Param();
    // Items take no children, so a target inside the right tree can still be refused, with -681.
    intoItem.WithNewObject(item).WithTargetNode(N(3), kZKLinkModeLastChild);
    EXPECT_EQ(handler.CheckAddNewObjects(intoItem), -681);
    EXPECT_EQ(handler.CheckAddNewObjects(intoItem, CTestItem::_Class()), -681);
    EXPECT_FALSE(handler.CanAddNewObjects(intoItem));
    ZKTreeActionParam intoFolder = Param();
    intoFolder.WithNewObject(item).WithTargetNode(N(2), kZKLinkModeFirstChild);
    EXPECT_EQ(handler.CheckAddNewObjects(intoFolder), 0);
    EXPECT_TRUE(handler.CanAddNewObjects(intoFolder));
    // The checks take no ownership: the same object served several parameters and is still the
    // caller's. It must be freed only after the last check that uses one of them.
    ZKClass::DeleteObject(item);

    // The target helpers.
    EXPECT_EQ(handler.CheckHasSomeTreeSel(Param({3}), true), 0);
    EXPECT_EQ(handler.CheckHasSomeTreeSel(foreign, true), -690);
    // Three outcomes are told apart here: no target gives -685, a target of another class -684,
    // and the right class 0. A null class fits no target and also gives -684.
    EXPECT_EQ(handler.CheckHasTargetNode(Param(), CTestFolder::_Class(), true), -685);
    ZKTreeActionParam atFolder = Param();
    atFolder.WithTargetNode(N(2), kZKLinkModeLastChild);
    EXPECT_EQ(handler.CheckHasTargetNode(atFolder, CTestFolder::_Class(), true), 0);
    EXPECT_EQ(handler.CheckHasTargetNode(atFolder, CTestItem::_Class(), true), -684);
    EXPECT_EQ(handler.CheckHasTargetNode(atFolder, nullptr, true), -684);
}

TEST_P(TreeHandlerTest, MoveAndCopyToChecksHandOutTheirTarget) {
    // The fields up to mode are the input, the others what CheckMoveTo must return and hand out,
    // and last the status of CheckCopyTo. In both ID fields 0 stands for no node.
    struct Case {
        const char* what;
        IDs selection;
        ZKNodeID target;  // 0: none
        ZKLinkMode mode;
        int move;
        ZKNodeID movedTo;
        ZKLinkMode movedMode;
        int copy;
    };
    // A refusal does not always clear the target: the item that takes no children is still handed
    // out with -681, while no target and an empty selection give null. Folder 2 cannot move to a
    // place before its own child 3, which gives -686, but it can be copied there, since the copies
    // are new nodes.
    const Case cases[] = {
        {"into the other folder", {3}, 5, kZKLinkModeFirstChild, 0, 5, kZKLinkModeFirstChild, 0},
        // The base handler has no default folder.
        {"no target", {3}, 0, kZKLinkModeFirstChild, -685, 0, kZKLinkModeLastChild, -685},
        {"into an item", {3}, 6, kZKLinkModeLastChild, -681, 6, kZKLinkModeLastChild, -681},
        // The tree moves a selected target on to its next brother.
        {"before itself", {3}, 3, kZKLinkModeBefore, 0, 4, kZKLinkModeBefore, 0},
        {"inside itself", {2}, 3, kZKLinkModeBefore, -686, 3, kZKLinkModeBefore, 0},
        {"empty", {}, 5, kZKLinkModeLastChild, -688, 0, kZKLinkModeNone, -688},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZKTreeActionParam param = Param(c.selection);
        if (c.target != 0) param.WithTargetNode(N(c.target), c.mode);
        // Values no check would hand out, so that a null target or a mode in the table proves that
        // the check wrote it and did not just leave it.
        ZKNode* target = reinterpret_cast<ZKNode*>(1);
        ZKLinkMode mode = 99;
        EXPECT_EQ(handler.CheckMoveTo(param, &target, &mode), c.move);
        EXPECT_EQ(target, c.movedTo == 0 ? nullptr : N(c.movedTo));
        EXPECT_EQ(mode, c.movedMode);
        EXPECT_EQ(handler.CanMoveTo(param), c.move == 0);
        // The places for the target and mode may be null when only the status is wanted.
        EXPECT_EQ(handler.CheckCopyTo(param, nullptr, nullptr), c.copy);
        EXPECT_EQ(handler.CanCopyTo(param), c.copy == 0);
    }
    // A copy may take its selection from another tree, a move may not.
    GrownTree other;
    GrowSample(other);
    ZKTreeActionParam far(&tree());
    // Node 3 of the other tree is set as a far selection. CheckCopyTo accepts it because a copy
    // leaves its source where it is; the move would have to take the node out of the other tree.
    far.WithFarTreeSel(ZKTreeSelWithNode(&other.tree(), other.node(3)));
    far.WithTargetNode(N(5), kZKLinkModeLastChild);
    EXPECT_EQ(handler.CheckCopyTo(far, nullptr, nullptr), 0);
    EXPECT_EQ(handler.CheckMoveTo(far, nullptr, nullptr), -690);
}

TEST_P(TreeHandlerTest, PasteFallsBackThroughItsCandidatesWithTheLastChildMode) {
    ZKNode* target = nullptr;
    ZKLinkMode mode = kZKLinkModeNone;
    // With no cache given, the shared pasteboard is asked; SetUp emptied it, hence -680.
    EXPECT_EQ(handler.CheckPasteFromPasteboard(Param(), nullptr, &target, &mode), -680);
    EXPECT_FALSE(handler.CanPasteFromPasteboard(Param()));

    ZKTreeSelCache items;
    // Node 6 is an item, so the candidates below are judged by whether they take an item as a
    // child.
    ASSERT_EQ(tree().WriteTreeSelToCache(&items, Raw({6})), 0);
    // An item refuses children; the selection's common parent takes them, as last children
    // although the parameter asks for the first place.
    ZKTreeActionParam param = Param({3, 4});
    param.WithTargetNode(N(3), kZKLinkModeFirstChild);
    EXPECT_EQ(handler.CheckPasteFromPasteboard(param, &items, &target, &mode), 0);
    EXPECT_EQ(target, N(2));
    EXPECT_EQ(mode, kZKLinkModeLastChild);
    // The target first when it accepts.
    param.WithTargetNode(N(5), kZKLinkModeFirstChild);
    EXPECT_EQ(handler.CheckPasteFromPasteboard(param, &items, &target, &mode), 0);
    EXPECT_EQ(target, N(5));
    // Nothing accepts (the parent of the root is none, and the base has no default folder).
    ZKTreeActionParam rootOnly = Param({1});
    rootOnly.WithTargetNode(N(6), kZKLinkModeLastChild);
    // The variable still holds folder 5 from the check before, so the null expected below shows
    // that a refusal clears it.
    EXPECT_EQ(handler.CheckPasteFromPasteboard(rootOnly, &items, &target, &mode), -679);
    EXPECT_EQ(target, nullptr);
    // A foreign target is passed over.
    GrownTree other;
    GrowSample(other);
    ZKTreeActionParam foreign = Param({3});
    foreign.WithTargetNode(other.node(5), kZKLinkModeLastChild);
    // The other tree's folder would accept an item, but the check goes on to the parent of the
    // selected node 3, which is folder 2.
    EXPECT_EQ(handler.CheckPasteFromPasteboard(foreign, &items, &target, &mode), 0);
    EXPECT_EQ(target, N(2));

    // The Can asks the shared pasteboard.
    ZKTreeActionParam copy = Param({6});
    EXPECT_EQ(handler.DoCopyToPasteboard(copy, nullptr), 0);
    // The result kinds add up: a copy gives 0x1001 here and a delete 0x201, and the cut tested
    // further down gives both together, 0x1201.
    EXPECT_EQ(copy.ResultKinds(), 0x1001u);
    EXPECT_EQ(Recorded(), 0u) << "a copy records nothing";
    EXPECT_TRUE(handler.CanPasteFromPasteboard(Param({3})));
}

TEST_P(TreeHandlerTest, DosWorkOnTopNodesAndEachUndoesToTheBytesBefore) {
    const Bytes start = SavedBytes(tree());
    // Repeats and a node inside another selected one go with it once.
    ZKTreeActionParam del = Param({3, 2, 3});
    ASSERT_EQ(handler.DoDelete(del), 0);
    EXPECT_EQ(del.ResultKinds(), 0x201u);
    EXPECT_EQ(tree().GetNode(2), nullptr);
    EXPECT_EQ(Recorded(), 1u);
    ExpectSound();

    ZKTreeActionParam dup = Param({6, 6});
    ASSERT_EQ(handler.DoDuplicate(dup), 0);
    EXPECT_EQ(dup.ResultKinds(), 0x101u);
    // Node 6 is named twice but copied once. The sample used the IDs 1 to 6 and those freed by the
    // delete are not given out again, so the copy is node 7.
    EXPECT_EQ(IDsOf(dup.ResultTreeSel()), IDs({7}));

    ZKTreeActionParam revise = Param({6, 6, 5});
    ZKDictionary more;
    // Extra information handed to the revise; the parameter must carry it when the edit is done.
    more.SetValue("Note", ZKValueSetasZKString("kept"));
    ASSERT_EQ(handler.DoReviseObjects(revise, more, false), 0);
    EXPECT_EQ(revise.ResultKinds(), 0x801u);
    EXPECT_EQ(revise.MoreInfo(), more);

    // Paste with a name: one pasted node takes it.
    ZKTreeSelCache cache;
    // Written to a cache of the test's own, so the paste does not depend on what the shared
    // pasteboard holds.
    ASSERT_EQ(tree().WriteTreeSelToCache(&cache, Raw({6})), 0);
    // No target is set, so the paste falls back to the parent of the selected node 6; this is why
    // the pasted node is expected in folder 5.
    ZKTreeActionParam paste = Param({6});
    ASSERT_EQ(handler.DoPasteFromPasteboard(paste, &cache, "Pasted"), 0);
    ASSERT_EQ(paste.ResultTreeSel().Objects().size(), 1u);
    EXPECT_EQ(paste.ResultTreeSel().Objects().front()->Name(), "Pasted");
    EXPECT_EQ(paste.ResultTreeSel().Nodes().front()->Parent(), N(5));
    ExpectSound();

    // The state after all four recorded edits: delete, duplicate, revise and paste. The redos
    // below must arrive at exactly these bytes.
    const std::vector<Bytes> after = {SavedBytes(tree())};
    int commandID = 0;
    ZKString name;
    // Undo is offered under the command and name of the newest action, which Param had set on the
    // paste.
    ASSERT_TRUE(handler.CanUndo(&commandID, &name));
    EXPECT_EQ(commandID, kCommand);
    EXPECT_EQ(name, "Edit");
    for (int step = 0; step < 4; ++step) {
        ZKTreeActionParam undo(&tree());
        ASSERT_EQ(handler.DoUndo(undo), 0) << step;
        // The undo's parameter starts without a command; the handler fills in that of the action
        // it takes back.
        EXPECT_EQ(undo.CommandID(), kCommand);
        EXPECT_EQ(undo.ActionName(), "Edit");
        // An undo marks its result with the bit 0x2, whatever other kinds it reports.
        EXPECT_NE(undo.ResultKinds() & 0x2u, 0u);
        ExpectSound();
    }
    EXPECT_EQ(SavedBytes(tree()), start);
    ZKTreeActionParam undo(&tree());
    // All four steps are taken back by now, so a fifth undo is refused with -696 and changes no
    // bytes; the redos that follow rely on that.
    EXPECT_EQ(handler.DoUndo(undo), -696);
    for (int step = 0; step < 4; ++step) {
        ZKTreeActionParam redo(&tree());
        ASSERT_EQ(handler.DoRedo(redo), 0) << step;
    }
    EXPECT_EQ(SavedBytes(tree()), after.front());
    EXPECT_FALSE(handler.CanRedo(nullptr, nullptr));
}

TEST_P(TreeHandlerTest, AMoveThatMovesNothingRecordsNothing) {
    ZKTreeActionParam first = Param({6});
    // Puts one real step into the history. If the idle move were recorded too, the undo at the end
    // would take back the move, and node 7 would still be there.
    ASSERT_EQ(handler.DoDuplicate(first), 0);
    const Bytes before = SavedBytes(tree());
    CountingClient client(0);
    // Item 4 is already folder 2's last child.
    ZKTreeActionParam move = Param({4});
    move.WithTargetNode(N(2), kZKLinkModeLastChild).WithPostTreatmentClient(&client);
    ASSERT_EQ(handler.DoMoveTo(move), 0);
    // Success with no kinds is how the caller learns that nothing changed; the status alone does
    // not tell.
    EXPECT_EQ(move.ResultKinds(), 0u);
    EXPECT_EQ(client.calls, 1) << "the post-treatment runs also when nothing moved";
    EXPECT_EQ(Recorded(), 1u);
    ExpectSound();
    // Undo takes back the duplicate.
    ZKTreeActionParam undo(&tree());
    ASSERT_EQ(handler.DoUndo(undo), 0);
    EXPECT_EQ(tree().GetNode(7), nullptr);
    EXPECT_NE(SavedBytes(tree()), before);
}

TEST_P(TreeHandlerTest, ARefusingPostTreatmentTakesTheEditBack) {
    CountingClient refuses(-1);
    ZKTreeSelCache cache;
    ASSERT_EQ(tree().WriteTreeSelToCache(&cache, Raw({3})), 0);
    const Bytes before = SavedBytes(tree());
    // Paste, duplicate and copy draw new node IDs before the post-treatment runs. Taking the edit
    // back must return those as well, or the next edit would number its nodes differently.
    const ZKNodeID next = tree().NextNodeID();
    // The edits differ only in the call, so each is kept as a function and run on a fresh
    // parameter with the same selection and client.
    struct Edit {
        const char* what;
        std::function<int(ZKTreeActionParam&)> run;
    };
    const Edit edits[] = {
        {"paste",
         [&](ZKTreeActionParam& p) { return handler.DoPasteFromPasteboard(p, &cache, ""); }},
        {"duplicate", [&](ZKTreeActionParam& p) { return handler.DoDuplicate(p); }},
        {"copy to",
         [&](ZKTreeActionParam& p) {
             p.WithTargetNode(N(5), kZKLinkModeFirstChild);
             return handler.DoCopyTo(p);
         }},
        {"move",
         [&](ZKTreeActionParam& p) {
             p.WithTargetNode(N(5), kZKLinkModeFirstChild);
             return handler.DoMoveTo(p);
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        ZKTreeActionParam param = Param({3, 4});
        param.WithPostTreatmentClient(&refuses);
        // The client's own -1 must come through, which also shows that the edit got as far as the
        // post-treatment and was not refused by a check.
        EXPECT_EQ(edit.run(param), -1);
        EXPECT_EQ(SavedBytes(tree()), before);
        EXPECT_EQ(tree().NextNodeID(), next);
        EXPECT_EQ(Recorded(), 0u);
        EXPECT_EQ(param.ResultKinds(), 0u) << "no results on failure";
        ExpectSound();
    }
    // One call for each of the four edits: taking an edit back does not ask the client again.
    EXPECT_EQ(refuses.calls, 4);
}

TEST_P(TreeHandlerTest, AnAddTheHistoryCannotRecordGivesItsObjectsBack) {
    const Bytes before = SavedBytes(tree());
    ZKObject* item = ZKNew<CTestItem>(nullptr);
    ZKTreeActionParam add = Param();
    add.WithNewObject(item).WithTargetNode(N(5), kZKLinkModeLastChild);
    // Zero writes may pass before the failure, so the very next write of an item fails. Set after
    // the bytes before were saved, so that it strikes when the history records the add. Failing
    // only once lets the saving and the second add below succeed.
    CTestItem::sWritesBeforeFailure = 0;
    CTestItem::sFailOnce = true;
    EXPECT_EQ(handler.DoAddNewObjects(add), CTestItem::kRecordFailure);
    // By the time of the failure the object was already linked into the tree, so equal bytes mean
    // that the link was undone.
    EXPECT_EQ(SavedBytes(tree()), before);
    EXPECT_EQ(Recorded(), 0u);
    // Without a node the object belongs to the caller, who may free it or, as here, add it again
    // with the same parameter.
    EXPECT_EQ(item->Node(), nullptr) << "the object is the caller's again";
    ExpectSound();
    // And it can be added afterwards.
    EXPECT_EQ(handler.DoAddNewObjects(add), 0);
    EXPECT_EQ(item->Node()->Parent(), N(5));
}

TEST_P(TreeHandlerTest, ACutWhoseCopyFailsTakesNothing) {
    const Bytes before = SavedBytes(tree());
    CTestItem::sWritesBeforeFailure = 0;
    CTestItem::sFailOnce = true;
    ZKTreeActionParam cut = Param({3});
    // The cut writes its copy before it deletes. If that write fails, the edit stops with the
    // writer's status, and node 3 is neither lost from the tree nor half present in the
    // pasteboard.
    EXPECT_EQ(handler.DoCutToPasteboard(cut, nullptr), CTestItem::kRecordFailure);
    EXPECT_EQ(SavedBytes(tree()), before);
    EXPECT_EQ(Recorded(), 0u);
    EXPECT_TRUE(ZKTreePasteboard::sShared.IsEmpty());
    // A cut that succeeds fills the pasteboard and undoes into the same nodes.
    ZKTreeActionParam again = Param({3});
    ASSERT_EQ(handler.DoCutToPasteboard(again, nullptr), 0);
    // The kinds of a copy, 0x1001, and of a delete, 0x201, in one result.
    EXPECT_EQ(again.ResultKinds(), 0x1201u);
    EXPECT_FALSE(ZKTreePasteboard::sShared.IsEmpty());
    ZKTreeActionParam undo(&tree());
    // Only the tree goes back; the undo is compared by bytes, so the node must return with its ID
    // and its place.
    ASSERT_EQ(handler.DoUndo(undo), 0);
    EXPECT_EQ(SavedBytes(tree()), before);
}

TEST_P(TreeHandlerTest, EasyAddFreesOnlyTheObjectsNoNodeOwns) {
    ZKObject* fresh = ZKNew<CTestItem>(nullptr);
    ZKObject* owned = N(6)->Object();
    // The new object stands twice in the list and must be freed once; the other belongs to node 6
    // and must not be freed at all.
    ZTObjectArray<ZKObject> objects{fresh, owned, fresh};
    // The whole list is refused with -692 and emptied, since after the call the caller cannot know
    // which of its pointers are still good.
    EXPECT_EQ(handler.DoEasyAddNewObjects(&objects, N(2)->Object(), kZKLinkModeLastChild), -692);
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(N(6)->Object(), owned) << "the tree's object stays";
    ExpectSound();
    // The single form clears the caller's pointer when the add fails.
    ZKObject* refused = ZKNew<CTestItem>(nullptr);
    // Item 3 takes no children. The refused object is freed by the handler, so the pointer is set
    // to null and the caller must not free it again.
    EXPECT_EQ(handler.DoEasyAddNewObject(&refused, N(3)->Object(), kZKLinkModeLastChild), -681);
    EXPECT_EQ(refused, nullptr);
    // An empty selection cannot be deleted, moved or copied, and says so without failing.
    ZTObjectArray<ZKObject> none;
    // Starts as true, so that the false expected below must have been written by the call.
    bool moved = true;
    EXPECT_EQ(handler.DoEasyDeleteObjects(&none), 0);
    EXPECT_EQ(handler.DoEasyMoveObjects(&moved, &none, N(5)->Object(), kZKLinkModeLastChild), 0);
    EXPECT_FALSE(moved);
}

TEST_P(TreeHandlerTest, AnEasyGroupIsOneStepPublishedAtItsEnd) {
    const Bytes before = SavedBytes(tree());
    const WKCommandInfo command(kCommand + 1, "", "Shuffle", "", "", "", "");
    ZKObject* folder5 = N(5)->Object();
    // Read before the group opens, as the mark against which both the held-back stamp and the
    // final one are measured.
    const uint32_t links = folder5->Stamp(kZKObjectStampChildrenLinks);
    handler.DoEasyStart(command, nullptr);
    bool moved = false;
    ZKObject* left = N(3)->Object();
    EXPECT_EQ(handler.DoEasyMoveObject(&moved, &left, folder5, kZKLinkModeLastChild), 0);
    EXPECT_TRUE(moved);
    EXPECT_EQ(folder5->Stamp(kZKObjectStampChildrenLinks), links) << "held back by the group";
    ZKObject* six = N(6)->Object();
    EXPECT_EQ(handler.DoEasyDeleteObject(&six), 0);
    // The easy delete clears the caller's pointer, because the object is no longer the caller's to
    // use.
    EXPECT_EQ(six, nullptr);
    // A move to where the node is, inside the group: its marks wait for the group's end and
    // must not wipe those of the edits before it.
    ZKObject* right = N(4)->Object();
    // Item 3 has left folder 2 by now, so item 4 is its only child and already the last one.
    EXPECT_EQ(handler.DoEasyMoveObject(&moved, &right, N(2)->Object(), kZKLinkModeLastChild), 0);
    EXPECT_FALSE(moved);
    // Contains the delete's 0x201 together with 0x400, which is left for the move that took place.
    // The idle move adds nothing.
    EXPECT_EQ(handler.DoEasyEnd(), 0x601u);
    // Folder 5 gained item 3 and lost item 6, yet its stamp rises by one only: the group publishes
    // its changes once, at the end.
    EXPECT_EQ(folder5->Stamp(kZKObjectStampChildrenLinks), links + 1);
    // The group's command must not stay current, or later easy edits would be recorded under it.
    EXPECT_EQ(handler.CurrentCommand().ID(), 0);
    ExpectSound();
    int commandID = 0;
    ZKString name;
    ASSERT_TRUE(handler.CanUndo(&commandID, &name));
    EXPECT_EQ(commandID, kCommand + 1);
    EXPECT_EQ(name, "Shuffle");
    ZKTreeActionParam undo(&tree());
    // A single undo takes back the move and the delete together, and after it there is nothing
    // left to undo.
    ASSERT_EQ(handler.DoUndo(undo), 0);
    EXPECT_EQ(SavedBytes(tree()), before);
    EXPECT_FALSE(handler.CanUndo(nullptr, nullptr));
}

TEST_P(TreeHandlerTest, EasyCopiesHandTheNewObjectsOut) {
    ZTObjectArray<ZKObject> copies;
    ZTObjectArray<ZKObject> objects{N(3)->Object(), N(4)->Object()};
    // No group is open, so each easy call is a step of its own; this copy and the revise below
    // make the two actions counted at the end.
    ASSERT_EQ(handler.DoEasyCopyObjects(&copies, &objects, N(5)->Object(), kZKLinkModeFirstChild),
              0);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->Node()->Parent(), N(5));
    // As first children the copies keep the order of the selection: the copy of item 3 comes
    // before that of item 4, and both before item 6.
    EXPECT_EQ(N(5)->Sub()->Object(), copies[0]);
    // Revising records the new state under the easy command.
    ZKObject* copy = copies[1];
    // Changes the object directly, which records nothing by itself; DoEasyReviseObject then has to
    // put the new state into the history.
    copy->kallSetName("Renamed", false);
    EXPECT_EQ(handler.DoEasyReviseObject(&copy, ZKDictionary(), false), 0);
    // A revise keeps the object, so unlike after an easy delete the pointer stays as it was.
    EXPECT_EQ(copy, copies[1]);
    EXPECT_EQ(Recorded(), 2u);
    ExpectSound();
}

TEST_P(TreeHandlerTest, IdlingObjectsAreServedOnceTheHandlerStartsThem) {
    // Throws away the calls logged so far, so that the lists taken below hold only those of this
    // test.
    ObjectCalls::Take();
    // The object only asks for idling here. The center does not serve it until StartIdlingObjects
    // has run, which the first, empty round shows.
    ASSERT_EQ(N(2)->Object()->kallSetIdling(true), 0);
    ZKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_TRUE(ObjectCalls::Take().empty()) << "not before the handler starts them";
    handler.StartIdlingObjects();
    ZKIdlingCenter::sShared.DoGlobalIdling();
    // Exactly one call, for the object of node 2; the objects that did not ask for idling get
    // none.
    EXPECT_EQ(ObjectCalls::Take(), std::vector<ObjectCall>({{ObjectCall::kIdle, 2, 0}}));
}

}  // namespace

TEST_P(TreeHandlerTest, ATreeMadeReadOnlyOnceFilledRefusesEveryEditUntilOpenedAgain) {
    // Filled through the handler, as a built document is, with something to undo and to redo.
    ZKTreeActionParam first = Param({6});
    ASSERT_EQ(handler.DoDuplicate(first), 0);
    ZKTreeActionParam second = Param({3});
    ASSERT_EQ(handler.DoDuplicate(second), 0);
    ZKTreeActionParam back(&tree());
    // Leaves the history at index 1 of 2, so there is a step to undo and one to redo. Both would
    // work if the tree were open, so their refusal can only come from read-only.
    ASSERT_EQ(handler.DoUndo(back), 0);
    ZKTreeSelCache cache;
    ASSERT_EQ(tree().WriteTreeSelToCache(&cache, Raw({3})), 0);
    ZKTreeActionParam copy = Param({4});
    // Fills the shared pasteboard; an empty one would be a reason of its own to refuse the paste.
    ASSERT_EQ(handler.DoCopyToPasteboard(copy, nullptr), 0);

    tree().SetReadOnly(true);
    EXPECT_TRUE(tree().IsReadOnly());
    EXPECT_FALSE(handler.CanBeModified());
    // Saved after the switch to read-only, so the comparisons below measure the edits alone and
    // not the switch.
    const Bytes before = SavedBytes(tree());
    const ZKNodeID next = tree().NextNodeID();
    const size_t recorded = Recorded();
    // Used by the refused add and again once the tree is open, so it must come through the refusal
    // undamaged and without an owner.
    ZKObject* item = ZKNew<CTestItem>(nullptr);
    struct Edit {
        const char* what;
        std::function<int(ZKTreeActionParam&)> run;
    };
    // Each edit gets what it needs to succeed, so that no other refusal can hide the read-only
    // one. The last goes straight to the tree, past the handler: the tree has to refuse by itself
    // too.
    const Edit edits[] = {
        {"delete", [&](ZKTreeActionParam& p) { return handler.DoDelete(p); }},
        {"cut", [&](ZKTreeActionParam& p) { return handler.DoCutToPasteboard(p, nullptr); }},
        {"paste from a cache",
         [&](ZKTreeActionParam& p) { return handler.DoPasteFromPasteboard(p, &cache, "x"); }},
        {"paste from the pasteboard",
         [&](ZKTreeActionParam& p) { return handler.DoPasteFromPasteboard(p, nullptr, ""); }},
        {"duplicate", [&](ZKTreeActionParam& p) { return handler.DoDuplicate(p); }},
        {"copy to",
         [&](ZKTreeActionParam& p) {
             p.WithTargetNode(N(5), kZKLinkModeFirstChild);
             return handler.DoCopyTo(p);
         }},
        {"move",
         [&](ZKTreeActionParam& p) {
             p.WithTargetNode(N(5), kZKLinkModeFirstChild);
             return handler.DoMoveTo(p);
         }},
        {"add",
         [&](ZKTreeActionParam& p) {
             p.WithNewObject(item).WithTargetNode(N(5), kZKLinkModeLastChild);
             return handler.DoAddNewObjects(p);
         }},
        {"revise",
         [&](ZKTreeActionParam& p) {
             ZKDictionary more;
             more.SetValue("Note", ZKValueSetasZKString("refused"));
             return handler.DoReviseObjects(p, more, false);
         }},
        {"undo", [&](ZKTreeActionParam& p) { return handler.DoUndo(p); }},
        {"redo", [&](ZKTreeActionParam& p) { return handler.DoRedo(p); }},
        {"tree delete", [&](ZKTreeActionParam& p) { return tree().DoTreeSelDelete(p.TreeSel()); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        // A fresh parameter for each edit, with two valid nodes, so no target, object or result is
        // left over from the edit before.
        ZKTreeActionParam param = Param({3, 4});
        EXPECT_EQ(edit.run(param), kZKErrTreeReadOnly);
        EXPECT_EQ(SavedBytes(tree()), before);
        EXPECT_EQ(tree().NextNodeID(), next);
        // For undo and redo the number of actions would not change in any case; there the bytes
        // above are what shows that no step was taken.
        EXPECT_EQ(Recorded(), recorded);
        EXPECT_EQ(param.ResultKinds(), 0u);
        ExpectSound();
    }
    EXPECT_EQ(item->Node(), nullptr) << "the refused object is still the caller's";
    // The steps are still in the history, but they are not offered while the tree is read-only, so
    // the Cans agree with what DoUndo and DoRedo answer.
    EXPECT_FALSE(handler.CanUndo(nullptr, nullptr));
    EXPECT_FALSE(handler.CanRedo(nullptr, nullptr));
    // Copying out is no edit.
    ZKTreeActionParam copyOut = Param({6});
    // Only the pasteboard changes, so the copy is allowed although every edit above was refused.
    EXPECT_EQ(handler.DoCopyToPasteboard(copyOut, nullptr), 0);

    // Opened again, the same edits and the kept history work.
    tree().SetReadOnly(false);
    // The redo step was kept through all the refusals. It must be taken before the add below,
    // because a new recorded edit drops what could be redone.
    EXPECT_TRUE(handler.CanRedo(nullptr, nullptr));
    ZKTreeActionParam redo(&tree());
    EXPECT_EQ(handler.DoRedo(redo), 0);
    ZKTreeActionParam add = Param();
    add.WithNewObject(item).WithTargetNode(N(5), kZKLinkModeLastChild);
    EXPECT_EQ(handler.DoAddNewObjects(add), 0);
    // The tree owns the object from here on, so the test does not free it.
    EXPECT_EQ(item->Node()->Parent(), N(5));
    ZKTreeActionParam del = Param({3});
    EXPECT_EQ(handler.DoDelete(del), 0);
    ExpectSound();
}
