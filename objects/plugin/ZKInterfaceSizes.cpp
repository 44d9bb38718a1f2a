#include "objects/plugin/ZKInterfaceSizes.h"

#include "objects/plugin/ZKObject.h"

namespace {

// The published layouts. Each is checked against the class as this image is built, so that a
// change of a class's fields cannot go unnoticed into the interface.
constexpr unsigned int kSizeofZKObject = 104;
static_assert(sizeof(ZKObject) == kSizeofZKObject);

}  // namespace

unsigned int ZKSizeofInterfaceObject(unsigned int index) {
    switch (index) {
        case kZKInterfaceIndexObject:
            return kSizeofZKObject;
        default:
            return 0;
    }
}
