/*
 * Checks, compares and measures the plain values that describe an analysis.
 */
#include "sound/analysis/SRProcessSetup.h"

#include <cstring>

bool SRProcessSetup::IsValid() const {
    return channelCount != 0 && blockCount != 0 && blockMemorySize != 0 && reductionFactor > 1 &&
           blockCtxWidth != 0 && blockCtxWidth % reductionFactor == 0 &&
           firstBlockBounds.x1 > firstBlockBounds.x0;
}

bool SRProcessSetup::IsEqual(const SRProcessSetup& other) const {
    return std::memcmp(this, &other, sizeof *this) == 0;
}

// Only x grows with n: a first block from 10 to 12 with n = 4 gives 10 to 18.
ZGRect SRProcessSetup::GetGlobalBlocksMapBounds() const {
    const ZGRect& r = firstBlockBounds;
    return {r.x0, r.y0, r.x0 + blockCount * (r.x1 - r.x0), r.y1};
}
