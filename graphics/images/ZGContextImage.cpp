// The image and picture operations of ZGContext.

#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGImage.h"
#include "graphics/images/ZGPicture.h"
#include "graphics/low/ZGGraphicsLow.h"

// Reduces each drawing call to an image or path plus a transform. A destination rectangle becomes
// a fitting transform for an image, and a picture is passed on by its kind, so images from all the
// overloads reach the native layer through this one.
bool ZGContext::DrawImage(const ZGImage& img, const ZGPoint& at, const ZGAffineTransform& t,
                          ZGImageQuality q) const {
    return ZGGraphicsLow::ZGContextDrawImage(*this, img, at, t, q);
}

bool ZGContext::DrawImage(const ZGImage& img, const ZGRect& dest, bool keepAspect,
                          ZGImageQuality q) const {
    // An empty image is 0 × 0, which gives the fit no size to scale from.
    if (img.IsEmpty()) return false;
    const ZGRect source{0.0, 0.0, static_cast<double>(img.GetWidth()),
                        static_cast<double>(img.GetHeight())};
    // The fitting transform already carries the position, hence the null point.
    return DrawImage(img, kZGNullPoint, ZGContextGetFitTransform(source, dest, keepAspect), q);
}

bool ZGContext::DrawPicture(const ZGPicture& pic, const ZGAffineTransform& t,
                            ZGImageQuality q) const {
    switch (pic.GetKind()) {
        case kZGPictureKindPath:
            return DrawPath(pic.GetPath(), t);
        case kZGPictureKindImage:
            return DrawImage(pic.GetImage(), kZGNullPoint, t, q);
        default:
            return false;
    }
}

bool ZGContext::DrawPicture(const ZGPicture& pic, const ZGRect& dest, bool keepAspect,
                            ZGImageQuality q) const {
    switch (pic.GetKind()) {
        case kZGPictureKindPath:
            // Paths have their own fitting overload, and q plays no part for them.
            return DrawPath(pic.GetPath(), dest, keepAspect);
        case kZGPictureKindImage:
            return DrawImage(pic.GetImage(), dest, keepAspect, q);
        default:
            return false;
    }
}
