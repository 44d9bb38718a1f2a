/*
 * Provides the class registration and the serialised test trees that benchmarks load. TreeBytes
 * registers the classes, links the nodes, writes them to a memory file and remembers the bytes by
 * size and shape; LoadBytes wraps such bytes in a file again and passes it to LoadInto. Any
 * failure prints a message and aborts, so callers have no error to check.
 */
#include "bench/tree/TreeBenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/ZKObject.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeAllocator.h"
#include "tree/nodes/ZKNodeArray.h"

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void RegisterOnce() {
    // The initialiser of a local static runs once, on the first call, which makes repeated calls
    // cheap and harmless.
    static const bool sDone = [] {
        ZKHostTables::Install();
        // The steps run in this order and stop at the first failure: the registration is opened,
        // built-in classes come before the test classes, and closing it is last.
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

const Bytes& TreeBytes(int n, int shape) {
    static std::vector<std::pair<std::pair<int, int>, Bytes>> sMade;
    // A plain search is enough for the few sizes and shapes a program asks for.
    for (const auto& [made, bytes] : sMade) {
        if (made == std::make_pair(n, shape)) return bytes;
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
        // With n = 300 and kShapeFolders, folders are made at i = 1, 101 and 202 and hold 99, 100
        // and 97 items; with the root that makes 300 nodes. In the flat shape only the null test
        // makes a folder.
        if (folder == nullptr || (shape == kShapeFolders && i % (kItemsPerFolder + 1) == 0)) {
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
    sMade.emplace_back(std::make_pair(n, shape), StreamBytes(file));
    return sMade.back().second;
}

void LoadInto(ZKTree& tree, const ZKFile& file) {
    if (tree.InitFromBinFile(file, nullptr) != 0) Fail("loading the tree failed");
}

void LoadBytes(ZKTree& tree, const Bytes& bytes) {
    ZKFile file(bytes.data(), static_cast<unsigned int>(bytes.size()));
    // The memory file has to be opened for reading before the tree can load from it.
    if (file.OpenForRead() != 0) Fail("opening the stream failed");
    LoadInto(tree, file);
}
