// The undo/redo history over a tree of 10^5 objects (folders of 100 items under the root), with
// memory streams (argument 32) and with temporary files (argument 16):
// - registering a one-node revision on a history of 10^3 actions, beside writing the same
//   "ACTN" chunk into a memory stream: the chunk list is searched, not scanned;
// - undoing a revision of 10^4 nodes, beside re-reading those nodes from one "ARND" chunk: each
//   node's earlier state is found through its own chain of positions;
// - opening the history, beside writing the tree's "ARND" chunk into a memory stream.
// "node_time" is the time per node written or read.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/tree/BenchTrees.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/values/ZKDictionary.h"
#include "tree/core/ZKTree.h"
#include "tree/history/ZKTreeHistory.h"
#include "tree/history/ZKTreeHistoryActions.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/nodes/ZKNodeIDArray.h"
#include "tree/notifier/ZKTreeNotifier.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

constexpr int kNodes = 100000;
constexpr int kActions = 1000;
constexpr size_t kRevisedNodes = 10000;

ZKTree& Tree() {
    return BenchLoadedTree(kNodes, kBenchTreeFolders);
}

void Report(benchmark::State& state, size_t nodes) {
    state.counters["node_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(nodes),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A history opened on the tree in the cache mode of the benchmark's argument.
struct OpenHistory {
    explicit OpenHistory(benchmark::State& state) {
        ZKFile::SetPreferedModeCache(static_cast<unsigned int>(state.range(0)));
        history = std::make_unique<ZKTreeHistory>(&Tree(), &notifier);
        if (history->Reopen() != 0) BenchFail("the history does not open");
    }
    ~OpenHistory() { ZKFile::SetPreferedModeCache(kZKFileMemory); }

    void Revise(const ZKTreeSel& selection) {
        if (history->RegisterAction(
                new ZKTreeHistoryActionOnRevise(8200, "Revise", selection, ZKDictionary(), false),
                false) != 0) {
            BenchFail("a revision is not recorded");
        }
    }

    ZKTreeNotifier notifier{&Tree()};
    std::unique_ptr<ZKTreeHistory> history;
};

ZKNode* NodeAt(size_t index) {
    return Tree().Nodes()[index % Tree().Nodes().size()];
}

// The history starts again, paused, every kActions registrations, so that it always holds
// between 10^3 and 2 × 10^3 actions.
void BM_RegisterRevision(benchmark::State& state) {
    OpenHistory open(state);
    const ZKTreeSel selection = ZKTreeSelWithNode(&Tree(), NodeAt(kNodes / 2));
    size_t registered = kActions;
    for (auto _ : state) {
        if (registered == kActions) {
            state.PauseTiming();
            if (open.history->Reopen() != 0) BenchFail("the history does not open");
            for (size_t i = 0; i < kActions; ++i) {
                open.Revise(ZKTreeSelWithNode(&Tree(), NodeAt(i * 97)));
            }
            registered = 0;
            state.ResumeTiming();
        }
        open.Revise(selection);
        ++registered;
    }
    Report(state, 1);
}

// The same bytes: header, identifier, kind, identifiers and the node's "ARND" chunk.
void BM_WriteRevisionChunk(benchmark::State& state) {
    ZKFile stream(kZKFileMemory);
    if (stream.CreateForReadWrite() != 0) BenchFail("no memory stream");
    const ZKNodeArray nodes{NodeAt(kNodes / 2)};
    ZKNodeIDArray ids;
    nodes.GrabNodeIDs(&ids);
    for (auto _ : state) {
        stream.SetPos(0);
        ZKFileChunk chunk;
        chunk.signature = ZKFourCC("ACTN");
        ZKFileWriteChunkHeader(stream, chunk);
        ZKFileWriteUInt32(stream, 1);
        ZKFileWriteSignat32(stream, ZKFourCC("HREV"));
        ZKFileWriteNumbersT(stream, ids);
        if (nodes.WriteNodesToFile(stream, true) != 0) BenchFail("the node is not written");
        ZKFileWritePadding64(stream);
        ZKFileWriteChunkComplete(stream, chunk);
    }
    Report(state, 1);
}

ZKNodeArray RevisedNodes() {
    ZKNodeArray nodes;
    for (size_t i = 0; nodes.size() < kRevisedNodes; i += 7) nodes.push_back(NodeAt(1 + i));
    return nodes;
}

void BM_UndoRevision(benchmark::State& state) {
    OpenHistory open(state);
    for (size_t i = 0; i < kActions; ++i) open.Revise(ZKTreeSelWithNode(&Tree(), NodeAt(i * 97)));
    open.Revise(ZKTreeSelWithRawSelNodes(&Tree(), RevisedNodes()));
    for (auto _ : state) {
        if (open.history->CallUndo(nullptr, nullptr, nullptr, nullptr, nullptr) != 0) {
            BenchFail("the undo failed");
        }
        state.PauseTiming();
        if (open.history->CallRedo(nullptr, nullptr, nullptr, nullptr, nullptr) != 0) {
            BenchFail("the redo failed");
        }
        state.ResumeTiming();
    }
    Report(state, kRevisedNodes);
}

void BM_ReinitNodes(benchmark::State& state) {
    const ZKNodeArray nodes = RevisedNodes();
    ZKFile stream(kZKFileMemory);
    if (stream.CreateForReadWrite() != 0 || nodes.WriteNodesToFile(stream, true) != 0) {
        BenchFail("the nodes are not written");
    }
    for (auto _ : state) {
        stream.SetPos(0);
        if (nodes.ReinitNodesFromFile(stream) != 0) BenchFail("the nodes are not read");
    }
    Report(state, kRevisedNodes);
}

void BM_Reopen(benchmark::State& state) {
    OpenHistory open(state);
    for (auto _ : state) {
        if (open.history->Reopen() != 0) BenchFail("the history does not open");
    }
    Report(state, kNodes);
}

void BM_WriteTree(benchmark::State& state) {
    ZKFile stream(kZKFileMemory);
    if (stream.CreateForReadWrite() != 0) BenchFail("no memory stream");
    for (auto _ : state) {
        stream.SetPos(0);
        if (Tree().WriteToBinFile(stream) != 0) BenchFail("the tree is not written");
    }
    Report(state, kNodes);
}

}  // namespace

BENCHMARK(BM_RegisterRevision)
    ->Arg(kZKFileMemory)
    ->Arg(kZKFileTemporary)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteRevisionChunk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRevision)
    ->Arg(kZKFileMemory)
    ->Arg(kZKFileTemporary)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReinitNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reopen)->Arg(kZKFileMemory)->Arg(kZKFileTemporary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTree)->Unit(benchmark::kMillisecond);
