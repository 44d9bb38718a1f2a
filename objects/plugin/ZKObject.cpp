#include "objects/plugin/ZKObject.h"

#include <cstdlib>
#include <cstring>

#include "kernel/system/ZKLog.h"
#include "objects/plugin/ZKObjectsStatus.h"

namespace {

constexpr size_t kHiddenClassPtrSize = sizeof(ZKClass*);

}  // namespace

void* _ZKClassObjectAlloc(ZKClass* cls, size_t size) {
    auto* block = static_cast<unsigned char*>(std::calloc(1, size + kHiddenClassPtrSize));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &cls, kHiddenClassPtrSize);
    return block + kHiddenClassPtrSize;
}

ZKClass* _ZKClassObjectGetHiddenClassPtr(const void* object) {
    ZKClass* cls;
    std::memcpy(&cls, static_cast<const unsigned char*>(object) - kHiddenClassPtrSize,
                kHiddenClassPtrSize);
    return cls;
}

void _ZKClassObjectDealloc(void* object) {
    if (object == nullptr) return;
    std::free(static_cast<unsigned char*>(object) - kHiddenClassPtrSize);
}

const ZKString& ZKObject::Name() const {
    return fName != nullptr ? *fName : kZKNullString;
}

bool ZKObject::AttachContextObject(const ZKContextObject* context) {
    if (fContext != nullptr && fContext != context) {
        ZKLogWarning(kZKWarnObjWrongContext, "Object has wrong context (fixed)");
    }
    fContext = context;
    return true;
}

void ZKObject::_SetupClassFields(ZKClass* cls) {
    fClass = cls;
    fClassID = cls->ClassID();
    fQCastMask = cls->QCastMask();
    fBuiltInAncestorID = cls->BuiltInAncestorID();
}

int ZKObject::kalcInitWithArgs(const ZKArgs& args) {
    for (const ZKClass* level : fClass->Lineage()) {
        const ZKMethod& slot = level->DeclaredSlot(kZKSlotInitWithArgs);
        if (!ZKSlotIsSet(slot)) continue;
        if (int err = ZKCallSlot<kZKSlotInitWithArgs>(this, slot, args)) return err;
    }
    return 0;
}

int ZKObject::kalcInitFromFile(const ZKFile& file, unsigned int mode) {
    for (const ZKClass* level : fClass->Lineage()) {
        const ZKMethod& slot = level->DeclaredSlot(kZKSlotInitFromFile);
        if (!ZKSlotIsSet(slot)) continue;
        if (int err = ZKCallSlot<kZKSlotInitFromFile>(this, slot, file, mode)) return err;
    }
    return 0;
}

int ZKObject::kalcWriteToFile(ZKFile& file) const {
    for (const ZKClass* level : fClass->Lineage()) {
        const ZKMethod& slot = level->DeclaredSlot(kZKSlotWriteToFile);
        if (!ZKSlotIsSet(slot)) continue;
        if (int err = ZKCallSlot<kZKSlotWriteToFile>(this, slot, file)) return err;
    }
    return 0;
}

void ZKObject::kalcDelete() {
    const ZTArray<ZKClass*>& lineage = fClass->Lineage();
    for (size_t i = lineage.size(); i > 0; --i) {
        const ZKMethod& slot = lineage[i - 1]->DeclaredSlot(kZKSlotDelete);
        if (ZKSlotIsSet(slot)) ZKCallSlot<kZKSlotDelete>(this, slot);
    }
}

void ZKObject::kallGetChildren(ZTObjectArray<ZKObject>* objects) const {
    kallGetChildrenOfClass(objects, ZKObject::_ClassID());
}

void ZKObject::kallGetChildrenOfClass(ZTObjectArray<ZKObject>* objects, ZKClassID id) const {
    ZKCallSlot<kZKSlotGetChildrenOfClass>(this, fClass->ResolvedSlot(kZKSlotGetChildrenOfClass),
                                          objects, id);
}

bool ZKObject::kallSetName(const ZKString& name, bool onlyIfEmpty) {
    return ZKCallSlot<kZKSlotSetName>(this, fClass->ResolvedSlot(kZKSlotSetName), name,
                                      onlyIfEmpty);
}

const ZKString& ZKObject::kallGetName() const {
    return ZKCallSlot<kZKSlotGetName>(this, fClass->ResolvedSlot(kZKSlotGetName));
}

void ZKDeletes(ZTObjectArray<ZKObject>* objects) {
    for (size_t i = objects->size(); i > 0; --i) ZKClass::DeleteObject((*objects)[i - 1]);
    objects->clear();
}
