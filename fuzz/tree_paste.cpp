// Selection caches come back from the pasteboard and, in dictionary form, from the custom-models
// file; a paste must refuse whatever they hold that would break the tree. Input: a first byte
// whose bit 0 asks for a dictionary cache (the rest a binary dictionary chunk) instead of a
// binary one (the rest the cache's stream), bit 1 for a cache that says it came from the tree it
// is pasted into, bit 2 for a tree of folders and items instead of a Score, and bits 3 and 4 for
// one of four targets and link modes; then the bytes. Every paste must either fail with a
// negative status and leave the tree exactly as it was (its bytes, nodes, next identifier and
// node records), or leave a coherent tree whose binary form loads again, whose
// symbols name and draw themselves, and whose pasted nodes duplicate all or nothing.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/tree_documents.h"
#include "kernel/files/ZKFile.h"
#include "kernel/values/ZKDictionary.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/plugin/ZKClassArray.h"
#include "objects/shapes/ZKObjectSymbolAlias.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/selections/ZKTreeSelCache.h"

namespace {

constexpr unsigned int kScoreType = 2;
constexpr unsigned int kTestType = 3;

// A new node of the object as the target's child (or brother, with the mode); the node.
ZKNode* Add(ZKTree& tree, ZKNode* target, ZKObject* object, ZKLinkMode mode = 2) {
    ZKTreeSel added;
    ZKNode* node = nullptr;
    Check(tree.DoTreeSelAddNewObjects(&added, &node, target, mode, {object}) == 0);
    return node;
}

// Where the paste goes: four targets with their link modes.
struct Target {
    ZKNode* node;
    ZKLinkMode mode;
};

// A Score: the master layer [2] holding a symbol layer [3], which holds a group [4] (with an
// alias [5] of the alias [6]) and an alias [6] of the group.
std::vector<Target> GrowScore(ZKTree& tree) {
    Check(tree.InitDefault(kScoreType) == 0);
    ZKNode* master = Add(tree, tree.GetNode(1), ZKNew<ZKObjectMasterLayer>(nullptr));
    ZKNode* layer = Add(tree, master, ZKNew<ZKObjectLayerSymbol>(nullptr));
    ZKNode* group = Add(tree, layer, ZKNew<ZKObjectSymbolGroup>("-bounds:(1;1;6;6)"));
    Add(tree, group, ZKNew<ZKObjectSymbolAlias>("-bounds:(0.2;0.2;0.8;0.8) -oid:6"));
    ZKNode* alias = Add(tree, layer, ZKNew<ZKObjectSymbolAlias>("-bounds:(2;2;7;7) -oid:4"));
    return {{layer, 2}, {layer, 1}, {group, 4}, {alias, 3}};
}

// Folders and items: a folder [2] holding an item [3] linked to the folder, and an item [4]
// linked to the item [3].
std::vector<Target> GrowFolders(ZKTree& tree) {
    Check(tree.InitDefault(kTestType) == 0);
    ZKNode* root = tree.GetNode(1);
    ZKNode* folder = Add(tree, root, ZKNewWithArgsText<ZKObject>(CTestFolder::_ClassID(), ""));
    ZKNode* item =
        Add(tree, folder, ZKNew<ZKObject>(CTestItem::_ClassID(), "-options:1 -linked:2"));
    ZKNode* last = Add(tree, root, ZKNew<ZKObject>(CTestItem::_ClassID(), "-options:1 -linked:3"));
    return {{folder, 2}, {root, 1}, {item, 4}, {last, 3}};
}

std::vector<unsigned char> Written(const ZKTree& tree) {
    ZKFile file(kZKFileMemory);
    Check(file.CreateForReadWrite() == 0);
    Check(tree.WriteToBinFile(file) == 0);
    return StreamBytes(file);
}

// What a refused edit leaves as it was.
struct Snapshot {
    explicit Snapshot(ZKTree& tree)
        : bytes(Written(tree)),
          nodes(tree.Nodes()),
          nextID(tree.NextNodeID()),
          records(tree.Allocator().CountAllocatedNodes()) {}
    bool operator==(const Snapshot&) const = default;

    std::vector<unsigned char> bytes;
    ZKNodeArray nodes;
    ZKNodeID nextID;
    unsigned int records;
};

// A coherent tree whose saved form loads again. (Its bytes may change once through the load:
// objects made from arguments or dictionaries settle some fields when first read from a record.)
void CheckWholeTree(const ZKTree& tree) {
    Check(tree.CheckTreeCoherency() == 0);
    const std::vector<unsigned char> saved = Written(tree);
    ZKFile file(saved.data(), static_cast<unsigned int>(saved.size()));
    Check(file.OpenForRead() == 0);
    ZKTree again(0);
    Check(again.InitFromBinFile(file, nullptr) == 0);
}

// Fills the cache from the input; false when a dictionary cache's chunk does not read.
bool FillCache(ZKTreeSelCache& cache, const uint8_t* data, size_t size, uint64_t serial) {
    if (cache.IsDictionaryMode()) {
        ZKFile file(data, static_cast<unsigned int>(size));
        Check(file.OpenForRead() == 0);
        if (cache.Dictionary().ReadFromFile(file) != 0) return false;
    } else {
        Check(cache.Stream().CreateForReadWrite() == 0);
        Check(cache.Stream().Write(data, size) == 0);
    }
    // What the cache says of itself decides only where it is offered, never what is linked.
    cache.SetContentInfo(1, ZKClassArray{ZKObject::_Class()}, ZKObject::_Class(), serial);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool sRegistered = (RegisterTreeTestDocuments(), true);
    (void)sRegistered;
    if (size == 0) return 0;
    const bool folders = (data[0] & 4) != 0;
    ZKTree tree(0);
    const std::vector<Target> targets = folders ? GrowFolders(tree) : GrowScore(tree);
    const Target target = targets[(data[0] >> 3) & 3];
    ZKTreeSelCache cache((data[0] & 1) != 0 ? kZKTreeSelCacheDictionary : 0);
    if (!FillCache(cache, data + 1, size - 1, (data[0] & 2) != 0 ? tree.Serial() : 0)) return 0;

    const Snapshot before(tree);
    ZKTreeSel pasted;
    const int status = tree.ReadAndLinkTreeSelFromCache(&pasted, cache, target.node, target.mode);
    if (status != 0) {
        Check(status < 0);
        Check(pasted.Tree() == nullptr);
        Check(Snapshot(tree) == before);
        return 0;
    }
    CheckWholeTree(tree);
    DrawSymbols(tree);

    const Snapshot pastedOnce(tree);
    ZKTreeSel copies;
    if (tree.DoTreeSelDuplicate(&copies, pasted) != 0) {
        Check(Snapshot(tree) == pastedOnce);
    } else {
        CheckWholeTree(tree);
    }
    return 0;
}
