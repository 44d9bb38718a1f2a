#include "objects/folders/ZKObjectFolderShape.h"

#include "kernel/files/ZKFile.h"
#include "objects/plugin/ZKClassEntry.h"

namespace {

// The level is reserved bytes only.
constexpr unsigned int kReservedBytes = 16;

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectFolderShape::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectFolderShape::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectFolderShape::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectFolderShape::zkmDelete);
    ZKDeclareSlot<kZKSlotGetAuthoChildClasses>(cls, &ZKObjectFolderShape::zkmGetAuthoChildClasses);
}

}  // namespace

int ZKObjectFolderShape::pluginMain(void* record) {
    return ZKClassEntry<ZKObjectFolderShape>(
        record, &sClass, {ZKObject::_ClassID(), "ZKObjectFolderShape", "Application", "Folder"},
        &DeclareSlots);
}

int ZKObjectFolderShape::zkmInitWithArgs(const ZKArgs&) {
    WKLocaleSetDomain("Application");
    kallSetName(WKLocaleGetString("Untitled Folder"), true);
    return 0;
}

int ZKObjectFolderShape::zkmInitFromFile(const ZKFile& file, unsigned int) {
    return file.Skip(kReservedBytes);
}

int ZKObjectFolderShape::zkmWriteToFile(ZKFile& file) const {
    const unsigned char reserved[kReservedBytes] = {};
    return file.Write(reserved, sizeof reserved);
}

void ZKObjectFolderShape::zkmDelete() {}

const ZKClass* const* ZKObjectFolderShape::zkmGetAuthoChildClasses() const {
    static const ZKClass* const sChildren[] = {ZKClassOfID(ZKClassIDMake("_shape")), nullptr};
    return sChildren;
}
