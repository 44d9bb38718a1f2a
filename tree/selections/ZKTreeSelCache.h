#pragma once

#include <cstdint>

#include "kernel/files/ZKFile.h"
#include "kernel/values/ZKDictionary.h"
#include "objects/plugin/ZKClassArray.h"
#include "tree/nodes/ZKNodeID.h"

class ZKClass;
class ZKNode;

// The flag of a cache that keeps its content in dictionary form.
inline constexpr uint32_t kZKTreeSelCacheDictionary = 0x1;

// A serialised copy of a selection: its top nodes with all their descendants and objects, and
// what tells where it may be pasted without reading it back (the classes of its top nodes and
// their common base class). The tree writes and reads the content (ZKTree::WriteTreeSelToCache,
// ZKTree::ReadAndLinkTreeSelFromCache); the cache is independent of that tree, survives its
// nodes and may be pasted into any tree any number of times.
//
// Content in binary mode, in the memory stream: the number of top nodes (u32), their node
// identifiers (i32 each) in selection order, then an "ARND" chunk of each top node (links to
// outside the copy negated) followed by its descendants in pre-order. In dictionary mode, the
// dictionary's "SubObjects" holds the top nodes' dictionary forms. Main thread only.
class ZKTreeSelCache {
public:
    // Empty; kZKTreeSelCacheDictionary in flags selects dictionary mode.
    explicit ZKTreeSelCache(uint32_t flags = 0);
    ZKTreeSelCache(const ZKTreeSelCache&) = delete;
    ZKTreeSelCache& operator=(const ZKTreeSelCache&) = delete;

    // Empty again: no top node, no class, the stream closed (its bytes dropped) and the
    // dictionary emptied. The mode stays.
    void Clear();

    bool IsDictionaryMode() const { return fDictionaryMode; }
    // The number of top nodes copied; 0 means empty.
    uint32_t TopNodeCount() const { return fTopCount; }
    bool IsEmpty() const { return fTopCount == 0; }
    // The distinct classes of the top nodes' objects, and their common base class.
    const ZKClassArray& Classes() const { return fClasses; }
    const ZKClass* CommonBaseClass() const { return fCommonBaseClass; }
    // The serial of the tree the content was copied from (ZKTree::Serial); 0 when unknown.
    // References to nodes outside the copy survive a paste only into that same tree.
    uint64_t SourceTreeSerial() const { return fSourceTreeSerial; }

    // The content, for the tree that writes and reads it and for the readers of stored caches.
    ZKFile& Stream() { return fStream; }
    const ZKFile& Stream() const { return fStream; }
    ZKDictionary& Dictionary() { return fDictionary; }
    const ZKDictionary& Dictionary() const { return fDictionary; }
    // Records what the content holds, once it is written.
    void SetContentInfo(uint32_t topCount, const ZKClassArray& classes,
                        const ZKClass* commonBaseClass, uint64_t sourceTreeSerial);

    // Whether the target accepts objects of every cached class with the mode
    // (ZKNode::CanLinkWithObjectsOfClass); false for a null target or an empty cache. Nothing is
    // read back.
    bool CanLink(const ZKNode* target, ZKLinkMode mode) const;
    // Exactly one top node, and the common base class is of cls (a class admits its subclasses).
    bool HasOneNodeOfClass(const ZKClass* cls) const;
    // The common base class is of cls; false for null.
    bool HasAllNodesOfClass(const ZKClass* cls) const;

private:
    bool fDictionaryMode;
    uint32_t fTopCount = 0;
    ZKClassArray fClasses;
    const ZKClass* fCommonBaseClass = nullptr;
    ZKFile fStream;
    ZKDictionary fDictionary;
    uint64_t fSourceTreeSerial = 0;
};
