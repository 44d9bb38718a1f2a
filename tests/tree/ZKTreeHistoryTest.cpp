#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/files/ZKFileUtils.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/plugin/ZKObject.h"
#include "tests/kernel/LogCapture.h"
#include "tests/kernel/MemoryStream.h"
#include "tests/tree/GrownTree.h"
#include "tests/tree/HistoryEdits.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/history/ZKHistoryFile.h"
#include "tree/history/ZKTreeHistoryActions.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKTreeStatus.h"
#include "tree/selections/ZKTreeSelCache.h"

namespace {

using IDs = std::vector<ZKNodeID>;
using Bytes = std::vector<unsigned char>;

std::vector<uint32_t> StampsOf(const ZKNode* node) {
    std::vector<uint32_t> stamps;
    for (unsigned int i = 0; i < kZKObjectStampCount; ++i)
        stamps.push_back(node->Object()->Stamp(i));
    return stamps;
}

// Every history test runs with memory streams and with temporary files.
std::string ModeName(const ::testing::TestParamInfo<unsigned int>& info) {
    return info.param == kZKFileMemory ? "Memory" : "TemporaryFiles";
}

// The sample tree (root [1]; folder [2] with items [3] and [4]; folder [5] with item [6]) with
// its edits and an open history, the cache mode set by the parameter.
class HistoryTest : public ::testing::TestWithParam<unsigned int> {
public:
    void SetUp() override {
        ZKFile::SetPreferedModeCache(GetParam());
        GrowSample(grown);
        edits = std::make_unique<HistoryEdits>(grown.tree());
        ASSERT_EQ(history().Reopen(), 0);
        CTestItem::sWritesBeforeFailure = -1;
        CTestItem::sReadsBeforeFailure = -1;
    }
    void TearDown() override {
        CTestItem::sWritesBeforeFailure = -1;
        CTestItem::sReadsBeforeFailure = -1;
        CTestItem::sFailOnce = false;
        edits.reset();
        ZKFile::SetPreferedModeCache(kZKFileMemory);
    }

    ZKTree& tree() { return grown.tree(); }
    ZKTreeHistory& history() { return edits->history(); }
    ZKNode* N(ZKNodeID id) { return grown.node(id); }
    ZKTreeSel Sel(const IDs& ids) {
        return ZKTreeSelWithRawSelNodes(&tree(), NodesOf(tree(), ids));
    }
    static ZKNodeID Linked(const ZKNode* node) {
        return static_cast<const CTestItem*>(node->Object())->Linked();
    }
    // A revision of the items: their "Linked" value becomes the value.
    std::function<void()> SetLinked(const IDs& ids, ZKNodeID value) {
        return [this, ids, value] {
            ZKDictionary properties;
            properties.SetValue("Linked", ZKValueSetasSInt(value));
            for (ZKNodeID id : ids) N(id)->Object()->kalcSetObjectProperties(properties);
        };
    }
    // Undo (redo) with every output.
    struct Step {
        int status;
        int commandID;
        ZKString name;
        uint32_t kinds;
        ZKTreeSel result;
        ZKDictionary moreInfo;
    };
    Step Undo() {
        Step step;
        step.status = history().CallUndo(&step.commandID, &step.name, &step.kinds, &step.result,
                                         &step.moreInfo);
        return step;
    }
    Step Redo() {
        Step step;
        step.status = history().CallRedo(&step.commandID, &step.name, &step.kinds, &step.result,
                                         &step.moreInfo);
        return step;
    }
    void ExpectWhole() {
        EXPECT_EQ(tree().CheckTreeCoherency(), 0);
        EXPECT_EQ(edits->notifier().CheckObjectsFlags(), 0);
    }

    GrownTree grown;
    std::unique_ptr<HistoryEdits> edits;
};

INSTANTIATE_TEST_SUITE_P(CacheModes, HistoryTest,
                         ::testing::Values(kZKFileMemory, kZKFileTemporary), ModeName);

TEST_P(HistoryTest, UndoingTwoRevisionsRestoresTheFirstStateAndRedoTheSecond) {
    ASSERT_EQ(edits->Revise(Sel({3}), SetLinked({3}, 5), false, 8201, "First"), 0);
    ASSERT_EQ(edits->Revise(Sel({3}), SetLinked({3}, 6), false, 8202, "Second"), 0);
    EXPECT_EQ(history().Actions().size(), 2u);
    const Step second = Undo();
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.commandID, 8202);
    EXPECT_EQ(second.kinds, kZKTreeActionUndone | kZKTreeActionRevised);
    EXPECT_EQ(IDsOf(second.result), IDs{3});
    EXPECT_EQ(Linked(N(3)), 5);
    EXPECT_EQ(Undo().status, 0);
    EXPECT_EQ(Linked(N(3)), 0);
    const Step redo = Redo();
    EXPECT_EQ(redo.status, 0);
    EXPECT_EQ(redo.kinds, kZKTreeActionRedone | kZKTreeActionRevised);
    EXPECT_EQ(Linked(N(3)), 5);
    ExpectWhole();
}

// Only a stream merges: a revision registered with override continues the step of the last one
// when both are of one selection, command and name and the stream did not end in between (an
// undo and a redo, the end of the user's gesture, a save, or a revision outside any stream).
TEST_P(HistoryTest, ARevisionMergesOnlyIntoAnOpenStreamOfTheSameCommandNameAndSelection) {
    enum class Between { kNothing, kUndoRedo, kStreamEnd, kSave };
    struct Case {
        const char* what;
        bool firstInStream;
        bool override;
        int secondCommand;
        const char* secondName;
        bool sameSelection;
        Between between;
        size_t actions;
    };
    const Case cases[] = {
        {"all the same", true, true, 8201, "Nudge", true, Between::kNothing, 1},
        {"no override", true, false, 8201, "Nudge", true, Between::kNothing, 2},
        {"a first revision outside a stream", false, true, 8201, "Nudge", true, Between::kNothing,
         2},
        {"command 0", true, true, 0, "Nudge", true, Between::kNothing, 2},
        {"another name", true, true, 8201, "Shift", true, Between::kNothing, 2},
        {"a rebuilt selection", true, true, 8201, "Nudge", false, Between::kNothing, 2},
        {"an undo and a redo in between", true, true, 8201, "Nudge", true, Between::kUndoRedo, 2},
        {"the gesture ended in between", true, true, 8201, "Nudge", true, Between::kStreamEnd, 2},
        {"a save in between", true, true, 8201, "Nudge", true, Between::kSave, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(history().Reopen(), 0);
        const ZKNodeID before = Linked(N(3));
        const ZKTreeSel selection = Sel({3});
        // The first revision under command 0 too when the second is: the rule needs both.
        const int firstCommand = c.secondCommand == 0 ? 0 : 8201;
        ASSERT_EQ(edits->Revise(selection, SetLinked({3}, before + 1), c.firstInStream,
                                firstCommand, "Nudge"),
                  0);
        const uint32_t firstID = history().Actions().back()->ActionID();
        if (c.between == Between::kUndoRedo) {
            ASSERT_EQ(Undo().status, 0);
            ASSERT_EQ(Redo().status, 0);
        } else if (c.between == Between::kStreamEnd) {
            history().EndStream();
        } else if (c.between == Between::kSave) {
            history().ResetHistoryModifiedFlag();
        }
        ASSERT_EQ(edits->Revise(c.sameSelection ? selection : Sel({3}), SetLinked({3}, before + 2),
                                c.override, c.secondCommand, c.secondName),
                  0);
        ASSERT_EQ(history().Actions().size(), c.actions);
        EXPECT_EQ(history().UndoIndex(), c.actions);
        if (c.actions == 1) {
            EXPECT_EQ(history().Actions().back()->ActionID(), firstID);
        }
        // One undo per action restores the state before both.
        for (size_t i = 0; i < c.actions; ++i) ASSERT_EQ(Undo().status, 0);
        EXPECT_EQ(Linked(N(3)), before);
        ExpectWhole();
    }
}

// A stream of revisions that merge into one step (one selection, command and name, as the keys
// typed into a field send them) and end where the stream began leaves no step: the step before
// it is the next to undo, and the next revision starts a step of its own. Each case begins with
// a step "Before" on item [6].
TEST_P(HistoryTest, AMergedStreamThatEndsWhereItBeganLeavesNoStep) {
    // One revision of the stream: the items' "Linked" values; no items stands for an undo and a
    // redo, which end the stream so far.
    struct Change {
        IDs items;
        ZKNodeID value;
    };
    const Change undoRedo{{}, 0};
    struct Case {
        const char* what;
        IDs revised;
        bool withDescendants;
        // Item [3] revised first by a step of its own, its state then in an action's record
        // rather than in the history's first snapshot.
        bool earlierStep;
        std::vector<Change> stream;
        std::vector<std::string> steps;
        IDs linked;  // of [3] and [4] once the stream ended
    };
    const Case cases[] = {
        {"back to the start",
         {3},
         false,
         false,
         {{{3}, 1}, {{3}, 2}, {{3}, 0}},
         {"Before"},
         {0, 0}},
        {"back to what an earlier step made",
         {3},
         false,
         true,
         {{{3}, 1}, {{3}, 4}},
         {"Before", "Earlier"},
         {4, 0}},
        {"back, then on",
         {3},
         false,
         false,
         {{{3}, 1}, {{3}, 0}, {{3}, 3}},
         {"Before", "Nudge"},
         {3, 0}},
        {"ending elsewhere", {3}, false, false, {{{3}, 1}, {{3}, 2}}, {"Before", "Nudge"}, {2, 0}},
        {"both of two items back",
         {3, 4},
         false,
         false,
         {{{3, 4}, 1}, {{3, 4}, 0}},
         {"Before"},
         {0, 0}},
        {"one of two items back",
         {3, 4},
         false,
         false,
         {{{3, 4}, 1}, {{3}, 0}},
         {"Before", "Nudge"},
         {0, 1}},
        {"a folder whose item comes back",
         {2},
         true,
         false,
         {{{3}, 1}, {{3}, 0}},
         {"Before"},
         {0, 0}},
        {"a folder whose other item moved on",
         {2},
         true,
         false,
         {{{3}, 1}, {{3}, 0}, {{4}, 5}},
         {"Before", "Nudge"},
         {0, 5}},
        // After the undo and the redo the stream comes back to the first step's result: that
        // step stays whole, and the value after makes a step of its own.
        {"back to the result of a step ended by an undo and a redo",
         {3},
         false,
         false,
         {{{3}, 1}, undoRedo, {{3}, 2}, {{3}, 1}, {{3}, 5}},
         {"Before", "Nudge", "Nudge"},
         {5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(history().Reopen(), 0);
        const Bytes first = SavedBytes(tree());
        ASSERT_EQ(edits->Revise(Sel({6}), SetLinked({6}, 9), false, 8100, "Before"), 0);
        if (c.earlierStep) {
            ASSERT_EQ(edits->Revise(Sel({3}), SetLinked({3}, 4), false, 8101, "Earlier"), 0);
        }
        const ZKTreeSel selection = Sel(c.revised);
        for (const Change& change : c.stream) {
            if (change.items.empty()) {
                ASSERT_EQ(Undo().status, 0);
                ASSERT_EQ(Redo().status, 0);
                continue;
            }
            ASSERT_EQ(edits->Revise(selection, SetLinked(change.items, change.value), true, 8201,
                                    "Nudge", c.withDescendants),
                      0);
        }
        std::vector<std::string> names;
        for (const auto& action : history().Actions())
            names.emplace_back(action->ActionName().c_str());
        EXPECT_EQ(names, c.steps);
        EXPECT_EQ(history().UndoIndex(), c.steps.size());
        EXPECT_EQ((IDs{Linked(N(3)), Linked(N(4))}), c.linked);
        // Each step's undo changes the tree, and together they give its first state back.
        for (size_t i = c.steps.size(); i-- > 0;) {
            const Bytes before = SavedBytes(tree());
            const Step undo = Undo();
            ASSERT_EQ(undo.status, 0);
            EXPECT_EQ(std::string(undo.name.c_str()), c.steps[i]);
            EXPECT_TRUE(SavedBytes(tree()) != before) << c.steps[i] << " seemed to do nothing";
        }
        EXPECT_EQ(Undo().status, kZKErrHistoryNothingToUndo);
        EXPECT_EQ(SavedBytes(tree()), first);
        ExpectWhole();
    }
}

// A stream that comes back to where it began after a save leaves the tree where it was saved;
// a save in the middle of a stream ends it there, and the value typed after it is a step of its
// own, one undo away from the saved state.
TEST_P(HistoryTest, AStreamBackAtItsStartIsAtTheSavedStateAndASaveInItsMiddleSplitsIt) {
    for (const bool savedInTheMiddle : {false, true}) {
        SCOPED_TRACE(savedInTheMiddle ? "saved in the middle" : "saved before");
        ASSERT_EQ(history().Reopen(), 0);
        ASSERT_EQ(edits->Revise(Sel({6}), SetLinked({6}, 9), false, 8100, "Before"), 0);
        const ZKTreeSel selection = Sel({3});
        if (!savedInTheMiddle) history().ResetHistoryModifiedFlag();
        ASSERT_EQ(edits->Revise(selection, SetLinked({3}, 1), true, 8201, "Nudge"), 0);
        if (savedInTheMiddle) history().ResetHistoryModifiedFlag();
        ASSERT_EQ(edits->Revise(selection, SetLinked({3}, 0), true, 8201, "Nudge"), 0);
        EXPECT_EQ(history().Actions().size(), savedInTheMiddle ? 3u : 1u);
        EXPECT_EQ(history().IsAtSavedIndex(), !savedInTheMiddle);
        if (savedInTheMiddle) {
            ASSERT_EQ(Undo().status, 0);
            EXPECT_EQ(Linked(N(3)), 1);
            EXPECT_TRUE(history().IsAtSavedIndex());
            ASSERT_EQ(Redo().status, 0);
            EXPECT_FALSE(history().IsAtSavedIndex());
        }
    }
}

TEST_P(HistoryTest, RegisteringAfterAnUndoDropsTheUndoneActionForGood) {
    ASSERT_EQ(edits->Revise(Sel({3}), SetLinked({3}, 1)), 0);
    ASSERT_EQ(edits->Revise(Sel({4}), SetLinked({4}, 2)), 0);
    ASSERT_EQ(edits->Revise(Sel({6}), SetLinked({6}, 3)), 0);
    ASSERT_EQ(Undo().status, 0);
    ASSERT_EQ(edits->Move(Sel({6}), N(2), kZKLinkModeLastChild), 0);
    EXPECT_EQ(history().Actions().size(), 3u);
    EXPECT_EQ(history().UndoIndex(), 3u);
    EXPECT_EQ(Redo().status, kZKErrHistoryNothingToRedo);
    // The undone revision's state is gone with it: undoing the move and both revisions gives
    // the tree its first state.
    const Bytes moved = SavedBytes(tree());
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Undo().status, 0);
    EXPECT_EQ(Linked(N(3)), 0);
    EXPECT_EQ(Linked(N(4)), 0);
    EXPECT_EQ(Linked(N(6)), 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Redo().status, 0);
    EXPECT_EQ(SavedBytes(tree()), moved);
    ExpectWhole();
}

TEST_P(HistoryTest, UndoAndRedoSayWhyTheyCannot) {
    struct Case {
        const char* what;
        bool open;
        bool undo;
        int status;
    };
    const Case cases[] = {
        {"undo while closed", false, true, kZKErrHistoryNotOpen},
        {"redo while closed", false, false, kZKErrHistoryNotOpen},
        {"undo at the start", true, true, kZKErrHistoryNothingToUndo},
        {"redo at the end", true, false, kZKErrHistoryNothingToRedo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.open) {
            ASSERT_EQ(history().Reopen(), 0);
        } else {
            history().Close();
        }
        const Step step = c.undo ? Undo() : Redo();
        EXPECT_EQ(step.status, c.status);
        EXPECT_EQ(step.commandID, 0);
        EXPECT_TRUE(step.name.IsEmpty());
        EXPECT_EQ(step.kinds, 0u);
        int command = -1;
        ZKString name = "x";
        EXPECT_FALSE(c.undo ? history().GetUndoState(&command, &name)
                            : history().GetRedoState(&command, &name));
        EXPECT_EQ(command, 0);
        EXPECT_TRUE(name.IsEmpty());
    }
}

TEST_P(HistoryTest, AGroupOfADeletionAndACreationIsOneStep) {
    const Bytes before = SavedBytes(tree());
    ASSERT_EQ(history().ActionGroupBegin(), 0);
    ASSERT_EQ(edits->Delete(Sel({4})), 0);
    ASSERT_EQ(edits->Add({ZKNewWithArgsText<ZKObject>(CTestItem::_ClassID(), "")}, N(5),
                         kZKLinkModeFirstChild),
              0);
    uint32_t kinds = 0;
    ASSERT_EQ(history().ActionGroupEnd(8210, "Replace", &kinds), 0);
    EXPECT_EQ(kinds, kZKTreeActionDone | kZKTreeActionCreated | kZKTreeActionDeleted);
    const Bytes after = SavedBytes(tree());
    int command = 0;
    ZKString name;
    ASSERT_TRUE(history().GetUndoState(&command, &name));
    EXPECT_EQ(command, 8210);
    EXPECT_EQ(name, "Replace");

    const Step undo = Undo();
    ASSERT_EQ(undo.status, 0);
    EXPECT_EQ(undo.kinds, 0x302u);
    EXPECT_EQ(undo.commandID, 8210);
    EXPECT_EQ(undo.name, "Replace");
    EXPECT_EQ(history().UndoIndex(), 0u);
    EXPECT_EQ(SavedBytes(tree()), before);
    ExpectWhole();
    const Step redo = Redo();
    ASSERT_EQ(redo.status, 0);
    EXPECT_EQ(redo.kinds, kZKTreeActionRedone | kZKTreeActionCreated | kZKTreeActionDeleted);
    EXPECT_EQ(SavedBytes(tree()), after);
    ExpectWhole();
}

TEST_P(HistoryTest, AGroupEndedWithoutRecordingReportsDone) {
    struct Case {
        const char* what;
        bool open;
        bool disabled;
        bool edit;
        uint32_t kinds;
    };
    const Case cases[] = {
        {"closed, nothing done", false, false, false, kZKTreeActionDone},
        {"closed, a move", false, false, true, kZKTreeActionDone | kZKTreeActionLinked},
        {"disabled, a move", true, true, true, kZKTreeActionDone | kZKTreeActionLinked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.open) {
            ASSERT_EQ(history().Reopen(), 0);
        } else {
            history().Close();
        }
        if (c.disabled) history().SetTemporarilyDisabled();
        ASSERT_EQ(history().ActionGroupBegin(), 0);
        if (c.edit) {
            ASSERT_EQ(edits->Move(Sel({3}), N(4), kZKLinkModeAfter), 0);
        }
        uint32_t kinds = 0;
        ASSERT_EQ(history().ActionGroupEnd(8211, "Group", &kinds), 0);
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_TRUE(history().Actions().empty());
        if (c.disabled) history().SetTemporarilyDisabledOff();
        ExpectWhole();
    }
}

TEST_P(HistoryTest, NothingIsWrittenWhileDisabled) {
    const uint64_t end = history().WritePosition();
    history().SetTemporarilyDisabled();
    ASSERT_EQ(edits->Revise(Sel({3}), SetLinked({3}, 9)), 0);
    ASSERT_EQ(edits->Delete(Sel({6})), 0);
    EXPECT_TRUE(history().Actions().empty());
    EXPECT_EQ(history().UndoIndex(), 0u);
    EXPECT_EQ(history().WritePosition(), end);
    unsigned long long size = 0;
    ASSERT_EQ(history().HistoryFile().GetFileInfo(&size, nullptr, nullptr), 0);
    EXPECT_EQ(size, end);
    EXPECT_EQ(Undo().status, kZKErrHistoryNothingToUndo);
    history().SetTemporarilyDisabledOff();
    ASSERT_EQ(edits->Revise(Sel({4}), SetLinked({4}, 9)), 0);
    EXPECT_EQ(history().UndoIndex(), 1u);
}

TEST_P(HistoryTest, ACreationUndoneAndRedoneReturnsWithItsIDsAtItsPlace) {
    ZKTreeSel added;
    ASSERT_EQ(edits->Add({ZKNewWithArgsText<ZKObject>(CTestItem::_ClassID(), "-linked:3"),
                          ZKNewWithArgsText<ZKObject>(CTestFolder::_ClassID(), "")},
                         N(3), kZKLinkModeAfter, &added),
              0);
    ASSERT_EQ(IDsOf(added), (IDs{7, 8}));
    const Bytes after = SavedBytes(tree());
    const auto& action =
        static_cast<const ZKTreeHistoryActionOnCreate&>(*history().Actions().back());
    EXPECT_EQ(action.RecordStart(), ZKTreeHistoryActionOnCreate::kNoRecord);

    const Step undo = Undo();
    ASSERT_EQ(undo.status, 0);
    EXPECT_TRUE(undo.result.IsEmpty());
    EXPECT_EQ(undo.kinds, kZKTreeActionUndone | kZKTreeActionDeleted);
    EXPECT_EQ(N(7), nullptr);
    EXPECT_EQ(N(8), nullptr);
    const uint64_t firstRecord = action.RecordStart();
    EXPECT_NE(firstRecord, ZKTreeHistoryActionOnCreate::kNoRecord);
    ExpectWhole();

    const Step redo = Redo();
    ASSERT_EQ(redo.status, 0);
    EXPECT_EQ(IDsOf(redo.result), (IDs{7, 8}));
    EXPECT_EQ(SavedBytes(tree()), after);
    EXPECT_EQ(N(3)->Next(), N(7));
    EXPECT_EQ(N(8)->Next(), N(4));
    ExpectWhole();

    // A second undo keeps a second record, and the action remembers the newer one.
    ASSERT_EQ(Undo().status, 0);
    EXPECT_GT(action.RecordStart(), firstRecord);
    ASSERT_EQ(Redo().status, 0);
    EXPECT_EQ(SavedBytes(tree()), after);
}

// The second file keeps the records that an action may still read (a redone deletion's, read by
// its next undo) and lets go of those of the undone actions that a new edit drops.
TEST_P(HistoryTest, DroppedUndoneActionsLeaveOnlyReadableRecordsInTheSecondFile) {
    auto secondFileSize = [this] {
        unsigned long long size = 0;
        EXPECT_EQ(history().SecondFile()->GetFileInfo(&size, nullptr, nullptr), 0);
        return size;
    };
    const Bytes before = SavedBytes(tree());
    ASSERT_EQ(edits->Delete(Sel({4})), 0);
    const auto& deletion = *history().Actions().back();
    ASSERT_EQ(Undo().status, 0);
    ASSERT_EQ(Redo().status, 0);
    const uint64_t deletionEnd = deletion.SecondFileEnd();
    ASSERT_GT(deletionEnd, 0u);

    ASSERT_EQ(edits->Add({ZKNewWithArgsText<ZKObject>(CTestItem::_ClassID(), "")}, N(5),
                         kZKLinkModeLastChild),
              0);
    ASSERT_EQ(Undo().status, 0);
    EXPECT_GT(secondFileSize(), deletionEnd);
    ASSERT_EQ(edits->Revise(Sel({3}), SetLinked({3}, 5)), 0);
    EXPECT_EQ(secondFileSize(), deletionEnd) << "the undone creation's record goes";

    ASSERT_EQ(Undo().status, 0);
    ASSERT_EQ(Undo().status, 0) << "the deletion's record is read back whole";
    EXPECT_EQ(SavedBytes(tree()), before);
    ExpectWhole();
    ASSERT_EQ(edits->Revise(Sel({3}), SetLinked({3}, 6)), 0);
    EXPECT_EQ(secondFileSize(), 0u);
}

TEST_P(HistoryTest, UndoingAMoveOfThreeNodesRestoresEveryLink) {
    const Bytes before = SavedBytes(tree());
    ZKTreeSel moved;
    ASSERT_EQ(edits->Move(Sel({3, 4, 6}), N(2), kZKLinkModeAfter, &moved), 0);
    const Bytes after = SavedBytes(tree());
    const Step undo = Undo();
    ASSERT_EQ(undo.status, 0);
    EXPECT_EQ(undo.kinds, kZKTreeActionUndone | kZKTreeActionLinked);
    EXPECT_EQ(IDsOf(undo.result), (IDs{3, 4, 6}));
    EXPECT_EQ(SavedBytes(tree()), before);
    EXPECT_EQ(N(3)->Parent(), N(2));
    EXPECT_EQ(N(3)->Next(), N(4));
    EXPECT_EQ(N(6)->Parent(), N(5));
    ExpectWhole();
    ASSERT_EQ(Redo().status, 0);
    EXPECT_EQ(SavedBytes(tree()), after);
    ExpectWhole();
}

TEST_P(HistoryTest, ARevisionWithDescendantsIsUndoneWhole) {
    ZKDictionary moreInfo;
    moreInfo.SetValue("Key", ZKValueSetasSInt(4));
    ASSERT_EQ(edits->Revise(Sel({2}), SetLinked({3, 4}, 6), false, 8203, "Deep", true, moreInfo),
              0);
    const Step undo = Undo();
    ASSERT_EQ(undo.status, 0);
    EXPECT_EQ(IDsOf(undo.result), IDs{2});
    EXPECT_EQ(undo.moreInfo, moreInfo);
    EXPECT_EQ(Linked(N(3)), 0);
    EXPECT_EQ(Linked(N(4)), 0);
    const Step redo = Redo();
    ASSERT_EQ(redo.status, 0);
    EXPECT_EQ(IDsOf(redo.result), IDs{2});
    EXPECT_EQ(Linked(N(4)), 6);
    ExpectWhole();
}

// A node written twice by one revision (a folder and its item, both with descendants): the
// undo finds the item's state before the revision, not the first of its two new ones.
TEST_P(HistoryTest, ANodeWrittenTwiceByOneRevisionIsUndone) {
    ASSERT_EQ(edits->Revise(Sel({2, 3}), SetLinked({3}, 4), false, 8203, "Twice", true), 0);
    ASSERT_EQ(Undo().status, 0);
    EXPECT_EQ(Linked(N(3)), 0);
    ASSERT_EQ(Redo().status, 0);
    EXPECT_EQ(Linked(N(3)), 4);
    ExpectWhole();
}

TEST_P(HistoryTest, AMoveOfTwoNodesWritesTheActionChunk) {
    if (GetParam() != kZKFileMemory) GTEST_SKIP() << "the bytes are read from the memory stream";
    const uint64_t start = history().WritePosition();
    ASSERT_EQ(start % 8, 0u);
    ASSERT_EQ(edits->Move(Sel({3, 4}), N(5), kZKLinkModeLastChild), 0);
    const uint32_t actionID = history().Actions().back()->ActionID();

    Bytes expected;
    auto letters = [&](const char* four) { expected.insert(expected.end(), four, four + 4); };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) expected.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    letters("ACTN");
    u32(80);
    u32(actionID);
    letters("HLIK");
    u32(2);
    u32(3);
    u32(4);
    // Before: [3] first child of [2], followed by [4]. After: both after [6] under [5].
    u32(6);
    for (uint32_t id : {2u, 0u, 4u, 0u, 3u, 0u}) u32(id);
    u32(6);
    for (uint32_t id : {0u, 6u, 4u, 0u, 3u, 0u}) u32(id);
    expected.insert(expected.end(), 4, 0);

    const void* data = nullptr;
    unsigned long long size = 0;
    history().HistoryFile().GetMemoryStreamDataPtr(&data, &size);
    ASSERT_EQ(size, start + expected.size());
    const auto* bytes = static_cast<const unsigned char*>(data);
    EXPECT_EQ(Bytes(bytes + start, bytes + size), expected);
    EXPECT_EQ(history().WritePosition(), size);
}

// The document reads its tree as saved while the undo index is the saved one: each of these
// leaves the tree changed since the save at an undo index that equals it.
TEST_P(HistoryTest, ASavedStateThatCannotBeReachedNoLongerReadsAsSaved) {
    struct Case {
        const char* what;
        std::function<void(HistoryTest&)> run;
    };
    const Case cases[] = {
        {"save at 3, undo, register",
         [](HistoryTest& t) {
             for (ZKNodeID id : {3, 4, 6}) {
                 ASSERT_EQ(t.edits->Revise(t.Sel({id}), t.SetLinked({id}, 7)), 0);
             }
             t.history().ResetHistoryModifiedFlag();
             ASSERT_EQ(t.Undo().status, 0);
             ASSERT_EQ(t.edits->Revise(t.Sel({6}), t.SetLinked({6}, 8)), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(history().Reopen(), 0);
        EXPECT_TRUE(history().IsAtSavedIndex());
        c.run(*this);
        EXPECT_FALSE(history().IsAtSavedIndex());
        history().ResetHistoryModifiedFlag();
        EXPECT_TRUE(history().IsAtSavedIndex());
    }
}

TEST_P(HistoryTest, AFailingRegistrationLeavesTheHistoryAsItWas) {
    ASSERT_EQ(edits->Revise(Sel({4}), SetLinked({4}, 2)), 0);
    history().ResetHistoryModifiedFlag();
    const uint64_t end = history().WritePosition();
    CTestItem::sWritesBeforeFailure = 0;
    EXPECT_EQ(edits->Revise(Sel({3}), SetLinked({3}, 9)), CTestItem::kRecordFailure);
    CTestItem::sWritesBeforeFailure = -1;
    EXPECT_EQ(history().Actions().size(), 1u);
    EXPECT_EQ(history().UndoIndex(), 1u);
    EXPECT_EQ(history().WritePosition(), end);
    EXPECT_FALSE(history().IsAtSavedIndex());
    // The unrecorded change is lost to the history, which still undoes what it recorded: the
    // next revision of [3] goes back to [3]'s last recorded state.
    ASSERT_EQ(edits->Revise(Sel({3}), SetLinked({3}, 10)), 0);
    ASSERT_EQ(Undo().status, 0);
    EXPECT_EQ(Linked(N(3)), 0);
    ASSERT_EQ(Undo().status, 0);
    EXPECT_EQ(Linked(N(4)), 0);
    ExpectWhole();
}

TEST_P(HistoryTest, AFailingMergeStartsTheHistoryAgain) {
    const ZKTreeSel selection = Sel({3});
    ASSERT_EQ(edits->Revise(selection, SetLinked({3}, 7), true, 8201, "Nudge"), 0);
    LogCapture log;
    CTestItem::sFailOnce = true;
    CTestItem::sWritesBeforeFailure = 0;
    EXPECT_EQ(edits->Revise(selection, SetLinked({3}, 8), true, 8201, "Nudge"),
              CTestItem::kRecordFailure);
    EXPECT_EQ(log.Take().size(), 1u);
    const Bytes present = SavedBytes(tree());
    EXPECT_TRUE(history().IsOpen());
    EXPECT_EQ(Undo().status, kZKErrHistoryNothingToUndo);
    EXPECT_EQ(SavedBytes(tree()), present);
    EXPECT_EQ(Linked(N(3)), 8);
    EXPECT_FALSE(history().IsAtSavedIndex());
    // The new history works from the present state.
    ASSERT_EQ(edits->Revise(selection, SetLinked({3}, 9)), 0);
    ASSERT_EQ(Undo().status, 0);
    EXPECT_EQ(Linked(N(3)), 8);
    ExpectWhole();
}

TEST_P(HistoryTest, AGroupUndoFailingHalfwayPublishesWhatItUndid) {
    ASSERT_EQ(history().ActionGroupBegin(), 0);
    ASSERT_EQ(edits->Revise(Sel({3}), SetLinked({3}, 1)), 0);
    ASSERT_EQ(edits->Revise(Sel({4}), SetLinked({4}, 2)), 0);
    ASSERT_EQ(history().ActionGroupEnd(8212, "Both", nullptr), 0);
    history().ResetHistoryModifiedFlag();
    const std::vector<uint32_t> stamps = StampsOf(N(4));
    // The group's last action is undone first; reading node [3]'s earlier state then fails.
    CTestItem::sReadsBeforeFailure = 1;
    const Step undo = Undo();
    CTestItem::sReadsBeforeFailure = -1;
    EXPECT_EQ(undo.status, CTestItem::kRecordFailure);
    EXPECT_EQ(undo.kinds, 0u);
    EXPECT_EQ(Linked(N(4)), 0);
    EXPECT_NE(StampsOf(N(4)), stamps);
    EXPECT_EQ(history().UndoIndex(), 1u);
    EXPECT_FALSE(history().IsAtSavedIndex());
    ExpectWhole();
}

TEST_P(HistoryTest, AFailingCreationRedoLeavesNothingOutsideTheTree) {
    ASSERT_EQ(edits->Add({ZKNewWithArgsText<ZKObject>(CTestFolder::_ClassID(), ""),
                          ZKNewWithArgsText<ZKObject>(CTestItem::_ClassID(), "")},
                         N(5), kZKLinkModeLastChild),
              0);
    ASSERT_EQ(Undo().status, 0);
    history().ResetHistoryModifiedFlag();
    const Bytes undone = SavedBytes(tree());
    // The folder is read, the item fails: the folder must not leak.
    CTestItem::sReadsBeforeFailure = 0;
    EXPECT_EQ(Redo().status, CTestItem::kRecordFailure);
    CTestItem::sReadsBeforeFailure = -1;
    EXPECT_EQ(SavedBytes(tree()), undone);
    EXPECT_FALSE(history().IsAtSavedIndex());
    ExpectWhole();
    ASSERT_EQ(Redo().status, 0);
    EXPECT_NE(N(7), nullptr);
    ExpectWhole();
}

TEST_P(HistoryTest, AnUndoThatCannotLinkBackChangesNothing) {
    ASSERT_EQ(edits->Move(Sel({3}), N(6), kZKLinkModeAfter), 0);
    // Node [4], the moved node's old neighbour, goes without the history knowing.
    history().SetTemporarilyDisabled();
    ASSERT_EQ(edits->Delete(Sel({4})), 0);
    history().SetTemporarilyDisabledOff();
    const Bytes present = SavedBytes(tree());
    EXPECT_EQ(Undo().status, kZKErrTreeBadNodeID);
    EXPECT_EQ(SavedBytes(tree()), present);
    ExpectWhole();
}

TEST_P(HistoryTest, AnActionNamingNodesOfAnotherTreeIsRefused) {
    GrownTree other;
    GrowSample(other);
    // A one-node selection is not checked when built: the history checks the owner.
    const ZKTreeSel foreign = ZKTreeSelWithRawSelNodes(&tree(), NodesOf(other.tree(), {3}));
    ASSERT_EQ(foreign.Tree(), &tree());
    EXPECT_EQ(history().RegisterAction(
                  new ZKTreeHistoryActionOnRevise(8201, "Foreign", foreign, ZKDictionary(), false),
                  false),
              kZKErrTreeOtherTree);
    EXPECT_EQ(history().RegisterAction(new ZKTreeHistoryActionOnRevise(
                                           8201, "Empty", kZKNullTreeSel, ZKDictionary(), false),
                                       false),
              kZKErrTreeEmptySelection);
    EXPECT_TRUE(history().Actions().empty());
}

TEST_P(HistoryTest, TheFilesArePrivateAndGoWithTheHistory) {
    if (GetParam() != kZKFileTemporary) GTEST_SKIP() << "memory streams have no files";
    auto paths = [this] {
        std::vector<std::string> found;
        for (const ZKFile* file : {static_cast<const ZKFile*>(&history().HistoryFile()),
                                   static_cast<const ZKFile*>(history().SecondFile())}) {
            char system[kZKSystemPathBufferSize] = {};
            EXPECT_TRUE(ZKFileUtils::GetAsSystemPath(system, file->GetFilePath(), false));
            found.emplace_back(system);
        }
        return found;
    };
    char folder[kZKSystemPathBufferSize] = {};
    ASSERT_TRUE(
        ZKFileUtils::GetAsSystemPath(folder, ZKFileUtils::GetSystemTemporaryDirPath(), true));
    auto expectPrivate = [&](const std::vector<std::string>& files) {
        for (const std::string& file : files) {
            struct stat st {};
            ASSERT_EQ(lstat(file.c_str(), &st), 0) << file;
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            EXPECT_EQ(file.rfind(folder, 0), 0u) << file << " outside " << folder;
        }
    };
    auto expectGone = [](const std::vector<std::string>& files) {
        for (const std::string& file : files) {
            struct stat st {};
            EXPECT_NE(lstat(file.c_str(), &st), 0) << file;
        }
    };
    ASSERT_EQ(edits->Delete(Sel({4})), 0);
    ASSERT_EQ(Undo().status, 0);
    std::vector<std::string> open = paths();
    expectPrivate(open);
    ASSERT_EQ(history().Reopen(), 0);
    expectGone(open);
    open = paths();
    expectPrivate(open);
    history().Close();
    expectGone(open);
    ASSERT_EQ(history().Reopen(), 0);
    open = paths();
    edits.reset();
    expectGone(open);
}

// The current count at, between and past three entries, the last of them included: the end of
// the list is found without a search, and a position on the last entry must not count it.
TEST(HistoryChunkList, TheCurrentCountStopsAtTheFirstEntryAtOrPastThePosition) {
    struct Case {
        uint64_t position;
        uint32_t current;
    };
    const Case cases[] = {{0, 0}, {8, 0}, {9, 1}, {16, 1}, {23, 2}, {24, 2}, {25, 3}, {4096, 3}};
    for (const Case& c : cases) {
        for (const bool truncate : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.position << (truncate ? " truncated" : ""));
            ZKHistoryFile::ZKChunkList list;
            list.SetRecording(true);
            list.AddChunkPos(8, 1);
            list.AddChunkPos(16, 2);
            list.AddChunkPos(24, 1);
            list.SetCurrChunkPos(c.position, truncate);
            EXPECT_EQ(list.CurrentCount(), c.current);
            EXPECT_EQ(list.Count(), truncate ? c.current : 3u);
            // Node 1's current state is its last entry below the count.
            EXPECT_EQ(list.GetCurrentChunkPosForNode(1),
                      c.current >= 3 ? 24u : c.current >= 1 ? 8u : 0u);
        }
    }
}

// The list of node states against a plain scan of the same entries: thousands of states, so that
// the list runs over several of its blocks, truncated back across their boundaries at random and
// written on from there, with dense and hashed node identifiers.
TEST(HistoryChunkList, LookupsMatchAScanAcrossBlocksAndTruncations) {
    ZKHistoryFile::ZKChunkList list;
    list.SetRecording(true);
    std::vector<ZKChunkPos> model;
    size_t current = 0;
    const auto modelLast = [&](ZKNodeID id, size_t limit, int skip) -> uint64_t {
        for (size_t i = limit; i-- > 0;) {
            if (model[i].nodeID == id && skip-- == 0) return model[i].position;
        }
        return 0;
    };
    const auto modelBefore = [&](ZKNodeID id, uint64_t position) -> uint64_t {
        uint64_t found = 0;
        for (const ZKChunkPos& entry : model) {
            if (entry.nodeID == id && entry.position < position) found = entry.position;
        }
        return found;
    };
    const std::vector<ZKNodeID> ids = {1, 2, 7, 40, (1 << 20) + 3, 1 << 24};
    std::mt19937 random(2024);
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(list.Count(), model.size());
        ASSERT_EQ(list.CurrentCount(), current);
        ASSERT_TRUE(list.IsSortedByChunkPos());
        for (size_t i = 0; i < model.size(); i += 997) {
            EXPECT_EQ(list.Entry(static_cast<uint32_t>(i)).position, model[i].position);
            EXPECT_EQ(list.Entry(static_cast<uint32_t>(i)).nodeID, model[i].nodeID);
        }
        const uint64_t probe = model.empty() ? 8 : model[random() % model.size()].position + 1;
        for (ZKNodeID id : ids) {
            EXPECT_EQ(list.GetCurrentChunkPosForNode(id), modelLast(id, current, 0)) << id;
            EXPECT_EQ(list.GetPreviousChunkPosForNode(id), modelLast(id, current, 1)) << id;
            EXPECT_EQ(list.GetLastChunkPosForNodeBefore(id, probe), modelBefore(id, probe)) << id;
        }
    };
    uint64_t position = 8;
    for (int round = 0; round < 6; ++round) {
        const size_t added = 3000 + random() % 12000;
        for (size_t i = 0; i < added; ++i) {
            const ZKNodeID id = ids[random() % ids.size()];
            list.AddChunkPos(position, id);
            model.push_back({position, id});
            position += 8 * (1 + random() % 4);
        }
        list.SetCurrChunkPos(position, false);
        current = model.size();
        ASSERT_NO_FATAL_FAILURE(check("written"));
        // Back to an earlier state, then dropping what followed it, as an action written after
        // undos does.
        const uint64_t back = model[random() % model.size()].position;
        list.SetCurrChunkPos(back, false);
        current = static_cast<size_t>(
            std::find_if(model.begin(), model.end(),
                         [back](const ZKChunkPos& entry) { return entry.position >= back; }) -
            model.begin());
        ASSERT_NO_FATAL_FAILURE(check("undone"));
        list.SetCurrChunkPos(back, true);
        model.resize(current);
        ASSERT_NO_FATAL_FAILURE(check("truncated"));
        position = back;
    }
    list.Clear();
    model.clear();
    current = 0;
    EXPECT_FALSE(list.IsRecording());
    ASSERT_NO_FATAL_FAILURE(check("cleared"));
}

}  // namespace
