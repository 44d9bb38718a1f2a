/*
 * Implements the vector symbol whose record writer can be made to fail at a chosen write, counted
 * across all its instances.
 */
#include "tests/engine/TreeHandlerTestClasses.h"

#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKMethodSlots.h"

namespace {

ZKClass* sFailingClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &CFailingVectSymbol::zkmWriteToFile);
}

}  // namespace

int CFailingVectSymbol::zkmWriteToFile(ZKFile&) const {
    if (sWritesBeforeFailure < 0) return 0;
    // Compared before it is decremented: from 2, two writes succeed and leave 0, the third fails
    // and leaves -1, and later writes succeed.
    if (sWritesBeforeFailure-- == 0) return kRecordFailure;
    return 0;
}

int CFailingVectSymbol::pluginMain(void* record) {
    return ZKClassEntry<CFailingVectSymbol, ZKObjectSymbolVect>(
        record, &sFailingClass, {"CFailingVectSymbol", "Tests", "Failing Vector Symbol"},
        &DeclareSlots);
}
