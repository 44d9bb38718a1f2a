/*
 * Registers the class of algorithm objects with an initialising and a deleting slot, and gives a
 * new object a translated default name.
 */
#include "objects/folders/ZKObjectAlgo.h"

#include "objects/plugin/ZKClassEntry.h"

namespace {

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectAlgo::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectAlgo::zkmDelete);
}

}  // namespace

int ZKObjectAlgo::pluginMain(void* record) {
    return ZKClassEntry<ZKObjectAlgo, ZKObject>(
        record, &sClass, {"ZKObjectAlgo", "Application", "Algorithm"}, &DeclareSlots);
}

int ZKObjectAlgo::zkmInitWithArgs(const ZKArgs&) {
    // The domain is set first because the lookup below names none itself.
    WKLocaleSetDomain("Application");
    kallSetName(WKLocaleGetString("Untitled Algorithm"), true);
    return 0;
}

void ZKObjectAlgo::zkmDelete() {}
