// Edits of a tree of 10^5 objects (folders of 100 items under the root): a selection of two nodes
// put in tree order beside a bare pre-order walk of the whole tree, which it cannot do without;
// and a copy of 10^4 nodes into a selection cache pasted back into the tree, beside the bare
// writing of those nodes' "ARND" chunk into memory and the reading of it back, which are the
// heart of the copy and the paste. "node_time" is the time per node of the tree or the copy.
#include <benchmark/benchmark.h>

#include "bench/tree/BenchTrees.h"
#include "kernel/files/ZKFile.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeAllocator.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/selections/ZKTreeSelCache.h"

namespace {

constexpr int kTreeNodes = 100000;
// The folders copied, each with its 100 items: 9999 nodes.
constexpr size_t kCopiedFolders = 99;
// The load flags of a cache read.
constexpr unsigned int kCacheLoadFlags = 3;

ZKTree& Tree() {
    return BenchLoadedTree(kTreeNodes, kBenchTreeFolders);
}

// The first folders under the root.
ZKNodeArray CopiedFolders() {
    ZKNodeArray folders;
    for (ZKNode* folder = Tree().Nodes().front()->Sub();
         folder != nullptr && folders.size() < kCopiedFolders; folder = folder->Next()) {
        folders.push_back(folder);
    }
    return folders;
}

void Report(benchmark::State& state, unsigned int nodes) {
    state.counters["node_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * nodes,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SelectTwoNodes(benchmark::State& state) {
    ZKTree& tree = Tree();
    // The last item and one in the middle, given in reverse tree order.
    const ZKNodeArray given{tree.Nodes().back(), tree.Nodes()[tree.Nodes().size() / 2]};
    for (auto _ : state) {
        ZKTreeSelWithNodes selection(&tree, given);
        if (selection.Nodes().size() != 2) BenchFail("the selection lost a node");
        benchmark::DoNotOptimize(selection);
    }
    Report(state, static_cast<unsigned int>(tree.Nodes().size()));
}

void BM_BareWalk(benchmark::State& state) {
    ZKTree& tree = Tree();
    const ZKNode* root = tree.Nodes().front();
    for (auto _ : state) {
        size_t count = 0;
        for (const ZKNode* node = root; node != nullptr; node = node->NextInRChildren(root)) {
            ++count;
        }
        if (count != tree.Nodes().size()) BenchFail("the walk missed nodes");
        benchmark::DoNotOptimize(count);
    }
    Report(state, static_cast<unsigned int>(tree.Nodes().size()));
}

void BM_CopyPaste(benchmark::State& state) {
    ZKTree& tree = Tree();
    const ZKTreeSelWithRawSelNodes copied(&tree, CopiedFolders());
    ZKNode* root = tree.Nodes().front();
    for (auto _ : state) {
        ZKTreeSelCache cache;
        ZKTreeSel pasted;
        if (tree.WriteTreeSelToCache(&cache, copied) != 0 ||
            tree.ReadAndLinkTreeSelFromCache(&pasted, cache, root, kZKLinkModeLastChild) != 0) {
            BenchFail("copy and paste failed");
        }
        state.PauseTiming();
        if (tree.DoTreeSelDelete(pasted) != 0) BenchFail("deleting the paste failed");
        state.ResumeTiming();
    }
    Report(state, copied.Nodes().CountNodesWithRChildren());
}

void BM_BareChunkWriteRead(benchmark::State& state) {
    ZKTree& tree = Tree();
    const ZKNodeArray copied = CopiedFolders();
    ZKNodeAllocator allocator;
    for (auto _ : state) {
        ZKFile file(kZKFileMemory);
        ZKNodeArray read;
        if (file.CreateForReadWrite() != 0 || copied.WriteNodesWithRChildrenToFile(file) != 0 ||
            file.SetPos(0) != 0 ||
            read.InitNodesFromFile(file, kCacheLoadFlags, allocator, tree.Context()) != 0) {
            BenchFail("the bare chunk failed");
        }
        state.PauseTiming();
        read.DeleteAllNodes(true);
        state.ResumeTiming();
    }
    Report(state, copied.CountNodesWithRChildren());
}

}  // namespace

BENCHMARK(BM_SelectTwoNodes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyPaste)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareChunkWriteRead)->Unit(benchmark::kMillisecond);
