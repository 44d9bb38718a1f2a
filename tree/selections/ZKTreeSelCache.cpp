/*
 * Keeps a short record of a serialised selection beside its content, so that a paste target is
 * judged from the recorded classes alone. SetContentInfo comes after the writing, and its top
 * count is what makes the cache count as filled.
 */
#include "tree/selections/ZKTreeSelCache.h"

#include "objects/plugin/ZKClass.h"
#include "tree/nodes/ZKNode.h"

ZKTreeSelCache::ZKTreeSelCache(uint32_t flags)
    : fDictionaryMode((flags & kZKTreeSelCacheDictionary) != 0), fStream(kZKFileMemory) {}

void ZKTreeSelCache::Clear() {
    fTopCount = 0;
    fClasses.clear();
    fCommonBaseClass = nullptr;
    fSourceTreeSerial = 0;
    // Both stores are emptied whatever the mode, since both can be reached through the accessors.
    fStream.Close();
    fDictionary.Clear();
}

void ZKTreeSelCache::SetContentInfo(uint32_t topCount, const ZKClassArray& classes,
                                    const ZKClass* commonBaseClass, uint64_t sourceTreeSerial) {
    fTopCount = topCount;
    fClasses = classes;
    fCommonBaseClass = commonBaseClass;
    fSourceTreeSerial = sourceTreeSerial;
}

bool ZKTreeSelCache::CanLink(const ZKNode* target, ZKLinkMode mode) const {
    return target != nullptr && !IsEmpty() && target->CanLinkWithObjectsOfClass(fClasses, mode);
}

bool ZKTreeSelCache::HasOneNodeOfClass(const ZKClass* cls) const {
    return fTopCount == 1 && HasAllNodesOfClass(cls);
}

bool ZKTreeSelCache::HasAllNodesOfClass(const ZKClass* cls) const {
    return fCommonBaseClass != nullptr && fCommonBaseClass->IsKindOf(cls);
}
