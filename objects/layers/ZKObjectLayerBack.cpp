/*
 * Gives back layers their deferred deletion, their faded drawing and the lookup of the channel a
 * view shows. Drawing and lookup both go through the slots that the object's class resolves, so a
 * concrete class takes part by declaring its own methods there. Both ways of creating a layer,
 * from arguments and from a file, must set the deletion option.
 */
#include "objects/layers/ZKObjectLayerBack.h"

#include "graphics/drawing/ZGContext.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/plugin/ZKClassEntry.h"

namespace {

constexpr unsigned int kReservedBytes = 16;

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectLayerBack::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectLayerBack::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectLayerBack::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectLayerBack::zkmDelete);
}

}  // namespace

int pluginMain_ZKObjectLayerBack(void* record) {
    return ZKClassEntry<ZKObjectLayerBack, ZKObjectLayer>(
        record, &sClass, {"ZKObjectLayerBack", "Application", "Back Layer"}, &DeclareSlots);
}

int ZKObjectLayerBack::DrawShapes(const ZGContext& ctx, const ZKDrawEvent& event) const {
    ZGContext faded(ctx);
    // Assigned, not multiplied, because DrawingAlpha already contains the context's alpha.
    faded.alpha = DrawingAlpha(ctx);
    return ZKCallSlot<kZKSlotDraw>(this, Class()->ResolvedSlot(kZKSlotDraw), faded, event);
}

unsigned char ZKObjectLayerBack::kallViewedChannelNumber(ZKNSClientID client) const {
    const unsigned int number = ZKNSClientNumber(client);
    // Client numbers start at 1: client 1 reads entry 0 and client 32 entry 31, so a class's table
    // needs all 32 entries.
    if (number < 1 || number > kChanumCount) return 0;
    const unsigned char* table =
        ZKCallSlot<kZKSlotGetNStateChanums>(this, Class()->ResolvedSlot(kZKSlotGetNStateChanums));
    return table != nullptr ? table[number - 1] : 0;
}

int ZKObjectLayerBack::zkmInitWithArgs(const ZKArgs&) {
    LowSetupObjectOptions(Options() | kZKObjectOptionDeferredDelete);
    return 0;
}

int ZKObjectLayerBack::zkmInitFromFile(const ZKFile& file, unsigned int mode) {
    // Reading into an existing layer leaves its options alone.
    if (mode != 0) LowSetupObjectOptions(Options() | kZKObjectOptionDeferredDelete);
    return file.Skip(kReservedBytes);
}

int ZKObjectLayerBack::zkmWriteToFile(ZKFile& file) const {
    return ZKFileWriteZeros(file, kReservedBytes);
}

void ZKObjectLayerBack::zkmDelete() {}
