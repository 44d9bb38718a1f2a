// The application's classes against the layouts the plug-in interface publishes
// (objects/plugin/ZKInterfaceSizes.h): checked here, where the classes are known, as the
// application is built; the interface itself names none of them.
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
#include "objects/plugin/ZKInterfaceSizes.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "objects/shapes/ZKObjectSymbolAlias.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "objects/shapes/ZKObjectSymbolVect.h"

namespace {

// The published sizes under a short name, which keeps every check on one line.
constexpr auto kInterfaceSizes = kZKInterfaceSizes;

// The comparison happens while compiling, so a mismatch stops the build and costs nothing at run
// time. Only total sizes are compared: two fields of equal size that trade places pass unnoticed,
// so the order of fields has to be kept by hand. Every class below is derived from this one or
// stands beside it under its own index.
static_assert(sizeof(ZKObject) == kInterfaceSizes[kZKInterfaceIndexObject]);
static_assert(sizeof(ZKObjectMasterLayer) == kInterfaceSizes[kZKInterfaceIndexObjectMasterLayer]);
static_assert(sizeof(ZKObjectFolderRoot) == kInterfaceSizes[kZKInterfaceIndexFolderRoot]);
static_assert(sizeof(ZKObjectFolderShape) == kInterfaceSizes[kZKInterfaceIndexFolderShape]);
// ZKObjectLayer adds one double to ZKObject. A field added here also enlarges the back and fore
// layers, so several checks can fail for a single edit; start with the base class.
static_assert(sizeof(ZKObjectLayer) == kInterfaceSizes[kZKInterfaceIndexObjectLayer]);
// The 16 unused bytes at the end of ZKObjectLayerBack count towards this size, so removing them as
// dead data would fail here.
static_assert(sizeof(ZKObjectLayerBack) == kInterfaceSizes[kZKInterfaceIndexObjectLayerBack]);
// The fore layer holds its shape array and hit index behind one pointer, which lets both grow
// without changing this size. Moving either into the layer itself would alter it.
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
