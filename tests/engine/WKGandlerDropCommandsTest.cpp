// The executor's smart moves, copies and drops on a Score: one undo step whatever the number of
// objects, the drop from another document, the refusals, and the move that moves nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKTreeHandler.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKObject.h"
#include "tests/engine/CommandScore.h"
#include "tree/nodes/ZKNode.h"

namespace {

// Commands run on the one shared executor, so what tells two runs apart is the WKGandlerParam
// passed in: its document, selection, target and options.
WKGandler& Gandler() {
    return WKGandler::sShared;
}

class DropCommands : public CommandScore {
protected:
    // A second symbol layer after the first, outside the history; its node.
    ZKNode* AddSymbolLayer() {
        // The pointer goes in by address and is read again after the add, hence the null test
        // before its node is taken.
        ZKObject* layer = ZKNew<ZKObjectLayerSymbol>(nullptr);
        EXPECT_EQ(score->TreeHandler().DoEasyAddNewObject(&layer, symbolLayer->Object(),
                                                          kZKLinkModeAfter),
                  0);
        // Reopening the history here keeps the new layer's own step from standing below the one
        // step that the test counts.
        EXPECT_EQ(score->History().Reopen(), 0);
        return layer != nullptr ? layer->Node() : nullptr;
    }
    // 98 more symbols after the fixture's two, the history open again from there.
    void AddNinetyEight() {
        ZTObjectArray<ZKObject> more;
        for (int i = 0; i < 98; ++i) {
            more.push_back(ZKNew<ZKObject>(ZKClassIDMake("tstVect"), "-bounds:(1;1;2;2)"));
        }
        // ASSERT_ macros return from the enclosing function, so they need a void helper.
        // AddSymbolLayer returns a node and therefore uses EXPECT_.
        ASSERT_EQ(score->TreeHandler().DoEasyAddNewObjects(&more, symbolLayer->Object(),
                                                           kZKLinkModeLastChild),
                  0);
        // Nodes are collected after the add, when the objects have their places in the tree. The
        // vector then holds 2 + 98 = 100.
        for (ZKObject* object : more) symbols.push_back(object->Node());
        ASSERT_EQ(score->History().Reopen(), 0);
    }
};

// A move or a copy of 100 symbols: one step that undo takes back whole.
struct HundredCase {
    const char* label;
    // A plain function pointer is enough, because the rows' lambdas capture nothing.
    int (*run)(WKGandlerParam& param);
    const char* line;
    const char* name;
};

// googletest finds this by argument lookup and prints the label of a failing row instead of its
// raw bytes.
void PrintTo(const HundredCase& c, std::ostream* os) {
    *os << c.label;
}

class HundredSymbols : public DropCommands, public ::testing::WithParamInterface<HundredCase> {};

TEST_P(HundredSymbols, AreOneUndoStep) {
    const HundredCase& c = GetParam();
    // Both additions must come before the tree form is taken, or undoing the command could not
    // lead back to it.
    ZKNode* target = AddSymbolLayer();
    AddNinetyEight();
    WKGandlerParam param(score);
    param.Action().WithTreeSel(Selection(symbols));
    param.Action().WithTargetNode(target, kZKLinkModeLastChild);
    // Taking the log and clearing the counter drop whatever the setup left there, so the checks
    // below see the command alone.
    log.Take();
    score->notified = 0;
    const std::string before = TreeForm();
    ASSERT_EQ(c.run(param), 0);
    // The command line shows "<list>" in place of a name because more than one object is selected.
    EXPECT_EQ(log.Take(), LogLines({c.line, "# Ok\n\n"}));
    EXPECT_EQ(target->CountChildren(), 100u);
    // One notice for the whole selection, not one for each of the 100 objects.
    EXPECT_EQ(score->notified, 1);
    EXPECT_EQ(param.Action().ResultTreeSel().Objects().size(), 100u);
    EXPECT_EQ(param.Action().ActionName(), c.name);
    ExpectOneStepThroughExecutor(before, TreeForm(), c.name);
}

INSTANTIATE_TEST_SUITE_P(
    DropCommands, HundredSymbols,
    ::testing::Values(HundredCase{"Move",
                                  [](WKGandlerParam& p) { return Gandler().DoCmd_SmartMoveTo(p); },
                                  "# Test Vector:\"<list>\" MoveTo.\n", "Move To"},
                      HundredCase{"Copy",
                                  [](WKGandlerParam& p) { return Gandler().DoCmd_SmartCopyTo(p); },
                                  "# Test Vector:\"<list>\" CopyTo.\n", "Copy To"}),
    [](const ::testing::TestParamInfo<HundredCase>& info) {
        // The label becomes the last part of the test's name, so it must be unique and made of
        // letters, digits or underscores.
        return std::string(info.param.label);
    });

// Objects dragged from another document are copied, whatever the copy mode says.
TEST_F(DropCommands, ADropFromAnotherDocumentIsAFarCopy) {
    CountingScore* other = new CountingScore();
    ASSERT_EQ(other->OnDocumentNew("U", 0, true), 0);
    ZKNode* otherLayer = nullptr;
    // Nodes() yields const nodes while the drop needs a mutable one, hence the cast. Without a
    // break, the last symbol layer found is kept.
    for (const ZKNode* node : other->Tree()->Nodes()) {
        if (node->Object()->IsKindOf(ZKObjectLayerSymbol::_Class())) {
            otherLayer = const_cast<ZKNode*>(node);
        }
    }
    ASSERT_NE(otherLayer, nullptr);
    ZKObject* comet = ZKNew<ZKObject>(ZKClassIDMake("tstVect"), "-bounds:(3;3;9;9)");
    comet->kallSetName("Comet", false);
    ASSERT_EQ(
        other->TreeHandler().DoEasyAddNewObject(&comet, otherLayer->Object(), kZKLinkModeLastChild),
        0);
    ASSERT_EQ(score->History().Reopen(), 0);
    const std::string before = TreeForm();
    log.Take();

    WKGandlerParam param(score);
    // The far selection, unlike WithTreeSel in the other tests, carries the tree that its nodes
    // belong to.
    param.Action().WithFarTreeSel(
        ZKTreeSelWithRawSelNodes(other->Tree(), ZKNodeArray{comet->Node()}));
    param.Action().WithTargetNode(symbolLayer, kZKLinkModeLastChild);
    // False asks for a move. The "(Far Copy)" in the expected line shows that the request gave
    // way.
    param.WithOptionAsBool("CopyMode", false);
    EXPECT_EQ(Gandler().DoCmd_SmartDragAndDrop(param), 0);
    EXPECT_EQ(log.Take(),
              LogLines({"# Test Vector:\"Comet\" Drag And Drop (Far Copy).\n", "# Ok\n\n"}));
    // Comet is still in its own layer, so nothing was moved out; the target goes from two symbols
    // to three.
    EXPECT_EQ(otherLayer->CountChildren(), 1u);
    ASSERT_EQ(symbolLayer->CountChildren(), 3u);
    EXPECT_EQ(symbolLayer->LastChild()->Object()->kallGetName(), "Comet");
    EXPECT_NE(symbolLayer->LastChild(), comet->Node());
    EXPECT_EQ(score->notified, 1);
    // The undo name is the bare "Drag And Drop"; the "(Far Copy)" part belongs to the log line
    // alone.
    ExpectOneStepThroughExecutor(before, TreeForm(), "Drag And Drop");
    other->Delete();
}

TEST_F(DropCommands, WithoutATargetEachFailsAfterItsCommandLine) {
    // The unary plus turns each lambda into a function pointer, giving the braced list the single
    // element type that the loop needs.
    for (int (*run)(WKGandlerParam&) : {
             +[](WKGandlerParam& p) { return Gandler().DoCmd_SmartMoveTo(p); },
             +[](WKGandlerParam& p) { return Gandler().DoCmd_SmartCopyTo(p); },
             +[](WKGandlerParam& p) { return Gandler().DoCmd_SmartDragAndDrop(p); },
         }) {
        WKGandlerParam param(score);
        param.Action().WithTreeSel(Selection({symbols[0]}));
        EXPECT_EQ(run(param), -598);
        const LogLines lines = log.Take();
        ASSERT_EQ(lines.size(), 3u);
        // rfind with position 0 tests for a prefix; the word after the object's name differs from
        // command to command.
        EXPECT_EQ(lines[0].rfind("# Test Vector:\"Star\" ", 0), 0u) << lines[0];
        EXPECT_NE(lines[1].find("Undefined object"), std::string::npos) << lines[1];
        EXPECT_EQ(lines[2], "# Error -598.\n\n");
    }
    // Checked once after the loop: none of the three refusals may have left a step or a notice.
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
    EXPECT_EQ(score->notified, 0);
}

// Moon is already the symbol layer's last child: nothing moves. The move says nothing to the
// listeners; the drop still gives them its (empty) results.
TEST_F(DropCommands, AMoveOfNothingTellsTheListenersOnlyForADrop) {
    // Both commands get the same selection, target and mode, so a difference in their outcome
    // comes from the commands themselves.
    const auto prepare = [this](WKGandlerParam& param) {
        param.Action().WithTreeSel(Selection({symbols[1]}));
        param.Action().WithTargetNode(symbolLayer, kZKLinkModeLastChild);
        param.WithOptionAsBool("CopyMode", false);
    };
    WKGandlerParam move(score);
    prepare(move);
    EXPECT_EQ(Gandler().DoCmd_SmartMoveTo(move), 0);
    EXPECT_EQ(score->notified, 0);
    EXPECT_EQ(move.Action().ResultKinds(), 0u);
    EXPECT_EQ(log.Take(), LogLines({"# Test Vector:\"Moon\" MoveTo.\n", "# Ok\n\n"}));

    WKGandlerParam drop(score);
    prepare(drop);
    EXPECT_EQ(Gandler().DoCmd_SmartDragAndDrop(drop), 0);
    // The counter was 0 after the move and has not been reset, so this one notice is the drop's.
    EXPECT_EQ(score->notified, 1);
    EXPECT_EQ(drop.Action().CommandID(), kWKCmdID_SmartDragAndDrop);
    EXPECT_TRUE(drop.Action().ResultTreeSel().IsEmpty());
    // Neither command recorded a step, although the drop did notify.
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
}

}  // namespace
