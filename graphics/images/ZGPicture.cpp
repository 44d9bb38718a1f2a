/*
 * Holds a path and an image side by side and lets the kind decide which one counts. Copying
 * carries both members over whatever the kind, while changing kind through GetAsPath or GetAsImage
 * clears both first.
 */
#include "graphics/images/ZGPicture.h"

ZGPicture::ZGPicture(const ZGPicture& other)
    : fKind(other.fKind), fPath(other.fPath), fImage(other.fImage) {}

ZGPicture::ZGPicture(const ZGPath& path) : fKind(kZGPictureKindPath), fPath(path) {}

ZGPicture::ZGPicture(const ZGImage& image) : fKind(kZGPictureKindImage), fImage(image) {}

ZGPicture& ZGPicture::operator=(const ZGPicture& other) {
    Assign(other);
    return *this;
}

bool ZGPicture::IsEmpty() const {
    switch (fKind) {
        case kZGPictureKindImage:
            return fImage.IsEmpty();
        case kZGPictureKindPath:
            return fPath.IsEmpty();
        default:
            return true;
    }
}

const ZKString& ZGPicture::RsrcName() const {
    return kZKNullString;
}

void ZGPicture::Clear() {
    fKind = kZGPictureKindNone;
    fPath.Clear();
    fImage.Clear();
}

void ZGPicture::Assign(const ZGPicture& other) {
    if (&other == this) return;
    fKind = other.fKind;
    fPath.Assign(other.fPath);
    fImage.Assign(other.fImage);
}

// An existing path comes back with its contents even when create is set; only a change of kind
// empties it. The pointer leads into this picture, so a later Clear or change of kind empties what
// it points to.
ZGPath* ZGPicture::GetAsPath(bool create) {
    if (fKind == kZGPictureKindPath) return &fPath;
    if (!create) return nullptr;
    Clear();
    fKind = kZGPictureKindPath;
    return &fPath;
}

ZGImage* ZGPicture::GetAsImage(bool create) {
    if (fKind == kZGPictureKindImage) return &fImage;
    if (!create) return nullptr;
    Clear();
    fKind = kZGPictureKindImage;
    return &fImage;
}
