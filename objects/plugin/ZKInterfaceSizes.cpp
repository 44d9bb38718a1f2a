/*
 * Keeps the byte sizes of the built-in object classes that plug-ins derive from and answers for
 * them by index. The table is worked out at compile time, and the assertions then compare it with
 * sizeof of the real classes, so a mismatch stops the build instead of showing at run time. The
 * lookup at the end only reads that constant table: it needs no set-up and shares no changing
 * state.
 */
#include "objects/plugin/ZKInterfaceSizes.h"

#include <array>

#include "objects/folders/ZKObjectAlgo.h"
#include "objects/folders/ZKObjectFolderRoot.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/layers/ZKObjectLayer.h"
#include "objects/layers/ZKObjectLayerBack.h"
#include "objects/layers/ZKObjectLayerFore.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSignal.h"
#include "objects/layers/ZKObjectLayerSpectro.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "objects/shapes/ZKObjectSymbolAlias.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "objects/shapes/ZKObjectSymbolVect.h"

namespace {

// The published layouts by index; 0 for the classes the interface does not hold yet. Each is
// checked against the class as this image is built, so that a change of a class's fields cannot
// go unnoticed into the interface.
constexpr auto kInterfaceSizes = [] {
    // The empty braces set each entry to 0 first, so an index that gets no line below reads as 0,
    // the mark for a class without a published size.
    std::array<unsigned int, kZKInterfaceObjectCount> sizes{};
    sizes[kZKInterfaceIndexObject] = 104;
    sizes[kZKInterfaceIndexObjectMasterLayer] = 128;  // adds its stamps and two layer arrays
    sizes[kZKInterfaceIndexFolderRoot] = 128;         // adds its array of authorised classes
    // The same 104 as ZKObject: this class adds nothing to the size of the root object.
    sizes[kZKInterfaceIndexFolderShape] = 104;
    sizes[kZKInterfaceIndexObjectLayer] = 112;
    sizes[kZKInterfaceIndexObjectLayerBack] = 128;
    sizes[kZKInterfaceIndexObjectLayerFore] = 136;
    sizes[kZKInterfaceIndexObjectLayerGroup] = 112;
    sizes[kZKInterfaceIndexObjectLayerMarker] = 152;
    sizes[kZKInterfaceIndexObjectLayerSymbol] = 136;
    sizes[kZKInterfaceIndexObjectLayerSignal] = 176;
    sizes[kZKInterfaceIndexObjectLayerSpectro] = 176;
    sizes[kZKInterfaceIndexObjectShape] = 120;
    sizes[kZKInterfaceIndexObjectMarker] = 160;
    sizes[kZKInterfaceIndexObjectSymbol] = 200;
    sizes[kZKInterfaceIndexObjectSymbolAlias] = 208;
    sizes[kZKInterfaceIndexObjectSymbolGroup] = 216;
    sizes[kZKInterfaceIndexObjectSymbolVect] = 312;
    sizes[kZKInterfaceIndexAlgo] = 104;
    return sizes;
}();

// One assertion for each index from 0 to 18. A new class needs an index, a size and an assertion
// here, as an entry without one is compared with nothing. A pointer added to ZKObject would make
// it 112 instead of 104 and enlarge the derived classes too, so many of these would fail together.
// Only total sizes are compared; the order of fields has to be kept in the class declarations.
static_assert(sizeof(ZKObject) == kInterfaceSizes[kZKInterfaceIndexObject]);
static_assert(sizeof(ZKObjectMasterLayer) == kInterfaceSizes[kZKInterfaceIndexObjectMasterLayer]);
static_assert(sizeof(ZKObjectFolderRoot) == kInterfaceSizes[kZKInterfaceIndexFolderRoot]);
static_assert(sizeof(ZKObjectFolderShape) == kInterfaceSizes[kZKInterfaceIndexFolderShape]);
static_assert(sizeof(ZKObjectLayer) == kInterfaceSizes[kZKInterfaceIndexObjectLayer]);
static_assert(sizeof(ZKObjectLayerBack) == kInterfaceSizes[kZKInterfaceIndexObjectLayerBack]);
static_assert(sizeof(ZKObjectLayerFore) == kInterfaceSizes[kZKInterfaceIndexObjectLayerFore]);
static_assert(sizeof(ZKObjectLayerGroup) == kInterfaceSizes[kZKInterfaceIndexObjectLayerGroup]);
static_assert(sizeof(ZKObjectLayerMarker) == kInterfaceSizes[kZKInterfaceIndexObjectLayerMarker]);
static_assert(sizeof(ZKObjectLayerSymbol) == kInterfaceSizes[kZKInterfaceIndexObjectLayerSymbol]);
static_assert(sizeof(ZKObjectLayerSignal) == kInterfaceSizes[kZKInterfaceIndexObjectLayerSignal]);
static_assert(sizeof(ZKObjectLayerSpectro) == kInterfaceSizes[kZKInterfaceIndexObjectLayerSpectro]);
static_assert(sizeof(ZKObjectShape) == kInterfaceSizes[kZKInterfaceIndexObjectShape]);
static_assert(sizeof(ZKObjectMarker) == kInterfaceSizes[kZKInterfaceIndexObjectMarker]);
static_assert(sizeof(ZKObjectSymbol) == kInterfaceSizes[kZKInterfaceIndexObjectSymbol]);
static_assert(sizeof(ZKObjectSymbolAlias) == kInterfaceSizes[kZKInterfaceIndexObjectSymbolAlias]);
static_assert(sizeof(ZKObjectSymbolGroup) == kInterfaceSizes[kZKInterfaceIndexObjectSymbolGroup]);
static_assert(sizeof(ZKObjectSymbolVect) == kInterfaceSizes[kZKInterfaceIndexObjectSymbolVect]);
static_assert(sizeof(ZKObjectAlgo) == kInterfaceSizes[kZKInterfaceIndexAlgo]);

}  // namespace

unsigned int ZKSizeofInterfaceObject(unsigned int index) {
    // Index 17 gives 312, 18 gives 104 and 19 gives 0. A negative number passed in becomes a large
    // unsigned one and gives 0 as well.
    return index < kInterfaceSizes.size() ? kInterfaceSizes[index] : 0;
}
