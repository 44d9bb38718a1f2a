// Whole trees of 10^3, 10^4 and 10^5 objects saved and loaded as an "ARND" chunk, through memory
// streams and through disk files, beside a plain write and read of the same bytes. "node_time" is
// the time per node, the bytes rate the chunk's size over the time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/files/ZKFile.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/ZKObject.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Items per folder below the root.
constexpr int kItemsPerFolder = 100;

void Fail(const char* what) {
    std::fprintf(stderr, "bench_tree_files: %s\n", what);
    std::abort();
}

void RegisterOnce() {
    static const bool sDone = [] {
        ZKHostTables::Install();
        if (ZKClassMgr::sShared.RegisterBegin() != 0 ||
            ZKClassBuilder::BuildInternalClasses() != 0 ||
            ZKClassBuilder::CreateClassWithEntryProc(&CTestFolder::pluginMain, "folder", true) ||
            ZKClassBuilder::CreateClassWithEntryProc(&CTestItem::pluginMain, "item", true) ||
            ZKClassMgr::sShared.RegisterComplete(nullptr) != 0) {
            Fail("class registration failed");
        }
        return true;
    }();
    (void)sDone;
}

Bytes StreamBytes(const ZKFile& file) {
    const void* data = nullptr;
    unsigned long long size = 0;
    file.GetMemoryStreamDataPtr(&data, &size);
    const auto* bytes = static_cast<const unsigned char*>(data);
    return Bytes(bytes, bytes + size);
}

// The chunk of a tree of n objects: a root folder, folders of 100 items under it.
const Bytes& TreeBytes(int n) {
    static std::vector<std::pair<int, Bytes>> sMade;
    for (const auto& [count, bytes] : sMade) {
        if (count == n) return bytes;
    }
    RegisterOnce();
    ZKNodeAllocator allocator;
    ZKNodeArray nodes;
    auto make = [&](ZKClassID cls) {
        ZKObject* object = ZKNew<ZKObject>(cls, "%s", "-name:Object");
        ZKNode* node = ZKNode::NewNodeWithObject(allocator, nullptr,
                                                 static_cast<ZKNodeID>(nodes.size() + 1), object);
        if (node == nullptr) Fail("node creation failed");
        nodes.push_back(node);
        return node;
    };
    ZKNode* root = make(ZKClassIDMake("_folder"));
    ZKNode* folder = nullptr;
    for (int i = 1; i < n; ++i) {
        if (folder == nullptr || i % (kItemsPerFolder + 1) == 0) {
            folder = make(CTestFolder::_ClassID());
            root->Link(folder, kZKLinkModeLastChild);
        } else {
            folder->Link(make(CTestItem::_ClassID()), kZKLinkModeLastChild);
        }
    }
    ZKFile file(kZKFileMemory);
    if (file.CreateForReadWrite() != 0 || nodes.WriteNodesToFile(file, false) != 0) {
        Fail("writing the tree failed");
    }
    nodes.DeleteAllNodes(true);
    sMade.emplace_back(n, StreamBytes(file));
    return sMade.back().second;
}

std::string TempPath() {
    static const std::string sFolder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/bench_tree_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) Fail("no temporary folder");
        return pattern;
    }();
    return sFolder + "/tree.bin";
}

void Report(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["node_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * state.range(0),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void LoadInto(ZKTree& tree, const ZKFile& file) {
    if (tree.InitFromBinFile(file, nullptr) != 0) Fail("loading the tree failed");
}

// Loads the tree from a memory stream of the bytes.
void LoadBytes(ZKTree& tree, const Bytes& bytes) {
    ZKFile file(bytes.data(), static_cast<unsigned int>(bytes.size()));
    if (file.OpenForRead() != 0) Fail("opening the stream failed");
    LoadInto(tree, file);
}

void BM_TreeSaveMemory(benchmark::State& state) {
    const Bytes& bytes = TreeBytes(static_cast<int>(state.range(0)));
    ZKTree tree(0);
    LoadBytes(tree, bytes);
    for (auto _ : state) {
        ZKFile file(kZKFileMemory);
        file.CreateForReadWrite();
        if (tree.WriteToBinFile(file) != 0) Fail("saving failed");
        benchmark::DoNotOptimize(file);
    }
    Report(state, bytes.size());
}

void BM_TreeLoadMemory(benchmark::State& state) {
    const Bytes& bytes = TreeBytes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ZKTree tree(0);
        LoadBytes(tree, bytes);
    }
    Report(state, bytes.size());
}

void BM_TreeSaveDisk(benchmark::State& state) {
    const Bytes& bytes = TreeBytes(static_cast<int>(state.range(0)));
    ZKTree tree(0);
    LoadBytes(tree, bytes);
    for (auto _ : state) {
        ZKFile file(ZKFilePath(TempPath()), 0);
        if (file.CreateForReadWrite() != 0 || tree.WriteToBinFile(file) != 0 || file.Close() != 0) {
            Fail("saving to disk failed");
        }
    }
    Report(state, bytes.size());
}

// The disk file that the reading benchmarks read.
void WriteTempFile(const Bytes& bytes) {
    ZKFile file(ZKFilePath(TempPath()), 0);
    if (file.CreateForReadWrite() != 0 || file.Write(bytes.data(), bytes.size()) != 0 ||
        file.Close() != 0) {
        Fail("writing the disk file failed");
    }
}

void BM_TreeLoadDisk(benchmark::State& state) {
    const Bytes& bytes = TreeBytes(static_cast<int>(state.range(0)));
    WriteTempFile(bytes);
    for (auto _ : state) {
        ZKFile file(ZKFilePath(TempPath()), 0);
        if (file.OpenForRead() != 0) Fail("opening failed");
        ZKTree tree(0);
        LoadInto(tree, file);
    }
    Report(state, bytes.size());
}

// The same bytes through plain write and read calls on one descriptor.
void BM_PlainWrite(benchmark::State& state) {
    const Bytes& bytes = TreeBytes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const int fd = open(TempPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            Fail("plain write failed");
        close(fd);
    }
    Report(state, bytes.size());
}

void BM_PlainRead(benchmark::State& state) {
    const Bytes& bytes = TreeBytes(static_cast<int>(state.range(0)));
    WriteTempFile(bytes);
    Bytes buffer(bytes.size());
    for (auto _ : state) {
        const int fd = open(TempPath().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || read(fd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size()))
            Fail("plain read failed");
        close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    Report(state, bytes.size());
}

}  // namespace

BENCHMARK(BM_TreeSaveMemory)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeLoadMemory)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeSaveDisk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeLoadDisk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
