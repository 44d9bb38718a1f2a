// The executor's tree-edit sequence, the Edit menu's undo and redo states and the generic command
// state, on a Score document made with its default folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKPrefs.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKObject.h"
#include "tests/kernel/LogCapture.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

using Lines = std::vector<std::string>;

constexpr uint32_t kScore = 2;

// A Score whose listeners' notifications are counted.
class CountingScore : public WKDocument {
public:
    CountingScore() : WKDocument(kScore, 0) {}
    // Replaces the inherited notification without calling it, so nothing beyond the counting
    // happens here. The kinds kept are those of the latest notification.
    void NotifyGandlerListeners(const ZKTreeActionParam& param) override {
        ++notified;
        lastKinds = param.ResultKinds();
    }
    int notified = 0;
    uint32_t lastKinds = 0;
};

// A new Score with its default folders and two named "tstVect" symbols in its symbol layer, the
// command table built and the command log at level 1; no document is active.
class GandlerTreeEdit : public ::testing::Test {
protected:
    // The order matters in several places: the document exists before the first assertion, the
    // history is reopened after the symbols are added, and the counter and log are cleared last so
    // that the tests see their own effects alone.
    void SetUp() override {
        WKCommands::BuildCommandInfoList();
        gWKPrefs->SetInternalVerboseLevel(1);
        // Released by Delete() in TearDown(), not by a smart pointer. It is made ahead of the
        // assertions because TearDown() also runs when SetUp() fails, and it uses the pointer
        // without a check.
        score = new CountingScore();
        ASSERT_EQ(score->OnDocumentNew("T", 0, true), 0);
        ASSERT_EQ(score->History().Reopen(), 0);
        symbolLayer = FindSymbolLayer();
        ASSERT_NE(symbolLayer, nullptr);
        for (const char* name : {"Star", "Moon"}) {
            // The class has to be registered before this fixture runs; the assertion below ends
            // the set-up if no object was made.
            ZKObject* symbol = ZKNew<ZKObject>(ZKClassIDMake("tstVect"), nullptr);
            ASSERT_NE(symbol, nullptr);
            symbol->kallSetName(name, false);
            // Once added, the symbol has a node in the tree, and that node is what the tests
            // select. "Star" becomes symbols[0] and "Moon" symbols[1], both as last children of
            // the layer.
            ASSERT_EQ(score->TreeHandler().DoEasyAddNewObject(&symbol, symbolLayer->Object(),
                                                              kZKLinkModeLastChild),
                      0);
            symbols.push_back(symbol->Node());
        }
        // Starts the history afresh, so adding the two symbols doesn't count as steps. Without it
        // the first undo state wouldn't be empty and a delete wouldn't be the single recorded
        // action.
        ASSERT_EQ(score->History().Reopen(), 0);
        score->notified = 0;
        // With no active document, a parameter built on null really has no target; otherwise the
        // tests of the missing document would find a fallback.
        WKDocumentMgr::sShared.SetActiveDocument(nullptr);
        log.Take();
    }
    void TearDown() override {
        gWKPrefs->SetInternalVerboseLevel(savedLevel);
        score->Delete();
    }

    // Takes the first node whose object is of the symbol layer class or derived from it, and gives
    // null if there is none, which SetUp() asserts against. The cast is needed because the loop
    // sees the nodes as const.
    ZKNode* FindSymbolLayer() const {
        for (const ZKNode* node : score->Tree()->Nodes()) {
            if (node->Object()->IsKindOf(ZKObjectLayerSymbol::_Class())) {
                return const_cast<ZKNode*>(node);
            }
        }
        return nullptr;
    }
    // The delete command as the edit commands make it.
    int Delete(WKGandlerParam& param) {
        // The first lambda gets the handler as const and just answers whether the delete is
        // allowed, with 0 for yes; the second changes the tree. Both work on the action held by
        // the caller's parameter, so its selection decides what is deleted.
        return WKGandler::sShared.RunTreeEdit(
            param,
            {"Delete", true, &kWKCmd_EditDelete, nullptr,
             [](const WKTreeHandler& h, const ZKTreeActionParam& a) { return h.CheckDelete(a); },
             [](WKTreeHandler& h, ZKTreeActionParam& a) { return h.DoDelete(a); }});
    }
    ZKTreeSel Selection(std::vector<ZKNode*> nodes) const {
        return ZKTreeSelWithRawSelNodes(score->Tree(), ZKNodeArray(nodes.begin(), nodes.end()));
    }

    const unsigned int savedLevel = gWKPrefs->Values().Internal_VerboseLevel;
    CountingScore* score = nullptr;
    ZKNode* symbolLayer = nullptr;
    std::vector<ZKNode*> symbols;
    LogCapture log;
};

TEST_F(GandlerTreeEdit, WithoutADocumentTheCommandLineThenUndefinedDocument) {
    WKGandlerParam param(nullptr);
    // The command line is logged before the missing document is noticed, which is why three lines
    // follow: the command with an empty label, the error text and the result.
    EXPECT_EQ(Delete(param), -599);
    const Lines lines = log.Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "# :\"\" Delete.\n");
    // Searches for the phrase instead of comparing the whole line, so the prefix of the error line
    // isn't fixed here.
    EXPECT_NE(lines[1].find("Undefined current document"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "# Error -599.\n\n");
}

TEST_F(GandlerTreeEdit, AnEmptySelectionIsRefusedWithItsTextAndNothingRecorded) {
    // No selection is set on the parameter, so the action's selection is the empty one that the
    // check refuses.
    WKGandlerParam param(score);
    EXPECT_EQ(Delete(param), -688);
    const Lines lines = log.Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find("Tree-selection is empty"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "# Error -688.\n\n");
    // A refused command must leave no trace: no step that undo would offer, and no notification.
    EXPECT_TRUE(score->History().Actions().empty());
    EXPECT_EQ(score->notified, 0);
}

TEST_F(GandlerTreeEdit, ADeleteIsOneStepNamedAfterItsCommandAndTellsTheListenersOnce) {
    WKGandlerParam param(score);
    param.Action().WithTreeSel(Selection({symbols[0]}));
    EXPECT_EQ(Delete(param), 0);
    // Two lines make up a successful command. The label still names "Star", the object that the
    // delete takes out of the tree.
    EXPECT_EQ(log.Take(), Lines({"# Test Vector:\"Star\" Delete.\n", "# Ok\n\n"}));
    EXPECT_EQ(score->notified, 1);
    EXPECT_EQ(score->lastKinds, 0x201u);
    // Two symbols were added in the set-up and one was deleted, so one is left.
    EXPECT_EQ(symbolLayer->CountChildren(), 1u);
    int commandID = 0;
    ZKString name;
    // Fills in the identifier and name of the step that undo would take back; both come from the
    // command that made the edit, and the menu text is built on that name.
    ASSERT_TRUE(score->TreeHandler().CanUndo(&commandID, &name));
    EXPECT_EQ(commandID, kWKCmdID_EditDelete);
    EXPECT_EQ(name, "Delete");
    EXPECT_EQ(score->History().Actions().size(), 1u);
}

TEST_F(GandlerTreeEdit, UndoAndRedoStatesNameTheirStep) {
    WKGandlerParam param(score);
    ZKString text;
    // There is a document but no step yet. The text is then the prefix with its space and an empty
    // step name, "Undo ", unlike the bare "Undo" expected further down when there is no document
    // at all.
    EXPECT_FALSE(WKGandler::sShared.GetUndoRedoState(kWKCmdID_EditUndo, param, &text));
    EXPECT_EQ(text, "Undo ");
    param.Action().WithTreeSel(Selection({symbols[1]}));
    ASSERT_EQ(Delete(param), 0);
    EXPECT_TRUE(WKGandler::sShared.GetUndoRedoState(kWKCmdID_EditUndo, param, &text));
    EXPECT_EQ(text, "Undo Delete");
    EXPECT_FALSE(WKGandler::sShared.GetUndoRedoState(kWKCmdID_EditRedo, param, &text));
    EXPECT_EQ(text, "Redo ");
    // An identifier that is neither undo nor redo is refused and also clears the text, which still
    // held "Redo " from the call before.
    EXPECT_FALSE(WKGandler::sShared.GetUndoRedoState(kWKCmdID_EditCut, param, &text));
    EXPECT_EQ(text, "");
    // The text is optional: with null the state alone is answered.
    EXPECT_TRUE(WKGandler::sShared.GetUndoRedoState(kWKCmdID_EditUndo, param, nullptr));

    WKGandlerParam none(nullptr);
    EXPECT_FALSE(WKGandler::sShared.GetUndoRedoState(kWKCmdID_EditUndo, none, &text));
    EXPECT_EQ(text, "Undo");
    EXPECT_FALSE(WKGandler::sShared.GetUndoRedoState(kWKCmdID_EditRedo, none, &text));
    EXPECT_EQ(text, "Redo");
    // The active document stands in for a parameter without one.
    WKDocumentMgr::sShared.SetActiveDocument(score);
    EXPECT_TRUE(WKGandler::sShared.GetUndoRedoState(kWKCmdID_EditUndo, none, &text));
    EXPECT_EQ(text, "Undo Delete");
}

TEST_F(GandlerTreeEdit, GenericStatesFollowTheHandlersChecks) {
    WKGandlerParam empty(score);
    WKGandlerParam two(score);
    two.Action().WithTreeSel(Selection({symbols[0], symbols[1]}));
    struct Row {
        int id;
        bool withoutSelection;
        bool withTwoSymbols;
    };
    // Fixed answers for an empty selection and for the two symbols. Undo and redo are off in both
    // columns because the history is empty, ungrouping is off because the symbols aren't a group,
    // and the two new-layer commands need no selection.
    const Row rows[] = {
        {kWKCmdID_EditUndo, false, false},
        {kWKCmdID_EditRedo, false, false},
        {kWKCmdID_EditCut, false, true},
        {kWKCmdID_EditCopy, false, true},
        {kWKCmdID_EditDuplicate, false, true},
        {kWKCmdID_EditDelete, false, true},
        {kWKCmdID_EditGroup, false, true},
        {kWKCmdID_EditUngroup, false, false},
        {kWKCmdID_SymbolsAlignHorBottom, false, true},
        {kWKCmdID_SymbolsAlign, false, true},
        {kWKCmdID_SymbolsAlias, false, true},
        {kWKCmdID_SymbolsReify, false, false},
        {kWKCmdID_ScoreNewLayerSymbol, true, true},
        {kWKCmdID_ScoreNewLayerMarker, true, true},
        // Identifiers without a row.
        {kWKCmdID_EditSelectAll, false, false},
        {kWKCmdID_EditRename, false, false},
        {12345, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(WKGandler::sShared.CanGenericCommand(row.id, empty), row.withoutSelection);
        EXPECT_EQ(WKGandler::sShared.CanGenericCommand(row.id, two), row.withTwoSymbols);
    }
    // Each state is its handler's own answer.
    const WKTreeHandler& handler = score->TreeHandler();
    // The answers below are compared with the handler's instead of being written out, so the test
    // holds whatever the handler decides, for example about the pasteboard's content. A check
    // returning 0 counts as an enabled command.
    for (const WKGandlerParam* param : {&empty, &two}) {
        const ZKTreeActionParam& action = param->Action();
        EXPECT_EQ(WKGandler::sShared.CanGenericCommand(kWKCmdID_EditPaste, *param),
                  handler.CanPasteFromPasteboard(action));
        EXPECT_EQ(WKGandler::sShared.CanGenericCommand(kWKCmdID_SymbolsPasteReplace, *param),
                  handler.CheckPasteReplaceSymbols(action, kZKSymbolPropAll) == 0);
        EXPECT_EQ(WKGandler::sShared.CanGenericCommand(kWKCmdID_SymbolsRandom, *param),
                  handler.CheckRandomSymbols(action, kZKSymbolPropAll) == 0);
        EXPECT_EQ(WKGandler::sShared.CanGenericCommand(kWKCmdID_ScoreAmalgamateLayers, *param),
                  handler.CheckAmalgamateLayers(action) == 0);
        EXPECT_EQ(WKGandler::sShared.CanGenericCommand(kWKCmdID_EditBringToFront, *param),
                  handler.CheckBringToFront(action, nullptr, nullptr) == 0);
        EXPECT_EQ(WKGandler::sShared.CanGenericCommand(kWKCmdID_ScoreNewAlgorithm, *param),
                  handler.CanNewAlgorithm(action, kZKNullClassID));
        EXPECT_EQ(WKGandler::sShared.CanGenericCommand(kWKCmdID_EditSendToBack, *param),
                  handler.CheckSendToBack(action, nullptr, nullptr) == 0);
        EXPECT_EQ(WKGandler::sShared.CanGenericCommand(kWKCmdID_LibraryNewFolderShape, *param),
                  handler.CheckNewFolderShape(action, nullptr, nullptr) == 0);
        EXPECT_EQ(WKGandler::sShared.CanGenericCommand(kWKCmdID_ScoreNewLayerGroup, *param),
                  handler.CanNewLayerGroup(action));
        EXPECT_EQ(WKGandler::sShared.CanGenericCommand(kWKCmdID_ScoreNewLayerBack, *param),
                  handler.CanNewLayerBack(action));
        // The setup commands answer like the commands they set up.
        EXPECT_EQ(WKGandler::sShared.CanGenericCommand(kWKCmdID_SymbolsPasteReplaceSetup, *param),
                  WKGandler::sShared.CanGenericCommand(kWKCmdID_SymbolsPasteReplace, *param));
        EXPECT_EQ(WKGandler::sShared.CanGenericCommand(kWKCmdID_SymbolsRandomSetup, *param),
                  WKGandler::sShared.CanGenericCommand(kWKCmdID_SymbolsRandom, *param));
        // Relies on the align identifiers being consecutive from the first to the last named here;
        // a different command numbered in between would be compared with the align check and could
        // fail.
        for (int id = kWKCmdID_SymbolsAlignHorCenter; id <= kWKCmdID_SymbolsAlignVerRight; ++id) {
            EXPECT_EQ(WKGandler::sShared.CanGenericCommand(id, *param),
                      handler.CheckAlignSymbols(action) == 0)
                << id;
        }
    }
    // Undo is offered once there is a step, and nothing without a document.
    ASSERT_EQ(Delete(two), 0);
    // The same parameter gave false in the table above. Its selection is still empty, so the
    // change comes from the document's history alone.
    EXPECT_TRUE(WKGandler::sShared.CanGenericCommand(kWKCmdID_EditUndo, empty));
    WKGandlerParam none(nullptr);
    EXPECT_FALSE(WKGandler::sShared.CanGenericCommand(kWKCmdID_EditUndo, none));
}

}  // namespace
