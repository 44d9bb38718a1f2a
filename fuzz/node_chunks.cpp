// Node arrays come from documents, histories and the pasteboard, as "ARND" chunks or as the
// dictionary form. Input: a first byte whose bit 0 asks for big-endian numbers and bit 1 for the
// dictionary form (a binary dictionary chunk), then the bytes. Whatever is read must either fail
// with a negative status, leaving no node behind once the partial array is deleted, or give
// nodes with identifiers in 1 … kZKMaxNodeID that write a chunk which reads back and writes the
// same bytes (binary), or unique identifiers (dictionary). No stored count may size an
// allocation before the bytes are there.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/tree_classes.h"
#include "kernel/files/ZKFile.h"
#include "kernel/values/ZKDictionary.h"
#include "tests/objects/TestClasses.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeAllocator.h"
#include "tree/nodes/ZKNodeArray.h"

namespace {

bool IdentifiersInRange(const ZKNodeArray& nodes) {
    for (const ZKNode* node : nodes) {
        if (node == nullptr || node->ID() < 1 || node->ID() > kZKMaxNodeID) return false;
    }
    return true;
}

std::vector<unsigned char> Written(const ZKNodeArray& nodes, unsigned int order) {
    ZKFile file(kZKFileMemory);
    file.SetEndianness(order);
    Check(file.CreateForReadWrite() == 0);
    Check(nodes.WriteNodesToFile(file, false) == 0);
    return StreamBytes(file);
}

void ReadBinary(const uint8_t* data, size_t size, unsigned int order) {
    ZKFile file(data, static_cast<unsigned int>(size));
    file.SetEndianness(order);
    Check(file.OpenForRead() == 0);
    ZKNodeAllocator allocator;
    ZKNodeArray nodes;
    const int status = nodes.InitNodesFromFile(file, 1, allocator, TestContext());
    if (status == 0) {
        Check(IdentifiersInRange(nodes));
        const std::vector<unsigned char> first = Written(nodes, order);
        ZKFile again(first.data(), static_cast<unsigned int>(first.size()));
        again.SetEndianness(order);
        Check(again.OpenForRead() == 0);
        ZKNodeArray reread;
        Check(reread.InitNodesFromFile(again, 1, allocator, TestContext()) == 0);
        Check(Written(reread, order) == first);
        reread.DeleteAllNodes(true);
        if (nodes.IsStrictlySortedByID()) {
            nodes.RelinkNodesFromLinkIDs();
            nodes.CheckNodesLinks();
        }
    } else {
        Check(status < 0);
    }
    nodes.DeleteAllNodes(true);
    Check(allocator.CountAllocatedNodes() == 0);
}

void ReadDictionary(const uint8_t* data, size_t size, unsigned int order) {
    ZKFile file(data, static_cast<unsigned int>(size));
    file.SetEndianness(order);
    Check(file.OpenForRead() == 0);
    ZKDictionary form;
    if (form.ReadFromFile(file) != 0) return;
    ZKNodeAllocator allocator;
    ZKNodeArray nodes;
    const int status =
        nodes.InitNodesWithRChildrenFromDico(form, allocator, TestContext(), 2, false);
    if (status == 0) {
        Check(IdentifiersInRange(nodes));
        nodes.SortByID();
        Check(nodes.IsStrictlySortedByID());
        nodes.RelinkNodesFromLinkIDs();
        Check(nodes.CheckNodesLinks());
    } else {
        Check(status < 0);
    }
    nodes.DeleteAllNodes(true);
    Check(allocator.CountAllocatedNodes() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool sRegistered = (RegisterTreeTestClasses(), true);
    (void)sRegistered;
    if (size == 0) return 0;
    const unsigned int order = (data[0] & 1) != 0 ? kZKFileBigEndian : kZKFileLittleEndian;
    if ((data[0] & 2) != 0) {
        ReadDictionary(data + 1, size - 1, order);
    } else {
        ReadBinary(data + 1, size - 1, order);
    }
    return 0;
}
