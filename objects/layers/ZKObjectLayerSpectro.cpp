/*
 * Supplies the shared part of the sonogram layers: their slots, a record level without content,
 * the table of viewed channels and a default answer about the scale. The entry procedure registers
 * the class under ZKObjectLayerBack. Nothing here is saved, as the record level is only skipped or
 * filled with zeros.
 */
#include "objects/layers/ZKObjectLayerSpectro.h"

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/plugin/ZKClassEntry.h"

namespace {

constexpr unsigned int kReservedBytes = 16;

const ZKString kKeyLogScale("LogScale");

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectLayerSpectro::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectLayerSpectro::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectLayerSpectro::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectLayerSpectro::zkmDelete);
    ZKDeclareSlot<kZKSlotGetInstantProperty>(cls, &ZKObjectLayerSpectro::zkmGetInstantProperty);
    ZKDeclareSlot<kZKSlotGetNStateChanums>(cls, &ZKObjectLayerSpectro::zkmGetNStateChanums);
}

}  // namespace

int pluginMain_ZKObjectLayerSpectro(void* record) {
    return ZKClassEntry<ZKObjectLayerSpectro, ZKObjectLayerBack>(
        record, &sClass, {"ZKObjectLayerSpectro", "Application", "Spectrogram"}, &DeclareSlots);
}

int ZKObjectLayerSpectro::zkmInitWithArgs(const ZKArgs&) {
    return 0;
}

int ZKObjectLayerSpectro::zkmInitFromFile(const ZKFile& file, unsigned int) {
    return file.Skip(kReservedBytes);
}

int ZKObjectLayerSpectro::zkmWriteToFile(ZKFile& file) const {
    return ZKFileWriteZeros(file, kReservedBytes);
}

void ZKObjectLayerSpectro::zkmDelete() {}

// Points into the layer itself, so the pointer must not outlive it.
const unsigned char* ZKObjectLayerSpectro::zkmGetNStateChanums() const {
    return fChanums;
}

// The status is 0 for an unknown key too, so it does not tell whether the key was answered; a
// caller who needs to know must prepare the value beforehand and see whether it changed.
int ZKObjectLayerSpectro::zkmGetInstantProperty(const ZKString& key, ZKValue* value) const {
    if (key == kKeyLogScale) ZKValueSetasBool(value, false);
    return 0;
}
