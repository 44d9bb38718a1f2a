#include "graphics/low/ZGDisplayScale.h"

#include <cmath>

#include "graphics/low/ZGGraphicsLow.h"

double gZGDisplayScale = 1.0;

namespace {

ZGDisplayScaleProvider sProvider = nullptr;

}  // namespace

void ZGSetDisplayScaleProvider(ZGDisplayScaleProvider provider) {
    sProvider = provider;
}

double _LowZGGetMainScreenDisplayScale() {
    if (sProvider == nullptr) return 1.0;
    const double scale = sProvider();
    // Every pixel size is divided or multiplied by it: a screen that answers nonsense counts as an
    // ordinary one.
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

double ZGGraphicsLow::ZGGetMainScreenDisplayScale() {
    return _LowZGGetMainScreenDisplayScale();
}
