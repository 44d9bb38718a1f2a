/*
 * Builds trees of test objects for the benchmarks and keeps them, so only the first request for a
 * size and shape pays for the building. A tree is first linked together node by node and written
 * to a memory file; its bytes are kept and can then be loaded into any number of trees. Building
 * registers the classes by itself, so a program that needs extra classes must register them before
 * it asks for its first tree. A failed step aborts the program rather than returning an error. The
 * stores are statics without locks, meant for one thread.
 */
#include "bench/tree/BenchTrees.h"

#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "kernel/files/ZKFile.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectShape.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Items per folder below the root.
constexpr int kItemsPerFolder = 100;

// The bytes are copied out, so the result outlives the file.
Bytes StreamBytes(const ZKFile& file) {
    const void* data = nullptr;
    unsigned long long size = 0;
    file.GetMemoryStreamDataPtr(&data, &size);
    const auto* bytes = static_cast<const unsigned char*>(data);
    return Bytes(bytes, bytes + size);
}

}  // namespace

void BenchFail(const char* what) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
    std::abort();
}

ZKNode* BenchAddNode(ZKTree& tree, ZKNode* target, ZKObject* object) {
    ZKTreeSel made;
    ZKNode* first = nullptr;
    // The null test comes first, so a null object never reaches the tree.
    if (object == nullptr ||
        tree.DoTreeSelAddNewObjects(&made, &first, target, kZKLinkModeLastChild,
                                    ZTObjectArray<ZKObject>{object}) != 0) {
        BenchFail("a node is not added");
    }
    return first;
}

void BenchRegisterTreeClasses(std::initializer_list<BenchClassEntry> extra) {
    static bool sDone = false;
    if (sDone) {
        if (extra.size() != 0) BenchFail("extra classes asked after the registration");
        return;
    }
    // Set before the work starts. A failure below aborts, so no later call can find a
    // half-finished registration.
    sDone = true;
    ZKHostTables::Install();
    bool failed = ZKClassMgr::sShared.RegisterBegin() != 0 ||
                  ZKClassBuilder::BuildInternalClasses() != 0 ||
                  ZKClassBuilder::CreateClassWithEntryProc(&CTestFolder::pluginMain, "folder", true) ||
                  ZKClassBuilder::CreateClassWithEntryProc(&CTestItem::pluginMain, "item", true) ||
                  ZKClassBuilder::CreateClassWithEntryProc(&CTestVectSymbol::pluginMain, "symbol",
                                                           true);
    for (const auto& [procedure, name] : extra) {
        // After the first failure the remaining classes are not tried, and the check below reports
        // it once for all.
        failed = failed || ZKClassBuilder::CreateClassWithEntryProc(procedure, name, true) != 0;
    }
    if (failed || ZKClassMgr::sShared.RegisterComplete(nullptr) != 0) {
        BenchFail("class registration failed");
    }
}

const Bytes& BenchTreeBytes(int n, int shape) {
    static std::vector<std::pair<std::pair<int, int>, Bytes>> sMade;
    for (const auto& [made, bytes] : sMade) {
        if (made == std::make_pair(n, shape)) return bytes;
    }
    BenchRegisterTreeClasses();
    ZKNodeAllocator allocator;
    ZKNodeArray nodes;
    auto make = [&](ZKClassID cls) {
        ZKObject* object = ZKNewWithArgsText<ZKObject>(cls, "-name:Object");
        // The ID is taken before the node is appended, so IDs run from 1, the root's, in order of
        // creation.
        ZKNode* node = ZKNode::NewNodeWithObject(allocator, nullptr,
                                                 static_cast<ZKNodeID>(nodes.size() + 1), object);
        if (node == nullptr) BenchFail("node creation failed");
        nodes.push_back(node);
        return node;
    };
    ZKNode* root = make(ZKClassIDMake("_folder"));
    ZKNode* folder = nullptr;
    for (int i = 1; i < n; ++i) {
        // n counts every node, folders included. With kBenchTreeFolders, i = 1 makes the first
        // folder and 2 to 100 its 99 items; i = 101 makes the next, and 102 to 201 its 100 items.
        // With kBenchTreeFlat, n = 1000 gives the root, one folder and 998 items.
        if (folder == nullptr || (shape == kBenchTreeFolders && i % (kItemsPerFolder + 1) == 0)) {
            folder = make(CTestFolder::_ClassID());
            root->Link(folder, kZKLinkModeLastChild);
        } else {
            folder->Link(make(CTestItem::_ClassID()), kZKLinkModeLastChild);
        }
    }
    ZKFile file(kZKFileMemory);
    if (file.CreateForReadWrite() != 0 || nodes.WriteNodesToFile(file, false) != 0) {
        BenchFail("writing the tree failed");
    }
    // Only the bytes are kept, so the nodes are deleted here, while their allocator still exists.
    nodes.DeleteAllNodes(true);
    sMade.emplace_back(std::make_pair(n, shape), StreamBytes(file));
    return sMade.back().second;
}

void BenchLoadTree(ZKTree& tree, const ZKFile& file) {
    if (tree.InitFromBinFile(file, nullptr) != 0) BenchFail("loading the tree failed");
}

void BenchLoadTree(ZKTree& tree, const Bytes& bytes) {
    ZKFile file(bytes.data(), static_cast<unsigned int>(bytes.size()));
    if (file.OpenForRead() != 0) BenchFail("opening the stream failed");
    BenchLoadTree(tree, file);
}

ZKTree& BenchLoadedTree(int n, int shape) {
    static std::map<std::pair<int, int>, ZKTree*> sTrees;
    // A new key starts with a null pointer, and the reference lets the assignment below fill the
    // map's own slot. The tree is shared by all callers with the same key, so a benchmark that
    // edits it must undo its edits.
    ZKTree*& tree = sTrees[{n, shape}];
    if (tree == nullptr) {
        tree = new ZKTree(0);
        BenchLoadTree(*tree, BenchTreeBytes(n, shape));
    }
    return *tree;
}

ZTObjectArray<ZKObject> BenchSpreadSymbols(int n) {
    ZTObjectArray<ZKObject> made;
    for (int k = 0; k < n; ++k) {
        ZKObject* symbol = ZKNew<CTestVectSymbol>(nullptr);
        // For k = 250 the corner is column 50, row 2, and the size is 1 + 5 by 1 + 1, giving the
        // bounds {50, 2, 56, 4}. Widths run from 1 to 7 and heights from 1 to 3, so neighbours can
        // overlap.
        const double x = k % 100;
        const double y = k / 100;
        ZKObjectShape::SetMapBounds(symbol, {x, y, x + 1 + k % 7, y + 1 + k % 3});
        made.push_back(symbol);
    }
    return made;
}
