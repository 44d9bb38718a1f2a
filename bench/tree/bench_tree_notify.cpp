// The tree notifier over a tree of 10^5 objects (folders of 100 items under the root): one edit
// prepared and published (an item revised, two brothers deleted as far as the stamps go), beside
// a bare pre-order walk of the same tree. Publishing reads every object once, so it is meant to
// stay within twice the walk. "node_time" is the time per node of the tree.
#include <benchmark/benchmark.h>

#include "bench/tree/BenchTrees.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/notifier/ZKTreeNotifier.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

constexpr int kNodes = 100000;

ZKTree& Tree() {
    return BenchLoadedTree(kNodes, kBenchTreeFolders);
}

void Report(benchmark::State& state) {
    state.counters["node_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kNodes,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One item deep in the tree with its next brother.
ZKNodeArray Brothers() {
    ZKNode* item = Tree().Nodes()[static_cast<size_t>(kNodes / 2)];
    if (item->Next() == nullptr) BenchFail("no brother");
    return ZKNodeArray{item, item->Next()};
}

void PrepareAndPublish(benchmark::State& state, const ZKNodeArray& nodes, uint32_t kinds) {
    ZKTreeNotifier notifier(&Tree());
    const ZKTreeSel selection = ZKTreeSelWithRawSelNodes(&Tree(), nodes);
    for (auto _ : state) {
        if (notifier.UpdateObjectsStampPrepare(selection, kinds) != 0) BenchFail("prepare failed");
        notifier.UpdateObjectsStamp(false);
    }
    Report(state);
}

void BM_PublishRevision(benchmark::State& state) {
    PrepareAndPublish(state, ZKNodeArray{Brothers().front()}, kZKTreeActionRevised);
}

void BM_PublishDeletion(benchmark::State& state) {
    PrepareAndPublish(state, Brothers(), kZKTreeActionDeleted);
}

// Every node of the tree visited in pre-order, its object read.
void BM_PreOrderWalk(benchmark::State& state) {
    const ZKNode* top = Tree().Nodes().front();
    for (auto _ : state) {
        for (const ZKNode* node = top; node != nullptr; node = node->NextInRChildren(top))
            benchmark::DoNotOptimize(node->Object());
    }
    Report(state);
}

}  // namespace

BENCHMARK(BM_PublishRevision)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PublishDeletion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreOrderWalk)->Unit(benchmark::kMicrosecond);
