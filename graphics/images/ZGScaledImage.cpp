#include "graphics/images/ZGScaledImage.h"

#include <utility>

#include "graphics/images/ZGScaledImageCache.h"

constinit ZGDecodedPictures ZGDecodedPictures::sShared;

void ZGDecodedPictures::SetBudget(size_t bytes) {
    fBudget = bytes;
    MakeRoom(nullptr, 0);
}

void ZGDecodedPictures::Use(const ZGScaledImage* holder) {
    if (fUsed == nullptr) fUsed = new UseList;
    if (holder->fListed) {
        fUsed->splice(fUsed->begin(), *fUsed, holder->fUse);
    } else {
        fUsed->push_front(holder);
        holder->fUse = fUsed->begin();
        holder->fListed = true;
        fBytes += holder->DecodedBytes();
    }
    MakeRoom(holder, 0);
}

void ZGDecodedPictures::Release(const ZGScaledImage* holder) {
    if (holder->fListed) {
        fBytes -= holder->DecodedBytes();
        fUsed->erase(holder->fUse);
        holder->fListed = false;
    }
    holder->fImage.Clear();
}

void ZGDecodedPictures::MakeRoom(const ZGScaledImage* keep, size_t more) {
    while (fBytes + more > fBudget && fUsed != nullptr && !fUsed->empty() &&
           fUsed->back() != keep) {
        Release(fUsed->back());
    }
}

ZGScaledImage::ZGScaledImage(const ZGScaledImage& other) {
    TakeFrom(other);
}

ZGScaledImage& ZGScaledImage::operator=(const ZGScaledImage& other) {
    if (&other == this) return *this;
    Clear();
    TakeFrom(other);
    return *this;
}

ZGScaledImage::~ZGScaledImage() {
    ZGScaledImageCache::sShared.DropCopies(this);
    ZGDecodedPictures::sShared.Release(this);
}

void ZGScaledImage::TakeFrom(const ZGScaledImage& other) {
    fPath = other.fPath;
    fWidth = other.fWidth;
    fHeight = other.fHeight;
    // Without memory for a copy of the pixels, the file is read again when they are needed.
    if (other.IsDecoded()) {
        fImage = other.fImage;
        if (IsDecoded()) ZGDecodedPictures::sShared.Use(this);
    }
}

const ZGImage& ZGScaledImage::GetImage() const {
    if (IsEmpty()) return fImage;
    if (!IsDecoded()) {
        // Room first, so that the pictures never take more than the budget and the one read.
        ZGDecodedPictures::sShared.MakeRoom(this, DecodedBytes());
        ++ZGDecodedPictures::sShared.fReadAgain;
        ZGImage again;
        if (again.SetupFromFile(fPath) && again.GetWidth() == fWidth &&
            again.GetHeight() == fHeight) {
            fImage = std::move(again);
        } else {
            // The file went or changed: the copies would show a picture no longer there.
            fWidth = 0;
            fHeight = 0;
            return fImage;
        }
    }
    ZGDecodedPictures::sShared.Use(this);
    return fImage;
}

void ZGScaledImage::Clear() {
    ZGScaledImageCache::sShared.DropCopies(this);
    ZGDecodedPictures::sShared.Release(this);
    fPath.Clear();
    fWidth = 0;
    fHeight = 0;
}

bool ZGScaledImage::SetupFromFile(const ZKFilePath& path) {
    Clear();
    if (!fImage.SetupFromFile(path)) return false;
    fPath = path;
    fWidth = fImage.GetWidth();
    fHeight = fImage.GetHeight();
    ZGDecodedPictures::sShared.Use(this);
    return true;
}

bool ZGScaledImage::Draw(const ZGContext& ctx, const ZGPoint& at, const ZGAffineTransform& t,
                         ZGImageQuality quality) const {
    const bool drawn = ZGScaledImageCache::sShared.DrawImage(
        this, ctx, fWidth, fHeight, [this]() -> const ZGImage& { return GetImage(); }, at, t,
        quality);
    if (IsEmpty()) ZGScaledImageCache::sShared.DropCopies(this);
    return drawn;
}
