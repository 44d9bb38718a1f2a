// The executor's drag and drop of 10^4 vector symbols from one Score into another (a far copy),
// its undo and its redo, each through the executor with the histories in memory streams, beside
// writing the same nodes to a memory stream and reading them back as new nodes (what a copy, an
// undo and a redo must do at least). "node_time" is the time per symbol.
#include <benchmark/benchmark.h>

#include "bench/tree/BenchTrees.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKPrefs.h"
#include "kernel/files/ZKFile.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeAllocator.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

constexpr uint32_t kScoreType = 2;
constexpr int kSymbols = 10000;

void Report(benchmark::State& state) {
    state.counters["node_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSymbols,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

ZKNode* SymbolLayerOf(const WKDocument& document) {
    for (ZKNode* node : document.Tree()->Nodes()) {
        if (node->Object()->IsKindOf(ZKObjectLayerSymbol::_Class())) return node;
    }
    BenchFail("no symbol layer");
}

WKDocument* NewScore(const char* name) {
    auto* score = new WKDocument(kScoreType, kWKDocumentFlagNotRegistered);
    if (score->OnDocumentNew(ZKString(name), 0, true) != 0) BenchFail("no Score");
    if (score->History().Reopen() != 0) BenchFail("the history does not open");
    return score;
}

// Two Scores: the source with its symbols, each at a place of its own, and the target the drops
// go to; the command log off.
struct Scores {
    Scores() {
        BenchRegisterTreeClasses();
        WKDocumentTypeMgr::RegisterEngineDocumentTypes();
        WKPrefs::sShared.SetupDefaults();
        WKCommands::BuildCommandInfoList();
        gWKPrefs->SetInternalVerboseLevel(0);
        ZKFile::SetPreferedModeCache(kZKFileMemory);
        source = NewScore("source");
        target = NewScore("target");
        const ZTObjectArray<ZKObject> made = BenchSpreadSymbols(kSymbols);
        ZKTreeSel added;
        if (source->Tree()->DoTreeSelAddNewObjects(&added, nullptr, SymbolLayerOf(*source),
                                                   kZKLinkModeLastChild, made) != 0) {
            BenchFail("the symbols are not added");
        }
        symbols = added.Nodes();
        targetLayer = SymbolLayerOf(*target);
    }

    // The drop of every symbol on the target's symbol layer, as a view makes it.
    void Drop() const {
        WKGandlerParam param(target);
        param.Action().WithFarTreeSel(ZKTreeSelWithRawSelNodes(source->Tree(), symbols));
        param.Action().WithTargetNode(targetLayer, kZKLinkModeLastChild);
        if (WKGandler::sShared.DoCmd_SmartDragAndDrop(param) != 0) BenchFail("not dropped");
    }
    void Undo() const {
        WKGandlerParam param(target);
        if (WKGandler::sShared.DoCmd_EditUndo(param) != 0) BenchFail("not undone");
    }
    void Redo() const {
        WKGandlerParam param(target);
        if (WKGandler::sShared.DoCmd_EditRedo(param) != 0) BenchFail("not redone");
    }

    WKDocument* source = nullptr;
    WKDocument* target = nullptr;
    ZKNode* targetLayer = nullptr;
    ZKNodeArray symbols;
};

Scores& TheScores() {
    static Scores scores;
    return scores;
}

void BM_DropFarCopy(benchmark::State& state) {
    const Scores& scores = TheScores();
    for (auto _ : state) {
        scores.Drop();
        state.PauseTiming();
        scores.Undo();
        state.ResumeTiming();
    }
    Report(state);
}

void BM_DropUndo(benchmark::State& state) {
    const Scores& scores = TheScores();
    for (auto _ : state) {
        state.PauseTiming();
        scores.Drop();
        state.ResumeTiming();
        scores.Undo();
    }
    Report(state);
}

// The same undo on the tree handler itself: what the executor adds to it.
void BM_DropUndoOnTheHandler(benchmark::State& state) {
    const Scores& scores = TheScores();
    for (auto _ : state) {
        state.PauseTiming();
        scores.Drop();
        state.ResumeTiming();
        ZKTreeActionParam undo(scores.target->Tree());
        if (scores.target->TreeHandler().DoUndo(undo) != 0) BenchFail("not undone");
    }
    Report(state);
}

void BM_DropRedo(benchmark::State& state) {
    const Scores& scores = TheScores();
    scores.Drop();
    scores.Undo();
    for (auto _ : state) {
        scores.Redo();
        state.PauseTiming();
        scores.Undo();
        state.ResumeTiming();
    }
    Report(state);
}

void BM_WriteNodes(benchmark::State& state) {
    const Scores& scores = TheScores();
    ZKFile stream(kZKFileMemory);
    if (stream.CreateForReadWrite() != 0) BenchFail("no memory stream");
    for (auto _ : state) {
        stream.SetPos(0);
        if (scores.symbols.WriteNodesToFile(stream, false) != 0) BenchFail("not written");
    }
    Report(state);
}

void BM_InitNodes(benchmark::State& state) {
    const Scores& scores = TheScores();
    ZKFile stream(kZKFileMemory);
    if (stream.CreateForReadWrite() != 0) BenchFail("no memory stream");
    if (scores.symbols.WriteNodesToFile(stream, false) != 0) BenchFail("not written");
    for (auto _ : state) {
        stream.SetPos(0);
        ZKNodeAllocator allocator;
        ZKNodeArray read;
        if (read.InitNodesFromFile(stream, 0, allocator, nullptr) != 0) BenchFail("not read");
        state.PauseTiming();
        read.DeleteAllNodes(true);
        state.ResumeTiming();
    }
    Report(state);
}

}  // namespace

BENCHMARK(BM_DropFarCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropUndoOnTheHandler)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropRedo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitNodes)->Unit(benchmark::kMillisecond);
