#include "graphics/images/ZGScaledImage.h"

#include "graphics/images/ZGScaledImageCache.h"

ZGScaledImage::ZGScaledImage(const ZGScaledImage& other) : fImage(other.fImage) {}

ZGScaledImage& ZGScaledImage::operator=(const ZGScaledImage& other) {
    if (&other == this) return *this;
    ZGScaledImageCache::sShared.DropCopies(this);
    fImage = other.fImage;
    return *this;
}

ZGScaledImage::~ZGScaledImage() {
    ZGScaledImageCache::sShared.DropCopies(this);
}

void ZGScaledImage::Clear() {
    ZGScaledImageCache::sShared.DropCopies(this);
    fImage.Clear();
}

bool ZGScaledImage::SetupFromFile(const ZKFilePath& path) {
    ZGScaledImageCache::sShared.DropCopies(this);
    return fImage.SetupFromFile(path);
}

bool ZGScaledImage::Draw(const ZGContext& ctx, const ZGPoint& at, const ZGAffineTransform& t,
                         ZGImageQuality quality) const {
    return ZGScaledImageCache::sShared.DrawImage(this, ctx, fImage, at, t, quality);
}
