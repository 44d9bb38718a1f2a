// The tree handler under a seeded random script: every edit with random selections (the root,
// repeats, nested and foreign nodes among them), targets and modes, easy groups, undo and redo,
// on a Score and, for far copies, a second Score. After every step the tree holds together and
// no stamp flag is left; every undo or redo gives the bytes last seen at its index, and every
// refused edit leaves the tree and the history as they were.
#include <gtest/gtest.h>

#include <functional>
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
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "tests/kernel/LogCapture.h"
#include "tests/objects/TestClasses.h"
#include "tests/tree/GrownTree.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/handler/ZKTreeHandler.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/selections/ZKTreePasteboard.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Command ID given to the direct edits; EasyGroup opens its groups under kCommand + 1, so the two
// kinds of history step carry different IDs.
constexpr int kCommand = 8260;

// Drives the handler and keeps a model beside it. Outside an easy group, fSeen holds one entry
// more than the history has actions, and entry i is the saved bytes of the tree at undo index i.
// Take compares against that model, Seen extends it, and a refused edit must leave both sides
// alone.
class HandlerScript {
public:
    explicit HandlerScript(unsigned int seed) : fRandom(seed) {
        ZKNode* master = fScore.Add(fScore.root(), ZKNew<ZKObjectMasterLayer>(nullptr));
        fLayers[0] = fScore.Add(master, ZKNew<ZKObjectLayerSymbol>(nullptr));
        fLayers[1] = fScore.Add(master, ZKNew<ZKObjectLayerSymbol>(nullptr));
        fMarkers = fScore.Add(master, ZKNew<ZKObjectLayerMarker>(nullptr));
        for (int i = 0; i < 70; ++i) fScore.Add(SymbolLayer(), NewSymbol());
        for (int i = 0; i < 10; ++i) {
            // Each group gets its own square, twenty wide: for i = 3 the text is
            // "-bounds:(3;3;23;23)".
            auto* made = ZKNew<ZKObjectSymbolGroup>("-bounds:(%d;%d;%d;%d)", i, i, i + 20, i + 20);
            made->SetAspectRatio(1.0);
            ZKNode* group = fScore.Add(SymbolLayer(), made);
            for (int k = Pick(2, 3); k > 0; --k) fScore.Add(group, NewSymbol());
        }
        for (int i = 0; i < 30; ++i) fScore.Add(fMarkers, NewMarker());
        // No edit of the script targets fFar, it only lends nodes, so the pointers kept in
        // fFarSymbols can be drawn from during the whole run.
        ZKNode* farLayer = GrowSymbolLayer(fFar);
        for (int i = 0; i < 10; ++i) fFarSymbols.push_back(fFar.Add(farLayer, NewSymbol()));
        // Opened once the tree is grown, so that the growing is no step: the bytes saved next
        // belong to undo index 0, where UndoAllRedoAll ends its way back.
        EXPECT_EQ(fHandler.ReopenHistory(), 0);
        fSeen.push_back(SavedBytes(tree()));
    }

    ZKTree& tree() { return fScore.tree(); }
    ZKTreeHandler& handler() { return fHandler; }

    void Step() {
        // Of a hundred draws, 12 undo, 6 redo, 10 run an easy group and 72 edit. Undo comes twice
        // as often as redo, so edits often meet a history that still has steps to redo.
        const int choice = Pick(0, 99);
        if (choice < 12) {
            Take(true, Pick(1, 3));
        } else if (choice < 18) {
            Take(false, Pick(1, 3));
        } else if (choice < 28) {
            EasyGroup();
        } else {
            Edit();
        }
        Check();
    }

    void UndoAllRedoAll() {
        // From index 5 of 8 this makes five undos, and the redo below then makes eight, so the run
        // ends at the newest state and not where it began.
        Take(true, static_cast<int>(fHandler.History().UndoIndex()));
        EXPECT_EQ(SavedBytes(tree()), fSeen.front());
        Take(false, static_cast<int>(fHandler.History().Actions().size()));
        EXPECT_EQ(SavedBytes(tree()), fSeen[fHandler.History().UndoIndex()]);
        Check();
    }

private:
    // Both ends are included. Every choice draws from the one generator, so a draw added or
    // dropped anywhere changes all the steps after it.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(fRandom); }
    // The list must not be empty: with no nodes the range would be 0 to -1, which the distribution
    // does not allow. Selection and EasyGroup test for that before they call it with shapes.
    ZKNode* Any(const ZKNodeArray& nodes) {
        return nodes[static_cast<size_t>(Pick(0, static_cast<int>(nodes.size()) - 1))];
    }
    ZKNode* SymbolLayer() { return fLayers[Pick(0, 1)]; }
    ZKObject* NewSymbol() {
        if (Pick(0, 1) == 0) return ZKNew<CTestVectSymbol>(nullptr);
        // The symbol is ten wide wherever it lands: x = 120 gives "-bounds:(120;0;130;10)".
        const int x = Pick(0, 500);
        return ZKNew<CTestSymbol>("-bounds:(%d;0;%d;10)", x, x + 10);
    }
    ZKObject* NewMarker() { return ZKNew<ZKObjectMarker>("-pos:(%d;0)", Pick(0, 500)); }

    // Every node below the layers: symbols, groups and their symbols, markers.
    ZKNodeArray Shapes() const {
        ZKNodeArray found;
        for (const ZKNode* layer : {fLayers[0], fLayers[1], fMarkers}) {
            // The walk enters groups, so a group and its own symbols are all candidates, and a
            // selection can hold a node together with one inside it.
            for (ZKNode* node = layer->Sub(); node != nullptr;
                 node = node->NextInRChildren(layer)) {
                found.push_back(node);
            }
        }
        return found;
    }
    // Any node at all, layers and the root included.
    ZKNode* AnyNode() { return Any(tree().Nodes()); }

    // One to three shapes, now and then with a repeat, a layer holding one of them, the root,
    // or, alone, a node of the other tree claimed for this one.
    ZKTreeSel Selection() {
        // Each odd case has one chance in twenty; the other sixteen draws leave the selection as
        // picked.
        const int odd = Pick(0, 19);
        if (odd == 0) return ZKTreeSelWithNode(&tree(), Any(fFarSymbols));
        const ZKNodeArray shapes = Shapes();
        ZKNodeArray picked;
        // Shapes are drawn with replacement, so a repeat can also turn up here without the odd
        // case that forces one.
        for (int k = Pick(1, 3); k > 0 && !shapes.empty(); --k) picked.push_back(Any(shapes));
        if (odd == 1 && !picked.empty()) picked.push_back(picked.front());
        if (odd == 2) picked.push_back(Pick(0, 1) == 0 ? fMarkers : SymbolLayer());
        if (odd == 3) picked.push_back(fScore.root());
        return ZKTreeSelWithRawSelNodes(&tree(), picked);
    }
    ZKTreeActionParam Param() {
        ZKTreeActionParam param(&tree());
        param.SetActionName(kCommand, "Edit");
        param.WithTreeSel(Selection());
        // One parameter in four has no target, so the edits that need one also go through their
        // fallback or their refusal.
        if (Pick(0, 3) != 0) param.WithTargetNode(AnyNode(), static_cast<ZKLinkMode>(Pick(1, 4)));
        return param;
    }

    // One edit through the handler's Dos; the tree and the history are unchanged when it fails.
    void Edit() {
        // Taken before RunEdit, because Revise changes objects on its own before the handler is
        // called.
        const Bytes before = SavedBytes(tree());
        const size_t actions = fHandler.History().Actions().size();
        const int status = RunEdit();
        Note("edit " + std::to_string(fLastKind) + " status " + std::to_string(status));
        if (status != 0) {
            EXPECT_EQ(SavedBytes(tree()), before) << "a refused edit changed the tree" << Trace();
            EXPECT_EQ(fHandler.History().Actions().size(), actions) << Trace();
            return;
        }
        // Inside an easy group the step is not finished yet; EasyGroup takes the bytes after
        // DoEasyEnd instead.
        if (!fHandler.History().IsInGroup()) Seen();
    }

    int RunEdit() {
        ZKTreeActionParam param = Param();
        const int kind = Pick(0, 9);
        fLastKind = kind;
        switch (kind) {
            case 0:
                return fHandler.DoDelete(param);
            case 1:
                return fHandler.DoCutToPasteboard(param, nullptr);
            case 2:
                return fHandler.DoCopyToPasteboard(param, nullptr);
            case 3:
                // With no cache given, the paste reads the shared pasteboard, which the cuts and
                // copies of earlier steps filled. Until one has succeeded, the paste is refused,
                // which is a valid outcome here.
                return fHandler.DoPasteFromPasteboard(param, nullptr, Pick(0, 1) ? "" : "Pasted");
            case 4:
                return fHandler.DoDuplicate(param);
            case 5:
                return fHandler.DoMoveTo(param);
            case 6: {
                if (Pick(0, 2) == 0) {
                    // A far copy: the selection comes from the other tree.
                    param.WithFarTreeSel(ZKTreeSelWithNode(&fFar.tree(), Any(fFarSymbols)));
                }
                return fHandler.DoCopyTo(param);
            }
            case 7: {
                ZTObjectArray<ZKObject> objects;
                for (int k = Pick(1, 3); k > 0; --k) {
                    objects.push_back(Pick(0, 2) ? NewSymbol() : NewMarker());
                }
                param.WithNewObjects(objects);
                const int status = fHandler.DoAddNewObjects(param);
                // A failed add leaves the objects with the caller, so they are freed here; after a
                // successful one the tree owns them.
                if (status != 0) ZKDeletes(&objects);
                return status;
            }
            // Kinds 8 and 9 both land here, so a revise is twice as likely as each other kind.
            default:
                return Revise(param);
        }
    }

    int Revise(ZKTreeActionParam& param) {
        const double shift = Pick(1, 90);
        // The objects are changed before DoReviseObjects records them, so the check must pass
        // first. Without it a refused revise would leave shifted bounds behind, and Edit would
        // find other bytes than before.
        if (fHandler.CheckReviseObjects(param) == 0) {
            for (ZKObject* object : param.TreeSel().Objects()) {
                if (!object->IsKindOf(ZKObjectShape::_Class())) continue;
                ZGRect bounds = ZKObjectShape::GetMapBounds(object);
                // Both edges move by the same amount and the width stays: a shift of 30 takes
                // 120..130 to 150..160.
                bounds.x0 += shift;
                bounds.x1 += shift;
                ZKObjectShape::SetMapBounds(object, bounds);
            }
        }
        param.WithOverrideHistory(Pick(0, 1) == 0);
        return fHandler.DoReviseObjects(param, ZKDictionary(), Pick(0, 3) == 0);
    }

    // An easy group of two to four edits on objects, some of them handler Dos.
    void EasyGroup() {
        fHandler.DoEasyStart(WKCommandInfo(kCommand + 1, "", "Group", "", "", "", ""), nullptr);
        Note("group begin");
        for (int k = Pick(2, 4); k > 0; --k) {
            // Collected anew each round, since the edit before may have deleted or added nodes.
            const ZKNodeArray shapes = Shapes();
            if (shapes.empty() || Pick(0, 2) == 0) {
                Edit();
                continue;
            }
            // The results of the easy edits are not looked at: a target may well be refused, and
            // what counts is the state once the group has ended.
            ZKObject* object = Any(shapes)->Object();
            ZKObject* target = AnyNode()->Object();
            const ZKLinkMode mode = static_cast<ZKLinkMode>(Pick(1, 4));
            bool moved = false;
            ZTObjectArray<ZKObject> copies;
            switch (Pick(0, 3)) {
                case 0:
                    fHandler.DoEasyDeleteObject(&object);
                    break;
                case 1:
                    fHandler.DoEasyMoveObject(&moved, &object, target, mode);
                    break;
                case 2:
                    fHandler.DoEasyCopyObject(&copies, &object, target, mode);
                    break;
                default: {
                    // Nothing is freed here on failure, unlike in RunEdit: the easy add disposes
                    // of a refused object itself and clears the pointer.
                    ZKObject* fresh = NewSymbol();
                    fHandler.DoEasyAddNewObject(&fresh, target, mode);
                    break;
                }
            }
            Note("easy edit");
        }
        const size_t before = fHandler.History().Actions().size();
        const uint32_t kinds = fHandler.DoEasyEnd();
        // A group that recorded something says it was done.
        if (fHandler.History().Actions().size() != before || kinds != 0) {
            // The lowest bit must go with the others: 0x601 passes, 0x600 would not.
            EXPECT_NE(kinds & 0x1u, 0u) << Trace();
        }
        Note("group end");
        Seen();
    }

    void Take(bool undo, int times) {
        for (; times > 0; --times) {
            const uint32_t index = fHandler.History().UndoIndex();
            // The count is an upper limit: at index 2, a call for three undos makes two and
            // returns.
            if (undo ? index == 0 : index == fHandler.History().Actions().size()) return;
            ZKTreeActionParam param(&tree());
            ASSERT_EQ(undo ? fHandler.DoUndo(param) : fHandler.DoRedo(param), 0) << Trace();
            Note(undo ? "undo" : "redo");
            // Guards the lookup on the next line; an index beyond the states seen ends the call
            // instead of reading past the vector.
            ASSERT_LT(fHandler.History().UndoIndex(), fSeen.size());
            EXPECT_EQ(SavedBytes(tree()), fSeen[fHandler.History().UndoIndex()]) << Trace();
            Check();
        }
    }

    std::string Trace() const {
        std::string text;
        // Starts twelve notes from the end: with 30 notes at i = 18. The size is compared before
        // the subtraction because an unsigned difference below zero would wrap.
        for (size_t i = fTrace.size() > 12 ? fTrace.size() - 12 : 0; i < fTrace.size(); ++i) {
            text += "\n  " + fTrace[i];
        }
        return text;
    }
    void Note(const std::string& what) {
        fTrace.push_back(what + " -> index " + std::to_string(fHandler.History().UndoIndex()) +
                         " of " + std::to_string(fHandler.History().Actions().size()));
    }
    // The state at the present undo index. An edit that recorded nothing (a copy, an idle
    // move) keeps the redo tail, and the states seen there with it.
    void Seen() {
        // After a recorded edit at index 3 of 8, the history has 4 actions, so the vector is cut
        // to 5 entries and the new bytes go to entry 4. The states of the dropped redo steps go
        // with the cut.
        fSeen.resize(fHandler.History().Actions().size() + 1);
        fSeen[fHandler.History().UndoIndex()] = SavedBytes(tree());
    }
    void Check() {
        // Catches what the coherency check logs, so that its first line can be shown in the
        // failure message.
        LogCapture log;
        const int coherency = tree().CheckTreeCoherency();
        const std::vector<std::string> lines = log.Take();
        // A failed ASSERT leaves only this method, not its callers; the loop in the test stops the
        // script through HasFailure.
        ASSERT_EQ(coherency, 0) << Trace() << (lines.empty() ? std::string() : lines.front());
        EXPECT_EQ(fHandler.Notifier().CheckObjectsFlags(), 0) << Trace();
    }

    std::mt19937 fRandom;
    GrownTree fScore{kScoreDocumentType};
    GrownTree fFar{kScoreDocumentType};
    ZKNode* fLayers[2] = {};
    ZKNode* fMarkers = nullptr;
    ZKNodeArray fFarSymbols;
    // Must stay below fScore: members are built in the order of their declaration, and this one
    // takes the address of fScore's tree.
    ZKTreeHandler fHandler{&fScore.tree()};
    std::vector<Bytes> fSeen;
    std::vector<std::string> fTrace;
    // Lets Edit name the kind in its note after RunEdit has returned only a status.
    int fLastKind = 0;
};

class HandlerPropertyTest : public ::testing::TestWithParam<unsigned int> {
protected:
    void SetUp() override { ZKFile::SetPreferedModeCache(GetParam()); }
    void TearDown() override {
        // The pasteboard and the cache mode are shared by the whole process, so both are put back
        // for the tests that follow.
        ZKTreePasteboard::sShared.Clear();
        ZKFile::SetPreferedModeCache(kZKFileMemory);
    }
};

INSTANTIATE_TEST_SUITE_P(CacheModes, HandlerPropertyTest,
                         ::testing::Values(kZKFileMemory, kZKFileTemporary),
                         [](const ::testing::TestParamInfo<unsigned int>& info) {
                             return std::string(info.param == kZKFileMemory ? "Memory"
                                                                            : "TemporaryFiles");
                         });

TEST_P(HandlerPropertyTest, EveryStepKeepsTheTreeAndItsHistoryInStep) {
    // Each cache mode runs a script of its own, fixed by its seed, so a failure comes back on the
    // next run of the same build.
    HandlerScript script(GetParam() == kZKFileMemory ? 7u : 1999u);
    for (int step = 0; step < 2000 && !HasFailure(); ++step) script.Step();
    script.UndoAllRedoAll();
}

}  // namespace
