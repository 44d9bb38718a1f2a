// The document tree handler's composed edits on a Score of 10^4 vector symbols in one symbol
// layer, with a history in memory streams: aligning them all, then undoing and redoing it,
// beside writing the same nodes and reading them back in place twice (what an undo and a redo
// must do at least). "node_time" is the time per symbol. Then a long day of small edits, the same
// edit after few and after many earlier actions.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <map>
#include <memory>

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

// The page faults of the process so far: a first touch of memory that the system hands out
// costs from a few to some ninety microseconds a page on a shared virtual machine, so that a case
// that takes new memory each turn is read with the count beside its time.
long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

void ReportFaults(benchmark::State& state, long faultsBefore) {
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(PageFaults() - faultsBefore),
                           benchmark::Counter::kAvgIterations);
}

void Report(benchmark::State& state, long faultsBefore) {
    state.counters["node_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSymbols,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    ReportFaults(state, faultsBefore);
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
    const long faults = PageFaults();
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
    Report(state, faults);
}

void BM_WriteAndReinitTwice(benchmark::State& state) {
    Score& score = TheScore();
    ZKFile stream(kZKFileMemory);
    if (stream.CreateForReadWrite() != 0) BenchFail("no memory stream");
    const long faults = PageFaults();
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            stream.SetPos(0);
            if (score.symbols.WriteNodesToFile(stream, false) != 0) BenchFail("not written");
            stream.SetPos(0);
            if (score.symbols.ReinitNodesFromFile(stream) != 0) BenchFail("not read");
        }
    }
    Report(state, faults);
}

// A long day of editing: a Score of 10^3 symbols whose history already holds range(0) actions
// (each a symbol moved by one unit), then the same edit timed again and again, each one more
// action in the history. What an edit costs must not grow with the day: 10^5 earlier actions
// against 10^2.
constexpr int kDaySymbols = 1000;

struct Day {
    explicit Day(int actions) {
        BenchRegisterTreeClasses();
        WKDocumentTypeMgr::RegisterEngineDocumentTypes();
        ZKFile::SetPreferedModeCache(kZKFileMemory);
        if (tree.InitDefault(kScoreType) != 0) BenchFail("no Score");
        ZKNode* master =
            BenchAddNode(tree, tree.GetNode(kZKRootNodeID), ZKNew<ZKObjectMasterLayer>(nullptr));
        ZKNode* layer = BenchAddNode(tree, master, ZKNew<ZKObjectLayerSymbol>(nullptr));
        ZKTreeSel added;
        if (tree.DoTreeSelAddNewObjects(&added, nullptr, layer, kZKLinkModeLastChild,
                                        BenchSpreadSymbols(kDaySymbols)) != 0) {
            BenchFail("the symbols are not added");
        }
        symbols = added.Nodes();
        handler.SynchronizeFLFastLinks();
        if (handler.ReopenHistory() != 0) BenchFail("the history does not open");
        for (int i = 0; i < actions; ++i) Edit();
    }

    // One symbol moved by a unit, right and back on alternate turns, as one action.
    void Edit() {
        ZKTreeActionParam param(&tree);
        param.SetActionName(8299, "Move");
        ZKNodeArray one;
        one.push_back(symbols[turn % symbols.size()]);
        param.WithTreeRawSelNodes(one);
        const double dx = (turn / symbols.size()) % 2 == 0 ? 1.0 : -1.0;
        if (handler.DoTranslateShapes(param, ZGPoint{dx, 0.0}) != 0) BenchFail("not moved");
        ++turn;
    }

    ZKTree tree{0};
    WKTreeHandler handler{&tree};
    ZKNodeArray symbols;
    size_t turn = 0;
};

void BM_EditAfterActions(benchmark::State& state) {
    static std::map<int64_t, std::unique_ptr<Day>> sDays;
    std::unique_ptr<Day>& day = sDays[state.range(0)];
    if (!day) day = std::make_unique<Day>(static_cast<int>(state.range(0)));
    // Every edit keeps its action in memory, a few hundred bytes from the top of the heap, and
    // each new page of them costs a first touch. The day set up first would find them in the
    // free blocks its own setup left, the other in new pages: both start from a heap whose free
    // pages went back to the system, so that the two days pay alike for what they keep.
    malloc_trim(0);
    const long faults = PageFaults();
    for (auto _ : state) day->Edit();
    state.counters["history_actions"] = static_cast<double>(day->turn);
    ReportFaults(state, faults);
}

}  // namespace

BENCHMARK(BM_AlignUndoRedo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAndReinitTwice)->Unit(benchmark::kMillisecond);
// A fixed count of edits per run, so that the history of the short day stays short: each
// repetition adds 2000 actions to it.
BENCHMARK(BM_EditAfterActions)
    ->ArgName("actions")
    ->Arg(100)
    ->Arg(100000)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
