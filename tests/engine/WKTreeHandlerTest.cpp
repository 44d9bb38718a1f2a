// The document's tree handler: the master layer and the default target, and the edits that an
// algorithm object makes through its action handler.
#include <gtest/gtest.h>

#include <vector>

#include "engine/documents/WKHandlerTreeActions.h"
#include "engine/documents/WKTreeHandler.h"
#include "objects/host/ZKHandlerMirror.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/plugin/ZKHandler.h"
#include "objects/plugin/ZKObject.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "tests/engine/TreeHandlerSteps.h"
#include "tests/tree/GrownTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreeSelCache.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A Score tree with its document handler and an open history.
struct Score {
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor. A failure here is reported and the test still runs on.
    Score() { EXPECT_EQ(handler.ReopenHistory(), 0); }
    ZKTree& tree() { return grown.tree(); }

    // Declared before the handler, which is built from this tree's address. Members are destroyed
    // in reverse order, so the tree also outlives the handler.
    GrownTree grown{kScoreDocumentType};
    WKTreeHandler handler{&grown.tree()};
};

TEST(DocumentTreeHandler, FindsTheMasterLayerWhereverItIsAndForgetsAGoneOne) {
    Score score;
    ZKNode* root = score.grown.root();
    EXPECT_EQ(score.handler.GetObjectMasterLayer(), nullptr);
    EXPECT_EQ(score.handler.GetNodeMasterLayer(), nullptr);
    EXPECT_EQ(score.handler.GetDefaultFolderTargetNode(nullptr, true), root);
    EXPECT_EQ(score.handler.RebuildDefaultFoldersIfNeeded(1), 0) << "only Scores keep one";
    // The call above returns 0, just like the one that does create the layer. The missing undo
    // step is what shows that it changed nothing.
    EXPECT_FALSE(score.handler.CanUndo(nullptr, nullptr));

    ASSERT_EQ(score.handler.RebuildDefaultFoldersIfNeeded(2), 0);
    ZKObjectMasterLayer* master = score.handler.GetObjectMasterLayer();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->Node(), root->Sub());
    EXPECT_EQ(score.handler.GetNodeMasterLayer(), root->Sub());
    EXPECT_EQ(score.handler.GetDefaultFolderTargetNode(nullptr, false), root->Sub());
    EXPECT_EQ(score.handler.RebuildDefaultFoldersIfNeeded(2), 0);
    EXPECT_EQ(score.handler.History().Actions().size(), 1u) << "a second call adds nothing";

    // Undoing the creation frees the layer: nothing may hand it out any more.
    ZKTreeActionParam undo(&score.tree());
    ASSERT_EQ(score.handler.DoUndo(undo), 0);
    EXPECT_EQ(score.handler.GetObjectMasterLayer(), nullptr);
    EXPECT_EQ(score.handler.GetDefaultFolderTargetNode(nullptr, false), root);
    // Run while the tree has no master layer, between undo and redo, so the links are rebuilt from
    // a tree without it before the layer comes back.
    score.handler.SynchronizeFLFastLinks();
    ZKTreeActionParam redo(&score.tree());
    ASSERT_EQ(score.handler.DoRedo(redo), 0);
    // The layer is asked for again instead of being compared with master, since the undo freed
    // that object and the old pointer dangles.
    ASSERT_NE(score.handler.GetObjectMasterLayer(), nullptr);
    EXPECT_EQ(score.handler.GetDefaultFolderTargetNode(nullptr, false), root->Sub());

    // Layers pasted without target go below it.
    ZKNode* layer = score.grown.Add(root->Sub(), ZKNew<ZKObjectLayerSymbol>(nullptr));
    ZKTreeSelCache cache;
    ASSERT_EQ(score.tree().WriteTreeSelToCache(&cache, ZKTreeSelWithNode(&score.tree(), layer)), 0);
    // Starts as null, so the node found in it afterwards can only come from the check itself.
    ZKNode* target = nullptr;
    ZKTreeActionParam paste(&score.tree());
    EXPECT_EQ(score.handler.CheckPasteFromPasteboard(paste, &cache, &target, nullptr), 0);
    EXPECT_EQ(target, root->Sub());

    // A tree without nodes has no root to hold a master layer or to fall back on: the rebuild
    // fails with -1 and the default target is null, where the Score above gave its root.
    ZKTree empty(0);
    WKTreeHandler emptyHandler(&empty);
    EXPECT_EQ(emptyHandler.RebuildDefaultFoldersIfNeeded(2), -1);
    EXPECT_EQ(emptyHandler.GetDefaultFolderTargetNode(nullptr, false), nullptr);
}

// Deletes one of two layers and then asks for a move that changes nothing, all in one group. The
// idle move must neither hide the deletion from the published links nor count as a change of its
// own.
TEST(DocumentTreeHandler, AGroupOfALayerDeletionAndAnIdleMovePublishesTheLinks) {
    Score score;
    ASSERT_EQ(score.handler.RebuildDefaultFoldersIfNeeded(2), 0);
    ZKObjectMasterLayer* master = score.handler.GetObjectMasterLayer();
    ZKNode* masterNode = master->Node();
    ZKObject* first = score.grown.Add(masterNode, ZKNew<ZKObjectLayerSymbol>(nullptr))->Object();
    ZKObject* last = score.grown.Add(masterNode, ZKNew<ZKObjectLayerSymbol>(nullptr))->Object();
    score.handler.SynchronizeFLFastLinks();
    // Reopened once the layers are in place, so that the set-up is not part of the history in
    // which the group is recorded.
    ASSERT_EQ(score.handler.ReopenHistory(), 0);
    // Reading the arrays here also fixes the starting point: they hold two layers before the
    // group, so the single one found later shows that they were refreshed.
    ASSERT_EQ(master->GetLayers().size(), 2u);
    const uint32_t links = master->Stamp(kZKObjectStampChildrenLinks);

    score.handler.DoEasyStart(WKCommandInfo(8201, "", "Tidy", "", "", "", ""), nullptr);
    EXPECT_EQ(score.handler.DoEasyDeleteObject(&first), 0);
    // Starts as true, so the false expected below must have been written by the call. The object
    // is already the last child of the master layer, which leaves nothing to move.
    bool moved = true;
    EXPECT_EQ(score.handler.DoEasyMoveObject(&moved, &last, master, kZKLinkModeLastChild), 0);
    EXPECT_FALSE(moved);
    EXPECT_EQ(score.handler.DoEasyEnd(), 0x201u);
    // Exactly one more than before the group: the stamp goes up once for the whole group, not once
    // for each call made inside it.
    EXPECT_EQ(master->Stamp(kZKObjectStampChildrenLinks), links + 1);
    // The layer arrays follow the published stamp: the deleted layer is gone from them.
    ASSERT_EQ(master->GetLayers().size(), 1u);
    EXPECT_EQ(master->GetLayers().front(), last);
    EXPECT_EQ(score.handler.Notifier().CheckObjectsFlags(), 0);
}

// Installs the tree actions of action handlers for one test.
class AlgorithmTest : public ::testing::Test {
protected:
    void SetUp() override { WKInstallHandlerTreeActions(); }
    // The actions are set on the class and not on one handler, so they would outlast this test.
    // Null puts back the state without actions for the tests that follow.
    void TearDown() override { ZKHandlerMirror::SetTreeActions(nullptr); }
};

// Goes by hand through opening a group, running the algorithm through a ZKHandler and closing the
// group under the name the algorithm chose. The next test gets the same edits from a single
// DoNewAlgorithm call.
TEST_F(AlgorithmTest, APlugInAlgorithmEditsTheScoreAsOneNamedUndoStep) {
    Score score;
    ZKNode* symbols = GrowSymbolLayer(score.grown);
    score.handler.SynchronizeFLFastLinks();
    ASSERT_EQ(score.handler.ReopenHistory(), 0);
    ASSERT_NE(score.handler.GetObjectMasterLayer(), nullptr);
    // Taken after the symbol layer is grown and the history reopened, so it is the exact state
    // that one undo has to bring back.
    const Bytes before = SavedBytes(score.tree());

    ASSERT_EQ(score.handler.DoEasyActionGroupBegin(), 0);
    ZKObject* algorithm = ZKNew<ZKObject>(ZKClassIDMake("tstAlgo"), nullptr);
    ASSERT_NE(algorithm, nullptr);
    // Lives outside the block because the handler is gone by the time the group is closed, and the
    // name it collected is needed there.
    ZKString name;
    {
        ZKHandler handler(&score.handler);
        ASSERT_TRUE(handler.IsActive());
        EXPECT_EQ(handler.GetMasterLayer(), score.handler.GetObjectMasterLayer());
        EXPECT_EQ(algorithm->kallExecute(handler, "-symbol:tstVect"), 0);
        name = handler.ActionName();
    }
    // Both added, the third refused by the master layer (and left to the algorithm, which
    // deletes it), the first revised and found below the master layer, the second deleted.
    EXPECT_EQ(algorithm->Name(), "0 0 -681 0 0 1");
    // The algorithm was created here and never added to the tree, so the test has to delete it.
    // Its name holds the results and must be read first.
    ZKClass::DeleteObject(algorithm);
    uint32_t kinds = 0;
    // The name passed here becomes the name of the undo step, which CanUndo hands back below.
    ASSERT_EQ(score.handler.History().ActionGroupEnd(0, name, &kinds), 0);
    EXPECT_EQ(kinds, 0xB01u);
    // Two symbols were added and the second deleted, so one remains. It is the first, which bears
    // the name given by the revision.
    ASSERT_EQ(symbols->CountChildren(), 1u);
    EXPECT_EQ(symbols->Sub()->Object()->Name(), "Revised");
    EXPECT_EQ(score.tree().CheckTreeCoherency(), 0);

    int commandID = -1;
    ZKString undoName;
    ASSERT_TRUE(score.handler.CanUndo(&commandID, &undoName));
    EXPECT_EQ(undoName, "Draw Test Figure");
    ZKTreeActionParam undo(&score.tree());
    ASSERT_EQ(score.handler.DoUndo(undo), 0);
    // Comparing the saved bytes covers the whole tree, so it also catches a leftover change that a
    // count of children would miss.
    EXPECT_EQ(SavedBytes(score.tree()), before);
    EXPECT_FALSE(score.handler.CanUndo(nullptr, nullptr)) << "one step";
}

TEST_F(AlgorithmTest, ANewAlgorithmIsOneUndoStepUnderItsOwnName) {
    Score score;
    ZKNode* symbols = GrowSymbolLayer(score.grown);
    ASSERT_EQ(score.handler.ReopenHistory(), 0);
    const Bytes before = SavedBytes(score.tree());
    ZKTreeActionParam param(&score.tree());
    // Sets the command number and a provisional name. The step keeps the number 8400, but the name
    // chosen by the algorithm replaces this one, as the last line of the test expects.
    param.SetActionName(8400, "Run Algorithm");
    ASSERT_EQ(score.handler.DoNewAlgorithm(param, ZKClassIDMake("tstAlgo")), 0);
    EXPECT_EQ(param.ResultKinds(), 0xF01u);
    ASSERT_EQ(symbols->CountChildren(), 1u);
    EXPECT_EQ(symbols->Sub()->Object()->Name(), "Revised");
    ExpectOneUndoStep(score.handler, before, SavedBytes(score.tree()), 8400, "Draw Test Figure");
}

TEST_F(AlgorithmTest, AFailingAlgorithmIsTakenBackWhole) {
    Score score;
    ZKNode* symbols = GrowSymbolLayer(score.grown);
    // This name is what makes the run fail: the same call on a layer without it succeeds in the
    // test above. It is set before the bytes are saved, so it belongs to the state to be restored.
    symbols->Object()->kallSetName("Fail Here", false);
    ASSERT_EQ(score.handler.ReopenHistory(), 0);
    const Bytes before = SavedBytes(score.tree());
    ZKTreeActionParam param(&score.tree());
    param.SetActionName(8400, "Run Algorithm");
    // The algorithm made its edits before it failed.
    EXPECT_EQ(score.handler.DoNewAlgorithm(param, ZKClassIDMake("tstAlgo")), -3);
    EXPECT_EQ(SavedBytes(score.tree()), before);
    EXPECT_FALSE(score.handler.CanUndo(nullptr, nullptr));
    // The edits taken back must not be offered as a redo either, or a user could bring back half
    // of a failed run.
    EXPECT_FALSE(score.handler.CanRedo(nullptr, nullptr));
    // A group left open would swallow the next edit, which would then be neither a step of its own
    // nor published on return.
    EXPECT_FALSE(score.handler.History().IsInGroup());
    // The next edit is a step of its own, published as it returns.
    const uint32_t links = symbols->Object()->Stamp(kZKObjectStampChildrenLinks);
    ZKObject* added = ZKNew<ZKObject>(ZKClassIDMake("tstVect"), nullptr);
    ASSERT_EQ(score.handler.DoEasyAddNewObject(&added, symbols->Object(), kZKLinkModeLastChild), 0);
    EXPECT_EQ(symbols->Object()->Stamp(kZKObjectStampChildrenLinks), links + 1);

    // A class of another kind is refused before anything runs.
    EXPECT_EQ(score.handler.DoNewAlgorithm(param, ZKClassIDMake("tstVect")), kZKErrObjWrongKind);
}

TEST_F(AlgorithmTest, AnInactiveHandlerRefusesTheAlgorithm) {
    ZKObject* algorithm = ZKNew<ZKObject>(ZKClassIDMake("tstAlgo"), nullptr);
    ASSERT_NE(algorithm, nullptr);
    // Built over no document handler, so it stays inactive. The algorithm must report -1 instead
    // of trying to edit.
    ZKHandler handler(nullptr);
    EXPECT_EQ(algorithm->kallExecute(handler, "-symbol:tstVect"), -1);
    ZKClass::DeleteObject(algorithm);
}

}  // namespace
