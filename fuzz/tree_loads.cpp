// Whole trees come from documents as an "ARND" chunk or as the dictionary form. Input: a first
// byte whose bit 0 asks for big-endian numbers, bit 1 for the dictionary form (a binary
// dictionary chunk), bit 2 for a tree that keeps the identifiers it finds, and bits 3 and 4 for
// the document type (0 … 3; 3 is a type whose root accepts the test folders and items); then the
// bytes. Every load must either fail with a negative status and leave the tree empty with every
// node record given back, or give a tree that passes its coherency check and whose binary form
// reads back into the same bytes. Every symbol of a loaded tree must name and draw itself, however
// its aliases and groups refer to each other.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/tree_documents.h"
#include "kernel/files/ZKFile.h"
#include "kernel/values/ZKDictionary.h"
#include "tree/core/ZKTree.h"

namespace {

std::vector<unsigned char> Written(const ZKTree& tree, unsigned int order) {
    ZKFile file(kZKFileMemory);
    file.SetEndianness(order);
    Check(file.CreateForReadWrite() == 0);
    Check(tree.WriteToBinFile(file) == 0);
    return StreamBytes(file);
}

void CheckOutcome(const ZKTree& tree, int status, unsigned int order, unsigned int flags) {
    if (status != 0) {
        Check(status < 0);
        Check(tree.Nodes().empty());
        Check(tree.GetNode(1) == nullptr);
        return;
    }
    Check(tree.CheckTreeCoherency() == 0);
    const std::vector<unsigned char> first = Written(tree, order);
    ZKFile file(first.data(), static_cast<unsigned int>(first.size()));
    file.SetEndianness(order);
    Check(file.OpenForRead() == 0);
    ZKTree again(flags);
    Check(again.InitFromBinFile(file, nullptr) == 0);
    Check(Written(again, order) == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool sRegistered = (RegisterTreeTestDocuments(), true);
    (void)sRegistered;
    if (size == 0) return 0;
    const unsigned int order = (data[0] & 1) != 0 ? kZKFileBigEndian : kZKFileLittleEndian;
    const unsigned int flags = (data[0] & 4) != 0 ? kZKTreeFlagKeepIDs : 0;
    const unsigned int type = (data[0] >> 3) & 3;
    ZKFile file(data + 1, static_cast<unsigned int>(size - 1));
    file.SetEndianness(order);
    Check(file.OpenForRead() == 0);
    ZKTree tree(flags);
    int status = 0;
    if ((data[0] & 2) != 0) {
        ZKDictionary form;
        if (form.ReadFromFile(file) != 0) return 0;
        status = tree.InitFromDictionary(form, type, nullptr);
    } else {
        status = tree.InitFromBinFile(file, nullptr);
    }
    CheckOutcome(tree, status, order, flags);
    if (status == 0) DrawSymbols(tree);
    if (status != 0) Check(tree.Allocator().CountAllocatedNodes() == 0);
    return 0;
}
