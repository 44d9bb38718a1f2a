// The executor's edit commands on a Score: each one undo step back to the tree's dictionary form
// before and forward to the one after, the pasteboard's rules, undo and redo without a step or a
// document, and rename.
#include <gtest/gtest.h>

#include <functional>

#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKTreeHandler.h"
#include "objects/plugin/ZKObject.h"
#include "tests/engine/CommandScore.h"
#include "tests/engine/TreeHandlerTestClasses.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreePasteboard.h"
#include "tree/selections/ZKTreeSelCache.h"

namespace {

// Like the executor, the shared pasteboard is static and not part of the Score, so the tests below
// that look at it depend on its state when they start.
WKGandler& Gandler() {
    return WKGandler::sShared;
}

// EditRow's preparation takes the fixture, and the fixture derives from a template over EditRow,
// so one of the two has to be declared ahead.
class EditCommandRows;

// One edit command: what the test prepares (the selection and options of the parameter, anything
// the tree needs first, outside the history), the command, its line and its undo name.
struct EditRow {
    const char* label;
    std::function<void(EditCommandRows& fixture, WKGandlerParam& param)> prepare;
    std::function<int(WKGandlerParam& param)> run;
    const char* line;
    // Kept apart from the log line because the texts can differ: grouping logs "Group" but is
    // undone as "Group Symbols".
    const char* undoName;
};

void PrintTo(const EditRow& row, std::ostream* os) {
    *os << row.label;
}

// The rows' preparations are free functions and lambdas, not members of the fixture, so they reach
// its state through these accessors.
class EditCommandRows : public CommandScore, public ::testing::WithParamInterface<EditRow> {
public:
    // The fixture's members for the rows' preparations.
    std::vector<ZKNode*>& Symbols() { return symbols; }
    ZKNode* SymbolLayer() const { return symbolLayer; }
    CountingScore& Score() { return *score; }
    ZKTreeSel Select(const std::vector<ZKNode*>& nodes) const { return Selection(nodes); }
};

// Star is the first of the fixture's two symbols and Moon the second, as the expected log lines
// show.
void SelectStar(EditCommandRows& rows, WKGandlerParam& p) {
    p.Action().WithTreeSel(rows.Select({rows.Symbols()[0]}));
}
void SelectBoth(EditCommandRows& rows, WKGandlerParam& p) {
    p.Action().WithTreeSel(rows.Select({rows.Symbols()[0], rows.Symbols()[1]}));
}

TEST_P(EditCommandRows, IsOneStepThatUndoAndRedoTakeBackAndAgain) {
    const EditRow& row = GetParam();
    WKGandlerParam param(score);
    // Preparation comes before the log is taken, the counter cleared and the tree form saved. In
    // another order the Copy line of the Paste row, or the notices of the Ungroup row's grouping,
    // could be counted as the tested command's.
    row.prepare(*this, param);
    log.Take();
    score->notified = 0;
    const std::string before = TreeForm();
    ASSERT_EQ(row.run(param), 0);
    EXPECT_EQ(log.Take(), LogLines({row.line, "# Ok\n\n"}));
    EXPECT_EQ(score->notified, 1);
    // TreeForm() is evaluated again here, after the command, and gives the form that redo must
    // reach; `before` is the one for undo.
    ExpectOneStepThroughExecutor(before, TreeForm(), row.undoName);
}

// The lambdas are stored when the table is built and run when a test calls them, so they can rely
// on a Score that does not exist yet at that point.
const EditRow kEditRows[] = {
    {"Cut", SelectStar, [](WKGandlerParam& p) { return Gandler().DoCmd_EditCut(p); },
     "# Test Vector:\"Star\" Cut.\n", "Cut"},
    {"Paste",
     [](EditCommandRows& rows, WKGandlerParam& p) {
         // The copy has its own parameter, which leaves the tested one with a paste target and no
         // selection.
         WKGandlerParam copy(&rows.Score());
         SelectStar(rows, copy);
         // A null cache sends the copy to the shared pasteboard, from which the paste below, also
         // given null, takes Star.
         ASSERT_EQ(Gandler().DoCmd_EditCopy(copy, nullptr), 0);
         p.Action().WithTargetNode(rows.SymbolLayer(), kZKLinkModeLastChild);
     },
     [](WKGandlerParam& p) { return Gandler().DoCmd_EditPaste(p, nullptr); }, "# Paste.\n",
     "Paste"},
    {"Duplicate", SelectStar, [](WKGandlerParam& p) { return Gandler().DoCmd_EditDuplicate(p); },
     "# Test Vector:\"Star\" Duplicate.\n", "Duplicate"},
    {"Delete", SelectStar, [](WKGandlerParam& p) { return Gandler().DoCmd_EditDelete(p); },
     "# Test Vector:\"Star\" Delete.\n", "Delete"},
    {"Group", SelectBoth, [](WKGandlerParam& p) { return Gandler().DoCmd_EditGroup(p); },
     "# Test Vector:\"<list>\" Group.\n", "Group Symbols"},
    {"Ungroup",
     [](EditCommandRows& rows, WKGandlerParam& p) {
         // A group must exist before it can be ungrouped. It is made by the real command, whose
         // result selection then names the new group.
         WKGandlerParam group(&rows.Score());
         SelectBoth(rows, group);
         ASSERT_EQ(Gandler().DoCmd_EditGroup(group), 0);
         // Without reopening, the grouping would remain in the history as a second step below the
         // ungrouping.
         ASSERT_EQ(rows.Score().History().Reopen(), 0);
         p.Action().WithTreeSel(group.Action().ResultTreeSel());
     },
     [](WKGandlerParam& p) { return Gandler().DoCmd_EditUngroup(p); },
     "# Symbols Group:\"Symbols Group\" Ungroup.\n", "Ungroup Symbols"},
    {"BringToFront", SelectStar,
     [](WKGandlerParam& p) { return Gandler().DoCmd_EditBringToFront(p); },
     "# Test Vector:\"Star\" BringToFront.\n", "Bring to Front"},
    {"SendToBack",
     [](EditCommandRows& rows, WKGandlerParam& p) {
         // Moon stands last of the two, so sending it back changes the order, just as bringing
         // Star, the first, to the front does.
         p.Action().WithTreeSel(rows.Select({rows.Symbols()[1]}));
     },
     [](WKGandlerParam& p) { return Gandler().DoCmd_EditSendToBack(p); },
     "# Test Vector:\"Moon\" SendToBack.\n", "Send to Back"},
    {"Revise",
     [](EditCommandRows& rows, WKGandlerParam& p) {
         SelectStar(rows, p);
         // The name given here appears twice in the expectations: in the log line's brackets and
         // as the undo name.
         p.Action().SetActionName(8289, "Modify Symbol");
     },
     [](WKGandlerParam& p) {
         // As a view's editor changes the object before it asks for the record.
         p.Action().TreeSel().Objects()[0]->kallSetName("Sun", false);
         // The log line already says "Sun", since the object was renamed before the command ran.
         // `before` was taken with "Star", so undo has to bring back a state older than the call.
         return Gandler().DoCmd_EditRevise(p);
     },
     "# Test Vector:\"Sun\" Modify (Modify Symbol).\n", "Modify Symbol"},
    {"Rename",
     [](EditCommandRows& rows, WKGandlerParam& p) {
         SelectStar(rows, p);
         // The line logs the old name as the object and the new one as the argument, so it
         // describes the object as it was before the change.
         p.WithOptionAsZKString("Name", "Sun");
     },
     [](WKGandlerParam& p) { return Gandler().DoCmd_EditRename(p, false); },
     "# Test Vector:\"Star\" Rename:\"Sun\".\n", "Rename..."},
};

INSTANTIATE_TEST_SUITE_P(EditCommands, EditCommandRows, ::testing::ValuesIn(kEditRows),
                         [](const ::testing::TestParamInfo<EditRow>& info) {
                             // The label ends up in the test's name, which lets a single row be
                             // run by a filter.
                             return std::string(info.param.label);
                         });

// Tests that take no row use this class, because a fixture with a parameter interface is meant for
// TEST_P.
class EditCommands : public CommandScore {};

TEST_F(EditCommands, UndoWithoutAStepIsSilentAndWithoutADocumentFails) {
    WKGandlerParam param(score);
    // An empty history is no error: both calls return 0 and write not even a command line.
    EXPECT_EQ(Gandler().DoCmd_EditUndo(param), 0);
    EXPECT_EQ(Gandler().DoCmd_EditRedo(param), 0);
    EXPECT_TRUE(log.Take().empty());

    // A null document is told apart from an empty history: the command line, an error line and the
    // status line are all written.
    WKGandlerParam none(nullptr);
    EXPECT_EQ(Gandler().DoCmd_EditUndo(none), -599);
    LogLines lines = log.Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "# Undo.\n");
    EXPECT_NE(lines[1].find("Undefined current document"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "# Error -599.\n\n");
    EXPECT_EQ(Gandler().DoCmd_EditRedo(none), -599);
    lines = log.Take();
    // The size is asserted before indexing, since an empty log would make lines[0] undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "# Redo.\n");
}

TEST_F(EditCommands, UndoNamesTheStepInItsLineAndTellsTheListenersWhichStepItWas) {
    // The deletion gives the history one named step to take back; its own log and notice are then
    // discarded.
    WKGandlerParam del(score);
    del.Action().WithTreeSel(Selection({symbols[0]}));
    ASSERT_EQ(Gandler().DoCmd_EditDelete(del), 0);
    log.Take();
    score->notified = 0;
    WKGandlerParam undo(score);
    ASSERT_EQ(Gandler().DoCmd_EditUndo(undo), 0);
    EXPECT_EQ(log.Take(), LogLines({"# Undo (Delete).\n", "# Ok\n\n"}));
    // The undo's action carries the identifier of the step it took back, here the deletion, and
    // not that of undo.
    EXPECT_EQ(undo.Action().CommandID(), kWKCmdID_EditDelete);
    EXPECT_EQ(score->notified, 1);
    // The mask limits the comparison to the low byte; the higher bits of the kinds are left
    // unchecked.
    EXPECT_EQ(score->lastKinds & 0xFFu, 0x2u);
}

TEST_F(EditCommands, PasteIsCheckedAgainstTheSharedPasteboardButReadsTheGivenCache) {
    ZKTreeSelCache cache;
    WKGandlerParam copy(score);
    copy.Action().WithTreeSel(Selection({symbols[1]}));
    // The copy goes into the given cache. That it holds something is asserted first, so the
    // refusal below cannot come from an empty cache.
    ASSERT_EQ(Gandler().DoCmd_EditCopy(copy, &cache), 0);
    ASSERT_FALSE(cache.IsEmpty());
    EXPECT_TRUE(ZKTreePasteboard::sShared.IsEmpty()) << "a given cache leaves the pasteboard";
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr)) << "a copy records nothing";

    WKGandlerParam paste(score);
    paste.Action().WithTargetNode(symbolLayer, kZKLinkModeLastChild);
    log.Take();
    // The cache holds Moon, yet the paste is refused, because the emptiness check looks at the
    // shared pasteboard.
    EXPECT_EQ(Gandler().DoCmd_EditPaste(paste, &cache), -680);
    const LogLines lines = log.Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find("Empty pasteboard"), std::string::npos) << lines[1];

    // With Star on the shared pasteboard, the paste still takes Moon from the cache.
    WKGandlerParam copyStar(score);
    copyStar.Action().WithTreeSel(Selection({symbols[0]}));
    ASSERT_EQ(Gandler().DoCmd_EditCopy(copyStar, nullptr), 0);
    ASSERT_FALSE(ZKTreePasteboard::sShared.IsEmpty());
    // The same parameter serves again after the refusal. The pasteboard is now filled, which
    // passes the check, while the content still comes from the cache: Moon, not Star.
    ASSERT_EQ(Gandler().DoCmd_EditPaste(paste, &cache), 0);
    ASSERT_EQ(paste.Action().ResultTreeSel().Objects().size(), 1u);
    EXPECT_EQ(paste.Action().ResultTreeSel().Objects()[0]->kallGetName(), "Moon");
}

TEST_F(EditCommands, CutAlwaysFillsTheSharedPasteboard) {
    WKGandlerParam cut(score);
    cut.Action().WithTreeSel(Selection({symbols[0]}));
    ASSERT_EQ(Gandler().DoCmd_EditCut(cut), 0);
    EXPECT_EQ(ZKTreePasteboard::sShared.TopNodeCount(), 1u);
    // One of the two symbols is left, so the cut removed the object as well as storing it.
    EXPECT_EQ(symbolLayer->CountChildren(), 1u);
}

TEST_F(EditCommands, RenameToTheSameNameRecordsNothing) {
    WKGandlerParam param(score);
    param.Action().WithTreeSel(Selection({symbols[0]}));
    param.WithOptionAsZKString("Name", "Star");
    // The status is 0 as for a real rename; only the "(Unchanged)" in the log tells them apart.
    EXPECT_EQ(Gandler().DoCmd_EditRename(param, false), 0);
    EXPECT_EQ(log.Take(),
              LogLines({"# Test Vector:\"Star\" Rename:\"Star\".\n", "# Ok (Unchanged).\n\n"}));
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
    EXPECT_EQ(score->notified, 0);
}

// Two objects and no object both give -598, a missing name gives -597, and each refusal still
// writes the full three lines.
TEST_F(EditCommands, RenameRefusesWithoutOneObjectOrAName) {
    struct Case {
        // The symbols are passed in because these captureless functions cannot reach the fixture.
        std::vector<ZKNode*> (*nodes)(const std::vector<ZKNode*>& symbols);
        bool withName;
        int status;
    };
    const Case cases[] = {
        {[](const std::vector<ZKNode*>& s) { return s; }, true, -598},
        {[](const std::vector<ZKNode*>&) { return std::vector<ZKNode*>(); }, true, -598},
        {[](const std::vector<ZKNode*>& s) { return std::vector<ZKNode*>{s[0]}; }, false, -597},
    };
    for (const Case& c : cases) {
        WKGandlerParam param(score);
        const std::vector<ZKNode*> nodes = c.nodes(symbols);
        // For the empty case the parameter gets no selection at all, rather than a selection of
        // nothing.
        if (!nodes.empty()) param.Action().WithTreeSel(Selection(nodes));
        if (c.withName) param.WithOptionAsZKString("Name", "Sun");
        EXPECT_EQ(Gandler().DoCmd_EditRename(param, false), c.status);
        const LogLines lines = log.Take();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[2], "# Error " + std::to_string(c.status) + ".\n\n");
    }
    // Checked after all the cases: none of them may have changed the name on its way to the
    // refusal.
    EXPECT_EQ(symbols[0]->Object()->kallGetName(), "Star");
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
}

// Each rename is an edit the user gave: two of the same selection are two steps, the second
// undone alone.
TEST_F(EditCommands, TwoRenamesOfTheSameSelectionAreTwoSteps) {
    WKGandlerParam param(score);
    param.Action().WithTreeSel(Selection({symbols[0]}));
    param.WithOptionAsZKString("Name", "Sun");
    ASSERT_EQ(Gandler().DoCmd_EditRename(param, false), 0);
    // Setting the option again replaces "Sun", so the second run differs from the first in its
    // name alone.
    param.WithOptionAsZKString("Name", "Comet");
    ASSERT_EQ(Gandler().DoCmd_EditRename(param, false), 0);
    EXPECT_EQ(symbols[0]->Object()->kallGetName(), "Comet");
    // Undo runs backwards: from "Comet" the first brings back "Sun", the second "Star".
    for (const char* name : {"Sun", "Star"}) {
        ZKString step;
        ASSERT_TRUE(score->TreeHandler().CanUndo(nullptr, &step));
        EXPECT_EQ(step, "Rename...");
        WKGandlerParam undo(score);
        ASSERT_EQ(Gandler().DoCmd_EditUndo(undo), 0);
        EXPECT_EQ(symbols[0]->Object()->kallGetName(), name);
    }
    // Two undos empty the history, so the renames made exactly two steps.
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
}

TEST_F(EditCommands, ARenameThatCannotBeRecordedPutsTheOldNameBack) {
    ZKObject* failing = ZKNew<ZKObject>(CFailingVectSymbol::_ClassID(), "-bounds:(1;1;2;2)");
    ASSERT_NE(failing, nullptr);
    failing->kallSetName("Old", false);
    ASSERT_EQ(score->TreeHandler().DoEasyAddNewObject(&failing, symbolLayer->Object(),
                                                      kZKLinkModeLastChild),
              0);
    // The object is added and the history reopened while its writing still works; the failure is
    // switched on just before the rename.
    ASSERT_EQ(score->History().Reopen(), 0);
    log.Take();
    WKGandlerParam param(score);
    param.Action().WithTreeNode(failing->Node());
    param.WithOptionAsZKString("Name", "New");
    // Zero lets no write succeed, so the first attempt to write the object for the record fails.
    CFailingVectSymbol::sWritesBeforeFailure = 0;
    // An EXPECT_ is needed here: an ASSERT_ that failed would return and skip the line that
    // restores the static counter.
    EXPECT_NE(Gandler().DoCmd_EditRename(param, false), 0);
    // The counter is static and outlives the test, so it is put back before anything else is
    // checked.
    CFailingVectSymbol::sWritesBeforeFailure = -1;
    // The object itself must have its old name again, since without a recorded step no undo could
    // restore it.
    EXPECT_EQ(failing->kallGetName(), "Old");
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
    EXPECT_EQ(score->notified, 0);
}

}  // namespace
