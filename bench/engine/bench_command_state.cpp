// The Edit menu's refresh on a Score of 10^4 selected vector symbols: the undo and redo states
// and the generic state of every identifier the executor's table lists, through the executor,
// beside the same Can and Check calls made on the document's tree handler directly. The
// executor should add no more than finding the document and choosing the call.
#include <benchmark/benchmark.h>

#include "bench/tree/BenchTrees.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

constexpr int kSymbols = 10000;

// The identifiers the generic state answers, in the table's order.
constexpr int kGenericIDs[] = {8229, 8230, 8235, 8236, 8237, 8238, 8239, 8241, 8242, 8243, 8244,
                               8275, 8279, 8280, 8281, 8282, 8283, 8284, 8297, 8298, 8299, 8300,
                               8301, 8302, 8303, 8304, 8305, 8306, 8307, 8308, 8309};

// A new Score with its default folders, 10^4 symbols in its first symbol layer, all selected.
struct Score {
    Score() {
        BenchRegisterTreeClasses();
        WKDocumentTypeMgr::RegisterEngineDocumentTypes();
        WKCommands::BuildCommandInfoList();
        if (document->OnDocumentNew("Bench", 0, true) != 0) BenchFail("no Score");
        ZKNode* layer = nullptr;
        for (ZKNode* node : document->Tree()->Nodes()) {
            if (node->Object()->IsKindOf(ZKObjectLayerSymbol::_Class())) layer = node;
        }
        if (layer == nullptr) BenchFail("no symbol layer");
        ZTObjectArray<ZKObject> made;
        for (int k = 0; k < kSymbols; ++k) made.push_back(ZKNew<CTestVectSymbol>(nullptr));
        ZKTreeSel added;
        if (document->Tree()->DoTreeSelAddNewObjects(&added, nullptr, layer, kZKLinkModeLastChild,
                                                     made) != 0) {
            BenchFail("the symbols are not added");
        }
        param.Action().WithTreeSel(added);
    }

    WKDocument* document = new WKDocument(2, 0);
    WKGandlerParam param{document};
};

Score& TheScore() {
    static Score score;
    return score;
}

void BM_MenuRefreshThroughTheExecutor(benchmark::State& state) {
    Score& score = TheScore();
    for (auto _ : state) {
        ZKString undo;
        ZKString redo;
        int offered = WKGandler::sShared.GetUndoRedoState(8229, score.param, &undo);
        offered += WKGandler::sShared.GetUndoRedoState(8230, score.param, &redo);
        for (int id : kGenericIDs) offered += WKGandler::sShared.CanGenericCommand(id, score.param);
        benchmark::DoNotOptimize(offered);
    }
}

void BM_MenuRefreshOnTheHandler(benchmark::State& state) {
    Score& score = TheScore();
    const WKTreeHandler& h = score.document->TreeHandler();
    const ZKTreeActionParam& a = score.param.Action();
    for (auto _ : state) {
        ZKString undo;
        ZKString redo;
        int offered = h.CanUndo(nullptr, &undo);
        offered += h.CanRedo(nullptr, &redo);
        offered += h.CanUndo(nullptr, nullptr) + h.CanRedo(nullptr, nullptr);
        offered += h.CanCutToPasteboard(a) + h.CanCopyToPasteboard(a) +
                   h.CanPasteFromPasteboard(a) + h.CanDuplicate(a) + h.CanDelete(a);
        offered += (h.CheckGroupSymbols(a) == 0) + (h.CheckUngroupSymbols(a) == 0);
        offered += (h.CheckBringToFront(a, nullptr, nullptr) == 0) +
                   (h.CheckSendToBack(a, nullptr, nullptr) == 0);
        offered += (h.CheckNewFolderShape(a, nullptr, nullptr) == 0);
        offered += h.CanNewAlgorithm(a, kZKNullClassID) + h.CanNewLayerGroup(a) +
                   h.CanNewLayerMarker(a) + h.CanNewLayerSymbol(a) + h.CanNewLayerBack(a);
        offered += (h.CheckAmalgamateLayers(a) == 0);
        for (int k = 0; k < 7; ++k) offered += (h.CheckAlignSymbols(a) == 0);
        for (int k = 0; k < 2; ++k) {
            offered += (h.CheckPasteReplaceSymbols(a, kZKSymbolPropAll) == 0) +
                       (h.CheckRandomSymbols(a, kZKSymbolPropAll) == 0);
        }
        offered += (h.CheckAliasSymbols(a) == 0) + (h.CheckReifySymbols(a) == 0);
        benchmark::DoNotOptimize(offered);
    }
}

}  // namespace

BENCHMARK(BM_MenuRefreshThroughTheExecutor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuRefreshOnTheHandler)->Unit(benchmark::kMicrosecond);
