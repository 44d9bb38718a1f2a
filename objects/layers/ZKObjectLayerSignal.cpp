/*
 * Supplies the shared part of the waveform layers: their slots, a record level without content and
 * the table of viewed channels. The entry procedure registers the class under ZKObjectLayerBack.
 * Reading and writing never touch the table, so its channels do not survive a save and load.
 */
#include "objects/layers/ZKObjectLayerSignal.h"

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"

#include "objects/plugin/ZKClassEntry.h"

namespace {

constexpr unsigned int kReservedBytes = 16;

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectLayerSignal::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectLayerSignal::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectLayerSignal::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectLayerSignal::zkmDelete);

    ZKDeclareSlot<kZKSlotGetNStateChanums>(cls, &ZKObjectLayerSignal::zkmGetNStateChanums);
}

}  // namespace

int pluginMain_ZKObjectLayerSignal(void* record) {
    return ZKClassEntry<ZKObjectLayerSignal, ZKObjectLayerBack>(
        record, &sClass, {"ZKObjectLayerSignal", "Application", "Signal"}, &DeclareSlots);
}

int ZKObjectLayerSignal::zkmInitWithArgs(const ZKArgs&) {
    return 0;
}

int ZKObjectLayerSignal::zkmInitFromFile(const ZKFile& file, unsigned int) {
    return file.Skip(kReservedBytes);
}

int ZKObjectLayerSignal::zkmWriteToFile(ZKFile& file) const {
    return ZKFileWriteZeros(file, kReservedBytes);
}

void ZKObjectLayerSignal::zkmDelete() {}

// Hands out the layer's own array, not a copy: the pointer is good only while the layer exists,
// and later changes to the table show through it.
const unsigned char* ZKObjectLayerSignal::zkmGetNStateChanums() const {
    return fChanums;
}
