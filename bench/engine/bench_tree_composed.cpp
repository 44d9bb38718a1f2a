// The document tree handler's composed edits on a Score of 10^4 vector symbols in one symbol
// layer, with a history in memory streams: aligning them all, then undoing and redoing it,
// beside writing the same nodes and reading them back in place twice (what an undo and a redo
// must do at least). "node_time" is the time per symbol.
#include <benchmark/benchmark.h>

#include "bench/tree/BenchTrees.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "kernel/files/ZKFile.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

constexpr unsigned int kScoreType = 2;
constexpr int kSymbols = 10000;

void Report(benchmark::State& state) {
    state.counters["node_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSymbols,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The Score, its document handler with an open memory history, and its symbols, each at its own
// place so that aligning moves every one.
struct Score {
    Score() {
        BenchRegisterTreeClasses();
        WKDocumentTypeMgr::RegisterEngineDocumentTypes();
        ZKFile::SetPreferedModeCache(kZKFileMemory);
        if (tree.InitDefault(kScoreType) != 0) BenchFail("no Score");
        ZKNode* master = Add(tree.GetNode(kZKRootNodeID), ZKNew<ZKObjectMasterLayer>(nullptr));
        layer = Add(master, ZKNew<ZKObjectLayerSymbol>(nullptr));
        const ZTObjectArray<ZKObject> made = BenchSpreadSymbols(kSymbols);
        ZKTreeSel added;
        if (tree.DoTreeSelAddNewObjects(&added, nullptr, layer, kZKLinkModeLastChild, made) != 0) {
            BenchFail("the symbols are not added");
        }
        symbols = added.Nodes();
        handler.SynchronizeFLFastLinks();
        if (handler.ReopenHistory() != 0) BenchFail("the history does not open");
    }
    ZKNode* Add(ZKNode* target, ZKObject* object) { return BenchAddNode(tree, target, object); }

    ZKTree tree{0};
    WKTreeHandler handler{&tree};
    ZKNode* layer = nullptr;
    ZKNodeArray symbols;
};

Score& TheScore() {
    static Score score;
    return score;
}

void BM_AlignUndoRedo(benchmark::State& state) {
    Score& score = TheScore();
    ZKSymbolAlignment alignment = kZKSymbolAlignHorBottom;
    for (auto _ : state) {
        ZKTreeActionParam param(&score.tree);
        param.SetActionName(8298, "Align");
        param.WithTreeRawSelNodes(score.symbols);
        if (score.handler.DoAlignSymbols(param, alignment) != 0) BenchFail("not aligned");
        ZKTreeActionParam undo(&score.tree);
        if (score.handler.DoUndo(undo) != 0) BenchFail("not undone");
        ZKTreeActionParam redo(&score.tree);
        if (score.handler.DoRedo(redo) != 0) BenchFail("not redone");
        // Each turn moves the symbols again.
        alignment = alignment % kZKSymbolAlignVerRight + 1;
    }
    Report(state);
}

void BM_WriteAndReinitTwice(benchmark::State& state) {
    Score& score = TheScore();
    ZKFile stream(kZKFileMemory);
    if (stream.CreateForReadWrite() != 0) BenchFail("no memory stream");
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            stream.SetPos(0);
            if (score.symbols.WriteNodesToFile(stream, false) != 0) BenchFail("not written");
            stream.SetPos(0);
            if (score.symbols.ReinitNodesFromFile(stream) != 0) BenchFail("not read");
        }
    }
    Report(state);
}

}  // namespace

BENCHMARK(BM_AlignUndoRedo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAndReinitTwice)->Unit(benchmark::kMillisecond);
