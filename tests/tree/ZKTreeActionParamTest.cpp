/*
 * Fills a ZKTreeActionParam through its setters and reads back what it kept: the command's
 * identifier and text, the selection, the target, the new objects, the results and the client
 * called after an action. Most tests run in a fixture that grows a fresh sample tree for each of
 * them, so they can name nodes by fixed identifiers. Results go in first, as kinds, a selection
 * and MoreInfo values; the update of the result's time selection then reads all three.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/env/WKCommandInfo.h"
#include "kernel/values/ZKTimeIntv.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKObject.h"
#include "tests/kernel/LogCapture.h"
#include "tests/tree/GrownTree.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/nodes/ZKTreeStatus.h"

namespace {

TEST(CommandInfo, NullTextsAreEmptyAndNullRecordsNameNoCommand) {
    const WKCommandInfo built(8193, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(built.ID(), 8193);
    EXPECT_TRUE(built.MenuText().IsEmpty());
    EXPECT_TRUE(built.Shortcut().IsEmpty());

    const WKCommandInfo named(8194, "", "Undo", "Cmd+Z", "", "", "");
    const WKCommandInfo copy = named;
    EXPECT_EQ(copy.ID(), 8194);
    EXPECT_EQ(copy.MenuText(), "Undo");
    EXPECT_EQ(copy.Shortcut(), "Cmd+Z");

    GrownTree grown;
    ZKTreeActionParam param(&grown.tree());
    param.SetActionName(named);
    EXPECT_EQ(param.CommandID(), 8194);
    EXPECT_EQ(param.ActionName(), "Undo");
    // The parameter still holds 8194 and "Undo" here, so this shows that a null record overwrites
    // the earlier command instead of being ignored.
    const WKCommandInfo none = kWKNullCommandInfo;
    param.SetActionName(none);
    EXPECT_EQ(param.CommandID(), 0);
    EXPECT_TRUE(param.ActionName().IsEmpty());
}

class ActionParamTest : public ::testing::Test {
protected:
    void SetUp() override { GrowSample(grown); }
    ZKTree& tree() { return grown.tree(); }

    GrownTree grown;
};

TEST_F(ActionParamTest, ASelectionOfAnotherTreeIsRefusedWithOneWarning) {
    GrownTree other;
    GrowSample(other);
    struct Case {
        const char* what;
        ZKTreeSel selection;
        size_t warnings;
        std::vector<ZKNodeID> kept;
    };
    const Case cases[] = {
        {"this tree", ZKTreeSelWithNodeID(&tree(), 3), 0, {3}},
        {"another tree", ZKTreeSelWithNodeID(&other.tree(), 3), 1, {}},
        {"the null selection", kZKNullTreeSel, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZKTreeActionParam param(&tree());
        // Node 4 is selected beforehand so that a refusal shows: a refused or null selection must
        // leave nothing selected, not the earlier node 4.
        param.WithTreeNode(grown.node(4));
        LogCapture log;
        param.WithTreeSel(c.selection);
        const std::vector<std::string> lines = log.Take();
        // This stops the test on a wrong count, so lines[0] is not read from an empty list.
        ASSERT_EQ(lines.size(), c.warnings);
        if (c.warnings != 0) {
            EXPECT_NE(lines[0].find("601"), std::string::npos) << lines[0];
        }
        EXPECT_EQ(IDsOf(param.TreeSel()), c.kept);
        // A kept selection carries the identifier of the one given, which tells it from a new
        // selection of the same nodes; an emptied one has 0.
        EXPECT_EQ(param.TreeSel().TreeSelID(), c.kept.empty() ? 0u : c.selection.TreeSelID());
    }
}

TEST_F(ActionParamTest, SettersKeepWhatTheyCanAndChain) {
    ZKTreeActionParam param(&tree());
    EXPECT_EQ(&param.WithTargetNodeID(99, kZKLinkModeAfter), &param);
    // The sample tree has no node 99, so the target resolves to null, while the link mode given
    // with it is stored all the same.
    EXPECT_EQ(param.TargetNode(), nullptr);
    EXPECT_EQ(param.LinkMode(), kZKLinkModeAfter);
    param.WithTargetObject(grown.node(5)->Object(), kZKLinkModeFirstChild);
    EXPECT_EQ(param.TargetNode(), grown.node(5));

    ZKObject* item = ZKNewWithArgsText<ZKObject>(CTestItem::_ClassID(), "");
    param.WithNewObject(item);
    EXPECT_EQ(param.NewObjects().size(), 1u);
    // A null object empties the list; it is not added as an entry.
    param.WithNewObject(nullptr);
    EXPECT_TRUE(param.NewObjects().empty());

    // Results come from an inner edit; the objects this one adds stay its own.
    param.WithNewObject(item);
    ZKTreeActionParam inner(&tree());
    inner.SetResultKinds(kZKTreeActionDone | kZKTreeActionCreated);
    inner.SetResultTreeSel(ZKTreeSelWithNodeID(&tree(), 6));
    inner.MoreInfo().SetValue("Key", ZKValueSetasSInt(1));
    param.CopyResults(inner);
    EXPECT_EQ(param.ResultKinds(), kZKTreeActionDone | kZKTreeActionCreated);
    EXPECT_EQ(IDsOf(param.ResultTreeSel()), std::vector<ZKNodeID>{6});
    EXPECT_EQ(param.MoreInfo(), inner.MoreInfo());
    ASSERT_EQ(param.NewObjects().size(), 1u);
    EXPECT_EQ(param.NewObjects()[0], item);
    // Clearing drops the item from the list without deleting it, so the test still owns it and
    // deletes it at the end.
    param.ClearResults();
    EXPECT_EQ(param.ResultKinds(), 0u);
    EXPECT_TRUE(param.ResultTreeSel().IsEmpty());
    EXPECT_TRUE(param.MoreInfo().IsEmpty());
    EXPECT_TRUE(param.NewObjects().empty());
    ZKClass::DeleteObject(item);
}

// Done and redone take the interval under the done key, undone takes the one under the undone key.
// With both keys present, a done edit gets 1.0 to 2.0 and an undone one 3.0 to 4.0. An undo that
// finds only the done key sets nothing, as does a result without kinds.
TEST_F(ActionParamTest, TheResultTimeSelectionFollowsWhatHappened) {
    const ZKTimeIntv done{1.0, 2.0};
    const ZKTimeIntv undone{3.0, 4.0};
    struct Case {
        const char* what;
        uint32_t kinds;
        bool withDone;
        bool withUndone;
        bool set;
        ZKTimeIntv expected;
    };
    const Case cases[] = {
        {"revised now", kZKTreeActionDone | kZKTreeActionRevised, true, true, true, done},
        {"redone", kZKTreeActionRedone | kZKTreeActionRevised, true, false, true, done},
        {"undone, only the done key", kZKTreeActionUndone | kZKTreeActionRevised, true, false,
         false, kZKNullTimeIntv},
        {"undone", kZKTreeActionUndone | kZKTreeActionRevised, true, true, true, undone},
        {"no kind", 0, true, true, false, kZKNullTimeIntv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZKTreeActionParam param(&tree());
        param.SetResultTreeSel(ZKTreeSelWithNodeID(&tree(), 3));
        param.SetResultKinds(c.kinds);
        if (c.withDone) {
            param.MoreInfo().SetValue(kKey_MoreInfoTrackPartDone, ZKValueSetasZKTimeIntv(done));
        }
        if (c.withUndone) {
            param.MoreInfo().SetValue(kKey_MoreInfoTrackPartUndone, ZKValueSetasZKTimeIntv(undone));
        }
        // The kinds, the selection and the keys must be in place before this call, which works
        // from them.
        param.LowUpdateResultTreeSelTimeSelFromMoreInfo();
        EXPECT_EQ(param.ResultTreeSel().HasTimeSel(), c.set);
        EXPECT_EQ(param.ResultTreeSel().TimeSel().begin, c.expected.begin);
        EXPECT_EQ(param.ResultTreeSel().TimeSel().end, c.expected.end);
    }
}

TEST_F(ActionParamTest, ThePostTreatmentClientDecidesTheStatus) {
    struct Client : ZKTreeActionPostTreatmentClient {
        int ApplyTreeActionPostTreatment(int commandID, const ZKTreeSel& selection) const override {
            // One sum checks both arguments: command 8200 with one selected node gives 8201.
            seen = commandID + static_cast<int>(selection.Nodes().size());
            return status;
        }
        int status = 0;
        mutable int seen = 0;
    } client;
    ZKTreeActionParam param(&tree());
    const ZKTreeSel selection = ZKTreeSelWithNodeID(&tree(), 3);
    // Without a client the call answers 0, so the -5 further down can only come from the client.
    EXPECT_EQ(param.CallPostTreatmentClient(8200, selection), 0);
    param.WithPostTreatmentClient(&client);
    client.status = -5;
    EXPECT_EQ(param.CallPostTreatmentClient(8200, selection), -5);
    EXPECT_EQ(client.seen, 8201);
    // A copy refers to the same client object, which therefore has to outlive the copies too.
    const ZKTreeActionParam copy = param;
    EXPECT_EQ(copy.PostTreatmentClient(), &client);
    EXPECT_EQ(kZKNullTreeActionParam.Tree(), nullptr);
    EXPECT_TRUE(kZKNullTreeActionParam.TreeSel().IsEmpty());
}

}  // namespace
