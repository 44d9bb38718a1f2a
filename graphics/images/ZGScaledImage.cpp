/*
 * Keeps pictures read from files decoded only as far as a shared byte budget allows. ZGScaledImage
 * remembers its path and full size; its pixels may go when other pictures are used, and
 * GetPictureAtLeast then reads them again, reduced if less is enough. ZGDecodedPictures orders the
 * holders by recent use and totals their bytes, so pixels are replaced in the order Release, new
 * image, Use.
 */
#include "graphics/images/ZGScaledImage.h"

#include <utility>

#include "graphics/images/ZGImageFile.h"

constinit ZGDecodedPictures ZGDecodedPictures::sShared;

void ZGDecodedPictures::SetBudget(size_t bytes) {
    fBudget = bytes;
    MakeRoom(nullptr, 0);
}

void ZGDecodedPictures::Use(const ZGScaledImage* holder) {
    if (fUsed == nullptr) fUsed = new UseList;
    if (holder->fListed) {
        // Splicing moves the node without invalidating fUse. The byte total stays untouched, which
        // is right only while a listed holder's pixels do not change.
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
    // Drops from the least recently used end: with a budget of 100, 90 held and 30 more wanted, it
    // stops once 70 or less is left. Reaching keep also ends the loop, so a picture larger than
    // the whole budget survives its own use.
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
    if (!other.fImage.IsEmpty()) {
        fImage = other.fImage;
        fFactor = other.fFactor;
        // This may evict other's pixels, so it comes after they are copied.
        ZGDecodedPictures::sShared.Use(this);
    }
}

const ZGImage& ZGScaledImage::GetImage() const {
    return *GetPictureAtLeast(1.0).image;
}

ZGScaledImageCache::SourcePicture ZGScaledImage::GetPictureAtLeast(double least) const {
    if (IsEmpty()) return {&fImage, 1};
    // A picture 1000 wide held at factor 4 has 250 columns: enough for a least of 0.25, while 0.5
    // reads the file again.
    const bool largeEnough = !fImage.IsEmpty() && fImage.GetWidth() >= least * fWidth &&
                             fImage.GetHeight() >= least * fHeight;
    if (!largeEnough) {
        // A reduced picture too small goes first; then room for the whole one, the most any read
        // gives, so that the pictures never take more than the budget and the one read.
        ZGDecodedPictures::sShared.Release(this);
        ZGDecodedPictures::sShared.MakeRoom(this, WholeBytes());
        ++ZGDecodedPictures::sShared.fReadAgain;
        ZGImageReduction reduction;
        reduction.least = least;
        ZGImage again;
        if (!again.SetupFromFileReduced(fPath, &reduction) || reduction.pictureWidth != fWidth ||
            reduction.pictureHeight != fHeight) {
            // The file went or changed: the copies would show a picture no longer there.
            fWidth = 0;
            fHeight = 0;
            return {&fImage, 1};
        }
        fImage = std::move(again);
        fFactor = reduction.factor;
    }
    ZGDecodedPictures::sShared.Use(this);
    return {&fImage, fFactor};
}

void ZGScaledImage::Clear() {
    ZGScaledImageCache::sShared.DropCopies(this);
    ZGDecodedPictures::sShared.Release(this);
    fPath.Clear();
    fWidth = 0;
    fHeight = 0;
    fFactor = 1;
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
        this, ctx, fWidth, fHeight, [this](double least) { return GetPictureAtLeast(least); }, at,
        t, quality);
    // A read during the draw may have failed and zeroed the size. The copies are dropped here, not
    // in GetPictureAtLeast, because that runs as a callback of the cache's own DrawImage.
    if (IsEmpty()) ZGScaledImageCache::sShared.DropCopies(this);
    return drawn;
}
