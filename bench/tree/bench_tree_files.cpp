// Whole trees of 10^3, 10^4 and 10^5 objects saved and loaded as an "ARND" chunk, through memory
// streams and through disk files, beside a plain write and read of the same bytes, in two shapes:
// folders of 100 items under the root, and a flat tree whose items are all children of one
// folder (a Score's symbols in one layer). The disk cases count wall time, since the system's
// own work is most of theirs. The memory loads read one stream filled before the timing; its
// filling is timed apart. Typed I/O of 64 MB, 8 bytes a call, to and from a disk file is
// measured beside one bulk write and the same reads from a memory stream. Building a flat layer one
// last child at a time is timed alone. "node_time" is the time per node, the bytes rate the chunk's
// size over the time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/tree/BenchTrees.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "objects/plugin/ZKObject.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string TempPath() {
    static const std::string sFolder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/bench_tree_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) BenchFail("no temporary folder");
        return pattern;
    }();
    return sFolder + "/tree.bin";
}

// Each writing iteration starts from no file, its removal untimed. Truncating the last
// iteration's file would wait for the writing-out that the system starts when a truncated file is
// closed, a delay of the disk that falls on whichever benchmark reopens the file after it began.
void RemoveTempFile(benchmark::State& state) {
    state.PauseTiming();
    unlink(TempPath().c_str());
    state.ResumeTiming();
}

const Bytes& BenchBytes(const benchmark::State& state) {
    return BenchTreeBytes(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void Report(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["node_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * state.range(0),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TreeSaveMemory(benchmark::State& state) {
    const Bytes& bytes = BenchBytes(state);
    ZKTree tree(0);
    BenchLoadTree(tree, bytes);
    // The plain write beside it writes these bytes: the save must make the same ones.
    {
        ZKFile file(kZKFileMemory);
        const void* saved = nullptr;
        unsigned long long size = 0;
        if (file.CreateForReadWrite() != 0 || tree.WriteToBinFile(file) != 0 ||
            file.GetMemoryStreamDataPtr(&saved, &size) != 0 || size != bytes.size() ||
            std::memcmp(saved, bytes.data(), bytes.size()) != 0) {
            BenchFail("the save does not make the bytes of the plain write");
        }
    }
    for (auto _ : state) {
        ZKFile file(kZKFileMemory);
        file.CreateForReadWrite();
        if (tree.WriteToBinFile(file) != 0) BenchFail("saving failed");
        benchmark::DoNotOptimize(file);
    }
    Report(state, bytes.size());
}

// The stream is filled once: each load reads it from the start, so that only the load is timed;
// the copy of the bytes into a stream is timed apart by BM_StreamFill.
void BM_TreeLoadMemory(benchmark::State& state) {
    const Bytes& bytes = BenchBytes(state);
    ZKFile file(bytes.data(), static_cast<unsigned int>(bytes.size()));
    if (file.OpenForRead() != 0) BenchFail("opening the stream failed");
    for (auto _ : state) {
        if (file.SetPos(0) != 0) BenchFail("rewinding the stream failed");
        ZKTree tree(0);
        BenchLoadTree(tree, file);
    }
    Report(state, bytes.size());
}

// The copy of a chunk's bytes into a new memory stream that a load from bytes starts with.
void BM_StreamFill(benchmark::State& state) {
    const Bytes& bytes = BenchBytes(state);
    for (auto _ : state) {
        ZKFile file(bytes.data(), static_cast<unsigned int>(bytes.size()));
        benchmark::DoNotOptimize(file);
    }
    Report(state, bytes.size());
}

void BM_TreeSaveDisk(benchmark::State& state) {
    const Bytes& bytes = BenchBytes(state);
    ZKTree tree(0);
    BenchLoadTree(tree, bytes);
    for (auto _ : state) {
        RemoveTempFile(state);
        ZKFile file(ZKFilePath(TempPath()), 0);
        if (file.CreateForReadWrite() != 0 || tree.WriteToBinFile(file) != 0 || file.Close() != 0) {
            BenchFail("saving to disk failed");
        }
    }
    Report(state, bytes.size());
}

// The disk file that the reading benchmarks read.
void WriteTempFile(const Bytes& bytes) {
    ZKFile file(ZKFilePath(TempPath()), 0);
    if (file.CreateForReadWrite() != 0 || file.Write(bytes.data(), bytes.size()) != 0 ||
        file.Close() != 0) {
        BenchFail("writing the disk file failed");
    }
}

void BM_TreeLoadDisk(benchmark::State& state) {
    const Bytes& bytes = BenchBytes(state);
    WriteTempFile(bytes);
    for (auto _ : state) {
        ZKFile file(ZKFilePath(TempPath()), 0);
        if (file.OpenForRead() != 0) BenchFail("opening failed");
        ZKTree tree(0);
        BenchLoadTree(tree, file);
    }
    Report(state, bytes.size());
}

// The same bytes through plain write and read calls on one descriptor.
void BM_PlainWrite(benchmark::State& state) {
    const Bytes& bytes = BenchBytes(state);
    for (auto _ : state) {
        RemoveTempFile(state);
        const int fd = open(TempPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            BenchFail("plain write failed");
        close(fd);
    }
    Report(state, bytes.size());
}

void BM_PlainRead(benchmark::State& state) {
    const Bytes& bytes = BenchBytes(state);
    WriteTempFile(bytes);
    Bytes buffer(bytes.size());
    for (auto _ : state) {
        const int fd = open(TempPath().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || read(fd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size()))
            BenchFail("plain read failed");
        close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    Report(state, bytes.size());
}

// 64 MB as 8-byte numbers, through the typed calls, to a disk file (closed, so that every byte
// has reached the system) and read back from it and from a memory stream; beside one bulk write of
// the same bytes.
constexpr uint64_t kTypedBytes = 64ull << 20;

void BM_TypedWriteDisk(benchmark::State& state) {
    for (auto _ : state) {
        RemoveTempFile(state);
        ZKFile file(ZKFilePath(TempPath()), 0);
        if (file.CreateForReadWrite() != 0) BenchFail("creating failed");
        for (uint64_t i = 0; i < kTypedBytes / 8; ++i) {
            if (ZKFileWriteUInt64(file, i) != 0) BenchFail("typed write failed");
        }
        if (file.Close() != 0) BenchFail("closing failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTypedBytes));
}

// The numbers of the bulk write, filled once for the whole run: a buffer made anew for each
// repetition would have the write read freshly faulted memory, half a second of page faults that
// the typed writes, which fill a window they reuse, never pay.
const std::vector<uint64_t>& BulkNumbers() {
    static const std::vector<uint64_t> sNumbers = [] {
        std::vector<uint64_t> numbers(kTypedBytes / 8);
        for (uint64_t i = 0; i < numbers.size(); ++i) numbers[i] = i;
        return numbers;
    }();
    return sNumbers;
}

void BulkWrite(const std::vector<uint64_t>& numbers) {
    const int fd = open(TempPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, numbers.data(), kTypedBytes) != static_cast<ssize_t>(kTypedBytes))
        BenchFail("bulk write failed");
    close(fd);
}

void BM_TypedBulkWrite(benchmark::State& state) {
    const std::vector<uint64_t>& numbers = BulkNumbers();
    // One write before the timing, so that the buffer is warm and the system's pages of a file of
    // this size are at hand, as they are for the typed writes that run beside it.
    unlink(TempPath().c_str());
    BulkWrite(numbers);
    for (auto _ : state) {
        RemoveTempFile(state);
        BulkWrite(numbers);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTypedBytes));
}

void ReadTyped(const ZKFile& file) {
    uint64_t sum = 0;
    for (uint64_t i = 0; i < kTypedBytes / 8; ++i) {
        uint64_t value;
        if (ZKFileReadUInt64(file, &value) != 0) BenchFail("typed read failed");
        sum += value;
    }
    benchmark::DoNotOptimize(sum);
}

void BM_TypedReadDisk(benchmark::State& state) {
    {
        ZKFile file(ZKFilePath(TempPath()), 0);
        if (file.CreateForReadWrite() != 0) BenchFail("creating failed");
        for (uint64_t i = 0; i < kTypedBytes / 8; ++i) ZKFileWriteUInt64(file, i);
        if (file.Close() != 0) BenchFail("closing failed");
    }
    for (auto _ : state) {
        ZKFile file(ZKFilePath(TempPath()), 0);
        if (file.OpenForRead() != 0) BenchFail("opening failed");
        ReadTyped(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTypedBytes));
}

void BM_TypedReadMemory(benchmark::State& state) {
    ZKFile file(kZKFileMemory);
    file.CreateForReadWrite();
    for (uint64_t i = 0; i < kTypedBytes / 8; ++i) ZKFileWriteUInt64(file, i);
    for (auto _ : state) {
        file.SetPos(0);
        ReadTyped(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTypedBytes));
}

// A folder given n items one by one as its last child; only the links are timed.
void BM_AppendLastChild(benchmark::State& state) {
    BenchRegisterTreeClasses();
    const auto n = static_cast<ZKNodeID>(state.range(0));
    ZKNodeAllocator allocator;
    ZKNodeArray nodes;
    for (ZKNodeID id = 1; id <= n + 1; ++id) {
        ZKObject* object = ZKNewWithArgsText<ZKObject>(
            id == 1 ? CTestFolder::_ClassID() : CTestItem::_ClassID(), "-name:Object");
        ZKNode* node = ZKNode::NewNodeWithObject(allocator, nullptr, id, object);
        if (node == nullptr) BenchFail("node creation failed");
        nodes.push_back(node);
    }
    ZKNode* folder = nodes.front();
    for (auto _ : state) {
        for (ZKNodeID i = 1; i <= n; ++i)
            folder->Link(nodes[static_cast<size_t>(i)], kZKLinkModeLastChild);
        state.PauseTiming();
        for (ZKNodeID i = 1; i <= n; ++i) nodes[static_cast<size_t>(i)]->Unlink();
        state.ResumeTiming();
    }
    state.counters["node_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    nodes.DeleteAllNodes(true);
}

// Sizes by shape, named.
void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"nodes", "flat"});
    for (int shape : {kBenchTreeFolders, kBenchTreeFlat}) {
        for (int n : {1000, 10000, 100000}) benchmark->Args({n, shape});
    }
    benchmark->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_TreeSaveMemory)->Apply(Sizes);
BENCHMARK(BM_TreeLoadMemory)->Apply(Sizes);
BENCHMARK(BM_StreamFill)->Apply(Sizes);
BENCHMARK(BM_TreeSaveDisk)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_TreeLoadDisk)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_PlainWrite)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_PlainRead)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_TypedWriteDisk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypedBulkWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypedReadDisk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypedReadMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AppendLastChild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
