/*
 * Registers a layer class whose children are layers and supplies the few answers it needs. The
 * entry procedure passes DeclareSlots to the class entry, and the slots lead to the zkm methods
 * for naming, the record and the permitted children. The group has no data of its own, so reading
 * and writing only keep its place in the record.
 */
#include "objects/layers/ZKObjectLayerGroup.h"

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "objects/plugin/ZKClassEntry.h"

namespace {

// Reader and writer share this count: if they differed, what follows in the record would be read
// from the wrong byte.
constexpr unsigned int kReservedBytes = 16;

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectLayerGroup::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectLayerGroup::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectLayerGroup::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectLayerGroup::zkmDelete);
    ZKDeclareSlot<kZKSlotGetAuthoChildClasses>(cls, &ZKObjectLayerGroup::zkmGetAuthoChildClasses);
}

}  // namespace

int pluginMain_ZKObjectLayerGroup(void* record) {
    return ZKClassEntry<ZKObjectLayerGroup, ZKObjectLayer>(
        record, &sClass, {"ZKObjectLayerGroup", "Application", "Layers Group"}, &DeclareSlots);
}

int ZKObjectLayerGroup::zkmInitWithArgs(const ZKArgs&) {
    kallSetName(ZKString(Translated("Untitled Layer")), true);
    return 0;
}

int ZKObjectLayerGroup::zkmInitFromFile(const ZKFile& file, unsigned int) {
    return file.Skip(kReservedBytes);
}

int ZKObjectLayerGroup::zkmWriteToFile(ZKFile& file) const {
    return ZKFileWriteZeros(file, kReservedBytes);
}

void ZKObjectLayerGroup::zkmDelete() {}

const ZKClass* const* ZKObjectLayerGroup::zkmGetAuthoChildClasses() const {
    return ZKClassListOf<ZKObjectLayer>();
}
