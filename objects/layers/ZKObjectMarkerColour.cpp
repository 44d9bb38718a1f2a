// A marker's link to its marker layer and the colour that layer gives it: defined beside the
// layers, which stand above the shapes, so that the shapes include nothing of the layers.
#include <algorithm>
#include <cmath>

#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "tree/nodes/ZKNode.h"

namespace {

// A marker weighing less than its layer's threshold is drawn in its colour dimmed by this factor.
constexpr double kDimFactor = 0.4;

}  // namespace

const ZKObjectLayerMarker* ZKObjectMarker::GetLayerLink() const {
    // Compared as an address only: the stored layer is read once it is known to be the parent.
    const ZKNode* parent = Node() != nullptr ? Node()->Parent() : nullptr;
    return parent != nullptr && parent->Object() == fLayer ? fLayer : nullptr;
}

ZGColor ZKObjectMarker::DrawingColour() const {
    const ZKObjectLayerMarker* layer = GetLayerLink();
    if (layer == nullptr) return kZGColorWhite;
    ZGColor colour = layer->GetColor();
    if (HasWeight() && layer->GetThreshold() > fWeight) {
        for (uint8_t* c : {&colour.red, &colour.green, &colour.blue}) {
            const double dimmed = std::trunc(std::min(255.0, *c * kDimFactor + 0.5));
            *c = dimmed > 0.0 ? static_cast<uint8_t>(dimmed) : 0;
        }
    }
    return colour;
}
