#pragma once

#include "graphics/low/ZGImageQuality.h"

// The limits of a cache's scale.
inline constexpr double kZGImageCacheScaleMin = 0.125;
inline constexpr double kZGImageCacheScaleMax = 8.0;

// The quality and scale of a cache of pictures, for the classes that keep one: the effective
// factor is the scale times 2 for quality kZGImageQualityHigh2 (times 1 for any other), and the
// derived class hears of every change through ImageCacheInfoChanged. The setters may be called
// on a const object.
class ZGImageCacheInfo {
public:
    // The quality given, scale 1, the display scale as it is now (gZGDisplayScale).
    explicit ZGImageCacheInfo(ZGImageQuality quality);
    virtual ~ZGImageCacheInfo() = default;

    // False, and nothing else, for the current quality; otherwise takes q, sets the effective
    // factor, calls ImageCacheInfoChanged and returns true.
    bool SetImageQuality(ZGImageQuality q) const;
    // s limited to [kZGImageCacheScaleMin, kZGImageCacheScaleMax] (anything not above the
    // minimum, NaN included, gives the minimum); false, and nothing else, when that is the
    // current scale; otherwise takes it, sets the effective factor, calls ImageCacheInfoChanged
    // and returns true.
    bool SetImageScale(double s) const;

    ZGImageQuality GetImageQuality() const { return fQuality; }
    double GetEffectiveFactor() const { return fEffectiveFactor; }
    double GetImageScale() const { return fScale; }
    double GetDisplayScale() const { return fDisplayScale; }

protected:
    // Reacts to a change of quality or scale (the cache is stale).
    virtual void ImageCacheInfoChanged() const = 0;

private:
    mutable ZGImageQuality fQuality;
    mutable double fEffectiveFactor;
    mutable double fScale = 1.0;
    double fDisplayScale;
};
