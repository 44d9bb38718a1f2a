// The tree handler on a Score of 10^5 vector symbols (ten symbol layers of 10^4 under the master
// layer), with a history in memory streams:
// - recording one symbol's revision (stamps, the history's action, the results), beside one
//   pass over the tree's node array: an edit costs what it touches, not the tree;
// - deleting a layer's 10^4 symbols and undoing it, beside writing those nodes into one "ARND"
//   chunk and reading them back: what the history must do at least.
// "node_time" is the time per node touched.
#include <benchmark/benchmark.h>

#include "bench/tree/BenchTrees.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "kernel/files/ZKFile.h"
#include "kernel/values/ZKDictionary.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/core/ZKTree.h"
#include "tree/handler/ZKTreeHandler.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeAllocator.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

constexpr unsigned int kScoreType = 2;
constexpr int kLayers = 10;
constexpr int kSymbolsPerLayer = 10000;

void Report(benchmark::State& state, size_t nodes) {
    state.counters["node_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(nodes),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The Score, its handler with an open memory history, and its symbol layers.
struct Score {
    Score() {
        BenchRegisterTreeClasses();
        WKDocumentTypeMgr::RegisterEngineDocumentTypes();
        ZKFile::SetPreferedModeCache(kZKFileMemory);
        if (tree.InitDefault(kScoreType) != 0) BenchFail("no Score");
        ZKNode* master = Add(tree.GetNode(kZKRootNodeID), ZKNew<ZKObjectMasterLayer>(nullptr));
        for (int i = 0; i < kLayers; ++i) {
            layers.push_back(Add(master, ZKNew<ZKObjectLayerSymbol>(nullptr)));
            ZTObjectArray<ZKObject> symbols;
            for (int k = 0; k < kSymbolsPerLayer; ++k) {
                symbols.push_back(ZKNew<CTestVectSymbol>(nullptr));
            }
            ZKTreeSel made;
            if (tree.DoTreeSelAddNewObjects(&made, nullptr, layers.back(), kZKLinkModeLastChild,
                                            symbols) != 0) {
                BenchFail("the symbols are not added");
            }
        }
        if (handler.ReopenHistory() != 0) BenchFail("the history does not open");
    }
    ZKNode* Add(ZKNode* target, ZKObject* object) { return BenchAddNode(tree, target, object); }

    ZKTree tree{0};
    ZKTreeHandler handler{&tree};
    ZKNodeArray layers;
};

Score& TheScore() {
    static Score score;
    return score;
}

void BM_ReviseOneSymbol(benchmark::State& state) {
    Score& score = TheScore();
    const ZKNode* symbol = score.layers[kLayers / 2]->Sub();
    for (auto _ : state) {
        ZKTreeActionParam param(&score.tree);
        param.SetActionName(8200, "Revise");
        param.WithTreeSel(ZKTreeSelWithNode(&score.tree, symbol));
        if (score.handler.DoReviseObjects(param, ZKDictionary(), false) != 0) {
            BenchFail("the revision is not recorded");
        }
    }
    Report(state, 1);
}

void BM_NodeArrayPass(benchmark::State& state) {
    Score& score = TheScore();
    for (auto _ : state) {
        size_t withObject = 0;
        for (const ZKNode* node : score.tree.Nodes()) withObject += node->Object() != nullptr;
        benchmark::DoNotOptimize(withObject);
    }
    Report(state, score.tree.Nodes().size());
}

void BM_DeleteAndUndoALayer(benchmark::State& state) {
    Score& score = TheScore();
    ZKNode* layer = score.layers[0];
    for (auto _ : state) {
        ZKTreeActionParam param(&score.tree);
        param.SetActionName(8200, "Delete");
        param.WithTreeSel(ZKTreeSelWithChildrenOfNode(&score.tree, layer));
        if (score.handler.DoDelete(param) != 0) BenchFail("the symbols are not deleted");
        ZKTreeActionParam undo(&score.tree);
        if (score.handler.DoUndo(undo) != 0) BenchFail("the deletion is not undone");
    }
    Report(state, kSymbolsPerLayer);
}

void BM_WriteAndReadTheSymbols(benchmark::State& state) {
    Score& score = TheScore();
    ZKNodeArray symbols;
    score.layers[0]->GrabChildren(&symbols);
    ZKFile stream(kZKFileMemory);
    if (stream.CreateForReadWrite() != 0) BenchFail("no memory stream");
    for (auto _ : state) {
        stream.SetPos(0);
        if (symbols.WriteNodesWithRChildrenToFile(stream) != 0) BenchFail("not written");
        stream.SetPos(0);
        ZKNodeAllocator allocator;
        ZKNodeArray read;
        if (read.InitNodesFromFile(stream, 0, allocator, nullptr) != 0) BenchFail("not read");
        read.DeleteAllNodes(true);
    }
    Report(state, kSymbolsPerLayer);
}

}  // namespace

BENCHMARK(BM_ReviseOneSymbol)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NodeArrayPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteAndUndoALayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAndReadTheSymbols)->Unit(benchmark::kMillisecond);
