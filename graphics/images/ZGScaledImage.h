#pragma once

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/images/ZGImage.h"
#include "graphics/low/ZGImageQuality.h"

class ZGContext;
class ZKFilePath;

// A picture that is drawn again and again at the same size, with the scaled copies that the
// shared cache (ZGScaledImageCache::sShared) keeps of it for this holder: every change of the
// picture goes through the holder and lets its copies go, so that a copy always shows the
// picture held. A copy of a holder holds the same picture and no copies; the holder's end lets
// its copies go. Main thread only, as images are.
class ZGScaledImage {
public:
    ZGScaledImage() = default;
    // The other's picture (ZGImage's copy), without its copies.
    ZGScaledImage(const ZGScaledImage& other);
    // The copies go, then the other's picture is taken as ZGImage assigns it.
    ZGScaledImage& operator=(const ZGScaledImage& other);
    // The copies go.
    ~ZGScaledImage();

    // The picture held.
    const ZGImage& GetImage() const { return fImage; }
    bool IsEmpty() const { return fImage.IsEmpty(); }
    // The copies go, then ZGImage::Clear.
    void Clear();
    // The copies go, then ZGImage::SetupFromFile: true when the picture was read.
    bool SetupFromFile(const ZKFilePath& path);

    // Draws the picture as ctx.DrawImage(GetImage(), at, t, quality) draws it, through a copy
    // kept for the device pixels it lands on (see ZGScaledImageCache::DrawImage); returns what
    // that draw returns.
    bool Draw(const ZGContext& ctx, const ZGPoint& at, const ZGAffineTransform& t,
              ZGImageQuality quality) const;

private:
    ZGImage fImage;
};
