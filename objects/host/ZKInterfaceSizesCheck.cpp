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

static_assert(sizeof(ZKObject) == kZKInterfaceSizes[kZKInterfaceIndexObject]);
static_assert(sizeof(ZKObjectMasterLayer) == kZKInterfaceSizes[kZKInterfaceIndexObjectMasterLayer]);
static_assert(sizeof(ZKObjectFolderRoot) == kZKInterfaceSizes[kZKInterfaceIndexFolderRoot]);
static_assert(sizeof(ZKObjectFolderShape) == kZKInterfaceSizes[kZKInterfaceIndexFolderShape]);
static_assert(sizeof(ZKObjectLayer) == kZKInterfaceSizes[kZKInterfaceIndexObjectLayer]);
static_assert(sizeof(ZKObjectLayerBack) == kZKInterfaceSizes[kZKInterfaceIndexObjectLayerBack]);
static_assert(sizeof(ZKObjectLayerFore) == kZKInterfaceSizes[kZKInterfaceIndexObjectLayerFore]);
static_assert(sizeof(ZKObjectLayerGroup) == kZKInterfaceSizes[kZKInterfaceIndexObjectLayerGroup]);
static_assert(sizeof(ZKObjectLayerMarker) == kZKInterfaceSizes[kZKInterfaceIndexObjectLayerMarker]);
static_assert(sizeof(ZKObjectLayerSymbol) == kZKInterfaceSizes[kZKInterfaceIndexObjectLayerSymbol]);
static_assert(sizeof(ZKObjectLayerSignal) == kZKInterfaceSizes[kZKInterfaceIndexObjectLayerSignal]);
static_assert(sizeof(ZKObjectLayerSpectro) ==
              kZKInterfaceSizes[kZKInterfaceIndexObjectLayerSpectro]);
static_assert(sizeof(ZKObjectShape) == kZKInterfaceSizes[kZKInterfaceIndexObjectShape]);
static_assert(sizeof(ZKObjectMarker) == kZKInterfaceSizes[kZKInterfaceIndexObjectMarker]);
static_assert(sizeof(ZKObjectSymbol) == kZKInterfaceSizes[kZKInterfaceIndexObjectSymbol]);
static_assert(sizeof(ZKObjectSymbolAlias) == kZKInterfaceSizes[kZKInterfaceIndexObjectSymbolAlias]);
static_assert(sizeof(ZKObjectSymbolGroup) == kZKInterfaceSizes[kZKInterfaceIndexObjectSymbolGroup]);
static_assert(sizeof(ZKObjectSymbolVect) == kZKInterfaceSizes[kZKInterfaceIndexObjectSymbolVect]);
static_assert(sizeof(ZKObjectAlgo) == kZKInterfaceSizes[kZKInterfaceIndexAlgo]);
