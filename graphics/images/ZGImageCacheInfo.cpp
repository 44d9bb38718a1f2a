/*
 * Keeps the effective factor equal to scale times quality factor whenever either changes.
 */
#include "graphics/images/ZGImageCacheInfo.h"

#include "graphics/low/ZGDisplayScale.h"

namespace {

// The factor of a quality alone: high quality caches pictures twice as fine.
double BaseFactor(ZGImageQuality quality) {
    return quality == kZGImageQualityHigh2 ? 2.0 : 1.0;
}

}  // namespace

ZGImageCacheInfo::ZGImageCacheInfo(ZGImageQuality quality)
    : fQuality(quality), fEffectiveFactor(BaseFactor(quality)), fDisplayScale(gZGDisplayScale) {}

bool ZGImageCacheInfo::SetImageQuality(ZGImageQuality q) const {
    if (q == fQuality) return false;
    fQuality = q;
    // High2 at scale 1.5 gives 3.
    fEffectiveFactor = BaseFactor(q) * fScale;
    // Called last, so that the derived class already reads the new values.
    ImageCacheInfoChanged();
    return true;
}

bool ZGImageCacheInfo::SetImageScale(double s) const {
    // The negated test also catches NaN, which a plain less-than would let through.
    if (!(s > kZGImageCacheScaleMin)) s = kZGImageCacheScaleMin;
    if (s > kZGImageCacheScaleMax) s = kZGImageCacheScaleMax;
    if (s == fScale) return false;
    fScale = s;
    fEffectiveFactor = s * BaseFactor(fQuality);
    ImageCacheInfoChanged();
    return true;
}
