#include "objects/plugin/ZKInterfaceSizes.h"

#include "objects/folders/ZKObjectAlgo.h"
#include "objects/folders/ZKObjectFolderRoot.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbol.h"

namespace {

// The published layouts. Each is checked against the class as this image is built, so that a
// change of a class's fields cannot go unnoticed into the interface.
constexpr unsigned int kSizeofZKObject = 104;
static_assert(sizeof(ZKObject) == kSizeofZKObject);
constexpr unsigned int kSizeofZKObjectShape = 120;
static_assert(sizeof(ZKObjectShape) == kSizeofZKObjectShape);
constexpr unsigned int kSizeofZKObjectMarker = 160;
static_assert(sizeof(ZKObjectMarker) == kSizeofZKObjectMarker);
constexpr unsigned int kSizeofZKObjectSymbol = 200;
static_assert(sizeof(ZKObjectSymbol) == kSizeofZKObjectSymbol);
// The root folder adds its array of authorised classes.
constexpr unsigned int kSizeofZKObjectFolderRoot = 128;
static_assert(sizeof(ZKObjectFolderRoot) == kSizeofZKObjectFolderRoot);
constexpr unsigned int kSizeofZKObjectFolderShape = 104;
static_assert(sizeof(ZKObjectFolderShape) == kSizeofZKObjectFolderShape);
constexpr unsigned int kSizeofZKObjectAlgo = 104;
static_assert(sizeof(ZKObjectAlgo) == kSizeofZKObjectAlgo);

}  // namespace

unsigned int ZKSizeofInterfaceObject(unsigned int index) {
    switch (index) {
        case kZKInterfaceIndexObject:
            return kSizeofZKObject;
        case kZKInterfaceIndexObjectShape:
            return kSizeofZKObjectShape;
        case kZKInterfaceIndexObjectMarker:
            return kSizeofZKObjectMarker;
        case kZKInterfaceIndexObjectSymbol:
            return kSizeofZKObjectSymbol;
        case kZKInterfaceIndexFolderRoot:
            return kSizeofZKObjectFolderRoot;
        case kZKInterfaceIndexFolderShape:
            return kSizeofZKObjectFolderShape;
        case kZKInterfaceIndexAlgo:
            return kSizeofZKObjectAlgo;
        default:
            return 0;
    }
}
