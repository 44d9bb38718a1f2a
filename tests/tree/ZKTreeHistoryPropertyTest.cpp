/*
 * Drives an undo history through a long pseudo-random script and compares the tree's saved bytes
 * with a model of what each undo index should hold. The model is a list of byte snapshots, one per
 * undo index: a successful edit outside a group, a revision or a closed group stores one, and an
 * undo or redo must reproduce the one at the index it lands on. The tree is filled before the
 * history opens, so entry 0 is the built score and undo cannot go behind it. After each step the
 * tree's coherency, the notifier's flags and the order of the history's chunk list are tested too.
 * The same test runs with history streams in memory and in temporary files.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbolAlias.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "tests/kernel/LogCapture.h"
#include "tests/objects/TestClasses.h"
#include "tests/tree/GrownTree.h"
#include "tests/tree/HistoryEdits.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/selections/ZKTreeSelCache.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A Score of about 300 nodes: two symbol layers of test and vector symbols, groups of symbols
// and aliases, and a marker layer; edited, undone and redone at random under a history, every
// state compared with the one last seen at the same undo index.
class HistoryScript {
public:
    HistoryScript(unsigned int seed) : fRandom(seed) {
        ZKNode* master = fScore.Add(fScore.root(), ZKNew<ZKObjectMasterLayer>(nullptr));
        fSymbolLayers[0] = fScore.Add(master, ZKNew<ZKObjectLayerSymbol>(nullptr));
        fSymbolLayers[1] = fScore.Add(master, ZKNew<ZKObjectLayerSymbol>(nullptr));
        fMarkerLayer = fScore.Add(master, ZKNew<ZKObjectLayerMarker>(nullptr));
        // With the master and three layers the counts give 4 + 135 + 20 + (40 to 60) + 25 + 60, so
        // 284 to 304 nodes below the root, depending on the size of each group.
        for (int i = 0; i < 135; ++i) fScore.Add(SymbolLayer(), NewSymbol());
        for (int i = 0; i < 20; ++i) {
            // With its aspect recorded, as grouping leaves it: a group read without one takes
            // its bounds' aspect, and would not read back as written.
            auto* made = ZKNew<ZKObjectSymbolGroup>("-bounds:(%d;%d;%d;%d)", i, i, i + 20, i + 20);
            made->SetAspectRatio(1.0);
            ZKNode* group = fScore.Add(SymbolLayer(), made);
            for (int k = Pick(2, 3); k > 0; --k) fScore.Add(group, NewSymbol());
        }
        for (int i = 0; i < 25; ++i) {
            // Gathered again for each alias, so a later alias may refer to a group or to an alias
            // made before it.
            const ZKNodeArray symbols = Shapes(true);
            fScore.Add(SymbolLayer(),
                       ZKNew<ZKObjectSymbolAlias>("-bounds:(0;0;9;9) -oid:%d", Any(symbols)->ID()));
        }
        for (int i = 0; i < 60; ++i) fScore.Add(fMarkerLayer, NewMarker());
        fEdits = std::make_unique<HistoryEdits>(fScore.tree());
        // The history must be open and at index 0 before the first snapshot, which becomes entry 0
        // of fSeen.
        EXPECT_EQ(history().Reopen(), 0);
        fSeen.push_back(SavedBytes(tree()));
    }

    ZKTree& tree() { return fScore.tree(); }
    ZKTreeHistory& history() { return fEdits->history(); }

    // One step of the script.
    void Step() {
        // Out of 100 draws about 12 undo, 8 redo, 8 make a group, 8 a revision stream and 64 a
        // single edit; a 15, for instance, falls in the redo range. An undo at the start or a redo
        // at the end does nothing.
        const int choice = Pick(0, 99);
        if (choice < 12) {
            Take(true, Pick(1, 3));
        } else if (choice < 20) {
            Take(false, Pick(1, 3));
        } else if (choice < 28) {
            Group();
        } else if (choice < 36) {
            ReviseStream();
        } else {
            Edit();
        }
        Check();
    }

    void UndoAllRedoAll() {
        // The index is read before the first undo, so exactly that many steps are taken, down to
        // entry 0. The redo may then ask for the whole action count, as it starts from index 0.
        Take(true, static_cast<int>(history().UndoIndex()));
        EXPECT_EQ(SavedBytes(tree()), fSeen.front());
        Take(false, static_cast<int>(history().Actions().size()));
        EXPECT_EQ(SavedBytes(tree()), fSeen.back());
        Check();
    }

private:
    // An entry of the nodes, at random.
    ZKNode* Any(const ZKNodeArray& nodes) {
        // The array must not be empty: size() - 1 would wrap around to the largest size_t.
        return nodes[std::uniform_int_distribution<size_t>(0, nodes.size() - 1)(fRandom)];
    }
    // Both ends are included. Every random choice draws from fRandom, so a seed replays its
    // script, and adding, removing or reordering a draw changes the steps that follow.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(fRandom); }
    ZKNode* SymbolLayer() { return fSymbolLayers[Pick(0, 1)]; }
    ZKObject* NewSymbol() {
        const int x = Pick(0, 500);
        if (Pick(0, 1) == 0) return ZKNew<CTestVectSymbol>(nullptr);
        return ZKNew<CTestSymbol>("-bounds:(%d;0;%d;10)", x, x + 10);
    }
    ZKObject* NewMarker() { return ZKNew<ZKObjectMarker>("-pos:(%d;0)", Pick(0, 500)); }

    // The symbols (with the groups, their symbols and the aliases) or the markers.
    ZKNodeArray Shapes(bool symbols) const {
        // Collected from the tree on each call, since edits, undo and redo add and remove nodes
        // and a kept list could point to nodes that are gone.
        ZKNodeArray found;
        for (const ZKNode* layer :
             symbols ? std::vector<const ZKNode*>{fSymbolLayers[0], fSymbolLayers[1]}
                     : std::vector<const ZKNode*>{fMarkerLayer}) {
            for (ZKNode* node = layer->Sub(); node != nullptr;
                 node = node->NextInRChildren(layer)) {
                found.push_back(node);
            }
        }
        return found;
    }
    // One to three shapes of one kind, in tree order; empty when there are none.
    ZKTreeSel Selection(bool symbols) {
        const ZKNodeArray shapes = Shapes(symbols);
        ZKNodeArray picked;
        if (!shapes.empty()) {
            // Drawn with replacement: one node may come up twice, and a group may be picked along
            // with one of its own symbols.
            for (int k = Pick(1, 3); k > 0; --k) picked.push_back(Any(shapes));
        }
        return ZKTreeSelWithNodes(&tree(), picked);
    }
    // True for three draws out of four, so symbols are edited more often than markers.
    bool PickSymbols() { return Pick(0, 3) != 0; }

    // A change by one edit that is not a revision stream; the tree is unchanged when it fails.
    void Edit() {
        // Taken before the edit so that a refusal, including the -1 of RunEdit itself, can be
        // shown to have left both the bytes and the action count alone.
        const Bytes before = SavedBytes(tree());
        const size_t actions = history().Actions().size();
        const int status = RunEdit();
        Note("edit " + std::to_string(fLastKind) + " status " + std::to_string(status));
        if (status != 0) {
            EXPECT_EQ(SavedBytes(tree()), before) << "a refused edit changed the tree";
            EXPECT_EQ(history().Actions().size(), actions);
            return;
        }
        // Inside a group the single edits have no undo index of their own; Group() stores one
        // snapshot when the group ends.
        if (!history().IsInGroup()) Seen();
    }

    int RunEdit() {
        const bool symbols = PickSymbols();
        ZKTreeSel selection = Selection(symbols);
        const int kind = Pick(0, 6);
        fLastKind = kind;
        // Adding needs no selection, so it can refill a layer whose shapes were all deleted.
        if (selection.IsEmpty() && kind != 0) return -1;
        ZKNode* target = symbols ? SymbolLayer() : fMarkerLayer;
        switch (kind) {
            case 0: {
                ZTObjectArray<ZKObject> objects;
                for (int k = Pick(1, 3); k > 0; --k)
                    objects.push_back(symbols ? NewSymbol() : NewMarker());
                const int status =
                    fEdits->Add(objects, target,
                                Pick(0, 1) == 0 ? kZKLinkModeFirstChild : kZKLinkModeLastChild);
                // After a failed Add the objects still belong to this function and must be deleted
                // here; after a successful one they must not be.
                if (status != 0) {
                    for (ZKObject* object : objects) ZKClass::DeleteObject(object);
                }
                return status;
            }
            case 1: {
                ZKTreeSelCache cache;
                // A failure to write the cache is returned before any paste, so Edit() then
                // expects an unchanged tree.
                if (int err = tree().WriteTreeSelToCache(&cache, selection)) return err;
                return fEdits->Paste(cache, target, kZKLinkModeLastChild);
            }
            case 2:
                return fEdits->Duplicate(selection);
            case 3:
                return fEdits->CopyTo(selection, target, kZKLinkModeFirstChild);
            // Deletion takes two of the seven kinds, against the four kinds that add nodes.
            case 4:
            case 5:
                return fEdits->Delete(selection);
            default: {
                // Before or after a shape of the same kind, or at an end of a layer.
                const ZKTreeSel place = Selection(symbols);
                if (!place.IsEmpty() && Pick(0, 1) == 0) {
                    ZKNode* at = place.Nodes().front();
                    ZKLinkMode mode = Pick(0, 1) == 0 ? kZKLinkModeBefore : kZKLinkModeAfter;
                    // Both at and mode are passed by address, and Move receives them as the check
                    // leaves them. A refusal here counts as a failed edit.
                    if (!tree().CanTreeSelMove(selection, &at, &mode)) return -1;
                    return fEdits->Move(selection, at, mode);
                }
                return fEdits->Move(selection, target, kZKLinkModeLastChild);
            }
        }
    }

    // Revisions of one selection: with override, a stream under one command and name makes one
    // step, until the user's gesture ends it (now and then, between two revisions).
    void ReviseStream() {
        const bool symbols = PickSymbols();
        // One selection object serves the whole stream: a revision merges only with one made on
        // the same selection, and a rebuilt one of the same nodes would start a new step.
        const ZKTreeSel selection = Selection(symbols);
        if (selection.IsEmpty()) return;
        const bool override = Pick(0, 1) == 0;
        for (int k = Pick(1, 4); k > 0; --k) {
            if (Pick(0, 4) == 0) {
                // May also come before the first revision, where it ends a stream left open by an
                // earlier step of the script.
                history().EndStream();
                Note("stream end");
            }
            const double shift = Pick(1, 90);
            const int status = fEdits->Revise(
                selection,
                [&] {
                    for (ZKObject* object : selection.Objects()) {
                        ZGRect bounds = ZKObjectShape::GetMapBounds(object);
                        // Both edges move by the same amount, so the width stays: 10 to 20 shifted
                        // by 5 becomes 15 to 25. The shift is at least 1, so a stream never
                        // returns to its start.
                        bounds.x0 += shift;
                        bounds.x1 += shift;
                        ZKObjectShape::SetMapBounds(object, bounds);
                    }
                },
                override, HistoryEdits::kCommand + 1, "Nudge", Pick(0, 3) == 0);
            ASSERT_EQ(status, 0);
            Note(std::string("revise override ") + (override ? "1" : "0"));
            // Needed after each revision, merged or not: a merged one leaves the index alone but
            // changes the state that belongs to it.
            if (!history().IsInGroup()) Seen();
        }
    }

    void Group() {
        ASSERT_EQ(history().ActionGroupBegin(), 0);
        Note("group begin");
        // Members may be refused, and a stream inside the group may hold several revisions, so the
        // number of recorded actions varies.
        for (int k = Pick(2, 4); k > 0; --k) {
            if (Pick(0, 3) == 0) {
                ReviseStream();
            } else {
                Edit();
            }
        }
        uint32_t kinds = 0;
        ASSERT_EQ(history().ActionGroupEnd(HistoryEdits::kCommand + 2, "Group", &kinds), 0);
        // Required whatever the members did, even if each of them was refused.
        EXPECT_NE(kinds & 0x1, 0u);
        Note("group end");
        Seen();
    }

    // Undoes (or redoes) up to the times; each state must be the one last seen at its index.
    void Take(bool undo, int times) {
        for (; times > 0; --times) {
            const uint32_t index = history().UndoIndex();
            // Stops quietly at either end of the history, so callers may ask for more steps than
            // there are.
            if (undo ? index == 0 : index == history().Actions().size()) return;
            ASSERT_EQ(undo ? history().CallUndo(nullptr, nullptr, nullptr, nullptr, nullptr)
                           : history().CallRedo(nullptr, nullptr, nullptr, nullptr, nullptr),
                      0);
            Note(undo ? "undo" : "redo");
            // Asserted first, because the next line indexes fSeen with this value.
            ASSERT_LT(history().UndoIndex(), fSeen.size());
            EXPECT_EQ(SavedBytes(tree()), fSeen[history().UndoIndex()]) << Trace();
            Check();
        }
    }

    // The last steps, for a failure's message.
    std::string Trace() const {
        std::string text;
        // With 30 notes the loop starts at 18. The test for more than 12 keeps the unsigned
        // subtraction from wrapping when there are fewer.
        for (size_t i = fTrace.size() > 12 ? fTrace.size() - 12 : 0; i < fTrace.size(); ++i) {
            text += "\n  " + fTrace[i];
        }
        return text;
    }
    void Note(const std::string& what) {
        fTrace.push_back(what + " -> index " + std::to_string(history().UndoIndex()) + " of " +
                         std::to_string(history().Actions().size()));
    }

    // The state at the present undo index, which drops those of a redo tail gone with it.
    void Seen() {
        // Say two undos went from index 6 to 4, with seven snapshots kept. A new edit gives index
        // 5: the resize to six drops entry 6, and entry 5 is overwritten. A merged revision at
        // index 5 keeps the size and replaces entry 5.
        fSeen.resize(history().UndoIndex() + 1);
        fSeen.back() = SavedBytes(tree());
    }

    void Check() {
        // Must exist before the coherency check, so that what the check logs can be shown in the
        // failure message.
        LogCapture log;
        const int coherency = tree().CheckTreeCoherency();
        const std::vector<std::string> lines = log.Take();
        ASSERT_EQ(coherency, 0) << Trace() << (lines.empty() ? std::string() : lines.front());
        EXPECT_EQ(fEdits->notifier().CheckObjectsFlags(), 0) << Trace();
        EXPECT_TRUE(history().HistoryFile().ChunkList().IsSortedByChunkPos());
    }

    std::mt19937 fRandom;
    // Declared before fEdits, which is built on its tree: members are destroyed in reverse order,
    // so the edits and their history go first.
    GrownTree fScore{kScoreDocumentType};
    ZKNode* fSymbolLayers[2] = {};
    ZKNode* fMarkerLayer = nullptr;
    std::unique_ptr<HistoryEdits> fEdits;
    // Indexed by undo index. Entries past the present index are the states that redo must bring
    // back.
    std::vector<Bytes> fSeen;
    std::vector<std::string> fTrace;
    int fLastKind = 0;
};

class HistoryPropertyTest : public ::testing::TestWithParam<unsigned int> {
protected:
    // Runs before the test body builds its script, so the history opens its streams in the mode
    // under test.
    void SetUp() override { ZKFile::SetPreferedModeCache(GetParam()); }
    // The mode is a static setting that outlives the fixture, so it is put back for the tests that
    // run afterwards.
    void TearDown() override { ZKFile::SetPreferedModeCache(kZKFileMemory); }
};

INSTANTIATE_TEST_SUITE_P(CacheModes, HistoryPropertyTest,
                         ::testing::Values(kZKFileMemory, kZKFileTemporary),
                         [](const ::testing::TestParamInfo<unsigned int>& info) {
                             // Becomes the end of the test's name, where GoogleTest accepts only
                             // letters, digits and underscores.
                             return std::string(info.param == kZKFileMemory ? "Memory"
                                                                            : "TemporaryFiles");
                         });

TEST_P(HistoryPropertyTest, EveryUndoAndRedoGivesTheStateLastSeenThere) {
    // One script per mode, each its own.
    HistoryScript script(GetParam() == kZKFileMemory ? 11u : 2026u);
    ASSERT_GE(script.tree().Nodes().size(), 290u);
    // An ASSERT in a helper only returns from that helper, so the loop itself has to look for
    // failures; otherwise later steps would go on from a state already known to be wrong.
    for (int step = 0; step < 1000 && !HasFailure(); ++step) script.Step();
    script.UndoAllRedoAll();
}

}  // namespace
